#include "s3270/action_line.h"

#include <gtest/gtest.h>

namespace {

// Every action of the line, as "Name[arg|arg]" each, then the error if one ends it.
std::string parseAll(std::string_view line) {
  std::string out;
  size_t pos = 0;
  while (true) {
    s3270::ParseStep step = s3270::parseNextAction(line, pos);
    if (step.kind == s3270::ParseStep::End) return out;
    if (step.kind == s3270::ParseStep::Error) return out + "!" + step.error;
    out += step.action.name + "[";
    for (size_t i = 0; i < step.action.args.size(); ++i)
      out += (i ? "|" : "") + step.action.args[i];
    out += "]";
  }
}

struct Case {
  const char* line;
  const char* parsed;
};

TEST(ActionLine, ParsesAsS3270Does) {
  const Case cases[] = {
      {"", ""},
      {"   ", ""},
      {"Enter", "Enter[]"},
      {"Enter()", "Enter[]"},
      {"Query ( Model )", "Query[Model]"},
      {"MoveCursor(3, 4)", "MoveCursor[3|4]"},
      {"MoveCursor(,3)", "MoveCursor[|3]"},
      {"Query( Model , )", "Query[Model|]"},
      {"String(\"a, b\")", "String[a, b]"},
      {"String(\"x\\\\y\\\"z\")", "String[x\\\\y\"z]"},
      {"String(\"\\n\")", "String[\\n]"},
      {"Ascii 7 0 30", "Ascii[7|0|30]"},
      {"String \"q r\"", "String[q r]"},
      {"Query(Model) Query(Host)", "Query[Model]Query[Host]"},
      {"Query(Model) junk", "Query[Model]junk[]"},
      {"(", "!Action name must begin with an alphanumeric character at column 1"},
      {"Query(Model);Query(Host)",
       "Query[Model]!Action name must begin with an alphanumeric character at column 1"},
      {"Query(Model", "!Syntax error: \")\" expected at column 12"},
      {"String(abc def)", "!Syntax error: \")\" or \",\" expected at column 12"},
      {"String(\"abc)", "!Syntax error: \")\" expected at column 13"},
  };
  for (const Case& c : cases) EXPECT_EQ(parseAll(c.line), c.parsed) << c.line;
}

}  // namespace
