// Move-only owners of the GDI and USER objects the run time creates.
#pragma once

#include <windows.h>

#include <utility>

namespace platform::win32 {

template <typename H, BOOL(WINAPI* Destroy)(H)>
class UniqueObject {
 public:
  UniqueObject() = default;
  explicit UniqueObject(H handle) : handle_(handle) {}
  UniqueObject(const UniqueObject&) = delete;
  UniqueObject& operator=(const UniqueObject&) = delete;
  UniqueObject(UniqueObject&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  UniqueObject& operator=(UniqueObject&& other) noexcept {
    if (this != &other) reset(std::exchange(other.handle_, nullptr));
    return *this;
  }
  ~UniqueObject() { reset(); }

  H get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  void reset(H handle = nullptr) {
    if (handle_) Destroy(handle_);
    handle_ = handle;
  }
  // Gives the handle up to a new owner (a menu bar to its window).
  H release() { return std::exchange(handle_, nullptr); }

 private:
  H handle_ = nullptr;
};

template <typename H>
BOOL WINAPI DeleteTyped(H handle) {
  return ::DeleteObject(handle);
}

using UniqueFont = UniqueObject<HFONT, &DeleteTyped<HFONT>>;
using UniqueBitmap = UniqueObject<HBITMAP, &DeleteTyped<HBITMAP>>;
using UniquePen = UniqueObject<HPEN, &DeleteTyped<HPEN>>;
using UniqueBrush = UniqueObject<HBRUSH, &DeleteTyped<HBRUSH>>;
using UniqueIcon = UniqueObject<HICON, &::DestroyIcon>;
using UniqueMenu = UniqueObject<HMENU, &::DestroyMenu>;
using UniqueAccel = UniqueObject<HACCEL, &::DestroyAcceleratorTable>;

// Selects an object into a device context for one scope.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), old_(::SelectObject(dc, object)) {}
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;
  ~SelectedObject() { ::SelectObject(dc_, old_); }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

}  // namespace platform::win32
