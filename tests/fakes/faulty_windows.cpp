#include "tests/fakes/faulty_windows.h"

#include "tests/fakes/alloc_faults.h"

namespace fakes {
namespace {

constexpr int32_t kErrorFileNotFound = 2;
constexpr int32_t kErrorAccessDenied = 5;
constexpr int32_t kErrorInvalidHandle = 6;
constexpr int32_t kENotImpl = static_cast<int32_t>(0x80004001u);

}  // namespace

// Each function either fails as Windows would or forwards. The close
// functions forward even when they fail: the handle is gone either way, as
// with a close that Windows reports as failed.
namespace {
template <typename Call>
decltype(auto) Forward(Call call) {
  alloc::FakeScope fake;
  return call();
}
}  // namespace


int32_t FaultyWindows::CreateToolhelp32Snapshot(int32_t flags, int32_t processId) {
  if (plan_.Fail("CreateToolhelp32Snapshot")) return platform::kInvalidHandleValue;
  return Forward([&] { return inner_.CreateToolhelp32Snapshot(flags, processId); });
}

int32_t FaultyWindows::Process32First(int32_t snapshot, platform::ProcessEntry& entry) {
  if (plan_.Fail("Process32First")) return 0;
  return Forward([&] { return inner_.Process32First(snapshot, entry); });
}

int32_t FaultyWindows::Process32Next(int32_t snapshot, platform::ProcessEntry& entry) {
  if (plan_.Fail("Process32Next")) return 0;
  return Forward([&] { return inner_.Process32Next(snapshot, entry); });
}

int32_t FaultyWindows::CloseHandle(int32_t handle) {
  const bool fail = plan_.Fail("CloseHandle");
  alloc::FakeScope fake;
  const int32_t result = inner_.CloseHandle(handle);
  return fail ? 0 : result;
}

int32_t FaultyWindows::GetWindow(int32_t hwnd, int32_t cmd) {
  if (plan_.Fail("GetWindow")) return 0;
  return Forward([&] { return inner_.GetWindow(hwnd, cmd); });
}

int32_t FaultyWindows::GetWindowLongA(int32_t hwnd, int32_t index) {
  if (plan_.Fail("GetWindowLongA")) return 0;
  return Forward([&] { return inner_.GetWindowLongA(hwnd, index); });
}

int32_t FaultyWindows::GetWindowTextLengthA(int32_t hwnd) {
  if (plan_.Fail("GetWindowTextLengthA")) return 0;
  return Forward([&] { return inner_.GetWindowTextLengthA(hwnd); });
}

int32_t FaultyWindows::GetWindowTextA(int32_t hwnd, char* buffer, int32_t size) {
  if (plan_.Fail("GetWindowTextA")) {
    if (buffer && size > 0) buffer[0] = '\0';
    return 0;
  }
  return Forward([&] { return inner_.GetWindowTextA(hwnd, buffer, size); });
}

int32_t FaultyWindows::GetWindowThreadProcessId(int32_t hwnd, int32_t& processId) {
  // A window that is gone: no thread, and nothing written to the out argument.
  if (plan_.Fail("GetWindowThreadProcessId")) return 0;
  return Forward([&] { return inner_.GetWindowThreadProcessId(hwnd, processId); });
}

int32_t FaultyWindows::ShowWindow(int32_t hwnd, int32_t cmdShow) {
  if (plan_.Fail("ShowWindow")) return 0;
  return Forward([&] { return inner_.ShowWindow(hwnd, cmdShow); });
}

int32_t FaultyWindows::SetWindowPos(int32_t hwnd, int32_t insertAfter, int32_t x, int32_t y,
                                    int32_t cx, int32_t cy, int32_t flags) {
  if (plan_.Fail("SetWindowPos")) return 0;
  return Forward([&] { return inner_.SetWindowPos(hwnd, insertAfter, x, y, cx, cy, flags); });
}

int32_t FaultyWindows::CloseWindow(int32_t hwnd) {
  if (plan_.Fail("CloseWindow")) return 0;
  return Forward([&] { return inner_.CloseWindow(hwnd); });
}

int32_t FaultyWindows::ShowWindowAsync(int32_t hwnd, int32_t cmdShow) {
  if (plan_.Fail("ShowWindowAsync")) return 0;
  return Forward([&] { return inner_.ShowWindowAsync(hwnd, cmdShow); });
}

// Refused: another program has the foreground, or it is locked.
int32_t FaultyWindows::SetForegroundWindow(int32_t hwnd) {
  if (plan_.Fail("SetForegroundWindow")) return 0;
  return Forward([&] { return inner_.SetForegroundWindow(hwnd); });
}

// A failure looks like an answer: "it responds" (a system without the
// function answers so too).
int32_t FaultyWindows::IsHungAppWindow(int32_t hwnd) {
  if (plan_.Fail("IsHungAppWindow")) return 0;
  return Forward([&] { return inner_.IsHungAppWindow(hwnd); });
}

int32_t FaultyWindows::DwmGetWindowAttribute(int32_t hwnd, int32_t attribute, int32_t& value) {
  // E_NOTIMPL, as Wine answers; the out value is left as garbage.
  if (plan_.Fail("DwmGetWindowAttribute")) {
    value = 1;
    return kENotImpl;
  }
  return Forward([&] { return inner_.DwmGetWindowAttribute(hwnd, attribute, value); });
}

int32_t FaultyWindows::OpenProcess(int32_t access, int32_t inheritHandle, int32_t processId) {
  if (plan_.Fail("OpenProcess")) return 0;
  return Forward([&] { return inner_.OpenProcess(access, inheritHandle, processId); });
}

int32_t FaultyWindows::GetPriorityClass(int32_t process) {
  if (plan_.Fail("GetPriorityClass")) return 0;
  return Forward([&] { return inner_.GetPriorityClass(process); });
}

int32_t FaultyWindows::SetPriorityClass(int32_t process, int32_t priorityClass) {
  if (plan_.Fail("SetPriorityClass")) return 0;
  return Forward([&] { return inner_.SetPriorityClass(process, priorityClass); });
}

int32_t FaultyWindows::TerminateProcess(int32_t process, int32_t exitCode) {
  if (plan_.Fail("TerminateProcess")) return 0;
  return Forward([&] { return inner_.TerminateProcess(process, exitCode); });
}

// Cannot fail.
int32_t FaultyWindows::GetCurrentProcessId() { return Forward([&] { return inner_.GetCurrentProcessId(); }); }
int32_t FaultyWindows::GetCurrentThreadId() { return Forward([&] { return inner_.GetCurrentThreadId(); }); }

int32_t FaultyWindows::Shell_NotifyIconA(int32_t message, const platform::NotifyIconData& data) {
  if (plan_.Fail("Shell_NotifyIconA")) return 0;
  return Forward([&] { return inner_.Shell_NotifyIconA(message, data); });
}

int32_t FaultyWindows::RegOpenKeyExA(int32_t root, const char* subKey, int32_t options,
                                     int32_t access, int32_t& key) {
  if (plan_.Fail("RegOpenKeyExA")) {
    key = 0;
    return kErrorAccessDenied;
  }
  return Forward([&] { return inner_.RegOpenKeyExA(root, subKey, options, access, key); });
}

int32_t FaultyWindows::RegQueryValueExA(int32_t key, const char* valueName, int32_t& type,
                                        unsigned char* data, int32_t& size) {
  if (plan_.Fail("RegQueryValueExA")) return kErrorFileNotFound;
  return Forward([&] { return inner_.RegQueryValueExA(key, valueName, type, data, size); });
}

int32_t FaultyWindows::RegCloseKey(int32_t key) {
  const bool fail = plan_.Fail("RegCloseKey");
  alloc::FakeScope fake;
  const int32_t result = inner_.RegCloseKey(key);
  return fail ? kErrorInvalidHandle : result;
}

}  // namespace fakes
