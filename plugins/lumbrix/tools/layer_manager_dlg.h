// The layer manager: the model's layers in a table (state icon, name, part
// count) with actions that switch them on and off, choose the active layer,
// show the active layer alone and hide the empty ones. Every change goes to
// the model at once and the view is redrawn.
//
// A plain click on the state icon of a row in a multi-row selection must
// toggle every selected row, so the table's selection model keeps such a
// selection through the click (LayerSelectionModel); Shift and Ctrl held in
// the dialog make clicks change the selection only.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QItemSelectionModel>

class QAction;
class QPushButton;
class QShortcut;
class QTableWidget;
class QTableWidgetItem;
class QToolButton;

namespace lumbrix {

class LayerManagerDlg;

class LayerSelectionModel : public QItemSelectionModel {
  Q_OBJECT

 public:
  using QItemSelectionModel::QItemSelectionModel;
  using QItemSelectionModel::select;
  void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override;
};

// Set by LayerManagerDlg::fillLayerTable; the selection model reads both.
extern LayerManagerDlg* currentLayerManager;
extern LayerSelectionModel* currentLayerSelectionModel;

class LayerManagerDlg : public QDialog {
  Q_OBJECT

 public:
  explicit LayerManagerDlg(QWidget* parent);
  ~LayerManagerDlg() override;

  // Once, after construction: a row per layer of the view's model.
  void fillLayerTable();
  void retranslate();
  void refreshLayerIcons();

  bool modifierHeld = false;
  bool toolButtonTextShown = false;
  QAction *selectAllAct, *deselectAllAct, *invertSelectionAct, *allOnAct, *setActiveAct, *activeOnlyAct,
      *hideEmptyAct;
  QToolButton *selectAllBtn, *deselectAllBtn, *invertSelectionBtn, *allOnBtn, *setActiveBtn, *activeOnlyBtn,
      *hideEmptyBtn;
  QTableWidget* table;
  QPushButton* okButton;
  QShortcut* toolButtonTextShortcut;

 Q_SIGNALS:
  void toggleLayerSignal(QTableWidgetItem* item);

 public Q_SLOTS:
  void selectAllSlot();
  void deselectAllSlot();
  void invertSelectionSlot();
  void allOnSlot();
  void setActiveSlot();
  void activeOnlySlot();
  void hideEmptySlot(bool b);
  void selectionChangedSlot();
  void toggleLayerSlot(QTableWidgetItem* clickedItem);
  void cellClickedSlot(int row, int column);
  void toggleToolBtnTextSlot();
  void applySlot();
  void okSlot();

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  // Icons, model change flag, bounding box, redraw: what every change ends with.
  void afterChange();
  // The selection slots' common frame: modifier raised around the change.
  template <typename Change>
  void changeSelection(Change change);
  QIcon iconFor(int32_t layerIndex) const;

  QIcon onIcon, offIcon, activeIcon, hideEmptyIcon;
};

}  // namespace lumbrix
