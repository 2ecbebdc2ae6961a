// The Paths page of the configuration dialog: the folder table as a list of
// description and folder, one row per folder, each folder typed or chosen
// with the folder browser. Values are stored as the user sees them
// (absolute, or relative to the installation folder) under section Paths.
#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>
#include <cstdint>
#include <functional>
#include <string>

class QTableWidget;

namespace krvn {

class TfConfig;

struct PathRowDef {
  int32_t entry;
  int32_t message;
  const char* reset;
};
inline constexpr int kPathRows = 51;
extern const PathRowDef kPathRowDefs[kPathRows];

class TPathsPage : public QWidget {
 public:
  TPathsPage(TfConfig& owner, QWidget* parent);
  void LoadPathsPage();
  void AddPathRow(int32_t entry, int32_t message, const std::string& def);
  // With reset the rows show their reset values and only the dialog's own
  // lists follow; nothing is stored and the program is not touched.
  void StorePathsPage(bool reset);
  // The row's browse button: a chosen folder becomes its value, stored form.
  void PathEditorEditButtonClick(int row);
  // After a value was typed: a folder that does not exist opens the
  // browser; cancelling it puts the row's previous value back.
  void PathEditorValidate(int row);

  int RowCount() const;
  int RowOfEntry(int32_t entry) const;
  int32_t EntryOfRow(int row) const;
  std::string RowValue(int row) const;
  void SetRowValue(int row, const std::string& value);
  std::string RowDescription(int row) const;

  // The Misc. page's session-folder edit, kept in step with the sessions
  // row once that page exists.
  std::function<void(const std::string& value)> SessionFolderFollows;

  QTableWidget* PathEditor = nullptr;

 private:
  void SessionRowChanged();
  // A stored value as the row shows it: the native path, in its real case.
  QString ShownPath(const std::string& value) const;
  TfConfig& owner_;
  bool validating_ = false;
};

}  // namespace krvn
