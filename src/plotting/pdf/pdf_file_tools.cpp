#include "plotting/pdf/pdf_file_tools.h"

#include <QtGui/QImage>

#include "core/folders.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "controls/image_open_dialogs.h"
#include "platform/raster_codecs.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/pdf_kit/pdf_kit.h"
#include "plotting/pdf/pdf_recompress.h"
#include "plotting/pdf/pdf_security.h"
#include "commands/active_drawing.h"

namespace krvn {

namespace {

bool ReadOverlayImage(const std::string& file, QImage& image) {
  const std::string native = platform::ToNativePath(file);
  if (image.load(QString::fromLocal8Bit(native.c_str())) && !image.isNull()) return true;
  return RasterCodecRead(native, image) && !image.isNull();
}

}  // namespace

void MergePdfFiles(const std::string& output, const std::vector<std::string>& inputs) {
  const size_t n = inputs.size() > 1 ? inputs.size() : 0;
  std::vector<std::string> left;
  if (inputs.size() > 1) {
    for (const std::string& f : inputs)
      if (!IsPdfPasswordProtected(f)) left.push_back(f);
    if (left.size() > 1) {
      std::vector<std::string> open;
      for (const std::string& f : left)
        if (!IsPdfRestricted(f, std::string())) open.push_back(f);
      left.swap(open);
    }
  }
  if (n == 0 || left.size() != n) {
    platform::ShowMessageDialog(msg_get(kMsgPdfMergeRefused), platform::kMtError, platform::kMbOK);
    return;
  }
  std::vector<std::string> natives;
  for (const std::string& f : left) natives.push_back(PdfNativePath(f));
  int error = 0;
  int merged = 0;
  {
    platform::BusyCursor busy;
    // The output is replaced only by a complete merge: an existing file
    // stays as it was when any input fails.
    merged = PdfKitMergeFiles(natives, PdfNativePath(output), error);
  }
  if (merged == 0 && error != 0 && error != kPdfErrPasswordNeeded) {
    ReportPdfError(kMsgPdfAnalyseFailed, std::to_string(error));
    return;
  }
  if (merged < static_cast<int>(n)) {
    wrterri(kMsgPdfMergeShort, true);
    return;
  }
  wrterr(std::to_string(merged) + msg_get(kMsgPdfMerged) + output + "\".", true);
}

void MergePdfFilesCommand() {
  std::string output;
  for (;;) {
    DrawingFileDialog d;
    d.save = true;
    d.title = msg_get(kMsgPdfMergeSaveTitle);
    d.filter = msg_get(kMsgPdfFilter);
    d.defaultExt = msg_get(kMsgPdfDefaultExt);
    d.folder = GetPathFolder(PATH_SAVEASPDF, false);
    d.fileName = output;
    std::vector<std::string> names;
    int filterIndex = 1;
    if (!RunDrawingFileDialog(d, names, filterIndex) || names.empty()) return;
    output = names.front();
    if (!platform::FileExists(output)) break;
    const int answer = platform::ShowMessageDialog(
        msg_get(kMsgPdfOverwrite1) + output + msg_get(kMsgPdfOverwrite2), platform::kMtConfirmation,
        platform::kMbYesNoCancel);
    if (answer == platform::kMrYes) break;
  }
  std::vector<std::string> inputs;
  if (!AskPdfFiles(kMsgPdfMergeOpenTitle, inputs)) return;
  MergePdfFiles(output, inputs);
}

bool OverlayImageOnPdf(const std::string& pdfFile, const std::string& imageFile) {
  PdfPasswords pw;
  if (!OpenPdfForUse(pdfFile, true, false, pw, 0)) return false;
  const std::string native = PdfNativePath(pdfFile);
  PdfKitDocument doc;
  if (!doc.LoadFromFile(native, pw.ownerObtained ? pw.password : pw.userPassword)) {
    ReportPdfError(kMsgPdfLoadFailed, std::to_string(doc.LastErrorCode()));
    return false;
  }
  QImage image;
  if (!ReadOverlayImage(imageFile, image) || !doc.OverlayImage(image, 0.5)) {
    ReportPdfError(kMsgPdfImageAddFailed, msg_get(kMsgPdfImageAddFailedTail));
    return false;
  }
  if (!doc.SaveToFile(native)) {
    ReportPdfError(kMsgPdfSaveFailed, pdfFile);
    return false;
  }
  platform::ShowMessageDialog(msg_get(kMsgPdfOverlaid) + "\n" + pdfFile, platform::kMtInformation, platform::kMbOK);
  return true;
}

void OverlayImageCommand() {
  std::vector<std::string> files;
  if (!AskPdfFiles(kMsgPdfOverlayTitle, files)) return;
  std::string image;
  if (!img_open_dialog(kMsgOverlayImageTitle, PATH_BMP, image) || image.empty()) return;
  for (const std::string& f : files) OverlayImageOnPdf(f, image);
}

void CompressPdfFileCommand() {
  std::vector<std::string> files;
  if (!AskPdfFiles(kMsgPdfMergeOpenTitle, files)) return;
  bool ok = true;
  {
    platform::BusyCursor busy;
    for (const std::string& f : files) {
      PdfPasswords pw;
      ok = OpenPdfForUse(f, false, false, pw, 0) && !pw.passwordNeeded && RecompressPdf(PdfNativePath(f)) && ok;
    }
  }
  if (ok) wrterr("Success!", true);
  else platform::ShowMessageDialog("Unable to compress PDF file!", platform::kMtError, platform::kMbOK);
}

}  // namespace krvn
