#include "s3270/wait_position.h"

#include <strings.h>

#include <cstdlib>

#include "s3270/screen_text.h"

namespace s3270 {

namespace {

std::optional<int> wholeNumber(const std::string& text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || value < 0) return std::nullopt;
  return static_cast<int>(value);
}

struct Named {
  const char* name;
  WaitPosition::Kind kind;
};
constexpr Named kNames[] = {
    {"CursorAt", WaitPosition::CursorAt},
    {"InputFieldAt", WaitPosition::InputFieldAt},
    {"StringAt", WaitPosition::StringAt},
};

}  // namespace

std::optional<WaitPosition> parseWaitPosition(const std::string& name,
                                              std::span<const std::string> args,
                                              std::string* error) {
  const Named* named = nullptr;
  for (const Named& n : kNames)
    if (strcasecmp(n.name, name.c_str()) == 0) named = &n;
  if (named == nullptr) return std::nullopt;
  WaitPosition place;
  place.kind = named->kind;
  place.name = named->name;
  const std::string usage =
      std::string("Wait(): ") + named->name + " takes " +
      (place.kind == WaitPosition::StringAt ? "a row and column, or an offset, then the text"
                                            : "a row and column, or an offset");
  if (place.kind == WaitPosition::StringAt) {
    if (args.size() != 2 && args.size() != 3) {
      *error = usage;
      return place;
    }
    place.text = args.back();
    args = args.first(args.size() - 1);
    if (place.text.empty()) {
      *error = "Wait(): StringAt's text is empty";
      return place;
    }
  }
  if (args.size() != 1 && args.size() != 2) {
    *error = usage;
    return place;
  }
  std::optional<int> first = wholeNumber(args[0]);
  std::optional<int> second = args.size() == 2 ? wholeNumber(args[1]) : std::optional<int>(0);
  if (!first || !second || (args.size() == 2 && (*first < 1 || *second < 1))) {
    *error = std::string("Wait(): ") + named->name + ": Invalid position";
    return place;
  }
  if (args.size() == 2) {
    place.row = *first;
    place.col = *second;
  } else {
    place.offset = *first;
  }
  return place;
}

std::optional<uint16_t> waitAddress(const WaitPosition& place, const tn3270::Screen& screen) {
  int rows = screen.rows(), cols = screen.cols();
  int address = place.offset;
  if (place.row) {
    if (*place.row > rows || place.col > cols) return std::nullopt;
    address = (*place.row - 1) * cols + (place.col - 1);
  }
  if (address >= rows * cols) return std::nullopt;
  if (place.kind == WaitPosition::StringAt &&
      address + static_cast<int>(place.text.size()) > rows * cols)
    return std::nullopt;
  return static_cast<uint16_t>(address);
}

bool waitPositionHolds(const WaitPosition& place, uint16_t address, const tn3270::Snapshot& shot) {
  const tn3270::Screen& screen = shot.screen;
  switch (place.kind) {
    case WaitPosition::CursorAt:
      return screen.cursor() == address;
    case WaitPosition::InputFieldAt:
      return screen.isInputPosition(address);
    case WaitPosition::StringAt: {
      std::optional<std::vector<std::string>> lines =
          screenSpan(shot, address / screen.cols(), address % screen.cols(),
                     static_cast<int>(place.text.size()));
      if (!lines) return false;
      std::string shown;
      for (const std::string& line : *lines) shown += line;
      return shown == place.text;
    }
  }
  return false;
}

}  // namespace s3270
