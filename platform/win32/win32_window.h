// The one way a window reaches its C++ object. A window of the run time's
// own classes is made with its object as the creation parameter, which
// the window procedure attaches at WM_NCCREATE; a standard control that
// the run time watches is subclassed with its object as the reference
// data. Both procedures catch every exception once, so none crosses into
// Windows, and hand each message to the object.
#pragma once

#include <windows.h>
#include <windowsx.h>

namespace platform::win32 {

// One message as a window object receives it, with the way on to the
// procedure that would have answered it otherwise.
struct Message {
  HWND hwnd;
  UINT id;
  WPARAM wParam;
  LPARAM lParam;
  bool subclassed;

  LRESULT Default() const { return Default(wParam); }
  // The default answer with another wParam (a key changed by the program).
  LRESULT Default(WPARAM changed) const;
};

class WindowObject {
 public:
  virtual ~WindowObject() = default;
  virtual LRESULT OnMessage(const Message& message) = 0;
  // The window is made (WM_NCCREATE) and is gone (WM_NCDESTROY).
  virtual void Attached(HWND /*hwnd*/) {}
  virtual void Detached() {}

  // The window procedure of the run time's window classes.
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT id, WPARAM wParam, LPARAM lParam);
  // Watches a standard control; `object` answers its messages from now on.
  // False when the system could not subclass the window.
  [[nodiscard]] static bool Subclass(HWND hwnd, WindowObject& object);
  // No more messages reach the object (it is going with the program).
  static void Forget(HWND hwnd);

 private:
  static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT id, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR subclassId, DWORD_PTR object);
  static LRESULT Dispatch(WindowObject* object, const Message& message);
};

// The buttons and keys held during a mouse message, as the mouse events
// give them: button 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt.
int MouseButtons(WPARAM keys);
int MouseShift(WPARAM keys);

}  // namespace platform::win32
