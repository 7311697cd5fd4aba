#include "s3270/transfer_args.h"

#include <gtest/gtest.h>

namespace {

// The command each argument list types, or the error it answers.
std::string outcome(std::vector<std::string> args) {
  s3270::TransferArgs parsed = s3270::parseTransferArgs(args);
  if (!parsed.request) return parsed.error;
  const s3270::TransferRequest& r = *parsed.request;
  std::string exist[] = {"keep", "replace", "append"};
  return tn3270::indFileCommand(r.options) + " > " + r.localFile + " " +
         exist[static_cast<int>(r.exist)];
}

TEST(TransferArgs, KeywordsMakeTheCommand) {
  struct Case {
    std::vector<std::string> args;
    std::string want;
  };
  const Case cases[] = {
      {{"HostFile=A.B", "LocalFile=f"}, "IND$FILE GET A.B ASCII CRLF > f keep"},
      {{"direction=SEND", "hostfile=A", "localfile=f", "exist=append"},
       "IND$FILE PUT A ASCII CRLF APPEND > f append"},
      {{"Direction=receive", "HostFile=A", "LocalFile=f", "Exist=append"},
       "IND$FILE GET A ASCII CRLF > f append"},
      {{"HostFile=A", "LocalFile=f", "Mode=binary", "Exist=replace"}, "IND$FILE GET A > f replace"},
      {{"HostFile=A", "LocalFile=f", "Cr=keep"}, "IND$FILE GET A ASCII > f keep"},
      {{"Direction=send", "HostFile=fn ft a", "LocalFile=f", "Host=vm", "Lrecl=80"},
       "IND$FILE PUT fn ft a (ASCII CRLF LRECL 80 > f keep"},
      {{"Direction=send", "HostFile=A", "LocalFile=f", "Host=cics"},
       "IND$FILE PUT A (ASCII CRLF > f keep"},
      {{"Direction=send", "HostFile=A", "LocalFile=f", "Recfm=variable", "Lrecl=255",
        "Blksize=2550", "Allocation=cylinders", "PrimarySpace=2", "SecondarySpace=1"},
       "IND$FILE PUT A ASCII CRLF RECFM(V) LRECL(255) BLKSIZE(2550) SPACE(2,1) CYLINDERS > f keep"},
      {{"Direction=send", "HostFile=A", "LocalFile=f", "Allocation=avblock", "PrimarySpace=1",
        "Avblock=100"},
       "IND$FILE PUT A ASCII CRLF SPACE(1) AVBLOCK(100) > f keep"},
      // Keywords s3270 does not know are passed over; Remap and BufferSize change nothing.
      {{"HostFile=A", "LocalFile=f", "Frob=1", "Remap=no", "BufferSize=4096"},
       "IND$FILE GET A ASCII CRLF > f keep"},
      {{}, "Transfer(): Missing 'HostFile' option"},
      {{"HostFile=A"}, "Transfer(): Missing 'LocalFile' option"},
      {{"HostFile=", "LocalFile=f"}, "Transfer(): Missing 'HostFile' option"},
      {{"HostFile=A", "LocalFile=f", "Frob"}, "Transfer(): missing value after 'Frob'"},
      {{"Direction=up", "HostFile=A", "LocalFile=f"}, "Transfer(): Invalid option value: 'up'"},
      {{"HostFile=A", "LocalFile=f", "Lrecl=8x"}, "Transfer(): Invalid option value: '8x'"},
      {{"HostFile=A", "LocalFile=f", "Lrecl=-1"}, "Transfer(): Invalid option value: '-1'"},
      {{"HostFile=A", "LocalFile=f", "Mode=binary", "Cr=remove"},
       "Transfer(): Invalid 'Cr' option for ASCII mode"},
      {{"HostFile=A", "LocalFile=f", "Allocation=tracks"},
       "Transfer(): Missing or invalid 'PrimarySpace'"},
      {{"HostFile=A", "LocalFile=f", "Allocation=avblock", "PrimarySpace=1"},
       "Transfer(): Missing or invalid 'Avblock'"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(c.args), c.want);
}

}  // namespace
