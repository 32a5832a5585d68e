// The tray icon's record and the decoding of its notifications, which reach
// the main window as mouse moves whose X is the mouse message's number.
#pragma once

#include <cstdint>
#include <string>

#include "platform/windows_api.h"

namespace ui {

inline constexpr int32_t kTrayIconId = 1;
inline constexpr int32_t kNifMessageIconTip =
    platform::kNifMessage | platform::kNifIcon | platform::kNifTip;
static_assert(kNifMessageIconTip == 7);
inline constexpr int32_t kWmMouseMove = 0x200;
inline constexpr int32_t kWmLButtonDblClk = 515;
inline constexpr int32_t kWmRButtonDown = 516;
// The shell sends the icon's notifications as mouse moves over the main window.
inline constexpr int32_t kTrayCallbackMessage = kWmMouseMove;

// Fills the record for the main window `hwnd` and its icon: the tip is the
// title, one NUL, then blanks to the end of the 64-byte field.
void FillTrayIcon(platform::NotifyIconData& record, int32_t hwnd, int32_t hIcon,
                  const std::string& title);

// M, the mouse message of a notification: X in twips over twips per pixel,
// rounded to the nearest integer with a half going to the even neighbour.
// A quotient that is no 32-bit number gives 0.
int32_t DecodeTrayMessage(float x, float twipsPerPixel);

// True for the notifications that bring the main window back.
inline bool IsTrayRestore(int32_t message) {
  return message == kWmLButtonDblClk || message == kWmRButtonDown;
}

}  // namespace ui
