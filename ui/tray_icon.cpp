#include "ui/tray_icon.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstring>

namespace ui {

void FillTrayIcon(platform::NotifyIconData& record, int32_t hwnd, int32_t hIcon,
                  const std::string& title) {
  record.cbSize = static_cast<int32_t>(sizeof(platform::NotifyIconData));
  record.hWnd = hwnd;
  record.uID = kTrayIconId;
  record.uFlags = kNifMessageIconTip;
  record.uCallbackMessage = kTrayCallbackMessage;
  record.hIcon = hIcon;
  // The shell reads the tip up to the NUL; the blanks behind it fill the
  // fixed field. A title too long for the field keeps room for its NUL.
  std::memset(record.szTip, ' ', sizeof record.szTip);
  size_t length = std::min(title.size(), sizeof record.szTip - 1);
  std::memcpy(record.szTip, title.data(), length);
  record.szTip[length] = '\0';
}

int32_t DecodeTrayMessage(float x, float twipsPerPixel) {
  float quotient = x / twipsPerPixel;
  if (!std::isfinite(quotient)) return 0;
  // Round half to even whatever rounding mode the process was left in.
  int savedMode = std::fegetround();
  std::fesetround(FE_TONEAREST);
  float rounded = std::nearbyint(quotient);
  std::fesetround(savedMode);
  if (rounded < -2147483648.0f || rounded >= 2147483648.0f) return 0;
  return static_cast<int32_t>(rounded);
}

}  // namespace ui
