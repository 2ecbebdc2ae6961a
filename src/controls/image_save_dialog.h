// The image save dialog: the preview dialog in its save mode, showing the
// image to be saved, which SaveImage then writes in the format the chosen
// file's extension names, with the JPEG, PNG and TIFF settings of the high
// or low quality set of the main INI's "ImageQuality" section.
#pragma once

#include <cstdint>
#include <string>

#include <QtGui/QImage>

#include "controls/preview_open_dialog.h"

namespace krvn {

inline constexpr int32_t kMsgImageSaveFailed = 4344;
inline constexpr int32_t kMsgImageSaveDialogTitle = 3967;
inline constexpr int32_t kMsgSaveButton = 4347;

// The index of a TIFF compression text (without case): "NONE" 0, "CCITT" 1,
// "FAXCCITT3" 2, "FAXCCITT4" 3, "PACKBITS" 5, any other 4 (LZW).
int32_t TiffCompressionIndex(const std::string& text);
// The compression tag's code of an index: 1, 2, 3, 4, 5 or 32773.
int32_t TiffCompressionCode(int32_t index);

class TImageSaveDialog : public TPreviewOpenDialog {
 public:
  explicit TImageSaveDialog(QWidget* owner = nullptr);
  TImageSaveDialog(QWidget* owner, const QImage& bitmap);

  // A 24-bit copy of bitmap becomes the image to save.
  void SetBitmap(const QImage& bitmap);
  void LoadQuality(bool high);
  // Writes the image to the chosen file; false for no image or no name, a
  // refused overwrite, an unwritable file or a failed write (message 4344
  // on the error line for the last two kinds of failure).
  bool SaveImage(bool confirmOverwrite, bool confirmWritable);
  // True when fileName does not exist or the user allows replacing it.
  static bool ConfirmOverwrite(const std::string& fileName);

  // The chosen file; set by the dialog's OK or by the caller.
  std::string SaveFileName;

  QImage Image;
  int32_t JpegQuality = 90;
  int32_t JpegSmoothing = 90;
  int32_t TiffCompression = 4;
  bool PngInterlace = false;
  bool HighQuality = true;

 protected:
  void ShowSavePicture() override;
  void done(int result) override;
};

}  // namespace krvn
