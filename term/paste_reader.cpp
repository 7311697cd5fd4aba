#include "term/paste_reader.h"

#include <string_view>

namespace term {

namespace {

constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";

Action hostKey(tn3270::Key key) {
  return Action{ActionKind::Host, key, 0};
}

}  // namespace

void PasteReader::feed(KeyInput key, std::vector<ReadInput>& out) {
  const std::string_view marker = pasting_ ? kPasteEnd : kPasteStart;
  if (!key.function && key.code == static_cast<unsigned char>(marker[held_.size()])) {
    held_.push_back(key);
    if (held_.size() == marker.size()) {
      held_.clear();
      pasting_ = !pasting_;
      afterCarriageReturn_ = false;
    }
    return;
  }
  if (!held_.empty()) {
    release(out);
    feed(key, out);  // it may start a marker of its own
    return;
  }
  pass(key, out);
}

void PasteReader::endOfInput(std::vector<ReadInput>& out) {
  if (!pasting_) release(out);
}

void PasteReader::release(std::vector<ReadInput>& out) {
  std::vector<KeyInput> held;
  held.swap(held_);
  for (KeyInput k : held) pass(k, out);
}

void PasteReader::pass(KeyInput key, std::vector<ReadInput>& out) {
  if (!pasting_) {
    out.push_back(ReadInput{false, key, {}});
    return;
  }
  const bool carriageReturn = !key.function && key.code == '\r';
  const bool lineFeed = !key.function && key.code == '\n';
  const bool lineFeedOfCrLf = lineFeed && afterCarriageReturn_;
  afterCarriageReturn_ = carriageReturn;
  if (key.function || lineFeedOfCrLf) return;
  Action action;
  if (carriageReturn || lineFeed) {
    action = hostKey(pasteEnter_ ? tn3270::Key::Enter : tn3270::Key::NewLine);
  } else if (key.code == '\t') {
    action = hostKey(tn3270::Key::Tab);
  } else if (typable(key.code)) {
    action = Action{ActionKind::Type, tn3270::Key::Enter, static_cast<char32_t>(key.code)};
  } else {
    return;
  }
  out.push_back(ReadInput{true, {}, action});
}

}  // namespace term
