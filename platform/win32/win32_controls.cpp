// The controls of a form: made from the declaration table when the form
// loads, and the window procedures of the run time's own control classes.
#include <windows.h>
#include <windowsx.h>
#include <commctrl.h>

#include <algorithm>
#include <exception>

#include "platform/win32/win32_form.h"
#include "platform/win32/win32_guarded.h"
#include "platform/win32/win32_runtime.h"

namespace platform::win32 {

namespace {

bool HasWindow(ControlKind kind) { return kind != ControlKind::Line && kind != ControlKind::Timer; }

}  // namespace

// ---------------------------------------------------------------- making

void Win32Form::CreateControls() {
  // Children are made frames first (so what lies in a frame has a parent),
  // then the controls that take no focus, then the focusable ones in Tab
  // order: the dialog manager walks them in the order they were made.
  std::vector<Control*> order;
  for (Control& c : controls_)
    if (c.decl.kind == ControlKind::Frame) order.push_back(&c);
  for (Control& c : controls_)
    if (c.decl.kind != ControlKind::Frame && !TakesFocus(c.decl)) order.push_back(&c);
  for (int id : tabOrder_)
    if (Control* c = Find(id)) order.push_back(c);
  for (Control* c : order) CreateControl(*c);
}

void Win32Form::CreateControl(Control& c) {
  const ControlDecl& s = c.decl;
  const ScreenMetrics& m = runtime_.Metrics();
  if (s.kind == ControlKind::Timer) {
    if (c.timerEnabled && s.interval > 0)
      ::SetTimer(hwnd_, kControlIdBase + s.id, static_cast<UINT>(s.interval), nullptr);
    return;
  }
  if (!HasWindow(s.kind)) return;

  HWND parent = hwnd_;
  if (s.parent >= 0) {
    if (Control* frame = Find(s.parent); frame && frame->hwnd) parent = frame->hwnd;
  }
  const char* cls = "STATIC";
  DWORD style = WS_CHILD | WS_VISIBLE;
  DWORD ex = 0;
  if (TakesFocus(s)) style |= WS_TABSTOP;
  switch (s.kind) {
    case ControlKind::Label:
      // SS_NOTIFY: a click on a label stops at the label and never reaches
      // the frame under it.
      style |= SS_NOTIFY | ((s.flags & kAlignRight) ? SS_RIGHT : SS_LEFT);
      break;
    case ControlKind::TextBox:
      cls = "EDIT";
      style |= ES_LEFT | ES_AUTOHSCROLL;
      ex |= WS_EX_CLIENTEDGE;
      break;
    case ControlKind::ListBox:
      cls = "LISTBOX";
      style |= LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL;
      ex |= WS_EX_CLIENTEDGE;
      break;
    case ControlKind::Frame:
      cls = kFrameClass;
      style |= WS_CLIPCHILDREN;
      ex |= WS_EX_CONTROLPARENT;
      break;
    case ControlKind::Image:
    case ControlKind::PictureBox:
      cls = kPictureClass;
      break;
    case ControlKind::CommandButton:
      cls = "BUTTON";
      style |= (s.flags & kDefault) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
      break;
    default:
      return;
  }
  int x = m.PixelsX(s.left), y = m.PixelsY(s.top);
  int w = m.PixelsX(s.width), h = m.PixelsY(s.height);
  if (s.kind == ControlKind::Image && s.resource) {
    c.bitmap.reset(static_cast<HBITMAP>(::LoadImageA(
        runtime_.Instance(), MAKEINTRESOURCEA(s.resource), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR)));
    if (!(s.flags & kStretch) && c.bitmap) {
      BITMAP info{};
      ::GetObjectA(c.bitmap.get(), sizeof(info), &info);
      if (s.flags & kAutoSize) {
        w = info.bmWidth;
        h = info.bmHeight;
      }
    }
  }
  if (s.kind == ControlKind::PictureBox && s.resource) {
    c.icon.reset(static_cast<HICON>(::LoadImageA(runtime_.Instance(), MAKEINTRESOURCEA(s.resource),
                                                 IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR)));
    if (c.icon) w = h = 32;  // sized to its picture
  }
  const char* text = (s.kind == ControlKind::Image || s.kind == ControlKind::PictureBox ||
                      s.kind == ControlKind::Frame || s.kind == ControlKind::ListBox)
                         ? ""
                         : c.text.c_str();
  c.hwnd = ::CreateWindowExA(ex, cls, text, style, x, y, w, h, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(kControlIdBase + s.id)),
                             runtime_.Instance(), this);
  if (!c.hwnd) return;
  if (s.kind == ControlKind::Frame || s.kind == ControlKind::Image ||
      s.kind == ControlKind::PictureBox)
    ::SetWindowLongPtrA(c.hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

  HFONT font = runtime_.DefaultFont();
  if (s.font.name) {
    c.font.reset(::CreateFontA(-m.FontPixels(s.font.points), 0, 0, 0,
                               s.font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                               DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                               DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, s.font.name));
    if (c.font) font = c.font.get();
  }
  ::SendMessageA(c.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

  if (s.kind == ControlKind::ListBox) c.list->Attach(c.hwnd);
  if (s.kind == ControlKind::ListBox || s.kind == ControlKind::TextBox)
    ::SetWindowSubclass(c.hwnd, &Win32Form::ControlSubclassProc, static_cast<UINT_PTR>(s.id),
                        reinterpret_cast<DWORD_PTR>(this));
  if (s.kind == ControlKind::Label && (s.flags & kAutoSize)) SizeLabelToText(c);
}

void Win32Form::SizeLabelToText(Control& c) {
  if (!c.hwnd) return;
  const ScreenMetrics& m = runtime_.Metrics();
  HDC dc = ::GetDC(c.hwnd);
  HFONT font = reinterpret_cast<HFONT>(::SendMessageA(c.hwnd, WM_GETFONT, 0, 0));
  RECT r{0, 0, 0, 0};
  {
    SelectedObject selected(dc, font ? static_cast<HGDIOBJ>(font)
                                     : runtime_.DefaultFont());
    ::DrawTextA(dc, c.text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE);
  }
  ::ReleaseDC(c.hwnd, dc);
  int left = m.PixelsX(c.decl.left);
  // A right-aligned label keeps its right edge as it grows or shrinks.
  if (c.decl.flags & kAlignRight) left = m.PixelsX(c.decl.left) + m.PixelsX(c.decl.width) - r.right;
  ::SetWindowPos(c.hwnd, nullptr, left, m.PixelsY(c.decl.top), r.right, r.bottom,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---------------------------------------------------------------- access

Win32Form::Control* Win32Form::Find(int id) {
  for (Control& c : controls_)
    if (c.decl.id == id) return &c;
  return nullptr;
}

const Win32Form::Control* Win32Form::Find(int id) const {
  for (const Control& c : controls_)
    if (c.decl.id == id) return &c;
  return nullptr;
}

Win32Form::Control* Win32Form::FindByHwnd(HWND hwnd) {
  if (!hwnd) return nullptr;
  for (Control& c : controls_)
    if (c.hwnd == hwnd) return &c;
  return nullptr;
}

ListBox& Win32Form::List(int control) {
  Control* c = Find(control);
  if (!c || !c->list) throw RuntimeError("no list box " + std::to_string(control));
  return *c->list;
}

std::string Win32Form::Text(int control) const {
  const Control* c = Find(control);
  if (!c) return {};
  if (!c->hwnd) return c->text;
  int length = ::GetWindowTextLengthA(c->hwnd);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  int copied = ::GetWindowTextA(c->hwnd, text.data(), length + 1);
  text.resize(static_cast<size_t>(std::max(copied, 0)));
  return text;
}

void Win32Form::SetText(int control, const std::string& text) {
  Control* c = Find(control);
  if (!c) return;
  c->text = text;
  if (!c->hwnd) return;
  ::SetWindowTextA(c->hwnd, text.c_str());
  if (c->decl.kind == ControlKind::Label && (c->decl.flags & kAutoSize)) SizeLabelToText(*c);
}

void Win32Form::SetTimerEnabled(int control, bool enabled) {
  Control* c = Find(control);
  if (!c || c->decl.kind != ControlKind::Timer) return;
  c->timerEnabled = enabled;
  if (!hwnd_) return;
  if (enabled && c->decl.interval > 0)
    ::SetTimer(hwnd_, kControlIdBase + c->decl.id, static_cast<UINT>(c->decl.interval), nullptr);
  else
    ::KillTimer(hwnd_, kControlIdBase + c->decl.id);
}

int Win32Form::ControlLeft(int control) const {
  const Control* c = Find(control);
  if (!c) return 0;
  int left = c->decl.left;
  if (const Control* frame = c->decl.parent >= 0 ? Find(c->decl.parent) : nullptr)
    left += frame->decl.left;
  return left;
}

int Win32Form::ControlTop(int control) const {
  const Control* c = Find(control);
  if (!c) return 0;
  int top = c->decl.top;
  if (const Control* frame = c->decl.parent >= 0 ? Find(c->decl.parent) : nullptr)
    top += frame->decl.top;
  return top;
}

// ---------------------------------------------------------------- control messages

void Win32Form::RaiseMouseUp(HWND hwnd, int control, int button, WPARAM wParam, LPARAM lParam) {
  // The message's point is in the control's client area, inside its border;
  // the event measures from the control's outer corner, where it was placed.
  POINT client{0, 0};
  ::ClientToScreen(hwnd, &client);
  RECT outer{};
  ::GetWindowRect(hwnd, &outer);
  const ScreenMetrics& m = runtime_.Metrics();
  const TwipsPoint inside = PointInTwips(lParam);
  const TwipsPoint at{inside.x + static_cast<float>(client.x - outer.left) * m.TwipsPerPixelX(),
                      inside.y + static_cast<float>(client.y - outer.top) * m.TwipsPerPixelY()};
  int shift = ShiftState(wParam);
  Guarded([&] { events_.Control_MouseUp(control, button, shift, at.x, at.y); });
}

LRESULT CALLBACK Win32Form::ControlSubclassProc(HWND hwnd, UINT message, WPARAM wParam,
                                                LPARAM lParam, UINT_PTR id, DWORD_PTR refData) {
  try {
    auto* form = reinterpret_cast<Win32Form*>(refData);
    Control* control = form ? form->Find(static_cast<int>(id)) : nullptr;
    if (message == WM_NCDESTROY) {
      ::RemoveWindowSubclass(hwnd, &Win32Form::ControlSubclassProc, id);
      return ::DefSubclassProc(hwnd, message, wParam, lParam);
    }
    if (control && control->hwnd == hwnd)
      return form->HandleControlMessage(*control, hwnd, message, wParam, lParam);
  } catch (...) {
    ::OutputDebugStringA("exception in a control's window procedure");
  }
  return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

LRESULT Win32Form::HandleControlMessage(Control& control, HWND hwnd, UINT message,
                                        WPARAM wParam, LPARAM lParam) {
  int id = control.decl.id;
  switch (message) {
    case WM_GETDLGCODE: {
      LRESULT code = ::DefSubclassProc(hwnd, message, wParam, lParam);
      // Enter on a list is the list's key press, not the dialog manager's
      // default button.
      auto* msg = reinterpret_cast<const MSG*>(lParam);
      if (control.decl.kind == ControlKind::ListBox && msg && msg->message == WM_KEYDOWN &&
          msg->wParam == VK_RETURN)
        code |= DLGC_WANTMESSAGE;
      return code;
    }
    case WM_CHAR: {
      int key = static_cast<int>(wParam);
      Guarded([&] { events_.Control_KeyPress(id, key); });
      if (key == 0 || !::IsWindow(hwnd)) return 0;
      return ::DefSubclassProc(hwnd, message, static_cast<WPARAM>(key), lParam);
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      LRESULT result = ::DefSubclassProc(hwnd, message, wParam, lParam);
      int button = message == WM_LBUTTONUP ? 1 : message == WM_RBUTTONUP ? 2 : 4;
      RaiseMouseUp(hwnd, id, button, wParam, lParam);
      return result;
    }
    default:
      return ::DefSubclassProc(hwnd, message, wParam, lParam);
  }
}

LRESULT CALLBACK Win32Form::FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    auto* form = reinterpret_cast<Win32Form*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    Control* frame = form ? form->FindByHwnd(hwnd) : nullptr;
    if (frame) return form->HandleFrameMessage(*frame, hwnd, message, wParam, lParam);
  } catch (...) {
    ::OutputDebugStringA("exception in a frame's window procedure");
  }
  return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT Win32Form::HandleFrameMessage(Control& frame, HWND hwnd, UINT message, WPARAM wParam,
                                      LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(hwnd, &ps);
      RECT r;
      ::GetClientRect(hwnd, &r);
      ::DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
      ::EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
      ::SetCapture(hwnd);
      return 0;
    case WM_LBUTTONUP: {
      if (::GetCapture() != hwnd) return 0;
      ::ReleaseCapture();
      RECT r;
      ::GetClientRect(hwnd, &r);
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      int id = frame.decl.id;
      if (::PtInRect(&r, p)) Guarded([&] { events_.Control_Click(id); });
      return 0;
    }
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_DRAWITEM:
      // What the controls in the frame tell their parent is the form's business.
      if (hwnd_) return ::SendMessageA(hwnd_, message, wParam, lParam);
      break;
    default:
      break;
  }
  return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK Win32Form::PictureProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    auto* form = reinterpret_cast<Win32Form*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    Control* picture = form ? form->FindByHwnd(hwnd) : nullptr;
    if (picture) return form->HandlePictureMessage(*picture, hwnd, message, wParam, lParam);
  } catch (...) {
    ::OutputDebugStringA("exception in a picture's window procedure");
  }
  return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT Win32Form::HandlePictureMessage(Control& picture, HWND hwnd, UINT message,
                                        WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return ::DefWindowProcA(hwnd, message, wParam, lParam);
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(hwnd, &ps);
  RECT r;
  ::GetClientRect(hwnd, &r);
  if (picture.bitmap) {
    BITMAP info{};
    ::GetObjectA(picture.bitmap.get(), sizeof(info), &info);
    HDC source = ::CreateCompatibleDC(dc);
    {
      SelectedObject selected(source, picture.bitmap.get());
      if (picture.decl.flags & kStretch) {
        ::SetStretchBltMode(dc, HALFTONE);
        ::SetBrushOrgEx(dc, 0, 0, nullptr);
        ::StretchBlt(dc, 0, 0, r.right, r.bottom, source, 0, 0, info.bmWidth, info.bmHeight,
                     SRCCOPY);
      } else {
        ::BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
      }
    }
    ::DeleteDC(source);
  } else if (picture.icon) {
    ::DrawIconEx(dc, 0, 0, picture.icon.get(), 32, 32, 0, nullptr, DI_NORMAL);
  }
  ::EndPaint(hwnd, &ps);
  return 0;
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
