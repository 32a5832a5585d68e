#include "platform/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// "a" (1 byte), "é" (2), "中" (3), "😀" (4).
const std::string kA = "a", kE = "\xC3\xA9", kZh = "\xE4\xB8\xAD", kSmile = "\xF0\x9F\x98\x80";

TEST(Utf8Text, CutFallsBeforeTheCharacterItWouldSplit) {
  static const struct {
    const char* name;
    std::string text;
    size_t limit;
    size_t kept;
  } cases[] = {
      {"empty", "", 5, 0},
      {"limit past the end", kA + kZh, 10, 4},
      {"limit at the end", kA + kZh, 4, 4},
      {"limit zero", kZh, 0, 0},
      {"1-byte characters, any cut", "abcdef", 3, 3},
      {"2-byte after its first byte", kA + kE + kA, 2, 1},
      {"2-byte whole", kA + kE + kA, 3, 3},
      {"3-byte after its first byte", kA + kZh + kA, 2, 1},
      {"3-byte after its second byte", kA + kZh + kA, 3, 1},
      {"3-byte whole", kA + kZh + kA, 4, 4},
      {"4-byte after its first byte", kA + kSmile + kA, 2, 1},
      {"4-byte after its second byte", kA + kSmile + kA, 3, 1},
      {"4-byte after its third byte", kA + kSmile + kA, 4, 1},
      {"4-byte whole", kA + kSmile + kA, 5, 5},
      {"a run of 3-byte characters", kZh + kZh + kZh, 8, 6},
      {"a run of 4-byte characters", kSmile + kSmile, 7, 4},
      {"the first character cut", kSmile, 3, 0},
      {"mixed widths", kE + kZh + kSmile + kA, 8, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WholeCharacters(c.text, c.limit), c.kept);
  }
}

TEST(Utf8Text, ATextCutByAFullBufferLosesOnlyItsLastPartialCharacter) {
  static const struct {
    const char* name;
    std::string text;  // all of it is what the buffer held
    size_t kept;
  } cases[] = {
      {"ends whole", kA + kZh, 4},
      {"ends in a 2-byte", kA + kE.substr(0, 1), 1},
      {"ends in a 3-byte, two of three", kA + kZh.substr(0, 2), 1},
      {"ends in a 4-byte, three of four", kZh + kSmile.substr(0, 3), 3},
      {"ends in a 4-byte, one of four", kSmile + kSmile.substr(0, 1), 4},
      // Bytes that are no UTF-8 are characters of their own: nothing goes.
      {"a stray continuation byte", "ab\x80", 3},
      {"four continuation bytes", "a\x80\x80\x80\x80", 5},
      {"a lead byte with too many continuations", "a\xC3\xA9\xA9", 4},
      {"a byte that starts nothing (C0)", "a\xC0", 2},
      {"a byte that starts nothing (FF)", "a\xFF", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WholeCharacters(c.text, c.text.size()), c.kept);
  }
}

}  // namespace
}  // namespace platform
