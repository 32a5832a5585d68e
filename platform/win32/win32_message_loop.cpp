// The run time's forms and their messages: the list of forms, the message
// loop with its key preview and shortcut keys, and its end when the last
// form is unloaded.
#include "platform/win32/win32_runtime.h"

#include <algorithm>

#include "platform/win32/win32_form.h"

namespace platform::win32 {

void Win32Runtime::Register(Win32Form* form) { forms_.push_back(form); }

void Win32Runtime::Unregister(Win32Form* form) {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
}

bool Win32Runtime::AnyFormLoaded() const {
  return std::any_of(forms_.begin(), forms_.end(), [](Win32Form* f) { return f->IsLoaded(); });
}

void Win32Runtime::FormUnloaded() {
  // The program ends when its last form is unloaded: the event loop stops
  // there, with no window left that could take an event.
  if (!AnyFormLoaded()) ::PostQuitMessage(0);
}

Win32Form* Win32Runtime::FormOf(HWND hwnd) const {
  if (!hwnd) return nullptr;
  HWND root = ::GetAncestor(hwnd, GA_ROOT);
  for (Win32Form* form : forms_) {
    if (form->Window() && form->Window() == root) return form;
  }
  return nullptr;
}

bool Win32Runtime::PreTranslate(MSG& msg) {
  Win32Form* form = FormOf(msg.hwnd);
  if (!form) return false;
  if (form->KeyPreview()) {
    if (msg.message == WM_CHAR && form->PreviewChar(msg)) return true;
    if (msg.message == WM_KEYDOWN && form->PreviewWantsKey(msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
      return true;
    }
  }
  // Shortcut keys first, so Del or Ctrl+X in a text box runs the menu
  // command and never reaches the box.
  if (form->Accelerators() && ::TranslateAcceleratorA(form->Window(), form->Accelerators(), &msg))
    return true;
  return ::IsDialogMessageA(form->Window(), &msg) != FALSE;
}

int Win32Runtime::Run() {
  if (!AnyFormLoaded()) return 0;
  MSG msg;
  while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (PreTranslate(msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  return exitCode_ != 0 ? exitCode_ : static_cast<int>(msg.wParam);
}

}  // namespace platform::win32
