#include "tasks/task_table.h"

#include "platform/text_forms.h"
#include "platform/windows_api.h"

namespace tasks {

void TaskTable::Clear() {
  // The visible list first: from here on no row is selected.
  lstApp.Clear();
  for (platform::MemoryListBox* column : HiddenColumns(*this)) column->Clear();
}

bool TaskTable::AppendRow(const TaskRow& row) {
  const int32_t rows = lstHandle.ListCount();
  // The visible list first: its own add says where the row went.
  const int32_t index = lstApp.AddItem(row.title);
  if (index < 0) return false;
  auto undo = [&] {
    for (platform::MemoryListBox* column : HiddenColumns(*this)) column->Truncate(rows);
    lstApp.RemoveItem(index);
  };
  if (index != rows || !lstApp.SetItemData(index, row.hwnd)) {
    undo();
    return false;
  }
  try {
    lstHandle.SetItemData(lstHandle.AddItem(platform::Hex(row.hwnd)), row.hwnd);
    lstPid.SetItemData(lstPid.AddItem(platform::Hex(row.pid)), row.pid);
    lstPriority.SetItemData(lstPriority.AddItem(platform::Dec(row.priorityClass)),
                            row.priorityClass);
    lstPath.AddItem(row.path);
    lstHeapID.AddItem(row.heapId);
    lstModID.AddItem(row.modId);
    lstNumThreads.AddItem(row.numThreads);
    lstParentPid.AddItem(row.parentPid);
    lstBasePriority.AddItem(row.basePriority);
  } catch (...) {
    undo();
    throw;
  }
  return true;
}

bool TaskTable::IsAligned() const {
  const int32_t rows = lstApp.ListCount();
  for (const platform::MemoryListBox* column : HiddenColumns(*this)) {
    if (column->ListCount() != rows) return false;
  }
  for (int32_t row = 0; row < rows; ++row) {
    if (lstApp.ItemData(row) != lstHandle.ItemData(row)) return false;
  }
  return true;
}

const char* PriorityName(int32_t priorityClass) {
  switch (priorityClass) {
    case platform::kNormalPriorityClass: return "Normal";
    case platform::kIdlePriorityClass: return "Idle";
    case platform::kHighPriorityClass: return "High";
    case platform::kRealtimePriorityClass: return "Realtime";
    default: return "";
  }
}

}  // namespace tasks
