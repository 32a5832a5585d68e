// A form's mouse moves: the pointer's, or the shell's notification from a
// tray icon, which comes on the same message.
#include "platform/win32/win32_form.h"

#include <windowsx.h>

namespace platform::win32 {

void Win32Form::OnMouseMove(WPARAM wParam, LPARAM lParam) {
  const ScreenMetrics& m = metrics_;
  if (FromTheShell(lParam)) {
    // A tray icon's notification: wParam is the icon's identifier, lParam
    // the mouse message that happened on the icon.
    events_.Form_TrayMouseMove(static_cast<int>(wParam),
                               static_cast<float>(LOWORD(lParam)) * m.TwipsPerPixelX());
    return;
  }
  events_.Form_MouseMove(MouseButtons(wParam), MouseShift(wParam),
                         static_cast<float>(GET_X_LPARAM(lParam)) * m.TwipsPerPixelX(),
                         static_cast<float>(GET_Y_LPARAM(lParam)) * m.TwipsPerPixelY());
}

bool Win32Form::FromTheShell(LPARAM lParam) const {
  // A tray icon's callback carries a mouse message (0x200 to 0x20E) where a
  // real movement carries the point. A movement of the pointer is made at
  // the pointer: the message's pointer position is its point. The shell's
  // notification is posted or sent while the pointer is on the icon, in the
  // taskbar, never at the client point that its message number spells.
  constexpr WORD kLastMouseMessage = 0x20E;  // WM_MOUSEHWHEEL
  if (HIWORD(lParam) != 0 || LOWORD(lParam) < WM_MOUSEFIRST || LOWORD(lParam) > kLastMouseMessage)
    return false;
  // Sent from another thread (the shell sends or notifies): never the
  // pointer, whose movements are posted to this thread's own queue.
  if (::InSendMessage()) return true;
  const DWORD at = ::GetMessagePos();
  POINT pointer{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
  ::ScreenToClient(hwnd_, &pointer);
  return pointer.x != GET_X_LPARAM(lParam) || pointer.y != GET_Y_LPARAM(lParam);
}

}  // namespace platform::win32
