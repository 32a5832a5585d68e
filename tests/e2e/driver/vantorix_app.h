// Starts vantorix.exe the way a user does and finds its windows: closes
// the splash, waits for the main window "Vantorix", and finds the task
// list and the text boxes of the details panel by their place.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/e2e/driver/win.h"

namespace e2e {

// A control of the main window as the layout declares it, in twips from
// the client area's corner.
struct Form1Control {
  const char* name;
  const char* windowClass;
  int left, top, width, height;
};
// lstApp and the nine text boxes, in Tab order.
extern const Form1Control kForm1Controls[10];
inline constexpr int kForm1ClientWidth = 5145, kForm1ClientHeight = 5295;
inline constexpr int kForm1ClientLeft = 3315, kForm1ClientTop = 2145;

// Twips per pixel of this screen (15 at 96 dots per inch).
double TwipsPerPixel();
int TwipsToPixels(int twips);

class Vantorix {
 public:
  // Aborts the scenario (a failed check) when the program is missing or
  // its main window does not come.
  static Vantorix Launch();

  DWORD Pid() const { return process_.Pid(); }
  Process& Proc() { return process_; }
  HWND Main() const { return main_; }
  HWND List() const { return list_; }
  // A text box of the details panel by name ("txtPid", ...), nullptr when
  // no Edit child sits at its place.
  HWND Box(const std::string& name) const;
  std::string BoxText(const std::string& name) const { return TextOf(Box(name)); }
  std::vector<std::string> Titles() const { return ListTexts(list_); }
  // Index of the first row with this title, -1 when none.
  int RowOf(const std::string& title) const;
  bool WaitRow(const std::string& title, DWORD timeoutMs) const;
  // Keys typed at the main window (xdotool key names).
  bool Keys(const std::string& keys) const { return SendKeys(main_, keys); }
  // Keys typed at the main window once it can take them: it is the
  // foreground and active window, with the keyboard on the task list
  // (`onList`) or anywhere in it. The X focus is then given to the main
  // window as a window manager would: with none, a click moves no X focus,
  // and Wine may leave it on the window it activated last (another
  // program's, after Switch to Task), where typed keys are lost.
  bool TypeWhenReady(const std::string& keys, bool onList) const;
  // Alt+`key` (xdotool name: "t") until the menu's pop-up shows; pressed a
  // second time only when the first press showed none.
  bool OpenMenu(const std::string& key) const;
  // OpenMenu, then each step's keys once the pop-ups of the steps before
  // have shown (step i waits for i + 1 pop-ups: a submenu is a second one);
  // true when every pop-up has gone afterwards.
  bool ChooseMenu(const std::string& key, const std::vector<std::string>& steps) const;
  // Tasks > `entry` from the keyboard: Alt+T, Down from the first entry
  // (highlighted as the menu opens) to this one, Enter.
  enum class TasksEntry { Refresh, Terminate, Switch, Minimize, Restore };
  bool ChooseTask(TasksEntry entry) const;
  // Tasks > Priority > the entry at `index` (Idle 0, High 1, Realtime 2, Normal 3).
  bool ChoosePriority(int index) const;
  // Help > About (the menu's one entry).
  bool ChooseAbout() const { return ChooseMenu("h", {"Return"}); }
  // A real left click on a row of lstApp.
  bool ClickRow(int index) const;
  // File > Exit from the keyboard; true when the process ended.
  bool ExitByMenu(DWORD timeoutMs);

 private:
  Process process_;
  HWND main_ = nullptr;
  HWND list_ = nullptr;
  std::vector<std::pair<std::string, HWND>> boxes_;
};

}  // namespace e2e
