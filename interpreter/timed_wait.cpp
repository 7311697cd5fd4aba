#include "interpreter/timed_wait.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "interpreter/replies.h"
#include "platform/clock.h"

namespace interpreter {

namespace {

// The clock-time form waits for its second to be on the clock, not for a moment to have
// passed: a pause shorter than a second sees every second at least once. (A clock set back or
// forward across the target makes the wait last until that second comes round again; so it
// has always behaved, and scripts rely on the form as it is.)
constexpr std::uint32_t kPollPause = 320;
constexpr std::uint32_t kMillisecondsPerDay = 86'400'000;
// A clock time that has passed today sleeps until just after midnight, then polls.
constexpr std::uint32_t kPastMidnight = 5000;

struct Words {
  char* value = nullptr;      // word 2
  char* timeOfDay = nullptr;  // word 3
};

// Words are separated by runs of blanks; word 1 is the command itself.
Words splitWords(char* line) {
  char* words[3] = {};
  int count = 0;
  char* p = line;
  while (count < 3) {
    while (*p == ' ') ++p;
    if (*p == '\0') break;
    words[count++] = p;
    while (*p != '\0' && *p != ' ') ++p;
    if (*p == ' ') *p++ = '\0';
  }
  return Words{words[1], words[2]};
}

// The character at position n, counted from 1; '\0' beyond the end.
char charAt(std::string_view value, std::size_t n) {
  return n <= value.size() ? value[n - 1] : '\0';
}

// The characters at positions first to last (from 1), as far as the value reaches.
std::string_view fieldText(std::string_view value, std::size_t first, std::size_t last) {
  if (first > value.size()) return {};
  return value.substr(first - 1, last - first + 1);
}

// A field as a decimal number: an optional sign, then digits; empty reads as 0.
std::int32_t readField(std::string_view value, std::size_t first, std::size_t last) {
  const std::string_view text = fieldText(value, first, last);
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int32_t number = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    number = number * 10 + (text[i] - '0');
  return negative ? -number : number;
}

struct TimeOfDay {
  std::int32_t hours;
  std::int32_t minutes;
  std::int32_t seconds;
};

TimeOfDay readTimeOfDay(std::string_view value) {
  return {readField(value, 1, 2), readField(value, 4, 5), readField(value, 7, 8)};
}

// Minutes and seconds share one upper bound on purpose: 59 for a clock time, 60 for the time
// of a date. The date form takes 24 and 60 because it only compares the target with the clock
// (24:00:00 is the next midnight, 10:00:60 is 10:01:00), whereas the clock-time form waits for
// the clock to show the target, which it never would.
bool inRange(const TimeOfDay& t, std::int32_t maxHours, std::int32_t maxMinutesAndSeconds) {
  return t.hours >= 0 && t.hours <= maxHours && t.minutes >= 0 &&
         t.minutes <= maxMinutesAndSeconds && t.seconds >= 0 && t.seconds <= maxMinutesAndSeconds;
}

bool isLeapYear(std::int32_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// In unsigned 32-bit arithmetic, wrapping as the count always has: durations have no range
// limit (99H99M99 is 362439000 ms), and a negative field wraps to a long wait rather than none.
std::uint32_t millisecondsOfDay(std::int64_t hours, std::int64_t minutes, std::int64_t seconds) {
  return static_cast<std::uint32_t>(hours * 3'600'000 + minutes * 60'000 + seconds * 1000);
}

class Waiter {
 public:
  Waiter(platform::Handle outputHandle, ChannelKind channelKind)
      : outputHandle_(outputHandle), onPipe_(channelKind == ChannelKind::Pipe) {}

  void progress(const std::string& text) const {
    if (!onPipe_) writeReply(platform::kStandardOutput, text);
  }
  void finalLine(std::string_view text) const { writeReply(outputHandle_, text); }

  void currentTime() const {
    const platform::LocalClock c = platform::readLocalClock();
    progress(formatText("Current Time: %02u:%02u:%02u.%02u, Current Date: %02u/%02u/%04u\r\n",
                        c.hour, c.minute, c.second, c.hundredths, c.month, c.day, c.year));
  }

  void resume() const {
    const platform::LocalClock c = platform::readLocalClock();
    if (onPipe_) {
      finalLine(formatText("%02u:%02u:%02u.%02u %02u/%02u/%04u TALVOR Resumes\r\n", c.hour,
                           c.minute, c.second, c.hundredths, c.month, c.day, c.year));
    } else {
      finalLine(formatText("Resuming at %02u:%02u:%02u.%02u, on %02u/%02u/%04u\r\n", c.hour,
                           c.minute, c.second, c.hundredths, c.month, c.day, c.year));
    }
  }

  void duration(std::string_view value) const {
    const std::uint32_t ms =
        millisecondsOfDay(readField(value, 1, 2), readField(value, 4, 5), readField(value, 7, 8));
    progress(formatText(
        "TALVOR will wait approximately %lu milliseconds (%s hours, %s minutes, %s seconds)\r\n",
        static_cast<unsigned long>(ms), std::string(fieldText(value, 1, 2)).c_str(),
        std::string(fieldText(value, 4, 5)).c_str(), std::string(fieldText(value, 7, 8)).c_str()));
    platform::DosSleep(ms);
    resume();
  }

  void clockTime(std::string_view value) const {
    const TimeOfDay target = readTimeOfDay(value);
    if (!inRange(target, 23, 59)) {
      finalLine("INVLTIME: Invalid time parameter.\r\n");
      return;
    }
    progress(formatText(
        "Waiting until approximately: %02lu:%02lu:%02lu", static_cast<unsigned long>(target.hours),
        static_cast<unsigned long>(target.minutes), static_cast<unsigned long>(target.seconds)));
    const platform::LocalClock now = platform::readLocalClock();
    const bool tomorrow =
        std::tie(target.hours, target.minutes, target.seconds) <
        std::make_tuple(std::int32_t{now.hour}, std::int32_t{now.minute}, std::int32_t{now.second});
    if (tomorrow) {
      progress(" tomorrow");
      const platform::LocalClock c = platform::readLocalClock();
      platform::DosSleep(kMillisecondsPerDay - millisecondsOfDay(c.hour, c.minute, c.second) +
                         kPastMidnight);
    }
    progress(" \r\n");
    for (;;) {
      const platform::LocalClock c = platform::readLocalClock();
      if (c.second == target.seconds && c.minute == target.minutes && c.hour == target.hours) {
        break;
      }
      platform::DosSleep(kPollPause);
    }
    resume();
  }

  void date(std::string_view value, const char* timeWord) const {
    const std::int32_t month = readField(value, 1, 2);
    const std::int32_t day = readField(value, 4, 5);
    const std::int32_t year = readField(value, 7, 10);
    const bool shortMonth = month == 4 || month == 6 || month == 9 || month == 11;
    if (month > 12 || day > 31 || day < 0 || (shortMonth && day > 30) ||
        (month == 2 && day > (isLeapYear(year) ? 29 : 28))) {
      finalLine("INVLDATE: Invalid date parameter.\r\n");
      return;
    }
    TimeOfDay target{0, 0, 0};
    if (timeWord != nullptr && charAt(timeWord, 3) == ':') {
      target = readTimeOfDay(timeWord);
      if (!inRange(target, 24, 60)) {
        finalLine("INVLTIME: Invalid time parameter.\r\n");
        return;
      }
    }
    progress(formatText("Waiting until approximately: %02lu/%02lu/%04lu at %02lu:%02lu:%02lu\r\n",
                        static_cast<unsigned long>(static_cast<std::uint32_t>(month)),
                        static_cast<unsigned long>(static_cast<std::uint32_t>(day)),
                        static_cast<unsigned long>(static_cast<std::uint32_t>(year)),
                        static_cast<unsigned long>(target.hours),
                        static_cast<unsigned long>(target.minutes),
                        static_cast<unsigned long>(target.seconds)));
    const auto targetMoment = std::make_tuple(
        std::int64_t{static_cast<std::uint16_t>(year)}, std::int64_t{month}, std::int64_t{day},
        std::int64_t{target.hours}, std::int64_t{target.minutes}, std::int64_t{target.seconds});
    for (;;) {
      const platform::LocalClock c = platform::readLocalClock();
      const auto now =
          std::make_tuple(std::int64_t{c.year}, std::int64_t{c.month}, std::int64_t{c.day},
                          std::int64_t{c.hour}, std::int64_t{c.minute}, std::int64_t{c.second});
      if (now >= targetMoment) break;
      platform::DosSleep(kPollPause);
    }
    resume();
  }

  void milliseconds(std::string_view value) const {
    std::uint32_t ms = 0;  // a longer number wraps modulo 2^32, as the count always has
    for (std::size_t i = 0; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
      ms = ms * 10u + static_cast<std::uint32_t>(value[i] - '0');
    }
    progress(formatText("Waiting approximately %lu milliseconds....\r\n",
                        static_cast<unsigned long>(ms)));
    platform::DosSleep(ms);
    resume();
  }

 private:
  platform::Handle outputHandle_;
  bool onPipe_;
};

}  // namespace

void timedWait(platform::Handle outputHandle, char* commandLine, ChannelKind channelKind) {
  const Waiter waiter(outputHandle, channelKind);
  waiter.currentTime();
  const Words words = splitWords(commandLine);
  if (words.value == nullptr) {
    waiter.finalLine("NOWAITPA: No wait parameter supplied.\r\n");
    return;
  }
  const std::string_view value(words.value);
  if (value[0] < '0' || value[0] > '9') {
    waiter.finalLine(formatText("INVLWAIT: The wait value is invalid: %s\r\n", words.value));
    return;
  }
  const char c3 = charAt(value, 3);
  const char c6 = charAt(value, 6);
  if ((c3 == 'H' || c3 == 'h') && (c6 == 'M' || c6 == 'm')) {
    waiter.duration(value);
  } else if (c3 == ':') {
    waiter.clockTime(value);
  } else if (c3 == '/' && c6 == '/') {
    waiter.date(value, words.timeOfDay);
  } else {
    waiter.milliseconds(value);
  }
}

}  // namespace interpreter
