// The rebuild of the task table from the window list and a process snapshot.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/forms.h"
#include "platform/windows_api.h"
#include "tasks/task_table.h"

namespace tasks {

class TaskEnumeration {
 public:
  // `taskStyleMask` is read at every rebuild; `mainWindow` gives the main
  // window's handle at that moment; `exitSequence` ends the program when no
  // snapshot can be taken.
  TaskEnumeration(TaskTable& table, platform::WindowsApi& api, platform::Runtime& runtime,
                  const int32_t& taskStyleMask, std::function<int32_t()> mainWindow,
                  std::function<void()> exitSequence);

  // Empties the table and fills it again. A request that arrives while a
  // rebuild runs (from inside one of its message boxes) starts nothing.
  void FindAllApps();
  // -1 when the window's style has every bit of the task style mask, else 0.
  int32_t TaskWindow(int32_t hwCurr);
  bool Rebuilding() const { return rebuilding_; }

 private:
  TaskTable& table_;
  platform::WindowsApi& api_;
  platform::Runtime& runtime_;
  const int32_t& taskStyleMask_;
  std::function<int32_t()> mainWindow_;
  std::function<void()> exitSequence_;
  bool rebuilding_ = false;
};

}  // namespace tasks
