#include "tasks/task_details.h"

#include "platform/text_forms.h"

namespace tasks {

std::optional<TaskDetails> DetailsOf(const TaskTable& table, int32_t row) {
  if (row < 0 || row >= table.RowCount()) return std::nullopt;
  TaskDetails d;
  d.hwnd = platform::Hex(table.lstHandle.ItemData(row));
  d.pid = platform::Hex(table.lstPid.ItemData(row));
  d.priority = PriorityName(table.lstPriority.ItemData(row));
  d.basePriority = table.lstBasePriority.List(row);
  d.fullPath = table.lstPath.List(row);
  d.numThreads = table.lstNumThreads.List(row);
  d.heapId = table.lstHeapID.List(row);
  d.modId = table.lstModID.List(row);
  d.parentPid = table.lstParentPid.List(row);
  return d;
}

}  // namespace tasks
