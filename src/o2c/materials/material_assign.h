// The material assignment dialog: gives the drawing's render materials to
// layers, to the colours of the per-colour table, to one entity, or to a
// number the caller holds (a layer's material in the layer manager). The
// materials are edited on copies (with the material editor for one of them)
// and go back into the drawing, with the assignments, only on OK.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/lgl_addr.h"
#include "controls/small_controls.h"
#include "o2c/materials/material_editor.h"
#include "controls/form_dpi.h"

class QGroupBox;
class QLabel;
class QPainter;
class QRect;
class QListWidget;
class QPushButton;

namespace krvn {

class TFro2cPreview;

inline constexpr int32_t kMsgAssignColourCaption = 4770;
inline constexpr int32_t kMsgAssignCaption = 4771;
inline constexpr int32_t kMsgAssignEntityCaption = 4772;
inline constexpr int32_t kMsgAssignLeaveAsIs = 4773;
inline constexpr int32_t kMsgAssignEditButton = 4769;
inline constexpr int32_t kMsgAssignLayerBox = 5163;
inline constexpr int32_t kMsgAssignColourBox = 5164;
inline constexpr int32_t kMsgAssignMaterialsBox = 5165;
inline constexpr int32_t kMsgAssignPreviewBox = 5166;

// The grid of colours 1 to 255 (15 columns, 17 rows) of the colour panel.
class AssignColourGrid;

class TFo2cAssign : public TConfirmCancelDialog {
 public:
  explicit TFo2cAssign(QWidget* parent = nullptr);
  ~TFo2cAssign() override;

  // Prepares the mode (0 to 7), shows the dialog when it has a left panel,
  // and on OK writes the materials back and stores the assignments; slot,
  // when given, then takes the chosen material's number. True on OK.
  bool Run(int32_t mode, lgl_addr entity, const std::string& text, int32_t* slot);

  // ---- handlers, as the controls call them ----
  void LBMaterialClick();
  void LBLayerChange();
  void LBMaterialDrawItem(QPainter& canvas, int32_t index, bool selected, const QRect& rect) const;
  // The grid's cells by column and row from 0 (the last row's last cell is
  // no colour).
  void KVColorGridDrawCell(QPainter& canvas, int32_t column, int32_t row, const QRect& cell) const;
  void KVColorGridSelectCell(int32_t column, int32_t row);
  // Moving with the left button held edits the colour under the mouse.
  void KVColorGridMouseMove(bool leftHeld, int32_t column, int32_t row);
  void EditColour(int32_t colour);
  void BtnColorPrevClick();
  void BtnColorNextClick();
  void BtnLoadClick();
  void BtnNewClick();
  void BtnEditClick();

  int32_t Mode() const { return mode_; }
  int32_t EditedColour() const { return colour_; }
  MatObjectList& Items() { return list_; }
  // The material of the slot (of a layer row, a colour or 0).
  TMatObject* Slot(int32_t i) const { return i >= 0 && i < static_cast<int32_t>(slots_.size()) ? slots_[static_cast<size_t>(i)] : nullptr; }
  // The editor of BtnNew and BtnEdit runs this instead of its own dialog
  // when set (tests).
  std::function<bool(MatObjectList& list, int32_t index)> EditOne;

  QGroupBox *ColorLayerBox = nullptr, *MaterialsBox = nullptr, *PreviewBox = nullptr;
  QWidget *PColor = nullptr, *PLayer = nullptr, *PEntity = nullptr;
  AssignColourGrid* KVColorGrid = nullptr;
  QPushButton *BtnColorPrev = nullptr, *BtnColor = nullptr, *BtnColorNext = nullptr;
  QListWidget *LBLayer = nullptr, *LBMaterial = nullptr;
  QLabel* LblShape = nullptr;
  QPushButton *BtnEdit = nullptr, *BtnNew = nullptr, *BtnLoad = nullptr, *BtnOk = nullptr, *BtnCancel = nullptr;
  TFro2cPreview* FrPreview = nullptr;

 protected:
  bool OwnEvent(QWidget* target, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  bool Prepare(int32_t mode, lgl_addr entity, const std::string& text, int32_t* slot);
  void Apply(int32_t* slot);
  void FillMaterials();
  void SelectMaterial(const TMatObject* o);
  TMatObject* EntryOf(int32_t number);
  TMatObject* SelectedMaterial() const;
  void ShowPanel(QWidget* panel);
  void FormResize();

  int32_t mode_ = 0;
  int32_t colour_ = 1;
  MatObjectList list_;
  std::vector<TMatObject*> slots_;
  std::vector<lgl_addr> layers_;  // mode 2: the listed layers, in slot order
  lgl_addr entity_{};
  lgl_addr slotLayer_ = NilAddr();  // mode 5: the layer that takes the slot
  FormDpi dpi_;
};

// Runs the dialog (modes 0 to 7); callers regenerate the smart objects and
// refresh an open layer manager afterwards.
bool AssignMaterials(int32_t mode, lgl_addr entity, const std::string& text, int32_t* slot);

// The editor over all materials of the active drawing (View > Render >
// Settings, dialog command 1029), then the smart objects regenerated.
void MaterialEditorCommand();
// The assignment of a mode for callers, then the smart objects regenerated
// and a shown layer manager refreshed.
void MaterialAssignCommand(int32_t mode, lgl_addr entity);

}  // namespace krvn
