// A listener to the bytes of a host connection exactly as they go over the wire (after TLS,
// before any parsing): what the host sent, what the terminal sent. The session's recording
// (record=) is one; the engine knows only this face of it, since the recording's format sits
// in a library above this one, which hands the engine its opener through the options.
//
//   if (!options.recordFile.empty()) tap = options.openRecorder(options.recordFile, &error);
//   tap->fromHost(bytesRead);
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace tn3270 {

class WireTap {
 public:
  virtual ~WireTap() = default;
  virtual void fromHost(std::span<const uint8_t> bytes) = 0;
  virtual void toHost(std::span<const uint8_t> bytes) = 0;
};

// Opens the tap that writes a recording to `path`; nullptr and the reason when it cannot.
using WireTapOpener = std::unique_ptr<WireTap> (*)(const std::string& path, std::string* error);

}  // namespace tn3270
