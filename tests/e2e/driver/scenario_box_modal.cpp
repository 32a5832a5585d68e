// A message box is modal to every window of the program, not only to the
// one it belongs to: with the About box open and the main window brought
// back from the tray beside it, System Info's message leaves both disabled,
// and a click and Del on the main window's list open nothing.
#include <windows.h>

#include <string>

#include "tests/e2e/driver/expected.h"
#include "tests/e2e/driver/framework.h"
#include "tests/e2e/driver/target_client.h"
#include "tests/e2e/driver/user_view.h"
#include "tests/e2e/driver/vantorix_app.h"
#include "tests/e2e/driver/win.h"

namespace e2e {
namespace {

// The visible message boxes (dialog class) of the process.
int VisibleBoxesOf(DWORD pid) { return static_cast<int>(FindTopLevel(pid, "#32770", "", true).size()); }

E2E_SCENARIO(BoxDisablesEveryWindow, "modal.box_disables_every_window") {
  Require("the registry holds neither System Info entry",
          !RegValueExists(expected::kMsinfoKey, expected::kMsinfoValue) &&
              !RegValueExists(expected::kLocationKey, expected::kLocationValue));
  Target target = Target::Launch();
  Require("the target's window opens", target.Open("E2E Modal Row") != nullptr);
  Vantorix app = Vantorix::Launch();
  HWND main = app.Main();
  Require("the target is listed", app.WaitRow("E2E Modal Row", 5000));

  HWND about = app.OpenAbout();
  Require("Help > About opens the About box", about != nullptr);
  TrayMessage(main, WM_LBUTTONDBLCLK);
  Require("the tray icon brings the main window back beside About",
          WaitFor([&] { return IsWindowVisible(main) && IsWindowVisible(about); }, 3000));

  // About moved aside, as a user drags it, so that the main window's list
  // can be clicked beside it.
  RECT mainRect{};
  GetWindowRect(main, &mainRect);
  SetWindowPos(about, nullptr, mainRect.right + 10, mainRect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

  HWND sysInfo = ChildWithText(about, expected::kAboutSysInfo.text);
  Require("About's System Info button found", sysInfo != nullptr);
  Require("About brought to the front", BringToFront(about));
  Require("System Info clicked", ClickAt(CentreOf(sysInfo), 1));
  auto box = WaitMessageBox(app.Pid(), 3000);
  Require("System Info's message shows", box.has_value());
  CheckEq("its text", box->text, std::string(expected::kSysInfoUnavailable));

  Check("the main window is disabled while the box is open", !IsWindowEnabled(main));
  Check("the About box is disabled while the box is open", !IsWindowEnabled(about));
  const int row = app.RowOf("E2E Modal Row");
  const int selected = ListCurSel(app.List());
  const POINT at = ListRowPoint(app.List(), row);
  // (WindowFromPoint answers the main window itself while it is disabled.)
  HWND under = WindowFromPoint(at);
  Require("the row can be clicked: nothing covers it", under && GetAncestor(under, GA_ROOT) == main,
          Describe(under) + "; the box " + Describe(box->hwnd) + "; About " + Describe(about));
  Require("a click on the main window's row", ClickAt(at, 1));
  // Del is the Terminate entry's shortcut: were the window enabled, the
  // click would have given it the keyboard and the row.
  Require("Del typed there", TypeKeysWithXFocus(main, at, "Delete"));
  WaitFor([] { return false; }, 1000);
  CheckEq("the click selects nothing", ListCurSel(app.List()), selected);
  CheckEq("Del opens nothing: the one box is still the only one", VisibleBoxesOf(app.Pid()), 1);

  if (IsWindow(box->hwnd)) AnswerMessageBox(box->hwnd, IDOK, 3000);
  for (int i = 0; i < 3; ++i) {  // whatever else opened, answered so that the program can end
    auto more = WaitMessageBox(app.Pid(), 500);
    if (!more) break;
    if (!AnswerMessageBox(more->hwnd, IDNO, 3000)) AnswerMessageBox(more->hwnd, IDOK, 3000);
  }
  Check("the main window is enabled again after the box", WaitFor([&] { return IsWindowEnabled(main) != FALSE; }, 3000));
  if (HWND ok = ChildWithText(about, expected::kAboutOk.text)) PostMessageA(ok, BM_CLICK, 0, 0);
  target.Command("close-all");
  PostMessageA(main, WM_CLOSE, 0, 0);
  Check("closing the main window ends the program", app.Proc().WaitEnd(5000));
}

}  // namespace
}  // namespace e2e
