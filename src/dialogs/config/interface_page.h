// The Interface page of the configuration dialog: list item height and
// centring of dialogs, the file dialogs' previews, plot preview limits, the
// alias popup, what the previous-view key remembers, whether external line
// types and hatch patterns are listed, the symbol browser, the multi-view
// scale correction, the layer manager's list font, the size of the hatch
// and line-type preview window, symbol attribute databases and the size at
// which dialogs are shown.
#pragma once

#include <QtGui/QFont>
#include <QtWidgets/QWidget>
#include <map>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QSlider;
class QSpinBox;

namespace krvn {

class TfConfig;
class TFrameColorCaption;
class TKVIniFile;

// The font the program's list boxes use; the Interface page sets it.
QFont& ProgramListFont();

// "List Font Name", "List Font Size" and "List Font Style" of the section.
void StoreListFont(TKVIniFile& ini, const std::string& section, const QFont& font);

class TInterfacePage : public QWidget {
 public:
  TInterfacePage(TfConfig& owner, QWidget* parent);
  void LoadInterfacePage();
  // With reset the controls take their reset values; nothing is written.
  void StoreInterfacePage(bool reset);
  // After the restart notice: the values shown become the opening values.
  void TakeOpeningValues();
  // The list-font frame shows the chosen font, always regular.
  void ShowListFont();

  QWidget* Control(const std::string& name) const;
  QSpinBox* Spin(const std::string& name) const;
  QCheckBox* Check(const std::string& name) const;

  QCheckBox* chkCenterDialogs = nullptr;
  QSpinBox* SpinListItemHt = nullptr;
  QComboBox* CBPreviewFormat = nullptr;
  QSpinBox* SpinSBDockWidth = nullptr;
  QSpinBox* SpinMultiViewScale = nullptr;
  QSpinBox* SpinPreviewSize = nullptr;
  QCheckBox* ChkFreeZoom = nullptr;
  QCheckBox* ChkPanScroll = nullptr;
  QCheckBox* ChkDisplayExternalLinetypes = nullptr;
  QCheckBox* ChkDisplayExternalHatchPatterns = nullptr;
  TFrameColorCaption* FrLMListFont = nullptr;
  QGroupBox* GBDialogSize = nullptr;
  QSlider* DialogSizeBar = nullptr;
  QLabel* DialogSizeMin = nullptr;
  QLabel* DialogSizeCur = nullptr;
  QLabel* DialogSizeMax = nullptr;

  // The list font as chosen (its point size is the chosen list point size).
  QFont ListFont;

 private:
  TfConfig& owner_;
  std::map<std::string, QWidget*> controls_;
  bool openingCentre_ = false;
  int openingItemHeight_ = 0;
  int openingDockWidth_ = 0;
  QString openingFontName_;
  int openingFontSize_ = 0;
  int openingDialogSize_ = 100;
};

}  // namespace krvn
