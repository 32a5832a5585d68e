#include "ui/form1_layout.h"

#include "res/resource_ids.h"

namespace ui {
namespace {

using platform::ControlKind;
using platform::ControlDecl;
using platform::MenuDecl;
using platform::Shortcut;

constexpr ControlDecl Label(int id, const char* name, const char* caption, int left, int top,
                            int width, int height) {
  return {.id = id, .kind = ControlKind::Label, .name = name, .caption = caption, .left = left,
          .top = top, .width = width, .height = height};
}

constexpr ControlDecl TextBox(int id, const char* name, const char* text, int left, int top,
                              int width, int height, int tabIndex) {
  return {.id = id, .kind = ControlKind::TextBox, .name = name, .caption = text, .left = left,
          .top = top, .width = width, .height = height, .tabIndex = tabIndex};
}

// Top to bottom as they lie on the window. Every text box but txtPriority
// starts with one blank; the Tab order runs lstApp, txtPid, txtFullPath,
// txtHWND, txtBasePriority, txtPPid, txtHeapID, txtModID, txtNumThreads,
// txtPriority.
constexpr ControlDecl kControls[] = {
    {.id = kLine1, .kind = ControlKind::Line, .name = "Line1", .left = 0, .top = 0, .width = 4800,
     .height = 0},
    Label(kLabel1, "Label1", "Current Tasks", 120, 120, 2535, 255),
    Label(kLabel11, "Label11", "Task Information", 2880, 120, 1695, 255),
    {.id = kLstApp, .kind = ControlKind::ListBox, .name = "lstApp", .left = 120, .top = 360,
     .width = 2535, .height = 3960, .tabIndex = 0},
    Label(kLabel5, "Label5", "Window HWND", 2880, 600, 1215, 255),
    Label(kLabel2, "Label2", "Pid", 4200, 600, 735, 255),
    TextBox(kTxtHWND, "txtHWND", " ", 2880, 960, 1095, 285, 3),
    TextBox(kTxtPid, "txtPid", " ", 4080, 960, 975, 285, 1),
    Label(kLabel3, "Label3", "Priority", 2880, 1320, 1455, 255),
    TextBox(kTxtPriority, "txtPriority", "", 2880, 1680, 2175, 285, 9),
    Label(kLabel12, "Label12", "Extended Information", 2880, 2280, 1575, 255),
    Label(kLabel8, "Label8", "Parent PID: ", 2880, 2640, 1095, 255),
    TextBox(kTxtPPid, "txtPPid", " ", 4080, 2640, 975, 285, 5),
    Label(kLabel9, "Label9", "Heap ID: ", 2880, 3000, 1095, 255),
    TextBox(kTxtHeapID, "txtHeapID", " ", 4080, 3000, 975, 285, 6),
    Label(kLabel10, "Label10", "Module ID:", 2880, 3360, 975, 255),
    TextBox(kTxtModID, "txtModID", " ", 4080, 3360, 975, 285, 7),
    Label(kLabel6, "Label6", "Base Priority:", 2880, 3720, 1095, 255),
    TextBox(kTxtBasePriority, "txtBasePriority", " ", 4080, 3720, 975, 285, 4),
    Label(kLabel7, "Label7", "Number of Threads", 2880, 4080, 1455, 255),
    TextBox(kTxtNumThreads, "txtNumThreads", " ", 4320, 4080, 735, 285, 8),
    Label(kLabel4, "Label4", "Full path to task:", 120, 4440, 1575, 255),
    TextBox(kTxtFullPath, "txtFullPath", " ", 120, 4800, 4695, 285, 2),
};

constexpr MenuDecl kMenus[] = {
    {kMenuEdit, 0, "menuEdit", "&File", {}},
    {kMnuExit, 1, "mnuExit", "E&xit ", Shortcut{.ctrl = true, .key = 'X'}},
    {kMnuTasks, 0, "mnuTasks", "&Tasks", {}},
    {kMnuRefresh, 1, "mnuRefresh", "Refresh Task List", Shortcut{.key = platform::kVkF5}},
    {kSep, 1, "sep", "-", {}},
    {kMnuTerminate, 1, "mnuTerminate", "Terminate Task", Shortcut{.key = platform::kVkDelete}},
    {kMnuSwitch, 1, "mnuSwitch", "Switch to Task", Shortcut{.ctrl = true, .key = 'M'}},
    {kMnuMinimize, 1, "mnuMinimize", "Minimize Task", {}},
    {kMnuRestore, 1, "mnuRestore", "Restore Task", {}},
    {kSep2, 1, "sep2", "-", {}},
    {kMnuPriority, 1, "mnuPriority", "Priority", {}},
    {kMnuIdle, 2, "mnuIdle", "Idle", {}},
    {kMnuHigh, 2, "mnuHigh", "High", {}},
    {kMnuRealtime, 2, "mnuRealtime", "Realtime", {}},
    {kMnuNormal, 2, "mnuNormal", "Normal", {}},
    {kMnuHelp, 0, "mnuHelp", "&Help", {}},
    {kMnuAbout, 1, "mnuAbout", "About", {}},
};

constexpr platform::FormDecl kForm1 = {
    .name = "Form1",
    .caption = "",  // the application title, given by Form1 from the run time
    .clientWidth = 5145,
    .clientHeight = 5295,
    .centred = false,
    .left = 3315,
    .top = 2145,
    .border = platform::BorderStyle::FixedSingle,
    .titleBar = true,
    .controlBox = true,
    .minButton = true,
    .maxButton = false,
    .showInTaskbar = true,
    .keyPreview = false,
    .icon = IDI_VANTORIX,
    .controls = kControls,
    .menus = kMenus,
};

}  // namespace

std::span<const platform::ControlDecl> Form1Controls() { return kControls; }
std::span<const platform::MenuDecl> Form1Menus() { return kMenus; }
const platform::FormDecl& Form1Decl() { return kForm1; }

}  // namespace ui
