// The exit sequence started from places a user rarely goes: the main
// window closed while the About box is open, and Windows ending the
// session. Each time the process ends with code 0, no message box, and its
// tray icon removed.
#include <windows.h>

#include <string>
#include <vector>

#include "tests/e2e/driver/box_watch.h"
#include "tests/e2e/driver/framework.h"
#include "tests/e2e/driver/target_client.h"
#include "tests/e2e/driver/user_view.h"
#include "tests/e2e/driver/vantorix_app.h"

namespace e2e {
namespace {

int TrayIcons() { return static_cast<int>(TrayIconWindows().size()); }

// Vantorix started, its tray icon seen, and a watcher on its boxes.
struct Watched {
  int traysBefore;  // counted before the start
  Vantorix app;
  BoxWatch boxes;
  explicit Watched(const std::string& what)
      : traysBefore(TrayIcons()), app(Vantorix::Launch()), boxes(app.Pid()) {
    Check(what + ": its tray icon shows", WaitFor([&] { return TrayIcons() == traysBefore + 1; }, 2000));
  }
};

void CheckExited(const std::string& what, Watched& w) {
  Check(what + ": the process ends", w.app.Proc().WaitEnd(5000));
  CheckEq(what + ": no tray icon left as it ended (icons in the tray)", TrayIcons(), w.traysBefore);
  auto code = w.app.Proc().ExitCode();
  CheckEq(what + ": exit code 0", code ? static_cast<long>(*code) : -1L, 0L);
  w.boxes.Stop();
  CheckEq(what + ": no message box", w.boxes.Seen(), 0L);
}

E2E_SCENARIO(StressExit, "stress.exit") {
  {  // The observer: an icon whose program ends without removing it stays.
    Target probe = Target::Launch("open Tray probe");
    HWND w = probe.Window("Tray probe");
    int before = TrayIcons();
    Require("a target's tray icon is added", probe.Command("tray-add " + std::to_string(Target::Handle(w))) == 1);
    Check("the tray shows one more icon", WaitFor([&] { return TrayIcons() == before + 1; }, 2000));
    // The icon of a killed program lingers until the tray notices that its
    // window is gone: usually a few milliseconds, sometimes none. When it
    // lingers, a count read as soon as a process ends tells whether the
    // process removed its icon itself; when it does not, only the outcome
    // (no icon left) is seen, and the order of the exit sequence rests on
    // the host tests. The control is reported, not judged, as it is a race.
    probe.Proc().Kill();
    probe.Proc().WaitEnd(5000);
    DWORD ended = GetTickCount();
    int atEnd = TrayIcons();
    WaitFor([&] { return TrayIcons() == before; }, 5000, 1);
    Note("a killed program's icon: " + std::to_string(atEnd - before) + " left as it ended, gone " +
         std::to_string(GetTickCount() - ended) + " ms later");
    Note(atEnd == before + 1 ? "the tray observer can tell a removed icon from a killed program's"
                             : "the tray dropped the killed program's icon at once this time");
  }
  {
    const std::string what = "close while About is open";
    Watched w(what);
    Require(what + ": Help > About opens the About box", w.app.OpenAbout() != nullptr);
    PostMessageA(w.app.Main(), WM_CLOSE, 0, 0);
    CheckExited(what, w);
  }
  {
    const std::string what = "Windows ends the session";
    Watched w(what);
    std::vector<HWND> windows = FindTopLevel(w.app.Pid(), "", "", false);
    bool allAgree = true;
    for (HWND h : windows) allAgree = allAgree && SendTimeout(h, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF) == TRUE;
    Check(what + ": every window lets the session end", allAgree);
    for (HWND h : windows)
      if (IsWindow(h)) SendTimeout(h, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    CheckExited(what, w);
  }
}

}  // namespace
}  // namespace e2e
