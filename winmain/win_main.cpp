// The program's entry: it makes the two Win32 seams and hands them to the
// start procedure, which runs the event loop.
#include <windows.h>

#include <exception>
#include <string>

#include "app/app_info.h"
#include "app/mod_startup.h"
#include "platform/win32/win32_runtime.h"
#include "platform/win32/win32_system_library.h"
#include "platform/win32/win32_trace.h"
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
    // The run time could not be set up (its window classes) or the forms
    // could not be made: no window of the program ever showed, so a box
    // with no owner is the only way to tell the user why nothing comes.
    platform::win32::Trace("the run time could not be set up", e.what());
    constexpr UINT kStyle = MB_OK | MB_ICONERROR | MB_SETFOREGROUND;
    try {
      const std::string text = std::string(VANTORIX_TITLE) + " cannot start: " + e.what();
      ::MessageBoxA(nullptr, text.c_str(), VANTORIX_TITLE, kStyle);
    } catch (const std::exception&) {
      // No memory for the reason: the user is told all the same.
      ::MessageBoxA(nullptr, VANTORIX_TITLE " cannot start.", VANTORIX_TITLE, kStyle);
    }
    return 1;
  }
}
