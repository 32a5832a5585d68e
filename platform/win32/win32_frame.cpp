// The frame: a border with no caption that other controls lie in.
#include "platform/win32/win32_controls.h"

#include <windowsx.h>

#include "platform/win32/win32_window_classes.h"

namespace platform::win32 {
namespace {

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
        if (HWND form = host_.Window()) return ::SendMessageA(form, m.id, m.wParam, m.lParam);
        return m.Default();
      default:
        return m.Default();
    }
  }
};

}  // namespace

std::unique_ptr<Win32Control> MakeFrame(ControlHost& host, const ControlDecl& decl) {
  return std::make_unique<Frame>(host, decl);
}

}  // namespace platform::win32
