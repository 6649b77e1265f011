// Tree files: the layout the writer produces, what the reader makes of
// damaged files, the restore with its drive question, and writes that
// never leave a truncated file behind.
#include "tree_fixture.h"

namespace {

// Checks tree files in both directions: images are built in memory and parsed, and the save,
// restore and print functions run against drive D:. Record and Rec assemble single records by
// hand, so that damaged files can be made that the writer would not produce. Shape turns a tree
// into text, which makes two trees comparable with one check. The command tests answer the
// questions through an Answerer, and some rely on the file name remembered from the question
// before.
class TreeFileTest : public TreeTest {
 protected:
  static std::string Image(const DirNode* root) { return TreeFileImage(root, "D:  (EXT4) DATA", "24/12/26"); }
  static int Parse(const std::string& image, TreeFileContents& out) {
    return ReadTreeImage(reinterpret_cast<const uint8_t*>(image.data()), image.size(), out);
  }
  // The structure of a tree as one text: path, counts, sizes, flags.
  static std::string Shape(const DirNode* root) {
    std::string s;
    // The root's path is a bare backslash whatever its drive, so trees of different drives can
    // have equal shapes.
    for (const DirNode* n = root; n != nullptr; n = NextPreOrder(root, n))
      s += PathOfNode(n) + "|" + std::to_string(n->level) + "|" + std::to_string(n->fileCount) + "|" +
           std::to_string(n->bytesInDir) + "|" + std::to_string(n->eaSize) + "|" +
           std::to_string(n->subtreeBytes) + "|" + (n->collapsed ? "c" : "") + (n->onPath ? "p" : "") + "\n";
    return s;
  }
  // A record: the 56 fixed bytes with a level, the name length and the name bytes.
  static std::string Record(uint16_t level, const std::string& nameBytes, uint16_t length) {
    std::string r(56, '\0');
    // The level is stored low byte first at offset 52. The length follows the fixed part and is
    // passed separately from the name, so a test can make the two disagree.
    r[52] = static_cast<char>(level & 0xFF);
    r[53] = static_cast<char>(level >> 8);
    r += static_cast<char>(length & 0xFF);
    r += static_cast<char>(length >> 8);
    return r + nameBytes;
  }
  static std::string Rec(uint16_t level, const std::string& name) {
    // The stored length includes the zero byte: A is written with length 2.
    return Record(level, name + '\0', static_cast<uint16_t>(name.size() + 1));
  }
  // Without a root the image needs no records, and its first 1024 bytes serve as a sound header
  // for handmade files.
  static std::string Header() { return Image(nullptr).substr(0, 1024); }
};

TEST_F(TreeFileTest, RootOnlyTreeIsTheHeaderBlockAndOneRecordOf62Bytes) {
  DirTreePtr root(NewDirNode("C:\\"));
  std::string image = Image(root.get());
  ASSERT_EQ(image.size(), 1024u + 56 + 2 + 4);
  EXPECT_EQ(image.substr(0, 4), std::string(4, '\0'));
  // The header fields follow each other without gaps: signature at 4, a two-byte length at 19 with
  // the origin at 21, another length at 37 with the date at 39, and zeros from 48 on.
  EXPECT_EQ(image.substr(4, 15), std::string("KELDAR/2  5.0 \0", 15));
  // L1 and the origin, L2 and the date, each with its zero byte.
  EXPECT_EQ(static_cast<uint8_t>(image[19]), 16);
  EXPECT_EQ(image.substr(21, 16), std::string("D:  (EXT4) DATA\0", 16));
  EXPECT_EQ(static_cast<uint8_t>(image[37]), 9);
  EXPECT_EQ(image.substr(39, 9), std::string("24/12/26\0", 9));
  // The first byte that is not zero after the date is the name length at 1080, so this one check
  // covers the end of the header and all 56 fixed bytes.
  EXPECT_EQ(image.find_first_not_of('\0', 48), 1024u + 56);  // the rest of the block and the record's counts
  // The literal is split because C is a hex digit and would otherwise be taken into the escape
  // before it.
  EXPECT_EQ(image.substr(1024 + 56), std::string("\x04\x00" "C:\\\0", 6));
}

TEST_F(TreeFileTest, WrittenTreeReadsBackUnchanged) {
  DirTreePtr root = MemoryTree({{"\\A\\AA", 5000}, {"\\A\\AB\\ABC", 1}, {"\\B", 7}, {"\\C\\CA\\CAA\\CAAA", 999}});
  DirNode* a = root->firstChild;
  a->collapsed = true;
  a->eaSize = 33;
  a->nextSibling->onPath = true;
  // The file holds a directory's own bytes in 32 bits, but the subtree total as millions and
  // units. So 6000000001 is stored as 6000 and 1 and comes back exact.
  a->firstChild->bytesInDir = 6'000'000'000ull;   // kept in memory; the file clamps it
  SumSubtreeSizes(root.get());
  TreeFileContents back;
  ASSERT_EQ(Parse(Image(root.get()), back), TREE_READ_OK);
  EXPECT_TRUE(back.problem.empty()) << back.problem;
  EXPECT_EQ(back.records, 10u);
  EXPECT_EQ(back.origin, "D:  (EXT4) DATA");
  EXPECT_EQ(back.date, "24/12/26");
  // The original gets the clamped value only after its image was made, so that the shapes can be
  // equal. The totals are not summed again and keep the true size.
  a->firstChild->bytesInDir = 0xFFFFFFFFu;
  EXPECT_EQ(Shape(back.root.get()), Shape(root.get()));
  // The subtree total above 4 GiB survives exactly.
  EXPECT_EQ(back.root->firstChild->subtreeBytes, 6'000'000'001ull);
}

TEST_F(TreeFileTest, LevelsThatDoNotFollowAreLinkedToTheNearestSoundAncestor) {
  // JUMP claims level 4 below A at level 1 and becomes A's child at level 2. SIB claims the same
  // level and must land beside JUMP, not below it. MID and B then fit in as if nothing had
  // happened.
  std::string image = Header() + Rec(0, "D:\\") + Rec(1, "A") + Rec(4, "JUMP") + Rec(4, "SIB") + Rec(2, "MID") +
                      Rec(1, "B");
  TreeFileContents back;
  ASSERT_EQ(Parse(image, back), TREE_READ_OK);
  EXPECT_EQ(Shape(back.root.get()),
            "\\|0|0|0|0|0|\n\\A|1|0|0|0|0|\n\\A\\JUMP|2|0|0|0|0|\n\\A\\SIB|2|0|0|0|0|\n"
            "\\A\\MID|2|0|0|0|0|\n\\B|1|0|0|0|0|\n");
}

// Each damaged file: refused (no tree), or read up to its last sound record.
TEST_F(TreeFileTest, DamagedFilesAreRefusedOrReadToTheirSoundPart) {
  // Three sound records. The last takes 61 bytes, so cutting 10 ends inside its fixed part, and
  // cutting 5 leaves the fixed part without a length. Both leave 2 records.
  std::string good = Header() + Rec(0, "D:\\") + Rec(1, "A") + Rec(2, "AA");
  std::string wrongSignature = good;
  wrongSignature[5] = 'X';
  std::string longText = good;
  longText[19] = static_cast<char>(0xF0);   // L1 far beyond the block
  // The length becomes 0x03F0, or 1008. Starting at offset 21, the origin would end at 1029, past
  // the block of 1024.
  longText[20] = 0x03;
  struct Case {
    const char* what;
    std::string image;
    int result;
    uint32_t records;
  } cases[] = {
      {"empty file", "", TREE_NOT_A_TREE_FILE, 0},
      {"wrong signature", wrongSignature, TREE_NOT_A_TREE_FILE, 0},
      {"origin longer than the block", longText, TREE_NOT_A_TREE_FILE, 0},
      {"header only", Header(), TREE_NOT_A_TREE_FILE, 0},
      {"root is no drive", Header() + Rec(0, "ROOT"), TREE_NOT_A_TREE_FILE, 0},
      {"cut in the root", good.substr(0, 1024 + 30), TREE_NOT_A_TREE_FILE, 0},
      {"cut in the middle of a record", good.substr(0, good.size() - 10), TREE_READ_OK, 2},
      {"cut in the length", good.substr(0, good.size() - 4 - 1), TREE_READ_OK, 2},
      {"name length 0", Header() + Rec(0, "D:\\") + Record(1, "", 0) + Rec(1, "B"), TREE_READ_OK, 1},
      {"name length above 256", Header() + Rec(0, "D:\\") + Record(1, std::string(300, 'N'), 300), TREE_READ_OK, 1},
      {"a second root", good + Rec(0, "E:\\") + Rec(1, "X"), TREE_READ_OK, 3},
      {"a name that climbs", Header() + Rec(0, "D:\\") + Rec(1, "..") + Rec(1, "B"), TREE_READ_OK, 1},
      {"a name with a separator", Header() + Rec(0, "D:\\") + Rec(1, "A\\B"), TREE_READ_OK, 1},
  };
  // Reading stops at the first bad record and does not look for a sound one after it: B behind a
  // bad name is not counted. A file without a usable root gives no tree at all.
  for (const Case& c : cases) {
    TreeFileContents back;
    EXPECT_EQ(Parse(c.image, back), c.result) << c.what;
    EXPECT_EQ(back.records, c.records) << c.what;
    // The limit of 3 leaves out the case of the second root, where all three records before it
    // were read.
    if (c.result == TREE_READ_OK && c.records < 3) {
      EXPECT_FALSE(back.problem.empty()) << c.what;
    }
    if (c.result != TREE_READ_OK) {
      EXPECT_EQ(back.root, nullptr) << c.what;
      EXPECT_FALSE(back.problem.empty()) << c.what;
    }
  }
}

TEST_F(TreeFileTest, SubtreeFieldsBeyondWhatTheyCanHoldAreReadAsTheLargestTotal) {
  std::string root = Rec(0, "D:\\");
  // Units lie at offset 36 and millions at 40 of the record, four bytes each. Units above 999999
  // are cut to that value, so writing the tree again gives 0x0F423F, low byte first, and the
  // millions unchanged.
  for (int i = 36; i < 44; ++i) root[i] = static_cast<char>(0xFF);   // units and millions all ones
  TreeFileContents back;
  ASSERT_EQ(Parse(Header() + root, back), TREE_READ_OK);
  EXPECT_EQ(back.root->subtreeBytes, 0xFFFFFFFFull * 1000000 + 999999);
  std::string again = Image(back.root.get());
  EXPECT_EQ(again.substr(1024 + 36, 8), std::string("\x3F\x42\x0F\x00\xFF\xFF\xFF\xFF", 8));
}

TEST_F(TreeFileTest, ANameWithoutItsZeroByteEndsAtItsLength) {
  // The next record starts right after the three bytes of the name. Finding NEXT shows that the
  // reader moves on by the stored length and does not search for a zero byte.
  std::string image = Header() + Rec(0, "D:\\") + Record(1, "ABC", 3) + Rec(1, "NEXT");
  TreeFileContents back;
  ASSERT_EQ(Parse(image, back), TREE_READ_OK);
  EXPECT_EQ(back.root->firstChild->name, "ABC");
  EXPECT_EQ(back.root->firstChild->nextSibling->name, "NEXT");
}

TEST_F(TreeFileTest, SaveAndRestoreOntoTheCurrentDrive) {
  MakeDir("ONE/TWO");
  MakeFile("ONE/F", "abc");
  ASSERT_EQ(Scan(), 0);
  Node("\\ONE")->collapsed = true;
  // Taken after the flag is set by hand, so the comparison also shows that the collapsed state
  // survives the file.
  std::string before = Shape(RootD());
  {
    Answerer a({{"Save Tree to:", "D:\\SAVED.TRE\r"}});
    EXPECT_EQ(WriteTreeFileCommand(DRIVE_D), 0);
    EXPECT_TRUE(a.Finish());
  }
  EXPECT_EQ(Read("SAVED.TRE").substr(4, 14), "KELDAR/2  5.0 ");
  // Restored while drive F: is viewed, onto "Current Drive": F's tree.
  uint32_t drive = 6;
  {
    Answerer a({{"Restore Tree from:", "\r"}, {"Assign tree to:", "c"}});
    EXPECT_EQ(ReadTreeFileCommand(drive), 0);
    EXPECT_TRUE(a.Finish());
  }
  EXPECT_EQ(drive, 6u);
  DirNode* f = DriveTreeOf(6).root.get();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->name, "F:\\");
  EXPECT_EQ(Shape(f), before);
  EXPECT_EQ(DriveTreeOf(6).dirCount, 3u);
}

TEST_F(TreeFileTest, ADriveThatCannotBeMadeCurrentKeepsItsOldTree) {
  MakeDir("KEEP");
  ASSERT_EQ(Scan(), 0);
  DirTreePtr other(NewDirNode("Q:\\"));
  AppendChild(other.get(), NewDirNode("FROMQ"));
  std::ofstream(Host("Q.TRE"), std::ios::binary) << Image(other.get());
  uint32_t drive = DRIVE_D;
  // The answer o asks for the drive named in the file, Q:, which cannot be made current. The view,
  // the current disk and both drives' trees must then be as before.
  Answerer a({{"Restore Tree from:", "D:\\Q.TRE\r"}, {"Assign tree to:", "o"}, {"Restore tree drive Q:\\", "\r"}});
  EXPECT_NE(ReadTreeFileCommand(drive), 0);
  EXPECT_TRUE(a.Finish());
  EXPECT_EQ(drive, DRIVE_D);
  EXPECT_EQ(DriveTreeOf(17).root, nullptr);
  EXPECT_NE(Node("\\KEEP"), nullptr);
  uint32_t current = 0, logical = 0;
  DosQueryCurrentDisk(&current, &logical);
  EXPECT_EQ(current, DRIVE_D);
}

TEST_F(TreeFileTest, ANonTreeFileIsRefusedAndTheTreeInMemoryStays) {
  MakeDir("KEEP");
  ASSERT_EQ(Scan(), 0);
  // The signature text stands at offset 0 instead of 4, and the file is far shorter than the
  // header block.
  MakeFile("JUNK.TRE", "KELDAR/2  5.0 but not really");
  uint32_t drive = DRIVE_D;
  Answerer a({{"Restore Tree from:", "D:\\JUNK.TRE\r"}, {"Incorrect data format", "\r"}});
  EXPECT_EQ(ReadTreeFileCommand(drive), -1);
  EXPECT_TRUE(a.Finish());
  EXPECT_NE(Node("\\KEEP"), nullptr);
}

TEST_F(TreeFileTest, AFullDiskLeavesTheOldFileAndNoScratchFile) {
  MakeFile("OLD.TRE", "old contents");
  // The image is more than 1024 bytes long, so the write breaks off partway. The old file can
  // survive this only if the new contents are complete before they take its place. The fault is
  // cleared before the checks touch the disk again.
  DosTestFailWritesAfter(100);
  DirTreePtr tree = MemoryTree({{"\\A", 1}});
  APIRET rc = WriteFileReplacing("D:\\OLD.TRE", Image(tree.get()));
  DosTestClearFaults();
  EXPECT_EQ(rc, ERROR_DISK_FULL);
  EXPECT_EQ(Read("OLD.TRE"), "old contents");
  for (auto& e : std::filesystem::directory_iterator(root))
    EXPECT_FALSE(e.path().filename().string().starts_with(".~KT")) << e.path();
}

TEST_F(TreeFileTest, ReplacingAFileTheProgramDidNotWriteAsksFirst) {
  MakeFile("MINE.TXT", "user data");
  DirTreePtr root(NewDirNode("D:\\"));
  InstallD(std::move(root));
  {
    Answerer a({{"Save Tree to:", "D:\\MINE.TXT\r"}, {"Replace it ?", "\r"}});   // Enter takes the preselected No
    EXPECT_EQ(WriteTreeFileCommand(DRIVE_D), CANCELLED);
    EXPECT_TRUE(a.Finish());
  }
  EXPECT_EQ(Read("MINE.TXT"), "user data");
  {
    // The name is offered again although the first attempt was cancelled, so Enter is enough here.
    Answerer a({{"Save Tree to:", "\r"}, {"Replace it ?", "y"}});
    EXPECT_EQ(WriteTreeFileCommand(DRIVE_D), 0);
    EXPECT_TRUE(a.Finish());
  }
  EXPECT_EQ(Read("MINE.TXT").size(), 1024u + 62);
  // The file written last is replaced again without a question.
  Answerer a({{"Save Tree to:", "\r"}});
  // The Answerer has no step for a second question, because the program itself wrote this file
  // last.
  EXPECT_EQ(WriteTreeFileCommand(DRIVE_D), 0);
  EXPECT_TRUE(a.Finish());
}

TEST_F(TreeFileTest, PrintoutShowsTheTitleLineAndTheVisibleNodes) {
  DirTreePtr root = MemoryTree({{"\\AAA\\A1", 0}, {"\\AAA\\A2", 0}, {"\\BBB\\HIDDEN", 0}, {"\\CCC", 0}});
  root->firstChild->nextSibling->collapsed = true;
  InstallD(std::move(root));
  TreeD().volumeLabel = "DATA";
  std::string text = TreePrintText(TreeD(), SIZE_MODE_STANDARD);
  // The 7 counts every directory, including HIDDEN, which is not printed because its parent is
  // collapsed.
  std::string title = "Volume: DATA" + std::string(23, ' ') + "Directories: 7" + std::string(11, ' ') + "Date: ";
  EXPECT_EQ(text.substr(0, title.size()), title);
  EXPECT_NE(text.find("\r\n\r\n"), std::string::npos);
  EXPECT_EQ(text.find("HIDDEN"), std::string::npos);
  std::string l = "\xC4\xC4";
  // A first child continues the line of its parent, and later siblings get lines of their own. The
  // bytes are line drawing characters of the PC code pages: C2 branches down, C3 marks a sibling
  // with more to follow, C0 the last one, and B3 carries the line on past a subtree.
  EXPECT_NE(text.find("  D:\\" + std::string(9, '\xC4') + "\xC2\xC4" "AAA" + std::string(9, '\xC4') + "\xC2\xC4" "A1\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("\xB3" + std::string(13, ' ') + "\xC0\xC4" "A2\r\n"), std::string::npos);
  // The byte 0x10 after the name marks a collapsed directory.
  EXPECT_NE(text.find("\xC3\xC4" "BBB\x10\r\n"), std::string::npos);
  EXPECT_NE(text.find("\xC0\xC4" "CCC\r\n"), std::string::npos);
}

}  // namespace
