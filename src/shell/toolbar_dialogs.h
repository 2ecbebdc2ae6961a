// The toolbar windows the user configures through: the visibility dialog
// (every toolbar and tool window with a check box, and the three switches
// of the classic interface) and the context-toolbar configuration (a toolbar
// file for each command context).
#pragma once

#include <QtWidgets/QDialog>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/menu_items.h"
#include "dialogs/config/toolbars_page.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace krvn {

class FormDpi;
class TMainToolbars;
class TfTalvex;

class TFToolbarOnOff : public QDialog {
 public:
  TFToolbarOnOff(QWidget* parent, TMainToolbars& toolbars);
  ~TFToolbarOnOff() override;

  void BtnApplyClick();
  void BtnOkClick();
  void BtnConfigureClick();
  // Toggles the chosen entry's check.
  void CLBoxDblClick();
  // Placed by the screen's dots per inch over the main window.
  void AfterConstruction();
  // The dialog moved to a screen of other dots per inch.
  void FormDpiChanged();
  QListWidget* List() const { return CLBox; }

  QListWidget* CLBox = nullptr;
  QCheckBox* ChkNavigation = nullptr;
  QCheckBox* ChkProjection = nullptr;
  QCheckBox* ChkStatus = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  TMainToolbars& toolbars_;
  std::vector<QWidget*> windows_;
  std::unique_ptr<FormDpi> dpi_;
};

// The context list edited in place: rows sorted by context name, each line
// keeps its position and is renumbered from it on OK.
class TfConfigureCST : public QDialog {
 public:
  explicit TfConfigureCST(QWidget* parent);
  // Shows the dialog; true when the user confirmed and the lines changed.
  bool EditContexts(std::vector<std::string>& lines);
  // The rows as shown, and the lines written back from them: what OK does.
  void Fill(const std::vector<std::string>& lines);
  void Store(std::vector<std::string>& lines) const;
  QTableWidget* Table() const { return table_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTableWidget* table_ = nullptr;
  std::vector<int32_t> indices_;
  std::vector<std::string> files_;
};

// The context list in the dialog; on OK its lines are renumbered and
// written to the context file (true when written).
bool ContextToolbarConfigure();
void ToolbarVisibilityDialog(QWidget* parent);

// The main menu's toolbar items: the visibility dialog, the dock lock
// switch, and the configuration dialog's Options and Tool Box items.
MenuHandler ToolbarCommandHandler(TfTalvex* owner, const std::string& name);

}  // namespace krvn
