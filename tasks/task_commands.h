// The commands that act on the selected task: window commands, terminate,
// priority. Each starts with the selection guard.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/forms.h"
#include "platform/windows_api.h"
#include "tasks/task_table.h"

namespace tasks {

class TaskCommands {
 public:
  // `findAllApps` rebuilds the task table.
  TaskCommands(TaskTable& table, platform::WindowsApi& api, platform::Runtime& runtime,
               std::function<void()> findAllApps);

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
  void SetPriority(int32_t priorityClass);

  TaskTable& table_;
  platform::WindowsApi& api_;
  platform::Runtime& runtime_;
  std::function<void()> findAllApps_;
};

}  // namespace tasks
