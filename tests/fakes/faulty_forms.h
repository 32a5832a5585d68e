// A decorator of the forms run time for the failure sweeps. It fails the
// call that the plan names as the real run time fails it: a message box
// that cannot be shown answers 0, a program that cannot be started and a
// file that cannot be tested raise the run time's error, a form whose
// window cannot be made raises it from Show, a list box out of memory
// refuses an item. It also stands where the real run time's message
// dispatch stands: an exception that leaves an event the run time
// delivered is caught there and recorded, as the real guard would catch it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms.h"
#include "tests/fakes/fault_plan.h"

namespace fakes {

// What the run time's dispatch saw: how deep in delivered events it is
// now, and every exception that escaped one.
struct Dispatch {
  int depth = 0;
  std::vector<std::string> escapes;
};

class FaultyRuntime : public platform::Runtime {
 public:
  FaultyRuntime(platform::Runtime& inner, FaultPlan& plan) : inner_(inner), plan_(plan) {}

  std::unique_ptr<platform::Form> CreateForm(const platform::FormDecl& decl,
                                             platform::FormEvents& events) override;
  int32_t MsgBox(const std::string& text, int32_t style) override;
  void Beep() override;
  [[noreturn]] void End() override;
  void SetExitCode(int32_t code) override { inner_.SetExitCode(code); }
  void Shell(const std::string& path, int32_t windowStyle) override;
  std::string Dir(const std::string& path) override;
  void Trace(const char* where, const char* what) noexcept override;
  const platform::AppInfo& App() const override { return inner_.App(); }
  float TwipsPerPixelX() const override { return inner_.TwipsPerPixelX(); }
  uint32_t TickCount() const override { return inner_.TickCount(); }
  void ShowWaitCursor(bool on) override { inner_.ShowWaitCursor(on); }
  int Run() override { return inner_.Run(); }

  // Runs the test's `fire` (a fake's helper that raises an event) as the
  // message loop would deliver it, even while the program is inside one of
  // its calls (a message that Windows sends then): what escapes the event
  // is caught and recorded as the dispatch would.
  void FromLoop(const std::function<void()>& fire);
  // Runs the program's own `code` as an event of the loop: the start
  // procedure, which the run time calls before its loop begins.
  void AsEvent(const std::function<void()>& code);

  const std::vector<std::string>& Escapes() const { return dispatch_.escapes; }
  // Every message box the program asked for, shown or not.
  const std::vector<std::string>& MsgBoxAttempts() const { return msgBoxAttempts_; }

 private:
  platform::Runtime& inner_;
  FaultPlan& plan_;
  Dispatch dispatch_;
  std::vector<std::string> msgBoxAttempts_;
};

}  // namespace fakes
