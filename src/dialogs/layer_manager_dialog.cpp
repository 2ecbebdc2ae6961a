#include "dialogs/layer_manager_dialog.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

#include "commands/input_delivery.h"
#include "commands/layer_menus.h"
#include "core/messages.h"
#include "shell/form_dpi.h"
#include "core/palette.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/undo_buffer.h"
#include "database/upcalls.h"
#include "dialogs/colour_palette_dialog.h"
#include "dialogs/integer_prompt.h"
#include "layers_symbols/layer_select.h"
#include "display/redraw.h"
#include "platform/dialogs.h"
#include "platform/qt_colour.h"

namespace krvn {

bool LayerMgrPersistent = false;

namespace {

constexpr int32_t kMsgColumnTitles = 3755;  // 3755..3760
constexpr int32_t kMsgOk = 3713, kMsgOkKeptOpen = 5224, kMsgApply = 3730, kMsgCancel = 3714;
constexpr int32_t kMsgQuestionHead = 3781, kMsgQuestionDelete = 3782, kMsgQuestionErase = 3783;
constexpr int32_t kMsgQuestionRows = 3784, kMsgQuestionEmpty = 4367, kMsgQuestionEnd = 1646, kMsgQuestionNote = 3786;
constexpr int32_t kMsgNewLayersCount = 1293;
constexpr int32_t kMsgFastModeCaption = 3715;

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString M(int32_t n) { return Q(msg_get(n)); }

NewLayerCountAsker& Asker() {
  static NewLayerCountAsker asker;
  return asker;
}

TLyrMgr* gKeptOpen = nullptr;

QPushButton* Button(QWidget* parent, int32_t msg, QLayout* into, const char* name) {
  auto* b = new QPushButton(M(msg), parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  into->addWidget(b);
  return b;
}

}  // namespace

void SetNewLayerCountAsker(NewLayerCountAsker asker) { Asker() = std::move(asker); }

TLyrMgr::TLyrMgr(QWidget* parent, bool keptOpen) : QDialog(parent), keptOpen_(keptOpen) {
  setObjectName("LyrMgr");
  setWindowTitle(M(kMsgLayerManagerCaption));
  if (keptOpen_) setWindowFlag(Qt::WindowStaysOnTopHint, true);

  auto* outer = new QVBoxLayout(this);
  auto* middle = new QHBoxLayout;
  outer->addLayout(middle);
  auto* buttons = new QVBoxLayout;
  middle->addLayout(buttons);
  AllOnButton = Button(this, 3710, buttons, "AllOnButton");
  SetActiveButton = Button(this, 3739, buttons, "SetActiveButton");
  ActiveOnlyButton = Button(this, 3740, buttons, "ActiveOnlyButton");
  NewLayerButton = Button(this, 3723, buttons, "NewLayerButton");
  EraseButton = Button(this, 3708, buttons, "EraseButton");
  DeleteButton = Button(this, 3709, buttons, "DeleteButton");
  DeleteEmptyButton = Button(this, 4366, buttons, "DeleteEmptyButton");
  UpArrowButton = Button(this, 3751, buttons, "UpArrowButton");
  DownArrowButton = Button(this, 3752, buttons, "DownArrowButton");
  RevertButton = Button(this, 3712, buttons, "RevertButton");
  buttons->addStretch();

  LyrList = new QTableWidget(0, kColumnCount, this);
  LyrList->setObjectName("LyrList");
  QStringList titles;
  for (int32_t c = 0; c < kColumnCount; ++c) titles << M(kMsgColumnTitles + c);
  LyrList->setHorizontalHeaderLabels(titles);
  LyrList->verticalHeader()->hide();
  LyrList->setSelectionBehavior(QAbstractItemView::SelectRows);
  LyrList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  LyrList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  LyrList->horizontalHeader()->setSectionResizeMode(kColName, QHeaderView::Stretch);
  LyrList->installEventFilter(this);
  middle->addWidget(LyrList, 1);
  IPEdit = new QLineEdit(LyrList->viewport());
  IPEdit->setObjectName("IPEdit");
  IPEdit->setMaxLength(kMaxLayerNameLength);
  IPEdit->hide();
  IPEdit->installEventFilter(this);

  auto* boxes = new QHBoxLayout;
  outer->addLayout(boxes);
  ChkZByLayer = new QCheckBox(M(5098), this);
  ChkLTypeByLayer = new QCheckBox(M(5884), this);
  ChkLSpacingByLayer = new QCheckBox(M(5885), this);
  SaveNewLayerOrder = new QCheckBox(M(3764), this);
  for (QCheckBox* b : {ChkZByLayer, ChkLTypeByLayer, ChkLSpacingByLayer, SaveNewLayerOrder}) boxes->addWidget(b);
  StatusBar = new QLabel(this);
  outer->addWidget(StatusBar);
  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  bottom->addStretch();
  OkButton = Button(this, keptOpen_ ? kMsgOkKeptOpen : kMsgOk, bottom, "OkButton");
  ApplyButton = Button(this, kMsgApply, bottom, "ApplyButton");
  CancelButton = Button(this, kMsgCancel, bottom, "CancelButton");
  if (keptOpen_) {
    ApplyButton->hide();
    CancelButton->hide();
    SaveNewLayerOrder->hide();
  }

  connect(AllOnButton, &QPushButton::clicked, this, [this] {
    TakeSelection();
    List.SetAllOn(true);
    Changed();
  });
  connect(SetActiveButton, &QPushButton::clicked, this, &TLyrMgr::SetActive);
  connect(ActiveOnlyButton, &QPushButton::clicked, this, &TLyrMgr::ActiveOnlyClick);
  connect(NewLayerButton, &QPushButton::clicked, this, &TLyrMgr::NewLayersClick);
  connect(EraseButton, &QPushButton::clicked, this, &TLyrMgr::EraseClick);
  connect(DeleteButton, &QPushButton::clicked, this, &TLyrMgr::DeleteClick);
  connect(DeleteEmptyButton, &QPushButton::clicked, this, &TLyrMgr::DeleteEmptyClick);
  connect(UpArrowButton, &QPushButton::clicked, this, [this] { MoveSelection(true); });
  connect(DownArrowButton, &QPushButton::clicked, this, [this] { MoveSelection(false); });
  connect(RevertButton, &QPushButton::clicked, this, &TLyrMgr::RevertClick);
  connect(OkButton, &QPushButton::clicked, this, &TLyrMgr::OkClick);
  connect(ApplyButton, &QPushButton::clicked, this, &TLyrMgr::ApplyClick);
  connect(CancelButton, &QPushButton::clicked, this, [this] {
    if (Editing()) EndNameEdit(false);
    reject();
  });
  connect(LyrList, &QTableWidget::cellPressed, this, [this](int row, int column) {
    if (!Editing()) ClickIconColumn(row, column);
  });
  connect(LyrList, &QTableWidget::cellDoubleClicked, this, [this](int, int column) {
    if (column == kColName) BeginNameEdit();
  });
  connect(LyrList->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
    if (Editing()) return;
    TakeSelection();
    List.SortByColumn(column);
    SaveNewLayerOrder->setEnabled(true);
    FillRows();
  });
  connect(LyrList, &QTableWidget::itemSelectionChanged, this, [this] {
    if (!filling_) TakeSelection();
  });

  List.DrawLayer = [](lgl_addr layer, bool draw) { DrawLayerEntities(layer, draw); };
  List.RedrawAll = [] { dwg_redraw_smart(); };
  List.ConfirmClearUndo = [] {
    TKVUndoBuf* buf = GetCurrentUndoBuf();
    return !buf || buf->ConfirmClear(kMsgFastModeCaption, true);
  };
  RealTimeUpdates = Read_Ini_Bool("Layer Manager", "Dynamic Updates", true);
  resize(560, 420);
  dpi_ = std::make_shared<FormDpi>();
  RestoreDialogPlacement(this, *dpi_, "fTalvex", 1, false);
  FormDpiAfterConstruction(this, *dpi_, parent, false);
  LoadLayerList();
}

void TLyrMgr::done(int result) {
  if (isVisible()) SaveFormPlacement(this, *dpi_);
  QDialog::done(result);
}

void TLyrMgr::LoadLayerList() {
  List.Load();
  ChkZByLayer->setChecked(List.ZByLayer);
  ChkLTypeByLayer->setChecked(List.LineTypeByLayer);
  ChkLSpacingByLayer->setChecked(List.SpacingByLayer);
  SaveNewLayerOrder->setChecked(false);
  SaveNewLayerOrder->setEnabled(false);
  FillRows();
  const int active = List.ActiveIndex();
  if (active >= 0) LyrList->scrollToItem(LyrList->item(active, kColName));
}

void TLyrMgr::FillRows() {
  filling_ = true;
  const int n = List.Count();
  LyrList->setRowCount(n);
  auto cell = [this](int row, int column, const QString& text) {
    QTableWidgetItem* item = LyrList->item(row, column);
    if (!item) {
      item = new QTableWidgetItem;
      LyrList->setItem(row, column, item);
    }
    item->setText(text);
    return item;
  };
  for (int i = 0; i < n; ++i) {
    const TLyrDataObject& it = List.Item(i);
    const bool active = eq_lgl_addr(it.Address, List.ActiveAddress) ||
                        (isnil(it.Address) && isnil(List.ActiveAddress) && i == List.Count() - 1);
    cell(i, kColIndex, QString::asprintf(" %3d", i + 1));
    cell(i, kColOnOff, QString(active ? "*" : "") + (it.IsOn ? "On" : "Off"));
    cell(i, kColLock, it.Locked ? "L" : "");
    cell(i, kColColour, QString::number(it.Color))->setBackground(platform::ToQColor(ClrDisplayRGB(it.Color)));
    QTableWidgetItem* name = cell(i, kColName, Q(it.DisplayName));
    QFont f = name->font();
    f.setBold(active);
    name->setFont(f);
    cell(i, kColCount, it.EraseMark ? "-" : QString::asprintf("%5d ", it.EntityCount));
  }
  ShowSelection();
  filling_ = false;
  UpdateStatus();
}

void TLyrMgr::TakeSelection() {
  for (int i = 0; i < List.Count(); ++i) {
    const QTableWidgetItem* item = LyrList->item(i, kColName);
    List.Select(i, item && item->isSelected());
  }
}

void TLyrMgr::ShowSelection() {
  const bool was = filling_;
  filling_ = true;
  LyrList->clearSelection();
  for (int i = 0; i < List.Count(); ++i)
    if (List.Selected(i))
      for (int c = 0; c < kColumnCount; ++c)
        if (QTableWidgetItem* item = LyrList->item(i, c)) item->setSelected(true);
  filling_ = was;
}

void TLyrMgr::UpdateStatus() {
  const int32_t deleted = static_cast<int32_t>(List.DeletedLayers.size());
  StatusBar->setText(deleted || List.EraseCount
                         ? QString("%1 %2  %3 %4").arg(M(3709)).arg(deleted).arg(M(3708)).arg(List.EraseCount)
                         : QString());
}

void TLyrMgr::Changed() {
  FillRows();
  if (keptOpen_ && RealTimeUpdates) ApplyAndNotify();
}

void TLyrMgr::ApplyAndNotify() {
  if (!Apply(false)) return;
  // The drawing window refreshes and the running command goes on.
  if (IsDrawingWindowActive()) DrawAreaEvent(kCodeLayersChanged, kEvKey);
}

void TLyrMgr::RunOp(const LayerOp& op) {
  TakeSelection();
  if (List.ApplyLayerOp(op)) Changed();
  else FillRows();
}

void TLyrMgr::ClickIconColumn(int row, int column) {
  if (row < 0 || row >= List.Count()) return;
  if (column != kColOnOff && column != kColLock && column != kColColour) return;
  const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
  TakeSelection();
  if (!List.Selected(row)) {
    if (mods & (Qt::ShiftModifier | Qt::ControlModifier)) return;
    List.SelectOnly(row);
    ShowSelection();
  }
  LayerOp op;
  op.Scope = LayerOp::kSelected;
  if (column == kColOnOff) {
    op.Kind = LayerOp::kOnOff;
    op.Flag = !List.Item(row).IsOn;
  } else if (column == kColLock) {
    op.Kind = LayerOp::kLock;
    op.Flag = !List.Item(row).Locked;
  } else {
    int32_t colour = List.Item(row).Color;
    if (!ColorDialog().PickPaletteColor(1, colour)) return;
    op.Kind = LayerOp::kColour;
    op.Value = colour;
  }
  const std::vector<bool> keep = List.selected;
  List.ApplyLayerOp(op) ? Changed() : FillRows();
  if (keep.size() == List.selected.size()) {
    List.selected = keep;
    ShowSelection();
  }
}

void TLyrMgr::SetActive() {
  TakeSelection();
  List.SetActiveFromSelection();
  Changed();
}

void TLyrMgr::ActiveOnlyClick() {
  TakeSelection();
  List.ActiveOnly();
  Changed();
}

bool TLyrMgr::Ask(int32_t verb, int32_t count, int32_t tail) {
  std::string text = msg_get(kMsgQuestionHead) + msg_get(verb) + std::to_string(count) + msg_get(tail) +
                     msg_get(kMsgQuestionEnd);
  if (text.size() > 80) text.resize(80);
  text += "\n\n" + msg_get(kMsgQuestionNote);
  return platform::ShowMessageDialog(text, 2, platform::kMbYesNo) == platform::kMrYes;
}

void TLyrMgr::DeleteClick() {
  TakeSelection();
  const int32_t count = List.SelectedCount();
  if (count == 0 || !Ask(kMsgQuestionDelete, count, kMsgQuestionRows)) return;
  const bool dynamic = RealTimeUpdates;
  RealTimeUpdates = true;
  LayerOp op;
  op.Kind = LayerOp::kDelete;
  RunOp(op);
  RealTimeUpdates = dynamic;
}

void TLyrMgr::DeleteEmptyClick() {
  int32_t empty = 0;
  for (int32_t i = 0; i < List.Count(); ++i) empty += List.Item(i).EntityCount == 0 ? 1 : 0;
  if (empty == 0 || !Ask(kMsgQuestionDelete, empty, kMsgQuestionEmpty)) return;
  LayerOp op;
  op.Kind = LayerOp::kDelete;
  op.Scope = LayerOp::kEmpty;
  RunOp(op);
  List.SelectOnly(-1);
  ShowSelection();
}

void TLyrMgr::EraseClick() {
  TakeSelection();
  const int32_t count = List.SelectedCount();
  if (count == 0 || !Ask(kMsgQuestionErase, count, kMsgQuestionRows)) return;
  LayerOp op;
  op.Kind = LayerOp::kErase;
  RunOp(op);
}

void TLyrMgr::NewLayersClick() {
  if (Editing()) EndNameEdit(false);
  TakeSelection();
  int32_t firstSelected = -1;
  for (int32_t i = 0; i < List.Count() && firstSelected < 0; ++i)
    if (List.Selected(i)) firstSelected = i;
  const int32_t index = firstSelected >= 0 ? firstSelected + 1 : List.Count();
  const int32_t templ = firstSelected >= 0 ? firstSelected : List.Count() - 1;
  const int32_t free = List.FreeLayerSlots();
  if (free <= 0) return;
  int32_t count = 1;
  const bool ok = Asker() ? Asker()(count, free, this)
                          : IntegerPromptOver(msg_get(kMsgNewLayersCaption), msg_get(kMsgNewLayersCount), count,
                                              this, true, free, 1);
  if (!ok) return;
  const int32_t first = List.InsertNewItems(index, count, templ, true);
  FillRows();
  if (first >= 0) {
    LyrList->setCurrentCell(first, kColName, QItemSelectionModel::NoUpdate);
    BeginNameEdit();
  }
}

void TLyrMgr::MoveSelection(bool up) {
  TakeSelection();
  int32_t first = -1, last = -1;
  for (int32_t i = 0; i < List.Count(); ++i)
    if (List.Selected(i)) {
      if (first < 0) first = i;
      last = i;
    }
  if (first < 0) return;
  const int32_t target = up ? std::max(first - 1, 0) : std::min(last + 2, List.Count());
  List.MoveSelectedItems(target);
  SaveNewLayerOrder->setEnabled(true);
  Changed();
}

void TLyrMgr::RevertClick() {
  if (Editing()) EndNameEdit(false);
  LoadLayerList();
}

void TLyrMgr::BeginNameEdit() {
  if (Editing()) return;
  const int row = LyrList->currentRow();
  if (row < 0 || row >= List.Count()) return;
  editIndex_ = row;
  const QRect r = LyrList->visualItemRect(LyrList->item(row, kColName));
  IPEdit->setGeometry(r);
  IPEdit->setText(Q(List.Item(row).DisplayName));
  IPEdit->selectAll();
  IPEdit->show();
  IPEdit->setFocus();
  LyrList->setEnabled(true);
  UpArrowButton->setEnabled(false);
  DownArrowButton->setEnabled(false);
}

bool TLyrMgr::EndNameEdit(bool accept) {
  if (!Editing()) return true;
  const int row = editIndex_;
  const std::string text = IPEdit->text().toStdString();
  if (accept && text != List.Item(row).DisplayName) {
    const int32_t refusal = List.RenameItem(row, text);
    if (refusal != 0) {
      if (refusal == kMsgLayerNameInUse) IPEdit->setText(Q(List.Item(row).Name));
      platform::Beep(1);
      platform::ShowMessageDialog(msg_get(refusal), 3, platform::kMbOK);
      IPEdit->setFocus();
      return false;
    }
  }
  editIndex_ = -1;
  IPEdit->hide();
  UpArrowButton->setEnabled(true);
  DownArrowButton->setEnabled(true);
  FillRows();
  LyrList->setFocus();
  if (accept && keptOpen_) ApplyAndNotify();
  return true;
}

bool TLyrMgr::Apply(bool fastMode) {
  List.ZByLayer = ChkZByLayer->isChecked();
  List.LineTypeByLayer = ChkLTypeByLayer->isChecked();
  List.SpacingByLayer = ChkLSpacingByLayer->isChecked();
  const bool saveOrder = keptOpen_ ? SaveNewLayerOrder->isEnabled()
                                   : SaveNewLayerOrder->isEnabled() && SaveNewLayerOrder->isChecked();
  const bool ok = List.ApplyChanges(fastMode, keptOpen_, saveOrder);
  if (ok) UndoSetStopPoint(GetCurrentUndoBuf());
  return ok;
}

void TLyrMgr::OkClick() {
  if (Editing()) {
    EndNameEdit(true);
    return;
  }
  if (keptOpen_) {
    hide();
    return;
  }
  const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
  const bool fast = (mods & Qt::ControlModifier) && (mods & Qt::AltModifier);
  if (Apply(fast)) accept();
}

void TLyrMgr::ApplyClick() {
  if (Editing() && !EndNameEdit(true)) return;
  const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
  const bool fast = (mods & Qt::ControlModifier) && (mods & Qt::AltModifier);
  if (!Apply(fast)) return;
  const int top = LyrList->rowAt(0);
  LoadLayerList();
  if (top >= 0 && top < LyrList->rowCount()) LyrList->scrollToItem(LyrList->item(top, 0), QAbstractItemView::PositionAtTop);
}

void TLyrMgr::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (Editing()) {
      EndNameEdit(false);
      return;
    }
    if (!keptOpen_) reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TLyrMgr::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if (watched == IPEdit) {
    switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter: EndNameEdit(true); return true;
      case Qt::Key_Escape: EndNameEdit(false); return true;
      case Qt::Key_Tab:
      case Qt::Key_Backtab: {
        const int row = editIndex_;
        if (!EndNameEdit(true)) return true;
        const int next = row + (key->key() == Qt::Key_Tab ? 1 : -1);
        if (next >= 0 && next < List.Count()) {
          List.SelectOnly(next);
          ShowSelection();
          LyrList->setCurrentCell(next, kColName, QItemSelectionModel::NoUpdate);
          BeginNameEdit();
        }
        return true;
      }
      default: return false;
    }
  }
  if (watched == LyrList && !Editing()) {
    switch (key->key()) {
      case Qt::Key_F2:
      case Qt::Key_Return:
      case Qt::Key_Enter: BeginNameEdit(); return true;
      case Qt::Key_Delete:
        if (DeleteButton->isEnabled()) DeleteClick();
        return true;
      case Qt::Key_Insert:
      case Qt::Key_Plus:
        if (NewLayerButton->isEnabled()) NewLayersClick();
        return true;
      default: break;
    }
  }
  return QDialog::eventFilter(watched, event);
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
