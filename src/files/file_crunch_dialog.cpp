// The File crunch and drawing import dialog over the reduced-copy engine:
// the lists of layers, views, multi-views and sheets with their ticking
// rules, the purge switches, the import choices, and the operations that
// start from it (save a reduced copy, import a drawing, layer sets).
#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QVBoxLayout>

#include <cstdio>
#include <cstring>

#include "layers_symbols/symbol_purge.h"
#include "commands/function_labels.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/db_errors.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "database/upcalls.h"
#include "database/views.h"
#include "files/atomic_file.h"
#include "files/drawing_header.h"
#include "files/drawing_names.h"
#include "files/drawing_password.h"
#include "files/file_compressor.h"
#include "files/file_crunch.h"
#include "files/layer_file_load.h"
#include "files/version_probe.h"
#include "layers_symbols/layer_files.h"
#include "layers_symbols/layer_sets.h"
#include "database/symbol_table.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "commands/active_drawing.h"
#include "style_tables/linetypes/stored_line_types.h"

namespace krvn {

namespace {

QString Q(int32_t n) { return QString::fromStdString(msg_get(n)); }

constexpr int32_t kMsgImportCaption = 4887;
constexpr int32_t kMsgCrunchCaption = 4272;
constexpr int32_t kPasswordMax = 11;
// The two editing-time counters (minutes) of the drawing settings.
constexpr size_t kEditMinutes2 = 596;
constexpr size_t kEditMinutes1 = 600;

std::string Upper(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

bool LayerOn(const LyrRecord& r) { return (r.on & 1) != 0; }

std::vector<lgl_addr> LayersOfView(TKVAddrSpace* space, const ViewRecord& v) {
  std::vector<lgl_addr> out;
  lgl_addr a = v.lyrFirst;
  for (int guard = 0; !isnil(a) && guard < 1000000; ++guard) {
    ListRecord n;
    if (!list_getin(space, n, a)) break;
    for (int i = 0; i < kListEntries; ++i) {
      const lgl_addr e = n.entries[i];
      if (!isnil(e)) out.push_back(e);
    }
    const lgl_addr next = n.next;
    if (eq_lgl_addr(next, a)) break;
    a = next;
  }
  return out;
}

}  // namespace

struct TfFileCrunch::Controls {
  QMenuBar* menu = nullptr;
  QAction* mFile = nullptr;
  QAction* mAEC = nullptr;
  QAction* mAEC11 = nullptr;
  QAction* mDXF = nullptr;
  QAction* mDWG = nullptr;
  QAction* mClose = nullptr;
  QAction* mLyrOn = nullptr;
  QListWidget* CLBLayers = nullptr;
  QListWidget* CLBViews = nullptr;
  QListWidget* CLBMViews = nullptr;
  QListWidget* CLBSheets = nullptr;
  QGroupBox* GrpChkBoxes = nullptr;
  QCheckBox* ChkLayers = nullptr;
  QCheckBox* ChkLineTypes = nullptr;
  QCheckBox* ChkSymbols = nullptr;
  QCheckBox* ChkHatchPatterns = nullptr;
  QCheckBox* ChkMaterials = nullptr;
  QCheckBox* ChkTypes = nullptr;
  QWidget* PanelImportAEC = nullptr;
  QComboBox* CBLayerOptions = nullptr;
  QCheckBox* ChkHeader = nullptr;
  QPushButton* BtnOk = nullptr;
  QPushButton* BtnCancel = nullptr;
};

std::function<std::string(const std::string&)>& TfFileCrunch::SaveNameHook() {
  static std::function<std::string(const std::string&)> hook;
  return hook;
}

std::function<void(TfFileCrunch&)>& TfFileCrunch::ShowHook() {
  static std::function<void(TfFileCrunch&)> hook;
  return hook;
}

TfFileCrunch::TfFileCrunch(QWidget* parent) : QDialog(parent) {
  setObjectName("TfFileCrunch");
  source_ = ActiveAddrSpace();
  c_ = new Controls;
  BuildControls();
}

TfFileCrunch::~TfFileCrunch() {
  CloseTemporarySpaces();
  if (ownsSource_) CloseImportSource();
  delete c_;
}

void TfFileCrunch::BuildControls() {
  auto* root = new QVBoxLayout(this);
  c_->menu = new QMenuBar(this);
  root->setMenuBar(c_->menu);
  QMenu* file = c_->menu->addMenu(Q(4415));
  c_->mFile = file->menuAction();
  c_->mAEC = file->addAction(Q(4416));
  c_->mAEC->setObjectName("mAEC");
  c_->mAEC11 = file->addAction(Q(4934));
  c_->mAEC11->setObjectName("mAEC11");
  c_->mAEC11->setVisible(false);
  c_->mDXF = file->addAction(Q(4417));
  c_->mDWG = file->addAction(Q(4418));
  c_->mDXF->setObjectName("mDXF");
  c_->mDWG->setObjectName("mDWG");
  connect(c_->mDXF, &QAction::triggered, this, [this] { mDXFDWGClick(2); });
  connect(c_->mDWG, &QAction::triggered, this, [this] { mDXFDWGClick(1); });
  c_->mClose = file->addAction(Q(4268));
  c_->mClose->setObjectName("mClose");
  connect(c_->mAEC, &QAction::triggered, this, [this] { mSaveAsClick(false); });
  connect(c_->mAEC11, &QAction::triggered, this, [this] { mSaveAsClick(true); });
  connect(c_->mClose, &QAction::triggered, this, [this] { mCloseClick(); });

  QMenu* lyr = c_->menu->addMenu(Q(4263));
  auto item = [this](QMenu* m, int32_t caption, const char* name, void (TfFileCrunch::*handler)()) {
    QAction* a = m->addAction(Q(caption));
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return a;
  };
  item(lyr, 4264, "mLyrAll", &TfFileCrunch::mAllLayersClick);
  c_->mLyrOn = item(lyr, 4266, "mLyrOn", &TfFileCrunch::mOnLayersClick);
  item(lyr, 4265, "mLyrNone", &TfFileCrunch::mNoneLayersClick);
  QMenu* vw = c_->menu->addMenu(Q(4270));
  item(vw, 4264, "mVAll", &TfFileCrunch::mAllViewsClick);
  item(vw, 4265, "mVNone", &TfFileCrunch::mNoneViewsClick);
  QMenu* sh = c_->menu->addMenu(Q(4271));
  item(sh, 4264, "mSAll", &TfFileCrunch::mAllSheetsClick);
  item(sh, 4265, "mSNone", &TfFileCrunch::mNoneSheetsClick);
  QMenu* mv = c_->menu->addMenu(Q(4269));
  item(mv, 4264, "mMVAll", &TfFileCrunch::mAllMViewsClick);
  item(mv, 4265, "mMVNone", &TfFileCrunch::mNoneMViewsClick);

  auto* split = new QSplitter(this);
  auto list = [&](const char* name, int32_t caption, QListWidget*& out) {
    auto* box = new QGroupBox(Q(caption), split);
    auto* l = new QVBoxLayout(box);
    out = new QListWidget(box);
    out->setObjectName(name);
    l->addWidget(out);
    return box;
  };
  list("CLBLayers", 4263, c_->CLBLayers);
  auto* panelViews = new QSplitter(Qt::Vertical, split);
  panelViews->setObjectName("PanelViewSheets");
  list("CLBViews", 4270, c_->CLBViews)->setParent(panelViews);
  list("CLBMViews", 4269, c_->CLBMViews)->setParent(panelViews);
  list("CLBSheets", 4271, c_->CLBSheets)->setParent(panelViews);
  root->addWidget(split, 1);

  c_->GrpChkBoxes = new QGroupBox(Q(4419), this);
  auto* g = new QHBoxLayout(c_->GrpChkBoxes);
  auto box = [&](const char* name, int32_t caption) {
    auto* b = new QCheckBox(Q(caption), c_->GrpChkBoxes);
    b->setObjectName(name);
    g->addWidget(b);
    return b;
  };
  c_->ChkLayers = box("ChkLayers", 4420);
  c_->ChkLineTypes = box("ChkLineTypes", 4421);
  c_->ChkSymbols = box("ChkSymbols", 4422);
  c_->ChkHatchPatterns = box("ChkHatchPatterns", 4578);
  c_->ChkMaterials = box("ChkMaterials", 4794);
  c_->ChkTypes = box("ChkTypes", 4795);
  root->addWidget(c_->GrpChkBoxes);

  c_->PanelImportAEC = new QWidget(this);
  auto* p = new QHBoxLayout(c_->PanelImportAEC);
  p->addWidget(new QLabel(Q(4673), c_->PanelImportAEC));
  c_->CBLayerOptions = new QComboBox(c_->PanelImportAEC);
  c_->CBLayerOptions->setObjectName("CBLayerOptions");
  c_->CBLayerOptions->addItems({Q(4674), Q(4675), Q(4676)});
  p->addWidget(c_->CBLayerOptions);
  c_->ChkHeader = new QCheckBox(Q(4677), c_->PanelImportAEC);
  c_->ChkHeader->setObjectName("ChkHeader");
  p->addWidget(c_->ChkHeader);
  c_->BtnOk = new QPushButton(Q(3728), c_->PanelImportAEC);
  c_->BtnOk->setObjectName("BtnOk");
  c_->BtnCancel = new QPushButton(Q(3729), c_->PanelImportAEC);
  c_->BtnCancel->setObjectName("BtnCancel");
  p->addWidget(c_->BtnOk);
  p->addWidget(c_->BtnCancel);
  connect(c_->BtnOk, &QPushButton::clicked, this, [this] { accept(); });
  connect(c_->BtnCancel, &QPushButton::clicked, this, [this] { reject(); });
  root->addWidget(c_->PanelImportAEC);

  auto clicks = [this](QListWidget* w, void (TfFileCrunch::*handler)(int32_t)) {
    connect(w, &QListWidget::itemChanged, this, [this, w, handler](QListWidgetItem* it) {
      if (!filling_) (this->*handler)(w->row(it));
    });
  };
  clicks(c_->CLBLayers, &TfFileCrunch::CLBLayersClickCheck);
  clicks(c_->CLBViews, &TfFileCrunch::CLBViewsClickCheck);
  clicks(c_->CLBMViews, &TfFileCrunch::CLBMViewsClickCheck);
  clicks(c_->CLBSheets, &TfFileCrunch::CLBSheetsClickCheck);
  RefreshInterchangeItems();
}

std::function<bool(int32_t)>& TfFileCrunch::InterchangeExportHook() {
  static std::function<bool(int32_t)> hook;
  return hook;
}

void TfFileCrunch::RefreshInterchangeItems() {
  // The DXF and DWG writers are converter libraries this system does not
  // have: the items say so instead of offering an export that cannot run.
  const bool can = static_cast<bool>(InterchangeExportHook());
  const QString why = can ? QString() : Q(kMsgCrunchNoExporter);
  for (QAction* a : {c_->mDXF, c_->mDWG}) {
    a->setEnabled(can);
    a->setToolTip(why);
    a->setStatusTip(why);
  }
}

// ---- lists -------------------------------------------------------------------------------------------

std::string TfFileCrunch::SheetName(int32_t number) const {
  std::string label = TrimBlanks(lbl_field(kLabelSheet, 0));
  const std::string name = label + std::to_string(number + 1);
  AtrRecord a;
  if (source_ && atr_findin(source_, SourceAtrFirst(), name, a) &&
      (a.atrtype == kAtrString || a.atrtype == kAtrLongString))
    return AtrString(a);
  return name;
}

void TfFileCrunch::FillLists() {
  layers.clear();
  views.clear();
  mviews.clear();
  sheets.clear();
  if (!source_) return;
  lgl_addr a = source_->firstLayer;
  for (int64_t guard = static_cast<int64_t>(source_->pageCount) * kSlotsPerPage; !isnil(a) && guard-- > 0;) {
    LyrRecord r;
    if (!ReadLayerRecord(source_, a, r)) break;
    TLyrInfo info;
    info.addr = r.addr;
    info.lock = r.lock;
    info.on = LayerOn(r);
    info.entities = r.entcount;
    info.name = GetFullLayerName(r);
    layers.push_back(info);
    const lgl_addr next = r.next;
    if (eq_lgl_addr(next, a)) break;
    a = next;
  }
  bool present[256] = {};
  a = SourceViewFirst();
  for (int64_t guard = static_cast<int64_t>(source_->pageCount) * kSlotsPerPage; !isnil(a) && guard-- > 0;) {
    ViewRecord v;
    if (!view_getin(source_, v, a)) break;
    if (v.isSheet == 1) {
      present[v.sheetFlag] = true;
    } else {
      TViewInfo info;
      info.addr = v.addr;
      info.name = ViewName(v);
      views.push_back(info);
    }
    const lgl_addr next = v.next;
    if (eq_lgl_addr(next, a)) break;
    a = next;
  }
  for (int n = 0; n < 256; ++n)
    if (present[n]) sheets.push_back({static_cast<uint8_t>(n), 0, SheetName(n)});
  for (TLyrInfo& l : layers) l.own = 1;
  if (importMode_) {
    for (TViewInfo& v : views) v.ticked = 0;
    TickAllViews(true);
  }
  RefreshControls();
}

void TfFileCrunch::AddViewRefs(lgl_addr view, int32_t delta) {
  ViewRecord v;
  if (!view_getin(source_, v, view)) return;
  for (const lgl_addr& l : LayersOfView(source_, v))
    for (TLyrInfo& info : layers)
      if (eq_lgl_addr(info.addr, l)) info.refs = std::max(0, info.refs + delta);
}

void TfFileCrunch::AddSheetRefs(int32_t sheet, int32_t delta) {
  lgl_addr a = SourceViewFirst();
  for (int64_t guard = static_cast<int64_t>(source_->pageCount) * kSlotsPerPage; !isnil(a) && guard-- > 0;) {
    ViewRecord v;
    if (!view_getin(source_, v, a)) break;
    if (v.isSheet == 1 && v.sheetFlag == sheet) {
      std::vector<lgl_addr> list = LayersOfView(source_, v);
      list.push_back(v.curLayer);
      for (const lgl_addr& l : list)
        for (TLyrInfo& info : layers)
          if (eq_lgl_addr(info.addr, l)) info.refs = std::max(0, info.refs + delta);
      // The saved views that lie on the sheet are ticked with it and held
      // while it is.
      for (TViewInfo& sv : views) {
        AtrRecord at;
        if (!atr_findin(source_, v.atrFirst, crc16str(sv.name), at)) continue;
        if (delta > 0 && !sv.ticked) {
          sv.ticked = 1;
          AddViewRefs(sv.addr, 1);
        }
        sv.enabled = delta < 0;
      }
    }
    const lgl_addr next = v.next;
    if (eq_lgl_addr(next, a)) break;
    a = next;
  }
}

void TfFileCrunch::SetLayerTicked(int32_t index, bool ticked) {
  if (index < 0 || index >= static_cast<int32_t>(layers.size())) return;
  layers[static_cast<size_t>(index)].own = ticked ? 1 : 0;
  RefreshControls();
}

void TfFileCrunch::SetViewTicked(int32_t index, bool ticked) {
  if (index < 0 || index >= static_cast<int32_t>(views.size())) return;
  TViewInfo& v = views[static_cast<size_t>(index)];
  if (!v.enabled || (v.ticked != 0) == ticked) {
    RefreshControls();
    return;
  }
  v.ticked = ticked ? 1 : 0;
  AddViewRefs(v.addr, ticked ? 1 : -1);
  RefreshControls();
}

void TfFileCrunch::SetSheetTicked(int32_t index, bool ticked) {
  if (index < 0 || index >= static_cast<int32_t>(sheets.size())) return;
  TSheetInfo& s = sheets[static_cast<size_t>(index)];
  if ((s.ticked != 0) == ticked) return;
  s.ticked = ticked ? 1 : 0;
  AddSheetRefs(s.number, ticked ? 1 : -1);
  RefreshControls();
}

void TfFileCrunch::TickAllLayers(bool ticked) {
  for (TLyrInfo& l : layers) l.own = ticked ? 1 : 0;
  RefreshControls();
}

void TfFileCrunch::TickLayersThatAreOn() {
  for (TLyrInfo& l : layers) {
    LyrRecord r;
    l.own = ReadLayerRecord(source_, l.addr, r) && LayerOn(r) ? 1 : 0;
  }
  RefreshControls();
}

void TfFileCrunch::TickAllViews(bool ticked) {
  for (int32_t i = 0; i < static_cast<int32_t>(views.size()); ++i) SetViewTicked(i, ticked);
  RefreshControls();
}

void TfFileCrunch::TickAllSheets(bool ticked) {
  for (int32_t i = 0; i < static_cast<int32_t>(sheets.size()); ++i) SetSheetTicked(i, ticked);
  RefreshControls();
}

void TfFileCrunch::SetMViewTicked(int32_t index, bool ticked) {
  if (index < 0 || index >= static_cast<int32_t>(mviews.size())) return;
  TViewInfo& v = mviews[static_cast<size_t>(index)];
  if (!v.enabled || (v.ticked != 0) == ticked) {
    RefreshControls();
    return;
  }
  v.ticked = ticked ? 1 : 0;
  AddViewRefs(v.addr, ticked ? 1 : -1);
  RefreshControls();
}

void TfFileCrunch::TickAllMViews(bool ticked) {
  for (int32_t i = 0; i < static_cast<int32_t>(mviews.size()); ++i) SetMViewTicked(i, ticked);
  RefreshControls();
}

namespace {
bool BoxTicked(QListWidget* w, int32_t index) {
  QListWidgetItem* it = index >= 0 && index < w->count() ? w->item(index) : nullptr;
  return it && it->checkState() == Qt::Checked;
}
}  // namespace

void TfFileCrunch::CLBLayersClickCheck(int32_t index) { SetLayerTicked(index, BoxTicked(c_->CLBLayers, index)); }
void TfFileCrunch::CLBViewsClickCheck(int32_t index) { SetViewTicked(index, BoxTicked(c_->CLBViews, index)); }
void TfFileCrunch::CLBMViewsClickCheck(int32_t index) { SetMViewTicked(index, BoxTicked(c_->CLBMViews, index)); }
void TfFileCrunch::CLBSheetsClickCheck(int32_t index) { SetSheetTicked(index, BoxTicked(c_->CLBSheets, index)); }

bool TfFileCrunch::AnyLayerTicked() const {
  for (const TLyrInfo& l : layers)
    if (l.Ticked()) return true;
  return false;
}

void TfFileCrunch::RefreshControls() {
  filling_ = true;
  auto fill = [](QListWidget* w, int n, const std::function<void(int, QListWidgetItem*)>& set) {
    while (w->count() > n) delete w->takeItem(w->count() - 1);
    while (w->count() < n) w->addItem(new QListWidgetItem());
    for (int i = 0; i < n; ++i) set(i, w->item(i));
  };
  fill(c_->CLBLayers, static_cast<int>(layers.size()), [&](int i, QListWidgetItem* it) {
    const TLyrInfo& l = layers[static_cast<size_t>(i)];
    it->setText(QString::fromStdString(l.name));
    Qt::ItemFlags f = Qt::ItemIsUserCheckable | Qt::ItemIsSelectable;
    if (l.refs <= 0) f |= Qt::ItemIsEnabled;
    it->setFlags(f);
    it->setCheckState(l.Ticked() ? Qt::Checked : Qt::Unchecked);
  });
  fill(c_->CLBViews, static_cast<int>(views.size()), [&](int i, QListWidgetItem* it) {
    const TViewInfo& v = views[static_cast<size_t>(i)];
    it->setText(QString::fromStdString(TrimBlanks(v.name)));
    Qt::ItemFlags f = Qt::ItemIsUserCheckable | Qt::ItemIsSelectable;
    if (v.enabled) f |= Qt::ItemIsEnabled;
    it->setFlags(f);
    it->setCheckState(v.ticked ? Qt::Checked : Qt::Unchecked);
  });
  fill(c_->CLBMViews, static_cast<int>(mviews.size()), [&](int i, QListWidgetItem* it) {
    const TViewInfo& v = mviews[static_cast<size_t>(i)];
    it->setText(QString::fromStdString(v.name));
    Qt::ItemFlags f = Qt::ItemIsUserCheckable | Qt::ItemIsSelectable;
    if (v.enabled) f |= Qt::ItemIsEnabled;
    it->setFlags(f);
    it->setCheckState(v.ticked ? Qt::Checked : Qt::Unchecked);
  });
  fill(c_->CLBSheets, static_cast<int>(sheets.size()), [&](int i, QListWidgetItem* it) {
    const TSheetInfo& s = sheets[static_cast<size_t>(i)];
    it->setText(QString::fromStdString(s.name));
    it->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    it->setCheckState(s.ticked ? Qt::Checked : Qt::Unchecked);
  });
  c_->ChkLayers->setChecked(purge.layers);
  c_->ChkLineTypes->setChecked(purge.lineTypes);
  c_->ChkSymbols->setChecked(purge.symbols);
  c_->ChkHatchPatterns->setChecked(purge.hatchPatterns);
  c_->ChkMaterials->setChecked(purge.materials);
  c_->ChkTypes->setChecked(purge.styles);
  filling_ = false;
}

void TfFileCrunch::ReadControls() {
  purge.layers = c_->ChkLayers->isChecked();
  purge.lineTypes = c_->ChkLineTypes->isChecked();
  purge.symbols = c_->ChkSymbols->isChecked();
  purge.hatchPatterns = c_->ChkHatchPatterns->isChecked();
  purge.materials = c_->ChkMaterials->isChecked();
  purge.styles = c_->ChkTypes->isChecked();
  layerOption = std::max(0, c_->CBLayerOptions->currentIndex());
  updateDefaults = c_->ChkHeader->isChecked();
}

// ---- showing -------------------------------------------------------------------------------------------

void TfFileCrunch::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  qApp->installEventFilter(this);
}

void TfFileCrunch::closeEvent(QCloseEvent* e) {
  qApp->removeEventFilter(this);
  QDialog::closeEvent(e);
}

bool TfFileCrunch::eventFilter(QObject* watched, QEvent* e) {
  // Escape, or the right mouse button released anywhere, closes the dialog
  // as Cancel.
  if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
    reject();
    return true;
  }
  if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
    reject();
    return true;
  }
  return QDialog::eventFilter(watched, e);
}

int TfFileCrunch::ShowModal() {
  wrtmsg(msg_get(kMsgCrunchPrompt), true);
  setWindowTitle(Q(importMode_ ? kMsgImportCaption : kMsgCrunchCaption));
  purge = ReadPurgeSwitches("(Manual)", false);
  c_->GrpChkBoxes->setVisible(!importMode_);
  c_->mFile->setVisible(!importMode_);
  c_->mLyrOn->setVisible(!importMode_);
  c_->PanelImportAEC->setVisible(importMode_);
  c_->CBLayerOptions->setCurrentIndex(0);
  FillLists();
  int result = QDialog::Rejected;
  if (ShowHook()) {
    ShowHook()(*this);
    result = this->result();
  } else if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    result = exec();
  }
  qApp->removeEventFilter(this);
  ReadControls();
  WritePurgeSwitches("(Manual)", purge);
  return result;
}

// ---- actions ---------------------------------------------------------------------------------------------

bool TfFileCrunch::mSaveAsClick(bool olderFormat) {
  ReadControls();
  if (!AnyLayerTicked()) {
    wrterri(kMsgCrunchNoLayer, true);
    return false;
  }
  saveFormat = olderFormat ? 1 : 0;
  std::string name;
  if (SaveNameHook()) {
    name = SaveNameHook()(source_ ? source_->fileName : std::string());
  } else {
    int32_t format = saveFormat;
    if (!Shell().AskSaveAsFile(name, false, format)) name.clear();
    saveFormat = format;
  }
  bool written = false;
  if (!name.empty()) written = WriteReducedCopy(name) == 1;
  wrtmsg(msg_get(kMsgCrunchPrompt), true);
  return written;
}

void TfFileCrunch::mCloseClick() { reject(); }

bool TfFileCrunch::mDXFDWGClick(int32_t kind) {
  if (!AnyLayerTicked()) {
    wrterri(kMsgCrunchNoLayer, true);
    return false;
  }
  if (!InterchangeExportHook()) {
    wrterr(msg_get(kMsgCrunchNoExporter), true);
    return false;
  }
  // The export writes the layers that are on: each listed layer is on for
  // it exactly when ticked, and every layer's state comes back afterwards.
  std::vector<std::pair<lgl_addr, uint8_t>> kept;
  for (const TLyrInfo& l : layers) {
    LyrRecord r;
    if (!ReadLayerRecord(source_, l.addr, r)) continue;
    const uint8_t on = r.on;
    kept.emplace_back(l.addr, on);
    r.on = static_cast<uint8_t>(l.Ticked() ? (on | 1) : (on & ~1));
    WriteLayerRecord(r, true);
  }
  bool ok = false;
  try {
    ok = InterchangeExportHook()(kind);
  } catch (...) {
    ok = false;
  }
  for (const auto& [addr, on] : kept) {
    LyrRecord r;
    if (!ReadLayerRecord(source_, addr, r)) continue;
    r.on = on;
    WriteLayerRecord(r, true);
  }
  return ok;
}

void ShowFileCrunch(bool purgeSymbolsFirst) {
  if (!ActiveAddrSpace()) return;
  if (purgeSymbolsFirst) PurgeSymbols(true);
  TfFileCrunch form;
  form.ShowModal();
}

// ---- the drawing import ------------------------------------------------------------------------------------

bool TfFileCrunch::OpenImportSource(const std::string& fileName, std::string& workFile) {
  workFile = ChangeFileExt(WorkFileName(fileName), ".$im");
  for (int n = 1; platform::PathExists(workFile) && n < 10000; ++n)
    workFile = ChangeFileExt(WorkFileName(fileName), ".$i" + std::to_string(n));
  int32_t version = 0;
  if (ProbeDrawingVersion(fileName, version, kDrawingSignatureOffset)) {
    if (version < 1100 || CopyFileAtomic(fileName, workFile) != 0) return false;
  } else {
    int32_t code = 0;
    if (!GetFileCompressor().Extract(fileName, workFile, code)) return false;
    if (!ProbeDrawingVersion(workFile, version, kDrawingSignatureOffset) || version < 1100) {
      platform::DeleteFile(workFile);
      return false;
    }
  }
  auto* space = new (std::nothrow) TKVAddrSpace();
  if (!space) {
    platform::DeleteFile(workFile);
    return false;
  }
  addrSpcInit(space, "");
  sourceWorkFile_ = workFile;
  source_ = space;
  ownsSource_ = true;
  if (addrSpcOpen(workFile, space, nullptr) != 0) return false;
  srcSavevar_ = std::make_unique<SavevarRecord>();
  srcSv_ = std::make_unique<SvRecord>();
  auto sets = std::make_unique<SelSetTableRecord>();
  auto props = std::make_unique<EntProps>();
  auto scale = std::make_unique<ScaleTableRecord>();
  auto l1 = std::make_unique<ValueListRecord>();
  auto l2 = std::make_unique<ValueListRecord>();
  auto l3 = std::make_unique<ValueListRecord>();
  auto arch = std::make_unique<ObjEntDefaultsRecord>();
  HeaderRecords recs{srcSavevar_.get(), srcSv_.get(), sets.get(), props.get(), scale.get(),
                     l1.get(),          l2.get(),     l3.get(),   arch.get()};
  if (!GetVarsInto(space, recs)) return false;
  // The source's stored line types fill its own table, so that the copy
  // can find them by name.
  lgl_addr first = srcSavevar_->Get<lgl_addr>(kSvrLineTypeFirst);
  lgl_addr last = srcSavevar_->Get<lgl_addr>(kSvrLineTypeLast);
  lgl_addr text = srcSavevar_->Get<lgl_addr>(kSvrLineTypeDescs);
  LoadStoredLineTypes(space, space->firstLayer, SymAnchorOf(space).first, {}, text, last, first, false, NilAddr());
  return true;
}

void TfFileCrunch::CloseImportSource() {
  if (source_ && ownsSource_) {
    if (source_->isSetUp) addrSpcClose(source_, false, false);
    delete source_;
  }
  if (!sourceWorkFile_.empty()) platform::DeleteFile(sourceWorkFile_);
  sourceWorkFile_.clear();
  source_ = nullptr;
  ownsSource_ = false;
  srcSavevar_.reset();
  srcSv_.reset();
}

bool TfFileCrunch::ImportDrawing(const std::string& fileName) {
  TKVAddrSpace* active = ActiveAddrSpace();
  if (!active) return false;
  const bool layerSet = saveFormat == 5;
  importMode_ = true;
  std::string work;
  struct SourceCloser {
    TfFileCrunch* f;
    ~SourceCloser() { f->CloseImportSource(); }
  } closer{this};
  if (!OpenImportSource(fileName, work)) return false;
  const std::string prompt = msg_get(layerSet ? kMsgPasswordLayerSet : kMsgPasswordImport) +
                             Upper(FileTitleOf(fileName)) + "'.";
  if (!AskForPassword(DrawingPasswordOf(*srcSavevar_), prompt, kPasswordMax)) return false;
  if (layerSet) {
    FillLists();
    updateDefaults = true;
    layerOption = 0;
    TickAllLayers(true);
    TickAllViews(true);
    TickAllSheets(true);
  } else {
    if (ShowModal() != QDialog::Accepted) return false;
  }
  const CrunchPurge shown = purge;
  target_ = active;
  ownsTarget_ = false;
  pairs.clear();
  keptNames_.clear();
  bool done = false;
  {
    int32_t token = 0;
    UndoBeginNested(GetCurrentUndoBuf(), token);
    try {
      if (updateDefaults) {
        purge = shown;
        CopyTables(false, true);
        if (srcSavevar_->Get<int32_t>(0) == SavevarVersion()) {
          HeaderAnchors anchors;
          SaveHeaderAnchors(anchors);
          const int32_t m1 = Savevar.Get<int32_t>(kEditMinutes1);
          const int32_t m2 = Savevar.Get<int32_t>(kEditMinutes2);
          const lgl_addr current = SavevarCurrentLayer();
          Savevar = *srcSavevar_;
          Sv = *srcSv_;
          RestoreHeaderAnchors(anchors);
          SetSavevarCurrentLayer(current);
          Savevar.Set<int32_t>(kEditMinutes1, m1);
          Savevar.Set<int32_t>(kEditMinutes2, m2);
        }
      }
      // Without the defaults, the symbols of the imported entities come
      // with them, one by one, as the entities are copied.
      purge = CrunchPurge{};
      const bool copied = CopyLayers(true, layerSet ? LayerFileBase(fileName) : std::string());
      const bool viewsOk = CopyViews(true);
      done = copied;
      if (copied && viewsOk) SetDrawingChanged(656, false);
    } catch (const EKorvaneInvalidOperation& e) {
      if (!e.Shown()) platform::ShowMessageDialog(e.Text(), platform::kMtError, platform::kMbOK);
      done = false;
    }
    UndoEndNested(GetCurrentUndoBuf(), token);
  }
  target_ = nullptr;
  LayerSymbolWindows().RefreshLayerManager();
  return done;
}

// ---- layer sets ----------------------------------------------------------------------------------------------

std::string TfFileCrunch::LayerFileBase(const std::string& fileName) {
  const std::string title = FileTitleOf(fileName);
  return FolderOf(fileName) + title + "\\" + title;
}

bool TfFileCrunch::SaveLayerSet(const std::string& fileName, bool allLayers, bool withSheets, bool withViews) {
  purge = ReadPurgeSwitches("()", true);
  purge.layers = false;
  saveFormat = 5;
  FillLists();
  if (!allLayers)
    TickLayersThatAreOn();
  else
    TickAllLayers(true);
  TickAllViews(withViews);
  TickAllSheets(withSheets);
  // The new set is written under temporary names and replaces an earlier
  // set of that name only once it is complete.
  const std::string folder = LyrSetFolder(fileName);
  const std::string tempFolder = folder + ".$ls";
  const std::string tempControl = fileName + ".$ls";
  platform::DeleteFile(tempControl);
  LyrSetDelete(tempFolder + ".x");
  if (platform::MakeFolder(tempFolder) != 0 && !platform::FolderExists(tempFolder)) return false;
  bool ok = false;
  {
    int32_t token = 0;
    UndoBeginNested(GetCurrentUndoBuf(), token);
    try {
      layerFilesFailed_ = false;
      const std::string base = tempFolder + "\\" + FileTitleOf(fileName);
      ok = CreateTarget(false) && CopyLayers(false, base) && !layerFilesFailed_ && CopyViews(true) &&
           FinishTarget(tempControl, false, 0, true);
    } catch (const EKorvaneInvalidOperation& e) {
      if (!e.Shown()) platform::ShowMessageDialog(e.Text(), platform::kMtError, platform::kMbOK);
      ok = false;
    }
    CloseTemporarySpaces();
    UndoEndNested(GetCurrentUndoBuf(), token);
  }
  if (ok) {
    LyrSetDelete(fileName);
    if (!platform::FolderExists(folder)) {
      ok = platform::RenameFile(tempFolder, folder) == 0;
    } else {
      // The folder stayed because it holds other files: the new layer files
      // move into it one by one.
      for (int32_t n = 0; ok && n < 1000000; ++n) {
        char num[16];
        std::snprintf(num, sizeof num, "%03d", static_cast<int>(n));
        const std::string name = FileTitleOf(fileName) + num + msg_get(kMsgLayerFileExt);
        if (!platform::FileExists(tempFolder + "\\" + name)) break;
        ok = platform::RenameFile(tempFolder + "\\" + name, folder + "\\" + name) == 0;
      }
      LyrSetDelete(tempFolder + ".x");
    }
    ok = ok && platform::RenameFile(tempControl, fileName) == 0;
  }
  if (!ok) {
    // What was written under the temporary names goes; the earlier set stays.
    platform::DeleteFile(tempControl);
    LyrSetDelete(tempFolder + ".x");
  }
  return ok;
}

bool TfFileCrunch::LoadLayerSet(const std::string& fileName) {
  saveFormat = 5;
  return ImportDrawing(fileName);
}

}  // namespace krvn
