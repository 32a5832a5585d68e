// The main window as data: its properties, its controls and its menus. The
// run time builds the real window from these tables, and the tests read the
// same tables, so there is one source for every caption, place and shortcut.
#pragma once

#include <span>

#include "platform/forms.h"

namespace ui {

// Controls of Form1, numbered for the run time's events.
enum Form1Control : int {
  kLine1 = 1,
  kLabel1,
  kLabel11,
  kLstApp,
  kLabel5,
  kLabel2,
  kTxtHWND,
  kTxtPid,
  kLabel3,
  kTxtPriority,
  kLabel12,
  kLabel8,
  kTxtPPid,
  kLabel9,
  kTxtHeapID,
  kLabel10,
  kTxtModID,
  kLabel6,
  kTxtBasePriority,
  kLabel7,
  kTxtNumThreads,
  kLabel4,
  kTxtFullPath,
};

// Menu entries of Form1, in menu order.
enum Form1Menu : int {
  kMenuEdit = 100,
  kMnuExit,
  kMnuTasks,
  kMnuRefresh,
  kSep,
  kMnuTerminate,
  kMnuSwitch,
  kMnuMinimize,
  kMnuRestore,
  kSep2,
  kMnuPriority,
  kMnuIdle,
  kMnuHigh,
  kMnuRealtime,
  kMnuNormal,
  kMnuHelp,
  kMnuAbout,
};

std::span<const platform::ControlDecl> Form1Controls();
std::span<const platform::MenuDecl> Form1Menus();
const platform::FormDecl& Form1Decl();

}  // namespace ui
