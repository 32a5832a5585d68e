#include "tests/fakes/memory_list_box.h"

namespace fakes {

int32_t MemoryListBox::AddItem(const std::string& text) {
  items_.push_back({text, 0});
  return ListCount() - 1;
}

void MemoryListBox::RemoveItem(int32_t index) {
  if (!InRange(index)) return;
  items_.erase(items_.begin() + index);
  if (listIndex_ == index) listIndex_ = -1;
  else if (listIndex_ > index) --listIndex_;
}

void MemoryListBox::Clear() {
  items_.clear();
  listIndex_ = -1;
}

void MemoryListBox::SetListIndex(int32_t index) {
  listIndex_ = InRange(index) ? index : -1;
  if (onClick_) onClick_();
}

// Out-of-range reads give 0 and the empty text, as a list box's do.
int32_t MemoryListBox::ItemData(int32_t index) const { return InRange(index) ? items_[index].data : 0; }

bool MemoryListBox::SetItemData(int32_t index, int32_t value) {
  if (!InRange(index)) return false;
  items_[index].data = value;
  return true;
}

std::string MemoryListBox::List(int32_t index) const { return InRange(index) ? items_[index].text : std::string(); }

}  // namespace fakes
