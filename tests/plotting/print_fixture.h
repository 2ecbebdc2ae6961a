// The fixture of the printing tests: a drawing in memory, file printers
// registered through the printer layer (each job becomes a PDF file in a
// folder of the test), pen tables written into the pen-table folder, and
// the PDF readers the checks use (poppler's pdfinfo and pdftoppm).
#pragma once

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtGui/QImage>
#include <QtWidgets/QDialog>
#include <filesystem>
#include <string>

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

// qpdf checks a PDF file's structure when it is installed.
inline void ExpectQpdfAccepts(const std::string& file) {
  if (QStandardPaths::findExecutable("qpdf").isEmpty()) return;
  QProcess p;
  p.start("qpdf", {"--check", QString::fromStdString(file)});
  p.waitForFinished(30000);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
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
