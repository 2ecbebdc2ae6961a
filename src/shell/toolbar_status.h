// The status toolbar (current layer, colour, line type, scale, selection
// set, saved view, input style, plot scale), the types toolbar (current
// wall, door and window type) and the coordinate toolbar (the prompt, or up
// to six coordinate fields). The status readouts write into them; choosing
// an entry changes the drawing state or feeds a code to the command machine.
// Lists are filled when they drop down, so they show the active drawing.
#pragma once

#include <QtWidgets/QComboBox>
#include <cstdint>
#include <functional>
#include <string>

#include "shell/toolbar_user.h"

class QLabel;
class QStatusBar;
class QToolButton;
class QWidget;

namespace krvn {

struct LyrRecord;

// A combo box that fills its list when it drops down.
class TStatusCombo : public QComboBox {
 public:
  explicit TStatusCombo(QWidget* parent) : QComboBox(parent) {}
  std::function<void()> onPopup;
  void showPopup() override;
};

// The INI "StatusArea" list length of a group: "Max" + name, 15 when
// missing or outside 1..255.
int32_t status_list_length(const std::string& name);
// The width of a status group: the function-key window's width less three
// borders, the drop-down width and 13.
int status_width_get(bool measure);

class TStatusToolbar : public platform::TUserImageList {
 public:
  // measure: the group width from the function-key window (first made);
  // else the width measured then (made again by the settings).
  explicit TStatusToolbar(QToolBar* toolbar, bool measure = true);

  void ShowLayer(const LyrRecord& layer);
  void ShowColor(int32_t color);
  void ShowLineType(const std::string& text);
  void ShowScale(const std::string& text);
  void ShowPlotScale(const std::string& text);
  void ShowSelSet(const std::string& text);
  void ShowView(const std::string& text);
  std::string ViewText() const;
  // The input-style readout: entry n of its list, empty outside.
  void SelectItem(int32_t n);
  // The input-style list for the running point entry, and a choice from it.
  void InputStylesFill();
  void InputStylesChange(int index);
  void LayerSearchRefresh();
  void ClearAll();

  // The choices, as the combo boxes deliver them (entry index from 0).
  void LayersPopup();
  void LayersChange(int index);
  void ColorsPopup();
  void ColorsChange(int index);
  void ScalesPopup();
  void ScalesChange(int index);
  void PlotScalesChange(int index);
  void SelSetsPopup();
  void SelSetsChange(int index);
  void LineTypesPopup();
  void LineTypesChange(int index);
  void LayerSearchClick();
  // The palette dialog on the current colour; the choice becomes the
  // current layer's and the current colour.
  void ColorButtonClick();
  // The saved views, except sheet views, with the current one chosen; a
  // choice shows that view.
  void ViewsPopup();
  void ViewsChange(int index);

  TStatusCombo* LayerCombo() const { return layers_; }
  TStatusCombo* ColorCombo() const { return colors_; }
  TStatusCombo* ScaleCombo() const { return scales_; }
  TStatusCombo* SelSetCombo() const { return selSets_; }
  TStatusCombo* LineTypeCombo() const { return lineTypes_; }
  TStatusCombo* ViewCombo() const { return views_; }
  TStatusCombo* InputStyleCombo() const { return inputStyles_; }
  TStatusCombo* PlotScaleCombo() const { return plotScales_; }
  QAction* ColorButton() const { return colorButton_; }
  bool ColorCrossed() const { return colorCross_; }

 private:
  // One group: an optional button and its list, sized and shown as the
  // "StatusArea" keys of its name say.
  TStatusCombo* status_group_add(const std::string& name, const std::string& buttonKey, const char* icon,
                                 int32_t buttonHint, int32_t comboHint, int32_t tag, bool hasButton,
                                 QAction** button, platform::TUserImageList::Click click);
  void PaintColorButton();

  bool measure_ = true;
  int32_t color_ = 0;
  bool colorCross_ = false;
  int searchOff_ = -1;
  int searchOn_ = -1;
  QAction* colorButton_ = nullptr;
  QAction* layerButton_ = nullptr;
  QAction* layerSearch_ = nullptr;
  QAction* selSetButton_ = nullptr;
  QAction* lineTypeButton_ = nullptr;
  QAction* viewButton_ = nullptr;
  QAction* plotterButton_ = nullptr;
  TStatusCombo* layers_ = nullptr;
  TStatusCombo* colors_ = nullptr;
  TStatusCombo* lineTypes_ = nullptr;
  TStatusCombo* scales_ = nullptr;
  TStatusCombo* plotScales_ = nullptr;
  TStatusCombo* selSets_ = nullptr;
  TStatusCombo* views_ = nullptr;
  TStatusCombo* inputStyles_ = nullptr;
  int32_t inputKind_ = -1;
};

class TTypesToolbar : public platform::TUserImageList {
 public:
  explicit TTypesToolbar(QToolBar* toolbar);
  // Entry 34 walls, 35 doors, 36 windows; -1 all three.
  void Refresh(int32_t tag);
  TStatusCombo* Combo(int32_t tag) const;
  QAction* Button(int32_t tag) const { return tag >= 34 && tag <= 36 ? buttons_[tag - 34] : nullptr; }
  // The chosen entry of a list becomes the current style of its kind.
  void types_changed(int32_t tag, int index);
  // The style manager of the kind, then what the kind's command does next.
  void ManagerClick(int32_t tag);

 private:
  TStatusCombo* combos_[3] = {};
  QAction* buttons_[3] = {};
};

class TCoordinateToolbar {
 public:
  explicit TCoordinateToolbar(QWidget* toolWindow);
  // 0 the prompt field, 1..6 a pane; alternative picks the other prefix.
  void ShowField(int32_t n, const std::string& text, bool alternative);
  void ShowPair(int32_t n, const std::string& first, const std::string& second);
  // The pane's text as given, without a prefix.
  void SetPane(int32_t n, const std::string& text);
  std::string PromptText() const;
  std::string PaneText(int32_t n) const;
  static constexpr int kPanes = 6;

 private:
  QWidget* window_;
  QLabel* icon_ = nullptr;
  QLabel* prompt_ = nullptr;
  QWidget* bar_ = nullptr;
  QLabel* panes_[kPanes] = {};
};

// fkey_has_label52/53: one of the twenty keys shows that label's caption.
bool fkey_has_label52();
bool fkey_has_label53();

}  // namespace krvn
