// The Windows services seam, answered by the real ANSI Win32 calls.
#pragma once

#include "platform/windows_api.h"

namespace platform::win32 {

class Win32WindowsApi : public WindowsApi {
 public:
  int32_t CreateToolhelp32Snapshot(int32_t flags, int32_t processId) override;
  int32_t Process32First(int32_t snapshot, ProcessEntry& entry) override;
  int32_t Process32Next(int32_t snapshot, ProcessEntry& entry) override;
  int32_t CloseHandle(int32_t handle) override;

  int32_t GetWindow(int32_t hwnd, int32_t cmd) override;
  int32_t GetWindowLongA(int32_t hwnd, int32_t index) override;
  int32_t GetWindowTextLengthA(int32_t hwnd) override;
  int32_t GetWindowTextA(int32_t hwnd, char* buffer, int32_t size) override;
  int32_t GetWindowThreadProcessId(int32_t hwnd, int32_t& processId) override;
  int32_t ShowWindow(int32_t hwnd, int32_t cmdShow) override;
  int32_t SetWindowPos(int32_t hwnd, int32_t insertAfter, int32_t x, int32_t y, int32_t cx,
                       int32_t cy, int32_t flags) override;
  int32_t CloseWindow(int32_t hwnd) override;
  int32_t ShowWindowAsync(int32_t hwnd, int32_t cmdShow) override;
  int32_t SetForegroundWindow(int32_t hwnd) override;
  int32_t IsHungAppWindow(int32_t hwnd) override;
  int32_t DwmGetWindowAttribute(int32_t hwnd, int32_t attribute, int32_t& value) override;

  int32_t OpenProcess(int32_t access, int32_t inheritHandle, int32_t processId) override;
  int32_t GetPriorityClass(int32_t process) override;
  int32_t SetPriorityClass(int32_t process, int32_t priorityClass) override;
  int32_t TerminateProcess(int32_t process, int32_t exitCode) override;
  int32_t GetCurrentProcessId() override;
  int32_t GetCurrentThreadId() override;

  int32_t Shell_NotifyIconA(int32_t message, const NotifyIconData& data) override;

  int32_t RegOpenKeyExA(int32_t root, const char* subKey, int32_t options, int32_t access,
                        int32_t& key) override;
  int32_t RegQueryValueExA(int32_t key, const char* valueName, int32_t& type,
                           unsigned char* data, int32_t& size) override;
  int32_t RegCloseKey(int32_t key) override;
};

}  // namespace platform::win32
