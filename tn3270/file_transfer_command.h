#pragma once
// The IND$FILE command line a terminal types to start a transfer, in the form the host's
// system expects.
//
//   TransferOptions o;
//   o.upload = true; o.hostFile = "'IBMUSER.DATA'"; o.ascii = o.crlf = true;
//   o.recfm = RecordFormat::Variable; o.lrecl = 255;
//   indFileCommand(o);   // "IND$FILE PUT 'IBMUSER.DATA' ASCII CRLF RECFM(V) LRECL(255)"
//
// TSO takes a data set name and keyword(value) options; CMS takes "fn ft fm" and its options
// after a parenthesis as separate words. APPEND, RECFM, LRECL, BLKSIZE and the space
// allocation only matter when sending (PUT); on a receive APPEND applies to the local file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tn3270 {

enum class HostSystem : uint8_t { Tso, Cms };
enum class RecordFormat : uint8_t { Default, Fixed, Variable, Undefined };
enum class SpaceUnit : uint8_t { Default, Tracks, Cylinders, Avblock };

struct TransferOptions {
  bool upload = false;
  HostSystem system = HostSystem::Tso;
  std::string hostFile;  // TSO: a data set name as typed ('HLQ.NAME(MEMBER)'); CMS: "fn ft fm"
  bool ascii = false;
  bool crlf = false;
  bool append = false;
  bool pipe = false;  // the local file may be a pipe (PIPE); never part of the command
  RecordFormat recfm = RecordFormat::Default;
  uint32_t lrecl = 0;         // 0: not given
  uint32_t blksize = 0;       // TSO only
  uint32_t primarySpace = 0;  // TSO only; 0: not given
  uint32_t secondarySpace = 0;
  SpaceUnit spaceUnit = SpaceUnit::Default;
  uint32_t avblock = 0;  // block size for SpaceUnit::Avblock
};

std::string indFileCommand(const TransferOptions& options);

// Reads what follows IND$FILE PUT or GET: a host file name and options, in either form.
// Options may be written KEYWORD(value) or KEYWORD value, CMS style after a "(" (a closing
// ")" may end them). One name word is a TSO name; two or three (fn ft [fm]) a CMS name, and
// without a "(" the words after the first count as a CMS name unless all are options.
// Names are checked for their shape only (quotes, word count); hostFile keeps them as typed,
// a CMS name with single blanks. On an error, options is empty and error says what was wrong.
enum class ArgumentError : uint8_t { None, Request, Name, Option };
struct ParsedArguments {
  std::optional<TransferOptions> options;
  ArgumentError error = ArgumentError::None;
};
ParsedArguments parseIndFileArguments(std::string_view text, bool upload);

// Reads a whole command line as indFileCommand writes it: IND$FILE, PUT or GET (any letter
// case), then the arguments; error Request when the line is not an IND$FILE PUT or GET.
ParsedArguments parseIndFileCommand(std::string_view line);

}  // namespace tn3270
