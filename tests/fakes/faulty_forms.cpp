#include "tests/fakes/faulty_forms.h"

#include <exception>
#include <utility>

#include "tests/fakes/alloc_faults.h"
#include "tests/fakes/fake_forms.h"

namespace fakes {
namespace {

// One event as the run time delivers it. Delivered from the message loop
// (depth 0 here, or inside a message box's loop), what escapes it is
// caught and recorded, as the real dispatch's guard catches it. Raised from
// inside the program's own call (Show loading a form, a list's index being
// set), it reaches that caller, as it does on Windows.
class GuardedEvents : public platform::FormEvents {
 public:
  GuardedEvents(platform::FormEvents& inner, Dispatch& dispatch)
      : inner_(inner), dispatch_(dispatch) {}

  void Form_Load() override { Deliver([&] { inner_.Form_Load(); }); }
  void Form_Paint() override { Deliver([&] { inner_.Form_Paint(); }); }
  void Form_GotFocus() override { Deliver([&] { inner_.Form_GotFocus(); }); }
  void Form_Resize() override { Deliver([&] { inner_.Form_Resize(); }); }
  void Form_Unload() override { Deliver([&] { inner_.Form_Unload(); }); }
  void Form_MouseMove(int button, int shift, float x, float y) override {
    Deliver([&] { inner_.Form_MouseMove(button, shift, x, y); });
  }
  void Form_TrayMouseMove(int icon, float x) override {
    Deliver([&] { inner_.Form_TrayMouseMove(icon, x); });
  }
  void Form_KeyPress(int& keyAscii) override { Deliver([&] { inner_.Form_KeyPress(keyAscii); }); }
  void Control_Click(int control) override { Deliver([&] { inner_.Control_Click(control); }); }
  void Control_DblClick(int control) override {
    Deliver([&] { inner_.Control_DblClick(control); });
  }
  void Control_KeyPress(int control, int& keyAscii) override {
    Deliver([&] { inner_.Control_KeyPress(control, keyAscii); });
  }
  void Control_MouseUp(int control, int button, int shift, float x, float y) override {
    Deliver([&] { inner_.Control_MouseUp(control, button, shift, x, y); });
  }
  void Timer_Tick(int control) override { Deliver([&] { inner_.Timer_Tick(control); }); }
  void Menu_Click(int menu) override { Deliver([&] { inner_.Menu_Click(menu); }); }
  void TaskbarCreated() override { Deliver([&] { inner_.TaskbarCreated(); }); }

  template <typename Event>
  static void Deliver(Dispatch& dispatch, const Event& event) {
    alloc::ProgramScope program;
    const bool fromLoop = dispatch.depth == 0;
    ++dispatch.depth;
    struct Leave {
      int& depth;
      ~Leave() { --depth; }
    } leave{dispatch.depth};
    if (!fromLoop) {
      event();
      return;
    }
    try {
      event();
    } catch (const ProgramEnded&) {
      throw;
    } catch (const std::exception& e) {
      alloc::FakeScope fake;
      dispatch.escapes.emplace_back(e.what());
    } catch (...) {
      alloc::FakeScope fake;
      dispatch.escapes.emplace_back("an exception of no standard type");
    }
  }

 private:
  template <typename Event>
  void Deliver(const Event& event) {
    Deliver(dispatch_, event);
  }

  platform::FormEvents& inner_;
  Dispatch& dispatch_;
};

// Runs a call of the wrapped run time: its allocations are not the program's.
template <typename Call>
decltype(auto) Forward(Call call) {
  alloc::FakeScope fake;
  return call();
}

// A message box or a pop-up menu runs a loop of its own: events delivered
// there come from a loop again.
class NestedLoop {
 public:
  explicit NestedLoop(Dispatch& dispatch) : dispatch_(dispatch), saved_(dispatch.depth) {
    dispatch_.depth = 0;
  }
  ~NestedLoop() { dispatch_.depth = saved_; }
  NestedLoop(const NestedLoop&) = delete;
  NestedLoop& operator=(const NestedLoop&) = delete;

 private:
  Dispatch& dispatch_;
  int saved_;
};

class FaultyListBox : public platform::ListBox {
 public:
  FaultyListBox(platform::ListBox& inner, FaultPlan& plan) : inner_(inner), plan_(plan) {}

  int32_t AddItem(const std::string& text) override {
    if (plan_.Fail("LB_ADDSTRING")) return -1;  // LB_ERRSPACE
    return Forward([&] { return inner_.AddItem(text); });
  }
  void RemoveItem(int32_t index) override { Forward([&] { inner_.RemoveItem(index); }); }
  void Clear() override { Forward([&] { inner_.Clear(); }); }
  int32_t ListCount() const override { return Forward([&] { return inner_.ListCount(); }); }
  int32_t ListIndex() const override { return Forward([&] { return inner_.ListIndex(); }); }
  void SetListIndex(int32_t index) override { Forward([&] { inner_.SetListIndex(index); }); }
  int32_t ItemData(int32_t index) const override {
    return Forward([&] { return inner_.ItemData(index); });
  }
  bool SetItemData(int32_t index, int32_t value) override {
    if (plan_.Fail("LB_SETITEMDATA")) return false;
    return Forward([&] { return inner_.SetItemData(index, value); });
  }
  std::string List(int32_t index) const override {
    return Forward([&] { return inner_.List(index); });
  }
  void SetRedraw(bool on) override { Forward([&] { inner_.SetRedraw(on); }); }

 private:
  platform::ListBox& inner_;
  FaultPlan& plan_;
};

class FaultyForm : public platform::Form {
 public:
  FaultyForm(std::unique_ptr<GuardedEvents> events, std::unique_ptr<platform::Form> inner,
             FaultPlan& plan)
      : events_(std::move(events)), inner_(std::move(inner)), plan_(plan) {}

  void Show() override {
    // Loading makes the window and its controls first.
    if (!Forward([&] { return inner_->IsLoaded(); }) && plan_.Fail("CreateWindowExA")) {
      alloc::FakeScope fake;
      throw platform::RuntimeError("cannot create the window");
    }
    Forward([&] { inner_->Show(); });
  }
  void Hide() override { Forward([&] { inner_->Hide(); }); }
  void Unload() override { Forward([&] { inner_->Unload(); }); }
  bool IsLoaded() const override { return Forward([&] { return inner_->IsLoaded(); }); }
  bool IsVisible() const override { return Forward([&] { return inner_->IsVisible(); }); }
  int32_t hWnd() const override { return Forward([&] { return inner_->hWnd(); }); }
  int32_t IconHandle() const override { return Forward([&] { return inner_->IconHandle(); }); }
  void SetCaption(const std::string& caption) override {
    Forward([&] { inner_->SetCaption(caption); });
  }
  platform::ListBox& List(int control) override {
    return Forward([&]() -> platform::ListBox& {
      auto& list = lists_[control];
      if (!list) list = std::make_unique<FaultyListBox>(inner_->List(control), plan_);
      return *list;
    });
  }
  std::string Text(int control) const override {
    return Forward([&] { return inner_->Text(control); });
  }
  void SetText(int control, const std::string& text) override {
    Forward([&] { inner_->SetText(control, text); });
  }
  void SetTimerEnabled(int control, bool enabled) override {
    Forward([&] { inner_->SetTimerEnabled(control, enabled); });
  }
  float TwipsPerPixelX() const override { return Forward([&] { return inner_->TwipsPerPixelX(); }); }
  void PopupMenu(int menu, float x, float y, int flags) override {
    Forward([&] { inner_->PopupMenu(menu, x, y, flags); });
  }
  int ControlLeft(int control) const override {
    return Forward([&] { return inner_->ControlLeft(control); });
  }
  int ControlTop(int control) const override {
    return Forward([&] { return inner_->ControlTop(control); });
  }

 private:
  std::unique_ptr<GuardedEvents> events_;  // outlives the inner form, which calls it
  std::unique_ptr<platform::Form> inner_;
  FaultPlan& plan_;
  std::map<int, std::unique_ptr<FaultyListBox>> lists_;
};

}  // namespace

std::unique_ptr<platform::Form> FaultyRuntime::CreateForm(const platform::FormDecl& decl,
                                                          platform::FormEvents& events) {
  alloc::FakeScope fake;
  auto guarded = std::make_unique<GuardedEvents>(events, dispatch_);
  auto inner = inner_.CreateForm(decl, *guarded);
  return std::make_unique<FaultyForm>(std::move(guarded), std::move(inner), plan_);
}

int32_t FaultyRuntime::MsgBox(const std::string& text, int32_t style) {
  Forward([&] { msgBoxAttempts_.push_back(text); });
  if (plan_.Fail("MessageBoxA")) return 0;
  NestedLoop loop(dispatch_);
  return Forward([&] { return inner_.MsgBox(text, style); });
}

void FaultyRuntime::FromLoop(const std::function<void()>& fire) {
  NestedLoop loop(dispatch_);
  alloc::FakeScope fake;
  fire();
}

void FaultyRuntime::AsEvent(const std::function<void()>& code) {
  NestedLoop loop(dispatch_);
  GuardedEvents::Deliver(dispatch_, code);
}

void FaultyRuntime::Beep() { Forward([&] { inner_.Beep(); }); }

void FaultyRuntime::Trace(const char* where, const char* what) noexcept {
  Forward([&] { inner_.Trace(where, what); });
}

void FaultyRuntime::End() {
  {
    alloc::FakeScope fake;
    inner_.End();
  }
  std::terminate();  // End does not return
}

void FaultyRuntime::Shell(const std::string& path, int32_t windowStyle) {
  if (plan_.Fail("CreateProcessA")) {
    alloc::FakeScope fake;
    throw platform::RuntimeError("cannot start " + path);
  }
  Forward([&] { inner_.Shell(path, windowStyle); });
}

std::string FaultyRuntime::Dir(const std::string& path) {
  if (plan_.Fail("GetFileAttributesA")) {
    alloc::FakeScope fake;
    throw platform::RuntimeError("bad file name " + path);
  }
  return Forward([&] { return inner_.Dir(path); });
}

}  // namespace fakes
