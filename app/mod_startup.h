// The start-up module: the program-wide state, the program's forms (the
// splash screen, the main window and the About box), and the start
// procedure the forms run time calls once.
#pragma once

#include <cstdint>

#include "app/frm_about.h"
#include "app/frm_splash.h"
#include "platform/forms.h"
#include "platform/windows_api.h"
#include "ui/form1.h"

namespace app {

class modStartup {
 public:
  // Makes the forms; none is loaded yet.
  modStartup(platform::Runtime& runtime, platform::WindowsApi& api);
  modStartup(const modStartup&) = delete;
  modStartup& operator=(const modStartup&) = delete;

  // The start procedure: FirstResize becomes True, then the splash shows.
  // A splash that cannot be shown gives way to the main window at once.
  void Start();

  // Program-wide state, handed down by reference to those that read it.
  int16_t FirstResize = platform::kFalse;         // platform::kTrue or kFalse
  int32_t TaskStyleMask = platform::kWsVisible;   // the style bits a task window has
  platform::NotifyIconData TrayIcon = {};         // the tray icon's record

  ui::Form1& MainWindow() { return form1_; }

 private:
  // Shows the main window, loading it first. Whatever its load or its
  // showing meets, the user ends with the main window visible or the
  // program ended through its exit sequence; in that case the user is told
  // that the program cannot start and why, and the process ends with 1.
  void ShowMainWindow();

  platform::Runtime& runtime_;
  frmSplash frmSplash_;
  frmAbout frmAbout_;
  ui::Form1 form1_;
};

// The program: builds its objects, runs the start procedure and then the
// event loop until the program ends.
int Main(platform::Runtime& runtime, platform::WindowsApi& api);

}  // namespace app
