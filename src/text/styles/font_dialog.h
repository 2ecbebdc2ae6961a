// TFFontDlg, the one dialog in which the user chooses a font and the look of
// text: font, height, aspect, slant, weight or TrueType style, line factor,
// all caps, text scale, knock-out, underline and overline, justification
// and the TrueType fill and outline colours. It edits a text attribute
// record in one of four modes, keeps named text styles and draws a live
// preview. One instance is made on first use and reused until the program
// ends; while a macro plays keys the dialog stays hidden and the keys name
// a style or a font.
//
// The dialog works on its own copies: the caller's record and fill record
// change only when OK is pressed, so Cancel leaves them as they were.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QtCore/QString>
#include <QtWidgets/QDialog>

#include "core/drawing_state.h"
#include "display/text_attr.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace krvn {

class TFrCBFonts;

// What the dialog edits and where OK stores it.
inline constexpr uint8_t kFontDlgDimension = 0;  // the dimension text settings
inline constexpr uint8_t kFontDlgText = 1;       // the current text settings
inline constexpr uint8_t kFontDlgChange = 2;     // a change: empty fields and "unchanged" leave a setting alone
inline constexpr uint8_t kFontDlgRecord = 3;     // the caller's record, fully

// Slant and weight of the TrueType styles regular, italic, bold, bold italic.
inline constexpr double kTTFStyleSlant[4] = {0, 0.2618, 0, 0.2618};
inline constexpr int32_t kTTFStyleWeight[4] = {1, 1, 3, 3};

class FormDpi;

class TFFontDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TFFontDlg(QWidget* parent = nullptr);
  ~TFFontDlg() override;

  // True when the settings were accepted.
  bool Execute(uint8_t mode, TextAttrRec& rec, TTFFillRec& fill);

  // The steps of Execute, for callers that drive the dialog themselves:
  // take the caller's records and fill the controls; then OK (false, the
  // dialog open, when a value is invalid).
  void Prepare(uint8_t mode, TextAttrRec& rec, TTFFillRec& fill);
  bool BtnOkClick();
  // The dialog's own record and working fill record.
  const TextAttrRec& Record() const { return rec_; }
  const TTFFillRec& WorkingFill() const { return work_; }

  // Validates the controls into target; asChange leaves empty fields
  // unset; with showErrors the message (3661 and one line per group) is
  // shown. False when a filled group is invalid.
  bool Validate(TextAttrRec& target, bool asChange, bool showErrors);
  // The text that the last failed validation showed (or would show).
  const std::string& LastErrors() const { return lastErrors_; }

  // Style operations of the buttons.
  void BtnAddTextStyleClick();
  void BtnUpdateTextStyleClick();
  void BtnDeleteTextStyleClick();
  void BtnCopyTextStyleClick();
  void BtnPasteTextStyleClick();
  void CBTextStylesSelect();
  // The handlers of the colour, layer-colour, knock-out, alignment and
  // preview controls, as their signals call them.
  void BtnFillClrClick();
  void BtnOutlineClrClick();
  void ChkFillLyrClrClick();
  void ChkOutlineLyrClrClick();
  void chkknockoutClick();
  void CBHAlignmentChange();
  void CBVAlignmentChange();
  void EditPreviewChange();
  void FrFontsCBoxSelect();
  // Reads a style or font name as keys played back would name it.
  void ReadFontValue(const std::string& value, bool playback);
  void UpdateStyleButtons();
  void FillTextStyles();

  // The questions the dialog asks, replaceable for tests: a new style's
  // name, a palette colour (mode 1 outline, 2 fill).
  std::function<bool(std::string& name)> AskStyleName;
  std::function<bool(int mode, int32_t& colour)> PickColour;

  // The sample the preview shows.
  QImage PreviewImage() const;

  TFrCBFonts* FrFonts = nullptr;
  QLineEdit* CBHeight = nullptr;
  QLineEdit* CBAspect = nullptr;
  QLineEdit* CBSlant = nullptr;
  QLineEdit* CBWeight = nullptr;
  QComboBox* CBStyle = nullptr;
  QLineEdit* CBFactor = nullptr;
  QLabel* PPreview = nullptr;
  QLineEdit* EditPreview = nullptr;
  QPushButton* BFillClr = nullptr;
  QPushButton* BOutlineClr = nullptr;
  QCheckBox* ChkFillLyrClr = nullptr;
  QCheckBox* ChkOutlineLyrClr = nullptr;
  QComboBox* CBTTFProp = nullptr;
  QCheckBox* ChkFontAll = nullptr;
  QCheckBox* ChkFontTTF = nullptr;
  QCheckBox* ChkFontShx = nullptr;
  QToolButton* BtnAddTextStyle = nullptr;
  QToolButton* BtnDeleteTextStyle = nullptr;
  QToolButton* BtnUpdateTextStyle = nullptr;
  QToolButton* BtnCopyTextStyle = nullptr;
  QToolButton* BtnPasteTextStyle = nullptr;
  QComboBox* CBTextStyles = nullptr;
  QCheckBox* ChkAllCaps = nullptr;
  QCheckBox* ChkTextScale = nullptr;
  QCheckBox* ckUnderline = nullptr;
  QCheckBox* ckOverline = nullptr;
  QCheckBox* chkknockout = nullptr;
  QCheckBox* chkknockoutborder = nullptr;
  QGroupBox* KnockOutGroup = nullptr;
  QComboBox* CBHAlignment = nullptr;
  QComboBox* CBVAlignment = nullptr;
  QGroupBox* GBHAlignment = nullptr;
  QGroupBox* GBVAlignment = nullptr;
  QGroupBox* GBSlant = nullptr;
  QGroupBox* GBWeight = nullptr;
  QGroupBox* GBStyle = nullptr;
  QGroupBox* GTTFProp = nullptr;
  QGroupBox* GBFactor = nullptr;
  QPushButton* BtnOk = nullptr;
  QPushButton* BtnCancel = nullptr;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void FillControls();
  void FontChanged(const std::string& name, uint8_t kind);
  void CBStyleSelect();
  void SetStyleExit();
  void CBTTFPropSelect();
  void PickClr(bool fill);
  void LyrClrClick(bool fill);
  void ChkFontAllClick();
  void ChkFontTypeClick();
  void ChkTextScaleClick();
  void AlignmentChange();
  void ShowSwatches();
  void Redraw();
  bool IsTrueType() const;
  bool HeightField(double& h) const;

  uint8_t mode_ = kFontDlgText;
  TextAttrRec* callerRec_ = nullptr;
  TTFFillRec* callerFill_ = nullptr;
  TextAttrRec rec_{};
  TTFFillRec work_{};
  bool stylesWritable_ = false;
  bool ok_ = false;
  bool kindGuard_ = false;
  bool filling_ = false;
  std::string lastErrors_;
  QString heightText_;   // the height field as filled, and the value it stands for
  double heightValue_ = 0;
  // Where the user left the dialog; saved as it closes.
  std::unique_ptr<FormDpi> dpi_;
};

// The program's one instance, made on first use.
TFFontDlg& FontDlg();

}  // namespace krvn
