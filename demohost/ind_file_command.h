#pragma once
// The IND$FILE command as the demo host reads it from its READY prompt, in the TSO form
//   IND$FILE PUT 'IBMUSER.DATA' ASCII CRLF RECFM(V) LRECL(255) BLKSIZE(6144) SPACE(5,1) TRACKS
// and in the CMS form
//   IND$FILE GET PROFILE EXEC A (ASCII CRLF
// A TSO name without quotes gets the user id as its first qualifier. Errors come back as the
// number of the host message that reports them (see indFileMessage).
//
//   IndFileParse p = parseIndFileCommand(line, "IBMUSER");
//   if (!p.command) reply(indFileMessage(p.messageNumber));
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace demohost {

struct IndFileCommand {
  bool put = false;  // PUT: terminal to host; GET: host to terminal
  bool cms = false;  // named in the CMS form
  std::string dataSet;
  bool ascii = false;
  bool crlf = false;
  bool append = false;
  char recfm = 0;  // F, V, U; 0 when not given
  uint32_t lrecl = 0;
  uint32_t blksize = 0;
  uint32_t primarySpace = 0;
  uint32_t secondarySpace = 0;
  std::string spaceUnit;  // "TRACKS", "CYLINDERS", "AVBLOCK(n)"
};

struct IndFileParse {
  std::optional<IndFileCommand> command;
  int messageNumber = 0;  // when there is no command: the TRANS message to give
};

IndFileParse parseIndFileCommand(std::string_view line, std::string_view userId);

// The host's message for a TRANS number, e.g. "TRANS03 File transfer complete".
std::string indFileMessage(int number);

// Message numbers the demo host gives.
inline constexpr int kTransComplete = 3;
inline constexpr int kTransSegmented = 4;
inline constexpr int kTransWriteError = 13;
inline constexpr int kTransReadError = 14;
inline constexpr int kTransNoStorage = 15;
inline constexpr int kTransBadRequest = 16;
inline constexpr int kTransBadName = 17;
inline constexpr int kTransBadOption = 18;
inline constexpr int kTransCmsNotFound = 34;

}  // namespace demohost
