// Vantorix on the desktop its users run: a screen reader reading what each
// control is called, the pointer crossing the main window while another
// program is in front, and the user moving to another program just after a
// message box closes.
#include <windows.h>
#include <oleacc.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "tests/e2e/driver/expected.h"
#include "tests/e2e/driver/framework.h"
#include "tests/e2e/driver/target_client.h"
#include "tests/e2e/driver/user_view.h"
#include "tests/e2e/driver/vantorix_app.h"
#include "tests/e2e/driver/win.h"

namespace e2e {
namespace {

using namespace expected;

// ---------------------------------------------------------------- a screen reader

// What a screen reader reads of a window: the name and role of its client
// object, as oleacc gives them to any program.
struct Spoken {
  bool read = false;
  std::string name;
  long role = 0;
};

Spoken Speak(HWND w) {
  Spoken spoken;
  IAccessible* acc = nullptr;
  if (FAILED(AccessibleObjectFromWindow(w, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&acc))) ||
      !acc)
    return spoken;
  spoken.read = true;
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  if (acc->get_accName(self, &name) == S_OK && name) {
    char text[512] = {};
    WideCharToMultiByte(CP_ACP, 0, name, -1, text, sizeof text - 1, nullptr, nullptr);
    spoken.name = text;
  }
  SysFreeString(name);
  VARIANT role;
  VariantInit(&role);
  if (acc->get_accRole(self, &role) == S_OK && role.vt == VT_I4) spoken.role = role.lVal;
  acc->Release();
  return spoken;
}

// The nearest static control before `w` among its siblings in z-order: the
// label that Windows' (and Wine's) oleacc names an edit or a list box after.
HWND LabelBefore(HWND w) {
  for (HWND prev = GetWindow(w, GW_HWNDPREV); prev; prev = GetWindow(prev, GW_HWNDPREV)) {
    char cls[32] = {};
    GetClassNameA(prev, cls, sizeof cls);
    if (lstrcmpiA(cls, "Static") == 0) return prev;
  }
  return nullptr;
}

E2E_SCENARIO(ScreenReaderNames, "a11y.names") {
  Require("COM starts", SUCCEEDED(CoInitialize(nullptr)));
  struct ComEnd {
    ~ComEnd() { CoUninitialize(); }
  } comEnd;
  Vantorix app = Vantorix::Launch();
  for (const SpokenName& want : kMainSpokenNames) {
    const std::string what = std::string(want.control) + " is announced as \"" + want.label + "\"";
    HWND control = std::string(want.control) == "lstApp" ? app.List() : app.Box(want.control);
    if (!Check(what + ": found", control != nullptr)) continue;
    HWND label = LabelBefore(control);
    CheckEq(what + ": the label just before it", label ? TextOf(label) : std::string("none"), want.label);
    const Spoken spoken = Speak(control);
    if (!Check(what + ": oleacc reads it", spoken.read)) continue;
    const bool isList = std::string(want.control) == "lstApp";
    // Wine's oleacc knows no list box (a plain client, with no name);
    // Windows' names it by the same rule as an edit.
    if (isList && spoken.role == ROLE_SYSTEM_CLIENT && spoken.name.empty()) {
      Note("oleacc reads the list as a plain client with no name here; its label stands just before it");
      continue;
    }
    CheckEq(what + ": its role", spoken.role, isList ? ROLE_SYSTEM_LIST : ROLE_SYSTEM_TEXT);
    CheckEq(what + ": its name", spoken.name, want.label);
  }

  HWND about = app.OpenAbout();
  Require("the About box opens", about != nullptr);
  HWND icon = ChildAtTwips(about, kAboutIcon.left, kAboutIcon.top);
  Require("the icon found", icon != nullptr);
  CheckEq("the About box's icon is named", Speak(icon).name, kAboutIconName);

  // Where the keyboard is shows on the icon: it is drawn otherwise while
  // Tab has put the keyboard on it than once Tab has moved on.
  RECT r{};
  GetWindowRect(icon, &r);
  Require("the keyboard on OK as the box opens", WaitFor([&] { return FocusOf(about).focus != icon; }, 2000));
  Require("Tab typed", SendKeys(about, "Tab"));
  Require("Tab puts the keyboard on the icon", WaitFor([&] { return FocusOf(about).focus == icon; }, 2000));
  ParkPointer();
  WaitFor([] { return false; }, 300);
  const Pixels focused = Grab("about_icon_focused", r);
  Require("Tab typed again", SendKeys(about, "Tab"));
  Require("Tab moves the keyboard on", WaitFor([&] { return FocusOf(about).focus != icon; }, 2000));
  ParkPointer();
  WaitFor([] { return false; }, 300);
  const Pixels unfocused = Grab("about_icon_unfocused", r);
  Check("the icon shows that the keyboard is on it",
        !focused.Empty() && !unfocused.Empty() && focused.rgb != unfocused.rgb);
  Require("Esc typed", SendKeys(about, "Escape"));
  Require("Esc closes the box and the main window comes back", WaitFor([&] { return IsWindowVisible(app.Main()) != FALSE; }, 3000));
  EndByCtrlX(app.Proc(), app.Main());
}

// ---------------------------------------------------------------- another program

// A window of another X client (no Wine program): where the user goes next.
class OtherProgram {
 public:
  OtherProgram() {
    RunUnix("(xmessage -geometry 300x80+1300+900 -title vantorix-e2e-other 'another program' "
            ">/dev/null 2>&1 &)",
            5000);
    WaitFor([&] { return (xid_ = Find()) != 0; }, 5000, 50);
  }
  ~OtherProgram() {
    if (xid_) RunUnix("xdotool windowkill " + std::to_string(xid_), 5000);
  }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;

  unsigned long Xid() const { return xid_; }
  // True when the X keyboard focus is on this program's window.
  bool HasKeyboard() const { return xid_ && XFocus() == xid_; }

  static unsigned long XFocus() { return Read("xdotool getwindowfocus"); }

 private:
  static unsigned long Find() { return Read("xdotool search --name '^vantorix-e2e-other$' | head -1"); }
  static unsigned long Read(const std::string& command) {
    static int serial = 0;
    const std::string file = Opt().outDir + "/.xread-" + std::to_string(++serial);
    if (RunUnix(command + " > " + ShellQuote(file) + " 2>/dev/null", 5000) != 0) return 0;
    const std::string winFile = WinPath(file);
    unsigned long value = std::strtoul(ReadText(winFile).c_str(), nullptr, 10);
    DeleteFileA(winFile.c_str());
    return value;
  }

  unsigned long xid_ = 0;
};

// The user answers a box and, at once, goes to another program: Vantorix
// must not take the keyboard back from it.
E2E_SCENARIO(BoxThenOtherProgram, "keys.box_then_other_program") {
  OtherProgram other;
  Require("another program's window shows", other.Xid() != 0);
  Target target = Target::Launch();
  target.Open("E2E Elsewhere");
  Vantorix app = Vantorix::Launch();
  for (int round = 1; round <= 5; ++round) {
    const std::string what = "round " + std::to_string(round);
    app.SelectRow("E2E Elsewhere");
    Require(what + ": Del typed", app.TypeWhenReady("Delete", true));
    auto box = WaitMessageBox(app.Pid(), 5000);
    Require(what + ": the terminate question shows", box.has_value());
    HWND no = GetDlgItem(box->hwnd, IDNO);
    Require(what + ": its No button found", no != nullptr);
    const POINT at = CentreOf(no);
    // One go: the click on No, then 50 ms later the other program's window
    // takes the keyboard, as a window manager gives it on a click there.
    Require(what + ": No clicked, then the other program chosen",
            RunUnix("xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) +
                        " click 1 sleep 0.05 windowfocus " + std::to_string(other.Xid()),
                    5000) == 0);
    Check(what + ": the box closes", WaitFor([&] { return !IsWindow(box->hwnd); }, 3000));
    // Longer than anything the program might still do after its box.
    WaitFor([] { return false; }, 1200);
    Check(what + ": the other program keeps the keyboard", other.HasKeyboard(),
          "X focus on " + std::to_string(OtherProgram::XFocus()) + ", foreground " +
              Describe(GetForegroundWindow()));
    Check(what + ": the target still runs", target.Proc().Running());
  }
  PostMessageA(app.Main(), WM_CLOSE, 0, 0);
  Check("closing the main window ends the program", app.Proc().WaitEnd(5000));
}

// ---------------------------------------------------------------- the wait cursor

// The pointer's shape as the system shows it now (the foreground thread's).
HCURSOR ShownCursor() {
  CURSORINFO info{};
  info.cbSize = sizeof info;
  return GetCursorInfo(&info) ? info.hCursor : nullptr;
}

// With hundreds of windows a rebuild takes seconds: the pointer over the
// window says so, and is itself again afterwards. A quick rebuild leaves it
// alone.
E2E_SCENARIO(WaitCursor, "tasklist.wait_cursor") {
  Target target = Target::Launch();
  Vantorix app = Vantorix::Launch();
  const POINT over = CentreOf(app.List());
  auto rebuild = [&](const std::string& what, bool& changed) {
    Require(what + ": pointer on the list", MovePointer(over));
    WaitFor([] { return false; }, 300);
    const HCURSOR idle = ShownCursor();
    Require(what + ": the pointer's shape can be read", idle != nullptr);
    changed = false;
    Require(what + ": F5 typed", app.TypeWhenReady("F5", true));
    // Watched every millisecond until it has been itself for a second.
    DWORD sameSince = GetTickCount();
    WaitFor(
        [&] {
          if (ShownCursor() != idle) {
            changed = true;
            sameSince = GetTickCount();
          }
          return GetTickCount() - sameSince >= 1000;
        },
        30000, 1);
    Check(what + ": the pointer is itself again afterwards", ShownCursor() == idle);
  };
  bool changed = false;
  rebuild("a rebuild of a few rows", changed);
  Check("a rebuild of a few rows leaves the pointer alone", !changed);
  LRESULT opened = 0;
  for (int batch = 1; batch <= 8; ++batch)
    opened += std::max<LRESULT>(0, target.Command("open-many 50 E2E Busy" + std::to_string(batch)));
  Require("400 more windows open", opened == 400, std::to_string(opened));
  rebuild("a rebuild of 400 rows", changed);
  Check("they are listed", app.WaitRow("E2E Busy8 50", 5000));
  Check("a rebuild of 400 rows shows the wait cursor", changed);
  PostMessageA(app.Main(), WM_CLOSE, 0, 0);
  Check("closing the main window ends the program", app.Proc().WaitEnd(10000));
}

// ---------------------------------------------------------------- the pointer

// At 192 DPI the main window's client area is wider than 516 pixels, so the
// pointer can cross it at x = 515 and 516, the numbers of a double click and
// a right press on the tray icon. That is a pointer, not the icon: the
// program the user works in stays in front. The shell's own notification
// still brings the window back.
E2E_SCENARIO(PointerIsOnlyAPointer, "tray.pointer_is_only_a_pointer") {
  PrefixDpi dpi(192);
  Require("LogPixels set to 192", dpi.Set());
  Target target = Target::Launch();
  HWND front = target.Open("E2E In Front");
  Require("the target's window opens", front != nullptr);
  Vantorix app = Vantorix::Launch();
  HWND main = app.Main();
  RECT client{};
  GetClientRect(main, &client);
  Require("the client area is wider than 516 pixels", client.right > 516,
          std::to_string(client.right) + " px");
  // The other program's window below the main window's, where the user
  // clicks it to work in it.
  RECT mainRect{};
  GetWindowRect(main, &mainRect);
  SetWindowPos(front, nullptr, mainRect.left, mainRect.bottom + 20, 400, 200, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT frontRect{};
  GetWindowRect(front, &frontRect);
  Require("the other window clicked",
          ClickAt({(frontRect.left + frontRect.right) / 2, (frontRect.top + frontRect.bottom) / 2}, 1));
  Require("the other window is in front", WaitFor([&] { return GetForegroundWindow() == front; }, 3000),
          Describe(GetForegroundWindow()));

  for (int y : {0, 1, 40, 200, 400}) {
    if (y >= client.bottom) continue;
    for (int x = 510; x <= 520; ++x) {
      POINT at{x, y};
      ClientToScreen(main, &at);
      MovePointer(at);
      WaitFor([] { return false; }, 15);
    }
  }
  WaitFor([] { return false; }, 500);
  Check("the pointer crossing x 510 to 520 leaves the other window in front",
        GetForegroundWindow() == front, Describe(GetForegroundWindow()));
  ParkPointer();

  PostMessageA(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  Require("minimizing sends the window to the tray", WaitFor([&] { return !IsWindowVisible(main); }, 3000));
  TrayMessage(main, WM_LBUTTONDBLCLK);
  Check("the shell's double click brings it back",
        WaitFor([&] { return IsWindowVisible(main) && !IsIconic(main); }, 3000));
  PostMessageA(main, WM_CLOSE, 0, 0);
  Check("closing the main window ends the program", app.Proc().WaitEnd(5000));
}

}  // namespace
}  // namespace e2e
