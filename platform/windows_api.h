// The Windows functions that Vantorix calls, behind one interface so the
// program logic never includes <windows.h>. Every handle, identifier, style
// and result is a 32-bit value as 32-bit Windows gives it.
#pragma once

#include <cstdint>

namespace platform {

// Values of the Windows constants the program passes or tests.
inline constexpr int32_t kWin32True = 1;  // TRUE of a BOOL argument or result
inline constexpr int32_t kTh32csSnapAll = 15;
inline constexpr int32_t kInvalidHandleValue = -1;
inline constexpr int32_t kGwHwndFirst = 0;
inline constexpr int32_t kGwHwndNext = 2;
inline constexpr int32_t kGwlStyle = -16;
inline constexpr int32_t kWsMinimize = 0x20000000;
inline constexpr int32_t kWsVisible = 0x10000000;
inline constexpr int32_t kProcessTerminate = 0x1;
inline constexpr int32_t kProcessSetInformation = 0x200;
inline constexpr int32_t kProcessQueryInformation = 0x400;
inline constexpr int32_t kNormalPriorityClass = 32;
inline constexpr int32_t kIdlePriorityClass = 64;
inline constexpr int32_t kHighPriorityClass = 128;
inline constexpr int32_t kRealtimePriorityClass = 256;
inline constexpr int32_t kBelowNormalPriorityClass = 0x4000;
inline constexpr int32_t kAboveNormalPriorityClass = 0x8000;
inline constexpr int32_t kSwHide = 0;
inline constexpr int32_t kSwRestore = 9;
inline constexpr int32_t kHwndTop = 0;
inline constexpr int32_t kSwpShowWindow = 0x40;
inline constexpr int32_t kSwpNoMove = 0x2;
inline constexpr int32_t kSwpNoSize = 0x1;
inline constexpr int32_t kNimAdd = 0;
inline constexpr int32_t kNimModify = 1;
inline constexpr int32_t kNimDelete = 2;
inline constexpr int32_t kNifMessage = 0x1;
inline constexpr int32_t kNifIcon = 0x2;
inline constexpr int32_t kNifTip = 0x4;
inline constexpr int32_t kHkeyLocalMachine = static_cast<int32_t>(0x80000002u);
inline constexpr int32_t kKeyRead = 0x20019;
inline constexpr int32_t kRegSz = 1;
inline constexpr int32_t kRegDword = 4;
inline constexpr int32_t kErrorSuccess = 0;

// PROCESSENTRY32 as the ANSI ToolHelp functions fill it (296 bytes on
// 32-bit Windows); every field is kept as the 32-bit value Windows wrote.
struct ProcessEntry {
  int32_t dwSize = 0;
  int32_t cntUsage = 0;
  int32_t th32ProcessID = 0;
  int32_t th32DefaultHeapID = 0;
  int32_t th32ModuleID = 0;
  int32_t cntThreads = 0;
  int32_t th32ParentProcessID = 0;
  int32_t pcPriClassBase = 0;
  int32_t dwFlags = 0;
  char szExeFile[260] = {};
};
static_assert(sizeof(ProcessEntry) == 296, "PROCESSENTRY32 (ANSI) is 296 bytes");

// NOTIFYICONDATA in its first, 88-byte ANSI form.
struct NotifyIconData {
  int32_t cbSize = 0;
  int32_t hWnd = 0;
  int32_t uID = 0;
  int32_t uFlags = 0;
  int32_t uCallbackMessage = 0;
  int32_t hIcon = 0;
  char szTip[64] = {};
};
static_assert(sizeof(NotifyIconData) == 88, "NOTIFYICONDATA (ANSI, version 1) is 88 bytes");

class WindowsApi {
 public:
  virtual ~WindowsApi() = default;

  // ToolHelp
  virtual int32_t CreateToolhelp32Snapshot(int32_t flags, int32_t processId) = 0;
  virtual int32_t Process32First(int32_t snapshot, ProcessEntry& entry) = 0;
  virtual int32_t Process32Next(int32_t snapshot, ProcessEntry& entry) = 0;
  virtual int32_t CloseHandle(int32_t handle) = 0;

  // Windows
  virtual int32_t GetWindow(int32_t hwnd, int32_t cmd) = 0;
  virtual int32_t GetWindowLongA(int32_t hwnd, int32_t index) = 0;
  virtual int32_t GetWindowTextLengthA(int32_t hwnd) = 0;
  // Copies at most size - 1 characters and a NUL; returns the count copied.
  virtual int32_t GetWindowTextA(int32_t hwnd, char* buffer, int32_t size) = 0;
  // Returns the thread id; the owning process id goes to processId.
  virtual int32_t GetWindowThreadProcessId(int32_t hwnd, int32_t& processId) = 0;
  virtual int32_t ShowWindow(int32_t hwnd, int32_t cmdShow) = 0;
  virtual int32_t SetWindowPos(int32_t hwnd, int32_t insertAfter, int32_t x, int32_t y,
                               int32_t cx, int32_t cy, int32_t flags) = 0;
  virtual int32_t CloseWindow(int32_t hwnd) = 0;

  // Processes
  virtual int32_t OpenProcess(int32_t access, int32_t inheritHandle, int32_t processId) = 0;
  virtual int32_t GetPriorityClass(int32_t process) = 0;
  virtual int32_t SetPriorityClass(int32_t process, int32_t priorityClass) = 0;
  virtual int32_t TerminateProcess(int32_t process, int32_t exitCode) = 0;
  // The identifier of Vantorix's own process.
  virtual int32_t GetCurrentProcessId() = 0;

  // Shell
  virtual int32_t Shell_NotifyIconA(int32_t message, const NotifyIconData& data) = 0;

  // Registry (the reserved argument of the query is always null)
  virtual int32_t RegOpenKeyExA(int32_t root, const char* subKey, int32_t options,
                                int32_t access, int32_t& key) = 0;
  virtual int32_t RegQueryValueExA(int32_t key, const char* valueName, int32_t& type,
                                   unsigned char* data, int32_t& size) = 0;
  virtual int32_t RegCloseKey(int32_t key) = 0;
};

}  // namespace platform
