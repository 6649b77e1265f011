// Texts of the domain between the terminal and the domain: what is
// refused on the way in and how the rest is shown.
#include <gtest/gtest.h>

#include "platform/lan/lan_util.h"

TEST(NetText, ControlsAreFoundAndShownAsStandIns) {
  struct Case {
    const char* text;
    bool hidden;       // NetHasHiddenControls
    bool clean;        // NetCleanUtf8
    const char* shown; // NetDisplayText
  } cases[] = {
      {"Plain text", false, true, "Plain text"},
      {"Caf\xC3\xA9", false, true, "Caf\xC3\xA9"},                        // UTF-8 e acute
      {"Caf\x82", false, false, "Caf\xC3\xA9"},                           // CP437 e acute
      {"a\xC2\x85" "b", true, false, "a\xEF\xBF\xBD" "b"},               // U+0085
      {"a\xC2\x9B" "2J", true, false, "a\xEF\xBF\xBD" "2J"},             // U+009B
      {"x\xE2\x80\xAE" "cod.exe", true, false, "x\xEF\xBF\xBD" "cod.exe"}, // right-to-left override
      {"\xE2\x81\xA6" "y", true, false, "\xEF\xBF\xBD" "y"},              // left-to-right isolate
      {"e\x1B[2J", false, false, "e\xEF\xBF\xBD[2J"},                     // ESC
      {"t\x7F", false, false, "t\xEF\xBF\xBD"},
      {"\x9B", false, false, "\xC2\xA2"},                                 // a lone byte is CP437 (cent)
      {"line\nnext\tcol", false, false, "line\nnext\tcol"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NetHasHiddenControls(c.text), c.hidden) << c.text;
    EXPECT_EQ(NetCleanUtf8(c.text), c.clean) << c.text;
    EXPECT_EQ(NetDisplayText(c.text), c.shown) << c.text;
  }
}
