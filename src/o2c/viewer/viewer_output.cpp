// The object viewer's output: the scene as an image file (through the
// render image dialog), on the clipboard as a bitmap or as HTML, the object
// through the player, copies of its texture files beside the drawing, and a
// summary of the object.
#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <cmath>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/number_format.h"
#include "core/short_strings.h"
#include "controls/file_name_input.h"
#include "display/raster_images.h"
#include "display/redraw.h"
#include "o2c/player/o2c_player.h"
#include "o2c/viewer/object_viewer.h"
#include "o2c/viewer/render_dialogs.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "commands/active_drawing.h"

namespace krvn {

namespace {

constexpr int32_t kMsgCannotSave = 4344;
constexpr int32_t kMsgInfoFirst = 5468;

constexpr const char* kSaveImageFilter =
    "JPG - JPEG Image (*.jpg)|*.jpg|PNG - Portable Network Graphics (*.png)|*.png|GIF - Compuserve GIF "
    "(*.gif)|*.gif|BMP - Windows Bitmap (*.bmp)|*.bmp|TIF - Tagged Image File (*.tif)|*.tif|TGA - Truevision "
    "Targa (*.tga)|*.tga|PCX - ZSoft Picture Exchange (*.pcx)|*.pcx|EPS - Encapsulated Postscript (*.eps)|*.eps";

std::string Extension(const std::string& file) {
  const size_t dot = file.find_last_of('.');
  const size_t slash = file.find_last_of("\\/");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  return file.substr(dot);
}

std::string FileNamePart(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string FolderPart(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string WithExtension(const std::string& file, const std::string& extension) {
  const std::string old = Extension(file);
  return file.substr(0, file.size() - old.size()) + extension;
}

}  // namespace

// ---- the image helpers ------------------------------------------------------------------------

int32_t ImageTypeOfExt(const std::string& extension) {
  static constexpr std::pair<const char*, int32_t> kTypes[] = {
      {".JPG", 0}, {".JPEG", 0}, {".PNG", 2}, {".TIF", 3}, {".TIFF", 3}, {".GIF", 5}, {".TGA", 6},
      {".PCD", 7}, {".PCX", 8},  {".BMP", 9}, {".EPS", 10}, {".PDF", 11}};
  for (const auto& [ext, type] : kTypes)
    if (extension == ext) return type;
  return 0;
}

bool SaveBitmapAs(const QImage& image, const std::string& file, int32_t type, bool busyCursor, int32_t depth) {
  static constexpr std::pair<int32_t, const char*> kWritten[] = {{0, ".jpg"}, {1, ".jpg"}, {2, ".png"}, {3, ".tif"},
                                                                 {4, ".tif"}, {5, ".gif"}, {6, ".tga"}, {8, ".pcx"},
                                                                 {9, ".bmp"}, {10, ".eps"}};
  const char* format = nullptr;
  for (const auto& [t, ext] : kWritten)
    if (t == type) format = ext;
  if (!format) {
    platform::ShowMessageDialog(msg_get(kMsgCannotSave), platform::kMtError, platform::kMbOK);
    return false;
  }
  if (busyCursor) ShowBusyCursor(true);
  RasterWriteOptions options;
  options.jpegQuality = 90;
  options.bitDepth = type == 5 ? 8 : (depth == 8 || depth == 24 ? depth : 0);
  // The writer takes the format from the extension: write under the
  // type's own and rename, so a file named otherwise gets the type's format.
  const std::string target = SameTextIgnoringCase(Extension(file), format) ? file : file + format;
  bool ok = WriteRasterFile(image, target, options);
  if (ok && target != file) {
    if (platform::FileExists(file)) platform::DeleteFile(file);
    ok = platform::RenameFile(target, file) == 0;
  }
  if (busyCursor) ShowBusyCursor(false);
  return ok;
}

// ---- the commands ---------------------------------------------------------------------------

void TfObjViewer::RenderSize(int width, int height, int32_t& w, int32_t& h) {
  width = std::max(1, width);
  height = std::max(1, height);
  if (width <= kMaxRenderWidth) {
    w = width;
    h = height;
    return;
  }
  const double ratio = static_cast<double>(width) / height;
  w = kMaxRenderWidth;
  h = std::max(1, static_cast<int32_t>(std::nearbyint(kMaxRenderWidth / ratio)));
}

void TfObjViewer::mSaveImageClick() {
  if (!FPlayer) return;
  FImgRatio = static_cast<double>(std::max(1, FPlayer->width())) / std::max(1, FPlayer->height());
  int32_t w = 0, h = 0;
  RenderSize(FPlayer->width(), FPlayer->height(), w, h);
  Tfo2cRenderImage& form = RenderImageForm();
  form.editWidth->setText(QString::number(w));
  form.editHeight->setText(QString::number(h));
  form.chkRaytrace->setChecked(false);
  form.SetQualityIndex(1);
  form.editRatio->setText(QString::number(FImgRatio, 'g', 15));
  form.ResultFlag = false;
  form.exec();
  if (!form.ResultFlag) return;
  FImgWidth = std::max(1, form.editWidth->text().toInt());
  FImgHeight = std::max(1, form.editHeight->text().toInt());
  FImgQuality = form.QualityIndex();
  FImgRaytrace = form.chkRaytrace->isChecked();
  bool ratioRead = false;
  const double ratio = form.editRatio->text().toDouble(&ratioRead);
  if (ratioRead && ratio > 0) FImgRatio = ratio;
  const int32_t width = FImgWidth, height = FImgHeight, quality = FImgQuality;
  const bool raytrace = FImgRaytrace;

  FileDialogQuestion q{FileDialogKind::Save, "jpg", "Save Image", kSaveImageFilter, 1,
                       GetPathFolder(PATH_SHADER, false), std::string()};
  std::string file;
  int32_t filterIndex = 1;
  if (!AskFileDialog(q, file, filterIndex) || file.empty()) return;
  if (Extension(file).empty()) file += ".jpg";
  if (platform::FileExists(file)) platform::DeleteFile(file);
  const std::string bitmap = WithExtension(file, ".bmp");
  if (!FPlayer->SaveBitmap(quality, raytrace, width, height, platform::ToNativePath(bitmap))) {
    if (platform::FileExists(bitmap)) platform::DeleteFile(bitmap);
    return;
  }
  if (SameTextIgnoringCase(Extension(file), ".bmp")) return;
  if (!ConvertImageFile(bitmap, file, true, 0, 0, true)) {
    // A picture that cannot be converted leaves neither file behind.
    if (platform::FileExists(bitmap)) platform::DeleteFile(bitmap);
    platform::ShowMessageDialog(msg_get(kMsgCannotSave), platform::kMtError, platform::kMbOK);
  }
}

void TfObjViewer::mCopyClick(bool raytrace) {
  if (!FPlayer) return;
  int32_t w = 0, h = 0;
  RenderSize(FPlayer->width(), FPlayer->height(), w, h);
  FPlayer->SaveBitmapToClipboard(1, raytrace, w, h);
}

void TfObjViewer::mpCopyHTMLClick() {
  if (FPlayer) QGuiApplication::clipboard()->setText(platform::Cp1252ToQString(FPlayer->CopyHtmlCode(0)));
}

void TfObjViewer::mSaveObjectClick() {
  if (!FPlayer) return;
  // The player has no dialog of its own: the file is asked here.
  // The player writes its own scene format and 3DS.
  FileDialogQuestion q{FileDialogKind::Save, "o2c", msg_get(5327), "O2C - Scene|*.o2c|3DS - 3D Studio|*.3ds", 1,
                       FolderPart(FObjectFile), FileNamePart(FObjectFile)};
  std::string file;
  int32_t filterIndex = 1;
  if (!AskFileDialog(q, file, filterIndex) || file.empty()) return;
  if (Extension(file).empty()) file += filterIndex == 2 ? ".3ds" : ".o2c";
  if (!FPlayer->SaveObject(platform::ToNativePath(file)))
    platform::ShowMessageDialog(msg_get(kMsgCannotSave), platform::kMtError, platform::kMbOK);
}

void TfObjViewer::mSaveTexturesClick() {
  if (!FPlayer) return;
  const std::string folder = DwgFolder();
  if (folder.empty()) return;
  ShowBusyCursor(true);
  for (int32_t k = 0; k < FPlayer->GetTextureCount(); ++k) {
    const std::string native = FPlayer->GetTexture(k);
    if (native.empty()) continue;
    const std::string texture = platform::FromNativePath(native);
    if (!platform::FileExists(texture)) continue;
    const std::string ext = Extension(texture);
    const QImage image(QString::fromLocal8Bit(native.c_str()));
    if (image.isNull()) continue;
    const std::string target = folder + "TEX_" + std::to_string(k + 1) + "_original" + ext;
    SaveBitmapAs(image, target, ImageTypeOfExt(AnsiUpperCase(ext)), false, 0);
  }
  ShowBusyCursor(false);
}

void TfObjViewer::mInfoClick() {
  if (!FPlayer) return;
  std::array<double, 3> lo{}, hi{}, cur{}, real{};
  FPlayer->ObjectGetExtend(0, lo, hi);
  FPlayer->ObjectGetCurPos(0, cur);
  FPlayer->ObjectGetRealPos(0, real);
  const int places = std::clamp(SavevarDecimalPlaces(), 0, 18);
  auto num = [places](double v) { return FormatFixedPlaces(v, places, 7); };
  auto line = [&](const std::array<double, 3>& v) {
    return msg_get(kMsgInfoFirst + 1) + num(v[0]) + "  " + msg_get(kMsgInfoFirst + 2) + num(v[1]) + "  " +
           msg_get(kMsgInfoFirst + 3) + num(v[2]);
  };
  const std::array<double, 3> extent{hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
  const std::string text = msg_get(kMsgInfoFirst) + "\n" + line(extent) + "\n\n" + msg_get(kMsgInfoFirst + 4) +
                           "\n" + line(cur) + "\n\n" + msg_get(kMsgInfoFirst + 5) + "\n" + line(real) + "\n\n" +
                           msg_get(kMsgInfoFirst + 6) + std::to_string(FPlayer->GetMaterialCount()) + "\n" +
                           msg_get(kMsgInfoFirst + 7) + std::to_string(FPlayer->GetTextureCount()) + "\n" +
                           msg_get(kMsgInfoFirst + 8) + std::to_string(FPlayer->ObjectGetChildCount(0)) + "\n" +
                           msg_get(kMsgInfoFirst + 9) + std::to_string(FPlayer->SubObjectCount());
  platform::ShowMessageDialog(text, platform::kMtConfirmation, platform::kMbOK);
}

}  // namespace krvn
