#include "recording/record_match.h"

#include <algorithm>
#include <vector>

#include "recording/inbound_fields.h"
#include "tn3270/datastream_codes.h"
#include "tn3270/trace_decode.h"

namespace recording {

namespace {

std::string rowCol(const tn3270::Screen& s, uint16_t a) {
  if (a >= s.size()) return std::to_string(a);
  return std::to_string(a / s.cols() + 1) + "," + std::to_string(a % s.cols() + 1);
}

bool marked(const RecordLine& r, const InboundField& f) {
  return std::any_of(r.marks.begin(), r.marks.end(),
                     [&](size_t m) { return m >= f.begin && m <= f.end; });
}

// The recorded record in words, each marked field's contents shown as "*".
std::string expectedWords(const RecordLine& r, const tn3270::Terminal& t) {
  std::string words =
      tn3270::decodeInbound(r.bytes, t.screen, *t.codePage, tn3270::HiddenRuns::Uncounted);
  if (r.marks.empty()) return words;
  // Marked fields hold no bytes; their SBA's words end the field: mark the ones that do.
  InboundShape s = inboundShape(r.bytes);
  for (const InboundField& f : s.fields) {
    if (!marked(r, f)) continue;
    std::string sba = " SBA(" + rowCol(t.screen, f.address) + ")";
    size_t at = words.find(sba);
    if (at != std::string::npos) words.insert(at + sba.size(), " *");
  }
  return words;
}

std::span<const uint8_t> contents(std::span<const uint8_t> record, const InboundField& f) {
  return record.subspan(f.begin, f.end - f.begin);
}

std::string looseDifference(const RecordLine& expected, std::span<const uint8_t> came,
                            const tn3270::Screen& screen) {
  InboundShape want = inboundShape(expected.bytes);
  InboundShape got = inboundShape(came);
  if (want.aid != got.aid) return "another AID";
  if (want.structuredField) return {};
  size_t n = std::min(want.fields.size(), got.fields.size());
  for (size_t i = 0; i < n; ++i) {
    const InboundField& w = want.fields[i];
    const InboundField& g = got.fields[i];
    if (w.address != g.address)
      return "field " + rowCol(screen, g.address) + " where field " + rowCol(screen, w.address) +
             " was recorded";
    if (marked(expected, w)) continue;
    std::span<const uint8_t> a = contents(expected.bytes, w), b = contents(came, g);
    if (!std::equal(a.begin(), a.end(), b.begin(), b.end()))
      return "field " + rowCol(screen, w.address) + " holds something else";
  }
  if (want.fields.size() > n)
    return "field " + rowCol(screen, want.fields[n].address) + " did not come";
  if (got.fields.size() > n)
    return "field " + rowCol(screen, got.fields[n].address) + " came, not recorded";
  if (want.cursor != got.cursor) return "the cursor elsewhere";
  return {};
}

}  // namespace

MatchResult matchRecord(const RecordLine& expected, std::span<const uint8_t> came, MatchRule rule,
                        const tn3270::Terminal& t) {
  MatchResult m;
  if (rule == MatchRule::Strict) {
    if (!expected.marks.empty()) {
      m.why = "a marked field cannot be matched byte for byte";
    } else if (!std::equal(expected.bytes.begin(), expected.bytes.end(), came.begin(),
                           came.end())) {
      m.why = "other bytes";
    }
  } else {
    m.why = looseDifference(expected, came, t.screen);
  }
  m.matched = m.why.empty();
  if (!m.matched) {
    m.expected = expectedWords(expected, t);
    m.came = tn3270::decodeInbound(came, t.screen, *t.codePage, tn3270::HiddenRuns::Uncounted);
  }
  return m;
}

}  // namespace recording
