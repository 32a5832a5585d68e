// Every message box of one process that shows while a scenario runs, seen
// from a thread of its own so that none slips by between the driver's
// steps.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "tests/e2e/driver/background_loop.h"

namespace e2e {

class BoxWatch {
 public:
  explicit BoxWatch(DWORD pid);
  void Stop() { loop_.Stop(); }
  long Seen() const { return seen_; }
  // The text of the first box seen; read it after Stop.
  const std::string& First() const { return first_; }

 private:
  void Look();
  static BOOL CALLBACK Each(HWND w, LPARAM self);

  DWORD pid_;
  std::atomic<long> seen_{0};
  std::vector<HWND> known_;  // touched by the watching thread only
  std::string first_;
  BackgroundLoop loop_;      // last: it starts once the rest is ready
};

}  // namespace e2e
