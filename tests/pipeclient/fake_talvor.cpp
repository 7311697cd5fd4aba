// Stands in for the interpreter in the clients' tests: opens the pipe named by its argument as
// the interpreter does and answers each message with "<message>", until the end of its input.
// "quit" makes it close its end without a reply.
#include "platform/file_services.h"

#include <string>

int main(int argc, char** argv) {
  using namespace platform;
  if (argc != 2) return 3;
  Handle h = 0;
  if (DosOpen(argv[1], &h, kAttributeNormal, kOpenIfExistsFailIfNot,
              kShareDenyNone | kAccessReadWrite) != kNoError)
    return 1;
  char buffer[512];
  for (;;) {
    std::uint16_t got = 0;
    if (DosRead(h, buffer, sizeof buffer, &got) != kNoError) return 1;
    if (got == 0) break;
    const std::string message(buffer, got);
    if (message == "quit") break;
    const std::string reply = "<" + message + ">";
    std::uint16_t written = 0;
    DosWrite(h, reply.data(), static_cast<std::uint16_t>(reply.size()), &written);
  }
  DosClose(h);
  return 0;
}
