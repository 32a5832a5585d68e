// A drag with the left button held is a pointer too. Its movements carry
// wParam 1 (MK_LBUTTON), the tray icon's identifier, so crossing the main
// window's top row at x = 515 and 516 at 192 DPI (the numbers of a double
// click and a right press on the icon) looks like the icon's notification
// in all but where the pointer is: it must bring nothing back and raise
// nothing.
#include <windows.h>

#include <string>
#include <vector>

#include "tests/e2e/driver/framework.h"
#include "tests/e2e/driver/target_client.h"
#include "tests/e2e/driver/user_view.h"
#include "tests/e2e/driver/vantorix_app.h"
#include "tests/e2e/driver/win.h"

namespace e2e {
namespace {

// The first top-level windows in z-order, for failure details.
std::string ZOrder() {
  std::string out;
  const std::vector<HWND> z = TopLevelZOrder();
  for (size_t i = 0; i < z.size() && i < 8; ++i)
    if (IsWindowVisible(z[i])) out += Describe(z[i]) + " | ";
  return out;
}

std::string At(POINT p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

E2E_SCENARIO(DragIsOnlyADrag, "tray.drag_is_only_a_drag") {
  PrefixDpi dpi(192);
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
  // The other program's window beside the main window, clear of its top row.
  RECT mainRect{};
  GetWindowRect(main, &mainRect);
  SetWindowPos(front, nullptr, mainRect.left, mainRect.bottom + 20, 400, 200, SWP_NOZORDER | SWP_NOACTIVATE);

  // The left button pressed on the main window's top row, clear of the
  // numbers; while it is held the other program's window comes in front
  // (as a window that pops up does), then the pointer runs across x 510 to
  // 520 and the button is let go there.
  POINT press{300, 0};
  ClientToScreen(main, &press);
  Require("the button pressed on the main window's top row",
          RunUnix("xdotool mousemove " + At(press) + " mousedown 1", 5000) == 0);
  SetWindowPos(front, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  const bool inFront = WaitFor([&] { return Above(front, main); }, 2000);
  std::string drag = "xdotool";
  for (int y : {0, 1}) {
    for (int x = 510; x <= 520; ++x) {
      POINT at{x, y};
      ClientToScreen(main, &at);
      drag += " mousemove " + At(at) + " sleep 0.02";
    }
  }
  drag += " mouseup 1";
  const bool dragged = RunUnix(drag, 20000) == 0;
  if (!dragged) RunUnix("xdotool mouseup 1", 5000);  // never leave the button held for what comes next
  Require("the other window came in front while the button was held", inFront, ZOrder());
  Require("the drag made", dragged);
  WaitFor([] { return false; }, 500);
  Check("the drag raises nothing: the other window still lies above the main window", Above(front, main),
        ZOrder());
  ParkPointer();
  PostMessageA(main, WM_CLOSE, 0, 0);
  Check("closing the main window ends the program", app.Proc().WaitEnd(5000));
}

}  // namespace
}  // namespace e2e
