#include "s3270/print_text_action.h"

#include <strings.h>

#include <cstdio>

#include "platform/user_file.h"
#include "s3270/print_text.h"

namespace s3270 {

namespace {

void fail(Reply& reply, std::string text) {
  reply.data.push_back(std::move(text));
  reply.ok = false;
}

enum class Word { Html, Rtf, String, File, Append, Replace };

struct WordName {
  const char* name;
  Word word;
};

constexpr WordName kWords[] = {
    {"html", Word::Html}, {"rtf", Word::Rtf},       {"string", Word::String},
    {"file", Word::File}, {"append", Word::Append}, {"replace", Word::Replace},
};

struct Request {
  bool html = false, rtf = false, toData = false, replace = false;
  std::string file;
  std::string command;  // a printer command, which this program does not run
};

bool parse(const Action& a, Request& request, Reply& reply) {
  for (size_t i = 0; i < a.args.size(); ++i) {
    const WordName* found = nullptr;
    for (const WordName& w : kWords)
      if (strcasecmp(w.name, a.args[i].c_str()) == 0) found = &w;
    if (found == nullptr) {
      // Anything else names the command to print with; it comes last.
      if (i + 1 != a.args.size()) return fail(reply, "PrintText(): extra arguments"), false;
      request.command = a.args[i];
      continue;
    }
    switch (found->word) {
      case Word::Html:
        request.html = true;
        break;
      case Word::Rtf:
        request.rtf = true;
        break;
      case Word::String:
        request.toData = true;
        break;
      case Word::File:
        if (++i == a.args.size()) return fail(reply, "PrintText(): missing filename"), false;
        request.file = a.args[i];
        break;
      case Word::Append:
        request.replace = false;
        break;
      case Word::Replace:
        request.replace = true;
        break;
    }
  }
  // A file and a command together are one destination too many.
  if (!request.command.empty() && !request.file.empty())
    return fail(reply, "PrintText(): extra arguments"), false;
  return true;
}

}  // namespace

void printTextAction(Emulator& em, const Action& a, Reply& reply) {
  Request request;
  if (!parse(a, request, reply)) return;
  if (request.rtf) return fail(reply, "PrintText(): rtf is not supported; use html or text");
  if (!request.toData && request.file.empty())
    return fail(reply, "PrintText(): printing to a command is not supported; use file or string");
  std::optional<tn3270::Snapshot> shot = em.snapshot();
  if (!shot) shot.emplace();
  std::string text = request.html ? screenHtml(*shot) : screenText(*shot);
  if (request.toData) {
    reply.utf8 = true;
    for (size_t start = 0; start < text.size();) {
      size_t end = text.find('\n', start);
      reply.data.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return;
  }
  std::string why;
  platform::UserFileWrite how =
      request.replace ? platform::UserFileWrite::Empty : platform::UserFileWrite::Append;
  std::FILE* file = platform::openUserStream(request.file, how, &why);
  if (file == nullptr) return fail(reply, "PrintText(): " + request.file + ": " + why);
  bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (std::fclose(file) != 0) written = false;
  if (!written) fail(reply, "PrintText(): " + request.file + ": write failed");
}

}  // namespace s3270
