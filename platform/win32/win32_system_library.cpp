#include "platform/win32/win32_system_library.h"

#include <cstddef>

namespace platform::win32 {

namespace {

HMODULE Kernel32() { return ::GetModuleHandleA("kernel32.dll"); }

// The LOAD_LIBRARY_SEARCH_* flags of LoadLibraryEx came with Windows 8 and
// KB2533623 (Windows Vista, 7); where they are missing LoadLibraryEx fails
// with ERROR_INVALID_PARAMETER. The documented test for them is that
// kernel32 exports AddDllDirectory.
bool HasSearchFlags() {
  static const bool has = ::GetProcAddress(Kernel32(), "AddDllDirectory") != nullptr;
  return has;
}

}  // namespace

void UseSystemFolderForDlls() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  // LOAD_LIBRARY_SEARCH_DEFAULT_DIRS would keep the program's own folder
  // in the search; the program needs no DLL from there (it is one file on
  // the static runtime), so only the system folder is searched.
  if (auto set = FindFunction<SetDefaultDllDirectoriesFn>(Kernel32(), "SetDefaultDllDirectories"))
    set(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

HMODULE LoadSystemLibrary(const char* name) {
  if (HasSearchFlags()) return ::LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  // Windows XP (and Vista, 7 without the update): the full path from the
  // system folder. LOAD_WITH_ALTERED_SEARCH_PATH makes the DLL's own
  // imports be looked for from its folder, not from the program's.
  // The path is made in a buffer of its own: nothing here allocates, so
  // nothing here can throw into the caller.
  char path[MAX_PATH] = {};
  const UINT length = ::GetSystemDirectoryA(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  size_t at = length;
  if (path[at - 1] != '\\') path[at++] = '\\';  // room: length < MAX_PATH
  for (const char* c = name; *c; ++c) {
    if (at + 1 >= sizeof path) return nullptr;  // leaves room for the NUL
    path[at++] = *c;
  }
  if (at >= sizeof path) return nullptr;
  path[at] = '\0';
  return ::LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace platform::win32
