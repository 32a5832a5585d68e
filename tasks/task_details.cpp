#include "tasks/task_details.h"

namespace tasks {

std::optional<TaskDetails> DetailsOf(const TaskTable& table, int32_t row) {
  if (row < 0 || row >= table.RowCount()) return std::nullopt;
  const TaskRow& record = table.Row(row);
  TaskDetails details;
  details.reserve(TaskColumns().size());
  for (const TaskColumn& column : TaskColumns()) {
    if (!column.box) continue;
    details.push_back({column.box, column.text(record)});
  }
  return details;
}

}  // namespace tasks
