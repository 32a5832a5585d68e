// No exception of the program may cross into Windows: an event handler that
// throws ends there, and the message is answered as if it had returned.
#pragma once

#include <windows.h>

#include <exception>

namespace platform::win32 {

template <typename F>
void Guarded(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    ::OutputDebugStringA(e.what());
  } catch (...) {
    ::OutputDebugStringA("unknown exception in an event");
  }
}

}  // namespace platform::win32
