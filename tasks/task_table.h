// The task table: ten row-aligned columns, the first of them the visible
// task list lstApp of the main window, the other nine held in memory.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/forms.h"
#include "platform/memory_list_box.h"

namespace tasks {

// One row as the rebuild read it: the texts and item data of its ten entries.
struct TaskRow {
  std::string title;    // lstApp
  int32_t hwnd = 0;     // item data of lstApp and lstHandle
  int32_t pid = 0;      // item data of lstPid
  int32_t priorityClass = 0;  // item data of lstPriority
  // The six detail texts, empty when the snapshot had no entry for the process.
  std::string path, heapId, modId, numThreads, parentPid, basePriority;
};

class TaskTable {
 public:
  explicit TaskTable(platform::ListBox& lstAppList) : lstApp(lstAppList) {}
  TaskTable(const TaskTable&) = delete;
  TaskTable& operator=(const TaskTable&) = delete;

  // The selected row of lstApp, the row index into every column; -1 for none.
  int32_t SelectedRow() const { return lstApp.ListIndex(); }
  int32_t RowCount() const { return lstApp.ListCount(); }
  // Empties every column, lstApp first; no row is selected afterwards.
  void Clear();
  // Appends the row to all ten columns, or to none: a row the visible list
  // refuses is not added, and one that cannot be added whole is taken out
  // again (an exception on the way is passed on with the table as before).
  // False when the row was not added.
  bool AppendRow(const TaskRow& row);
  // True when all ten columns have the same length and every row's lstApp
  // and lstHandle item data are the same window handle.
  bool IsAligned() const;

  platform::ListBox& lstApp;                // title; item data the window handle
  platform::MemoryListBox lstHandle;        // window handle, hex; item data the handle
  platform::MemoryListBox lstPid;           // process id, hex; item data the id
  platform::MemoryListBox lstPriority;      // priority class, decimal; item data the class
  platform::MemoryListBox lstPath;          // szExeFile
  platform::MemoryListBox lstHeapID;        // th32DefaultHeapID, hex
  platform::MemoryListBox lstModID;         // th32ModuleID, hex
  platform::MemoryListBox lstNumThreads;    // cntThreads, hex
  platform::MemoryListBox lstParentPid;     // th32ParentProcessID, hex
  platform::MemoryListBox lstBasePriority;  // pcPriClassBase, decimal with a leading blank

 private:
  // The nine hidden columns, lstHandle first.
  template <typename Table>
  static auto HiddenColumns(Table& t) {
    return std::array{&t.lstHandle, &t.lstPid,        &t.lstPriority,  &t.lstPath,        &t.lstHeapID,
                      &t.lstModID,  &t.lstNumThreads, &t.lstParentPid, &t.lstBasePriority};
  }
};

// "Normal", "Idle", "High", "Realtime" for 32, 64, 128, 256; "" for any other value.
const char* PriorityName(int32_t priorityClass);

}  // namespace tasks
