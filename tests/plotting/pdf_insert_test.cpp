// Pages of a PDF placed as image entities through the dialog command, one
// rectangle per page; a placed page rendered again at another resolution;
// the reconversion of every page keeping each page's own image format.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

#include <filesystem>

#include "commands/dialog_commands.h"
#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/entity_store.h"
#include "database/undo_buffer.h"
#include "plotting/pdf/pdf_page_images.h"
#include "shell/drawing_windows.h"
#include "style_tables/fills/fill_attributes.h"
#include "support/command_driver.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class PdfInsertTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    EnsureApplication();
    dir = nativePath("pdf/");
    std::filesystem::create_directories(dir);
    QPdfWriter w(QString::fromStdString(dir + "plan.pdf"));
    w.setPageSize(QPageSize(QPageSize::Letter));
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    w.setResolution(72);
    QPainter p(&w);
    p.fillRect(QRectF(0, 0, 100, 100), Qt::black);
    w.newPage();
    p.fillRect(QRectF(0, 0, 100, 100), Qt::black);
    p.end();
    SetSavevarPdfImageType(4);  // PNG
    SetSavevarPdfImageResolutionCode(1);
    MessageTexts({{6728, " - Page "}, {6732, "PNG"}, {6730, "GIF"}, {6729, "BMP"}});
    SetDrawingFileDialogHandler([this](const DrawingFileDialog&, std::vector<std::string>& names, int& index) {
      names = {dir + "plan.pdf"};
      index = 1;
      return true;
    });
  }
  void TearDown() override {
    SetDrawingFileDialogHandler(nullptr);
    CommandTest::TearDown();
  }
  static std::vector<EntRecord> Pages() {
    std::vector<EntRecord> out;
    for (const EntRecord& e : Stored())
      if (e.kind == kEntPolyline && HasPdfImageName(e)) out.push_back(e);
    return out;
  }
  static std::string Text(const EntRecord& e, const char* name) {
    AtrRecord a;
    const lgl_addr first = e.atrfirst;
    return atr_findin(ActiveAddrSpace(), first, name, a) ? AtrString(a) : std::string("<none>");
  }
  static int32_t Int(const EntRecord& e, const char* name) {
    AtrRecord a;
    const lgl_addr first = e.atrfirst;
    return atr_findin(ActiveAddrSpace(), first, name, a) ? int32_t{a.value.intVal} : -1;
  }
  static std::string Image(const EntRecord& e) {
    AtrRecord a;
    return FindFillAttribute(e, a) ? AtrString(a) : std::string();
  }
  std::string dir;
};

TEST_F(PdfInsertTest, EveryPageIsPlacedWithItsAttributesAndUndoes) {
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  ASSERT_NE(buf, nullptr);
  UndoSetStopPoint(buf);
  menu_cmd_run(3039);
  Pick(0, 0);
  Pick(85, 110);
  Pick(200, 0);
  Pick(285, 110);
  const std::vector<EntRecord> pages = Pages();
  ASSERT_EQ(pages.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const EntRecord& e = pages[i];
    EXPECT_EQ(Text(e, "PDF2BMPNAME"), dir + "plan.pdf");
    EXPECT_EQ(Int(e, "PDF2BMPPGNO"), i + 1);
    EXPECT_EQ(Int(e, "PDF2BMPDPI"), 100);
    EXPECT_EQ(Int(e, "PDF2BMPTYPE"), 5);
    const std::string image = dir + "plan - Page 0" + std::to_string(i + 1) + " (100dpi).png";
    EXPECT_EQ(Image(e), image);
    EXPECT_EQ(QImage(QString::fromStdString(image)).size(), QSize(850, 1100));
  }
  // No rendered page is left under its temporary name.
  for (const auto& f : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(f.path().filename().string().find("_dagmarker_"), std::string::npos) << f.path();
  buf->UndoStep();
  buf->UndoStep();
  EXPECT_TRUE(Pages().empty());
  buf->RedoStep();
  buf->RedoStep();
  EXPECT_EQ(Pages().size(), 2u);
}

// Re-rendered at 600 dpi, the image's resolution mark follows; a failed
// rendering leaves the name and the file as they were.
TEST_F(PdfInsertTest, ReRenderingMovesTheResolutionMark) {
  menu_cmd_run(3039);
  Pick(0, 0);
  Pick(85, 110);
  Exit();
  std::vector<EntRecord> pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  // The placement was left: the second page still got its final name.
  EXPECT_TRUE(std::filesystem::exists(dir + "plan - Page 02 (100dpi).png"));
  EntRecord e = pages[0];
  ASSERT_TRUE(RerenderPdfImage(e, 600));
  e = Pages()[0];
  const std::string image = dir + "plan - Page 01 (600dpi).png";
  EXPECT_EQ(Image(e), image);
  EXPECT_EQ(Int(e, "PDF2BMPDPI"), 600);
  EXPECT_EQ(QImageReader(QString::fromStdString(image)).size(), QSize(5100, 6600));

  std::filesystem::rename(dir + "plan.pdf", dir + "gone.pdf");
  EXPECT_FALSE(RerenderPdfImage(e, 200));
  e = Pages()[0];
  EXPECT_EQ(Image(e), image);
  EXPECT_EQ(Int(e, "PDF2BMPDPI"), 600);
}

// Reconverting every page: an entity without its format code is rendered in
// the format of its own image file, not in the previous entity's.
TEST_F(PdfInsertTest, ReconvertingAllKeepsEachImagesFormat) {
  menu_cmd_run(3039);
  Pick(0, 0);
  Pick(85, 110);
  Pick(200, 0);
  Pick(285, 110);
  std::vector<EntRecord> pages = Pages();
  ASSERT_EQ(pages.size(), 2u);
  // The first page was made a GIF page with its code; the second has none.
  AtrRecord a;
  lgl_addr first = pages[0].atrfirst;
  ASSERT_TRUE(atr_findin(ActiveAddrSpace(), first, "PDF2BMPTYPE", a));
  a.value.intVal = 6;
  atr_update(a);
  first = pages[1].atrfirst;
  ASSERT_TRUE(atr_findin(ActiveAddrSpace(), first, "PDF2BMPTYPE", a));
  a.value.intVal = 0;
  atr_update(a);
  UpdateAllPdfImages("");
  const std::string second = Image(Pages()[1]);
  QImageReader reader(QString::fromStdString(second));
  EXPECT_EQ(reader.format(), "png");
}

}  // namespace
}  // namespace krvn::test
