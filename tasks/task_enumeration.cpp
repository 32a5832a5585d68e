#include "tasks/task_enumeration.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_set>
#include <utility>

#include "platform/handles.h"
#include "platform/text_forms.h"

namespace tasks {

namespace {

constexpr int32_t kMbOk = platform::kMbOk;

// Drawing of the task list is off while it is refilled, so the user sees
// one repaint instead of a list growing row by row; it comes back on
// however the rebuild ends.
class RedrawOff {
 public:
  explicit RedrawOff(platform::ListBox& list) : list_(list) { list_.SetRedraw(false); }
  RedrawOff(const RedrawOff&) = delete;
  RedrawOff& operator=(const RedrawOff&) = delete;
  ~RedrawOff() { On(); }
  void On() {
    if (std::exchange(off_, false)) list_.SetRedraw(true);
  }

 private:
  platform::ListBox& list_;
  bool off_ = true;
};

class Flag {
 public:
  explicit Flag(bool& flag) : flag_(flag) { flag_ = true; }
  Flag(const Flag&) = delete;
  Flag& operator=(const Flag&) = delete;
  ~Flag() { flag_ = false; }

 private:
  bool& flag_;
};

void Append(platform::ListBox& column, const std::string& text, int32_t data) {
  column.AddItem(text);
  column.SetItemData(column.NewIndex(), data);
}

}  // namespace

TaskEnumeration::TaskEnumeration(TaskTable& table, platform::WindowsApi& api, platform::Runtime& runtime,
                                 const int32_t& taskStyleMask, std::function<int32_t()> mainWindow,
                                 std::function<void()> exitSequence)
    : table_(table),
      api_(api),
      runtime_(runtime),
      taskStyleMask_(taskStyleMask),
      mainWindow_(std::move(mainWindow)),
      exitSequence_(std::move(exitSequence)) {}

int32_t TaskEnumeration::TaskWindow(int32_t hwCurr) {
  const int32_t style = api_.GetWindowLongA(hwCurr, platform::kGwlStyle);
  return (style & taskStyleMask_) == taskStyleMask_ ? -1 : 0;
}

void TaskEnumeration::FindAllApps() {
  // A message box of a rebuild lets events in; a paint among them must not
  // start a second rebuild over the half-built table.
  if (rebuilding_) return;
  Flag running(rebuilding_);
  RedrawOff redraw(table_.lstApp);

  table_.Clear();
  platform::SnapshotHandle snapshot(api_, api_.CreateToolhelp32Snapshot(platform::kTh32csSnapAll, 0));
  if (!snapshot.valid()) {
    runtime_.MsgBox("No Pictures Permitted.... internal error", kMbOk);
    // The empty table is whole. The rebuild still counts as running, so
    // nothing in the exit sequence can start another one and ask again.
    redraw.On();
    exitSequence_();
    return;
  }

  platform::ProcessEntry entry;
  entry.dwSize = static_cast<int32_t>(sizeof(platform::ProcessEntry));

  // Each window is considered once: a chain that loops back, or runs on
  // past any real desktop, ends the walk.
  std::unordered_set<int32_t> seen;
  int steps = 0;
  for (int32_t hwnd = api_.GetWindow(mainWindow_(), platform::kGwHwndFirst); hwnd != 0;
       hwnd = api_.GetWindow(hwnd, platform::kGwHwndNext)) {
    if (!seen.insert(hwnd).second) break;
    AddRow(hwnd, snapshot.get(), entry);
    if (++steps >= kMaxWalkSteps) break;
  }

  const int32_t closed = snapshot.Close();
  redraw.On();
  if (closed != 1) runtime_.MsgBox("Snapshot handle not closed properly", kMbOk);
}

void TaskEnumeration::AddRow(int32_t hwnd, int32_t snapshot, platform::ProcessEntry& entry) {
  if (TaskWindow(hwnd) == 0) return;

  // n + 1 characters hold a title of n and its NUL.
  const int32_t n = std::clamp(api_.GetWindowTextLengthA(hwnd), 0, INT32_MAX - 1);
  std::string buffer(static_cast<size_t>(n) + 1, '\0');
  const int32_t copied = api_.GetWindowTextA(hwnd, buffer.data(), n + 1);
  if (copied <= 0) return;
  const std::string title(buffer.data(), static_cast<size_t>(std::min(copied, n)));

  // Reset for every window: one that has closed leaves it 0 instead of
  // lending this row the previous row's process.
  int32_t pid = 0;
  api_.GetWindowThreadProcessId(hwnd, pid);
  platform::ProcessHandle process(api_, api_.OpenProcess(platform::kProcessQueryInformation, 1, pid));
  const int32_t priorityClass = api_.GetPriorityClass(process.get());
  process.Close();

  std::optional<platform::ProcessEntry> match;
  int32_t r = api_.Process32First(snapshot, entry);
  if (r != 1) {
    runtime_.MsgBox("Problem with Process32First", kMbOk);
  } else {
    // The whole snapshot is walked every time; a pid appears in it once.
    while (r == 1) {
      if (entry.th32ProcessID == pid) match = entry;
      r = api_.Process32Next(snapshot, entry);
    }
  }

  Append(table_.lstApp, title, hwnd);
  Append(table_.lstHandle, platform::Hex(hwnd), hwnd);
  Append(table_.lstPid, platform::Hex(pid), pid);
  Append(table_.lstPriority, platform::Dec(priorityClass), priorityClass);
  // With no entry for the process the six detail texts stay empty.
  std::string details[6];
  if (match) {
    details[0] = std::string(match->szExeFile, strnlen(match->szExeFile, sizeof(match->szExeFile) - 1));
    details[1] = platform::Hex(match->th32DefaultHeapID);
    details[2] = platform::Hex(match->th32ModuleID);
    details[3] = platform::Hex(match->cntThreads);
    details[4] = platform::Hex(match->th32ParentProcessID);
    details[5] = platform::DecBlank(match->pcPriClassBase);
  }
  table_.lstPath.AddItem(details[0]);
  table_.lstHeapID.AddItem(details[1]);
  table_.lstModID.AddItem(details[2]);
  table_.lstNumThreads.AddItem(details[3]);
  table_.lstParentPid.AddItem(details[4]);
  table_.lstBasePriority.AddItem(details[5]);
}

}  // namespace tasks
