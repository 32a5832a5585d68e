// Times the task list rebuild (FindAllApps with the real Windows services
// and a real list box) against a floor: a bare loop making the same Win32
// calls in the same order without filling any list or formatting any text.
// The target helper holds 50 and then 200 titled windows meanwhile.
//
//   rebuild_bench.exe <e2e_target.exe> [rounds]
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/win32/bench_clock.h"
#include "platform/forms.h"
#include "platform/win32/win32_runtime.h"
#include "platform/win32/win32_system_library.h"
#include "platform/win32/win32_windows_api.h"
#include "tasks/task_enumeration.h"
#include "tasks/task_table.h"
#include "tests/e2e/target/target_protocol.h"

namespace {

constexpr int32_t kMask = WS_VISIBLE;  // the program's task style mask

struct BareResult {
  int rows = 0;
  int matches = 0;
};

constexpr DWORD kDwmwaCloaked = 14;
constexpr DWORD kProcessQueryLimitedInformation = 0x1000;
using DwmGetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);

// The rebuild's Win32 calls, one for one, and nothing else.
BareResult BareLoop(HWND main) {
  static const auto dwmGetWindowAttribute = platform::win32::FindFunction<DwmGetWindowAttributeFn>(
      platform::win32::LoadSystemLibrary("dwmapi.dll"), "DwmGetWindowAttribute");
  BareResult result;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPALL, 0);
  if (snap == INVALID_HANDLE_VALUE) return result;
  PROCESSENTRY32 pe;
  pe.dwSize = sizeof pe;
  std::vector<char> title;
  for (HWND w = GetWindow(main, GW_HWNDFIRST); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if ((GetWindowLongA(w, GWL_STYLE) & kMask) != kMask) continue;
    DWORD cloaked = 0;
    if (dwmGetWindowAttribute && dwmGetWindowAttribute(w, kDwmwaCloaked, &cloaked, sizeof cloaked) == S_OK &&
        cloaked != 0)
      continue;
    int n = GetWindowTextLengthA(w);
    title.resize(static_cast<size_t>(n) + 1);
    if (GetWindowTextA(w, title.data(), n + 1) <= 0) continue;
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    HANDLE process = OpenProcess(kProcessQueryLimitedInformation, TRUE, pid);
    if (!process) process = OpenProcess(PROCESS_QUERY_INFORMATION, TRUE, pid);
    volatile DWORD priority = GetPriorityClass(process);
    (void)priority;
    if (process) CloseHandle(process);
    for (BOOL r = Process32First(snap, &pe); r == TRUE; r = Process32Next(snap, &pe))
      if (pe.th32ProcessID == pid) ++result.matches;
    ++result.rows;
  }
  CloseHandle(snap);
  return result;
}

template <typename F>
double MedianMs(int rounds, F&& f) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    double start = NowMs();
    f();
    times.push_back(NowMs() - start);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

HWND FindControl(DWORD pid) {
  for (int i = 0; i < 1000; ++i) {
    for (HWND w = FindWindowExA(nullptr, nullptr, kTargetControlClass, nullptr); w;
         w = FindWindowExA(nullptr, w, kTargetControlClass, nullptr)) {
      DWORD owner = 0;
      GetWindowThreadProcessId(w, &owner);
      if (owner == pid) return w;
    }
    Sleep(10);
  }
  return nullptr;
}

LRESULT Command(HWND control, const std::string& line) {
  COPYDATASTRUCT cds = {kTargetCommand, static_cast<DWORD>(line.size() + 1),
                        const_cast<char*>(line.c_str())};
  DWORD_PTR result = static_cast<DWORD_PTR>(-1);
  SendMessageTimeoutA(control, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_ABORTIFHUNG,
                      30000, &result);
  return static_cast<LRESULT>(result);
}

int CountWindows(DWORD pid) {
  int n = 0;
  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == pid && IsWindowVisible(w) && GetWindowTextLengthA(w) > 0) ++n;
  }
  return n;
}

// A form with one list box, as the main window's task list is built.
enum { kList = 1 };
const platform::ControlDecl kControls[] = {
    {kList, platform::ControlKind::ListBox, "lstApp", nullptr, 120, 360, 2535, 3960, -1, 0},
};
const platform::FormDecl kDecl = [] {
  platform::FormDecl decl;
  decl.name = "frmBench";
  decl.caption = "Rebuild bench";
  decl.clientWidth = 2800;
  decl.clientHeight = 4500;
  decl.left = 60;
  decl.top = 60;
  decl.minButton = true;
  decl.controls = kControls;
  return decl;
}();

struct NoEvents : platform::FormEvents {};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: rebuild_bench <e2e_target.exe> [rounds]\n");
    return 2;
  }
  int rounds = argc > 2 ? std::atoi(argv[2]) : 9;

  platform::win32::Win32Runtime runtime(GetModuleHandleA(nullptr), {"Rebuild bench", 1, 0, 0});
  NoEvents events;
  std::unique_ptr<platform::Form> form = runtime.CreateForm(kDecl, events);
  form->Show();
  platform::win32::Win32WindowsApi api;
  tasks::TaskTable table(form->List(kList));
  int32_t mask = kMask;
  bool exited = false;
  tasks::TaskEnumeration enumeration(
      table, api, runtime, mask, [&] { return form->hWnd(); }, [&] { exited = true; });
  HWND main = reinterpret_cast<HWND>(static_cast<INT_PTR>(form->hWnd()));

  std::string cmdLine = std::string("\"") + argv[1] + "\"";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(argv[1], cmdLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi)) {
    std::fprintf(stderr, "cannot start %s\n", argv[1]);
    return 1;
  }
  HWND control = FindControl(pi.dwProcessId);
  if (!control) {
    std::fprintf(stderr, "target helper did not come up\n");
    TerminateProcess(pi.hProcess, 1);
    return 1;
  }

  int status = 0;
  std::printf("windows  rows  rebuild_ms  floor_ms  ratio  fill_only_ms\n");
  for (int want : {50, 200}) {
    Command(control, "open-many " + std::to_string(want - CountWindows(pi.dwProcessId)) + " Bench");
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    // The pointer rests on the bench's own list, as a user's would on the
    // task list while waiting: the wait cursor's whole path is then timed.
    SetWindowPos(main, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    RECT client;
    GetClientRect(main, &client);
    POINT centre{client.right / 2, client.bottom / 2};
    ClientToScreen(main, &centre);
    SetCursorPos(centre.x, centre.y);
    POINT at{};
    GetCursorPos(&at);
    HWND under = WindowFromPoint(at);
    if (!under || GetWindowThreadProcessId(under, nullptr) != GetCurrentThreadId())
      std::fprintf(stderr, "the pointer is not over the bench's window\n");
    for (int i = 0; i < 3; ++i) {  // warm both paths
      enumeration.FindAllApps();
      BareLoop(main);
    }
    BareResult bare = BareLoop(main);
    // Rounds alternate the two so that a change of the machine's load
    // between them weighs on both alike.
    std::vector<double> rebuildTimes, floorTimes;
    for (int i = 0; i < rounds; ++i) {
      rebuildTimes.push_back(MedianMs(1, [&] { enumeration.FindAllApps(); }));
      floorTimes.push_back(MedianMs(1, [&] { BareLoop(main); }));
    }
    std::sort(rebuildTimes.begin(), rebuildTimes.end());
    std::sort(floorTimes.begin(), floorTimes.end());
    double rebuild = rebuildTimes[rebuildTimes.size() / 2];
    double floor = floorTimes[floorTimes.size() / 2];
    int rows = table.RowCount();
    // Where the difference goes: the list box alone, filled with as many
    // rows (redraw off, as the rebuild does).
    platform::ListBox& list = form->List(kList);
    double fill = MedianMs(rounds, [&] {
      list.SetRedraw(false);
      list.Clear();
      for (int i = 0; i < rows; ++i) {
        list.SetItemData(list.AddItem("Bench " + std::to_string(i)), i);
      }
      list.SetRedraw(true);
    });
    std::printf("%7d  %4d  %10.3f  %8.3f  %5.2f  %12.3f\n", CountWindows(pi.dwProcessId), rows,
                rebuild, floor, rebuild / floor, fill);
    if (rows != bare.rows || exited) {
      std::fprintf(stderr, "rebuild found %d rows, the bare loop %d\n", rows, bare.rows);
      status = 1;
    }
  }
  Command(control, "close-all");
  TerminateProcess(pi.hProcess, 0);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  std::fflush(stdout);
  return status;
}
