#include "dialogs/symlayer_manager_dialog.h"

#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include "core/messages.h"
#include "controls/form_dpi.h"
#include "database/entity_store.h"
#include "display/redraw.h"
#include "layers_symbols/symbol_view_states.h"

namespace krvn {

namespace {

QString M(int32_t n, const char* fallback) {
  const std::string text = msg_get(n);
  return QString::fromStdString(text.empty() ? std::string(fallback) : text);
}

}  // namespace

TSymLyrMgr::TSymLyrMgr(QWidget* parent) : QDialog(parent) {
  setObjectName("SymLyrMgr");
  setWindowTitle(M(6517, "Symbol Layers"));
  auto* outer = new QVBoxLayout(this);
  CLBox = new QListWidget(this);
  CLBox->setObjectName("CLBox");
  CLBox->setContextMenuPolicy(Qt::ActionsContextMenu);
  outer->addWidget(CLBox, 1);
  mAllOn = new QAction(M(6487, "All On"), CLBox);
  mAsSelected = new QAction(M(6565, "As Selected"), CLBox);
  CLBox->addAction(mAllOn);
  CLBox->addAction(mAsSelected);

  GBGTV = new QGroupBox(M(6562, "GoTo Views"), this);
  auto* gtv = new QHBoxLayout(GBGTV);
  ChkGTVLink = new QCheckBox(M(6563, "GTV Link"), GBGTV);
  CBViews = new QComboBox(GBGTV);
  BtnViewUpdate = new QPushButton(M(6566, "Update"), GBGTV);
  BtnViewUpdateAll = new QPushButton(M(6564, "Update All GTVs"), GBGTV);
  for (QWidget* w : std::initializer_list<QWidget*>{ChkGTVLink, CBViews, BtnViewUpdate, BtnViewUpdateAll})
    gtv->addWidget(w);
  outer->addWidget(GBGTV);
  CBAllInstances = new QCheckBox(M(6557, "Apply To All Instances"), this);
  outer->addWidget(CBAllInstances);
  LyrRadio = new QGroupBox(M(6558, "On These Layers"), this);
  auto* radios = new QHBoxLayout(LyrRadio);
  const int32_t scopeMsgs[3] = {6559, 6560, 6561};
  const char* scopeTexts[3] = {"Active", "On", "All"};
  for (int i = 0; i < 3; ++i) {
    ScopeButtons[i] = new QRadioButton(M(scopeMsgs[i], scopeTexts[i]), LyrRadio);
    radios->addWidget(ScopeButtons[i]);
  }
  ScopeButtons[0]->setChecked(true);
  outer->addWidget(LyrRadio);
  auto* buttons = new QHBoxLayout;
  BtnOk = new QPushButton(M(6518, "OK"), this);
  BtnCancel = new QPushButton(M(6519, "Cancel"), this);
  BtnApply = new QPushButton(M(6520, "Apply"), this);
  for (QPushButton* b : {BtnOk, BtnCancel, BtnApply}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  outer->addLayout(buttons);

  connect(CLBox, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { ToggleEntry(CLBox->row(item)); });
  connect(mAllOn, &QAction::triggered, this, &TSymLyrMgr::AllOn);
  connect(mAsSelected, &QAction::triggered, this, &TSymLyrMgr::AsSelected);
  connect(ChkGTVLink, &QCheckBox::toggled, this, [this] { UpdateControls(); });
  connect(CBAllInstances, &QCheckBox::toggled, this, [this] { UpdateControls(); });
  connect(CBViews, &QComboBox::activated, this, &TSymLyrMgr::ViewChosen);
  connect(BtnViewUpdate, &QPushButton::clicked, this, [this] { ViewUpdate(false); });
  connect(BtnViewUpdateAll, &QPushButton::clicked, this, [this] { ViewUpdate(true); });
  connect(BtnApply, &QPushButton::clicked, this, &TSymLyrMgr::Apply);
  connect(BtnOk, &QPushButton::clicked, this, [this] {
    Apply();
    accept();
  });
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

  if (ent_get(Instance, SymLyrMgrInstance, false)) {
    ChkGTVLink->setChecked(SymInstViewLinked(Instance));
    FillList();
  }
  Shown = List;
  CBViews->addItem("---");
  for (const std::string& v : SymLyrViewNames()) CBViews->addItem(QString::fromStdString(v));
  UpdateControls();
  dpi_ = std::make_shared<FormDpi>();
  RestoreDialogPlacement(this, *dpi_, "fTalvex", 1, false);
  FormDpiAfterConstruction(this, *dpi_, parent, false);
}

void TSymLyrMgr::done(int result) {
  if (isVisible()) SaveFormPlacement(this, *dpi_);
  QDialog::done(result);
}

void TSymLyrMgr::FillList() {
  List = ReadSymLayerEntries(Instance, HasInfo);
  ShowList();
}

void TSymLyrMgr::ShowList() {
  CLBox->clear();
  for (const SymLayerEntry& e : List) {
    auto* item = new QListWidgetItem(QString::fromStdString(e.info ? e.name + " (i)" : e.name), CLBox);
    QFont f = item->font();
    f.setBold(e.shown);
    item->setFont(f);
    item->setCheckState(e.shown ? Qt::Checked : Qt::Unchecked);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  }
  mAllOn->setEnabled(AnyHidden());
}

bool TSymLyrMgr::AnyHidden() const {
  for (const SymLayerEntry& e : List)
    if (!e.shown) return true;
  return false;
}

void TSymLyrMgr::ToggleEntry(int row) {
  if (row < 0 || row >= static_cast<int>(List.size())) return;
  List[static_cast<size_t>(row)].shown = !List[static_cast<size_t>(row)].shown;
  ShowList();
}

void TSymLyrMgr::AllOn() {
  for (SymLayerEntry& e : List) e.shown = true;
  ShowList();
}

void TSymLyrMgr::AsSelected() {
  List = Shown;
  ShowList();
  UpdateControls();
}

int32_t TSymLyrMgr::Scope() const {
  for (int i = 0; i < 3; ++i)
    if (ScopeButtons[i]->isChecked()) return i;
  return 0;
}

void TSymLyrMgr::UpdateControls() {
  const bool link = ChkGTVLink->isChecked();
  BtnViewUpdateAll->setEnabled(link);
  CBViews->setEnabled(link);
  BtnViewUpdate->setEnabled(link && CBViews->currentIndex() > 0);
  LyrRadio->setEnabled(CBAllInstances->isChecked());
}

void TSymLyrMgr::Apply() {
  if (isnil(Instance.addr)) return;
  SymLyrApply(Instance, List, ChkGTVLink->isChecked(), CBAllInstances->isChecked(), Scope(),
              [](const EntRecord& e, bool draw) { ent_draw_dl(e, draw ? 1 : 0, false); });
  ent_get(Instance, Instance.addr, false);
  ShowList();
}

void TSymLyrMgr::ViewUpdate(bool allViews) {
  if (isnil(Instance.addr)) return;
  std::vector<std::string> views;
  if (allViews)
    views = SymLyrViewNames();
  else if (CBViews->currentIndex() > 0)
    views.push_back(CBViews->currentText().toStdString());
  for (const std::string& v : views) SymLyrStoreViewList(v, Instance, List, CBAllInstances->isChecked(), Scope());
  ent_get(Instance, Instance.addr, false);
}

void TSymLyrMgr::ViewChosen(int index) {
  UpdateControls();
  if (index <= 0 || isnil(Instance.addr)) return;
  sym_view_restore_one(Instance, CBViews->itemText(index).toStdString());
  ent_get(Instance, Instance.addr, false);
  FillList();
}

void TSymLyrMgr::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    BtnOk->click();
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

void ShowSymbolLayerManager(lgl_addr instance) {
  SymLyrMgrInstance = instance;
  TSymLyrMgr dialog;
  dialog.exec();
}

}  // namespace krvn
