#include "app/frm_splash.h"

#include "app/app_info.h"
#include "app/version_text.h"
#include "res/resource_ids.h"

namespace app {
namespace {

using platform::ControlKind;
using platform::ControlDecl;
using platform::Id;

constexpr platform::Font kVersionFont = {.name = "Arial", .points = 12.0f, .bold = true};
constexpr platform::Font kLineFont = {.name = "Arial", .points = 8.25f, .bold = false};

constexpr int kInFrame1 = Id(SplashControl::Frame1);

// The frame covers nearly the whole window; the others lie inside it, placed
// from its corner. Only the frame answers a click.
constexpr ControlDecl kControls[] = {
    {.id = Id(SplashControl::Frame1), .kind = ControlKind::Frame, .name = "Frame1", .left = 120,
     .top = 120, .width = 7200, .height = 4050},
    {.id = Id(SplashControl::Timer1), .kind = ControlKind::Timer, .name = "Timer1",
     .flags = platform::kEnabled, .interval = 3000},
    {.id = Id(SplashControl::ImgLogo), .kind = ControlKind::Image, .name = "imgLogo", .left = 120,
     .top = 120, .width = 6735, .height = 2865, .parent = kInFrame1, .flags = platform::kStretch,
     .resource = IDB_LOGO},
    {.id = Id(SplashControl::LblVersion), .kind = ControlKind::Label, .name = "lblVersion",
     .left = 4395, .top = 3060, .width = 2490, .height = 285, .parent = kInFrame1,
     .flags = platform::kAlignRight | platform::kAutoSize, .font = kVersionFont},
    {.id = Id(SplashControl::LblNotice), .kind = ControlKind::Label, .name = "lblNotice",
     .caption = VANTORIX_NOTICE, .left = 4560, .top = 3420, .width = 2415, .height = 255,
     .parent = kInFrame1, .font = kLineFont},
    {.id = Id(SplashControl::LblCompany), .kind = ControlKind::Label, .name = "lblCompany",
     .caption = VANTORIX_COMPANY, .left = 4560, .top = 3630, .width = 2415,
     .height = 255, .parent = kInFrame1, .font = kLineFont},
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

static_assert(platform::IdsInRange(kSplash));

}  // namespace

const platform::FormDecl& SplashDecl() { return kSplash; }

frmSplash::frmSplash(platform::Runtime& runtime, std::function<void()> showForm1)
    : runtime_(runtime),
      showForm1_(std::move(showForm1)),
      form_(runtime.CreateForm(kSplash, *this)) {}

void frmSplash::Form_Load() {
  const platform::AppInfo& app = runtime_.App();
  form_->SetText(Id(SplashControl::LblVersion), "Version: " + VersionText(app));
}

void frmSplash::Form_KeyPress(int& /*keyAscii*/) { CloseSplash(); }

void frmSplash::Control_Click(int control) {
  if (platform::FromId<SplashControl>(control) == SplashControl::Frame1) Frame1_Click();
}

void frmSplash::Timer_Tick(int control) {
  if (platform::FromId<SplashControl>(control) == SplashControl::Timer1) Timer1_Timer();
}

void frmSplash::Frame1_Click() { CloseSplash(); }

void frmSplash::Timer1_Timer() { CloseSplash(); }

void frmSplash::CloseSplash() {
  // The main window's load may open a message box whose event loop delivers
  // another tick, key or click; none of them may show it a second time.
  if (closing_) return;
  closing_ = true;
  form_->SetTimerEnabled(Id(SplashControl::Timer1), false);
  showForm1_();
  form_->Unload();
}

}  // namespace app
