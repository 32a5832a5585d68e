// One piece of the program's Win32 layer, run from the folder where the
// planted-DLL scenario put a dwmapi.dll of its own, so that each of the
// two guards is tried without the other:
//   services      the Windows services find dwmapi for a cloak query, with
//                 the DLL search order left as the system sets it
//   search-order  the program's search order set, then dwmapi.dll loaded
//                 by name alone
// Exit code 0 when a dwmapi.dll is loaded afterwards (from wherever), 1
// when none is, 2 for an unknown mode. The planted DLL's marker tells the
// scenario which one it was.
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "platform/win32/win32_handle_cast.h"
#include "platform/win32/win32_system_library.h"
#include "platform/win32/win32_windows_api.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  if (std::strcmp(commandLine, "services") == 0) {
    platform::win32::Win32WindowsApi api;
    int32_t cloaked = 0;
    api.DwmGetWindowAttribute(platform::win32::FromHandle(GetDesktopWindow()), platform::kDwmwaCloaked,
                              cloaked);
  } else if (std::strcmp(commandLine, "search-order") == 0) {
    platform::win32::UseSystemFolderForDlls();
    LoadLibraryA("dwmapi.dll");
  } else {
    return 2;
  }
  return GetModuleHandleA("dwmapi.dll") != nullptr ? 0 : 1;
}
