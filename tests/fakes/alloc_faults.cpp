#include "tests/fakes/alloc_faults.h"

#include <cstdlib>
#include <new>

namespace fakes::alloc {
namespace {

bool armed = false;
bool inProgram = false;
int64_t count = 0;
int64_t failAtCount = 0;
bool failed = false;

}  // namespace

void Arm(int64_t failAt) {
  armed = true;
  count = 0;
  failAtCount = failAt;
  failed = false;
}

void Disarm() { armed = false; }
int64_t Count() { return count; }
bool Failed() { return failed; }

ProgramScope::ProgramScope() : saved_(inProgram) { inProgram = true; }
ProgramScope::~ProgramScope() { inProgram = saved_; }
FakeScope::FakeScope() : saved_(inProgram) { inProgram = false; }
FakeScope::~FakeScope() { inProgram = saved_; }

namespace {

// True when this allocation is the one that must fail.
bool FailNow() {
  if (!armed || !inProgram) return false;
  ++count;
  if (count != failAtCount) return false;
  failed = true;
  return true;
}

void* Allocate(std::size_t size) {
  if (FailNow()) throw std::bad_alloc();
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace
}  // namespace fakes::alloc

// The replaceable global allocation functions: every plain new of the test
// program goes through the counter above.
void* operator new(std::size_t size) { return fakes::alloc::Allocate(size); }
void* operator new[](std::size_t size) { return fakes::alloc::Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return fakes::alloc::Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return fakes::alloc::Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
