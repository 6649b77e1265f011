// Typed columns: a member of the wrong C++ type does not compile, and the
// engine's columns and entries built from a row record show each member.
#include "list_window_fixture.h"
#include "ui/list_columns.h"

namespace {

// Tests the typed column builder in two stages: concepts and static assertions settle at compile
// time which member types each column kind takes, and the tests then check the columns and entries
// built at run time. A builder first adds its columns to a window, the window is allocated, and
// rows are then pushed as entries that refer to the caller's records. Those records must therefore
// stay in place while the window uses them.
struct Row {
  std::string name;
  const char* note = "";
  char code[9] = "";
  char letter = ' ';
  int32_t size = 0;
  int64_t wide = 0;
  uint16_t count = 0;
  int16_t signedCount = 0;
  uint32_t flag = 0;
  int32_t changed = 0;
  uint32_t uptime = 0;
  int32_t age = 0;
};

// Whether a column kind takes a member (the call compiles).
template <auto M> concept NumberTakes = requires(ListColumns<Row> c) { c.Number(M, "N", 9); };
// A call that does not compile makes the concept false instead of stopping the build, which lets a
// static_assert state a refusal. This holds only while the builder refuses a type in the
// declaration of its method; an assertion inside the method body would be a hard error.
template <auto M> concept ShortTakes = requires(ListColumns<Row> c) { c.Short(M, "N", 3); };
template <auto M> concept TextTakes = requires(ListColumns<Row> c) { c.Text(M, "T", 8); };
template <auto M> concept HotTextTakes = requires(ListColumns<Row> c) { c.HotText(M, "T", 8); };
template <auto M> concept FlagTakes = requires(ListColumns<Row> c) { c.Flag(M, "F"); };
template <auto M> concept DurationTakes = requires(ListColumns<Row> c) { c.Duration(M, "D"); };
template <auto M> concept KeyTakes = requires(ListColumns<Row> c) { c.Key(M); };

// The engine reads 32 bits for a number, 16 for a short number or key, and
// a zero-terminated text for a text column: other widths are refused.
static_assert(NumberTakes<&Row::size>);
static_assert(!NumberTakes<&Row::wide>);
static_assert(!NumberTakes<&Row::count>);
// Signedness counts as well as width: uptime has 32 bits like size but is unsigned.
static_assert(!NumberTakes<&Row::uptime>);
static_assert(ShortTakes<&Row::count>);
static_assert(!ShortTakes<&Row::signedCount>);
static_assert(!ShortTakes<&Row::size>);
static_assert(TextTakes<&Row::name> && TextTakes<&Row::note> && TextTakes<&Row::code>);
static_assert(!TextTakes<&Row::size> && !TextTakes<&Row::letter>);
static_assert(HotTextTakes<&Row::code> && !HotTextTakes<&Row::size>);
static_assert(FlagTakes<&Row::flag> && !FlagTakes<&Row::size>);
static_assert(DurationTakes<&Row::uptime> && !DurationTakes<&Row::changed>);
static_assert(KeyTakes<&Row::count> && !KeyTakes<&Row::size>);

// A modifier such as Gap or AutoWidth applies to the column declared just before it, so its place
// in the chain matters. The expected tables in the tests below follow this order and must change
// with it.
ListColumns<Row> EveryKind() {
  ListColumns<Row> c;
  c.Text(&Row::name, "Name", 6)
      .Text(&Row::note, "Note", 0).Gap(1).AutoWidth()
      .HotText(&Row::code, "Code", 8).Gap(1)
      .Char(&Row::letter, "L").Gap(1)
      .Number(&Row::size, "Size", 9).Gap(1).Groups()
      .Short(&Row::count, "Cnt", 3).Gap(1).FixedEnd()
      .Flag(&Row::flag, "F").Gap(1)
      .DateTime(&Row::changed, "Changed").Gap(1)
      .Duration(&Row::uptime, "Up").Gap(1)
      .Days(&Row::age, "Age", 4).Gap(1)
      .Hidden(&Row::wide);
  return c;
}

TEST(ListColumns, ColumnsCarryTheTypesAndModifiersTheyWereDeclaredWith) {
  ListWindow* w = ListWindowCreate();
  // The builder is a temporary that is gone after this statement, while the window's columns are
  // still read below.
  EveryKind().AddTo(w);
  struct Expect {
    uint16_t type, width, digits, gap;
    const char* title;
  };
  const Expect expected[] = {
      {LC_TEXT, 6, 0, 0, "Name"},        {LC_TEXT | LC_AUTOWIDTH, 0, 0, 1, "Note"},
      {LC_HOTTEXT, 8, 0, 1, "Code"},     {LC_CHAR, 0, 0, 1, "L"},
      {LC_NUMBER | LC_GROUPS, 0, 9, 1, "Size"}, {LC_SHORT | LC_FIXED_END, 0, 3, 1, "Cnt"},
      {LC_FLAG, 0, 0, 1, "F"},           {LC_DATETIME, 0, 0, 1, "Changed"},
      {LC_DURATION, 0, 0, 1, "Up"},      {LC_DAYS, 0, 4, 1, "Age"},
      {LC_HIDDEN, 0, 0, 0, ""},          {LC_HIDDEN, 0, 0, 0, ""},  // the row reference
  };
  // Stops the test on a mismatch, since the loop would otherwise index past the window's columns.
  // AddTo appends one column of its own to the eleven declared, hence twelve.
  ASSERT_EQ(w->columnCount, static_cast<int16_t>(std::size(expected)));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const ListColumn& c = *w->columns[i];
    EXPECT_EQ(c.type, expected[i].type) << i;
    EXPECT_EQ(c.width, expected[i].width) << i;
    EXPECT_EQ(c.digits, expected[i].digits) << i;
    EXPECT_EQ(c.gap, expected[i].gap) << i;
    EXPECT_EQ(c.title, expected[i].title) << i;
  }
  ListWindowDestroy(w);
}

TEST(ListColumns, EntriesShowEveryMemberOfTheirRowAndLeadBackToIt) {
  ListColumns<Row> cols = EveryKind();
  // Sized up front: entries point into this vector, and growing it after a push could move the
  // rows and leave them dangling.
  std::vector<Row> rows(2);
  rows[0].name = "ALPHA-LONG";
  rows[0].note = "first";
  std::strcpy(rows[0].code, "~D~ata");
  rows[0].letter = 'Q';
  rows[0].size = 1234567;
  // The short column takes an unsigned member but shows it as signed, so 0xFFFF appears as -1 in
  // the expected row.
  rows[0].count = 0xFFFF;
  rows[0].flag = 1;
  rows[0].uptime = 3 * 3600 + 25 * 60 + 7;
  // Ages are held in seconds and shown as days, here 12. The changed member stays 0, which the
  // date-time column shows as dashes.
  rows[0].age = 86400 * 12;
  rows[1].name = "B";
  rows[1].note = "second note";
  ListWindow* w = ListWindowCreate();
  w->flagChar = '*';
  cols.AddTo(w);
  ListWindowAllocate(w);
  for (const Row& r : rows) ASSERT_TRUE(cols.Push(w, r));
  // Comes after the pushes, when the longest note is known: "second note" makes that column 11
  // wide.
  ListWindowBuildHeader(w);
  // The note column grew to its longest text; hot-key marks stay in the
  // row (the drawing shows them as colour).
  EXPECT_EQ(TrimRight(ListWindowFormatRow(w, 0, 200)),
            "ALPHA- first       ~D~ata   Q    1.234.567  -1 * --.--.-- --:--:--  3.25.07   12");
  EXPECT_EQ(ListWindowFormatRow(w, 1, 200).substr(0, 20), "B      second note  ");
  EXPECT_EQ(cols.RowAt(w, 0), &rows[0]);
  EXPECT_EQ(cols.RowAt(w, 1), &rows[1]);
  // An index outside the entries gives null, at either end.
  EXPECT_EQ(cols.RowAt(w, 2), nullptr);
  EXPECT_EQ(cols.RowAt(w, -1), nullptr);
  // Members are referenced, not copied: a change shows at the next drawing.
  rows[1].size = 42;
  EXPECT_NE(ListWindowFormatRow(w, 1, 200).find("       42 "), std::string::npos);
  ListWindowDestroy(w);
}

TEST(ListColumns, PushReportsARefusedEntryAndARefillReusesTheRecords) {
  ListColumns<Row> cols;
  cols.Text(&Row::name, "Name", 8).Number(&Row::size, "Size", 4);
  std::vector<Row> rows(3);
  ListWindow* w = ListWindowCreate();
  // Set before ListWindowAllocate, so that the third push finds the window full. The refused row
  // leaves the entry count at 2 and sets the truncated mark.
  w->capacity = 2;
  cols.AddTo(w);
  ListWindowAllocate(w);
  EXPECT_TRUE(cols.Push(w, rows[0]));
  EXPECT_TRUE(cols.Push(w, rows[1]));
  EXPECT_FALSE(cols.Push(w, rows[2]));
  EXPECT_EQ(w->entryCount, 2);
  EXPECT_TRUE(w->truncated);
  size_t used = w->arena.used;
  // Starts a refill from the first entry. The next push takes over the existing record, so the
  // arena does not grow, and the entry count drops from 2 to 1 to match the rows pushed since.
  w->fillIndex = 0;
  EXPECT_TRUE(cols.Push(w, rows[2]));
  EXPECT_EQ(w->entryCount, 1);
  EXPECT_EQ(w->arena.used, used);
  EXPECT_EQ(cols.RowAt(w, 0), &rows[2]);
  ListWindowDestroy(w);
}

}  // namespace
