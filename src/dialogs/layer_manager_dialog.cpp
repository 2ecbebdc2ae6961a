// The layer manager's window and its list: the controls, the rows of the
// layers, the operations on the selected rows (active layer, delete, erase,
// new layers, order, rename), the saved layer views, and Apply and OK.
#include "dialogs/layer_manager_dialog.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QCursor>
#include <QtGui/QDropEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <QtCore/QTimer>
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
#include "commands/status_readouts.h"
#include "core/messages.h"
#include "controls/form_dpi.h"
#include "controls/form_dpi_scaling.h"
#include "core/palette.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/blocks.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "database/views.h"
#include "files/xref_layer_states.h"
#include "database/upcalls.h"
#include "dialogs/arch_style_controls.h"
#include "controls/colour_palette_dialog.h"
#include "controls/combo_boxes.h"
#include "core/drawing_state.h"
#include "dialogs/integer_prompt.h"
#include "o2c/materials/material_assign.h"
#include "layers_symbols/layer_select.h"
#include "layers_symbols/layer_views.h"
#include "controls/icon_settings.h"
#include "plotting/stamps/plot_stamper.h"
#include "display/drawing_surface.h"
#include "display/redraw.h"
#include "platform/dialogs.h"
#include "platform/qt_colour.h"
#include "style_tables/linetypes/line_type_table.h"

namespace krvn {

bool LayerMgrPersistent = false;

namespace {

constexpr int32_t kMsgColumnTitles = 3755;  // 3755..3760
constexpr int32_t kLayerManagerDialogMsgOk = 3713, kMsgOkKeptOpen = 5224, kMsgApply = 3730, kMsgCancel = 3714;
constexpr int32_t kMsgQuestionHead = 3781, kMsgQuestionDelete = 3782, kMsgQuestionErase = 3783;
constexpr int32_t kMsgQuestionRows = 3784, kMsgQuestionEmpty = 4367, kMsgQuestionEnd = 1646, kMsgQuestionNote = 3786;
constexpr int32_t kMsgNewLayersCount = 1293;
constexpr int32_t kMsgFastModeCaption = 3715;
constexpr int32_t kMsgViewNewLayerOn = 4743, kMsgViewApplyFirst = 4744;
constexpr int32_t kMsgShowText = 3766;

// The application's events reach the window's filter while it is shown.
class LyrMgrAppFilter : public QObject {
 public:
  explicit LyrMgrAppFilter(TLyrMgr* owner) : QObject(owner), owner_(owner) {}
  bool eventFilter(QObject* watched, QEvent* event) override { return owner_->AppMessage(watched, event); }

 private:
  TLyrMgr* owner_;
};

QString QLayerManagerDialog(const std::string& s) { return QString::fromStdString(s); }
QString MLayerManagerDialog(int32_t n) { return QLayerManagerDialog(msg_get(n)); }

NewLayerCountAsker& Asker() {
  static NewLayerCountAsker asker;
  return asker;
}

// A distance edit that leaves an empty text alone: with several rows
// selected it shows nothing, and leaving it must not write its last value
// into every selected row.
class LayerDistanceEdit : public TKVEditDistance {
 public:
  using TKVEditDistance::TKVEditDistance;

 protected:
  void focusOutEvent(QFocusEvent* event) override {
    if (text().trimmed().isEmpty()) {
      QLineEdit::focusOutEvent(event);
      return;
    }
    TKVEditDistance::focusOutEvent(event);
  }
};

QPushButton* ButtonLayerManagerDialog(QWidget* parent, int32_t msg, QLayout* into, const char* name) {
  auto* b = new QPushButton(MLayerManagerDialog(msg), parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  into->addWidget(b);
  return b;
}

}  // namespace

std::string GlyphSizeSuffix(int itemHeight) {
  if (itemHeight >= 48) return "48";
  if (itemHeight >= 32) return "32";
  if (itemHeight >= 24) return "24";
  return "";
}

void RefreshUiStates() {
  if (TKVUndoBuf* buf = GetCurrentUndoBuf()) buf->UpdateMenus();
  Shell().ViewListsChanged();
  wrtall();
}

void SetNewLayerCountAsker(NewLayerCountAsker asker) { Asker() = std::move(asker); }

TLyrMgr::TLyrMgr(QWidget* parent, bool keptOpen) : QDialog(parent), keptOpen_(keptOpen) {
  setObjectName("LyrMgr");
  setWindowTitle(MLayerManagerDialog(kMsgLayerManagerCaption));
  if (keptOpen_) setWindowFlag(Qt::WindowStaysOnTopHint, true);

  auto* outer = new QVBoxLayout(this);
  auto* middle = new QHBoxLayout;
  outer->addLayout(middle);
  RightPanel = new QWidget(this);
  RightPanel->setObjectName("RightPanel");
  auto* buttons = new QVBoxLayout(RightPanel);
  buttons->setContentsMargins(0, 0, 0, 0);
  middle->addWidget(RightPanel);
  AllOnButton = ButtonLayerManagerDialog(RightPanel, 3710, buttons, "AllOnButton");
  SetActiveButton = ButtonLayerManagerDialog(RightPanel, 3739, buttons, "SetActiveButton");
  ActiveOnlyButton = ButtonLayerManagerDialog(RightPanel, 3740, buttons, "ActiveOnlyButton");
  NewLayerButton = ButtonLayerManagerDialog(RightPanel, 3723, buttons, "NewLayerButton");
  EraseButton = ButtonLayerManagerDialog(RightPanel, 3708, buttons, "EraseButton");
  DeleteButton = ButtonLayerManagerDialog(RightPanel, 3709, buttons, "DeleteButton");
  DeleteEmptyButton = ButtonLayerManagerDialog(RightPanel, 4366, buttons, "DeleteEmptyButton");
  BtnMaterials = ButtonLayerManagerDialog(RightPanel, 2191, buttons, "BtnMaterials");
  UpArrowButton = ButtonLayerManagerDialog(RightPanel, 3751, buttons, "UpArrowButton");
  DownArrowButton = ButtonLayerManagerDialog(RightPanel, 3752, buttons, "DownArrowButton");
  RevertButton = ButtonLayerManagerDialog(RightPanel, 3712, buttons, "RevertButton");
  Button2D = ButtonLayerManagerDialog(RightPanel, 5235, buttons, "Button2D");
  Button3D = ButtonLayerManagerDialog(RightPanel, 5236, buttons, "Button3D");
  ShowText = new QAction(MLayerManagerDialog(kMsgShowText), RightPanel);
  ShowText->setObjectName("ShowText");
  ShowText->setCheckable(true);
  ShowText->setChecked(true);
  RightPanel->addAction(ShowText);
  RightPanel->setContextMenuPolicy(Qt::ActionsContextMenu);
  Button2D->setCheckable(true);
  Button3D->setCheckable(true);
  buttons->addStretch();

  LyrList = new QTableWidget(0, kColumnCount, this);
  LyrList->setObjectName("LyrList");
  QStringList titles;
  for (int32_t c = 0; c < kColumnCount; ++c) titles << MLayerManagerDialog(kMsgColumnTitles + c);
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

  // The per-layer settings under the list.
  auto* settings = new QGridLayout;
  outer->addLayout(settings);
  auto group = [this](int32_t msg, const char* name) {
    auto* g = new QGroupBox(MLayerManagerDialog(msg), this);
    g->setObjectName(name);
    return g;
  };
  ZbyLayerBox = group(5098, "ZbyLayerBox");
  {
    auto* l = new QGridLayout(ZbyLayerBox);
    ChkZByLayer = new QCheckBox(MLayerManagerDialog(5098), ZbyLayerBox);
    LblZb = new QLabel(MLayerManagerDialog(4766), ZbyLayerBox);
    LblZh = new QLabel(MLayerManagerDialog(4767), ZbyLayerBox);
    ELyrZb = new LayerDistanceEdit(ZbyLayerBox);
    ELyrZh = new LayerDistanceEdit(ZbyLayerBox);
    ELyrZb->setObjectName("ELyrZb");
    ELyrZh->setObjectName("ELyrZh");
    l->addWidget(ChkZByLayer, 0, 0, 1, 2);
    l->addWidget(LblZb, 1, 0);
    l->addWidget(ELyrZb, 1, 1);
    l->addWidget(LblZh, 2, 0);
    l->addWidget(ELyrZh, 2, 1);
  }
  MaterialsByLayerBox = group(5099, "MaterialsByLayerBox");
  {
    auto* l = new QVBoxLayout(MaterialsByLayerBox);
    CBLyrMaterial = new QComboBox(MaterialsByLayerBox);
    CBLyrMaterial->setObjectName("CBLyrMaterial");
    CBLyrMaterial->setMaxVisibleItems(24);
    l->addWidget(CBLyrMaterial);
  }
  TypeByLayerGroupBox = group(5884, "TypeByLayerGroupBox");
  {
    auto* l = new QVBoxLayout(TypeByLayerGroupBox);
    ChkLTypeByLayer = new QCheckBox(MLayerManagerDialog(5884), TypeByLayerGroupBox);
    CBLyrLType = new QComboBox(TypeByLayerGroupBox);
    CBLyrLType->setObjectName("CBLyrLType");
    l->addWidget(ChkLTypeByLayer);
    l->addWidget(CBLyrLType);
  }
  SpacingByLayerGroupBox = group(5885, "SpacingByLayerGroupBox");
  {
    auto* l = new QVBoxLayout(SpacingByLayerGroupBox);
    ChkLSpacingByLayer = new QCheckBox(MLayerManagerDialog(5885), SpacingByLayerGroupBox);
    ELyrLSpacing = new LayerDistanceEdit(SpacingByLayerGroupBox);
    ELyrLSpacing->setObjectName("ELyrLSpacing");
    l->addWidget(ChkLSpacingByLayer);
    l->addWidget(ELyrLSpacing);
  }
  MinScaleGroupBox = group(5245, "MinScaleGroupBox");
  MaxScaleGroupBox = group(5246, "MaxScaleGroupBox");
  CBMinScale = new QComboBox(MinScaleGroupBox);
  CBMaxScale = new QComboBox(MaxScaleGroupBox);
  CBMinScale->setObjectName("CBMinScale");
  CBMaxScale->setObjectName("CBMaxScale");
  (new QVBoxLayout(MinScaleGroupBox))->addWidget(CBMinScale);
  (new QVBoxLayout(MaxScaleGroupBox))->addWidget(CBMaxScale);
  settings->addWidget(ZbyLayerBox, 0, 0, 2, 1);
  settings->addWidget(MaterialsByLayerBox, 0, 1);
  settings->addWidget(TypeByLayerGroupBox, 0, 2);
  settings->addWidget(SpacingByLayerGroupBox, 1, 1);
  settings->addWidget(MinScaleGroupBox, 1, 2);
  settings->addWidget(MaxScaleGroupBox, 1, 3);

  auto* boxes = new QHBoxLayout;
  outer->addLayout(boxes);
  SaveNewLayerOrder = new QCheckBox(MLayerManagerDialog(3764), this);
  PersistentCheck = new QCheckBox(MLayerManagerDialog(5308), this);
  PersistentCheck->setObjectName("PersistentCheck");
  ChkDynamic = new QCheckBox(MLayerManagerDialog(6515), this);
  ChkDynamic->setObjectName("ChkDynamic");
  for (QCheckBox* b : {SaveNewLayerOrder, PersistentCheck, ChkDynamic}) boxes->addWidget(b);
  SaveNewLayerOrderButton = ButtonLayerManagerDialog(this, 3764, boxes, "SaveNewLayerOrderButton");
  auto* views = new QGroupBox(MLayerManagerDialog(2192), this);
  GBViews = views;
  views->setObjectName("GBViews");
  {
    auto* l = new QHBoxLayout(views);
    CBViews = new QComboBox(views);
    CBViews->setObjectName("CBViews");
    CBViews->setMaxVisibleItems(24);
    l->addWidget(CBViews, 1);
    BtnViewUpdate = ButtonLayerManagerDialog(views, 2193, l, "BtnViewUpdate");
  }
  outer->addWidget(views);

  LyrListPopup = new QMenu(this);
  LyrListPopup->setObjectName("LyrListPopup");
  auto entry = [this](int32_t msg, const char* name) {
    QAction* a = LyrListPopup->addAction(MLayerManagerDialog(msg));
    a->setObjectName(name);
    return a;
  };
  mSelectAllLyrs = entry(3721, "mSelectAllLyrs");
  mUnSelectAll = entry(4750, "mUnSelectAll");
  mInvertSelection = entry(4756, "mInvertSelection");
  LyrListPopup->addSeparator();
  mAllOn = entry(4755, "mAllOn");
  mSetAsActive = entry(3722, "mSetAsActive");
  mActiveOnly = entry(4748, "mActiveOnly");
  mNewLayers = entry(4751, "mNewLayers");
  mErase = entry(4752, "mErase");
  mDelete = entry(4749, "mDelete");
  mDeleteEmpty = entry(4753, "mDeleteEmpty");
  mMaterial = entry(4754, "mMaterial");
  StatusBar = new QLabel(this);
  outer->addWidget(StatusBar);
  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  bottom->addStretch();
  OkButton = ButtonLayerManagerDialog(this, keptOpen_ ? kMsgOkKeptOpen : kLayerManagerDialogMsgOk, bottom, "OkButton");
  ApplyButton = ButtonLayerManagerDialog(this, kMsgApply, bottom, "ApplyButton");
  CancelButton = ButtonLayerManagerDialog(this, kMsgCancel, bottom, "CancelButton");
  if (keptOpen_) {
    ApplyButton->hide();
    CancelButton->hide();
    SaveNewLayerOrder->hide();
  } else {
    ChkDynamic->hide();
    SaveNewLayerOrderButton->hide();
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
  // An arrow held down moves the rows again and again.
  ArrowButtonTimer = new QTimer(this);
  connect(ArrowButtonTimer, &QTimer::timeout, this, [this] {
    ArrowButtonTimer->setInterval(kArrowRepeatMs);
    QPushButton* held = arrowUp_ > 0 ? UpArrowButton : DownArrowButton;
    if (arrowUp_ == 0 || !held->isEnabled()) {
      ArrowButtonTimer->stop();
      return;
    }
    MoveSelection(arrowUp_ > 0);
    UpdateControls();
  });
  connect(UpArrowButton, &QPushButton::pressed, this, [this] { ArrowPressed(true); });
  connect(DownArrowButton, &QPushButton::pressed, this, [this] { ArrowPressed(false); });
  for (QPushButton* arrow : {UpArrowButton, DownArrowButton})
    connect(arrow, &QPushButton::released, this, [this] {
      arrowUp_ = 0;
      ArrowButtonTimer->stop();
    });
  connect(ShowText, &QAction::toggled, this, [this] { ButtonSize(); });
  // The editor stands over its row: once the list scrolls away the edit is
  // taken as it stands.
  connect(LyrList->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    if (Editing() && LyrList->rowAt(0) != editTop_) EndNameEdit(true);
  });
  // A double click on a column's right edge gives the number and icon
  // columns their least width (the list's own sizing to the contents is
  // replaced).
  QHeaderView* header = LyrList->horizontalHeader();
  disconnect(header, &QHeaderView::sectionHandleDoubleClicked, nullptr, nullptr);
  connect(header, &QHeaderView::sectionHandleDoubleClicked, this, [this](int section) {
    if (section < kColIndex || section > kColColour) return;
    const QFontMetrics metrics(LyrList->font());
    const int average = std::max(metrics.averageCharWidth(), 1);
    const int item = LyrList->verticalHeader()->defaultSectionSize();
    const int least = section == kColIndex ? 4 * average : 2 * (item / 2 / 2) + item;
    LyrList->horizontalHeader()->resizeSection(section, least);
    LyrList->viewport()->update();
  });
  connect(RevertButton, &QPushButton::clicked, this, &TLyrMgr::RevertClick);
  connect(BtnMaterials, &QPushButton::clicked, this, &TLyrMgr::MaterialsClick);
  connect(SaveNewLayerOrderButton, &QPushButton::clicked, this, &TLyrMgr::SaveOrderNow);
  connect(SaveNewLayerOrder, &QCheckBox::clicked, this, [this] { userChoseOrder_ = true; });
  connect(CBViews, &QComboBox::activated, this, &TLyrMgr::ViewChosen);
  connect(BtnViewUpdate, &QPushButton::clicked, this, &TLyrMgr::ViewUpdateClick);
  LyrList->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(LyrList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (Editing()) return;
    TakeSelection();
    const int32_t n = List.Count(), chosen = List.SelectedCount();
    mSelectAllLyrs->setEnabled(chosen < n);
    for (QAction* a : {mUnSelectAll, mInvertSelection, mErase, mDelete, mMaterial}) a->setEnabled(chosen > 0);
    mSetAsActive->setEnabled(chosen == 1);
    mActiveOnly->setEnabled(chosen == 1);
    MarkDirty();
    LyrListPopup->popup(LyrList->viewport()->mapToGlobal(at));
  });
  auto selectAll = [this](int how) {  // 1 all, 0 none, -1 inverted
    if (how == 1) {
      SelectAllRows();
      return;
    }
    TakeSelection();
    const int top = LyrList->rowAt(0);
    for (int32_t i = 0; i < List.Count(); ++i) List.Select(i, how < 0 ? !List.Selected(i) : how == 1);
    ShowSelection();
    if (top >= 0) LyrList->scrollToItem(LyrList->item(top, 0), QAbstractItemView::PositionAtTop);
    UpdateControls();
  };
  connect(mSelectAllLyrs, &QAction::triggered, this, [selectAll] { selectAll(1); });
  connect(mUnSelectAll, &QAction::triggered, this, [selectAll] { selectAll(0); });
  connect(mInvertSelection, &QAction::triggered, this, [selectAll] { selectAll(-1); });
  connect(mAllOn, &QAction::triggered, AllOnButton, &QPushButton::click);
  connect(mSetAsActive, &QAction::triggered, this, &TLyrMgr::SetActive);
  connect(mActiveOnly, &QAction::triggered, this, &TLyrMgr::ActiveOnlyClick);
  connect(mNewLayers, &QAction::triggered, this, &TLyrMgr::NewLayersClick);
  connect(mErase, &QAction::triggered, this, &TLyrMgr::EraseClick);
  connect(mDelete, &QAction::triggered, this, &TLyrMgr::DeleteClick);
  connect(mDeleteEmpty, &QAction::triggered, this, &TLyrMgr::DeleteEmptyClick);
  connect(mMaterial, &QAction::triggered, this, &TLyrMgr::MaterialsClick);
  LyrList->viewport()->installEventFilter(this);
  // Rows are dragged within the list only; the window itself takes no drop.
  LyrList->setDragEnabled(true);
  LyrList->setDragDropMode(QAbstractItemView::DragDrop);
  LyrList->setDefaultDropAction(Qt::MoveAction);
  LyrList->viewport()->setAcceptDrops(true);
  ScrollTimer = new QTimer(this);
  ScrollTimer->setInterval(100);
  connect(ScrollTimer, &QTimer::timeout, this, [this] {
    const QPoint at = LyrList->viewport()->mapFromGlobal(QCursor::pos());
    const int height = LyrList->viewport()->height();
    const int distance = at.y() < 0 ? -at.y() : at.y() > height ? height - at.y() : 0;
    if (distance == 0) return;
    const int limit = std::max(List.Count() / 20, 1);
    const int rows = std::clamp(std::abs(distance), 1, limit) * (distance > 0 ? -1 : 1);
    const int top = std::clamp(LyrList->rowAt(0) + rows, 0, std::max(List.Count() - 1, 0));
    if (QTableWidgetItem* item = LyrList->item(top, 0)) LyrList->scrollToItem(item, QAbstractItemView::PositionAtTop);
  });
  connect(Button2D, &QPushButton::clicked, this, [this] { ShowFlagsClick(false); });
  connect(Button3D, &QPushButton::clicked, this, [this] { ShowFlagsClick(true); });
  connect(ChkZByLayer, &QCheckBox::clicked, this, &TLyrMgr::ZByLayerClick);
  connect(ChkLTypeByLayer, &QCheckBox::clicked, this, &TLyrMgr::LineTypeByLayerClick);
  connect(ChkLSpacingByLayer, &QCheckBox::clicked, this, &TLyrMgr::SpacingByLayerClick);
  ELyrZb->OnExit = [this](QObject*) { ZEditExit(true); };
  ELyrZh->OnExit = [this](QObject*) { ZEditExit(false); };
  ELyrLSpacing->OnExit = [this](QObject*) { SpacingEditExit(); };
  connect(CBLyrLType, &QComboBox::activated, this, [this](int) { LineTypeChosen(); });
  connect(CBLyrMaterial, &QComboBox::activated, this, [this](int) { MaterialChosen(); });
  connect(CBMinScale, &QComboBox::activated, this, [this](int) { ScaleChosen(); });
  connect(CBMaxScale, &QComboBox::activated, this, [this](int) { ScaleChosen(); });
  connect(ChkDynamic, &QCheckBox::clicked, this, &TLyrMgr::DynamicClick);
  connect(PersistentCheck, &QCheckBox::clicked, this, &TLyrMgr::PersistentClick);
  connect(OkButton, &QPushButton::clicked, this, &TLyrMgr::OkClick);
  connect(ApplyButton, &QPushButton::clicked, this, &TLyrMgr::ApplyClick);
  connect(CancelButton, &QPushButton::clicked, this, [this] {
    if (Editing()) EndNameEdit(false);
    reject();
  });
  connect(LyrList, &QTableWidget::cellDoubleClicked, this, [this](int, int column) {
    if (column == kColName) BeginNameEdit();
  });
  connect(LyrList->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
    if (Editing()) return;
    TakeSelection();
    List.SortByColumn(column);
    SaveNewLayerOrder->setEnabled(true);
    if (keptOpen_) {
      SaveNewLayerOrderButton->setEnabled(true);
      sorted_ = true;
    }
    FillRows();
  });
  connect(LyrList, &QTableWidget::itemSelectionChanged, this, [this] {
    if (filling_) return;
    TakeSelection();
    UpdateControls();
  });

  List.DrawLayer = [](lgl_addr layer, bool draw) { DrawLayerEntities(layer, draw); };
  List.RedrawAll = [] { dwg_redraw_smart(); };
  List.ConfirmClearUndo = [] {
    TKVUndoBuf* buf = GetCurrentUndoBuf();
    return !buf || buf->ConfirmClear(kMsgFastModeCaption, true);
  };
  RealTimeUpdates = Read_Ini_Bool("Layer Manager", "Dynamic Updates", true);
  ChkDynamic->setChecked(RealTimeUpdates);
  persistentAtOpen_ = Read_Ini_Bool("Layer Manager", "Persistent", false);
  PersistentCheck->setChecked(persistentAtOpen_);
  sizeMoveEnd_ = new QTimer(this);
  sizeMoveEnd_->setSingleShot(true);
  sizeMoveEnd_->setInterval(250);
  connect(sizeMoveEnd_, &QTimer::timeout, this, &TLyrMgr::FormDpiExitSizeMove);
  resize(640, 560);
  SetListFont();
  LoadRowIcons();
  LayoutColumns();
  readBitmaps_ = Read_Ini_Bool(kIniSection, "ReadBitmaps", false);
  if (!keptOpen_) LoadColumnWidths();
  appFilter_ = new LyrMgrAppFilter(this);
  ButtonSize();
  dpi_ = std::make_shared<FormDpi>();
  RestoreDialogPlacement(this, *dpi_, "fTalvex", 1, false);
  FormDpiAfterConstruction(this, *dpi_, parent, false);
  LoadLayerList();
}

void TLyrMgr::done(int result) {
  if (isVisible()) SaveFormPlacement(this, *dpi_);
  QDialog::done(result);
  if (!keptOpen_) ClearLayerLists();
}

void TLyrMgr::ClearLayerLists() {
  List.Clear();
  if (!filling_) LyrList->setRowCount(0);
}

void TLyrMgr::LoadLayerList() {
  ClearLayerLists();
  List.Load();
  const bool symbol = SymbolEditor();
  for (QWidget* w : {static_cast<QWidget*>(Button2D), static_cast<QWidget*>(Button3D),
                     static_cast<QWidget*>(MinScaleGroupBox), static_cast<QWidget*>(MaxScaleGroupBox)})
    w->setVisible(symbol);
  setWindowTitle(MLayerManagerDialog(symbol ? 5249 : kMsgLayerManagerCaption));
  // A symbol edited as a drawing has no saved views to offer.
  GBViews->setVisible(!symbol);
  FillMaterialBox(QString());
  FillLineTypeBox(QString());
  FillScaleBoxes();
  FillViews();
  userChoseOrder_ = false;
  SaveNewLayerOrderButton->setEnabled(false);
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
  auto icon = [&](int row, int column, int index) {
    QTableWidgetItem* item = cell(row, column, QString());
    item->setIcon(index >= 0 ? QIcon(ListImages[index]) : QIcon());
    item->setData(kRowIconRole, index);
    return item;
  };
  for (int i = 0; i < n; ++i) {
    const TLyrDataObject& it = List.Item(i);
    const bool active = eq_lgl_addr(it.Address, List.ActiveAddress) ||
                        (isnil(it.Address) && isnil(List.ActiveAddress) && i == List.Count() - 1);
    cell(i, kColIndex, QString::asprintf(" %3d", i + 1));
    icon(i, kColOnOff, it.IsOn ? (active ? 2 : 0) : (active ? 3 : 1));
    icon(i, kColLock, it.Locked ? 5 : 6);
    cell(i, kColColour, QString::number(it.Color))->setBackground(platform::ToQColor(ClrDisplayRGB(it.Color)));
    QTableWidgetItem* name = cell(i, kColName, QLayerManagerDialog(it.DisplayName));
    // On layers bold, the active layer underlined, locked layers struck out
    // (red while on).
    QFont f = LyrList->font();
    f.setBold(it.IsOn);
    f.setUnderline(active);
    f.setStrikeOut(it.Locked);
    name->setFont(f);
    if (it.Locked && it.IsOn)
      name->setForeground(QColor(Qt::red));
    else
      name->setData(Qt::ForegroundRole, QVariant());
    if (it.EraseMark)
      icon(i, kColCount, 4);
    else
      icon(i, kColCount, -1)->setText(QString::asprintf("%5d ", it.EntityCount));
  }
  ShowSelection();
  filling_ = false;
  UpdateStatus();
  UpdateControls();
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
                         ? QString("%1 %2  %3 %4").arg(MLayerManagerDialog(3709)).arg(deleted).arg(MLayerManagerDialog(3708)).arg(List.EraseCount)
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
  InsertNewLayers();
}

namespace {

bool AskNewLayerCount(int32_t& count, int32_t free, QWidget* owner) {
  return Asker() ? Asker()(count, free, owner)
                 : IntegerPromptOver(msg_get(kMsgNewLayersCaption), msg_get(kMsgNewLayersCount), count, owner, true,
                                     free, 1);
}

}  // namespace

void TLyrMgr::InsertNewLayers() {
  TakeSelection();
  int32_t firstSelected = -1;
  for (int32_t i = 0; i < List.Count() && firstSelected < 0; ++i)
    if (List.Selected(i)) firstSelected = i;
  const int32_t index = firstSelected >= 0 ? firstSelected + 1 : List.Count();
  const int32_t templ = firstSelected >= 0 ? firstSelected : List.Count() - 1;
  const int32_t free = List.FreeLayerSlots();
  if (free <= 0) return;
  int32_t count = 1;
  if (!AskNewLayerCount(count, free, this)) return;
  const int32_t first = List.InsertNewItems(index, count, templ, true);
  FillRows();
  if (first >= 0) {
    LyrList->setCurrentCell(first, kColName, QItemSelectionModel::NoUpdate);
    BeginNameEdit();
  }
  MarkDirty();
}

void TLyrMgr::InsertNewLayersAt(bool after, bool ask) {
  TakeSelection();
  int32_t first = -1, last = -1;
  for (int32_t i = 0; i < List.Count(); ++i)
    if (List.Selected(i)) {
      if (first < 0) first = i;
      last = i;
    }
  const int32_t index = after ? (last >= 0 ? last + 1 : List.Count()) : (first >= 0 ? first : 0);
  const int32_t templ = after ? (last >= 0 ? last : List.Count() - 1) : (first >= 0 ? first : 0);
  const int32_t free = List.FreeLayerSlots();
  if (free <= 0) return;
  int32_t count = 1;
  if (ask && !AskNewLayerCount(count, free, this)) return;
  const int32_t made = List.InsertNewItems(index, count, templ, false);
  if (made < 0) return;
  // Several new layers: the first of them becomes the active one.
  if (count > 1) List.SetActiveFromSelection();
  FillRows();
  LyrList->setCurrentCell(made, kColName, QItemSelectionModel::NoUpdate);
  BeginNameEdit();
  MarkDirty();
}

int TLyrMgr::HitIconColumn(const QPoint& at, int& row) const {
  row = LyrList->rowAt(at.y());
  if (row < 0 || row >= List.Count()) return -1;
  const int column = LyrList->columnAt(at.x());
  return column == kColOnOff || column == kColLock || column == kColColour ? column : -1;
}

void TLyrMgr::DropRows(const QPoint& at) {
  ScrollTimer->stop();
  TakeSelection();
  const int target = DropTarget(at);
  if (target < 0) return;
  List.MoveSelectedItems(target);
  Changed();
}

int TLyrMgr::DropTarget(const QPoint& at) const {
  const int32_t n = List.Count();
  if (n == 0 || List.SelectedCount() == n) return -1;
  int row = LyrList->rowAt(at.y());
  int target;
  if (row < 0) {
    // Below the last row the rows go to the end; above the first, nowhere.
    if (at.y() < 0) return -1;
    target = n;
  } else {
    const int half = LyrList->rowHeight(row) / 2;
    target = LyrList->rowAt(at.y() - half) == row ? row + 1 : row;
  }
  if (target < 0 || target > n) return -1;
  if (target < n && List.Selected(target)) return -1;
  return target;
}

void TLyrMgr::LayoutColumns() {
  QHeaderView* header = LyrList->horizontalHeader();
  const QFontMetrics metrics(LyrList->font());
  const int average = std::max(metrics.averageCharWidth(), 1);
  const int item = LyrList->verticalHeader()->defaultSectionSize();
  const int q = item / 2 / 2;
  header->setMinimumSectionSize(average * 3);
  for (int c : {kColOnOff, kColLock, kColColour}) {
    header->setSectionResizeMode(c, QHeaderView::Interactive);
    header->resizeSection(c, std::max(2 * q + item, metrics.horizontalAdvance(LyrList->horizontalHeaderItem(c)
                                                                                   ? LyrList->horizontalHeaderItem(c)->text()
                                                                                   : QString()) +
                                                        2 * average));
  }
  header->resizeSection(kColIndex, average * 5);
  // The system font may need more room for the title than the design width.
  header->resizeSection(kColCount, std::max(average * 7, header->sectionSizeHint(kColCount)));
  header->setSectionResizeMode(kColName, QHeaderView::Stretch);
}

void TLyrMgr::MarkDirty() {
  if (dirty_) return;
  dirty_ = true;
  QTimer::singleShot(0, this, [this] {
    if (dirty_) UpdateControls();
  });
}

void TLyrMgr::SaveOrderNow() {
  std::vector<lgl_addr> order;
  for (int32_t i = 0; i < List.Count(); ++i)
    if (!isnil(List.Item(i).Address)) order.push_back(List.Item(i).Address);
  if (static_cast<int32_t>(order.size()) == numlayer()) {
    UndoSetStopPoint(GetCurrentUndoBuf());
    SaveLayerOrder(order);
    UndoSetStopPoint(GetCurrentUndoBuf());
  }
  SaveNewLayerOrderButton->setEnabled(false);
  RevertButton->setEnabled(false);
  if (keptOpen_) {
    LoadLayerList();
    sorted_ = false;
  }
}

void TLyrMgr::FillViews() {
  CBViews->clear();
  CBViews->addItem("---", QVariant::fromValue<qulonglong>(0));
  const lgl_addr current = CurrentSavedView();
  int chosen = 0;
  ChainWalkGuard guard;
  ViewRecord v;
  for (lgl_addr a = SvFirstView(); !isnil(a) && guard.Visit(a) && view_get(v, a); a = v.next) {
    // Sheet views are the drawing's internal views: they follow the view
    // they are linked to and are not chosen here.
    if (v.isSheet == 1) continue;
    CBViews->addItem(QLayerManagerDialog(TrimBlanks(ViewName(v))), QVariant::fromValue<qulonglong>(lgl_addr_key(a)));
    if (!isnil(current) && eq_lgl_addr(a, current)) chosen = CBViews->count() - 1;
  }
  CBViews->setCurrentIndex(chosen);
  BtnViewUpdate->setEnabled(chosen > 0);
}

namespace {

// The address of the view listed at an entry of the views box.
bool ViewOfEntry(QComboBox* box, int index, ViewRecord& v) {
  if (index <= 0) return false;
  const auto key = box->itemData(index).toULongLong();
  ChainWalkGuard guard;
  for (lgl_addr a = SvFirstView(); !isnil(a) && guard.Visit(a) && view_get(v, a); a = v.next)
    if (lgl_addr_key(a) == key) return true;
  return false;
}

std::vector<lgl_addr> ViewLayers(const ViewRecord& v) {
  std::vector<lgl_addr> out;
  ChainWalkGuard guard;
  ListRecord node;
  for (lgl_addr x = v.lyrFirst; !isnil(x) && guard.Visit(x) && list_get(node, x); x = node.next)
    for (int i = 0; i < kListEntries; ++i) {
      const lgl_addr e = node.entries[i];
      if (!isnil(e)) out.push_back(e);
    }
  return out;
}

}  // namespace

void TLyrMgr::ViewChosen(int index) {
  BtnViewUpdate->setEnabled(false);
  ViewRecord v;
  if (!ViewOfEntry(CBViews, index, v)) return;
  BtnViewUpdate->setEnabled(true);
  const lgl_addr current = v.curLayer;
  int32_t chosen = List.IndexOf(current);
  for (int32_t i = 0; i < List.Count(); ++i) List.Item(i).IsOn = i == chosen;
  for (lgl_addr a : ViewLayers(v)) {
    const int32_t i = List.IndexOf(a);
    if (i < 0) continue;
    List.Item(i).IsOn = true;
    if (chosen < 0) chosen = i;
  }
  List.SelectOnly(chosen);
  List.SetActiveFromSelection();
  xref_view_restore(TrimBlanks(ViewName(v)));
  xrefSymRefresh(TrimBlanks(ViewName(v)));
  SetCurrentSavedView(v.addr);
  wrtview();
  FillRows();
  if (keptOpen_) {
    ApplyAndNotify();
    CBViews->setCurrentIndex(index);
    BtnViewUpdate->setEnabled(true);
  }
}

void TLyrMgr::ViewUpdateClick() {
  ViewRecord v;
  if (!ViewOfEntry(CBViews, CBViews->currentIndex(), v)) return;
  for (int32_t i = 0; i < List.Count(); ++i)
    if (List.Item(i).IsOn && isnil(List.Item(i).Address)) {
      // A new layer that is on is not in the drawing yet: the view could
      // not name it.
      platform::ShowMessageDialog(msg_get(kMsgViewNewLayerOn) + "\n" + msg_get(kMsgViewApplyFirst), 3,
                                  platform::kMbOK);
      return;
    }
  // The view store records no undo of its own: the states of the views
  // before and after make the step.
  const std::vector<ViewLayerState> before = ViewLayerStates();
  lgl_addr first = v.lyrFirst, last = v.lyrLast;
  list_clear(first, last);
  for (int32_t i = 0; i < List.Count(); ++i)
    if (List.Item(i).IsOn) list_add(first, last, true, List.Item(i).Address);
  v.lyrFirst = first;
  v.lyrLast = last;
  v.curLayer = List.ActiveAddress;
  view_update(v, false);
  view_updatelinked(v);
  if (RecordViewLayerChange(before)) UndoSetStopPoint(GetCurrentUndoBuf());
}

void TLyrMgr::MoveSelection(bool up) {
  TakeSelection();
  int32_t first = -1, last = -1;
  for (int32_t i = 0; i < List.Count(); ++i)
    if (List.Selected(i)) {
      if (first < 0) first = i;
      last = i;
    }
  // Only with room on that side: an up move from the first row would
  // otherwise take the rows to the end of the list.
  if (first < 0 || (up && first == 0) || (!up && last == List.Count() - 1)) return;
  const int32_t target = up ? first - 1 : last + 2;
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
  EditIndex = row;
  editTop_ = LyrList->rowAt(0);
  const QRect r = LyrList->visualItemRect(LyrList->item(row, kColName));
  IPEdit->setGeometry(r);
  IPEdit->setText(QLayerManagerDialog(List.Item(row).DisplayName));
  IPEdit->selectAll();
  IPEdit->show();
  IPEdit->setFocus();
  LyrList->setEnabled(true);
  UpArrowButton->setEnabled(false);
  DownArrowButton->setEnabled(false);
}

bool TLyrMgr::EndNameEdit(bool accept) {
  if (!Editing()) return true;
  const int row = EditIndex;
  const std::string text = IPEdit->text().toStdString();
  if (accept && text != List.Item(row).DisplayName) {
    const int32_t refusal = List.RenameItem(row, text);
    if (refusal != 0) {
      if (refusal == kMsgLayerNameInUse) IPEdit->setText(QLayerManagerDialog(List.Item(row).Name));
      platform::Beep(1);
      platform::ShowMessageDialog(msg_get(refusal), 3, platform::kMbOK);
      IPEdit->setFocus();
      return false;
    }
  }
  EditIndex = -1;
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
  if (ok) RefreshPlotStamps();
  // The layers drawn or erased went to the back buffer: the window shows
  // them once it is copied, not at the next zoom.
  MyBitBlast();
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
  RefreshUiStates();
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
  if (watched == LyrList->viewport() &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    int row = -1;
    const int column = mouse->button() == Qt::LeftButton && !Editing() ? HitIconColumn(mouse->position().toPoint(), row) : -1;
    if (column < 0) return QDialog::eventFilter(watched, event);
    // With Shift or Ctrl a click on a row not selected is the list's own.
    TakeSelection();
    if (!List.Selected(row) && (mouse->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
      return QDialog::eventFilter(watched, event);
    ClickIconColumn(row, column);
    return true;
  }
  if (watched == LyrList->viewport()) {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        TakeSelection();
        if (DropTarget(drag->position().toPoint()) >= 0) drag->acceptProposedAction();
        else drag->ignore();
        if (event->type() == QEvent::DragEnter) ScrollTimer->start();
        return true;
      }
      case QEvent::DragLeave:
        return true;
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        DropRows(drop->position().toPoint());
        // The rows moved here; the view must not move its own copies.
        drop->setDropAction(Qt::IgnoreAction);
        drop->accept();
        return true;
      }
      default:
        break;
    }
  }
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if (watched == IPEdit) {
    switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter: EndNameEdit(true); return true;
      case Qt::Key_Escape: EndNameEdit(false); return true;
      case Qt::Key_Tab:
      case Qt::Key_Backtab: {
        const int row = EditIndex;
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
        if (List.FreeLayerSlots() > 0)
          InsertNewLayersAt(key->key() == Qt::Key_Plus, (key->modifiers() & Qt::ShiftModifier) != 0);
        return true;
      default: break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace krvn
