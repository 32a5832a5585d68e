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
  } catch (const std::exception&) {
  }
  // No splash (its window could not be made, or its load failed): nothing
  // would ever close it, so it goes, and the main window comes at once.
  try {
    frmSplash_.form().Unload();
  } catch (const std::exception&) {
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
      } catch (const std::exception&) {
      }
      // A load that failed part-way keeps the window it made, and showing
      // it again completes its first showing; with no window made there is
      // nothing to show.
      if (!main.IsLoaded()) break;
    }
  }
  // Without its main window the program can do nothing: it says so, with
  // the reason, and ends with a code that says it failed.
  try {
    runtime_.MsgBox(runtime_.App().title + " cannot start: " +
                        (why.empty() ? std::string("its main window cannot be shown") : why),
                    platform::kMbIconStop);
  } catch (const std::exception&) {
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
