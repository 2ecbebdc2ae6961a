#include "attributes/properties/object_properties_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <charconv>
#include <cstring>

#include "commands/function_labels.h"
#include "core/angles.h"
#include "core/distances.h"
#include "core/ini_file.h"
#include "core/lgl_addr.h"
#include "core/messages.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/entity_store.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/object_entities.h"
#include "database/streams.h"
#include "database/undo_buffer.h"
#include "database/upcalls.h"
#include "display/display_list.h"
#include "display/redraw.h"
#include "architecture/arch_object.h"
#include "database/symbol_table.h"
#include "platform/dialogs.h"
#include "controls/form_dpi.h"

namespace krvn {

namespace {

// Members of a symbol read at most; a longer chain is damaged.
constexpr int32_t kMaxSymbolMembers = 100000;
constexpr int32_t kLayerWalkMax = 100000;
constexpr int32_t kDropDownCount = 24;
constexpr int32_t kArrowLabels[] = {268, 1132, 270, 956, 957, 1469};
constexpr int32_t kSlopeLabels[] = {1584, 1585, 1586};
constexpr int32_t kSmallButtonWidth = 25;
constexpr int32_t kSymbolArrow = 5;

// The window's settings in the dialogs GUI file, under its own name.
constexpr const char* kSettingsSection = "ObjectPropertiesForm";
constexpr const char* kSizeableKey = "Sizeable";

QString QObjectPropertiesForm(const std::string& s) { return QString::fromLocal8Bit(s.data(), static_cast<qsizetype>(s.size())); }

template <typename T>
T ReadObjectPropertiesForm(const void* p) {
  T v{};
  std::memcpy(&v, p, sizeof v);
  return v;
}

qlonglong AddrData(lgl_addr a) {
  return static_cast<qlonglong>((static_cast<uint64_t>(static_cast<uint32_t>(a.page)) << 32) |
                                static_cast<uint32_t>(a.offset));
}

// The shortest decimal form that reads back as the same number.
std::string RealTextObjectPropertiesForm(double v) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string{};
}

void Select(QComboBox* combo, int index) {
  const QSignalBlocker quiet(combo);
  combo->setCurrentIndex(index);
}

// Selects the entry whose item data equals value; none when absent.
void SelectData(QComboBox* combo, qlonglong value) {
  Select(combo, combo->findData(value));
}

}  // namespace

bool TObjectPropertiesForm::SizeableSetting() {
  const TKVIniFile gui(DialogsGuiFileName());
  return gui.ReadBool(kSettingsSection, kSizeableKey, false);
}
void TObjectPropertiesForm::SetSizeableSetting(bool on) {
  TKVIniFile gui(DialogsGuiFileName());
  gui.WriteBool(kSettingsSection, kSizeableKey, on);
}

TObjectPropertiesForm::TObjectPropertiesForm(QWidget* owner) : QDialog(owner) {
  setProperty(kPropertiesFormMark, true);
  setObjectName("ObjectPropertiesForm");
  sizeable_ = SizeableSetting();
  setSizeGripEnabled(sizeable_);
  if (sizeable_) {
    const int m = 256 * logicalDpiX() / 96;
    setMinimumSize(m, m);
  }

  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(0);

  TopPanel = new QWidget(this);
  auto* topRow = new QHBoxLayout(TopPanel);
  PreviewBox = new QGroupBox(QObjectPropertiesForm(msg_get(kMsgPreviewBox)), TopPanel);
  auto* pv = new QHBoxLayout(PreviewBox);
  ShowPreview = new QCheckBox(QObjectPropertiesForm(msg_get(kMsgShowPreview)), PreviewBox);
  GroundPlaneCheckbox = new QCheckBox(QObjectPropertiesForm(msg_get(kMsgGroundPlane)), PreviewBox);
  ChkRenderShowMaterials = new QCheckBox(QObjectPropertiesForm(msg_get(kMsgShowMaterials)), PreviewBox);
  for (QCheckBox* c : {ShowPreview, GroundPlaneCheckbox, ChkRenderShowMaterials}) {
    pv->addWidget(c);
    // The object viewer is not available: no preview, its boxes disabled.
    c->setEnabled(false);
  }
  DialogGroupBox = new QGroupBox(QObjectPropertiesForm(msg_get(kMsgDialogBox)), TopPanel);
  auto* dv = new QHBoxLayout(DialogGroupBox);
  SizeableChk = new QCheckBox(QObjectPropertiesForm(msg_get(kMsgSizeable)), DialogGroupBox);
  SizeableChk->setChecked(sizeable_);
  dv->addWidget(SizeableChk);
  topRow->addWidget(PreviewBox);
  topRow->addWidget(DialogGroupBox);
  top->addWidget(TopPanel);
  connect(SizeableChk, &QCheckBox::toggled, this, [this](bool on) {
    SetSizeableSetting(on);
    done(kPropsResultReopen);
  });

  PanelSymbol = new QWidget(this);
  LblSymbol = new QLabel(QObjectPropertiesForm(msg_get(kMsgSymbolMember)), PanelSymbol);
  LblSymbol->adjustSize();
  CBSymbolEntities = new QComboBox(PanelSymbol);
  PanelSymbol->hide();
  top->addWidget(PanelSymbol);
  connect(CBSymbolEntities, &QComboBox::activated, this, [this](int i) { CBSymbolEntitiesSelect(i); });

  Scroller = new QScrollArea(this);
  top->addWidget(Scroller, 1);
  ButtonPanel = new QWidget(this);
  top->addWidget(ButtonPanel);

  rows_ = std::make_unique<TCtrlRows>(this, Scroller);
  rows_->TopPanel = TopPanel;
  rows_->SymbolPanel = PanelSymbol;
  rows_->SymbolLabel = LblSymbol;
  rows_->SymbolCombo = CBSymbolEntities;
  rows_->ButtonPanel = ButtonPanel;
  rows_->Sizeable = [this] { return sizeable_; };
  rows_->OnApply = [this](QObject* sender) { Apply(sender); };
  // The command buttons exist before the first fill.
  rows_->Layout(true);
  connect(rows_->BtnCancel, &QPushButton::clicked, this, [this] { done(kPropsResultCancel); });
  // The window opens where the user left it.
  dpi_ = std::make_unique<FormDpi>();
  RestoreDialogPlacement(this, *dpi_, "fTalvex", 1, false);
  FormDpiAfterConstruction(this, *dpi_, owner, false);
}

TObjectPropertiesForm::~TObjectPropertiesForm() {
  // The rows' controls go before the items that name them.
  rows_->Clear();
  items_.Clear();
}

void TObjectPropertiesForm::Open(const EntRecord& e) {
  mode_ = 0;
  entities_.assign(1, e);
  PanelSymbol->hide();
  SetCurrent(0);
}

bool TObjectPropertiesForm::OpenSymbol(const SymRec& symbol) {
  mode_ = 1;
  entities_.clear();
  TKVAddrSpace* space = ActiveAddrSpace();
  lgl_addr at{symbol.entfirst};
  for (int32_t n = 0; !isnil(at) && n < kMaxSymbolMembers; ++n) {
    EntRecord e;
    if (!ent_getin(e, space, at, true)) break;
    entities_.push_back(e);
    at = lgl_addr{e.next};
  }
  if (entities_.empty()) return false;
  {
    const QSignalBlocker quiet(CBSymbolEntities);
    CBSymbolEntities->clear();
    for (const EntRecord& e : entities_) {
      PropertyWork w;
      InitPropertyWork(w, e);
      TPropertyItemList scratch;
      GatherEntityItems(w, scratch, true);
      CBSymbolEntities->addItem(QObjectPropertiesForm(w.Caption));
    }
  }
  PanelSymbol->show();
  SetCurrent(0);
  return true;
}

void TObjectPropertiesForm::InitWork() {
  InitPropertyWork(work_, entities_[static_cast<size_t>(current_)]);
  work_.HasPickPoint = hasPickPoint_ && mode_ == 0;
  work_.PickPoint = pickPoint_;
}

void TObjectPropertiesForm::SetCurrent(int32_t index) {
  current_ = index;
  InitWork();
  KeepObjectState();
  Select(CBSymbolEntities, mode_ == 1 ? index : -1);
}

void TObjectPropertiesForm::KeepObjectState() {
  objectState_.clear();
  if (!ent_isobject(work_.Ent)) return;
  if (const TKVEntityObj* obj = ObjectFromId(ObjectId{work_.Ent.obj.obj})) objectState_ = obj->StreamToBuffer();
}

void TObjectPropertiesForm::DiscardObjectEdits() {
  if (!ent_isobject(work_.Ent) || objectState_.empty()) return;
  TKVEntityObj* obj = ObjectFromId(ObjectId{work_.Ent.obj.obj});
  if (!obj || obj->StreamToBuffer() == objectState_) return;
  TKVStream s(objectState_.data(), static_cast<int64_t>(objectState_.size()));
  StreamListRead(obj->streamList, s);
  // A style looked up under the dropped name must not stay cached.
  if (auto* arch = dynamic_cast<TKVArch*>(obj)) arch->SetStyleName(arch->StyleName.text);
}

int TObjectPropertiesForm::Execute(const EntRecord& e) {
  Open(e);
  return exec();
}

int TObjectPropertiesForm::ExecuteSymbol(const SymRec& symbol) {
  if (!OpenSymbol(symbol)) return kPropsResultCancel;
  return exec();
}

void TObjectPropertiesForm::showEvent(QShowEvent* e) {
  if (!filterOn_) {
    qApp->installEventFilter(this);
    filterOn_ = true;
  }
  FormDpiAfterConstruction(this, *dpi_, parentWidget(), true);
  Fill(false, true);
  QDialog::showEvent(e);
}

void TObjectPropertiesForm::done(int result) {
  // Edits not written leave the drawing's object as it is stored.
  if (result != kPropsResultOk) DiscardObjectEdits();
  if (isVisible()) SaveFormPlacement(this, *dpi_);
  if (filterOn_) {
    qApp->removeEventFilter(this);
    filterOn_ = false;
  }
  QDialog::done(result);
}

// ---- the grid --------------------------------------------------------------------------------

void TObjectPropertiesForm::Fill(bool refresh, bool fitWidth) {
  if (entities_.empty()) return;
  if (!refresh) {
    Scroller->hide();
    rows_->Clear();
    items_.Clear();
    GatherEntityItems(work_, items_, mode_ == 1);
    if (ent_isobject(work_.Ent))
      if (TKVEntityObj* obj = ObjectFromId(ObjectId{work_.Ent.obj.obj})) obj->AddPropertyItems(&items_);
    setWindowTitle(QObjectPropertiesForm(work_.Caption));
  }
  for (const auto& item : items_.items) {
    if (!refresh) rows_->AddRow(GetCaption(*item));
    MakeControls(*item, !refresh);
  }
  if (refresh) {
    rows_->FitForm(false);
  } else {
    rows_->Layout(fitWidth);
    Scroller->show();
  }
  rows_->UpdateEnabled();
  // The arrow row's button picks the symbol of a symbol head only.
  for (const auto& item : items_.items)
    if (item->Kind == kPropArrow && item->Button && item->Data)
      item->Button->setEnabled(item->Editor && item->Editor->isEnabled() && ReadObjectPropertiesForm<int32_t>(item->Data) == kSymbolArrow);
}

void TObjectPropertiesForm::MakeControls(TKRVNMenuItem& item, bool rebuild) {
  TKRVNMenuItem* it = &item;
  bool existed = false;
  auto wireCombo = [it](QComboBox* c) {
    c->setMaxVisibleItems(kDropDownCount);
    QObject::connect(c, &QComboBox::currentIndexChanged, c, [it, c](int) { it->ApplyValue(c); });
  };
  switch (item.Kind) {
    case kPropBool:
    case kPropChoice:
    case kPropLayer:
    case kPropStringList:
    case kPropView:
    case kPropSlopeForm: {
      auto* c = rows_->RowControl<QComboBox>(item, 1, existed);
      if (!existed) wireCombo(c);
      break;
    }
    case kPropArrow: {
      auto* c = rows_->RowControl<QComboBox>(item, 1, existed);
      if (!existed) wireCombo(c);
      bool had = false;
      auto* b = rows_->RowControl<QPushButton>(item, 2, had);
      if (!had) {
        b->setText(QObjectPropertiesForm(msg_get(kMsgSmallButton)));
        b->setFixedWidth(kSmallButtonWidth * logicalDpiX() / 96);
        QObject::connect(b, &QPushButton::clicked, b, [it, b] { it->ApplyValue(b); });
      }
      break;
    }
    case kPropByte:
    case kPropInt:
    case kPropDistance:
    case kPropReal:
    case kPropAngle: {
      auto* e = rows_->RowControl<QLineEdit>(item, 1, existed);
      if (!existed) {
        QObject::connect(e, &QLineEdit::editingFinished, e, [it, e] { it->ApplyValue(e); });
        QObject::connect(e, &QLineEdit::textEdited, e, [it] { it->MarkChanged(); });
      }
      break;
    }
    case kPropLineType:
    case kPropWinLineStyle: {
      auto* c = rows_->RowControl<TKVLinetypeCombo>(item, 1, existed);
      if (!existed) {
        if (item.Kind == kPropWinLineStyle) c->SetDoWinLineTypes(true);
        wireCombo(c);
      }
      break;
    }
    case kPropColour: {
      auto* c = rows_->RowControl<TKVColorCombo>(item, 1, existed);
      if (!existed) wireCombo(c);
      break;
    }
    case kPropString:
    case kPropTextStyle:
    case kPropBitmapFill:
    case kPropEntAction:
    case kPropButton: {
      auto* b = rows_->RowControl<QPushButton>(item, 1, existed);
      if (!existed) {
        b->setText(QObjectPropertiesForm(msg_get(item.ButtonCaption)));
        QObject::connect(b, &QPushButton::clicked, b, [it, b] { it->ApplyValue(b); });
      }
      break;
    }
    default:
      // Captions only.
      break;
  }
  ShowValue(item, rebuild || !existed);
}

void TObjectPropertiesForm::ShowValue(TKRVNMenuItem& item, bool rebuild) {
  const void* d = item.Data;
  auto* edit = qobject_cast<QLineEdit*>(item.Editor);
  auto* combo = qobject_cast<QComboBox*>(item.Editor);
  switch (item.Kind) {
    case kPropBool:
      if (rebuild) {
        const QSignalBlocker quiet(combo);
        combo->clear();
        combo->addItem(QObjectPropertiesForm(msg_get(item.TrueText ? item.TrueText : kMsgTrueDefault)));
        combo->addItem(QObjectPropertiesForm(msg_get(item.FalseText ? item.FalseText : kMsgFalseDefault)));
      }
      if (d) Select(combo, ReadObjectPropertiesForm<uint8_t>(d) ? 0 : 1);
      break;
    case kPropByte:
      if (d) edit->setText(QString::number(ReadObjectPropertiesForm<uint8_t>(d)));
      break;
    case kPropInt:
      if (d) edit->setText(QString::number(ReadObjectPropertiesForm<int32_t>(d)));
      break;
    case kPropDistance:
      if (d) edit->setText(QObjectPropertiesForm(tostr(ReadObjectPropertiesForm<double>(d))));
      break;
    case kPropReal:
      if (d) edit->setText(QObjectPropertiesForm(RealTextObjectPropertiesForm(ReadObjectPropertiesForm<double>(d))));
      break;
    case kPropAngle:
      if (d) edit->setText(QObjectPropertiesForm(ang2str(ReadObjectPropertiesForm<double>(d), false)));
      break;
    case kPropChoice:
      if (rebuild && d) {
        const QSignalBlocker quiet(combo);
        combo->clear();
        for (const TGroupItemsInt& c : item.Choices) combo->addItem(QObjectPropertiesForm(c.Name));
        int32_t stored = 0;
        switch (item.ValueType) {
          case 0: stored = ReadObjectPropertiesForm<uint8_t>(d); break;
          case 2: stored = ReadObjectPropertiesForm<uint16_t>(d); break;
          case 3: stored = ReadObjectPropertiesForm<int16_t>(d); break;
          default: stored = ReadObjectPropertiesForm<int32_t>(d); break;
        }
        int at = -1;
        for (size_t i = 0; i < item.Choices.size(); ++i)
          if (item.Choices[i].Value == stored) {
            at = static_cast<int>(i);
            break;
          }
        combo->setCurrentIndex(at);
      }
      break;
    case kPropLayer: {
      if (!d) break;
      const QSignalBlocker quiet(combo);
      combo->clear();
      if (mode_ == 0)
        if (TKVAddrSpace* space = ActiveAddrSpace()) {
          LyrRecord l;
          lgl_addr at = space->firstLayer;
          for (int32_t n = 0; !isnil(at) && n < kLayerWalkMax && ReadLayerRecord(space, at, l); ++n) {
            combo->addItem(QObjectPropertiesForm(GetFullLayerName(l)), AddrData(l.addr));
            at = l.next;
          }
        }
      SelectData(combo, AddrData(ReadObjectPropertiesForm<lgl_addr>(d)));
      break;
    }
    case kPropLineType:
      if (d) static_cast<TKVLinetypeCombo*>(combo)->SetLineTypeNumber(ReadObjectPropertiesForm<int32_t>(d));
      break;
    case kPropWinLineStyle:
      if (d) static_cast<TKVLinetypeCombo*>(combo)->SetLineTypeNumber(ReadObjectPropertiesForm<uint8_t>(d));
      break;
    case kPropColour:
      if (d) static_cast<TKVColorCombo*>(combo)->SetColor(ReadObjectPropertiesForm<int32_t>(d));
      break;
    case kPropStringList:
      if (rebuild) {
        const QSignalBlocker quiet(combo);
        combo->clear();
        for (const std::string& s : item.Strings) combo->addItem(QObjectPropertiesForm(s));
        combo->setCurrentIndex(item.Index);
      }
      break;
    case kPropView: {
      if (!d) break;
      const QSignalBlocker quiet(combo);
      combo->clear();
      combo->addItem(QStringLiteral("< None >"), AddrData(NilAddr()));
      for (const auto& [at, name] : LinkableViews()) combo->addItem(QObjectPropertiesForm(name), AddrData(at));
      SelectData(combo, AddrData(ReadObjectPropertiesForm<lgl_addr>(d)));
      break;
    }
    case kPropArrow:
    case kPropSlopeForm: {
      if (!d) break;
      const QSignalBlocker quiet(combo);
      combo->clear();
      if (item.Kind == kPropArrow)
        for (int32_t i = 0; i < 6; ++i) combo->addItem(QObjectPropertiesForm(lbl_caption(kArrowLabels[i])), i);
      else
        for (int32_t i = 0; i < 3; ++i) combo->addItem(QObjectPropertiesForm(lbl_caption(kSlopeLabels[i])), i);
      SelectData(combo, ReadObjectPropertiesForm<int32_t>(d));
      break;
    }
    default:
      break;
  }
}

// ---- applying ---------------------------------------------------------------------------------

void TObjectPropertiesForm::Apply(QObject* sender) {
  // A value still being typed is taken first (typing only marks its row),
  // and the changes the items reported are seen before deciding whether
  // anything is pending.
  if (sender == nullptr || sender == rows_->BtnOk)
    for (const auto& item : items_.items)
      if (auto* edit = qobject_cast<QLineEdit*>(item->Editor); edit && item->Changed) item->ApplyValue(edit);
  QCoreApplication::sendPostedEvents(this, PropertiesDirtyEventType());
  if (sender == rows_->BtnOk && !rows_->BtnApply->isEnabled()) {
    done(kPropsResultOk);
    return;
  }
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  if (undo) undo->SetStepName(windowTitle().toLocal8Bit().toStdString());
  EntRecord& e = work_.Ent;
  const lgl_addr addr{e.addr};
  if (!isnil(addr)) {
    EntRecord stored;
    const bool had = ent_get(stored, addr, false);
    if (had && mode_ == 0) ent_draw_dl(stored, 0, true);
    // A refused write (a locked layer) reports itself and writes nothing
    // more.
    if (ent_update(e))
      WriteBackEntity(work_);
    else
      DiscardObjectEdits();
    EntRecord now;
    if (ent_get(now, addr, true)) {
      e = now;
      if (mode_ == 0) ent_draw_dl(now, 1, true);
    }
    // Members of a symbol show in every instance of it.
    if (mode_ == 1) dwg_regen_all();
    // The whole drawing is drawn again from what is stored: the display
    // list's copy of the rewritten entity, and of those listed after it, no
    // longer draws the drawing as it now is.
    if (KVDispList* list = ActiveDispList()) dl_clear(*list);
    Shell().SetDrawingChanged(64);
  }
  entities_[static_cast<size_t>(current_)] = e;
  KeepObjectState();
  if (undo) undo->AddStop();
  rows_->BtnApply->setEnabled(false);
  if (sender == rows_->BtnApply) RefreshAfterApply();
  if (sender == rows_->BtnOk) done(kPropsResultOk);
}

void TObjectPropertiesForm::RefreshAfterApply() {
  // The working values follow what is stored now; the items that depend on
  // them (a dimension's texts) come back with the grid.
  InitWork();
  Fill(false, false);
}

void TObjectPropertiesForm::CBSymbolEntitiesSelect(int index) {
  if (index < 0 || index >= static_cast<int>(entities_.size()) || index == current_) return;
  if (rows_->BtnApply->isEnabled()) {
    if (platform::ShowMessageDialog(msg_get(kMsgPendingEdits), platform::kMtConfirmation, platform::kMbYesNo) ==
        platform::kMrYes) {
      Apply(this);
    } else {
      // The pending edits are dropped: the member as it is stored.
      DiscardObjectEdits();
      EntRecord stored;
      const lgl_addr at{entities_[static_cast<size_t>(current_)].addr};
      if (ent_get(stored, at, true)) entities_[static_cast<size_t>(current_)] = stored;
      rows_->BtnApply->setEnabled(false);
    }
  }
  SetCurrent(index);
  Fill(false, true);
}

// ---- messages and keys --------------------------------------------------------------------------

bool TObjectPropertiesForm::event(QEvent* e) {
  if (e->type() == PropertiesDirtyEventType()) {
    rows_->BtnApply->setEnabled(true);
    Fill(true, false);
    return true;
  }
  if (e->type() == PropertiesRefreshEventType()) {
    Fill(true, false);
    return true;
  }
  return QDialog::event(e);
}

void TObjectPropertiesForm::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // The edit box being typed in is left, so its value is taken; Enter
    // writes even when nothing is pending.
    rows_->BtnOk->setFocus();
    Apply(nullptr);
    done(kPropsResultOk);
    return;
  }
  if (e->key() == Qt::Key_Escape) {
    done(kPropsResultCancel);
    return;
  }
  QDialog::keyPressEvent(e);
}

bool TObjectPropertiesForm::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() != QEvent::MouseButtonRelease || !isVisible()) return QDialog::eventFilter(watched, e);
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w || w->window() != this) return QDialog::eventFilter(watched, e);
  auto* m = static_cast<QMouseEvent*>(e);
  if (m->button() == Qt::MiddleButton) {
    rows_->BtnOk->click();
    return true;
  }
  if (m->button() == Qt::RightButton && !(m->modifiers() & Qt::ShiftModifier)) {
    rows_->BtnCancel->click();
    return true;
  }
  return QDialog::eventFilter(watched, e);
}

// ---- the caller ---------------------------------------------------------------------------------

int ShowObjectProperties(QWidget* owner, lgl_addr entity, const point* pick) {
  int result = kPropsResultCancel;
  for (int round = 0; round < 100; ++round) {
    EntRecord e;
    if (!ent_get(e, entity, true)) return kPropsResultCancel;
    TObjectPropertiesForm form(owner);
    if (pick) form.SetPickPoint(*pick);
    result = form.Execute(e);
    if (result != kPropsResultReopen) break;
  }
  return result;
}

}  // namespace krvn
