#include "tests/e2e/driver/framework.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

#include <windows.h>

#include "tests/e2e/driver/user_view.h"

namespace e2e {
namespace {

// Places on the screen in its true pixels: a program that is not
// per-monitor aware sees the screen scaled to its own density once the
// monitor's density is not 96 (Windows and Wine 10 alike). Asked for at
// run time: Windows before 10 (1703) lacks the call, and Wine 8 makes
// every program per-monitor aware without it.
void BecomePerMonitorAware() {
  using SetContextFn = BOOL(WINAPI*)(HANDLE);
  const auto set = reinterpret_cast<SetContextFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("user32.dll"), "SetProcessDpiAwarenessContext")));
  if (!set) return;
  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 (-4), else the first
  // per-monitor awareness (-3).
  if (!set(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)))) set(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3)));
}

struct Scenario {
  std::string name;
  ScenarioFn fn;
};

std::vector<Scenario>& Scenarios() {
  static std::vector<Scenario> scenarios;
  return scenarios;
}

Options gOptions;
std::string gCurrent;
int gPassed = 0;
int gFailed = 0;
DWORD gScenarioStart = 0;
bool gOverBudget = false;  // the budget's check has ended this scenario once

void Usage() {
  std::printf(
      "usage: e2e_driver --exe <vantorix.exe> --target <e2e_target.exe> --out <unix dir>\n"
      "                  [--only <part>[,<part>...] [--exact]] [--budget <seconds>] [--list]\n");
}

}  // namespace

const Options& Opt() { return gOptions; }

int RegisterScenario(const char* name, ScenarioFn fn) {
  Scenarios().push_back({name, fn});
  return static_cast<int>(Scenarios().size());
}

bool Check(const std::string& name, bool ok, const std::string& detail) {
  if (ok) {
    ++gPassed;
    std::printf("PASS %s: %s\n", gCurrent.c_str(), name.c_str());
  } else {
    ++gFailed;
    std::printf("FAIL %s: %s%s%s\n", gCurrent.c_str(), name.c_str(), detail.empty() ? "" : " -- ",
                detail.c_str());
  }
  std::fflush(stdout);
  return ok;
}

void Require(const std::string& name, bool ok, const std::string& detail) {
  if (!Check(name, ok, detail)) throw ScenarioAbort(name);
}

void Abort(const std::string& name, const std::string& detail) {
  Check(name, false, detail);
  throw ScenarioAbort(name);
}

void Note(const std::string& text) {
  std::printf("     %s: %s\n", gCurrent.c_str(), text.c_str());
  std::fflush(stdout);
}

unsigned long ScenarioElapsedMs() { return GetTickCount() - gScenarioStart; }

void CheckBudget(const std::string& doing) {
  // Once: the scenario's own clean-up (ending the program, closing boxes)
  // runs after the abort with the waits' own bounds.
  if (gOverBudget || ScenarioElapsedMs() < gOptions.budgetMs) return;
  gOverBudget = true;
  Abort("the scenario ends within its " + std::to_string(gOptions.budgetMs / 1000) + " s",
        "still " + doing + " after " + std::to_string(ScenarioElapsedMs()) + " ms");
}

}  // namespace e2e

int main(int argc, char** argv) {
  using e2e::gOptions;
  // A copy of the driver started only to reset the display (SetScreenDpi).
  if (argc == 2 && std::strcmp(argv[1], "--reset-display") == 0) return e2e::ResetDisplayHere();
  e2e::BecomePerMonitorAware();
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
    if (arg == "--exe") gOptions.exe = value();
    else if (arg == "--target") gOptions.target = value();
    else if (arg == "--out") gOptions.outDir = value();
    else if (arg == "--only") gOptions.only = value();
    else if (arg == "--exact") gOptions.exact = true;
    else if (arg == "--budget") gOptions.budgetMs = static_cast<unsigned>(std::atoi(value().c_str())) * 1000u;
    else if (arg == "--list") gOptions.list = true;
    else {
      e2e::Usage();
      return 2;
    }
  }
  auto& scenarios = e2e::Scenarios();
  std::sort(scenarios.begin(), scenarios.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  if (gOptions.list) {
    for (const auto& s : scenarios) std::printf("%s\n", s.name.c_str());
    return 0;
  }
  // --only a,b,c runs the scenarios whose name contains any of the parts
  // (with --exact: whose name is one of them).
  auto selected = [](const std::string& name) {
    const std::string& only = gOptions.only;
    if (only.empty()) return true;
    for (size_t start = 0;;) {
      size_t end = only.find(',', start);
      std::string part = only.substr(start, end == std::string::npos ? end : end - start);
      if (!part.empty() && (gOptions.exact ? name == part : name.find(part) != std::string::npos)) return true;
      if (end == std::string::npos) return false;
      start = end + 1;
    }
  };
  int ran = 0;
  for (const auto& s : scenarios) {
    if (!selected(s.name)) continue;
    ++ran;
    e2e::gCurrent = s.name;
    e2e::gScenarioStart = GetTickCount();
    e2e::gOverBudget = false;
    std::printf("---- %s\n", s.name.c_str());
    std::fflush(stdout);
    try {
      s.fn();
    } catch (const e2e::ScenarioAbort&) {
      e2e::Note("scenario stopped");
    } catch (const std::exception& ex) {
      e2e::Check("no exception", false, ex.what());
    }
    e2e::Note("took " + std::to_string(e2e::ScenarioElapsedMs()) + " ms");
  }
  if (ran == 0) {
    e2e::gCurrent = "driver";
    e2e::Check("at least one scenario ran", false, "no scenario matches --only " + gOptions.only);
  }
  std::printf("%d passed, %d failed\n", e2e::gPassed, e2e::gFailed);
  return e2e::gFailed == 0 ? 0 : 1;
}
