// The failable Win32 side of the test build vantorix_faults.exe (never of
// vantorix.exe). The faults build compiles platform/win32/ and winmain/
// with this header forced in first (-include) and VX_FAULTS defined: it
// includes the system headers those files use, then renames each Windows
// call of win32_failable_calls.h to its replacement in win32_faults.cpp.
// Since the system headers are already in, nothing but the program's own
// calls is renamed, and no call site changes.
//
// A replacement asks whether this call must fail (see win32_faults.cpp for
// the environment variables that say which), fails the way the real
// function fails (its failure value and last error) or else calls the real
// one, and logs the call with its site. The same layer counts the GDI and
// USER objects the program made and destroyed, and writes what is left when
// the process ends.
#pragma once

#include <windows.h>
#include <windowsx.h>
#include <commctrl.h>
#include <shellapi.h>
#include <tlhelp32.h>

extern "C++" {
#define VX_FAILABLE(name, Result, parameters, ...) Result WINAPI VxFailable_##name parameters;
#define VX_WATCHED(name, Result, parameters) Result WINAPI VxFailable_##name parameters;
#include "tests/faults/win32_failable_calls.h"
#undef VX_FAILABLE
#undef VX_WATCHED
}

#ifndef VX_FAULTS_LAYER  // the layer itself calls the real functions
// "#define <name> VxFailable_<name>" for each entry of the list, written
// by the build.
#include "win32_failable_renames.h"

// Every entry is renamed: one that the build could not read (its macro and
// name not at the start of a line) would leave its calls unfailable, so it
// stops the build here.
constexpr bool VxFailableRenamed(const char* spelled) {
  const char prefix[] = "VxFailable_";
  for (int i = 0; prefix[i]; ++i)
    if (spelled[i] != prefix[i]) return false;
  return true;
}
#define VX_SPELLED(name) #name
#define VX_RENAMED_AS(name) VX_SPELLED(name)
#define VX_FAILABLE(name, ...) \
  static_assert(VxFailableRenamed(VX_RENAMED_AS(name)), #name " is listed but not renamed");
#define VX_WATCHED VX_FAILABLE
#include "tests/faults/win32_failable_calls.h"
#undef VX_FAILABLE
#undef VX_WATCHED
#undef VX_RENAMED_AS
#undef VX_SPELLED
#endif
