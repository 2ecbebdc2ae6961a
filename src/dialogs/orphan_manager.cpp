#include "dialogs/orphan_manager.h"
#include "controls/folder_browser.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

#include "commands/function_labels.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/entity_store.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "database/upcalls.h"
#include "display/redraw.h"
#include "controls/image_open_dialogs.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "files/drawing_names.h"
#include "files/xref_spaces.h"
#include "files/xref_walk.h"
#include "style_tables/fills/fill_attributes.h"
#include "files/xref_instances.h"
#include "files/xref_place_state.h"
#include "platform/paths.h"
#include "platform/qt_text.h"

namespace krvn {

namespace {

QString MsgOrphanManager(int32_t n) { return platform::Cp1252ToQString(msg_get(n)); }
QString Label(int32_t n) { return platform::Cp1252ToQString(TrimBlanks(lbl_caption(n))); }

FolderPicker& Picker() {
  static FolderPicker picker;
  return picker;
}

}  // namespace

bool PickFolder(int32_t title, int32_t prompt, const std::string& start, std::string& folder) {
  if (Picker()) return Picker()(title, prompt, start, folder);
  std::string chosen = start;
  if (!FolderBrowseMsg(title, prompt, chosen)) return false;
  folder = chosen;
  return true;
}

void SetFolderPicker(FolderPicker picker) { Picker() = std::move(picker); }

std::vector<OrphanLine> OrphanedXrefs() {
  std::vector<OrphanLine> out;
  for (const EntRecord& e : XrefInstances()) {
    if (e.xref.xrefidx < 0 || xref_loaded(e)) continue;
    std::string path;
    if (!xref_refname(e, path)) continue;
    std::string text = path;
    auto listed = [&](const std::string& t) {
      for (const OrphanLine& l : out)
        if (SameTextIgnoringCase(l.text, t)) return true;
      return false;
    };
    for (int n = 1; listed(text) && n < 1000000; ++n) text = path + "(" + std::to_string(n) + ")";
    LyrRecord l;
    const lgl_addr layer = e.layer;
    std::string hint = msg_get(kMsgOrphanHint);
    if (lyr_get(layer, l)) hint += GetFullLayerName(l);
    out.push_back(OrphanLine{text, e.addr, hint});
  }
  return out;
}

namespace {

bool ImageFound(const std::string& path) {
  if (path.empty() || platform::FileExists(path)) return true;
  const TXRefAddrSpcList* list = CurrentXRefList();
  const std::string drawing = list ? list->DrawingName() : std::string();
  return !drawing.empty() && platform::FileExists(FolderOf(drawing) + FileNameOf(path));
}

bool FillableKind(int32_t kind) {
  return kind == kEntPolyline || kind == kEntPolygon || kind == kEntCircle || kind == kEntArc ||
         kind == kEntEllipse;
}

}  // namespace

std::vector<OrphanBitmap> OrphanedBitmaps() {
  std::vector<OrphanBitmap> out;
  TKVAddrSpace* space = ActiveAddrSpace();
  for (const LyrRecord& l : Layers(space))
    ForEachEntity(space, l, [&](EntRecord& e) {
      AtrRecord a;
      if (e.kind == kEntXRef || !FindFillAttribute(e, a) || AtrName(a) == kFillAtrName) return true;
      const std::string path = AtrString(a);
      if (ImageFound(path)) return true;
      auto at = std::find_if(out.begin(), out.end(),
                             [&](const OrphanBitmap& b) { return SameTextIgnoringCase(b.path, path); });
      if (at == out.end()) {
        std::string hint = msg_get(kMsgOrphanHint) + GetFullLayerName(l);
        out.push_back(OrphanBitmap{path, {}, hint});
        at = out.end() - 1;
      }
      at->entities.push_back(e.addr);
      return true;
    });
  return out;
}

TFOrphanManager::TFOrphanManager(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FOrphanManager"));
  setWindowTitle(MsgOrphanManager(kMsgOrphanCaption));
  auto* root = new QVBoxLayout(this);
  PageOrphans = new QTabWidget(this);
  auto* xrefPage = new QWidget(PageOrphans);
  auto* xl = new QVBoxLayout(xrefPage);
  LBXRef = new QListWidget(xrefPage);
  LBXRef->setSelectionMode(QAbstractItemView::ExtendedSelection);
  xl->addWidget(LBXRef);
  auto* xb = new QHBoxLayout;
  BtnXrefRepath = new QPushButton(MsgOrphanManager(3062), xrefPage);
  BtnXRefDelete = new QPushButton(Label(933), xrefPage);
  BtnXRefRedefine = new QPushButton(MsgOrphanManager(3704), xrefPage);
  for (QPushButton* b : {BtnXrefRepath, BtnXRefDelete, BtnXRefRedefine}) xb->addWidget(b);
  xl->addLayout(xb);
  PageOrphans->addTab(xrefPage, MsgOrphanManager(4554));
  auto* bmpPage = new QWidget(PageOrphans);
  auto* bl = new QVBoxLayout(bmpPage);
  LBBmp = new QListWidget(bmpPage);
  LBBmp->setSelectionMode(QAbstractItemView::ExtendedSelection);
  bl->addWidget(LBBmp);
  auto* bb = new QHBoxLayout;
  BtnBmpRepath = new QPushButton(MsgOrphanManager(3062), bmpPage);
  BtnBmpDelete = new QPushButton(Label(933), bmpPage);
  BtnBmpRedefine = new QPushButton(MsgOrphanManager(3704), bmpPage);
  for (QPushButton* b : {BtnBmpRepath, BtnBmpDelete, BtnBmpRedefine}) bb->addWidget(b);
  bl->addLayout(bb);
  PageOrphans->addTab(bmpPage, MsgOrphanManager(4555));
  root->addWidget(PageOrphans);
  DoneButton = new QPushButton(Label(274), this);
  root->addWidget(DoneButton);

  connect(LBXRef, &QListWidget::itemSelectionChanged, this, [this] { LBXRefClick(); });
  connect(LBBmp, &QListWidget::itemSelectionChanged, this, [this] { LBBmpClick(); });
  LBXRef->setMouseTracking(true);
  LBBmp->setMouseTracking(true);
  connect(LBXRef, &QListWidget::itemEntered, this,
          [this](QListWidgetItem* i) { LBXRef->setToolTip(LBXRefMouseMove(LBXRef->row(i))); });
  connect(LBBmp, &QListWidget::itemEntered, this,
          [this](QListWidgetItem* i) { LBBmp->setToolTip(LBBmpMouseMove(LBBmp->row(i))); });
  connect(BtnXrefRepath, &QPushButton::clicked, this, [this] { BtnXrefRepathClick(); });
  connect(BtnXRefDelete, &QPushButton::clicked, this, [this] { BtnXrefDeleteClick(); });
  connect(BtnXRefRedefine, &QPushButton::clicked, this, [this] { BtnXRefRedefineClick(); });
  connect(BtnBmpRepath, &QPushButton::clicked, this, [this] { BtnBmpRepathClick(); });
  connect(BtnBmpDelete, &QPushButton::clicked, this, [this] { BtnBmpDeleteClick(); });
  connect(BtnBmpRedefine, &QPushButton::clicked, this, [this] { BtnBmpRedefineClick(); });
  connect(DoneButton, &QPushButton::clicked, this, [this] { BtnDoneClick(); });
}

void TFOrphanManager::FillLists() {
  lines_ = OrphanedXrefs();
  LBXRef->clear();
  for (const OrphanLine& l : lines_) {
    auto* item = new QListWidgetItem(platform::Cp1252ToQString(l.text), LBXRef);
    item->setToolTip(platform::Cp1252ToQString(l.hint));
  }
  bitmaps_ = OrphanedBitmaps();
  LBBmp->clear();
  for (const OrphanBitmap& b : bitmaps_) LBBmp->addItem(platform::Cp1252ToQString(b.path));
  // An empty list shows in the button face.
  for (QListWidget* w : {LBXRef, LBBmp}) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, w->count() == 0 ? p.color(QPalette::Button) : p.color(QPalette::Window).lighter(200));
    w->setPalette(p);
  }
  UpdateButtons();
}

void TFOrphanManager::UpdateButtons() {
  const bool any = !LBXRef->selectedItems().isEmpty();
  for (QPushButton* b : {BtnXrefRepath, BtnXRefDelete, BtnXRefRedefine}) b->setEnabled(any);
  const bool bmp = !LBBmp->selectedItems().isEmpty();
  for (QPushButton* b : {BtnBmpRepath, BtnBmpDelete, BtnBmpRedefine}) b->setEnabled(bmp);
}

QString TFOrphanManager::LBXRefMouseMove(int row) {
  if (LBXRef->selectedItems().size() != 1 || row < 0 || row >= static_cast<int>(lines_.size())) return {};
  return platform::Cp1252ToQString(lines_[static_cast<size_t>(row)].hint);
}

QString TFOrphanManager::LBBmpMouseMove(int row) {
  if (LBBmp->selectedItems().size() != 1 || row < 0 || row >= static_cast<int>(bitmaps_.size())) return {};
  return platform::Cp1252ToQString(bitmaps_[static_cast<size_t>(row)].hint);
}

std::vector<OrphanBitmap> TFOrphanManager::selectedBitmaps() const {
  std::vector<OrphanBitmap> out;
  for (int i = 0; i < LBBmp->count() && i < static_cast<int>(bitmaps_.size()); ++i)
    if (LBBmp->item(i)->isSelected()) out.push_back(bitmaps_[static_cast<size_t>(i)]);
  return out;
}

void TFOrphanManager::RenameBitmaps(const std::function<std::string(const std::string& old)>& name) {
  for (const OrphanBitmap& b : selectedBitmaps()) {
    const std::string now = name(b.path);
    if (now.empty()) continue;
    for (const lgl_addr at : b.entities) {
      EntRecord e;
      AtrRecord a;
      if (!ent_get(e, at, false) || !FillableKind(e.kind) || !FindFillAttribute(e, a)) continue;
      const lgl_addr layer = e.layer;
      if (!lyr_writable(layer, ActiveAddrSpace())) continue;
      SetAtrString(a, now);
      atr_update(a);
      if (lyr_ontestcur(layer)) ent_draw_dl(e, 1, true);
    }
  }
  Display().CopyBackBuffer();
  FillLists();
}

void TFOrphanManager::BtnBmpRepathClick() {
  std::string folder;
  if (selectedBitmaps().empty() || !PickFolder(4160, 4553, GetPathFolder(PATH_SHADER, false), folder)) return;
  RenameBitmaps([&](const std::string& old) {
    const std::string moved = folder + FileNameOf(old);
    return platform::FileExists(moved) ? moved : std::string();
  });
}

void TFOrphanManager::BtnBmpRedefineClick() {
  std::string file;
  if (selectedBitmaps().empty() || !img_open_dialog(3455, PATH_SHADER, file)) return;
  RenameBitmaps([&](const std::string&) { return file; });
}

void TFOrphanManager::BtnBmpDeleteClick() {
  for (const OrphanBitmap& b : selectedBitmaps())
    for (const lgl_addr at : b.entities) {
      EntRecord e;
      AtrRecord a;
      if (!ent_get(e, at, false) || !FillableKind(e.kind) || !FindFillAttribute(e, a)) continue;
      const lgl_addr layer = e.layer;
      if (!lyr_writable(layer, ActiveAddrSpace())) continue;
      atr_delent(a, e);
      ent_update(e);
    }
  Display().CopyBackBuffer();
  FillLists();
}

std::vector<OrphanLine> TFOrphanManager::selected() const {
  std::vector<OrphanLine> out;
  for (int i = 0; i < LBXRef->count() && i < static_cast<int>(lines_.size()); ++i)
    if (LBXRef->item(i)->isSelected()) out.push_back(lines_[static_cast<size_t>(i)]);
  return out;
}

void TFOrphanManager::XrefRepath() {
  const std::vector<OrphanLine> chosen = selected();
  std::string folder;
  if (chosen.empty() || !PickFolder(4160, 4172, GetPathFolder(PATH_DRAWING, false), folder)) return;
  for (const OrphanLine& l : chosen) {
    EntRecord e;
    if (!ent_get(e, l.instance, false)) continue;
    xref_repath(e, folder, false, false);
    EntRecord fresh;
    const lgl_addr layer = e.layer;
    if (ent_get(fresh, l.instance, false) && lyr_ontestcur(layer)) ent_draw_dl(fresh, 1, true);
  }
  Display().CopyBackBuffer();
  FillLists();
}

void TFOrphanManager::XrefDelete() {
  for (const OrphanLine& l : selected()) {
    EntRecord e;
    if (ent_get(e, l.instance, false)) ent_del(e);
  }
  Display().CopyBackBuffer();
  FillLists();
}

void TFOrphanManager::XrefRedefine() {
  const std::vector<OrphanLine> chosen = selected();
  std::string file;
  if (chosen.empty() || !PickReferenceFile(0, file)) return;
  int32_t question = static_cast<int32_t>(chosen.size());
  for (size_t i = 0; i < chosen.size(); ++i) {
    EntRecord e;
    if (!ent_get(e, chosen[i].instance, false)) continue;
    xref_redefine(e, file, chosen[i].text, false, question, i + 1 == chosen.size(), false);
  }
  Display().CopyBackBuffer();
  FillLists();
}

void TFOrphanManager::keyPressEvent(QKeyEvent* event) {
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  QListWidget* list = PageOrphans->currentIndex() == 0 ? LBXRef : LBBmp;
  if (ctrl && event->key() == Qt::Key_A) {
    list->selectAll();
    UpdateButtons();
    return;
  }
  if (ctrl && event->key() == Qt::Key_C) {
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->isSelected()) lines << list->item(i)->text();
    if (!lines.isEmpty()) QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
    accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void OrphanManagerShow(bool bitmapPage) {
  TFOrphanManager window;
  window.PageOrphans->setCurrentIndex(bitmapPage ? 1 : 0);
  window.FillLists();
  window.exec();
  if (TKVUndoBuf* undo = GetCurrentUndoBuf()) undo->AddStop();
}

}  // namespace krvn
