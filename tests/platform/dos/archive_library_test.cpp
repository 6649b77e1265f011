// The text of archive member names as the program shows it.
#include <gtest/gtest.h>

#include "platform/dos/archive_library.h"

TEST(DosTextFromUtf8, CodePageCharactersStayOthersBecomeQuestionMarks) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain/name.txt", "plain/name.txt"},
      {"Gr\xC3\xBC\xC3\x9F" "e", "Gr\x81\xE1" "e"},        // u umlaut, sharp s
      {"\xE2\x82\xAC.txt", "?.txt"},                      // euro sign: not in the code page
      {"a\x1B[2Jb\x7F", "a?[2Jb?"},                      // control characters
      {"bad\xC3", "bad?"},                               // cut sequence
      {"\xFF\xFEx", "??x"},                              // invalid bytes
      {"\xE6\x97\xA5\xE6\x9C\xAC", "??"},                // other scripts
  };
  for (const Case& c : cases) EXPECT_EQ(DosTextFromUtf8(c.in), c.out) << c.in;
}
