// The undo history tool window: one line per record of the active drawing's
// undo buffer, with buttons to step back and forward, to empty the buffer
// and to open the address-change list. One window serves every drawing
// window; the buffer writes into its list only while it is shown, and
// fills it again whenever another drawing's buffer becomes current.
#pragma once

#include <QtWidgets/QDialog>
#include <cstdint>
#include <string>

#include "database/undo_buffer.h"

class QListWidget;
class QPushButton;
class QWidget;

namespace krvn {

class TfUndoAddressChanges;

// How the Back and Forward buttons run the Undo and Redo menu commands.
// The command loop installs its own runner so that the buttons behave
// exactly like the menu items; without one the commands are carried out
// directly on the active buffer, as the dispatcher itself would.
inline constexpr int32_t kMenuUndo = 119;
inline constexpr int32_t kMenuRedo = 120;
using UndoMenuCommandRunner = void (*)(int32_t menuNumber);
// nullptr puts the direct runner back.
void SetUndoMenuCommandRunner(UndoMenuCommandRunner runner);

// The dialogs' answers to the floors below them: the history list is the
// live history window's, the style managers, the wall types, the layer manager,
// the external reference manager, the alias list and the letter macros are
// the dialogs'. Installed once at start-up.
void InstallDialogHooks();

class TfUndoHistory : public QDialog, public UndoHistorySink {
  Q_OBJECT

 public:
  // The window becomes the buffers' history list for as long as it lives.
  // addressChanges is the window the "Address Changes" button shows (not
  // owned; may be null).
  explicit TfUndoHistory(TfUndoAddressChanges* addressChanges = nullptr, QWidget* parent = nullptr);
  ~TfUndoHistory() override;

  // UndoHistorySink
  bool IsShown() const override;
  int LineCount() const override;
  void Clear() override;
  void SetLine(int index, const std::string& text) override;
  void RemoveLine(int index) override;
  void Select(int index) override;

  // The list and the buttons, named as the rest of the program calls them.
  QListWidget* UndoHistory = nullptr;
  QPushButton* bRefreshHistory = nullptr;
  QPushButton* bClearHistory = nullptr;
  QWidget* Panel1 = nullptr;
  QPushButton* bBack = nullptr;
  QPushButton* bForward = nullptr;
  QPushButton* bAddressChanges = nullptr;
  QPushButton* CloseButton = nullptr;
  QPushButton* ClearBufferButton = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private Q_SLOTS:
  void bRefreshHistoryClick();
  void bBackClick();
  void bForwardClick();
  void bClearHistoryClick();
  void ClearBufferButtonClick();
  void bAddressChangesClick();
  void CloseButtonClick();

 private:
  TfUndoAddressChanges* addressChanges_;
};

}  // namespace krvn
