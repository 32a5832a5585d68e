#include "platform/memory_list_box.h"

namespace platform {

void MemoryListBox::AddItem(const std::string& text) {
  items_.push_back({text, 0});
  newIndex_ = ListCount() - 1;
}

void MemoryListBox::Clear() {
  items_.clear();
  newIndex_ = -1;
  listIndex_ = -1;
}

void MemoryListBox::SetListIndex(int32_t index) {
  listIndex_ = InRange(index) ? index : -1;
  if (onClick_) onClick_();
}

// Out-of-range reads give 0 and the empty text, as a list box's do.
int32_t MemoryListBox::ItemData(int32_t index) const { return InRange(index) ? items_[index].data : 0; }

void MemoryListBox::SetItemData(int32_t index, int32_t value) {
  if (InRange(index)) items_[index].data = value;
}

std::string MemoryListBox::List(int32_t index) const { return InRange(index) ? items_[index].text : std::string(); }

}  // namespace platform
