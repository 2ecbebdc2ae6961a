// The smart wall style dialog: the number of lines and their offsets, the
// control line, each line's display properties, the hatch and fill of each
// cavity and the materials of covers, caps and openings, on the style
// dialog frame.
//
// A wall style is not one packed record: its settings block and its line
// records (one per line) are compared field by field as the walls use them,
// and the frame's attribute group edits the properties of the line chosen on
// the wall page.
#pragma once

#include <array>
#include <functional>

#include "dialogs/arch_style_dialog.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace krvn {

class TWallStyleObj;
struct WallLineRecord;

std::string WallStyleExt();

// The line whose colour a cavity's wall-line boxes take: the last line for
// cavity 1, then lines 1 and 2 (cavities counted from 1).
int32_t CavityWallLine(int32_t cavity, int32_t nLines);
// The comparison Apply and Revert follow: line count, reference line, per
// line the offset and inherit flag, the properties of lines that do not
// inherit, the cavity fields of every line but the last, the three
// materials and the six inherit flags.
bool WallStylesEqual(const TWallStyleObj& a, const TWallStyleObj& b);

class TfSmartWallStyle : public TStyleDialog {
 public:
  explicit TfSmartWallStyle(QWidget* parent = nullptr);

  // The frame's attribute group edits the properties of the line chosen on
  // the wall page; these are its controls under the wall page's names.
  TKVColorCombo* CBColor = nullptr;
  TKVLinetypeCombo* CBLineType = nullptr;
  TKVLinetypeCombo* CBWinLineType = nullptr;
  // The previews of the working copy: the frame's panel beside the line
  // properties, and one on the covers page.
  TStylePreview* Panel2 = nullptr;
  TStylePreview* Panel5 = nullptr;
  // Wall page.
  QComboBox* CBNWall = nullptr;
  QComboBox* CBControl = nullptr;
  QLabel* LblOverallWidth = nullptr;
  QComboBox* CBNLine = nullptr;
  TKVEditDistance* EWallDis = nullptr;
  QCheckBox* ChkInherit = nullptr;
  // Hatch/fill page.
  QComboBox* CBNHatchFillCavity = nullptr;
  TStyleCheckBox* ChkHatch = nullptr;
  QGroupBox* HatchSettingsGroup = nullptr;
  QComboBox* HatchComboBox = nullptr;
  TKVEditDistance* HatchScale = nullptr;
  TKVEditDistance* HatchAngle = nullptr;
  QLabel* LabelAngle = nullptr;
  TStyleCheckBox* MatchWallAngleChk = nullptr;
  TStyleCheckBox* FixedOriginChk = nullptr;
  TStyleCheckBox* HatchEntColorChk = nullptr;
  TStyleCheckBox* ChkFill = nullptr;
  QGroupBox* GrpFill = nullptr;
  QComboBox* ComboPattern = nullptr;
  TStyleCheckBox* ChkFillEntColor = nullptr;
  TStyleCheckBox* ChkPatternEntColor = nullptr;
  // The colour panels of the hatch, the solid fill and the fill pattern;
  // each is hidden while its wall-line box is checked.
  QPushButton* PHatchColor = nullptr;
  QPushButton* PSolidClr = nullptr;
  QPushButton* PPatternClr = nullptr;
  // The hatch preview (the cavity's pattern from its file) and the fill
  // preview.
  TStylePreview* PanelHatch = nullptr;
  TStylePreview* PaintRefresh = nullptr;
  // Asks a colour (the palette dialog in mode 2); tests put their answer
  // in its place.
  std::function<bool(int32_t& colour)> AskColour;
  // Covers page: per face kind (covers, caps, openings) the inside,
  // outside and assigned buttons, the cavity list and the material list.
  struct FaceKindControls {
    QRadioButton* inside = nullptr;
    QRadioButton* outside = nullptr;
    QRadioButton* assigned = nullptr;
    QComboBox* cavity = nullptr;
    QComboBox* material = nullptr;
    QPushButton* load = nullptr;
  };
  std::array<FaceKindControls, 3> Faces{};

  TWallStyleObj& Edit() const;
  // The line the wall page shows (0-based) and the cavity of the hatch/fill
  // page (0-based: its line record).
  int32_t CurrentLine() const;
  int32_t CurrentCavity() const;

  void CBNWallChange(bool bySender);
  void CBControlChange();
  void CBNLineChange(QObject* sender);
  void CBNHatchFillCavityChange(QObject* sender);
  // A click on a colour panel: the cavity's hatch (0), fill (1) or pattern
  // (2) colour.
  void ColourPanelClick(int32_t which);
  void PHatchColorClick() { ColourPanelClick(0); }
  void PSolidClrClick() { ColourPanelClick(1); }
  void PPatternClrClick() { ColourPanelClick(2); }
  // kind 0 covers, 1 caps, 2 openings; what: 0 inside, 1 outside,
  // 2 assigned, 3 the cavity list, 4 the material list, -1 none.
  void CBNCoversChange(int32_t kind, int32_t what);

  // The line properties of the line chosen on the wall page; each stores
  // its value into that line and refreshes.
  void EWallDisExit();
  void CBColorChange();
  void KVWeightExit();
  void ESpacingExit();
  void EWinSpacingExit();
  void CBLineTypeChange();
  void CBWinLineTypeChange();
  // The hatch and fill boxes of the cavity: each stores its own field and
  // shows the cavity again.
  void ChkHatchClick();
  void ChkFillClick();
  void MatchWallAngleChkClick();
  void FixedOriginChkClick();
  void HatchEntColorChkClick();
  void ChkFillEntColorClick();
  void ChkPatternEntColorClick();
  // All four material Load buttons: the material files are loaded, every
  // material list shows again the material it stands for, and the list of
  // the button clicked takes the material loaded.
  void BtnMaterialLoadClick(QObject* sender) override;
  // The hatch preview: the cavity's pattern read from its file at display
  // scale 10, the cavity's scale and angle 0, in the hatch colour.
  void PanelHatchPaint(QPainter& p, const QRect& r) const;
  // The fill preview: solid or one of six brush hatches, in the fill and
  // pattern colours (the wall line's where its box is checked).
  void PaintRefreshPaint(QPainter& p, const QRect& r) const;
  // An item of the fill pattern list: white, a 15 x 15 sample of the
  // pattern in black (item 0 solid) and the name 5 pixels right of it.
  void ComboPatternDrawItem(QPainter& p, int32_t index, const QRect& rect) const;
  // The colour a cavity's wall-line boxes take: its wall line's colour, the
  // current colour when that line takes the current settings.
  int32_t CavityLineColour(int32_t cavity) const;

 protected:
  std::unique_ptr<TStyleStringListObject> NewStyle(bool loadDefault) const override;
  uint8_t* RecordBytes(TStyleStringListObject& style) const override;
  size_t RecordSize() const override;
  void ShowSettings() override;
  void BindPages(bool drawingStyle) override;
  int32_t PageBlock(int32_t page) const override;
  bool PageEditable(int32_t page) const override { return page == 0; }
  void DialogRefreshState() override;
  bool WorkingCopyDiffers() const override;
  bool InPreview(const QWidget* w) const override;
  // Set Active and Load switch walls and smart walls on.
  void AfterSetActive() override;
  void AfterLoad() override;

 private:
  void BuildPages();
  void FillCavityLists();
  void FillControlList();
  void ShowOverallWidth();
  void PaintPreview(QPainter& p, const QRect& r) const;
  // Stores v into the chosen line's properties unless the line takes the
  // current settings.
  template <typename T>
  void StoreLineProp(size_t offset, T v);
  void CavityBoxClick(TStyleCheckBox* box, size_t offset);
  bool busy_ = false;
};

void ShowWallStyleDialog();

}  // namespace krvn
