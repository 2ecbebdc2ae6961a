#include "plotting/preview/krvn_printer.h"

#include <QtPrintSupport/QPrinter>

#include "core/global_state.h"
#include "core/settings.h"
#include "platform/paths.h"
#include "platform/printers/printer_service.h"
#include "plotting/pdf/emf_to_pdf.h"
#include "plotting/preview/print_preview_form.h"

namespace krvn {

TKRVNPrinter::TKRVNPrinter() = default;
TKRVNPrinter::~TKRVNPrinter() = default;

TKRVNPrinter& KRVNPrinter() {
  static TKRVNPrinter printer;
  return printer;
}

namespace {
// What the last job marked is kept for its preview, never for a new session.
void ForgetPrinterMarks() { KRVNPrinter().ForgetMarks(); }
KRVN_GLOBAL_RESET(&ForgetPrinterMarks);
}  // namespace

bool TKRVNPrinter::BeginDoc(const std::string& title, const std::string& fileName, bool preview) {
  if (device_ || recorder_) return false;
  if (!title.empty()) title_ = title;
  // The file name comes in the program's form; the printer writes to disk.
  job_ = platform::MakePrintJob(title_, fileName.empty() ? fileName : platform::ToNativePath(fileName));
  if (!job_ || !job_->isValid()) {
    job_.reset();
    return false;
  }
  if (preview) {
    // The job only tells the page; nothing is painted on it.
    const int res = job_->resolution();
    const QRect full = job_->pageLayout().fullRectPixels(res);
    const QRect paint = job_->pageLayout().paintRectPixels(res);
    paper_ = PreviewPaper{full.width(), full.height(), paint.left(), paint.top(), res, res};
    SetPreview(true);
    return recorder_ != nullptr;
  }
  device_ = std::make_unique<platform::PainterDevice>(job_.get());
  return true;
}

bool TKRVNPrinter::NewPage() {
  if (!device_) return false;
  return job_->newPage();
}

bool TKRVNPrinter::EndDoc() {
  if (recorder_) {
    SetPreview(false);
    job_.reset();
    return true;
  }
  if (!device_) return false;
  // The painter's end sends the job (or closes its file).
  device_.reset();
  const bool ok = job_->printerState() != QPrinter::Error;
  job_.reset();
  return ok;
}

platform::DrawDevice* TKRVNPrinter::CurrentContext() {
  if (recorder_) return recorder_.get();
  return device_.get();
}

platform::DrawDevice* TKRVNPrinter::SetPreview(bool on) {
  if (on == Recording()) return CurrentContext();
  if (on) {
    multiMetafile_ = Read_Ini_Bool("Plot Preview", "MultiMetafile", true);
    budget_ = int64_t{Read_Ini_Integer("Plot Preview", "MaxBitmapMegaBytes", 2)} * 1'048'576;
    lastMarked_ = lgl_addr{-1, 0};
    seen_[0] = seen_[1] = false;
    const int32_t w = paper_.physicalWidth > 0 ? paper_.physicalWidth - paper_.offsetX : 850;
    const int32_t h = paper_.physicalHeight > 0 ? paper_.physicalHeight - paper_.offsetY : 1100;
    recorder_ = std::make_unique<platform::EmfRecorder>(w, h, paper_.resolutionX > 0 ? paper_.resolutionX : 100,
                                                        paper_.resolutionY > 0 ? paper_.resolutionY : 100);
    // Each image copy counts its bytes; a spent budget starts a new metafile.
    recorder_->SetImageHook([this](int64_t bytes) {
      AddBitmapBytes(bytes);
      if (BitmapBudgetSpent()) NextMetafile();
    });
    bitmapBytes_ = 0;
    return recorder_.get();
  }
  std::vector<std::string> metafiles = recorder_->TakeMetafiles();
  recorder_.reset();
  ShowPlotPreview(metafiles, paper_);
  return CurrentContext();
}

void TKRVNPrinter::Mark(uint8_t kind, lgl_addr addr) {
  if (!recorder_ || (kind != 1 && kind != 2)) return;
  if (addr.page == lastMarked_.page && addr.offset == lastMarked_.offset) return;
  recorder_->Comment(LayerMarker(kind, addr));
  lastMarked_ = addr;
  seen_[kind - 1] = true;
}

platform::DrawDevice* TKRVNPrinter::NextMetafile() {
  if (!recorder_) return device_.get();
  if (recorder_->Count() == 1 && !multiMetafile_) return recorder_.get();
  recorder_->NextMetafile();
  bitmapBytes_ = 0;
  return recorder_.get();
}

}  // namespace krvn
