// The task list against a known population of windows: the target helper's
// visible titled windows are rows, in z-order, with their own titles and
// handles; its untitled and hidden windows are not.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/driver/expected.h"
#include "tests/e2e/driver/framework.h"
#include "tests/e2e/driver/target_client.h"
#include "tests/e2e/driver/vantorix_app.h"
#include "tests/e2e/driver/win.h"

namespace e2e {
namespace {

E2E_SCENARIO(TargetWindowsInZOrder, "tasklist.target_windows") {
  Target target = Target::Launch();
  HWND alpha = target.Open("E2E Alpha");
  HWND untitled = target.OpenUntitled();
  HWND hidden = target.OpenHidden("E2E Hidden");
  HWND twin1 = target.Open("E2E Twin");
  HWND twin2 = target.Open("E2E Twin");
  HWND beta = target.Open("E2E Beta");
  Require("target opened its windows",
          alpha && untitled && hidden && twin1 && twin2 && beta && twin1 != twin2);

  Vantorix app = Vantorix::Launch();
  Require("rows of the target appear", app.WaitRow("E2E Beta", 5000), Join(app.Titles()));
  // A repaint rebuilds: make one now so the list and the walk below see
  // the same z-order.
  InvalidateRect(app.Main(), nullptr, TRUE);
  WaitFor([&] { return ListCount(app.List()) > 0 && app.RowOf("E2E Beta") >= 0; }, 3000);

  // What the system itself says: the target's visible titled windows, top first.
  std::vector<HWND> expected;
  for (HWND w : TopLevelZOrder())
    if (PidOf(w) == target.Pid() && IsWindowVisible(w) && !TextOf(w).empty()) expected.push_back(w);
  std::vector<HWND> rows;
  std::vector<std::string> rowTitles;
  int n = ListCount(app.List());
  for (int i = 0; i < n; ++i) {
    HWND w = reinterpret_cast<HWND>(ListItemData(app.List(), i));
    if (PidOf(w) == target.Pid()) {
      rows.push_back(w);
      rowTitles.push_back(ListText(app.List(), i));
    }
  }
  std::vector<std::string> expectedTitles;
  for (HWND w : expected) expectedTitles.push_back(TextOf(w));

  CheckEq("target has four visible titled windows", expected.size(), size_t{4});
  Check("target's rows are its visible titled windows in z-order", rows == expected,
        "rows: " + Join(rowTitles) + "; z-order: " + Join(expectedTitles));
  CheckEq("row titles are the window titles", Join(rowTitles), Join(expectedTitles));
  Check("untitled window has no row", std::find(rows.begin(), rows.end(), untitled) == rows.end());
  Check("hidden titled window has no row", app.RowOf("E2E Hidden") == -1);
  Check("hidden control window has no row",
        app.RowOf("vx-target " + std::to_string(target.Pid())) == -1);
  int twins = static_cast<int>(std::count(rowTitles.begin(), rowTitles.end(), "E2E Twin"));
  CheckEq("one process's window title opened twice gives two rows", twins, 2);
  Check("the two rows carry the two windows' handles",
        std::find(rows.begin(), rows.end(), twin1) != rows.end() &&
            std::find(rows.begin(), rows.end(), twin2) != rows.end());
  Check("the program's own main window has its row", app.RowOf(expected::kMainTitle) >= 0,
        Join(app.Titles()));
  Check("no row has an empty title", app.RowOf("") == -1);
  app.ExitByMenu(5000);
}

}  // namespace
}  // namespace e2e
