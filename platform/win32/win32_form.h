// A form of the run time as a real window: the static window procedures
// find their Win32Form and turn messages into calls of its FormEvents.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/form_lifecycle.h"
#include "platform/forms.h"
#include "platform/win32/win32_gdi.h"
#include "platform/win32/win32_menu.h"

namespace platform::win32 {

class Win32Runtime;
class Win32Form;

// Controls reach the window as child ids well away from IDOK and IDCANCEL.
inline constexpr int kControlIdBase = 1000;

class Win32ListBox : public ListBox {
 public:
  Win32ListBox(Win32Form& form, int control) : form_(form), control_(control) {}

  void Attach(HWND hwnd);
  int32_t AddItem(const std::string& text) override;
  void RemoveItem(int32_t index) override;
  void Clear() override;
  int32_t ListCount() const override;
  int32_t NewIndex() const override { return newIndex_; }
  int32_t ListIndex() const override;
  void SetListIndex(int32_t index) override;
  int32_t ItemData(int32_t index) const override;
  bool SetItemData(int32_t index, int32_t value) override;
  std::string List(int32_t index) const override;
  void SetRedraw(bool on) override;

 private:
  Win32Form& form_;
  int control_;
  HWND hwnd_ = nullptr;
  int32_t newIndex_ = -1;
};

class Win32Form : public Form, private FormWindow {
 public:
  Win32Form(Win32Runtime& runtime, const FormDecl& decl, FormEvents& events);
  ~Win32Form() override;
  Win32Form(const Win32Form&) = delete;
  Win32Form& operator=(const Win32Form&) = delete;

  void Show() override;
  void Hide() override;
  void Unload() override;
  bool IsLoaded() const override { return lifecycle_.IsLoaded(); }
  bool IsVisible() const override;
  int32_t hWnd() const override;
  int32_t IconHandle() const override;
  void SetCaption(const std::string& caption) override;
  ListBox& List(int control) override;
  std::string Text(int control) const override;
  void SetText(int control, const std::string& text) override;
  void SetTimerEnabled(int control, bool enabled) override;
  void PopupMenu(int menu, float x, float y, int flags) override;
  int ControlLeft(int control) const override;
  int ControlTop(int control) const override;

  // For the message loop.
  HWND Window() const { return hwnd_; }
  HACCEL Accelerators() const { return accelerators_.get(); }
  bool KeyPreview() const { return decl_.keyPreview; }
  // Key preview: true when the character was swallowed (or its window went).
  bool PreviewChar(MSG& msg);
  // Key preview: keys the dialog manager would eat before they become characters.
  bool PreviewWantsKey(const MSG& msg) const;

  FormEvents& Events() { return events_; }

  static LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK PictureProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  struct Control {
    ControlDecl decl;
    std::string text;
    HWND hwnd = nullptr;
    bool timerEnabled = false;
    UniqueFont font;
    UniqueBitmap bitmap;
    UniqueIcon icon;
    std::unique_ptr<Win32ListBox> list;
  };

  static LRESULT CALLBACK ControlSubclassProc(HWND hwnd, UINT message, WPARAM wParam,
                                              LPARAM lParam, UINT_PTR id, DWORD_PTR refData);
  // A control with a window that can take the focus and a place in the Tab order.
  static bool TakesFocus(const ControlDecl& decl);
  // The shift argument of the mouse events: 1 Shift, 2 Ctrl, 4 Alt.
  static int ShiftState(WPARAM keys);
  // A mouse message's point in twips.
  struct TwipsPoint {
    float x, y;
  };
  TwipsPoint PointInTwips(LPARAM lParam) const;

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleFrameMessage(Control& frame, HWND hwnd, UINT message, WPARAM wParam,
                             LPARAM lParam);
  LRESULT HandlePictureMessage(Control& picture, HWND hwnd, UINT message, WPARAM wParam,
                               LPARAM lParam);
  LRESULT HandleControlMessage(Control& control, HWND hwnd, UINT message, WPARAM wParam,
                               LPARAM lParam);

  // FormWindow: what the lifecycle asks of the real window.
  void Create() override;
  void PlaceAtFirstShowing() override;
  void ShowWindow(bool first) override;
  void HideWindow() override;
  SizeKind CurrentSize(int& width, int& height) const override;
  void Destroy() override;
  void ResetToDeclaration() override;
  void Unloaded() override;

  void CreateWindowHidden();
  void CreateControls();
  void CreateControl(Control& control);
  void SizeLabelToText(Control& control);
  void ReleaseWindow();
  void BringToFront();

  void OnPaint();
  void OnCommand(WPARAM wParam, LPARAM lParam);
  void OnSize(WPARAM type, int width, int height);
  bool OnActivate(WPARAM wParam);
  void OnSetFocus();
  void OnMouseMove(WPARAM wParam, LPARAM lParam);
  void OnTimer(WPARAM id);
  LRESULT OnGetDefId();
  void RaiseMouseUp(HWND hwnd, int control, int button, WPARAM wParam, LPARAM lParam);

  Control* Find(int id);
  const Control* Find(int id) const;
  Control* FindByHwnd(HWND hwnd);
  HWND FocusTarget() const;
  bool HasFocusableControl() const;
  int ButtonWith(uint32_t flag) const;
  DWORD Style() const;
  DWORD ExStyle() const;

  Win32Runtime& runtime_;
  FormDecl decl_;  // controls and menus point into copies held below
  FormEvents& events_;
  std::string caption_;
  std::vector<Control> controls_;
  std::vector<MenuDecl> menus_;
  std::vector<int> tabOrder_;  // ids of the focusable controls, in Tab order
  UniqueAccel accelerators_;
  UniqueIcon bigIcon_;
  UniqueIcon smallIcon_;
  MenuBar menuBar_;

  HWND hwnd_ = nullptr;
  HWND lastFocus_ = nullptr;
  FormLifecycle lifecycle_{*this, events_};
};

}  // namespace platform::win32
