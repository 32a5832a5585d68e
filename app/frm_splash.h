// The splash screen: the logo, the version and the maker's lines, until a
// character key, a click on its frame or the timer's first tick gives way
// to the main window.
#pragma once

#include <functional>
#include <memory>

#include "platform/forms.h"

namespace app {

enum class SplashControl : int {
  Frame1 = 1,
  Timer1,
  ImgLogo,
  LblVersion,
  LblNotice,
  LblCompany,
};

const platform::FormDecl& SplashDecl();

class frmSplash : public platform::FormEvents {
 public:
  // `showForm1` shows the main window, loading it first; it returns once
  // the main window's load has run to its end.
  frmSplash(platform::Runtime& runtime, std::function<void()> showForm1);
  frmSplash(const frmSplash&) = delete;
  frmSplash& operator=(const frmSplash&) = delete;

  platform::Form& form() { return *form_; }

  void Form_Load() override;
  void Form_KeyPress(int& keyAscii) override;
  void Control_Click(int control) override;
  void Timer_Tick(int control) override;

  void Frame1_Click();
  void Timer1_Timer();

 private:
  // Shows the main window, then unloads the splash: once, whichever
  // trigger comes first.
  void CloseSplash();

  platform::Runtime& runtime_;
  std::function<void()> showForm1_;
  std::unique_ptr<platform::Form> form_;
  bool closing_ = false;
};

}  // namespace app
