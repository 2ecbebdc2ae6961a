#include "lumbrix/tools/layer_manager_dlg.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "lumbrix/tools/tool_support.h"
#include "lumbrix/view/graphics_panel.h"

namespace lumbrix {

LayerManagerDlg* currentLayerManager = nullptr;
LayerSelectionModel* currentLayerSelectionModel = nullptr;

namespace {

enum Column { kStateColumn = 0, kNameColumn = 1, kPartsColumn = 2 };

LMX::Model* toolModel() {
  GraphicsPanel* view = toolView();
  return view ? &view->model() : nullptr;
}

// The layer a row names (layers are known by their names).
LMX::Layer* rowLayer(const QTableWidget* table, int row) {
  LMX::Model* model = toolModel();
  const QTableWidgetItem* name = table->item(row, kNameColumn);
  return model && name ? model->layerPtr(name->text().toLatin1().toStdString()) : nullptr;
}

int selectedRowCount(const QItemSelectionModel* s) { return static_cast<int>(s->selectedRows(kStateColumn).size()); }

struct ActionRow {
  QAction* LayerManagerDlg::*action;
  QToolButton* LayerManagerDlg::*button;
  int messageNumber;
  const char* icon;
};

const ActionRow kActions[] = {
    {&LayerManagerDlg::selectAllAct, &LayerManagerDlg::selectAllBtn, 329, "selectAll.png"},
    {&LayerManagerDlg::deselectAllAct, &LayerManagerDlg::deselectAllBtn, 330, "deselectAll.png"},
    {&LayerManagerDlg::invertSelectionAct, &LayerManagerDlg::invertSelectionBtn, 331, "invert.png"},
    {&LayerManagerDlg::allOnAct, &LayerManagerDlg::allOnBtn, 332, "allLayersOn.png"},
    {&LayerManagerDlg::setActiveAct, &LayerManagerDlg::setActiveBtn, 333, "layerActive.png"},
    {&LayerManagerDlg::activeOnlyAct, &LayerManagerDlg::activeOnlyBtn, 334, "activeLayerOnly.png"},
    {&LayerManagerDlg::hideEmptyAct, &LayerManagerDlg::hideEmptyBtn, 359, "hideEmpty.png"},
};

}  // namespace

void LayerSelectionModel::select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) {
  const QModelIndexList rows = selectedRows(kStateColumn);
  const bool several = rows.size() > 1;
  const bool hit = std::any_of(rows.begin(), rows.end(), [&](const QModelIndex& i) { return selection.contains(i); });
  const QModelIndexList indexes = selection.indexes();
  const bool modifier = currentLayerManager && currentLayerManager->modifierHeld;
  if (!indexes.isEmpty() && indexes.first().column() == kStateColumn && several && hit && !modifier) {
    QItemSelectionModel::select(selection, QItemSelectionModel::NoUpdate);
    return;
  }
  QItemSelectionModel::select(selection, command);
  if (currentLayerManager) currentLayerManager->setActiveAct->setEnabled(selectedRowCount(this) == 1);
}

LayerManagerDlg::LayerManagerDlg(QWidget* parent) : QDialog(parent) {
  onIcon = toolIcon(QStringLiteral("layerOn.png"));
  offIcon = toolIcon(QStringLiteral("layerOff.png"));
  activeIcon = toolIcon(QStringLiteral("layerActive.png"));
  hideEmptyIcon = toolIcon(QStringLiteral("hideEmpty.png"));

  toolButtonTextShortcut = new QShortcut(QKeySequence(tr("Ctrl+Alt+T")), this);
  toolButtonTextShortcut->setContext(Qt::WindowShortcut);
  connect(toolButtonTextShortcut, &QShortcut::activated, this, &LayerManagerDlg::toggleToolBtnTextSlot);

  for (const ActionRow& row : kActions) {
    QAction* a = new QAction(toolIcon(QString::fromLatin1(row.icon)), QString(), this);
    this->*row.action = a;
    auto* b = new QToolButton(this);
    b->setDefaultAction(a);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    this->*row.button = b;
  }
  hideEmptyAct->setCheckable(true);
  hideEmptyAct->setChecked(false);
  connect(selectAllAct, &QAction::triggered, this, &LayerManagerDlg::selectAllSlot);
  connect(deselectAllAct, &QAction::triggered, this, &LayerManagerDlg::deselectAllSlot);
  connect(invertSelectionAct, &QAction::triggered, this, &LayerManagerDlg::invertSelectionSlot);
  connect(allOnAct, &QAction::triggered, this, &LayerManagerDlg::allOnSlot);
  connect(setActiveAct, &QAction::triggered, this, &LayerManagerDlg::setActiveSlot);
  connect(activeOnlyAct, &QAction::triggered, this, &LayerManagerDlg::activeOnlySlot);
  connect(hideEmptyAct, &QAction::toggled, this, &LayerManagerDlg::hideEmptySlot);

  table = new QTableWidget(0, 3, this);
  table->setColumnWidth(kStateColumn, 25);
  table->setColumnWidth(kNameColumn, 350);
  table->setColumnWidth(kPartsColumn, 80);
  table->horizontalHeader()->setSectionResizeMode(kStateColumn, QHeaderView::Fixed);
  table->horizontalHeader()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
  table->horizontalHeader()->setSectionResizeMode(kPartsColumn, QHeaderView::Fixed);
  table->setAlternatingRowColors(true);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QItemSelectionModel* standard = table->selectionModel();
  table->setSelectionModel(new LayerSelectionModel(table->model(), table));
  delete standard;
  table->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* separator = new QAction(this);
  separator->setSeparator(true);
  table->addActions({selectAllAct, deselectAllAct, invertSelectionAct, separator, allOnAct, setActiveAct, activeOnlyAct});
  table->viewport()->installEventFilter(this);
  connect(table, &QTableWidget::cellClicked, this, &LayerManagerDlg::cellClickedSlot);
  connect(this, &LayerManagerDlg::toggleLayerSignal, this, &LayerManagerDlg::toggleLayerSlot);

  okButton = new QPushButton(this);
  connect(okButton, &QPushButton::clicked, this, &LayerManagerDlg::okSlot);

  auto* top = new QHBoxLayout;
  for (QToolButton* b : {selectAllBtn, deselectAllBtn, invertSelectionBtn}) top->addWidget(b);
  top->addStretch();
  auto* left = new QVBoxLayout;
  for (QToolButton* b : {allOnBtn, setActiveBtn, activeOnlyBtn, hideEmptyBtn}) left->addWidget(b);
  left->addStretch();
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(okButton);
  auto* grid = new QGridLayout(this);
  grid->addLayout(top, 0, 1);
  grid->addLayout(left, 1, 0);
  grid->addWidget(table, 1, 1);
  grid->addLayout(bottom, 2, 0, 1, 2);

  setWindowIcon(toolIcon(QStringLiteral("layers.png")));
  retranslate();
}

LayerManagerDlg::~LayerManagerDlg() {
  if (currentLayerManager == this) {
    currentLayerManager = nullptr;
    currentLayerSelectionModel = nullptr;
  }
}

void LayerManagerDlg::retranslate() {
  for (const ActionRow& row : kActions) (this->*row.action)->setText(toolMessage(row.messageNumber).text());
  table->setHorizontalHeaderLabels({toolMessage(335).text(), toolMessage(51).text(), toolMessage(336).text()});
  okButton->setText(toolMessage(44).text());
  setWindowTitle(toolMessage(328).text());
}

QIcon LayerManagerDlg::iconFor(int32_t layerIndex) const {
  const LMX::Model* model = toolModel();
  if (!model) return offIcon;
  const LMX::Layer& layer = model->layers()[static_cast<size_t>(layerIndex)];
  if (layer.id() == model->activeLayer()) return activeIcon;
  return layer.isOn() ? onIcon : offIcon;
}

void LayerManagerDlg::fillLayerTable() {
  currentLayerManager = this;
  currentLayerSelectionModel = static_cast<LayerSelectionModel*>(table->selectionModel());
  LMX::Model* model = toolModel();
  const auto count = model ? static_cast<int32_t>(model->layers().size()) : 0;
  int32_t empty = 0;
  for (int32_t i = 0; i < count; ++i) {
    const LMX::Layer& layer = model->layers()[static_cast<size_t>(i)];
    table->insertRow(i);
    auto* state = new QTableWidgetItem(iconFor(i), QString());
    auto* name = new QTableWidgetItem(QString::fromLatin1(layer.name()));
    auto* parts = new QTableWidgetItem(QString::number(layer.partCount()));
    name->setFlags(name->flags() & ~Qt::ItemIsEditable);
    parts->setFlags(parts->flags() & ~Qt::ItemIsEditable);
    table->setItem(i, kStateColumn, state);
    table->setItem(i, kNameColumn, name);
    table->setItem(i, kPartsColumn, parts);
    setActiveAct->setEnabled(selectedRowCount(table->selectionModel()) == 1);
    if (layer.partCount() == 0) ++empty;
  }
  if (count == 0 || empty == 0) hideEmptyAct->setEnabled(false);
}

void LayerManagerDlg::refreshLayerIcons() {
  const LMX::Model* model = toolModel();
  if (!model) return;
  const int rows = std::min(table->rowCount(), static_cast<int>(model->layers().size()));
  for (int i = 0; i < rows; ++i)
    if (QTableWidgetItem* item = table->item(i, kStateColumn)) item->setIcon(iconFor(i));
}

void LayerManagerDlg::afterChange() {
  refreshLayerIcons();
  GraphicsPanel* view = toolView();
  if (!view) return;
  view->setModelChanged(true);
  view->model().recomputeBoundingBox();
  view->update();
}

template <typename Change>
void LayerManagerDlg::changeSelection(Change change) {
  modifierHeld = true;
  table->setFocus();
  change();
  QApplication::processEvents();
  modifierHeld = false;
  selectionChangedSlot();
}

void LayerManagerDlg::selectAllSlot() {
  changeSelection([&] { table->selectAll(); });
}

void LayerManagerDlg::deselectAllSlot() {
  changeSelection([&] { table->clearSelection(); });
}

void LayerManagerDlg::invertSelectionSlot() {
  changeSelection([&] {
    const QItemSelection before = table->selectionModel()->selection();
    table->selectAll();
    table->selectionModel()->select(before, QItemSelectionModel::Deselect);
  });
}

void LayerManagerDlg::selectionChangedSlot() {
  setActiveAct->setEnabled(selectedRowCount(table->selectionModel()) == 1);
}

void LayerManagerDlg::allOnSlot() {
  if (LMX::Model* model = toolModel())
    for (LMX::Layer& layer : *model->getLayersPtr()) layer.setOn(true);
  afterChange();
}

void LayerManagerDlg::setActiveSlot() {
  const QModelIndexList rows = table->selectionModel()->selectedRows(kStateColumn);
  LMX::Model* model = toolModel();
  if (model && !rows.isEmpty())
    if (LMX::Layer* layer = rowLayer(table, rows.first().row())) {
      layer->setOn(true);
      model->setActiveLayer(layer->id());
    }
  afterChange();
}

void LayerManagerDlg::activeOnlySlot() {
  LMX::Model* model = toolModel();
  if (model) {
    for (LMX::Layer& layer : *model->getLayersPtr()) layer.setOn(false);
    const QModelIndexList rows = table->selectionModel()->selectedRows(kStateColumn);
    if (!rows.isEmpty())
      if (LMX::Layer* layer = rowLayer(table, rows.first().row())) {
        layer->setOn(true);
        model->setActiveLayer(layer->id());
      }
    if (LMX::Layer* active = model->layerPtr(model->activeLayer())) active->setOn(true);
  }
  afterChange();
}

void LayerManagerDlg::hideEmptySlot(bool b) {
  const LMX::Model* model = toolModel();
  if (!model) return;
  const int rows = std::min(table->rowCount(), static_cast<int>(model->layers().size()));
  for (int i = 0; i < rows; ++i)
    if (model->layers()[static_cast<size_t>(i)].partCount() == 0) table->setRowHidden(i, b);
}

void LayerManagerDlg::toggleLayerSlot(QTableWidgetItem* clickedItem) {
  if (!clickedItem || clickedItem->column() != kStateColumn) return;
  const QModelIndexList selected = table->selectionModel()->selectedRows(kStateColumn);
  const int clickedRow = clickedItem->row();
  LMX::Model* model = toolModel();
  LMX::Layer* clicked = rowLayer(table, clickedRow);
  // The active layer is never switched off by a click.
  if (!model || !clicked || clicked->id() == model->activeLayer()) return;
  const bool inSelection =
      std::any_of(selected.begin(), selected.end(), [&](const QModelIndex& i) { return i.row() == clickedRow; });
  if (inSelection) {
    clicked->setOn(!clicked->isOn());
    const bool state = clicked->isOn();
    for (const QModelIndex& i : selected)
      if (LMX::Layer* layer = rowLayer(table, i.row())) layer->setOn(state);
  }
  afterChange();
}

void LayerManagerDlg::cellClickedSlot(int row, int column) {
  if (column == kStateColumn && !modifierHeld) Q_EMIT toggleLayerSignal(table->item(row, kStateColumn));
}

void LayerManagerDlg::toggleToolBtnTextSlot() {
  toolButtonTextShown = !toolButtonTextShown;
  const Qt::ToolButtonStyle style = toolButtonTextShown ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly;
  for (const ActionRow& row : kActions) (this->*row.button)->setToolButtonStyle(style);
}

void LayerManagerDlg::applySlot() {
  table->setFocus();
  if (GraphicsPanel* view = toolView()) view->update();
}

void LayerManagerDlg::okSlot() {
  applySlot();
  close();
}

bool LayerManagerDlg::eventFilter(QObject* object, QEvent* event) {
  if (object == table->viewport()) {
    if (event->type() == QEvent::MouseButtonRelease) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      return mouse->button() == Qt::RightButton || mouse->button() == Qt::MiddleButton;
    }
    return false;
  }
  return QDialog::eventFilter(object, event);
}

void LayerManagerDlg::keyPressEvent(QKeyEvent* event) {
  // The X server reports a modifier key's own press without its modifier:
  // the key itself counts as held too.
  const bool modifierKey = event->key() == Qt::Key_Shift || event->key() == Qt::Key_Control;
  modifierHeld = modifierKey || (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) != 0;
}

void LayerManagerDlg::keyReleaseEvent(QKeyEvent*) { modifierHeld = false; }

}  // namespace lumbrix
