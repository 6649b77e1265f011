// The viewer's buffer and row layout without the screen loop: what one row
// shows, where rows start, the presentation chosen, BufferSize, and a file
// that shrinks.
#include "inspect/viewer_internal.h"
#include "inspect_fixture.h"
#include "ui/glyphs.h"

namespace {

// Checks the viewer's row arithmetic and character output by calling its functions directly on one
// small file. Load writes the file, starts a fresh Viewer on it and settles size and mode, after
// which a test asks for rows by byte offset. NextRow and PrevRow give the offset where a
// neighbouring row starts, so offsets carry one call into the next. Switches such as ViewHexMode
// are globals outside the Viewer.
class RowsTest : public InspectTest {
 protected:
  Viewer& Load(const std::string& data, uint32_t bufferSize = VIEW_BUFFER_DEFAULT) {
    MakeFile("F.TXT", data);
    v = Viewer{};
    v.file = Open("F.TXT");
    v.bufferSize = bufferSize;
    ViewTakeSize(v);
    ViewChooseMode(v);
    return v;
  }
  Viewer v;
};

TEST_F(RowsTest, CarriageReturnLineFeedIsOneBlankRow) {
  Load("\r\n");
  EXPECT_EQ(RowCells(v, 0), " ");
  EXPECT_EQ(NextRow(v, 0), 2);
  EXPECT_EQ(LastScreenTop(v), 0);
}

TEST_F(RowsTest, FormattedRowsBlankNulsAndTabsAndEndAtLineFeeds) {
  // The length 17 is passed because the text holds NULs, at which a plain C string would end. The
  // first row takes 9 bytes, line feed included, so the second starts at 9 and the third at 9 + 7
  // = 16.
  Load(std::string("a\tb\0\0\0c\r\nsecond\nx", 17));
  // The carriage return before the line feed is the last character shown: a blank.
  EXPECT_EQ(RowCells(v, 0), "a b   c ");
  EXPECT_EQ(NextRow(v, 0), 9);
  EXPECT_EQ(RowCells(v, 9), "second");
  EXPECT_EQ(NextRow(v, 9), 16);
  EXPECT_EQ(RowCells(v, 16), "x");
  EXPECT_EQ(NextRow(v, 16), 17);
  EXPECT_EQ(PrevRow(v, 17), 16);
  EXPECT_EQ(PrevRow(v, 16), 9);
  EXPECT_EQ(PrevRow(v, 9), 0);
}

TEST_F(RowsTest, LongLinesGoOnInRowsOf79) {
  // 512 characters and a line feed are one row; 100,000 go on in rows of 79.
  Load(std::string(512, 'a') + "\n" + std::string(100000, 'b') + "\n");
  EXPECT_EQ(NextRow(v, 0), 513);
  EXPECT_EQ(RowCells(v, 0).size(), 512u);
  EXPECT_EQ(NextRow(v, 513), 513 + 79);
  EXPECT_EQ(RowCells(v, 513), std::string(79, 'b'));
  // Walking one screenful down from the last top must land exactly on the file's size, with no row
  // left over or missing.
  const int64_t top = LastScreenTop(v);
  EXPECT_GT(top, 100000 - 79 * ViewRows());
  int64_t t = top;
  for (int i = 0; i < ViewRows(); ++i) t = NextRow(v, t);
  EXPECT_EQ(t, static_cast<int64_t>(v.size));
}

TEST_F(RowsTest, ABufferOfMinimumSizeStillHoldsAPageOfLongLines) {
  std::string data;
  for (int i = 0; i < 40; ++i) data += std::string(511, static_cast<char>('A' + i % 26)) + "\n";
  Load(data, VIEW_BUFFER_MIN);
  const size_t page = static_cast<size_t>(ViewRows()) * MAX_ROW_BYTES;
  // Offset 600 lies inside the second line, which covers 512 to 1023. The loop then starts again
  // at 0, so RowCells has to bring earlier bytes back by itself.
  EXPECT_EQ(ViewLoad(v, 600, page), page);
  int64_t p = 0;
  for (int i = 0; i < ViewRows(); ++i) {
    EXPECT_EQ(RowCells(v, p), std::string(511, static_cast<char>('A' + i % 26))) << i;
    p = NextRow(v, p);
  }
}

TEST_F(RowsTest, ModeIsChosenFromTheFirstBuffer) {
  // Ten control bytes in a row give raw mode and nine do not. The fourth case has twelve, yet
  // stays formatted, because line feeds split them into pairs.
  struct Case {
    std::string data;
    int mode;
  } cases[] = {
      {std::string(10, '\x01'), TEXT_RAW},
      {std::string(9, '\x01'), TEXT_FORMATTED},
      {"col1\tcol2\tcol3\n\t\tindented\n", TEXT_FORMATTED},
      {std::string("\x01\x02\n\x03\x04\n\x05\x06\n\x07\x08\n\x01\x02\n\x03\x04", 17), TEXT_FORMATTED},
      {std::string(20, '\0'), TEXT_RAW},
  };
  for (const Case& c : cases) EXPECT_EQ(Load(c.data).textMode, c.mode) << c.data.size();
}

TEST_F(RowsTest, RawAndHexRows) {
  Load(std::string(200, 'r'));
  v.textMode = TEXT_RAW;
  EXPECT_EQ(NextRow(v, 0), 79);
  EXPECT_EQ(RowCells(v, 0).size(), 79u);
  ViewHexMode = true;
  Load("MZ\x90");
  std::string hex = HexRowCells(v, 0);
  // Offset in columns 0 to 7, divider at 9, then three columns per byte from 11. Sixteen bytes end
  // at 11 + 48 = 59, the second divider, and the characters start at 61.
  EXPECT_EQ(hex.substr(0, 13), "       0 " + std::string(1, static_cast<char>(GLYPH_DV)) + " 4D");
  EXPECT_EQ(hex.substr(11, 8), "4D 5A 90");
  EXPECT_EQ(static_cast<uint8_t>(hex[59]), GLYPH_DV);
  EXPECT_EQ(hex.substr(61, 3), "MZ\x90");
  EXPECT_EQ(NextRow(v, 0), 3);
}

TEST_F(RowsTest, Utf8TextShowsItsCharactersOnlyInFormattedMode) {
  const std::string text = "caf\xC3\xA9 \xE2\x82\xAC\n";
  Load(text);
  EXPECT_TRUE(v.utf8);
  EXPECT_EQ(RowCells(v, 0), std::string("caf\x82 ") + static_cast<char>(GLYPH_SQUARE));
  // The switch acts when a row is built, so the same loaded file changes its look without another
  // Load.
  ViewUtf8Text = false;
  EXPECT_EQ(RowCells(v, 0), text.substr(0, text.size() - 1));
  ViewUtf8Text = true;
  v.textMode = TEXT_RAW;
  EXPECT_EQ(RowCells(v, 0).substr(0, 5), "caf\xC3\xA9");
  // Bytes that are not UTF-8 stay bytes of the code page.
  Load("caf\x82 au lait\n");
  EXPECT_FALSE(v.utf8);
  EXPECT_EQ(RowCells(v, 0), "caf\x82 au lait");
}

TEST_F(RowsTest, BufferSizeFromTheConfiguration) {
  struct Case {
    const char* value;
    uint32_t size;
  } cases[] = {{"1000", 32000}, {"2048", 2048}, {"32000", 32000}, {"32001", 32000},
               {"abc", 32000},  {"20x48", 32000}, {"", 32000},      {"99999999999999999999", 32000}};
  for (const Case& c : cases) {
    ConfigText = std::string("[FileView]\nBufferSize = ") + c.value + "\n";
    EXPECT_EQ(ViewBufferSize(), c.size) << c.value;
  }
}

TEST_F(RowsTest, AFileThatShrinksShowsWhatIsThereAndSaysSo) {
  Load(std::string(5000, 'z'), VIEW_BUFFER_MIN);
  ASSERT_EQ(v.size, 5000u);
  std::filesystem::resize_file(Host("F.TXT"), 100);
  // The read past the new end returns 0 bytes and also corrects v.size, on which the following row
  // relies.
  EXPECT_EQ(ViewLoad(v, 4000, 100), 0u);
  EXPECT_TRUE(v.shrank);
  EXPECT_EQ(v.size, 100u);
  EXPECT_EQ(RowCells(v, 0), std::string(100, 'z'));
}

}  // namespace
