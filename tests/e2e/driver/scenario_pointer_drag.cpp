// A drag with the left button held is a pointer too: crossing the main
// window's top row at x = 515 and 516 at 192 DPI (the numbers of a double
// click and a right press on the tray icon, with wParam 1, the tray icon's
// identifier, for the left button) brings nothing back and raises nothing.
#include <windows.h>

#include <string>

#include "tests/e2e/driver/framework.h"
#include "tests/e2e/driver/target_client.h"
#include "tests/e2e/driver/user_view.h"
#include "tests/e2e/driver/vantorix_app.h"
#include "tests/e2e/driver/win.h"

namespace e2e {
namespace {

// LogPixels of the prefix is 192 for as long as this lives, 96 afterwards;
// a program started meanwhile lays itself out at that density.
class Dpi192 {
 public:
  Dpi192() { set_ = Write(192); }
  ~Dpi192() { Write(96); }
  Dpi192(const Dpi192&) = delete;
  Dpi192& operator=(const Dpi192&) = delete;
  bool Set() const { return set_; }

 private:
  static bool Write(DWORD dpi) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0, KEY_SET_VALUE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
      return false;
    const bool ok = RegSetValueExA(key, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                                   sizeof dpi) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
  }
  bool set_ = false;
};

// Whether `upper` lies above `lower` in the z-order of top-level windows.
bool Above(HWND upper, HWND lower) {
  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (w == upper) return true;
    if (w == lower) return false;
  }
  return false;
}

// The first top-level windows in z-order, for failure details.
std::string ZOrder() {
  std::string out;
  int n = 0;
  for (HWND w = GetTopWindow(nullptr); w && n < 8; w = GetWindow(w, GW_HWNDNEXT), ++n)
    if (IsWindowVisible(w)) out += Describe(w) + " | ";
  return out;
}

std::string At(POINT p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

E2E_SCENARIO(DragIsOnlyADrag, "tray.drag_is_only_a_drag") {
  Dpi192 dpi;
  Require("LogPixels set to 192", dpi.Set());
  Target target = Target::Launch();
  HWND front = target.Open("E2E Drag In Front");
  Require("the target's window opens", front != nullptr);
  Vantorix app = Vantorix::Launch();
  HWND main = app.Main();
  RECT client{};
  GetClientRect(main, &client);
  Require("the client area is wider than 516 pixels", client.right > 516,
          std::to_string(client.right) + " px");
  // The other program's window below the main window, where the user
  // works in it; the drag starts there and runs up across the main
  // window's top row, the left button held all the way.
  RECT mainRect{};
  GetWindowRect(main, &mainRect);
  SetWindowPos(front, nullptr, mainRect.left, mainRect.bottom + 20, 600, 200, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT frontRect{};
  GetWindowRect(front, &frontRect);
  const POINT start{(frontRect.left + frontRect.right) / 2, (frontRect.top + frontRect.bottom) / 2};
  Require("the other window clicked", ClickAt(start, 1));
  Require("the other window is in front", WaitFor([&] { return GetForegroundWindow() == front; }, 3000),
          Describe(GetForegroundWindow()));
  // Under Wine without a window manager a click activates a window without
  // raising it; on Windows it raises it too. Either way the drag must not
  // change which of the two lies above.
  const bool frontAbove = Above(front, main);

  std::string drag = "xdotool mousemove " + At(start) + " mousedown 1";
  for (int y : {0, 1}) {
    for (int x = 510; x <= 520; ++x) {
      POINT at{x, y};
      ClientToScreen(main, &at);
      drag += " sleep 0.02 mousemove " + At(at);
    }
  }
  drag += " sleep 0.02 mousemove " + At(start) + " mouseup 1";
  Require("the drag made", RunUnix(drag, 20000) == 0);
  WaitFor([] { return false; }, 500);
  Check("the drag leaves the other window in front", GetForegroundWindow() == front,
        Describe(GetForegroundWindow()));
  Check("the drag raises nothing: the z-order of the two is as it was", Above(front, main) == frontAbove,
        ZOrder());
  ParkPointer();
  PostMessageA(main, WM_CLOSE, 0, 0);
  Check("closing the main window ends the program", app.Proc().WaitEnd(5000));
}

}  // namespace
}  // namespace e2e
