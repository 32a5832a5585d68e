/*
 * Drives a Win32 list box through synchronous LB_ messages, so the items, their data and the
 * selection live in the window and this object caches none of them. Attach must supply the handle
 * first; until then changes are dropped and queries give -1, 0, false or an empty string.
 */
#include "platform/win32/win32_list_box.h"

#include "platform/win32/win32_control_host.h"

namespace platform::win32 {

void Win32ListBox::Attach(HWND hwnd) {
  hwnd_ = hwnd;
}

// Returns the position the list chose, which in a sorted list need not be the last.
int32_t Win32ListBox::AddItem(const std::string& text) {
  if (!hwnd_) return -1;
  // LB_ERR or LB_ERRSPACE (both negative): the list added nothing.
  LRESULT index = ::SendMessageA(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  if (index < 0) return -1;
  return static_cast<int32_t>(index);
}

// Later items move up one place: after removing index 2, the old item 3 answers to 2.
void Win32ListBox::RemoveItem(int32_t index) {
  if (!hwnd_) return;
  ::SendMessageA(hwnd_, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
}

void Win32ListBox::Clear() {
  if (!hwnd_) return;
  ::SendMessageA(hwnd_, LB_RESETCONTENT, 0, 0);
}

int32_t Win32ListBox::ListCount() const {
  return hwnd_ ? static_cast<int32_t>(::SendMessageA(hwnd_, LB_GETCOUNT, 0, 0)) : 0;
}

int32_t Win32ListBox::ListIndex() const {
  if (!hwnd_) return -1;
  LRESULT index = ::SendMessageA(hwnd_, LB_GETCURSEL, 0, 0);
  return index == LB_ERR ? -1 : static_cast<int32_t>(index);
}

void Win32ListBox::SetListIndex(int32_t index) {
  if (!hwnd_) return;
  ::SendMessageA(hwnd_, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  // LB_SETCURSEL sends the parent no LBN_SELCHANGE, so the click event is raised here by hand.
  host_.Events().Control_Click(control_);
}

int32_t Win32ListBox::ItemData(int32_t index) const {
  if (!hwnd_) return 0;
  LRESULT data = ::SendMessageA(hwnd_, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  // A result of 0 can mean stored data of 0 or a failed lookup.
  return data == LB_ERR ? 0 : static_cast<int32_t>(data);
}

bool Win32ListBox::SetItemData(int32_t index, int32_t value) {
  if (!hwnd_) return false;
  return ::SendMessageA(hwnd_, LB_SETITEMDATA, static_cast<WPARAM>(index),
                        static_cast<LPARAM>(static_cast<intptr_t>(value))) != LB_ERR;
}

std::string Win32ListBox::List(int32_t index) const {
  if (!hwnd_) return {};
  LRESULT length = ::SendMessageA(hwnd_, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == LB_ERR || length < 0) return {};
  // LB_GETTEXTLEN leaves out the terminator that LB_GETTEXT writes: "abc" gives 3, needs 4 bytes,
  // and is trimmed back to the 3 copied.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  LRESULT copied = ::SendMessageA(hwnd_, LB_GETTEXT, static_cast<WPARAM>(index),
                                  reinterpret_cast<LPARAM>(text.data()));
  text.resize(copied == LB_ERR ? 0 : static_cast<size_t>(copied));
  return text;
}

void Win32ListBox::SetRedraw(bool on) {
  if (!hwnd_) return;
  ::SendMessageA(hwnd_, WM_SETREDRAW, on ? TRUE : FALSE, 0);
  // One repaint of the list alone: never of the form, whose paint may be
  // what refilled the list.
  if (on) ::InvalidateRect(hwnd_, nullptr, TRUE);
}

}  // namespace platform::win32
