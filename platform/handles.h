// Move-only owners of the handles the program takes, so no path can leak one.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/windows_api.h"

namespace platform {

namespace detail {

// Owns one handle of a kind whose "none" value is Invalid and whose release
// is CloseFn. Close() hands back the close result for the callers that test it.
template <int32_t Invalid, int32_t (*CloseFn)(WindowsApi&, int32_t)>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  UniqueHandle(WindowsApi& api, int32_t handle) : api_(&api), handle_(handle) {}
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept
      : api_(other.api_), handle_(std::exchange(other.handle_, Invalid)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      api_ = other.api_;
      handle_ = std::exchange(other.handle_, Invalid);
    }
    return *this;
  }
  ~UniqueHandle() { Reset(); }

  int32_t get() const { return handle_; }
  bool valid() const { return handle_ != Invalid; }

  // Closes the handle now and returns what the close call returned.
  int32_t Close() {
    int32_t handle = std::exchange(handle_, Invalid);
    return Close_(handle);
  }

 private:
  int32_t Close_(int32_t handle) { return handle == Invalid ? 0 : CloseFn(*api_, handle); }
  void Reset() {
    if (handle_ != Invalid) Close();
  }

  WindowsApi* api_ = nullptr;
  int32_t handle_ = Invalid;
};

inline int32_t CloseKernelHandle(WindowsApi& api, int32_t h) { return api.CloseHandle(h); }
inline int32_t CloseRegistryKey(WindowsApi& api, int32_t h) { return api.RegCloseKey(h); }

}  // namespace detail

// A ToolHelp snapshot: INVALID_HANDLE_VALUE (-1) means none.
using SnapshotHandle = detail::UniqueHandle<kInvalidHandleValue, &detail::CloseKernelHandle>;
// A process handle: 0 means none.
using ProcessHandle = detail::UniqueHandle<0, &detail::CloseKernelHandle>;
// An open registry key: 0 means none.
using RegistryKey = detail::UniqueHandle<0, &detail::CloseRegistryKey>;

}  // namespace platform
