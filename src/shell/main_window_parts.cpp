// The main window put together from the shell's parts: the symbol browser,
// the function-key column and its input field, the menus, the recent lists,
// the toolbox menu, the toolbars and the multi views are made with the frame
// and go with it, and the frame's events that concern them (closing,
// dropped files, the pointer over the frame, the menu mode) are handed to
// them here. The frame's own panels, tool windows and menu lookups stay in
// main_window.cpp, which the parts themselves build on.
#include "shell/main_window.h"
#include "shell/symbol_browser_frame.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtCore/QMimeData>
#include <QtGui/QCloseEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QToolBar>

#include "core/global_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "platform/qt_text.h"
#include "platform/paths.h"
#include "platform/virtual_keys.h"
#include "shell/drawform.h"
#include "shell/drawing_mouse.h"
#include "commands/key_input.h"
#include "shell/file_handoff.h"
#include "shell/context_menus.h"
#include "controls/form_dpi.h"
#include "shell/function_key_column.h"
#include "shell/multi_view.h"
#include "shell/main_input_field.h"
#include "shell/menu_items.h"
#include "shell/recent_files.h"
#include "shell/toolbars.h"
#include "shell/toolbox_menu.h"
#include "core/version_info.h"
#include "shell/label_file_editor.h"
#include "text/paragraph/spell_check.h"

namespace krvn {

namespace {

TfTalvex* g_main = nullptr;
uint8_t g_closeAll = 4;

void ResetMainWindow() { g_closeAll = 4; }
KRVN_GLOBAL_RESET(&ResetMainWindow);

}  // namespace

uint8_t CloseAllState() { return g_closeAll; }
void SetCloseAllState(uint8_t state) { g_closeAll = state; }
TfTalvex* MainWindow() { return g_main; }

TfTalvex::TfTalvex(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("fTalvex"));
  g_main = this;
  FormCreate();
}

TfTalvex::~TfTalvex() {
  FormDestroy();
  if (g_main == this) g_main = nullptr;
}

void TfTalvex::BuildFunctionKeys() {
  // The states label their keys on this window and type into its field
  // from now on; the keys start unlabelled.
  SetInputField(inputField_.get());
  SetLabelSink(keys_);
  Lblsinit();
  gui_colors_default();
  gui_colors_load();
  keys_->fkey_column_build();
}

void TfTalvex::FormCreate() {
  setFont(QFont(QStringLiteral("Segoe UI"), 9));
  dpi_ = std::make_unique<FormDpi>();
  RestoreDialogPlacement(this, *dpi_, "", 4, false);
  mdi_ = new QMdiArea(this);
  mdi_->setObjectName(QStringLiteral("MdiArea"));
  setCentralWidget(mdi_);
  setMouseTracking(true);
  menuBar()->setObjectName(QStringLiteral("KorvaneMenu"));
  placeholder_ = new QAction(this);
  placeholder_->setVisible(false);
  placeholder_->setEnabled(false);
  crcMenu_ = new QMenu(this);
  crcMenu_->setObjectName(QStringLiteral("crcMenu"));
  pltmenu_ = new QMenu(this);
  pltmenu_->setObjectName(QStringLiteral("pltmenu"));
  BuildToolWindows();
  keys_ = new TBKorvaneMenu(this);
  addDockWidget(Qt::LeftDockWidgetArea, keys_);
  inputField_ = std::make_unique<MainInputField>(*this, panelMessage_, editInputField_);
  CreateSymbolBrowser(this);
  BuildFunctionKeys();
  menus_ = std::make_unique<TMenuItemClass>(this);
  // The two popups are built afresh each time they show.
  // Nothing may leave a Qt slot by an exception.
  connect(crcMenu_, &QMenu::aboutToShow, this, [this] {
    try {
      menus_->CrcMenuPopup();
    } catch (const std::exception& e) {
      wrterr(e.what(), true);
    }
  });
  connect(pltmenu_, &QMenu::aboutToShow, this, [this] {
    try {
      menus_->PltMenuPopup();
    } catch (const std::exception& e) {
      wrterr(e.what(), true);
    }
  });
  RegisterContextMenuExports();
  BuildRecentSubmenus(*menus_, *this);
  RebuildToolboxMenu();
  toolbars_ = std::make_unique<TMainToolbars>(*this);
  CreateMultiViews(*this);
  menus_->SetToolbarCaptions();
  toolbars_->CaptionsRefresh();
  SetMenuMode(kMenuModeStartup);
  // The title names the product once: a display name for the application
  // would be appended again to the title Qt composes with a maximised
  // drawing's name.
  setWindowTitle(platform::Cp1252ToQString(ProductTitle()));
  SetMsgDebugNumbers(Read_Debug_Bool("ShowMessageNumbers", false));
  SetInputFieldHost(this);
  platform::SetMessageSink(this);
  stayAwakeTimer_ = new QTimer(this);
  stayAwakeTimer_->setObjectName(QStringLiteral("StayAwakeTimer"));
  // Keeping the system awake has no portable form; the timer stays off.
  stayAwakeTimer_->setInterval(30000);
  setAcceptDrops(true);
  qApp->installEventFilter(this);
}

void TfTalvex::closeEvent(QCloseEvent* event) {
  // An import or export holds the command progress state at 10 until done.
  // Labels updated in the label-file editor but not saved are asked about
  // once the drawings are closed.
  const bool may = CommandProgressState() != 10 && CloseAllDrawings() && GetLabelFileEditor().CloseQuery();
  if (may) event->accept();
  else event->ignore();
  SaveFormPlacement(this, *dpi_);
}

void TfTalvex::FormDestroy() {
  qApp->removeEventFilter(this);
  if (&platform::CurrentMessageSink() == static_cast<platform::MessageSink*>(this)) platform::SetMessageSink(nullptr);
  SetInputFieldHost(nullptr);
  if (&CurrentLabelSink() == static_cast<LabelSink*>(keys_)) SetLabelSink(nullptr);
  if (&TheInputField() == inputField_.get()) SetInputField(nullptr);
  DestroyMultiViews();
  RemoveAppMessageHook();
  // The speller lives as long as the main window.
  TKRVNSpeller::Free();
  if (MainWindow() == this) {
    SaveRecentLists();
    FreeRecentSubmenus();
  }
  // Child windows still open (shade windows) go before the toolbars and
  // menus that their activation updates.
  if (mdi_) {
    mdi_->disconnect();
    for (QMdiSubWindow* w : mdi_->subWindowList()) delete w;
  }
  toolbars_.reset();
  menus_.reset();
}

void TfTalvex::SetMenuMode(int mode) {
  if (mode == menuMode_) return;
  QMenuBar* bar = KorvaneMenu();
  for (QAction* top : bar->actions()) top->setVisible(true);
  for (QAction* top : bar->actions()) top->setVisible((MenuTag(top) & mode) != 0);
  menuMode_ = mode;
  PlaceRecentSubmenus();
  if (TFrameSymBrowse* browser = SymBrowser()) browser->SetControlsEnabled((mode & kMenuModeDrawing) != 0);
  bar->setProperty("tag", mode);
  if (menus_) menus_->EnableShortcuts(true);
}

void TfTalvex::EnableUI(bool on) {
  for (QAction* top : KorvaneMenu()->actions()) {
    if (QMenu* m = top->menu()) m->setEnabled(on);
    top->setEnabled(on);
  }
  EnableToolbars(on);
  KorvaneMenu()->update();
  // No drawing saves by itself while the interface is disabled; the input
  // field keeps the timers suspended on its own while it shows.
  SuspendAutoSaveTimers(!on || (editInputField_ && editInputField_->isVisible()));
}

void TfTalvex::EnableToolbars(bool on) {
  if (keys_) keys_->Client()->setEnabled(on);
  for (QToolBar* bar : findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) bar->setEnabled(on);
}

bool TfTalvex::CloseAllDrawings() {
  const auto children = [this] { return mdi_->subWindowList(); };
  if (!children().isEmpty()) {
    int before = children().size();
    while (before > 0) {
      if (g_closeAll == 4) g_closeAll = before > 1 ? 1 : 0;
      if (before == 1 && g_closeAll != 2 && g_closeAll != 3) g_closeAll = 0;
      // The drawing window whose context is in the globals closes first: only
      // the active one may close.
      QMdiSubWindow* active = ActiveDrawingWindow();
      if (!active) active = mdi_->activeSubWindow() ? mdi_->activeSubWindow() : children().front();
      active->close();
      QCoreApplication::processEvents();
      const int after = children().size();
      if (after >= before) break;  // a window refused to close
      before = after;
    }
  }
  g_closeAll = 4;
  return children().isEmpty();
}

void TfTalvex::ReceiveArgument(const std::string& text) {
  CopyDataReceived(kHandOverFile, text, static_cast<int32_t>(text.size()));
}

const std::vector<std::string>& TfTalvex::PendingDrawings() const { return PendingDrawingList(); }

void TfTalvex::dropEvent(QDropEvent* event) {
  const int32_t mods = platform::ModifiersOfQt(static_cast<int>(event->modifiers()));
  std::vector<std::string> files;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) files.push_back(platform::FromNativePath(url.toLocalFile().toStdString()));
  event->acceptProposedAction();
  activateWindow();
  raise();
  FilesDropped(files, mods);
}

void TfTalvex::mouseMoveEvent(QMouseEvent* event) {
  if (TDrawform* w = ActiveDrawingWindow()) w->Mouse().SnapCursorRefresh();
  QMainWindow::mouseMoveEvent(event);
}

bool TfTalvex::cursorOverFunctionKeys() { return keys_ && keys_->underMouse(); }

// A Ctrl or Alt key the input field has no use for (it edits with Ctrl+A,
// C, V, X and Z only) still reaches the menus while the field shows: Ctrl+S
// saves whatever the field holds. Text entry keeps every key.
bool TfTalvex::MenuKeyPastInputField(const QKeyEvent& k) const {
  if (TextEntryFlag() || !inputFieldVisible()) return false;
  if (!(k.modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
  if (k.modifiers() & Qt::AltModifier) return true;
  switch (k.key()) {
    case Qt::Key_A:
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_X:
    case Qt::Key_Z: return false;
    default: return true;
  }
}

bool TfTalvex::eventFilter(QObject* watched, QEvent* event) {
  // Menu shortcuts are not processed while the input field or text entry
  // has the keyboard; the field takes its own editing keys.
  if (event->type() == QEvent::ShortcutOverride && !IsShortCut() && !MenuKeyPastInputField(*static_cast<QKeyEvent*>(event))) {
    event->accept();  // the key goes to the focused control, not to a menu item
    return true;
  }
  if (event->type() == QEvent::KeyPress && watched == editInputField_) {
    auto* k = static_cast<QKeyEvent*>(event);
    // While a state waits on the field, Enter and Escape hand it the text.
    if (inputField_->KeyPressed(k->key(), static_cast<int>(k->modifiers()))) return true;
    if (FormShortCut(k->key(), static_cast<int>(k->modifiers()))) return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace krvn
