#include "recording/screen_follower.h"

#include "recording/inbound_fields.h"
#include "recording/recording_words.h"
#include "tn3270/screen_sizes.h"
#include "tn3270/tn3270e_codes.h"
#include "tn3270/trace_decode.h"

namespace recording {

ScreenFollower::ScreenFollower(const Recording& header)
    : tn3270e_(header.tn3270e),
      model_(tn3270::parseModel(header.terminalType).value_or(tn3270::Model{})) {
  tn3270::takeModelSizes(terminal_, model_);
  terminal_.color = model_.color;
}

bool ScreenFollower::screenData(const RecordLine& line) const {
  return !tn3270e_ || !line.header || line.header->dataType == tn3270::tn3270e::kType3270Data;
}

ScreenFollower::Applied ScreenFollower::host(const RecordLine& line) {
  Applied a;
  a.screenData = screenData(line);
  if (!a.screenData) {
    uint8_t type = line.header->dataType;
    a.words = std::string(dataTypeName(type).value_or("data type"));
    if (type == tn3270::tn3270e::kTypeBindImage) {
      tn3270::takeBindSizes(terminal_, line.bytes, model_);
    } else if (type == tn3270::tn3270e::kTypeUnbind) {
      tn3270::takeModelSizes(terminal_, model_);
    }
    return a;
  }
  tn3270::OutboundTrace words(*terminal_.codePage);
  tn3270::OutboundResult r = tn3270::applyOutbound(line.bytes, terminal_, &words);
  a.words = words.text();
  a.verdict = r.verdict;
  a.problem = r.problem;
  a.screenChanged = r.screenChanged;
  a.terminalsTurn = r.restoreKeyboard || r.queryReplied || !r.reply.empty();
  // A record that holds the keyboard (the AID it answers) lets it go as the terminal would.
  if (r.restoreKeyboard) terminal_.aid = tn3270::ds::kAidNone;
  return a;
}

void ScreenFollower::client(const RecordLine& line) {
  if (!screenData(line)) return;
  tn3270::Screen& s = terminal_.screen;
  InboundShape shape = inboundShape(line.bytes);
  if (shape.cursor && *shape.cursor < s.size()) s.setCursor(*shape.cursor);
  for (const InboundField& f : shape.fields) {
    if (f.address >= s.size()) continue;
    uint16_t a = f.address;
    for (size_t i = f.begin; i < f.end; ++i, a = s.next(a)) {
      if (!s.cell(a).isAttribute) s.cell(a).setChar(line.bytes[i]);
    }
  }
}

std::string screenText(const tn3270::Terminal& t) {
  const tn3270::Screen& s = t.screen;
  std::string out;
  tn3270::FieldVisibility visibility;
  for (uint16_t a = 0; a < s.size(); ++a) {
    const tn3270::Cell& c = s.cell(a);
    char ch = ' ';
    if (!c.isAttribute && c.value >= 0x40 && !visibility.hidden(s, a)) {
      uint8_t local = t.codePage->local(c.value);
      ch = local < 0x20 || local == 0x7F ? ' ' : static_cast<char>(local);
    }
    out += ch;
    if ((a + 1) % s.cols() == 0) out += '\n';
  }
  return out;
}

}  // namespace recording
