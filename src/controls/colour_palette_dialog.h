// The palette dialog: the 255 palette colours on a 15 x 17 grid, through
// which every part of the program chooses a palette colour or a free
// colour and the user edits the palette. One dialog is made on first use
// and reused for every call; PickPaletteColor runs it modally in one of
// four modes and puts the palette table back unless the palette was
// being edited and the user chose OK.
#pragma once

#include <QtWidgets/QDialog>
#include <cstdint>
#include <functional>
#include <string>

#include "core/palette.h"
#include "controls/small_controls.h"

class QColor;
class QComboBox;
class QLabel;
class QPainter;
class QPalette;
class QLineEdit;
class QPushButton;

namespace krvn {

inline constexpr int32_t kMsgPaletteExt = 3461;
inline constexpr int32_t kGridColumns = 15;
inline constexpr int32_t kGridRows = 17;

enum PaletteMode : int32_t {
  kPickFreeColour = 0,      // value: a COLORREF
  kPickPaletteColour = 1,   // value: a colour number
  kPickPaletteOrTrue = 2,   // value: a colour number or a true colour (1000 + COLORREF)
  kEditPalette = 3,         // value: a colour number
};

// The cell (column, row from 0) of colour n and back; 0 outside the grid.
void ColourCell(int32_t n, int32_t& column, int32_t& row);
int32_t CellColour(int32_t column, int32_t row);
// The 255 cells of side s painted on the grid's widget, each in the colour
// colourOf gives it, with a sunken edge, and current marked by a disc.
void PaintColourGrid(QPainter& p, const QPalette& palette, int s, int32_t current,
                     const std::function<QColor(int32_t)>& colourOf);

class KVColorGrid;

class TfColorDlg : public TConfirmCancelDialog {
 public:
  explicit TfColorDlg(QWidget* parent = nullptr);
  ~TfColorDlg() override;

  // True when the user chose OK; value as the mode says.
  bool PickPaletteColor(int32_t mode, int32_t& value);

  // The free-colour pick of the edit button (a COLORREF in and out);
  // the colour picker unless a test sets its own.
  std::function<bool(uint32_t& colour)> PickColour;
  // The save dialog: the proposed file in, the chosen full path out.
  std::function<bool(std::string& path)> SavePath;

  // ---- handlers, as the controls call them ----
  void KVColorGridSelectCell(int32_t n);
  void KVColorGridDblClick();
  void KVColorGridMouseMove(int32_t n);
  void BtnOkClick();
  void BtnCancelClick();
  void BtnSaveClick();
  void BtnAdjustClick();
  void EClrNameExit();
  void ComboLoadChange();

  int32_t Selected() const { return selected_; }
  uint32_t Swatch() const { return swatch_; }
  const std::string& DialogPaletteName() const { return paletteName_; }

  KVColorGrid* Grid = nullptr;
  QLineEdit* EClrName = nullptr;
  QPushButton* BtnAdjust = nullptr;
  QLabel* PClr = nullptr;
  QLabel* RVal = nullptr;
  QLabel* GVal = nullptr;
  QLabel* BVal = nullptr;
  QComboBox* ComboLoad = nullptr;
  QPushButton* BtnSave = nullptr;
  QPushButton* BtnOk = nullptr;
  QPushButton* BtnCancel = nullptr;

 protected:
  void ConfirmAction() override { BtnOkClick(); }
  void CancelAction() override { BtnCancelClick(); }
  bool OwnEvent(QWidget* target, QEvent* event) override;

 private:
  void ShowSwatch(uint32_t colour, const std::string& name);
  void FillPaletteList();

  std::string paletteName_;
  int32_t selected_ = -1;
  uint32_t swatch_ = 0;
  bool rgbMode_ = false;
  bool ok_ = false;
  bool modified_ = false;
  int32_t mode_ = kPickPaletteColour;
};

// The dialog every caller shares.
TfColorDlg& ColorDialog();
bool PickPaletteColor(int32_t mode, int32_t& value);
// The export: mode 1 on the index, false when cancelled or the value
// pointer is null.
bool GetColorIndex(int32_t* index);
void RegisterColourDialogExports();

}  // namespace krvn
