#include "app/mod_startup.h"

#include <exception>
#include <string>

namespace app {

// The splash and the About box show the main window through the start-up
// module, which makes it after them: the main window holds both as forms.
modStartup::modStartup(platform::Runtime& runtime, platform::WindowsApi& api)
    : runtime_(runtime),
      frmSplash_(runtime, [this] { ShowMainWindow(); }),
      frmAbout_(
          runtime, api, [this] { form1_.form().Show(); }, [this] { form1_.AboutClosed(); }),
      form1_(runtime, api, FirstResize, TaskStyleMask, TrayIcon, frmAbout_.form(),
             frmSplash_.form()) {}

void modStartup::Start() {
  FirstResize = platform::kTrue;
  try {
    frmSplash_.form().Show();
    return;
  } catch (const std::exception& e) {
    // No splash (its window could not be made, or its load failed): nothing
    // would ever close it, so it goes, and the main window comes at once.
    runtime_.Trace("start: no splash, the main window comes at once", e.what());
  }
  try {
    frmSplash_.form().Unload();
  } catch (const std::exception& e) {
    // What is left of the splash cannot stop the main window from coming.
    runtime_.Trace("start: the splash that failed did not unload", e.what());
  }
  ShowMainWindow();
}

void modStartup::ShowMainWindow() {
  platform::Form& main = form1_.form();
  std::string why;  // nothing allocated until there is a reason to keep
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      main.Show();
      return;
    } catch (const std::exception& e) {
      try {
        why = e.what();
      } catch (const std::exception& none) {
        // No memory for the reason: the message below says it without one.
        runtime_.Trace("start: the reason could not be kept", none.what());
      }
      // A load that failed part-way keeps the window it made, and showing
      // it again completes its first showing; with no window made there is
      // nothing to show, and the exit sequence ends the program.
      runtime_.Trace("start: the main window did not show", e.what());
      if (!main.IsLoaded()) break;
    }
  }
  // Without its main window the program can do nothing: it says so, with
  // the reason, and ends with a code that says it failed.
  try {
    runtime_.MsgBox(runtime_.App().title + " cannot start: " +
                        (why.empty() ? std::string("its main window cannot be shown") : why),
                    platform::kMbIconStop);
  } catch (const std::exception& e) {
    // The program ends all the same, with its failing code.
    runtime_.Trace("start: the message that it cannot start could not be shown", e.what());
  }
  runtime_.SetExitCode(1);
  form1_.mnuExit_Click();
}

int Main(platform::Runtime& runtime, platform::WindowsApi& api) {
  modStartup program(runtime, api);
  program.Start();
  return runtime.Run();
}

}  // namespace app
