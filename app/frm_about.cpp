#include "app/frm_about.h"

#include <exception>

#include "app/sys_info.h"
#include "app/version_text.h"
#include "res/resource_ids.h"

namespace app {
namespace {

using platform::ControlKind;
using platform::ControlDecl;
using platform::Id;

constexpr uint32_t kGrey = 0x808080;   // 0x00BBGGRR
constexpr uint32_t kWhite = 0xFFFFFF;

// The two lines draw one etched rule above the buttons: the grey groove,
// then the white highlight one pixel lower. Tab order cmdOK, picIcon,
// cmdSysInfo.
constexpr ControlDecl kControls[] = {
    {.id = Id(AboutControl::PicIcon), .kind = ControlKind::PictureBox, .name = "picIcon",
     .left = 240, .top = 240, .width = 540, .height = 540, .tabIndex = 1,
     .flags = platform::kAutoSize, .resource = IDI_VANTORIX},
    {.id = Id(AboutControl::LblTitle), .kind = ControlKind::Label, .name = "lblTitle", .left = 1080,
     .top = 240, .width = 3885, .height = 480},
    {.id = Id(AboutControl::LblVersion), .kind = ControlKind::Label, .name = "lblVersion",
     .left = 1050, .top = 780, .width = 3885, .height = 225},
    {.id = Id(AboutControl::Line1Index1), .kind = ControlKind::Line, .name = "Line1(1)", .left = 90,
     .top = 2445, .width = 5654, .height = 2445, .color = kGrey, .lineWidth = 1},
    {.id = Id(AboutControl::Line1Index0), .kind = ControlKind::Line, .name = "Line1(0)",
     .left = 105, .top = 2460, .width = 5654, .height = 2460, .color = kWhite, .lineWidth = 2},
    {.id = Id(AboutControl::CmdOK), .kind = ControlKind::CommandButton, .name = "cmdOK",
     .caption = "OK", .left = 4245, .top = 2625, .width = 1260, .height = 345, .tabIndex = 0,
     .flags = platform::kDefault | platform::kCancel},
    {.id = Id(AboutControl::CmdSysInfo), .kind = ControlKind::CommandButton, .name = "cmdSysInfo",
     .caption = "&System Info...", .left = 4260, .top = 3075, .width = 1245, .height = 345,
     .tabIndex = 2},
};

constexpr platform::FormDecl kAbout = {
    .name = "frmAbout",
    .caption = "",  // set at load
    .clientWidth = 5730,
    .clientHeight = 3555,
    .centred = false,
    .left = 3105,
    .top = 2970,
    .border = platform::BorderStyle::FixedDialog,
    .titleBar = true,
    .controlBox = true,
    .minButton = false,
    .maxButton = false,
    .showInTaskbar = false,
    .keyPreview = false,
    .controls = kControls,
};

static_assert(platform::IdsInRange(kAbout));

}  // namespace

const platform::FormDecl& AboutDecl() { return kAbout; }

frmAbout::frmAbout(platform::Runtime& runtime, platform::WindowsApi& api,
                   std::function<void()> showForm1, std::function<void()> closed)
    : runtime_(runtime),
      api_(api),
      showForm1_(std::move(showForm1)),
      closed_(std::move(closed)),
      form_(runtime.CreateForm(kAbout, *this)) {}

void frmAbout::Form_Load() {
  const platform::AppInfo& app = runtime_.App();
  form_->SetCaption("About " + app.title);
  form_->SetText(Id(AboutControl::LblVersion), "Version " + VersionText(app));
  form_->SetText(Id(AboutControl::LblTitle), app.title);
  // The icon is a stop of the Tab order: this is what a screen reader says
  // when the keyboard reaches it.
  form_->SetText(Id(AboutControl::PicIcon), app.title + " icon");
}

void frmAbout::Form_Unload() { closed_(); }

void frmAbout::Control_Click(int control) {
  switch (platform::FromId<AboutControl>(control)) {
    case AboutControl::CmdOK: cmdOK_Click(); break;
    case AboutControl::CmdSysInfo: cmdSysInfo_Click(); break;
    default: break;
  }
}

void frmAbout::cmdOK_Click() {
  // The box closes even if the main window could not be shown; closing it
  // brings the main window back when nothing else could.
  try {
    showForm1_();
  } catch (const std::exception& e) {
    runtime_.Trace("About OK: the main window did not show, the box closes all the same", e.what());
  }
  form_->Unload();
}

void frmAbout::cmdSysInfo_Click() { StartSysInfo(runtime_, api_); }

}  // namespace app
