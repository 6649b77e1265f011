// Entries with long names and deep paths: every one the panel lists can
// be copied, moved, renamed and deleted; only the host's own limit on a
// path refuses, with 206, and never cuts a name.
#include "fileops/copy_engine.h"
#include "fileops/fileops_fixture.h"

namespace {

using LongPathsTest = FileopsTest;

TEST_F(LongPathsTest, LongNamesAndDeepPathsCanBeManaged) {
  const std::string longName(255, 'n');
  const std::string dir(200, 'd'), sub(200, 's');
  MakeDir("top/" + dir + "/" + sub);
  MakeFile("top/" + longName, "long");
  MakeFile("top/" + dir + "/" + sub + "/" + longName, "deep");
  const std::string deep = "D:\\top\\" + dir + "\\" + sub + "\\" + longName;
  ASSERT_GT(deep.size(), 600u);

  Script script;
  CopyJob job = Job(script);
  ASSERT_TRUE(CopyFile(job, "D:\\top\\" + longName, "D:\\top\\" + dir + "\\" + longName).Done()) << script.All();
  ASSERT_TRUE(CopyTree(job, "D:\\", "top", "F:\\").Done()) << script.All();
  EXPECT_EQ(Read("top/" + dir + "/" + longName), "long");
  std::ifstream copied(other + "/top/" + dir + "/" + sub + "/" + longName);
  std::string text;
  copied >> text;
  EXPECT_EQ(text, "deep");

  // Rename in the dialog: the field holds the whole name, none of it cut.
  std::string newName;
  const std::string renamed = "renamed" + longName.substr(7);
  for (char c : std::string("renamed")) PushCode(static_cast<uint8_t>(c));
  PushCode(KEY_ENTER);
  ASSERT_TRUE(RenameCommand(longName, newName, "D:\\top"));
  EXPECT_EQ(newName, renamed);
  EXPECT_EQ(Read("top/" + renamed), "long");

  FileList list;
  FillList(list, {{longName, 0}}, false);
  ASSERT_EQ(MoveEntries(list, 1, 1, "D:\\top\\", "D:\\top\\" + dir + "\\" + sub, MODE_SINGLE), 0);
  EXPECT_EQ(Read("top/" + longName), "deep");

  DeleteJob del = Deletion(script);
  script.answers = {Answer::Yes};
  EXPECT_TRUE(DeleteEntry(del, "top", FILE_DIRECTORY, "D:\\").Done()) << script.All();
  EXPECT_FALSE(Exists("top"));
}

TEST_F(LongPathsTest, OnlyTheHostLimitRefuses) {
  // 17 directories of 250 characters pass 4,096 bytes on the host.
  std::string rel, program = "D:";
  for (int i = 0; i < 17; ++i) {
    std::string part(250, static_cast<char>('a' + i));
    rel += (rel.empty() ? "" : "/") + part;
    program += "\\" + part;
    if (rel.size() + root.size() + 1 < 4000) MakeDir(rel);
  }
  EXPECT_EQ(DosCreateDir(program, nullptr), ERROR_FILENAME_EXCED_RANGE);
  EXPECT_EQ(DosCreateDir("D:\\" + std::string(256, 'x'), nullptr), ERROR_FILENAME_EXCED_RANGE);
}

}  // namespace
