// Finding and loading QEV.INI, and the [Drives] section.

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/filelist/file_list_fixture.h"
#include "core/runtime/config.h"

namespace {

// Keeps an environment variable as it was.
class EnvGuard {
 public:
  explicit EnvGuard(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) old_ = v;
  }
  ~EnvGuard() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }
  void Set(const std::string& value) { ::setenv(name_, value.c_str(), 1); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class LoadConfigTest : public DriveDTest {
 protected:
  void SetUp() override {
    DriveDTest::SetUp();
    MakeDir("conf");
    MakeDir("empty");
    dpath.Set("D:\\CONF");
    // Nothing along PATH may be found by accident.
    path.Set("D:\\EMPTY");
  }
  // The value of key K in section A of the QEV.INI that LoadConfig finds,
  // or "rc" and the code.
  static std::string LoadedK() {
    std::string text, out;
    const APIRET rc = LoadConfig(CONFIG_FILE_NAME, text);
    if (rc != NO_ERROR) return "rc" + std::to_string(rc);
    ConfigGet(text, "A", "K", out, 80, 0);
    return out;
  }
  EnvGuard dpath{"DPATH"};
  EnvGuard path{"PATH"};
};

TEST_F(LoadConfigTest, FoundAlongDpath) {
  MakeFile("conf/QEV.INI", "[Misc]\r\nmono=ON\r\n");
  std::string text = "old";
  EXPECT_EQ(LoadConfig(CONFIG_FILE_NAME, text), NO_ERROR);
  EXPECT_EQ(ConfigGetSwitch(text, "Misc", "mono"), SWITCH_ON);
}

TEST_F(LoadConfigTest, CurrentDirectoryComesFirst) {
  MakeFile("conf/QEV.INI", "[A]\nK=dpath\n");
  MakeFile("QEV.INI", "[A]\nK=current\n");
  EXPECT_EQ(LoadedK(), "current");
}

TEST_F(LoadConfigTest, FoundAlongPathWhenNotAlongDpath) {
  MakeFile("empty/QEV.INI", "[A]\nK=path\n");
  EXPECT_EQ(LoadedK(), "path");
}

TEST_F(LoadConfigTest, FoundInEachPlaceInAnyCase) {
  MakeDir("work");
  ASSERT_EQ(DosSetCurrentDir("\\WORK"), NO_ERROR);
  struct Case { const char* file; const char* want; } cases[] = {
      {"work/QEV.INI", "current"}, {"work/qev.ini", "current"}, {"conf/Qev.Ini", "dpath"},
      {"conf/qev.INI", "dpath"},   {"empty/QEV.INI", "path"},   {"empty/qEV.inI", "path"},
  };
  for (const Case& c : cases) {
    MakeFile(c.file, std::string("[A]\nK=") + c.want + "\n");
    EXPECT_EQ(LoadedK(), c.want) << c.file;
    std::remove(Host(c.file).c_str());
  }
}

TEST_F(LoadConfigTest, TwoSpellingsInOneDirectoryAreNoGuessTheNextPlaceCounts) {
  MakeFile("Qev.ini", "[A]\nK=one\n");
  MakeFile("qev.INI", "[A]\nK=two\n");
  MakeFile("empty/QEV.INI", "[A]\nK=path\n");
  EXPECT_EQ(LoadedK(), "path");
  // The exact name answers before any other spelling.
  MakeFile("QEV.INI", "[A]\nK=exact\n");
  EXPECT_EQ(LoadedK(), "exact");
}

TEST_F(LoadConfigTest, MissingFileIsSilentAndFreesTheOldText) {
  ClearScreen(0x07);
  std::string text = "[Misc]\nmono=ON\n";
  QueueEnter();
  EXPECT_NE(LoadConfig(CONFIG_FILE_NAME, text), NO_ERROR);
  EXPECT_TRUE(text.empty());
  EXPECT_TRUE(KeyAvailable());
  EXPECT_EQ(ReadAttr(12, 40), 0x07);
}

TEST_F(LoadConfigTest, ReadsAtMost65000Bytes) {
  std::string data = "[Misc]\r\nFirst=1\r\n";
  while (data.size() < 70000) data += "; filler line of a long configuration file\r\n";
  data += "[Late]\r\nKey=beyond\r\n";
  MakeFile("conf/QEV.INI", data);
  std::string text, out;
  EXPECT_EQ(LoadConfig(CONFIG_FILE_NAME, text), NO_ERROR);
  EXPECT_EQ(text.size(), CONFIG_MAX_BYTES);
  EXPECT_FALSE(ConfigGet(text, "Misc", "First", out, 80, 0));
  EXPECT_TRUE(ConfigGet(text, "Late", "Key", out, 80, 0));
}

TEST_F(LoadConfigTest, NulBytesAreKept) {
  std::string data("\0\0\0garbage\0[Misc]\0\nmono = yes\n", 30);
  MakeFile("conf/QEV.INI", data);
  std::string text;
  EXPECT_EQ(LoadConfig(CONFIG_FILE_NAME, text), NO_ERROR);
  EXPECT_EQ(text.size(), data.size());
  EXPECT_EQ(ConfigGetSwitch(text, "Misc", "mono"), SWITCH_ON);
}

TEST_F(LoadConfigTest, UnopenableFileShowsTheErrorAndGivesDefaults) {
  // A pipe is found by the search but never opened for data (and never waited on).
  ASSERT_EQ(mkfifo(Host("conf/QEV.INI").c_str(), 0644), 0);
  ClearScreen(0x07);
  std::string text = "[Misc]\nmono=ON\n";
  QueueEnter();
  EXPECT_NE(LoadConfig(CONFIG_FILE_NAME, text), NO_ERROR);
  EXPECT_TRUE(text.empty());
  EXPECT_TRUE(KeyAvailable());  // the box informs; it asks nothing
  // The box was taken away by clearing the screen in the panel colour.
  EXPECT_EQ(ReadAttr(0, 0), PanelColour);
  EXPECT_EQ(ReadAttr(12, 40), PanelColour);
  EXPECT_EQ(ReadChar(12, 40), ' ');
}

TEST_F(LoadConfigTest, DrivesSectionMapsLetters) {
  MakeDir("data");
  MakeFile("data/INSIDE.TXT");
  const std::string text = "[Drives]\r\nD = " + root + "\r\nE=" + root + "/data   \r\nnot a mapping\r\n[Misc]\r\n";
  EXPECT_EQ(ConfigureDrives(text), ERROR_INVALID_PARAMETER);
  // The usable lines took effect.
  FILESTATUS3 info;
  EXPECT_EQ(DosQueryPathInfo("E:\\INSIDE.TXT", FIL_STANDARD, info), NO_ERROR);
  EXPECT_EQ(ConfigureDrives("[Drives]\r\nD = " + root + "\r\n"), NO_ERROR);
  EXPECT_NE(DosQueryPathInfo("E:\\INSIDE.TXT", FIL_STANDARD, info), NO_ERROR);
}

// At start-up the screen is not up yet: the error waits for it, without a
// box and without the pause, and is handed over once.
TEST_F(LoadConfigTest, ErrorBeforeTheScreenIsKeptForStartUp) {
  ASSERT_EQ(mkfifo(Host("conf/QEV.INI").c_str(), 0644), 0);
  ClearScreen(0x07);
  std::string text = "[Misc]\nmono=ON\n";
  DeferConfigLoadError(true);
  EXPECT_NE(LoadConfig(CONFIG_FILE_NAME, text), NO_ERROR);
  DeferConfigLoadError(false);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(ReadAttr(0, 0), 0x07);  // nothing was drawn
  EXPECT_EQ(TakeConfigLoadError(), "Error loading QEV.INI !");
  EXPECT_EQ(TakeConfigLoadError(), "");
}

}  // namespace
