// What the details panel shows for one row of the task table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tasks/task_table.h"

namespace tasks {

struct TaskDetails {
  std::string hwnd;          // txtHWND
  std::string pid;           // txtPid
  std::string priority;      // txtPriority
  std::string basePriority;  // txtBasePriority
  std::string fullPath;      // txtFullPath
  std::string numThreads;    // txtNumThreads
  std::string heapId;        // txtHeapID
  std::string modId;         // txtModID
  std::string parentPid;     // txtPPid
};

// The texts of the row's nine boxes; nullopt when no row is given (row < 0
// or past the end), in which case the panel stays as it is.
std::optional<TaskDetails> DetailsOf(const TaskTable& table, int32_t row);

}  // namespace tasks
