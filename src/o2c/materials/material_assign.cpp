#include "o2c/materials/material_assign.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyledItemDelegate>
#include <algorithm>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/palette.h"
#include "database/address_space.h"
#include "database/entity_names.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "database/upcalls.h"
#include "display/redraw.h"
#include "o2c/export/preview_frames.h"
#include "database/material_table.h"
#include "platform/qt_colour.h"
#include "platform/qt_text.h"
#include "style_tables/colours/palette_files.h"

namespace krvn {

namespace {

QString AsQ(const std::string& s) { return platform::Cp1252ToQString(s); }
QString AsM(int32_t n) { return AsQ(msg_get(n)); }

constexpr int32_t kAsGridColumns = 15;
constexpr int32_t kAsGridRows = 17;

int32_t AsStepColour(int32_t colour, int32_t by) {
  int32_t c = colour + by;
  if (c < 1) c = 255;
  if (c > 255) c = 1;
  return c;
}

class AsListDelegate : public QStyledItemDelegate {
 public:
  AsListDelegate(const TFo2cAssign* owner, QObject* parent) : QStyledItemDelegate(parent), owner_(owner) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    owner_->LBMaterialDrawItem(*painter, index.row(), (option.state & QStyle::State_Selected) != 0, option.rect);
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(kMatItemHeight);
    return s;
  }

 private:
  const TFo2cAssign* owner_;
};

// The per-colour table of the active drawing (all zero when it has none).
ClrIndexTable AsReadColourTable() {
  ClrIndexTable table{};
  const lgl_addr at = SavevarViewerMaterials();
  if (!isnil(at)) ReadClrIndexTable(ActiveAddrSpace(), at, table);
  return table;
}

}  // namespace

// ---- the colour grid ------------------------------------------------------------------------

class AssignColourGrid : public QWidget {
 public:
  AssignColourGrid(TFo2cAssign* owner, QWidget* parent) : QWidget(parent), owner_(owner) {
    setObjectName("KVColorGrid");
    setMouseTracking(false);
  }
  // The colour of a cell: column c and row r from 0.
  static int32_t CellColour(int32_t c, int32_t r) { return (c + kAsGridColumns * r + 1) % 256; }
  int32_t CellSize() const { return std::max(1, width() / kAsGridColumns); }
  QSize sizeHint() const override { return QSize(kAsGridColumns * 12, kAsGridRows * 12); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    for (int32_t r = 0; r < kAsGridRows; ++r)
      for (int32_t c = 0; c < kAsGridColumns; ++c) {
        const int32_t s = CellSize();
        owner_->KVColorGridDrawCell(p, c, r, QRect(c * s, r * s, s, s));
      }
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton || !isEnabled()) return;
    const QPoint at = e->position().toPoint();
    const int32_t s = CellSize();
    if (at.x() >= 0 && at.y() >= 0) owner_->KVColorGridSelectCell(at.x() / s, at.y() / s);
    update();
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (!isEnabled()) return;
    const QPoint at = e->position().toPoint();
    const int32_t s = CellSize();
    if (at.x() >= 0 && at.y() >= 0) owner_->KVColorGridMouseMove((e->buttons() & Qt::LeftButton) != 0, at.x() / s, at.y() / s);
  }
  void mouseReleaseEvent(QMouseEvent*) override { update(); }

 private:
  TFo2cAssign* owner_;
};

// ---- the dialog -----------------------------------------------------------------------------

TFo2cAssign::TFo2cAssign(QWidget* parent) : TConfirmCancelDialog(parent) {
  setObjectName("Fo2cAssign");
  setModal(true);
  setMinimumSize(560, 360);
  ColorLayerBox = new QGroupBox(this);
  ColorLayerBox->setObjectName("ColorLayerBox");
  MaterialsBox = new QGroupBox(AsM(kMsgAssignMaterialsBox), this);
  MaterialsBox->setObjectName("MaterialsBox");
  PreviewBox = new QGroupBox(AsM(kMsgAssignPreviewBox), this);
  PreviewBox->setObjectName("PreviewBox");

  PColor = new QWidget(ColorLayerBox);
  PColor->setObjectName("PColor");
  KVColorGrid = new AssignColourGrid(this, PColor);
  auto button = [](QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
  };
  BtnColorPrev = button(PColor, "BtnColorPrev", "<");
  BtnColor = button(PColor, "BtnColor", QString());
  BtnColorNext = button(PColor, "BtnColorNext", ">");
  PLayer = new QWidget(ColorLayerBox);
  PLayer->setObjectName("PLayer");
  LBLayer = new QListWidget(PLayer);
  LBLayer->setObjectName("LBLayer");
  PEntity = new QWidget(ColorLayerBox);
  PEntity->setObjectName("PEntity");
  LblShape = new QLabel(PEntity);
  LblShape->setObjectName("LblShape");

  LBMaterial = new QListWidget(MaterialsBox);
  LBMaterial->setObjectName("LBMaterial");
  LBMaterial->setItemDelegate(new AsListDelegate(this, LBMaterial));
  BtnEdit = button(MaterialsBox, "BtnEdit", AsM(kMsgAssignEditButton));
  BtnNew = button(MaterialsBox, "BtnNew", AsM(kMsgMatNewButton));
  BtnLoad = button(MaterialsBox, "BtnLoad", AsM(kMsgMatLoadButton));
  BtnOk = button(PreviewBox, "BtnOk", AsM(kMsgMatOk));
  BtnCancel = button(PreviewBox, "BtnCancel", AsM(kMsgMatCancel));
  FrPreview = new TFro2cPreview(PreviewBox);
  FrPreview->setObjectName("FrPreview");
  PColor->hide();
  PLayer->hide();
  PEntity->hide();

  connect(LBMaterial, &QListWidget::itemSelectionChanged, this, [this] { LBMaterialClick(); });
  connect(LBLayer, &QListWidget::currentRowChanged, this, [this] { LBLayerChange(); });
  connect(BtnColorPrev, &QPushButton::clicked, this, [this] { BtnColorPrevClick(); });
  connect(BtnColorNext, &QPushButton::clicked, this, [this] { BtnColorNextClick(); });
  connect(BtnLoad, &QPushButton::clicked, this, [this] { BtnLoadClick(); });
  connect(BtnNew, &QPushButton::clicked, this, [this] { BtnNewClick(); });
  connect(BtnEdit, &QPushButton::clicked, this, [this] { BtnEditClick(); });
  connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  RestoreDialogPlacement(this, dpi_, "fTalvex", 0, false);
}

TFo2cAssign::~TFo2cAssign() {
  FrPreview->ShowMaterialPreview(nullptr);
  slots_.clear();
  FreeMatObjectList(list_);
}

void TFo2cAssign::showEvent(QShowEvent* event) {
  TConfirmCancelDialog::showEvent(event);
  FormResize();
}

void TFo2cAssign::hideEvent(QHideEvent* event) {
  SaveFormPlacement(this, dpi_);
  TConfirmCancelDialog::hideEvent(event);
}

void TFo2cAssign::resizeEvent(QResizeEvent* event) {
  TConfirmCancelDialog::resizeEvent(event);
  FormResize();
}

void TFo2cAssign::FormResize() {
  const int32_t dpi = dpi_.ScaledPPI > 0 ? dpi_.ScaledPPI : 96;
  const int m = 6 * dpi / 96;
  const int boxW = 192 * dpi / 96;
  const int boxH = height() - 2 * m;
  ColorLayerBox->setGeometry(m, m, boxW, boxH);
  MaterialsBox->setGeometry(2 * m + boxW, m, boxW, boxH);
  PreviewBox->setGeometry(3 * m + 2 * boxW, m, std::max(m, width() - 4 * m - 2 * boxW), boxH);
  const QRect inner = ColorLayerBox->contentsRect().adjusted(m, 2 * m, -m, -m);
  for (QWidget* p : {PColor, PLayer, PEntity}) p->setGeometry(inner);
  // The colour panel: the arrows and the colour button above the grid.
  const int pw = inner.width();
  BtnColorPrev->setGeometry(0, 0, 4 * m, 4 * m);
  BtnColorNext->setGeometry(pw - 4 * m, 0, 4 * m, 4 * m);
  BtnColor->setGeometry(4 * m, 0, std::max(m, pw - 8 * m), 4 * m);
  const int cell = std::max(1, pw / kAsGridColumns);
  KVColorGrid->setGeometry(0, 5 * m, cell * kAsGridColumns, cell * kAsGridRows);
  LBLayer->setGeometry(0, 0, pw, inner.height());
  LblShape->setGeometry(0, 0, pw, inner.height());
  // The material box: the list, then its three buttons on the bottom row.
  const QRect mat = MaterialsBox->contentsRect().adjusted(m, 2 * m, -m, -m);
  const int bw = std::min(75 * dpi / 96, (MaterialsBox->width() - 4 * m) / 3);
  const int bh = 4 * m;
  LBMaterial->setGeometry(mat.left(), mat.top(), mat.width(), std::max(m, mat.height() - bh - m));
  const int left = mat.left() + (mat.width() - 3 * bw - 2 * m) / 2;
  BtnEdit->setGeometry(left, mat.bottom() - bh, bw, bh);
  BtnNew->setGeometry(left + bw + m, mat.bottom() - bh, bw, bh);
  BtnLoad->setGeometry(left + 2 * (bw + m), mat.bottom() - bh, bw, bh);
  const QRect pre = PreviewBox->contentsRect().adjusted(m, 2 * m, -m, -m);
  const int okLeft = pre.left() + (pre.width() - 2 * bw - m) / 2;
  BtnOk->setGeometry(okLeft, pre.bottom() - bh, bw, bh);
  BtnCancel->setGeometry(okLeft + bw + m, pre.bottom() - bh, bw, bh);
  FrPreview->setGeometry(pre.left(), pre.top(), pre.width(), std::max(m, pre.height() - bh - m));
}

bool TFo2cAssign::OwnEvent(QWidget* target, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    QWidget* under = QApplication::widgetAt(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    for (QWidget* w : {target, under})
      if (w && (w == FrPreview || FrPreview->isAncestorOf(w))) return true;
  }
  return false;
}

// ---- the list -------------------------------------------------------------------------------

void TFo2cAssign::FillMaterials() {
  const QSignalBlocker quiet(LBMaterial);
  LBMaterial->clear();
  for (const auto& o : list_) LBMaterial->addItem(AsQ(o->Name()));
}

TMatObject* TFo2cAssign::EntryOf(int32_t number) {
  const int32_t at = MatListFindNumber(list_, number);
  if (at >= 0) return list_[static_cast<size_t>(at)].get();
  return list_.empty() ? nullptr : list_.front().get();
}

TMatObject* TFo2cAssign::SelectedMaterial() const {
  const int row = LBMaterial->currentRow();
  if (row < 0 || row >= static_cast<int>(list_.size()) || !LBMaterial->item(row)->isSelected()) return nullptr;
  return list_[static_cast<size_t>(row)].get();
}

void TFo2cAssign::SelectMaterial(const TMatObject* o) {
  for (size_t i = 0; i < list_.size(); ++i)
    if (list_[i].get() == o) {
      LBMaterial->setCurrentRow(static_cast<int>(i));
      LBMaterial->item(static_cast<int>(i))->setSelected(true);
      return;
    }
}

void TFo2cAssign::LBMaterialClick() {
  TMatObject* o = SelectedMaterial();
  if (!o) return;
  FrPreview->ShowMaterialPreview(&o->rec);
  BtnEdit->setEnabled(!o->none);
  int32_t slot = 0;
  if (mode_ == 2) slot = LBLayer->currentRow();
  else if (mode_ == 4 || mode_ == 6) slot = colour_;
  if (slot >= 0 && slot < static_cast<int32_t>(slots_.size())) slots_[static_cast<size_t>(slot)] = o;
}

void TFo2cAssign::LBLayerChange() {
  if (mode_ != 2) return;
  const int row = LBLayer->currentRow();
  if (row >= 0 && row < static_cast<int>(slots_.size())) SelectMaterial(slots_[static_cast<size_t>(row)]);
}

void TFo2cAssign::EditColour(int32_t colour) {
  if (colour < 1 || colour > 255) return;
  colour_ = colour;
  const QColor c = platform::ToQColor(ClrDisplayRGB(colour));
  const QColor text = platform::ToQColor(PaletteContrastColor(colour));
  BtnColor->setStyleSheet(QString("background-color: %1; color: %2;").arg(c.name(), text.name()));
  BtnColor->setText(AsQ(PaletteColorNameStr(colour)));
  if (colour < static_cast<int32_t>(slots_.size())) SelectMaterial(slots_[static_cast<size_t>(colour)]);
  if (!(QApplication::mouseButtons() & Qt::LeftButton)) KVColorGrid->update();
}

void TFo2cAssign::LBMaterialDrawItem(QPainter& canvas, int32_t index, bool selected, const QRect& rect) const {
  DrawMaterialItem(list_, canvas, index, selected, rect);
}

void TFo2cAssign::KVColorGridDrawCell(QPainter& p, int32_t column, int32_t row, const QRect& cell) const {
  const int32_t colour = AssignColourGrid::CellColour(column, row);
  if (colour == 0) return;  // the one cell past colour 255
  p.fillRect(cell, platform::ToQColor(ClrDisplayRGB(colour)));
  // A sunken edge.
  p.setPen(Qt::darkGray);
  p.drawLine(cell.topLeft(), cell.topRight());
  p.drawLine(cell.topLeft(), cell.bottomLeft());
  p.setPen(Qt::white);
  p.drawLine(cell.bottomLeft(), cell.bottomRight());
  p.drawLine(cell.topRight(), cell.bottomRight());
  if (colour == colour_) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(platform::ToQColor(PaletteContrastColor(colour)));
    p.drawEllipse(cell.adjusted(4, 4, -4, -4));
    p.restore();
  }
}

void TFo2cAssign::KVColorGridSelectCell(int32_t column, int32_t row) {
  if (column < 0 || row < 0 || column >= kAsGridColumns || row >= kAsGridRows) return;
  EditColour(AssignColourGrid::CellColour(column, row));
}

void TFo2cAssign::KVColorGridMouseMove(bool leftHeld, int32_t column, int32_t row) {
  if (!leftHeld || column < 0 || row < 0 || column >= kAsGridColumns || row >= kAsGridRows) return;
  const int32_t colour = AssignColourGrid::CellColour(column, row);
  if (colour != 0 && colour != colour_) EditColour(colour);
}

void TFo2cAssign::BtnColorPrevClick() { EditColour(AsStepColour(colour_, -1)); }
void TFo2cAssign::BtnColorNextClick() { EditColour(AsStepColour(colour_, 1)); }

void TFo2cAssign::BtnLoadClick() {
  const TMatObject* keep = SelectedMaterial();
  int32_t index = -1;
  if (!LoadMaterialFilesToList(list_, index)) {
    FillMaterials();
    SelectMaterial(keep);
    return;
  }
  const TMatObject* last = list_[static_cast<size_t>(index)].get();
  FillMaterials();
  SelectMaterial(last);
}

void TFo2cAssign::BtnNewClick() {
  std::unique_ptr<TMatObject> fresh;
  if (!NewMaterialObject(list_, fresh)) return;
  TMatObject* o = fresh.get();
  list_.push_back(std::move(fresh));
  SortMatList(list_);
  FillMaterials();
  SelectMaterial(o);
  BtnEditClick();
}

void TFo2cAssign::BtnEditClick() {
  TMatObject* o = SelectedMaterial();
  if (!o || o->none) return;
  const int32_t index = MatListFind(list_, o->Name());
  bool ok = false;
  if (EditOne) {
    ok = EditOne(list_, index);
  } else {
    TFo2cParams editor(this);
    ok = editor.EditOneMaterial(list_, index);
  }
  if (!ok) return;
  // A changed name moves the entry.
  SortMatList(list_);
  FillMaterials();
  SelectMaterial(o);
}

void TFo2cAssign::ShowPanel(QWidget* panel) {
  for (QWidget* p : {PColor, PLayer, PEntity}) p->setVisible(p == panel);
}

// ---- running --------------------------------------------------------------------------------

bool TFo2cAssign::Prepare(int32_t mode, lgl_addr entity, const std::string& text, int32_t* slot) {
  if (mode == 7) mode = SvViewerObjectsBy() == 1 ? 6 : 2;
  mode_ = mode;
  entity_ = entity;
  setWindowTitle(AsM(kMsgAssignCaption));
  ColorLayerBox->setTitle(AsM(kMsgAssignLayerBox));
  FillMaterialList(list_, kMsgNoMaterial);
  slots_.assign(1, nullptr);
  switch (mode) {
    case 0:
    case 1: {
      if (mode == 1) {
        auto leave = std::make_unique<TMatObject>(*list_.front());
        SetMatName(leave->rec, msg_get(kMsgAssignLeaveAsIs));
        leave->rec.number = -1;
        list_.insert(list_.begin(), std::move(leave));
      }
      slots_[0] = EntryOf(mode == 1 ? -1 : (slot ? *slot : 0));
      LBLayer->addItem(AsQ(text));
      LBLayer->item(0)->setFlags(Qt::NoItemFlags);
      ShowPanel(PLayer);
      break;
    }
    case 2: {
      slots_.clear();
      LyrRecord current;
      lyr_fetchcurr(current);
      int currentRow = -1;
      for (lgl_addr a = lyr_first(); !isnil(a); a = lyr_next(a)) {
        LyrRecord l;
        if (!ReadLayerRecord(ActiveAddrSpace(), a, l)) break;
        if (!lyr_ontest(a, ActiveAddrSpace())) continue;
        if (a.page == current.addr.page && a.offset == current.addr.offset) currentRow = static_cast<int>(slots_.size());
        layers_.push_back(a);
        slots_.push_back(EntryOf(l.material));
        LBLayer->addItem(AsQ(LyrFullName(l)));
      }
      if (currentRow >= 0) {
        const QSignalBlocker quiet(LBLayer);
        LBLayer->setCurrentRow(currentRow);
      }
      if (currentRow >= 0) ShowPanel(PLayer);
      break;
    }
    case 3: {
      EntRecord e;
      if (!ent_get(e, entity, false)) return false;
      const int32_t noneMsg = matUsedMsg(e.color, e.layer);
      SetMatName(list_.front()->rec, msg_get(noneMsg));
      std::string kind;
      entname(kind, 255, e, false, 0);
      ColorLayerBox->setTitle(AsQ(kind));
      setWindowTitle(AsM(kMsgAssignEntityCaption));
      LblShape->clear();
      slots_[0] = EntryOf(e.material);
      ShowPanel(PEntity);
      break;
    }
    case 4:
    case 6: {
      int32_t colour = StateRec.props.color;
      if (mode == 4) {
        EntRecord e;
        if (!ent_get(e, entity, false)) return false;
        colour = e.color;
        if (colour < 1 || colour > 255) return false;  // a true colour has no table entry
      }
      if (colour < 1 || colour > 255) colour = 1;
      const ClrIndexTable table = AsReadColourTable();
      slots_.assign(256, nullptr);
      for (int32_t c = 1; c <= 255; ++c) slots_[static_cast<size_t>(c)] = EntryOf(table[static_cast<size_t>(c)]);
      setWindowTitle(AsM(kMsgAssignColourCaption));
      ColorLayerBox->setTitle(AsM(kMsgAssignColourBox));
      for (QWidget* w : {static_cast<QWidget*>(KVColorGrid), static_cast<QWidget*>(BtnColorPrev),
                         static_cast<QWidget*>(BtnColor), static_cast<QWidget*>(BtnColorNext)})
        w->setEnabled(mode == 6);
      colour_ = colour;
      ShowPanel(PColor);
      break;
    }
    default:
      return false;
  }
  FillMaterials();
  if (mode_ == 4 || mode_ == 6) EditColour(colour_);
  else if (mode_ == 2) LBLayerChange();
  else SelectMaterial(slots_[0]);
  LBMaterialClick();
  return PColor->isVisibleTo(this) || PLayer->isVisibleTo(this) || PEntity->isVisibleTo(this);
}

void TFo2cAssign::Apply(int32_t* slot) {
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoSetStopPoint(buf);
  UndoBeginNested(buf, token);
  WriteBackMaterials(list_);
  auto number = [](const TMatObject* o) { return o ? int32_t{o->rec.number} : 0; };
  switch (mode_) {
    case 2:
      for (size_t i = 0; i < layers_.size() && i < slots_.size(); ++i) {
        LyrRecord l;
        if (!ReadLayerRecord(ActiveAddrSpace(), layers_[i], l)) continue;
        const int32_t n = number(slots_[i]);
        if (l.material == n) continue;
        l.material = static_cast<int16_t>(n);
        WriteLayerRecord(l, false);
      }
      break;
    case 3: {
      EntRecord e;
      if (ent_get(e, entity_, false) && e.material != number(slots_[0])) {
        e.material = static_cast<int16_t>(number(slots_[0]));
        ent_update(e);
      }
      break;
    }
    case 4:
    case 6: {
      ClrIndexTable table = AsReadColourTable();
      const ClrIndexTable before = table;
      for (int32_t c = 1; c <= 255; ++c)
        if (mode_ == 6 || c == colour_) table[static_cast<size_t>(c)] = static_cast<uint16_t>(number(slots_[static_cast<size_t>(c)]));
      if (mode_ == 6 || table != before) {
        lgl_addr at = SavevarViewerMaterials();
        if (WriteClrIndexTable(ActiveAddrSpace(), at, table)) SetSavevarViewerMaterials(at);
      }
      break;
    }
    default:
      break;
  }
  if (slot) {
    const TMatObject* chosen = SelectedMaterial();
    *slot = chosen ? chosen->rec.number : 0;
  }
  // Mode 5: the entity's layer takes the chosen material when it changed.
  LyrRecord l;
  if (slot && !isnil(slotLayer_) && ReadLayerRecord(ActiveAddrSpace(), slotLayer_, l) && l.material != *slot) {
    l.material = static_cast<int16_t>(*slot);
    WriteLayerRecord(l, false);
  }
  UndoEndNested(buf, token);
  UndoSetStopPoint(buf);
}

bool TFo2cAssign::Run(int32_t mode, lgl_addr entity, const std::string& text, int32_t* slot) {
  if (!ActiveAddrSpace()) return false;
  if (mode == 5) {
    EntRecord e;
    LyrRecord l;
    if (!ent_get(e, entity, false) || !ReadLayerRecord(ActiveAddrSpace(), e.layer, l)) return false;
    int32_t number = l.material;
    slotLayer_ = e.layer;
    return Run(0, entity, LyrFullName(l), &number);
  }
  if (!Prepare(mode, entity, text, slot)) return false;
  if (exec() != QDialog::Accepted) return false;
  Apply(slot);
  return true;
}

bool AssignMaterials(int32_t mode, lgl_addr entity, const std::string& text, int32_t* slot) {
  TFo2cAssign dialog(QApplication::activeWindow());
  return dialog.Run(mode, entity, text, slot);
}

void MaterialEditorCommand() {
  if (!ActiveAddrSpace()) return;
  {
    TFo2cParams editor(QApplication::activeWindow());
    editor.EditMaterials();
  }
  smart_regen();
}

void MaterialAssignCommand(int32_t mode, lgl_addr entity) {
  if (!ActiveAddrSpace()) return;
  AssignMaterials(mode, entity, std::string(), nullptr);
  smart_regen();
  Dialogs().ReloadLayerManager();
}

}  // namespace krvn
