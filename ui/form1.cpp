#include "ui/form1.h"

#include <exception>
#include <optional>

#include "tasks/task_details.h"
#include "ui/form1_layout.h"
#include "ui/tray_icon.h"

namespace ui {
namespace {

constexpr int kRightButton = 2;
constexpr int kPopupRightButton = 2;  // the pop-up's entries answer the right button too
constexpr int32_t kRaiseFlags =
    platform::kSwpShowWindow | platform::kSwpNoMove | platform::kSwpNoSize;

// The main window's declaration with the application title as its caption,
// so the title lives only in the run time's application object.
platform::FormDecl Form1DeclFor(const platform::Runtime& runtime) {
  platform::FormDecl decl = Form1Decl();
  decl.caption = runtime.App().title.c_str();
  return decl;
}

}  // namespace

Form1::Form1(platform::Runtime& runtime, platform::WindowsApi& api, int16_t& firstResize,
             const int32_t& taskStyleMask, platform::NotifyIconData& trayIcon,
             platform::Form& frmAbout, platform::Form& frmSplash)
    : runtime_(runtime),
      api_(api),
      firstResize_(firstResize),
      trayIcon_(trayIcon),
      frmAbout_(frmAbout),
      frmSplash_(frmSplash),
      decl_(Form1DeclFor(runtime)),
      form_(runtime.CreateForm(decl_, *this)),
      table_(form_->List(kLstApp)),
      enumeration_(
          table_, api, runtime, taskStyleMask, [this] { return form_->hWnd(); },
          [this] { mnuExit_Click(); }),
      commands_(
          table_, api, runtime, [this] { enumeration_.FindAllApps(); },
          [this] { mnuExit_Click(); }) {}

// ---------------------------------------------------------------- lifecycle

void Form1::Form_Load() {
  FillTrayIcon(trayIcon_, form_->hWnd(), form_->IconHandle(), runtime_.App().title);
  // Whether the shell took the icon decides later whether minimizing may
  // hide the window: without an icon a hidden window has no way back.
  trayIconInTray_ = api_.Shell_NotifyIconA(platform::kNimAdd, trayIcon_) != 0;
  enumeration_.FindAllApps();
  if (table_.RowCount() > 0) table_.lstApp.SetListIndex(0);  // its Click fills the panel
}

void Form1::Form_Paint() { enumeration_.FindAllApps(); }

void Form1::Form_GotFocus() { enumeration_.FindAllApps(); }

void Form1::mnuRefresh_Click() { enumeration_.FindAllApps(); }

void Form1::Form_Resize() {
  if (firstResize_ == platform::kTrue) {
    firstResize_ = platform::kFalse;
    return;
  }
  if (trayIconInTray_) form_->Hide();
}

void Form1::Form_Unload() { mnuExit_Click(); }

void Form1::mnuExit_Click() {
  // Unloading the main window below raises its unload event, which asks
  // for this sequence again; that request must start nothing.
  if (exiting_) return;
  exiting_ = true;
  api_.Shell_NotifyIconA(platform::kNimDelete, trayIcon_);
  // Each step runs whatever the one before it met: the program must end.
  for (platform::Form* form : {form_.get(), &frmAbout_, &frmSplash_}) {
    try {
      form->Unload();
    } catch (const std::exception&) {
    }
  }
  runtime_.End();
}

void Form1::mnuAbout_Click() {
  try {
    frmAbout_.Show();
  } catch (const std::exception&) {
    // An About box that could not be shown whole goes again, and the main
    // window stays where the user is.
    try {
      frmAbout_.Unload();
    } catch (const std::exception&) {
    }
    return;
  }
  form_->Hide();
}

void Form1::AboutClosed() {
  if (exiting_ || trayIconInTray_ || !form_->IsLoaded() || form_->IsVisible()) return;
  form_->Show();
}

// ---------------------------------------------------------------- tray

void Form1::Form_MouseMove(int /*button*/, int /*shift*/, float x, float /*y*/) {
  if (IsTrayRestore(DecodeTrayMessage(x, runtime_.TwipsPerPixelX()))) RestoreFromTray();
}

void Form1::RestoreFromTray() {
  int32_t w = form_->hWnd();
  if (api_.GetWindowLongA(w, platform::kGwlStyle) & platform::kWsMinimize) {
    api_.ShowWindow(w, platform::kSwRestore);
  }
  api_.SetWindowPos(w, platform::kHwndTop, 0, 0, 0, 0, kRaiseFlags);
}

void Form1::TaskbarCreated() {
  // The shell was started again and forgot its icons. An add that fails may
  // mean the icon survived; a modify tells whether it is there.
  trayIconInTray_ = api_.Shell_NotifyIconA(platform::kNimAdd, trayIcon_) != 0 ||
                    api_.Shell_NotifyIconA(platform::kNimModify, trayIcon_) != 0;
}

// ---------------------------------------------------------------- task list

void Form1::lstApp_Click() {
  // All nine texts are made before any box changes: a selection whose texts
  // cannot be made (out of memory) leaves the panel as it was.
  std::optional<tasks::TaskDetails> details;
  try {
    details = tasks::DetailsOf(table_, table_.SelectedRow());
  } catch (const std::exception&) {
    return;
  }
  if (!details) return;
  form_->SetText(kTxtHWND, details->hwnd);
  form_->SetText(kTxtPid, details->pid);
  form_->SetText(kTxtPriority, details->priority);
  form_->SetText(kTxtBasePriority, details->basePriority);
  form_->SetText(kTxtFullPath, details->fullPath);
  form_->SetText(kTxtNumThreads, details->numThreads);
  form_->SetText(kTxtHeapID, details->heapId);
  form_->SetText(kTxtModID, details->modId);
  form_->SetText(kTxtPPid, details->parentPid);
}

void Form1::lstApp_MouseUp(int button, int /*shift*/, float x, float y) {
  if (button != kRightButton) return;
  // The event's point is measured from the list's corner; the pop-up is
  // placed in the window's client area.
  form_->PopupMenu(kMnuTasks, x + static_cast<float>(form_->ControlLeft(kLstApp)),
                   y + static_cast<float>(form_->ControlTop(kLstApp)), kPopupRightButton);
}

// ---------------------------------------------------------------- dispatch

void Form1::Control_Click(int control) {
  if (control == kLstApp) lstApp_Click();
}

void Form1::Control_DblClick(int control) {
  if (control == kLstApp) commands_.lstApp_DblClick();
}

void Form1::Control_KeyPress(int control, int& keyAscii) {
  if (control == kLstApp) commands_.lstApp_KeyPress(keyAscii);
}

void Form1::Control_MouseUp(int control, int button, int shift, float x, float y) {
  if (control == kLstApp) lstApp_MouseUp(button, shift, x, y);
}

void Form1::Menu_Click(int menu) {
  switch (menu) {
    case kMnuExit: mnuExit_Click(); break;
    case kMnuRefresh: mnuRefresh_Click(); break;
    case kMnuTerminate: commands_.mnuTerminate_Click(); break;
    case kMnuSwitch: commands_.mnuSwitch_Click(); break;
    case kMnuMinimize: commands_.mnuMinimize_Click(); break;
    case kMnuRestore: commands_.mnuRestore_Click(); break;
    case kMnuIdle: commands_.mnuIdle_Click(); break;
    case kMnuHigh: commands_.mnuHigh_Click(); break;
    case kMnuRealtime: commands_.mnuRealtime_Click(); break;
    case kMnuNormal: commands_.mnuNormal_Click(); break;
    case kMnuAbout: mnuAbout_Click(); break;
    default: break;
  }
}

}  // namespace ui
