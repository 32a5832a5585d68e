#include "app/mod_startup.h"

namespace app {
namespace {
constexpr int16_t kTrue = -1;
}  // namespace

// The splash and the About box show the main window through the start-up
// module, which makes it after them: the main window holds both as forms.
modStartup::modStartup(platform::Runtime& runtime, platform::WindowsApi& api)
    : frmSplash_(runtime, [this] { form1_.form().Show(); }),
      frmAbout_(runtime, api, [this] { form1_.form().Show(); }),
      form1_(runtime, api, FirstResize, TaskStyleMask, TrayIcon, frmAbout_.form(),
             frmSplash_.form()) {}

void modStartup::Start() {
  FirstResize = kTrue;
  frmSplash_.form().Show();
}

int Main(platform::Runtime& runtime, platform::WindowsApi& api) {
  modStartup program(runtime, api);
  program.Start();
  return runtime.Run();
}

}  // namespace app
