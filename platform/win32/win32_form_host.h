// What a form needs of the run time that made it, and all it sees of it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/win32/win32_control_host.h"
#include "platform/win32/win32_metrics.h"

namespace platform::win32 {

class Win32Form;

class FormHost {
 public:
  // The program's module, which owns the windows and the resources.
  virtual HINSTANCE Instance() const = 0;
  // The system's scale: a window's before it lies on a monitor.
  virtual const ScreenMetrics& Metrics() const = 0;
  // A new default font of that kind at this DPI, the caller's to delete.
  virtual HFONT CreateDefaultFont(DefaultFontKind kind, int dpiY) const = 0;
  // The default font of that kind at the system's scale, for a form that
  // has none of its own.
  virtual HFONT DefaultFont(DefaultFontKind kind) const = 0;
  // The hidden, untitled top-level window that owns the forms without a
  // taskbar button; null when it could not be made.
  virtual HWND HiddenOwner() = 0;
  // The message the shell broadcasts when the taskbar is made again.
  virtual UINT TaskbarCreatedMessage() const = 0;
  virtual int32_t MsgBox(const std::string& text, int32_t style) = 0;
  // A form is in the run time's list for its whole life; Unloaded tells it
  // that one of them was unloaded.
  virtual void Register(Win32Form* form) = 0;
  virtual void Unregister(Win32Form* form) = 0;
  virtual void FormUnloaded() = 0;

 protected:
  ~FormHost() = default;
};

}  // namespace platform::win32
