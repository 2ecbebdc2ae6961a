// The material editor: the dialog in which the user edits the render
// materials of the active drawing (colours, reflection, opacity, refraction,
// highlight, options and texture) on copies, with a live preview, and the
// list operations the material assignment dialog shares with it. The copies
// go back into the drawing only on OK, each under the number it had.
#pragma once

#include <QtWidgets/QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/small_controls.h"
#include "controls/form_dpi.h"
#include "database/material_record.h"

class QChar;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QSlider;

namespace krvn {

class TFro2cPreview;

inline constexpr int32_t kMsgMatEditorCaption = 5101;
inline constexpr int32_t kMsgMatNameTaken = 4774;
inline constexpr int32_t kMsgMatNewTitle = -1631;
inline constexpr int32_t kMsgMatLoadButton = 4939;
inline constexpr int32_t kMsgMatNewButton = -1636;
inline constexpr int32_t kMsgMatSaveTitle = 3873;
inline constexpr int32_t kMsgMatPurgeAsk = 5157;
inline constexpr int32_t kMsgMatPurgeUnusedAsk = 5823;
inline constexpr int32_t kMsgMatUnloadAsk = 5827;
inline constexpr int32_t kMsgMatNoUndo = 5205;
inline constexpr int32_t kMsgMatTextureTitle = 4280;
inline constexpr int32_t kMsgMatOk = 3687;
inline constexpr int32_t kMsgMatCancel = 3688;
inline constexpr int32_t kMatItemHeight = 17;

// One material of an editor's list: a copy of a drawing material, marked
// changed by any edit, or the entry that stands for no material.
class TMatObject {
 public:
  MaterialRec rec = MatZero();
  bool changed = false;
  bool none = false;
  std::string Name() const { return MatName(rec); }
};
// The list an editor works on: the no-material entries first, then the
// materials by name without regard to case. The objects never move in
// memory while listed (the preview keeps a pointer to the shown record).
using MatObjectList = std::vector<std::unique_ptr<TMatObject>>;

// The program-wide material clipboard; its changed flag tells that it holds
// a material.
TMatObject& MaterialClipboard();
// The name of the material last confirmed with OK.
std::string& LastMaterialName();

// The option word the scene player expects: bits 10 to 15 the refraction
// less 1, bits 0 to 5 the options (texture sub-options only with a texture),
// bit 6 always.
int32_t MatControlFlags(const MaterialRec& m);

void SortMatList(MatObjectList& list);
int32_t MatListFind(const MatObjectList& list, const std::string& name);
int32_t MatListFindNumber(const MatObjectList& list, int32_t number);
void FreeMatObjectList(MatObjectList& list);
std::unique_ptr<TMatObject> MatNoneMaterial(int32_t msg);
// The active drawing's materials in chain order, then sorted, with the
// no-material entry (named by message noneMsg) first.
void FillMaterialList(MatObjectList& list, int32_t noneMsg);
// Writes the list's materials into the active drawing's table: each one
// over the material of its own number, so that entities, layers, styles
// and the per-colour table still name it; new ones after, with the next
// numbers. The numbers given are put back into the objects.
void WriteBackMaterials(MatObjectList& list);
// Material files chosen by the user into the list; index: the last one
// taken, -1 when none.
bool LoadMaterialFilesToList(MatObjectList& list, int32_t& index);
// Asks a new name (refusing the list's names) and makes a changed material
// with the defaults of colour 1.
bool NewMaterialObject(const MatObjectList& list, std::unique_ptr<TMatObject>& out);
// One row of an owner-drawn material list: diffuse colour square, texture
// square (a checker when a texture is applied) and the name.
void DrawMaterialItem(const MatObjectList& list, QPainter& canvas, int32_t index, bool selected, const QRect& rect);

// The texture scale (inches) as the drawing's units show it, and back;
// false for text that is no length or not above 0.
std::string MatScaleText(double scale);
bool MatScaleFromText(const std::string& text, double& scale);

class TFo2cParams : public TConfirmCancelDialog {
 public:
  explicit TFo2cParams(QWidget* parent = nullptr);
  ~TFo2cParams() override;

  // The full mode over the active drawing's materials; true on OK (the
  // materials are then written back).
  bool EditMaterials();
  // The single mode on the caller's object at index; true on OK (the caller
  // keeps the changed object).
  bool EditOneMaterial(MatObjectList& list, int32_t index);

  TMatObject* Current() const { return current_; }
  MatObjectList& Items() { return *items_; }
  TMatObject* GetMaterialAt(int32_t index, bool select);
  void ShowEditedMaterial();
  void UpdatePreview(bool repaintCombo);

  // ---- handlers, as the controls call them ----
  void CBMaterialChange();
  // One row of the combo's drop-down list (the delegate paints through it).
  void CBMaterialDrawItem(QPainter& canvas, int32_t index, bool selected, const QRect& rect) const;
  // The six bars and edits share one handler each, by the row of the value
  // (ambient, diffuse, specular, opacity, refraction, highlight).
  void BarChange(int32_t which);
  void EditChange(int32_t which);
  void AmbientBarChange() { BarChange(0); }
  void DiffuseBarChange() { BarChange(1); }
  void SpecularBarChange() { BarChange(2); }
  void OpacityBarChange() { BarChange(3); }
  void RefractiveBarChange() { BarChange(4); }
  void HiliteBarChange() { BarChange(5); }
  void AmbEditChange() { EditChange(0); }
  void DifEditChange() { EditChange(1); }
  void SpcEditChange() { EditChange(2); }
  void OpaEditChange() { EditChange(3); }
  void RefEditChange() { EditChange(4); }
  void HiliteEditChange() { EditChange(5); }
  // The characters the number edits and the texture-scale edit let
  // through as typed (backspace never reaches them as a character).
  static bool IntegerTestKeyPress(QChar key);
  static bool TexScaleEditKeyPress(QChar key);
  void ColourPanelClick(bool diffuse);
  void DiffuseColorPanelClick() { ColourPanelClick(true); }
  void ReflectionColorPanelClick() { ColourPanelClick(false); }
  void OptionClick(QCheckBox* box);
  void ChkSelfLitClick() { OptionClick(ChkSelfLit); }
  void ChkBothFaceClick() { OptionClick(ChkBothFace); }
  void ChkSmoothClick() { OptionClick(ChkSmooth); }
  void ChkTexMaskClick() { OptionClick(ChkTexMask); }
  void ChkTexColClick() { OptionClick(ChkTexCol); }
  void ChkTexReflClick() { OptionClick(ChkTexRefl); }
  void ChkTexturesClick(bool mark);
  void TexNameEditChange();
  void BtnBrowseTexClick();
  // The text the texture-scale edit had when it took the focus: an
  // unreadable entry goes back to it.
  void TexScaleEditEnter();
  void TexScaleEditExit();
  void Preset(int32_t which);
  void BtnMatMattClick() { Preset(0); }
  void BtnMatGlossyClick() { Preset(1); }
  void BtnMatGlassClick() { Preset(2); }
  // False when the name was refused (4774).
  bool EditMaterialNameExit();
  void BtnNewMaterialClick();
  void BtnCopyClick();
  void BtnPasteClick();
  void BtnMaterialLoadClick();
  void BtnMaterialSaveAsClick();
  void BtnMaterialPurgeClick(bool unused);
  void BtnUnloadClick();
  void BtnReloadClick();
  // OK ends and Cancel begins 4 pixels (at 96 dpi) from the preview's middle.
  void FormResize();

  QComboBox* CBMaterial = nullptr;
  QWidget *PMultiEdit = nullptr, *PSingleEdit = nullptr;
  QLineEdit *EditMatNameMulti = nullptr, *EditMatNameSingle = nullptr;
  QPushButton *BtnNewMat = nullptr, *BtnCopy = nullptr, *BtnPaste = nullptr, *BtnMaterialLoad = nullptr,
              *BtnMaterialSaveAs = nullptr, *BtnMaterialPurge = nullptr, *BtnMaterialPurgeAll = nullptr,
              *BtnReload = nullptr, *BtnUnload = nullptr;
  // Ambient, diffuse, specular, opacity, refraction, highlight.
  QSlider* Bars[6] = {};
  QLineEdit* Edits[6] = {};
  QSlider *&AmbientBar = Bars[0], *&DiffuseBar = Bars[1], *&SpecularBar = Bars[2], *&OpacityBar = Bars[3],
          *&RefractiveBar = Bars[4], *&HiliteBar = Bars[5];
  QLineEdit *&AmbEdit = Edits[0], *&DifEdit = Edits[1], *&SpcEdit = Edits[2], *&OpaEdit = Edits[3],
            *&RefEdit = Edits[4], *&HiliteEdit = Edits[5];
  QPushButton *DiffuseColorPanel = nullptr, *ReflectionColorPanel = nullptr;
  QCheckBox *ChkSelfLit = nullptr, *ChkBothFace = nullptr, *ChkSmooth = nullptr, *ChkTextures = nullptr,
            *ChkTexMask = nullptr, *ChkTexCol = nullptr, *ChkTexRefl = nullptr;
  QLineEdit *TexNameEdit = nullptr, *TexScaleEdit = nullptr;
  QLabel* LblTexScale = nullptr;
  QPushButton *BtnBrowseTex = nullptr, *BtnMatMatt = nullptr, *BtnMatGlossy = nullptr, *BtnMatGlass = nullptr;
  QPushButton *OKButton = nullptr, *CancelButton = nullptr;
  std::vector<QGroupBox*> ValueBoxes;
  TFro2cPreview* FrPreview = nullptr;

 protected:
  void ConfirmAction() override;
  bool OwnEvent(QWidget* target, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void Build();
  void FillCombo(const std::string& select);
  void RefillFromDrawing(const std::string& select);
  void FitDropWidth();
  bool PreviewOwns(QWidget* w) const;
  std::string BaseFileOf(const TMatObject& m) const;

  MatObjectList own_;
  MatObjectList* items_ = &own_;
  TMatObject* current_ = nullptr;
  QWidget* buttonRow_ = nullptr;
  bool single_ = false;
  bool previewOn_ = false;
  bool filling_ = false;
  std::string lastScaleText_;
  FormDpi dpi_;
};

}  // namespace krvn
