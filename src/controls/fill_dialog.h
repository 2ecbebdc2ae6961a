// The fill dialog: edits a fill settings record, either a solid or pattern
// fill (fill colour, one of seven patterns, pattern colour, each colour
// optionally the entity's own) or an image fill (a file, with or without
// its aspect ratio kept), with a preview of the solid or pattern fill.
// EditFillSettings runs it modally on a copy of the caller's record and
// gives the copy back only on OK.
#pragma once

#include <QtWidgets/QDialog>
#include <QtCore/QRect>
#include <cstdint>
#include <functional>
#include <string>

#include "controls/small_controls.h"
#include "style_tables/fills/fill_attributes.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QFrame;

namespace krvn {

inline constexpr int32_t kMsgFillDialogCaption = 3668;
inline constexpr int32_t kMsgFillImageTitle = 3455;
inline constexpr int32_t kMsgFirstPatternName = 3807;  // 3807..3813

class TFBmpFill : public TConfirmCancelDialog {
 public:
  explicit TFBmpFill(QWidget* parent = nullptr);
  ~TFBmpFill() override;

  // The record the dialog edits; Load shows it in the controls.
  void Load(const FillSettings& settings);
  const FillSettings& Settings() const { return rec_; }

  // The colour pick of the two colour panels: the colour number in and out,
  // false when cancelled: the palette dialog, palette or true colours.
  std::function<bool(int32_t& colour)> PickColour;
  // The image open dialog: the name to start from in, the chosen one out.
  std::function<bool(std::string& fileName)> BrowseImage;

  // ---- handlers, as the controls call them ----
  void BtnOKClick();
  void ComboPatternChange();
  void PSolidClrClick();
  void PPatternClrClick();
  void ChkFillEntColorClick();
  void ChkPatternEntColorClick();
  void BtnBrowseClick();
  void ChkFillClick();
  void ChkImgClick();
  void UpdatePatternControls();
  void UpdateGroups();
  void PaintPreview();
  // The preview box's paint: the fill over the fill colour.
  void PaintRefreshPaint(class QPainter& p);
  // One item of the pattern list: white, a 15 x 15 swatch of the pattern in
  // black and the pattern's name 5 pixels right of it.
  void ComboPatternDrawItem(class QPainter& p, int index, const QRect& rect);
  // The two colours the preview shows (device values 0x00BBGGRR).
  uint32_t PreviewFillColour() const { return shownFill_; }
  uint32_t PreviewPatternColour() const { return shownPattern_; }
  QRect PreviewRect() const { return previewRect_; }

  QPushButton* BtnOK = nullptr;
  QPushButton* BtnCancel = nullptr;
  QGroupBox* GrpPreview = nullptr;
  QFrame* PanelFill = nullptr;
  QWidget* PaintRefresh = nullptr;
  QGroupBox* GrpFill = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QComboBox* ComboPattern = nullptr;
  QPushButton* PSolidClr = nullptr;
  QPushButton* PPatternClr = nullptr;
  QCheckBox* ChkFillEntColor = nullptr;
  QCheckBox* ChkPatternEntColor = nullptr;
  QGroupBox* GrpImage = nullptr;
  QToolButton* BtnBrowse = nullptr;
  QCheckBox* ChkImgAspect = nullptr;
  QLineEdit* EImage = nullptr;
  QCheckBox* ChkFill = nullptr;
  QCheckBox* ChkImg = nullptr;

 protected:
  void ConfirmAction() override { BtnOKClick(); }
  void showEvent(QShowEvent* event) override;

 private:
  friend class PreviewBox;
  void TakeControls();
  void ShowColour(QPushButton* panel, uint32_t colour);

  FillSettings rec_{};
  QRect previewRect_;
  uint32_t shownFill_ = 0;
  uint32_t shownPattern_ = 0;
};

// Runs the dialog on the record; true, with the record changed, on OK.
bool EditFillSettings(FillSettings& settings);

// The image open dialog (title message 3455), starting from the name; the
// chosen file's name, false when cancelled. A test or a macro run may put
// its own chooser in place.
bool BrowseImageFile(std::string& fileName);
void SetImageBrowser(std::function<bool(std::string& fileName)> browser);

}  // namespace krvn
