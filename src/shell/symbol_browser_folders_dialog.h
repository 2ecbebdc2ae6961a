// The folder-list manager: the symbol browser's recent or favourite folders
// in a list the user reorders by dragging, sorts, shortens and deletes
// from. OK (the button, Enter, a middle click outside the list) writes
// the list; Cancel, Escape and a right click outside it write nothing.
#pragma once

#include <string>
#include <vector>

#include <QtWidgets/QDialog>

#include "layers_symbols/symbol_browser_folders.h"

class QAction;
class QListWidget;
class QMenu;
class QPushButton;

namespace krvn {

class TManageRecentFavs : public QDialog {
 public:
  TManageRecentFavs(const FolderListKeys& keys, QWidget* parent = nullptr);

  QListWidget* List() const { return list_; }
  std::vector<std::string> Items() const;
  int32_t MaxEntries() const { return max_; }
  bool SortedFlag() const { return sorted_; }

  void SetSorted(bool on);
  void DeleteSelected();
  // The maximum: the items past it go.
  void SetMaxEntries(int32_t max);
  // Asks for the maximum until a valid one or Cancel.
  void AskMax();
  void Apply();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const FolderListKeys& keys_;
  QListWidget* list_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QPushButton* apply_;
  QMenu* popup_;
  QAction* sortedItem_;
  QAction* deleteItem_;
  int32_t max_ = 4;
  bool sorted_ = false;
};

// Shows the manager for one list modally.
void ShowFolderListManager(const FolderListKeys& keys, QWidget* parent);

}  // namespace krvn
