// The file dialog in which the user names a picture of the view and chooses
// its format, its size in pixels and its compression; and the table view
// that prints itself. The dialog writes nothing: its callers render and
// save the picture from what it holds.
#pragma once

#include <QFileDialog>
#include <QStringList>
#include <QTableView>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QSlider;
class QSpinBox;

namespace lumbrix {

class SaveScreenshotDlg : public QFileDialog {
  Q_OBJECT

 public:
  explicit SaveScreenshotDlg(QWidget* parent);

  // Selects the first free name "<message 212><n>" (n from 0 to 999) of
  // the current folder and suffix; all taken leaves the selection.
  void proposeFileName();

  int width() const { return width_; }
  int height() const { return height_; }
  void setWidth(int w);
  void setHeight(int h);
  int compressionLevel() const { return compressionLevel_; }
  bool useViewSize() const { return useViewSize_; }
  QString folderPath() const;
  void setFolderPath(const QString& path);
  QString suffix() const { return defaultSuffix(); }
  void setSuffix(const QString& type);
  void retranslate();

  // The eight filters with the current message texts, in order, and the
  // suffix each stands for.
  static QStringList filterTexts();
  static const QStringList& filterSuffixes();

  QLabel *widthLabel = nullptr, *heightLabel = nullptr, *widthUnitLabel = nullptr, *heightUnitLabel = nullptr;
  QCheckBox* keepAspectCheck = nullptr;
  QCheckBox* defaultSizeCheck = nullptr;
  QLineEdit *widthEdit = nullptr, *heightEdit = nullptr;
  QCheckBox* defaultCompressionCheck = nullptr;
  QLabel* compressionLabel = nullptr;
  QSlider* compressionSlider = nullptr;
  QSpinBox* compressionSpin = nullptr;

 private Q_SLOTS:
  void widthLEChangedSlot();
  void heightLEChangedSlot();
  void defaultImageSizeCBToggledSlot(bool b);
  void presAspRatCBStateChangedSlot();
  void setImageFileSuffixSlot(const QString& filter);
  void defaultCompressionLevelCBToggledSlot(bool b);
  void compressionLevelChangedSlot();

 private:
  void buildPanel();
  void takeSizeFromFields();

  bool useViewSize_ = true;
  int width_ = 0;
  int height_ = 0;
  int compressionLevel_ = -1;
};

class PrintView : public QTableView {
  Q_OBJECT

 public:
  PrintView();

 public Q_SLOTS:
  // Laid out at the page's size, then drawn into it whole.
  void print(QPrinter* printer);
};

// The main window's view size in pixels (0 x 0 without a view).
QSize outputViewSize();

}  // namespace lumbrix
