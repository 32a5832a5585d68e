// Owner of one open registry key: closed with RegCloseKey however the
// reader's scope is left, so neither way out of a read can leak it.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/windows_api.h"

namespace app {

class RegistryKey {
 public:
  // `key` 0 is no key: nothing is closed.
  RegistryKey(platform::WindowsApi& api, int32_t key) : api_(&api), key_(key) {}
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  RegistryKey(RegistryKey&& other) noexcept : api_(other.api_), key_(std::exchange(other.key_, 0)) {}
  RegistryKey& operator=(RegistryKey&& other) noexcept {
    if (this != &other) {
      Close();
      api_ = other.api_;
      key_ = std::exchange(other.key_, 0);
    }
    return *this;
  }
  ~RegistryKey() { Close(); }

  int32_t get() const { return key_; }
  void Close() {
    if (key_ != 0) api_->RegCloseKey(std::exchange(key_, 0));
  }

 private:
  platform::WindowsApi* api_;
  int32_t key_;
};

}  // namespace app
