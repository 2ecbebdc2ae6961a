// The dialog the line-type and the hatch-pattern manager share: the entries
// a table of the drawing holds ("internal") beside the files of the table's
// folder ("external"). The user loads files into the drawing, reloads an
// entry from its file, writes an entry to a file, converts an older combined
// file into single files and purges entries nothing uses. Loads and edits
// wait on the list items until Apply or OK; Cancel drops them.
//
// The frame keeps both lists, their buttons and the paths between list,
// file and question; a table brings its settings fields, its previews, how
// its files are read and written and how its changes reach the drawing,
// through the hooks below.
#pragma once

#include <QtCore/QList>
#include <QtWidgets/QDialog>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "controls/small_controls.h"

class QAbstractButton;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QString;
class QWidget;

namespace krvn {

// A message as a control shows it.
QString StyleTableMessage(int32_t n);
// A caption and its hint from one message, split at the first "|".
void CaptionStyleTableControl(QAbstractButton* w, int32_t n);
void CaptionStyleTableControl(QLabel* w, int32_t n);
// A group's title from a message up to its first "|"; the rest as its hint
// when withHint.
void CaptionStyleTableGroup(QGroupBox* g, int32_t n, bool withHint);

// The questions and notes a table asks and gives in its own words.
struct TStyleTableMessages {
  int32_t askReplace = 0;    // name, 4562, line break, 4512
  int32_t askOverwrite = 0;  // name, extension, 4565, line break, 4512
  bool overwriteSpaced = false;  // a blank before the name and after the extension
  int32_t askPurge = 0;      // two line breaks, 5205
  int32_t noFile = 0;        // after the name
};

// A side's preview and its settings rows (label and value; a row without a
// value spans both columns), as a table builds them.
struct TStyleTableSide {
  QWidget* preview = nullptr;
  std::vector<std::pair<QWidget*, QWidget*>> rows;
};

template <class Data>
class TStyleTableMgr : public TConfirmCancelDialog {
 public:
  ~TStyleTableMgr() override;

  // The save-as and open dialogs of Save As and Extract: the proposed or
  // chosen file name, false when cancelled.
  std::function<bool(std::string& fileName)> AskSaveAs;
  std::function<bool(std::string& fileName)> AskExtract;

  // ---- handlers, as the controls call them ----
  virtual void KVPanelInternalPaint(bool fromCode) = 0;
  virtual void KVPanelExternalPaint(bool fromCode) = 0;
  void BtnLoadClick();
  void BtnReloadClick();
  virtual void BtnApplyClick() = 0;
  virtual void BtnOkClick();
  void BtnSaveClick();
  void BtnSaveAsClick();
  void BtnPurgeClick();
  void BtnExtractClick();

  // The pending settings of an internal item (null for an unknown name).
  const Data* InternalData(const std::string& name) const;
  std::vector<std::string> InternalNames() const;
  std::vector<std::string> ExternalNames() const;

  QGroupBox* GBInternal = nullptr;
  QListWidget* LBInternal = nullptr;
  QPushButton* BtnReload = nullptr;
  QPushButton* BtnSave = nullptr;
  QPushButton* BtnSaveAs = nullptr;
  QPushButton* BtnPurge = nullptr;
  QGroupBox* GBExternal = nullptr;
  QListWidget* LBExternal = nullptr;
  QPushButton* BtnExtract = nullptr;
  QPushButton* BtnLoad = nullptr;
  QPushButton* BtnOk = nullptr;
  QPushButton* BtnApply = nullptr;
  QPushButton* BtnCancel = nullptr;

 protected:
  struct Item {
    std::string name;
    std::optional<Data> data;
  };

  TStyleTableMgr(QWidget* parent, const char* objectName, const TStyleTableMessages& messages);

  void ConfirmAction() override { BtnOkClick(); }

  // ---- the table's part ----
  // Creates one side's preview and settings controls inside box.
  virtual TStyleTableSide CreateSide(QGroupBox* box, bool internal) = 0;
  virtual std::string FileExtension() const = 0;
  // The file of an entry in folder_.
  virtual std::string FileOf(const std::string& name) const = 0;
  // Whether an entry's name can name a file at all.
  virtual bool NameIsFileSafe(const std::string& /*name*/) const { return true; }
  // The entries of the folder, in list order.
  virtual std::vector<std::string> FileNames() const = 0;
  // The entries the drawing holds, with their settings.
  virtual std::vector<std::pair<std::string, Data>> StoredEntries() const = 0;
  // A file's settings as a load waiting for Apply.
  virtual Data ReadFile(const std::string& file) const = 0;
  // What the user chose on an external item that a load of it keeps.
  virtual void KeepExternalChoices(Data& /*loaded*/, const Item& /*external*/) const {}
  // Writes a stored entry to file; false when nothing was written.
  virtual bool WriteFile(const std::string& name, const std::string& file) = 0;
  virtual void ConvertOldFile(const std::string& file) = 0;
  // Purges the unused entries; the name to select afterwards.
  virtual std::string PurgeUnused() = 0;

  // Builds the controls, asking CreateSide for each side; a table's
  // constructor calls it first.
  void BuildControls();
  void FillInternal(const std::string& select);
  void FillExternal(const std::string& select);
  // Puts a pending entry on the internal list and makes it current.
  void PutInternal(const std::string& name, const Data& data);
  Item* CurrentInternal();
  Item* CurrentExternal();
  // Keeps the current external item among the selected ones and enables
  // Load for a selection; the selection.
  QList<QListWidgetItem*> FollowExternalSelection();
  bool InternalListed(const std::string& name) const;

  std::vector<Item> internal_;
  std::vector<Item> external_;
  std::string folder_;

 private:
  // The external list shows a file just written; its settings are read
  // again.
  void ShowWrittenFile(const std::string& file);

  TStyleTableMessages messages_;
};

}  // namespace krvn
