// The reference manager window: the references of the active drawing, the
// layers and saved views of the chosen one, its nesting, smart-wall and
// highlight settings, and four lists of references marked for refresh,
// reload, bind and delete. OK and Apply write everything in one undo step;
// Cancel leaves the drawing as it was.
#pragma once

#include <QtWidgets/QDialog>
#include <memory>

#include "dialogs/xref_manager.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace krvn {

class TXRefMgr : public QDialog {
 public:
  explicit TXRefMgr(QWidget* parent = nullptr);
  ~TXRefMgr() override;

  // Builds the lists and shows the window modally, the instance at
  // preselected chosen.
  int ShowFor(lgl_addr preselected);
  void FillLists();
  void ApplyChanges();
  XrefManagerModel& Model() { return model_; }

  // The form's controls, named as the rest of the program calls them.
  QListWidget* XrefListBox = nullptr;
  QListWidget* RefreshListBox = nullptr;
  QListWidget* ReloadListBox = nullptr;
  QListWidget* BindListBox = nullptr;
  QListWidget* DeleteListBox = nullptr;
  QListWidget* LayerListBox = nullptr;
  QListWidget* ViewListBox = nullptr;
  QLineEdit* EditRename = nullptr;
  QPushButton* RefreshButton = nullptr;
  QPushButton* ReloadButton = nullptr;
  QPushButton* BindButton = nullptr;
  QPushButton* DeleteButton = nullptr;
  QPushButton* LayerOnButton = nullptr;
  QPushButton* LayerOffButton = nullptr;
  QPushButton* AllOnButton = nullptr;
  QPushButton* AllOffButton = nullptr;
  QGroupBox* LayerPanel = nullptr;
  QCheckBox* HighlightChkBoxGlobal = nullptr;
  QComboBox* CBColorGlobal = nullptr;
  QComboBox* CBLinetypeGlobal = nullptr;
  QLineEdit* LineSpacingGlobal = nullptr;
  QButtonGroup* RGNesting = nullptr;
  QButtonGroup* RGBind = nullptr;
  QCheckBox* HatchChk = nullptr;
  QCheckBox* FillChk = nullptr;
  QPushButton* OkayButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* ApplyButton = nullptr;

  // Handlers the tests and the keyboard reach.
  void XrefListClick();
  void MoveSelected(QListWidget* from, QListWidget* to);
  void StartRename();
  void EndRename(bool cancelled);
  void LayerListClickCheck();
  void SetSelectedLayersShown(bool shown, bool all);
  void ViewListClick();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  XrefMgrList ListOf(QListWidget* w) const;
  QListWidget* Widget(XrefMgrList l) const;
  void ShowLists();
  void ShowInstanceSettings(TKVSymbXRef* x);
  TKVSymbXRef* Current();
  void TakeSettings();

  XrefManagerModel model_;
  bool filling_ = false;
};

// The program's one manager window (made on first use).
TXRefMgr& XrefManagerWindow();

}  // namespace krvn
