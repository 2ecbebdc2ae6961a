// The fixture of the printing tests: a drawing in memory, file printers
// registered through the printer layer (each job becomes a PDF file in a
// folder of the test), pen tables written into the pen-table folder, and
// the PDF readers the checks use (poppler's pdfinfo and pdftoppm).
#pragma once

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>
#include <QtGui/QImage>
#include <QtWidgets/QDialog>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <poppler-qt6.h>
#include <string>
#include <vector>

#include "platform/printers/printer_service.h"
#include "plotting/setup/pen_table.h"
#include "plotting/setup/printer_attrs.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {

struct PdfPage {
  int pages = 0;
  double width = 0;  // points
  double height = 0;
};

inline PdfPage PdfInfo(const std::string& file) {
  QProcess p;
  p.start("pdfinfo", {QString::fromStdString(file)});
  p.waitForFinished(30000);
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  PdfPage page;
  const auto pages = QRegularExpression("Pages:\\s+(\\d+)").match(out);
  if (pages.hasMatch()) page.pages = pages.captured(1).toInt();
  const auto size = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts").match(out);
  if (size.hasMatch()) {
    page.width = size.captured(1).toDouble();
    page.height = size.captured(2).toDouble();
  }
  return page;
}

// The first page at dpi dots per inch.
inline QImage RenderPdf(const std::string& file, int dpi) {
  const std::string base = file + ".render";
  QProcess p;
  p.start("pdftoppm", {"-png", "-r", QString::number(dpi), "-singlefile", QString::fromStdString(file),
                       QString::fromStdString(base)});
  p.waitForFinished(30000);
  return QImage(QString::fromStdString(base + ".png"));
}

// One connected piece of ink on a page read with poppler, in points from
// the page's top-left corner; a stroke's length is its long side less its
// width (the round caps).
struct InkPiece {
  double left = 0, top = 0, right = 0, bottom = 0;
  bool atEdge = false;  // touches the page's edge: cut off by the paper
  double Length() const {
    const double w = right - left, h = bottom - top;
    return std::max(w, h) - std::min(w, h);
  }
  double CentreX() const { return (left + right) / 2; }
  double CentreY() const { return (top + bottom) / 2; }
};

struct InkPage {
  bool read = false;
  double width = 0, height = 0;  // points
  std::vector<InkPiece> pieces;
  // The longest piece that the paper does not cut; null when none.
  const InkPiece* LongestWhole() const {
    const InkPiece* best = nullptr;
    for (const InkPiece& p : pieces)
      if (!p.atEdge && (!best || p.Length() > best->Length())) best = &p;
    return best;
  }
};

// The first page of a PDF file drawn by poppler at dpi and cut into
// connected pieces of ink (anything clearly darker than the paper).
inline InkPage ReadInk(const std::string& file, double dpi = 288) {
  InkPage out;
  std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(QString::fromStdString(file));
  if (!doc || doc->isLocked() || doc->numPages() < 1) return out;
  std::unique_ptr<Poppler::Page> page = doc->page(0);
  if (!page) return out;
  const QSizeF size = page->pageSizeF();
  out.width = size.width();
  out.height = size.height();
  const QImage img = page->renderToImage(dpi, dpi).convertToFormat(QImage::Format_Grayscale8);
  if (img.isNull()) return out;
  out.read = true;
  const int w = img.width(), h = img.height();
  const double pt = 72.0 / dpi;
  std::vector<uint8_t> seen(static_cast<size_t>(w) * h, 0);
  const auto ink = [&](int x, int y) { return img.constScanLine(y)[x] < 220; };
  std::vector<std::pair<int, int>> stack;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (seen[static_cast<size_t>(y) * w + x] || !ink(x, y)) continue;
      int x0 = x, x1 = x, y0 = y, y1 = y;
      stack.assign(1, {x, y});
      seen[static_cast<size_t>(y) * w + x] = 1;
      while (!stack.empty()) {
        const auto [cx, cy] = stack.back();
        stack.pop_back();
        x0 = std::min(x0, cx), x1 = std::max(x1, cx), y0 = std::min(y0, cy), y1 = std::max(y1, cy);
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = cx + dx, ny = cy + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            uint8_t& s = seen[static_cast<size_t>(ny) * w + nx];
            if (s || !ink(nx, ny)) continue;
            s = 1;
            stack.push_back({nx, ny});
          }
      }
      InkPiece piece;
      piece.left = x0 * pt, piece.right = (x1 + 1) * pt, piece.top = y0 * pt, piece.bottom = (y1 + 1) * pt;
      piece.atEdge = x0 <= 1 || y0 <= 1 || x1 >= w - 2 || y1 >= h - 2;
      out.pieces.push_back(piece);
    }
  return out;
}

// qpdf checks a PDF file's structure when it is installed.
inline void ExpectQpdfAccepts(const std::string& file) {
  if (QStandardPaths::findExecutable("qpdf").isEmpty()) return;
  QProcess p;
  p.start("qpdf", {"--check", QString::fromStdString(file)});
  p.waitForFinished(30000);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
}

// The PDF file the test queue wrote for the job just sent, once it is
// whole; empty after a minute. A file appears in the queue's folder while
// its backend still writes it, and on a loaded machine the backend may
// take seconds more: the page is taken only when the scheduler holds no
// unfinished job for the queue, the file's size stays put between two
// looks, and poppler reads it.
inline std::filesystem::path AwaitQueuePdf(const std::filesystem::path& folder) {
  const char* queue = std::getenv("KRVN_TEST_QUEUE");
  const auto queueIdle = [&] {
    if (!queue) return true;
    QProcess p;
    p.start("lpstat", {"-o", QString::fromLocal8Bit(queue)});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return false;
    return p.readAllStandardOutput().trimmed().isEmpty();
  };
  const auto newest = [&] {
    std::filesystem::path found;
    std::filesystem::file_time_type when{};
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      if (entry.path().extension() != ".pdf") continue;
      const auto t = entry.last_write_time(ec);
      if (!ec && (found.empty() || t > when)) found = entry.path(), when = t;
    }
    return found;
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::uintmax_t lastSize = 0;
  std::filesystem::path last;
  while (std::chrono::steady_clock::now() < until) {
    const std::filesystem::path pdf = newest();
    std::error_code ec;
    const std::uintmax_t size = pdf.empty() ? 0 : std::filesystem::file_size(pdf, ec);
    if (!pdf.empty() && !ec && size > 0 && pdf == last && size == lastSize && queueIdle()) {
      std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(QString::fromStdString(pdf.string()));
      if (doc && !doc->isLocked() && doc->numPages() > 0) return pdf;
    }
    last = pdf, lastSize = ec ? 0 : size;
    QThread::msleep(300);
  }
  return {};
}

// A dialog that should have closed and did not fails the test instead of
// waiting for ever.
inline void CloseIfStillOpen(QWidget* dialog) {
  if (!dialog->isVisible()) return;
  ADD_FAILURE() << dialog->objectName().toStdString() << " stayed open";
  static_cast<QDialog*>(dialog)->reject();
}

// The title of a job started without a drawing window.
inline std::string JobTitleForTests() { return "krvnwin"; }

class PrintTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    EnsureApplication();  // printers need the application object
    setMessageTexts("KrvnWin.Msg", {{2618, "KRVNWIN.KPF"}, {4217, "KPF"}});
    std::filesystem::create_directories(printerFolder());
    platform::FilePrinterSpec a4;
    a4.name = "Test A4 Printer";
    a4.folder = printerFolder();
    a4.papers = {{1, "Letter", 2159, 2794}, {9, "A4", 2100, 2970}, {8, "A3", 2970, 4200}};
    a4.resolution = 300;
    a4.minWidth = 1000, a4.minLength = 1000, a4.maxWidth = 3000, a4.maxLength = 4200;
    a4.bins = {"Upper", "Lower"};
    a4.location = "Test bench";
    platform::RegisterFilePrinter(a4);
    platform::FilePrinterSpec plotter;
    plotter.name = "Test Plotter";
    plotter.folder = printerFolder();
    plotter.papers = {{8, "A3", 2970, 4200}, {66, "A2", 4200, 5940}};
    plotter.resolution = 600;
    platform::RegisterFilePrinter(plotter);
    platform::FilePrinterSpec broken;
    broken.name = "Broken Printer";
    broken.folder = printerFolder();
    broken.hasDeviceMode = false;
    platform::RegisterFilePrinter(broken);
  }
  void TearDown() override {
    platform::ClearFilePrinters();
    DrawingTest::TearDown();
  }
  std::string printerFolder() const { return nativePath("printed"); }
  // A pen-table file in the pen-table folder; its program path.
  std::string table(const std::string& name, const std::string& text) {
    writeFile("Support Files/Pen Tables/" + name, text);
    return path("Support Files/Pen Tables/" + name);
  }
  // Makes the file the drawing's pen table and loads it.
  static void pentable(const std::string& file) {
    pentable_attr_set(file);
    LoadColorAssignments(std::string());
    LoadPenTable(std::string());
  }
};

}  // namespace krvn::test
