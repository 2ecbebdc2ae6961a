#include "dialogs/symbol_compare_dialog.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "commands/command_state.h"
#include "commands/dialog_commands.h"
#include "commands/input_delivery.h"
#include "commands/symbol_browser_model.h"
#include "commands/symbol_preview.h"
#include "commands/symbol_reload_state.h"
#include "commands/symbol_replace_state.h"
#include "core/folders.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/blocks.h"
#include "database/iteration_modes.h"
#include "database/upcalls.h"
#include "dialogs/symbol_questions.h"
#include "display/drawing_surface.h"
#include "layers_symbols/symbol_file_load.h"
#include "layers_symbols/symbol_files.h"
#include "layers_symbols/symbol_templates.h"
#include "platform/paths.h"
#include "platform/qt_text.h"

namespace krvn {

namespace {

SymbolFileRequest g_fileRequest;

constexpr int32_t kSymbolCompareDialogMsgCaption = 4486;
constexpr int32_t kMsgIsometric = 4493;
constexpr int32_t kMsgSaveSymbol = 4489;
constexpr int32_t kSymbolCompareDialogMsgReload = 4490;
constexpr int32_t kMsgReloadAll = 4491;
constexpr int32_t kMsgReplaceAll = 4492;
constexpr int32_t kMsgReplaceAsk1 = 4483;
constexpr int32_t kMsgReplaceAsk2 = 4484;
constexpr int32_t kMsgReplaceAsk3 = 4485;
constexpr int32_t kSymbolCompareDialogMsgSaveTitle = 4478;
constexpr int32_t kMsgSaveFailed = 4480;
constexpr int32_t kMsgReplaceTitle = 1203;
// The symbol fields menu the saved symbol goes on to.
constexpr int32_t kDialogCmdSymFields = 161;
constexpr int kPanelSide = 200;

QString TextSymbolCompareDialog(int32_t n, const char* fallback) {
  std::string t = msg_get(n);
  const size_t bar = t.find('|');
  if (bar != std::string::npos) t.resize(bar);
  return t.empty() ? QString::fromLatin1(fallback) : platform::Cp1252ToQString(t);
}

std::string FolderPart(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FilePart(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string WithoutExt(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of("\\/");
  return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path : path.substr(0, dot);
}

std::string RequestFile(bool save, const std::string& start, QWidget* parent, const QString& title) {
  if (g_fileRequest) return g_fileRequest(save, start);
  const QString at = platform::Cp1252ToQString(platform::ToNativePath(start));
  const QString filter = QStringLiteral("*") + platform::Cp1252ToQString(msg_get(kMsgSymFileWriteExt));
  const QString chosen = save ? QFileDialog::getSaveFileName(parent, title, at, filter)
                              : QFileDialog::getOpenFileName(parent, title, at, filter);
  return chosen.isEmpty() ? std::string() : platform::FromNativePath(platform::QStringToCp1252(chosen));
}

uint32_t Background() {
  const DrawingSurface* s = ActiveSurface();
  return s ? s->Background() : 0xffffffu;
}

}  // namespace

void SetSymbolFileRequest(SymbolFileRequest handler) { g_fileRequest = std::move(handler); }

QImage DrawSymbolInPanel(const SymRec& def, int32_t width, int32_t height, bool isometric) {
  // One cell the size of the panel, drawn on a surface of its own; the
  // template window's grid and labels are put back afterwards.
  const TemplateWindowStateRecord savedState = TemplateWindowState;
  const std::vector<std::string> savedTexts = TemplateCellTexts;
  TemplateWindowState.columns = 1;
  TemplateWindowState.rows = 1;
  QImage out;
  {
    PreviewTarget target(std::max(width, 1), std::max(height, 1), Background());
    DrawSymbolPreview(def, 0, 1, false, isometric, std::string(), true);
    out = target.Image().copy();
  }
  TemplateCellTexts = savedTexts;
  TemplateWindowState = savedState;
  return out;
}

std::string SaveSymbolAs(const SymRec& sym, QWidget* parent) {
  const std::string name = SymName(sym);
  std::string folder = FolderPart(name);
  if (folder.empty() || !platform::FolderExists(folder)) folder = GetPathFolder(PATH_SYMBOL, true);
  const std::string start = folder + FilePart(name) + msg_get(kMsgSymFileWriteExt);
  const std::string chosen = RequestFile(true, start, parent, TextSymbolCompareDialog(kSymbolCompareDialogMsgSaveTitle, "Save symbol"));
  if (!chosen.empty() && SaveSymbolFile(sym, chosen, false) != 0) wrterri(kMsgSaveFailed, true);
  // The fields follow in every case, for the symbol named like the file.
  SymbolBrowserModel* browser = SymbolBrowserModel::Current();
  if (browser && IsDrawingWindowActive()) {
    browser->SetCurSymbolName(chosen.empty() ? FilePart(name) : WithoutExt(chosen));
    keyqueue_clear();
    const bool was = browser->SetPreviewContext(true);
    menu_cmd_run(kDialogCmdSymFields);
    browser->SetPreviewContext(was);
  }
  return chosen;
}

TFSymbDiff::TFSymbDiff(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TFSymbDiff"));
  setWindowTitle(TextSymbolCompareDialog(kSymbolCompareDialogMsgCaption, "Compare symbols"));
  auto* top = new QHBoxLayout(this);
  LBSymbols = new QListWidget(this);
  LBSymbols->setObjectName(QStringLiteral("LBSymbols"));
  top->addWidget(LBSymbols);
  auto* right = new QVBoxLayout;
  auto* panels = new QHBoxLayout;
  KVPanelInternal = new QLabel(this);
  KVPanelInternal->setObjectName(QStringLiteral("KVPanelInternal"));
  KVPanelExternal = new QLabel(this);
  KVPanelExternal->setObjectName(QStringLiteral("KVPanelExternal"));
  for (QLabel* p : {KVPanelInternal, KVPanelExternal}) {
    p->setFixedSize(kPanelSide, kPanelSide);
    panels->addWidget(p);
  }
  right->addLayout(panels);
  ChkIsometric = new QCheckBox(TextSymbolCompareDialog(kMsgIsometric, "Isometric"), this);
  ChkIsometric->setObjectName(QStringLiteral("ChkIsometric"));
  right->addWidget(ChkIsometric);
  auto* buttons = new QGridLayout;
  BtnReload = new QPushButton(TextSymbolCompareDialog(kSymbolCompareDialogMsgReload, "Reload"), this);
  BtnReloadAll = new QPushButton(TextSymbolCompareDialog(kMsgReloadAll, "Reload all"), this);
  BtnSaveSymbol = new QPushButton(TextSymbolCompareDialog(kMsgSaveSymbol, "Save symbol..."), this);
  BtnReplaceAll = new QPushButton(TextSymbolCompareDialog(kMsgReplaceAll, "Replace all..."), this);
  BtnOk = new QPushButton(QStringLiteral("OK"), this);
  BtnReload->setObjectName(QStringLiteral("BtnReload"));
  BtnReloadAll->setObjectName(QStringLiteral("BtnReloadAll"));
  BtnSaveSymbol->setObjectName(QStringLiteral("BtnSaveSymbol"));
  BtnReplaceAll->setObjectName(QStringLiteral("BtnReplaceAll"));
  BtnOk->setObjectName(QStringLiteral("BtnOk"));
  buttons->addWidget(BtnReload, 0, 0);
  buttons->addWidget(BtnReloadAll, 0, 1);
  buttons->addWidget(BtnSaveSymbol, 1, 0);
  buttons->addWidget(BtnReplaceAll, 1, 1);
  buttons->addWidget(BtnOk, 2, 1);
  right->addLayout(buttons);
  top->addLayout(right);

  connect(LBSymbols, &QListWidget::currentRowChanged, this, [this](int) { LBSymbolsClick(); });
  connect(ChkIsometric, &QCheckBox::toggled, this, [this](bool) { ChkIsometricClick(); });
  connect(BtnReload, &QPushButton::clicked, this, [this] { BtnReloadClick(); });
  connect(BtnReloadAll, &QPushButton::clicked, this, [this] { BtnReloadAllClick(); });
  connect(BtnSaveSymbol, &QPushButton::clicked, this, [this] { BtnSaveSymbolClick(); });
  connect(BtnReplaceAll, &QPushButton::clicked, this, [this] { BtnReplaceAllClick(); });
  connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);

  // The window reads the isometric switch but never writes it.
  ChkIsometric->blockSignals(true);
  ChkIsometric->setChecked(Read_Ini_Bool("TemplateWindow", "IsometricOn", false));
  ChkIsometric->blockSignals(false);
  FillList(std::string());
}

void TFSymbDiff::FillList(const std::string& name) {
  LBSymbols->blockSignals(true);
  LBSymbols->clear();
  unreferenced_.clear();
  TKVAddrSpace* space = ActiveAddrSpace();
  if (space) {
    // The symbols some entity uses, nested ones included.
    ModeRecord mode;
    mode_init(mode);
    mode_lyr(mode, 2);
    sym_clearRef();
    sym_ref(mode);
    ChainWalkGuard guard;
    SymRec r;
    lgl_addr a;
    sym_first(a);
    for (; !isnil(a) && guard.Visit(a) && sym_get(r, a); sym_next(a, r)) {
      LBSymbols->addItem(platform::Cp1252ToQString(SymName(r)));
      if (!r.referenced) unreferenced_.push_back(SymName(r));
    }
  }
  for (int i = 0; i < LBSymbols->count(); ++i) LBSymbolsDrawItem(i);
  int row = LBSymbols->count() > 0 ? 0 : -1;
  if (!name.empty()) {
    const auto found = LBSymbols->findItems(platform::Cp1252ToQString(name), Qt::MatchExactly);
    if (!found.isEmpty()) row = LBSymbols->row(found.first());
  }
  LBSymbols->setCurrentRow(row);
  LBSymbols->blockSignals(false);
  RepaintPanels();
}

bool TFSymbDiff::Unreferenced(const std::string& name) const {
  for (const std::string& u : unreferenced_)
    if (u == name) return true;
  return false;
}

void TFSymbDiff::LBSymbolsDrawItem(int row) {
  QListWidgetItem* item = LBSymbols->item(row);
  if (!item) return;
  const bool grey = Unreferenced(platform::QStringToCp1252(item->text()));
  item->setForeground(grey ? palette().brush(QPalette::Disabled, QPalette::Text) : palette().brush(QPalette::Text));
}

bool TFSymbDiff::SelectedSymbol(SymRec& r) const {
  const QListWidgetItem* item = LBSymbols->currentItem();
  if (!item || !ActiveAddrSpace()) return false;
  const std::string name = platform::QStringToCp1252(item->text());
  ChainWalkGuard guard;
  lgl_addr a;
  sym_first(a);
  for (; !isnil(a) && guard.Visit(a) && sym_get(r, a); sym_next(a, r))
    if (SameTextIgnoringCase(SymName(r), name)) return true;
  return false;
}

void TFSymbDiff::RepaintPanels() {
  internal_ = QImage();
  external_ = QImage();
  const bool iso = ChkIsometric->isChecked();
  SymRec r;
  if (SelectedSymbol(r)) internal_ = DrawSymbolInPanel(r, kPanelSide, kPanelSide, iso);
  if (const QListWidgetItem* item = LBSymbols->currentItem()) {
    // The symbol file of that name, in a space of its own; a name without
    // a loadable file leaves the panel empty.
    SymRec f;
    bool closeAfterUse = false;
    if (LoadSymbolFile(platform::QStringToCp1252(item->text()), f, closeAfterUse, 0)) {
      external_ = DrawSymbolInPanel(f, kPanelSide, kPanelSide, iso);
      if (closeAfterUse) SymFileSpaceClose(false);
    }
  }
  auto show = [](QLabel* panel, const QImage& img) {
    if (img.isNull()) {
      QImage blank(kPanelSide, kPanelSide, QImage::Format_RGB32);
      const uint32_t bg = Background();
      blank.fill(QColor(static_cast<int>(bg & 0xff), static_cast<int>((bg >> 8) & 0xff), static_cast<int>((bg >> 16) & 0xff)));
      panel->setPixmap(QPixmap::fromImage(blank));
    } else {
      panel->setPixmap(QPixmap::fromImage(img));
    }
  };
  show(KVPanelInternal, internal_);
  show(KVPanelExternal, external_);
}

void TFSymbDiff::LBSymbolsClick() { RepaintPanels(); }
void TFSymbDiff::ChkIsometricClick() { RepaintPanels(); }

void TFSymbDiff::BtnReloadClick() {
  SymRec r;
  if (!SelectedSymbol(r)) return;
  const std::string name = SymName(r);
  bool yes = false;
  if (!Shell().SymbolBrowserConfirmReload(name, yes))
    yes = AskSymbolQuestion(this, msg_get(4481), msg_get(4482) + name + msg_get(4485), true);
  if (!yes) return;
  ReloadSymbolAndNested(name);
  RepaintPanels();
}

void TFSymbDiff::BtnReloadAllClick() {
  if (!Shell().SymbolBrowserReloadAll() && AskSymbolQuestion(this, msg_get(4481), msg_get(4488), true))
    ReloadAllSymbols(true);
  RepaintPanels();
}

void TFSymbDiff::BtnSaveSymbolClick() {
  SymRec r;
  if (SelectedSymbol(r)) SaveSymbolAs(r, this);
}

int32_t TFSymbDiff::BtnReplaceAllClick() {
  SymRec old;
  if (!SelectedSymbol(old)) return -1;
  const std::string oldName = SymName(old);
  const std::string start = oldName + msg_get(kMsgSymFileWriteExt);
  const std::string chosen = RequestFile(false, start, this, TextSymbolCompareDialog(kMsgReplaceTitle, "Replace by"));
  int32_t replaced = -1;
  if (!chosen.empty()) {
    const std::string newName = WithoutExt(chosen);
    SymRec repl;
    // A symbol the drawing has already is not read from its file again.
    bool have = FindSymbolByName(ActiveAddrSpace(), newName, repl);
    if (!have) have = InsertSymbolFile(repl, chosen, newName, false) == 0;
    if (have) {
      const std::string ask = msg_get(kMsgReplaceAsk1) + oldName + msg_get(kMsgReplaceAsk2) + SymName(repl) +
                              msg_get(kMsgReplaceAsk3);
      if (AskSymbolQuestion(this, msg_get(kSymbolCompareDialogMsgCaption), ask, true)) {
        ModeRecord mode;
        mode_init(mode);
        mode_lyr(mode, 2);
        replaced = ReplaceInstances(mode, old, repl, false);
      }
    }
  }
  FillList(oldName);
  return replaced;
}

}  // namespace krvn
