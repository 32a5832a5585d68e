/*
 * Reads the list box and the system's top-level windows into the same row type and compares the
 * two. Either side can change between reads, so the comparisons poll for up to two seconds before
 * they report a difference. Rebuilds are recognized through the selection, which is set first and
 * then watched until it goes.
 */
#include "tests/e2e/driver/task_list_check.h"

#include "tests/e2e/driver/framework.h"

namespace e2e {

std::vector<TaskRow> SystemTasks() {
  std::vector<TaskRow> rows;
  for (HWND w : TopLevelZOrder()) {
    if (!(GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE)) continue;
    std::string title = TextOf(w);
    if (!title.empty()) rows.push_back({w, title});
  }
  return rows;
}

std::vector<TaskRow> ListRows(const Vantorix& app) {
  std::vector<TaskRow> rows;
  int n = ListCount(app.List());
  for (int i = 0; i < n; ++i)
    rows.push_back({reinterpret_cast<HWND>(ListItemData(app.List(), i)), ListText(app.List(), i)});
  return rows;
}

std::string RowsText(const std::vector<TaskRow>& rows) {
  std::string s = std::to_string(rows.size()) + " rows:";
  for (const TaskRow& r : rows)
    s += " [" + Hex(static_cast<uint32_t>(reinterpret_cast<UINT_PTR>(r.hwnd))) + " " + r.title + "]";
  return s;
}

// LB_SETCURSEL answers with the index it selected, or -1 for one past the end: row 3 of 3 rows
// gives false. Row -1 is refused beforehand, because clearing the selection also answers -1 and
// would pass the comparison.
bool SetSelection(const Vantorix& app, int row) {
  return row >= 0 && SendTimeout(app.List(), LB_SETCURSEL, row, 0) == row;
}

bool SelectForCommand(const Vantorix& app, int row) {
  if (row < 0) return false;
  for (int attempt = 0; attempt < 3; ++attempt) {
    app.WaitPainted();
    if (!SetSelection(app, row)) return false;
    // The condition never holds, so this just waits 20 ms for a late paint to show itself.
    WaitFor([] { return false; }, 20);
    if (!app.PaintDue() && ListCurSel(app.List()) == row) return true;
  }
  return ListCurSel(app.List()) == row;
}

bool ConfirmedRebuild(const Vantorix& app, RebuildBy trigger) {
  HWND list = app.List();
  // An empty list has no row to select, so a rebuild could not be noticed.
  if (SendTimeout(list, LB_GETCOUNT, 0, 0) <= 0 || !SetSelection(app, 0)) return false;
  if (trigger == RebuildBy::Paint) {
    InvalidateRect(app.Main(), nullptr, TRUE);
  } else {
    PostMessageA(list, WM_KEYDOWN, VK_F5, 0x003F0001);
    PostMessageA(list, WM_KEYUP, VK_F5, 0xC03F0001);
  }
  // A rebuild takes a few milliseconds; the stress loops confirm thousands.
  return WaitFor([&] { return SendTimeout(list, LB_GETCURSEL, 0, 0) == -1; }, 5000, 1);
}

std::string ListAgainstSystem(const Vantorix& app) {
  // Declared outside the poll so that the message shows the last pair compared.
  std::vector<TaskRow> list, system;
  WaitFor([&] {
    list = ListRows(app);
    system = SystemTasks();
    return list == system;
  }, 2000);
  if (list == system) return {};
  return "list " + RowsText(list) + " / system " + RowsText(system);
}

std::string ListWhole(const Vantorix& app) {
  std::string problem;
  WaitFor([&] {
    // Drops the previous attempt's finding, or one passing mismatch would fail every retry.
    problem.clear();
    std::vector<TaskRow> rows = ListRows(app);
    std::vector<TaskRow> system = SystemTasks();
    size_t tasks = system.size();
    // Counts again after reading: 5 rows read but 6 counted now means the list changed meanwhile.
    if (static_cast<int>(rows.size()) != ListCount(app.List())) problem = "row count changed while read";
    for (const TaskRow& r : rows) {
      if (!IsWindow(r.hwnd) || !IsWindowVisible(r.hwnd) || TextOf(r.hwnd) != r.title) {
        problem = "row \"" + r.title + "\" names no such window";
        break;
      }
    }
    // Compares only the number of rows, not their order as ListAgainstSystem does.
    if (problem.empty() && rows.size() != tasks)
      problem = std::to_string(rows.size()) + " rows for " + std::to_string(tasks) + " tasks: list " +
                RowsText(rows) + " / system " + RowsText(system);
    return problem.empty();
  }, 2000);
  return problem;
}

void CheckMatchesSystem(const std::string& what, const Vantorix& app) {
  Check(what + ": F5 rebuilds", ConfirmedRebuild(app, RebuildBy::F5));
  std::string diff = ListAgainstSystem(app);
  Check(what + ": the list equals the visible titled windows in z-order", diff.empty(), diff);
}

// The compared text holds order, handles and titles, so a reordered or renamed window counts as a
// change too.
void SettleTasks() { WaitSteady([] { return RowsText(SystemTasks()); }, 500, 10000); }

}  // namespace e2e
