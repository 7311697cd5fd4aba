#include "ehllapi/file_transfer_args.h"

#include <gtest/gtest.h>

namespace ehllapi {
namespace {

// The form of the host file picks the system: one name means TSO, separate words such as PROFILE
// EXEC A mean CMS.
TEST(FileTransferArgs, ReadsTheSendFormsOfTsoAndCms) {
  std::optional<FileTransferArgs> a =
      parseFileTransferArgs("report.txt a:'IBMUSER.REPORT' ascii crlf lrecl(133)", true);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->localFile, "report.txt");
  EXPECT_EQ(a->session, 'A');
  EXPECT_EQ(a->options.hostFile, "'IBMUSER.REPORT'");
  EXPECT_EQ(a->options.system, tn3270::HostSystem::Tso);
  EXPECT_TRUE(a->options.upload);
  EXPECT_TRUE(a->options.ascii);
  EXPECT_TRUE(a->options.crlf);
  EXPECT_EQ(a->options.lrecl, 133u);
  EXPECT_EQ(tn3270::indFileCommand(a->options),
            "IND$FILE PUT 'IBMUSER.REPORT' ASCII CRLF LRECL(133)");

  a = parseFileTransferArgs("/tmp/p.exec b:PROFILE EXEC A (ASCII CRLF RECFM V LRECL 255", true);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->localFile, "/tmp/p.exec");
  EXPECT_EQ(a->session, 'B');
  EXPECT_EQ(a->options.system, tn3270::HostSystem::Cms);
  EXPECT_EQ(tn3270::indFileCommand(a->options),
            "IND$FILE PUT PROFILE EXEC A (ASCII CRLF RECFM V LRECL 255");
}

// PIPE is the local file's: it is taken in both forms and never typed in the command.
TEST(FileTransferArgs, PipeStaysLocal) {
  struct Case {
    const char* data;
    bool upload;
    const char* command;
  };
  const Case cases[] = {
      {"/tmp/fifo a:NOTES ascii pipe crlf", true, "IND$FILE PUT NOTES ASCII CRLF"},
      {"/tmp/fifo b:PROFILE EXEC A (ASCII PIPE", false, "IND$FILE GET PROFILE EXEC A (ASCII"},
  };
  for (const Case& c : cases) {
    std::optional<FileTransferArgs> a = parseFileTransferArgs(c.data, c.upload);
    ASSERT_TRUE(a) << c.data;
    EXPECT_TRUE(a->options.pipe) << c.data;
    EXPECT_EQ(tn3270::indFileCommand(a->options), c.command);
  }
}

TEST(FileTransferArgs, SessionAndQuotesAreOptional) {
  std::optional<FileTransferArgs> a = parseFileTransferArgs("\"my file.bin\" data.bin", false);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->localFile, "my file.bin");
  // A session of 0 means that the string named none.
  EXPECT_EQ(a->session, 0);
  EXPECT_EQ(a->options.hostFile, "data.bin");
  EXPECT_FALSE(a->options.upload);
  EXPECT_FALSE(a->options.ascii);

  a = parseFileTransferArgs("  out.txt   a:  notes  ascii  crlf  append ", false);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->localFile, "out.txt");
  EXPECT_EQ(a->session, 'A');
  EXPECT_TRUE(a->options.append);
}

// Each string must give an empty result rather than a partly filled one. lrecl(80) is refused
// because of the false flag: the send form above takes lrecl(133).
TEST(FileTransferArgs, ParameterErrors) {
  struct Case {
    const char* data;
    bool upload;
  } cases[] = {
      {"", true},
      {"onlylocal", true},
      {"local a:", true},
      {"\"unclosed a:x", true},
      {"\"x\"y a:z", true},
      {"local a:x (ascii shred", true},  // unknown option
      {"local a:x (lrecl 0", true},      // bad value
      {"local a:x lrecl(80)", false},    // allocation on a receive
      {"local a:x space(1,1) tracks", false},
      {"local a:fn ft a (blksize 800", true},  // TSO-only option for CMS
      {"local a:one two three four", true},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(parseFileTransferArgs(c.data, c.upload)) << c.data;
  }
}

}  // namespace
}  // namespace ehllapi
