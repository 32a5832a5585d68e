// The pointer during a long task of the user-interface thread (a rebuild of
// the task table), which answers no message while it runs. Once the task
// has lasted long enough to be noticed, the pointer over the program's
// windows is the wait cursor until the task ends; a task that ends sooner
// never touches the pointer, so a quick one cannot make it flicker. The
// pointer is asked for again now and then, not at every step: each ask is
// several calls to the window system, and a task of thousands of short steps
// would spend its time on them.
#pragma once

#include <cstdint>

#include "platform/forms.h"

namespace platform {

class BusyPointer {
 public:
  // How long a task runs before the wait cursor shows, in milliseconds.
  static constexpr uint32_t kNoticeMs = 100;
  // How often the wait cursor is asked for again once it shows, so that a
  // pointer moved onto one of the program's windows meanwhile changes too.
  static constexpr uint32_t kAskAgainMs = 100;

  explicit BusyPointer(Runtime& runtime) : runtime_(runtime), start_(runtime.TickCount()) {}
  ~BusyPointer() { End(); }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;

  // Called now and then while the task runs.
  void Tick() {
    const uint32_t now = runtime_.TickCount();
    if (now - (shown_ ? askedAt_ : start_) < (shown_ ? kAskAgainMs : kNoticeMs)) return;
    shown_ = true;
    askedAt_ = now;
    runtime_.ShowWaitCursor(true);
  }
  // The task is over (also when the scope is left): the pointer is what it was.
  void End() {
    if (!shown_) return;
    shown_ = false;
    runtime_.ShowWaitCursor(false);
  }

 private:
  Runtime& runtime_;
  uint32_t start_;
  uint32_t askedAt_ = 0;
  bool shown_ = false;
};

}  // namespace platform
