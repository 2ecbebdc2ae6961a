// The Menus page of the configuration dialog: the look of the function-key
// column's buttons (font, size, spacing, the colours of normal, toggle-on,
// toggle-off and active-layer buttons, the key-name colour), tooltips, and
// a few menu switches. Four sample buttons show the styles as loaded.
//
// Storing applies everything to the running column at once: the settings
// are written, the column's colours read again and its buttons laid out
// again; the label files are read again only when the short-labels switch
// changed.
#pragma once

#include <QtWidgets/QWidget>
#include <map>
#include <string>
#include <vector>

class QCheckBox;
class QSlider;
class QSpinBox;
class QToolButton;

namespace krvn {

class TfConfig;
class TFrameColorCaption;

class TMenusPage : public QWidget {
 public:
  TMenusPage(TfConfig& owner, QWidget* parent);
  void LoadMenusPage();
  // reset: only the controls take their reset values.
  void StoreMenusPage(bool reset);
  void HintBarChange(QSlider* moved);
  void StyleSampleButton(int32_t caption, QToolButton& button, const TFrameColorCaption& highlightText,
                         const TFrameColorCaption& highlight, const TFrameColorCaption& text);
  // After a new menu font was chosen.
  void ApplySampleFont(QToolButton& button);
  // The column's reloads of its label files, counted for the tests.
  int LabelReloads() const { return labelReloads_; }

  TFrameColorCaption* Frame(const std::string& name) const;
  // The page's colour frames: the function keys', the tooltips' and the
  // twelve button colours.
  std::vector<TFrameColorCaption*> ColourFrames() const;
  QCheckBox* Check(const std::string& name) const;

  TFrameColorCaption* FrMenuFont = nullptr;
  TFrameColorCaption* FrHintClr = nullptr;
  TFrameColorCaption* FrFnKeyClr = nullptr;
  QToolButton* CSBtnN = nullptr;
  QToolButton* CSBtnON = nullptr;
  QToolButton* CSBtnOFF = nullptr;
  QToolButton* CSBtnAL = nullptr;
  QSpinBox* SpinBtnWidth = nullptr;
  QSpinBox* SpinBtnHeight = nullptr;
  QSpinBox* SpinBtnSpacing = nullptr;
  QSlider* HintDelayBar = nullptr;
  QSlider* HintHideDelayBar = nullptr;
  QCheckBox* ChkClassicStyle = nullptr;
  QCheckBox* ChkClassicLabel = nullptr;

  int HintPauseMs = 800;
  int HintHidePauseMs = 2500;

 private:
  TfConfig& owner_;
  std::map<std::string, TFrameColorCaption*> frames_;
  std::map<std::string, QCheckBox*> checks_;
  int labelReloads_ = 0;
};

}  // namespace krvn
