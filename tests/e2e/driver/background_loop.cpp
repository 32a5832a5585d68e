/*
 * Runs a caller's function repeatedly on a Win32 thread, which the constructor starts and Stop
 * ends through an atomic flag and a join.
 */
#include "tests/e2e/driver/background_loop.h"

#include <utility>

namespace e2e {

BackgroundLoop::BackgroundLoop(std::function<void()> step, DWORD pauseMs, std::function<void()> finish)
    : step_(std::move(step)), finish_(std::move(finish)), pauseMs_(pauseMs) {
  thread_ = CreateThread(nullptr, 0, &BackgroundLoop::Run, this, 0, nullptr);
}

void BackgroundLoop::Stop() {
  // The handle is null after an earlier Stop, so the destructor's call then does nothing.
  if (!thread_) return;
  stop_ = true;
  WaitForSingleObject(thread_, INFINITE);
  CloseHandle(thread_);
  thread_ = nullptr;
}

DWORD WINAPI BackgroundLoop::Run(void* self) {
  auto* loop = static_cast<BackgroundLoop*>(self);
  while (!loop->stop_) {
    loop->step_();
    // Stop does not cut this sleep short, so it may wait a full pause.
    if (loop->pauseMs_) Sleep(loop->pauseMs_);
  }
  if (loop->finish_) loop->finish_();
  return 0;
}

}  // namespace e2e
