// The reference manager window: the references of the active drawing, the
// layers and saved views of the chosen one, its nesting, smart-wall and
// highlight settings, and four lists of references marked for refresh,
// reload, bind and delete. OK and Apply write everything in one undo step;
// Cancel leaves the drawing as it was.
#pragma once

#include <QtWidgets/QDialog>
#include <functional>
#include <memory>
#include <string>

#include "dialogs/xref_manager.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QPushButton;
class QPainter;
class QRect;

namespace krvn {

// The file a redefine points the chosen references at (message 4856 as
// title, folder-table entry 38, which a chosen file's folder becomes);
// false when none is chosen. Tests replace the dialog.
using RedefineFilePicker = std::function<bool(std::string& file)>;
bool PickRedefineFile(std::string& file);
void SetRedefineFilePicker(RedefineFilePicker picker);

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
  QPushButton* RedefineButton = nullptr;
  QPushButton* RepathButton = nullptr;
  QCheckBox* HighlightChkBoxLayer = nullptr;
  QComboBox* CBColorLayer = nullptr;
  QComboBox* CBLineTypeLayer = nullptr;
  QLineEdit* LineSpacingLayer = nullptr;
  QButtonGroup* RGNesting = nullptr;
  QButtonGroup* RGBind = nullptr;
  QButtonGroup* RGGTVLink = nullptr;
  QButtonGroup* RGObjSnap = nullptr;
  QButtonGroup* RGIgnoreCC = nullptr;
  QCheckBox* HatchChk = nullptr;
  QCheckBox* FillChk = nullptr;
  QCheckBox* InheritChk = nullptr;
  QCheckBox* InheritHatchFillChk = nullptr;
  QCheckBox* AllowNestChk = nullptr;
  QCheckBox* MergeChk = nullptr;
  QMenu* XRefPopup = nullptr;
  QAction* PopupLayer = nullptr;
  QAction* PopupSelectAll = nullptr;
  QAction* PopupUnSelectAll = nullptr;
  QAction* PopUpToggleSelection = nullptr;
  QAction* PopUpRepath = nullptr;
  QAction* PopUpRedefine = nullptr;
  QAction* PopupRename = nullptr;
  QAction* PopUpMinimizedNames = nullptr;
  QAction* PopUpCopyHilite = nullptr;
  QAction* PopUpPasteHilite = nullptr;
  QAction* PopUpClearHilite = nullptr;
  QAction* PopUpNestingOn = nullptr;
  QAction* PopUpNestingOff = nullptr;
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

  // The form's handlers, each doing what its control does.
  void RefreshButtonClick();
  void ReloadButtonClick();
  void BindButtonClick();
  void DeleteButtonClick();
  void RedefineClick();
  void RepathClick();
  void XrefListDblClick();
  void MoveBackDoubleClick(QListWidget* marked);
  // Whether a list may be dropped on another, and the drop.
  bool XrefListBoxDragOver(QListWidget* source, QListWidget* target) const;
  void XrefListBoxDragDrop(QListWidget* source, QListWidget* target);
  void EditRenameExit();
  void LayerListClick();
  void LayerListDoubleClick();
  void LayerListBoxClickCheck();
  void LayerOnButtonClick();
  void LayerOffButtonClick();
  void AllOnClick();
  void AllOffClick();
  void HighlightChkBoxGlobalClick();
  void CBLinetypeGlobalSelect();
  void CBColorGlobalExit();
  void LineSpacingGlobalExit();
  // Item index of the colour lists: a swatch square, then the text.
  static void CBColorGlobalDrawItem(QPainter& painter, const QRect& rect, int index, const QString& text);
  void UpdateLayerHilight(bool fromCheckBox);
  void RGBindClick(int item);
  void RGNestingExit();
  void RGGTVLinkExit();
  void RGObjSnapExit();
  void RGIgnoreCCExit();
  void HatchChkClick();
  void FillChkClick();
  void AllowNestChkClick() {}
  // The context menu over a list: which items are offered.
  void XRefPopupPopup(QListWidget* list);
  void PopUpSelect(QListWidget* list, bool select);
  void PopUpToggleSelectionClick(QListWidget* list);
  void PopUpMinimizedNamesClick();
  void PopUpCopyHiliteClick(QListWidget* list);
  void PopUpPasteHiliteClick(QListWidget* list);
  void PopUpClearHiliteClick(QListWidget* list);
  void PopUpNestingClick(bool on);
  void EnableForSelection(bool single, bool any);
  void ShowHiliteControls(QCheckBox* check, QComboBox* lineType, TKVHiLite* object, QLineEdit* spacing,
                          QComboBox* colour);
  void ShowNames();
  bool minimizedNames = true;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  XrefMgrList ListOf(QListWidget* w) const;
  QListWidget* Widget(XrefMgrList l) const;
  void ShowLists();
  void ShowInstanceSettings(TKVSymbXRef* x);
  TKVSymbXRef* Current();
  void TakeSettings();

  std::vector<TKVHiLite*> SelectedHilites(QListWidget* list);
  TKVLayer* CurrentLayer();
  void WriteRadios(const std::function<void(TKVSymbXRef&)>& write);

  XrefManagerModel model_;
  bool filling_ = false;
  TKVHiLite clipboard_;
  bool clipboardFilled_ = false;
  int32_t currentLayer_ = -1;
};

// The program's one manager window (made on first use).
TXRefMgr& XrefManagerWindow();

}  // namespace krvn
