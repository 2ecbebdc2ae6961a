// The label-file editor: a modeless window in which a user who switched it
// on (INI Debug/"InHouseTesting" or Debug/"LabelFileEditor") looks up any
// function-key label by its number, changes its short (classic) text, its
// long (wide) text and its hint, changes the widths of the two text fields,
// and writes both label files back.
//
// Label n > 0 is line n of the first label file, label -n line n of the
// second. The label files themselves, their columns and their save belong
// to the function labels (commands/function_labels.h); this unit only edits
// them. LabelEditorModel is the editor without its window (the two lists,
// the selection, which of Update and Save may be pressed), so that it can be
// driven headless; TSupFileEditorForm shows it.
//
// The editor opens from the Edit menu's "mLabelFileEditor", from a
// Shift+click on the function-key column's title (the current menu's label)
// and from a Shift+click on a key button (that key's label).
#pragma once

#include <QtWidgets/QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/menu_items.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace krvn {

class FormDpi;
class TfTalvex;

// One label as the editor's lists show it: the number, the three fields
// trimmed, and in the in-use list the menu-level caption.
struct LabelEditorItem {
  int32_t number = 0;
  std::string classic;
  std::string wide;
  std::string hint;
  std::string menu;
};

class LabelEditorModel {
 public:
  enum List { kInUse = 0, kAll = 1 };

  // The all-labels list: every line of the first file as 1, 2, ..., then
  // every line of the second as -1, -2, ...
  void FillAll();
  // The in-use list: the current menu's own label, then the labels of the
  // twenty keys (a key without one adds nothing).
  void FillInUse();
  const std::vector<LabelEditorItem>& Items(List list) const { return list == kAll ? all_ : inUse_; }
  // The index of the first item of that number, -1 when the list has none.
  int Find(List list, int32_t number) const;

  // Selects the label of that number; its fields go to the edits. False
  // (and nothing selected) when the list of the active sheet lacks it.
  bool Select(List list, int32_t number);
  void ClearSelection();
  bool HasSelection() const { return selected_; }
  int32_t SelectedNumber() const { return number_; }

  // The three edits; a change enables Update while the selected label can
  // be written (Writable).
  std::string classic, wide, hint;
  void EditsChanged() { updateEnabled_ = Writable(); }
  // The selected label is a line of its file and the files' columns are
  // known: a key labelled from a number past its file, or files without
  // columns, have no line to write into.
  bool Writable() const;

  // The edits become the selected label's texts in memory, in both lists and
  // on every key that shows it; Update is disabled and Save enabled. Nothing
  // happens unless Writable.
  void Update();
  // Writes both files, each reported in a box; Save stays enabled only when
  // the last write failed. True when saved.
  bool Save();
  bool UpdateEnabled() const { return updateEnabled_; }
  bool SaveEnabled() const { return saveEnabled_; }
  void SetUpdateEnabled(bool on) { updateEnabled_ = on; }

  // The width of field k (0 classic, 1 wide). A width below the current one
  // asks "Are you sure you want to trim the length of fields?": No changes
  // nothing and gives false. Otherwise the field of every line of both files
  // follows, the lists are refilled and Update is enabled when the width
  // changed; true.
  bool SetFieldWidth(int k, int32_t width);

  // The sort column of the all-labels list: -1 none, 0 the number, 1 to 3
  // the texts. Sorting keeps the selection.
  int SortColumn() const { return sortColumn_; }
  void SortBy(int column);
  // Column 0: every positive number before every negative one, numbers of
  // one sign by their size; columns 1 to 3: the texts, case-sensitive, their
  // first 255 characters.
  static bool Less(const LabelEditorItem& a, const LabelEditorItem& b, int column);

  // At the program's close: with updated labels not saved, asks once
  // whether to save them. True when the program may go on closing: the
  // answer was not Yes, or the save succeeded.
  bool CloseQuery();

 private:
  void LoadSelected();
  std::vector<LabelEditorItem> all_;
  std::vector<LabelEditorItem> inUse_;
  bool selected_ = false;
  int32_t number_ = 0;
  bool updateEnabled_ = false;
  bool saveEnabled_ = false;
  int sortColumn_ = -1;
};

// The editor's window, caption "Label File Editor".
class TSupFileEditorForm : public QWidget {
 public:
  explicit TSupFileEditorForm(QWidget* parent = nullptr);
  ~TSupFileEditorForm() override;

  LabelEditorModel& Model() { return model_; }

  QTabWidget* PageControl1 = nullptr;
  QWidget* InUseSheet = nullptr;
  QTreeWidget* LBLListInUse = nullptr;
  QWidget* AllSheet = nullptr;
  QTreeWidget* LBLList = nullptr;
  QWidget* Panel2 = nullptr;
  QLineEdit* LBLNumText = nullptr;
  QLineEdit* ClassicTextEdit = nullptr;
  QLineEdit* TextEdit = nullptr;
  QLineEdit* HintEdit = nullptr;
  QSpinBox* SpinClassic = nullptr;
  QSpinBox* SpinWide = nullptr;
  QPushButton* UpdateButton = nullptr;
  QPushButton* SaveButton = nullptr;

  // Refills the in-use list, keeping its selection where it still is.
  void RefillInUse();
  // Selects the label in both lists and scrolls it into view.
  void SelectLabel(int32_t number);
  // A label file that is not there is named in a warning.
  void ReportMissingFiles();

  void UpdateButtonClick();
  void SaveButtonClick();
  void SpinClassicChange() { SpinChange(0); }
  void SpinWideChange() { SpinChange(1); }
  void LBLListColumnClick(int column);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void FormCreate();
  void FormShow();
  void FormActivate();
  void FormDeactivate();
  void ListChange();
  void TextEditChange();
  void SpinChange(int k);
  void FillList(QTreeWidget* tree, LabelEditorModel::List list);
  void ShowSelection();
  void ShowButtons();

  LabelEditorModel model_;
  std::unique_ptr<FormDpi> dpi_;
  bool loading_ = false;
  bool filterRemoved_ = false;
  int filterMode_ = 0;
};

class TKVLabelFileEditor {
 public:
  TKVLabelFileEditor();
  ~TKVLabelFileEditor();

  bool Enabled() const { return enabled_; }
  // The editor's window, made on first use; it lives to the program's end.
  TSupFileEditorForm* Form();
  // The form when it has been made, else null.
  TSupFileEditorForm* FormIfMade() const { return form_.get(); }
  // When enabled and the window exists: refills its in-use list. The
  // function-key column calls it when the current menu's labels change.
  void RefreshInUse();
  // When enabled: shows the window and selects the label.
  void EditLabel(int32_t number);
  // When enabled: shows the window as the Edit menu opens it.
  void Open();
  // The question at the program's close (LabelEditorModel::CloseQuery);
  // true without a window or when disabled.
  bool CloseQuery();

 private:
  bool enabled_ = false;
  std::unique_ptr<TSupFileEditorForm> form_;
  QMetaObject::Connection quit_;
};

// The single editor, made on first use.
TKVLabelFileEditor& GetLabelFileEditor();

// The Edit menu's "mLabelFileEditor"; empty for any other name, and when the
// editor is not enabled.
MenuHandler LabelEditorCommandHandler(TfTalvex* owner, const std::string& name);

}  // namespace krvn
