// The assignment dialog of an interactive DWG/DXF import: which program line
// type and font each line type and font of the file becomes, the file's
// drawing unit and enlargement, and the import's option boxes. OK writes
// the grids into the records and the settings file; Cancel writes nothing.
#pragma once

#include <string>
#include <vector>

#include <QtWidgets/QDialog>

#include "exchange/dwg/dxf_library.h"
#include "exchange/dwg/dxf_records.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace krvn::dxf {

inline constexpr int32_t kMsgAssignCaption = 2782;
inline constexpr int32_t kMsgAssignLineTypes = 2783;
inline constexpr int32_t kMsgAssignFonts = 2785;
inline constexpr int32_t kMsgAssignBecomes = 2786;
inline constexpr int32_t kMsgAssignBaseUnit = 2806;
inline constexpr int32_t kMsgAssignEnlargement = 3850;
inline constexpr int32_t kMsgAssignOk = 2753;
inline constexpr int32_t kMsgAssignCancel = 2754;
inline constexpr int32_t kMsgAssignSaveAs = 7086;
inline constexpr int32_t kMsgAssignKnockOut = 5665;
inline constexpr int32_t kMsgAssignPaperSpace = 6479;
inline constexpr int32_t kMsgAssignOrigin = 3106;
inline constexpr int32_t kMsgAssignColourTable = 2833;
inline constexpr int32_t kMsgAssignFirstUnit = 2811;  // 2811..2815
inline constexpr int32_t kMsgAssignLineStatus = 2793;
inline constexpr int32_t kMsgAssignFontStatus = 2795;
inline constexpr int32_t kMsgAssignSaveTitle = 2810;

// The boxes and choices the import sets before the dialog and reads back.
struct DxfAssignOptions {
  std::string enlargement = "1";
  bool moveToOrigin = false;
  bool useColourTable = false;
  bool knockOut = false;
  bool includePaperSpace = false;
  int32_t baseUnitItem = 0;  // 0 inches, 1 feet, 2 millimetres, 3 centimetres, 4 metres
};

class TAssignForm : public QDialog {
 public:
  TAssignForm(std::vector<DxfLineType>& lineTypes, std::vector<DxfFontNode>& fonts, QWidget* parent = nullptr);

  void SetOptions(const DxfAssignOptions& o);
  DxfAssignOptions Options() const;

  // Writes the grids into the records and the settings file.
  void AssignSave();
  // "Save Import Settings...": asks for a new settings file, copies the
  // defaults into it, makes it the current one and saves the grids there.
  void SaveAs();

  QTableWidget* LineGrid = nullptr;
  QTableWidget* FontGrid = nullptr;
  QComboBox* Krvnline = nullptr;
  QComboBox* KrvnFont = nullptr;
  QComboBox* ComboBase = nullptr;
  QLineEdit* EMult = nullptr;
  QCheckBox* ChkOrigin = nullptr;
  QCheckBox* ChkClrTbl = nullptr;
  QCheckBox* KnockOutBordersChk = nullptr;
  QCheckBox* ChkIncPaperSpace = nullptr;
  QPushButton* BtnOk = nullptr;
  QPushButton* BtnCancel = nullptr;
  QPushButton* BtnSaveAs = nullptr;
  QLabel* LinePic = nullptr;
  QLabel* FontPic = nullptr;
  QLabel* Status = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Ok();
  void ShowLineRow(int row);
  void ShowFontRow(int row);
  // Writes the combo's text into the selected row when it is listed; false
  // when it is not.
  bool AcceptLineCombo();
  bool AcceptFontCombo();
  void Caption();

  std::vector<DxfLineType>& lineTypes_;
  std::vector<DxfFontNode>& fonts_;
};

// Shows the dialog modally; true unless the user cancelled. The options go
// in and, on OK, come back.
bool AssignShow(std::vector<DxfLineType>& lineTypes, std::vector<DxfFontNode>& fonts, DxfAssignOptions& options);

}  // namespace krvn::dxf
