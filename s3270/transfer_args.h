// The arguments of the Transfer action, as s3270 takes them: KEYWORD=value pairs in any
// order, keywords and values in any letter case.
//
//   Direction=send|receive (receive)   HostFile=name   LocalFile=path
//   Host=tso|vm|cics (tso)   Mode=ascii|binary (ascii)   Cr=add|remove|keep (add/remove in ascii)
//   Remap=yes|no   Exist=keep|replace|append (keep)   Recfm=default|fixed|variable|undefined
//   Lrecl=n   Blksize=n   Allocation=default|tracks|cylinders|avblock   PrimarySpace=n
//   SecondarySpace=n   Avblock=n   BufferSize=n
//
// Parsing does no I/O; an error is s3270's message.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tn3270/file_transfer_command.h"

namespace s3270 {

enum class Existing { Keep, Replace, Append };

struct TransferRequest {
  tn3270::TransferOptions options;  // upload, host file, system, ascii, crlf, append, ...
  std::string localFile;
  Existing exist = Existing::Keep;
};

struct TransferArgs {
  std::optional<TransferRequest> request;
  std::string error;  // when there is no request
};

TransferArgs parseTransferArgs(const std::vector<std::string>& args);

}  // namespace s3270
