#include "plotting/preview/krvn_printer.h"

#include <QtPrintSupport/QPrinter>

#include "platform/paths.h"
#include "platform/printers/printer_service.h"

namespace krvn {

TKRVNPrinter::TKRVNPrinter() = default;
TKRVNPrinter::~TKRVNPrinter() = default;

TKRVNPrinter& KRVNPrinter() {
  static TKRVNPrinter printer;
  return printer;
}

bool TKRVNPrinter::BeginDoc(const std::string& title, const std::string& fileName, bool /*preview*/) {
  if (device_) return false;
  if (!title.empty()) title_ = title;
  // The file name comes in the program's form; the printer writes to disk.
  job_ = platform::MakePrintJob(title_, fileName.empty() ? fileName : platform::ToNativePath(fileName));
  if (!job_ || !job_->isValid()) {
    job_.reset();
    return false;
  }
  device_ = std::make_unique<platform::PainterDevice>(job_.get());
  return true;
}

bool TKRVNPrinter::NewPage() {
  if (!device_) return false;
  return job_->newPage();
}

bool TKRVNPrinter::EndDoc() {
  if (!device_) return false;
  // The painter's end sends the job (or closes its file).
  device_.reset();
  const bool ok = job_->printerState() != QPrinter::Error;
  job_.reset();
  return ok;
}

}  // namespace krvn
