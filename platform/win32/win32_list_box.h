// The list box control as the program's ListBox (platform/forms.h): the
// task list's first column, driven through LB_ messages.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/forms.h"

namespace platform::win32 {

class ControlHost;

// The list box control as the program's ListBox: the task list's first column.
class Win32ListBox : public ListBox {
 public:
  Win32ListBox(ControlHost& host, int control) : host_(host), control_(control) {}

  void Attach(HWND hwnd);
  int32_t AddItem(const std::string& text) override;
  void RemoveItem(int32_t index) override;
  void Clear() override;
  int32_t ListCount() const override;
  int32_t ListIndex() const override;
  void SetListIndex(int32_t index) override;
  int32_t ItemData(int32_t index) const override;
  bool SetItemData(int32_t index, int32_t value) override;
  std::string List(int32_t index) const override;
  void SetRedraw(bool on) override;

 private:
  ControlHost& host_;
  int control_;
  HWND hwnd_ = nullptr;
};

}  // namespace platform::win32
