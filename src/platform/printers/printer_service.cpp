#include "platform/printers/printer_service.h"

#include <cups/cups.h>

#include <QtCore/QStringList>
#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtPrintSupport/QPrintEngine>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>
#include <algorithm>
#include <cmath>
#include <filesystem>

namespace krvn::platform {

namespace {

// Qt's private key under which its CUPS engine takes job options.
constexpr auto kCupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

struct PrinterState {
  std::vector<std::string> names;     // queues, then file printers
  size_t queueCount = 0;
  bool listed = false;
  std::vector<FilePrinterSpec> files;
  int32_t current = -1;
  DeviceMode mode;
  bool hasMode = false;
};

PrinterState& State() {
  static PrinterState s;
  return s;
}

const FilePrinterSpec* FileSpecAt(int32_t index) {
  PrinterState& s = State();
  if (index < static_cast<int32_t>(s.queueCount) || index >= static_cast<int32_t>(s.names.size())) return nullptr;
  const std::string& name = s.names[static_cast<size_t>(index)];
  for (const FilePrinterSpec& f : s.files)
    if (f.name == name) return &f;
  return nullptr;
}

QString Q(const std::string& s) { return QString::fromLocal8Bit(s.c_str()); }

std::string CupsOption(const std::string& queue, const char* option) {
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr);
  if (!dest) return {};
  const char* v = cupsGetOption(option, dest->num_options, dest->options);
  std::string value = v ? v : "";
  cupsFreeDests(1, dest);
  return value;
}

std::vector<std::string> CupsMediaSources(const std::string& queue) {
  std::vector<std::string> bins;
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr);
  if (!dest) return bins;
  if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
    if (ipp_attribute_t* a = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_SOURCE)) {
      for (int i = 0, n = ippGetCount(a); i < n; ++i)
        if (const char* v = ippGetString(a, i, nullptr)) bins.emplace_back(v);
    }
    cupsFreeDestInfo(info);
  }
  cupsFreeDests(1, dest);
  return bins;
}

QPrinterInfo QueueInfo(int32_t index) {
  PrinterState& s = State();
  if (index < 0 || index >= static_cast<int32_t>(s.queueCount)) return {};
  return QPrinterInfo::printerInfo(Q(s.names[static_cast<size_t>(index)]));
}

PrinterPaper PaperOf(const QPageSize& size) {
  PrinterPaper p;
  p.code = static_cast<int16_t>(size.windowsId());
  p.name = size.name().toStdString();
  const QSizeF mm = size.size(QPageSize::Millimeter);
  p.width = static_cast<int32_t>(std::lround(mm.width() * 10));
  p.length = static_cast<int32_t>(std::lround(mm.height() * 10));
  return p;
}

std::vector<PrinterPaper> PapersAt(int32_t index) {
  if (const FilePrinterSpec* f = FileSpecAt(index)) return f->papers;
  std::vector<PrinterPaper> papers;
  const QPrinterInfo info = QueueInfo(index);
  if (info.isNull()) return papers;
  for (const QPageSize& size : info.supportedPageSizes()) {
    // Papers without a Windows code cannot be stored by a drawing.
    if (size.windowsId() <= 0 || size.windowsId() >= kPaperUser) continue;
    papers.push_back(PaperOf(size));
  }
  return papers;
}

// The page size a device mode asks for on a printer with these papers.
QPageSize PageSizeOf(const DeviceMode& m, const std::vector<PrinterPaper>& papers) {
  if (m.paperSize == kPaperUser && m.paperWidth > 0 && m.paperLength > 0)
    return QPageSize(QSizeF(m.paperWidth / 10.0, m.paperLength / 10.0), QPageSize::Millimeter, QString(),
                     QPageSize::ExactMatch);
  for (const PrinterPaper& p : papers)
    if (p.code == m.paperSize) {
      const QPageSize::PageSizeId id = QPageSize::id(m.paperSize);
      if (id != QPageSize::Custom) return QPageSize(id);
      return QPageSize(QSizeF(p.width / 10.0, p.length / 10.0), QPageSize::Millimeter, Q(p.name),
                       QPageSize::ExactMatch);
    }
  if (!papers.empty()) return PageSizeOf(DeviceMode{1, papers.front().code, 0, 0, 1, {}, 0}, {papers.front()});
  return QPageSize(QPageSize::A4);
}

DeviceMode DefaultModeAt(int32_t index) {
  DeviceMode m;
  const std::vector<PrinterPaper> papers = PapersAt(index);
  if (FileSpecAt(index)) {
    if (!papers.empty()) m.paperSize = papers.front().code;
  } else {
    const QPrinterInfo info = QueueInfo(index);
    const int id = info.defaultPageSize().windowsId();
    m.paperSize = static_cast<int16_t>(id > 0 ? id : (papers.empty() ? 9 : papers.front().code));
  }
  return m;
}

void ApplyMode(QPrinter& printer, const DeviceMode& m, const std::vector<PrinterPaper>& papers) {
  QPageLayout layout(PageSizeOf(m, papers), m.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(0, 0, 0, 0));
  layout.setMode(QPageLayout::FullPageMode);
  printer.setPageLayout(layout);
  printer.setCopyCount(std::max<int>(1, m.copies));
}

}  // namespace

const std::vector<std::string>& PrinterList() {
  PrinterState& s = State();
  if (!s.listed) RefreshPrinterList();
  return s.names;
}

void RefreshPrinterList() {
  PrinterState& s = State();
  const std::string current = s.current >= 0 && s.current < static_cast<int32_t>(s.names.size())
                                  ? s.names[static_cast<size_t>(s.current)]
                                  : std::string();
  s.names.clear();
  for (const QString& n : QPrinterInfo::availablePrinterNames()) s.names.push_back(n.toStdString());
  s.queueCount = s.names.size();
  for (const FilePrinterSpec& f : s.files) s.names.push_back(f.name);
  s.listed = true;
  s.current = -1;
  for (size_t i = 0; i < s.names.size(); ++i)
    if (!current.empty() && s.names[i] == current) s.current = static_cast<int32_t>(i);
  if (s.current < 0) s.hasMode = false;
}

int32_t DefaultPrinterIndex() {
  const std::vector<std::string>& names = PrinterList();
  if (names.empty()) return -1;
  const std::string def = QPrinterInfo::defaultPrinterName().toStdString();
  for (size_t i = 0; i < names.size(); ++i)
    if (!def.empty() && names[i] == def) return static_cast<int32_t>(i);
  return 0;
}

void RegisterFilePrinter(const FilePrinterSpec& spec) {
  PrinterState& s = State();
  std::erase_if(s.files, [&](const FilePrinterSpec& f) { return f.name == spec.name; });
  s.files.push_back(spec);
  RefreshPrinterList();
}

void UnregisterFilePrinter(const std::string& name) {
  PrinterState& s = State();
  std::erase_if(s.files, [&](const FilePrinterSpec& f) { return f.name == name; });
  RefreshPrinterList();
}

void ClearFilePrinters() {
  State().files.clear();
  RefreshPrinterList();
}

int32_t CurrentPrinterIndex() {
  PrinterList();
  return State().current;
}

bool SelectPrinter(int32_t index) {
  PrinterState& s = State();
  if (index < 0 || index >= static_cast<int32_t>(PrinterList().size())) return false;
  s.current = index;
  ResetDeviceMode();
  return true;
}

void ResetDeviceMode() {
  PrinterState& s = State();
  s.hasMode = false;
  if (s.current < 0) return;
  if (const FilePrinterSpec* f = FileSpecAt(s.current)) {
    s.hasMode = f->hasDeviceMode;
  } else {
    s.hasMode = !QueueInfo(s.current).isNull();
  }
  s.mode = s.hasMode ? DefaultModeAt(s.current) : DeviceMode{};
}

bool HasDeviceMode() { return State().current >= 0 && State().hasMode; }

DeviceMode& CurrentDeviceMode() { return State().mode; }

std::string CurrentPrinterName() {
  const PrinterState& s = State();
  if (s.current < 0 || s.current >= static_cast<int32_t>(s.names.size())) return {};
  return s.names[static_cast<size_t>(s.current)];
}

std::string CurrentPrinterLocation() {
  const PrinterState& s = State();
  if (const FilePrinterSpec* f = FileSpecAt(s.current)) return f->location;
  const QPrinterInfo info = QueueInfo(s.current);
  return info.isNull() ? std::string() : info.location().toStdString();
}

bool OpenPrinter(const std::string& name) {
  const std::vector<std::string>& names = PrinterList();
  const auto it = std::find(names.begin(), names.end(), name);
  if (it == names.end()) return false;
  const int32_t index = static_cast<int32_t>(it - names.begin());
  if (const FilePrinterSpec* f = FileSpecAt(index)) return f->hasDeviceMode;
  if (QueueInfo(index).isNull()) return false;
  // A stopped queue (printer-state 5) takes no jobs.
  return CupsOption(name, "printer-state") != "5";
}

std::vector<PrinterPaper> PrinterPapers() {
  if (!HasDeviceMode()) return {};
  return PapersAt(State().current);
}

std::vector<std::string> PrinterBins() {
  if (!HasDeviceMode()) return {};
  if (const FilePrinterSpec* f = FileSpecAt(State().current)) return f->bins;
  return CupsMediaSources(CurrentPrinterName());
}

bool CustomPaperLimits(int32_t& smallest, int32_t& largest) {
  if (!HasDeviceMode()) return false;
  int32_t minW = 0, minL = 0, maxW = 0, maxL = 0;
  if (const FilePrinterSpec* f = FileSpecAt(State().current)) {
    minW = f->minWidth, minL = f->minLength, maxW = f->maxWidth, maxL = f->maxLength;
  } else {
    const QPrinterInfo info = QueueInfo(State().current);
    if (!info.supportsCustomPageSizes()) return false;
    const QSizeF lo = info.minimumPhysicalPageSize().size(QPageSize::Millimeter);
    const QSizeF hi = info.maximumPhysicalPageSize().size(QPageSize::Millimeter);
    minW = static_cast<int32_t>(std::lround(lo.width() * 10));
    minL = static_cast<int32_t>(std::lround(lo.height() * 10));
    maxW = static_cast<int32_t>(std::lround(hi.width() * 10));
    maxL = static_cast<int32_t>(std::lround(hi.height() * 10));
  }
  if (maxW <= 0 || maxL <= 0) return false;
  const auto pack = [](int32_t w, int32_t l) {
    return static_cast<int32_t>((static_cast<uint32_t>(std::clamp(l, 0, 32767)) << 16) |
                                static_cast<uint32_t>(std::clamp(w, 0, 32767)));
  };
  smallest = pack(minW, minL);
  largest = pack(maxW, maxL);
  return true;
}

int32_t PrinterResolution() {
  if (!HasDeviceMode()) return 0;
  if (const FilePrinterSpec* f = FileSpecAt(State().current)) return f->resolution;
  QPrinter printer(QueueInfo(State().current), QPrinter::HighResolution);
  return printer.resolution();
}

void PhysicalPage(int32_t& width, int32_t& height, int32_t& offsetX, int32_t& offsetY) {
  width = height = offsetX = offsetY = 0;
  if (!HasDeviceMode()) return;
  const int32_t dpi = PrinterResolution();
  const DeviceMode& m = State().mode;
  QPageLayout layout(PageSizeOf(m, PrinterPapers()), m.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(0, 0, 0, 0));
  const QRect full = layout.fullRectPixels(dpi);
  width = full.width();
  height = full.height();
  if (FileSpecAt(State().current)) return;
  // A queue's printable area lies inside its hardware margins.
  QPrinter printer(QueueInfo(State().current), QPrinter::HighResolution);
  ApplyMode(printer, m, PrinterPapers());
  const QMarginsF margins = QPrinterInfo(printer).isNull() ? QMarginsF() : printer.pageLayout().minimumMargins();
  offsetX = static_cast<int32_t>(std::lround(margins.left() / 72.0 * dpi));
  offsetY = static_cast<int32_t>(std::lround(margins.top() / 72.0 * dpi));
}

void PrintablePage(int32_t& width, int32_t& height) {
  int32_t ox = 0, oy = 0;
  PhysicalPage(width, height, ox, oy);
  if (width == 0 || FileSpecAt(State().current)) return;
  QPrinter printer(QueueInfo(State().current), QPrinter::HighResolution);
  ApplyMode(printer, State().mode, PrinterPapers());
  const QMarginsF m = printer.pageLayout().minimumMargins();
  const int32_t dpi = PrinterResolution();
  const auto dots = [dpi](double points) { return static_cast<int32_t>(std::lround(points / 72.0 * dpi)); };
  width = std::max(0, width - dots(m.left()) - dots(m.right()));
  height = std::max(0, height - dots(m.top()) - dots(m.bottom()));
}

std::string FilePrinterOutput(const std::string& title) {
  const FilePrinterSpec* f = FileSpecAt(State().current);
  if (!f) return {};
  std::string safe = title.empty() ? std::string("print") : title;
  std::replace_if(safe.begin(), safe.end(), [](char c) { return c == '/' || c == '\\'; }, '-');
  return (std::filesystem::path(f->folder) / (safe + ".pdf")).string();
}

std::unique_ptr<QPrinter> MakePrintJob(const std::string& title, const std::string& outputFile) {
  if (!HasDeviceMode()) return nullptr;
  PrinterState& s = State();
  const std::vector<PrinterPaper> papers = PrinterPapers();
  std::unique_ptr<QPrinter> printer;
  if (const FilePrinterSpec* f = FileSpecAt(s.current)) {
    printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setResolution(f->resolution);
    printer->setOutputFileName(Q(outputFile.empty() ? FilePrinterOutput(title) : outputFile));
  } else {
    printer = std::make_unique<QPrinter>(QueueInfo(s.current), QPrinter::HighResolution);
    if (!outputFile.empty()) {
      printer->setOutputFormat(QPrinter::PdfFormat);
      printer->setOutputFileName(Q(outputFile));
    } else if (!s.mode.bin.empty()) {
      printer->printEngine()->setProperty(kCupsOptionsKey,
                                          QStringList{QStringLiteral("InputSlot"), Q(s.mode.bin)});
    }
  }
  printer->setDocName(Q(title));
  printer->setFullPage(true);
  ApplyMode(*printer, s.mode, papers);
  return printer;
}

}  // namespace krvn::platform
