// The settings of the selected layers in the layer manager: base and
// height, line type and spacing, material, the 2D and 3D shown flags, the
// scale range, and the dynamic and persistent switches.
#include "dialogs/layer_manager_dialog.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <algorithm>

#include "controls/combo_boxes.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/upcalls.h"
#include "dialogs/arch_style_controls.h"
#include "display/redraw.h"
#include "o2c/materials/material_assign.h"
#include "platform/dialogs.h"
#include "style_tables/linetypes/line_type_table.h"

namespace krvn {

namespace {

constexpr int32_t kMsgSeveralLayersMaterial = 4771;
constexpr int32_t kMsgNoMinScale = 5247, kMsgNoMaxScale = 5248;
constexpr int32_t kMsgPersistentNextStart = 5307;

QString QLayerSettings(const std::string& s) { return QString::fromStdString(s); }
QString MLayerSettings(int32_t n) { return QLayerSettings(msg_get(n)); }

MaterialAssigner& Assigner() {
  static MaterialAssigner assigner;
  return assigner;
}

}  // namespace

void SetMaterialAssigner(MaterialAssigner assigner) { Assigner() = std::move(assigner); }

bool TLyrMgr::SymbolEditor() {
  const TKVAddrSpace* space = ActiveAddrSpace();
  return space && space->symbolEditor;
}

void TLyrMgr::FillMaterialBox(const QString& text) {
  std::vector<std::string> names = Materials().LoadedMaterials();
  // The first entry is the list's default ("no material"); the rest sorted.
  if (names.size() > 2)
    std::stable_sort(names.begin() + 1, names.end(),
                     [](const std::string& x, const std::string& y) { return AnsiUpperCase(x) < AnsiUpperCase(y); });
  CBLyrMaterial->clear();
  for (const std::string& n : names) CBLyrMaterial->addItem(QLayerSettings(n));
  CBLyrMaterial->setCurrentIndex(text.isEmpty() ? -1 : CBLyrMaterial->findText(text, Qt::MatchFixedString));
  ComboFitDropWidth(CBLyrMaterial);
}

void TLyrMgr::FillLineTypeBox(const QString& text) {
  std::vector<std::string> names;
  GetLoadedLines(&names, true, false);
  CBLyrLType->clear();
  for (const std::string& n : names) CBLyrLType->addItem(QLayerSettings(n));
  CBLyrLType->setCurrentIndex(text.isEmpty() ? -1 : CBLyrLType->findText(text, Qt::MatchFixedString));
  ComboFitDropWidth(CBLyrLType);
}

void TLyrMgr::FillScaleBoxes() {
  // Position i is scale-list entry i; position 0 means no limit.
  const int32_t count = std::clamp(SavevarScaleCount(), 0, kScaleEntries);
  for (QComboBox* box : {CBMinScale, CBMaxScale}) {
    box->clear();
    box->addItem(MLayerSettings(box == CBMinScale ? kMsgNoMinScale : kMsgNoMaxScale));
    for (int32_t n = 1; n <= count; ++n) box->addItem(QLayerSettings(TrimBlanks(ScaleEntryName(n))));
    box->setCurrentIndex(-1);
  }
}

void TLyrMgr::UpdateControls() {
  if (filling_) return;
  dirty_ = false;
  // The order box: ticked for the user after moves and insertions until
  // the user clicks it; usable exactly while the order differs.
  const bool orderChanged = List.LayerOrderChanged(true);
  if (orderChanged && !userChoseOrder_ && (List.Moved || List.Inserted)) SaveNewLayerOrder->setChecked(true);
  SaveNewLayerOrder->setEnabled(orderChanged);
  if (keptOpen_) RevertButton->setEnabled(sorted_ && SaveNewLayerOrderButton->isEnabled());
  const int32_t count = List.Count();
  const int32_t chosen = List.SelectedCount();
  int32_t one = -1;
  for (int32_t i = 0; i < count && one < 0; ++i)
    if (List.Selected(i)) one = i;
  bool anyOn = false;
  for (int32_t i = 0; i < count; ++i) anyOn = anyOn || List.Item(i).IsOn;

  NewLayerButton->setEnabled(List.FreeLayerSlots() > 0);
  DeleteEmptyButton->setEnabled(count > 1);
  AllOnButton->setEnabled(count > 1);
  ActiveOnlyButton->setEnabled(count > 1);
  // The arrows while the selection has room to move that way.
  UpArrowButton->setEnabled(chosen > 0 && !List.Selected(0) && !Editing());
  DownArrowButton->setEnabled(chosen > 0 && !List.Selected(count - 1) && !Editing());
  DeleteButton->setEnabled(chosen > 0);
  EraseButton->setEnabled(chosen > 0);
  SetActiveButton->setEnabled(chosen == 1 && count > 1);
  // Materials by colour leave the layers' materials alone.
  const bool materials = chosen > 0 && SvViewerObjectsBy() == 0;
  BtnMaterials->setEnabled(materials);
  MaterialsByLayerBox->setEnabled(materials);
  CBLyrMaterial->setEnabled(materials);
  for (QWidget* w : {static_cast<QWidget*>(Button2D), static_cast<QWidget*>(Button3D),
                     static_cast<QWidget*>(CBMinScale), static_cast<QWidget*>(CBMaxScale)})
    w->setEnabled(chosen > 0);
  const bool z = ChkZByLayer->isChecked() && chosen > 0;
  for (QWidget* w : {static_cast<QWidget*>(LblZb), static_cast<QWidget*>(LblZh), static_cast<QWidget*>(ELyrZb),
                     static_cast<QWidget*>(ELyrZh)})
    w->setEnabled(z);
  CBLyrLType->setEnabled(ChkLTypeByLayer->isChecked() && chosen > 0);
  ELyrLSpacing->setEnabled(ChkLSpacingByLayer->isChecked() && chosen > 0);
  OkButton->setEnabled(anyOn || keptOpen_);
  ApplyButton->setEnabled(OkButton->isEnabled());

  if (chosen == 1) {
    const TLyrDataObject& it = List.Item(one);
    ELyrZb->SetValue(it.ZBase);
    ELyrZh->SetValue(it.ZHeight);
    ELyrLSpacing->SetValue(it.LineSpacing);
    Button2D->setChecked(it.Show2D);
    Button3D->setChecked(it.Show3D);
    CBMinScale->setCurrentIndex(it.MinScale >= 0 && it.MinScale < CBMinScale->count() ? it.MinScale : -1);
    CBMaxScale->setCurrentIndex(it.MaxScale >= 0 && it.MaxScale < CBMaxScale->count() ? it.MaxScale : -1);
    std::string material;
    if (it.Material == 0)
      CBLyrMaterial->setCurrentIndex(CBLyrMaterial->count() > 0 ? 0 : -1);
    else if (Materials().MaterialName(ActiveAddrSpace(), it.Material, material))
      CBLyrMaterial->setCurrentIndex(CBLyrMaterial->findText(QLayerSettings(material), Qt::MatchFixedString));
    line_desc desc;
    int32_t known = 0;
    const bool named = it.LineType != 0 && GetLineTypeDesc(it.LineType, desc) && GetLineTypeNum(desc.name, known);
    CBLyrLType->setCurrentIndex(named ? CBLyrLType->findText(QLayerSettings(desc.name), Qt::MatchFixedString) : -1);
  } else {
    for (TKVEditDistance* e : {ELyrZb, ELyrZh, ELyrLSpacing}) e->clear();
    CBMinScale->setCurrentIndex(-1);
    CBMaxScale->setCurrentIndex(-1);
    if (chosen > 1) {
      CBLyrMaterial->setCurrentIndex(-1);
      CBLyrLType->setCurrentIndex(-1);
      // Several rows take the first one's 2D and 3D flags.
      const bool show2d = List.Item(one).Show2D, show3d = List.Item(one).Show3D;
      Button2D->setChecked(show2d);
      Button3D->setChecked(show3d);
      for (int32_t i = 0; i < count; ++i)
        if (List.Selected(i)) {
          List.Item(i).Show2D = show2d;
          List.Item(i).Show3D = show3d;
        }
    }
  }
}

// Each setting goes to every selected row; the kept-open window applies it.
void TLyrMgr::ZByLayerClick() {
  UpdateControls();
  if (keptOpen_) Changed();
}

void TLyrMgr::LineTypeByLayerClick() {
  if (ChkLTypeByLayer->isChecked()) List.AddMissingLineTypes();
  UpdateControls();
  if (keptOpen_) Changed();
}

void TLyrMgr::SpacingByLayerClick() {
  if (ChkLSpacingByLayer->isChecked()) List.AddMissingSpacings();
  UpdateControls();
  if (keptOpen_) Changed();
}

void TLyrMgr::ZEditExit(bool base) {
  TKVEditDistance* edit = base ? ELyrZb : ELyrZh;
  if (edit->text().trimmed().isEmpty() || List.SelectedCount() == 0) return;
  const double v = edit->GetValue();
  for (int32_t i = 0; i < List.Count(); ++i)
    if (List.Selected(i)) (base ? List.Item(i).ZBase : List.Item(i).ZHeight) = v;
  if (keptOpen_) Changed();
}

void TLyrMgr::SpacingEditExit() {
  if (ELyrLSpacing->text().trimmed().isEmpty() || List.SelectedCount() == 0) return;
  const double v = ELyrLSpacing->GetValue();
  for (int32_t i = 0; i < List.Count(); ++i)
    if (List.Selected(i)) List.Item(i).LineSpacing = v;
  if (keptOpen_) Changed();
}

void TLyrMgr::LineTypeChosen() {
  if (CBLyrLType->currentIndex() < 0) return;
  int32_t number = 0;
  if (!GetLineTypeNum(CBLyrLType->currentText().toStdString(), number)) number = 0;
  for (int32_t i = 0; i < List.Count(); ++i)
    if (List.Selected(i)) List.Item(i).LineType = number;
  if (keptOpen_) Changed();
}

void TLyrMgr::MaterialChosen() {
  if (CBLyrMaterial->currentIndex() < 0) return;
  const auto number = static_cast<int16_t>(Materials().FindName(ActiveAddrSpace(), CBLyrMaterial->currentText().toStdString()));
  for (int32_t i = 0; i < List.Count(); ++i)
    if (List.Selected(i)) List.Item(i).Material = number;
  if (keptOpen_) Changed();
}

void TLyrMgr::MaterialsClick() {
  TakeSelection();
  const int32_t chosen = List.SelectedCount();
  if (chosen == 0) return;
  int32_t one = 0;
  while (!List.Selected(one)) ++one;
  int32_t material = chosen == 1 ? List.Item(one).Material : -1;
  const std::string caption = chosen == 1 ? List.Item(one).DisplayName : msg_get(kMsgSeveralLayersMaterial);
  const bool ok = Assigner() ? Assigner()(caption, material, this)
                             : AssignMaterials(chosen == 1 ? 0 : 1, NilAddr(), caption, &material);
  smart_regen();
  FillMaterialBox(CBLyrMaterial->currentText());
  if (ok && material >= 0)
    for (int32_t i = 0; i < List.Count(); ++i)
      if (List.Selected(i)) List.Item(i).Material = static_cast<int16_t>(material);
  Changed();
}

void TLyrMgr::ShowFlagsClick(bool threeD) {
  TakeSelection();
  for (int32_t i = 0; i < List.Count(); ++i) {
    if (!List.Selected(i)) continue;
    TLyrDataObject& it = List.Item(i);
    it.Show2D = Button2D->isChecked();
    it.Show3D = Button3D->isChecked();
    // One of the two always stays set.
    if (!threeD && !it.Show2D) it.Show3D = true;
    if (threeD && !it.Show3D) it.Show2D = true;
  }
  Changed();
}

void TLyrMgr::ScaleChosen() {
  const int minimum = CBMinScale->currentIndex(), maximum = CBMaxScale->currentIndex();
  if (minimum < 0 && maximum < 0) return;
  for (int32_t i = 0; i < List.Count(); ++i) {
    if (!List.Selected(i)) continue;
    if (minimum >= 0) List.Item(i).MinScale = minimum;
    if (maximum >= 0) List.Item(i).MaxScale = maximum;
  }
  Changed();
}

void TLyrMgr::DynamicClick() {
  RealTimeUpdates = ChkDynamic->isChecked();
  Write_Ini_Bool("Layer Manager", "Dynamic Updates", RealTimeUpdates);
}

void TLyrMgr::PersistentClick() {
  const bool on = PersistentCheck->isChecked();
  if (keptOpen_) {
    Write_Ini_Bool("Layer Manager", "Persistent", on);
  } else {
    ApplyButton->setEnabled(on != persistentAtOpen_);
    if (on == persistentAtOpen_) return;
    // The mode itself changes at the next start.
    Write_Ini_Bool("Layer Manager", "Persistent", on);
  }
  platform::ShowMessageDialog(msg_get(kMsgPersistentNextStart), 1, platform::kMbOK);
}

}  // namespace krvn
