#include "tasks/task_table.h"

#include "platform/windows_api.h"

namespace tasks {

void TaskTable::Clear() {
  // The visible list first: from here on no row is selected.
  lstApp.Clear();
  lstHandle.Clear();
  lstPid.Clear();
  lstPriority.Clear();
  lstPath.Clear();
  lstHeapID.Clear();
  lstModID.Clear();
  lstNumThreads.Clear();
  lstParentPid.Clear();
  lstBasePriority.Clear();
}

bool TaskTable::IsAligned() const {
  const int32_t rows = lstApp.ListCount();
  const platform::ListBox* columns[] = {&lstHandle, &lstPid,    &lstPriority,   &lstPath,      &lstHeapID,
                                        &lstModID,  &lstNumThreads, &lstParentPid, &lstBasePriority};
  for (const platform::ListBox* column : columns) {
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
