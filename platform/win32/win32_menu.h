// Menus and shortcut keys built from a form's menu table.
#pragma once

#include <windows.h>

#include <map>
#include <span>
#include <string>

#include "platform/forms.h"
#include "platform/win32/win32_control_host.h"
#include "platform/win32/win32_gdi.h"

namespace platform::win32 {

// A menu entry's number (the form's menu table) is its WM_COMMAND id and
// its accelerator's command, as it stands; both hold 16 bits, and the
// control ids (kControlIdBase on) and IDOK/IDCANCEL lie below the range.
static_assert(kLastMenuId <= 0xFFFF, "a command id has 16 bits");
static_assert(kFirstMenuId > IDCANCEL && kFirstMenuId > IDOK);
static_assert(kControlIdBase + kLastControlId < kFirstMenuId, "control ids reach into the menu range");

// The name a menu shows for a shortcut ("Ctrl+X", "F5", "Del"); empty for none.
std::string ShortcutName(const Shortcut& shortcut);

// The menu bar of one window and the drop-down menu of each menu-bar entry.
struct MenuBar {
  UniqueMenu bar;                      // handed to the window, which destroys it
  std::map<int, HMENU> dropDowns;      // menu-bar entry id -> its menu
};

// Level 0 entries become the bar's drop-down menus, level 1 their entries,
// level 2 a submenu under the level-1 entry before it; "-" is a separator.
MenuBar BuildMenuBar(std::span<const MenuDecl> menus);

// One accelerator per entry with a shortcut; empty when there is none.
UniqueAccel BuildAccelerators(std::span<const MenuDecl> menus);

}  // namespace platform::win32
