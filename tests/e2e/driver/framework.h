// A small test framework for the end-to-end driver. Each scenario file
// registers its scenarios with E2E_SCENARIO; the driver runs them in name
// order (or those whose name contains a part of --only; with --exact, those
// whose name is one of the parts), counts named checks, notes how long each
// scenario took ("     <name>: took N ms") and ends with one line
// "N passed, N failed".
//
// Every scenario has a time budget (--budget, in seconds): the helpers that
// wait on the program or retry input call CheckBudget, which ends a scenario
// that has run past it with a failed check, so a scenario that cannot go on
// fails alone and the run goes on with the next one.
//
//   E2E_SCENARIO(TaskListOrder, "tasklist.zorder") {
//     e2e::Check("rows appear", rows > 0, "no rows");
//     e2e::Require("window found", hwnd != nullptr);  // aborts the scenario
//   }
#pragma once

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>

namespace e2e {

struct Options {
  std::string exe;        // vantorix.exe (Windows path)
  std::string target;     // e2e_target.exe (Windows path)
  std::string outDir;     // where screenshots and scratch files go (Unix path)
  std::string only;       // run only scenarios whose name contains this
  bool exact = false;     // --only names whole scenarios, comma-separated
  bool list = false;      // print the scenario names and stop
  unsigned budgetMs = 300000;  // --budget: each scenario's time, 300 s
};
const Options& Opt();

using ScenarioFn = void (*)();
int RegisterScenario(const char* name, ScenarioFn fn);

#define E2E_SCENARIO(ident, name)                                      \
  static void ident();                                                 \
  [[maybe_unused]] static const int ident##Registered =                \
      ::e2e::RegisterScenario(name, ident);                            \
  static void ident()

// One named check: prints PASS or FAIL (with the detail) and counts it.
bool Check(const std::string& name, bool ok, const std::string& detail = {});

template <typename A, typename E>
bool CheckEq(const std::string& name, const A& actual, const E& expected) {
  std::ostringstream detail;
  detail << "got [" << actual << "], expected [" << expected << "]";
  return Check(name, actual == expected, detail.str());
}

// Thrown by Require and Abort: ends the current scenario, which has
// already counted the failed check.
struct ScenarioAbort : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A check that the rest of the scenario depends on.
void Require(const std::string& name, bool ok, const std::string& detail = {});
// Counts one failed check and ends the scenario.
[[noreturn]] void Abort(const std::string& name, const std::string& detail);
// An informative line in the output (not a check).
void Note(const std::string& text);

// Milliseconds since the current scenario began.
unsigned long ScenarioElapsedMs();
// Ends the current scenario with a failed check when it has run past its
// budget; `doing` says what it was doing. Call it from loops that wait or
// retry, never from a destructor.
void CheckBudget(const std::string& doing);

}  // namespace e2e
