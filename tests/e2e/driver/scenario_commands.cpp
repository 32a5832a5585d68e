// The task commands on the target helper's windows and process, chosen the
// way a user chooses them (shortcut keys, the Tasks menu from the keyboard,
// clicks in the list), with the effects read from the system: the process's
// end and exit code, its priority class, the windows' z-order and state,
// the message boxes' texts and buttons, and the X bell for the guard's beep.
#include <windows.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "tests/e2e/driver/expected.h"
#include "tests/e2e/driver/framework.h"
#include "tests/e2e/driver/target_client.h"
#include "tests/e2e/driver/vantorix_app.h"
#include "tests/e2e/driver/win.h"

namespace e2e {
namespace {

using expected::TasksEntry;

// ---------------------------------------------------------------- the bell
// MessageBeep rings the X bell under Wine. A small X client, built here
// from the source below with the host's C compiler, writes one line per
// XKB BellNotify event to a file.

constexpr char kBellWatchSource[] = R"(#include <X11/XKBlib.h>
#include <stdio.h>
int main(int argc, char** argv) {
  if (argc < 2) return 2;
  Display* d = XOpenDisplay(NULL);
  if (!d) return 1;
  int op, ev, err, maj = XkbMajorVersion, min = XkbMinorVersion;
  if (!XkbQueryExtension(d, &op, &ev, &err, &maj, &min)) return 1;
  XkbSelectEvents(d, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
  XSync(d, False);
  FILE* f = fopen(argv[1], "w");
  if (!f) return 1;
  fputs("ready\n", f);
  fflush(f);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == ev && ((XkbAnyEvent*)&e)->xkb_type == XkbBellNotify) {
      fputs("bell\n", f);
      fflush(f);
    }
  }
}
)";

int CountLines(const std::string& text, const std::string& line) {
  int n = 0;
  for (size_t at = text.find(line + "\n"); at != std::string::npos; at = text.find(line + "\n", at + 1))
    if (at == 0 || text[at - 1] == '\n') ++n;
  return n;
}

// The running bell watcher; ended (by its pid) when this goes.
class BellWatch {
 public:
  BellWatch() {
    std::string dir = Opt().outDir;
    std::string source = dir + "/bell_watch.c", program = dir + "/bell_watch";
    log_ = dir + "/bells.txt";
    std::string pidFile = dir + "/bell_watch.pid";
    Require("bell watcher source written", WriteText(WinPath(source), kBellWatchSource));
    Require("bell watcher built (cc, libX11)",
            RunUnix("cc -O -o " + ShellQuote(program) + " " + ShellQuote(source) + " -lX11", 30000) == 0,
            "cc -lX11 failed: a C compiler and libx11-dev are needed");
    DeleteFileA(WinPath(log_).c_str());
    Require("bell watcher started",
            RunUnix(ShellQuote(program) + " " + ShellQuote(log_) + " >/dev/null 2>&1 & echo $! > " +
                        ShellQuote(pidFile),
                    5000) == 0);
    pid_ = std::atoi(ReadText(WinPath(pidFile)).c_str());
    Require("bell watcher listens",
            pid_ > 0 && WaitFor([&] { return CountLines(Log(), "ready") == 1; }, 5000));
  }
  BellWatch(const BellWatch&) = delete;
  BellWatch& operator=(const BellWatch&) = delete;
  ~BellWatch() {
    if (pid_ > 0) RunUnix("kill " + std::to_string(pid_), 5000);
  }
  int Bells() const { return CountLines(Log(), "bell"); }

 private:
  std::string Log() const { return ReadText(WinPath(log_)); }
  std::string log_;
  int pid_ = 0;
};

// ---------------------------------------------------------------- helpers

DWORD PriorityOf(DWORD pid) { return FactsOf(pid).priorityClass; }

// Puts `w` at the top of the z-order without activating it.
void RaiseQuietly(HWND w) {
  SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

bool DefaultButton(HWND box, int id) {
  HWND b = GetDlgItem(box, id);
  return b && (GetWindowLongA(b, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
}

// The terminate question: text, caption, buttons, default, icon.
void CheckQuestion(const MessageBoxInfo& q) {
  CheckEq("the question's text is the three lines joined by CR alone", q.text, std::string(expected::kTerminateQuestion));
  Check("the question holds no line feed", q.text.find('\n') == std::string::npos);
  CheckEq("the question's caption", q.caption, std::string(expected::kMainTitle));
  Check("the question has Yes and No", q.buttons == std::vector<int>{IDYES, IDNO});
  Check("No is the default button", DefaultButton(q.hwnd, IDNO) && !DefaultButton(q.hwnd, IDYES));
  Check("the question shows an icon", GetDlgItem(q.hwnd, 0x440) != nullptr);
}

// ---------------------------------------------------------------- terminate

E2E_SCENARIO(TerminateYes, "commands.terminate_yes") {
  Target victim = Target::Launch();
  Require("target window", victim.Open("E2E Victim") != nullptr);
  Vantorix app = Vantorix::Launch();
  app.SelectRow("E2E Victim");
  Require("Del typed", app.Keys("Delete"));
  auto q = WaitMessageBox(app.Pid(), 5000);
  Require("Del asks a question", q.has_value());
  CheckQuestion(*q);
  Check("the target still runs while the question is open", victim.Proc().Running());
  Require("Yes answered", AnswerMessageBox(q->hwnd, IDYES, 3000));

  Check("the target process ends", victim.Proc().WaitEnd(5000));
  auto code = victim.Proc().ExitCode();
  Check("it ended with exit code 0 (not the driver's 99)", code && *code == 0,
        code ? "exit code " + std::to_string(*code) : "no exit code");
  auto done = WaitMessageBox(app.Pid(), 5000);
  Require("a result message appears", done.has_value());
  CheckEq("the result message", done->text, std::string(expected::kRemoved));
  CheckEq("its caption", done->caption, std::string(expected::kMainTitle));
  Check("it has one OK button", done->buttons == std::vector<int>{IDOK});
  Require("OK answered", AnswerMessageBox(done->hwnd, IDOK, 3000));
  Check("the rebuilt list no longer shows the target",
        WaitFor([&] { return app.RowOf("E2E Victim") == -1; }, 3000), Join(app.Titles()));
  CheckEq("no row is selected after the rebuild", ListCurSel(app.List()), -1);
  app.ExitByMenu(5000);
}

E2E_SCENARIO(TerminateEnterIsNo, "commands.terminate_enter_no") {
  Target target = Target::Launch();
  Require("target window", target.Open("E2E Survivor") != nullptr);
  Vantorix app = Vantorix::Launch();
  app.SelectRow("E2E Survivor");
  Require("Del typed", app.Keys("Delete"));
  auto q = WaitMessageBox(app.Pid(), 5000);
  Require("Del asks a question", q.has_value());
  CheckQuestion(*q);
  Require("Enter typed at the question", SendKeys(q->hwnd, "Return"));
  Check("Enter closes the question", WaitFor([&] { return !IsWindow(q->hwnd); }, 3000));
  Check("no further message appears", !WaitMessageBox(app.Pid(), 1000));
  Check("the target still runs", target.Proc().Running());
  Check("the list was rebuilt: no row selected, the target still listed",
        ListCurSel(app.List()) == -1 && app.RowOf("E2E Survivor") >= 0);
  app.ExitByMenu(5000);
}

// ---------------------------------------------------------------- priority

E2E_SCENARIO(PriorityByMenu, "commands.priority_menu") {
  Target target = Target::Launch();
  Require("target window", target.Open("E2E Priority") != nullptr);
  Vantorix app = Vantorix::Launch();
  // Submenu order; Normal last, so it is seen to change from Realtime.
  for (int index = 0; index < static_cast<int>(std::size(expected::kPriorities)); ++index) {
    const expected::PriorityEntry& c = expected::kPriorities[index];
    app.SelectRow("E2E Priority");
    std::string what = std::string("Tasks > Priority > ") + c.name;
    Check(what + " chosen from the keyboard", app.ChoosePriority(index));
    bool set = WaitFor([&] { return PriorityOf(target.Pid()) == c.priorityClass; }, 3000);
    Check(what + " leaves the target " + c.name, set,
          "GetPriorityClass " + Hex(PriorityOf(target.Pid())) + ", expected " + Hex(c.priorityClass));
    auto box = WaitMessageBox(app.Pid(), 300);
    Check(what + " shows no message", !box, box ? box->text : std::string());
    if (box) AnswerMessageBox(box->hwnd, IDOK, 3000);
    CheckEq(what + ": the list was rebuilt, no row selected", ListCurSel(app.List()), -1);
  }
  app.ExitByMenu(5000);
}

// ---------------------------------------------------------------- window commands

E2E_SCENARIO(WindowCommands, "commands.switch_minimize_restore") {
  Target target = Target::Launch();
  HWND a = target.Open("E2E Window A");
  HWND b = target.Open("E2E Window B");
  Require("two target windows", a && b);
  Vantorix app = Vantorix::Launch();

  RaiseQuietly(b);
  Require("B lies above A to begin with", WaitFor([&] { return Above(b, a); }, 2000));
  app.SelectRow("E2E Window A");
  Require("Ctrl+M typed", app.TypeWhenReady("ctrl+m", true));
  Check("Switch to Task (Ctrl+M) raises A above B", WaitFor([&] { return Above(a, b); }, 3000));
  Check("A is not minimized", !IsIconic(a));

  app.SelectRow("E2E Window A");
  Check("Tasks > Minimize Task chosen", app.ChooseTask(TasksEntry::Minimize));
  Check("Minimize Task minimizes A", WaitFor([&] { return IsIconic(a) != FALSE; }, 3000));
  Check("A still exists (minimized, not closed)", IsWindow(a) != FALSE);

  // Restore is judged on a minimized window whatever happened above.
  if (!IsIconic(a)) ShowWindow(a, SW_MINIMIZE);
  Require("A is minimized before Restore Task", WaitFor([&] { return IsIconic(a) != FALSE; }, 3000));
  RaiseQuietly(b);
  app.SelectRow("E2E Window A");
  Check("Tasks > Restore Task chosen", app.ChooseTask(TasksEntry::Restore));
  Check("Restore Task brings A back", WaitFor([&] { return !IsIconic(a); }, 3000));
  Check("Restore Task raises A above B", WaitFor([&] { return Above(a, b); }, 3000));

  // The window commands leave the list as it is. Judged on the command by
  // its key (Switch to Task, which Restore Task is the same as): a menu
  // that closes may leave the window a paint (Wine 10, Windows without
  // desktop composition), and every paint rebuilds the list.
  ShowWindow(a, SW_MINIMIZE);
  Require("A minimized again by the driver", WaitFor([&] { return IsIconic(a) != FALSE; }, 3000));
  RaiseQuietly(b);
  app.SelectRow("E2E Window A");
  Require("Ctrl+M typed again", app.TypeWhenReady("ctrl+m", true));
  Check("Switch to Task (Ctrl+M) restores A", WaitFor([&] { return !IsIconic(a); }, 3000));
  CheckEq("the window commands rebuild nothing: the row stays selected", ListCurSel(app.List()),
          app.RowOf("E2E Window A"));
  app.ExitByMenu(5000);
}

E2E_SCENARIO(ListGestures, "commands.double_click_and_enter") {
  Target target = Target::Launch();
  HWND a = target.Open("E2E Gesture A");
  HWND b = target.Open("E2E Gesture B");
  Require("two target windows", a && b);
  Vantorix app = Vantorix::Launch();

  // A double click on the row.
  ShowWindow(a, SW_MINIMIZE);
  RaiseQuietly(b);
  Require("A minimized by the driver", WaitFor([&] { return IsIconic(a) != FALSE; }, 3000));
  int row = app.SelectRow("E2E Gesture A");
  POINT at = ListRowPoint(app.List(), row);
  Require("double click on the row",
          RunUnix("xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) +
                      " click --repeat 2 --delay 80 1",
                  5000) == 0);
  Check("a double click restores A", WaitFor([&] { return !IsIconic(a); }, 3000));
  Check("a double click raises A above B", WaitFor([&] { return Above(a, b); }, 3000));

  // Enter in the list. The row is selected while A is not minimized, and
  // A minimized only then, past the double-click time: a selecting click
  // that lands within the double-click time of the double click above is
  // a double click itself and would restore A before Enter came.
  app.SelectRow("E2E Gesture A");
  ShowWindow(a, SW_MINIMIZE);
  RaiseQuietly(b);
  Require("A minimized after the row was selected", WaitFor([&] { return IsIconic(a) != FALSE; }, 3000));
  WaitFor([] { return false; }, GetDoubleClickTime() + 200);
  Require("the list has the keyboard for Enter", app.ReadyForKeys(true));
  Require("A is still minimized just before Enter", IsIconic(a) != FALSE);
  CheckEq("the row is still selected just before Enter", ListCurSel(app.List()), app.RowOf("E2E Gesture A"));
  Require("Enter typed in the list", app.TypeWhenReady("Return", true));
  Check("Enter restores A", WaitFor([&] { return !IsIconic(a); }, 3000));
  Check("Enter raises A above B", WaitFor([&] { return Above(a, b); }, 3000));
  Check("no message box", !WaitMessageBox(app.Pid(), 300));
  ParkPointer();
  app.ExitByMenu(5000);
}

// ---------------------------------------------------------------- the guard

E2E_SCENARIO(NoSelectionBeeps, "commands.no_selection_beeps") {
  BellWatch bells;
  Target target = Target::Launch();
  HWND a = target.Open("E2E Guard A");
  HWND b = target.Open("E2E Guard B");
  Require("two target windows", a && b);
  Vantorix app = Vantorix::Launch();
  Require("target rows listed", app.WaitRow("E2E Guard A", 5000));
  ShowWindow(a, SW_MINIMIZE);
  Require("A minimized by the driver", WaitFor([&] { return IsIconic(a) != FALSE; }, 3000));

  struct Case {
    const char* name;
    bool (*run)(const Vantorix&);
  };
  const Case cases[] = {
      {"Del (Terminate Task)", [](const Vantorix& v) { return v.Keys("Delete"); }},
      {"Ctrl+M (Switch to Task)", [](const Vantorix& v) { return v.Keys("ctrl+m"); }},
      {"Tasks > Minimize Task", [](const Vantorix& v) { return v.ChooseTask(TasksEntry::Minimize); }},
      {"Tasks > Restore Task", [](const Vantorix& v) { return v.ChooseTask(TasksEntry::Restore); }},
      {"Tasks > Priority > High", [](const Vantorix& v) { return v.ChoosePriority(expected::kPriorityHigh); }},
      {"Enter in the list", [](const Vantorix& v) { return v.Keys("Return"); }},
  };
  for (const Case& c : cases) {
    // F5 rebuilds the list, which leaves no row selected.
    Require("F5 typed", app.Keys("F5"));
    Require(std::string(c.name) + ": no row selected",
            WaitFor([&] { return ListCurSel(app.List()) == -1; }, 2000));
    int before = bells.Bells();
    Check(std::string(c.name) + " typed", c.run(app));
    WaitFor([&] { return bells.Bells() > before; }, 1500);
    // Room for a second bell to show.
    WaitFor([&] { return bells.Bells() > before + 1; }, 300);
    CheckEq(std::string(c.name) + " beeps once", bells.Bells() - before, 1);
    auto box = WaitMessageBox(app.Pid(), 300);
    Check(std::string(c.name) + " shows no message box", !box, box ? box->text : std::string());
    if (box) AnswerMessageBox(box->hwnd, box->buttons.back(), 3000);
  }
  Check("the target still runs", target.Proc().Running());
  CheckEq("its priority is untouched", Hex(PriorityOf(target.Pid())), Hex(NORMAL_PRIORITY_CLASS));
  Check("A is still minimized", IsIconic(a) != FALSE);
  app.ExitByMenu(5000);
}

}  // namespace
}  // namespace e2e
