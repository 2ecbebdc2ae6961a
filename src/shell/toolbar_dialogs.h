// The toolbar windows the user configures through: the visibility dialog
// (every toolbar and tool window with a check box, and the three switches
// of the classic interface), the context-toolbar configuration (a toolbar
// file for each command context) and the Toolbars settings page, shown in a
// dialog of its own.
#pragma once

#include <QtWidgets/QDialog>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/menu_items.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace krvn {

class TMainToolbars;
class TfTalvex;

class TFToolbarOnOff : public QDialog {
 public:
  TFToolbarOnOff(QWidget* parent, TMainToolbars& toolbars);
  ~TFToolbarOnOff() override;

  void BtnApplyClick();
  void BtnOkClick();
  void BtnConfigureClick();
  QListWidget* List() const { return list_; }
  QCheckBox* Navigation() const { return navigation_; }
  QCheckBox* Projection() const { return projection_; }
  QCheckBox* Status() const { return status_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TMainToolbars& toolbars_;
  std::vector<QWidget*> windows_;
  QListWidget* list_ = nullptr;
  QCheckBox* navigation_ = nullptr;
  QCheckBox* projection_ = nullptr;
  QCheckBox* status_ = nullptr;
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

// The Toolbars page of the configuration: icon size, external icons,
// locking, close buttons, stretching, the hint toolbar, undocked toolbars,
// the status lists' drop-down width, the four icon toolbars' files and the
// standard toolbar's buttons.
class TToolbarsPage : public QWidget {
 public:
  explicit TToolbarsPage(QWidget* parent);
  void LoadToolbarsPage();
  // With reset only the controls take their reset values.
  void StoreToolbarsPage(bool reset);
  bool StandardToolbarChanged() const;

  QComboBox* IconSize() const { return iconSize_; }
  QCheckBox* ExternalIcons() const { return extIcons_; }
  QCheckBox* Lock() const { return lock_; }
  QSpinBox* DropDownWidth() const { return dropWidth_; }
  QComboBox* KeyFile(int i) const { return keyFiles_[i]; }
  QCheckBox* StandardButton(int row) const { return standard_[static_cast<size_t>(row)]; }

 private:
  QComboBox* iconSize_ = nullptr;
  QCheckBox* extIcons_ = nullptr;
  QCheckBox* stretched_ = nullptr;
  QCheckBox* closeButton_ = nullptr;
  QCheckBox* lock_ = nullptr;
  QCheckBox* noHintBar_ = nullptr;
  QCheckBox* hideInactive_ = nullptr;
  QCheckBox* resizable_ = nullptr;
  QSpinBox* dropWidth_ = nullptr;
  QComboBox* keyFiles_[4] = {};
  QCheckBox* visible_[4] = {};
  std::vector<QCheckBox*> standard_;
  bool openingLock_ = false;
};

// The Toolbars page alone in a dialog with OK and Cancel (the whole
// configuration dialog is not in the program yet).
void ToolbarsPageDialog(QWidget* parent);
void ToolbarVisibilityDialog(QWidget* parent);

// The main menu's toolbar items: the visibility dialog, the dock lock
// switch and, until the configuration dialog exists, the Toolbars page.
MenuHandler ToolbarCommandHandler(TfTalvex* owner, const std::string& name);

}  // namespace krvn
