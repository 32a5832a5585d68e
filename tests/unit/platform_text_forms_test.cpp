#include "platform/text_forms.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(TextForms, HexDecAndBlank) {
  static const struct {
    int32_t value;
    const char* hex;
    const char* dec;
    const char* blank;
  } cases[] = {
      {0, "0", "0", " 0"},
      {8, "8", "8", " 8"},
      {12, "C", "12", " 12"},
      {16, "10", "16", " 16"},
      {0x1A2B, "1A2B", "6699", " 6699"},
      {-1, "FFFFFFFF", "-1", "-1"},
      {-16, "FFFFFFF0", "-16", "-16"},
      {INT32_MIN, "80000000", "-2147483648", "-2147483648"},
      {INT32_MAX, "7FFFFFFF", "2147483647", " 2147483647"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Hex(c.value), c.hex);
    EXPECT_EQ(Dec(c.value), c.dec);
    EXPECT_EQ(DecBlank(c.value), c.blank);
  }
}

TEST(TextForms, NamePartIsWhatFollowsTheLastSeparator) {
  EXPECT_EQ(NamePart("C:\\Tools\\MSINFO32.EXE"), "MSINFO32.EXE");
  EXPECT_EQ(NamePart("D:x.exe"), "x.exe");
  EXPECT_EQ(NamePart("a/b\\c"), "c");
  EXPECT_EQ(NamePart("plain"), "plain");
  EXPECT_EQ(NamePart("C:\\dir\\"), "");
}

TEST(TextForms, FormatGeneralTurnsHexNumbersIntoDecimal) {
  static const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"&h0000000A", "10"}, {"&H10", "16"},         {"&hFFFFFFFF", "-1"},
      {"&h", "&h"},         {"&hXYZ", "&hXYZ"},     {"&h123456789", "&h123456789"},
      {"", ""},             {"C:\\x", "C:\\x"},     {"12", "12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(FormatGeneral(c.in), c.out);
  }
}

}  // namespace
}  // namespace platform
