/*
 * Carries messages from Windows to the window objects. A window of the run time's own keeps its
 * object in its user data, a subclassed control in the subclass's reference data; both paths meet
 * in Dispatch, which calls OnMessage. The subclassed flag then tells Default which procedure comes
 * next.
 */
#include "platform/win32/win32_window.h"

#include <commctrl.h>

#include "platform/win32/win32_trace.h"

namespace platform::win32 {

LRESULT Message::Default(WPARAM changed) const {
  return subclassed ? ::DefSubclassProc(hwnd, id, changed, lParam)
                    : ::DefWindowProcA(hwnd, id, changed, lParam);
}

LRESULT WindowObject::Dispatch(WindowObject* object, const Message& message) {
  // Some messages, such as WM_GETMINMAXINFO, arrive before WM_NCCREATE has stored the object.
  if (!object) return message.Default();
  try {
    return object->OnMessage(message);
  } catch (...) {
    // An event that failed ends here; the message counts as answered.
    Trace("an event ended with an exception", "the message counts as answered");
    return 0;
  }
}

LRESULT CALLBACK WindowObject::WindowProc(HWND hwnd, UINT id, WPARAM wParam, LPARAM lParam) {
  if (id == WM_NCCREATE) {
    auto* object = static_cast<WindowObject*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
    // Attached runs before the object receives WM_NCCREATE itself through Dispatch below.
    if (object) object->Attached(hwnd);
  }
  auto* object = reinterpret_cast<WindowObject*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  const LRESULT result = Dispatch(object, {hwnd, id, wParam, lParam, false});
  if (id == WM_NCDESTROY && object) {
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    // Last use of the object: the window's pointer is already cleared, so Detached may let the
    // object go.
    object->Detached();
  }
  return result;
}

bool WindowObject::Subclass(HWND hwnd, WindowObject& object) {
  // The id is always 0, so subclassing the same window again replaces the object instead of adding
  // a second one.
  return ::SetWindowSubclass(hwnd, &SubclassProc, 0, reinterpret_cast<DWORD_PTR>(&object)) != FALSE;
}

void WindowObject::Forget(HWND hwnd) {
  ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
}

LRESULT CALLBACK WindowObject::SubclassProc(HWND hwnd, UINT id, WPARAM wParam, LPARAM lParam,
                                            UINT_PTR subclassId, DWORD_PTR object) {
  // A subclassed control's object gets Detached but not this message through OnMessage; the
  // subclass must come off before the window is gone.
  if (id == WM_NCDESTROY) {
    ::RemoveWindowSubclass(hwnd, &SubclassProc, subclassId);
    auto* watched = reinterpret_cast<WindowObject*>(object);
    const LRESULT result = ::DefSubclassProc(hwnd, id, wParam, lParam);
    if (watched) watched->Detached();
    return result;
  }
  return Dispatch(reinterpret_cast<WindowObject*>(object), {hwnd, id, wParam, lParam, true});
}

int MouseButtons(WPARAM keys) {
  int button = 0;
  if (keys & MK_LBUTTON) button |= 1;
  if (keys & MK_RBUTTON) button |= 2;
  if (keys & MK_MBUTTON) button |= 4;
  return button;
}

int MouseShift(WPARAM keys) {
  int shift = 0;
  if (keys & MK_SHIFT) shift |= 1;
  if (keys & MK_CONTROL) shift |= 2;
  // A mouse message's wParam has no flag for Alt, so the key state is asked; negative means held
  // down.
  if (::GetKeyState(VK_MENU) < 0) shift |= 4;
  return shift;
}

}  // namespace platform::win32
