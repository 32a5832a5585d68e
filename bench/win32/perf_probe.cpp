// Measures Vantorix from outside, as a user meets it:
//
//   perf_probe.exe start <vantorix.exe> [runs]
//     time from a key posted to the splash to a filled main window (visible,
//     LB_GETCOUNT > 0), QueryPerformanceCounter on both ends, polled 1 ms;
//   perf_probe.exe memory <vantorix.exe> <empty_window.exe> [rebuilds]
//     PeakWorkingSetSize (GetProcessMemoryInfo from this process) of
//     Vantorix after its start and the given number of F5 rebuilds, and of
//     an empty window program in the same run.
//
// Prints one "key value" line per figure.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/win32/bench_clock.h"

namespace {

struct Started {
  HANDLE process = nullptr;
  DWORD pid = 0;
};

Started Start(const std::string& exe) {
  std::string cmd = "\"" + exe + "\"";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return {};
  CloseHandle(pi.hThread);
  return {pi.hProcess, pi.dwProcessId};
}

void End(Started& p) {
  if (!p.process) return;
  TerminateProcess(p.process, 0);
  WaitForSingleObject(p.process, 5000);
  CloseHandle(p.process);
  p = {};
}

struct Find {
  DWORD pid;
  bool wantList;  // the main window: a visible "Vantorix" with a list box
  HWND found = nullptr;
};

BOOL CALLBACK FindChildList(HWND w, LPARAM p) {
  char cls[16] = {};
  GetClassNameA(w, cls, sizeof cls);
  if (lstrcmpiA(cls, "ListBox") == 0) {
    *reinterpret_cast<HWND*>(p) = w;
    return FALSE;
  }
  return TRUE;
}

HWND ListOf(HWND w) {
  HWND list = nullptr;
  EnumChildWindows(w, FindChildList, reinterpret_cast<LPARAM>(&list));
  return list;
}

BOOL CALLBACK FindTop(HWND w, LPARAM p) {
  auto* f = reinterpret_cast<Find*>(p);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid != f->pid || !IsWindowVisible(w)) return TRUE;
  bool hasList = ListOf(w) != nullptr;
  if (hasList != f->wantList) return TRUE;
  f->found = w;
  return FALSE;
}

HWND Visible(DWORD pid, bool mainWindow) {
  Find f{pid, mainWindow};
  EnumWindows(FindTop, reinterpret_cast<LPARAM>(&f));
  return f.found;
}

template <typename F>
bool Poll(F ready, double timeoutMs) {
  double start = NowMs();
  while (!ready()) {
    if (NowMs() - start > timeoutMs) return false;
    Sleep(1);
  }
  return true;
}

LRESULT Count(HWND list) {
  DWORD_PTR n = 0;
  if (!SendMessageTimeoutW(list, LB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, 2000, &n)) return -1;
  return static_cast<LRESULT>(n);
}

// One start: waits for the splash, posts a character to it, and times the
// way to a main window that shows and holds rows.
double StartOnce(const std::string& exe) {
  Started p = Start(exe);
  if (!p.process) return -1;
  HWND splash = nullptr;
  Poll([&] { return (splash = Visible(p.pid, false)) != nullptr; }, 15000);
  double ms = -1;
  if (splash) {
    Sleep(300);  // the splash settled, as a user would see it before pressing
    GUITHREADINFO gui = {};
    gui.cbSize = sizeof gui;
    HWND keyTarget = splash;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(splash, nullptr), &gui) && gui.hwndFocus)
      keyTarget = gui.hwndFocus;
    double t0 = NowMs();
    PostMessageA(keyTarget, WM_CHAR, 'q', 1);
    HWND main = nullptr;
    bool filled = Poll(
        [&] {
          if (!main) main = Visible(p.pid, true);
          return main && Count(ListOf(main)) > 0;
        },
        10000);
    if (filled) ms = NowMs() - t0;
  }
  End(p);
  return ms;
}

SIZE_T PeakWorkingSet(HANDLE process) {
  PROCESS_MEMORY_COUNTERS pmc = {};
  pmc.cb = sizeof pmc;
  return GetProcessMemoryInfo(process, &pmc, sizeof pmc) ? pmc.PeakWorkingSetSize : 0;
}

int Memory(const std::string& vantorix, const std::string& empty, int rebuilds) {
  Started e = Start(empty);
  bool emptyUp = e.process && Poll([&] { return Visible(e.pid, false) != nullptr; }, 15000);
  Started v = Start(vantorix);
  HWND splash = nullptr;
  if (v.process) Poll([&] { return (splash = Visible(v.pid, false)) != nullptr; }, 15000);
  if (splash) PostMessageA(splash, WM_CHAR, 'q', 1);
  HWND main = nullptr;
  bool up = v.process && Poll([&] {
    if (!main) main = Visible(v.pid, true);
    return main && Count(ListOf(main)) > 0;
  }, 15000);
  int done = 0;
  if (up) {
    HWND list = ListOf(main);
    for (int i = 0; i < rebuilds; ++i) {
      DWORD_PTR r = 0;
      SendMessageTimeoutW(list, LB_SETCURSEL, 0, 0, SMTO_ABORTIFHUNG, 2000, &r);
      PostMessageA(list, WM_KEYDOWN, VK_F5, 0x003F0001);
      PostMessageA(list, WM_KEYUP, VK_F5, 0xC03F0001);
      if (Poll([&] { return SendMessageTimeoutW(list, LB_GETCURSEL, 0, 0, SMTO_ABORTIFHUNG, 2000, &r) && static_cast<LRESULT>(r) == LB_ERR; }, 5000))
        ++done;
    }
  }
  Sleep(500);
  SIZE_T vPeak = up ? PeakWorkingSet(v.process) : 0;
  SIZE_T ePeak = emptyUp ? PeakWorkingSet(e.process) : 0;
  std::printf("vantorix_peak_ws_kb %lu\n", static_cast<unsigned long>(vPeak / 1024));
  std::printf("empty_window_peak_ws_kb %lu\n", static_cast<unsigned long>(ePeak / 1024));
  std::printf("rebuilds_before_reading %d\n", done);
  if (ePeak) std::printf("memory_ratio %.3f\n", static_cast<double>(vPeak) / static_cast<double>(ePeak));
  std::fflush(stdout);
  // The script may read /proc while both still run.
  if (const char* wait = std::getenv("VX_PERF_HOLD_MS")) Sleep(static_cast<DWORD>(std::atoi(wait)));
  End(v);
  End(e);
  return vPeak && ePeak ? 0 : 1;
}

int StartTime(const std::string& exe, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    double ms = StartOnce(exe);
    std::printf("start_run_ms %.1f\n", ms);
    std::fflush(stdout);
    if (ms >= 0) times.push_back(ms);
  }
  if (times.empty()) return 1;
  std::sort(times.begin(), times.end());
  std::printf("start_median_ms %.1f\n", times[times.size() / 2]);
  std::printf("start_min_ms %.1f\n", times.front());
  std::printf("start_max_ms %.1f\n", times.back());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "start" && argc >= 3) return StartTime(argv[2], argc > 3 ? std::atoi(argv[3]) : 5);
  if (mode == "memory" && argc >= 4) return Memory(argv[2], argv[3], argc > 4 ? std::atoi(argv[4]) : 20);
  std::fprintf(stderr,
               "usage: perf_probe start <vantorix.exe> [runs]\n"
               "       perf_probe memory <vantorix.exe> <empty_window.exe> [rebuilds]\n");
  return 2;
}
