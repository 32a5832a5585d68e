#include "platform/win32/win32_form.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdio>
#include <exception>

#include "platform/win32/win32_handle_cast.h"
#include "platform/win32/win32_guarded.h"
#include "platform/win32/win32_runtime.h"

namespace platform::win32 {

namespace {

Win32Form* FormFromWindow(HWND hwnd) {
  return reinterpret_cast<Win32Form*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

int ButtonState(WPARAM keys) {
  int button = 0;
  if (keys & MK_LBUTTON) button |= 1;
  if (keys & MK_RBUTTON) button |= 2;
  if (keys & MK_MBUTTON) button |= 4;
  return button;
}

}  // namespace

bool Win32Form::TakesFocus(const ControlDecl& decl) {
  switch (decl.kind) {
    case ControlKind::TextBox:
    case ControlKind::ListBox:
    case ControlKind::CommandButton:
    case ControlKind::PictureBox:
      return decl.tabIndex >= 0;
    default:
      return false;
  }
}

int Win32Form::ShiftState(WPARAM keys) {
  int shift = 0;
  if (keys & MK_SHIFT) shift |= 1;
  if (keys & MK_CONTROL) shift |= 2;
  if (::GetKeyState(VK_MENU) < 0) shift |= 4;
  return shift;
}

Win32Form::TwipsPoint Win32Form::PointInTwips(LPARAM lParam) const {
  const ScreenMetrics& m = runtime_.Metrics();
  return {static_cast<float>(GET_X_LPARAM(lParam)) * m.TwipsPerPixelX(),
          static_cast<float>(GET_Y_LPARAM(lParam)) * m.TwipsPerPixelY()};
}

// ---------------------------------------------------------------- making

Win32Form::Win32Form(Win32Runtime& runtime, const FormDecl& decl, FormEvents& events)
    : runtime_(runtime), decl_(decl), events_(events), caption_(decl.caption ? decl.caption : "") {
  for (const ControlDecl& c : decl.controls) {
    Control control;
    control.decl = c;
    controls_.push_back(std::move(control));
  }
  menus_.assign(decl.menus.begin(), decl.menus.end());
  decl_.controls = {};
  decl_.menus = menus_;
  ResetToDeclaration();
  for (Control& c : controls_) {
    if (c.decl.kind == ControlKind::ListBox)
      c.list = std::make_unique<Win32ListBox>(*this, c.decl.id);
  }

  // Tab order: the focusable controls by their place in it.
  std::vector<const Control*> focusable;
  for (const Control& c : controls_) {
    if (TakesFocus(c.decl)) focusable.push_back(&c);
  }
  std::stable_sort(focusable.begin(), focusable.end(), [](const Control* a, const Control* b) {
    return a->decl.tabIndex < b->decl.tabIndex;
  });
  for (const Control* c : focusable) tabOrder_.push_back(c->decl.id);

  accelerators_ = BuildAccelerators(menus_);
  if (decl.icon) {
    HINSTANCE instance = runtime_.Instance();
    bigIcon_.reset(static_cast<HICON>(::LoadImageA(
        instance, MAKEINTRESOURCEA(decl.icon), IMAGE_ICON, ::GetSystemMetrics(SM_CXICON),
        ::GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR)));
    smallIcon_.reset(static_cast<HICON>(::LoadImageA(
        instance, MAKEINTRESOURCEA(decl.icon), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
        ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR)));
  }
  runtime_.Register(this);
}

Win32Form::~Win32Form() {
  runtime_.Unregister(this);
  if (hwnd_) {
    // Going away with the program: no events any more.
    ::SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
    ::DestroyWindow(hwnd_);
    hwnd_ = nullptr;
  }
}

void Win32Form::ResetToDeclaration() {
  caption_ = decl_.caption ? decl_.caption : "";
  for (Control& c : controls_) {
    c.text = c.decl.caption ? c.decl.caption : "";
    c.timerEnabled = (c.decl.flags & kEnabled) != 0;
  }
}

DWORD Win32Form::Style() const {
  DWORD style = WS_CLIPCHILDREN;
  if (!decl_.titleBar) return style | WS_POPUP | WS_DLGFRAME;
  style |= WS_OVERLAPPED | WS_CAPTION;
  if (decl_.controlBox) style |= WS_SYSMENU;
  if (decl_.minButton) style |= WS_MINIMIZEBOX;
  if (decl_.maxButton) style |= WS_MAXIMIZEBOX;
  return style;
}

DWORD Win32Form::ExStyle() const {
  DWORD ex = WS_EX_CONTROLPARENT;
  if (decl_.border == BorderStyle::FixedDialog) ex |= WS_EX_DLGMODALFRAME;
  if (decl_.showInTaskbar) ex |= WS_EX_APPWINDOW;
  return ex;
}

void Win32Form::CreateWindowHidden() {
  const ScreenMetrics& m = runtime_.Metrics();
  menuBar_ = BuildMenuBar(menus_);
  RECT rc{m.PixelsX(decl_.left), m.PixelsY(decl_.top), 0, 0};
  rc.right = rc.left + m.PixelsX(decl_.clientWidth);
  rc.bottom = rc.top + m.PixelsY(decl_.clientHeight);
  DWORD style = Style(), ex = ExStyle();
  ::AdjustWindowRectEx(&rc, style, menuBar_.bar ? TRUE : FALSE, ex);
  // Without a taskbar button the window is owned by the run time's hidden
  // window; an owned window keeps its caption but gets no button.
  HWND owner = decl_.showInTaskbar ? nullptr : runtime_.HiddenOwner();
  HMENU menu = menuBar_.bar.get();
  hwnd_ = ::CreateWindowExA(ex, kFormClass, caption_.c_str(), style, rc.left, rc.top,
                            rc.right - rc.left, rc.bottom - rc.top, owner, menu,
                            runtime_.Instance(), this);
  if (!hwnd_) throw RuntimeError("cannot create the window of " + std::string(decl_.name));
  menuBar_.bar.release();  // the window destroys its menu bar
  if (bigIcon_) ::SendMessageA(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.get()));
  if (smallIcon_)
    ::SendMessageA(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));

  // A menu bar that wraps to a second line eats client height: make the
  // client area the declared size whatever the menu did.
  RECT client;
  ::GetClientRect(hwnd_, &client);
  int wantW = m.PixelsX(decl_.clientWidth), wantH = m.PixelsY(decl_.clientHeight);
  if (client.right != wantW || client.bottom != wantH) {
    RECT window;
    ::GetWindowRect(hwnd_, &window);
    ::SetWindowPos(hwnd_, nullptr, 0, 0, window.right - window.left + wantW - client.right,
                   window.bottom - window.top + wantH - client.bottom,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void Win32Form::PlaceAtFirstShowing() {
  if (!decl_.centred) return;
  RECT window;
  ::GetWindowRect(hwnd_, &window);
  int w = window.right - window.left, h = window.bottom - window.top;
  int x = (::GetSystemMetrics(SM_CXSCREEN) - w) / 2;
  int y = (::GetSystemMetrics(SM_CYSCREEN) - h) / 2;
  ::SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Form::ReleaseWindow() {
  for (Control& c : controls_) {
    c.hwnd = nullptr;
    c.font.reset();
    c.bitmap.reset();
    c.icon.reset();
    if (c.list) c.list->Attach(nullptr);
  }
  menuBar_.dropDowns.clear();
  hwnd_ = nullptr;
  lastFocus_ = nullptr;
}

// ---------------------------------------------------------------- life

void Win32Form::Show() { lifecycle_.Show(); }

void Win32Form::Hide() { lifecycle_.Hide(); }

void Win32Form::Unload() { lifecycle_.Unload(); }

void Win32Form::Create() {
  try {
    CreateWindowHidden();
    CreateControls();
  } catch (...) {
    // Its controls could not all be made: no half-built window stays.
    if (hwnd_) Destroy();
    throw;
  }
}

void Win32Form::ShowWindow(bool /*first*/) {
  ::ShowWindow(hwnd_, SW_SHOW);
  BringToFront();
}

void Win32Form::HideWindow() {
  if (hwnd_) ::ShowWindow(hwnd_, SW_HIDE);
}

SizeKind Win32Form::CurrentSize(int& width, int& height) const {
  RECT client{};
  ::GetClientRect(hwnd_, &client);
  width = client.right;
  height = client.bottom;
  return ::IsIconic(hwnd_) ? SizeKind::Minimized : SizeKind::Restored;
}

void Win32Form::Destroy() {
  if (hwnd_) {
    for (const Control& c : controls_) {
      if (c.decl.kind == ControlKind::Timer) ::KillTimer(hwnd_, kControlIdBase + c.decl.id);
    }
    ::DestroyWindow(hwnd_);
  }
  ReleaseWindow();
}

void Win32Form::Unloaded() { runtime_.FormUnloaded(); }

void Win32Form::BringToFront() {
  ::SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ::SetForegroundWindow(hwnd_);
  ::SetActiveWindow(hwnd_);
}

bool Win32Form::IsVisible() const { return hwnd_ && ::IsWindowVisible(hwnd_); }

int32_t Win32Form::hWnd() const { return FromHandle(hwnd_); }

int32_t Win32Form::IconHandle() const { return FromHandle(bigIcon_.get()); }

void Win32Form::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (hwnd_) ::SetWindowTextA(hwnd_, caption.c_str());
}

// ---------------------------------------------------------------- messages

LRESULT CALLBACK Win32Form::FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
      auto* form = static_cast<Win32Form*>(create->lpCreateParams);
      ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
      form->hwnd_ = hwnd;
    }
    Win32Form* form = FormFromWindow(hwnd);
    if (form && form->hwnd_ == hwnd) {
      LRESULT result = 0;
      if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        form->hwnd_ = nullptr;
        return ::DefWindowProcA(hwnd, message, wParam, lParam);
      }
      result = form->HandleMessage(message, wParam, lParam);
      return result;
    }
  } catch (...) {
    ::OutputDebugStringA("exception in the form window procedure");
  }
  return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT Win32Form::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = hwnd_;
  switch (message) {
    case WM_PAINT: OnPaint(); return 0;
    case WM_COMMAND: OnCommand(wParam, lParam); return 0;
    case WM_SIZE: OnSize(wParam, LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_ACTIVATE:
      if (OnActivate(wParam)) return 0;
      break;
    case WM_SETFOCUS: OnSetFocus(); return 0;
    case WM_MOUSEMOVE: OnMouseMove(wParam, lParam); return 0;
    case WM_TIMER: OnTimer(wParam); return 0;
    case DM_GETDEFID: return OnGetDefId();
    case WM_CLOSE: Guarded([this] { Unload(); }); return 0;
    case WM_QUERYENDSESSION: return TRUE;
    case WM_ENDSESSION:
      if (wParam) Guarded([this] { Unload(); });
      return 0;
    default:
      if (message == runtime_.TaskbarCreatedMessage() && message != 0) {
        Guarded([this] { events_.TaskbarCreated(); });
        return 0;
      }
      break;
  }
  return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

void Win32Form::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(hwnd_, &ps);
  const ScreenMetrics& m = runtime_.Metrics();
  for (const Control& c : controls_) {
    if (c.decl.kind != ControlKind::Line || c.decl.parent >= 0) continue;
    int x1 = m.PixelsX(c.decl.left), y1 = m.PixelsY(c.decl.top);
    int x2 = m.PixelsX(c.decl.width), y2 = m.PixelsY(c.decl.height);
    int width = std::max(1, c.decl.lineWidth);
    COLORREF color = static_cast<COLORREF>(c.decl.color & 0x00FFFFFF);
    if (y1 == y2 || x1 == x2) {
      // A level or upright line covers its width below or right of its
      // coordinate, so two lines a pixel apart read as an etched rule.
      RECT r = y1 == y2 ? RECT{std::min(x1, x2), y1, std::max(x1, x2), y1 + width}
                        : RECT{x1, std::min(y1, y2), x1 + width, std::max(y1, y2)};
      UniqueBrush brush(::CreateSolidBrush(color));
      ::FillRect(dc, &r, brush.get());
    } else {
      UniquePen pen(::CreatePen(PS_SOLID, width, color));
      SelectedObject selected(dc, pen.get());
      ::MoveToEx(dc, x1, y1, nullptr);
      ::LineTo(dc, x2, y2);
    }
  }
  ::EndPaint(hwnd_, &ps);
  Guarded([this] { events_.Form_Paint(); });
}

void Win32Form::OnCommand(WPARAM wParam, LPARAM lParam) {
  int id = LOWORD(wParam);
  int code = HIWORD(wParam);
  if (id >= kMenuIdBase && (lParam == 0)) {
    Guarded([&] { events_.Menu_Click(id - kMenuIdBase); });
    return;
  }
  if (id == IDOK || id == IDCANCEL) {
    // What the dialog manager sends for Enter with no default button and for Esc.
    int button = ButtonWith(id == IDOK ? kDefault : kCancel);
    if (button >= 0) Guarded([&] { events_.Control_Click(button); });
    return;
  }
  Control* control = id >= kControlIdBase ? Find(id - kControlIdBase) : nullptr;
  if (!control) return;
  int cid = control->decl.id;
  switch (control->decl.kind) {
    case ControlKind::CommandButton:
      if (code == BN_CLICKED) Guarded([&] { events_.Control_Click(cid); });
      break;
    case ControlKind::ListBox:
      if (code == LBN_SELCHANGE) Guarded([&] { events_.Control_Click(cid); });
      if (code == LBN_DBLCLK) Guarded([&] { events_.Control_DblClick(cid); });
      break;
    default:
      break;  // labels notify only so that clicks on them stop there
  }
}

void Win32Form::OnSize(WPARAM type, int width, int height) {
  const SizeKind kind = type == SIZE_MINIMIZED   ? SizeKind::Minimized
                        : type == SIZE_RESTORED ? SizeKind::Restored
                                                : SizeKind::Other;
  Guarded([&] { lifecycle_.SizeReported(kind, width, height); });
}

bool Win32Form::OnActivate(WPARAM wParam) {
  if (LOWORD(wParam) == WA_INACTIVE) {
    HWND focus = ::GetFocus();
    if (focus && ::IsChild(hwnd_, focus)) lastFocus_ = focus;
    return false;
  }
  if (HIWORD(wParam)) return true;  // activated while minimized: no focus to give
  HWND target = FocusTarget();
  if (!target) return false;  // the window takes the focus itself
  ::SetFocus(target);
  return true;
}

void Win32Form::OnSetFocus() {
  if (HWND target = FocusTarget()) {
    ::SetFocus(target);
    return;
  }
  Guarded([this] { events_.Form_GotFocus(); });
}

bool Win32Form::HasFocusableControl() const { return FocusTarget() != nullptr; }

HWND Win32Form::FocusTarget() const {
  auto usable = [this](HWND h) {
    return h && ::IsWindow(h) && ::IsChild(hwnd_, h) && ::IsWindowVisible(h) &&
           ::IsWindowEnabled(h);
  };
  if (usable(lastFocus_)) return lastFocus_;
  for (int id : tabOrder_) {
    const Control* c = Find(id);
    if (c && usable(c->hwnd)) return c->hwnd;
  }
  return nullptr;
}

void Win32Form::OnMouseMove(WPARAM wParam, LPARAM lParam) {
  TwipsPoint at = PointInTwips(lParam);
  int button = ButtonState(wParam), shift = ShiftState(wParam);
  Guarded([&] { events_.Form_MouseMove(button, shift, at.x, at.y); });
}

void Win32Form::OnTimer(WPARAM id) {
  Control* c = Find(static_cast<int>(id) - kControlIdBase);
  if (!c || c->decl.kind != ControlKind::Timer || !c->timerEnabled) return;
  int cid = c->decl.id;
  Guarded([&] { events_.Timer_Tick(cid); });
}

LRESULT Win32Form::OnGetDefId() {
  // Enter clicks the button that has the focus; elsewhere the default button.
  HWND focus = ::GetFocus();
  if (Control* focused = FindByHwnd(focus);
      focused && focused->decl.kind == ControlKind::CommandButton)
    return MAKELRESULT(kControlIdBase + focused->decl.id, DC_HASDEFID);
  int button = ButtonWith(kDefault);
  if (button < 0) return 0;
  return MAKELRESULT(kControlIdBase + button, DC_HASDEFID);
}

int Win32Form::ButtonWith(uint32_t flag) const {
  for (const Control& c : controls_) {
    if (c.decl.kind == ControlKind::CommandButton && (c.decl.flags & flag)) return c.decl.id;
  }
  return -1;
}

bool Win32Form::PreviewChar(MSG& msg) {
  int key = static_cast<int>(msg.wParam);
  HWND target = msg.hwnd;
  Guarded([&] { events_.Form_KeyPress(key); });
  if (key == 0 || !::IsWindow(target) || !IsLoaded()) return true;
  msg.wParam = static_cast<WPARAM>(key);
  return false;
}

bool Win32Form::PreviewWantsKey(const MSG& msg) const {
  // Enter, Esc and Tab become characters for the form unless a button or
  // the Tab order would answer them.
  switch (msg.wParam) {
    case VK_RETURN: return ButtonWith(kDefault) < 0;
    case VK_ESCAPE: return ButtonWith(kCancel) < 0;
    case VK_TAB: return !HasFocusableControl();
    default: return false;
  }
}

// ---------------------------------------------------------------- pop-up menus

void Win32Form::PopupMenu(int menu, float x, float y, int flags) {
  if (!hwnd_) return;
  auto found = menuBar_.dropDowns.find(menu);
  if (found == menuBar_.dropDowns.end()) return;
  const ScreenMetrics& m = runtime_.Metrics();
  POINT at{static_cast<LONG>(std::lround(x / m.TwipsPerPixelX())),
           static_cast<LONG>(std::lround(y / m.TwipsPerPixelY()))};
  ::ClientToScreen(hwnd_, &at);
  UINT track = TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_NONOTIFY;
  track |= (flags & 2) ? TPM_RIGHTBUTTON : TPM_LEFTBUTTON;
  int chosen = ::TrackPopupMenu(found->second, track, at.x, at.y, 0, hwnd_, nullptr);
  ::PostMessageA(hwnd_, WM_NULL, 0, 0);
  if (chosen >= kMenuIdBase) events_.Menu_Click(chosen - kMenuIdBase);
}

}  // namespace platform::win32
