#include "s3270/screen_read_action.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

#include "s3270/buffer_text.h"

namespace s3270 {

namespace {

void fail(Reply& reply, std::string text) {
  reply.data.push_back(std::move(text));
  reply.ok = false;
}

void answer(std::optional<std::vector<std::string>>& lines, Reply& reply) {
  for (std::string& line : *lines) reply.data.push_back(std::move(line));
}

// A number argument read as s3270 reads it: leading digits, 0 without any; clamped to int.
int numberArg(const std::string& arg) {
  long long value = std::strtoll(arg.c_str(), nullptr, 10);
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Reads the screen, marking it as read when that succeeds.
template <typename Read>
void onScreen(Emulator& em, Reply& reply, Read read) {
  // Before the first connection the screen is blank, 24 by 80.
  std::optional<tn3270::Snapshot> shot = em.snapshot();
  if (!shot) shot.emplace();
  read(*shot);
  if (reply.ok) em.outputSeen = shot->screenUpdates;
}

struct BufferKeyword {
  const char* name;
  std::optional<BufferCoding> coding;  // nothing: Field
};

constexpr BufferKeyword kBufferKeywords[] = {
    {"Ascii", BufferCoding::Ascii},
    {"Ebcdic", BufferCoding::Ebcdic},
    {"Unicode", BufferCoding::Unicode},
    {"Field", std::nullopt},
};

}  // namespace

void readScreen(const tn3270::Snapshot& shot, const Action& a, int origin, ScreenCoding coding,
                Reply& reply) {
  size_t n = a.args.size();
  if (n != 0 && n != 1 && n != 3 && n != 4)
    return fail(reply, a.name + " requires 0, 1, 3 or 4 arguments");
  std::array<int, 4> v{};
  for (size_t i = 0; i < n; ++i) v[i] = numberArg(a.args[i]);
  // Shifted in 64 bits and clamped, so that the smallest int does not wrap.
  auto from = [origin](int value) {
    return static_cast<int>(std::max<int64_t>(int64_t{value} - origin, INT_MIN));
  };
  const tn3270::Screen& screen = shot.screen;
  int cursorRow = screen.cursor() / screen.cols(), cursorCol = screen.cursor() % screen.cols();
  std::optional<std::vector<std::string>> lines;
  if (n == 0) lines = screenRegion(shot, 0, 0, screen.rows(), screen.cols(), coding);
  // As in s3270, the forms counted from 1 take the cursor's row and column (counted from 0)
  // as if they were counted from 1 too: the span starts up and to the left of the cursor.
  if (n == 1) lines = screenSpan(shot, from(cursorRow), from(cursorCol), v[0], coding);
  if (n == 3) lines = screenSpan(shot, from(v[0]), from(v[1]), v[2], coding);
  if (n == 4) lines = screenRegion(shot, from(v[0]), from(v[1]), v[2], v[3], coding);
  if (!lines) return fail(reply, a.name + ": Invalid argument");
  answer(lines, reply);
  if (coding == ScreenCoding::Ascii && shot.codePage->doubleByte) reply.utf8 = true;
}

void readField(const tn3270::Snapshot& shot, const Action& a, ScreenCoding coding, Reply& reply) {
  if (!a.args.empty()) return fail(reply, a.name + "() requires 0 arguments");
  const tn3270::Screen& screen = shot.screen;
  std::optional<tn3270::Field> field = screen.fieldAt(screen.cursor());
  if (!field) return fail(reply, a.name + "(): Screen is not formatted");
  int cols = screen.cols(), first = field->firstData(screen.size());
  // A field that wraps past the end of the screen goes on from the top.
  int head = std::min<int>(field->length, screen.size() - first);
  std::optional<std::vector<std::string>> lines =
      screenSpan(shot, first / cols, first % cols, head, coding);
  if (lines && head < field->length) {
    std::optional<std::vector<std::string>> rest =
        screenSpan(shot, 0, 0, field->length - head, coding);
    if (rest) lines->insert(lines->end(), rest->begin(), rest->end());
  }
  if (!lines) return fail(reply, a.name + "(): Invalid argument");
  answer(lines, reply);
  if (coding == ScreenCoding::Ascii && shot.codePage->doubleByte) reply.utf8 = true;
}

void readBuffer(const tn3270::Snapshot& shot, const Action& a, Reply& reply) {
  BufferCoding coding = BufferCoding::Ascii;
  bool field = false;
  for (const std::string& arg : a.args) {
    const BufferKeyword* found = nullptr;
    for (const BufferKeyword& k : kBufferKeywords)
      if (strcasecmp(k.name, arg.c_str()) == 0) found = &k;
    if (found == nullptr)
      return fail(reply, "ReadBuffer(): Parameter must be ascii, ebcdic, unicode or field");
    if (found->coding) coding = *found->coding;
    field = field || !found->coding;
  }
  std::optional<std::vector<std::string>> lines =
      field ? bufferField(shot, coding) : bufferLines(shot, coding);
  if (!lines) return fail(reply, "ReadBuffer(): no field");
  answer(lines, reply);
}

void screenReadAction(Emulator& em, const Action& a, int origin, ScreenCoding coding,
                      Reply& reply) {
  onScreen(em, reply,
           [&](const tn3270::Snapshot& shot) { readScreen(shot, a, origin, coding, reply); });
}

void fieldReadAction(Emulator& em, const Action& a, ScreenCoding coding, Reply& reply) {
  onScreen(em, reply, [&](const tn3270::Snapshot& shot) { readField(shot, a, coding, reply); });
}

void readBufferAction(Emulator& em, const Action& a, Reply& reply) {
  onScreen(em, reply, [&](const tn3270::Snapshot& shot) { readBuffer(shot, a, reply); });
}

}  // namespace s3270
