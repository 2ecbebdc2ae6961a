// The modeless dialog that saves a picture of the view to a file and places
// it in the host drawing as a rectangle filled with that picture. With
// superimposition the view turns to the parallel top view and the rectangle
// becomes the part of the plan the view shows. Position, size and elevation
// are shown and typed in the host's display length unit.
#pragma once

#include <QDialog>

#include "lumbrix/import/saved_view.h"

class QCheckBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace lumbrix {

class SaveScreenshotDlg;

class InsertBitmapDlg : public QDialog {
  Q_OBJECT

 public:
  explicit InsertBitmapDlg(QWidget* parent);

  void reset();
  void retranslate();
  void takeFileNameFromSaveDialog();
  void viewResized(int width, int height);
  // Renders the view at the save dialog's size and saves it to the file
  // named in the file name field; false when the file was not written.
  bool writePictureFile();

  SavedView preSuperimposeView;
  QLabel* preview = nullptr;
  QToolButton* refreshButton = nullptr;
  SaveScreenshotDlg* saveDialog = nullptr;
  QToolButton* saveButton = nullptr;
  QLineEdit* fileNameEdit = nullptr;
  QGroupBox* pictureGroup = nullptr;
  QCheckBox* superimposeCheck = nullptr;
  QCheckBox* restoreViewCheck = nullptr;
  QLabel* geometrySketch = nullptr;
  QLabel *xLabel = nullptr, *yLabel = nullptr;
  QLineEdit *xEdit = nullptr, *yEdit = nullptr;
  QCheckBox* keepAspectCheck = nullptr;
  QLabel *widthLabel = nullptr, *heightLabel = nullptr;
  QLineEdit *widthEdit = nullptr, *heightEdit = nullptr;
  QLabel* unitLabels[5] = {};
  QLabel* elevationLabel = nullptr;
  QLineEdit* elevationEdit = nullptr;
  QGroupBox* geometryGroup = nullptr;
  QGroupBox* insertGroup = nullptr;
  QDialogButtonBox* buttonBox = nullptr;

 public Q_SLOTS:
  void refreshPreviewSlot();

 private Q_SLOTS:
  void _invokeSaveScreenShotFileDlgSlot();
  void _superimposeToggledSlot(bool on);
  void _preserveAspectRatioToggledSlot(bool on);
  void _widthLEChangedSlot();
  void _heightLEChangedSlot();
  void _okSlot();
  void _cancelSlot();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void applyTexts();
  void superimpose();
  double viewRatio() const;
};

}  // namespace lumbrix
