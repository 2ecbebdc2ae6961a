// The section settings dialog: edits the two section settings records and
// the drawing's section hatch pattern name. The controls are filled from
// the records, keep their enabling rules while the user works, and are
// written back only on OK; storing the records in the drawing is the
// section command's business.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "controls/small_controls.h"
#include "processing3d/section/section_settings.h"
#include "style_tables/fills/fill_attributes.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace krvn {

class FormDpi;

// Black or white, whichever reads on the colour (0x00BBGGRR).
uint32_t ContrastTextColour(uint32_t rgb);
// A colour panel "on" shows its colour with a readable text and takes
// part in tabbing; "off" it looks like a plain button face and is skipped.
void PanelColourShow(QPushButton* panel, bool on, int32_t colour);

// The point-type items in order and the point types they stand for.
inline constexpr uint8_t kSectionPointTypes[4] = {5, 8, 1, 2};

class TfSectnDlg : public TConfirmCancelDialog {
 public:
  explicit TfSectnDlg(QWidget* parent = nullptr);
  ~TfSectnDlg() override;

  void Load(const SectnParms& p, const SecHtchPrm& h);
  void SectionDialogStore(SectnParms& p, SecHtchPrm& h);

  // The enabling rules.
  void ChBOrigClrsClick();
  void ChBAutoHatchClick();
  void ChBBackgroundClick();
  void CBPointTypeChange();
  void ChBPointsClick();
  void ChBLimitZClick();
  void ChBDrawArrowsClick();
  void ChBUnfoldClick();
  void BtnSolidSettingsClick();
  void BtnBrowseSymbolClick();
  void PSectnClrClick();
  void PBgndClrClick();
  void PArrowClrClick();
  void PFoldLineClrClick();
  void PHatchClrClick();

  // Whether a colour panel is shown "on".
  static bool PanelOn(const QPushButton* panel);

  // The palette picker; tests put their own.
  std::function<bool(int32_t& colour)> PickColour;

  QGroupBox *GBSection, *GBZrange, *GBarrows, *GBSectnLine;
  QCheckBox *ChBOrigClrs, *ChBAutoHatch, *ChBBackground, *ChBOrigBGClrs, *ChBPoints;
  QPushButton *PSectnClr, *PHatchClr, *PBgndClr, *PArrowClr, *PFoldLineClr;
  QRadioButton *RBSolid, *RBhatch, *RBNoOutline, *RBOutline, *RBSepOutline;
  QPushButton *BtnSolidSettings, *BtnhatchSettings;
  QComboBox* CBPointType;
  QLabel* LblRadius;
  TDistDropDown* DDDRadius;
  QCheckBox* ChBLimitZ;
  QLabel *LblMinZ, *LblMaxZ;
  TDistDropDown *DDDMinZ, *DDDMaxZ;
  QCheckBox* ChBDrawArrows;
  QRadioButton *RBStandardArrows, *RBSymbolArrow;
  QLabel *lblSymFile, *lblArrowSz;
  QLineEdit* eSymFileName;
  QPushButton* BtnBrowseSymbol;
  TDistDropDown* DDDArrowSz;
  QComboBox* CBArrowSymSz;
  QCheckBox *ChBUnfold, *CBDrawFoldLines;
  QLabel *lblBulgeDivs, *lblWeight, *lblLineTp, *lblLnSpacing, *lblOshoot;
  QComboBox *CBbulgedivs, *CBLineWeight, *CBLineTp;
  TDistDropDown *DDDLnSpacing, *DDDOshoot;
  QPushButton *BtnOk, *BtnCancel;

  // The working values the panels and the two settings dialogs edit.
  uint8_t sectionColour = 0, backgroundColour = 0, foldLineColour = 0, hatchColour = 0;
  int32_t arrowColour = 0;
  FillSettings fill{};
  std::string hatchName;
  double hatchScale = 1, hatchAngle = 0;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildSection();
  void BuildZRange();
  void BuildArrows();
  void BuildFold();
  void Connect();
  void SetCaptions();
  bool Pick(int32_t& colour);
  int32_t currentColour_ = 0;
  std::unique_ptr<FormDpi> dpi_;
};

// Shows the dialog on the two records; true, with the records written, on
// OK.
bool SectionSettingsDialog(SectnParms& p, SecHtchPrm& h);

}  // namespace krvn
