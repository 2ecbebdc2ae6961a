// Insert > PDF in the real main window: a two-page file chosen in the file
// dialog, each page placed by two clicks on the canvas as an image entity
// carrying its "PDF2BMP" attributes; then the popup's 600 DPI item renders
// one page again and its image name's resolution mark follows.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

#include <filesystem>

#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/entity_store.h"
#include "platform/paths.h"
#include "platform/pdf_kit/pdf_kit.h"
#include "plotting/pdf/pdf_page_images.h"
#include "shell/context_menus.h"
#include "shell/menu_items.h"
#include "shell/pdf_menu_commands.h"
#include "style_tables/fills/fill_attributes.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class PdfInsertGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Pages.kvd"), nullptr);
    gridSnapOff();
    std::filesystem::create_directories(nativePath("pdf"));
    QPdfWriter w(QString::fromStdString(pdf()));
    w.setPageSize(QPageSize(QPageSize::A5));
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    w.setResolution(72);
    QPainter p(&w);
    p.fillRect(QRectF(10, 10, 200, 200), Qt::black);
    w.newPage();
    p.fillRect(QRectF(10, 10, 200, 200), Qt::black);
  }
  std::string pdf() const { return nativePath("pdf/sheet.pdf"); }
  static std::vector<EntRecord> Pages() {
    std::vector<EntRecord> out;
    for (const EntRecord& e : StoredEntities())
      if (e.kind == kEntPolyline && HasPdfImageName(e)) out.push_back(e);
    return out;
  }
  static std::string Image(const EntRecord& e) {
    AtrRecord a;
    return FindFillAttribute(e, a) ? AtrString(a) : std::string();
  }
};

TEST_F(PdfInsertGuiTest, InsertPdfPlacesEveryPageAndThePopupRendersOneAgain) {
  SetSavevarPdfImageType(4);
  SetSavevarPdfImageResolutionCode(1);
  answerFileDialog(pdf());
  menu("mInsertPDFDynamic");
  click(QPoint(100, 100));
  click(QPoint(200, 250));
  click(QPoint(300, 100));
  click(QPoint(400, 250));
  settle();
  std::vector<EntRecord> pages = Pages();
  ASSERT_EQ(pages.size(), 2u);
  for (const EntRecord& e : pages) {
    AtrRecord a;
    const lgl_addr first = e.atrfirst;
    for (const char* name : {"PDF2BMPNAME", "PDF2BMPPGNO", "PDF2BMPDPI", "PDF2BMPTYPE", "PDF2BMPIMAGE"})
      EXPECT_TRUE(atr_findin(ActiveAddrSpace(), first, name, a)) << name;
  }
  const std::string before = Image(pages[0]);
  EXPECT_NE(before.find("(100dpi)"), std::string::npos) << before;

  RightClickEntity() = pages[0];
  RightClickAddress() = pages[0].addr;
  MenuHandler handler = PdfContextHandler("mCrc600DPI");
  ASSERT_TRUE(handler);
  QAction item;
  item.setObjectName("mCrc600DPI");
  SetMenuTag(&item, 600);
  handler(&item);
  settle();
  pages = Pages();
  const std::string after = Image(pages[0]);
  EXPECT_NE(after.find("(600dpi)"), std::string::npos) << after;
  const std::string file = platform::ToNativePath(after);
  EXPECT_TRUE(std::filesystem::exists(file)) << file;
  double widthPt = 0, heightPt = 0;
  std::string error;
  ASSERT_TRUE(PdfKitPageSize(pdf(), "", 1, widthPt, heightPt, error));
  EXPECT_NEAR(QImageReader(QString::fromStdString(file)).size().width(), widthPt * 600 / 72, 1);
}

}  // namespace
}  // namespace krvn::test
