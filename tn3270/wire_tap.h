// A listener to the bytes of a host connection exactly as they go over the wire (after TLS,
// before any parsing): what the host sent, what the terminal sent, and who closed it. The
// session's recording (record=) is one; the engine knows only this face of it, since the
// recording's format sits in a library above this one, which hands the engine its opener
// through the options.
//
//   if (!options.recordFile.empty()) tap = options.openRecorder(options.recordFile, &error);
//   tap->fromHost(bytesRead);
//   tap->closed(WireTap::Closer::Host);
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace tn3270 {

class WireTap {
 public:
  enum class Closer : uint8_t { Host, Terminal };

  virtual ~WireTap() = default;
  virtual void fromHost(std::span<const uint8_t> bytes) = 0;
  virtual void toHost(std::span<const uint8_t> bytes) = 0;
  // The connection has ended; `by` closed it. Only the first call of a connection counts.
  virtual void closed(Closer by) = 0;
  // The session goes on over a new connection (the next LU of a list), recorded apart; false
  // and the reason when its recording cannot be had.
  virtual bool nextConnection(std::string* error) = 0;
};

// Opens the tap that writes a recording to `path`; nullptr and the reason when it cannot.
using WireTapOpener = std::unique_ptr<WireTap> (*)(const std::string& path, std::string* error);

}  // namespace tn3270
