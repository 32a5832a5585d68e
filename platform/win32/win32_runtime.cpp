#include "platform/win32/win32_runtime.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/font_face.h"
#include "platform/win32/win32_dpi.h"
#include "platform/win32/win32_error_text.h"
#include "platform/win32/win32_form.h"

namespace platform::win32 {

namespace {

ScreenMetrics ReadScreenMetrics() {
  ScreenMetrics metrics;
  if (WindowDC screen(nullptr); screen) {
    metrics.dpiX = ::GetDeviceCaps(screen.get(), LOGPIXELSX);
    metrics.dpiY = ::GetDeviceCaps(screen.get(), LOGPIXELSY);
  }
  if (metrics.dpiX <= 0) metrics.dpiX = 96;
  if (metrics.dpiY <= 0) metrics.dpiY = 96;
  return metrics;
}

// Registers one of the run time's window classes; without it no window of
// the program can be made.
void RegisterWindowClass(HINSTANCE instance, const char* name, WNDPROC proc, UINT style) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = name;
  if (!::RegisterClassExA(&wc)) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_CLASS_ALREADY_EXISTS)
      throw RuntimeError(std::string("cannot register the window class ") + name + " (" +
                         ErrorText(error) + ")");
  }
}

// The face the forms are drawn in: the preferred one where the system
// draws it under its own name. A system without it maps the request to
// another face, which a DC names (GetTextFace).
const char* DefaultFace(int dpiY) {
  char drawn[LF_FACESIZE] = {};
  if (UniqueFont font(CreateFontForDpi(Win32Runtime::kDefaultFontFace,
                                       Win32Runtime::kDefaultFontPoints, false, dpiY));
      font) {
    if (UniqueDC dc(::CreateCompatibleDC(nullptr)); dc) {
      const HGDIOBJ old = ::SelectObject(dc.get(), font.get());
      if (old && ::GetTextFaceA(dc.get(), sizeof drawn, drawn) <= 0) drawn[0] = '\0';
      if (old) ::SelectObject(dc.get(), old);
    }
  }
  return FaceToUse(Win32Runtime::kDefaultFontFace, drawn, Win32Runtime::kFallbackFontFace);
}

}  // namespace

Win32Runtime::Win32Runtime(HINSTANCE instance, AppInfo app)
    : instance_(instance), app_(std::move(app)), metrics_(ReadScreenMetrics()) {
  // The manifest asks for common controls 6; they must be loaded before the
  // first control is made.
  INITCOMMONCONTROLSEX icc{};
  icc.dwSize = sizeof(icc);
  icc.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES;
  ::InitCommonControlsEx(&icc);

  defaultFace_ = DefaultFace(metrics_.dpiY);
  defaultFont_.reset(CreateDefaultFont(metrics_.dpiY));

  RegisterWindowClass(instance_, kFormClass, &WindowObject::WindowProc, CS_DBLCLKS);
  RegisterWindowClass(instance_, kFrameClass, &WindowObject::WindowProc, 0);
  RegisterWindowClass(instance_, kPictureClass, &WindowObject::WindowProc, 0);
  RegisterWindowClass(instance_, kOwnerClass, &::DefWindowProcA, 0);
  taskbarCreated_ = ::RegisterWindowMessageA("TaskbarCreated");
}

HFONT Win32Runtime::CreateDefaultFont(int dpiY) const {
  return CreateFontForDpi(defaultFace_, kDefaultFontPoints, false, dpiY);
}

HFONT Win32Runtime::DefaultFont() const {
  return defaultFont_ ? defaultFont_.get() : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

Win32Runtime::~Win32Runtime() {
  if (owner_) ::DestroyWindow(owner_);
}

std::unique_ptr<Form> Win32Runtime::CreateForm(const FormDecl& decl, FormEvents& events) {
  return std::make_unique<Win32Form>(*this, decl, events);
}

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
        ::OutputDebugStringA("Vantorix: a message box left some windows enabled");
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
  // box closes, the system activates its owner as part of closing it. A box
  // with no owner hands the activation to whichever window comes next, and
  // under Wine without a window manager the keyboard then reached no window
  // at all although ours was reported in front (keys typed after the box
  // were lost): the first fix looked again 300 ms later and took the
  // foreground back, from another program too if the user had moved there.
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

void Win32Runtime::Beep() {
  // MessageBeep rings under Wine too (the X bell); Beep() rings nothing there.
  ::MessageBeep(MB_OK);
}

uint32_t Win32Runtime::TickCount() const { return ::GetTickCount(); }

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

void Win32Runtime::End() {
  // Every window goes, as the end promises: one whose unload is still
  // running (the user closed it, and its unload ran the exit sequence) is
  // destroyed here, with no more events.
  for (Win32Form* form : forms_) {
    if (HWND w = form->Window(); w && ::IsWindow(w)) {
      WindowObject::Forget(w);
      ::DestroyWindow(w);
    }
  }
  ::ExitProcess(static_cast<UINT>(exitCode_));
}

void Win32Runtime::Trace(const char* where, const char* what) noexcept {
  // To the debugger (or a debug-output viewer); with none attached it goes
  // nowhere. The line is put together on the stack: no allocation.
  char line[512];
  size_t n = 0;
  for (const char* part : {"Vantorix: ", where ? where : "", ": ", what ? what : "", "\n"}) {
    for (; *part && n + 1 < sizeof(line); ++part) line[n++] = *part;
  }
  line[n] = '\0';
  ::OutputDebugStringA(line);
}

HWND Win32Runtime::HiddenOwner() {
  // Made once: should it fail, the forms it would own are made unowned
  // (each then has a taskbar button) instead of asking again for every one.
  if (!owner_ && !ownerTried_) {
    ownerTried_ = true;
    owner_ = ::CreateWindowExA(0, kOwnerClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                               instance_, nullptr);
  }
  return owner_;
}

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
