// The main window: the frame around the drawing windows, with the menu bar
// of the current menu mode, the docked tool windows (message line with its
// icon and hidden input field, error line, macro comment, coordinates and the
// function-key column), the pending drawing list and the close-all order.
// It shows the message and error lines for the whole program.
#pragma once

#include <QtWidgets/QMainWindow>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/message_sink.h"
#include "commands/key_input.h"

class QAction;
class QDockWidget;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMenu;
class QMenuBar;
class QTimer;

namespace krvn {

class ActiveDrawingLink;
class FormDpi;
class MainInputField;
class TBKorvaneMenu;
class TMainToolbars;
class TMenuItemClass;

// Menu modes, bits of the menu bar's tag.
inline constexpr int kMenuModeStartup = 1;
inline constexpr int kMenuModeDrawing = 2;
inline constexpr int kMenuModeShading = 4;

// The close-all state shared with the save question: 4 idle, 1 several
// drawings closing, 0 the last one closes, 2 Yes to All, 3 No to All.
uint8_t CloseAllState();
void SetCloseAllState(uint8_t state);

class TfTalvex : public QMainWindow, public platform::MessageSink, public InputFieldHost {
 public:
  explicit TfTalvex(QWidget* parent = nullptr);
  ~TfTalvex() override;

  QMenuBar* KorvaneMenu() const;
  // The drawing window's two popups: entities and plot layouts.
  QMenu* CrcMenu() const { return crcMenu_; }
  QMenu* PltMenu() const { return pltmenu_; }
  QMdiArea* MdiArea() const { return mdi_; }

  void SetMenuMode(int mode);
  int MenuMode() const;
  // Depth-first by component name, ignoring case; null, or the hidden and
  // disabled placeholder item when asked, for a name that is not there.
  QAction* FindMenuItem(const std::string& name, bool placeholder) const;
  void EnableMenuItems(bool on);
  void EnableUI(bool on);
  void EnableToolbars(bool on);
  void SetInputFieldMode(bool show);
  void ShowPromptIcon(bool prompt);
  bool PromptIconShown() const { return promptIcon_; }
  bool CloseAllDrawings();

  // A file handed over by the command line or a second instance; kept until
  // the drawing windows open it.
  void ReceiveArgument(const std::string& text);
  const std::vector<std::string>& PendingDrawings() const;
  // A second start asks for the running window: restored or brought forward.
  void ActivateFromSecondInstance();
  // The session manager asks whether the session may end.
  bool QueryEndSession();

  // A drawing window became the active MDI child: its undo items, the
  // drawing-mode key filter, its context saved, and its drawing marked
  // changed so that the current state redraws its prompt.
  void SetDrawingWindowMenus(ActiveDrawingLink& window);

  // The caption of a tool window by its component name (tag = caption line).
  void SetToolWindowCaption(const std::string& name, int line, const std::string& caption);
  QDockWidget* ToolWindow(const std::string& name) const;

  // platform::MessageSink
  void setPanelText(platform::Panel panel, const std::string& text, int messageNumber) override;
  std::string panelText(platform::Panel panel) const override;
  void repaintPanel(platform::Panel panel) override;
  void setMessageIcon(bool prompt) override { ShowPromptIcon(prompt); }
  bool messageIconIsPrompt() const override { return promptIcon_; }
  bool inputFieldVisible() const override;
  void hideInputField() override;
  void showMacroComment(const std::string& text, bool showToolbar) override;
  void hideMacroComment() override;

  // InputFieldHost
  bool inputFieldVisible() override { return static_cast<const TfTalvex*>(this)->inputFieldVisible(); }
  QObject* inputField() override;
  std::string inputFieldText() override;
  void takeFocus() override;
  bool cursorOverFunctionKeys() override;

  // The function-key column and the input field the value-entry states use.
  TBKorvaneMenu* FunctionKeys() const { return keys_; }
  TMainToolbars* Toolbars() const { return toolbars_.get(); }
  MainInputField* InputFieldOfWindow() const { return inputField_.get(); }

  // How many characters of the error panel's font fit in the panel.
  int32_t ErrorPanelChars() const;

  // The menu-shortcut gate and the input field's own shortcuts.
  bool IsShortCut() const;
  bool FormShortCut(int key, int modifiers);
  bool MenuKeyPastInputField(const QKeyEvent& k) const;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // The frame and the docks' empty space: a right-button release is the
  // exit key, and a move takes the cross-hair off the drawing.
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void FormCreate();
  void FormShow();
  void FormDestroy();
  void BuildToolWindows();
  void BuildFunctionKeys();
  QDockWidget* AddToolWindow(const char* name, Qt::DockWidgetArea area);

  QMdiArea* mdi_ = nullptr;
  std::unique_ptr<FormDpi> dpi_;
  std::unique_ptr<TMenuItemClass> menus_;
  std::unique_ptr<TMainToolbars> toolbars_;
  QAction* placeholder_ = nullptr;
  QMenu* crcMenu_ = nullptr;
  QMenu* pltmenu_ = nullptr;
  QLabel* imgMessage_ = nullptr;
  QLabel* panelMessage_ = nullptr;
  QLineEdit* editInputField_ = nullptr;
  QLabel* imgError_ = nullptr;
  QLabel* panelError_ = nullptr;
  QLabel* imgMacro_ = nullptr;
  QLabel* panelMacroComment_ = nullptr;
  TBKorvaneMenu* keys_ = nullptr;
  std::unique_ptr<MainInputField> inputField_;
  QTimer* stayAwakeTimer_ = nullptr;
  bool promptIcon_ = false;
  bool shown_ = false;
  int menuMode_ = 0;
  std::string messageText_;
  std::string errorText_;
};

// The drawing window as the main window meets it when it becomes active.
class ActiveDrawingLink {
 public:
  virtual ~ActiveDrawingLink() = default;
  virtual void SaveContext() = 0;
  // SetDrawingChanged of the window's drawing with the flags.
  virtual void SetDrawingChanged(int32_t flags) = 0;
};

// The main window once it exists.
TfTalvex* MainWindow();

}  // namespace krvn
