#include "controls/image_save_dialog.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>

#include "core/folders.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_text.h"

namespace krvn {
namespace {

constexpr int32_t kImageSaveFilterMsgs[] = {3452, 3453, 3454, 3961, 3962, 3963, 3964, 3965};
constexpr int32_t kImageSaveReplaceMsgs[] = {401, 96, 2671};

std::string ImageSaveUpper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A quality or smoothing outside 1..100 falls back to 90 in either set.
int32_t ImageSaveQuality(const std::string& key, int32_t def) {
  const int32_t value = Read_Ini_Integer("ImageQuality", key, def);
  return value <= 0 || value > 100 ? 90 : value;
}

size_t ImageSaveNameStart(const std::string& fileName) {
  const size_t slash = fileName.find_last_of("\\/");
  return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

int32_t TiffCompressionIndex(const std::string& text) {
  const std::string upper = ImageSaveUpper(text);
  if (upper == "NONE") return 0;
  if (upper == "CCITT") return 1;
  if (upper == "FAXCCITT3") return 2;
  if (upper == "FAXCCITT4") return 3;
  if (upper == "PACKBITS") return 5;
  return 4;
}

int32_t TiffCompressionCode(int32_t index) {
  static constexpr int32_t codes[] = {1, 2, 3, 4, 5, 32773};
  return index >= 0 && index <= 5 ? codes[index] : 5;
}

TImageSaveDialog::TImageSaveDialog(QWidget* owner) : TPreviewOpenDialog(owner) {
  PreviewKind = kPreviewImage;
  SaveMode = true;
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
  std::string filter;
  int32_t index = 1;
  const std::string ext = ImageSaveUpper(PreviewImageExtension());
  std::string defaultExt = "BMP";
  for (int32_t i = 0; i < 8; ++i) {
    const std::string text = msg_get(kImageSaveFilterMsgs[i]);
    filter += text;
    if (ImageSaveUpper(text).find(ext) != std::string::npos) {
      index = i + 1;
      defaultExt = ext.substr(1);
    }
  }
  if (!filter.empty() && filter[0] == '|') filter.erase(0, 1);
  SetFilter(filter, index);
  setDefaultSuffix(QString::fromStdString(defaultExt));
  setWindowTitle(platform::Cp1252ToQString(msg_get(kMsgImageSaveDialogTitle)));
  SetInitialDir(GetPathFolder(PATH_SHADER, false));
  if (auto* box = findChild<QDialogButtonBox*>())
    if (QPushButton* ok = box->button(QDialogButtonBox::Save) ? box->button(QDialogButtonBox::Save)
                                                               : box->button(QDialogButtonBox::Open))
      ok->setText(platform::Cp1252ToQString(msg_get(kMsgSaveButton)));
  LoadQuality(true);
}

TImageSaveDialog::TImageSaveDialog(QWidget* owner, const QImage& bitmap) : TImageSaveDialog(owner) {
  SetBitmap(bitmap);
}

void TImageSaveDialog::SetBitmap(const QImage& bitmap) { Image = bitmap.convertToFormat(QImage::Format_RGB888); }

void TImageSaveDialog::LoadQuality(bool high) {
  HighQuality = high;
  const std::string set = high ? "High" : "Low";
  JpegQuality = ImageSaveQuality(set + "JPEGQuality", high ? 90 : 70);
  JpegSmoothing = ImageSaveQuality(set + "JPEGSmooth", high ? 90 : 70);
  PngInterlace = Read_Ini_Bool("ImageQuality", set + "PNGInterlace", false);
  TiffCompression = TiffCompressionIndex(Read_Ini_String("ImageQuality", set + "TIFFCompress"));
}

void TImageSaveDialog::ShowSavePicture() {
  if (!Image.isNull()) FitIntoPicture(Image);
  FPaintBox->update();
}

void TImageSaveDialog::done(int result) {
  if (result == QDialog::Accepted) SaveFileName = FileName();
  TPreviewOpenDialog::done(result);
}

bool TImageSaveDialog::ConfirmOverwrite(const std::string& fileName) {
  if (!platform::PathExists(fileName)) return true;
  const std::string text = msg_get(kImageSaveReplaceMsgs[0]) + fileName.substr(ImageSaveNameStart(fileName)) +
                           msg_get(kImageSaveReplaceMsgs[1]) + "\n" + msg_get(kImageSaveReplaceMsgs[2]);
  return platform::ShowMessageDialog(text, platform::kMtConfirmation, platform::kMbYesNo) == platform::kMrYes;
}

bool TImageSaveDialog::SaveImage(bool confirmOverwrite, bool confirmWritable) {
  std::string name = SaveFileName;
  const size_t start = ImageSaveNameStart(name);
  if (Image.isNull() || start >= name.size()) return false;
  std::string ext;
  if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot >= start) ext = ImageSaveUpper(name.substr(dot));
  if (ext.empty()) {
    name += PreviewImageExtension();
    ext = ImageSaveUpper(PreviewImageExtension());
  }
  if (start == 0) {
    std::string folder = platform::FromNativePath(platform::QStringToCp1252(directory().absolutePath()));
    if (folder.empty()) folder = GetPathFolder(PATH_SHADER, false);
    if (folder.back() != '\\') folder += '\\';
    name = folder + name;
  }
  if (confirmOverwrite && !ConfirmOverwrite(name)) return false;
  if (!FileWritable(name, confirmWritable)) return false;

  RasterWriteOptions options;
  switch (Image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
      options.bitDepth = 1;
      break;
    case QImage::Format_Indexed8:
      options.bitDepth = 8;
      break;
    default:
      options.bitDepth = 24;
  }
  options.jpegQuality = JpegQuality;
  options.jpegSmoothing = JpegSmoothing;
  options.pngInterlace = PngInterlace;
  options.tiffCompression = TiffCompressionCode(TiffCompression);
  static const char* const known[] = {".JPG", ".JPEG", ".BMP", ".PNG", ".GIF", ".TIF", ".TIFF", ".PCX", ".EPS", ".TGA"};
  bool written = false;
  {
    platform::BusyCursor busy;
    for (const char* k : known)
      if (ext == k) written = WriteRasterFile(Image, name, options);
  }
  if (!written) wrterri(kMsgImageSaveFailed, true);
  SaveFileName = name;
  return written;
}

}  // namespace krvn
