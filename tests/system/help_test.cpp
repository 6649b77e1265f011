// The help file: its lines as the viewer splits them, the search along
// DPATH, and the cross-reference jump of Enter.
#include <cstdlib>
#include <optional>

#include "system/system_fixture.h"

namespace {

// Checks the help text at two levels: SplitHelpLines and FindHelpLine as plain functions on
// strings, then HelpViewer, which finds KELDAR.HLP, shows it and jumps between lines by keys. The
// viewer tests use a directory on DPATH and a second one in HelpDirectories, both set by the
// fixture and put back or cleared afterwards.
TEST(HelpLines, BreaksAtCrOrLfOnceAndSplitsLongLines) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  // A CR and an LF side by side, in either order, make one break, while two equal ones make two:
  // \r\r\n is a lone CR, then a pair, hence the empty line. A break at the end adds no empty line,
  // and NUL becomes a blank.
  const Case cases[] = {
      {"a\r\nb\n\nc", {"a", "b", "", "c"}},
      {"a\n\rb\rc\r", {"a", "b", "c"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {std::string("x\0y", 3), {"x y"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitHelpLines(c.bytes), c.lines) << c.bytes;
  std::vector<std::string> lines = SplitHelpLines(std::string(10000, 'q') + "\nend");
  // 10000 / 128 is 78 full lines, then one of 16 characters, then "end": 80 in all.
  ASSERT_EQ(lines.size(), 10000u / 128 + 1 + 1);
  for (size_t i = 0; i + 2 < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 128u);
  EXPECT_EQ(lines[lines.size() - 2].size(), 10000u % 128);
  EXPECT_EQ(lines.back(), "end");
}

TEST(HelpLines, TheJumpFindsTheNextLineWithTheTextInAnyCase) {
  std::vector<std::string> lines = {"Drives", "  see copy", "nothing", "The COPY command", "copy again"};
  // The search starts after the given index and does not wrap, so from 4 the matches at 1 and 3
  // are not found.
  EXPECT_EQ(FindHelpLine(lines, 1, "COPY"), 3);
  EXPECT_EQ(FindHelpLine(lines, 3, "COPY"), 4);
  EXPECT_EQ(FindHelpLine(lines, 4, "COPY"), -1);
  EXPECT_EQ(FindHelpLine(lines, 0, ""), -1);
}

class HelpViewerTest : public SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    const char* d = std::getenv("DPATH");
    dpath = d != nullptr ? std::optional<std::string>(d) : std::nullopt;
    setenv("DPATH", "D:\\HELP", 1);
    HelpDirectories = {"F:\\"};
    MakeDir("HELP");
  }
  void TearDown() override {
    dpath ? setenv("DPATH", dpath->c_str(), 1) : unsetenv("DPATH");
    HelpDirectories.clear();
    SystemTest::TearDown();
  }
  std::optional<std::string> dpath;
};

TEST_F(HelpViewerTest, EnterOnAOneWordLineJumpsToTheNextLineWithThatWord) {
  MakeFile("HELP/KELDAR.HLP", "Index\r\n   Drives\r\nother\r\nAbout drives and labels\r\n");
  // Down moves to "   Drives"; Enter jumps to line 4; Esc leaves.
  PushCode(KEY_DOWN);
  PushCode(KEY_ENTER);
  Answerer seen({{"Line:   4/4", "\x1b"}});
  EXPECT_EQ(HelpViewer(), 0);
  EXPECT_TRUE(seen.Finish());
  EXPECT_NE(seen.step(0).seenScreen.find("About drives and labels"), std::string::npos);
}

TEST_F(HelpViewerTest, AFileWithNulBytesAndHugeLinesIsShownAndAMissingFileIsNamed) {
  std::string bytes = "start\n" + std::string(10000, 'w') + "\n" + std::string("a\0b", 3) + "\n";
  MakeFile("HELP/KELDAR.HLP", bytes);
  Answerer shown({{"start", "\x1b"}});
  EXPECT_EQ(HelpViewer(), 0);
  EXPECT_TRUE(shown.Finish());
  std::filesystem::remove(Host("HELP/KELDAR.HLP"));
  Answerer missing({{"KELDAR.HLP", "\r"}});
  EXPECT_EQ(HelpViewer(), static_cast<int>(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(missing.Finish());
}

TEST_F(HelpViewerTest, WithoutDpathOrPathTheProgramsOwnDirectoryHasTheFile) {
  setenv("DPATH", "D:\\NOWHERE", 1);
  std::ofstream(other + "/KELDAR.HLP") << "own help text\n";
  Answerer shown({{"own help text", "\x1b"}});
  EXPECT_EQ(HelpViewer(), 0);
  EXPECT_TRUE(shown.Finish());
}

}  // namespace
