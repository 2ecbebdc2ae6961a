#include "shell/main_window.h"
#include "shell/symbol_browser_frame.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtCore/QMimeData>
#include <QtGui/QCloseEvent>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolBar>

#include "core/global_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "database/db_errors.h"
#include "platform/dialogs.h"
#include "platform/qt_text.h"
#include "database/undo_buffer.h"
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
#include "shell/shell_open.h"
#include "shell/toolbars.h"
#include "shell/toolbox_menu.h"
#include "core/version_info.h"
#include "shell/label_file_editor.h"
#include "text/paragraph/spell_check.h"

namespace krvn {

using platform::Cp1252ToQString;
using platform::Panel;

namespace {

TfTalvex* g_main = nullptr;
uint8_t g_closeAll = 4;

void ResetMainWindow() { g_closeAll = 4; }
KRVN_GLOBAL_RESET(&ResetMainWindow);

constexpr int32_t kMsgQueryEndSession = 3958;
// SetDrawingChanged flags of an activation: the views are redrawn, no undo
// record is made.
constexpr int32_t kDrawingChangedNoUndo = 512;
// The exit key (Shift+F10), which a right click on the frame gives.
constexpr int32_t kKeyFrameExit = 349;

QPixmap IconPixmap(QStyle* style, bool prompt) {
  return style->standardIcon(prompt ? QStyle::SP_MessageBoxQuestion : QStyle::SP_MessageBoxInformation)
      .pixmap(16, 16);
}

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

QMenuBar* TfTalvex::KorvaneMenu() const { return menuBar(); }

QDockWidget* TfTalvex::AddToolWindow(const char* name, Qt::DockWidgetArea area) {
  auto* dock = new QDockWidget(this);
  dock->setObjectName(QString::fromLatin1(name));
  dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable |
                    QDockWidget::DockWidgetClosable);
  addDockWidget(area, dock);
  return dock;
}

// One line of a panel: its picture and its text.
static QWidget* PanelLine(QDockWidget* dock, QLabel*& img, QLabel*& panel, const char* imgName, const char* panelName) {
  auto* w = new QWidget(dock);
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(2, 1, 2, 1);
  img = new QLabel(w);
  img->setObjectName(QString::fromLatin1(imgName));
  panel = new QLabel(w);
  panel->setObjectName(QString::fromLatin1(panelName));
  panel->setTextFormat(Qt::PlainText);
  panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  row->addWidget(img);
  row->addWidget(panel, 1);
  dock->setWidget(w);
  return w;
}

void TfTalvex::BuildToolWindows() {
  QDockWidget* message = AddToolWindow("TBMessage", Qt::BottomDockWidgetArea);
  QWidget* line = PanelLine(message, imgMessage_, panelMessage_, "ImgMessage", "PanelMessage");
  editInputField_ = new QLineEdit(line);
  editInputField_->setObjectName(QStringLiteral("EditInputField"));
  editInputField_->hide();
  static_cast<QHBoxLayout*>(line->layout())->addWidget(editInputField_, 1);
  imgMessage_->setPixmap(IconPixmap(style(), false));

  QDockWidget* error = AddToolWindow("TBError", Qt::BottomDockWidgetArea);
  PanelLine(error, imgError_, panelError_, "ImgError", "PanelError");
  imgError_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));

  QDockWidget* macro = AddToolWindow("TBMacroComment", Qt::BottomDockWidgetArea);
  PanelLine(macro, imgMacro_, panelMacroComment_, "ImgMacro", "PanelMacroComment");
  macro->hide();

  // The coordinate readouts get their contents from the command loop's
  // toolbars.
  QDockWidget* coordinates = AddToolWindow("TBCoordinate", Qt::BottomDockWidgetArea);
  coordinates->setWidget(new QWidget(coordinates));
  keys_ = new TBKorvaneMenu(this);
  addDockWidget(Qt::LeftDockWidgetArea, keys_);
  inputField_ = std::make_unique<MainInputField>(*this, panelMessage_, editInputField_);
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
  setWindowTitle(Cp1252ToQString(ProductTitle()));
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

void TfTalvex::FormShow() {
  FormDpiAfterConstruction(this, *dpi_, nullptr, true);
  dpi_->Shown = true;
}

void TfTalvex::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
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

int TfTalvex::MenuMode() const { return menuMode_; }

QAction* TfTalvex::FindMenuItem(const std::string& name, bool placeholder) const {
  const QString n = QString::fromStdString(name);
  std::vector<QAction*> stack;
  const auto tops = KorvaneMenu()->actions();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) stack.push_back(*it);
  while (!stack.empty()) {
    QAction* a = stack.back();
    stack.pop_back();
    if (!a->objectName().isEmpty() && a->objectName().compare(n, Qt::CaseInsensitive) == 0) return a;
    if (QMenu* m = a->menu()) {
      const auto kids = m->actions();
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    }
  }
  return placeholder ? placeholder_ : nullptr;
}

void TfTalvex::EnableMenuItems(bool on) {
  for (const char* name : {"mSave", "mSaveAll", "mPakNGo", "mCrunchFile"}) FindMenuItem(name, true)->setEnabled(on);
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

void TfTalvex::SetInputFieldMode(bool show) {
  editInputField_->setVisible(show);
  if (show) editInputField_->setFocus();
}

void TfTalvex::ShowPromptIcon(bool prompt) {
  if (prompt == promptIcon_) return;
  promptIcon_ = prompt;
  imgMessage_->setPixmap(IconPixmap(style(), prompt));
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

void TfTalvex::SetDrawingWindowMenus(ActiveDrawingLink& window) {
  if (TKVUndoBuf* undo = GetCurrentUndoBuf()) undo->Refresh();
  // Later: the clipboard's paste items and the projection menu follow here.
  SetAppMessageHook(true);
  window.SaveContext();
  QCoreApplication::processEvents();
  // Later: a visible symbol browser reloads from this drawing (flags 576).
  window.SetDrawingChanged(kDrawingChangedNoUndo);
}

void TfTalvex::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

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

void TfTalvex::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    event->accept();
    DispatchKey(kKeyFrameExit);
    return;
  }
  QMainWindow::mouseReleaseEvent(event);
}

void TfTalvex::mouseMoveEvent(QMouseEvent* event) {
  if (TDrawform* w = ActiveDrawingWindow()) w->Mouse().SnapCursorRefresh();
  QMainWindow::mouseMoveEvent(event);
}

// The right button of the frame is the exit key; the framework's own popup
// of the bars would take its release.
void TfTalvex::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

void TfTalvex::ActivateFromSecondInstance() {
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
}

bool TfTalvex::QueryEndSession() {
  if (platform::ShowMessageDialog(msg_get(kMsgQueryEndSession), platform::kMtConfirmation,
                                  platform::kMbYesNoCancel) != platform::kMrYes)
    return false;
  return CloseAllDrawings();
}

void TfTalvex::SetToolWindowCaption(const std::string& name, int line, const std::string& caption) {
  if (QDockWidget* dock = ToolWindow(name)) {
    dock->setProperty("tag", line);
    dock->setWindowTitle(Cp1252ToQString(caption));
  } else if (auto* bar = findChild<QToolBar*>(QString::fromStdString(name), Qt::FindDirectChildrenOnly)) {
    bar->setProperty("tag", line);
    bar->setWindowTitle(Cp1252ToQString(caption));
  }
}

QDockWidget* TfTalvex::ToolWindow(const std::string& name) const {
  return findChild<QDockWidget*>(QString::fromStdString(name), Qt::FindDirectChildrenOnly);
}

void TfTalvex::setPanelText(Panel panel, const std::string& text, int /*messageNumber*/) {
  (panel == Panel::Message ? messageText_ : errorText_) = text;
  (panel == Panel::Message ? panelMessage_ : panelError_)->setText(Cp1252ToQString(text));
}

std::string TfTalvex::panelText(Panel panel) const { return panel == Panel::Message ? messageText_ : errorText_; }

void TfTalvex::repaintPanel(Panel panel) { (panel == Panel::Message ? panelMessage_ : panelError_)->repaint(); }

bool TfTalvex::inputFieldVisible() const { return editInputField_ && !editInputField_->isHidden(); }

void TfTalvex::hideInputField() {
  SetAppMessageHook(true);
  SetInputFieldMode(false);
}

void TfTalvex::showMacroComment(const std::string& text, bool showToolbar) {
  panelMacroComment_->setText(Cp1252ToQString(text));
  if (showToolbar) ToolWindow("TBMacroComment")->show();
}

void TfTalvex::hideMacroComment() {
  if (QDockWidget* dock = ToolWindow("TBMacroComment")) dock->hide();
}

QObject* TfTalvex::inputField() { return editInputField_; }
std::string TfTalvex::inputFieldText() { return platform::QStringToCp1252(editInputField_->text()); }
void TfTalvex::takeFocus() { editInputField_->setFocus(); }
bool TfTalvex::cursorOverFunctionKeys() { return keys_ && keys_->underMouse(); }

int32_t TfTalvex::ErrorPanelChars() const {
  const int average = panelError_->fontMetrics().averageCharWidth();
  return average > 0 ? std::max(1, panelError_->width() / average) : 0;
}

bool TfTalvex::IsShortCut() const { return !inputFieldVisible() && !TextEntryFlag(); }

bool TfTalvex::FormShortCut(int key, int modifiers) {
  if (!inputFieldVisible() || !(modifiers & Qt::ControlModifier)) return false;
  switch (key) {
    case Qt::Key_A: editInputField_->selectAll(); return true;
    case Qt::Key_C: editInputField_->copy(); return true;
    case Qt::Key_V: editInputField_->paste(); return true;
    case Qt::Key_X: editInputField_->cut(); return true;
    case Qt::Key_Z: editInputField_->undo(); return true;
    default: return false;
  }
}

bool TfTalvex::eventFilter(QObject* watched, QEvent* event) {
  // Menu shortcuts are not processed while the input field or text entry
  // has the keyboard; the field takes its own editing keys.
  if (event->type() == QEvent::ShortcutOverride && !IsShortCut()) {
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
