// Terminate Task when the main window is repainted while its question is
// open: the repaint rebuilds the list (the selection goes, and another task
// may take the row that was selected), and Yes must still end the task the
// user was asked about, and only that one.
#include <windows.h>

#include <string>

#include "tests/e2e/driver/expected.h"
#include "tests/e2e/driver/framework.h"
#include "tests/e2e/driver/target_client.h"
#include "tests/e2e/driver/vantorix_app.h"
#include "tests/e2e/driver/win.h"

namespace e2e {
namespace {

E2E_SCENARIO(TerminateAfterRepaint, "commands.terminate_after_repaint") {
  Target bystander = Target::Launch();
  HWND bystanderWindow = bystander.Open("E2E Bystander");
  Require("bystander window", bystanderWindow != nullptr);
  Target asked = Target::Launch();
  Require("asked-about window", asked.Open("E2E Asked") != nullptr);
  Vantorix app = Vantorix::Launch();
  const int row = app.SelectRow("E2E Asked");
  Require("the task's row selected", row >= 0 && ListCurSel(app.List()) == row, Join(app.Titles()));
  Require("Del typed", app.Keys("Delete"));
  auto q = WaitMessageBox(app.Pid(), 5000);
  Require("Del asks a question", q.has_value());

  // The other task comes to the top, then the main window is repainted
  // while the question is open.
  SetWindowPos(bystanderWindow, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  InvalidateRect(app.Main(), nullptr, TRUE);
  Check("the repaint rebuilt the list while the question was open: no row selected",
        WaitFor([&] { return ListCurSel(app.List()) == -1; }, 3000));
  Check("the rebuild put another task at the row that was selected",
        WaitFor([&] { return ListTexts(app.List()).size() > static_cast<size_t>(row) &&
                             ListTexts(app.List())[row] != "E2E Asked"; }, 3000),
        Join(app.Titles()));
  Require("the question is still open", IsWindow(q->hwnd) != FALSE);
  Require("Yes answered", AnswerMessageBox(q->hwnd, IDYES, 3000));

  Check("the task asked about ends", asked.Proc().WaitEnd(5000));
  auto done = WaitMessageBox(app.Pid(), 5000);
  Require("a result message appears", done.has_value());
  CheckEq("the result message", done->text, std::string(expected::kRemoved));
  Require("OK answered", AnswerMessageBox(done->hwnd, IDOK, 3000));
  Check("the other task still runs", bystander.Proc().Running());
  Check("the rebuilt list shows the other task and not the one ended",
        WaitFor([&] { return app.RowOf("E2E Asked") == -1 && app.RowOf("E2E Bystander") >= 0; }, 3000),
        Join(app.Titles()));
  app.ExitByMenu(5000);
}

}  // namespace
}  // namespace e2e
