// The open dialog for files that can be previewed: Qt's own (non-native)
// file dialog with a preview column right of the file list. A selected
// image, or an image of the same name beside a selected file of another
// kind, or a material file's texture or colour, shows in the column while
// the user browses; slow loads show a progress bar with a cancel button.
// The image save dialog is the same dialog in its save mode.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QtGui/QImage>
#include <QtWidgets/QFileDialog>

#include "controls/preview_images.h"
#include "display/raster_images.h"

class QCheckBox;
class QFrame;
class QLabel;
class QGridLayout;
class QProgressBar;
class QPushButton;

namespace krvn {

inline constexpr int32_t kMsgPreviewCheck = 2994;
inline constexpr int32_t kMsgPreviewIsometric = -939;
inline constexpr int32_t kThumbnailSide = 150;
// The default-drawing row and its chooser.
inline constexpr int32_t kLblDefaultDrawingButton = 582;
inline constexpr int32_t kLblDefaultDrawingOk = 1002;
inline constexpr int32_t kMsgDefaultDrawingCheck = 2992;
inline constexpr int32_t kMsgDefaultDrawingLabel = 2993;
inline constexpr int32_t kMsgDefaultDrawingTitle = 1552;
inline constexpr int32_t kMsgDefaultDrawingFilter = 4069;
inline constexpr int32_t kMsgDefaultDrawingBad = 3049;
inline constexpr int32_t kMsgDefaultDrawingNotDrawing = 3056;
inline constexpr int32_t kMsgDefaultDrawingMissing = 402;
// The column of the older dialog, in pixels whatever the screen.
inline constexpr int32_t kOldPreviewSide = 152;

// Preview kinds.
inline constexpr uint8_t kPreviewNothing = 0;
inline constexpr uint8_t kPreviewDrawing = 1;
inline constexpr uint8_t kPreviewScene = 2;
inline constexpr uint8_t kPreviewImage = 3;

// The older form of the dialog (INI General "Old File Dialogs") is a mode
// of the same class: a column of fixed pixels and width, no material
// previews, a drawing that cannot be opened reports nothing, no change of
// the DPI awareness and no wait for the mouse button at the end.
class TPreviewOpenDialog;

// The preview open dialog asked the way QFileDialog::getOpenFileName asks:
// an existing file, filters in Qt's form ("Text (*.a *.b)"), the offered
// file or folder; empty when cancelled. The older form when INI General
// "Old File Dialogs" is on.
QString PreviewOpenFileName(QWidget* owner, const QString& title, const QString& start, const QStringList& filters);

class TPreviewOpenDialog : public QFileDialog {
 public:
  explicit TPreviewOpenDialog(QWidget* owner = nullptr, bool oldStyle = false);
  ~TPreviewOpenDialog() override;

  // Asks for the row that chooses the default drawing a new drawing starts
  // from; call before Execute. A second call does nothing.
  void AddDefaultDrawingRow();
  // The chooser of the row's button: a nested dialog that repeats until an
  // existing drawing file is chosen or it is cancelled. True with the name.
  bool ChooseDefaultDrawing(std::string& chosen);
  // With the row: what it shows, read from the INI when the dialog shows;
  // the caller stores them, the dialog does not.
  std::string DefaultDrawingName;
  bool UseDefaultDrawing = false;

  // Shows the dialog; true when a file was chosen (FileName then names it,
  // in program form).
  bool Execute();
  std::string FileName() const;
  void SetFileName(const std::string& fileName);
  void SetInitialDir(const std::string& folder);
  // Filter in the program's form: name and patterns separated by "|".
  void SetFilter(const std::string& filter, int32_t filterIndex);

  // The selection changed to nativePath: the preview follows, then
  // OnFileSelected.
  void SelectionChange(const QString& nativePath);

  // A thumbnail of at most 150 x 150 pixels, cached by upper-case name for
  // the program's run. owner is the dialog whose CancelLoad stops it, or null.
  static bool LoadThumbnail(const std::string& fileName, QImage& bitmap, const RasterProgress& progress,
                            void* owner);
  // The load progress: moves the bar and lets events run; false once the
  // load was cancelled.
  static bool LoadProgress(int32_t percent, void* dialog);

  uint8_t PreviewKind = kPreviewImage;
  bool SaveMode = false;
  bool Isometric = false;
  bool CancelLoad = false;
  std::string PreviewKey = "Preview";
  std::function<void(TPreviewOpenDialog& dialog, const std::string& fileName)> OnFileSelected;

  QImage FPicture;
  QWidget* FPicturePanel;
  QFrame* FPaintPanel;
  QWidget* FPaintBox;
  QCheckBox* ChkPreview;
  QCheckBox* FViewModeCheck;
  // The scene player of the column, made at the first scene shown (null
  // where no player can draw).
  QWidget* FO2c = nullptr;
  QProgressBar* FProgressBar;
  QPushButton* BtnCancelLoadDIB;
  const bool OldStyle;
  // The default-drawing row; null until asked for.
  QWidget* FDefBtnPanel = nullptr;
  QPushButton* FDefaultButton = nullptr;
  QCheckBox* FDefCheck = nullptr;
  QLabel* FDef_FName = nullptr;
  QLabel* FDefaultLabel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  // Wheel turns over the scene player zoom it.
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The image shown in the column while the dialog saves; empty here.
  virtual void ShowSavePicture() {}
  void FitIntoPicture(const QImage& image);

 private:
  void UpdatePreview(const std::string& fileName);
  void DrawMiniature(const std::string& fileName);
  void ShowDefaultRow();
  void ShowMaterial(const std::string& fileName, std::string& imageFile);
  void ShowScene(const std::string& fileName);
  std::string current_;
  int savedHook_;
};

}  // namespace krvn
