// talvor-agent as its clients meet it: started on demand exactly once, a private socket that
// only the same user may use, clients with bad manners dropped without harm to the others,
// and --list, --close, --stop.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "agent/protocol_names.h"
#include "platform/local_socket.h"
#include "platform/poll_wait.h"
#include "sessions/link.h"
#include "sessions/region.h"
#include "tests/support/private_agent.h"

namespace agent {
namespace {

class AgentProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/talvor-agent-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    place_ = std::make_unique<testsupport::PrivateAgentPlace>(dir_);
    ::setenv("TALVOR_AGENT", AGENT_PROGRAM, 1);
    std::string error;
    ASSERT_TRUE(agentPaths(&paths_, &error)) << error;
  }
  void TearDown() override {
    run("--stop");
    place_.reset();
    std::system(("rm -rf " + dir_).c_str());
  }

  // Runs talvor-agent with the options; its standard output, and the exit status in *status.
  std::string run(const std::string& options, int* status = nullptr) {
    const std::string command = std::string(AGENT_PROGRAM) + " " + options + " 2>&1";
    FILE* p = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[512];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
    const int rc = ::pclose(p);
    if (status != nullptr) *status = WEXITSTATUS(rc);
    return out;
  }

  std::unique_ptr<Link> link(Start start = Start::IfNone) {
    std::string error;
    auto l = Link::connect({kProtocolVersion, Role::Program, "agent-test"}, start, &error);
    EXPECT_NE(l, nullptr) << error;
    return l;
  }

  // A raw connection to the agent's socket, for clients that misbehave.
  int raw() {
    platform::SocketResult c = platform::connectLocal(paths_.socket);
    EXPECT_GE(c.value, 0);
    return c.value;
  }

  static bool closedByAgent(int fd) {
    std::vector<std::uint8_t> buffer(kMaxMessage);
    for (;;) {
      platform::Packet p = platform::receivePacket(fd, buffer, 60000);
      if (p.status == platform::PacketStatus::Done) continue;  // answers before the drop
      return p.status == platform::PacketStatus::Closed;
    }
  }

  std::string dir_;
  std::unique_ptr<testsupport::PrivateAgentPlace> place_;
  AgentPaths paths_;
};

TEST_F(AgentProgram, ProgramsStartingAtOnceStartOneAgent) {
  // The agent program is a script that counts its starts before it becomes the agent.
  const std::string counter = dir_ + "/starts";
  const std::string wrapper = dir_ + "/agent-wrapper";
  {
    std::ofstream w(wrapper);
    w << "#!/bin/sh\necho started >> " << counter << "\nexec " << AGENT_PROGRAM << "\n";
  }
  ::chmod(wrapper.c_str(), 0700);
  ::setenv("TALVOR_AGENT", wrapper.c_str(), 1);

  constexpr int kPrograms = 8;
  int results[2], release[2];
  ASSERT_EQ(::pipe(results), 0);
  ASSERT_EQ(::pipe(release), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kPrograms; ++i) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(release[1]);
      std::string error;
      auto l = Link::connect({kProtocolVersion, Role::Program, "starter"}, Start::IfNone, &error);
      const std::uint32_t agent = l ? l->agentPid() : 0;
      (void)!::write(results[1], &agent, sizeof agent);
      char byte;
      (void)!::read(release[0], &byte, 1);  // hold the connection until the test is done
      ::_exit(0);
    }
    children.push_back(pid);
  }
  ::close(results[1]);
  ::close(release[0]);
  std::vector<std::uint32_t> agents;
  for (int i = 0; i < kPrograms; ++i) {
    std::uint32_t agent = 0;
    ASSERT_EQ(::read(results[0], &agent, sizeof agent), static_cast<ssize_t>(sizeof agent));
    agents.push_back(agent);
  }
  ::close(release[1]);
  for (pid_t pid : children) ::waitpid(pid, nullptr, 0);
  ::close(results[0]);
  for (std::uint32_t agent : agents) {
    EXPECT_NE(agent, 0u);
    EXPECT_EQ(agent, agents[0]);
  }
  std::ifstream counted(counter);
  std::stringstream starts;
  starts << counted.rdbuf();
  EXPECT_EQ(starts.str(), "started\n");
}

TEST_F(AgentProgram, WithoutStartingNoAgentIsNoError) {
  std::string error;
  bool none = false;
  EXPECT_EQ(Link::connect({}, Start::Never, &error, &none), nullptr);
  EXPECT_TRUE(none);
  EXPECT_EQ(error, "");
  int status = -1;
  EXPECT_EQ(run("--list", &status), "talvor-agent is not running\n");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(run("--stop", &status), "talvor-agent: talvor-agent is not running\n");
  EXPECT_EQ(status, 1);
}

TEST_F(AgentProgram, AStaleSocketOfADeadAgentIsReplaced) {
  // A socket file nobody listens on any more.
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", paths_.socket.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  auto l = link();
  ASSERT_NE(l, nullptr);
  EXPECT_NE(l->agentPid(), 0u);
}

TEST_F(AgentProgram, BadClientsAreDroppedAndTheOthersCarryOn) {
  auto good = link();
  ASSERT_NE(good, nullptr);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> first;  // sent after a valid hello, or instead of it
    bool hello;
  };
  std::vector<std::uint8_t> hello = encode(Hello{kProtocolVersion, Role::Program, "bad"});
  const Case cases[] = {
      {"garbage instead of a hello", {0xFF, 0x00, 0x13}, false},
      {"a request before the hello", encode(List{}), false},
      {"garbage", {0x42, 0x42}, true},
      {"a truncated message", {0x05, 0x10, 0x00, 'a'}, true},
      {"a message far too long", std::vector<std::uint8_t>(kMaxMessage + 100, 0x0A), true},
      {"an answer sent as a request", encode(Answer{}), true},
  };
  for (const Case& c : cases) {
    const int fd = raw();
    if (c.hello) {
      ASSERT_EQ(platform::sendPacket(fd, hello), platform::PacketStatus::Done);
    }
    platform::sendPacket(fd, c.first);
    EXPECT_TRUE(closedByAgent(fd)) << c.name;
    ::close(fd);
    std::string error;
    std::optional<Message> answer = good->request(List{}, &error);
    ASSERT_TRUE(answer.has_value()) << c.name << ": " << error;
    EXPECT_TRUE(std::holds_alternative<Listing>(*answer)) << c.name;
  }
}

TEST_F(AgentProgram, AClientThatNeverReadsIsDropped) {
  auto good = link();
  ASSERT_NE(good, nullptr);
  const int fd = raw();
  ASSERT_EQ(platform::sendPacket(fd, encode(Hello{kProtocolVersion, Role::Program, "deaf"})),
            platform::PacketStatus::Done);
  const std::vector<std::uint8_t> list = encode(List{});
  bool dropped = false;
  for (int i = 0; i < 1000000 && !dropped; ++i) {
    platform::PacketStatus s = platform::sendPacket(fd, list);
    if (s == platform::PacketStatus::WouldBlock) {
      platform::PollEntry e{fd, false, true};
      platform::pollWait({&e, 1}, 1000);
    }
    dropped = s == platform::PacketStatus::Closed || s == platform::PacketStatus::Failed;
  }
  EXPECT_TRUE(dropped);
  ::close(fd);
  std::string error;
  EXPECT_TRUE(good->request(List{}, &error).has_value()) << error;
}

TEST_F(AgentProgram, AnotherProtocolVersionIsToldAndRefused) {
  link();  // starts the agent
  const int fd = raw();
  platform::sendPacket(fd, encode(Hello{99, Role::Program, "future"}));
  std::vector<std::uint8_t> buffer(kMaxMessage);
  platform::Packet p = platform::receivePacket(fd, buffer, 60000);
  ASSERT_EQ(p.status, platform::PacketStatus::Done);
  std::string error;
  std::optional<Message> m = decode({buffer.data(), p.size}, &error);
  ASSERT_TRUE(m.has_value()) << error;
  EXPECT_EQ(std::get<Answer>(*m),
            (Answer{Status::BadVersion, "talvor-agent speaks protocol version " +
                                            std::to_string(kProtocolVersion) +
                                            ", the program version 99"}));
  EXPECT_TRUE(closedByAgent(fd));
  ::close(fd);
}

TEST_F(AgentProgram, ListCloseAndStop) {
  auto l = link();
  ASSERT_NE(l, nullptr);
  int status = -1;
  EXPECT_EQ(run("--list", &status), "talvor-agent holds no session\n");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(run("--close B", &status), "talvor-agent: talvor-agent holds no session B\n");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(run("--close", &status),
            "usage: talvor-agent [-L NAME] [--list | --close X | --stop | --log | --help | "
            "--version]\n");
  EXPECT_EQ(status, 2);
  EXPECT_EQ(run("--stop", &status), "");
  EXPECT_EQ(status, 0);
  // The agent has gone: its socket file with it, and the link sees the end.
  EXPECT_NE(::access(paths_.socket.c_str(), F_OK), 0);
  std::string error;
  EXPECT_FALSE(l->request(List{}, &error).has_value());
}

// The voluntary context switches of all the process's threads so far: each is a wake-up.
long wakeUps(std::uint32_t pid) {
  long sum = 0;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code gone;
  for (const auto& task : std::filesystem::directory_iterator(tasks, gone)) {
    std::ifstream status(task.path() / "status");
    std::string word;
    while (status >> word) {
      if (word != "voluntary_ctxt_switches:") continue;
      long n = 0;
      status >> n;
      sum += n;
    }
  }
  return sum;
}

// An agent that holds a session, with its program attached and quiet, sleeps: none of its
// threads is woken while nothing happens (no look on a clock).
TEST_F(AgentProgram, AnIdleAgentSleeps) {
  auto holder = link();
  ASSERT_NE(holder, nullptr);
  std::string error;
  int region = -1;
  std::optional<Message> held = holder->request(
      Attach{'A', "A DEMO demo:", "", Sharing::WriteWrite, "", false}, &error, &region);
  ASSERT_TRUE(held.has_value()) << error;
  ASSERT_EQ(std::get<Answer>(*held).status, Status::Ok) << std::get<Answer>(*held).reason;
  ::close(region);
  // The open's last steps settle first: two looks a while apart that see the same count.
  long before = wakeUps(holder->agentPid());
  for (int look = 0; look < 100; ++look) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long now = wakeUps(holder->agentPid());
    if (now == before) break;
    before = now;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  EXPECT_EQ(wakeUps(holder->agentPid()), before);
}

// Names and table lines come from programs: --list and the answer to a definition that differs
// show their control characters as '?', so that a program cannot steer another's terminal.
TEST_F(AgentProgram, ControlCharactersOfProgramsAreShownAsQuestionMarks) {
  std::string error;
  auto holder =
      Link::connect({kProtocolVersion, Role::Program, "evil\x1b]0;x\x07"}, Start::IfNone, &error);
  ASSERT_NE(holder, nullptr) << error;
  int region = -1;
  std::optional<Message> held = holder->request(
      Attach{'A', "A D\x1b[2J demo:", "", Sharing::WriteWrite, "", false}, &error, &region);
  ASSERT_TRUE(held.has_value()) << error;
  ASSERT_EQ(std::get<Answer>(*held).status, Status::Ok) << std::get<Answer>(*held).reason;
  ::close(region);
  EXPECT_EQ(run("--list"), "A  A D?[2J demo:  (connected)\n     " + std::to_string(::getpid()) +
                               "  evil?]0;x?  WRITE_WRITE\n");

  auto other = link();
  ASSERT_NE(other, nullptr);
  std::optional<Message> refused =
      other->request(Attach{'A', "A DEMO demo:", "", Sharing::WriteWrite, "", false}, &error);
  ASSERT_TRUE(refused.has_value()) << error;
  EXPECT_EQ(
      std::get<Answer>(*refused),
      (Answer{Status::Mismatch, "session A is held as \"A D?[2J demo:\", not \"A DEMO demo:\""}));
}

// Whoever closes a session is named in the reason its clients see; a client attached to read
// only closes nothing.
TEST_F(AgentProgram, ACloseNamesItsCloserAndAReadOnlyClientClosesNothing) {
  struct Closer {
    Role role;
    Sharing sharing;
    bool readOnly;
    const char* closes;  // the reason the others see, or nullptr: refused
  };
  const std::string me = std::to_string(::getpid());
  const Closer closers[] = {
      {Role::Terminal, Sharing::SuperWrite, true, nullptr},
      {Role::Program, Sharing::ReadWrite, false, nullptr},
      {Role::Terminal, Sharing::SuperWrite, false, "closed by the person at agent-test["},
      {Role::Program, Sharing::SuperWrite, false, "closed by agent-test["},
      {Role::Control, Sharing::SuperWrite, false, "closed by talvor-agent --close"},
  };
  for (const Closer& closer : closers) {
    SCOPED_TRACE(std::string(closer.closes != nullptr ? closer.closes : "refused"));
    std::string error;
    auto attach = [&](Link& l, Sharing sharing, bool readOnly, RegionReader* region) {
      int fd = -1;
      std::optional<Message> a =
          l.request(Attach{'A', "A DEMO demo:", "", sharing, "", readOnly}, &error, &fd);
      ASSERT_TRUE(a.has_value()) << error;
      ASSERT_EQ(std::get<Answer>(*a).status, Status::Ok) << std::get<Answer>(*a).reason;
      if (region == nullptr) {
        ::close(fd);
      } else {
        ASSERT_TRUE(region->attach(fd, l.fd(), &error)) << error;
      }
    };
    auto watcher = link();
    ASSERT_NE(watcher, nullptr);
    RegionReader region;
    attach(*watcher, Sharing::SuperWrite, false, &region);
    auto closing =
        Link::connect({kProtocolVersion, closer.role, "agent-test"}, Start::Never, &error);
    ASSERT_NE(closing, nullptr) << error;
    if (closer.role != Role::Control) attach(*closing, closer.sharing, closer.readOnly, nullptr);
    std::optional<Message> closed = closing->request(Close{'A'}, &error);
    ASSERT_TRUE(closed.has_value()) << error;
    RegionState state;
    if (closer.closes == nullptr) {
      EXPECT_EQ(std::get<Answer>(*closed),
                (Answer{Status::BadRequest, "session A is attached to read only"}));
      ASSERT_TRUE(region.read(&state));
      EXPECT_NE(state.snapshot.oia.connection, tn3270::ConnectionState::Disconnected);
      continue;
    }
    EXPECT_EQ(*closed, Message(Answer{}));
    ASSERT_TRUE(region.read(&state));
    const std::string who = closer.role == Role::Control ? "" : me + "]";
    EXPECT_EQ(state.snapshot.oia.disconnectReason, closer.closes + who);
  }
}

// One transfer at a time on a session: a second one, while the first waits for the keyboard,
// is refused with the reason.
TEST_F(AgentProgram, ASecondTransferWhileOneRunsIsRefusedWithAReason) {
  std::string error;
  auto attach = [&](Link& l) {
    int region = -1;
    std::optional<Message> a =
        l.request(Attach{'A', "A DEMO demo:", "", Sharing::SuperWrite, "", false}, &error, &region);
    ASSERT_TRUE(a.has_value()) << error;
    ASSERT_EQ(std::get<Answer>(*a).status, Status::Ok) << std::get<Answer>(*a).reason;
    ::close(region);
  };
  auto first = link();
  ASSERT_NE(first, nullptr);
  attach(*first);
  // Typing onto the logon panel's protected first row leaves an operator error: the
  // keyboard stays locked until Reset.
  ASSERT_TRUE(first->request(MoveCursor{0}, &error).has_value()) << error;
  std::optional<Message> typed = first->request(Type{"X"}, &error);
  ASSERT_TRUE(typed.has_value()) << error;
  ASSERT_EQ(std::get<Typed>(*typed).status, tn3270::InputStatus::Inhibited);
  // Without AUTORESET the first transfer waits for the keyboard before it types its command.
  Transfer put{true, true, true, "IND$FILE PUT NOTES ASCII CRLF", '0', false};
  const int nothing = ::open("/dev/null", O_RDONLY);
  ASSERT_EQ(platform::sendPacket(first->fd(), encode(put), nothing), platform::PacketStatus::Done);

  auto second = link();
  ASSERT_NE(second, nullptr);
  attach(*second);
  std::optional<Message> refused = second->request(put, &error, nullptr, nothing);
  ::close(nothing);
  ASSERT_TRUE(refused.has_value()) << error;
  EXPECT_EQ(std::get<Answer>(refused.value()),
            (Answer{Status::Busy, "a file transfer already runs on session A"}));

  // Reset frees the keyboard: the first transfer goes on, and its command meets the
  // protected row, so it ends before it began.
  ASSERT_TRUE(second->request(Press{tn3270::Key::Reset}, &error).has_value()) << error;
  std::vector<std::uint8_t> buffer(kMaxMessage);
  platform::Packet p = platform::receivePacket(first->fd(), buffer, 120000);
  ASSERT_EQ(p.status, platform::PacketStatus::Done);
  std::optional<Message> done = decode({buffer.data(), p.size}, &error);
  ASSERT_TRUE(done.has_value()) << error;
  EXPECT_EQ(std::get<TransferDone>(*done).end, sessions::TransferEnding::NotStarted);
}

// A host that takes its time to open one session holds up no other client.
TEST_F(AgentProgram, AnotherClientIsServedWhileASessionOpens) {
  // A host that accepts the connection and never says a word: the session's open waits for
  // its first screen until the line's time-out.
  platform::SocketResult silent = platform::listenTcp("127.0.0.1", 0);
  ASSERT_TRUE(silent.ok()) << silent.error.text();
  const std::string where = platform::localAddress(silent.value);
  auto opener = link();
  ASSERT_NE(opener, nullptr);
  const Attach slow{'S',  "S SLOW tn3270://" + where + " timeout=10", "", Sharing::WriteSuper, "",
                    false};
  ASSERT_EQ(platform::sendPacket(opener->fd(), encode(slow)), platform::PacketStatus::Done);

  // While S opens, another client is answered, and S's attach has no answer yet.
  auto other = link();
  ASSERT_NE(other, nullptr);
  std::string error;
  std::optional<Message> listed = other->request(List{}, &error);
  ASSERT_TRUE(listed.has_value()) << error;
  ASSERT_EQ(std::get<Listing>(*listed).sessions.size(), 1u);
  EXPECT_EQ(std::get<Listing>(*listed).sessions[0].session, 'S');
  EXPECT_FALSE(std::get<Listing>(*listed).sessions[0].connected);
  platform::PollEntry entry{opener->fd(), true, false};
  platform::pollWait({&entry, 1}, 0);
  EXPECT_FALSE(entry.readable) << "the attach was answered before the host's first screen";
  platform::closeFd(silent.value);
}

// The operator's keyboard: RESERVE holds the terminals' input; a terminal's take-over ends
// RESERVE and holds the programs' input, transfers and RESERVE and the other terminals' input,
// until it hands back or goes.
TEST_F(AgentProgram, ReserveHoldsTheTerminalsAndATakeOverHoldsTheOthers) {
  std::string error;
  auto connect = [&](Role role, const char* program) {
    auto l = Link::connect({kProtocolVersion, role, program}, Start::IfNone, &error);
    EXPECT_NE(l, nullptr) << error;
    return l;
  };
  auto ask = [&](Link& l, const Message& m) {
    std::optional<Message> a = l.request(m, &error);
    EXPECT_TRUE(a.has_value()) << error;
    return a.value_or(Message{Answer{Status::BadRequest, "no answer"}});
  };
  auto attach = [&](Link& l, bool readOnly, RegionReader* region) {
    int fd = -1;
    std::optional<Message> a =
        l.request(Attach{'A', "A DEMO demo:", "", Sharing::SuperWrite, "", readOnly}, &error, &fd);
    ASSERT_TRUE(a.has_value()) << error;
    ASSERT_EQ(std::get<Answer>(*a).status, Status::Ok) << std::get<Answer>(*a).reason;
    if (region == nullptr) {
      ::close(fd);
    } else {
      ASSERT_TRUE(region->attach(fd, l.fd(), &error)) << error;
    }
  };
  auto takenOver = [](const RegionReader& region) {
    RegionState state;
    EXPECT_TRUE(region.read(&state));
    return state.holders.takenOver;
  };
  const Typed typed{tn3270::InputStatus::Ok, false};
  const std::string me = std::to_string(::getpid());

  auto program = connect(Role::Program, "agent-test");
  auto terminal = connect(Role::Terminal, "talvor-term");
  auto other = connect(Role::Terminal, "talvor-term");
  auto watcher = connect(Role::Terminal, "talvor-term");
  ASSERT_TRUE(program && terminal && other && watcher);
  RegionReader region;
  attach(*program, false, &region);
  attach(*terminal, false, nullptr);
  attach(*other, false, nullptr);
  attach(*watcher, true, nullptr);

  // RESERVE: the terminals' keys reach nothing; the program's own do.
  EXPECT_EQ(ask(*program, Claim{ClaimKind::Reserve, true}), Message{Answer{}});
  EXPECT_EQ(ask(*terminal, Type{"X"}),
            Message(Answer{Status::Reserved, "agent-test[" + me + "] holds RESERVE on session A"}));
  EXPECT_EQ(ask(*terminal, Press{tn3270::Key::Tab}).index(), Message(Answer{}).index());
  EXPECT_EQ(ask(*program, Press{tn3270::Key::Tab}), Message{typed});

  // Only a terminal that may write takes over.
  EXPECT_EQ(std::get<Answer>(ask(*program, TakeOver{true})).status, Status::BadRequest);
  EXPECT_EQ(std::get<Answer>(ask(*watcher, TakeOver{true})).status, Status::BadRequest);
  EXPECT_FALSE(takenOver(region));

  // The take-over ends RESERVE and holds everyone else.
  EXPECT_EQ(ask(*terminal, TakeOver{true}), Message{Answer{}});
  EXPECT_TRUE(takenOver(region));
  const Answer held{Status::TakenOver,
                    "session A is taken over by a person at talvor-term[" + me + "]"};
  EXPECT_EQ(ask(*program, Type{"X"}), Message{held});
  EXPECT_EQ(ask(*program, MoveCursor{0}), Message{held});
  EXPECT_EQ(ask(*program, PutText{0, "X", true}), Message{held});
  EXPECT_EQ(std::get<Answer>(ask(*program, Claim{ClaimKind::Reserve, true})).status, Status::Busy);
  const int nothing = ::open("/dev/null", O_RDONLY);
  std::optional<Message> transfer =
      program->request(Transfer{true, true, true, "IND$FILE PUT NOTES ASCII CRLF", '0', true},
                       &error, nullptr, nothing);
  ::close(nothing);
  ASSERT_TRUE(transfer.has_value()) << error;
  EXPECT_EQ(*transfer, Message{held});
  EXPECT_EQ(ask(*other, Type{"X"}), Message{held});
  EXPECT_EQ(std::get<Answer>(ask(*other, TakeOver{true})).status, Status::Busy);
  EXPECT_EQ(ask(*terminal, Press{tn3270::Key::Tab}), Message{typed});
  const Listing listing = std::get<Listing>(ask(*program, List{}));
  ASSERT_EQ(listing.sessions.size(), 1u);
  int takers = 0;
  for (const ClientEntry& c : listing.sessions[0].clients) {
    EXPECT_FALSE(c.reserve);
    takers += c.takeOver ? 1 : 0;
  }
  EXPECT_EQ(takers, 1);

  // Handed back: the program writes again; another terminal's hand-back changes nothing.
  EXPECT_EQ(ask(*other, TakeOver{false}), Message{Answer{}});
  EXPECT_TRUE(takenOver(region));
  EXPECT_EQ(ask(*terminal, TakeOver{false}), Message{Answer{}});
  EXPECT_FALSE(takenOver(region));
  EXPECT_EQ(ask(*program, Press{tn3270::Key::Tab}), Message{typed});

  // The person who has taken over types to the host even while a program intercepts keys.
  EXPECT_EQ(ask(*program, InterceptKeys{true, kMinKeyQueueBytes}), Message{Answer{}});
  EXPECT_EQ(ask(*terminal, TakeOver{true}), Message{Answer{}});
  EXPECT_EQ(ask(*terminal, Press{tn3270::Key::Tab}), Message{typed});
  EXPECT_EQ(std::get<InterceptedKey>(ask(*program, NextKey{})).result, KeyResult::Empty);
  EXPECT_EQ(ask(*terminal, TakeOver{false}), Message{Answer{}});
  EXPECT_EQ(ask(*terminal, Press{tn3270::Key::Tab}), Message{typed});
  EXPECT_EQ(std::get<InterceptedKey>(ask(*program, NextKey{})).result, KeyResult::Key);
  EXPECT_EQ(ask(*program, Claim{ClaimKind::KeyIntercept, false}), Message{Answer{}});

  // A terminal that goes while it holds the take-over hands back.
  EXPECT_EQ(ask(*other, TakeOver{true}), Message{Answer{}});
  EXPECT_EQ(ask(*program, Type{"X"}).index(), Message(Answer{}).index());
  other.reset();
  for (int look = 0; look < 600 && takenOver(region); ++look)
    region.waitForChange(region.changes(), 50);
  EXPECT_FALSE(takenOver(region));
  EXPECT_EQ(ask(*program, Press{tn3270::Key::Tab}), Message{typed});
}

// The CPU time a process has used so far, in clock ticks (user and system).
long cpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The fields after the command name, which ends at the last ')': state is the first, and
  // utime and stime the twelfth and thirteenth.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::vector<std::string> f;
  for (std::string word; fields >> word;) f.push_back(word);
  return f.size() > 12 ? std::stol(f[11]) + std::stol(f[12]) : -1;
}

// At its open-file limit the agent takes the clients it can, refuses the others with a
// reason (and a line on its standard error), serves the ones it took, and sleeps: a
// connection it cannot take does not keep it spinning. Started with a low limit, it takes no
// more clients than a quarter of it; a limit lowered below that while it runs is met too.
// The region counts the changes of the session's line of the listing, so that a terminal asks
// for the listing only when it has changed: a client attaching or leaving, or a claim, moves the
// count; typing and the host's answers do not.
TEST_F(AgentProgram, TheRegionCountsTheListingsChangesAndNotTheScreens) {
  std::string error;
  auto terminal =
      Link::connect({kProtocolVersion, Role::Terminal, "talvor-term"}, Start::IfNone, &error);
  ASSERT_NE(terminal, nullptr) << error;
  int fd = -1;
  std::optional<Message> a = terminal->request(
      Attach{'A', "A DEMO demo:", "", Sharing::SuperWrite, "", false}, &error, &fd);
  ASSERT_TRUE(a.has_value()) << error;
  ASSERT_EQ(std::get<Answer>(*a).status, Status::Ok);
  RegionReader region;
  ASSERT_TRUE(region.attach(fd, terminal->fd(), &error)) << error;
  auto counted = [&] {
    RegionState state;
    EXPECT_TRUE(region.read(&state));
    return state.holders.clientChanges;
  };
  // The agent publishes a change of its listing just after it answers: the count it moved to.
  auto movedFrom = [&](std::uint32_t before) {
    for (int i = 0; i < 100 && counted() == before; ++i)
      region.waitForChange(region.changes(), 100);
    EXPECT_NE(counted(), before);
    return counted();
  };
  // A request whose effects on the screen have been published, and the count then.
  auto afterInput = [&](Link& l, const Message& m) {
    const std::uint32_t seen = region.changes();
    EXPECT_TRUE(l.request(m, &error).has_value()) << error;
    for (int i = 0; i < 100 && region.changes() == seen; ++i) region.waitForChange(seen, 100);
    return counted();
  };
  const std::uint32_t attached = movedFrom(0);
  EXPECT_EQ(afterInput(*terminal, Type{"X"}), attached);

  auto program = link();
  ASSERT_NE(program, nullptr);
  a = program->request(Attach{'A', "A DEMO demo:", "", Sharing::SuperWrite, "", false}, &error);
  ASSERT_TRUE(a.has_value()) << error;
  const std::uint32_t joined = movedFrom(attached);
  EXPECT_EQ(program->request(Claim{ClaimKind::Reserve, true}, &error), Message{Answer{}});
  const std::uint32_t reserved = movedFrom(joined);
  EXPECT_EQ(afterInput(*program, Press{tn3270::Key::Tab}), reserved);
  // The agent sees the program go when its connection closes.
  program.reset();
  movedFrom(reserved);
}

TEST_F(AgentProgram, AtItsDescriptorLimitTheAgentRefusesClientsAndSleeps) {
  struct Case {
    const char* name;
    rlim_t startLimit;     // 0: the test's own
    int roomAfterStart;    // descriptors left once it runs; -1: the limit stays
    std::size_t accepted;  // the clients it takes, the first one included
    const char* reason;    // the refusals say
  };
  const Case cases[] = {
      {"started with 64 descriptors", 64, -1, 16,
       "talvor-agent serves 16 clients, the most it takes at once"},
      {"three descriptors left", 0, 3, 4, "talvor-agent has no descriptor left for another client"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string log = dir_ + "/agent.log";
    const pid_t agent = ::fork();
    if (agent == 0) {
      if (c.startLimit != 0) {
        rlimit limit{c.startLimit, c.startLimit};
        ::setrlimit(RLIMIT_NOFILE, &limit);
      }
      const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(out, 2);
      ::execl(AGENT_PROGRAM, "talvor-agent", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    std::unique_ptr<Link> first;
    std::string error;
    for (int look = 0; look < 600 && !first; ++look) {
      first = Link::connect({kProtocolVersion, Role::Program, "first"}, Start::Never, &error);
      if (!first) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(first, nullptr) << error;
    if (c.roomAfterStart >= 0) {
      const auto open = std::distance(
          std::filesystem::directory_iterator("/proc/" + std::to_string(agent) + "/fd"),
          std::filesystem::directory_iterator());
      const rlimit limit{rlim_t(open + c.roomAfterStart), rlim_t(open + c.roomAfterStart)};
      ASSERT_EQ(::prlimit(agent, RLIMIT_NOFILE, &limit, nullptr), 0);
    }

    // More clients than fit, each with its hello sent: each is answered, welcomed or refused.
    const std::size_t more = c.accepted + 10;
    const std::vector<std::uint8_t> hello = encode(Hello{kProtocolVersion, Role::Program, "more"});
    std::vector<int> fds;
    for (std::size_t i = 0; i < more; ++i) {
      fds.push_back(raw());
      platform::sendPacket(fds.back(), hello);
    }
    std::vector<std::uint8_t> buffer(kMaxMessage);
    std::size_t welcomed = 1, refused = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int fd : fds) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      platform::Packet p =
          platform::receivePacket(fd, buffer, int(std::max<std::int64_t>(left.count(), 1)));
      std::optional<Message> m;
      if (p.status == platform::PacketStatus::Done) m = decode({buffer.data(), p.size}, &error);
      if (m && std::holds_alternative<Welcome>(*m)) {
        ++welcomed;
      } else if (p.status != platform::PacketStatus::WouldBlock) {
        ++refused;
      }
    }
    EXPECT_EQ(welcomed, c.accepted);
    EXPECT_EQ(refused, more + 1 - c.accepted);
    ASSERT_EQ(welcomed + refused, more + 1) << "clients left without an answer";

    // It sleeps while the refused ones are gone and the others wait.
    const long before = cpuTicks(agent);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_LT(cpuTicks(agent) - before, 30) << "the agent spins";
    // The clients it took are served; one that goes makes room for another.
    EXPECT_TRUE(first->request(List{}, &error).has_value()) << error;
    std::unique_ptr<Link> refusedLink =
        Link::connect({kProtocolVersion, Role::Program, "refused"}, Start::Never, &error);
    EXPECT_EQ(refusedLink, nullptr);
    EXPECT_NE(error.find(std::string("talvor-agent refused the hello: ") + c.reason),
              std::string::npos)
        << error;
    for (int fd : fds) ::close(fd);
    first.reset();
    std::unique_ptr<Link> next;
    for (int look = 0; look < 600 && !next; ++look) {
      next = Link::connect({kProtocolVersion, Role::Program, "next"}, Start::Never, &error);
      if (!next) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_NE(next, nullptr) << error;
    std::ifstream logged(log);
    std::string line;
    std::getline(logged, line);
    EXPECT_TRUE(line.starts_with(std::string("talvor-agent: refused a client: ") + c.reason))
        << line;
    next.reset();
    run("--stop");
    ::waitpid(agent, nullptr, 0);
  }
}

TEST_F(AgentProgram, AnotherUserCannotConnect) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user (nobody)";
  auto l = link();
  ASSERT_NE(l, nullptr);
  // Open the directory and the socket to everyone, so that only the agent's peer check stands.
  ::chmod(dir_.c_str(), 0755);
  ::chmod(paths_.socket.c_str(), 0777);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    platform::SocketResult c = platform::connectLocal(paths_.socket);
    if (c.value < 0) ::_exit(4);
    platform::sendPacket(c.value, encode(Hello{kProtocolVersion, Role::Program, "intruder"}));
    std::vector<std::uint8_t> buffer(kMaxMessage);
    platform::Packet p = platform::receivePacket(c.value, buffer, 60000);
    ::_exit(p.status == platform::PacketStatus::Closed ? 0 : 5);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::chmod(dir_.c_str(), 0700);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: cannot become nobody, 5: the agent answered";
}

}  // namespace
}  // namespace agent
