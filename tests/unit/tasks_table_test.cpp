/*
 * Tests the task table and the box texts read from it. The table tests append and clear rows on
 * plain fake lists and then ask IsAligned, because the visible list and the records are two stores
 * that must agree row by row. The details tests put processes and windows on the fixture's fake
 * desktop, run FindAllApps to fill the table, find a row by its window handle and compare what
 * DetailsOf gives. Processes and windows have to be set up before FindAllApps, since the table
 * holds what that pass read.
 */
#include <map>
#include <new>
#include <string>
#include <vector>

#include "platform/text_forms.h"
#include "tasks/task_details.h"
#include "tests/fakes/alloc_faults.h"
#include "tests/unit/tasks_fixture.h"

namespace tasks {
namespace {

// The unnamed values must give an empty string and not a null pointer, because EXPECT_STREQ treats
// the two as different.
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

// A record of a window with nothing else read.
TaskRow Record(int32_t hwnd) {
  TaskRow row;
  row.hwnd = hwnd;
  return row;
}

// A visible list that notes, when it is emptied, whether the records were still there.
class WatchedList : public fakes::FakeListBox {
 public:
  // Reads record 0 before the base class empties the list. Had the table dropped its records
  // first, Row(0) would give the zero handle of a missing row. The pointer is null until the test
  // sets it, as the list must exist before the table built on it.
  void Clear() override {
    if (table) handleAtClear = table->Row(0).hwnd;
    fakes::FakeListBox::Clear();
  }
  const TaskTable* table = nullptr;
  // Stays -1 if Clear never ran with a table set, which is told apart from 0x10 (record still
  // there) and 0 (record gone).
  int32_t handleAtClear = -1;
};

TEST(TaskTable, ClearEmptiesTheVisibleListFirstAndThenTheRecords) {
  WatchedList list;
  TaskTable table(list);
  list.table = &table;
  ASSERT_TRUE(table.AppendRow("x", Record(0x10)));
  // Without a selection here, the later check for -1 would pass even if Clear kept the selected
  // row.
  list.SetListIndex(0);
  ASSERT_TRUE(table.IsAligned());

  table.Clear();

  EXPECT_EQ(list.handleAtClear, 0x10) << "lstApp was emptied before the records";
  EXPECT_EQ(table.RowCount(), 0);
  EXPECT_EQ(table.SelectedRow(), -1);
  EXPECT_EQ(table.Row(0).hwnd, 0) << "no record is left";
  EXPECT_TRUE(table.IsAligned());
}

TEST(TaskTable, IsAlignedFindsATitleWithNoRecordAndAMismatchedHandle) {
  fakes::FakeListBox list;
  TaskTable table(list);
  ASSERT_TRUE(table.AppendRow("x", Record(0x10)));
  EXPECT_EQ(list.ItemData(0), 0x10);
  EXPECT_TRUE(table.IsAligned());
  // One title and one record remain, so the counts agree and only comparing 0x20 with the record's
  // 0x10 can find the fault.
  list.SetItemData(0, 0x20);
  EXPECT_FALSE(table.IsAligned());
  // Restores the match, so the next failure can come only from having two titles and one record.
  list.SetItemData(0, 0x10);
  list.AddItem("no record");
  EXPECT_FALSE(table.IsAligned());
}

// A row goes in whole or not at all, whichever of its steps fails: the
// list refusing the title, the list refusing the item data, or no room for
// the record (an allocation failing, each in turn).
TEST(TaskTable, AppendRowAddsTitleAndRecordOrNeither) {
  static const struct {
    const char* what;
    int refuseAdds;
  } refusals[] = {{"title refused", 1}, {"nothing refused", 0}};
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.what);
    fakes::FakeListBox list;
    TaskTable table(list);
    ASSERT_TRUE(table.AppendRow("first", Record(0x10)));
    // Set after the first row is in, so the refusal falls on the second append. With 1 the append
    // returns false, the count stays 1 and Row(1) gives handle 0; with 0 the count is 2 and Row(1)
    // gives 0x20.
    list.refuseAdds = c.refuseAdds;
    EXPECT_EQ(table.AppendRow("second", Record(0x20)), c.refuseAdds == 0);
    EXPECT_EQ(table.RowCount(), c.refuseAdds == 0 ? 2 : 1);
    EXPECT_EQ(table.Row(1).hwnd, c.refuseAdds == 0 ? 0x20 : 0);
    EXPECT_TRUE(table.IsAligned());
  }

  // A list whose item data is refused (it put the item elsewhere, or lost it).
  class NoDataList : public fakes::FakeListBox {
   public:
    // Adding the title still works, so it is already in the list when this step fails and
    // AppendRow has to take it out again.
    bool SetItemData(int32_t, int32_t) override { return false; }
  } noData;
  TaskTable refused(noData);
  EXPECT_FALSE(refused.AppendRow("x", Record(0x10)));
  EXPECT_EQ(noData.ListCount(), 0) << "the title went again";
  EXPECT_TRUE(refused.IsAligned());

  // Each round fails a later allocation on a fresh list and table, until an append gets through
  // without a throw. If an append made three allocations, rounds 1 to 3 would throw and round 4
  // would add the row and end the loop. An append that returned false without throwing would fail
  // the check on added.
  for (int64_t failAt = 1;; ++failAt) {
    SCOPED_TRACE(failAt);
    fakes::FakeListBox list;
    TaskTable table(list);
    bool added = false;
    bool threw = false;
    {
      fakes::alloc::ProgramScope program;
      fakes::alloc::Arm(failAt);
      try {
        // The long title makes a std::string copy of it allocate, so that copy is one of the steps
        // that can fail.
        added = table.AppendRow("a title longer than any short-string buffer", Record(0x10));
      } catch (const std::bad_alloc&) {
        threw = true;
      }
      // Disarmed before the checks, which may allocate too. The catch above makes sure a throwing
      // append also gets here.
      fakes::alloc::Disarm();
    }
    EXPECT_TRUE(table.IsAligned());
    EXPECT_EQ(table.RowCount(), added ? 1 : 0);
    if (!threw) {
      EXPECT_TRUE(added);
      break;
    }
    // Ends the test if appends keep throwing, since the loop has no other limit.
    ASSERT_LT(failAt, 10) << "an append takes a few allocations";
  }
}

class DetailsTest : public TasksTest {
 protected:
  // The row's box texts by box name; a box named twice fails the test.
  std::map<std::string, std::string> Boxes(int32_t row) const {
    std::map<std::string, std::string> boxes;
    const auto d = DetailsOf(table, row);
    if (!d) {
      // The empty map returned next keeps the code from reading an empty optional.
      ADD_FAILURE() << "no details for row " << row;
      return boxes;
    }
    for (const BoxText& b : *d) EXPECT_TRUE(boxes.emplace(b.box, b.text).second) << b.box;
    return boxes;
  }
};

// The whole map is compared, so an extra or missing box fails too. Numbers show as hex without
// leading zeros (12 threads give C, module -1 gives FFFFFFFF), except the base priority, which is
// decimal with a leading blank.
TEST_F(DetailsTest, DetailsShowTheRowAsTheTableHoldsIt) {
  fakes::FakeProcess& p = win.AddProcess(0x1A2B, "C:\\Tools\\calc.exe", platform::kRealtimePriorityClass);
  p.defaultHeapId = 0xABC;
  p.moduleId = -1;
  p.threads = 12;
  p.parentPid = 0x4C;
  p.basePriority = 8;
  const int32_t hwnd = win.AddWindow("Calculator", 0x1A2B, platform::kWsVisible, 0x0004A2F0);
  enumeration.FindAllApps();

  EXPECT_EQ(Boxes(RowOf(hwnd)), (std::map<std::string, std::string>{
                                    {"txtHWND", "4A2F0"},
                                    {"txtPid", "1A2B"},
                                    {"txtPriority", "Realtime"},
                                    {"txtBasePriority", " 8"},
                                    {"txtFullPath", "C:\\Tools\\calc.exe"},
                                    {"txtNumThreads", "C"},
                                    {"txtHeapID", "ABC"},
                                    {"txtModID", "FFFFFFFF"},
                                    {"txtPPid", "4C"},
                                }));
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
    // The unreadable process has class 32, which would show as Normal, so an empty text proves the
    // class was not read.
    win.AddProcess(pid, "C:\\p.exe", c.priorityClass).refusedAccess = c.refuseOpen ? -1 : 0;
    hwnds.push_back(win.AddWindow(c.name, pid));
    pid += 0x10;
  }
  enumeration.FindAllApps();
  for (size_t i = 0; i < hwnds.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    auto boxes = Boxes(RowOf(hwnds[i]));
    EXPECT_EQ(boxes["txtPriority"], "");
    // Pids start at 0x10 and go up by 0x10, so the third case (i = 2) shows 30.
    EXPECT_EQ(boxes["txtPid"], platform::Hex(0x10 * static_cast<int32_t>(i + 1)));
    EXPECT_EQ(boxes["txtFullPath"], "C:\\p.exe");
  }
}

// Handle, pid and priority do not come from the snapshot and keep their texts. The other six must
// be empty, not a zero that looks like a real value.
TEST_F(DetailsTest, ProcessMissingFromTheSnapshotEmptiesTheSixDetailBoxes) {
  win.AddProcess(0x10, "C:\\late.exe").inSnapshot = false;
  const int32_t hwnd = win.AddWindow("Late", 0x10);
  enumeration.FindAllApps();
  EXPECT_EQ(Boxes(RowOf(hwnd)), (std::map<std::string, std::string>{
                                    {"txtHWND", platform::Hex(hwnd)},
                                    {"txtPid", "10"},
                                    {"txtPriority", "Normal"},
                                    {"txtBasePriority", ""},
                                    {"txtFullPath", ""},
                                    {"txtNumThreads", ""},
                                    {"txtHeapID", ""},
                                    {"txtModID", ""},
                                    {"txtPPid", ""},
                                }));
}

TEST_F(DetailsTest, TwoRowsOfOneProcessDifferOnlyInTheWindowHandle) {
  const int32_t a = AddTask(0x10, "One");
  const int32_t b = AddTask(0x10, "Two");
  enumeration.FindAllApps();
  auto da = Boxes(RowOf(a));
  auto db = Boxes(RowOf(b));
  EXPECT_EQ(da["txtHWND"], platform::Hex(a));
  EXPECT_EQ(db["txtHWND"], platform::Hex(b));
  da.erase("txtHWND");
  db.erase("txtHWND");
  // Guards the next comparison: two empty maps, as Boxes returns when there are no details, would
  // also be equal.
  EXPECT_EQ(da.size(), 8u);
  EXPECT_EQ(da, db);
}

TEST_F(DetailsTest, NoRowGivesNothing) {
  AddTask(0x10, "One");
  enumeration.FindAllApps();
  // -1 is what RowOf and SelectedRow give for no row, and RowCount() is the first index past the
  // end.
  for (int32_t row : {-1, table.RowCount(), -5, 1000}) {
    SCOPED_TRACE(row);
    EXPECT_FALSE(DetailsOf(table, row));
  }
}

}  // namespace
}  // namespace tasks
