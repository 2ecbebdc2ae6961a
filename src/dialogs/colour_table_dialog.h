// The colour table dialog: the program's palette colours beside the
// AutoCAD colour indices, each side on a 15 x 17 grid. Picking a colour on
// the left shows the colour it maps to on the right; picking on the right
// changes the mapping. Edits live in the dialog until Save writes the
// table file of the current palette; Close drops them.
#pragma once

#include <QtWidgets/QDialog>
#include <cstdint>

#include "controls/small_controls.h"
#include "style_tables/colours/colour_table.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace krvn {

class ColourMapGrid;

inline constexpr int32_t kMsgTableExists = 401;  // the file's name, 96, line break, 1339

class TfTbl : public TConfirmCancelDialog {
 public:
  explicit TfTbl(QWidget* parent = nullptr);

  // ---- handlers, as the controls call them ----
  void KorvaneGridSelectCell(int32_t n);
  void AutoCADGridSelectCell(int32_t n, bool fromUser);
  void RGrpClick(int32_t direction);
  void BtnSaveClick();

  int32_t Direction() const { return direction_; }
  // The mapped number of entry n of the side shown on the left.
  int32_t MappedFrom(int32_t n) const;
  const ColourSide& ProgramSide() const { return program_; }
  const ColourSide& AutocadSide() const { return autocad_; }
  int32_t LeftCurrent() const;
  int32_t RightCurrent() const;
  // The two grids as widgets, for clicks.
  QWidget* LeftGrid() const;
  QWidget* RightGrid() const;

  QGroupBox* RGrp = nullptr;
  QRadioButton* RGrpToAutocad = nullptr;
  QRadioButton* RGrpToProgram = nullptr;
  ColourMapGrid* KorvaneGrid = nullptr;
  ColourMapGrid* AutoCADGrid = nullptr;
  QLabel* PClr1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* PClr2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QPushButton* BtnSave = nullptr;
  QPushButton* BtnClose = nullptr;

 protected:
  void ConfirmAction() override { BtnSaveClick(); }

 private:
  ColourSide& Source() { return direction_ == 0 ? program_ : autocad_; }
  ColourSide& Target() { return direction_ == 0 ? autocad_ : program_; }
  void ShowEntry(QLabel* swatch, QLabel* name, QLabel* rgb, const ColourMapEntry& e, int32_t n, bool programSide);

  ColourSide program_{};
  ColourSide autocad_{};
  int32_t direction_ = 0;
};

// The main menu's colour table item: the dialog, modally.
void ShowColourTableDialog();

}  // namespace krvn
