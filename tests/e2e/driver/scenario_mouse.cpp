// The mouse as a user holds it: the Tasks pop-up under the right button
// (where it opens, to the pixel, and its entries chosen by the right
// button), the real tray icon clicked in the shell's tray, and which parts
// of the splash answer a click.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/driver/expected.h"
#include "tests/e2e/driver/framework.h"
#include "tests/e2e/driver/target_client.h"
#include "tests/e2e/driver/user_view.h"
#include "tests/e2e/driver/vantorix_app.h"
#include "tests/e2e/driver/win.h"

namespace e2e {
namespace {

std::string PointText(POINT p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// Closes whatever menus are open (Escape for each level).
void CloseMenus(DWORD pid) {
  for (int i = 0; i < 3 && !Popups(pid).empty(); ++i) {
    TypeKeys("Escape");
    WaitFor([&] { return Popups(pid).empty(); }, 1000);
  }
}

// A right click (press and release) at a screen point.
bool RightClick(POINT p) { return ClickAt(p, 3); }

// ---------------------------------------------------------------- the pop-up's place

E2E_SCENARIO(PopupAtPointer, "mouse.popup_at_pointer") {
  Vantorix app = Vantorix::Launch();
  HWND list = app.List();
  RECT client = ClientRectOnScreen(list);
  int rows = ListCount(list);
  Require("the task list has rows", rows > 0);
  struct Case {
    const char* name;
    POINT at;
  };
  // Inside the client area, near each of its edges and in the middle; on
  // rows and below the last row.
  const Case cases[] = {
      {"near the top-left corner", {client.left + 3, client.top + 3}},
      {"in the middle", {(client.left + client.right) / 2, (client.top + client.bottom) / 2}},
      {"near the bottom-right corner", {client.right - 4, client.bottom - 4}},
      {"on the first row", ListRowPoint(list, 0)},
  };
  for (const Case& c : cases) {
    const std::string what = std::string("right click ") + c.name + " (" + PointText(c.at) + ")";
    Require(what + ": clicked", RightClick(c.at));
    HWND popup = WaitTopLevel(app.Pid(), "#32768", "", true, 3000);
    Require(what + ": the Tasks menu pops up", popup != nullptr);
    RECT r = {};
    GetWindowRect(popup, &r);
    Check(what + ": the pop-up's top-left corner is exactly at the pointer",
          r.left == c.at.x && r.top == c.at.y,
          "pointer " + PointText(c.at) + ", pop-up " + RectText(r) + " (off by " +
              std::to_string(r.left - c.at.x) + "," + std::to_string(r.top - c.at.y) + ")");
    CloseMenus(app.Pid());
    Require(what + ": the pop-up closes", Popups(app.Pid()).empty());
  }
  ParkPointer();
  app.ExitByMenu(5000);
}

// ---------------------------------------------------------------- the pop-up's entries

// The rows of a pop-up as its picture shows them: runs of rows with dark
// text in the left part of the menu (entries) and rows crossed by a grey
// line (separators), top to bottom, in pixels from the pop-up's top.
struct MenuBand {
  bool separator;
  int top, bottom;  // rows, inclusive
  int Middle() const { return (top + bottom) / 2; }
};

std::vector<MenuBand> MenuBands(HWND popup, const std::string& name) {
  RECT r = {};
  GetWindowRect(popup, &r);
  Pixels px = Grab(name, r);
  std::vector<MenuBand> bands;
  if (px.Empty()) return bands;
  // Text and shortcut columns lie left of 60 %; the submenu arrow and the
  // frame are left out.
  int from = px.width * 8 / 100, to = px.width * 60 / 100;
  // A highlighted entry counts as an entry, whatever its colour's brightness.
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  for (int y = 3; y < px.height - 3; ++y) {
    int dark = 0, grey = 0;
    for (int x = from; x < to; ++x) {
      int lum = px.Lum(x, y);
      if (lum < 100 || px.Color(x, y) == highlight) ++dark;
      else if (lum < 225) ++grey;
    }
    bool separator = grey > (to - from) / 2;
    bool text = !separator && dark > 0;
    if (!separator && !text) continue;
    if (!bands.empty() && bands.back().separator == separator && bands.back().bottom == y - 1)
      bands.back().bottom = y;
    else
      bands.push_back({separator, y, y});
  }
  return bands;
}

std::string BandsText(const std::vector<MenuBand>& bands) {
  std::string text;
  for (const MenuBand& b : bands) text += b.separator ? "- " : "E ";
  return text;
}

// The entries' bands only, in order.
std::vector<MenuBand> Entries(const std::vector<MenuBand>& bands) {
  std::vector<MenuBand> entries;
  for (const MenuBand& b : bands)
    if (!b.separator) entries.push_back(b);
  return entries;
}

// Looks at the pop-up with the pointer off it (nothing highlighted) and
// returns the screen point in the middle of entry `index`; {-1,-1} when
// the pop-up does not show `expectedLayout`.
POINT EntryPoint(HWND popup, int index, const std::string& expectedLayout, const std::string& name) {
  RECT r = {};
  GetWindowRect(popup, &r);
  // Off the pop-up, so the pointer itself picks no entry. An entry still
  // highlighted when the picture is taken shows as one band all the same.
  MovePointer({r.left - 12, r.top + 12});
  auto bands = MenuBands(popup, name);
  std::string layout = BandsText(bands);
  if (!Check(name + " shows its entries and separators", layout == expectedLayout,
             "rows seen: [" + layout + "], expected [" + expectedLayout + "]"))
    return {-1, -1};
  auto entries = Entries(bands);
  return {r.left + (r.right - r.left) / 4, r.top + entries[index].Middle()};
}

using expected::kPriorityPopupLayout;
using expected::kTasksPopupLayout;
using expected::TasksEntry;

// An entry's index among the pop-up's entries (separators not counted).
int EntryIndex(TasksEntry entry) { return static_cast<int>(entry); }

E2E_SCENARIO(PopupRightButton, "mouse.popup_right_button") {
  Target target = Target::Launch();
  HWND a = target.Open("E2E Popup A");
  Require("target window", a != nullptr);
  Vantorix app = Vantorix::Launch();
  DWORD pid = app.Pid();

  // Opens the pop-up by a right click on the row and returns it.
  auto openOn = [&](const std::string& what, int row) -> HWND {
    CloseMenus(pid);
    if (!RightClick(ListRowPoint(app.List(), row))) return nullptr;
    HWND popup = WaitTopLevel(pid, "#32768", "", true, 3000);
    Check(what + ": the Tasks menu pops up", popup != nullptr);
    return popup;
  };
  auto closedAfter = [&](const std::string& what) {
    Check(what + ": the menus close", WaitFor([&] { return Popups(pid).empty(); }, 3000));
  };

  {  // Minimize Task
    const std::string what = "right button on Minimize Task";
    int row = app.SelectRow("E2E Popup A");
    if (HWND popup = openOn(what, row)) {
      POINT at = EntryPoint(popup, EntryIndex(TasksEntry::Minimize), kTasksPopupLayout, "tasks_popup_entries");
      if (at.x >= 0) {
        Require(what + ": clicked", RightClick(at));
        Check(what + ": minimizes the task's window", WaitFor([&] { return IsIconic(a) != FALSE; }, 3000));
        closedAfter(what);
      }
    }
  }
  {  // Priority > High, through the submenu
    const std::string what = "right button on Priority > High";
    int row = app.SelectRow("E2E Popup A");
    if (HWND popup = openOn(what, row)) {
      POINT at = EntryPoint(popup, EntryIndex(TasksEntry::Priority), kTasksPopupLayout, "tasks_popup_entries");
      if (at.x >= 0) {
        Require(what + ": Priority clicked", RightClick(at));
        HWND sub = nullptr;
        WaitFor(
            [&] {
              for (HWND p : Popups(pid))
                if (p != popup) sub = p;
              return sub != nullptr;
            },
            3000);
        Check(what + ": the right button opens the Priority submenu", sub != nullptr);
        if (sub) {
          POINT high = EntryPoint(sub, expected::kPriorityHigh, kPriorityPopupLayout, "priority_submenu_entries");
          if (high.x >= 0) {
            Require(what + ": High clicked", RightClick(high));
            Check(what + ": sets the task's process to High",
                  WaitFor([&] { return FactsOf(target.Pid()).priorityClass == expected::kPriorities[expected::kPriorityHigh].priorityClass; }, 3000),
                  "priority class " + Hex(FactsOf(target.Pid()).priorityClass));
            closedAfter(what);
          }
        }
      }
    }
  }
  {  // Refresh Task List
    const std::string what = "right button on Refresh Task List";
    int row = app.SelectRow("E2E Popup A");
    Require("a window opened after the last rebuild", target.Open("E2E Popup Later") != nullptr);
    Require("it has no row yet", app.RowOf("E2E Popup Later") == -1);
    if (HWND popup = openOn(what, row)) {
      POINT at = EntryPoint(popup, EntryIndex(TasksEntry::Refresh), kTasksPopupLayout, "tasks_popup_entries");
      if (at.x >= 0) {
        Require(what + ": clicked", RightClick(at));
        Check(what + ": rebuilds the list", app.WaitRow("E2E Popup Later", 3000));
        CheckEq(what + ": no row selected after the rebuild", ListCurSel(app.List()), -1);
        closedAfter(what);
      }
    }
  }
  CloseMenus(pid);
  ParkPointer();
  app.ExitByMenu(5000);
}

// ---------------------------------------------------------------- the real tray icon
// In plain Xvfb Wine's explorer shows each icon as a child window of its
// "Wine System Tray" window; the clicks below are real X clicks on it, so
// the program sees what the shell passes on for its record, not a message
// made up by this driver.

E2E_SCENARIO(RealTrayIcon, "mouse.tray_icon") {
  std::vector<HWND> before = TrayIconWindows();
  Vantorix app = Vantorix::Launch();
  HWND main = app.Main();
  HWND icon = nullptr;
  WaitFor(
      [&] {
        for (HWND w : TrayIconWindows())
          if (std::find(before.begin(), before.end(), w) == before.end()) icon = w;
        return icon != nullptr;
      },
      3000);
  Require("the program's icon shows in the shell's tray", icon != nullptr,
          std::to_string(TrayIconWindows().size()) + " icons");
  std::string shot = ScreenshotRect("tray_with_icon", [&] {
    RECT r = {};
    GetWindowRect(GetParent(icon), &r);
    return r;
  }());
  if (!shot.empty()) Note("saved " + shot);

  struct Case {
    const char* name;
    const char* clicks;  // xdotool
    bool shows;
  };
  // A single left click comes first: more than a double-click time passes
  // before the double click, so the two never pair.
  const Case cases[] = {
      {"a left click", "click 1", false},
      {"a left double click", "click --repeat 2 --delay 80 1", true},
      {"a right click", "click 3", true},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.name) + " on the tray icon";
    PostMessageA(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Require(what + ": the window was sent to the tray",
            WaitFor([&] { return !IsWindowVisible(main); }, 3000));
    POINT at = CentreOf(icon);
    Require(what + ": clicked", RunUnix("xdotool mousemove " + std::to_string(at.x) + " " +
                                            std::to_string(at.y) + " " + c.clicks,
                                        5000) == 0);
    if (c.shows) {
      Check(what + " brings the window back",
            WaitFor([&] { return IsWindowVisible(main) && !IsIconic(main); }, 3000));
      Check(what + " puts it on top", WaitFor([&] { return OnTop(main); }, 2000));
    } else {
      WaitFor([&] { return IsWindowVisible(main) != FALSE; }, 800);
      Check(what + " leaves it in the tray", !IsWindowVisible(main));
    }
  }
  if (!IsWindowVisible(main)) ShowWindow(main, SW_RESTORE);
  ParkPointer();
  app.ExitByMenu(5000);
}

// ---------------------------------------------------------------- the splash

// A point in twips from the splash's client corner.
struct SplashSpot {
  const char* name;
  int x, y;
};
// A bare part of the frame: below the logo, left of the labels.
constexpr SplashSpot kFrameSpot = {"the frame", 600, 3700};
// The middle of a place in the frame (the logo, a label).
SplashSpot MiddleOf(const char* name, const expected::Place& inFrame) {
  return {name, expected::kSplashFrame.left + inFrame.left + inFrame.width / 2,
          expected::kSplashFrame.top + inFrame.top + inFrame.height / 2};
}

// One click on `inert` (which must leave the splash open), then one on the
// frame (which must close it before its 3 s timer would). The timer is the
// yardstick: a click that did nothing shows as a close about 3 s after the
// splash appeared.
void SplashClicks(const SplashSpot& inert) {
  auto [process, splash, seenAt] = StartToSplash();
  DWORD pid = process.Pid();
  auto closed = [&] { return VisibleMainOf(pid) != nullptr || !IsWindowVisible(splash); };

  const std::string what = std::string("a click on ") + inert.name;
  Require(what + ": clicked", ClickAt(ClientTwips(splash, inert.x, inert.y), 1));
  // Long enough for a click to have acted; short of the timer's 3 s.
  WaitFor(closed, 400);
  DWORD since = GetTickCount() - seenAt;
  Require(what + ": judged before the splash's timer was due", since < 2000,
          std::to_string(since) + " ms after the splash showed");
  Check(what + " leaves the splash open", !closed());

  Require("a click on the frame: clicked", ClickAt(ClientTwips(splash, kFrameSpot.x, kFrameSpot.y), 1));
  DWORD clickedAt = GetTickCount();
  HWND main = nullptr;
  bool came = WaitFor([&] { return (main = VisibleMainOf(pid)) != nullptr; }, 5000);
  DWORD cameAt = GetTickCount();
  Note("the frame click was in at " + std::to_string(clickedAt - seenAt) + " ms, the main window at " +
       std::to_string(cameAt - seenAt) + " ms after the splash showed");
  Check("a click on the frame closes the splash well before its timer (under 2500 ms after it showed)",
        came && cameAt - seenAt < 2500, std::to_string(cameAt - seenAt) + " ms");
  Check("the splash is gone", WaitFor([&] { return !IsWindow(splash) || !IsWindowVisible(splash); }, 2000));
  ParkPointer();
  EndByCtrlX(process, main);
}

E2E_SCENARIO(SplashClickLogo, "mouse.splash_click_logo") {
  SplashClicks(MiddleOf("the logo", expected::kSplashLogo));
}
E2E_SCENARIO(SplashClickVersion, "mouse.splash_click_version") {
  SplashClicks(MiddleOf("the version label", expected::kSplashLabels[0].place));
}
E2E_SCENARIO(SplashClickNotice, "mouse.splash_click_notice") {
  SplashClicks(MiddleOf("the notice label", expected::kSplashLabels[1].place));
}
E2E_SCENARIO(SplashClickCompany, "mouse.splash_click_company") {
  SplashClicks(MiddleOf("the company label", expected::kSplashLabels[2].place));
}

}  // namespace
}  // namespace e2e
