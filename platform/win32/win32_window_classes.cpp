/*
 * Registers the four window classes through one helper that throws when Windows refuses. It has to
 * run before the first window of these classes is created.
 */
#include "platform/win32/win32_window_classes.h"

#include <string>

#include "platform/forms.h"
#include "platform/win32/win32_error_text.h"
#include "platform/win32/win32_window.h"

namespace platform::win32 {

namespace {

// Registers one of the run time's window classes; without it no window of
// the program can be made.
void RegisterWindowClass(HINSTANCE instance, const char* name, WNDPROC proc, UINT style) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  // Windows takes a system colour here as its index plus one, so that colour 0 differs from no
  // brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = name;
  if (!::RegisterClassExA(&wc)) {
    // Read at once, before building the message can change it.
    const DWORD error = ::GetLastError();
    // A class that is already there counts as registered, so a repeated call passes.
    if (error != ERROR_CLASS_ALREADY_EXISTS)
      throw RuntimeError(std::string("cannot register the window class ") + name + " (" +
                         ErrorText(error) + ")");
  }
}

}  // namespace

void RegisterWindowClasses(HINSTANCE instance) {
  // Only forms ask for double-click messages.
  RegisterWindowClass(instance, kFormClass, &WindowObject::WindowProc, CS_DBLCLKS);
  RegisterWindowClass(instance, kFrameClass, &WindowObject::WindowProc, 0);
  RegisterWindowClass(instance, kPictureClass, &WindowObject::WindowProc, 0);
  // The owner window has no object behind it, so the system's procedure answers it directly.
  RegisterWindowClass(instance, kOwnerClass, &::DefWindowProcA, 0);
}

}  // namespace platform::win32
