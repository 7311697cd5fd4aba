/*
 * Turns error codes and a pipe handle into the strings the REXX functions return. Codes from
 * creating a pipe or from a transaction are first looked up in a fixed table, then fall back to a
 * text carrying the number. A failed start has no table and reports its number every time.
 */
#include "rexxfuncs/result_texts.h"

#include "pipeclient/format_text.h"

namespace rexxfuncs {

namespace {

struct CodeText {
  platform::Os2Error code;
  const char* text;
};

constexpr CodeText kMakePipeTexts[] = {
    {87, "MKPIPERR: Invalid Pipe Parameter."},
    {8, "MKPIPERR: Not Enough Memory to Open Pipe."},
    {84, "MKPIPERR: Pipe Unopened - Out of Structures."},
    {3, "MKPIPERR: Pipe Unopened - Path Not Found."},
    {231, "MKPIPERR: Pipe Busy."},
};

constexpr CodeText kTransactionTexts[] = {
    {1, "TRPIPERR: Invalid Function"},
    {121, "TRPIPERR: Time Out Waiting for Pipe"},
    {95, "TRPIPERR: Interrupt Waiting for Pipe"},
    {230, "TRPIPERR: Bad Pipe"},
};

// The array's length is deduced from its type, so a row added to a table is searched with no other
// change; null sends the caller to its numbered text, as code 5 does in both tables.
template <std::size_t N>
const char* find(const CodeText (&table)[N], platform::Os2Error code) {
  for (const CodeText& t : table) {
    if (t.code == code) return t.text;
  }
  return nullptr;
}

}  // namespace

std::string makePipeErrorText(platform::Os2Error code) {
  if (const char* text = find(kMakePipeTexts, code)) return text;
  return pipeclient::formatText("MKPIPERR: Unknown Pipe Error: %u.", static_cast<unsigned>(code));
}

std::string startErrorText(platform::Os2Error code) {
  return pipeclient::formatText(
      "CREPGMER: Unable to start TALVOR.EXE, request failed with return code: %u\n",
      static_cast<unsigned>(code));
}

std::string transactionErrorText(platform::Os2Error code) {
  if (const char* text = find(kTransactionTexts, code)) return text;
  return pipeclient::formatText("TRPIPERR: Unknown Pipe Error: %u", static_cast<unsigned>(code));
}

std::string handleText(platform::Hpipe handle) {
  return pipeclient::formatText("%u ", static_cast<unsigned>(handle));
}

}  // namespace rexxfuncs
