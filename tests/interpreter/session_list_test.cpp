/*
 * Scripts the answer to a session query and checks the text listHostSessions makes of it. Tests
 * build the answer from 12-byte entries with entry, pass it through listWith and compare the rows
 * below kHeading. The recorded call shows what was asked for.
 */
#include "interpreter/session_list.h"

#include <string>

#include "ehllapi/hllapi.h"
#include "tests/interpreter/interpreter_test.h"

namespace {

// Lays out the short name at byte 0, the long name padded with blanks at 1 to 8, the type at 9 and
// the size at 10 and 11, low byte first: 1920 is 0x0780 and is stored as 80 07.
std::string entry(char shortName, const std::string& longName, char type, std::uint16_t size) {
  std::string e(12, ' ');
  e[0] = shortName;
  e.replace(1, longName.size() < 8 ? longName.size() : 8, longName.substr(0, 8));
  e[9] = type;
  e[10] = static_cast<char>(size & 0xFF);
  e[11] = static_cast<char>(size >> 8);
  return e;
}

const std::string kHeading =
    "Available Host Sessions:\r\n Short ID Name  Long ID Name  Pres. Space Size\r\n";

class SessionList : public testing_support::InterpreterTest {
 protected:
  std::string listWith(fakes::HllapiAnswer answer) {
    fakes::scriptHllapi({answer});
    std::string text = "settings\r\n";
    interpreter::listHostSessions(text);
    // The list goes after the text already there, so the 10 characters of "settings" and its line
    // end are cut off.
    return text.substr(10);
  }
};

TEST_F(SessionList, ListsHostSessionsInBufferOrder) {
  const std::string buffer = entry('A', "TSO     ", 'H', 1920) + entry('C', "PRINTER ", 'P', 1920) +
                             entry('B', "CICSPROD", 'H', 3440);
  EXPECT_EQ(listWith({0, std::nullopt, buffer}), kHeading +
                                                     "       A          TSO             1920\r\n"
                                                     "       B          CICSPROD        3440\r\n");
  const fakes::HllapiCall& call = fakes::hllapiCalls().at(0);
  EXPECT_EQ(call.function, HLLAPI_QUERY_SESSIONS);
  EXPECT_EQ(call.length, 240);
  EXPECT_EQ(call.position, 0);
  // Room for 20 entries of 12 bytes.
  EXPECT_EQ(call.capacity, 240u);
  EXPECT_EQ(call.data, std::string(240, ' ')) << "the buffer is filled with blanks";
}

TEST_F(SessionList, ReadsNamesAndSizesAsTheirBytesSay) {
  // The zero byte ends the long name after AB. The size 35640 is above 32767, so it comes out
  // right only if read as unsigned. The second entry is left out because its type is a small h.
  const std::string buffer =
      entry('A', std::string("AB\0DEFGH", 8), 'H', 27 * 132 * 10) + entry('b', "LOWER", 'h', 1920);
  EXPECT_EQ(listWith({0, std::nullopt, buffer}),
            kHeading + "       A          AB        35640\r\n");
}

TEST_F(SessionList, ReportsAtMostTwentySessions) {
  std::string buffer;
  for (int k = 0; k < 20; ++k) buffer += entry(static_cast<char>('A' + k), "HOST", 'H', 1920);
  std::string rows;
  for (int k = 0; k < 20; ++k)
    rows +=
        std::string("       ") + static_cast<char>('A' + k) + "          HOST            1920\r\n";
  // The stand-in would write a 21st entry too, but the buffer holds 240 bytes only.
  buffer += entry('U', "HOST", 'H', 1920);
  EXPECT_EQ(listWith({0, std::nullopt, buffer}), kHeading + rows);
}

TEST_F(SessionList, TellsNoSessionsAndErrorsApart) {
  EXPECT_EQ(listWith({0}), kHeading);
  // Code 9 has a message of its own and code 11 is reported by number, while code 0 without
  // entries still gives the heading.
  EXPECT_EQ(listWith({9}), "No host sessions are currently available.\r\n");
  EXPECT_EQ(listWith({11}), "OPTNSERR: -S option returned a non-zero Query_Sessions rc: 11\r\n");
}

}  // namespace
