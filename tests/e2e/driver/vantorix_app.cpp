#include "tests/e2e/driver/vantorix_app.h"

#include <cmath>
#include <cstdlib>

#include "tests/e2e/driver/framework.h"
#include "tests/e2e/driver/user_view.h"

namespace e2e {

const Form1Control kForm1Controls[10] = {
    {"lstApp", "ListBox", 120, 360, 2535, 3960},
    {"txtPid", "Edit", 4080, 960, 975, 285},
    {"txtFullPath", "Edit", 120, 4800, 4695, 285},
    {"txtHWND", "Edit", 2880, 960, 1095, 285},
    {"txtBasePriority", "Edit", 4080, 3720, 975, 285},
    {"txtPPid", "Edit", 4080, 2640, 975, 285},
    {"txtHeapID", "Edit", 4080, 3000, 975, 285},
    {"txtModID", "Edit", 4080, 3360, 975, 285},
    {"txtNumThreads", "Edit", 4320, 4080, 735, 285},
    {"txtPriority", "Edit", 2880, 1680, 2175, 285},
};

double TwipsPerPixel() {
  HDC dc = GetDC(nullptr);
  int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  ReleaseDC(nullptr, dc);
  return dpi > 0 ? 1440.0 / dpi : 15.0;
}

int TwipsToPixels(int twips) { return static_cast<int>(std::lround(twips / TwipsPerPixel())); }

namespace {

bool IsMainWindow(HWND w) {
  return TextOf(w) == "Vantorix" && !ChildrenOf(w, "ListBox").empty();
}

}  // namespace

Vantorix Vantorix::Launch() {
  Vantorix app;
  Require("vantorix.exe exists", GetFileAttributesA(Opt().exe.c_str()) != INVALID_FILE_ATTRIBUTES,
          "not built: " + Opt().exe);
  std::string error;
  app.process_ = Process::Start(Opt().exe, "", &error);
  Require("vantorix.exe starts", bool(app.process_), error);

  // The splash comes first; a character key closes it at once (its timer
  // would after 3 s). Keep pressing until the main window shows.
  DWORD pid = app.Pid();
  bool shown = WaitFor(
      [&] {
        for (HWND w : FindTopLevel(pid, "", "", true)) {
          if (IsMainWindow(w)) {
            app.main_ = w;
            return true;
          }
          GUITHREADINFO gui = {};
          gui.cbSize = sizeof gui;
          HWND keyTarget = w;
          if (GetGUIThreadInfo(GetWindowThreadProcessId(w, nullptr), &gui) && gui.hwndFocus)
            keyTarget = gui.hwndFocus;
          PostMessageA(keyTarget, WM_CHAR, 'q', 1);
        }
        return !app.process_.Running();
      },
      10000);
  Require("main window \"Vantorix\" appears", shown && app.main_ != nullptr,
          app.process_.Running() ? "no visible main window within 10 s" : "the program ended");
  WaitFor([&] { return IsWindowVisible(app.main_) != FALSE; }, 5000);

  app.list_ = ChildrenOf(app.main_, "ListBox").front();
  for (const auto& c : kForm1Controls) {
    if (std::string(c.windowClass) != "Edit") continue;
    for (HWND edit : ChildrenOf(app.main_, "Edit")) {
      RECT r = RectInParent(edit);
      if (std::abs(r.left - TwipsToPixels(c.left)) <= 2 && std::abs(r.top - TwipsToPixels(c.top)) <= 2)
        app.boxes_.emplace_back(c.name, edit);
    }
  }
  return app;
}

HWND Vantorix::Box(const std::string& name) const {
  for (const auto& [n, h] : boxes_)
    if (n == name) return h;
  return nullptr;
}

int Vantorix::RowOf(const std::string& title) const {
  auto titles = Titles();
  for (size_t i = 0; i < titles.size(); ++i)
    if (titles[i] == title) return static_cast<int>(i);
  return -1;
}

bool Vantorix::WaitRow(const std::string& title, DWORD timeoutMs) const {
  return WaitFor([&] { return RowOf(title) >= 0; }, timeoutMs);
}

namespace {

std::vector<HWND> Popups(DWORD pid) { return FindTopLevel(pid, "#32768", "", true); }

std::string FocusState(HWND main) {
  ThreadFocus f = FocusOf(main);
  return "foreground " + Describe(GetForegroundWindow()) + ", active " + Describe(f.active) +
         ", keyboard " + Describe(f.focus);
}

}  // namespace

bool Vantorix::TypeWhenReady(const std::string& keys, bool onList) const {
  if (GetForegroundWindow() != main_) SetForegroundWindow(main_);
  auto ready = [&] {
    ThreadFocus f = FocusOf(main_);
    if (GetForegroundWindow() != main_ || f.active != main_) return false;
    return onList ? f.focus == list_ : (!f.focus || f.focus == main_ || IsChild(main_, f.focus));
  };
  if (!WaitFor(ready, 3000)) {
    Note("the main window did not take the keyboard for \"" + keys + "\": " + FocusState(main_));
    return false;
  }
  RECT r = {};
  GetWindowRect(main_, &r);
  // Over the caption strip: it opens nothing and hides no control.
  return TypeKeysWithXFocus(main_, {r.left + 40, r.top + 8}, keys);
}

bool Vantorix::OpenMenu(const std::string& key) const {
  DWORD pid = Pid();
  for (int attempt = 1; attempt <= 2; ++attempt) {
    if (TypeWhenReady("alt+" + key, false) && WaitTopLevel(pid, "#32768", "", true, 2000)) return true;
    Note("no menu opened on Alt+" + key + " (attempt " + std::to_string(attempt) + "): " +
         FocusState(main_) + "; screen " + Screenshot("menu-alt-" + key + "-" + std::to_string(attempt), nullptr));
    // Leaves the menu bar should the Alt press alone have reached it.
    TypeKeys("Escape");
    WaitFor([&] { return Popups(pid).empty(); }, 1000);
  }
  return false;
}

bool Vantorix::ChooseMenu(const std::string& key, const std::vector<std::string>& steps) const {
  DWORD pid = Pid();
  if (!OpenMenu(key)) return false;
  for (size_t i = 0; i < steps.size(); ++i) {
    if (!WaitFor([&] { return Popups(pid).size() >= i + 1; }, 3000)) {
      Note("menu step \"" + steps[i] + "\" found " + std::to_string(Popups(pid).size()) + " pop-ups open");
      TypeKeys("Escape Escape Escape");
      return false;
    }
    if (!TypeKeys(steps[i])) return false;
  }
  return WaitFor([&] { return Popups(pid).empty(); }, 3000);
}

namespace {

std::string Downs(int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += "Down ";
  return keys;
}

}  // namespace

bool Vantorix::ChooseTask(TasksEntry entry) const {
  return ChooseMenu("t", {Downs(static_cast<int>(entry)) + "Return"});
}

bool Vantorix::ChoosePriority(int index) const {
  // Priority comes after Restore Task and opens its submenu on Right.
  return ChooseMenu("t", {Downs(static_cast<int>(TasksEntry::Restore) + 1) + "Right", Downs(index) + "Return"});
}

bool Vantorix::ClickRow(int index) const { return ClickAt(ListRowPoint(list_, index), 1); }

bool Vantorix::ExitByMenu(DWORD timeoutMs) {
  if (!Keys("alt+f x")) return false;
  return process_.WaitEnd(timeoutMs);
}

}  // namespace e2e
