// Quick format of floppy images: the FAT copies cleared after the reserved
// sectors with bad clusters kept, the root directory zeroed, and every
// other medium or answer leaving the image as it was.
#include "system/system_fixture.h"

namespace {

class QuickFormatTest : public SystemTest {};

TEST_F(QuickFormatTest, ClearsEveryFatCopyAfterTheReservedSectorsAndKeepsTheBadCluster) {
  FloppyImage image(2);
  std::string path = MapImage(image.bytes);
  Answerer answers({{"Quick Format Drive A:", "Y"}});
  EXPECT_EQ(QuickFormat(1), 0);
  EXPECT_TRUE(answers.Finish());

  std::vector<uint8_t> after = ReadBytes(path);
  ASSERT_EQ(after.size(), image.bytes.size());
  // The boot sector and the second reserved sector are not the FAT's.
  EXPECT_TRUE(std::equal(after.begin(), after.begin() + 2 * FloppyImage::BPS, image.bytes.begin()));
  for (uint32_t copy = 0; copy < 2; ++copy) {
    const uint32_t fat = image.FatStart(copy);
    EXPECT_EQ(FloppyImage::FatEntry(after, fat, 0), 0xFF0u) << copy;
    EXPECT_EQ(FloppyImage::FatEntry(after, fat, 1), 0xFFFu) << copy;
    EXPECT_EQ(FloppyImage::FatEntry(after, fat, 5), 0xFF7u) << copy;
    for (uint32_t n : {2u, 3u, 4u, 6u}) EXPECT_EQ(FloppyImage::FatEntry(after, fat, n), 0u) << copy << " " << n;
  }
  const uint32_t root = image.RootStart();
  EXPECT_TRUE(std::all_of(after.begin() + root, after.begin() + image.DataStart(), [](uint8_t b) { return b == 0; }));
  // Quick: the data area stays.
  EXPECT_EQ(std::string(after.begin() + image.DataStart(), after.begin() + image.DataStart() + 4), "DATA");
  // The drive's free space now counts every cluster but the bad one.
  FSALLOCATE a;
  ASSERT_EQ(DosQueryFSInfo(1, FSIL_ALLOC, a), NO_ERROR);
  EXPECT_EQ(a.cUnitAvail, a.cUnit - 1);
  if (HaveTool("fsck.fat")) {
    EXPECT_EQ(std::system(("fsck.fat -n " + path + " >/dev/null 2>&1").c_str()), 0);
  }
}

TEST_F(QuickFormatTest, AnImageMadeByMkfsFatPassesItsCheckAfterwards) {
  if (!HaveTool("mkfs.fat") || !HaveTool("fsck.fat")) GTEST_SKIP() << "dosfstools not installed";
  std::string path = other + "/made.img";
  ASSERT_EQ(std::system(("mkfs.fat -C -R 2 -f 2 " + path + " 1440 >/dev/null 2>&1").c_str()), 0);
  std::vector<uint8_t> made = ReadBytes(path);
  FloppyImage layout(2);
  layout.bytes = made;
  for (uint32_t copy = 0; copy < 2; ++copy) layout.SetFat(copy, 7, 0xFF7);
  MapImage(layout.bytes);
  Answerer answers({{"Quick Format Drive A:", "Y"}});
  EXPECT_EQ(QuickFormat(1), 0);
  EXPECT_TRUE(answers.Finish());
  std::string mapped = other + "/floppy.img";
  EXPECT_EQ(std::system(("fsck.fat -n " + mapped + " >/dev/null 2>&1").c_str()), 0);
  EXPECT_EQ(FloppyImage::FatEntry(ReadBytes(mapped), layout.FatStart(0), 7), 0xFF7u);
}

// Media that are no FAT12 floppy: the format reads their parameters,
// refuses, and the image keeps every byte.
TEST_F(QuickFormatTest, RefusesImagesThatAreNoFat12FloppyAndLeavesThemUntouched) {
  struct Case {
    const char* what;
    void (*spoil)(FloppyImage&);
  };
  const Case cases[] = {
      {"zeros", [](FloppyImage& f) { std::fill(f.bytes.begin(), f.bytes.end(), 0); }},
      {"longer than the image", [](FloppyImage& f) { f.Put16(19, 5760); }},
      {"too many clusters for FAT12", [](FloppyImage& f) {
         f.bytes.resize(5760 * 512);
         f.Put16(19, 5760);
         f.Put16(22, 20);
       }},
      {"sector size 0", [](FloppyImage& f) { f.Put16(11, 0); }},
  };
  for (const Case& c : cases) {
    FloppyImage image(2);
    c.spoil(image);
    std::string path = MapImage(image.bytes);
    Answerer answers({{"Quick Format Drive A:", "Y"}, {"GetDeviceParameters()", "\r"}});
    EXPECT_EQ(QuickFormat(1), 26) << c.what;
    EXPECT_TRUE(answers.Finish()) << c.what;
    EXPECT_EQ(ReadBytes(path), image.bytes) << c.what;
  }
}

TEST_F(QuickFormatTest, OnlyAYesFormatsAndOnlyTheFloppyLetters) {
  FloppyImage image(2);
  std::string path = MapImage(image.bytes);
  for (const char* answer : {"N", "\x1b"}) {
    Answerer answers({{"Quick Format Drive A:", answer}});
    EXPECT_EQ(QuickFormat(1), -1);
    EXPECT_TRUE(answers.Finish());
  }
  // D: is a host directory: no question, no format.
  MakeFile("keep.txt", "keep");
  Answerer refused({{"Current drive must be A: or B:", "\r"}});
  EXPECT_EQ(QuickFormat(4), -1);
  EXPECT_TRUE(refused.Finish());
  EXPECT_EQ(Read("keep.txt"), "keep");
  EXPECT_EQ(ReadBytes(path), image.bytes);
}

}  // namespace
