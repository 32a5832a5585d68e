// Hundreds of rebuilds while windows and processes come and go: every one
// confirmed, no message box, and afterwards the list equals the system's
// tasks.
//
// VX_STRESS_REBUILDS (environment) sets the rebuild count; the default
// keeps the scenario short enough for every test run, and
// bench/stress_churn.sh asks for 10,000.
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <string>

#include "tests/e2e/driver/background_loop.h"
#include "tests/e2e/driver/box_watch.h"
#include "tests/e2e/driver/framework.h"
#include "tests/e2e/driver/target_client.h"
#include "tests/e2e/driver/task_list_check.h"
#include "tests/e2e/driver/vantorix_app.h"

namespace e2e {
namespace {

// Starts target processes with one titled window each, and ends the oldest
// whenever more than three run, as fast as Wine starts them.
class ProcessChurn {
 public:
  ProcessChurn() = default;
  void Stop() { loop_.Stop(); }
  long Started() const { return started_; }

 private:
  void StartOne() {
    std::string cmd = "\"" + Opt().target + "\" \"open Proc churn " + std::to_string(started_ + 1) + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
      CloseHandle(pi.hThread);
      running_.push_back(pi.hProcess);
      ++started_;
      WaitForInputIdle(pi.hProcess, 2000);
    } else {
      Sleep(10);  // before the next try; nothing to wait on
    }
    while (running_.size() > 3) EndOldest();
  }
  void EndOldest() {
    TerminateProcess(running_.front(), 0);
    WaitForSingleObject(running_.front(), 5000);
    CloseHandle(running_.front());
    running_.pop_front();
  }
  void EndAll() {
    while (!running_.empty()) EndOldest();
  }

  std::deque<HANDLE> running_;  // touched by the churning thread only
  std::atomic<long> started_{0};
  BackgroundLoop loop_{[this] { StartOne(); }, 0, [this] { EndAll(); }};  // last: starts once the rest is ready
};

int RebuildCount() {
  const char* v = std::getenv("VX_STRESS_REBUILDS");
  int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : 500;
}

E2E_SCENARIO(StressChurn, "stress.churn") {
  const int wanted = RebuildCount();
  Target target = Target::Launch("open Churn anchor");
  Require("window churn starts", target.Command("churn 1 Churn") == 1);
  Vantorix app = Vantorix::Launch();
  BoxWatch boxes(app.Pid());
  ProcessChurn processes;

  int done = 0, missed = 0;
  DWORD start = GetTickCount();
  for (int i = 0; done < wanted && missed < 50; ++i) {
    if (ConfirmedRebuild(app, i % 2 == 1 ? RebuildBy::Paint : RebuildBy::F5)) {
      if (++done % 1000 == 0)
        Note(std::to_string(done) + " rebuilds after " + std::to_string(GetTickCount() - start) + " ms");
    } else {
      ++missed;
    }
    if (!app.Proc().Running()) break;
  }
  DWORD elapsed = GetTickCount() - start;
  processes.Stop();
  target.Command("churn 0");
  Note("rebuilds confirmed: " + std::to_string(done) + " (" + std::to_string(missed) +
       " triggers unconfirmed) in " + std::to_string(elapsed) + " ms, " +
       std::to_string(processes.Started()) + " processes started and ended meanwhile");
  Check("Vantorix rebuilt " + std::to_string(wanted) + " times under churn", done >= wanted,
        std::to_string(done) + " confirmed, " + std::to_string(missed) + " not");
  Require("Vantorix still runs", app.Proc().Running());
  Check("windows and processes churned meanwhile", processes.Started() >= 3,
        std::to_string(processes.Started()) + " processes");

  SettleTasks();
  CheckMatchesSystem("after the churn", app);
  boxes.Stop();
  CheckEq("no message box showed during the churn", boxes.Seen(), 0L);
  if (boxes.Seen() > 0) Note("first box: " + boxes.First());
  target.Command("close-all");
  app.ExitByMenu(5000);
}

}  // namespace
}  // namespace e2e
