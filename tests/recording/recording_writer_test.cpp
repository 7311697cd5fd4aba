#include "recording/recording_writer.h"

#include <gtest/gtest.h>

#include "recording/recording_parser.h"
#include "tests/support/hex.h"

namespace recording {
namespace {

using tn3270::test::hex;

// A logon panel: a user id field at 2,11 and a non-display password field at 3,11.
const char* kPanel = "F5C3 11C15A 1D60 E4E2C5D9 1DC8 11C260 1D4C 11C2F0 1D60 13";
// Enter with "BOB" in the user id and "PW" in the password.
const char* kLogon = "7D C2F0 11C160 C2D6C2 11C261 D7E6";

Recording logonSession(bool keepSecrets) {
  Recording r;
  r.terminalType = "IBM-3278-2-E";
  r.lu = "DEMOLU01";
  r.tn3270e = true;
  r.functions = {"BIND-IMAGE", "RESPONSES"};
  r.secretsKept = keepSecrets;
  r.lines = {
      {Direction::HostTelnet, 0, std::nullopt, hex("FFFD28"), {}, 0},
      {Direction::ClientTelnet, 5, std::nullopt, hex("FFFB28"), {}, 0},
      {Direction::Host, 20, tn3270::tn3270e::Header{0, 0, 0, 0}, hex(kPanel), {}, 0},
      {Direction::Client, 2500, tn3270::tn3270e::Header{0, 0, 0, 0}, hex(kLogon), {}, 0},
  };
  return r;
}

TEST(RecordingWriter, WritesOneRecordALineWithItsWordsBelow) {
  EXPECT_EQ(writeRecording(logonSession(false)),
            "talvor-recording 1\n"
            "terminal IBM-3278-2-E\n"
            "lu DEMOLU01\n"
            "tn3270e yes\n"
            "functions BIND-IMAGE RESPONSES\n"
            "secrets masked\n"
            "host-telnet +0.000 FFFD28\n"
            "# DO TN3270E\n"
            "client-telnet +0.005 FFFB28\n"
            "# WILL TN3270E\n"
            "host +0.020 [0000000000] F5C311C15A1D60E4E2C5D91DC811C2601D4C11C2F01D6013\n"
            "# EraseWrite WCC(reset,restore,resetMDT) SBA(2,11) SF(protected) 'USER' "
            "SF(unprotected,intensified) SBA(3,1) SF(unprotected,nondisplay) SBA(3,17) "
            "SF(protected) IC\n"
            "client +2.500 [0000000000] 7DC2F0 11C160C2D6C2 11C261 *\n"
            "# Enter cursor(3,17) SBA(2,17) 'BOB' SBA(3,2) (hidden)\n");
  Recording ended = logonSession(false);
  ended.ended = Ender::Terminal;
  EXPECT_TRUE(writeRecording(ended).ends_with("(hidden)\nended terminal\n"));
}

TEST(RecordingWriter, KeepsThePasswordWhenSecretsAreKept) {
  std::string text = writeRecording(logonSession(true));
  EXPECT_NE(text.find("secrets kept\n"), std::string::npos);
  EXPECT_NE(text.find("client +2.500 [0000000000] 7DC2F0 11C160C2D6C2 11C261D7E6\n"),
            std::string::npos);
  // The comment never shows it; it counts its characters, which the file holds anyway.
  EXPECT_NE(text.find("SBA(3,2) (2 hidden)\n"), std::string::npos);
}

TEST(RecordingWriter, WhatItWritesReadsBackAsWritten) {
  for (bool keep : {false, true}) {
    Recording written = logonSession(keep);
    written.ended = keep ? Ender::Host : Ender::Terminal;
    Recording read;
    RecordingError error;
    ASSERT_TRUE(parseRecording(writeRecording(written), read, error)) << error.text();
    if (!keep) {
      // The password's two bytes gave way to a mark where they stood.
      RecordLine& logon = written.lines[3];
      logon.bytes.resize(logon.bytes.size() - 2);
      logon.marks = {logon.bytes.size()};
    }
    for (RecordLine& l : read.lines) l.lineNumber = 0;
    EXPECT_EQ(read, written) << "secrets kept: " << keep;
    // And writes again byte for byte the same.
    EXPECT_EQ(writeRecording(read), writeRecording(written));
  }
}

TEST(RecordingWriter, ClassicSessionsHaveNoHeaderWord) {
  Recording r;
  r.terminalType = "IBM-3279-4";
  r.lines = {{Direction::Client, 1234, std::nullopt, hex("6D"), {}, 0}};
  EXPECT_EQ(writeRecording(r),
            "talvor-recording 1\nterminal IBM-3279-4\ntn3270e no\nsecrets masked\n"
            "client +1.234 6D\n# Clear\n");
}

}  // namespace
}  // namespace recording
