// The forms run time: the windowing facilities every window of Vantorix is
// built from. A form is declared as data (FormDecl: its properties, a table
// of controls and a table of menu entries, places and sizes in twips); the
// run time builds the real window from that table and turns what happens to
// it into calls of the form's FormEvents.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace platform {

// The program's boolean values, as its 16-bit flags hold them: True is -1.
inline constexpr int16_t kTrue = -1;
inline constexpr int16_t kFalse = 0;

// ---------------------------------------------------------------- declarations

enum class ControlKind {
  Label,
  TextBox,        // single-line edit box the user can type into
  ListBox,        // single selection, not sorted
  Frame,          // a border with no caption; Click on its own surface only
  Image,          // a bitmap resource, stretched to the control when kStretch
  PictureBox,     // an icon resource at its own size (kAutoSize)
  Line,           // left/top/width/height hold x1, y1, x2, y2
  CommandButton,
  Timer,          // no window; interval and enabled
};

enum ControlFlag : uint32_t {
  kDefault = 1u << 0,     // command button that answers Enter
  kCancel = 1u << 1,      // command button that answers Esc
  kAlignRight = 1u << 2,  // label text right-aligned
  kAutoSize = 1u << 3,    // label or picture box sizes itself to its content
  kStretch = 1u << 4,     // image stretches its picture to the control
  kEnabled = 1u << 5,     // timer enabled from the moment the form is loaded
};

struct Font {
  const char* name = nullptr;  // nullptr: the run time's default font
  float points = 0.0f;
  bool bold = false;
};

// Virtual-key codes used by menu shortcuts.
inline constexpr int kVkDelete = 0x2E;
inline constexpr int kVkF5 = 0x74;

struct Shortcut {
  bool ctrl = false;
  int key = 0;  // virtual-key code ('X', kVkF5, ...); 0 for none
};

// A form numbers its controls and its menu entries in two ranges of their
// own, so that no menu entry's number is ever a control's. A menu entry's
// number is its command: the run time gives it to the real menu and to the
// entry's shortcut key, and hands it back unchanged to Menu_Click, so one
// number goes from the menu table to the handler. Controls are numbered
// with scoped enumerations; Id gives the value of one, FromId the
// enumerator back from an event's number.
inline constexpr int kFirstControlId = 1;
inline constexpr int kLastControlId = 999;
inline constexpr int kFirstMenuId = 20000;
inline constexpr int kLastMenuId = 29999;
static_assert(kLastControlId < kFirstMenuId, "control and menu ranges overlap");

constexpr bool IsControlId(int id) { return id >= kFirstControlId && id <= kLastControlId; }
constexpr bool IsMenuId(int id) { return id >= kFirstMenuId && id <= kLastMenuId; }

template <typename E>
  requires std::is_enum_v<E>
constexpr int Id(E id) {
  return static_cast<int>(id);
}

template <typename E>
  requires std::is_enum_v<E>
constexpr E FromId(int id) {
  return static_cast<E>(id);
}

struct ControlDecl {
  int id = 0;  // the form's own number for the control (Id of its enumerator), IsControlId
  ControlKind kind = ControlKind::Label;
  const char* name = "";
  const char* caption = nullptr;  // caption or initial text; nullptr for none
  int left = 0, top = 0, width = 0, height = 0;  // twips; a line: x1, y1, x2, y2
  int parent = -1;    // id of the frame it lies in (places relative to it), -1: the form
  // id of the label that stands beside it and names it: a screen reader
  // announces the control by that label's caption. -1 for none.
  int label = -1;
  int tabIndex = -1;  // place in the Tab order, -1 when it takes no focus
  uint32_t flags = 0;
  Font font = {};
  int interval = 0;     // timer: milliseconds
  int resource = 0;     // image: bitmap resource; picture box: icon resource
  uint32_t color = 0;   // line: 0x00BBGGRR
  int lineWidth = 1;    // line: pixels
};

struct MenuDecl {
  int id = 0;     // the entry's command number, IsMenuId
  int level = 0;  // 0: menu bar, 1: in a menu, 2: in a submenu
  const char* name = "";
  const char* caption = "";  // '&' marks the access key, "-" a separator
  Shortcut shortcut = {};
};

enum class BorderStyle {
  FixedSingle,  // title bar with the window menu, no sizing frame
  FixedDialog,  // dialog frame, no sizing frame
};

struct FormDecl {
  const char* name = "";
  const char* caption = "";
  int clientWidth = 0, clientHeight = 0;  // twips
  bool centred = false;                   // centred on the screen at first showing
  int left = 0, top = 0;                  // else: client area's top-left on the screen, twips
  BorderStyle border = BorderStyle::FixedSingle;
  bool titleBar = true;    // false: no caption, no control box, no buttons
  bool controlBox = true;  // window menu and close button
  bool minButton = false;
  bool maxButton = false;
  bool showInTaskbar = true;
  bool keyPreview = false;  // Form_KeyPress sees every character first
  int icon = 0;             // icon resource of the window, 0 for none
  std::span<const ControlDecl> controls = {};
  std::span<const MenuDecl> menus = {};
};

// True when every control's number is in the control range and every menu
// entry's in the menu range: a form's layout checks itself with it at
// compile time.
constexpr bool IdsInRange(const FormDecl& form) {
  for (const ControlDecl& c : form.controls)
    if (!IsControlId(c.id)) return false;
  for (const MenuDecl& m : form.menus)
    if (!IsMenuId(m.id)) return false;
  return true;
}

// ---------------------------------------------------------------- events

// What a form's own code answers. The run time calls these on the
// user-interface thread; the defaults do nothing.
class FormEvents {
 public:
  virtual ~FormEvents() = default;
  virtual void Form_Load() {}
  virtual void Form_Paint() {}
  virtual void Form_GotFocus() {}  // only the form itself, never one of its controls
  virtual void Form_Resize() {}    // at the first showing and at every minimize or restore
  virtual void Form_Unload() {}
  // The pointer moved over the form's client area (x, y in twips).
  virtual void Form_MouseMove(int /*button*/, int /*shift*/, float /*x*/, float /*y*/) {}
  // The shell's notification for a tray icon of this form. The icon's
  // callback message is the mouse move, so it arrives as one: `icon` is the
  // icon's identifier and x, in twips, is the number of the mouse message
  // that happened on the icon taken as pixels. The run time tells it from a
  // real movement of the pointer, which is Form_MouseMove.
  virtual void Form_TrayMouseMove(int /*icon*/, float /*x*/) {}
  virtual void Form_KeyPress(int& /*keyAscii*/) {}  // with key preview only
  virtual void Control_Click(int /*control*/) {}
  virtual void Control_DblClick(int /*control*/) {}
  virtual void Control_KeyPress(int /*control*/, int& /*keyAscii*/) {}
  // button 1 left, 2 right, 4 middle; x, y in twips from the control's corner
  virtual void Control_MouseUp(int /*control*/, int /*button*/, int /*shift*/, float /*x*/,
                               float /*y*/) {}
  virtual void Timer_Tick(int /*control*/) {}
  // `menu` is the chosen entry's number from the form's menu table, as it stands there.
  virtual void Menu_Click(int /*menu*/) {}
  // The shell's taskbar was created again (Explorer restarted): tray icons are gone.
  virtual void TaskbarCreated() {}
};

// ---------------------------------------------------------------- controls and forms

// A list of texts with a 32-bit item data each: the run time's list box
// control, the task list lstApp.
class ListBox {
 public:
  virtual ~ListBox() = default;
  // Appends an item; returns its index, or -1 when the list refuses it
  // (a list box out of memory), in which case nothing was added.
  virtual int32_t AddItem(const std::string& text) = 0;
  // Removes one item; the items after it move up by one.
  virtual void RemoveItem(int32_t index) = 0;
  virtual void Clear() = 0;  // raises no event; no row is selected afterwards
  virtual int32_t ListCount() const = 0;
  virtual int32_t ListIndex() const = 0;  // selected index, -1 for none
  virtual void SetListIndex(int32_t index) = 0;  // raises the list's Click
  virtual int32_t ItemData(int32_t index) const = 0;
  // False when the list refused it (no item at that index).
  virtual bool SetItemData(int32_t index, int32_t value) = 0;
  virtual std::string List(int32_t index) const = 0;  // text of an item
  // Off while the list is refilled (nothing is drawn); on again repaints it once.
  virtual void SetRedraw(bool on) = 0;
};

class Form {
 public:
  virtual ~Form() = default;
  // Loads the form first if needed (Form_Load runs to its end), then makes
  // it visible and brings it to the front. Not modal.
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // Form_Unload runs, then the window goes. Nothing when not loaded or
  // already unloading.
  virtual void Unload() = 0;
  virtual bool IsLoaded() const = 0;
  virtual bool IsVisible() const = 0;
  virtual int32_t hWnd() const = 0;        // 0 while not loaded
  virtual int32_t IconHandle() const = 0;  // the window's icon, 0 for none
  virtual void SetCaption(const std::string& caption) = 0;
  virtual ListBox& List(int control) = 0;
  virtual std::string Text(int control) const = 0;  // text box text or label caption
  virtual void SetText(int control, const std::string& text) = 0;
  virtual void SetTimerEnabled(int control, bool enabled) = 0;
  // Pops up the top-level menu `menu` with its top-left corner at (x, y),
  // twips in the form's client area; flag 2 lets the right button choose.
  // Returns when the menu has closed (a chosen entry's Menu_Click has run).
  virtual void PopupMenu(int menu, float x, float y, int flags) = 0;
  // Place of a control in the client area, twips (as declared).
  virtual int ControlLeft(int control) const = 0;
  virtual int ControlTop(int control) const = 0;
  // Twips per pixel along X of this form's window: the scale of the
  // monitor it is on, which its events (mouse places, the tray's message)
  // are measured in; it may differ from the screen's (Runtime) and from
  // other forms'.
  virtual float TwipsPerPixelX() const = 0;
};

// ---------------------------------------------------------------- run time

struct AppInfo {
  std::string title;
  int major = 0, minor = 0, revision = 0;
};

// An error of the run time (starting a program, testing a file).
class RuntimeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Message box styles (buttons, icon, default button) and answers.
inline constexpr int32_t kMbOk = 0;
inline constexpr int32_t kMbYesNo = 4;
inline constexpr int32_t kMbIconStop = 16;
inline constexpr int32_t kMbDefButton2 = 256;
inline constexpr int32_t kIdOk = 1;
inline constexpr int32_t kIdYes = 6;
inline constexpr int32_t kIdNo = 7;
// Window style of a started program: shown normally, with the focus (SW_SHOWNORMAL).
inline constexpr int32_t kShowNormalWithFocus = 1;

class Runtime {
 public:
  virtual ~Runtime() = default;
  // Makes a form from its declaration; it is not loaded until first shown.
  // `events` must outlive the form.
  virtual std::unique_ptr<Form> CreateForm(const FormDecl& decl, FormEvents& events) = 0;
  // A modal message box captioned with the application title; returns the
  // answer (kIdYes, ...). Events of the program's windows, paints among
  // them, may be delivered while it waits.
  virtual int32_t MsgBox(const std::string& text, int32_t style) = 0;
  virtual void Beep() = 0;
  // Ends the program: every window goes and nothing more of it runs.
  [[noreturn]] virtual void End() = 0;
  // The code the process ends with, by End or at the end of the event
  // loop: 0 unless set; a start that failed sets another.
  virtual void SetExitCode(int32_t code) = 0;
  // Starts the program file `path`, taken whole, with no arguments; throws
  // RuntimeError when it cannot be started. Does not wait for it.
  virtual void Shell(const std::string& path, int32_t windowStyle) = 0;
  // The file's name when a file `path` exists, else the empty text; throws
  // RuntimeError on a name that cannot be tested.
  virtual std::string Dir(const std::string& path) = 0;
  // Leaves a note a developer can read where the program carries on past a
  // failure on purpose: `where` says what it was doing, `what` is the
  // error's own text. It throws nothing and allocates nothing, so a handler
  // can call it even when memory has run out.
  virtual void Trace(const char* where, const char* what) noexcept = 0;
  virtual const AppInfo& App() const = 0;
  virtual float TwipsPerPixelX() const = 0;
  // Milliseconds since some fixed moment; wraps around after 49.7 days.
  virtual uint32_t TickCount() const = 0;
  // On: the pointer is the wait cursor while it lies over one of the
  // program's windows (asked again now and then while the program is busy,
  // so a pointer that moves onto a window meanwhile changes too). Off: the
  // pointer is again what the window under it shows.
  virtual void ShowWaitCursor(bool on) = 0;
  // Runs the event loop until End.
  virtual int Run() = 0;
};

}  // namespace platform
