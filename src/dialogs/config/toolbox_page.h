// The Toolbox page of the configuration dialog: the macro files of a
// folder on the left, the macros of the main window's Tool Box menu on the
// right in menu order, and the buttons that add, remove and move them.
// Storing rewrites section ToolBox of the main INI file and the menu.
#pragma once

#include <QtWidgets/QWidget>
#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace krvn {

class TfConfig;

class TToolboxPage : public QWidget {
 public:
  TToolboxPage(TfConfig& owner, QWidget* parent);
  void LoadToolboxPage();
  void StoreToolboxPage();
  // Reset: the menu list empties.
  void ResetToolboxPage();

  void BtnMacroBrowseClick();
  void BtnToolAddClick();
  void BtnToolRemoveClick();
  void BtnMoveMacroUPClick();
  void BtnMoveMacroDOWNClick();
  // The list is made wide enough to scroll to the whole text.
  static void WidenListExtent(QListWidget& list, const QString& text, int& extent);

  // The macros of the menu list, in order.
  std::vector<std::string> MenuEntries() const;

  int MenuListExtent = 0;
  QLabel* LblToolPath = nullptr;
  QPushButton* BtnMacroBrowse = nullptr;
  QGroupBox* GBMacroAvail = nullptr;
  QGroupBox* GBMacroMenu = nullptr;
  QListWidget* ListAvail = nullptr;
  QListWidget* ListMenu = nullptr;
  QPushButton* BtnToolAdd = nullptr;
  QPushButton* BtnToolRemove = nullptr;
  QPushButton* BtnMoveMacroUP = nullptr;
  QPushButton* BtnMoveMacroDOWN = nullptr;

 private:
  void FillAvailable(const std::string& folder);
  void MoveSelected(int step);
  TfConfig& owner_;
};

}  // namespace krvn
