// A dwmapi.dll that a test plants beside a copy of vantorix.exe, as a file
// left in Downloads beside the unzipped program would lie. When any
// program loads it, it writes "<its own path>.loaded" holding the path of
// that program, so the test sees whether, and by whom, it was loaded. It
// exports DwmGetWindowAttribute as the real one does (answering
// E_NOTIMPL), so a program that found it would also find its function.
#include <windows.h>

namespace {

void WriteMarker(HINSTANCE self) {
  char dll[MAX_PATH] = {};
  char program[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameA(self, dll, MAX_PATH - 8);
  if (n == 0 || n >= MAX_PATH - 8) return;
  lstrcatA(dll, ".loaded");
  const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
  HANDLE file = CreateFileA(dll, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, program, length, &written, nullptr);
  CloseHandle(file);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) WriteMarker(self);
  return TRUE;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DwmGetWindowAttribute(HWND, DWORD, PVOID, DWORD) {
  return E_NOTIMPL;
}
