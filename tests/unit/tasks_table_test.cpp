#include <string>
#include <vector>

#include "platform/text_forms.h"
#include "tasks/task_details.h"
#include "tests/unit/tasks_fixture.h"

namespace tasks {
namespace {

TEST(PriorityName, NamesTheFourClassesAndNothingElse) {
  static const struct {
    int32_t value;
    const char* name;
  } cases[] = {
      {32, "Normal"}, {64, "Idle"}, {128, "High"}, {256, "Realtime"},
      {0, ""},        {0x4000, ""}, {0x8000, ""},  {-1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_STREQ(PriorityName(c.value), c.name);
  }
}

// A visible list that notes, when it is emptied, how full the other columns still were.
class WatchedList : public fakes::FakeListBox {
 public:
  void Clear() override {
    if (table) handleCountAtClear = table->lstHandle.ListCount();
    fakes::FakeListBox::Clear();
  }
  const TaskTable* table = nullptr;
  int32_t handleCountAtClear = -1;
};

TEST(TaskTable, ClearEmptiesTheVisibleListFirstAndEveryColumn) {
  WatchedList list;
  TaskTable table(list);
  list.table = &table;
  std::vector<platform::ListBox*> columns = {&list,          &table.lstHandle, &table.lstPid,       &table.lstPriority,
                                             &table.lstPath, &table.lstHeapID, &table.lstModID,    &table.lstNumThreads,
                                             &table.lstParentPid, &table.lstBasePriority};
  for (auto* c : columns)
    c->AddItem("x");
  list.SetListIndex(0);
  ASSERT_TRUE(table.IsAligned());

  table.Clear();

  EXPECT_EQ(list.handleCountAtClear, 1);
  EXPECT_EQ(table.RowCount(), 0);
  EXPECT_EQ(table.SelectedRow(), -1);
  for (auto* c : columns) EXPECT_EQ(c->ListCount(), 0);
  EXPECT_TRUE(table.IsAligned());
}

TEST(TaskTable, IsAlignedFindsAShortColumnAndAMismatchedHandle) {
  fakes::FakeListBox list;
  TaskTable table(list);
  std::vector<platform::ListBox*> columns = {&list,          &table.lstHandle, &table.lstPid,       &table.lstPriority,
                                             &table.lstPath, &table.lstHeapID, &table.lstModID,    &table.lstNumThreads,
                                             &table.lstParentPid, &table.lstBasePriority};
  for (auto* c : columns) c->AddItem("x");
  list.SetItemData(0, 0x10);
  table.lstHandle.SetItemData(0, 0x10);
  EXPECT_TRUE(table.IsAligned());
  table.lstHandle.SetItemData(0, 0x20);
  EXPECT_FALSE(table.IsAligned());
  table.lstHandle.SetItemData(0, 0x10);
  table.lstModID.AddItem("extra");
  EXPECT_FALSE(table.IsAligned());
}

class DetailsTest : public TasksTest {};

TEST_F(DetailsTest, DetailsShowTheRowAsTheTableHoldsIt) {
  fakes::FakeProcess& p = win.AddProcess(0x1A2B, "C:\\Tools\\calc.exe", platform::kRealtimePriorityClass);
  p.defaultHeapId = 0xABC;
  p.moduleId = -1;
  p.threads = 12;
  p.parentPid = 0x4C;
  p.basePriority = 8;
  const int32_t hwnd = win.AddWindow("Calculator", 0x1A2B, platform::kWsVisible, 0x0004A2F0);
  enumeration.FindAllApps();

  const auto d = DetailsOf(table, RowOf(hwnd));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->hwnd, "4A2F0");
  EXPECT_EQ(d->pid, "1A2B");
  EXPECT_EQ(d->priority, "Realtime");
  EXPECT_EQ(d->basePriority, " 8");
  EXPECT_EQ(d->fullPath, "C:\\Tools\\calc.exe");
  EXPECT_EQ(d->numThreads, "C");
  EXPECT_EQ(d->heapId, "ABC");
  EXPECT_EQ(d->modId, "FFFFFFFF");
  EXPECT_EQ(d->parentPid, "4C");
}

TEST_F(DetailsTest, UnnamedClassesGiveAnEmptyPriorityAndTheRestAsUsual) {
  static const struct {
    const char* name;
    int32_t priorityClass;
    bool refuseOpen;
  } cases[] = {{"not readable", 32, true}, {"above normal", 0x8000, false}, {"below normal", 0x4000, false}};
  int32_t pid = 0x10;
  std::vector<int32_t> hwnds;
  for (const auto& c : cases) {
    win.AddProcess(pid, "C:\\p.exe", c.priorityClass).refusedAccess = c.refuseOpen ? -1 : 0;
    hwnds.push_back(win.AddWindow(c.name, pid));
    pid += 0x10;
  }
  enumeration.FindAllApps();
  for (size_t i = 0; i < hwnds.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const auto d = DetailsOf(table, RowOf(hwnds[i]));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->priority, "");
    EXPECT_EQ(d->pid, platform::Hex(0x10 * static_cast<int32_t>(i + 1)));
    EXPECT_EQ(d->fullPath, "C:\\p.exe");
  }
}

TEST_F(DetailsTest, ProcessMissingFromTheSnapshotEmptiesTheSixDetailBoxes) {
  win.AddProcess(0x10, "C:\\late.exe").inSnapshot = false;
  const int32_t hwnd = win.AddWindow("Late", 0x10);
  enumeration.FindAllApps();
  const auto d = DetailsOf(table, RowOf(hwnd));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->hwnd, platform::Hex(hwnd));
  EXPECT_EQ(d->pid, "10");
  EXPECT_EQ(d->priority, "Normal");
  for (const std::string* s : {&d->basePriority, &d->fullPath, &d->numThreads, &d->heapId, &d->modId, &d->parentPid})
    EXPECT_EQ(*s, "");
}

TEST_F(DetailsTest, TwoRowsOfOneProcessDifferOnlyInTheWindowHandle) {
  const int32_t a = AddTask(0x10, "One");
  const int32_t b = AddTask(0x10, "Two");
  enumeration.FindAllApps();
  auto da = DetailsOf(table, RowOf(a));
  auto db = DetailsOf(table, RowOf(b));
  ASSERT_TRUE(da && db);
  EXPECT_NE(da->hwnd, db->hwnd);
  da->hwnd = db->hwnd;
  EXPECT_EQ(da->pid, db->pid);
  EXPECT_EQ(da->priority, db->priority);
  EXPECT_EQ(da->fullPath, db->fullPath);
  EXPECT_EQ(da->numThreads, db->numThreads);
}

TEST_F(DetailsTest, NoRowGivesNothing) {
  AddTask(0x10, "One");
  enumeration.FindAllApps();
  for (int32_t row : {-1, table.RowCount(), -5, 1000}) {
    SCOPED_TRACE(row);
    EXPECT_FALSE(DetailsOf(table, row));
  }
}

}  // namespace
}  // namespace tasks
