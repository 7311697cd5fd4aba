// Where the agent's log is, and its records as the file and the journal take them.
#include <gtest/gtest.h>

#include "agent/agent_log.h"
#include "platform/process_info.h"

namespace agent {
namespace {

TEST(AgentLog, PathFollowsTheStateFolder) {
  struct Case {
    const char* xdgStateHome;
    const char* home;
    const char* name;
    const char* path;
  };
  for (const Case& c : {
           Case{"/state", "/home/ann", "default", "/state/talvor/agent.log"},
           Case{nullptr, "/home/ann", "default", "/home/ann/.local/state/talvor/agent.log"},
           Case{"", "/home/ann", "default", "/home/ann/.local/state/talvor/agent.log"},
           Case{"relative", "/home/ann", "default", "/home/ann/.local/state/talvor/agent.log"},
           Case{nullptr, nullptr, "default", ""},
           Case{nullptr, "relative", "default", ""},
           Case{"/state", "/home/ann", "farm2", "/state/talvor/agent-farm2.log"},
           Case{nullptr, "/home/ann", "farm2", "/home/ann/.local/state/talvor/agent-farm2.log"},
       }) {
    EXPECT_EQ(agentLogPath(c.xdgStateHome, c.home, c.name), c.path)
        << (c.xdgStateHome ? c.xdgStateHome : "(unset)") << " " << (c.home ? c.home : "(unset)")
        << " " << c.name;
  }
}

TEST(AgentLog, RecordsForTheFileAndTheJournal) {
  EXPECT_EQ(fileRecord("2027-01-04 16:30:00", 4321, "session A opened: demo:"),
            "2027-01-04 16:30:00 talvor-agent[4321]: session A opened: demo:\n");
  EXPECT_EQ(journalRecord(LogPriority::Notice, "ends on SIGTERM"), "<5>ends on SIGTERM\n");
  EXPECT_EQ(journalRecord(LogPriority::Warning, "refused a client: x"), "<4>refused a client: x\n");
  EXPECT_EQ(processLabel("tal\x1bvor", 12), "tal?vor[12]");
}

TEST(AgentLog, NamesWhereASessionIsButNoOption) {
  EXPECT_EQ(sessionWhere("A DEMO tn3270://h:23 proxy=http://me:secret@gw"), "tn3270://h:23");
  EXPECT_EQ(sessionWhere("  B\tTSO\ttn3270s://mvs:992\r\n"), "tn3270s://mvs:992");
  EXPECT_EQ(sessionWhere("A DEMO"), "");
}

TEST(JournalStream, NamesTheDeviceAndInode) {
  EXPECT_TRUE(platform::journalStreamNames("8:1234", 8, 1234));
  EXPECT_FALSE(platform::journalStreamNames("8:1235", 8, 1234));
  EXPECT_FALSE(platform::journalStreamNames("8:12345", 8, 1234));
  EXPECT_FALSE(platform::journalStreamNames(nullptr, 8, 1234));
  EXPECT_FALSE(platform::journalStreamNames("", 8, 1234));
}

}  // namespace
}  // namespace agent
