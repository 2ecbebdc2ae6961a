#include "plotting/pdf/pdf_page_images.h"

#include <cctype>

#include <QtGui/QImage>

#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "database/attributes.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "platform/raster_codecs.h"
#include "display/drawing_surface.h"
#include "display/fill_images.h"
#include "display/redraw.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "plotting/pdf/pdf_security.h"
#include "style_tables/fills/fill_attributes.h"

namespace krvn {

namespace {

constexpr int32_t kMsgReconvertStart = 6754, kMsgReconvertTo = 6755, kMsgReconvertEnd = 6756;
constexpr int32_t kMsgReconvertPage = 6757, kMsgReconvertBroken = 6758;

TKVAddrSpace* SpaceOfEnt(const EntRecord& e) { return AddrSpaceFromId(e.space); }

bool PdfFindAtr(const EntRecord& e, const char* name, AtrRecord& a) {
  const lgl_addr first = e.atrfirst;
  return atr_findin(SpaceOfEnt(e), first, name, a);
}

bool PdfIntAtr(const EntRecord& e, const char* name, int32_t& v) {
  AtrRecord a;
  if (!PdfFindAtr(e, name, a) || a.atrtype != kAtrInteger) return false;
  v = a.value.intVal;
  return true;
}

std::string PdfTextAtr(const EntRecord& e, const char* name) {
  AtrRecord a;
  return PdfFindAtr(e, name, a) ? AtrString(a) : std::string();
}

std::string LowerPdfExt(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string PdfExtOf(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of("\\/");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot);
}

std::string PdfStem(const std::string& path) { return path.substr(0, path.size() - PdfExtOf(path).size()); }

bool WritePdfPageImage(const QImage& image, const std::string& file, int32_t format) {
  const std::string native = platform::ToNativePath(file);
  switch (format) {
    case 6: return RasterCodecWriteMagick(image, native, "GIF", 8, false);
    case 1: return image.save(QString::fromLocal8Bit(native.c_str()), "JPEG");
    case 5: return image.save(QString::fromLocal8Bit(native.c_str()), "PNG");
    case 7: return image.save(QString::fromLocal8Bit(native.c_str()), "TIFF");
    default: return image.convertToFormat(QImage::Format_RGB888).save(QString::fromLocal8Bit(native.c_str()), "BMP");
  }
}

// Moves from over to (which may exist).
bool MovePdfImageOver(const std::string& from, const std::string& to) {
  if (from == to) return true;
  if (platform::FileExists(to) && platform::DeleteFile(to) != 0) return false;
  return platform::RenameFile(from, to) == 0;
}

// The image fill attribute of e and the file it names.
bool ImageAttribute(const EntRecord& e, AtrRecord& a) { return FindFillAttribute(e, a) && AtrName(a) != kFillAtrName; }

// Renders the page of e into its image file; the new name of the image (its
// resolution mark following the resolution) is taken only on success.
bool RerenderInto(EntRecord& e, const std::string& password, bool askPasswords, int32_t format, int32_t resolution,
                  std::string& imageName) {
  AtrRecord img;
  int32_t page = 1;
  if (!ImageAttribute(e, img) || !PdfIntAtr(e, "PDF2BMPPGNO", page)) return false;
  const std::string pdf = PdfTextAtr(e, "PDF2BMPNAME");
  std::string name = AtrString(img);
  const std::string ext = PdfExtOf(name);
  for (int n = 1; n <= 6; ++n) {
    const std::string mark = "(" + std::to_string(n) + "00dpi)";
    const size_t at = name.find(mark);
    if (at != std::string::npos) name.replace(at, mark.size(), "(" + std::to_string(resolution) + "dpi)");
  }
  const std::string rendered = PdfStem(name) + std::to_string(page) + ext;
  bool ok = false;
  if (askPasswords) {
    ok = RenderPdfPageToFile(rendered, pdf, page, format, resolution);
  } else {
    std::string error;
    ok = RenderPdfPageWithPassword(rendered, pdf, password, page, format, resolution, error);
  }
  if (!ok) return false;
  img_cache_drop(AtrString(img));
  img_cache_drop(name);
  if (!MovePdfImageOver(rendered, name)) return false;
  if (name != AtrString(img)) {
    SetAtrString(img, name);
    atr_update(img);
  }
  AtrRecord dpi;
  if (PdfFindAtr(e, "PDF2BMPDPI", dpi)) {
    dpi.value.intVal = resolution;
    atr_update(dpi);
  }
  imageName = name;
  return true;
}

}  // namespace

bool HasPdfImageName(const EntRecord& e) {
  AtrRecord a;
  return PdfFindAtr(e, "PDF2BMPNAME", a);
}

std::string PdfImageExtensionOfType(int type) {
  if (type < 1 || type > 5) type = 1;
  // Without its message (a damaged message file) the type keeps its usual
  // extension rather than none.
  static const char* const kUsual[] = {"", ".bmp", ".gif", ".jpg", ".png", ".tif"};
  std::string text = LowerPdfExt(msg_get(kMsgPdfPageName + type));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.empty()) return kUsual[type];
  if (text.empty() || text[0] != '.') text.insert(text.begin(), '.');
  return text;
}

std::string PdfImageExtension() { return PdfImageExtensionOfType(SavevarPdfImageType()); }

int32_t PdfImageSettings(std::string& extension, int32_t& resolution) {
  const int type = SavevarPdfImageType();
  extension = PdfImageExtensionOfType(type);
  const int choice = SavevarPdfImageResolutionCode();
  resolution = choice == 0 ? SavevarPdfImageResolution() : 100 * choice;
  static const int32_t kCodes[] = {0, 0, 6, 1, 5, 7};
  return type >= 1 && type <= 5 ? kCodes[type] : 0;
}

int32_t PdfFormatOfExtension(const std::string& extension) {
  const std::string e = LowerPdfExt(extension);
  if (e == ".gif") return 6;
  if (e == ".jpg" || e == ".jpeg") return 1;
  if (e == ".png") return 5;
  if (e == ".tif" || e == ".tiff") return 7;
  return 0;
}

bool RenderPdfPageWithPassword(const std::string& imageFile, const std::string& pdfFile, const std::string& password,
                               int32_t page, int32_t format, int32_t resolution, std::string& error) {
  if (format == 0) {
    std::string ext;
    int32_t ignored = 0;
    format = PdfImageSettings(ext, ignored);
  }
  QImage image;
  if (!PdfKitRenderPage(PdfNativePath(pdfFile), password, page, resolution, image, error)) return false;
  return WritePdfPageImage(image, imageFile, format);
}

bool RenderPdfPageToFile(const std::string& imageFile, const std::string& pdfFile, int32_t page, int32_t format,
                         int32_t resolution) {
  PdfPasswords pw;
  if (!OpenPdfForUse(pdfFile, true, false, pw, 0)) {
    platform::ShowMessageDialog(msg_get(kMsgPdfRenderFailed), platform::kMtError, platform::kMbOK);
    return false;
  }
  const std::string& password = pw.ownerObtained ? pw.password : pw.userPassword;
  PdfKitDocument doc;
  if (!doc.LoadFromFile(PdfNativePath(pdfFile), password)) {
    ReportPdfError(kMsgPdfLoadFailed, std::to_string(doc.LastErrorCode()));
    return false;
  }
  std::string error;
  QImage image;
  if (format == 0) {
    std::string ext;
    int32_t ignored = 0;
    format = PdfImageSettings(ext, ignored);
  }
  if (!PdfKitRenderPage(PdfNativePath(pdfFile), password, page, resolution, image, error)) {
    platform::ShowMessageDialog(msg_get(kMsgPdfRenderError) + "\n" + error + "\n" + msg_get(kMsgPdfRenderErrorTail),
                                platform::kMtError, platform::kMbOK);
    return false;
  }
  return WritePdfPageImage(image, imageFile, format);
}

int32_t PdfPageCount(const std::string& pdfFile, const std::string& password) {
  PdfKitDocument doc;
  const std::string pw = password.substr(0, kPdfPasswordMax);
  if (!doc.LoadFromFile(PdfNativePath(pdfFile), pw)) {
    ReportPdfError(kMsgPdfLoadFailed, std::to_string(doc.LastErrorCode()));
    return 0;
  }
  return doc.PageCount();
}

bool RerenderPdfImage(EntRecord& e, int32_t resolution) {
  platform::BusyCursor busy;
  int32_t page = 0;
  if (!HasPdfImageName(e) || !PdfIntAtr(e, "PDF2BMPPGNO", page)) {
    wrterri(kMsgPdfRenderFailed, true);
    return false;
  }
  AtrRecord img;
  int32_t format = 0;
  if ((!PdfIntAtr(e, "PDF2BMPTYPE", format) || format == 0) && ImageAttribute(e, img))
    format = PdfFormatOfExtension(PdfExtOf(AtrString(img)));
  std::string name;
  if (!RerenderInto(e, std::string(), true, format, resolution, name)) {
    wrterri(kMsgPdfRenderFailed, true);
    return false;
  }
  wrterr("\"" + PdfTextAtr(e, "PDF2BMPNAME") + msg_get(kMsgPdfRendered) + name + "\".", true);
  return true;
}

void UpdateAllPdfImages(const std::string& password) {
  platform::BusyCursor busy;
  bool broken = false;
  ForEachEntityOfKind(kEntPolyline, [&](EntRecord& e) {
    if (broken || !HasPdfImageName(e)) return;
    ent_draw_dl(e, 0, true);
    AtrRecord img;
    const std::string image = ImageAttribute(e, img) ? AtrString(img) : std::string();
    int32_t page = 1, resolution = 100;
    PdfIntAtr(e, "PDF2BMPPGNO", page);
    PdfIntAtr(e, "PDF2BMPDPI", resolution);
    const std::string pdf = PdfTextAtr(e, "PDF2BMPNAME");
    const int32_t count = PdfPageCount(pdf, password);
    std::string line = msg_get(kMsgReconvertStart) + pdf;
    if (count > 1) line += " (" + msg_get(kMsgReconvertPage) + std::to_string(page) + ")";
    wrterr(line + msg_get(kMsgReconvertTo) + image + msg_get(kMsgReconvertEnd), true);
    // An entity without its own format code takes the one its image file's
    // extension names, never the previous entity's.
    int32_t format = 0;
    if (!PdfIntAtr(e, "PDF2BMPTYPE", format) || format == 0) format = PdfFormatOfExtension(PdfExtOf(image));
    std::string name;
    RerenderInto(e, password, false, format, resolution, name);
    ent_draw_dl(e, 1, true);
    MyBitBlast();
    if (brkpoll() != 0) {
      wrterri(kMsgReconvertBroken, true);
      broken = true;
    }
  });
  if (!broken) clrerr();
}

bool pdf_page_image_name(std::string& path, int32_t page, int32_t resolution) {
  const std::string marker = kPdfPageMarker + std::to_string(page);
  const size_t at = path.rfind(marker);
  if (at == std::string::npos) return false;
  const std::string display = msg_get(kMsgPdfPageName) + (page < 10 ? "0" : "") + std::to_string(page) + " (" +
                              std::to_string(resolution) + "dpi)";
  std::string target = path;
  target.replace(at, marker.size(), display);
  if (platform::FileExists(target)) {
    if (Read_Ini_Bool("PDF", "Overwrite On Reinsert", true)) {
      img_cache_drop(target);
    } else {
      const std::string base = PdfStem(target), ext = PdfExtOf(target);
      for (int n = 1; n < 100000; ++n) {
        target = base + " (" + msg_get(kMsgPdfCopyWord) + std::to_string(n) + ")" + ext;
        if (!platform::FileExists(target)) break;
      }
    }
  }
  if (!MovePdfImageOver(path, target)) return false;
  path = target;
  return true;
}

}  // namespace krvn
