// The keyboard as a user holds it: the keys that close the splash, the
// About box and the main window driven by keys alone (Tab order, Enter,
// Alt+S), the shortcut keys typed while the caret is in a details box, and
// where the keyboard is after a message box closes.
//
// Where the point is where keys go by themselves, they are typed with
// TypeKeys, which activates nothing first; SendKeys makes the window
// foreground before typing and would hide a lost activation.
#include <windows.h>

#include <string>
#include <vector>

#include "tests/e2e/driver/expected.h"
#include "tests/e2e/driver/framework.h"
#include "tests/e2e/driver/target_client.h"
#include "tests/e2e/driver/user_view.h"
#include "tests/e2e/driver/vantorix_app.h"
#include "tests/e2e/driver/win.h"

namespace e2e {
namespace {

// True once `w` has been the foreground window for half a second without a
// break (within five seconds): how long a user takes to read a box's answer.
bool HoldsForeground(HWND w) {
  DWORD since = 0;
  return WaitFor(
      [&] {
        if (GetForegroundWindow() != w) {
          since = 0;
          return false;
        }
        if (since == 0) since = GetTickCount();
        return GetTickCount() - since >= 500;
      },
      5000);
}


using namespace expected;

// Name of a control of the About box or the main window for the details.
std::string FocusName(HWND focus, const std::vector<std::pair<std::string, HWND>>& known) {
  for (const auto& [name, h] : known)
    if (h == focus) return name;
  return Describe(focus);
}

// ---------------------------------------------------------------- splash

E2E_SCENARIO(SplashKeys, "keys.splash_keys") {
  // Character keys: each closes the splash before its 3 s timer would.
  const char* const keys[] = {"Escape", "BackSpace", "space"};
  for (const char* key : keys) {
    const std::string what = key;
    auto [process, splash, seenAt] = StartToSplash();
    DWORD pid = process.Pid();
    Require(what + " typed at the splash", SendKeys(splash, key));
    DWORD typedAt = GetTickCount();
    HWND main = nullptr;
    bool came = WaitFor([&] { return (main = VisibleMainOf(pid)) != nullptr; }, 5000);
    DWORD cameAt = GetTickCount();
    Note(what + ": typed by " + std::to_string(typedAt - seenAt) + " ms, main window at " +
         std::to_string(cameAt - seenAt) + " ms after the splash showed");
    Check(what + " closes the splash well before its timer (under 2500 ms after it showed)",
          came && cameAt - seenAt < 2500, std::to_string(cameAt - seenAt) + " ms");
    Check(what + ": the splash is gone",
          WaitFor([&] { return !IsWindow(splash) || !IsWindowVisible(splash); }, 2000));
    EndByCtrlX(process, main, what);
  }
}

// ---------------------------------------------------------------- About

E2E_SCENARIO(AboutKeyboard, "keys.about") {
  SavedRegValue path(kMsinfoKey, kMsinfoValue);
  SavedRegValue location(kLocationKey, kLocationValue);
  std::string probe = WinPath(Opt().outDir) + "\\keys probe\\sysinfo.exe";
  Require("probe helper copied", PlaceProbe(probe), probe);
  Require("MSINFO\\PATH names the probe", path.Set(probe));
  Require("Shared Tools Location\\MSINFO removed", location.Remove());

  Vantorix app = Vantorix::Launch();
  HWND about = app.OpenAbout();
  Require("the About box opens", about != nullptr);
  HWND ok = ChildWithText(about, kAboutOk.text);
  HWND sysInfo = ChildWithText(about, kAboutSysInfo.text);
  HWND icon = ChildAtTwips(about, kAboutIcon.left, kAboutIcon.top);
  Require("OK, System Info and the icon found", ok && sysInfo && icon);
  const std::vector<std::pair<std::string, HWND>> known = {
      {"cmdOK", ok}, {"picIcon", icon}, {"cmdSysInfo", sysInfo}};
  auto focus = [&] { return FocusOf(about).focus; };
  auto focusIs = [&](HWND want) { return WaitFor([&] { return focus() == want; }, 2000); };
  // Tab until the keyboard is on OK (three stops in all).
  auto toOk = [&] {
    for (int i = 0; i < 3 && focus() != ok; ++i) {
      HWND was = focus();
      SendKeys(about, "Tab");
      WaitFor([&] { return focus() != was; }, 1000);
    }
    return focus() == ok;
  };

  Check("the About box opens with the keyboard on OK", focusIs(ok), FocusName(focus(), known));
  // Tab order cmdOK, picIcon, cmdSysInfo, and round again.
  const std::pair<const char*, HWND> order[] = {{"picIcon", icon}, {"cmdSysInfo", sysInfo}, {"cmdOK", ok}};
  for (const auto& [name, want] : order) {
    Require("Tab typed", SendKeys(about, "Tab"));
    Check(std::string("Tab moves the keyboard to ") + name, focusIs(want), FocusName(focus(), known));
  }

  struct Case {
    const char* name;
    const char* keys;  // from the keyboard on OK
  };
  const Case cases[] = {
      {"Enter on System Info", "Tab Tab Return"},
      {"Alt+S", "alt+s"},
  };
  for (const Case& c : cases) {
    DeleteFileA((probe + ".started").c_str());
    Require(std::string(c.name) + ": the keyboard starts on OK", toOk(), FocusName(focus(), known));
    Require(std::string(c.name) + " typed", SendKeys(about, c.keys));
    Check(std::string(c.name) + " starts the System Information program",
          WaitFor([&] { return FileExists(probe + ".started"); }, 8000));
    auto box = WaitMessageBox(app.Pid(), 300);
    Check(std::string(c.name) + ": no message box", !box, box ? box->text : std::string());
    if (box) AnswerMessageBox(box->hwnd, IDOK, 3000);
    Check(std::string(c.name) + ": the About box stays open", IsWindow(about) && IsWindowVisible(about));
  }

  // Enter with the keyboard on the icon: OK is the default button.
  Require("the keyboard is on OK again", toOk(), FocusName(focus(), known));
  Require("Tab to the icon", SendKeys(about, "Tab") && focusIs(icon), FocusName(focus(), known));
  Require("Enter typed on the icon", SendKeys(about, "Return"));
  Check("Enter on the icon closes the About box as OK does",
        WaitFor([&] { return !IsWindow(about) || !IsWindowVisible(about); }, 3000));
  Check("Enter on the icon brings the main window back",
        WaitFor([&] { return IsWindowVisible(app.Main()) != FALSE; }, 3000));
  if (!IsWindowVisible(app.Main()) && IsWindow(about)) SendKeys(about, "Escape");
  app.ExitByMenu(5000);
}

// ---------------------------------------------------------------- the main window

E2E_SCENARIO(MainTabOrder, "keys.main_tab_order") {
  Vantorix app = Vantorix::Launch();
  std::vector<std::pair<std::string, HWND>> known;
  for (const auto& c : kMainControls) {
    HWND h = std::string(c.name) == "lstApp" ? app.List() : app.Box(c.name);
    Require(std::string(c.name) + " found at its place", h != nullptr);
    known.emplace_back(c.name, h);
  }
  auto focus = [&] { return FocusOf(app.Main()).focus; };
  Require("a click on a row puts the keyboard in the task list",
          app.ClickRow(0) && WaitFor([&] { return focus() == app.List(); }, 3000), FocusName(focus(), known));
  // Tab walks lstApp, txtPid, txtFullPath, ... txtPriority and back to lstApp.
  const size_t n = known.size();
  for (size_t i = 1; i <= n; ++i) {
    const auto& [name, want] = known[i % n];
    Require("Tab typed", app.Keys("Tab"));
    Check("Tab " + std::to_string(i) + " moves the keyboard to " + name,
          WaitFor([&] { return focus() == want; }, 2000), FocusName(focus(), known));
  }
  Require("Shift+Tab typed", app.Keys("shift+Tab"));
  Check("Shift+Tab from lstApp goes back to " + known[n - 1].first,
        WaitFor([&] { return focus() == known[n - 1].second; }, 2000), FocusName(focus(), known));
  app.ExitByMenu(5000);
}

// Clicks into a details box and waits for the caret to be there.
void CaretInto(const Vantorix& app, const std::string& box) {
  HWND edit = app.Box(box);
  Require(box + " found", edit != nullptr);
  RECT r = {};
  GetWindowRect(edit, &r);
  Require("a click into " + box,
          ClickAt({r.left + 6, (r.top + r.bottom) / 2}, 1) &&
              WaitFor([&] { return FocusOf(app.Main()).focus == edit; }, 3000),
          Describe(FocusOf(app.Main()).focus));
}

E2E_SCENARIO(DetailsBoxShortcuts, "keys.details_box") {
  Target target = Target::Launch();
  Require("target window", target.Open("E2E Box Keys") != nullptr);
  Vantorix app = Vantorix::Launch();
  Require("target row listed", app.WaitRow("E2E Box Keys", 5000));
  const char* const boxes[] = {"txtPid", "txtPriority", "txtFullPath"};
  for (const char* box : boxes) {
    const std::string what = std::string("Del in ") + box;
    int row = app.RowOf("E2E Box Keys");
    Require(what + ": the target's row selected", app.SelectByClick(row));
    Require(what + ": the details show the target",
            WaitFor([&] { return app.BoxText("txtPid") == Hex(target.Pid()); }, 3000));
    CaretInto(app, box);
    std::string before = app.BoxText(box);
    // Home puts the caret before the first character, so a Delete that
    // reached the box would take that character.
    Require(what + ": typed", app.Keys("Home Delete"));
    auto q = WaitMessageBox(app.Pid(), 3000);
    CheckEq(what + " asks the terminate question", q ? q->text : std::string("no box"),
            std::string(kTerminateQuestion));
    CheckEq(what + " leaves the box's text alone", app.BoxText(box), before);
    if (q) Require(what + ": No answered", AnswerMessageBox(q->hwnd, IDNO, 3000));
    Check(what + ": the target still runs", target.Proc().Running());
    // As after any box, the next keys come once the user has read it.
    Require(what + ": the main window keeps the foreground", HoldsForeground(app.Main()));
  }

  // Ctrl+X with the box's whole text selected: a cut would put it on the
  // clipboard and empty the box; the shortcut ends the program instead.
  const std::string marker = "vantorix e2e clipboard marker";
  Require("the clipboard holds a marker", SetClipboardText(marker) && ClipboardText() == marker);
  CaretInto(app, "txtFullPath");
  std::string text = app.BoxText("txtFullPath");
  Require("Ctrl+X in txtFullPath: the text selected", app.Keys("Home shift+End"));
  DWORD sel = static_cast<DWORD>(SendMessageW(app.Box("txtFullPath"), EM_GETSEL, 0, 0));
  Check("Ctrl+X in txtFullPath: the whole text is selected",
        LOWORD(sel) == 0 && HIWORD(sel) == text.size() && !text.empty(),
        "selection " + std::to_string(LOWORD(sel)) + ".." + std::to_string(HIWORD(sel)) + " of [" + text + "]");
  Require("Ctrl+X typed", app.Keys("ctrl+x"));
  bool ended = app.Proc().WaitEnd(5000);
  Check("Ctrl+X in a details box ends the program", ended,
        "still running; foreground " + Describe(GetForegroundWindow()) + ", keyboard on " +
            Describe(FocusOf(app.Main()).focus) + ", box text [" + app.BoxText("txtFullPath") + "]");
  if (!ended) Screenshot("ctrl_x_in_box_not_ended", nullptr);
  auto code = app.Proc().ExitCode();
  CheckEq("it ends with exit code 0", code ? static_cast<long>(*code) : -1L, 0L);
  CheckEq("Ctrl+X cut nothing: the clipboard still holds the marker", ClipboardText(), marker);
}

// ---------------------------------------------------------------- after a message box

// Clicks the box's button the way a user does.
bool ClickButton(const MessageBoxInfo& box, int id) {
  HWND button = GetDlgItem(box.hwnd, id);
  return button && ClickAt(CentreOf(button), 1) &&
         WaitFor([&] { return !IsWindow(box.hwnd); }, 3000);
}

E2E_SCENARIO(KeysAfterBox, "keys.after_message_box") {
  SavedRegValue path(kMsinfoKey, kMsinfoValue);
  SavedRegValue location(kLocationKey, kLocationValue);
  Require("MSINFO\\PATH removed", path.Remove());
  Require("Shared Tools Location\\MSINFO removed", location.Remove());

  Vantorix app = Vantorix::Launch();
  DWORD pid = app.Pid();
  HWND about = app.OpenAbout();
  Require("the About box opens", about != nullptr);
  HWND sysInfo = ChildWithText(about, kAboutSysInfo.text);
  Require("System Info found", sysInfo != nullptr);
  // A bare spot of the About box (left of the buttons, below the rule):
  // keys typed with the pointer there reach Wine through the About box.
  POINT rest = ClientTwips(about, 600, 3000);

  enum class Expect { BoxAgain, AboutCloses };
  struct Case {
    const char* name;
    const char* keys;
    Expect expect;
  };
  // The keyboard was on System Info when the box opened (it was clicked).
  const Case cases[] = {
      {"Alt+S", "alt+s", Expect::BoxAgain},
      {"Enter", "Return", Expect::BoxAgain},
      {"Esc", "Escape", Expect::AboutCloses},
  };
  for (const Case& c : cases) {
    const std::string what = std::string("after OK on \"") + kSysInfoUnavailable + "\", " + c.name;
    Require(what + ": System Info clicked", ClickAt(CentreOf(sysInfo), 1));
    auto box = WaitMessageBox(pid, 5000);
    Require(what + ": the message appears", box && box->text == kSysInfoUnavailable,
            box ? box->text : std::string("no box"));
    Require(what + ": OK clicked", ClickButton(*box, IDOK));
    Check(what + ": the About box is active again",
          WaitFor([&] { return FocusOf(about).active == about; }, 2000), Describe(FocusOf(about).active));
    Check(what + ": the keyboard is on System Info again",
          WaitFor([&] { return FocusOf(about).focus == sysInfo; }, 1000), Describe(FocusOf(about).focus));
    Check(what + ": the About box is the foreground window again",
          WaitFor([&] { return GetForegroundWindow() == about; }, 1000), Describe(GetForegroundWindow()));
    Require(what + ": pointer on the About box", MovePointer(rest));
    // A user reads the box's answer before typing: the keys come once the
    // About box has held the foreground for a moment. They go where the X
    // keyboard focus is: the program must have handed it to the About box,
    // with no click and no help from here.
    Require(what + ": the About box keeps the foreground", HoldsForeground(about));
    Require(what + " typed, with no click first", TypeKeys(c.keys));
    if (c.expect == Expect::BoxAgain) {
      auto again = WaitMessageBox(pid, 3000);
      Check(what + " reaches the About box: System Info runs again", again.has_value(),
            "foreground: " + Describe(GetForegroundWindow()));
      if (again) AnswerMessageBox(again->hwnd, IDOK, 3000);
      // The next case starts from an active About box whatever became of this one.
      BringToFront(about);
    } else {
      Check(what + " reaches the About box: it closes and the main window comes back",
            WaitFor([&] { return !IsWindow(about) && IsWindowVisible(app.Main()); }, 3000),
            "foreground: " + Describe(GetForegroundWindow()));
    }
    if (!IsWindow(about)) break;
  }
  if (IsWindow(about)) SendKeys(about, "Escape");
  Require("the main window is back", WaitFor([&] { return IsWindowVisible(app.Main()) != FALSE; }, 3000));

  // The main window: the terminate question answered No by a click.
  Target target = Target::Launch();
  Require("target window", target.Open("E2E After Box") != nullptr);
  InvalidateRect(app.Main(), nullptr, TRUE);  // a repaint rebuilds the list
  Require("target row listed", app.WaitRow("E2E After Box", 5000));
  int row = app.RowOf("E2E After Box");
  Require("the row selected by a click", app.SelectByClick(row));
  Require("Del typed", app.Keys("Delete"));
  auto q = WaitMessageBox(pid, 5000);
  Require("the terminate question appears", q.has_value());
  Require("No clicked", ClickButton(*q, IDNO));
  Check("after No, the main window is active again",
        WaitFor([&] { return FocusOf(app.Main()).active == app.Main(); }, 2000),
        Describe(FocusOf(app.Main()).active));
  Check("after No, the keyboard is in the task list again",
        WaitFor([&] { return FocusOf(app.Main()).focus == app.List(); }, 1000),
        Describe(FocusOf(app.Main()).focus));
  Check("after No, the main window is the foreground window again",
        WaitFor([&] { return GetForegroundWindow() == app.Main(); }, 1000), Describe(GetForegroundWindow()));
  RECT mr = {};
  GetWindowRect(app.Main(), &mr);
  Require("pointer on the main window's caption", MovePointer({mr.left + 40, mr.top + 8}));
  Require("the main window keeps the foreground", HoldsForeground(app.Main()));
  Require("Alt+H typed, with no click first", TypeKeys("alt+h"));
  Check("after No, Alt+H reaches the main window: the Help menu opens",
        WaitTopLevel(pid, "#32768", "", true, 3000) != nullptr,
        "foreground: " + Describe(GetForegroundWindow()));
  for (int i = 0; i < 2 && !FindTopLevel(pid, "#32768", "", true).empty(); ++i) TypeKeys("Escape");
  Check("the target still runs", target.Proc().Running());
  ParkPointer();
  app.ExitByMenu(5000);
}

}  // namespace
}  // namespace e2e
