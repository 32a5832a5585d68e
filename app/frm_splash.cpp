#include "app/frm_splash.h"

#include "app/version_text.h"
#include "res/resource_ids.h"

namespace app {
namespace {

using platform::ControlKind;
using platform::ControlDecl;

constexpr platform::Font kVersionFont = {.name = "Arial", .points = 12.0f, .bold = true};
constexpr platform::Font kLineFont = {.name = "Arial", .points = 8.25f, .bold = false};

// The frame covers nearly the whole window; the others lie inside it, placed
// from its corner. Only the frame answers a click.
constexpr ControlDecl kControls[] = {
    {.id = kFrame1, .kind = ControlKind::Frame, .name = "Frame1", .left = 120, .top = 120,
     .width = 7200, .height = 4050},
    {.id = kTimer1, .kind = ControlKind::Timer, .name = "Timer1", .flags = platform::kEnabled,
     .interval = 3000},
    {.id = kImgLogo, .kind = ControlKind::Image, .name = "imgLogo", .left = 120, .top = 120,
     .width = 6735, .height = 2865, .parent = kFrame1, .flags = platform::kStretch,
     .resource = IDB_LOGO},
    {.id = kSplashLblVersion, .kind = ControlKind::Label, .name = "lblVersion", .left = 4395,
     .top = 3060, .width = 2490, .height = 285, .parent = kFrame1,
     .flags = platform::kAlignRight | platform::kAutoSize, .font = kVersionFont},
    {.id = kLblNotice, .kind = ControlKind::Label, .name = "lblNotice",
     .caption = "All rights reserved.", .left = 4560, .top = 3420, .width = 2415, .height = 255,
     .parent = kFrame1, .font = kLineFont},
    {.id = kLblCompany, .kind = ControlKind::Label, .name = "lblCompany",
     .caption = "Tallowmere Software Guild", .left = 4560, .top = 3630, .width = 2415,
     .height = 255, .parent = kFrame1, .font = kLineFont},
};

constexpr platform::FormDecl kSplash = {
    .name = "frmSplash",
    .caption = "",
    .clientWidth = 7380,
    .clientHeight = 4245,
    .centred = true,
    .border = platform::BorderStyle::FixedDialog,
    .titleBar = false,
    .controlBox = false,
    .minButton = false,
    .maxButton = false,
    .showInTaskbar = false,
    .keyPreview = true,
    .controls = kControls,
};

}  // namespace

const platform::FormDecl& SplashDecl() { return kSplash; }

frmSplash::frmSplash(platform::Runtime& runtime, std::function<void()> showForm1)
    : runtime_(runtime),
      showForm1_(std::move(showForm1)),
      form_(runtime.CreateForm(kSplash, *this)) {}

void frmSplash::Form_Load() {
  const platform::AppInfo& app = runtime_.App();
  form_->SetText(kSplashLblVersion, "Version: " + VersionText(app));
}

void frmSplash::Form_KeyPress(int& /*keyAscii*/) { CloseSplash(); }

void frmSplash::Control_Click(int control) {
  if (control == kFrame1) Frame1_Click();
}

void frmSplash::Timer_Tick(int control) {
  if (control == kTimer1) Timer1_Timer();
}

void frmSplash::Frame1_Click() { CloseSplash(); }

void frmSplash::Timer1_Timer() { CloseSplash(); }

void frmSplash::CloseSplash() {
  // The main window's load may open a message box whose event loop delivers
  // another tick, key or click; none of them may show it a second time.
  if (closing_) return;
  closing_ = true;
  form_->SetTimerEnabled(kTimer1, false);
  showForm1_();
  form_->Unload();
}

}  // namespace app
