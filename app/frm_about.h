// The About box: the icon, the title and the version, OK back to the main
// window, and System Info.
#pragma once

#include <functional>
#include <memory>

#include "platform/forms.h"
#include "platform/windows_api.h"

namespace app {

enum class AboutControl : int {
  PicIcon = 1,
  LblTitle,
  LblVersion,
  Line1Index1,
  Line1Index0,
  CmdOK,
  CmdSysInfo,
};

const platform::FormDecl& AboutDecl();

class frmAbout : public platform::FormEvents {
 public:
  // `showForm1` shows the main window again; `closed` runs whenever the
  // box is unloaded, by OK or otherwise.
  frmAbout(platform::Runtime& runtime, platform::WindowsApi& api,
           std::function<void()> showForm1, std::function<void()> closed);
  frmAbout(const frmAbout&) = delete;
  frmAbout& operator=(const frmAbout&) = delete;

  platform::Form& form() { return *form_; }

  void Form_Load() override;
  void Form_Unload() override;
  void Control_Click(int control) override;

  void cmdOK_Click();
  void cmdSysInfo_Click();

 private:
  platform::Runtime& runtime_;
  platform::WindowsApi& api_;
  std::function<void()> showForm1_;
  std::function<void()> closed_;
  std::unique_ptr<platform::Form> form_;
};

}  // namespace app
