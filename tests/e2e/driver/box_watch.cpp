#include "tests/e2e/driver/box_watch.h"

#include <algorithm>

#include "tests/e2e/driver/win.h"

namespace e2e {

BoxWatch::BoxWatch(DWORD pid) : pid_(pid), loop_([this] { Look(); }, 2) {}

void BoxWatch::Look() { EnumWindows(&BoxWatch::Each, reinterpret_cast<LPARAM>(this)); }

BOOL CALLBACK BoxWatch::Each(HWND w, LPARAM p) {
  auto* self = reinterpret_cast<BoxWatch*>(p);
  if (PidOf(w) != self->pid_ || !IsWindowVisible(w) || ClassOf(w) != "#32770") return TRUE;
  if (std::find(self->known_.begin(), self->known_.end(), w) != self->known_.end()) return TRUE;
  self->known_.push_back(w);
  // The text is read now: the box may be gone by the time the scenario asks.
  if (self->seen_++ == 0) self->first_ = TextOf(GetDlgItem(w, 0xFFFF));
  return TRUE;
}

}  // namespace e2e
