// A loop that runs on a thread of its own while a scenario goes on: the
// watchers and churners of the stress scenarios. Stop (or the destructor)
// asks the loop to end and waits for it.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>

namespace e2e {

class BackgroundLoop {
 public:
  // Calls `step` again and again, `pauseMs` apart, until Stop; then, on the
  // same thread, `finish` (when given).
  BackgroundLoop(std::function<void()> step, DWORD pauseMs, std::function<void()> finish = {});
  BackgroundLoop(const BackgroundLoop&) = delete;
  BackgroundLoop& operator=(const BackgroundLoop&) = delete;
  ~BackgroundLoop() { Stop(); }
  // Ends the loop and waits for its thread: the step in progress and the
  // finish run to their end first (each step is bounded by its own waits).
  void Stop();

 private:
  static DWORD WINAPI Run(void* self);
  std::function<void()> step_, finish_;
  DWORD pauseMs_;
  std::atomic<bool> stop_{false};
  HANDLE thread_ = nullptr;
};

}  // namespace e2e
