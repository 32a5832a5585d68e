// The main window's declaration against the layout the window must have:
// every control's kind, text, place and Tab stop, and the menu tree.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/forms.h"
#include "res/resource_ids.h"
#include "tasks/task_table.h"
#include "ui/form1_layout.h"

namespace {

using platform::ControlKind;
using platform::ControlDecl;
using platform::MenuDecl;
using ui::Form1Menu;

// Compares the characters, since equal names in two places need not share one pointer. The result
// points into the declaration's own table and is null for an unknown name, so callers assert on it
// before use.
const ControlDecl* Find(const char* name) {
  for (const ControlDecl& c : ui::Form1Decl().controls) {
    if (std::string(c.name) == name) return &c;
  }
  return nullptr;
}

// The expected values are written out here and not derived from the declaration, so a change to
// the window's size, place or frame fails until both agree.
TEST(Form1Layout, WindowProperties) {
  const platform::FormDecl& decl = ui::Form1Decl();
  EXPECT_STREQ(decl.name, "Form1");
  EXPECT_EQ(decl.clientWidth, 5145);
  EXPECT_EQ(decl.clientHeight, 5295);
  EXPECT_FALSE(decl.centred);
  EXPECT_EQ(decl.left, 3315);
  EXPECT_EQ(decl.top, 2145);
  EXPECT_EQ(decl.border, platform::BorderStyle::FixedSingle);
  EXPECT_TRUE(decl.titleBar);
  EXPECT_TRUE(decl.controlBox);
  EXPECT_TRUE(decl.minButton);
  EXPECT_FALSE(decl.maxButton);
  EXPECT_TRUE(decl.showInTaskbar);
  EXPECT_FALSE(decl.keyPreview);
  EXPECT_EQ(decl.icon, IDI_VANTORIX);
}

TEST(Form1Layout, EveryVisibleControlInPlace) {
  struct Row {
    const char* name;
    ControlKind kind;
    const char* caption;  // nullptr: none
    int left, top, width, height;
    int tabIndex;
  };
  // The order of these rows does not matter, as each control is looked up by name. The line and
  // the labels have tab index -1; the list and the nine text boxes take 0 to 9, each once. That
  // order is not the order on screen: from the list, Tab goes to txtPid, then txtFullPath, then
  // txtHWND.
  const Row rows[] = {
      {"Line1", ControlKind::Line, nullptr, 0, 0, 4800, 0, -1},
      {"Label1", ControlKind::Label, "Current Tasks", 120, 120, 2535, 255, -1},
      {"Label11", ControlKind::Label, "Task Information", 2880, 120, 1695, 255, -1},
      {"lstApp", ControlKind::ListBox, nullptr, 120, 360, 2535, 3960, 0},
      {"Label5", ControlKind::Label, "Window HWND", 2880, 600, 1215, 255, -1},
      {"Label2", ControlKind::Label, "Pid", 4200, 600, 735, 255, -1},
      {"txtHWND", ControlKind::TextBox, " ", 2880, 960, 1095, 285, 3},
      {"txtPid", ControlKind::TextBox, " ", 4080, 960, 975, 285, 1},
      {"Label3", ControlKind::Label, "Priority", 2880, 1320, 1455, 255, -1},
      {"txtPriority", ControlKind::TextBox, "", 2880, 1680, 2175, 285, 9},
      {"Label12", ControlKind::Label, "Extended Information", 2880, 2280, 1575, 255, -1},
      {"Label8", ControlKind::Label, "Parent PID: ", 2880, 2640, 1095, 255, -1},
      {"txtPPid", ControlKind::TextBox, " ", 4080, 2640, 975, 285, 5},
      {"Label9", ControlKind::Label, "Heap ID: ", 2880, 3000, 1095, 255, -1},
      {"txtHeapID", ControlKind::TextBox, " ", 4080, 3000, 975, 285, 6},
      {"Label10", ControlKind::Label, "Module ID:", 2880, 3360, 975, 255, -1},
      {"txtModID", ControlKind::TextBox, " ", 4080, 3360, 975, 285, 7},
      {"Label6", ControlKind::Label, "Base Priority:", 2880, 3720, 1095, 255, -1},
      {"txtBasePriority", ControlKind::TextBox, " ", 4080, 3720, 975, 285, 4},
      {"Label7", ControlKind::Label, "Number of Threads", 2880, 4080, 1455, 255, -1},
      {"txtNumThreads", ControlKind::TextBox, " ", 4320, 4080, 735, 285, 8},
      {"Label4", ControlKind::Label, "Full path to task:", 120, 4440, 1575, 255, -1},
      {"txtFullPath", ControlKind::TextBox, " ", 120, 4800, 4695, 285, 2},
  };
  // The rows' names are all different, so an equal count and a match for each name together leave
  // no control of the window unchecked.
  ASSERT_EQ(ui::Form1Decl().controls.size(), std::size(rows)) << "no control more, none missing";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ControlDecl* c = Find(row.name);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind, row.kind);
    // A row with an empty caption, such as txtPriority, still needs a caption that is not null; a
    // row with nullptr accepts either a null or an empty one.
    if (row.caption) {
      ASSERT_NE(c->caption, nullptr);
      EXPECT_EQ(std::string(c->caption), row.caption);  // trailing blanks count
    } else {
      EXPECT_TRUE(c->caption == nullptr || std::string(c->caption).empty());
    }
    EXPECT_EQ(c->left, row.left);
    EXPECT_EQ(c->top, row.top);
    EXPECT_EQ(c->width, row.width);
    EXPECT_EQ(c->height, row.height);
    EXPECT_EQ(c->tabIndex, row.tabIndex);
    EXPECT_EQ(c->parent, -1);
    EXPECT_EQ(c->font.name, nullptr) << "labels keep the run time's default font";
  }
}

// A screen reader announces each box by the label that names it: the one
// that stands right above it, or left of it on its row.
TEST(Form1Layout, EveryBoxIsNamedByTheLabelBesideIt) {
  const struct {
    const char* control;
    const char* label;
  } cases[] = {{"lstApp", "Current Tasks"},        {"txtHWND", "Window HWND"},
               {"txtPid", "Pid"},                  {"txtPriority", "Priority"},
               {"txtPPid", "Parent PID: "},        {"txtHeapID", "Heap ID: "},
               {"txtModID", "Module ID:"},         {"txtBasePriority", "Base Priority:"},
               {"txtNumThreads", "Number of Threads"}, {"txtFullPath", "Full path to task:"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    const ControlDecl* box = Find(c.control);
    ASSERT_NE(box, nullptr);
    const ControlDecl* label = nullptr;
    // A box refers to its label by control number, not by name. The loop keeps the last match,
    // which is the only one as long as the numbers are distinct, as ControlNumbersAreDistinct
    // checks.
    for (const ControlDecl& d : ui::Form1Decl().controls)
      if (d.id == box->label) label = &d;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->kind, ControlKind::Label);
    EXPECT_STREQ(label->caption, c.label);
    // The label must end at or before the box's top, start no more than 500 above it and overlap
    // it sideways. The slack of 30 is needed: Label1 ends at 120 + 255 = 375, below lstApp's top
    // of 360 but within 390. The limit of 500 rules out labels further up: Label5 at 600 is 1080
    // above txtPriority at 1680.
    const bool above = label->top + label->height <= box->top + 30 && box->top - label->top <= 500 &&
                       label->left < box->left + box->width && box->left < label->left + label->width;
    // Needs the same top, and the label's right edge at or before the box's left, again with 30 to
    // spare. Label7 uses it: 2880 + 1455 = 4335 passes txtNumThreads' left of 4320 but stays
    // within 4350.
    const bool leftOfIt = label->top == box->top && label->left + label->width <= box->left + 30;
    EXPECT_TRUE(above || leftOfIt);
  }
}

// Compares every pair once. A shared number would make the label lookup above ambiguous, and a
// text set by number could land in the wrong control.
TEST(Form1Layout, ControlNumbersAreDistinct) {
  auto controls = ui::Form1Decl().controls;
  for (size_t i = 0; i < controls.size(); ++i) {
    for (size_t j = i + 1; j < controls.size(); ++j) {
      EXPECT_NE(controls[i].id, controls[j].id) << controls[i].name << " / " << controls[j].name;
    }
  }
}

// The details panel names its boxes after the task table's columns: each
// such name is a text box of the window that shows that one column, and
// every text box of the window shows one.
TEST(Form1Layout, EachDetailsBoxShowsOneColumn) {
  // Collects the boxes the columns name, so the check runs both ways: the first loop goes from
  // column to text box, the second from text box back to column. A new text box therefore needs a
  // column, and a new column with a box needs a text box in the layout.
  std::set<std::string> boxes;
  for (const tasks::TaskColumn& column : tasks::TaskColumns()) {
    // A column may have no box; it is then not shown in the panel and needs no control.
    if (!column.box) continue;
    SCOPED_TRACE(column.name);
    const ControlDecl* c = Find(column.box);
    ASSERT_NE(c, nullptr) << column.box << " is not in the layout";
    EXPECT_EQ(c->kind, ControlKind::TextBox);
    // The lookup by name must give the number the declaration holds, since callers turn a column's
    // box name into a control this way.
    EXPECT_EQ(ui::Form1ControlNamed(column.box), c->id);
    // insert reports false for a name already in the set, which is how a second column on the same
    // box is caught.
    EXPECT_TRUE(boxes.insert(column.box).second) << column.box << " shows two columns";
  }
  for (const ControlDecl& c : ui::Form1Decl().controls) {
    if (c.kind == ControlKind::TextBox) {
      EXPECT_EQ(boxes.count(c.name), 1u) << c.name << " shows no column";
    }
  }
  // An unknown name gives -1 rather than the number of some other control.
  EXPECT_EQ(ui::Form1ControlNamed("txtNoSuchBox"), -1);
}

TEST(Form1Layout, MenuTreeInOrder) {
  struct Row {
    Form1Menu id;
    int level;
    const char* name;
    const char* caption;
    bool ctrl;
    int key;
  };
  // The tree is a flat list: an entry belongs to the nearest one before it with a lower level. The
  // level 2 entry mnuIdle so falls under mnuPriority (1), which falls under mnuTasks (0), and
  // moving a line can change its parent. Names and captions are checked apart because they can
  // differ, as menuEdit shows &File. The blank at the end of mnuExit's caption counts, and key 0
  // means no shortcut.
  const Row rows[] = {
      {Form1Menu::MenuEdit, 0, "menuEdit", "&File", false, 0},
      {Form1Menu::MnuExit, 1, "mnuExit", "E&xit ", true, 'X'},
      {Form1Menu::MnuTasks, 0, "mnuTasks", "&Tasks", false, 0},
      {Form1Menu::MnuRefresh, 1, "mnuRefresh", "Refresh Task List", false, platform::kVkF5},
      {Form1Menu::Sep, 1, "sep", "-", false, 0},
      {Form1Menu::MnuTerminate, 1, "mnuTerminate", "Terminate Task", false, platform::kVkDelete},
      {Form1Menu::MnuSwitch, 1, "mnuSwitch", "Switch to Task", true, 'M'},
      {Form1Menu::MnuMinimize, 1, "mnuMinimize", "Minimize Task", false, 0},
      {Form1Menu::MnuRestore, 1, "mnuRestore", "Restore Task", false, 0},
      {Form1Menu::Sep2, 1, "sep2", "-", false, 0},
      {Form1Menu::MnuPriority, 1, "mnuPriority", "Priority", false, 0},
      {Form1Menu::MnuIdle, 2, "mnuIdle", "Idle", false, 0},
      {Form1Menu::MnuHigh, 2, "mnuHigh", "High", false, 0},
      {Form1Menu::MnuRealtime, 2, "mnuRealtime", "Realtime", false, 0},
      {Form1Menu::MnuNormal, 2, "mnuNormal", "Normal", false, 0},
      {Form1Menu::MnuHelp, 0, "mnuHelp", "&Help", false, 0},
      {Form1Menu::MnuAbout, 1, "mnuAbout", "About", false, 0},
  };
  auto menus = ui::Form1Decl().menus;
  // Has to stop the test on a difference, because the loop runs over the menus and uses the same
  // index in rows; a longer menu would read past its end.
  ASSERT_EQ(menus.size(), std::size(rows));
  for (size_t i = 0; i < menus.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(menus[i].id, rows[i].id);
    EXPECT_EQ(menus[i].level, rows[i].level);
    EXPECT_STREQ(menus[i].name, rows[i].name);
    EXPECT_EQ(std::string(menus[i].caption), rows[i].caption);
    EXPECT_EQ(menus[i].shortcut.ctrl, rows[i].ctrl);
    EXPECT_EQ(menus[i].shortcut.key, rows[i].key);
  }
}

}  // namespace
