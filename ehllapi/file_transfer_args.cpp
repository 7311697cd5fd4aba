/*
 * Splits a transfer's data string from left to right. Each helper removes its part from the front
 * of one shared view, so the local file must be taken before the session prefix, and what remains
 * goes to the IND$FILE argument parser. The parsed options are then checked against the direction
 * and host system, and any failure yields an empty result.
 */
#include "ehllapi/file_transfer_args.h"

#include <cctype>

namespace ehllapi {
namespace {

void skipBlanks(std::string_view& s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
}

// Takes the local file name off the front: a word, or a text in double quotes.
std::optional<std::string> takeLocalFile(std::string_view& s) {
  skipBlanks(s);
  std::string name;
  if (!s.empty() && s.front() == '"') {
    size_t close = s.find('"', 1);
    if (close == std::string_view::npos) return {};
    name = s.substr(1, close - 1);
    s.remove_prefix(close + 1);
    // A closing quote must end the word: "a b"x is refused.
    if (!s.empty() && s.front() != ' ') return {};
  } else {
    size_t end = s.find(' ');
    name = s.substr(0, end);
    s.remove_prefix(end == std::string_view::npos ? s.size() : end);
  }
  if (name.empty()) return {};
  return name;
}

// Takes a "d:" session prefix off the front of the host part.
char takeSession(std::string_view& s) {
  skipBlanks(s);
  // Without a prefix only leading blanks are consumed, leaving the host part whole.
  if (s.size() < 2 || s[1] != ':' || !std::isalpha(static_cast<unsigned char>(s[0]))) return 0;
  char session = char(std::toupper(static_cast<unsigned char>(s[0])));
  s.remove_prefix(2);
  return session;
}

}  // namespace

std::optional<FileTransferArgs> parseFileTransferArgs(std::string_view data, bool upload) {
  FileTransferArgs a;
  std::optional<std::string> local = takeLocalFile(data);
  if (!local) return {};
  a.localFile = std::move(*local);
  a.session = takeSession(data);
  tn3270::ParsedArguments parsed = tn3270::parseIndFileArguments(data, upload);
  if (!parsed.options) return {};
  const tn3270::TransferOptions& o = *parsed.options;
  // Append is not among these, so a receive may still use it.
  bool allocation = o.recfm != tn3270::RecordFormat::Default || o.lrecl != 0 || o.blksize != 0 ||
                    o.primarySpace != 0 || o.spaceUnit != tn3270::SpaceUnit::Default;
  if (!upload && allocation) return {};
  // Record format and length are left out, so a CMS send accepts them.
  bool tsoOnly = o.blksize != 0 || o.primarySpace != 0 || o.spaceUnit != tn3270::SpaceUnit::Default;
  if (o.system == tn3270::HostSystem::Cms && tsoOnly) return {};
  a.options = o;
  return a;
}

}  // namespace ehllapi
