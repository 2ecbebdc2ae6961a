// The rendering settings dialog: a General page the two 3D viewers share
// (materials by colour or layer, remember the last view), an "o2c" page of
// the object viewer's settings and a "Lumbrix" page of what goes to the
// sun-shading plug-in. Made once at start-up and kept for the run; the
// Lumbrix page lasts for the run only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/small_controls.h"
#include "shading/lumbrix_nx/rendering_parameters.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace krvn {

inline constexpr int32_t kMsgMaterialBrowseTitle = 4816;
inline constexpr int32_t kMsgMaterialBrowseFilter = 3872;

class TRenderingSettingsDlg : public TConfirmCancelDialog {
 public:
  explicit TRenderingSettingsDlg(QWidget* parent = nullptr);
  ~TRenderingSettingsDlg() override;

  void LoadControls();
  void StoreParameters(TLumbrixNXParameters& p);
  // The parameters of the next run: the controls stored first (loaded
  // first when the dialog was never shown).
  const TLumbrixNXParameters& GetParameters();
  void okBtnClick();
  void CancelBtnClick();
  // The kinds of the checked rows, in row order.
  std::vector<uint8_t> CheckedKinds() const;
  void UpdateTypeIndicator();
  void UpdateEnabling();
  void AbsoluteExit();
  void AdjustListItemHeight();

  QTabWidget* Pages = nullptr;
  QRadioButton* RBMaterialsByColor = nullptr;
  QRadioButton* RBMaterialsByLayer = nullptr;
  QCheckBox* ChkRememberLastView = nullptr;
  QLineEdit* ESmoothAngle = nullptr;
  QLineEdit* ESmoothDistance = nullptr;
  QCheckBox* ChkSymbolEditor = nullptr;
  QCheckBox* ChkXRefLights = nullptr;
  QCheckBox* ChkGroundPlane = nullptr;
  QLineEdit* EEnlarge = nullptr;
  QCheckBox* ChkAtBase = nullptr;
  QCheckBox* ChkFixedHeight = nullptr;
  QLineEdit* EFixedHeight = nullptr;
  QLineEdit* EMaterial = nullptr;
  QPushButton* BtnMaterial = nullptr;
  QPushButton* BackColor = nullptr;
  QLineEdit* EBackImage = nullptr;
  QPushButton* BtnBackImage = nullptr;
  QRadioButton* RBBindToSymbols = nullptr;
  QRadioButton* RBIgnore = nullptr;
  QCheckBox* ChkEntity2D = nullptr;
  QCheckBox* ChkEntity3D = nullptr;
  QCheckBox* ChkSymbol2D = nullptr;
  QCheckBox* ChkSymbol3D = nullptr;
  QCheckBox* ChkEntityType = nullptr;
  QListWidget* TypeList = nullptr;
  QPushButton* BtnSelectAll = nullptr;
  QPushButton* BtnDeselectAll = nullptr;
  QLabel* TypeIndicator = nullptr;
  QCheckBox* ChkSmallerThan = nullptr;
  QRadioButton* RBAbsolute = nullptr;
  QLineEdit* EAbsolute = nullptr;
  QRadioButton* RBPercent = nullptr;
  QComboBox* CBPercent = nullptr;
  QPushButton* BtnOk = nullptr;
  QPushButton* BtnCancel = nullptr;

 protected:
  void ConfirmAction() override { okBtnClick(); }
  void CancelAction() override { CancelBtnClick(); }
  bool OwnEvent(QWidget* target, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildControls();
  void StoreViewerSettings();

  TLumbrixNXParameters parameters_;
  TLumbrixNXParameters second_;
  double absoluteSize_ = kDefaultSmallerThanSize;
  int32_t backColour_ = 0;
  bool shownOnce_ = false;
};

// The dialog made at start-up (made on first use where no start-up ran).
TRenderingSettingsDlg& RenderingSettingsDialog();
// Shows it modally; the result is not looked at.
void ShowRenderingSettings();
// The first showing in the program's run switches the size filter to
// percent mode; a new run (and a test) starts over.
void ResetRenderingSettingsFirstShow();

}  // namespace krvn
