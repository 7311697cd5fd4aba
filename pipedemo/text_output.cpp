/*
 * Expands each line feed to CR LF in a copy of the text, then writes that copy to the handle.
 */
#include "pipedemo/text_output.h"

#include "platform/file_services.h"

#include <algorithm>
#include <string>

namespace pipedemo {

void writeText(platform::Handle handle, std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  std::uint16_t written = 0;
  // DosWrite takes a 16-bit length, so long output goes in pieces: 70000 bytes become 65535 and
  // then 4465.
  for (std::size_t done = 0; done < out.size(); done += 0xFFFF) {
    const std::size_t n = std::min<std::size_t>(out.size() - done, 0xFFFF);
    platform::DosWrite(handle, out.data() + done, static_cast<std::uint16_t>(n), &written);
  }
}

}  // namespace pipedemo
