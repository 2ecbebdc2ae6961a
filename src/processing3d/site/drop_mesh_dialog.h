// The drop mesh settings dialog: divisions, stiffness, smoothing and its
// passes, the diagonals and the skirt. OK and Apply store the controls in
// the drawing's settings at once.
#pragma once

#include <cstdint>
#include <memory>

#include "controls/small_controls.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace krvn {

class FormDpi;

class TFDMeshSettings : public TConfirmCancelDialog {
 public:
  explicit TFDMeshSettings(QWidget* parent = nullptr);
  ~TFDMeshSettings() override;

  // The controls from the settings (what showing the form does).
  void FormShow();
  void ApplyMeshSettings();
  void ValidateNumber(QComboBox* box);
  void CBStiffnessExit();
  void CBSmoothPassExit();
  void ChBSmoothClick();
  void ChBDropEdgeClick();

  QGroupBox *BGDivSettings, *BGOther;
  QLabel *LblDivX, *LblDivY, *LblStiffness, *LblSmoothPass, *LblEdgeHeight;
  QComboBox *CBDivX, *CBDivY, *CBStiffness, *CBSmoothPass;
  QCheckBox *ChBSmooth, *ChBShowDiag, *ChBDropEdge;
  TDistDropDown* DDDEdgeHeight;
  QPushButton *BtnOk, *BtnCancel, *BtnApply;

 protected:
  void ConfirmAction() override;

 private:
  std::unique_ptr<FormDpi> dpi_;
};

// The largest division count the command allows: "DropMesh"/"MaxDivisions"
// of the main INI file, 100 unless it holds an integer (taken without its
// sign); a missing key is written with the value.
int32_t MeshMaxDivisions();

// Shows the dialog modally; true when it closed with OK.
bool RunDropMeshDialog();

}  // namespace krvn
