// The program's entry: it makes the two Win32 seams and hands them to the
// start procedure, which runs the event loop.
#include <windows.h>

#include <exception>

#include "app/app_info.h"
#include "app/mod_startup.h"
#include "platform/win32/win32_runtime.h"
#include "platform/win32/win32_system_library.h"
#include "platform/win32/win32_windows_api.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*commandLine*/,
                   int /*show*/) {
  // Before anything can load a DLL by name: from here on only the system
  // folder is searched, never the folder the executable was started from.
  platform::win32::UseSystemFolderForDlls();
  try {
    platform::win32::Win32WindowsApi api;
    platform::win32::Win32Runtime runtime(
        instance, platform::AppInfo{VANTORIX_TITLE, VANTORIX_VERSION_MAJOR,
                                    VANTORIX_VERSION_MINOR, VANTORIX_VERSION_REVISION});
    return app::Main(runtime, api);
  } catch (const std::exception& e) {
    // The run time could not be set up (its window classes): no window was
    // ever shown, so there is nothing to close and nothing to tell the
    // user; a developer's debugger sees why.
    ::OutputDebugStringA("Vantorix: the run time could not be set up: ");
    ::OutputDebugStringA(e.what());
    return 1;
  }
}
