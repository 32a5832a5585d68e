// The timer of a form.
#include "platform/win32/win32_controls.h"


namespace platform::win32 {
namespace {

// A timer of the form's window, with no window of its own.
class Timer : public Win32Control {
 public:
  Timer(ControlHost& host, const ControlDecl& decl) : Win32Control(host, decl) { ResetToDeclaration(); }

  void Make(HWND /*parent*/) override { Apply(); }
  void ResetToDeclaration() override {
    Win32Control::ResetToDeclaration();
    enabled_ = (decl_.flags & kEnabled) != 0;
  }
  void SetTimerEnabled(bool enabled) override {
    enabled_ = enabled;
    Apply();
  }
  void Tick() override {
    if (enabled_) Events().Timer_Tick(decl_.id);
  }

 private:
  void Apply() {
    HWND form = host_.Window();
    if (!form) return;
    const UINT_PTR id = static_cast<UINT_PTR>(kControlIdBase + decl_.id);
    if (enabled_ && decl_.interval > 0) {
      // A timer the system cannot give (it is out of them) ticks once, at
      // once: what waits for the tick (the splash's close) still comes.
      if (!::SetTimer(form, id, static_cast<UINT>(decl_.interval), nullptr))
        ::PostMessageA(form, WM_TIMER, id, 0);
    } else
      ::KillTimer(form, id);
  }

  bool enabled_ = false;
};

}  // namespace

std::unique_ptr<Win32Control> MakeTimer(ControlHost& host, const ControlDecl& decl) {
  return std::make_unique<Timer>(host, decl);
}

}  // namespace platform::win32
