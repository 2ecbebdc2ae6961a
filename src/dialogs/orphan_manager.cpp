#include "dialogs/orphan_manager.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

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
#include "files/xref_instances.h"
#include "files/xref_place_state.h"
#include "platform/paths.h"
#include "platform/qt_text.h"

namespace krvn {

namespace {

QString Msg(int32_t n) { return platform::Cp1252ToQString(msg_get(n)); }
QString Label(int32_t n) { return platform::Cp1252ToQString(TrimBlanks(lbl_caption(n))); }

FolderPicker& Picker() {
  static FolderPicker picker;
  return picker;
}

}  // namespace

bool PickFolder(int32_t title, int32_t prompt, const std::string& start, std::string& folder) {
  if (Picker()) return Picker()(title, prompt, start, folder);
  const QString chosen = QFileDialog::getExistingDirectory(nullptr, Msg(title) + QStringLiteral(" - ") + Msg(prompt),
                                                           QString::fromStdString(platform::ToNativePath(start)));
  if (chosen.isEmpty()) return false;
  folder = platform::FromNativePath(chosen.toStdString());
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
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

TFOrphanManager::TFOrphanManager(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FOrphanManager"));
  setWindowTitle(Msg(kMsgOrphanCaption));
  auto* root = new QVBoxLayout(this);
  PageOrphans = new QTabWidget(this);
  auto* xrefPage = new QWidget(PageOrphans);
  auto* xl = new QVBoxLayout(xrefPage);
  LBXRef = new QListWidget(xrefPage);
  LBXRef->setSelectionMode(QAbstractItemView::ExtendedSelection);
  xl->addWidget(LBXRef);
  auto* xb = new QHBoxLayout;
  BtnXrefRepath = new QPushButton(Msg(3062), xrefPage);
  BtnXRefDelete = new QPushButton(Label(933), xrefPage);
  BtnXRefRedefine = new QPushButton(Msg(3704), xrefPage);
  for (QPushButton* b : {BtnXrefRepath, BtnXRefDelete, BtnXRefRedefine}) xb->addWidget(b);
  xl->addLayout(xb);
  PageOrphans->addTab(xrefPage, Msg(4554));
  auto* bmpPage = new QWidget(PageOrphans);
  auto* bl = new QVBoxLayout(bmpPage);
  LBBmp = new QListWidget(bmpPage);
  BmpNote = new QLabel(Msg(kMsgOrphanImagesWait), bmpPage);
  BmpNote->setWordWrap(true);
  bl->addWidget(LBBmp);
  bl->addWidget(BmpNote);
  PageOrphans->addTab(bmpPage, Msg(4555));
  root->addWidget(PageOrphans);
  DoneButton = new QPushButton(Label(274), this);
  root->addWidget(DoneButton);

  connect(LBXRef, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  connect(BtnXrefRepath, &QPushButton::clicked, this, [this] { XrefRepath(); });
  connect(BtnXRefDelete, &QPushButton::clicked, this, [this] { XrefDelete(); });
  connect(BtnXRefRedefine, &QPushButton::clicked, this, [this] { XrefRedefine(); });
  connect(DoneButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TFOrphanManager::FillLists() {
  lines_ = OrphanedXrefs();
  LBXRef->clear();
  for (const OrphanLine& l : lines_) {
    auto* item = new QListWidgetItem(platform::Cp1252ToQString(l.text), LBXRef);
    item->setToolTip(platform::Cp1252ToQString(l.hint));
  }
  LBBmp->clear();
  UpdateButtons();
}

void TFOrphanManager::UpdateButtons() {
  const bool any = !LBXRef->selectedItems().isEmpty();
  for (QPushButton* b : {BtnXrefRepath, BtnXRefDelete, BtnXRefRedefine}) b->setEnabled(any);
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
