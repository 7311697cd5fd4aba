/*
 * Maps an error code to a fixed text line by searching a small table, and prints that line through
 * the C stream. Codes absent from the table get a general line, so the lookup always has something
 * to return.
 */
#include "interpreter/open_errors.h"

#include <cstdio>

namespace interpreter {

namespace {

struct Explanation {
  platform::Os2Error code;
  std::string_view line;
};

// The search takes the first match, so codes must be unique, but their order is free.
constexpr Explanation kExplanations[] = {
    {2, "  File Not Found.\r\n"},
    {3, "  Path Not Found.\r\n"},
    {4, "  Too Many Open Files.\r\n"},
    {5, "  File Access Denied.\r\n"},
    {12, "  Invalid Access.\r\n"},
    {15, "  Invalid Drive.\r\n"},
    {26, "  Not a DOS Disk.\r\n"},
    {32, "  Sharing Violation\r\n"},
    {36, "  Sharing Buffer Exceeded.\r\n"},
    {82, "  File Cannot be Created.\r\n"},
    {87, "  Invalid Parameter.\r\n"},
    {108, "  Drive Locked.\r\n"},
    {110, "  Open Failed.\r\n"},
    {112, "  Disk Full.\r\n"},
    {123, "  Invalid File Name.\r\n"},
};

}  // namespace

std::string_view openErrorExplanation(platform::Os2Error code) {
  for (const Explanation& e : kExplanations) {
    if (e.code == code) return e.line;
  }
  return "*** Unknown File Open Error ***\r\n";
}

void explainOpenError(platform::Os2Error code) {
  const std::string_view line = openErrorExplanation(code);
  // Written by length, because a string_view does not promise a terminating zero.
  std::fwrite(line.data(), 1, line.size(), stdout);
  // Replies go to the same standard output by direct writes; keep the order.
  std::fflush(stdout);
}

}  // namespace interpreter
