// Move-only owner of a kernel handle (a snapshot or a process), closed with
// CloseHandle however the owner's scope is left. Close() closes it early
// and hands back the close result for the callers that test it.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/windows_api.h"

namespace tasks {

template <int32_t Invalid>
class KernelHandle {
 public:
  KernelHandle(platform::WindowsApi& api, int32_t handle) : api_(&api), handle_(handle) {}
  KernelHandle(const KernelHandle&) = delete;
  KernelHandle& operator=(const KernelHandle&) = delete;
  KernelHandle(KernelHandle&& other) noexcept
      : api_(other.api_), handle_(std::exchange(other.handle_, Invalid)) {}
  KernelHandle& operator=(KernelHandle&& other) noexcept {
    if (this != &other) {
      if (valid()) Close();
      api_ = other.api_;
      handle_ = std::exchange(other.handle_, Invalid);
    }
    return *this;
  }
  ~KernelHandle() {
    if (valid()) Close();
  }

  int32_t get() const { return handle_; }
  bool valid() const { return handle_ != Invalid; }
  int32_t Close() {
    const int32_t handle = std::exchange(handle_, Invalid);
    return handle == Invalid ? 0 : api_->CloseHandle(handle);
  }

 private:
  platform::WindowsApi* api_;
  int32_t handle_;
};

// INVALID_HANDLE_VALUE (-1) means no snapshot; 0 means no process handle.
using SnapshotHandle = KernelHandle<platform::kInvalidHandleValue>;
using ProcessHandle = KernelHandle<0>;

}  // namespace tasks
