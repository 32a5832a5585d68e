// Sets a flag for the length of a scope, whatever leaves it: a guard
// against re-entry (a load or an unload in progress, a rebuild running).
#pragma once

namespace platform {

class ScopedFlag {
 public:
  explicit ScopedFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~ScopedFlag() { flag_ = false; }
  ScopedFlag(const ScopedFlag&) = delete;
  ScopedFlag& operator=(const ScopedFlag&) = delete;

 private:
  bool& flag_;
};

}  // namespace platform
