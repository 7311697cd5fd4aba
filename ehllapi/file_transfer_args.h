#pragma once
// The data strings of SEND_FILE (90) and RECEIVE_FILE (91), as the host-transfer commands
// take them on a command line:
//   pcfile [d:]hostfile [(options]
// pcfile is the local file (in double quotes when it holds blanks), d: the short name of the
// host session (the connected one when left out), hostfile a TSO data set name or a CMS
// "fn ft fm", and the options ASCII, CRLF, APPEND, BINARY, RECFM, LRECL, BLKSIZE, SPACE with
// TRACKS, CYLINDERS or AVBLOCK, written KEYWORD(value) or KEYWORD value.
//
//   std::optional<FileTransferArgs> a = parseFileTransferArgs("report.txt a:'IBMUSER.REPORT' ascii
//   crlf", true);
//   // a->localFile "report.txt", a->session 'A', a->options.hostFile "'IBMUSER.REPORT'"
#include <optional>
#include <string>
#include <string_view>

#include "tn3270/file_transfer_command.h"

namespace ehllapi {

struct FileTransferArgs {
  std::string localFile;
  char session = 0;  // 'A'..'Z' from the d: prefix; 0 when not given
  tn3270::TransferOptions options;
};

// Parses the data string of SEND_FILE (upload) or RECEIVE_FILE. Returns nothing for a
// parameter error: no local or host file, an unknown option or value, an option the direction
// or the host system does not take (RECFM, LRECL, BLKSIZE and space on a receive; BLKSIZE and
// space for CMS).
std::optional<FileTransferArgs> parseFileTransferArgs(std::string_view data, bool upload);

}  // namespace ehllapi
