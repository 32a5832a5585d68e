// A thousand rebuilds and five hundred commands, with a hundred processes
// terminated through the program, while its handle count stays flat.
#include <windows.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/driver/expected.h"
#include "tests/e2e/driver/framework.h"
#include "tests/e2e/driver/target_client.h"
#include "tests/e2e/driver/task_list_check.h"
#include "tests/e2e/driver/vantorix_app.h"

namespace e2e {
namespace {

using expected::TasksEntry;


// Spawns targets with one titled window each, all at once (Wine starts
// processes slowly, in parallel far faster), and waits for their windows.
std::vector<std::string> SpawnVictims(const Target& target, int first, int count) {
  std::vector<std::pair<DWORD, std::string>> spawned;
  for (int n = first; n < first + count; ++n) {
    std::string title = "Victim " + std::to_string(n);
    LRESULT pid = target.Command("spawn open " + title);
    if (pid > 0) spawned.emplace_back(static_cast<DWORD>(pid), title);
  }
  std::vector<std::string> titles;
  for (const auto& [pid, title] : spawned)
    if (WaitTopLevel(pid, "", title, true, 10000)) titles.push_back(title);
  return titles;
}

// Terminate on the row with this title, answered Yes and then OK.
bool TerminateRow(const Vantorix& app, const std::string& title) {
  if (!SelectForCommand(app, app.RowOf(title))) return false;
  if (!app.ChooseTask(TasksEntry::Terminate)) return false;
  auto question = WaitMessageBox(app.Pid(), 3000);
  if (!question || !AnswerMessageBox(question->hwnd, IDYES, 3000)) return false;
  auto result = WaitMessageBox(app.Pid(), 3000);
  if (!result || result->text != expected::kRemoved) return false;
  return AnswerMessageBox(result->hwnd, IDOK, 3000);
}

// Ends the scenario when `failedInARow` rounds in a row got nothing done:
// the program no longer takes commands, and retrying would only run out
// the scenario's time.
void GiveUpWhenStuck(int failedInARow, int limit, const std::string& what) {
  CheckBudget(what);
  if (failedInARow >= limit)
    Abort(what + " goes on", std::to_string(failedInARow) + " rounds in a row got nothing done; screen " +
                                 Screenshot("stuck-" + std::to_string(GetTickCount()), nullptr));
}

int TerminateSpawned(const Vantorix& app, const Target& target, int first, int count) {
  int done = 0, idle = 0;
  for (int batch = first; batch < first + count; batch += 10) {
    std::vector<std::string> titles = SpawnVictims(target, batch, std::min(10, first + count - batch));
    int before = done;
    if (ConfirmedRebuild(app, RebuildBy::F5))
      for (const std::string& title : titles) done += TerminateRow(app, title) ? 1 : 0;
    idle = done > before ? 0 : idle + 1;
    GiveUpWhenStuck(idle, 2, "terminating spawned targets");
  }
  return done;
}

RebuildBy Alternate(int i) { return i % 2 == 1 ? RebuildBy::Paint : RebuildBy::F5; }

E2E_SCENARIO(StressHandles, "stress.handles") {
  Require("the system handle table can be read", KernelHandleCount(GetCurrentProcessId()) > 0);
  Target target = Target::Launch("open Handles A;open Handles B");
  Vantorix app = Vantorix::Launch();
  Require("target rows appear", app.WaitRow("Handles A", 5000));
  auto rowA = [&] { return app.RowOf("Handles A"); };

  // One of each first: the first message box and the first of each call
  // load what the program keeps for its whole run.
  for (int i = 0; i < 20; ++i) ConfirmedRebuild(app, Alternate(i));
  TerminateSpawned(app, target, 0, 1);
  long before = KernelHandleCount(app.Pid());

  int rebuilds = 0;
  DWORD t0 = GetTickCount();
  for (int i = 0, missed = 0; i < 1000; ++i) {
    bool ok = ConfirmedRebuild(app, Alternate(i));
    rebuilds += ok ? 1 : 0;
    missed = ok ? 0 : missed + 1;
    GiveUpWhenStuck(missed, 5, "rebuilding");
  }
  DWORD t1 = GetTickCount();
  Note("1,000 rebuilds (" + std::to_string(ListCount(app.List())) + " rows) took " +
       std::to_string(t1 - t0) + " ms");
  CheckEq("1,000 rebuilds confirmed", rebuilds, 1000);

  int switched = 0, minimized = 0, restored = 0, prioritised = 0, refreshed = 0;
  HWND windowA = target.Window("Handles A");
  // Each command's effect is polled at 1 ms: there are five hundred.
  auto soon = [](const std::function<bool()>& done, DWORD ms) { return WaitFor(done, ms, 1); };
  const int priorities = static_cast<int>(std::size(expected::kPriorities));
  for (int i = 0, idle = 0; i < 100; ++i) {
    const int doneBefore = switched + minimized + restored + prioritised + refreshed;
    if (SelectForCommand(app, rowA()) && app.ChooseTask(TasksEntry::Switch) &&
        soon([&] { return GetForegroundWindow() == windowA || TopLevelZOrder().front() == windowA; }, 2000))
      ++switched;
    SelectForCommand(app, rowA());
    if (app.ChooseTask(TasksEntry::Minimize) && soon([&] { return IsIconic(windowA) != FALSE; }, 2000))
      ++minimized;
    SelectForCommand(app, rowA());
    if (app.ChooseTask(TasksEntry::Restore) && soon([&] { return IsIconic(windowA) == FALSE; }, 2000))
      ++restored;
    // The priority command ends with a rebuild, which clears the selection.
    const expected::PriorityEntry& p = expected::kPriorities[i % priorities];
    if (SelectForCommand(app, rowA()) && app.ChoosePriority(i % priorities) &&
        soon([&] { return ListCurSel(app.List()) == -1 && FactsOf(target.Pid()).priorityClass == p.priorityClass; },
             3000))
      ++prioritised;
    if (SelectForCommand(app, 0) && app.ChooseTask(TasksEntry::Refresh) &&
        soon([&] { return ListCurSel(app.List()) == -1; }, 3000))
      ++refreshed;
    idle = switched + minimized + restored + prioritised + refreshed > doneBefore ? 0 : idle + 1;
    GiveUpWhenStuck(idle, 3, "the window, priority and refresh commands");
  }
  DWORD t2 = GetTickCount();
  // Counted before the terminates, which may give up the scenario.
  CheckEq("100 switches", switched, 100);
  CheckEq("100 minimizes", minimized, 100);
  CheckEq("100 restores", restored, 100);
  CheckEq("100 priority changes (25 of each class)", prioritised, 100);
  CheckEq("100 refreshes", refreshed, 100);
  int terminated = TerminateSpawned(app, target, 1, 100);
  Note("500 window, priority and refresh commands took " + std::to_string(t2 - t1) +
       " ms, 100 terminates " + std::to_string(GetTickCount() - t2) + " ms");
  CheckEq("100 terminates of spawned targets", terminated, 100);

  // The last command's handles close as its calls return.
  WaitSteady([&] { return std::to_string(KernelHandleCount(app.Pid())); }, 300, 5000);
  long after = KernelHandleCount(app.Pid());
  Note("Vantorix handles (SystemHandleInformation, owner pid): before " + std::to_string(before) +
       ", after " + std::to_string(after));
  Check("handle count stays flat (within 5)", before > 0 && after >= 0 && after - before <= 5,
        "before " + std::to_string(before) + ", after " + std::to_string(after));
  Require("Vantorix still runs", app.Proc().Running());
  target.Command("close-all");
  app.ExitByMenu(5000);
}

}  // namespace
}  // namespace e2e
