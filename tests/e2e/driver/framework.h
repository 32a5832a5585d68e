// A small test framework for the end-to-end driver. Each scenario file
// registers its scenarios with E2E_SCENARIO; the driver runs them in name
// order (or those whose name contains --only), counts named checks and ends
// with one line "N passed, N failed".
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
  bool list = false;      // print the scenario names and stop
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

}  // namespace e2e
