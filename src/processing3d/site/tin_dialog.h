// The triangulation settings dialog: edge factor, duplicate elimination,
// colour bands with up to 15 colour panels, and the division of curves and
// arcs. OK and Apply write the controls back into the record.
#pragma once

#include <cstdint>
#include <memory>

#include "controls/small_controls.h"
#include "processing3d/site/tin_params.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

namespace krvn {

class FormDpi;

class TFTinSettings : public TConfirmCancelDialog {
 public:
  explicit TFTinSettings(QWidget* parent = nullptr);
  ~TFTinSettings() override;

  // Loads the record, shows the dialog modally and on OK writes it back.
  bool Execute(TinParams& p);
  void Load(const TinParams& p);
  void ReadBack(TinParams& p) const;
  void LayoutColourPanels(int32_t count);

  void tbEdgFactorChange();
  void eEdgFactorChange();
  void ChBElimDupeClick();
  void ChBClrSliceClick();
  void RGDivSetClick();
  void BtnApplyClick();
  void PSliceClrsClick(QPushButton* panel);
  void cbNumClrsChange();
  void BtnExtrapolateClick();

  QGroupBox* GBOptions;
  QSlider* tbEdgFactor;
  QLineEdit* eEdgFactor;
  QCheckBox *ChBElimDupe, *ChBClrSlice, *ChBAutoCalc;
  QLabel *LblEdgeFactor, *LblMissDist, *LblSliceBase, *LblSliceSize, *LblNumClr, *LblColourPlace;
  TDistDropDown *DDDMaxDist, *DDDSliceBase, *DDDSliceSize, *DDDDivDist;
  QComboBox *cbNumClrs, *CBSpecDivs;
  QPushButton *BtnExtrapolate, *BtnOk, *BtnCancel, *BtnApply;
  QGroupBox* RGDivSet;
  QRadioButton* RGDivItems[4];
  QPushButton* PClr[15];
  int32_t colourCount = 8;
  uint8_t colours[16] = {};

 protected:
  bool OwnEvent(QWidget* target, QEvent* event) override;

 private:
  void SetCaptions();
  void UpdateExtrapolate();
  TinParams* applyTarget_ = nullptr;
  std::unique_ptr<FormDpi> dpi_;
};

// Runs the dialog on the record; true when it was confirmed.
bool TinSettingsExecute(TinParams& p);

}  // namespace krvn
