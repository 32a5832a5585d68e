// What the run time gives besides its windows: the bell, the wait
// cursor, and the trace to a debugger.
#include "platform/win32/win32_runtime.h"
#include "platform/win32/win32_trace.h"

namespace platform::win32 {

void Win32Runtime::Beep() {
  // MessageBeep rings under Wine too (the X bell); Beep() rings nothing there.
  ::MessageBeep(MB_OK);
}

void Win32Runtime::ShowWaitCursor(bool on) {
  // The pointer over another program's window is that program's to shape.
  POINT at;
  if (!::GetCursorPos(&at)) return;
  HWND under = ::WindowFromPoint(at);
  if (!under || ::GetWindowThreadProcessId(under, nullptr) != ::GetCurrentThreadId()) return;
  if (on) {
    ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
    return;
  }
  // What the window shows at that point (an I-beam over a text box), asked
  // as Windows asks it when the pointer moves.
  const LRESULT hit =
      ::SendMessageA(under, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
  ::SendMessageA(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under),
                 MAKELPARAM(static_cast<WORD>(hit), WM_MOUSEMOVE));
}

void Win32Runtime::Trace(const char* where, const char* what) noexcept { win32::Trace(where, what); }

}  // namespace platform::win32
