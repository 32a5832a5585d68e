// The command button.
#include "platform/win32/win32_controls.h"


namespace platform::win32 {
namespace {

class CommandButton : public Win32Control {
 public:
  using Win32Control::Win32Control;

  void Make(HWND parent) override {
    const DWORD kind = (decl_.flags & kDefault) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    MakeWindow(parent, "BUTTON", kind, 0, text_.c_str(), DeclaredSize());
  }
  bool TakesFocus() const override { return decl_.tabIndex >= 0; }
  bool ClickedByEnter() const override { return true; }
  bool Answers(uint32_t flag) const override { return (decl_.flags & flag) != 0; }
  void Notify(int code) override {
    if (code == BN_CLICKED) Events().Control_Click(decl_.id);
  }
};

}  // namespace

std::unique_ptr<Win32Control> MakeCommandButton(ControlHost& host, const ControlDecl& decl) {
  return std::make_unique<CommandButton>(host, decl);
}

}  // namespace platform::win32
