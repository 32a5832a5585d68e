// A list of texts with item data kept in memory: the fake run time's list
// boxes are made of it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/forms.h"

namespace fakes {

class MemoryListBox : public platform::ListBox {
 public:
  MemoryListBox() = default;
  // `onClick` runs whenever SetListIndex is called (the list's Click event).
  explicit MemoryListBox(std::function<void()> onClick) : onClick_(std::move(onClick)) {}

  int32_t AddItem(const std::string& text) override;
  void RemoveItem(int32_t index) override;
  void Clear() override;
  int32_t ListCount() const override { return static_cast<int32_t>(items_.size()); }
  int32_t ListIndex() const override { return listIndex_; }
  void SetListIndex(int32_t index) override;
  int32_t ItemData(int32_t index) const override;
  bool SetItemData(int32_t index, int32_t value) override;
  std::string List(int32_t index) const override;
  void SetRedraw(bool on) override { redraw_ = on; }

  bool redraw() const { return redraw_; }

 private:
  struct Item {
    std::string text;
    int32_t data = 0;
  };
  bool InRange(int32_t index) const { return index >= 0 && index < ListCount(); }

  std::vector<Item> items_;
  int32_t listIndex_ = -1;
  bool redraw_ = true;
  std::function<void()> onClick_;
};

}  // namespace fakes
