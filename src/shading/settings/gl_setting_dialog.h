// The shading settings dialog (caption "Shader Settings"): the seven lights,
// ambient and sun light, background, output size and its closing, edges,
// highlights and rendering options of the drawing's shading set-up, and the
// light files that keep a set of lights. The dialog edits a copy of the
// lights; only Apply (OK or "Shade Current View") writes the drawing.
#pragma once

#include <cstdint>
#include <string>

#include "controls/small_controls.h"
#include "database/shade_settings.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace krvn {

inline constexpr int32_t kMsgLightFileOpenTitle = -903;
inline constexpr int32_t kMsgLightFileFilter = -904;
inline constexpr int32_t kMsgLightFileExt = -905;
inline constexpr int32_t kMsgLightFileSaveTitle = -906;

// ---- light files ----
// A distance as a light file writes it: whole units of 1/32 inch as feet,
// then inches and the fraction n/32 in lowest terms, each after a point
// ("5.6.1.2" for 66.5 inches).
std::string LightFileDistToText(double distance);
// That form (a comma also separates), else a distance in feet and inches;
// 0 for an empty or unreadable text.
double LightFileTextToDist(const std::string& text);
// Reads a light file with the defaults of a missing file, section or key;
// edge type 0, highlight 0, output size 100 and show lights on.
void ReadLightFile(const std::string& fileName, GLLights& lights, GLShadeSettings& settings);
// False when the file cannot be written.
bool WriteLightFile(const std::string& fileName, const GLLights& lights, const GLShadeSettings& settings);

enum class GlSettingResult { Cancel, Ok, Shade };

class TFGlSetting : public TConfirmCancelDialog {
 public:
  explicit TFGlSetting(QWidget* parent = nullptr);
  ~TFGlSetting() override;

  void LoadSettings(const GLLights& lights, const GLShadeSettings& settings);
  void ReadSettings(GLShadeSettings& settings) const;
  void Apply();
  GlSettingResult Result() const { return result_; }

  // ---- handlers, as the controls call them ----
  void BtnOkClick();
  void BtnShadeClick();
  void BtnCancelClick();
  // The file names come from the dialogs unless a caller gives them.
  void BtnLoadClick(const std::string& fileName = std::string());
  void BtnSaveClick(const std::string& fileName = std::string());
  void BtnBrowseClick();
  void CLtInfoChange();
  void LtNameExit();
  void PositionExit();
  void EnableLightControls();
  void EdgeTypeClick();
  void SBtnLightColorClick();
  // The check of a distance field: an expression ("?" or "=" first) or a
  // distance, 0 when it is neither; shown again when it had to change.
  static void ValidateDistanceEdit(QLineEdit* edit, bool notNegative = false);

  const GLLights& LightCopy() const { return lights_; }

  QComboBox* CLtInfo = nullptr;
  QLineEdit* LtName = nullptr;
  QPushButton* SBtnLightColor = nullptr;
  QCheckBox* LtOn = nullptr;
  QCheckBox* LtShdw = nullptr;
  QLineEdit* PosX = nullptr;
  QLineEdit* PosY = nullptr;
  QLineEdit* PosZ = nullptr;
  QSpinBox* AmbInt = nullptr;
  QSpinBox* SunAmbInt = nullptr;
  QCheckBox* ChkSunOn = nullptr;
  QRadioButton* SunButtons[8] = {};
  QCheckBox* ChkLt = nullptr;
  QPushButton* BackGColor = nullptr;
  QLineEdit* EImage = nullptr;
  QPushButton* BtnBrowse = nullptr;
  QCheckBox* ChkShaderImgAspect = nullptr;
  QSpinBox* BmpSize = nullptr;
  QCheckBox* ShaderExitCheckBox = nullptr;
  QRadioButton* RBNoEdge = nullptr;
  QRadioButton* RBShowEdge = nullptr;
  QRadioButton* RBEdgeOnly = nullptr;
  QGroupBox* GrpOvershoot = nullptr;
  QLineEdit* OSLength = nullptr;
  QSpinBox* OSWidth = nullptr;
  QCheckBox* OSEntColor = nullptr;
  QPushButton* OSColor = nullptr;
  QRadioButton* HighLite[4] = {};
  QCheckBox* ChkBothFace = nullptr;
  QCheckBox* ChkNormals = nullptr;
  QCheckBox* ChkShadow = nullptr;
  QCheckBox* chkAntialiasing = nullptr;
  QPushButton* BtnLoad = nullptr;
  QPushButton* BtnSave = nullptr;
  QPushButton* BtnOk = nullptr;
  QPushButton* BtnCancel = nullptr;
  QPushButton* BtnShade = nullptr;

 protected:
  void ConfirmAction() override;
  void CancelAction() override { BtnCancelClick(); }
  bool OwnEvent(QWidget* target, QEvent* event) override;

 private:
  void BuildControls();
  void ShowLight(int32_t n);
  void ShowColour(QPushButton* button, int32_t colour);
  int32_t ShownLight() const;

  GLLights lights_{};
  int32_t backColour_ = 0;
  int32_t edgeColour_ = 0;
  int32_t shown_ = 1;
  GlSettingResult result_ = GlSettingResult::Cancel;
};

// Creates, loads, shows and frees the dialog.
GlSettingResult RunGlSettingDialog(const GLLights& lights, const GLShadeSettings& settings);

}  // namespace krvn
