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
// A memory device context (CreateCompatibleDC).
using UniqueDC = UniqueObject<HDC, &::DeleteDC>;

// A window's device context, released when the scope ends.
class WindowDC {
 public:
  explicit WindowDC(HWND hwnd) : hwnd_(hwnd), dc_(::GetDC(hwnd)) {}
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;
  ~WindowDC() {
    if (dc_) ::ReleaseDC(hwnd_, dc_);
  }
  HDC get() const { return dc_; }
  explicit operator bool() const { return dc_ != nullptr; }

 private:
  HWND hwnd_;
  HDC dc_;
};

// Paints a window between BeginPaint and EndPaint for one scope.
class PaintDC {
 public:
  explicit PaintDC(HWND hwnd) : hwnd_(hwnd), dc_(::BeginPaint(hwnd, &ps_)) {}
  PaintDC(const PaintDC&) = delete;
  PaintDC& operator=(const PaintDC&) = delete;
  ~PaintDC() { ::EndPaint(hwnd_, &ps_); }
  HDC get() const { return dc_; }

 private:
  HWND hwnd_;
  PAINTSTRUCT ps_{};
  HDC dc_;
};

// Selects an object into a device context for one scope; the object that
// was selected before comes back.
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
