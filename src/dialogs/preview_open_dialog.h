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

#include "dialogs/raster_images.h"

class QCheckBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace krvn {

inline constexpr int32_t kMsgPreviewCheck = 2994;
inline constexpr int32_t kMsgPreviewIsometric = -939;
inline constexpr int32_t kMsgImageExtensions = 3959;
inline constexpr int32_t kThumbnailSide = 150;

// Preview kinds.
inline constexpr uint8_t kPreviewNothing = 0;
inline constexpr uint8_t kPreviewDrawing = 1;
inline constexpr uint8_t kPreviewScene = 2;
inline constexpr uint8_t kPreviewImage = 3;

// "File Dialog"/"Extension" of the main INI, trimmed, with a leading ".";
// ".png" when missing.
std::string PreviewImageExtension();
// "File Dialog"/"Preview Width", default 152.
int32_t PreviewColumnWidth();
// The image that previews fileName: the file itself when its extension is
// one of message 3959's, else the same name with the preview image
// extension, then with ".BMP"; empty when none exists.
std::string PreviewImageFor(const std::string& fileName);

class TPreviewOpenDialog : public QFileDialog {
 public:
  explicit TPreviewOpenDialog(QWidget* owner = nullptr);
  ~TPreviewOpenDialog() override;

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
  QProgressBar* FProgressBar;
  QPushButton* BtnCancelLoadDIB;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  // The image shown in the column while the dialog saves; empty here.
  virtual void ShowSavePicture() {}
  void FitIntoPicture(const QImage& image);

 private:
  void UpdatePreview(const std::string& fileName);
  void ShowMaterial(const std::string& fileName, std::string& imageFile);
  std::string current_;
  int savedHook_;
};

}  // namespace krvn
