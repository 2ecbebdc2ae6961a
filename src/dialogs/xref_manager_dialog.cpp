#include "dialogs/xref_manager_dialog.h"

#include <QtGui/QKeyEvent>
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
#include "files/drawing_names.h"
#include "platform/qt_text.h"

namespace krvn {

namespace {

QString Msg(int32_t n) { return platform::Cp1252ToQString(msg_get(n)); }

QListWidget* NewList(QWidget* parent) {
  auto* l = new QListWidget(parent);
  l->setSelectionMode(QAbstractItemView::ExtendedSelection);
  return l;
}

std::vector<int32_t> SelectedRows(QListWidget* w) {
  std::vector<int32_t> out;
  for (int i = 0; i < w->count(); ++i)
    if (w->item(i)->isSelected()) out.push_back(i);
  return out;
}

}  // namespace

TXRefMgr::TXRefMgr(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("XrefMgr"));
  setWindowTitle(Msg(kMsgXrefMgrCaption));
  auto* root = new QHBoxLayout(this);

  auto* left = new QVBoxLayout;
  auto* xrefGroup = new QGroupBox(Msg(2997), this);
  auto* xrefLayout = new QVBoxLayout(xrefGroup);
  XrefListBox = NewList(xrefGroup);
  XrefListBox->setToolTip(Msg(4672));
  EditRename = new QLineEdit(xrefGroup);
  EditRename->setMaxLength(255);
  EditRename->hide();
  xrefLayout->addWidget(XrefListBox);
  xrefLayout->addWidget(EditRename);
  auto* buttons = new QHBoxLayout;
  RefreshButton = new QPushButton(Msg(-1766), xrefGroup);
  ReloadButton = new QPushButton(Msg(-1767), xrefGroup);
  BindButton = new QPushButton(Msg(-1771), xrefGroup);
  DeleteButton = new QPushButton(Msg(-1770), xrefGroup);
  for (QPushButton* b : {RefreshButton, ReloadButton, BindButton, DeleteButton}) buttons->addWidget(b);
  xrefLayout->addLayout(buttons);
  left->addWidget(xrefGroup);
  auto* marked = new QGridLayout;
  const int32_t captions[] = {3003, 3004, 3007, 3005};
  QListWidget** lists[] = {&RefreshListBox, &ReloadListBox, &BindListBox, &DeleteListBox};
  for (int i = 0; i < 4; ++i) {
    auto* g = new QGroupBox(Msg(captions[i]), this);
    auto* gl = new QVBoxLayout(g);
    *lists[i] = NewList(g);
    gl->addWidget(*lists[i]);
    marked->addWidget(g, i / 2, i % 2);
    QListWidget* w = *lists[i];
    connect(w, &QListWidget::itemDoubleClicked, this, [this, w](QListWidgetItem*) { MoveSelected(w, XrefListBox); });
  }
  left->addLayout(marked);
  root->addLayout(left, 3);

  auto* right = new QVBoxLayout;
  LayerPanel = new QGroupBox(Msg(3006), this);
  auto* lp = new QVBoxLayout(LayerPanel);
  LayerListBox = NewList(LayerPanel);
  lp->addWidget(LayerListBox);
  auto* lb = new QHBoxLayout;
  LayerOnButton = new QPushButton(Msg(2394), LayerPanel);
  LayerOffButton = new QPushButton(Msg(2395), LayerPanel);
  AllOnButton = new QPushButton(Msg(4153), LayerPanel);
  AllOffButton = new QPushButton(Msg(4154), LayerPanel);
  for (QPushButton* b : {LayerOnButton, LayerOffButton, AllOnButton, AllOffButton}) lb->addWidget(b);
  lp->addLayout(lb);
  right->addWidget(LayerPanel, 2);
  auto* viewGroup = new QGroupBox(Msg(4152), this);
  auto* vl = new QVBoxLayout(viewGroup);
  ViewListBox = new QListWidget(viewGroup);
  vl->addWidget(ViewListBox);
  right->addWidget(viewGroup, 1);

  auto* hiGroup = new QGroupBox(Msg(3063), this);
  auto* hl = new QGridLayout(hiGroup);
  HighlightChkBoxGlobal = new QCheckBox(Msg(4875), hiGroup);
  CBColorGlobal = new QComboBox(hiGroup);
  CBLinetypeGlobal = new QComboBox(hiGroup);
  LineSpacingGlobal = new QLineEdit(hiGroup);
  hl->addWidget(new QLabel(Msg(3064), hiGroup), 0, 0);
  hl->addWidget(HighlightChkBoxGlobal, 0, 1);
  hl->addWidget(new QLabel(Msg(3066), hiGroup), 1, 0);
  hl->addWidget(CBLinetypeGlobal, 1, 1);
  hl->addWidget(new QLabel(Msg(3101), hiGroup), 2, 0);
  hl->addWidget(LineSpacingGlobal, 2, 1);
  hl->addWidget(new QLabel(Msg(3065), hiGroup), 3, 0);
  hl->addWidget(CBColorGlobal, 3, 1);
  right->addWidget(hiGroup);

  auto* radios = new QHBoxLayout;
  auto radioGroup = [&](int32_t caption, std::initializer_list<int32_t> items, QButtonGroup*& group) {
    auto* g = new QGroupBox(Msg(caption), this);
    auto* gl = new QVBoxLayout(g);
    group = new QButtonGroup(g);
    int id = 0;
    for (int32_t item : items) {
      auto* r = new QRadioButton(Msg(item), g);
      group->addButton(r, id++);
      gl->addWidget(r);
    }
    radios->addWidget(g);
  };
  radioGroup(4446, {4447, 4448}, RGNesting);
  radioGroup(3009, {22, 2394, 5053}, RGBind);
  auto* hatchFill = new QGroupBox(Msg(5688), this);
  auto* hfl = new QVBoxLayout(hatchFill);
  HatchChk = new QCheckBox(Msg(5689), hatchFill);
  FillChk = new QCheckBox(Msg(5690), hatchFill);
  hfl->addWidget(HatchChk);
  hfl->addWidget(FillChk);
  radios->addWidget(hatchFill);
  right->addLayout(radios);

  auto* bottom = new QHBoxLayout;
  OkayButton = new QPushButton(Msg(2654), this);
  CancelButton = new QPushButton(Msg(2655), this);
  ApplyButton = new QPushButton(platform::Cp1252ToQString(TrimBlanks(lbl_caption(789))), this);
  for (QPushButton* b : {OkayButton, CancelButton, ApplyButton}) bottom->addWidget(b);
  right->addLayout(bottom);
  root->addLayout(right, 2);

  CBColorGlobal->addItem(Msg(kMsgXrefMgrNoLineType));
  for (int i = 1; i < 256; ++i) CBColorGlobal->addItem(QString::number(i));

  connect(XrefListBox, &QListWidget::itemSelectionChanged, this, [this] {
    if (!filling_) XrefListClick();
  });
  connect(XrefListBox, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { StartRename(); });
  connect(RefreshButton, &QPushButton::clicked, this, [this] { MoveSelected(XrefListBox, RefreshListBox); });
  connect(ReloadButton, &QPushButton::clicked, this, [this] { MoveSelected(XrefListBox, ReloadListBox); });
  connect(BindButton, &QPushButton::clicked, this, [this] { MoveSelected(XrefListBox, BindListBox); });
  connect(DeleteButton, &QPushButton::clicked, this, [this] { MoveSelected(XrefListBox, DeleteListBox); });
  connect(LayerListBox, &QListWidget::itemChanged, this, [this](QListWidgetItem*) {
    if (!filling_) LayerListClickCheck();
  });
  connect(LayerOnButton, &QPushButton::clicked, this, [this] { SetSelectedLayersShown(true, false); });
  connect(LayerOffButton, &QPushButton::clicked, this, [this] { SetSelectedLayersShown(false, false); });
  connect(AllOnButton, &QPushButton::clicked, this, [this] { SetSelectedLayersShown(true, true); });
  connect(AllOffButton, &QPushButton::clicked, this, [this] { SetSelectedLayersShown(false, true); });
  connect(ViewListBox, &QListWidget::itemSelectionChanged, this, [this] {
    if (!filling_) ViewListClick();
  });
  connect(HighlightChkBoxGlobal, &QCheckBox::toggled, this, [this](bool on) {
    if (TKVSymbXRef* x = Current(); x && !filling_) x->editedOn = on ? 1 : 0;
  });
  connect(CBColorGlobal, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (TKVSymbXRef* x = Current(); x && !filling_) x->editedColor = std::max(i, 0);
  });
  connect(CBLinetypeGlobal, &QComboBox::currentTextChanged, this, [this](const QString& t) {
    if (TKVSymbXRef* x = Current(); x && !filling_) x->editedLineType = t.toLatin1().toStdString();
  });
  connect(LineSpacingGlobal, &QLineEdit::editingFinished, this, [this] {
    if (TKVSymbXRef* x = Current(); x && !filling_) x->editedSpacing = LineSpacingGlobal->text().toStdString();
  });
  connect(RGBind, &QButtonGroup::idClicked, this, [this](int id) { model_.bindMode = id; });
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
  FillLists();
  const int result = exec();
  model_.preselected = lgl_addr{};
  return result;
}

void TXRefMgr::FillLists() {
  model_.FillLists();
  CBLinetypeGlobal->clear();
  CBLinetypeGlobal->addItem(Msg(kMsgXrefMgrNoLineType));
  for (int32_t n = 1; n < 256; ++n) {
    std::string name;
    if (Styles().LineTypeName(n, name)) CBLinetypeGlobal->addItem(platform::Cp1252ToQString(name));
  }
  if (QAbstractButton* b = RGBind->button(model_.bindMode)) b->setChecked(true);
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
  }
  filling_ = false;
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
  LayerPanel->setTitle(Msg(3006));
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
  LayerPanel->setVisible(single);
  const bool any = !rows.empty();
  for (QPushButton* b : {RefreshButton, ReloadButton, BindButton, DeleteButton}) b->setEnabled(any);
  HatchChk->setEnabled(any);
  FillChk->setEnabled(any);
  ShowInstanceSettings(x);
}

void TXRefMgr::ShowInstanceSettings(TKVSymbXRef* x) {
  filling_ = true;
  HighlightChkBoxGlobal->setEnabled(x != nullptr);
  HighlightChkBoxGlobal->setChecked(x && x->editedOn);
  CBColorGlobal->setCurrentIndex(x ? x->editedColor : 0);
  const int lt = x ? CBLinetypeGlobal->findText(platform::Cp1252ToQString(x->editedLineType)) : 0;
  CBLinetypeGlobal->setCurrentIndex(lt);
  LineSpacingGlobal->setText(x ? QString::fromStdString(x->editedSpacing) : QStringLiteral("1.0"));
  if (x) {
    if (QAbstractButton* b = RGNesting->button(x->nesting ? 1 : 0)) b->setChecked(true);
    HatchChk->setChecked(!x->hatchShown);
    FillChk->setChecked(!x->fillShown);
  }
  filling_ = false;
}

// The radio groups and check boxes go into the chosen object, or into every
// selected one when several are.
void TXRefMgr::TakeSettings() {
  auto& l = model_.List(kListInstances);
  std::vector<int32_t> rows;
  if (model_.currentIndex >= 0) rows.push_back(model_.currentIndex);
  else rows = SelectedRows(XrefListBox);
  const int nesting = RGNesting->checkedId();
  for (int32_t r : rows) {
    if (r < 0 || r >= static_cast<int32_t>(l.size())) continue;
    TKVSymbXRef& x = *l[static_cast<size_t>(r)];
    if (nesting >= 0) x.nesting = nesting;
    x.hatchShown = HatchChk->isChecked() ? 0 : 1;
    x.fillShown = FillChk->isChecked() ? 0 : 1;
  }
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
  setWindowTitle(Msg(kMsgXrefMgrCaption));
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

TXRefMgr& XrefManagerWindow() {
  static TXRefMgr* window = new TXRefMgr;
  return *window;
}

}  // namespace krvn
