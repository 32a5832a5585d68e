// DLLs that the program finds at run time come from the system folder only.
// A user starts the unzipped executable from wherever it lies (Downloads,
// among other files); LoadLibrary with a bare name looks in the program's
// own folder first, so a DLL of that name left beside it would run as
// Vantorix.
#pragma once

#include <windows.h>

namespace platform::win32 {

// Makes the system folder the only place the loader looks for a DLL that
// is asked for by name (SetDefaultDllDirectories with
// LOAD_LIBRARY_SEARCH_SYSTEM32), where the system offers it: Windows 8 and
// later, Windows Vista and 7 with KB2533623. Elsewhere it does nothing and
// LoadSystemLibrary alone keeps the program's folder out. Call it first,
// before anything can load a DLL.
void UseSystemFolderForDlls();

// Loads `name` (a file name such as "dwmapi.dll", no folder) from the
// system folder and nowhere else; nullptr when it is not there. The module
// is never freed: callers keep what they find in it for the program's life.
HMODULE LoadSystemLibrary(const char* name);

// GetProcAddress typed as the function it finds; nullptr when it is absent.
template <typename Fn>
Fn FindFunction(HMODULE module, const char* name) {
  if (!module) return nullptr;
  // Through a plain function pointer type: FARPROC is one kind of function
  // pointer, the real type another.
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
}

}  // namespace platform::win32
