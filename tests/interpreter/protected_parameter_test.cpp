#include "interpreter/protected_parameter.h"

#include <unistd.h>

#include <string>

#include "tests/interpreter/interpreter_test.h"

namespace {

class ProtectedParameter : public testing_support::InterpreterTest {
 protected:
  // Runs -P with standard input holding typed; gives what the prompt left unread.
  std::string prompt(const std::string& typed) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    EXPECT_EQ(::write(fds[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    ::close(fds[1]);
    const int saved = ::dup(STDIN_FILENO);
    ::dup2(fds[0], STDIN_FILENO);
    platform::forgetHandleKind(STDIN_FILENO);
    interpreter::promptProtectedParameter(value_, out_.handle());
    std::string rest;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(STDIN_FILENO, buffer, sizeof buffer)) > 0)
      rest.append(buffer, static_cast<std::size_t>(n));
    ::dup2(saved, STDIN_FILENO);
    platform::forgetHandleKind(STDIN_FILENO);
    ::close(saved);
    ::close(fds[0]);
    return rest;
  }

  std::string value_ = "earlier";
  testing_support::ReplyChannel out_{SOCK_SEQPACKET};
};

const std::string kScreen =
    "\x1b[0mEnter the protected parameter (input will be invisible) >>\x1b[8m\x1b[0m";

TEST_F(ProtectedParameter, TheLineBecomesTheValueAndIsShownNowhere) {
  EXPECT_EQ(prompt("secret\r\n3 A\r\n"), "3 A\r\n") << "nothing after the line end is taken";
  EXPECT_EQ(value_, "secret");
  EXPECT_EQ(fakes::screenText(), kScreen);
  EXPECT_TRUE(out_.messages().empty());
}

TEST_F(ProtectedParameter, AnEmptyLineEmptiesTheValueAndTheEndOfInputKeepsIt) {
  prompt("\n");
  EXPECT_EQ(value_, "");
  value_ = "earlier";
  prompt("");
  EXPECT_EQ(value_, "earlier");
  prompt("partial");
  EXPECT_EQ(value_, "partial");
}

TEST_F(ProtectedParameter, ALineOf254CharactersFitsAndALongerOneIsRefused) {
  prompt(std::string(254, 'k') + "\n");
  EXPECT_EQ(value_, std::string(254, 'k'));
  // One character more than fits: the long line is consumed up to its end, so "next\n" is still
  // unread, and value_ keeps the 254 characters of the call before.
  EXPECT_EQ(prompt(std::string(255, 'x') + "\nnext\n"), "next\n");
  EXPECT_EQ(value_, std::string(254, 'k'));
  const std::vector<std::string> replies = out_.messages();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0],
            "PARMLONG: Protected parameter longer than 254 characters.  Earlier value kept.\r\n");
  EXPECT_EQ(replies[0].find('x'), std::string::npos) << "the value typed is never shown";
}

}  // namespace
