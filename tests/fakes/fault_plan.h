// Which call of a session fails: every fallible call of both seams asks the
// plan, which counts the calls and answers "fail" for the k-th one. A clean
// run (k = 0) records the name of every call, so a sweep can fail each of
// them in turn and say which function it failed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/fakes/alloc_faults.h"

namespace fakes {

class FaultPlan {
 public:
  explicit FaultPlan(int64_t failAt = 0) : failAt_(failAt) {}

  // Counts one call of `function`; true when it is the one to fail.
  bool Fail(const char* function) {
    alloc::FakeScope fake;
    ++calls_;
    if (failAt_ == 0) names_.emplace_back(function);
    if (calls_ != failAt_) return false;
    failed_ = function;
    return true;
  }

  int64_t Calls() const { return calls_; }
  // The function whose call was failed, empty when none was.
  const std::string& Failed() const { return failed_; }
  // Clean runs only: the function of every call, in order.
  const std::vector<std::string>& Names() const { return names_; }

 private:
  int64_t failAt_;
  int64_t calls_ = 0;
  std::string failed_;
  std::vector<std::string> names_;
};

}  // namespace fakes
