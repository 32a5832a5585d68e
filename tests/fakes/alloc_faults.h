// Allocation failure on demand: while armed, the n-th allocation that the
// program makes (inside a ProgramScope and outside every FakeScope) throws
// std::bad_alloc, as operator new does when memory runs out. The fakes and
// the test's own bookkeeping allocate inside FakeScopes, so only the
// program's own allocation sites count.
#pragma once

#include <cstdint>

namespace fakes::alloc {

// Starts counting the program's allocations from 0; the `failAt`-th one
// throws (0: none throws, they are only counted).
void Arm(int64_t failAt);
// Stops counting.
void Disarm();
int64_t Count();   // the program's allocations counted since Arm
bool Failed();     // the armed failure has happened

// The program's own code runs here: its allocations count.
class ProgramScope {
 public:
  ProgramScope();
  ~ProgramScope();
  ProgramScope(const ProgramScope&) = delete;
  ProgramScope& operator=(const ProgramScope&) = delete;

 private:
  bool saved_;
};

// A fake or the test runs here: its allocations never count or fail.
class FakeScope {
 public:
  FakeScope();
  ~FakeScope();
  FakeScope(const FakeScope&) = delete;
  FakeScope& operator=(const FakeScope&) = delete;

 private:
  bool saved_;
};

}  // namespace fakes::alloc
