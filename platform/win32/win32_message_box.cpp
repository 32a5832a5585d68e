// The run time's message box: owned by the window that was active, with
// the program's other windows disabled while it waits, and the keyboard
// given back where it was when it closes.
#include "platform/win32/win32_runtime.h"
#include "platform/win32/win32_trace.h"

#include <vector>

namespace platform::win32 {

namespace {

// The program's other visible top-level windows, disabled while a box is
// open and enabled again when it has gone, as a task-modal box with no
// owner does it: nothing but paints reaches them meanwhile.
class OtherWindowsDisabled {
 public:
  explicit OtherWindowsDisabled(HWND owner) : owner_(owner) {
    ::EnumThreadWindows(::GetCurrentThreadId(), &Disable, reinterpret_cast<LPARAM>(this));
  }
  ~OtherWindowsDisabled() {
    for (HWND w : disabled_)
      if (::IsWindow(w)) ::EnableWindow(w, TRUE);
  }
  OtherWindowsDisabled(const OtherWindowsDisabled&) = delete;
  OtherWindowsDisabled& operator=(const OtherWindowsDisabled&) = delete;

 private:
  static BOOL CALLBACK Disable(HWND w, LPARAM self) {
    auto* me = reinterpret_cast<OtherWindowsDisabled*>(self);
    // Hidden ones (the hidden owner, the input method's) take no input.
    if (w != me->owner_ && ::IsWindowVisible(w) && ::IsWindowEnabled(w)) {
      // The list grows before the window is disabled, so that nothing is
      // left disabled if the list cannot grow.
      try {
        me->disabled_.push_back(w);
      } catch (...) {
        // Out of memory: the windows not yet disabled stay usable.
        Trace("a message box left some windows enabled", "out of memory");
        return FALSE;
      }
      ::EnableWindow(w, FALSE);
    }
    return TRUE;
  }

  HWND owner_;
  std::vector<HWND> disabled_;
};

}  // namespace

int32_t Win32Runtime::MsgBox(const std::string& text, int32_t style) {
  // The box is owned by the window that was active, and the program's other
  // windows are disabled while it waits (they still paint). When an owned
  // box closes, the system activates its owner as part of closing it, so
  // the keyboard comes back with no wait and no taking of the foreground. A
  // box with no owner hands the activation to whichever window comes next,
  // and under Wine without a window manager the keyboard then reaches no
  // window at all although ours is reported in front (keys typed after the
  // box are lost).
  const KeyboardPlace before{::GetActiveWindow(), ::GetFocus()};
  int answer = 0;
  {
    OtherWindowsDisabled others(before.active);
    answer = ::MessageBoxA(before.active, text.c_str(), app_.title.c_str(),
                           static_cast<UINT>(style) | MB_TASKMODAL);
  }
  // The control that had the keyboard gets it back, at once and only now:
  // after this the program takes the foreground only when the user acts.
  GiveKeyboardBack(before);
  return answer;
}

bool Win32Runtime::GiveKeyboardBack(const KeyboardPlace& place) {
  HWND active = place.active;
  if (!active || !::IsWindow(active) || !::IsWindowVisible(active) || !::IsWindowEnabled(active))
    return false;
  ::SetForegroundWindow(active);
  ::SetActiveWindow(active);
  HWND focus = place.focus;
  if (focus && ::IsWindow(focus) && ::IsChild(active, focus) && ::IsWindowVisible(focus) &&
      ::IsWindowEnabled(focus)) {
    // The window system hands the keys to the window that gets the focus
    // when the focus moves: moving it off and back makes sure it moves.
    ::SetFocus(nullptr);
    ::SetFocus(focus);
  }
  return true;
}

}  // namespace platform::win32
