// The kind of TALVOR's input channel, as DosQHandType reports it; replies are shaped by it.
#pragma once

#include <cstdint>

namespace interpreter {

enum class ChannelKind : std::uint16_t {
  File = 0,
  Device = 1,  // the keyboard or another character device
  Pipe = 2,
};

// The low byte of the type word decides; any other value behaves as File.
constexpr ChannelKind channelKindFromType(std::uint16_t typeWord) {
  switch (typeWord & 0xFFu) {
    case 1:
      return ChannelKind::Device;
    case 2:
      return ChannelKind::Pipe;
    default:
      return ChannelKind::File;
  }
}

}  // namespace interpreter
