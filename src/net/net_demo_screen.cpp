/*
 * Configures a list screen over generated rows: set-up fills in the look, the columns and the
 * callbacks, which the frame then uses to read rows, identify them and handle keys. Rows depend on
 * their index alone, so repeated measurements see the same data.
 */
#include "net/net_demo_screen.h"

#include "core/runtime/keys.h"

namespace {

// 946,080,000 seconds; the i * 37 added for 16,000 rows still fits int32_t.
constexpr int32_t SECONDS_1970_TO_2000 = 86400 * 365 * 30;

NetKey DemoKey(DemoScreen& s, int key, const DemoRow*) {
  if (key != KEY_TAB) return NetKey::Ignored;
  ListWindowNextMarked(s.window, s.window->cursor, 1);
  return NetKey::Done;
}

}  // namespace

std::vector<DemoRow> DemoRows(int count) {
  std::vector<DemoRow> rows;
  rows.reserve(static_cast<size_t>(count));
  // Row 0 has a changed time of 0. Row 123 is "USER123" with size 123000, count 23, flag 1 and
  // uptime 7380.
  for (int i = 0; i < count; ++i)
    rows.push_back({"USER" + std::to_string(i), i * 1000, static_cast<uint16_t>(i % 100),
                    static_cast<uint32_t>(i % 2), i == 0 ? 0 : SECONDS_1970_TO_2000 + i * 37,
                    static_cast<uint32_t>(i * 60)});
  return rows;
}

void DemoScreenSetUp(DemoScreen& s, const std::vector<DemoRow>* source) {
  s.look.title = "Demo";
  s.look.keys = {{"~TAB~ Next Marked", KEY_TAB}, {"~F5~ Refresh", KEY_F5}};
  s.look.options = LW_HBAR | LW_VBAR | LW_MARKABLE;
  s.look.positionLabel.clear();  // the measured keys redraw list rows only
  s.columns.Text(&DemoRow::name, "UserId", 12)
      .Number(&DemoRow::size, "Size", 9).Gap(1).Groups()
      .Short(&DemoRow::count, "Cnt", 3).Gap(1)
      .Flag(&DemoRow::flag, "F").Gap(1)
      .DateTime(&DemoRow::changed, "Changed").Gap(1)
      .Duration(&DemoRow::uptime, "Up").Gap(1);
  s.build = [source](std::vector<DemoRow>& rows) -> APIRET {
    rows = *source;
    return 0;
  };
  s.keyOf = [](const DemoRow& r) { return r.name; };
  s.onKey = DemoKey;
}
