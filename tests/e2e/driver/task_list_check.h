// The task list read against the system: what a rebuild must show is every
// visible top-level window with a title, top of the z-order first, each row
// holding its window. Used where windows and processes come and go faster
// than a user could watch.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/e2e/driver/vantorix_app.h"

namespace e2e {

struct TaskRow {
  HWND hwnd;
  std::string title;
  bool operator==(const TaskRow&) const = default;
};

// The tasks read by this driver, top of the z-order first.
std::vector<TaskRow> SystemTasks();
// The list's rows: each row's text and the window in its item data.
std::vector<TaskRow> ListRows(const Vantorix& app);
std::string RowsText(const std::vector<TaskRow>& rows);

// Selects a row as another program would (LB_SETCURSEL); false for -1.
bool SetSelection(const Vantorix& app, int row);
// SetSelection for a command to act on: made once the paints due have come
// (each rebuilds the list, which leaves no row selected), and made again
// (up to three times) when a paint that was due meanwhile took it away.
bool SelectForCommand(const Vantorix& app, int row);
// F5 (posted to the list, as typed: the accelerator table turns it into
// Refresh) or a repaint of the main window, confirmed by its rebuild: a
// rebuild fills the list again with no row selected, so a selection made
// just before the trigger going away proves that this trigger ran one.
enum class RebuildBy { F5, Paint };
bool ConfirmedRebuild(const Vantorix& app, RebuildBy trigger);

// Empty when the list equals the system's tasks in z-order; otherwise both
// sides. Retries for 2 s: a window of a process just ended goes away a
// moment later.
std::string ListAgainstSystem(const Vantorix& app);
// Empty when the list is whole: as many rows as LB_GETCOUNT says, every
// row's text the title of an existing visible window, and as many rows as
// there are tasks; otherwise what is wrong.
std::string ListWhole(const Vantorix& app);
// Checks that F5 rebuilds and that the list then equals the system's tasks.
void CheckMatchesSystem(const std::string& what, const Vantorix& app);
// Waits until the system's tasks have not changed for half a second.
void SettleTasks();

}  // namespace e2e
