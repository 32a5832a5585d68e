// The commands that act on the selected task: window commands, terminate,
// priority. Each starts with the selection guard.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/forms.h"
#include "platform/windows_api.h"
#include "tasks/task_table.h"

namespace tasks {

// The terminate question: three lines joined by a carriage return alone.
inline const std::string kTerminateQuestion =
    "Terminating a process in this manner\rMay cause windows to become unstable\rAre you sure you want to do this";
// Yes and No with the stop sign; No is the default.
inline constexpr int32_t kTerminateQuestionStyle =
    platform::kMbYesNo | platform::kMbIconStop | platform::kMbDefButton2;
static_assert(kTerminateQuestionStyle == 276);
// The results, made once so that telling one allocates nothing.
inline const std::string kProcessRemoved = "Specified Process has been removed";
inline const std::string kCannotClose = "Vantorix Can't Close this App";
inline const std::string kPriorityError = "Error setting priority";

class TaskCommands {
 public:
  // `findAllApps` rebuilds the task table; `exitSequence` ends the program
  // (terminating Vantorix's own process runs it instead).
  TaskCommands(TaskTable& table, platform::WindowsApi& api, platform::Runtime& runtime,
               std::function<void()> findAllApps, std::function<void()> exitSequence);

  void mnuSwitch_Click();
  void mnuRestore_Click();
  void mnuMinimize_Click();
  void lstApp_DblClick();
  void lstApp_KeyPress(int& keyAscii);
  void mnuTerminate_Click();
  void mnuIdle_Click();
  void mnuHigh_Click();
  void mnuRealtime_Click();
  void mnuNormal_Click();

 private:
  // False (after one beep) when no row of lstApp is selected.
  bool SelectionGuard();
  // Whether the window is one that this thread did not make (or is gone).
  bool OfAnotherThread(int32_t hwnd);
  void SetPriority(int32_t priorityClass);
  // Opens process `pid` with `access` (and, when `toRead`, the least right
  // that reads its priority class: platform::OpenProcessToRead) and, when
  // the task's window `hwnd` still belongs to it, runs `act` on the handle;
  // the handle is closed before this returns. Returns act's result, or 0
  // when the process could not be opened or is no longer the window's.
  int32_t WithTaskProcess(int32_t pid, int32_t hwnd, int32_t access, bool toRead,
                          const std::function<int32_t(int32_t)>& act);

  TaskTable& table_;
  platform::WindowsApi& api_;
  platform::Runtime& runtime_;
  std::function<void()> findAllApps_;
  std::function<void()> exitSequence_;
};

}  // namespace tasks
