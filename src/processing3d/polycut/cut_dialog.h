// The polygon cut's settings dialog: how the path is given, the path type
// and width, arc sampling, the cut type with its heights and level, the
// colours, the edge hiding and the volume unit, with a small cross-section
// sketch of the chosen cut in the chosen colours.
#pragma once

#include <cstdint>
#include <memory>

#include <QtWidgets/QWidget>

#include "controls/small_controls.h"
#include "processing3d/polycut/polycut_settings.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace krvn {

class FormDpi;

// Black or white, whichever reads on the colour (0x00BBGGRR).
uint32_t ContrastColor(uint32_t colour);

class TFPlyCutDlg;

// The 87 x 66 sketch.
class TPlyCutDiagram : public QWidget {
 public:
  explicit TPlyCutDiagram(TFPlyCutDlg* owner);
  QSize sizeHint() const override { return QSize(87, 66); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TFPlyCutDlg* owner_;
};

class TFPlyCutDlg : public TConfirmCancelDialog {
 public:
  explicit TFPlyCutDlg(QWidget* parent = nullptr);
  ~TFPlyCutDlg() override;

  // Shows the dialog modally on the record; OK writes the controls back.
  bool Execute(PlyCutSettings& s);
  void Load(const PlyCutSettings& s);
  void ReadSettings(PlyCutSettings& s) const;
  void UpdateControls();
  void DrawDiagram(QPainter& p) const;

  void PLevelClrClick();
  void PLevelSdClrClick();

  QRadioButton *RGCutTypeEntity, *RGCutTypeLine;
  QComboBox* CBBulgeDivs;
  TDistDropDown *DDDMaxArc, *DDDPathWidth, *DDDIndentDepth, *DDDUpliftHeight, *DDDZLevel, *DDDMaxCut, *DDDMaxFill;
  QRadioButton *RBPerimiter, *RBCenterPath, *RBSidePath;
  QRadioButton *RBRemove, *RBCutEdge, *RBIndent, *RBUplift, *RBLevel;
  QRadioButton *RBZlevel, *RBMaxCut, *RBMaxFill;
  QRadioButton *RBmeters, *RByards, *RBfeet;
  QLabel *lblBulgeDivs, *lblMaxArc, *LblPathWidth, *Label2, *lblDepth, *lblHeight;
  QPushButton *PLevelClr, *PLevelSdClr, *BtnSurfClr, *BtnSideClr, *BtnOk, *BtnCancel;
  QCheckBox* ChBHideEdge;
  TPlyCutDiagram* PaintBox1;
  int32_t surfaceColour = 0;
  int32_t sideColour = 0;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void PaintPanel(QPushButton* panel, int32_t colour);
  void SetCaptions();
  PlyCutSettings loaded_{};
  std::unique_ptr<FormDpi> dpi_;
};

// Runs the dialog on the record; true when it was confirmed.
bool PlyCutDialogExecute(PlyCutSettings& s);

}  // namespace krvn
