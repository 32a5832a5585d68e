#include "platform/win32/win32_menu.h"

#include "platform/win32/win32_error_text.h"

#include <cstring>
#include <string>
#include <vector>

namespace platform::win32 {

namespace {

std::string KeyName(int key) {
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, char(key));
  if (key >= VK_F1 && key <= VK_F24) {
    std::string name(1, 'F');
    name.append(std::to_string(key - VK_F1 + 1));
    return name;
  }
  switch (key) {
    case VK_DELETE: return "Del";
    case VK_INSERT: return "Ins";
    case VK_BACK: return "Bksp";
    case VK_HOME: return "Home";
    case VK_END: return "End";
    case VK_PRIOR: return "PgUp";
    case VK_NEXT: return "PgDn";
    default: return {};
  }
}

bool IsSeparator(const MenuDecl& entry) { return std::strcmp(entry.caption, "-") == 0; }

std::string DisplayText(const MenuDecl& entry) {
  std::string text = entry.caption;
  std::string shortcut = ShortcutName(entry.shortcut);
  if (!shortcut.empty()) text += "\t" + shortcut;
  return text;
}

UINT_PTR CommandId(const MenuDecl& entry) { return static_cast<UINT_PTR>(entry.id); }

// A menu missing an entry would lose its command without a word: the
// menu bar is not made at all, and the form's load fails with this.
[[noreturn]] void MenuFailed(const MenuDecl& entry) {
  throw RuntimeError(std::string("cannot make the menu entry ") + entry.name + " (" +
                     ErrorText(::GetLastError()) + ")");
}

// A new pop-up menu, destroyed unless it is handed to its parent.
UniqueMenu NewPopup(const MenuDecl& entry) {
  UniqueMenu menu(::CreatePopupMenu());
  if (!menu) MenuFailed(entry);
  return menu;
}

// Appends `sub` to `parent` as entry's submenu; the parent then owns it.
void AppendPopup(HMENU parent, UniqueMenu& sub, const MenuDecl& entry, const char* text) {
  if (!::AppendMenuA(parent, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub.get()), text))
    MenuFailed(entry);  // `sub` is still ours, and goes
  sub.release();
}

// Appends entry i to `parent`; when entries of the next level follow it,
// it becomes a submenu holding them. Returns the index after what it used.
size_t AppendEntry(HMENU parent, std::span<const MenuDecl> menus, size_t i) {
  const MenuDecl& entry = menus[i];
  if (IsSeparator(entry)) {
    if (!::AppendMenuA(parent, MF_SEPARATOR, 0, nullptr)) MenuFailed(entry);
    return i + 1;
  }
  size_t next = i + 1;
  if (next < menus.size() && menus[next].level > entry.level) {
    UniqueMenu sub = NewPopup(entry);
    while (next < menus.size() && menus[next].level > entry.level) {
      next = AppendEntry(sub.get(), menus, next);
    }
    AppendPopup(parent, sub, entry, DisplayText(entry).c_str());
    return next;
  }
  if (!::AppendMenuA(parent, MF_STRING, CommandId(entry), DisplayText(entry).c_str()))
    MenuFailed(entry);
  return next;
}

}  // namespace

std::string ShortcutName(const Shortcut& shortcut) {
  if (shortcut.key == 0) return {};
  std::string name = KeyName(shortcut.key);
  if (name.empty()) return {};
  if (!shortcut.ctrl) return name;
  std::string withCtrl("Ctrl+");
  withCtrl.append(name);
  return withCtrl;
}

MenuBar BuildMenuBar(std::span<const MenuDecl> menus) {
  MenuBar result;
  if (menus.empty()) return result;
  result.bar.reset(::CreateMenu());
  if (!result.bar) MenuFailed(menus.front());
  size_t i = 0;
  while (i < menus.size()) {
    const MenuDecl& top = menus[i];
    if (top.level != 0) {  // an entry with no menu-bar entry above it: skip it
      ++i;
      continue;
    }
    UniqueMenu dropDown = NewPopup(top);
    size_t next = i + 1;
    while (next < menus.size() && menus[next].level > 0)
      next = AppendEntry(dropDown.get(), menus, next);
    HMENU handle = dropDown.get();
    AppendPopup(result.bar.get(), dropDown, top, top.caption);
    result.dropDowns[top.id] = handle;
    i = next;
  }
  return result;
}

UniqueAccel BuildAccelerators(std::span<const MenuDecl> menus) {
  std::vector<ACCEL> table;
  for (const MenuDecl& entry : menus) {
    if (entry.shortcut.key == 0 || IsSeparator(entry)) continue;
    ACCEL accel{};
    accel.fVirt = static_cast<BYTE>(FVIRTKEY | (entry.shortcut.ctrl ? FCONTROL : 0));
    accel.key = static_cast<WORD>(entry.shortcut.key);
    accel.cmd = static_cast<WORD>(CommandId(entry));
    table.push_back(accel);
  }
  if (table.empty()) return {};
  UniqueAccel accelerators(::CreateAcceleratorTableA(table.data(), static_cast<int>(table.size())));
  // Without the table F5, Del and Ctrl+X would do nothing without a word.
  if (!accelerators)
    throw RuntimeError("cannot make the shortcut keys (" + ErrorText(::GetLastError()) + ")");
  return accelerators;
}

}  // namespace platform::win32
