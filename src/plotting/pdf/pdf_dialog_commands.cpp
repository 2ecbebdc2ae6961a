#include "plotting/pdf/pdf_dialog_commands.h"

#include <cstring>

#include <QtGui/QImageReader>

#include "commands/dialog_commands.h"
#include "commands/state_machine.h"
#include "core/folders.h"
#include "core/messages.h"
#include "database/attributes.h"
#include "database/entity_store.h"
#include "display/drawing_surface.h"
#include "display/redraw.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "plotting/pdf/pdf_dialogs.h"
#include "plotting/pdf/pdf_file_tools.h"
#include "plotting/pdf/pdf_page_images.h"
#include "plotting/pdf/pdf_security.h"
#include "styles/fill_commands/fill_menus_image.h"
#include "commands/active_drawing.h"

namespace krvn {

namespace {

PdfInsertRecord& PdfPart(DialogCommandRecord& r) { return DialogCommandPart<PdfInsertRecord>(r); }

void PutPdfText(char* dest, size_t size, const std::string& s) {
  const size_t n = std::min(s.size(), size - 1);
  std::memcpy(dest, s.data(), n);
  dest[n] = '\0';
}

std::string PdfPageFile(const PdfInsertRecord& p, int32_t page) {
  std::string name = p.pattern;
  const size_t at = name.find("%p");
  if (at != std::string::npos) name.replace(at, 2, std::to_string(page));
  return name;
}

// The size in pixels of a rendered page; the page's size in inches follows
// from the resolution it was rendered at.
bool PdfPageInches(const std::string& file, int32_t resolution, double& w, double& h) {
  QImageReader reader(QString::fromLocal8Bit(platform::ToNativePath(file).c_str()));
  const QSize size = reader.size();
  if (!size.isValid() || resolution <= 0) return false;
  w = static_cast<double>(size.width()) / resolution;
  h = static_cast<double>(size.height()) / resolution;
  return true;
}

// Enters the image placement with the page's image; kResultDone when its
// file is missing.
int32_t PlacePdfPage(DialogCommandRecord& r, int32_t page) {
  PdfInsertRecord& p = PdfPart(r);
  std::string file = PdfPageFile(p, page);
  if (!platform::FileExists(file) || !pdf_page_image_name(file, page, p.resolution)) return kResultDone;
  int32_t next = kResultDone;
  ImageRectRequest& q = r.more.image;
  callMenu5013(file, &q, &next);
  q.pdfPage = 1;
  const std::string pdf = p.pdfName;
  q.pdfName[0] = static_cast<uint8_t>(std::min<size_t>(pdf.size(), 255));
  std::memcpy(q.pdfName + 1, pdf.data(), q.pdfName[0]);
  q.resolution = p.resolution;
  q.pageNumber = page;
  q.renderKind = p.format;
  q.scaledPage = p.fixedSize;
  // The page's size in inches, as the frame of a page placed at paper size
  // reads it back.
  double w = 0, h = 0;
  if (PdfPageInches(file, p.resolution, w, h)) {
    q.pageWidth = w;
    q.pageHeight = h;
  }
  q.replace = 0;
  p.page = page;
  return next;
}

void UnableToInsert() {
  platform::ShowMessageDialog("Unable to insert PDF file!", platform::kMtError, platform::kMbOK);
}

int32_t InsertPdfPages(DialogCommandRecord& r, bool fixedSize) {
  PdfInsertRecord& p = PdfPart(r);
  std::memset(&p, 0, sizeof p);
  p.fixedSize = fixedSize ? 1 : 0;
  DrawingFileDialog d;
  d.title = msg_get(kMsgPdfInsertTitle);
  d.filter = msg_get(kMsgPdfFilter);
  d.defaultExt = msg_get(kMsgPdfDefaultExt);
  d.folder = GetPathFolderDef(PATH_SAVEASPDF, "PDF\\");
  std::vector<std::string> names;
  int filterIndex = 1;
  if (!RunDrawingFileDialog(d, names, filterIndex) || names.empty()) return kResultDone;
  const std::string pdf = names.front();
  SetPathFolder(pdf, PATH_SAVEASPDF, false);
  if (pdf.size() > 255) {
    UnableToInsert();
    return kResultDone;
  }
  PutPdfText(p.pdfName, sizeof p.pdfName, pdf);
  PdfPasswords pw;
  if (!OpenPdfForUse(pdf, true, false, pw, 0)) {
    UnableToInsert();
    return kResultDone;
  }
  const std::string& password = pw.ownerObtained ? pw.password : pw.userPassword;
  std::string ext;
  p.format = PdfImageSettings(ext, p.resolution);
  const size_t dot = pdf.find_last_of('.');
  const size_t slash = pdf.find_last_of("\\/");
  const std::string base = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? pdf.substr(0, dot)
                                                                                                   : pdf;
  PutPdfText(p.pattern, sizeof p.pattern, base + kPdfPageMarker + "%p" + ext);
  std::string error;
  int count = 0;
  if (!PdfKitPageCount(PdfNativePath(pdf), password, count, error)) {
    UnableToInsert();
    return kResultDone;
  }
  p.count = count;
  {
    platform::BusyCursor busy;
    for (int page = 1; page <= count; ++page) {
      if (!RenderPdfPageWithPassword(PdfPageFile(p, page), pdf, password, page, p.format, p.resolution, error)) {
        platform::ShowMessageDialog(msg_get(kMsgPdfRenderError) + "\n" + error + "\n" +
                                        msg_get(kMsgPdfRenderErrorTail),
                                    platform::kMtError, platform::kMbOK);
        // The pages already rendered are not left behind.
        for (int k = 1; k < page; ++k) platform::DeleteFile(PdfPageFile(p, k));
        return kResultDone;
      }
    }
  }
  return PlacePdfPage(r, 1);
}

// After a page was placed: the next one, or, when the placement was left,
// the remaining pages only get their final names.
int32_t NextPdfPage(DialogCommandRecord& r, int32_t again) {
  PdfInsertRecord& p = PdfPart(r);
  const int32_t page = p.page + 1;
  if (r.more.image.ended) {
    for (int32_t k = page; k <= p.count; ++k) {
      std::string file = PdfPageFile(p, k);
      if (!platform::FileExists(file)) break;
      pdf_page_image_name(file, k, p.resolution);
    }
    return 0;
  }
  if (page > p.count || !platform::FileExists(PdfPageFile(p, page))) return 0;
  return again;
}

int32_t ReinsertPdfPage(DialogCommandRecord& r) {
  PdfInsertRecord& p = PdfPart(r);
  std::memset(&p, 0, sizeof p);
  EntRecord e;
  if (isnil(pending_addr) || !ent_get(e, pending_addr, false)) return kResultDone;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  const lgl_addr first = e.atrfirst;
  AtrRecord a;
  if (!atr_findin(space, first, "PDF2BMPIMAGE", a)) return kResultDone;
  const std::string file = AtrString(a);
  if (file.empty() || file.size() > 255 || !platform::FileExists(file)) return kResultDone;
  p.reinsert = pending_addr;
  int32_t next = kResultDone;
  ImageRectRequest& q = r.more.image;
  callMenu5013(file, &q, &next);
  q.pdfPage = 1;
  if (atr_findin(space, first, "PDF2BMPDPI", a)) q.resolution = a.value.intVal;
  if (atr_findin(space, first, "PDF2BMPPGNO", a)) q.pageNumber = a.value.intVal;
  if (atr_findin(space, first, "PDF2BMPTYPE", a)) q.renderKind = a.value.intVal;
  if (atr_findin(space, first, "PDF2BMPNAME", a)) {
    const std::string pdf = AtrString(a).substr(0, 255);
    q.pdfName[0] = static_cast<uint8_t>(pdf.size());
    std::memcpy(q.pdfName + 1, pdf.data(), pdf.size());
  }
  if (atr_findin(space, first, "PDF2BMPINSPT", a)) {
    q.corner = a.value.pntVal;
  }
  q.replace = 1;
  ContextMenuEntity() = pending_addr;
  return next;
}

}  // namespace

int32_t PdfDialogStep(DialogCommandRecord& r) {
  const int32_t command = r.command;
  switch (command) {
    case kCmdPdfInsert:
    case kCmdPdfInsertSized:
      return InsertPdfPages(r, command == kCmdPdfInsertSized);
    case kCmdPdfInsertNext:
    case kCmdPdfInsertSizedNext:
      return PlacePdfPage(r, PdfPart(r).page + 1);
    case kCmdPdfReinsert:
      return ReinsertPdfPage(r);
    default:
      break;
  }
  r.command = 0;
  switch (command) {
    case kCmdPdfSettings: ShowPdfSettings(); break;
    case kCmdPdfMerge: MergePdfFilesCommand(); break;
    case kCmdPdfCompress: CompressPdfFileCommand(); break;
    case kCmdPdfPassword: PasswordPdfFilesCommand(); break;
    case kCmdPdfPermissions: SecurePdfFilesCommand(); break;
    default: break;
  }
  return kResultDone;
}

int32_t PdfDialogContinue(DialogCommandRecord& r) {
  switch (r.command) {
    case kCmdPdfInsert:
    case kCmdPdfInsertNext:
      return NextPdfPage(r, kCmdPdfInsertNext);
    case kCmdPdfInsertSized:
    case kCmdPdfInsertSizedNext:
      return NextPdfPage(r, kCmdPdfInsertSizedNext);
    case kCmdPdfReinsert: {
      EntRecord e;
      const lgl_addr at = ContextMenuEntity();
      if (!r.more.image.ended && !isnil(at) && ent_get(e, at, false)) {
        ent_draw_dl(e, 1, true);
        MyBitBlast();
      }
      return 0;
    }
    default:
      return 0;
  }
}

void RegisterPdfDialogCommands() {
  AddDialogCommands(kCmdPdfInsert, kCmdPdfPermissions, {&PdfDialogStep, &PdfDialogContinue});
}

}  // namespace krvn
