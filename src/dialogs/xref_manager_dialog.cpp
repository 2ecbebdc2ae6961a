#include "dialogs/xref_manager_dialog.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include "commands/function_labels.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/upcalls.h"
#include "core/folders.h"
#include "core/ini_file.h"
#include "core/palette.h"
#include "core/settings.h"
#include "core/message_lines.h"
#include "database/entity_store.h"
#include "display/redraw.h"
#include "controls/file_name_input.h"
#include "dialogs/orphan_manager.h"
#include "controls/preview_open_dialog.h"
#include "files/drawing_names.h"
#include "files/xref_instances.h"
#include "platform/paths.h"
#include "platform/qt_text.h"

namespace krvn {

namespace {

QString MsgXrefManagerDialog(int32_t n) { return platform::Cp1252ToQString(msg_get(n)); }

QListWidget* NewList(QWidget* parent) {
  auto* l = new QListWidget(parent);
  l->setSelectionMode(QAbstractItemView::ExtendedSelection);
  return l;
}

RedefineFilePicker& RedefinePicker() {
  static RedefineFilePicker picker;
  return picker;
}

// The colour lists draw a swatch before each text.
class ColourItems : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    painter->save();
    if (o.state & QStyle::State_Selected) painter->fillRect(o.rect, o.palette.highlight());
    TXRefMgr::CBColorGlobalDrawItem(*painter, o.rect, index.row(), o.text);
    painter->restore();
  }
};

std::vector<int32_t> SelectedRows(QListWidget* w) {
  std::vector<int32_t> out;
  for (int i = 0; i < w->count(); ++i)
    if (w->item(i)->isSelected()) out.push_back(i);
  return out;
}

}  // namespace

TXRefMgr::TXRefMgr(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("XrefMgr"));
  setWindowTitle(MsgXrefManagerDialog(kMsgXrefMgrCaption));
  auto* root = new QHBoxLayout(this);

  auto* left = new QVBoxLayout;
  auto* xrefGroup = new QGroupBox(MsgXrefManagerDialog(2997), this);
  auto* xrefLayout = new QVBoxLayout(xrefGroup);
  XrefListBox = NewList(xrefGroup);
  XrefListBox->setToolTip(MsgXrefManagerDialog(4672));
  EditRename = new QLineEdit(xrefGroup);
  EditRename->setMaxLength(255);
  EditRename->hide();
  xrefLayout->addWidget(XrefListBox);
  xrefLayout->addWidget(EditRename);
  auto* buttons = new QHBoxLayout;
  RefreshButton = new QPushButton(MsgXrefManagerDialog(-1766), xrefGroup);
  ReloadButton = new QPushButton(MsgXrefManagerDialog(-1767), xrefGroup);
  BindButton = new QPushButton(MsgXrefManagerDialog(-1771), xrefGroup);
  DeleteButton = new QPushButton(MsgXrefManagerDialog(-1770), xrefGroup);
  RedefineButton = new QPushButton(MsgXrefManagerDialog(-1768), xrefGroup);
  RepathButton = new QPushButton(MsgXrefManagerDialog(-1769), xrefGroup);
  for (QPushButton* b : {RefreshButton, ReloadButton, BindButton, DeleteButton, RedefineButton, RepathButton})
    buttons->addWidget(b);
  xrefLayout->addLayout(buttons);
  left->addWidget(xrefGroup);
  auto* marked = new QGridLayout;
  const int32_t captions[] = {3003, 3004, 3007, 3005};
  QListWidget** lists[] = {&RefreshListBox, &ReloadListBox, &BindListBox, &DeleteListBox};
  for (int i = 0; i < 4; ++i) {
    auto* g = new QGroupBox(MsgXrefManagerDialog(captions[i]), this);
    auto* gl = new QVBoxLayout(g);
    *lists[i] = NewList(g);
    gl->addWidget(*lists[i]);
    marked->addWidget(g, i / 2, i % 2);
    QListWidget* w = *lists[i];
    connect(w, &QListWidget::itemDoubleClicked, this, [this, w](QListWidgetItem*) { MoveBackDoubleClick(w); });
  }
  left->addLayout(marked);
  root->addLayout(left, 3);

  auto* right = new QVBoxLayout;
  LayerPanel = new QGroupBox(MsgXrefManagerDialog(3006), this);
  auto* lp = new QVBoxLayout(LayerPanel);
  LayerListBox = NewList(LayerPanel);
  lp->addWidget(LayerListBox);
  auto* lb = new QHBoxLayout;
  LayerOnButton = new QPushButton(MsgXrefManagerDialog(2394), LayerPanel);
  LayerOffButton = new QPushButton(MsgXrefManagerDialog(2395), LayerPanel);
  AllOnButton = new QPushButton(MsgXrefManagerDialog(4153), LayerPanel);
  AllOffButton = new QPushButton(MsgXrefManagerDialog(4154), LayerPanel);
  for (QPushButton* b : {LayerOnButton, LayerOffButton, AllOnButton, AllOffButton}) lb->addWidget(b);
  lp->addLayout(lb);
  right->addWidget(LayerPanel, 2);
  auto* viewGroup = new QGroupBox(MsgXrefManagerDialog(4152), this);
  auto* vl = new QVBoxLayout(viewGroup);
  ViewListBox = new QListWidget(viewGroup);
  vl->addWidget(ViewListBox);
  right->addWidget(viewGroup, 1);

  auto* hiGroup = new QGroupBox(MsgXrefManagerDialog(3063), this);
  auto* hl = new QGridLayout(hiGroup);
  HighlightChkBoxGlobal = new QCheckBox(MsgXrefManagerDialog(4875), hiGroup);
  CBColorGlobal = new QComboBox(hiGroup);
  CBLinetypeGlobal = new QComboBox(hiGroup);
  LineSpacingGlobal = new QLineEdit(hiGroup);
  hl->addWidget(new QLabel(MsgXrefManagerDialog(3064), hiGroup), 0, 0);
  hl->addWidget(HighlightChkBoxGlobal, 0, 1);
  hl->addWidget(new QLabel(MsgXrefManagerDialog(3066), hiGroup), 1, 0);
  hl->addWidget(CBLinetypeGlobal, 1, 1);
  hl->addWidget(new QLabel(MsgXrefManagerDialog(3101), hiGroup), 2, 0);
  hl->addWidget(LineSpacingGlobal, 2, 1);
  hl->addWidget(new QLabel(MsgXrefManagerDialog(3065), hiGroup), 3, 0);
  hl->addWidget(CBColorGlobal, 3, 1);
  HighlightChkBoxLayer = new QCheckBox(MsgXrefManagerDialog(4876), hiGroup);
  CBLineTypeLayer = new QComboBox(hiGroup);
  LineSpacingLayer = new QLineEdit(hiGroup);
  CBColorLayer = new QComboBox(hiGroup);
  hl->addWidget(HighlightChkBoxLayer, 0, 2);
  hl->addWidget(CBLineTypeLayer, 1, 2);
  hl->addWidget(LineSpacingLayer, 2, 2);
  hl->addWidget(CBColorLayer, 3, 2);
  right->addWidget(hiGroup);

  auto* radios = new QHBoxLayout;
  auto radioGroup = [&](int32_t caption, std::initializer_list<int32_t> items, QButtonGroup*& group) {
    auto* g = new QGroupBox(MsgXrefManagerDialog(caption), this);
    auto* gl = new QVBoxLayout(g);
    group = new QButtonGroup(g);
    int id = 0;
    for (int32_t item : items) {
      auto* r = new QRadioButton(MsgXrefManagerDialog(item), g);
      group->addButton(r, id++);
      gl->addWidget(r);
    }
    radios->addWidget(g);
  };
  radioGroup(4446, {4447, 4448}, RGNesting);
  radioGroup(3009, {22, 2394, 5053}, RGBind);
  radioGroup(5710, {5711, 5712}, RGGTVLink);
  radioGroup(5748, {5749, 5750}, RGObjSnap);
  radioGroup(6588, {6589, 6590}, RGIgnoreCC);
  auto* hatchFill = new QGroupBox(MsgXrefManagerDialog(5688), this);
  auto* hfl = new QVBoxLayout(hatchFill);
  HatchChk = new QCheckBox(MsgXrefManagerDialog(5689), hatchFill);
  FillChk = new QCheckBox(MsgXrefManagerDialog(5690), hatchFill);
  hfl->addWidget(HatchChk);
  hfl->addWidget(FillChk);
  radios->addWidget(hatchFill);
  right->addLayout(radios);
  auto* nestedRow = new QHBoxLayout;
  auto* nestedGroup = new QGroupBox(MsgXrefManagerDialog(3737), this);
  auto* ngl = new QVBoxLayout(nestedGroup);
  InheritChk = new QCheckBox(MsgXrefManagerDialog(3738), nestedGroup);
  InheritHatchFillChk = new QCheckBox(MsgXrefManagerDialog(5691), nestedGroup);
  AllowNestChk = new QCheckBox(MsgXrefManagerDialog(4451), nestedGroup);
  AllowNestChk->hide();
  for (QCheckBox* c : {InheritChk, InheritHatchFillChk, AllowNestChk}) ngl->addWidget(c);
  auto* clipGroup = new QGroupBox(MsgXrefManagerDialog(5351), this);
  auto* cgl = new QVBoxLayout(clipGroup);
  MergeChk = new QCheckBox(MsgXrefManagerDialog(5352), clipGroup);
  cgl->addWidget(MergeChk);
  nestedRow->addWidget(nestedGroup);
  nestedRow->addWidget(clipGroup);
  right->addLayout(nestedRow);

  auto* bottom = new QHBoxLayout;
  OkayButton = new QPushButton(MsgXrefManagerDialog(2654), this);
  CancelButton = new QPushButton(MsgXrefManagerDialog(2655), this);
  ApplyButton = new QPushButton(platform::Cp1252ToQString(TrimBlanks(lbl_caption(789))), this);
  for (QPushButton* b : {OkayButton, CancelButton, ApplyButton}) bottom->addWidget(b);
  right->addLayout(bottom);
  root->addLayout(right, 2);

  for (QComboBox* colours : {CBColorGlobal, CBColorLayer}) {
    colours->addItem(MsgXrefManagerDialog(kMsgXrefMgrNoLineType));
    for (int i = 1; i < 256; ++i) colours->addItem(platform::Cp1252ToQString(PaletteColorNameStr(i)));
    colours->setItemDelegate(new ColourItems(colours));
  }

  XRefPopup = new QMenu(this);
  PopupLayer = XRefPopup->addAction(QString());
  XRefPopup->addSeparator();
  PopupSelectAll = XRefPopup->addAction(MsgXrefManagerDialog(4842));
  PopupUnSelectAll = XRefPopup->addAction(MsgXrefManagerDialog(4843));
  PopUpToggleSelection = XRefPopup->addAction(MsgXrefManagerDialog(4882));
  PopUpRepath = XRefPopup->addAction(MsgXrefManagerDialog(4649));
  PopUpRedefine = XRefPopup->addAction(MsgXrefManagerDialog(3704));
  PopupRename = XRefPopup->addAction(MsgXrefManagerDialog(4935));
  PopUpMinimizedNames = XRefPopup->addAction(MsgXrefManagerDialog(4877));
  PopUpMinimizedNames->setCheckable(true);
  PopUpCopyHilite = XRefPopup->addAction(MsgXrefManagerDialog(4878));
  PopUpPasteHilite = XRefPopup->addAction(MsgXrefManagerDialog(4879));
  PopUpClearHilite = XRefPopup->addAction(MsgXrefManagerDialog(5539));
  PopUpNestingOn = XRefPopup->addAction(MsgXrefManagerDialog(4880));
  PopUpNestingOff = XRefPopup->addAction(MsgXrefManagerDialog(4881));
  PopUpNestingOn->setCheckable(true);
  PopUpNestingOff->setCheckable(true);
  for (QListWidget* w : {XrefListBox, RefreshListBox, ReloadListBox, BindListBox, DeleteListBox, LayerListBox}) {
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint& at) {
      XRefPopupPopup(w);
      QAction* chosen = XRefPopup->exec(w->mapToGlobal(at));
      if (chosen == PopupSelectAll) PopUpSelect(w, true);
      else if (chosen == PopupUnSelectAll) PopUpSelect(w, false);
      else if (chosen == PopUpToggleSelection) PopUpToggleSelectionClick(w);
      else if (chosen == PopUpRepath) RepathClick();
      else if (chosen == PopUpRedefine) RedefineClick();
      else if (chosen == PopupRename) StartRename();
      else if (chosen == PopUpMinimizedNames) PopUpMinimizedNamesClick();
      else if (chosen == PopUpCopyHilite) PopUpCopyHiliteClick(w);
      else if (chosen == PopUpPasteHilite) PopUpPasteHiliteClick(w);
      else if (chosen == PopUpClearHilite) PopUpClearHiliteClick(w);
      else if (chosen == PopUpNestingOn) PopUpNestingClick(true);
      else if (chosen == PopUpNestingOff) PopUpNestingClick(false);
    });
  }

  connect(XrefListBox, &QListWidget::itemSelectionChanged, this, [this] {
    if (!filling_) XrefListClick();
  });
  connect(XrefListBox, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { XrefListDblClick(); });
  connect(RefreshButton, &QPushButton::clicked, this, [this] { RefreshButtonClick(); });
  connect(ReloadButton, &QPushButton::clicked, this, [this] { ReloadButtonClick(); });
  connect(BindButton, &QPushButton::clicked, this, [this] { BindButtonClick(); });
  connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteButtonClick(); });
  connect(RedefineButton, &QPushButton::clicked, this, [this] { RedefineClick(); });
  connect(RepathButton, &QPushButton::clicked, this, [this] { RepathClick(); });
  connect(LayerListBox, &QListWidget::itemChanged, this, [this](QListWidgetItem*) {
    if (!filling_) LayerListBoxClickCheck();
  });
  connect(LayerListBox, &QListWidget::itemSelectionChanged, this, [this] {
    if (!filling_) LayerListClick();
  });
  connect(LayerListBox, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { LayerListDoubleClick(); });
  connect(LayerOnButton, &QPushButton::clicked, this, [this] { LayerOnButtonClick(); });
  connect(LayerOffButton, &QPushButton::clicked, this, [this] { LayerOffButtonClick(); });
  connect(AllOnButton, &QPushButton::clicked, this, [this] { AllOnClick(); });
  connect(AllOffButton, &QPushButton::clicked, this, [this] { AllOffClick(); });
  connect(ViewListBox, &QListWidget::itemSelectionChanged, this, [this] {
    if (!filling_) ViewListClick();
  });
  connect(HighlightChkBoxGlobal, &QCheckBox::clicked, this, [this] { HighlightChkBoxGlobalClick(); });
  connect(CBColorGlobal, &QComboBox::activated, this, [this](int) { CBColorGlobalExit(); });
  connect(CBLinetypeGlobal, &QComboBox::activated, this, [this](int) { CBLinetypeGlobalSelect(); });
  connect(LineSpacingGlobal, &QLineEdit::editingFinished, this, [this] { LineSpacingGlobalExit(); });
  connect(HighlightChkBoxLayer, &QCheckBox::clicked, this, [this] { UpdateLayerHilight(true); });
  connect(CBLineTypeLayer, &QComboBox::activated, this, [this](int) { UpdateLayerHilight(false); });
  connect(CBColorLayer, &QComboBox::activated, this, [this](int) { UpdateLayerHilight(false); });
  connect(LineSpacingLayer, &QLineEdit::editingFinished, this, [this] { UpdateLayerHilight(false); });
  connect(RGBind, &QButtonGroup::idClicked, this, [this](int id) { RGBindClick(id); });
  connect(RGNesting, &QButtonGroup::idClicked, this, [this](int) { RGNestingExit(); });
  connect(RGGTVLink, &QButtonGroup::idClicked, this, [this](int) { RGGTVLinkExit(); });
  connect(RGObjSnap, &QButtonGroup::idClicked, this, [this](int) { RGObjSnapExit(); });
  connect(RGIgnoreCC, &QButtonGroup::idClicked, this, [this](int) { RGIgnoreCCExit(); });
  connect(HatchChk, &QCheckBox::clicked, this, [this] { HatchChkClick(); });
  connect(FillChk, &QCheckBox::clicked, this, [this] { FillChkClick(); });
  connect(AllowNestChk, &QCheckBox::clicked, this, [this] { AllowNestChkClick(); });
  connect(InheritChk, &QCheckBox::toggled, this, [this](bool on) { model_.nested.inheritHilite = on; });
  connect(InheritHatchFillChk, &QCheckBox::toggled, this, [this](bool on) { model_.nested.inheritHatchFill = on; });
  connect(MergeChk, &QCheckBox::toggled, this, [this](bool on) { model_.nested.mergeClips = on; });
  connect(EditRename, &QLineEdit::editingFinished, this, [this] { EditRenameExit(); });
  connect(EditRename, &QLineEdit::returnPressed, this, [this] { EndRename(false); });
  connect(OkayButton, &QPushButton::clicked, this, [this] {
    ApplyChanges();
    accept();
  });
  connect(ApplyButton, &QPushButton::clicked, this, [this] {
    ApplyChanges();
    FillLists();
  });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

TXRefMgr::~TXRefMgr() = default;

int TXRefMgr::ShowFor(lgl_addr preselected) {
  model_.preselected = preselected;
  minimizedNames = TKVIniFile(DialogsGuiFileName()).ReadBool("XrefMgr", "Minimized Names", true);
  FillLists();
  const int result = exec();
  model_.preselected = lgl_addr{};
  return result;
}

void TXRefMgr::FillLists() {
  model_.FillLists();
  CBLinetypeGlobal->clear();
  CBLinetypeGlobal->addItem(MsgXrefManagerDialog(kMsgXrefMgrNoLineType));
  for (int32_t n = 1; n < 256; ++n) {
    std::string name;
    if (Styles().LineTypeName(n, name)) CBLinetypeGlobal->addItem(platform::Cp1252ToQString(name));
  }
  if (QAbstractButton* b = RGBind->button(model_.bindMode)) b->setChecked(true);
  model_.shownNested = model_.nested = XrefManagerModel::DrawingNestedSettings();
  InheritChk->setChecked(model_.nested.inheritHilite);
  InheritHatchFillChk->setChecked(model_.nested.inheritHatchFill);
  MergeChk->setChecked(model_.nested.mergeClips);
  CBLineTypeLayer->clear();
  for (int i = 0; i < CBLinetypeGlobal->count(); ++i) CBLineTypeLayer->addItem(CBLinetypeGlobal->itemText(i));
  EditRename->hide();
  ShowLists();
  filling_ = true;
  if (model_.currentIndex >= 0) XrefListBox->item(model_.currentIndex)->setSelected(true);
  filling_ = false;
  XrefListClick();
}

void TXRefMgr::ShowLists() {
  filling_ = true;
  for (int l = 0; l < kListCount; ++l) {
    QListWidget* w = Widget(static_cast<XrefMgrList>(l));
    w->clear();
    for (const XrefItem& x : model_.List(static_cast<XrefMgrList>(l)))
      w->addItem(platform::Cp1252ToQString(x->listText));
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Base, w->count() == 0 ? p.color(QPalette::Button) : QApplication::palette().color(QPalette::Base));
    w->setPalette(p);
  }
  filling_ = false;
  ShowNames();
}

XrefMgrList TXRefMgr::ListOf(QListWidget* w) const {
  for (int l = 0; l < kListCount; ++l)
    if (Widget(static_cast<XrefMgrList>(l)) == w) return static_cast<XrefMgrList>(l);
  return kListInstances;
}

QListWidget* TXRefMgr::Widget(XrefMgrList l) const {
  switch (l) {
    case kListRefresh: return RefreshListBox;
    case kListReload: return ReloadListBox;
    case kListBind: return BindListBox;
    case kListDelete: return DeleteListBox;
    default: return XrefListBox;
  }
}

TKVSymbXRef* TXRefMgr::Current() {
  auto& l = model_.List(kListInstances);
  const int32_t i = model_.currentIndex;
  return i >= 0 && i < static_cast<int32_t>(l.size()) ? l[static_cast<size_t>(i)].get() : nullptr;
}

void TXRefMgr::XrefListClick() {
  TakeSettings();
  const std::vector<int32_t> rows = SelectedRows(XrefListBox);
  const bool single = rows.size() == 1;
  model_.currentIndex = single ? rows.front() : -1;
  filling_ = true;
  LayerListBox->clear();
  ViewListBox->clear();
  LayerPanel->setTitle(MsgXrefManagerDialog(3006));
  TKVSymbXRef* x = Current();
  if (x) {
    LayerPanel->setTitle(platform::Cp1252ToQString(FileNameOf(x->referencePath)));
    for (const TKVLayer& t : x->layers) {
      auto* item = new QListWidgetItem(platform::Cp1252ToQString(t.displayName), LayerListBox);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(t.editedShown ? Qt::Checked : Qt::Unchecked);
    }
    for (const ViewRec& v : x->views) {
      auto* item = new QListWidgetItem(platform::Cp1252ToQString(v.name), ViewListBox);
      if (eq_lgl_addr(v.addr, x->lastView)) item->setSelected(true);
    }
    model_.preselected = x->instance;
  } else {
    model_.preselected = lgl_addr{};
  }
  filling_ = false;
  currentLayer_ = -1;
  const bool any = !rows.empty();
  EnableForSelection(single, any);
  for (QPushButton* b : {RefreshButton, ReloadButton, BindButton, DeleteButton, RedefineButton, RepathButton})
    b->setEnabled(any);
  ShowInstanceSettings(x);
  ShowHiliteControls(HighlightChkBoxLayer, CBLineTypeLayer, nullptr, LineSpacingLayer, CBColorLayer);
}

void TXRefMgr::ShowInstanceSettings(TKVSymbXRef* x) {
  HighlightChkBoxGlobal->setEnabled(x != nullptr);
  ShowHiliteControls(HighlightChkBoxGlobal, CBLinetypeGlobal, x, LineSpacingGlobal, CBColorGlobal);
  if (!x) return;
  filling_ = true;
  auto check = [](QButtonGroup* g, int id) {
    if (QAbstractButton* b = g->button(id)) b->setChecked(true);
  };
  check(RGNesting, x->nesting ? 1 : 0);
  check(RGGTVLink, x->viewLink == 1 ? 0 : 1);
  check(RGIgnoreCC, x->noClip == 1 ? 0 : 1);
  check(RGObjSnap, x->dynamicSnap ? 1 : 0);
  HatchChk->setChecked(!x->hatchShown);
  FillChk->setChecked(!x->fillShown);
  filling_ = false;
}

// The radio groups and check boxes go into the chosen object, or into every
// selected one when several are.
void TXRefMgr::TakeSettings() {
  const int nesting = RGNesting->checkedId();
  const int link = RGGTVLink->checkedId();
  const int snap = RGObjSnap->checkedId();
  const int noClip = RGIgnoreCC->checkedId();
  if (nesting < 0 && link < 0 && snap < 0 && noClip < 0) return;
  WriteRadios([&](TKVSymbXRef& x) {
    if (nesting >= 0) x.nesting = nesting;
    if (link >= 0) x.viewLink = link == 0 ? 1 : 0;
    if (snap >= 0) x.dynamicSnap = static_cast<uint8_t>(snap);
    if (noClip >= 0) x.noClip = noClip == 0 ? 1 : 0;
  });
}

// Into the chosen object, or into every selected one when several are.
void TXRefMgr::WriteRadios(const std::function<void(TKVSymbXRef&)>& write) {
  auto& l = model_.List(kListInstances);
  std::vector<int32_t> rows;
  if (model_.currentIndex >= 0) rows.push_back(model_.currentIndex);
  else rows = SelectedRows(XrefListBox);
  for (int32_t r : rows)
    if (r >= 0 && r < static_cast<int32_t>(l.size())) write(*l[static_cast<size_t>(r)]);
}

void TXRefMgr::MoveSelected(QListWidget* from, QListWidget* to) {
  TakeSettings();
  model_.MoveSelected(ListOf(from), ListOf(to), SelectedRows(from));
  ShowLists();
  XrefListClick();
}

void TXRefMgr::StartRename() {
  TKVSymbXRef* x = Current();
  if (!x) return;
  EditRename->setText(platform::Cp1252ToQString(x->displayName.empty() ? x->listText : x->displayName));
  EditRename->show();
  EditRename->setFocus();
  for (QWidget* w : {static_cast<QWidget*>(XrefListBox), static_cast<QWidget*>(OkayButton),
                     static_cast<QWidget*>(CancelButton), static_cast<QWidget*>(ApplyButton)})
    w->setEnabled(false);
}

void TXRefMgr::EndRename(bool cancelled) {
  if (EditRename->isHidden()) return;
  EditRename->hide();
  for (QWidget* w : {static_cast<QWidget*>(XrefListBox), static_cast<QWidget*>(OkayButton),
                     static_cast<QWidget*>(CancelButton), static_cast<QWidget*>(ApplyButton)})
    w->setEnabled(true);
  if (cancelled) return;
  model_.EndRename(model_.currentIndex, EditRename->text().toLatin1().toStdString(), false);
  ShowLists();
  filling_ = true;
  if (model_.currentIndex >= 0) XrefListBox->item(model_.currentIndex)->setSelected(true);
  filling_ = false;
  XrefListClick();
  XrefListBox->setFocus();
}

void TXRefMgr::LayerListClickCheck() {
  TKVSymbXRef* x = Current();
  if (!x) return;
  for (int i = 0; i < LayerListBox->count() && i < static_cast<int>(x->layers.size()); ++i)
    x->layers[static_cast<size_t>(i)].editedShown = LayerListBox->item(i)->checkState() == Qt::Checked ? 1 : 0;
  x->viewChosen = 0;
}

void TXRefMgr::SetSelectedLayersShown(bool shown, bool all) {
  TKVSymbXRef* x = Current();
  if (!x) return;
  filling_ = true;
  for (int i = 0; i < LayerListBox->count() && i < static_cast<int>(x->layers.size()); ++i) {
    QListWidgetItem* item = LayerListBox->item(i);
    if (!all && !item->isSelected()) continue;
    x->layers[static_cast<size_t>(i)].editedShown = shown ? 1 : 0;
    item->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
  }
  filling_ = false;
}

void TXRefMgr::ViewListClick() {
  TKVSymbXRef* x = Current();
  const int view = ViewListBox->currentRow();
  if (!x || view < 0) return;
  model_.ChooseView(model_.currentIndex, view);
  filling_ = true;
  for (int i = 0; i < LayerListBox->count() && i < static_cast<int>(x->layers.size()); ++i)
    LayerListBox->item(i)->setCheckState(x->layers[static_cast<size_t>(i)].editedShown ? Qt::Checked
                                                                                       : Qt::Unchecked);
  filling_ = false;
}

void TXRefMgr::ApplyChanges() {
  TakeSettings();
  model_.ApplyChanges();
  setWindowTitle(MsgXrefManagerDialog(kMsgXrefMgrCaption));
}

void TXRefMgr::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  ShowNames();
}

void TXRefMgr::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  ShowNames();
}

void TXRefMgr::keyPressEvent(QKeyEvent* event) {
  const bool renaming = !EditRename->isHidden();
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (renaming) {
        EndRename(false);
      } else {
        ApplyChanges();
        accept();
      }
      return;
    case Qt::Key_Escape:
      if (renaming) EndRename(true);
      else reject();
      return;
    case Qt::Key_F2:
      StartRename();
      return;
    case Qt::Key_Delete: {
      for (QListWidget* w : {XrefListBox, RefreshListBox, ReloadListBox, BindListBox})
        if (w->hasFocus()) MoveSelected(w, DeleteListBox);
      return;
    }
    default:
      QDialog::keyPressEvent(event);
  }
}

// ---- the form's handlers ------------------------------------------------------------------

bool PickRedefineFile(std::string& file) {
  wrtmsgi(4856, true);
  if (RedefinePicker()) return RedefinePicker()(file);
  std::string filter = msg_get(4069);
  if (const size_t at = filter.find("??"); at != std::string::npos) filter.replace(at, 2, "21");
  // As the placement's dialog: an entry never set starts in the drawing
  // folder, not in the program folder.
  const std::string start = GetPathFolder(ReadPathKey(PATH_XREF).empty() ? PATH_DRAWING : PATH_XREF, false);
  const QString chosen = PreviewOpenFileName(nullptr, MsgXrefManagerDialog(4856),
                                             platform::Cp1252ToQString(platform::ToNativePath(start)),
                                             NameFilters(filter + msg_get(5285) + "|" + msg_get(4635)));
  if (chosen.isEmpty()) return false;
  file = platform::FromNativePath(platform::QStringToCp1252(chosen));
  if (!platform::FileExists(file)) return false;
  SetPathFolder(FolderOf(file), PATH_XREF, true);
  return true;
}

void SetRedefineFilePicker(RedefineFilePicker picker) { RedefinePicker() = std::move(picker); }

void TXRefMgr::RefreshButtonClick() { MoveSelected(XrefListBox, RefreshListBox); }
void TXRefMgr::ReloadButtonClick() { MoveSelected(XrefListBox, ReloadListBox); }
void TXRefMgr::BindButtonClick() {
  MoveSelected(XrefListBox, BindListBox);
  model_.currentIndex = -1;
}
void TXRefMgr::DeleteButtonClick() {
  MoveSelected(XrefListBox, DeleteListBox);
  model_.currentIndex = -1;
}

void TXRefMgr::MoveBackDoubleClick(QListWidget* marked) {
  if (marked != XrefListBox) MoveSelected(marked, XrefListBox);
}

bool TXRefMgr::XrefListBoxDragOver(QListWidget* source, QListWidget* target) const {
  auto isList = [this](QListWidget* w) {
    for (QListWidget* l : {XrefListBox, RefreshListBox, ReloadListBox, BindListBox, DeleteListBox})
      if (l == w) return true;
    return false;
  };
  return source != target && isList(source) && isList(target);
}

void TXRefMgr::XrefListBoxDragDrop(QListWidget* source, QListWidget* target) {
  if (XrefListBoxDragOver(source, target)) MoveSelected(source, target);
}

void TXRefMgr::XrefListDblClick() { StartRename(); }

void TXRefMgr::EditRenameExit() {
  for (QWidget* w : {static_cast<QWidget*>(XrefListBox), static_cast<QWidget*>(OkayButton),
                     static_cast<QWidget*>(CancelButton), static_cast<QWidget*>(ApplyButton)})
    w->setEnabled(true);
}

namespace {
QString ShownText(const TKVSymbXRef& x, QListWidget* w, bool minimized, const std::string& separator) {
  const QString full = platform::Cp1252ToQString(x.listText);
  // A list not on the screen has no width to fit.
  if (!minimized || !w->isVisible()) return full;
  const QFontMetrics fm(w->font());
  const int width = std::max(w->viewport()->width() - 4, 40);
  if (!x.displayName.empty()) {
    const QString head = platform::Cp1252ToQString(x.displayName + separator);
    const int rest = std::max(width - fm.horizontalAdvance(head), 20);
    return head + fm.elidedText(platform::Cp1252ToQString(x.uniqueName), Qt::ElideLeft, rest);
  }
  return fm.elidedText(full, Qt::ElideLeft, width);
}
}  // namespace

void TXRefMgr::ShowNames() {
  const std::string separator = msg_get(kMsgXrefMgrSeparator);
  filling_ = true;
  for (int l = 0; l < kListCount; ++l) {
    QListWidget* w = Widget(static_cast<XrefMgrList>(l));
    auto& items = model_.List(static_cast<XrefMgrList>(l));
    for (int i = 0; i < w->count() && i < static_cast<int>(items.size()); ++i) {
      w->item(i)->setText(ShownText(*items[static_cast<size_t>(i)], w, minimizedNames, separator));
      w->item(i)->setToolTip(platform::Cp1252ToQString(items[static_cast<size_t>(i)]->listText));
    }
  }
  filling_ = false;
}

void TXRefMgr::EnableForSelection(bool single, bool any) {
  LayerPanel->setTitle(MsgXrefManagerDialog(3006));
  if (!single) {
    filling_ = true;
    LayerListBox->clear();
    ViewListBox->clear();
    filling_ = false;
  }
  LayerPanel->setVisible(single);
  ViewListBox->parentWidget()->setVisible(single);
  for (QWidget* w : {static_cast<QWidget*>(HighlightChkBoxGlobal), static_cast<QWidget*>(CBLinetypeGlobal),
                     static_cast<QWidget*>(CBColorGlobal), static_cast<QWidget*>(LineSpacingGlobal),
                     static_cast<QWidget*>(HighlightChkBoxLayer)})
    w->setEnabled(single);
  for (QButtonGroup* g : {RGNesting, RGGTVLink, RGIgnoreCC})
    for (QAbstractButton* b : g->buttons()) b->setEnabled(any);
  const bool dynamic = any && Read_Ini_Bool("XRefs", "Dynamic Snapping", true);
  for (QAbstractButton* b : RGObjSnap->buttons()) b->setEnabled(dynamic);
  HatchChk->setEnabled(any);
  FillChk->setEnabled(any);
}

void TXRefMgr::ShowHiliteControls(QCheckBox* check, QComboBox* lineType, TKVHiLite* object, QLineEdit* spacing,
                                  QComboBox* colour) {
  filling_ = true;
  const bool enabled = object && object->editedOn && check->isEnabled();
  if (object) {
    check->setChecked(object->editedOn != 0);
    spacing->setText(QString::fromStdString(object->editedSpacing));
    colour->setCurrentIndex(std::clamp(object->editedColor, 0, colour->count() - 1));
    lineType->setCurrentIndex(lineType->findText(platform::Cp1252ToQString(object->editedLineType)));
  } else {
    check->setChecked(false);
    lineType->setCurrentIndex(0);
    colour->setCurrentIndex(0);
    spacing->setText(QStringLiteral("1.0"));
  }
  lineType->setEnabled(enabled);
  colour->setEnabled(enabled);
  spacing->setEnabled(enabled && lineType->currentIndex() > 0);
  filling_ = false;
}

void TXRefMgr::HighlightChkBoxGlobalClick() {
  TKVSymbXRef* x = Current();
  if (!x) return;
  x->editedOn = HighlightChkBoxGlobal->isChecked() ? 1 : 0;
  ShowHiliteControls(HighlightChkBoxGlobal, CBLinetypeGlobal, x, LineSpacingGlobal, CBColorGlobal);
}

void TXRefMgr::CBLinetypeGlobalSelect() {
  TKVSymbXRef* x = Current();
  if (!x) return;
  x->editedLineType = platform::QStringToCp1252(CBLinetypeGlobal->currentText());
  LineSpacingGlobal->setEnabled(CBLinetypeGlobal->isEnabled() && CBLinetypeGlobal->currentIndex() > 0);
}

void TXRefMgr::CBColorGlobalExit() {
  if (TKVSymbXRef* x = Current()) x->editedColor = std::max(CBColorGlobal->currentIndex(), 0);
}

void TXRefMgr::LineSpacingGlobalExit() {
  if (TKVSymbXRef* x = Current()) x->editedSpacing = LineSpacingGlobal->text().toStdString();
}

void TXRefMgr::CBColorGlobalDrawItem(QPainter& painter, const QRect& rect, int index, const QString& text) {
  const QRect swatch(rect.left() + 2, rect.top() + 2, rect.height() - 4, rect.height() - 4);
  const QColor face = QApplication::palette().color(QPalette::Button);
  if (index <= 0) {
    painter.fillRect(swatch, face);
  } else {
    const TPaletteEntry& e = Palette[static_cast<size_t>(std::min(index, kPaletteEntries - 1))];
    painter.fillRect(swatch, QColor(e.red, e.green, e.blue));
  }
  painter.setPen(QApplication::palette().color(QPalette::Text));
  painter.drawRect(swatch);
  painter.drawText(rect.adjusted(rect.height() + 2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
}

TKVLayer* TXRefMgr::CurrentLayer() {
  TKVSymbXRef* x = Current();
  if (!x || currentLayer_ < 0 || currentLayer_ >= static_cast<int32_t>(x->layers.size())) return nullptr;
  return &x->layers[static_cast<size_t>(currentLayer_)];
}

void TXRefMgr::UpdateLayerHilight(bool fromCheckBox) {
  TKVLayer* t = CurrentLayer();
  if (!t || SelectedRows(LayerListBox).size() != 1) return;
  t->editedOn = HighlightChkBoxLayer->isChecked() ? 1 : 0;
  if (t->editedOn && !fromCheckBox) {
    t->editedLineType = platform::QStringToCp1252(CBLineTypeLayer->currentText());
    t->editedSpacing = LineSpacingLayer->text().toStdString();
    t->editedColor = std::max(CBColorLayer->currentIndex(), 0);
  }
  HighlightChkBoxLayer->setEnabled(true);
  ShowHiliteControls(HighlightChkBoxLayer, CBLineTypeLayer, t, LineSpacingLayer, CBColorLayer);
}

void TXRefMgr::LayerListClick() {
  TKVSymbXRef* x = Current();
  const std::vector<int32_t> rows = SelectedRows(LayerListBox);
  LayerOnButton->setEnabled(!rows.empty());
  LayerOffButton->setEnabled(!rows.empty());
  HighlightChkBoxLayer->setEnabled(rows.size() == 1);
  if (!x || rows.size() != 1) {
    currentLayer_ = -1;
    ShowHiliteControls(HighlightChkBoxLayer, CBLineTypeLayer, nullptr, LineSpacingLayer, CBColorLayer);
    return;
  }
  x->viewChosen = 0;
  filling_ = true;
  ViewListBox->clearSelection();
  filling_ = false;
  currentLayer_ = rows.front();
  ShowHiliteControls(HighlightChkBoxLayer, CBLineTypeLayer, CurrentLayer(), LineSpacingLayer, CBColorLayer);
}

void TXRefMgr::LayerListBoxClickCheck() {
  TKVSymbXRef* x = Current();
  if (!x) return;
  for (int i = 0; i < LayerListBox->count() && i < static_cast<int>(x->layers.size()); ++i)
    x->layers[static_cast<size_t>(i)].editedShown = LayerListBox->item(i)->checkState() == Qt::Checked ? 1 : 0;
  x->viewChosen = 0;
}

void TXRefMgr::LayerListDoubleClick() {
  const std::vector<int32_t> rows = SelectedRows(LayerListBox);
  if (rows.empty()) return;
  QListWidgetItem* item = LayerListBox->item(rows.front());
  item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  LayerListBoxClickCheck();
}

void TXRefMgr::LayerOnButtonClick() { SetSelectedLayersShown(true, false); }
void TXRefMgr::LayerOffButtonClick() { SetSelectedLayersShown(false, false); }
void TXRefMgr::AllOnClick() { SetSelectedLayersShown(true, true); }
void TXRefMgr::AllOffClick() { SetSelectedLayersShown(false, true); }

void TXRefMgr::RGBindClick(int item) { model_.bindMode = item; }
void TXRefMgr::RGNestingExit() {
  const int id = RGNesting->checkedId();
  if (id >= 0 && !filling_) WriteRadios([&](TKVSymbXRef& x) { x.nesting = id; });
}
void TXRefMgr::RGGTVLinkExit() {
  const int id = RGGTVLink->checkedId();
  if (id >= 0 && !filling_) WriteRadios([&](TKVSymbXRef& x) { x.viewLink = id == 0 ? 1 : 0; });
}
void TXRefMgr::RGObjSnapExit() {
  const int id = RGObjSnap->checkedId();
  if (id >= 0 && !filling_) WriteRadios([&](TKVSymbXRef& x) { x.dynamicSnap = static_cast<uint8_t>(id); });
}
void TXRefMgr::RGIgnoreCCExit() {
  const int id = RGIgnoreCC->checkedId();
  if (id >= 0 && !filling_) WriteRadios([&](TKVSymbXRef& x) { x.noClip = id == 0 ? 1 : 0; });
}
void TXRefMgr::HatchChkClick() {
  const uint8_t shown = HatchChk->isChecked() ? 0 : 1;
  WriteRadios([&](TKVSymbXRef& x) { x.hatchShown = shown; });
}
void TXRefMgr::FillChkClick() {
  const uint8_t shown = FillChk->isChecked() ? 0 : 1;
  WriteRadios([&](TKVSymbXRef& x) { x.fillShown = shown; });
}

std::vector<TKVHiLite*> TXRefMgr::SelectedHilites(QListWidget* list) {
  std::vector<TKVHiLite*> out;
  if (list == LayerListBox) {
    TKVSymbXRef* x = Current();
    if (!x) return out;
    for (int32_t r : SelectedRows(LayerListBox))
      if (r < static_cast<int32_t>(x->layers.size())) out.push_back(&x->layers[static_cast<size_t>(r)]);
    return out;
  }
  auto& items = model_.List(kListInstances);
  for (int32_t r : SelectedRows(XrefListBox))
    if (r < static_cast<int32_t>(items.size())) out.push_back(items[static_cast<size_t>(r)].get());
  return out;
}

void TXRefMgr::XRefPopupPopup(QListWidget* list) {
  PopUpMinimizedNames->setChecked(minimizedNames);
  const bool full = list == XrefListBox || list == LayerListBox;
  const int level = full ? 1 : (list->count() > 0 ? 0 : -1);
  for (QAction* a : {PopUpRepath, PopUpRedefine, PopUpCopyHilite, PopUpPasteHilite, PopUpNestingOn, PopUpNestingOff})
    a->setEnabled(level >= 1);
  for (QAction* a : {PopupSelectAll, PopupUnSelectAll, PopUpToggleSelection, PopupRename, PopUpMinimizedNames,
                     PopUpClearHilite})
    a->setEnabled(level >= 0);
  const int count = full ? static_cast<int>(SelectedRows(list).size()) : 0;
  if (count != 1) {
    PopUpCopyHilite->setEnabled(false);
    PopupRename->setEnabled(false);
  }
  if (count < 1 || !clipboardFilled_) PopUpPasteHilite->setEnabled(false);
  if (count < 1) PopUpClearHilite->setEnabled(false);
  TKVSymbXRef* x = Current();
  PopUpNestingOn->setChecked(x && x->nesting == 0);
  PopUpNestingOff->setChecked(x && x->nesting == 1);
  const bool title = count == 1;
  PopupLayer->setVisible(title);
  if (title) {
    std::string name;
    if (list == LayerListBox) {
      if (x && SelectedRows(list).front() < static_cast<int32_t>(x->layers.size()))
        name = x->layers[static_cast<size_t>(SelectedRows(list).front())].displayName;
    } else if (x) {
      name = x->layerName;
    }
    PopupLayer->setText(MsgXrefManagerDialog(5126) + platform::Cp1252ToQString(name));
  }
}

void TXRefMgr::PopUpSelect(QListWidget* list, bool select) {
  filling_ = true;
  for (int i = 0; i < list->count(); ++i) list->item(i)->setSelected(select);
  filling_ = false;
  if (list == XrefListBox) XrefListClick();
  else if (list == LayerListBox) LayerListClick();
}

void TXRefMgr::PopUpToggleSelectionClick(QListWidget* list) {
  filling_ = true;
  for (int i = 0; i < list->count(); ++i) list->item(i)->setSelected(!list->item(i)->isSelected());
  filling_ = false;
  if (list == XrefListBox) XrefListClick();
  else if (list == LayerListBox) LayerListClick();
}

void TXRefMgr::PopUpMinimizedNamesClick() {
  minimizedNames = !minimizedNames;
  TKVIniFile gui(DialogsGuiFileName());
  gui.WriteBool("XrefMgr", "Minimized Names", minimizedNames);
  gui.UpdateFile();
  ShowNames();
}

void TXRefMgr::PopUpCopyHiliteClick(QListWidget* list) {
  const std::vector<TKVHiLite*> chosen = SelectedHilites(list);
  if (chosen.size() != 1) return;
  clipboard_.CopyEdited(*chosen.front());
  clipboardFilled_ = true;
}

void TXRefMgr::PopUpPasteHiliteClick(QListWidget* list) {
  if (!clipboardFilled_) return;
  for (TKVHiLite* h : SelectedHilites(list)) h->CopyEdited(clipboard_);
  ShowHiliteControls(HighlightChkBoxGlobal, CBLinetypeGlobal, Current(), LineSpacingGlobal, CBColorGlobal);
  ShowHiliteControls(HighlightChkBoxLayer, CBLineTypeLayer, CurrentLayer(), LineSpacingLayer, CBColorLayer);
}

void TXRefMgr::PopUpClearHiliteClick(QListWidget* list) {
  for (TKVHiLite* h : SelectedHilites(list)) h->ClearEdited();
  ShowHiliteControls(HighlightChkBoxGlobal, CBLinetypeGlobal, Current(), LineSpacingGlobal, CBColorGlobal);
  ShowHiliteControls(HighlightChkBoxLayer, CBLineTypeLayer, CurrentLayer(), LineSpacingLayer, CBColorLayer);
}

void TXRefMgr::PopUpNestingClick(bool on) {
  auto& items = model_.List(kListInstances);
  for (int32_t r : SelectedRows(XrefListBox))
    if (r < static_cast<int32_t>(items.size())) items[static_cast<size_t>(r)]->nesting = on ? 0 : 1;
  if (QAbstractButton* b = RGNesting->button(on ? 0 : 1)) b->setChecked(true);
}

void TXRefMgr::RedefineClick() {
  const std::vector<int32_t> rows = SelectedRows(XrefListBox);
  std::string file;
  if (rows.empty() || !PickRedefineFile(file)) return;
  auto& items = model_.List(kListInstances);
  int32_t question = static_cast<int32_t>(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const XrefItem& x = items[static_cast<size_t>(rows[i])];
    EntRecord e;
    if (!ent_get(e, x->instance, false)) continue;
    xref_redefine(e, file, x->listText, false, question, i + 1 == rows.size(), false);
  }
  Display().CopyBackBuffer();
  FillLists();
}

void TXRefMgr::RepathClick() {
  const std::vector<int32_t> rows = SelectedRows(XrefListBox);
  std::string folder;
  if (rows.empty() || !PickFolder(4160, 4650, GetPathFolder(0, false), folder)) return;
  auto& items = model_.List(kListInstances);
  int32_t question = static_cast<int32_t>(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const XrefItem& x = items[static_cast<size_t>(rows[i])];
    EntRecord e;
    std::string ref;
    if (!ent_get(e, x->instance, false) || !xref_refname(e, ref)) continue;
    xref_redefine(e, folder + FileNameOf(ref), x->listText, true, question, i + 1 == rows.size(), false);
  }
  Display().CopyBackBuffer();
  FillLists();
}

TXRefMgr& XrefManagerWindow() {
  static TXRefMgr* window = new TXRefMgr;
  return *window;
}

}  // namespace krvn
