// What the details panel shows for one row of the task table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tasks/task_table.h"

namespace tasks {

// The text for one details box, named as in the main window's layout.
struct BoxText {
  const char* box;
  std::string text;
};
// One text per column that has a box, in the columns' order.
using TaskDetails = std::vector<BoxText>;

// The texts of the row's boxes, all made before any box changes; nullopt
// when no row is given (row < 0 or past the end), in which case the panel
// stays as it is.
std::optional<TaskDetails> DetailsOf(const TaskTable& table, int32_t row);

}  // namespace tasks
