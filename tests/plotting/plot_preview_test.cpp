// Preview jobs on the printer proxy: pages recorded as metafiles with their
// layer markers and bitmap budget, and the preview window they open, driven
// by Qt's own mouse and key events, saving the page as a PDF file that
// poppler draws.
#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QPainter>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/layers.h"
#include "platform/dialogs.h"
#include "platform/emf_player.h"
#include "platform/emf_records.h"
#include "platform/emf_recorder.h"
#include "plotting/preview/krvn_printer.h"
#include "plotting/preview/preview_save_as.h"
#include "plotting/preview/print_preview_form.h"
#include "plotting/setup/print_setup.h"
#include "plotting/setup/printer_routines.h"
#include "plotting/print_fixture.h"

namespace krvn::test {
namespace {

// Runs fn once a modal window of that class shows (from inside its loop).
template <class W>
void WhenShown(std::function<void(W*)> fn) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, fn] {
    if (auto* w = dynamic_cast<W*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      fn(w);
    }
  });
  timer->start();
}

size_t Comments(const std::string& emf) {
  size_t n = 0;
  platform::EmfHeader h;
  platform::WalkEmf(emf, h, [&](const platform::EmfOp& op) {
    n += op.type == platform::kEmfGdiComment;
    return true;
  });
  return n;
}

class PlotPreviewTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    setMessageTexts("KrvnWin.Msg", {{2618, "KRVNWIN.KPF"}, {4217, "KPF"}, {3091, "PDF file (*.pdf)"},
                                    {3093, "pdf"}, {3095, "Enhanced metafile (*.emf)"}});
    int32_t index = -1;
    ASSERT_TRUE(FindPrinter("Test A4 Printer", index));
    SetSetupPrinterName("Test A4 Printer");
  }
  // Ends the preview job; fn sees the preview window, which it must close.
  void endWith(std::function<void(TPrintPreviewForm*)> fn) {
    WhenShown<TPrintPreviewForm>(fn);
    ASSERT_TRUE(EndPrintJob());
  }
};

TEST_F(PlotPreviewTest, ASpentBitmapBudgetStartsTheNextMetafile) {
  for (const bool multi : {true, false}) {
    Write_Ini_Integer("Plot Preview", "MaxBitmapMegaBytes", 1);
    Write_Ini_Bool("Plot Preview", "MultiMetafile", multi);
    ASSERT_TRUE(StartPrintJob(false, true));
    ASSERT_TRUE(KRVNPrinter().Recording());
    platform::DrawDevice* dc = KRVNPrinter().CurrentContext();
    ASSERT_NE(dc, nullptr);
    // 200 x 1000 pixels of 24 bits: 600,000 bytes a band.
    QImage band(200, 1000, QImage::Format_RGB32);
    band.fill(Qt::blue);
    dc->SetClip(0, 0, 1500, 1500);
    dc->CopyImage(band, 0, 0, 200, 1000, 0, 0);
    EXPECT_EQ(KRVNPrinter().MetafileCount(), 1u);
    dc->CopyImage(band, 0, 0, 200, 1000, 0, 1000);
    // 1,200,000 bytes spend the budget of 1,048,576: the third band goes on.
    EXPECT_EQ(KRVNPrinter().MetafileCount(), multi ? 2u : 1u);
    dc->CopyImage(band, 0, 0, 200, 1000, 200, 0);
    EXPECT_EQ(KRVNPrinter().BitmapBytes(), multi ? 600'000 : 1'800'000);
    EXPECT_EQ(KRVNPrinter().CurrentContext(), dc);  // the drawing keeps its device
    size_t pages = 0;
    endWith([&](TPrintPreviewForm* form) {
      pages = form->PageImages().size();
      form->reject();
    });
    EXPECT_EQ(pages, multi ? 2u : 1u);
    EXPECT_FALSE(KRVNPrinter().Recording());
  }
}

TEST_F(PlotPreviewTest, LayerMarkersAreWrittenOncePerAddressAndOnlyWhileRecording) {
  KRVNPrinter().MarkLayer({1, 64});  // no job: nothing to mark
  EXPECT_FALSE(KRVNPrinter().KindSeen(1));
  ASSERT_TRUE(StartPrintJob(false, true));
  KRVNPrinter().MarkLayer({1, 64});
  KRVNPrinter().MarkLayer({1, 64});
  KRVNPrinter().MarkView({1, 64 * 3});
  KRVNPrinter().MarkLayer({1, 64});
  EXPECT_TRUE(KRVNPrinter().KindSeen(1));
  EXPECT_TRUE(KRVNPrinter().KindSeen(2));
  size_t comments = 0;
  endWith([&](TPrintPreviewForm* form) {
    for (const std::string& p : form->PageImages()) comments += Comments(p);
    form->reject();
  });
  EXPECT_EQ(comments, 3u);
}

TEST_F(PlotPreviewTest, ZoomLevelsKeysAndTheQuarterTurn) {
  EXPECT_EQ(ZoomFactor(0), 1);
  EXPECT_EQ(ZoomFactor(1), 2);
  EXPECT_EQ(ZoomFactor(-1), 0.5);
  EXPECT_EQ(ZoomFactor(10), 11);
  EXPECT_DOUBLE_EQ(ZoomFactor(-10), 1.0 / 11);
  // A page recorded lying, 3,000 wide and 2,000 high, for a standing
  // paper: a point (100, 50) of it is (50, 2,900) on the page image, which
  // is 2,000 wide and 3,000 high.
  platform::EmfRecorder r(3000, 2000, 300, 300);
  r.SetPen(0, 0, platform::PenCap::Round, {});
  r.MoveTo({100, 2000 - 1 - 50});
  const platform::DevPoint to{200, 2000 - 1 - 50};
  r.PolylineTo(&to, 1);
  const PreviewPaper paper{2000, 3000, 0, 0, 300, 300};
  TPrintPreviewForm form(r.TakeMetafiles(), paper);
  SetSavevarAutosaveInterval(5);
  form.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(SavevarAutosaveInterval(), 0);  // no autosave during the preview
  platform::EmfHeader h;
  ASSERT_TRUE(platform::DecodeEmfHeader(form.PageImages()[0], h));
  EXPECT_EQ(h.deviceWidth, 2000);
  EXPECT_EQ(h.deviceHeight, 3000);
  std::vector<platform::EmfPt> points;
  platform::WalkEmf(form.PageImages()[0], h, [&](const platform::EmfOp& op) {
    if (op.type == platform::kEmfMoveToEx) points = op.points;
    return true;
  });
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].x, 50);
  EXPECT_EQ(points[0].y, 2900);

  auto* zoomIn = form.findChild<QPushButton*>("ZoomInButton");
  auto* zoomOut = form.findChild<QPushButton*>("ZoomOutButton");
  QWidget* whitePaper = form.findChild<QWidget*>("WhitePaper");
  ASSERT_TRUE(zoomIn && zoomOut && whitePaper);
  const QRect paper0 = form.PaperRect();
  for (int i = 0; i < 9; ++i) QTest::mouseClick(zoomIn, Qt::LeftButton);
  EXPECT_EQ(form.zoomlevel(), 9);
  QTest::mouseClick(whitePaper, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(form.zoomlevel(), 10);
  EXPECT_FALSE(zoomIn->isEnabled());
  QTest::mouseClick(whitePaper, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(form.zoomlevel(), 10);
  EXPECT_EQ(form.PaperRect().width(), qRound(11.0 * paper0.width()));
  // Shift zooms out; the full page button starts again.
  QTest::mouseClick(whitePaper, Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 5));
  EXPECT_EQ(form.zoomlevel(), 9);
  QTest::mouseClick(form.findChild<QPushButton*>("FullPageButton"), Qt::LeftButton);
  EXPECT_EQ(form.zoomlevel(), 0);
  EXPECT_EQ(form.PaperRect(), paper0);
  // The right arrow pans by a fifth of the view.
  QWidget* view = form.findChild<QWidget*>("ViewArea");
  const int left = form.PaperRect().left();
  QTest::keyClick(whitePaper, Qt::Key_Right);
  EXPECT_EQ(form.PaperRect().left(), left - qRound(view->width() * 0.2));
  // A right click closes the window.
  QTest::mouseClick(whitePaper, Qt::RightButton);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(SavevarAutosaveInterval(), 5);
}

TEST_F(PlotPreviewTest, SaveAsPdfWithDrawingLayersFromThePreviewWindow) {
  Write_Ini_Integer("Plot Preview", "PDFLayering", 0);
  ASSERT_TRUE(StartPrintJob(false, true));
  platform::DrawDevice* dc = KRVNPrinter().CurrentContext();
  ASSERT_NE(dc, nullptr);
  const int32_t w = dc->Width(), h = dc->Height();
  const lgl_addr layer = NewLayer().addr;
  ASSERT_GE(BuildLayerList().IndexOfAddress(layer), 0);
  KRVNPrinter().MarkLayer(layer);
  dc->SetPen(0x0000FF, 12, platform::PenCap::Round, {});
  const int32_t y = h / 4;
  dc->MoveTo({100, y});
  const platform::DevPoint to{w - 100, y};
  dc->PolylineTo(&to, 1);

  const std::string file = nativePath("Sheet.pdf");
  bool saved = false;
  int zoomAfterClick = -1;
  endWith([&](TPrintPreviewForm* form) {
    QWidget* paper = form->findChild<QWidget*>("WhitePaper");
    QTest::mouseClick(paper, Qt::LeftButton, {}, paper->rect().center());
    zoomAfterClick = form->zoomlevel();
    WhenShown<QFileDialog>([&](QFileDialog* d) {
      auto* group = d->findChild<QGroupBox*>("FPDfPDFOptionsGroup");
      ASSERT_NE(group, nullptr);
      EXPECT_TRUE(group->isEnabled());
      const auto radios = group->findChildren<QRadioButton*>();
      ASSERT_EQ(radios.size(), 3);
      EXPECT_FALSE(radios[2]->isEnabled());  // no layout view was marked
      // On its round button: the rest of the row takes no click.
      QTest::mouseClick(radios[1], Qt::LeftButton, {}, QPoint(6, radios[1]->height() / 2));
      EXPECT_TRUE(radios[1]->isChecked());
      auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(edit, nullptr);
      // Typed text would open the completer's list, which takes the Return.
      edit->setText(QString::fromStdString(file));
      QTest::keyClick(edit, Qt::Key_Return);
    });
    QTest::mouseClick(form->findChild<QPushButton*>("SaveButton"), Qt::LeftButton);
    saved = std::filesystem::exists(file);
    QTest::keyClick(paper, Qt::Key_Escape);
    if (form->isVisible()) {
      ADD_FAILURE() << "Esc did not close the preview";
      form->reject();
    }
  });
  EXPECT_EQ(zoomAfterClick, 1);
  ASSERT_TRUE(saved);
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string bytes = s.str();
  EXPECT_EQ(bytes.compare(0, 8, "%PDF-1.5"), 0);
  EXPECT_NE(bytes.find("/Type /OCG"), std::string::npos);
  EXPECT_EQ(Read_Ini_Integer("Plot Preview", "PDFLayering", 0), 1);
  ExpectQpdfAccepts(file);
  // The page is the paper as the printer recorded it: the line runs
  // across it, a quarter of the page above its lower edge.
  const PdfPage info = PdfInfo(file);
  EXPECT_NEAR(info.width, w * 72.0 / 300, 1);
  EXPECT_NEAR(info.height, h * 72.0 / 300, 1);
  const QImage img = RenderPdf(file, 72);
  ASSERT_FALSE(img.isNull());
  const int row = qRound((h - 1 - y) * 72.0 / 300);
  for (int column : {img.width() / 4, img.width() / 2, 3 * img.width() / 4}) {
    const QRgb on = img.pixel(column, row);
    EXPECT_GT(qRed(on), 200) << column;
    EXPECT_LT(qGreen(on), 80) << column;
    EXPECT_GT(qGreen(img.pixel(column, img.height() / 2)), 200) << column;
  }
}

TEST_F(PlotPreviewTest, ThePlayerDrawsARecordedPageAndStopsAtADamagedRecord) {
  platform::EmfRecorder r(400, 300, 100, 100);
  r.SetPen(0x0000FF, 3, platform::PenCap::Round, {});
  r.MoveTo({10, 150});
  const platform::DevPoint to{390, 150};
  r.PolylineTo(&to, 1);
  r.SetBrush(0xFF0000);
  r.FillCircle({200, 60}, 30);
  const std::string page = r.TakeMetafiles().front();
  const auto play = [](const std::string& bytes, bool& whole) {
    QImage img(400, 300, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    whole = platform::PlayEmf(bytes, p);
    return img;
  };
  bool whole = false;
  QImage img = play(page, whole);
  EXPECT_TRUE(whole);
  EXPECT_EQ(img.pixel(200, 149), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(200, 239), qRgb(0, 0, 255));
  // Cut inside the circle's polygon (the records behind it take 80 bytes):
  // the line stays, the circle goes.
  img = play(page.substr(0, page.size() - 180), whole);
  EXPECT_FALSE(whole);
  EXPECT_EQ(img.pixel(200, 149), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(200, 239), qRgb(255, 255, 255));
}

TEST_F(PlotPreviewTest, CopyToClipboardAndAFailedSaveFromThePreviewWindow) {
  ASSERT_TRUE(StartPrintJob(false, true));
  platform::DrawDevice* dc = KRVNPrinter().CurrentContext();
  dc->MoveTo({100, 100});
  const platform::DevPoint to{500, 500};
  dc->PolylineTo(&to, 1);
  const std::string blocked = nativePath("Blocked.pdf");
  std::filesystem::create_directories(blocked + ".part");
  const std::string emf = nativePath("Sheet.emf");
  endWith([&](TPrintPreviewForm* form) {
    QTest::mouseClick(form->findChild<QPushButton*>("ClipCopyButton"), Qt::LeftButton);
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_TRUE(mime->hasImage());
    EXPECT_EQ(mime->data("image/emf").left(4), QByteArray("\x01\x00\x00\x00", 4));
    // A save that fails says so and opens the dialog again; the metafile
    // type then saves the page images as one metafile.
    WhenShown<QFileDialog>([&](QFileDialog* d) {
      d->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(blocked));
      QTest::keyClick(d->findChild<QLineEdit*>("fileNameEdit"), Qt::Key_Return);
      WhenShown<QFileDialog>([&](QFileDialog* again) {
        again->selectNameFilter(again->nameFilters().value(1));
        Q_EMIT again->filterSelected(again->selectedNameFilter());
        EXPECT_FALSE(again->findChild<QGroupBox*>("FPDfPDFOptionsGroup")->isEnabled());
        again->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(emf));
        QTest::keyClick(again->findChild<QLineEdit*>("fileNameEdit"), Qt::Key_Return);
      });
    });
    QTest::mouseClick(form->findChild<QPushButton*>("SaveButton"), Qt::LeftButton);
    form->reject();
  });
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].kind, platform::kMtError);
  EXPECT_FALSE(std::filesystem::exists(blocked));
  std::ifstream in(emf, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::vector<platform::EmfOp> lines;
  platform::EmfHeader h;
  EXPECT_TRUE(platform::WalkEmf(bytes.str(), h, [&](const platform::EmfOp& op) {
    if (op.type == platform::kEmfLineTo) lines.push_back(op);
    return true;
  }));
  EXPECT_EQ(lines.size(), 1u);
}

TEST_F(PlotPreviewTest, PlotPrintsTheRecordedPagesUnturned) {
  ASSERT_TRUE(StartPrintJob(false, true));
  platform::DrawDevice* dc = KRVNPrinter().CurrentContext();
  const int32_t w = dc->Width(), h = dc->Height();
  dc->SetPen(0x0000FF, 12, platform::PenCap::Round, {});
  dc->MoveTo({100, h / 2});
  const platform::DevPoint to{w - 100, h / 2};
  dc->PolylineTo(&to, 1);
  endWith([](TPrintPreviewForm* form) {
    QTest::mouseClick(form->findChild<QPushButton*>("PlotButton"), Qt::LeftButton);
    if (form->isVisible()) {
      ADD_FAILURE() << "Plot did not close the preview";
      form->reject();
    }
  });
  const std::string pdf = printerFolder() + "/" + JobTitleForTests() + ".pdf";
  ASSERT_TRUE(std::filesystem::exists(pdf));
  const QImage img = RenderPdf(pdf, 50);
  ASSERT_FALSE(img.isNull());
  // Across the page's middle, as recorded.
  const QRgb mid = img.pixel(img.width() / 2, img.height() / 2);
  EXPECT_GT(qRed(mid), 200);
  EXPECT_LT(qGreen(mid), 80);
  EXPECT_GT(qGreen(img.pixel(img.width() / 2, img.height() / 4)), 200);
}

TEST_F(PlotPreviewTest, TheOptionsGroupFallsBackToTheLastEnabledItem) {
  struct Case {
    int32_t index;
    bool views;
    int checked;
    uint8_t mode;
  };
  const Case cases[] = {{0, true, 0, 1}, {1, false, 1, 2}, {2, true, 2, 4}, {2, false, 1, 2}, {7, true, 2, 4},
                        {7, false, 1, 2}};
  const int32_t saved = PdfOptionIndex();
  for (const Case& c : cases) {
    PdfOptionIndex() = c.index;
    QWidget panel;
    QGroupBox* group = BuildPdfOptionsGroup(&panel, c.views);
    EXPECT_EQ(group->objectName(), "FPDfPDFOptionsGroup");
    const auto radios = group->findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 3);
    EXPECT_EQ(radios[2]->isEnabled(), c.views);
    EXPECT_TRUE(radios[c.checked]->isChecked()) << c.index << " " << c.views;
    EXPECT_EQ(PdfOptionMode(group), c.mode) << c.index << " " << c.views;
  }
  PdfOptionIndex() = saved;
  // Equal addresses resolve to the first entry; a missing one to none.
  TLayerObjectsList list;
  list.Add({1, 64}, "Layer", 1);
  list.Add({1, 64}, "View", 2);
  EXPECT_EQ(list.IndexOfAddress({1, 64}), 0);
  EXPECT_EQ(list.IndexOfAddress({1, 128}), -1);
  EXPECT_EQ(list.MarkUsed({1, 64}), 0);
  EXPECT_TRUE(list.items[0].used);
  EXPECT_FALSE(list.items[1].used);
}

// The saved metafile's header and where its one line lands, read by an
// outside reader: frame and bounds, and the line's end in device units
// through the metafile's world transform.
struct SavedEmf {
  int frameWidth = -1, frameHeight = -1, boundsRight = -1, boundsBottom = -1;
  double lineX = -1, lineY = -1;
};
SavedEmf ReadEmfOutside(const std::string& file) {
  QProcess py;
  py.start("python3", {"-c",
                       "import struct, sys\n"
                       "b = open(sys.argv[1], 'rb').read()\n"
                       "l, t, r, bt = struct.unpack_from('<4i', b, 8)\n"
                       "fl, ft, fr, fb = struct.unpack_from('<4i', b, 24)\n"
                       "m = (1, 0, 0, 1, 0, 0); x = y = -1; at = 0\n"
                       "while at + 8 <= len(b):\n"
                       "  kind, size = struct.unpack_from('<2I', b, at)\n"
                       "  if kind == 35: m = struct.unpack_from('<6f', b, at + 8)\n"
                       "  if kind == 54:\n"
                       "    px, py_ = struct.unpack_from('<2i', b, at + 8)\n"
                       "    x = px * m[0] + py_ * m[2] + m[4]; y = px * m[1] + py_ * m[3] + m[5]\n"
                       "  if kind == 14 or size < 8: break\n"
                       "  at += size\n"
                       "print(fr - fl, fb - ft, r, bt, x, y)\n",
                       QString::fromStdString(file)});
  SavedEmf e;
  if (!py.waitForFinished(10000)) return e;
  const QStringList v = QString::fromUtf8(py.readAllStandardOutput()).simplified().split(' ');
  if (v.size() != 6) return e;
  e = {v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt(), v[4].toDouble(), v[5].toDouble()};
  return e;
}

TEST_F(PlotPreviewTest, TheSavedMetafileIsThePictureAtTheCurrentZoom) {
  ASSERT_TRUE(StartPrintJob(false, true));
  platform::DrawDevice* dc = KRVNPrinter().CurrentContext();
  ASSERT_NE(dc, nullptr);
  const int32_t w = dc->Width(), h = dc->Height();
  dc->MoveTo({0, 0});
  const platform::DevPoint to{w / 2, h / 2};
  dc->PolylineTo(&to, 1);
  struct Case {
    int zoomIns;
    std::string file;
    QRect image;
    int dpi = 0;
  };
  std::vector<Case> cases = {{0, nativePath("Level0.emf"), {}}, {2, nativePath("Level2.emf"), {}},
                             {3, nativePath("Level5.emf"), {}}};
  endWith([&](TPrintPreviewForm* form) {
    for (Case& c : cases) {
      for (int i = 0; i < c.zoomIns; ++i) QTest::mouseClick(form->findChild<QPushButton*>("ZoomInButton"), Qt::LeftButton);
      c.image = form->ImageRect(0);
      c.dpi = form->logicalDpiX();
      WhenShown<QFileDialog>([&](QFileDialog* d) {
        d->selectNameFilter(d->nameFilters().value(1));
        Q_EMIT d->filterSelected(d->selectedNameFilter());
        d->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(c.file));
        QTest::keyClick(d->findChild<QLineEdit*>("fileNameEdit"), Qt::Key_Return);
      });
      QTest::mouseClick(form->findChild<QPushButton*>("SaveButton"), Qt::LeftButton);
    }
    form->reject();
  });
  EXPECT_EQ(cases[2].image.width(), 6 * cases[0].image.width());
  std::vector<SavedEmf> saved;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const SavedEmf e = ReadEmfOutside(c.file);
    saved.push_back(e);
    ASSERT_GT(c.image.width(), 0);
    // The frame: the image's pixels at the screen's resolution, in
    // hundredths of a millimetre.
    EXPECT_NEAR(e.frameWidth, c.image.width() * 2540.0 / c.dpi, 1);
    EXPECT_NEAR(e.frameHeight, c.image.height() * 2540.0 / c.dpi, 1);
    EXPECT_EQ(e.boundsRight, c.image.width() - 1);
    EXPECT_EQ(e.boundsBottom, c.image.height() - 1);
    // The page is drawn scaled into it: the line ends in its middle (the
    // page's half rounded down, and the image's size rounded).
    EXPECT_NEAR(e.lineX, c.image.width() / 2.0, 1 + c.image.width() / 1000.0);
    EXPECT_NEAR(e.lineY, c.image.height() / 2.0, 1 + c.image.height() / 1000.0);
  }
  EXPECT_NEAR(saved[1].frameWidth, 3.0 * saved[0].frameWidth, 3 * 2540.0 / 96);
}

}  // namespace
}  // namespace krvn::test
