#include "s3270/action_line.h"

#include <cctype>

namespace s3270 {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}
bool isNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-';
}
void skipBlanks(std::string_view line, size_t& pos) {
  while (pos < line.size() && isBlank(line[pos])) ++pos;
}

// A quoted argument from the opening quote at pos; false when the line ends first.
bool quoted(std::string_view line, size_t& pos, std::string& out) {
  ++pos;
  while (pos < line.size() && line[pos] != '"') {
    if (line[pos] == '\\' && pos + 1 < line.size()) {
      if (line[pos + 1] == '"') {
        out.push_back('"');
        pos += 2;
        continue;
      }
      out.push_back(line[pos++]);
    }
    out.push_back(line[pos++]);
  }
  if (pos >= line.size()) return false;
  ++pos;
  return true;
}

// A bare argument: up to a blank, a comma or a closing parenthesis (stopAtParen).
std::string bare(std::string_view line, size_t& pos, bool stopAtParen) {
  std::string out;
  while (pos < line.size() && !isBlank(line[pos]) && line[pos] != ',' &&
         !(stopAtParen && line[pos] == ')'))
    out.push_back(line[pos++]);
  return out;
}

ParseStep error(std::string text) {
  ParseStep step;
  step.kind = ParseStep::Error;
  step.error = std::move(text);
  return step;
}

}  // namespace

ParseStep parseNextAction(std::string_view line, size_t& pos) {
  const size_t begin = pos;
  auto column = [begin](size_t at) { return std::to_string(at - begin + 1); };
  skipBlanks(line, pos);
  ParseStep step;
  if (pos >= line.size()) return step;
  if (std::isalnum(static_cast<unsigned char>(line[pos])) == 0)
    return error("Action name must begin with an alphanumeric character at column " + column(pos));
  step.kind = ParseStep::Parsed;
  while (pos < line.size() && isNameChar(line[pos])) step.action.name.push_back(line[pos++]);
  skipBlanks(line, pos);
  if (pos >= line.size()) return step;
  std::vector<std::string>& args = step.action.args;
  if (line[pos] != '(') {
    // Blank-separated arguments up to the end of the line.
    while (pos < line.size()) {
      std::string arg;
      if (line[pos] == '"') {
        if (!quoted(line, pos, arg))
          return error("Syntax error: '\"' expected at column " + column(pos));
      } else {
        arg = bare(line, pos, false);
      }
      args.push_back(std::move(arg));
      skipBlanks(line, pos);
      if (pos < line.size() && line[pos] == ',') ++pos;
      skipBlanks(line, pos);
    }
    return step;
  }
  ++pos;
  skipBlanks(line, pos);
  if (pos < line.size() && line[pos] == ')') {
    ++pos;
    return step;
  }
  while (true) {
    skipBlanks(line, pos);
    std::string arg;
    if (pos < line.size() && line[pos] == '"') {
      if (!quoted(line, pos, arg))
        return error("Syntax error: \")\" expected at column " + column(pos));
    } else {
      arg = bare(line, pos, true);
    }
    args.push_back(std::move(arg));
    skipBlanks(line, pos);
    if (pos >= line.size()) return error("Syntax error: \")\" expected at column " + column(pos));
    if (line[pos] == ')') {
      ++pos;
      return step;
    }
    if (line[pos] != ',')
      return error("Syntax error: \")\" or \",\" expected at column " + column(pos));
    ++pos;
  }
}

}  // namespace s3270
