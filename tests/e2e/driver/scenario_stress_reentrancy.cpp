// A paint of the main window and a focus change arriving while each of the
// program's message boxes is open: the list is rebuilt meanwhile, stays
// whole, and the answer given afterwards acts on what is true then.
#include <windows.h>

#include <string>

#include "tests/e2e/driver/box_watch.h"
#include "tests/e2e/driver/expected.h"
#include "tests/e2e/driver/framework.h"
#include "tests/e2e/driver/target_client.h"
#include "tests/e2e/driver/task_list_check.h"
#include "tests/e2e/driver/user_view.h"
#include "tests/e2e/driver/vantorix_app.h"

namespace e2e {
namespace {

using expected::TasksEntry;

// A paint and a focus change while a box is open; true when the list was
// rebuilt meanwhile (the selection made before went away).
bool Disturb(const Vantorix& app, HWND elsewhere) {
  HWND list = app.List();
  if (ListCount(list) > 0) SetSelection(app, 0);
  SetForegroundWindow(elsewhere);
  InvalidateRect(app.Main(), nullptr, TRUE);
  PostMessageA(app.Main(), WM_SETFOCUS, 0, 0);
  SetForegroundWindow(app.Main());
  return WaitFor([&] { return ListCurSel(list) == -1; }, 3000);
}

void CheckWholeWhileOpen(const std::string& what, const Vantorix& app) {
  std::string problem = ListWhole(app);
  Check(what + ": the list is whole while it is open", problem.empty(), problem);
}

void CheckAfterBox(const std::string& what, const Vantorix& app) {
  std::string problem = ListWhole(app);
  Check(what + ": afterwards the list is whole", problem.empty(), problem);
  CheckMatchesSystem(what, app);
}

bool AnswerAny(DWORD pid, int button) {
  auto box = WaitMessageBox(pid, 3000);
  return box && AnswerMessageBox(box->hwnd, button, 3000);
}

bool Kill(DWORD pid) {
  HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
  bool ended = h && TerminateProcess(h, 0) && WaitForSingleObject(h, 5000) == WAIT_OBJECT_0;
  if (h) CloseHandle(h);
  return ended;
}

E2E_SCENARIO(StressReentrancy, "stress.reentrancy") {
  Target target = Target::Launch("open Reentry A;open Reentry B");
  Vantorix app = Vantorix::Launch();
  Require("target rows appear", app.WaitRow("Reentry A", 5000));
  HWND other = target.Window("Reentry B");
  // The same watcher that must see no box in the churn sees these.
  BoxWatch boxes(app.Pid());

  struct Victim {
    DWORD pid = 0;
    std::string title;
  };
  // A spawned target's window, listed and selected.
  auto selectedVictim = [&](const std::string& title) {
    Victim v{static_cast<DWORD>(target.Command("spawn open " + title)), title};
    Require(title + " spawned", v.pid > 0 && WaitTopLevel(v.pid, "", title, true, 5000));
    Require(title + " listed", ConfirmedRebuild(app, RebuildBy::F5) && app.RowOf(title) >= 0);
    Require(title + ": row selected", SelectForCommand(app, app.RowOf(title)));
    return v;
  };
  auto resultBox = [&](const std::string& text) {
    const std::string what = "\"" + text + "\"";
    auto box = WaitMessageBox(app.Pid(), 3000);
    Require(what + ": shows", box.has_value());
    CheckEq(what + ": its text", box->text, text);
    Check(what + ": a paint while it is open rebuilds the list", Disturb(app, other));
    CheckWholeWhileOpen(what, app);
    Require(what + ": answered", AnswerMessageBox(box->hwnd, IDOK, 3000));
    CheckAfterBox(what, app);
  };

  {  // The terminate question, answered Yes after a rebuild during it: the
     // task it asked about ends, and no other.
    const std::string what = "terminate question";
    Victim v = selectedVictim("Victim asked");
    Require(what + ": Tasks > Terminate Task chosen", app.ChooseTask(TasksEntry::Terminate));
    auto box = WaitMessageBox(app.Pid(), 3000);
    Require(what + ": shows", box.has_value());
    Check(what + ": a paint while it is open rebuilds the list", Disturb(app, other));
    CheckWholeWhileOpen(what, app);
    Require(what + ": answered Yes", AnswerMessageBox(box->hwnd, IDYES, 3000));
    resultBox(expected::kRemoved);
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, v.pid);
    Check(what + ": Yes after the rebuild ends the task asked about",
          !h || WaitForSingleObject(h, 3000) == WAIT_OBJECT_0);
    if (h) CloseHandle(h);
    Check(what + ": and no other", target.Proc().Running());
  }
  {  // "removed": a live victim, Yes.
    Victim v = selectedVictim("Victim removed");
    Require("removed: Tasks > Terminate Task chosen", app.ChooseTask(TasksEntry::Terminate));
    Require("removed: question answered Yes", AnswerAny(app.Pid(), IDYES));
    resultBox(expected::kRemoved);
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, v.pid);
    Check("removed: the victim ended", !h || WaitForSingleObject(h, 3000) == WAIT_OBJECT_0);
    if (h) CloseHandle(h);
  }
  {  // "Can't Close": the victim ended after the last rebuild.
    Victim v = selectedVictim("Victim gone");
    Require("can't close: victim ended by the driver", Kill(v.pid));
    Require("can't close: Tasks > Terminate Task chosen", app.ChooseTask(TasksEntry::Terminate));
    Require("can't close: question answered Yes", AnswerAny(app.Pid(), IDYES));
    resultBox(expected::kCantClose);
  }
  {  // The priority error, on a process that has just ended.
    Victim v = selectedVictim("Victim priority");
    Require("priority: victim ended by the driver", Kill(v.pid));
    Require("priority: Tasks > Priority > High chosen", app.ChoosePriority(expected::kPriorityHigh));
    resultBox(expected::kPriorityError);
  }
  {  // The launcher's message: About > System Info with no registry entries.
    const std::string what = "System Info message";
    Require(what + ": the registry holds neither entry",
            !RegValueExists(expected::kMsinfoKey, expected::kMsinfoValue) &&
                !RegValueExists(expected::kLocationKey, expected::kLocationValue));
    HWND about = app.OpenAbout();
    Require(what + ": Help > About opens the About box", about != nullptr);
    HWND sysInfo = ChildWithText(about, expected::kAboutSysInfo.text);
    HWND ok = ChildWithText(about, expected::kAboutOk.text);
    Require(what + ": System Info and OK buttons found", sysInfo && ok);
    PostMessageA(sysInfo, BM_CLICK, 0, 0);
    auto box = WaitMessageBox(app.Pid(), 3000);
    Require(what + ": shows", box.has_value());
    CheckEq(what + ": its text", box->text, std::string(expected::kSysInfoUnavailable));
    Disturb(app, other);  // the main window is hidden now: no paint is due
    CheckWholeWhileOpen(what, app);
    Require(what + ": answered", AnswerMessageBox(box->hwnd, IDOK, 3000));
    PostMessageA(ok, BM_CLICK, 0, 0);
    Require(what + ": OK brings the main window back",
            WaitFor([&] { return IsWindowVisible(app.Main()) != FALSE; }, 3000));
    CheckAfterBox(what, app);
  }
  Check("Vantorix still runs", app.Proc().Running());
  boxes.Stop();
  Check("the box watcher saw all eight boxes", boxes.Seen() == 8, std::to_string(boxes.Seen()));
  target.Command("close-all");
  app.ExitByMenu(5000);
}

}  // namespace
}  // namespace e2e
