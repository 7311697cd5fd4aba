#include "demohost/demo_application.h"

#include <gtest/gtest.h>

#include "demohost/ds_codes.h"

namespace demohost {
namespace {

using Kind = AppReply::Kind;

// Field data addresses on a 24x80 screen: attribute position + 1.
constexpr uint16_t at(uint16_t row, uint16_t column) {
  return uint16_t(row * 80 + column + 1);
}
constexpr uint16_t kUser = at(7, 15);
constexpr uint16_t kPassword = at(8, 15);
constexpr uint16_t kFullName = at(5, 21);
constexpr uint16_t kDepartment = at(6, 21);
constexpr uint16_t kExtension = at(7, 21);
constexpr uint16_t kProfilePassword = at(8, 21);

std::string screenText(const Panel& p) {
  std::string s;
  for (const PanelField& f : p.fields) s += f.text + "\n";
  return s;
}

std::string message(const AppReply& r) {
  return r.update.fields.empty() ? std::string() : r.update.fields[0].text;
}

class DemoApplicationTest : public testing::Test {
 protected:
  DemoApplicationTest()
      : app_(settings(), SessionInfo{"DEMOLU01", "IBM-3278-2", Display{}}, dataSets_, clock()) {}

  static AppSettings settings() { return AppSettings{}; }
  static WallClock clock() {
    return [] { return std::time_t(1'700'000'000); };
  }

  AppReply enter(std::vector<std::pair<uint16_t, std::string>> fields) {
    return app_.input(AppInput{ds::kAidEnter, 0, std::move(fields)});
  }
  AppReply key(uint8_t aid) {
    AppReply r = app_.input(AppInput{aid, 0, {}});
    track(r);
    return r;
  }
  AppReply logOn() { return enter({{kUser, "demo"}, {kPassword, "DEMO"}}); }
  uint16_t commandLine() const { return at(row_, 0); }
  AppReply command(const std::string& line) {
    AppReply r = enter({{commandLine(), line}});
    track(r);
    return r;
  }
  void track(const AppReply& r) {
    if (r.kind == Kind::Screen && !r.panel.fields.empty()) row_ = r.panel.fields.back().row;
  }

  UserDataSets dataSets_;
  DemoApplication app_;
  uint16_t row_ = 0;
};

TEST_F(DemoApplicationTest, LogonPanelHasAUserAndAHiddenPasswordField) {
  AppReply r = app_.start();
  ASSERT_EQ(r.kind, Kind::Screen);
  EXPECT_NE(screenText(r.panel).find("LU DEMOLU01"), std::string::npos);
  int inputs = 0;
  for (const PanelField& f : r.panel.fields) {
    if (!f.input) continue;
    ++inputs;
    uint16_t data = uint16_t(f.row * 80 + f.column + 1);
    if (data == kPassword) {
      EXPECT_EQ(f.intensity, Intensity::Hidden);
    } else {
      EXPECT_NE(f.intensity, Intensity::Hidden);
    }
  }
  EXPECT_EQ(inputs, 2);
}

TEST_F(DemoApplicationTest, WrongPairKeepsThePanelAndSaysSo) {
  app_.start();
  EXPECT_EQ(message(enter({})), "DEMO001I Enter a user id and a password.");
  for (auto fields : std::vector<std::vector<std::pair<uint16_t, std::string>>>{
           {{kUser, "DEMO"}, {kPassword, "demo"}},  // the password is exact
           {{kUser, "OTHER"}, {kPassword, "DEMO"}},
           {{kUser, "DEMO"}, {kPassword, "DEMOX"}}}) {
    AppReply r = enter(fields);
    ASSERT_EQ(r.kind, Kind::Update);
    EXPECT_EQ(message(r), "DEMO002E User id or password not valid.");
  }
}

// The fifth wrong pair in a row ends the session; a good logon starts the count again.
TEST_F(DemoApplicationTest, FailedLogonsAreCountedUntilOneSucceeds) {
  app_.start();
  auto wrong = [&] { return enter({{kUser, "DEMO"}, {kPassword, "WRONG"}}); };
  for (int i = 1; i < DemoApplication::kMaxFailedLogons; ++i) EXPECT_EQ(wrong().ending, "");
  track(logOn());
  command("LOGOFF");
  for (int i = 1; i < DemoApplication::kMaxFailedLogons; ++i) EXPECT_EQ(wrong().ending, "") << i;
  AppReply last = wrong();
  EXPECT_EQ(last.kind, Kind::Update);
  EXPECT_EQ(message(last), "DEMO006E User id or password not valid 5 times; session ended.");
  EXPECT_EQ(last.ending, "5 failed logons");
}

// Two sessions of one user: what one stores, the other lists; another user sees none of it.
TEST(DemoApplicationDataSets, AreTheUsersNotTheSessions) {
  UserDataSets shelf;
  AppSettings settings;
  SessionInfo info{"LU", "IBM-3278-2", Display{}};
  DemoApplication first(settings, info, shelf), second(settings, info, shelf);
  for (DemoApplication* app : {&first, &second}) {
    app->start();
    app->input({ds::kAidEnter, 0, {{kUser, "DEMO"}, {kPassword, "DEMO"}}});
  }
  ASSERT_TRUE(first.dataSets().put("DEMO.NOTES", DataSet{}));
  EXPECT_EQ(&first.dataSets(), &second.dataSets());
  EXPECT_EQ(shelf.of("OTHER").find("DEMO.NOTES"), nullptr);
  AppReply listed = second.input({ds::kAidEnter, 0, {{at(2, 0), "LISTCAT"}}});
  EXPECT_NE(screenText(listed.panel).find("DEMO.NOTES"), std::string::npos)
      << screenText(listed.panel);
}

TEST_F(DemoApplicationTest, FieldsTypedEarlierStillCount) {
  app_.start();
  enter({{kUser, "DEMO"}});  // password missing: the user field stays as typed
  AppReply r = enter({{kPassword, "DEMO"}});
  ASSERT_EQ(r.kind, Kind::Screen);
  EXPECT_NE(screenText(r.panel).find("READY"), std::string::npos);
}

TEST(DemoApplicationSettings, LogonPairComesFromTheSettings) {
  UserDataSets dataSets;
  DemoApplication app(AppSettings{"ALICE", "s3cret"}, SessionInfo{"LU", "IBM-3278-2", Display{}},
                      dataSets);
  app.start();
  EXPECT_EQ(app.input({ds::kAidEnter, 0, {{kUser, "DEMO"}, {kPassword, "DEMO"}}}).kind,
            Kind::Update);
  EXPECT_EQ(app.input({ds::kAidEnter, 0, {{kUser, "alice"}, {kPassword, "s3cret"}}}).kind,
            Kind::Screen);
}

TEST_F(DemoApplicationTest, LogonKeys) {
  app_.start();
  EXPECT_EQ(key(ds::kAidClear).kind, Kind::Screen);
  EXPECT_EQ(message(key(ds::kAidPa1)), "DEMO004E Key not active.");
  EXPECT_EQ(key(ds::kAidPf3).kind, Kind::End);
}

TEST_F(DemoApplicationTest, ReadyAnswersCommands) {
  app_.start();
  track(logOn());
  struct Case {
    const char* line;
    const char* expect;
  };
  for (const Case& c :
       {Case{"time", "DEMO010I TIME-"}, Case{"LISTCAT", "DEMO.JCL.CNTL"},
        Case{"echo Hello, World", "\nHello, World\n"},
        Case{"frob x", "DEMO020E Command FROB not found."}, Case{"help", "DEMO030I Commands:"}}) {
    AppReply r = command(c.line);
    ASSERT_EQ(r.kind, Kind::Screen) << c.line;
    std::string text = screenText(r.panel);
    EXPECT_NE(text.find(c.expect), std::string::npos) << c.line << "\n" << text;
    EXPECT_TRUE(r.panel.fields.back().input);
    EXPECT_EQ(r.panel.fields[r.panel.fields.size() - 2].text, "READY");
  }
}

TEST_F(DemoApplicationTest, OutputScrollsAndTheCommandLineStaysOnScreen) {
  app_.start();
  track(logOn());
  AppReply r;
  for (int i = 0; i < 30; ++i) r = command("LISTCAT");
  ASSERT_EQ(r.kind, Kind::Screen);
  EXPECT_EQ(r.panel.fields.size(), 23u);  // 22 lines and the two-row command line
  EXPECT_EQ(r.panel.fields.back().row, 22);
  EXPECT_EQ(r.panel.fields.back().length, 159);
}

TEST_F(DemoApplicationTest, ClearStartsAFreshReadyScreen) {
  app_.start();
  track(logOn());
  command("LISTCAT");
  AppReply r = key(ds::kAidClear);
  ASSERT_EQ(r.kind, Kind::Screen);
  ASSERT_EQ(r.panel.fields.size(), 2u);
  EXPECT_EQ(r.panel.fields[0].text, "READY");
}

TEST_F(DemoApplicationTest, ScreenReadsTheBufferFirst) {
  app_.start();
  track(logOn());
  EXPECT_EQ(command("screen").kind, Kind::ReadBuffer);
  AppReply r = app_.bufferRead(BufferSummary{3, 1});
  EXPECT_NE(screenText(r.panel).find("DEMO040I Screen 24x80, 3 fields, 1 input fields."),
            std::string::npos);
}

TEST_F(DemoApplicationTest, LogoffReturnsToTheLogonPanel) {
  app_.start();
  track(logOn());
  AppReply r = command("logoff");
  ASSERT_EQ(r.kind, Kind::Screen);
  EXPECT_NE(screenText(r.panel).find("DEMO003I DEMO logged off."), std::string::npos);
  EXPECT_EQ(logOn().kind, Kind::Screen);
}

class ProfileTest : public DemoApplicationTest {
 protected:
  void SetUp() override {
    app_.start();
    track(logOn());
    AppReply r = command("PROFILE");
    ASSERT_EQ(r.kind, Kind::Screen);
  }
};

TEST_F(ProfileTest, HasFieldsOfEveryKind) {
  AppReply r = key(ds::kAidClear);
  bool numeric = false, hidden = false, bright = false, label = false;
  for (const PanelField& f : r.panel.fields) {
    numeric |= f.input && f.numeric;
    hidden |= f.input && f.intensity == Intensity::Hidden;
    bright |= f.input && f.intensity == Intensity::Bright;
    label |= !f.input && f.text.starts_with("Department");
  }
  EXPECT_TRUE(numeric && hidden && bright && label);
}

TEST_F(ProfileTest, RefusesWhatIsNotValidAndMarksTheField) {
  struct Case {
    std::vector<std::pair<uint16_t, std::string>> fields;
    const char* message;
    uint16_t markedRow;
  };
  for (const Case& c : {Case{{{kDepartment, "12"}, {kExtension, "1"}},
                             "DEMO032E Enter your password to save the profile.",
                             8},
                        Case{{{kDepartment, "12A"}, {kProfilePassword, "DEMO"}},
                             "DEMO031E Department must be numeric.",
                             6},
                        Case{{{kDepartment, "12"}, {kExtension, "x1"}, {kProfilePassword, "DEMO"}},
                             "DEMO031E Phone extension must be numeric.",
                             7},
                        Case{{{kExtension, "2"}, {kProfilePassword, "WRONG"}},
                             "DEMO033E Password not valid; profile not saved.",
                             8}}) {
    AppReply r = enter(c.fields);
    ASSERT_EQ(r.kind, Kind::Update) << c.message;
    EXPECT_EQ(message(r), c.message);
    ASSERT_EQ(r.update.marks.size(), 1u);
    EXPECT_EQ(r.update.marks[0].row, c.markedRow);
    EXPECT_EQ(r.update.cursorRow, c.markedRow);
  }
}

TEST_F(ProfileTest, SavesAndShowsTheValuesAgain) {
  AppReply r =
      enter({{kFullName, "Ada Lovelace"}, {kDepartment, "42"}, {kProfilePassword, "DEMO"}});
  ASSERT_EQ(r.kind, Kind::Screen);
  std::string text = screenText(r.panel);
  EXPECT_NE(text.find("DEMO034I Profile saved."), std::string::npos);
  EXPECT_NE(text.find("Ada Lovelace"), std::string::npos);
  key(ds::kAidPf3);
  r = command("profile");
  EXPECT_NE(screenText(r.panel).find("Ada Lovelace"), std::string::npos);
  for (const PanelField& f : r.panel.fields)
    if (f.intensity == Intensity::Hidden) {
      EXPECT_TRUE(f.text.empty());
    }
}

TEST_F(ProfileTest, EraseInputNullsTheFormAndClearRestoresIt) {
  enter({{kFullName, "Ada"}, {kProfilePassword, "DEMO"}});
  AppReply erase = key(ds::kAidPf5);
  ASSERT_EQ(erase.kind, Kind::Update);
  EXPECT_EQ(erase.update.eraseFrom, kFullName);
  EXPECT_GT(erase.update.eraseTo, kProfilePassword);
  AppReply restored = key(ds::kAidClear);
  EXPECT_NE(screenText(restored.panel).find("Ada"), std::string::npos);
}

TEST_F(ProfileTest, Pf3ReturnsToReady) {
  AppReply r = key(ds::kAidPf3);
  ASSERT_EQ(r.kind, Kind::Screen);
  EXPECT_EQ(r.panel.fields[r.panel.fields.size() - 2].text, "READY");
}

}  // namespace
}  // namespace demohost
