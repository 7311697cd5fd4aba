// 3270 records in words, for the data-stream trace: each command and order decoded, buffer
// addresses as row,column (1-based), text in the local code page. Characters that fall in a
// non-display field are never shown: they appear as "(n hidden)", or without the count as
// "(hidden)" where even their number must not be told (a recording meant to be shared).
//
// A host record is described while it is applied: applyOutbound() tells an OutboundTrace each
// command, order and structured field as it takes it, so the trace says what the write did
// and stops where the write stopped.
//
//   OutboundTrace words(*terminal.codePage);
//   applyOutbound(hex("F5 C3 11 40 4A 1D 60 C8 C9"), terminal, &words);
//   words.text()  -> "EraseWrite WCC(reset,restore,resetMDT) SBA(1,11) SF(protected) 'HI'"
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tn3270/codepage.h"
#include "tn3270/orders.h"
#include "tn3270/screen.h"
#include "tn3270/terminal.h"

namespace tn3270 {

// Which positions of a screen fall in a non-display field, asked position by position; a run
// of consecutive positions is answered without searching back each time.
class FieldVisibility {
 public:
  bool hidden(const Screen& screen, uint16_t address);
  void forget() { known_ = false; }

 private:
  bool known_ = false;
  uint16_t last_ = 0;
  bool hidden_ = false;
};

// Whether a run of hidden characters says how many it holds.
enum class HiddenRuns : uint8_t { Counted, Uncounted };

// Characters in words: text in the local code page, hidden ones counted.
class TraceText {
 public:
  TraceText(const CodePage& page, std::string& out, HiddenRuns runs = HiddenRuns::Counted)
      : page_(page), out_(out), runs_(runs) {}
  void character(uint8_t ebcdic, bool hidden);
  // Ends the run: " 'text'" and " (n hidden)" (or " (hidden)").
  void flush();

 private:
  const CodePage& page_;
  std::string& out_;
  HiddenRuns runs_;
  std::string text_;
  size_t hidden_ = 0;
};

class OutboundTrace {
 public:
  explicit OutboundTrace(const CodePage& page) : words_(page, out_) {}
  OutboundTrace(const OutboundTrace&) = delete;
  OutboundTrace& operator=(const OutboundTrace&) = delete;

  void command(uint8_t command);
  void wcc(uint8_t wcc);
  // One order, after it was applied from `address` (or refused there: its address was bad).
  void order(const Order& order, uint16_t address, const Screen& screen);
  // The record ends inside an order.
  void cutOff();
  // A structured field, whole (from its length bytes), before it is applied.
  void structuredField(std::span<const uint8_t> field);
  void badStructuredFieldLength(size_t length);

  // The words so far ("(empty record)" when there were none).
  std::string text();

 private:
  std::string out_;
  TraceText words_;
  FieldVisibility visibility_;
};

// A host record in words, applied to a copy of the terminal it is written onto.
std::string decodeOutbound(std::span<const uint8_t> record, const Terminal& terminal);
// A client record; `screen` is the screen it was read from.
std::string decodeInbound(std::span<const uint8_t> record, const Screen& screen,
                          const CodePage& page, HiddenRuns runs = HiddenRuns::Counted);

// The trace's words read back, for importing a trace: the byte each names, or nothing for
// words the trace never writes. Commands give their SNA codes (F5 for EraseWrite).
std::optional<uint8_t> commandFromWords(std::string_view name);     // "EraseWrite"
std::optional<uint8_t> wccFromWords(std::string_view words);        // "WCC(reset,restore)"
std::optional<uint8_t> attributeFromWords(std::string_view words);  // "protected,numeric"
std::optional<uint8_t> aidFromWords(std::string_view name);         // "PF3", "AID 3F"

}  // namespace tn3270
