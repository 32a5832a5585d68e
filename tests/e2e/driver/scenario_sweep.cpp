// sweep.session: one whole session of the program, judged from outside as
// a user would judge it, whatever goes wrong inside. scripts/sweep.sh runs
// it once against the faults build (vantorix_faults.exe) for each Windows
// call that it makes fail; the end-to-end suite runs it against the real
// executable, where every judgement must hold too.
//
// The session: start-up with the splash left to close by itself, the main
// window, F5 and a paint, a task's row selected, each priority, Minimize,
// Restore and Switch to Task, Terminate answered No and then Yes, the main
// window minimized to the tray and brought back, the About box closed by
// its button and by Esc, System Info, and File > Exit.
//
// The judgements (each check's name starts with its kind, which sweep.sh
// counts):
//   crash:    the process never ends by an exception code;
//   stranded: while it lives, a window of it or its tray icon is visible,
//             and the splash closes by itself;
//   told:     each step either does what it is for, or the program says
//             so in a message box; a start that fails says so;
//   exit:     File > Exit ends the program with code 0; a start that
//             failed ends with another code;
//   left:     the kernel handles after the session are those before it
//             (the system handle table, as stress.handles counts them),
//             and, for the faults build, no more GDI and USER objects are
//             left at the end than a clean session leaves (the layer's
//             "left" line, compared with VX_SWEEP_BASELINE).
#include <windows.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

#include "tests/e2e/driver/expected.h"
#include "tests/e2e/driver/framework.h"
#include "tests/e2e/driver/target_client.h"
#include "tests/e2e/driver/user_view.h"
#include "tests/e2e/driver/win.h"

namespace e2e {
namespace {

constexpr char kSweepTask[] = "Sweep Task";

std::string Env(const char* name) {
  char value[2048];
  DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
  return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}

// "k=v k=v ..." of the layer's last "left" line.
std::map<std::string, long> LeftCounts(const std::string& line) {
  std::map<std::string, long> out;
  std::istringstream in(line);
  for (std::string word; in >> word;) {
    size_t eq = word.find('=');
    if (eq != std::string::npos && word.find('(') == std::string::npos)
      out[word.substr(0, eq)] = std::strtol(word.c_str() + eq + 1, nullptr, 10);
  }
  return out;
}

std::string LastLeftLine(const std::string& log) {
  size_t at = log.rfind("left ");
  if (at == std::string::npos) return {};
  size_t end = log.find('\n', at);
  return log.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The visible controls of a window drawn 0 pixels wide or high (a label
// that could not size itself): "class#id, ..." or empty.
std::string ZeroSized(HWND w) {
  std::string out;
  for (HWND c : ChildrenOf(w, "")) {
    if (!IsWindowVisible(c)) continue;
    RECT r{};
    GetWindowRect(c, &r);
    if (r.right - r.left <= 0 || r.bottom - r.top <= 0)
      out += ClassOf(c) + "#" + std::to_string(GetDlgCtrlID(c)) + " \"" + TextOf(c) + "\" ";
  }
  return out;
}

// Whether the tray icon shows a picture: more than one colour in it (an
// icon record with no icon draws as a blank square).
bool TrayIconDrawn(HWND icon, const std::string& name) {
  RECT r{};
  if (!GetWindowRect(icon, &r)) return false;
  Pixels px = Grab(name, r);
  if (px.Empty()) return true;  // no picture to judge by: judged elsewhere
  for (int y = 0; y < px.height; ++y)
    for (int x = 0; x < px.width; ++x)
      if (px.Color(x, y) != px.Color(0, 0)) return true;
  return false;
}

class Session {
 public:
  explicit Session(Process& p) : p_(p) {}

  // Answers any message box of the program; true when one was seen since
  // the last Told().
  void Service() {
    for (HWND box : FindTopLevel(p_.Pid(), "#32770", "", true)) {
      std::string text;
      if (HWND t = GetDlgItem(box, 0xFFFF)) text = TextOf(t);
      boxes_.push_back(text);
      seenSinceStep_ = true;
      Note("message box: \"" + text + "\"");
      int button = GetDlgItem(box, IDYES) ? (yes_ ? IDYES : IDNO) : GetDlgItem(box, IDOK) ? IDOK : IDCANCEL;
      if (HWND b = GetDlgItem(box, button))
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(b));
      // Gone before the next look, so that each box counts once (a box
      // that stays is seen, and answered, again).
      WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 2000);
    }
  }
  // True when `ready` held while the program ran; false when the time
  // went by or the program ended first. `ready` is asked once per look:
  // a look that found it so counts, even if the next would not.
  bool Until(const std::function<bool()>& ready, DWORD ms) {
    bool held = false;
    WaitFor([&] {
      Service();
      if (!p_.Running()) return true;
      held = ready();
      return held;
    }, ms, 20);
    return held;
  }
  void Settle(DWORD ms) { Until([] { return false; }, ms); }
  void BeginStep() { seenSinceStep_ = false; }
  bool Told() const { return seenSinceStep_; }
  bool ToldSince(size_t mark, const std::string& part) const {
    for (size_t i = mark; i < boxes_.size(); ++i)
      if (boxes_[i].find(part) != std::string::npos) return true;
    return false;
  }
  size_t Mark() const { return boxes_.size(); }
  void AnswerYes(bool yes) { yes_ = yes; }
  const std::vector<std::string>& Boxes() const { return boxes_; }

  HWND Main() const {
    for (HWND w : FindTopLevel(p_.Pid(), "", expected::kMainTitle, true))
      if (!ChildrenOf(w, "ListBox").empty()) return w;
    return nullptr;
  }
  HWND AnyMain() const {
    for (HWND w : FindTopLevel(p_.Pid(), "", expected::kMainTitle, false))
      if (!ChildrenOf(w, "ListBox").empty()) return w;
    return nullptr;
  }
  // What the user can see of the program: a window of it, or its tray icon.
  bool Visible() const {
    for (HWND w : FindTopLevel(p_.Pid(), "", "", true)) {
      RECT r{};
      if (GetWindowRect(w, &r) && r.right - r.left > 1 && r.bottom - r.top > 1) return true;
    }
    return !TrayIconWindows().empty();
  }

 private:
  Process& p_;
  std::vector<std::string> boxes_;
  bool seenSinceStep_ = false;
  bool yes_ = false;
};

// Keys typed at the main window once it is in front with the keyboard in
// it, as a user types after a click on it.
bool KeysAt(HWND main, const std::string& keys) {
  if (GetForegroundWindow() != main) SetForegroundWindow(main);
  // After a message box the window is enabled again and takes the
  // keyboard back a moment after the box has gone.
  WaitFor([&] {
    ThreadFocus f = FocusOf(main);
    return IsWindowEnabled(main) && GetForegroundWindow() == main && f.active == main;
  }, 2000);
  RECT r = {};
  GetWindowRect(main, &r);
  return TypeKeysWithXFocus(main, {r.left + 40, r.top + 8}, keys);
}

bool OpenMenuKeys(Session& s, HWND main, const std::string& access, const std::vector<std::string>& steps,
                  DWORD pid) {
  bool open = false;
  for (int attempt = 0; attempt < 2 && !open; ++attempt) {
    KeysAt(main, "alt+" + access);
    open = s.Until([&] { return !Popups(pid).empty(); }, 1500);
    if (!open) {
      TypeKeys("Escape");
      s.Until([&] { return Popups(pid).empty(); }, 500);
    }
  }
  if (!open) return false;
  for (size_t i = 0; i < steps.size(); ++i) {
    if (!s.Until([&] { return Popups(pid).size() >= i + 1; }, 2000)) {
      TypeKeys("Escape Escape Escape");
      return false;
    }
    if (!TypeKeys(steps[i])) return false;
  }
  return s.Until([&] { return Popups(pid).empty(); }, 2000);
}

std::string Downs(int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += "Down ";
  return keys;
}

E2E_SCENARIO(SweepSession, "sweep.session") {
  const DWORD t0 = GetTickCount();
  Target target = Target::Launch("open " + std::string(kSweepTask));
  HWND task = target.Window(kSweepTask);
  std::string error;
  Process p = Process::Start(Opt().exe, "", &error);
  Require("the program starts", static_cast<bool>(p), error);
  const DWORD pid = p.Pid();
  Session s(p);
  auto stranded = [&](const std::string& when) {
    if (!p.Running()) return;
    Check("stranded: a window or the tray icon visible " + when, s.Visible(),
          "nothing of the program shows");
  };
  auto finish = [&](bool exitAsked) {
    // The program is given time to end; an exception code is a crash.
    p.WaitEnd(8000);
    std::optional<DWORD> code = p.ExitCode();
    if (!code) {
      Check("exit: the program ends", false, "still running 8 s later");
      p.Kill();
      return;
    }
    Check("crash: no exit by an exception", *code < 0xC0000000u, "exit code " + Hex(*code));
    if (exitAsked) CheckEq("exit: File > Exit ends with code 0", *code, 0u);
  };

  // A start that showed nothing to work with: ended, with a failing code;
  // still running, it is ended here.
  auto endFailedStart = [&] {
    if (p.Running()) {
      p.Kill();
      return;
    }
    const std::optional<DWORD> code = p.ExitCode();
    Check("exit: a start that failed ends with a code other than 0", code && *code != 0,
          "exit code " + Hex(code.value_or(0)));
    finish(false);
  };

  Note("t=" + std::to_string(GetTickCount() - t0) + " ms: start-up: the splash closes by");
  // ---- start-up: the splash closes by itself (its timer), the main window comes.
  s.BeginStep();
  // How often the driver looked, and its longest gap between two looks: a
  // start that showed nothing while the driver itself stood still is told
  // apart from one that showed nothing at all.
  int looks = 0;
  DWORD lastLook = GetTickCount(), longestGap = 0;
  const bool shown = s.Until([&] {
    const DWORD now = GetTickCount();
    longestGap = std::max(longestGap, now - lastLook);
    lastLook = now;
    ++looks;
    return !FindTopLevel(pid, "", "", true).empty();
  }, 10000);
  if (!shown) {
    s.Settle(1500);  // a box may come just before the end
    p.WaitEnd(3000);
    std::optional<DWORD> code = p.ExitCode();
    std::string windows;
    for (HWND w : FindTopLevel(pid, "", "", false))
      windows += (windows.empty() ? "" : "; ") + Describe(w) + (IsWindowVisible(w) ? " shown" : " hidden");
    Check("told: a start that shows no window says why", s.Told() && !s.Boxes().empty(),
          (p.Running() ? "running, nothing shown; its windows: " + (windows.empty() ? std::string("none") : windows)
                       : "ended, code " + Hex(code.value_or(0))) +
              "; the driver looked " + std::to_string(looks) + " times, at most " + std::to_string(longestGap) +
              " ms apart");
    endFailedStart();
    return;
  }
  // The first window of the program (the splash, unless it could not be
  // made); a message box is no window of its own.
  HWND first = nullptr;
  for (HWND w : FindTopLevel(pid, "", "", true))
    if (ClassOf(w) != "#32770") {
      first = w;
      break;
    }
  if (first) {
    const std::string zero = ZeroSized(first);
    Check("drawn: no control of the first window drawn 0x0", zero.empty(), zero);
  }
  HWND main = nullptr;
  const bool splashGone = s.Until([&] {
    main = s.Main();
    return main || !first || !IsWindowVisible(first);
  }, 9000);
  if (!splashGone && p.Running()) {
    stranded("at start-up");
    Check("stranded: the splash closes by itself", false, "still showing 9 s after start");
    // Let the user in the other way: a key on whatever shows.
    for (HWND w : FindTopLevel(pid, "", "", true)) SendKeys(w, "space");
  }
  if (!main) s.Until([&] { return (main = s.Main()) != nullptr; }, 4000);
  if (!main) {
    s.Settle(1000);
    Check("told: a start that shows no main window says why", !s.Boxes().empty(),
          p.Running() ? "running" : "ended");
    endFailedStart();
    return;
  }
  HWND list = ChildrenOf(main, "ListBox").front();
  stranded("with the main window");
  {
    const std::string zero = ZeroSized(main);
    Check("drawn: no control of the main window drawn 0x0", zero.empty(), zero);
  }
  s.Settle(300);
  const long handlesBefore = KernelHandleCount(pid);

  Note("t=" + std::to_string(GetTickCount() - t0) + " ms: F5 and a paint: the list is (r");
  // ---- F5 and a paint: the list is (re)built, or the program says why not.
  s.BeginStep();
  KeysAt(main, "F5");
  InvalidateRect(main, nullptr, TRUE);
  const bool listed = s.Until([&] { return ListCount(list) > 0; }, 3000);
  Check("told: the task list fills, or the program says why", listed || s.Told(), "empty list, no box");

  Note("t=" + std::to_string(GetTickCount() - t0) + " ms: a row selected: the details fi");
  // ---- a row selected: the details fill.
  int row = -1;
  s.Until([&] {
    auto titles = ListTexts(list);
    for (size_t i = 0; i < titles.size(); ++i)
      if (titles[i] == kSweepTask) row = static_cast<int>(i);
    return row >= 0;
  }, 3000);
  const bool selected = row >= 0 && ClickAt(ListRowPoint(list, row), 1) &&
                        s.Until([&] { return ListCurSel(list) == row; }, 2000);
  Check("told: the task's row can be selected", selected || s.Told(),
        row < 0 ? "no row \"" + std::string(kSweepTask) + "\"" : "click selected nothing");

  Note("t=" + std::to_string(GetTickCount() - t0) + " ms: the task commands. Each priori");
  // ---- the task commands. Each priority and terminate command rebuilds
  // the list, which leaves no row selected, and so does every paint (a menu
  // that closes may leave the window one, as Wine 10 does): the row is
  // clicked before each, once no paint is due, and again when a paint that
  // was due meanwhile took the selection away, or when the click left no row
  // selected (under Wine 10 the first click after the task was minimized
  // did).
  auto paintDue = [&] { return GetUpdateRect(main, nullptr, FALSE) != FALSE; };
  auto select = [&] {
    if (row < 0) return;
    for (int attempt = 0; attempt < 3; ++attempt) {
      // A second click within the double-click time would be a double
      // click, which restores the task.
      if (attempt > 0) s.Settle(GetDoubleClickTime() + 100);
      s.Until([&] { return !paintDue(); }, 1000);
      int at = -1;
      auto titles = ListTexts(list);
      for (size_t i = 0; i < titles.size(); ++i)
        if (titles[i] == kSweepTask) at = static_cast<int>(i);
      if (at < 0) return;
      row = at;
      ClickAt(ListRowPoint(list, row), 1);
      if (!s.Until([&] { return ListCurSel(list) == row; }, 1000)) continue;
      s.Settle(30);
      if (!paintDue() && ListCurSel(list) == row) return;
    }
  };
  for (const auto& pr : expected::kPriorities) {
    const int index = static_cast<int>(&pr - expected::kPriorities);
    select();
    s.BeginStep();
    size_t mark = s.Mark();
    const bool chosen = OpenMenuKeys(
        s, main, "t", {Downs(static_cast<int>(expected::TasksEntry::Priority)) + "Right", Downs(index) + "Return"},
        pid);
    const bool set = s.Until([&] { return FactsOf(target.Pid()).priorityClass == pr.priorityClass; }, 2000);
    s.Settle(150);
    Check(std::string("told: Priority > ") + pr.name + " is set or reported", set || s.ToldSince(mark, ""),
          chosen ? "class " + Hex(FactsOf(target.Pid()).priorityClass) + ", no box" : "the menu did not open");
  }
  auto chooseTask = [&](expected::TasksEntry entry) {
    return OpenMenuKeys(s, main, "t", {Downs(static_cast<int>(entry)) + "Return"}, pid);
  };
  select();
  s.BeginStep();
  chooseTask(expected::TasksEntry::Minimize);
  Check("told: Minimize Task minimizes the task, or says why",
        s.Until([&] { return IsIconic(task) != FALSE; }, 2000) || s.Told(), "not minimized, no box");
  select();
  s.BeginStep();
  chooseTask(expected::TasksEntry::Restore);
  Check("told: Restore Task restores the task, or says why",
        s.Until([&] { return !IsIconic(task); }, 2000) || s.Told(), "still minimized, no box");
  ShowWindow(task, SW_MINIMIZE);
  s.Until([&] { return IsIconic(task) != FALSE; }, 1000);
  select();
  s.BeginStep();
  KeysAt(main, "ctrl+m");
  Check("told: Switch to Task (Ctrl+M) restores the task, or says why",
        s.Until([&] { return !IsIconic(task); }, 2000) || s.Told(), "still minimized, no box");
  // Enter in the task list restores the selected task (as a double click
  // does): the row is clicked, and Enter typed past the double-click time,
  // with the task checked still minimized just before.
  ShowWindow(task, SW_MINIMIZE);
  s.Until([&] { return IsIconic(task) != FALSE; }, 1000);
  select();
  s.Settle(GetDoubleClickTime() + 100);
  if (IsIconic(task)) {
    s.BeginStep();
    KeysAt(main, "Return");
    Check("told: Enter in the task list restores the task, or says why",
          s.Until([&] { return !IsIconic(task); }, 2000) || s.Told(), "still minimized, no box");
  }
  // The right button over the list opens the Tasks menu at the pointer.
  if (row >= 0) {
    s.BeginStep();
    ClickAt(ListRowPoint(list, row), 3);
    const bool popped = s.Until([&] { return !Popups(pid).empty(); }, 2000);
    if (popped) TypeKeys("Escape");
    s.Until([&] { return Popups(pid).empty(); }, 1000);
    Check("told: the right button over the task list opens the Tasks menu, or the program says why",
          popped || s.Told(), "no pop-up");
  }
  stranded("after the task commands");

  // Terminate: No leaves the task, Yes ends it (or the program says why not).
  if (HWND m = s.Main()) main = m;
  select();
  s.AnswerYes(false);
  s.BeginStep();
  size_t mark = s.Mark();
  // Del, or (when the key went nowhere, as keys typed right after a menu
  // sometimes do under load) Tasks > Terminate Task, as a user would.
  auto terminate = [&](size_t since) {
    KeysAt(main, "Delete");
    if (s.Until([&] { return s.Mark() > since; }, 3000)) return;
    Note("Del brought no question: Tasks > Terminate Task instead");
    select();
    chooseTask(expected::TasksEntry::Terminate);
    s.Until([&] { return s.Mark() > since; }, 3000);
  };
  terminate(mark);
  s.Settle(300);
  Check("told: Terminate Task asks first", s.ToldSince(mark, "Are you sure"), "no question");
  Check("told: No leaves the task running", target.Proc().Running(), "the task ended");
  if (HWND m = s.Main()) main = m;
  select();
  s.AnswerYes(true);
  mark = s.Mark();
  terminate(mark);
  const bool ended = s.Until([&] { return !target.Proc().Running(); }, 4000);
  s.Settle(500);
  s.AnswerYes(false);
  Check("told: Yes ends the task, or the program says why", ended || s.Mark() > mark + 1,
        "task running, boxes: " + Join(s.Boxes()));
  stranded("after Terminate");

  Note("t=" + std::to_string(GetTickCount() - t0) + " ms: minimized to the tray and back");
  // ---- minimized to the tray and back.
  if (HWND m = s.Main()) main = m;
  PostMessageA(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  s.Settle(800);
  stranded("minimized");
  if (HWND any = s.AnyMain(); any && !IsWindowVisible(any)) {
    // Hidden in the tray: the icon must show something to click.
    std::vector<HWND> icons = TrayIconWindows();
    Check("stranded: the tray icon of the hidden main window shows a picture",
          !icons.empty() && TrayIconDrawn(icons.front(), "sweep-tray"), icons.empty() ? "no icon" : "blank icon");
  }
  if (HWND any = s.AnyMain()) {
    if (!IsWindowVisible(any) || IsIconic(any)) {
      if (!IsWindowVisible(any)) TrayMessage(any, WM_LBUTTONDBLCLK);
      else ShowWindow(any, SW_RESTORE);
    }
  }
  Check("stranded: the main window comes back from the tray",
        s.Until([&] { HWND m = s.Main(); return m && !IsIconic(m); }, 3000), "not back");
  if (HWND m = s.Main()) main = m;

  Note("t=" + std::to_string(GetTickCount() - t0) + " ms: the About box: by its OK butto");
  // ---- the About box: by its OK button, by Esc, and its System Info.
  auto openAbout = [&]() -> HWND {
    HWND about = nullptr;
    OpenMenuKeys(s, main, "h", {"Return"}, pid);
    s.Until([&] { return (about = WaitTopLevel(pid, "", expected::kAboutTitle, true, 0)) != nullptr; }, 3000);
    return about;
  };
  auto mainBack = [&] { return s.Until([&] { return s.Main() != nullptr; }, 3000); };
  s.BeginStep();
  HWND about = openAbout();
  Check("told: Help > About opens the About box, or says why", about || s.Told(), "no About box");
  if (about) {
    const std::string zero = ZeroSized(about);
    Check("drawn: no control of the About box drawn 0x0", zero.empty(), zero);
    if (HWND ok = ChildWithText(about, expected::kAboutOk.text))
      PostMessageA(ok, BM_CLICK, 0, 0);
    Check("stranded: the About box's OK brings the main window back", mainBack(), "no main window");
  }
  if (HWND m = s.Main()) main = m;
  about = openAbout();
  if (about) {
    SendKeys(about, "Escape");
    Check("stranded: Esc on the About box brings the main window back", mainBack(), "no main window");
  }
  if (HWND m = s.Main()) main = m;
  about = openAbout();
  if (about) {
    s.BeginStep();
    mark = s.Mark();
    if (HWND info = ChildWithText(about, expected::kAboutSysInfo.text)) PostMessageA(info, BM_CLICK, 0, 0);
    s.Until([&] { return s.Mark() > mark; }, 3000);
    Check("told: System Info starts a program or says it is unavailable", s.Told(), "no box");
    if (HWND a = WaitTopLevel(pid, "", expected::kAboutTitle, true, 500)) SendKeys(a, "Escape");
    mainBack();
  }
  stranded("after the About box");

  Note("t=" + std::to_string(GetTickCount() - t0) + " ms: nothing left behind, then File");
  // ---- nothing left behind, then File > Exit.
  s.Settle(300);
  const long handlesAfter = KernelHandleCount(pid);
  Note("kernel handles: " + std::to_string(handlesBefore) + " after start, " + std::to_string(handlesAfter) +
       " after the session");
  if (handlesBefore > 0 && handlesAfter > 0)
    Check("left: kernel handles after the session within 5 of those after start",
          handlesAfter - handlesBefore <= 5,
          std::to_string(handlesBefore) + " -> " + std::to_string(handlesAfter));
  if (HWND m = s.Main()) main = m;
  s.BeginStep();
  KeysAt(main, "ctrl+x");
  if (!p.WaitEnd(4000) && p.Running()) {
    // Ctrl+X lost (its accelerator table): the menu, then the close box.
    OpenMenuKeys(s, main, "f", {"x"}, pid);
    if (!p.WaitEnd(3000) && p.Running()) PostMessageA(main, WM_CLOSE, 0, 0);
  }
  finish(true);
  Note("t=" + std::to_string(GetTickCount() - t0) + " ms: ended");

  const std::string logPath = Env("VX_FAULT_LOG");
  if (!logPath.empty()) {
    const std::string left = LastLeftLine(ReadText(logPath));
    Note("objects: " + (left.empty() ? std::string("(no count)") : left));
    const std::string baseline = Env("VX_SWEEP_BASELINE");
    if (!baseline.empty()) {
      auto now = LeftCounts(left), clean = LeftCounts(baseline);
      std::string more;
      for (const auto& [kind, n] : now)
        if (n > clean[kind]) more += kind + " " + std::to_string(clean[kind]) + "->" + std::to_string(n) + " ";
      Check("left: no GDI or USER object left beyond a clean session's", !left.empty() && more.empty(),
            left.empty() ? "no count written" : more);
    }
  }
}

}  // namespace
}  // namespace e2e
