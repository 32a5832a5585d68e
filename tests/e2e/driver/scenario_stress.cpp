// Vantorix under stress, seen from outside: hundreds of rebuilds while
// windows and processes come and go, a handle count that must stay flat,
// paints and focus changes arriving while each of its message boxes is
// open, and the exit sequence started from places a user rarely goes.
//
// VX_STRESS_REBUILDS (environment) sets the churn's rebuild count; the
// default keeps the scenario short enough for every test run, and
// bench/stress_churn.sh asks for 10,000.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/driver/framework.h"
#include "tests/e2e/driver/target_client.h"
#include "tests/e2e/driver/vantorix_app.h"
#include "tests/e2e/driver/win.h"

namespace e2e {
namespace {

// ---------------------------------------------------------------- commands

using Entry = Vantorix::TasksEntry;

void PostF5(HWND list) {
  // The message loop turns F5 into Refresh through the accelerator table,
  // posted or typed alike.
  PostMessageA(list, WM_KEYDOWN, VK_F5, 0x003F0001);
  PostMessageA(list, WM_KEYUP, VK_F5, 0xC03F0001);
}

void Repaint(HWND main) { InvalidateRect(main, nullptr, TRUE); }

LRESULT SendTimeout(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  DWORD_PTR result = static_cast<DWORD_PTR>(-1);
  if (!SendMessageTimeoutW(w, msg, wp, lp, SMTO_ABORTIFHUNG, 5000, &result)) return -1;
  return static_cast<LRESULT>(result);
}

// Polls without WaitFor's 10 ms step: a rebuild takes a few milliseconds
// and the loops below confirm thousands of them.
bool WaitFast(const std::function<bool()>& ready, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  for (;;) {
    if (ready()) return true;
    if (GetTickCount() - start >= timeoutMs) return ready();
    Sleep(1);
  }
}

// A rebuild empties the list and fills it again with no row selected, so
// a selection made just before the trigger going away proves that this
// trigger ran one.
bool ConfirmedRebuild(const Vantorix& app, bool byPaint) {
  HWND list = app.List();
  if (SendTimeout(list, LB_GETCOUNT, 0, 0) <= 0) return false;
  if (SendTimeout(list, LB_SETCURSEL, 0, 0) != 0) return false;
  if (byPaint) Repaint(app.Main()); else PostF5(list);
  return WaitFast([&] { return SendTimeout(list, LB_GETCURSEL, 0, 0) == -1; }, 5000);
}

bool Select(const Vantorix& app, int row) {
  return row >= 0 && SendTimeout(app.List(), LB_SETCURSEL, row, 0) == row;
}

// ---------------------------------------------------------------- the table against the system

struct Row {
  HWND hwnd;
  std::string title;
  bool operator==(const Row&) const = default;
};

// The tasks as the program defines them (visible style, non-empty title),
// top of the z-order first, read by this driver.
std::vector<Row> SystemTasks() {
  std::vector<Row> rows;
  for (HWND w : TopLevelZOrder()) {
    if (!(GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE)) continue;
    std::string title = TextOf(w);
    if (!title.empty()) rows.push_back({w, title});
  }
  return rows;
}

std::vector<Row> ListRows(const Vantorix& app) {
  std::vector<Row> rows;
  int n = ListCount(app.List());
  for (int i = 0; i < n; ++i)
    rows.push_back({reinterpret_cast<HWND>(ListItemData(app.List(), i)), ListText(app.List(), i)});
  return rows;
}

std::string Describe(const std::vector<Row>& rows) {
  std::string s = std::to_string(rows.size()) + " rows:";
  for (const Row& r : rows) s += " [" + Hex(static_cast<uint32_t>(reinterpret_cast<UINT_PTR>(r.hwnd))) + " " + r.title + "]";
  return s;
}

// Empty when the list equals the system's tasks in z-order; otherwise both
// sides. Retries briefly: a window of a process that was just ended goes
// away a moment later.
std::string ListAgainstSystem(const Vantorix& app) {
  std::vector<Row> list, system;
  WaitFor([&] {
    list = ListRows(app);
    system = SystemTasks();
    return list == system;
  }, 2000);
  if (list == system) return {};
  return "list " + Describe(list) + " / system " + Describe(system);
}

// Whole: as many rows as LB_GETCOUNT says, every row's text is the title of
// an existing visible window, and as many rows as there are tasks.
std::string ListWhole(const Vantorix& app) {
  std::string problem;
  WaitFor([&] {
    problem.clear();
    std::vector<Row> rows = ListRows(app);
    size_t tasks = SystemTasks().size();
    if (static_cast<int>(rows.size()) != ListCount(app.List())) problem = "row count changed while read";
    for (const Row& r : rows) {
      if (!IsWindow(r.hwnd) || !IsWindowVisible(r.hwnd) || TextOf(r.hwnd) != r.title) {
        problem = "row \"" + r.title + "\" names no such window";
        break;
      }
    }
    if (problem.empty() && rows.size() != tasks)
      problem = std::to_string(rows.size()) + " rows for " + std::to_string(tasks) + " tasks";
    return problem.empty();
  }, 2000);
  return problem;
}

// Rebuilds once more (F5) and compares.
void CheckMatchesSystem(const std::string& what, const Vantorix& app) {
  bool rebuilt = ConfirmedRebuild(app, false);
  Check(what + ": F5 rebuilds", rebuilt);
  std::string diff = ListAgainstSystem(app);
  Check(what + ": the list equals the visible titled windows in z-order", diff.empty(), diff);
}

// ---------------------------------------------------------------- watching for message boxes

// Every message box of one process that shows while it runs, seen from a
// thread of its own so that none slips by between the driver's steps.
class BoxWatch {
 public:
  explicit BoxWatch(DWORD pid) : pid_(pid) {
    thread_ = CreateThread(nullptr, 0, &BoxWatch::Run, this, 0, nullptr);
  }
  BoxWatch(const BoxWatch&) = delete;
  BoxWatch& operator=(const BoxWatch&) = delete;
  ~BoxWatch() { Stop(); }
  void Stop() {
    if (!thread_) return;
    InterlockedExchange(&stop_, 1);
    WaitForSingleObject(thread_, 5000);
    CloseHandle(thread_);
    thread_ = nullptr;
  }
  LONG Seen() const { return seen_; }
  std::string First() const { return first_; }

 private:
  static DWORD WINAPI Run(void* self) {
    static_cast<BoxWatch*>(self)->Loop();
    return 0;
  }
  static BOOL CALLBACK Each(HWND w, LPARAM p) {
    auto* self = reinterpret_cast<BoxWatch*>(p);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid != self->pid_ || !IsWindowVisible(w)) return TRUE;
    char cls[16] = {};
    GetClassNameA(w, cls, sizeof cls);
    if (std::string(cls) != "#32770") return TRUE;
    for (HWND known : self->known_)
      if (known == w) return TRUE;
    self->known_.push_back(w);
    if (InterlockedIncrement(&self->seen_) == 1) {
      WCHAR text[512] = {};
      HWND stat = GetDlgItem(w, 0xFFFF);
      DWORD_PTR n = 0;
      if (stat) SendMessageTimeoutW(stat, WM_GETTEXT, 511, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 500, &n);
      char narrow[1024] = {};
      WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow, sizeof narrow - 1, nullptr, nullptr);
      self->first_ = narrow;
    }
    return TRUE;
  }
  void Loop() {
    while (!stop_) {
      EnumWindows(&BoxWatch::Each, reinterpret_cast<LPARAM>(this));
      Sleep(2);
    }
  }

  DWORD pid_;
  HANDLE thread_ = nullptr;
  volatile LONG stop_ = 0;
  volatile LONG seen_ = 0;
  std::vector<HWND> known_;  // touched by the watching thread only
  std::string first_;        // read after Stop
};

// ---------------------------------------------------------------- churning processes

// Starts target processes with one titled window each, and ends the oldest
// whenever more than three run, as fast as Wine starts them.
class ProcessChurn {
 public:
  ProcessChurn() { thread_ = CreateThread(nullptr, 0, &ProcessChurn::Run, this, 0, nullptr); }
  ProcessChurn(const ProcessChurn&) = delete;
  ProcessChurn& operator=(const ProcessChurn&) = delete;
  ~ProcessChurn() { Stop(); }
  void Stop() {
    if (!thread_) return;
    InterlockedExchange(&stop_, 1);
    WaitForSingleObject(thread_, 30000);
    CloseHandle(thread_);
    thread_ = nullptr;
  }
  LONG Started() const { return started_; }

 private:
  static DWORD WINAPI Run(void* self) {
    static_cast<ProcessChurn*>(self)->Loop();
    return 0;
  }
  void Loop() {
    std::deque<HANDLE> running;
    for (int n = 1; !stop_; ++n) {
      std::string cmd = "\"" + Opt().target + "\" \"open Proc churn " + std::to_string(n) + "\"";
      STARTUPINFOA si = {};
      si.cb = sizeof si;
      PROCESS_INFORMATION pi = {};
      if (CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        CloseHandle(pi.hThread);
        running.push_back(pi.hProcess);
        InterlockedIncrement(&started_);
        WaitForInputIdle(pi.hProcess, 2000);
      } else {
        Sleep(10);
      }
      while (running.size() > 3) End(running);
    }
    while (!running.empty()) End(running);
  }
  static void End(std::deque<HANDLE>& running) {
    TerminateProcess(running.front(), 0);
    WaitForSingleObject(running.front(), 5000);
    CloseHandle(running.front());
    running.pop_front();
  }

  HANDLE thread_ = nullptr;
  volatile LONG stop_ = 0;
  volatile LONG started_ = 0;
};

// Waits until the top-level windows stop changing (the churn has ended).
void Settle() {
  std::vector<Row> last = SystemTasks();
  DWORD stableSince = GetTickCount(), start = stableSince;
  while (GetTickCount() - stableSince < 500 && GetTickCount() - start < 10000) {
    Sleep(50);
    std::vector<Row> now = SystemTasks();
    if (now != last) {
      last = std::move(now);
      stableSince = GetTickCount();
    }
  }
}

int RebuildCount() {
  const char* v = std::getenv("VX_STRESS_REBUILDS");
  int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : 500;
}

// ---------------------------------------------------------------- handles

// Wine's GetProcessHandleCount and ProcessHandleCount answer 0 for every
// process; the system-wide handle table (SystemHandleInformation) lists
// each handle with its owner's pid.
long HandleCount(DWORD pid) {
  using Query = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
  static auto query = reinterpret_cast<Query>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
  if (!query) return -1;
  struct Entry {
    ULONG ownerPid;
    BYTE objectType, flags;
    USHORT value;
    PVOID object;
    ULONG access;
  };
  std::vector<char> buffer(1 << 20);
  for (int tries = 0; tries < 8; ++tries) {
    ULONG needed = 0;
    LONG status = query(16 /* SystemHandleInformation */, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
    if (status == static_cast<LONG>(0xC0000004)) {  // STATUS_INFO_LENGTH_MISMATCH
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (status != 0) return -1;
    ULONG count = *reinterpret_cast<ULONG*>(buffer.data());
    auto* entries = reinterpret_cast<Entry*>(buffer.data() + sizeof(ULONG));
    long mine = 0;
    for (ULONG i = 0; i < count; ++i)
      if (entries[i].ownerPid == pid) ++mine;
    return mine;
  }
  return -1;
}

// ---------------------------------------------------------------- tray

// In plain Xvfb Wine's explorer shows the icons in a "Wine System Tray"
// window, one child window per icon.
int TrayIcons() {
  HWND tray = FindWindowA("__winex11_standalone_tray", nullptr);
  return tray ? static_cast<int>(ChildrenOf(tray, "").size()) : 0;
}

// Whether the 32-bit registry view holds this value (the launcher's view).
bool HasValue(const char* key, const char* value) {
  HKEY k = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ | KEY_WOW64_32KEY, &k) != ERROR_SUCCESS)
    return false;
  bool found = RegQueryValueExA(k, value, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(k);
  return found;
}

// A target's window by title; the target opens its windows on its own
// after its control window appears, so this waits for it.
HWND TargetWindow(const Target& target, const std::string& title) {
  HWND w = WaitTopLevel(target.Pid(), "", title, true, 5000);
  Require("target window \"" + title + "\" shows", w != nullptr);
  return w;
}

bool AnswerAny(DWORD pid, int button) {
  auto box = WaitMessageBox(pid, 3000);
  return box && AnswerMessageBox(box->hwnd, button, 3000);
}

// ---------------------------------------------------------------- churn

E2E_SCENARIO(StressChurn, "stress.churn") {
  const int wanted = RebuildCount();
  Target target = Target::Launch("open Churn anchor");
  Require("window churn starts", target.Command("churn 1 Churn") == 1);
  Vantorix app = Vantorix::Launch();
  BoxWatch boxes(app.Pid());
  ProcessChurn processes;

  int done = 0, missed = 0;
  DWORD start = GetTickCount();
  for (int i = 0; done < wanted && missed < 50; ++i) {
    if (ConfirmedRebuild(app, i % 2 == 1)) {
      if (++done % 1000 == 0)
        Note(std::to_string(done) + " rebuilds after " + std::to_string(GetTickCount() - start) + " ms");
    } else {
      ++missed;
    }
    if (!app.Proc().Running()) break;
  }
  DWORD elapsed = GetTickCount() - start;
  processes.Stop();
  target.Command("churn 0");
  Note("rebuilds confirmed: " + std::to_string(done) + " (" + std::to_string(missed) +
       " triggers unconfirmed) in " + std::to_string(elapsed) + " ms, " +
       std::to_string(processes.Started()) + " processes started and ended meanwhile");
  Check("Vantorix rebuilt " + std::to_string(wanted) + " times under churn", done >= wanted,
        std::to_string(done) + " confirmed, " + std::to_string(missed) + " not");
  Require("Vantorix still runs", app.Proc().Running());
  Check("windows and processes churned meanwhile", processes.Started() >= 3,
        std::to_string(processes.Started()) + " processes");

  Settle();
  CheckMatchesSystem("after the churn", app);
  boxes.Stop();
  CheckEq("no message box showed during the churn", boxes.Seen(), 0L);
  if (boxes.Seen() > 0) Note("first box: " + boxes.First());
  target.Command("close-all");
  app.ExitByMenu(5000);
}

// ---------------------------------------------------------------- handles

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
  if (!Select(app, app.RowOf(title))) return false;
  if (!app.ChooseTask(Entry::Terminate)) return false;
  auto question = WaitMessageBox(app.Pid(), 3000);
  if (!question || !AnswerMessageBox(question->hwnd, IDYES, 3000)) return false;
  auto result = WaitMessageBox(app.Pid(), 3000);
  if (!result || result->text != "Specified Process has been removed") return false;
  return AnswerMessageBox(result->hwnd, IDOK, 3000);
}

int TerminateSpawned(const Vantorix& app, const Target& target, int first, int count) {
  int done = 0;
  for (int batch = first; batch < first + count; batch += 10) {
    std::vector<std::string> titles = SpawnVictims(target, batch, std::min(10, first + count - batch));
    if (!ConfirmedRebuild(app, false)) continue;
    for (const std::string& title : titles) done += TerminateRow(app, title) ? 1 : 0;
  }
  return done;
}

E2E_SCENARIO(StressHandles, "stress.handles") {
  Require("the system handle table can be read", HandleCount(GetCurrentProcessId()) > 0);
  Target target = Target::Launch("open Handles A;open Handles B");
  Vantorix app = Vantorix::Launch();
  Require("target rows appear", app.WaitRow("Handles A", 5000));
  auto rowA = [&] { return app.RowOf("Handles A"); };

  // One of each first: the first message box and the first of each call
  // load what the program keeps for its whole run.
  for (int i = 0; i < 20; ++i) ConfirmedRebuild(app, i % 2 == 1);
  TerminateSpawned(app, target, 0, 1);
  long before = HandleCount(app.Pid());

  int rebuilds = 0;
  DWORD t0 = GetTickCount();
  for (int i = 0; i < 1000; ++i) rebuilds += ConfirmedRebuild(app, i % 2 == 1) ? 1 : 0;
  DWORD t1 = GetTickCount();
  Note("1,000 rebuilds (" + std::to_string(ListCount(app.List())) + " rows) took " +
       std::to_string(t1 - t0) + " ms");
  CheckEq("1,000 rebuilds confirmed", rebuilds, 1000);

  int switched = 0, minimized = 0, restored = 0, prioritised = 0, refreshed = 0, terminated = 0;
  const DWORD priorityClasses[4] = {IDLE_PRIORITY_CLASS, HIGH_PRIORITY_CLASS, REALTIME_PRIORITY_CLASS,
                                    NORMAL_PRIORITY_CLASS};
  HWND windowA = TargetWindow(target, "Handles A");
  for (int i = 0; i < 100; ++i) {
    if (Select(app, rowA())) {
      if (app.ChooseTask(Entry::Switch) && WaitFast([&] { return GetForegroundWindow() == windowA || TopLevelZOrder().front() == windowA; }, 2000)) ++switched;
    }
    Select(app, rowA());
    if (app.ChooseTask(Entry::Minimize) && WaitFast([&] { return IsIconic(windowA) != FALSE; }, 2000)) ++minimized;
    Select(app, rowA());
    if (app.ChooseTask(Entry::Restore) && WaitFast([&] { return IsIconic(windowA) == FALSE; }, 2000)) ++restored;
    if (Select(app, rowA())) {
      // The command ends with a rebuild, which clears the selection.
      if (app.ChoosePriority(i % 4) && WaitFast([&] { return ListCurSel(app.List()) == -1 && FactsOf(target.Pid()).priorityClass == priorityClasses[i % 4]; }, 3000))
        ++prioritised;
    }
    if (Select(app, 0)) {
      if (app.ChooseTask(Entry::Refresh) && WaitFast([&] { return ListCurSel(app.List()) == -1; }, 3000)) ++refreshed;
    }
  }
  DWORD t2 = GetTickCount();
  terminated = TerminateSpawned(app, target, 1, 100);
  Note("500 window, priority and refresh commands took " + std::to_string(t2 - t1) +
       " ms, 100 terminates " + std::to_string(GetTickCount() - t2) + " ms");
  CheckEq("100 switches", switched, 100);
  CheckEq("100 minimizes", minimized, 100);
  CheckEq("100 restores", restored, 100);
  CheckEq("100 priority changes (25 of each class)", prioritised, 100);
  CheckEq("100 refreshes", refreshed, 100);
  CheckEq("100 terminates of spawned targets", terminated, 100);

  WaitFor([] { return false; }, 300);  // let the last command's calls return
  long after = HandleCount(app.Pid());
  Note("Vantorix handles (SystemHandleInformation, owner pid): before " + std::to_string(before) +
       ", after " + std::to_string(after));
  Check("handle count stays flat (within 5)", before > 0 && after >= 0 && after - before <= 5,
        "before " + std::to_string(before) + ", after " + std::to_string(after));
  Require("Vantorix still runs", app.Proc().Running());
  target.Command("close-all");
  app.ExitByMenu(5000);
}

// ---------------------------------------------------------------- re-entrancy

// A paint of the main window and a focus change arriving while a box is
// open; true when the list was rebuilt meanwhile (the selection made before
// went away).
bool Disturb(const Vantorix& app, HWND elsewhere) {
  HWND list = app.List();
  if (ListCount(list) > 0) SendTimeout(list, LB_SETCURSEL, 0, 0);
  SetForegroundWindow(elsewhere);
  Repaint(app.Main());
  PostMessageA(app.Main(), WM_SETFOCUS, 0, 0);
  SetForegroundWindow(app.Main());
  return WaitFor([&] { return ListCurSel(list) == -1; }, 3000);
}

void CheckAfterBox(const std::string& what, const Vantorix& app) {
  std::string problem = ListWhole(app);
  Check(what + ": afterwards the list is whole", problem.empty(), problem);
  CheckMatchesSystem(what, app);
}

E2E_SCENARIO(StressReentrancy, "stress.reentrancy") {
  Target target = Target::Launch("open Reentry A;open Reentry B");
  Vantorix app = Vantorix::Launch();
  HWND main = app.Main();
  Require("target rows appear", app.WaitRow("Reentry A", 5000));
  HWND other = TargetWindow(target, "Reentry B");
  // The same watcher that must see no box in the churn sees these.
  BoxWatch boxes(app.Pid());

  {  // The terminate question, answered Yes after a rebuild during it.
    const std::string what = "terminate question";
    Require(what + ": row selected", Select(app, app.RowOf("Reentry A")));
    Require(what + ": Tasks > Terminate Task chosen", app.ChooseTask(Entry::Terminate));
    auto box = WaitMessageBox(app.Pid(), 3000);
    Require(what + ": shows", box.has_value());
    Check(what + ": a paint while it is open rebuilds the list", Disturb(app, other));
    std::string problem = ListWhole(app);
    Check(what + ": the list is whole while it is open", problem.empty(), problem);
    Require(what + ": answered Yes", AnswerMessageBox(box->hwnd, IDYES, 3000));
    auto more = WaitMessageBox(app.Pid(), 1000);
    Check(what + ": Yes after the rebuild shows no message", !more, more ? more->text : "");
    if (more) AnswerMessageBox(more->hwnd, IDOK, 3000);
    Check(what + ": Yes after the rebuild terminates nothing", target.Proc().Running());
    CheckAfterBox(what, app);
  }

  struct Victim {
    DWORD pid = 0;
    std::string title;
  };
  auto spawn = [&](const std::string& title) {
    Victim v{static_cast<DWORD>(target.Command("spawn open " + title)), title};
    Require(title + " spawned", v.pid > 0 && WaitTopLevel(v.pid, "", title, true, 5000));
    Require(title + " listed", ConfirmedRebuild(app, false) && app.RowOf(title) >= 0);
    return v;
  };
  auto kill = [](DWORD pid) {
    HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    bool ended = h && TerminateProcess(h, 0) && WaitForSingleObject(h, 5000) == WAIT_OBJECT_0;
    if (h) CloseHandle(h);
    return ended;
  };
  auto resultBox = [&](const std::string& what, const std::string& text) {
    auto box = WaitMessageBox(app.Pid(), 3000);
    Require(what + ": shows", box.has_value());
    CheckEq(what + ": its text", box->text, text);
    Check(what + ": a paint while it is open rebuilds the list", Disturb(app, other));
    std::string problem = ListWhole(app);
    Check(what + ": the list is whole while it is open", problem.empty(), problem);
    Require(what + ": answered", AnswerMessageBox(box->hwnd, IDOK, 3000));
    CheckAfterBox(what, app);
  };

  {  // "removed": a live victim, Yes.
    Victim v = spawn("Victim removed");
    Require("removed: row selected", Select(app, app.RowOf(v.title)));
    Require("removed: Tasks > Terminate Task chosen", app.ChooseTask(Entry::Terminate));
    Require("removed: question answered Yes", AnswerAny(app.Pid(), IDYES));
    resultBox("\"Specified Process has been removed\"", "Specified Process has been removed");
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, v.pid);
    Check("removed: the victim ended", !h || WaitForSingleObject(h, 3000) == WAIT_OBJECT_0);
    if (h) CloseHandle(h);
  }
  {  // "Can't Close": the victim ended after the last rebuild.
    Victim v = spawn("Victim gone");
    Require("can't close: row selected", Select(app, app.RowOf(v.title)));
    Require("can't close: victim ended by the driver", kill(v.pid));
    Require("can't close: Tasks > Terminate Task chosen", app.ChooseTask(Entry::Terminate));
    Require("can't close: question answered Yes", AnswerAny(app.Pid(), IDYES));
    resultBox("\"Vantorix Can't Close this App\"", "Vantorix Can't Close this App");
  }
  {  // The priority error, on a process that has just ended.
    Victim v = spawn("Victim priority");
    Require("priority: row selected", Select(app, app.RowOf(v.title)));
    Require("priority: victim ended by the driver", kill(v.pid));
    Require("priority: Tasks > Priority > High chosen", app.ChoosePriority(1));
    resultBox("\"Error setting priority\"", "Error setting priority");
  }
  {  // The launcher's message: About > System Info with no registry entries.
    const std::string what = "System Info message";
    bool entries = HasValue("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH") ||
                   HasValue("SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO");
    Require(what + ": the registry holds neither entry", !entries);
    Require(what + ": Help > About chosen", app.ChooseAbout());
    HWND about = WaitTopLevel(app.Pid(), "", "About Vantorix", true, 3000);
    Require(what + ": About box shows", about != nullptr);
    HWND sysInfo = nullptr, ok = nullptr;
    for (HWND b : ChildrenOf(about, "Button")) {
      if (TextOf(b) == "&System Info...") sysInfo = b;
      if (TextOf(b) == "OK") ok = b;
    }
    Require(what + ": System Info and OK buttons found", sysInfo && ok);
    PostMessageA(sysInfo, BM_CLICK, 0, 0);
    auto box = WaitMessageBox(app.Pid(), 3000);
    Require(what + ": shows", box.has_value());
    CheckEq(what + ": its text", box->text, std::string("System Information Is Unavailable At This Time"));
    Disturb(app, other);  // the main window is hidden now: no paint is due
    std::string problem = ListWhole(app);
    Check(what + ": the list is whole while it is open", problem.empty(), problem);
    Require(what + ": answered", AnswerMessageBox(box->hwnd, IDOK, 3000));
    PostMessageA(ok, BM_CLICK, 0, 0);
    Require(what + ": OK brings the main window back", WaitFor([&] { return IsWindowVisible(main) != FALSE; }, 3000));
    CheckAfterBox(what, app);
  }
  Check("Vantorix still runs", app.Proc().Running());
  boxes.Stop();
  Check("the box watcher saw all seven boxes", boxes.Seen() == 7, std::to_string(boxes.Seen()));
  target.Command("close-all");
  app.ExitByMenu(5000);
}

// ---------------------------------------------------------------- exit from anywhere

void CheckExited(const std::string& what, Vantorix& app, int traysBefore, BoxWatch& boxes) {
  Check(what + ": the process ends", app.Proc().WaitEnd(5000));
  CheckEq(what + ": no tray icon left as it ended (icons in the tray)", TrayIcons(), traysBefore);
  auto code = app.Proc().ExitCode();
  CheckEq(what + ": exit code 0", code ? static_cast<long>(*code) : -1L, 0L);
  boxes.Stop();
  CheckEq(what + ": no message box", boxes.Seen(), 0L);
}

E2E_SCENARIO(StressExit, "stress.exit") {
  {  // The observer: an icon whose program ends without removing it stays.
    Target probe = Target::Launch("open Tray probe");
    HWND w = TargetWindow(probe, "Tray probe");
    int before = TrayIcons();
    Require("a target's tray icon is added", probe.Command("tray-add " + std::to_string(Target::Handle(w))) == 1);
    Check("the tray shows one more icon", WaitFor([&] { return TrayIcons() == before + 1; }, 2000));
    // The icon of a killed program lingers until the tray notices that its
    // window is gone: usually a few milliseconds, sometimes none. When it
    // lingers, a count read as soon as a process ends tells whether the
    // process removed its icon itself; when it does not, only the outcome
    // (no icon left) is seen, and the order of the exit sequence rests on
    // the host tests. The control is reported, not judged, as it is a race.
    probe.Proc().Kill();
    probe.Proc().WaitEnd(5000);
    DWORD ended = GetTickCount();
    int atEnd = TrayIcons();
    WaitFast([&] { return TrayIcons() == before; }, 5000);
    Note("a killed program's icon: " + std::to_string(atEnd - before) + " left as it ended, gone " +
         std::to_string(GetTickCount() - ended) + " ms later");
    Note(atEnd == before + 1 ? "the tray observer can tell a removed icon from a killed program's"
                             : "the tray dropped the killed program's icon at once this time");
  }
  {
    const std::string what = "close while About is open";
    int trays = TrayIcons();
    Vantorix app = Vantorix::Launch();
    Check(what + ": its tray icon shows", WaitFor([&] { return TrayIcons() == trays + 1; }, 2000));
    BoxWatch boxes(app.Pid());
    Require(what + ": Help > About chosen", app.ChooseAbout());
    HWND about = WaitTopLevel(app.Pid(), "", "About Vantorix", true, 3000);
    Require(what + ": About box shows", about != nullptr);
    PostMessageA(app.Main(), WM_CLOSE, 0, 0);
    CheckExited(what, app, trays, boxes);
  }
  {
    const std::string what = "Windows ends the session";
    int trays = TrayIcons();
    Vantorix app = Vantorix::Launch();
    Check(what + ": its tray icon shows", WaitFor([&] { return TrayIcons() == trays + 1; }, 2000));
    BoxWatch boxes(app.Pid());
    std::vector<HWND> windows = FindTopLevel(app.Pid(), "", "", false);
    bool allAgree = true;
    for (HWND w : windows) allAgree = allAgree && SendTimeout(w, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF) == TRUE;
    Check(what + ": every window lets the session end", allAgree);
    for (HWND w : windows)
      if (IsWindow(w)) SendTimeout(w, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    CheckExited(what, app, trays, boxes);
  }
}

}  // namespace
}  // namespace e2e
