// An EHLLAPI entry point for end-to-end tests of talvor, steered by the environment:
//   TALVOR_TEST_RC     "3=0,1=9,6=24": the return code per function number (default 0)
//   TALVOR_TEST_TRACE  a file that gets one line per call: function, length, position, data
// Each SEARCH_PS call also writes "[search]" to standard error, so that a test on a
// terminal sees when a wait string is being waited for.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ehllapi/hllapi.h"

namespace {

std::uint16_t returnCodeFor(std::uint16_t function) {
  const char* table = std::getenv("TALVOR_TEST_RC");
  if (table == nullptr) return 0;
  const std::string key = std::to_string(function) + "=";
  for (const char* p = table; p != nullptr && *p != '\0';) {
    if (std::strncmp(p, key.c_str(), key.size()) == 0) {
      return static_cast<std::uint16_t>(std::strtoul(p + key.size(), nullptr, 10));
    }
    p = std::strchr(p, ',');
    if (p != nullptr) ++p;
  }
  return 0;
}

void trace(std::uint16_t function, const char* data, std::size_t capacity, std::uint16_t length,
           std::uint16_t position) {
  const char* path = std::getenv("TALVOR_TEST_TRACE");
  if (path == nullptr) return;
  std::FILE* f = std::fopen(path, "ab");
  if (f == nullptr) return;
  std::fprintf(f, "%u %u %u ", function, length, position);
  std::fwrite(data, 1, length < capacity ? length : capacity, f);
  std::fputc('\n', f);
  std::fclose(f);
}

}  // namespace

extern "C" void hllapiBounded(std::uint16_t* function, char* data, std::size_t capacity,
                              std::uint16_t* length, std::uint16_t* position) {
  trace(*function, data, capacity, *length, *position);
  if (*function == HLLAPI_SEARCH_PS) ::write(STDERR_FILENO, "[search]\r\n", 10);
  *position = returnCodeFor(*function);
}

// Explains nothing: the tests that use this entry point look at talvor, not the library.
extern "C" void hllapiExplained(std::uint16_t* function, char* data, std::size_t capacity,
                                std::uint16_t* length, std::uint16_t* position) {
  hllapiBounded(function, data, capacity, length, position);
}

extern "C" void HLLAPI(std::uint16_t* function, char* data, std::uint16_t* length,
                       std::uint16_t* position) {
  hllapiBounded(function, data, HLLAPI_CLASSIC_CAPACITY, length, position);
}
