// The grid of the object properties window: one row per property item,
// laid out in three columns inside a scroll area (the caption label, the
// item's editor, an optional small button). The rows create each item's
// controls on first use and keep them while the window only refreshes the
// values, measure the columns, place the window's three command buttons,
// size the window to its contents and follow which rows are enabled.
#pragma once

#include <QComboBox>
#include <QPushButton>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/property_item.h"
#include "controls/combo_boxes.h"

class QLabel;
class QScrollArea;

namespace krvn {

// Message numbers of the command buttons.
inline constexpr int32_t kMsgButtonOk = 3728;
inline constexpr int32_t kMsgButtonCancel = 3729;
inline constexpr int32_t kMsgButtonApply = 3730;
// The Qt property under which every row control carries its item (the
// control's tag).
inline constexpr const char* kRowItemTag = "KVPropertyItem";

// The item a row control carries, null when none.
TKRVNMenuItem* RowItem(const QObject* control);

struct TCtrlRow {
  QLabel* Label = nullptr;
  QWidget* Editor = nullptr;
  QWidget* Button = nullptr;
  ~TCtrlRow();
};

class TCtrlRows {
 public:
  TCtrlRows(QWidget* form, QScrollArea* box);

  // The widgets of the window the layout places besides the rows; null
  // when the window has none.
  QWidget* TopPanel = nullptr;
  QWidget* SymbolPanel = nullptr;
  QLabel* SymbolLabel = nullptr;
  QComboBox* SymbolCombo = nullptr;
  QWidget* ButtonPanel = nullptr;
  QPushButton* BtnOk = nullptr;
  QPushButton* BtnCancel = nullptr;
  QPushButton* BtnApply = nullptr;
  // The window in sizeable mode: its size is the user's.
  std::function<bool()> Sizeable;
  // What the OK and Apply buttons run (the window's apply).
  std::function<void(QObject*)> OnApply;

  std::array<int32_t, 3> Widths{0, 0, 0};
  int32_t RowHeight = 0;

  int32_t Gap() const { return std::max(2, RowHeight / 8); }
  int32_t Margin() const { return 2 * Gap(); }
  int32_t HalfRow() const { return RowHeight / 2; }

  // A caption label for the next row.
  TCtrlRow* AddRow(const std::string& text);
  // The item's control of slot 1 (editor) or 2 (button); created with T
  // when the item has none, and then stored in the item and in the last
  // row. existed tells which.
  template <typename T>
  T* RowControl(TKRVNMenuItem& item, int slot, bool& existed) {
    QWidget*& have = slot == 1 ? item.Editor : item.Button;
    existed = have != nullptr;
    if (existed) return qobject_cast<T*>(have);
    T* control = new T(Content());
    Adopt(item, slot, control);
    return control;
  }
  void Measure();
  void Layout(bool fitWidth);
  void FitForm(bool fitWidth);
  void UpdateEnabled();
  TCtrlRow* LastRow() const { return rows_.empty() ? nullptr : rows_.back().get(); }
  TCtrlRow* Row(int32_t i) const {
    return i >= 0 && i < Count() ? rows_[static_cast<size_t>(i)].get() : nullptr;
  }
  int32_t Count() const { return static_cast<int32_t>(rows_.size()); }
  // Frees every row and its controls.
  void Clear() { rows_.clear(); }

  QWidget* Content() const;

 private:
  void Adopt(TKRVNMenuItem& item, int slot, QWidget* control);
  int32_t Scaled(int32_t pixels) const;
  void PlaceButtons();

  QWidget* form_;
  QScrollArea* box_;
  std::vector<std::unique_ptr<TCtrlRow>> rows_;
};

}  // namespace krvn
