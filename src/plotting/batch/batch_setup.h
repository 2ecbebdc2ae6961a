// The batch plot setup: where the user says what one batch run plots. With
// no drawing open it holds a list of drawing files, added by hand or loaded
// from session and project plot files; with a drawing open it shows that
// drawing's current view, 2D views, saved views and layout sheets as a tree
// of check boxes and keeps the choice in the drawing. Plot (after its
// question), OK and Enter turn the choice into the run's command list.
#pragma once

#include <QtWidgets/QDialog>

#include <cstdint>
#include <memory>
#include <string>

#include "plotting/batch/batch_run.h"
#include "plotting/batch/batch_session.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace krvn {

inline constexpr int32_t kMsgBatchSetupCaption = 2881;
// The modal result of the Plot button.
inline constexpr int kBatchPlotResult = 6;

class TBatchPlotSetup : public QDialog {
 public:
  explicit TBatchPlotSetup(QWidget* parent = nullptr);
  ~TBatchPlotSetup() override;

  // The node states: 1 unchecked, 2 partly checked, 3 checked.
  static int32_t NodeState(const QTreeWidgetItem* item);
  void SetNodeState(QTreeWidgetItem* item, int32_t state);
  // A node for the drawing file (checked) holding the record.
  QTreeWidgetItem* AddDrawingFile(const std::string& path, std::shared_ptr<TBPFileOverrides> record = nullptr);
  // Reads a session or project plot file into the list; false (nothing
  // added) for a file that cannot be read or has neither header.
  bool LoadSessionFile(const std::string& file);
  // Writes the header and every checked drawing; false when it cannot.
  bool SaveSessionFile(const std::string& file);
  void BuildSession();
  int32_t GetCopies() const;
  // 0 printer, 1 PLT file, 3 PDF file.
  int32_t GetOutputKind() const;
  BatchRunOptions RunOptions() const;
  int32_t SelectedCount() const { return selected_; }
  bool DrawingMode() const { return drawingMode_; }
  QTreeWidget* Tree() const { return tree_; }
  void GetPathLabel();

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int r) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void ApplyOutputOptions();
  void Recount();
  void DeriveParents(QTreeWidgetItem* item);
  void AddClicked();
  void RemoveSelected();
  void ClearAll();
  void PlotClicked();
  void LoadClicked();
  void SaveClicked();
  void FolderClicked();
  void BuildDrawingTree();
  void ControlsToState();
  std::string SessionFolder() const;

  bool drawingMode_ = false;
  int32_t selected_ = 0;
  // The dialog's state between showings.
  bool ignoreBusy_ = true;
  bool skipRedraws_ = true;
  bool plotToFile_ = false;
  int32_t fileFormat_ = 1;
  bool logToFile_ = false;
  int32_t copies_ = 1;
  int32_t pdfOption_ = 0;
  // The file list kept between showings: paths and their records.
  struct FileNode {
    std::string path;
    int32_t state = 3;
    std::shared_ptr<TBPFileOverrides> record;
  };
  std::vector<FileNode> fileList_;

  QLabel* copiesLabel_ = nullptr;
  QSpinBox* copies_spin_ = nullptr;
  QCheckBox* plotToFileCheck_ = nullptr;
  QGroupBox* formatGroup_ = nullptr;
  QRadioButton* formatPlt_ = nullptr;
  QRadioButton* formatPdf_ = nullptr;
  QPushButton* folderButton_ = nullptr;
  QCheckBox* logCheck_ = nullptr;
  QGroupBox* pdfOptions_ = nullptr;
  QLabel* countLabel_ = nullptr;
  QLabel* pathLabel_ = nullptr;
  QTreeWidget* tree_ = nullptr;
  QPushButton* addButton_ = nullptr;
  QPushButton* removeButton_ = nullptr;
  QPushButton* clearButton_ = nullptr;
  QCheckBox* ignoreBusyCheck_ = nullptr;
  QCheckBox* suppressCheck_ = nullptr;
  QPushButton* plotButton_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QPushButton* loadButton_ = nullptr;
};

// The one setup dialog, made on first use.
TBatchPlotSetup& BatchPlotSetup();

}  // namespace krvn
