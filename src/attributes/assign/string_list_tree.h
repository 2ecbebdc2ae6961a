// A string list whose items may each own a sub-list of strings: the symbol
// reports fill one with an item per symbol and, below it, the symbol's tags
// and values. The tree owns every sub-list and frees them with itself.
//
// It needs nothing of the drawing, so a lower layer that fills such trees
// can take it over unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace krvn {

class TStringListTree {
 public:
  using SubList = std::vector<std::string>;

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // An item without a sub-list; its index.
  int32_t Add(std::string text) { return AddObject(std::move(text), nullptr); }
  // An item owning the sub-list (which may be null); its index.
  int32_t AddObject(std::string text, std::unique_ptr<SubList> sub) {
    items_.push_back({std::move(text), std::move(sub)});
    return Count() - 1;
  }
  // The item's text; empty beyond the list.
  const std::string& Strings(int32_t index) const {
    static const std::string none;
    return InRange(index) ? items_[static_cast<size_t>(index)].text : none;
  }
  // The item's sub-list, null when it has none or the index lies beyond
  // the list.
  SubList* ReadSubList(int32_t index) const {
    return InRange(index) ? items_[static_cast<size_t>(index)].sub.get() : nullptr;
  }
  int32_t IndexOf(const std::string& text) const {
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i].text == text) return static_cast<int32_t>(i);
    return -1;
  }
  // Frees every sub-list, then empties the list.
  void Clear() { items_.clear(); }

 private:
  struct Item {
    std::string text;
    std::unique_ptr<SubList> sub;
  };
  bool InRange(int32_t index) const { return index >= 0 && index < Count(); }
  std::vector<Item> items_;
};

}  // namespace krvn
