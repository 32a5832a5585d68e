#include "tests/fakes/fake_forms.h"

#include <algorithm>

#include "app/app_info.h"

namespace fakes {

bool EndsProgram(const std::function<void()>& action) {
  try {
    action();
  } catch (const ProgramEnded&) {
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- FakeListBox

FakeListBox::FakeListBox(std::string name, CallLog* log, std::function<void()> onClick)
    : platform::MemoryListBox(std::move(onClick)), name_(std::move(name)), log_(log) {}

void FakeListBox::Log(const std::string& what) {
  if (log_) log_->Add(name_ + "." + what);
}

int32_t FakeListBox::AddItem(const std::string& text) {
  if (refuseAdds > 0) {
    --refuseAdds;
    return -1;
  }
  if (redraw()) ++addedWhileDrawing_;
  return platform::MemoryListBox::AddItem(text);
}

void FakeListBox::Clear() {
  Log("Clear");
  platform::MemoryListBox::Clear();
}

void FakeListBox::SetListIndex(int32_t index) {
  Log("SetListIndex(" + std::to_string(index) + ")");
  platform::MemoryListBox::SetListIndex(index);
}

void FakeListBox::SetRedraw(bool on) {
  Log(on ? "SetRedraw(1)" : "SetRedraw(0)");
  ++(on ? redrawOnCalls_ : redrawOffCalls_);
  platform::MemoryListBox::SetRedraw(on);
}

std::vector<std::string> FakeListBox::Texts() const {
  std::vector<std::string> out;
  for (int32_t i = 0; i < ListCount(); ++i) out.push_back(List(i));
  return out;
}

// ---------------------------------------------------------------- FakeForm

FakeForm::FakeForm(FakeRuntime& runtime, const platform::FormSpec& spec,
                   platform::FormEvents& events)
    : runtime_(&runtime), spec_(spec), events_(events), caption_(spec.caption ? spec.caption : "") {
  for (const auto& c : spec_.controls) {
    ControlState& state = controls_[c.id];
    state.spec = &c;
    if (c.kind == platform::ControlKind::ListBox) {
      const int id = c.id;
      state.list = std::make_unique<FakeListBox>(std::string(spec_.name) + "." + c.name,
                                                 runtime_->log_, [this, id] { events_.Control_Click(id); });
    }
  }
  ResetControls();
}

FakeForm::~FakeForm() {
  if (runtime_) runtime_->Forget(this);
}

void FakeForm::Log(const std::string& what) {
  if (runtime_) runtime_->Log().Add(std::string(spec_.name) + "." + what);
}

const platform::ControlSpec& FakeForm::SpecOf(int control) const { return *StateOf(control).spec; }

FakeForm::ControlState& FakeForm::StateOf(int control) {
  auto it = controls_.find(control);
  if (it == controls_.end())
    throw std::logic_error(std::string(spec_.name) + " has no control " + std::to_string(control));
  return it->second;
}

const FakeForm::ControlState& FakeForm::StateOf(int control) const {
  return const_cast<FakeForm*>(this)->StateOf(control);
}

void FakeForm::ResetControls() {
  for (auto& [id, state] : controls_) {
    state.text = state.spec->caption ? state.spec->caption : "";
    state.timerEnabled = (state.spec->flags & platform::kEnabled) != 0;
    if (state.list) {
      // Emptied quietly, as a window that is made again starts empty.
      state.list->platform::MemoryListBox::Clear();
      state.list->platform::MemoryListBox::SetRedraw(true);
    }
  }
  caption_ = spec_.caption ? spec_.caption : "";
  minimized_ = false;
}

FakeListBox& FakeForm::FakeList(int control) {
  ControlState& state = StateOf(control);
  if (!state.list) throw std::logic_error(std::string(spec_.name) + ": control is not a list box");
  return *state.list;
}

int32_t FakeForm::IconHandle() const { return loaded_ && spec_.icon ? 0x00050000 + spec_.icon : 0; }

std::string FakeForm::Text(int control) const {
  const ControlState& state = StateOf(control);
  if (state.list) return state.list->List(state.list->ListIndex());
  return state.text;
}

void FakeForm::SetText(int control, const std::string& text) {
  ControlState& state = StateOf(control);
  if (state.list) throw std::logic_error(std::string(spec_.name) + ": SetText on a list box");
  state.text = text;
}

void FakeForm::SetTimerEnabled(int control, bool enabled) {
  ControlState& state = StateOf(control);
  if (state.spec->kind != platform::ControlKind::Timer)
    throw std::logic_error(std::string(spec_.name) + ": not a timer");
  state.timerEnabled = enabled;
}

bool FakeForm::TimerEnabled(int control) const {
  const ControlState& state = StateOf(control);
  return loaded_ && state.spec->kind == platform::ControlKind::Timer && state.timerEnabled;
}

void FakeForm::Show() {
  if (!loaded_) {
    loaded_ = true;
    shownSinceLoad_ = false;
    ++loadCount_;
    hwnd_ = runtime_->NewHwnd();
    if (runtime_->onWindowCreated) runtime_->onWindowCreated(*this);
    Log("Form_Load");
    events_.Form_Load();
    // Form_Load may have unloaded the form or ended the program.
    if (!loaded_) return;
    Log("Show");
    SetVisible(true);
    if (!shownSinceLoad_) {
      shownSinceLoad_ = true;
      Log("Form_Resize");
      events_.Form_Resize();
    }
    return;
  }
  Log("Show");
  SetVisible(true);
  ++frontCount_;
  if (!shownSinceLoad_) {
    shownSinceLoad_ = true;
    Log("Form_Resize");
    events_.Form_Resize();
  }
}

void FakeForm::Hide() {
  Log("Hide");
  SetVisible(false);
}

void FakeForm::Unload() {
  if (!loaded_ || unloading_) return;
  unloading_ = true;
  struct Done {
    FakeForm& f;
    ~Done() {
      f.unloading_ = false;
      f.loaded_ = false;
      f.SetVisible(false);
      f.hwnd_ = 0;
      f.ResetControls();
    }
  } done{*this};
  Log("Form_Unload");
  events_.Form_Unload();
}

void FakeForm::SetVisible(bool visible) {
  const bool changed = visible_ != visible;
  visible_ = visible;
  if (changed && runtime_ && runtime_->onVisibilityChanged) runtime_->onVisibilityChanged(*this, visible);
}

void FakeForm::Vanish() {
  loaded_ = false;
  SetVisible(false);
  hwnd_ = 0;
  ResetControls();
}

void FakeForm::PopupMenu(int menu, float x, float y, int flags) {
  Log("PopupMenu(" + std::to_string(menu) + ")");
  popups_.push_back({menu, x, y, flags});
  if (popupChoice) {
    int chosen = popupChoice(popups_.back());
    if (chosen != 0) {
      Log("Menu_Click(" + std::to_string(chosen) + ")");
      events_.Menu_Click(chosen);
    }
  }
}

bool FakeForm::Fire(const std::string& what, const std::function<void()>& event) {
  if (!loaded_) return false;
  Log(what);
  event();
  return true;
}

bool FakeForm::Paint() {
  if (!visible_) return false;
  return Fire("Form_Paint", [this] { events_.Form_Paint(); });
}

bool FakeForm::Minimize() {
  if (!loaded_) return false;
  minimized_ = true;
  return Fire("Form_Resize", [this] { events_.Form_Resize(); });
}

bool FakeForm::Restore() {
  if (!loaded_) return false;
  minimized_ = false;
  return Fire("Form_Resize", [this] { events_.Form_Resize(); });
}

bool FakeForm::Close() {
  if (!loaded_) return false;
  Unload();
  return true;
}

bool FakeForm::MouseMove(float x, float y, int button, int shift) {
  return Fire("Form_MouseMove", [&] { events_.Form_MouseMove(button, shift, x, y); });
}

int FakeForm::KeyPress(int key) {
  if (spec_.keyPreview) Fire("Form_KeyPress(" + std::to_string(key) + ")", [&] { events_.Form_KeyPress(key); });
  return key;
}

bool FakeForm::ClickControl(int control) {
  StateOf(control);
  return Fire("Control_Click(" + std::to_string(control) + ")", [&] { events_.Control_Click(control); });
}

bool FakeForm::DblClickControl(int control) {
  StateOf(control);
  return Fire("Control_DblClick(" + std::to_string(control) + ")",
              [&] { events_.Control_DblClick(control); });
}

int FakeForm::ControlKeyPress(int control, int key) {
  StateOf(control);
  if (!loaded_) return key;
  key = KeyPress(key);
  if (key != 0)
    Fire("Control_KeyPress(" + std::to_string(control) + "," + std::to_string(key) + ")",
         [&] { events_.Control_KeyPress(control, key); });
  return key;
}

bool FakeForm::MouseUp(int control, int button, int shift, float x, float y) {
  StateOf(control);
  return Fire("Control_MouseUp(" + std::to_string(control) + "," + std::to_string(button) + ")",
              [&] { events_.Control_MouseUp(control, button, shift, x, y); });
}

bool FakeForm::Tick(int timer) {
  if (!TimerEnabled(timer)) return false;
  return Fire("Timer_Tick(" + std::to_string(timer) + ")", [&] { events_.Timer_Tick(timer); });
}

bool FakeForm::ClickMenu(int menu) {
  return Fire("Menu_Click(" + std::to_string(menu) + ")", [&] { events_.Menu_Click(menu); });
}

bool FakeForm::TaskbarCreated() {
  return Fire("TaskbarCreated", [this] { events_.TaskbarCreated(); });
}

bool FakeForm::GotFocus() {
  if (!visible_) return false;
  return Fire("Form_GotFocus", [this] { events_.Form_GotFocus(); });
}

// ---------------------------------------------------------------- FakeRuntime

FakeRuntime::FakeRuntime(CallLog* log)
    : log_(log ? log : &ownLog_),
      app_{VANTORIX_TITLE, VANTORIX_VERSION_MAJOR, VANTORIX_VERSION_MINOR, VANTORIX_VERSION_REVISION} {}

FakeRuntime::~FakeRuntime() {
  // Forms that outlive the run time must not call back into it.
  for (FakeForm* f : forms_) f->Detach();
}

std::unique_ptr<platform::Form> FakeRuntime::CreateForm(const platform::FormSpec& spec,
                                                        platform::FormEvents& events) {
  auto form = std::make_unique<FakeForm>(*this, spec, events);
  forms_.push_back(form.get());
  return form;
}

void FakeRuntime::Forget(FakeForm* form) { std::erase(forms_, form); }

int32_t FakeRuntime::NewHwnd() {
  int32_t h = nextHwnd_;
  nextHwnd_ += 0x10;
  return h;
}

FakeForm& FakeRuntime::Form(const std::string& name) {
  for (FakeForm* f : forms_) {
    if (f->Name() == name) return *f;
  }
  throw std::logic_error("no form " + name);
}

void FakeRuntime::QueueAnswer(int32_t answer, std::function<void()> whileOpen) {
  answers_.push_back({answer, std::move(whileOpen)});
}

int32_t FakeRuntime::MsgBox(const std::string& text, int32_t style) {
  log_->Add("MsgBox:" + text);
  msgBoxes_.push_back({text, style});
  const MsgBoxRecord record = msgBoxes_.back();
  const int buttons = style & 0xF;
  int32_t answer = (buttons == 3 || buttons == 4) ? platform::kIdNo : 1;
  if (answerer) answer = answerer(record);
  std::function<void()> whileOpen;
  if (!answers_.empty()) {
    answer = answers_.front().answer;
    whileOpen = std::move(answers_.front().whileOpen);
    answers_.pop_front();
  }
  struct Open {
    int& depth;
    explicit Open(int& d) : depth(d) { ++depth; }
    ~Open() { --depth; }
  } open(openMsgBoxes_);
  if (whileOpen) whileOpen();
  if (whileAnyMsgBoxOpen) whileAnyMsgBoxOpen(record);
  return answer;
}

std::vector<std::string> FakeRuntime::MsgBoxTexts() const {
  std::vector<std::string> out;
  for (const auto& m : msgBoxes_) out.push_back(m.text);
  return out;
}

void FakeRuntime::Beep() {
  log_->Add("Beep");
  ++beeps_;
}

void FakeRuntime::End() {
  log_->Add("End");
  ++endCalls_;
  for (FakeForm* f : forms_) f->Vanish();
  throw ProgramEnded();
}

// Windows reads a file name up to its first NUL, as the ANSI functions do.
void FakeRuntime::Shell(const std::string& path, int32_t windowStyle) {
  log_->Add("Shell:" + path);
  shellCalls_.push_back({path, windowStyle});
  const std::string name = path.c_str();
  if (name.empty() || shellFails_.count(name))
    throw platform::RuntimeError("File not found: " + name);
}

std::string FakeRuntime::Dir(const std::string& path) {
  log_->Add("Dir:" + path);
  dirCalls_.push_back(path);
  const std::string name = path.c_str();
  if (dirFails_.count(name)) throw platform::RuntimeError("Bad file name: " + name);
  if (name.empty() || !existingFiles_.count(name)) return "";
  auto slash = name.find_last_of("\\/:");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace fakes
