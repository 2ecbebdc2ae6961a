// The layer manager's window: the list font, the row icons, the column
// widths and buttons kept in the INI file, the window's keys, moves and
// application events, and how the window is opened and refreshed.
#include "dialogs/layer_manager_dialog.h"

#include <QtCore/QTimer>
#include <QtGui/QFontDatabase>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <algorithm>

#include "controls/form_dpi_scaling.h"
#include "controls/icon_settings.h"
#include "core/messages.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/undo_buffer.h"
#include "database/upcalls.h"
#include "dialogs/arch_style_controls.h"

namespace krvn {

namespace {

constexpr int32_t kMsgButtonsLeftHint = 4741, kMsgButtonsRightHint = 4742;
// The INI keys of the six column widths, in column order.
constexpr const char* kColumnWidthKeys[kColumnCount] = {"IndexColWidth", "OnOffColWidth", "LockedColWidth",
                                                         "ColorColWidth", "NameColWidth",  "CountColWidth"};
constexpr const char* kRowIconNames[TLyrMgr::kRowIconCount] = {
    "LayerOn", "LayerOff", "LayerActive", "LayerActive", "LayerErase", "LayerLock", "LayerUnLock"};

// A row icon drawn here when the toolbar folder has no picture of it.
QPixmap PaintedRowIcon(int index, int size) {
  size = std::max(size, 8);
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const int m = std::max(size / 6, 1);
  const QRectF box(m, m, size - 2 * m, size - 2 * m);
  switch (index) {
    case 0:
    case 2:
      p.setBrush(QColor(255, 210, 0));
      p.setPen(QPen(Qt::black, 1));
      p.drawEllipse(box);
      break;
    case 1:
    case 3:
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(Qt::gray, std::max(size / 12, 1)));
      p.drawEllipse(box);
      break;
    case 4:
      p.setPen(QPen(Qt::red, std::max(size / 8, 1)));
      p.drawLine(box.topLeft(), box.bottomRight());
      p.drawLine(box.topRight(), box.bottomLeft());
      break;
    default: {
      // A padlock, its shackle closed or lifted.
      const QRectF body(box.left(), box.center().y(), box.width(), box.height() / 2);
      p.setPen(QPen(Qt::black, std::max(size / 12, 1)));
      p.setBrush(index == 5 ? QColor(120, 120, 120) : QColor(220, 220, 220));
      const double lift = index == 5 ? 0 : box.height() / 6;
      p.drawArc(QRectF(box.left() + box.width() / 5, box.top() - lift, box.width() * 3 / 5, box.height() * 2 / 3),
                0, 180 * 16);
      p.drawRect(body);
      break;
    }
  }
  if (index == 2 || index == 3) {
    // The active layer's mark.
    p.setPen(QPen(Qt::blue, std::max(size / 8, 1)));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
  }
  return pixmap;
}

QString QLayerWindow(const std::string& s) { return QString::fromStdString(s); }
QString MLayerWindow(int32_t n) { return QLayerWindow(msg_get(n)); }

TLyrMgr* gKeptOpen = nullptr;

}  // namespace

void TLyrMgr::SetListFont() {
  // The setting's font when the system has it, else the system's font.
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  listFontName_ = Read_Ini_String(kIniSection, "List Font Name");
  if (!listFontName_.empty() && QFontDatabase::families().contains(QLayerWindow(listFontName_), Qt::CaseInsensitive))
    font.setFamily(QLayerWindow(listFontName_));
  const int systemSize = font.pointSize() > 0 ? font.pointSize() : 9;
  listFontSize_ = Read_Ini_Integer(kIniSection, "List Font Size", systemSize);
  if (listFontSize_ < 4 || listFontSize_ > 72) listFontSize_ = systemSize;
  font.setPointSize(listFontSize_);
  LyrList->setFont(font);
  LyrList->horizontalHeader()->setFont(font);
  IPEdit->setFont(font);
  // Twice the point size, at the screen's density.
  ItemHeight = static_cast<int>(std::lround(2.0 * listFontSize_ * logicalDpiY() / 96.0));
  LyrList->verticalHeader()->setMinimumSectionSize(1);
  LyrList->verticalHeader()->setDefaultSectionSize(ItemHeight);
  LyrList->setIconSize(QSize(ItemHeight, ItemHeight));
}

void TLyrMgr::LoadRowIcons() {
  const std::string suffix = GlyphSizeSuffix(ItemHeight);
  const bool external = Read_Ini_Bool(kIniSection, "ReadBitmaps", false);
  const std::string folder = ToolbarFolder();
  // The loader answers a missing picture with the toolbar's placeholder,
  // which says nothing in a row: such icons are drawn here.
  const QImage placeholder = img_png_load("_DEFAULT", folder, true, external);
  for (int i = 0; i < kRowIconCount; ++i) {
    const QImage image = img_png_load(kRowIconNames[i] + suffix, folder, true, external);
    ListImages[i] = image.isNull() || image == placeholder
                        ? PaintedRowIcon(i, ItemHeight)
                        : QPixmap::fromImage(image).scaled(ItemHeight, ItemHeight, Qt::KeepAspectRatio,
                                                           Qt::SmoothTransformation);
  }
}

int TLyrMgr::RowIcon(int row, int column) const {
  const QTableWidgetItem* item = LyrList->item(row, column);
  if (!item) return -1;
  const QVariant v = item->data(kRowIconRole);
  return v.isValid() ? v.toInt() : -1;
}

void TLyrMgr::LoadColumnWidths() {
  QHeaderView* header = LyrList->horizontalHeader();
  for (int c = 0; c < kColumnCount; ++c) {
    const int width = Read_Ini_Integer(kIniSection, kColumnWidthKeys[c], header->sectionSize(c));
    // The name takes what is left; a width past any screen is not taken.
    if (c != kColName && width > 0 && width <= 4096) header->resizeSection(c, width);
  }
}

void TLyrMgr::SaveSettings() {
  QHeaderView* header = LyrList->horizontalHeader();
  Ini_EraseSection(kIniSection);
  for (int c = 0; c < kColumnCount; ++c) Write_Ini_Integer(kIniSection, kColumnWidthKeys[c], header->sectionSize(c));
  Write_Ini_Bool(kIniSection, "ReadBitmaps", readBitmaps_);
  Write_Ini_Bool(kIniSection, "Persistent", PersistentCheck->isChecked());
  Write_Ini_String(kIniSection, "List Font Name", listFontName_);
  Write_Ini_Bool(kIniSection, "Dynamic Updates", RealTimeUpdates);
  Write_Ini_Integer(kIniSection, "List Font Size", listFontSize_);
}

void TLyrMgr::ButtonSize() {
  const double scale = logicalDpiX() / 96.0;
  auto px = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
  const bool large = icon_size_get() >= 48;
  const bool text = ShowText->isChecked();
  const int height = large ? 35 : 25;
  const int width = text ? 90 : (large ? 35 : 25);
  const int column = text ? 92 : (large ? 38 : 28);
  struct Speed {
    QPushButton* button;
    int32_t msg;
  };
  const Speed speeds[] = {{AllOnButton, 3710},     {SetActiveButton, 3739}, {ActiveOnlyButton, 3740},
                          {NewLayerButton, 3723},  {EraseButton, 3708},     {DeleteButton, 3709},
                          {DeleteEmptyButton, 4366}, {BtnMaterials, 2191},  {UpArrowButton, 3751},
                          {DownArrowButton, 3752}, {RevertButton, 3712},    {Button2D, 5235},
                          {Button3D, 5236}};
  // The design width holds a caption in the design font; a wider font on
  // this system widens the column until the longest caption reads whole.
  int wide = px(width);
  for (const Speed& s : speeds) {
    s.button->setText(text ? MLayerWindow(s.msg) : QString());
    s.button->setToolTip(MLayerWindow(s.msg));
    s.button->setMinimumSize(0, 0);
    s.button->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (text) wide = std::max(wide, s.button->sizeHint().width());
  }
  for (const Speed& s : speeds) s.button->setFixedSize(wide, px(height));
  RightPanel->setFixedWidth(wide + px(column - width));
  struct Titled {
    QGroupBox* box;
    int32_t msg;
  };
  const Titled boxes[] = {{ZbyLayerBox, 5098},          {MaterialsByLayerBox, 5099}, {TypeByLayerGroupBox, 5884},
                          {SpacingByLayerGroupBox, 5885}, {MinScaleGroupBox, 5245},  {MaxScaleGroupBox, 5246}};
  for (const Titled& t : boxes) t.box->setTitle(text ? MLayerWindow(t.msg) : QString());
  setMinimumSize(px(text ? 440 : (large ? 385 : 375)), px(large ? 575 : 475));
}

void TLyrMgr::PlaceButtons(bool left) {
  buttonsLeft_ = left;
  auto* middle = qobject_cast<QBoxLayout*>(layout()->itemAt(0)->layout());
  if (middle) {
    middle->removeWidget(RightPanel);
    middle->insertWidget(left ? 0 : middle->count(), RightPanel);
  }
  RightPanel->setToolTip(MLayerWindow(left ? kMsgButtonsLeftHint : kMsgButtonsRightHint));
}

void TLyrMgr::SelectAllRows() {
  TakeSelection();
  const int top = LyrList->rowAt(0);
  for (int32_t i = 0; i < List.Count(); ++i) List.Select(i, true);
  ShowSelection();
  if (top >= 0) LyrList->scrollToItem(LyrList->item(top, 0), QAbstractItemView::PositionAtTop);
  UpdateControls();
}

void TLyrMgr::ArrowPressed(bool up) {
  if (Editing()) return;
  arrowUp_ = up ? 1 : -1;
  MoveSelection(up);
  UpdateControls();
  ArrowButtonTimer->start(kArrowFirstRepeatMs);
}

TLyrMgr::~TLyrMgr() {
  if (appFilter_) qApp->removeEventFilter(appFilter_);
}

void TLyrMgr::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  PlaceButtons(Read_Dlg_Bool("LyrMgr", "Buttons Left", true));
  ShowText->setChecked(Read_Dlg_Bool("LyrMgr", "Text Buttons", true));
  const std::string suffix = GlyphSizeSuffix(ItemHeight);
  const std::pair<QPushButton*, const char*> glyphs[] = {
      {AllOnButton, "GlyphAllOn"},   {SetActiveButton, "GlyphSetActive"}, {ActiveOnlyButton, "GlyphActiveOnly"},
      {NewLayerButton, "GlyphNewLayer"}, {EraseButton, "GlyphErase"},     {DeleteButton, "GlyphDelete"},
      {DeleteEmptyButton, "GlyphDeleteEmpty"}, {BtnMaterials, "GlyphMaterial"}, {UpArrowButton, "GlyphUp"},
      {DownArrowButton, "GlyphDown"}, {RevertButton, "GlyphRevert"},      {Button2D, "Sym_2D"},
      {Button3D, "Sym_3D"}};
  for (const auto& [button, glyph] : glyphs) btn_png_set(*button, glyph + suffix);
  ButtonSize();
  if (keptOpen_) LoadColumnWidths();
  // The window's least size stays as set above; it opens at least large
  // enough that no button of the column is squeezed over the next.
  if (layout()) resize(size().expandedTo(layout()->minimumSize()));
  qApp->installEventFilter(appFilter_);
}

void TLyrMgr::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  if (event->spontaneous()) return;
  qApp->removeEventFilter(appFilter_);
  if (Editing()) EndNameEdit(false);
  Write_Dlg_Bool("LyrMgr", "Buttons Left", buttonsLeft_);
  Write_Dlg_Bool("LyrMgr", "Text Buttons", ShowText->isChecked());
  SaveSettings();
}

bool TLyrMgr::AppMessage(QObject* watched, QEvent* event) {
  if (!watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (widget->window() != this) return false;
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonRelease && type != QEvent::KeyPress && type != QEvent::MouseButtonDblClick)
    return false;
  if (dirty_) UpdateControls();
  if (Editing()) return false;
  if (type == QEvent::MouseButtonDblClick) {
    // A double click on the free part of the button column moves it to the
    // other side; one on a button is swallowed.
    if (widget == RightPanel) {
      PlaceButtons(!buttonsLeft_);
      return true;
    }
    return RightPanel->isAncestorOf(widget);
  }
  if (type == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::MiddleButton) {
      OkClick();
      return true;
    }
    const bool onListOrButtons = widget == LyrList || LyrList->isAncestorOf(widget) || widget == RightPanel ||
                                 RightPanel->isAncestorOf(widget);
    if (!keptOpen_ && mouse->button() == Qt::RightButton && !onListOrButtons) {
      reject();
      return true;
    }
    return false;
  }
  const auto* key = static_cast<QKeyEvent*>(event);
  const bool ctrl = (key->modifiers() & Qt::ControlModifier) != 0;
  if (!ctrl) return false;
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: OkClick(); return true;
    case Qt::Key_A:
      if (widget != LyrList && !LyrList->isAncestorOf(widget)) return false;
      SelectAllRows();
      return true;
    case Qt::Key_Z:
    case Qt::Key_Y:
      if (!keptOpen_) return false;
      if (TKVUndoBuf* buf = GetCurrentUndoBuf()) {
        if (key->key() == Qt::Key_Z)
          buf->UndoStep();
        else
          buf->RedoStep();
        buf->UpdateMenus();
      }
      LoadLayerList();
      ApplyAndNotify();
      return true;
    default: return false;
  }
}

void TLyrMgr::FormDpiEnterSizeMove() {
  sizeMoving_ = true;
  krvn::FormDpiEnterSizeMove(this, *dpi_);
}

void TLyrMgr::FormDpiExitSizeMove() {
  sizeMoving_ = false;
  krvn::FormDpiExitSizeMove(this, *dpi_);
}

void TLyrMgr::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  if (!isVisible()) return;
  if (!sizeMoving_) FormDpiEnterSizeMove();
  sizeMoveEnd_->start();
}

void TLyrMgr::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (!isVisible()) return;
  if (!sizeMoving_) FormDpiEnterSizeMove();
  sizeMoveEnd_->start();
}

// ---- opening and refreshing -------------------------------------------------------------------------

namespace {

QWidget* MainWidget() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->inherits("QMainWindow")) return w;
  return nullptr;
}

class LayerManagerHooks : public LayerSymbolHooks {
 public:
  void RefreshLayerManager() override { RefreshLayerMgr(false); }
  void ReloadKeptOpenLayerManager() override { RefreshLayerMgr(false); }
};

}  // namespace

void ShowLayerManager() {
  if (!ActiveAddrSpace()) return;
  if (LayerMgrPersistent) {
    if (!gKeptOpen) gKeptOpen = new TLyrMgr(MainWidget(), true);
    gKeptOpen->LoadLayerList();
    gKeptOpen->show();
    gKeptOpen->raise();
    return;
  }
  TLyrMgr dialog(MainWidget(), false);
  dialog.exec();
}

void ToggleLayerManager() {
  if (LayerMgrPersistent && gKeptOpen && gKeptOpen->isVisible()) {
    gKeptOpen->hide();
    return;
  }
  ShowLayerManager();
}

void RefreshLayerMgr(bool force) {
  if (!gKeptOpen || !gKeptOpen->isVisible() || !ActiveAddrSpace()) return;
  if (!force && !gKeptOpen->RealTimeUpdates) return;
  if (gKeptOpen->Editing()) gKeptOpen->EndNameEdit(false);
  gKeptOpen->LoadLayerList();
}

void InstallLayerManagerHooks() {
  static LayerManagerHooks hooks;
  SetLayerSymbolHooks(&hooks);
}

void ReadLayerManagerSettings() { LayerMgrPersistent = Read_Ini_Bool("Layer Manager", "Persistent", false); }

}  // namespace krvn
