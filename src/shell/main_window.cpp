#include "shell/main_window.h"

#include <QtGui/QAction>
#include <QtCore/QMimeData>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolBar>

#include "core/message_lines.h"
#include "core/messages.h"
#include "platform/dialogs.h"
#include "platform/qt_text.h"
#include "database/undo_buffer.h"
#include "commands/key_input.h"
#include "controls/form_dpi.h"

namespace krvn {

using platform::Cp1252ToQString;
using platform::Panel;

namespace {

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

void TfTalvex::SetInputFieldMode(bool show) {
  editInputField_->setVisible(show);
  if (show) editInputField_->setFocus();
}

void TfTalvex::ShowPromptIcon(bool prompt) {
  if (prompt == promptIcon_) return;
  promptIcon_ = prompt;
  imgMessage_->setPixmap(IconPixmap(style(), prompt));
}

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

void TfTalvex::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    event->accept();
    DispatchKey(kKeyFrameExit);
    return;
  }
  QMainWindow::mouseReleaseEvent(event);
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

}  // namespace krvn
