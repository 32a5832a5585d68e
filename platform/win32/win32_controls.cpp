#include "platform/win32/win32_controls.h"

#include <windowsx.h>
#include <commctrl.h>

#include <algorithm>

#include "platform/win32/win32_error_text.h"
#include "platform/win32/win32_form.h"
#include "platform/win32/win32_runtime.h"

namespace platform::win32 {

// The program's icon in a picture box, as the About box declares it.
inline constexpr int kPictureIconPixels = 32;

// ---------------------------------------------------------------- the base

Win32Control::Win32Control(Win32Form& form, const ControlDecl& decl)
    : form_(form), decl_(decl), text_(decl.caption ? decl.caption : "") {}

FormEvents& Win32Control::Events() const { return form_.Events(); }

void Win32Control::Release() {
  hwnd_ = nullptr;
  font_.reset();
}

void Win32Control::ResetToDeclaration() { text_ = decl_.caption ? decl_.caption : ""; }

SIZE Win32Control::DeclaredSize() const {
  const ScreenMetrics& m = form_.Runtime().Metrics();
  return {m.PixelsX(decl_.width), m.PixelsY(decl_.height)};
}

HFONT Win32Control::Font() const { return font_ ? font_.get() : form_.Runtime().DefaultFont(); }

void Win32Control::MakeWindow(HWND parent, const char* cls, DWORD style, DWORD exStyle,
                              const char* text, SIZE size) {
  const Win32Runtime& runtime = form_.Runtime();
  const ScreenMetrics& m = runtime.Metrics();
  style |= WS_CHILD | WS_VISIBLE;
  if (TakesFocus()) style |= WS_TABSTOP;
  hwnd_ = ::CreateWindowExA(exStyle, cls, text, style, m.PixelsX(decl_.left), m.PixelsY(decl_.top),
                            size.cx, size.cy, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kControlIdBase + decl_.id)),
                            runtime.Instance(), static_cast<WindowObject*>(this));
  // A form without one of its controls would lose what it is for without
  // a word (no task list is an empty list): its load fails instead, and
  // whoever showed it says so.
  if (!hwnd_)
    throw RuntimeError(std::string("cannot create the control ") + decl_.name + " (" +
                       ErrorText(::GetLastError()) + ")");
  if (decl_.font.name)
    font_.reset(::CreateFontA(-m.FontPixels(decl_.font.points), 0, 0, 0,
                              decl_.font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                              DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                              DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, decl_.font.name));
  ::SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
}

std::string Win32Control::Text() const {
  if (!hwnd_) return text_;
  const int length = ::GetWindowTextLengthA(hwnd_);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  const int copied = ::GetWindowTextA(hwnd_, text.data(), length + 1);
  text.resize(static_cast<size_t>(std::max(copied, 0)));
  return text;
}

void Win32Control::SetText(const std::string& text) {
  text_ = text;
  if (hwnd_) ::SetWindowTextA(hwnd_, text.c_str());
}

namespace {

// ---------------------------------------------------------------- label

class Label : public Win32Control {
 public:
  using Win32Control::Win32Control;

  void Make(HWND parent) override {
    // SS_NOTIFY: a click on a label stops at the label and never reaches
    // the frame under it.
    const DWORD align = (decl_.flags & kAlignRight) ? SS_RIGHT : SS_LEFT;
    MakeWindow(parent, "STATIC", SS_NOTIFY | align, 0, text_.c_str(), DeclaredSize());
    SizeToText();
  }
  void SetText(const std::string& text) override {
    Win32Control::SetText(text);
    SizeToText();
  }

 private:
  void SizeToText() {
    // A label with no text yet keeps its declared size: sized to nothing, it
    // would stay invisible with its text should the next sizing fail.
    if (!hwnd_ || !(decl_.flags & kAutoSize) || text_.empty()) return;
    const ScreenMetrics& m = form_.Runtime().Metrics();
    RECT r{0, 0, 0, 0};
    {
      WindowDC dc(hwnd_);
      if (!dc) return;  // no way to measure the text: the label keeps its declared size
      SelectedObject selected(dc.get(), Font());
      ::DrawTextA(dc.get(), text_.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE);
    }
    int left = m.PixelsX(decl_.left);
    // A right-aligned label keeps its right edge as it grows or shrinks.
    if (decl_.flags & kAlignRight) left += m.PixelsX(decl_.width) - r.right;
    ::SetWindowPos(hwnd_, nullptr, left, m.PixelsY(decl_.top), r.right, r.bottom,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
};

// ---------------------------------------------------------------- text box and list box

// A standard control the user types into: its keys and mouse releases are
// the form's events.
class Typed : public Win32Control {
 public:
  using Win32Control::Win32Control;

  bool TakesFocus() const override { return decl_.tabIndex >= 0; }

  LRESULT OnMessage(const Message& m) override {
    switch (m.id) {
      case WM_CHAR: {
        int key = static_cast<int>(m.wParam);
        Events().Control_KeyPress(decl_.id, key);
        if (key == 0 || !::IsWindow(m.hwnd)) return 0;
        return m.Default(static_cast<WPARAM>(key));
      }
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
      case WM_MBUTTONUP: {
        const LRESULT result = m.Default();
        const int button = m.id == WM_LBUTTONUP ? 1 : m.id == WM_RBUTTONUP ? 2 : 4;
        RaiseMouseUp(m, button);
        return result;
      }
      default:
        return m.Default();
    }
  }

 protected:
  void MakeTyped(HWND parent, const char* cls, DWORD style, const char* text) {
    MakeWindow(parent, cls, style, WS_EX_CLIENTEDGE, text, DeclaredSize());
    // Without its subclass the control's keys (Enter in the task list) and
    // mouse releases (its pop-up menu) never reach the form.
    if (!WindowObject::Subclass(hwnd_, *this))
      throw RuntimeError(std::string("cannot watch the control ") + decl_.name + " (" +
                         ErrorText(::GetLastError()) + ")");
  }

 private:
  void RaiseMouseUp(const Message& m, int button) {
    // The message's point is in the control's client area, inside its
    // border; the event measures from the control's outer corner, where it
    // was placed.
    POINT client{0, 0};
    ::ClientToScreen(m.hwnd, &client);
    RECT outer{};
    ::GetWindowRect(m.hwnd, &outer);
    const ScreenMetrics& metrics = form_.Runtime().Metrics();
    const float x = static_cast<float>(GET_X_LPARAM(m.lParam) + client.x - outer.left);
    const float y = static_cast<float>(GET_Y_LPARAM(m.lParam) + client.y - outer.top);
    Events().Control_MouseUp(decl_.id, button, MouseShift(m.wParam), x * metrics.TwipsPerPixelX(),
                             y * metrics.TwipsPerPixelY());
  }
};

class TextBox : public Typed {
 public:
  using Typed::Typed;
  void Make(HWND parent) override {
    MakeTyped(parent, "EDIT", ES_LEFT | ES_AUTOHSCROLL, text_.c_str());
  }
};

class ListBoxControl : public Typed {
 public:
  ListBoxControl(Win32Form& form, const ControlDecl& decl) : Typed(form, decl), list_(form, decl.id) {}

  void Make(HWND parent) override {
    MakeTyped(parent, "LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL, "");
    list_.Attach(hwnd_);
  }
  void Release() override {
    list_.Attach(nullptr);
    Typed::Release();
  }
  ListBox* List() override { return &list_; }
  void Notify(int code) override {
    if (code == LBN_SELCHANGE) Events().Control_Click(decl_.id);
    if (code == LBN_DBLCLK) Events().Control_DblClick(decl_.id);
  }
  LRESULT OnMessage(const Message& m) override {
    if (m.id != WM_GETDLGCODE) return Typed::OnMessage(m);
    // Enter on the list is the list's key press, not the dialog manager's
    // default button.
    LRESULT code = m.Default();
    auto* msg = reinterpret_cast<const MSG*>(m.lParam);
    if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) code |= DLGC_WANTMESSAGE;
    return code;
  }

 private:
  Win32ListBox list_;
};

// ---------------------------------------------------------------- command button

class CommandButton : public Win32Control {
 public:
  using Win32Control::Win32Control;

  void Make(HWND parent) override {
    const DWORD kind = (decl_.flags & kDefault) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    MakeWindow(parent, "BUTTON", kind, 0, text_.c_str(), DeclaredSize());
  }
  bool TakesFocus() const override { return decl_.tabIndex >= 0; }
  bool ClickedByEnter() const override { return true; }
  bool Answers(uint32_t flag) const override { return (decl_.flags & flag) != 0; }
  void Notify(int code) override {
    if (code == BN_CLICKED) Events().Control_Click(decl_.id);
  }
};

// ---------------------------------------------------------------- frame

// A border with no caption; a click on its own surface is its Click. What
// the controls inside it tell their parent is the form's business.
class Frame : public Win32Control {
 public:
  using Win32Control::Win32Control;

  void Make(HWND parent) override {
    MakeWindow(parent, kFrameClass, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, "", DeclaredSize());
  }

  LRESULT OnMessage(const Message& m) override {
    switch (m.id) {
      case WM_PAINT: {
        PaintDC dc(m.hwnd);
        RECT r{};
        ::GetClientRect(m.hwnd, &r);
        ::DrawEdge(dc.get(), &r, EDGE_ETCHED, BF_RECT);
        return 0;
      }
      case WM_LBUTTONDOWN:
        ::SetCapture(m.hwnd);
        return 0;
      case WM_LBUTTONUP: {
        if (::GetCapture() != m.hwnd) return 0;
        ::ReleaseCapture();
        RECT r{};
        ::GetClientRect(m.hwnd, &r);
        const POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
        if (::PtInRect(&r, p)) Events().Control_Click(decl_.id);
        return 0;
      }
      case WM_COMMAND:
      case WM_NOTIFY:
      case WM_CTLCOLORSTATIC:
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORLISTBOX:
      case WM_CTLCOLORBTN:
      case WM_DRAWITEM:
        if (HWND form = form_.Window()) return ::SendMessageA(form, m.id, m.wParam, m.lParam);
        return m.Default();
      default:
        return m.Default();
    }
  }
};

// ---------------------------------------------------------------- image and picture box

// A bitmap stretched to the control (image), or the program's icon at its
// own size (picture box); both paint themselves.
class Picture : public Win32Control {
 public:
  using Win32Control::Win32Control;

  LRESULT OnMessage(const Message& m) override {
    if (m.id != WM_PAINT) return m.Default();
    PaintDC dc(m.hwnd);
    RECT r{};
    ::GetClientRect(m.hwnd, &r);
    Paint(dc.get(), r);
    return 0;
  }

 protected:
  virtual void Paint(HDC dc, const RECT& client) = 0;
  HINSTANCE Instance() const { return form_.Runtime().Instance(); }
};

class Image : public Picture {
 public:
  using Picture::Picture;

  void Make(HWND parent) override {
    if (decl_.resource)
      bitmap_.reset(static_cast<HBITMAP>(::LoadImageA(Instance(), MAKEINTRESOURCEA(decl_.resource),
                                                      IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR)));
    SIZE size = DeclaredSize();
    BITMAP info{};
    if (bitmap_ && !(decl_.flags & kStretch) && (decl_.flags & kAutoSize) &&
        ::GetObjectA(bitmap_.get(), sizeof(info), &info))
      size = {info.bmWidth, info.bmHeight};
    MakeWindow(parent, kPictureClass, 0, 0, "", size);
  }
  void Release() override {
    bitmap_.reset();
    Picture::Release();
  }

 private:
  void Paint(HDC dc, const RECT& client) override {
    BITMAP info{};
    if (!bitmap_ || !::GetObjectA(bitmap_.get(), sizeof(info), &info)) return;
    UniqueDC source(::CreateCompatibleDC(dc));
    SelectedObject selected(source.get(), bitmap_.get());
    if (decl_.flags & kStretch) {
      ::SetStretchBltMode(dc, HALFTONE);
      ::SetBrushOrgEx(dc, 0, 0, nullptr);
      ::StretchBlt(dc, 0, 0, client.right, client.bottom, source.get(), 0, 0, info.bmWidth,
                   info.bmHeight, SRCCOPY);
    } else {
      ::BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, source.get(), 0, 0, SRCCOPY);
    }
  }

  UniqueBitmap bitmap_;
};

class PictureBox : public Picture {
 public:
  using Picture::Picture;

  void Make(HWND parent) override {
    if (decl_.resource)
      icon_.reset(static_cast<HICON>(::LoadImageA(Instance(), MAKEINTRESOURCEA(decl_.resource),
                                                  IMAGE_ICON, kPictureIconPixels,
                                                  kPictureIconPixels, LR_DEFAULTCOLOR)));
    // It sizes itself to its picture. Its text is no caption: it is the
    // name a screen reader gives it.
    const SIZE size = icon_ ? SIZE{kPictureIconPixels, kPictureIconPixels} : DeclaredSize();
    MakeWindow(parent, kPictureClass, 0, 0, text_.c_str(), size);
  }
  void Release() override {
    icon_.reset();
    Picture::Release();
  }
  bool TakesFocus() const override { return decl_.tabIndex >= 0; }

  LRESULT OnMessage(const Message& m) override {
    switch (m.id) {
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        // The focus rectangle shows where the keyboard is.
        ::InvalidateRect(m.hwnd, nullptr, TRUE);
        return m.Default();
      default:
        return Picture::OnMessage(m);
    }
  }

 private:
  void Paint(HDC dc, const RECT& client) override {
    if (icon_)
      ::DrawIconEx(dc, 0, 0, icon_.get(), kPictureIconPixels, kPictureIconPixels, 0, nullptr,
                   DI_NORMAL);
    if (::GetFocus() == hwnd_) ::DrawFocusRect(dc, &client);
  }

  UniqueIcon icon_;
};

// ---------------------------------------------------------------- line and timer

// A line on the form's own surface from (left, top) to (width, height).
class Line : public Win32Control {
 public:
  using Win32Control::Win32Control;

  void Make(HWND /*parent*/) override {}

  void PaintOnForm(HDC dc) override {
    if (decl_.parent >= 0) return;  // a line lies on the form itself
    const ScreenMetrics& m = form_.Runtime().Metrics();
    const int x1 = m.PixelsX(decl_.left), y1 = m.PixelsY(decl_.top);
    const int x2 = m.PixelsX(decl_.width), y2 = m.PixelsY(decl_.height);
    const int width = std::max(1, decl_.lineWidth);
    const COLORREF color = static_cast<COLORREF>(decl_.color & 0x00FFFFFF);
    if (y1 == y2 || x1 == x2) {
      // A level or upright line covers its width below or right of its
      // coordinate, so two lines a pixel apart read as an etched rule.
      const RECT r = y1 == y2 ? RECT{std::min(x1, x2), y1, std::max(x1, x2), y1 + width}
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
};

// A timer of the form's window, with no window of its own.
class Timer : public Win32Control {
 public:
  Timer(Win32Form& form, const ControlDecl& decl) : Win32Control(form, decl) { ResetToDeclaration(); }

  void Make(HWND /*parent*/) override { Apply(); }
  void ResetToDeclaration() override {
    Win32Control::ResetToDeclaration();
    enabled_ = (decl_.flags & kEnabled) != 0;
  }
  void SetTimerEnabled(bool enabled) override {
    enabled_ = enabled;
    Apply();
  }
  void Tick() override {
    if (enabled_) Events().Timer_Tick(decl_.id);
  }

 private:
  void Apply() {
    HWND form = form_.Window();
    if (!form) return;
    const UINT_PTR id = static_cast<UINT_PTR>(kControlIdBase + decl_.id);
    if (enabled_ && decl_.interval > 0) {
      // A timer the system cannot give (it is out of them) ticks once, at
      // once: what waits for the tick (the splash's close) still comes.
      if (!::SetTimer(form, id, static_cast<UINT>(decl_.interval), nullptr))
        ::PostMessageA(form, WM_TIMER, id, 0);
    } else
      ::KillTimer(form, id);
  }

  bool enabled_ = false;
};

}  // namespace

std::unique_ptr<Win32Control> MakeControl(Win32Form& form, const ControlDecl& decl) {
  switch (decl.kind) {
    case ControlKind::Label: return std::make_unique<Label>(form, decl);
    case ControlKind::TextBox: return std::make_unique<TextBox>(form, decl);
    case ControlKind::ListBox: return std::make_unique<ListBoxControl>(form, decl);
    case ControlKind::Frame: return std::make_unique<Frame>(form, decl);
    case ControlKind::Image: return std::make_unique<Image>(form, decl);
    case ControlKind::PictureBox: return std::make_unique<PictureBox>(form, decl);
    case ControlKind::Line: return std::make_unique<Line>(form, decl);
    case ControlKind::CommandButton: return std::make_unique<CommandButton>(form, decl);
    case ControlKind::Timer: return std::make_unique<Timer>(form, decl);
  }
  throw RuntimeError(std::string("a control of no known kind: ") + decl.name);
}

// ---------------------------------------------------------------- list box

void Win32ListBox::Attach(HWND hwnd) {
  hwnd_ = hwnd;
  newIndex_ = -1;
}

int32_t Win32ListBox::AddItem(const std::string& text) {
  if (!hwnd_) return -1;
  // LB_ERR or LB_ERRSPACE (both negative): the list added nothing.
  LRESULT index = ::SendMessageA(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  if (index < 0) return -1;
  newIndex_ = static_cast<int32_t>(index);
  return newIndex_;
}

void Win32ListBox::RemoveItem(int32_t index) {
  if (!hwnd_) return;
  ::SendMessageA(hwnd_, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
  newIndex_ = -1;
}

void Win32ListBox::Clear() {
  if (!hwnd_) return;
  ::SendMessageA(hwnd_, LB_RESETCONTENT, 0, 0);
  newIndex_ = -1;
}

int32_t Win32ListBox::ListCount() const {
  return hwnd_ ? static_cast<int32_t>(::SendMessageA(hwnd_, LB_GETCOUNT, 0, 0)) : 0;
}

int32_t Win32ListBox::ListIndex() const {
  if (!hwnd_) return -1;
  LRESULT index = ::SendMessageA(hwnd_, LB_GETCURSEL, 0, 0);
  return index == LB_ERR ? -1 : static_cast<int32_t>(index);
}

void Win32ListBox::SetListIndex(int32_t index) {
  if (!hwnd_) return;
  ::SendMessageA(hwnd_, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  form_.Events().Control_Click(control_);
}

int32_t Win32ListBox::ItemData(int32_t index) const {
  if (!hwnd_) return 0;
  LRESULT data = ::SendMessageA(hwnd_, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  return data == LB_ERR ? 0 : static_cast<int32_t>(data);
}

bool Win32ListBox::SetItemData(int32_t index, int32_t value) {
  if (!hwnd_) return false;
  return ::SendMessageA(hwnd_, LB_SETITEMDATA, static_cast<WPARAM>(index),
                        static_cast<LPARAM>(static_cast<intptr_t>(value))) != LB_ERR;
}

std::string Win32ListBox::List(int32_t index) const {
  if (!hwnd_) return {};
  LRESULT length = ::SendMessageA(hwnd_, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == LB_ERR || length < 0) return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  LRESULT copied = ::SendMessageA(hwnd_, LB_GETTEXT, static_cast<WPARAM>(index),
                                  reinterpret_cast<LPARAM>(text.data()));
  text.resize(copied == LB_ERR ? 0 : static_cast<size_t>(copied));
  return text;
}

void Win32ListBox::SetRedraw(bool on) {
  if (!hwnd_) return;
  ::SendMessageA(hwnd_, WM_SETREDRAW, on ? TRUE : FALSE, 0);
  // One repaint of the list alone: never of the form, whose paint may be
  // what refilled the list.
  if (on) ::InvalidateRect(hwnd_, nullptr, TRUE);
}

}  // namespace platform::win32
