// Handles cross the seams as 32-bit integers, as 32-bit Windows gives them.
// Going through intptr_t sign-extends on a 64-bit build, which is how
// Windows widens its predefined values (INVALID_HANDLE_VALUE, HKEY_*).
#pragma once

#include <windows.h>

#include <cstdint>

namespace platform::win32 {

template <typename H>
H ToHandle(int32_t value) {
  return reinterpret_cast<H>(static_cast<intptr_t>(value));
}

template <typename H>
int32_t FromHandle(H handle) {
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(handle));
}

}  // namespace platform::win32
