// A desktop, a run time and a task table wired as the main window wires
// them, for the task layer's tests. Every test ends by checking that every
// handle it opened was closed and that the table is row-aligned.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tasks/task_enumeration.h"
#include "tasks/task_table.h"
#include "tests/fakes/fake_forms.h"
#include "tests/fakes/fake_windows.h"

namespace tasks {

inline constexpr int32_t kOwnPid = 0x100;
// The columns made from the row's snapshot entry.
inline constexpr const char* kDetailColumns[] = {"lstPath",       "lstHeapID",    "lstModID",
                                                 "lstNumThreads", "lstParentPid", "lstBasePriority"};

class TasksTest : public ::testing::Test {
 protected:
  TasksTest() {
    win.AddProcess(kOwnPid, "C:\\Program Files\\Vantorix\\vantorix.exe");
    mainHwnd = win.AddWindow("Vantorix", kOwnPid);
  }

  void TearDown() override {
    EXPECT_EQ(win.OpenHandles(), std::vector<std::string>{}) << log.Dump();
    EXPECT_EQ(win.BadCloses(), 0);
    EXPECT_TRUE(table.IsAligned());
    EXPECT_FALSE(enumeration.Rebuilding());
  }

  // A process (made when new) with one window at the bottom of the z-order.
  int32_t AddTask(int32_t pid, const std::string& title, int32_t style = platform::kWsVisible) {
    try {
      win.Process(pid);
    } catch (const std::logic_error&) {
      win.AddProcess(pid, "C:\\app" + std::to_string(pid) + ".exe");
    }
    return win.AddWindow(title, pid, style);
  }

  // Row index of the window in the table, -1 when it has none.
  int RowOf(int32_t hwnd) const {
    for (int32_t i = 0; i < table.RowCount(); ++i) {
      if (table.lstApp.ItemData(i) == hwnd) return i;
    }
    return -1;
  }

  std::vector<std::string> Titles() const { return lstApp.Texts(); }

  // The text of the row's entry in the column of that name, as the one
  // column table makes it; a name the table lacks fails the test.
  std::string Text(const std::string& column, int32_t row) const {
    for (const TaskColumn& c : TaskColumns())
      if (column == c.name) return c.text(table.Row(row));
    ADD_FAILURE() << "no column " << column;
    return {};
  }

  fakes::CallLog log;
  fakes::FakeWindows win{&log};
  fakes::FakeRuntime runtime{&log};
  fakes::FakeListBox lstApp{"lstApp", &log};
  TaskTable table{lstApp};
  int32_t taskStyleMask = platform::kWsVisible;
  int32_t mainHwnd = 0;
  int exitSequences = 0;
  TaskEnumeration enumeration{table,
                              win,
                              runtime,
                              taskStyleMask,
                              [this] { return mainHwnd; },
                              [this] {
                                ++exitSequences;
                                runtime.End();
                              }};
};

}  // namespace tasks
