/*
 * Checks both directions of the IND$FILE command line: building it from TransferOptions and
 * parsing typed text back into options. The builder tests compare whole strings, since TSO and CMS
 * write the same options differently. The parser tests run a table of accepted forms, then a list
 * of refused ones with the expected kind of error. A last test joins the two by parsing what the
 * builder wrote and building it again.
 */
#include "tn3270/file_transfer_command.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tn3270 {
namespace {

// Leaves the system at its default, which the expected strings below show to be TSO.
TransferOptions tso(const char* name, bool upload) {
  TransferOptions o;
  o.upload = upload;
  o.hostFile = name;
  return o;
}

// Differs from tso in the system alone, so the two forms can be compared option by option.
TransferOptions cms(const char* name, bool upload) {
  TransferOptions o = tso(name, upload);
  o.system = HostSystem::Cms;
  return o;
}

TEST(IndFileCommand, TsoForms) {
  TransferOptions o = tso("'IBMUSER.DATA'", true);
  o.ascii = o.crlf = o.append = true;
  o.recfm = RecordFormat::Variable;
  o.lrecl = 255;
  o.blksize = 6144;
  o.primarySpace = 5;
  o.secondarySpace = 1;
  o.spaceUnit = SpaceUnit::Tracks;
  // TSO options follow the name directly and carry their values in parentheses. The two space
  // amounts share one SPACE, and the unit comes after it as a word of its own.
  EXPECT_EQ(indFileCommand(o),
            "IND$FILE PUT 'IBMUSER.DATA' ASCII CRLF APPEND RECFM(V) LRECL(255) BLKSIZE(6144) "
            "SPACE(5,1) TRACKS");
  // Assigning a fresh object drops the options set above. With no secondary amount SPACE holds a
  // single number, and AVBLOCK is the unit that carries a value, here 800.
  o = tso("SRC(MAIN)", true);
  o.primarySpace = 2;
  o.spaceUnit = SpaceUnit::Avblock;
  o.avblock = 800;
  EXPECT_EQ(indFileCommand(o), "IND$FILE PUT SRC(MAIN) SPACE(2) AVBLOCK(800)");
  EXPECT_EQ(indFileCommand(tso("BIN.DATA", false)), "IND$FILE GET BIN.DATA");
}

TEST(IndFileCommand, CmsForms) {
  // CMS options start after one opening parenthesis that is not closed, and values follow their
  // keywords after a blank. Without options the parenthesis is left out as well, as the GET line
  // shows.
  TransferOptions o = cms("PROFILE EXEC A", true);
  o.ascii = o.crlf = true;
  o.recfm = RecordFormat::Fixed;
  o.lrecl = 80;
  EXPECT_EQ(indFileCommand(o), "IND$FILE PUT PROFILE EXEC A (ASCII CRLF RECFM F LRECL 80");
  EXPECT_EQ(indFileCommand(cms("DATA BIN A", false)), "IND$FILE GET DATA BIN A");
}

// Allocation options mean nothing to a download; APPEND there is for the local file.
TEST(IndFileCommand, ReceiveLeavesOutTheSendOnlyOptions) {
  // Both append and lrecl are set here, yet ASCII is the one option that reaches the command.
  TransferOptions o = tso("X", false);
  o.ascii = o.append = true;
  o.lrecl = 80;
  EXPECT_EQ(indFileCommand(o), "IND$FILE GET X ASCII");
}

// One line of user input and the options expected from it. In the table a zero number or a Default
// value stands for an option the text does not give.
struct ParseCase {
  const char* text;
  ArgumentError error;
  HostSystem system;
  const char* hostFile;
  bool ascii, crlf, append;
  RecordFormat recfm;
  uint32_t lrecl, blksize, primary, secondary;
  SpaceUnit unit;
};

// GoogleTest finds this overload by the argument's type and prints the input text for a failing
// case instead of the raw bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << '"' << c.text << '"';
}

class ParseArguments : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseArguments, ReadsNameAndOptions) {
  const ParseCase& c = GetParam();
  ParsedArguments p = parseIndFileArguments(c.text, true);
  EXPECT_EQ(p.error, c.error);
  // Stops here when there are no options, because the next line dereferences them.
  ASSERT_TRUE(p.options);
  const TransferOptions& o = *p.options;
  EXPECT_EQ(o.system, c.system);
  // The name must come back exactly as typed, with its quotes and its letter case, although
  // keywords are accepted in either case.
  EXPECT_EQ(o.hostFile, c.hostFile);
  EXPECT_EQ(o.ascii, c.ascii);
  EXPECT_EQ(o.crlf, c.crlf);
  EXPECT_EQ(o.append, c.append);
  EXPECT_EQ(o.recfm, c.recfm);
  EXPECT_EQ(o.lrecl, c.lrecl);
  EXPECT_EQ(o.blksize, c.blksize);
  EXPECT_EQ(o.primarySpace, c.primary);
  EXPECT_EQ(o.secondarySpace, c.secondary);
  EXPECT_EQ(o.spaceUnit, c.unit);
}

constexpr auto kNone = ArgumentError::None;
constexpr auto kTso = HostSystem::Tso;
constexpr auto kCms = HostSystem::Cms;
constexpr auto kDef = RecordFormat::Default;

// The system is inferred from the shape of the name: several words, as in DATA FILE, mean CMS,
// while a single word means TSO even when a parenthesis follows it, as in NAME ( BINARY ). A
// parenthesis attached to the name, as in SRC(MAIN), belongs to the name and opens no option list.
// The closing parenthesis of a CMS list is optional.
INSTANTIATE_TEST_SUITE_P(
    Forms, ParseArguments,
    testing::Values(
        ParseCase{"'IBMUSER.DATA' ASCII CRLF", kNone, kTso, "'IBMUSER.DATA'", true, true, false,
                  kDef, 0, 0, 0, 0, SpaceUnit::Default},
        ParseCase{
            "data.txt ascii crlf append recfm(f) lrecl(80) blksize(3120) space(10,2) cylinders",
            kNone, kTso, "data.txt", true, true, true, RecordFormat::Fixed, 80, 3120, 10, 2,
            SpaceUnit::Cylinders},
        ParseCase{"SRC(MAIN)", kNone, kTso, "SRC(MAIN)", false, false, false, kDef, 0, 0, 0, 0,
                  SpaceUnit::Default},
        ParseCase{"X SPACE(3) AVBLOCK(800)", kNone, kTso, "X", false, false, false, kDef, 0, 0, 3,
                  0, SpaceUnit::Avblock},
        ParseCase{"profile exec a (ascii crlf recfm v lrecl 132", kNone, kCms, "profile exec a",
                  true, true, false, RecordFormat::Variable, 132, 0, 0, 0, SpaceUnit::Default},
        ParseCase{"PROFILE EXEC A (ASCII CRLF)", kNone, kCms, "PROFILE EXEC A", true, true, false,
                  kDef, 0, 0, 0, 0, SpaceUnit::Default},
        ParseCase{"DATA FILE", kNone, kCms, "DATA FILE", false, false, false, kDef, 0, 0, 0, 0,
                  SpaceUnit::Default},
        ParseCase{"NAME ( BINARY )", kNone, kTso, "NAME", false, false, false, kDef, 0, 0, 0, 0,
                  SpaceUnit::Default}));

// Name errors cover a missing name, four words and an unclosed quote. Option errors cover unknown
// keywords, missing or malformed values and numbers out of range: LRECL refuses both 0 and 32761.
TEST(ParseArgumentsErrors, SayWhatIsWrong) {
  struct Case {
    const char* text;
    ArgumentError error;
  } cases[] = {
      {"", ArgumentError::Name},
      {"(ASCII", ArgumentError::Name},
      {"A B C D", ArgumentError::Name},
      {"'UNCLOSED.NAME ASCII", ArgumentError::Name},
      {"NAME LRECL(0)", ArgumentError::Option},
      {"NAME (LRECL 0", ArgumentError::Option},
      {"NAME (LRECL 32761", ArgumentError::Option},
      {"NAME (RECFM X", ArgumentError::Option},
      {"NAME (LRECL", ArgumentError::Option},
      {"NAME (SPACE(1,x)", ArgumentError::Option},
      {"NAME (SHRED", ArgumentError::Option},
  };
  for (const Case& c : cases) {
    ParsedArguments p = parseIndFileArguments(c.text, true);
    EXPECT_EQ(p.error, c.error) << c.text;
    // A refused line must yield no options, so a caller cannot start a transfer with half-read
    // ones.
    EXPECT_FALSE(p.options) << c.text;
  }
}

// What indFileCommand writes, parseIndFileCommand reads back.
TEST(IndFileCommand, CommandLinesReadBack) {
  TransferOptions o = cms("DATA FILE B1", true);
  o.ascii = o.crlf = o.append = true;
  o.lrecl = 80;
  ParsedArguments p = parseIndFileCommand(indFileCommand(o));
  ASSERT_TRUE(p.options);
  EXPECT_TRUE(p.options->upload);
  EXPECT_EQ(p.options->hostFile, "DATA FILE B1");
  // Comparing the rebuilt commands covers every option that the command line expresses, without
  // naming them one by one.
  EXPECT_EQ(indFileCommand(*p.options), indFileCommand(o));
  p = parseIndFileCommand("ind$file get x");
  ASSERT_TRUE(p.options);
  EXPECT_FALSE(p.options->upload);
  // These fail before a file name matters: the program name or the PUT or GET verb is absent or
  // wrong. Hence the error is Request, where empty arguments alone give Name.
  for (const char* bad : {"", "IND$FILE", "IND$FILE SEND X", "INDFILE PUT X"}) {
    EXPECT_EQ(parseIndFileCommand(bad).error, ArgumentError::Request) << bad;
  }
}

}  // namespace
}  // namespace tn3270
