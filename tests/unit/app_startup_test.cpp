// The start procedure, the splash screen and the About box, with the whole
// program built on the fake run time and the fake desktop.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/frm_about.h"
#include "app/frm_splash.h"
#include "app/mod_startup.h"
#include "platform/forms.h"
#include "tests/fakes/fake_forms.h"
#include "tests/fakes/fake_windows.h"
#include "tests/fakes/fault_plan.h"
#include "tests/fakes/faulty_forms.h"
#include "ui/form1_layout.h"

namespace {

using fakes::FakeForm;
using app::SplashControl;
using app::AboutControl;
using ui::Form1Control;
using ui::Form1Menu;

// Fixture for the tests that drive one program through its forms. The constructor puts one foreign
// task and the program's own process on the fake desktop and starts nothing, so a test can still
// change the fakes (refuse the tray, break the process list) before it calls Start or PastSplash.
// Events are then fired on the forms, and results are read from the forms, the runtime's records
// and the shared log, which keeps the order of calls across both fakes.
class StartupTest : public ::testing::Test {
 protected:
  StartupTest() {
    windows.AddProcess(0x10, "notepad.exe");
    windows.AddWindow("Untitled - Notepad", 0x10);
    windows.AddProcess(0x70, "vantorix.exe");
    // FirstResize is sampled here because it is 0 again by the time the splash's tick returns, so
    // a test could not see its value at the load afterwards. The hook reads program, a later
    // member; that is sound because it runs when a window is created, and no form is loaded before
    // Start.
    runtime.onWindowCreated = [this](FakeForm& form) {
      if (form.Name() != "Form1") return;
      firstResizeAtMainLoad = program.FirstResize;
      // The main window joins the fake desktop under the program's own process and with the form's
      // own handle, so a Windows call made with that handle meets this entry.
      windows.AddWindow("Vantorix", 0x70, 0, form.hWnd());
    };
  }
  FakeForm& splash() { return runtime.Form("frmSplash"); }
  FakeForm& main() { return runtime.Form("Form1"); }
  FakeForm& about() { return runtime.Form("frmAbout"); }
  // The splash gives way by its timer, as it does with no input.
  void PastSplash() {
    program.Start();
    // A fatal assertion leaves just this helper, not the test that called it: if the tick is not
    // delivered the failure is recorded and the test runs on with the splash still up.
    ASSERT_TRUE(splash().Tick(SplashControl::Timer1));
  }

  // The order of these members matters: both fakes take the log's address and the program is built
  // from both fakes, so the log comes first and the program after them. Destruction runs the other
  // way round, which lets the program go while its fakes still exist.
  fakes::CallLog log;
  fakes::FakeRuntime runtime{&log};
  fakes::FakeWindows windows{&log};
  app::modStartup program{runtime, windows};
  // Starts at 0 so that a later -1 also proves that the hook ran for Form1.
  int firstResizeAtMainLoad = 0;
};

TEST_F(StartupTest, StartShowsOnlyTheSplash) {
  EXPECT_FALSE(splash().IsLoaded());
  program.Start();
  EXPECT_EQ(program.FirstResize, -1);
  EXPECT_EQ(program.TaskStyleMask, 0x10000000);
  EXPECT_TRUE(splash().IsVisible());
  EXPECT_EQ(splash().Text(SplashControl::LblVersion), "Version: 2.2.6");
  EXPECT_TRUE(splash().TimerEnabled(SplashControl::Timer1));
  EXPECT_FALSE(main().IsLoaded());
  EXPECT_FALSE(about().IsLoaded());
}

// Runs all nine ordered pairs of the three triggers, a trigger followed by itself included. Each
// pair gets its own log, fakes and program, because the counts of 1 below would add up over the
// pairs if they shared the fixture's.
TEST_F(StartupTest, EachTriggerClosesTheSplashOnceAfterTheMainWindowLoads) {
  const struct {
    const char* what;
    // Answers whether the event was delivered. The key's lambda answers true by itself, so for
    // that trigger the proof is the load count and the log, not the assertion on the result.
    std::function<bool(FakeForm&)> fire;
  } triggers[] = {
      {"character key", [](FakeForm& s) { s.KeyPress('a'); return true; }},
      {"click on the frame", [](FakeForm& s) { return s.ClickControl(SplashControl::Frame1); }},
      {"timer tick", [](FakeForm& s) { return s.Tick(SplashControl::Timer1); }},
  };
  for (const auto& first : triggers) {
    for (const auto& second : triggers) {
      SCOPED_TRACE(std::string(first.what) + " then " + second.what);
      fakes::CallLog caseLog;
      fakes::FakeRuntime r(&caseLog);
      fakes::FakeWindows w(&caseLog);
      int16_t firstResizeAtLoad = 0;
      app::modStartup p(r, w);
      // Set after p is built, since it captures p by reference, and before Start, so that it is in
      // place for the first window made.
      r.onWindowCreated = [&](FakeForm& f) {
        if (f.Name() == "Form1") firstResizeAtLoad = p.FirstResize;
      };
      p.Start();
      ASSERT_TRUE(first.fire(r.Form("frmSplash")));
      // The first trigger has already unloaded the splash, so this one may find nothing to act on.
      // Its result is left unchecked; what counts is that the numbers below stay at 1.
      second.fire(r.Form("frmSplash"));
      FakeForm& m = r.Form("Form1");
      EXPECT_EQ(m.LoadCount(), 1);
      EXPECT_EQ(caseLog.Count("Form1.Show"), 1);
      EXPECT_EQ(caseLog.Count("frmSplash.Form_Unload"), 1);
      // Showing the main window before the splash unloads means there is no moment without a
      // window on the screen.
      EXPECT_TRUE(caseLog.InOrder({"Form1.Form_Load", "Form1.Show", "frmSplash.Form_Unload"}))
          << caseLog.Dump();
      EXPECT_FALSE(r.Form("frmSplash").IsLoaded());
      EXPECT_TRUE(m.IsVisible()) << "the first resize does not hide it";
      EXPECT_EQ(firstResizeAtLoad, -1) << "FirstResize still True when the main window shows";
      EXPECT_EQ(p.FirstResize, 0);
    }
  }
}

// These controls lie inside Frame1, whose click does close the splash (see SplashLayout for the
// parents). A click on a child must not count as a click on the frame.
TEST_F(StartupTest, LogoAndLabelsDoNotCloseTheSplash) {
  program.Start();
  for (SplashControl control : {SplashControl::ImgLogo, SplashControl::LblVersion,
                                SplashControl::LblNotice, SplashControl::LblCompany}) {
    splash().ClickControl(control);
  }
  EXPECT_FALSE(main().IsLoaded());
  EXPECT_TRUE(splash().IsVisible());
}

// A message box of the main window's load runs an event loop in which the
// splash's tick, a key or a click can arrive; none shows the window again.
TEST_F(StartupTest, TriggersInsideAMessageBoxOfTheLoadDoNothing) {
  windows.process32FirstFails = true;  // the load's rebuild shows a message per row
  bool splashStillUp = false;
  // Runs while the box is open, that is, inside the main window's load, so the three events
  // re-enter the program halfway through the first trigger's work. The flag is read before they
  // are fired, and with several boxes the last one decides its value.
  runtime.whileAnyMsgBoxOpen = [&](const fakes::MsgBoxRecord&) {
    splashStillUp = splash().IsLoaded();
    splash().Tick(SplashControl::Timer1);
    splash().KeyPress(' ');
    splash().ClickControl(SplashControl::Frame1);
  };
  program.Start();
  ASSERT_TRUE(splash().ClickControl(SplashControl::Frame1));
  // Without a box the hook would never have run, and the counts of 1 below would prove nothing
  // about re-entry.
  EXPECT_FALSE(runtime.MsgBoxes().empty());
  EXPECT_TRUE(splashStillUp) << "the splash stays while the main window loads";
  EXPECT_EQ(main().LoadCount(), 1);
  EXPECT_EQ(log.Count("Form1.Show"), 1);
  EXPECT_EQ(log.Count("frmSplash.Form_Unload"), 1);
  EXPECT_FALSE(splash().IsLoaded());
}

TEST_F(StartupTest, FirstResizeIsTrueAtTheMainWindowsLoad) {
  PastSplash();
  EXPECT_EQ(firstResizeAtMainLoad, -1);
  EXPECT_EQ(program.FirstResize, 0);
  EXPECT_EQ(main().Text(Form1Control::TxtFullPath), "notepad.exe") << "row 0 selected at load";
}

// ---------------------------------------------------------------- About

TEST_F(StartupTest, AboutBoxTexts) {
  PastSplash();
  main().ClickMenu(Form1Menu::MnuAbout);
  EXPECT_TRUE(about().IsVisible());
  EXPECT_FALSE(main().IsVisible());
  EXPECT_EQ(about().Caption(), "About Vantorix");
  EXPECT_EQ(about().Text(AboutControl::LblTitle), "Vantorix");
  EXPECT_EQ(about().Text(AboutControl::LblVersion), "Version 2.2.6");
}

TEST_F(StartupTest, OkShowsTheMainWindowThenUnloadsTheBox) {
  PastSplash();
  main().ClickMenu(Form1Menu::MnuAbout);
  // Passing the splash has already logged a Form1.Show. Left in the log, it would satisfy the
  // order check below even if OK never showed the main window.
  log.Clear();
  ASSERT_TRUE(about().ClickControl(AboutControl::CmdOK));
  EXPECT_TRUE(main().IsVisible());
  EXPECT_FALSE(about().IsLoaded());
  EXPECT_TRUE(log.InOrder({"Form1.Show", "frmAbout.Form_Unload"})) << log.Dump();
}

// The counterpart of OK: here the tray icon is in place, so the main window can stay hidden and
// still be reached.
TEST_F(StartupTest, CloseButtonLeavesTheMainWindowHidden) {
  PastSplash();
  main().ClickMenu(Form1Menu::MnuAbout);
  ASSERT_TRUE(about().Close());
  EXPECT_FALSE(about().IsLoaded());
  EXPECT_FALSE(main().IsVisible());
  EXPECT_EQ(log.Count("Form1.Form_Unload"), 0) << "closing the box is no exit";
}

// Without the icon in the tray (the shell refused it) a hidden main window
// has no way back: every way of closing the About box brings it back.
TEST_F(StartupTest, WithoutTheTrayIconClosingTheAboutBoxBringsTheMainWindowBack) {
  // Set before the program starts, so that no attempt to add the icon succeeds, not even one made
  // while the main window loads.
  windows.trayUnavailable = true;
  PastSplash();
  main().ClickMenu(Form1Menu::MnuAbout);
  ASSERT_TRUE(about().IsVisible());
  EXPECT_FALSE(main().IsVisible());
  ASSERT_TRUE(about().Close());
  EXPECT_FALSE(about().IsLoaded());
  EXPECT_TRUE(main().IsVisible());
  EXPECT_EQ(log.Count("Form1.Form_Unload"), 0) << "closing the box is no exit";
}

TEST_F(StartupTest, AboutWhileOpenBringsItToTheFrontWithoutLoading) {
  PastSplash();
  main().ClickMenu(Form1Menu::MnuAbout);
  // A marker: loading the box again or refilling its texts would put "Vantorix" back.
  about().SetText(AboutControl::LblTitle, "marked");
  main().Show();  // back from the tray beside the open box
  main().ClickMenu(Form1Menu::MnuAbout);
  EXPECT_EQ(about().LoadCount(), 1);
  EXPECT_EQ(about().FrontCount(), 1);
  EXPECT_EQ(about().Text(AboutControl::LblTitle), "marked") << "texts are not set again";
  EXPECT_FALSE(main().IsVisible());
}

TEST_F(StartupTest, SystemInfoKeepsTheBoxOpen) {
  PastSplash();
  main().ClickMenu(Form1Menu::MnuAbout);
  ASSERT_TRUE(about().ClickControl(AboutControl::CmdSysInfo));
  EXPECT_EQ(runtime.MsgBoxTexts(),
            std::vector<std::string>{"System Information Is Unavailable At This Time"});
  EXPECT_TRUE(about().IsVisible());
  EXPECT_FALSE(main().IsVisible());

  // The value is added while the box is still open, after a click that found nothing. The second
  // click must therefore look again instead of keeping the first failure.
  windows.SetString(platform::kHkeyLocalMachine, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO",
                    "PATH", "C:\\Program Files\\MSInfo\\msinfo32.exe");
  about().ClickControl(AboutControl::CmdSysInfo);
  ASSERT_EQ(runtime.ShellCalls().size(), 1u);
  EXPECT_EQ(runtime.ShellCalls()[0].path, "C:\\Program Files\\MSInfo\\msinfo32.exe");
  EXPECT_TRUE(about().IsVisible());
}

TEST_F(StartupTest, ExitUnloadsTheOpenAboutBox) {
  PastSplash();
  main().ClickMenu(Form1Menu::MnuAbout);
  // About has hidden the main window; showing it again gives the state under test, both windows
  // open at exit.
  main().Show();
  EXPECT_TRUE(fakes::EndsProgram([&] { main().ClickMenu(Form1Menu::MnuExit); }));
  EXPECT_TRUE(log.InOrder({"Shell_NotifyIconA(2,", "Form1.Form_Unload", "frmAbout.Form_Unload",
                           "End"}))
      << log.Dump();
  // The splash was loaded and unloaded before the exit, so a second unload here would mean that
  // the exit sequence also unloads forms that are no longer loaded.
  EXPECT_EQ(log.Count("frmSplash.Form_Unload"), 1) << "only the splash's own close unloaded it";
  EXPECT_EQ(runtime.EndCalls(), 1);
}

// A window that cannot be made (the system out of resources): with no
// splash the main window comes at once; with no main window the program
// says that it cannot start and why, and ends through its exit sequence
// with exit code 1. Nobody is left with a splash that nothing closes, with
// no window at all, or with a failed start that reports success.
TEST(StartupFailures, AWindowThatCannotBeMadeStrandsNobody) {
  // The call numbers of the windows' making in a clean start.
  std::vector<int64_t> makes;
  {
    fakes::FakeRuntime r;
    fakes::FakeWindows w;
    fakes::FaultPlan plan;
    // Just the runtime is wrapped; the fake desktop is passed bare, so its calls are not numbered.
    // The failing runs below are wired the same way, or the numbers found here would point at
    // other calls.
    fakes::FaultyRuntime faulty(r, plan);
    app::modStartup p(faulty, w);
    p.Start();
    r.Form("frmSplash").Tick(SplashControl::Timer1);
    // Calls are numbered from 1 while the names are indexed from 0, so the name at index 0 is call
    // 1.
    for (size_t i = 0; i < plan.Names().size(); ++i)
      if (plan.Names()[i] == "CreateWindowExA") makes.push_back(static_cast<int64_t>(i) + 1);
  }
  ASSERT_EQ(makes.size(), 2u) << "the splash's window, then the main window's";

  for (int which = 0; which < 2; ++which) {
    SCOPED_TRACE(which == 0 ? "no splash window" : "no main window");
    fakes::CallLog log;
    fakes::FakeRuntime r(&log);
    fakes::FakeWindows w(&log);
    // Until the chosen call the run repeats the clean start step by step, which is why a number
    // taken there hits the same window here.
    fakes::FaultPlan plan(makes[which]);
    fakes::FaultyRuntime faulty(r, plan);
    app::modStartup p(faulty, w);
    bool ended = fakes::EndsProgram([&] { p.Start(); });
    // The splash's window fails inside Start, the main window's inside this tick. In the first
    // case Start goes on to the main window by itself, and the tick then reaches a splash that is
    // not loaded and must change nothing.
    if (!ended) ended = fakes::EndsProgram([&] { r.Form("frmSplash").Tick(SplashControl::Timer1); });
    EXPECT_EQ(plan.Failed(), "CreateWindowExA");
    EXPECT_FALSE(r.Form("frmSplash").IsLoaded()) << log.Dump();
    const std::vector<std::string> boxes = r.MsgBoxTexts();
    if (which == 0) {
      EXPECT_FALSE(ended);
      EXPECT_TRUE(r.Form("Form1").IsVisible());
      // The streamed text is evaluated when the check fails, so front() is not called on an empty
      // list.
      EXPECT_TRUE(boxes.empty()) << boxes.front();
      EXPECT_EQ(r.ExitCode(), 0);
    } else {
      EXPECT_TRUE(ended);
      EXPECT_EQ(r.EndCalls(), 1);
      ASSERT_EQ(boxes.size(), 1u);
      // The reason is the run time's own words for what failed.
      EXPECT_EQ(boxes[0].rfind("Vantorix cannot start: ", 0), 0u) << boxes[0];
      EXPECT_GT(boxes[0].size(), std::string("Vantorix cannot start: ").size()) << boxes[0];
      EXPECT_EQ(r.ExitCode(), 1);
    }
    EXPECT_TRUE(faulty.Escapes().empty()) << faulty.Escapes().front();
  }
}

// ---------------------------------------------------------------- declarations

TEST(SplashLayout, WindowAndControls) {
  const platform::FormDecl& decl = app::SplashDecl();
  EXPECT_FALSE(decl.titleBar);
  EXPECT_FALSE(decl.controlBox);
  EXPECT_EQ(decl.border, platform::BorderStyle::FixedDialog);
  EXPECT_EQ(decl.clientWidth, 7380);
  EXPECT_EQ(decl.clientHeight, 4245);
  EXPECT_TRUE(decl.centred);
  EXPECT_FALSE(decl.showInTaskbar);
  EXPECT_TRUE(decl.keyPreview);
  struct Row {
    SplashControl id;
    platform::ControlKind kind;
    int left, top, width, height;
    int parent;
    uint32_t flags;
    const char* font;
    float points;
    bool bold;
  };
  using K = platform::ControlKind;
  constexpr int kInFrame1 = platform::Id(SplashControl::Frame1);
  const Row rows[] = {
      {SplashControl::Frame1, K::Frame, 120, 120, 7200, 4050, -1, 0, nullptr, 0, false},
      {SplashControl::Timer1, K::Timer, 0, 0, 0, 0, -1, platform::kEnabled, nullptr, 0, false},
      {SplashControl::ImgLogo, K::Image, 120, 120, 6735, 2865, kInFrame1, platform::kStretch,
       nullptr, 0, false},
      {SplashControl::LblVersion, K::Label, 4395, 3060, 2490, 285, kInFrame1,
       platform::kAlignRight | platform::kAutoSize, "Arial", 12.0f, true},
      {SplashControl::LblNotice, K::Label, 4560, 3420, 2415, 255, kInFrame1, 0, "Arial", 8.25f,
       false},
      {SplashControl::LblCompany, K::Label, 4560, 3630, 2415, 255, kInFrame1, 0, "Arial", 8.25f,
       false},
  };
  // Rows and declarations are compared by position, so the order of the controls is part of what
  // is tested. The fatal size check keeps the loop and the fixed indexes after it within the list.
  ASSERT_EQ(decl.controls.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    const platform::ControlDecl& c = decl.controls[i];
    const Row& r = rows[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.id, platform::Id(r.id));
    EXPECT_EQ(c.kind, r.kind);
    EXPECT_EQ(c.left, r.left);
    EXPECT_EQ(c.top, r.top);
    EXPECT_EQ(c.width, r.width);
    EXPECT_EQ(c.height, r.height);
    EXPECT_EQ(c.parent, r.parent);
    EXPECT_EQ(c.flags, r.flags);
    EXPECT_EQ(c.tabIndex, -1);
    // A null font in a row means that the name is not compared; size and weight are compared for
    // all rows.
    if (r.font) {
      ASSERT_NE(c.font.name, nullptr);
      EXPECT_STREQ(c.font.name, r.font);
    }
    EXPECT_FLOAT_EQ(c.font.points, r.points);
    EXPECT_EQ(c.font.bold, r.bold);
  }
  // Positions follow the rows above: 1 is Timer1, 2 is ImgLogo, 4 and 5 are LblNotice and
  // LblCompany. A control inserted earlier in the list shifts them.
  EXPECT_EQ(decl.controls[1].interval, 3000);
  EXPECT_NE(decl.controls[2].resource, 0);
  EXPECT_STRNE(decl.controls[4].caption, "");
  EXPECT_STRNE(decl.controls[5].caption, "");
}

TEST(AboutLayout, WindowAndControls) {
  const platform::FormDecl& decl = app::AboutDecl();
  EXPECT_TRUE(decl.titleBar);
  EXPECT_TRUE(decl.controlBox);
  EXPECT_FALSE(decl.minButton);
  EXPECT_FALSE(decl.maxButton);
  EXPECT_EQ(decl.border, platform::BorderStyle::FixedDialog);
  EXPECT_EQ(decl.clientWidth, 5730);
  EXPECT_EQ(decl.clientHeight, 3555);
  // Not centred, so the left and top that follow do place this window, unlike the splash.
  EXPECT_FALSE(decl.centred);
  EXPECT_EQ(decl.left, 3105);
  EXPECT_EQ(decl.top, 2970);
  EXPECT_FALSE(decl.showInTaskbar);
  struct Row {
    AboutControl id;
    platform::ControlKind kind;
    const char* caption;
    int left, top, width, height;
    int tabIndex;
    uint32_t flags;
    uint32_t color;
    int lineWidth;
  };
  using K = platform::ControlKind;
  const Row rows[] = {
      {AboutControl::PicIcon, K::PictureBox, nullptr, 240, 240, 540, 540, 1, platform::kAutoSize, 0, 1},
      {AboutControl::LblTitle, K::Label, nullptr, 1080, 240, 3885, 480, -1, 0, 0, 1},
      {AboutControl::LblVersion, K::Label, nullptr, 1050, 780, 3885, 225, -1, 0, 0, 1},
      {AboutControl::Line1Index1, K::Line, nullptr, 90, 2445, 5654, 2445, -1, 0, 0x808080, 1},
      {AboutControl::Line1Index0, K::Line, nullptr, 105, 2460, 5654, 2460, -1, 0, 0xFFFFFF, 2},
      {AboutControl::CmdOK, K::CommandButton, "OK", 4245, 2625, 1260, 345, 0,
       platform::kDefault | platform::kCancel, 0, 1},
      {AboutControl::CmdSysInfo, K::CommandButton, "&System Info...", 4260, 3075, 1245, 345, 2, 0, 0, 1},
  };
  ASSERT_EQ(decl.controls.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    const platform::ControlDecl& c = decl.controls[i];
    const Row& r = rows[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.id, platform::Id(r.id));
    EXPECT_EQ(c.kind, r.kind);
    // A null caption in a row means not compared here. The title and version texts are checked on
    // the loaded form in AboutBoxTexts.
    if (r.caption) {
      ASSERT_NE(c.caption, nullptr);
      EXPECT_STREQ(c.caption, r.caption);
    }
    EXPECT_EQ(c.left, r.left);
    EXPECT_EQ(c.top, r.top);
    EXPECT_EQ(c.width, r.width);
    EXPECT_EQ(c.height, r.height);
    EXPECT_EQ(c.tabIndex, r.tabIndex);
    EXPECT_EQ(c.flags, r.flags);
    // Colour and line width are compared for the two lines alone; the 0 and 1 in the other rows
    // just fill the fields.
    if (c.kind == K::Line) {
      EXPECT_EQ(c.color, r.color);
      EXPECT_EQ(c.lineWidth, r.lineWidth);
    }
  }
  EXPECT_NE(decl.controls[0].resource, 0) << "the program's icon";
}

}  // namespace
