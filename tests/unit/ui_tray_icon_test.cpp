// The tray record as the shell receives it, and the decoding of the
// notifications that arrive as mouse moves.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>

#include "ui/tray_icon.h"

namespace {

uint32_t Le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

TEST(TrayIcon, RecordBytes) {
  platform::NotifyIconData record;
  std::memset(static_cast<void*>(&record), 0xCC, sizeof record);  // every byte must be written
  ui::FillTrayIcon(record, 0x00010010, 0x00050001, "Vantorix");
  unsigned char bytes[88];
  static_assert(sizeof record == sizeof bytes);
  std::memcpy(bytes, &record, sizeof bytes);

  EXPECT_EQ(Le32(bytes + 0), 88u);
  EXPECT_EQ(Le32(bytes + 4), 0x00010010u);
  EXPECT_EQ(Le32(bytes + 8), 1u);
  EXPECT_EQ(Le32(bytes + 12), 7u);
  EXPECT_EQ(Le32(bytes + 16), 0x200u);
  EXPECT_EQ(Le32(bytes + 20), 0x00050001u);
  EXPECT_EQ(std::memcmp(bytes + 24, "Vantorix", 8), 0);
  EXPECT_EQ(bytes[32], 0);
  for (int i = 33; i < 88; ++i) EXPECT_EQ(bytes[i], ' ') << "tip byte " << i - 24;
}

TEST(TrayIcon, OverlongTitleKeepsItsNul) {
  platform::NotifyIconData record;
  ui::FillTrayIcon(record, 1, 2, std::string(100, 'a'));
  EXPECT_EQ(record.szTip[62], 'a');
  EXPECT_EQ(record.szTip[63], '\0');
}

TEST(TrayIcon, DecodeTable) {
  struct Case {
    float x;
    float twipsPerPixel;
    int32_t m;
  };
  const Case cases[] = {
      {7725.0f, 15.0f, 515},   // WM_LBUTTONDBLCLK
      {7740.0f, 15.0f, 516},   // WM_RBUTTONDOWN
      {7695.0f, 15.0f, 513},   // WM_LBUTTONDOWN
      {7680.0f, 15.0f, 512},   // the pointer over the icon
      {0.0f, 15.0f, 0},
      {7.5f, 15.0f, 0},        // 0.5: half to even
      {22.5f, 15.0f, 2},       // 1.5
      {37.5f, 15.0f, 2},       // 2.5
      {7732.5f, 15.0f, 516},   // 515.5
      {7747.5f, 15.0f, 516},   // 516.5
      {7733.0f, 15.0f, 516},   // 515.53
      {7732.0f, 15.0f, 515},   // 515.47
      {-22.5f, 15.0f, -2},     // -1.5
      {6180.0f, 12.0f, 515},   // 120 dots per inch
      {3e12f, 15.0f, 0},       // no 32-bit number
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui::DecodeTrayMessage(c.x, c.twipsPerPixel), c.m) << c.x << " / " << c.twipsPerPixel;
  }
  EXPECT_EQ(ui::DecodeTrayMessage(100.0f, 0.0f), 0) << "infinite quotient";
}

TEST(TrayIcon, DecodeRoundsHalfToEvenUnderAnyRoundingMode) {
  const int saved = std::fegetround();
  std::fesetround(FE_UPWARD);
  EXPECT_EQ(ui::DecodeTrayMessage(37.5f, 15.0f), 2);
  EXPECT_EQ(ui::DecodeTrayMessage(7732.5f, 15.0f), 516);
  std::fesetround(FE_DOWNWARD);
  EXPECT_EQ(ui::DecodeTrayMessage(7747.5f, 15.0f), 516);
  EXPECT_EQ(std::fegetround(), FE_DOWNWARD) << "the caller's mode is left as it was";
  std::fesetround(saved);
}

TEST(TrayIcon, OnlyDoubleClickAndRightPressRestore) {
  for (int32_t m = 0x200; m <= 0x209; ++m) {
    EXPECT_EQ(ui::IsTrayRestore(m), m == 515 || m == 516) << m;
  }
}

}  // namespace
