// Drawing previews: the fit from the lower-left corner, a saved drawing
// drawn into the preview column, and a file that cannot be opened.
#include "files/drawing_preview.h"

#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/message_lines.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/stored_entity.h"
#include "controls/preview_open_dialog.h"
#include "layers_symbols/symbol_files.h"
#include "support/command_driver.h"
#include "support/geometry_expect.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

TEST(FitExtentsToPanel, GrowsFromTheLowerLeftCorner) {
  struct Case {
    point lo, hi;
    double w, h;
    bool fits;
    point wantHi;
  } cases[] = {
      // Wider than the panel: the window grows upwards, so empty space is above.
      {{0, 0, 0}, {100, 10, 0}, 105, 105, true, {100, 100, 0}},
      // Taller: it grows to the right.
      {{5, 5, 0}, {15, 55, 0}, 105, 105, true, {55, 55, 0}},
      // A horizontal line has no height: it still fits by its width.
      {{0, 0, 0}, {50, 0, 0}, 55, 105, true, {50, 100, 0}},
      {{0, 0, 0}, {0.5, 0.5, 0}, 105, 105, false, {0.5, 0.5, 0}},
  };
  for (const Case& c : cases) {
    point lo = c.lo, hi = c.hi;
    EXPECT_EQ(FitExtentsToPanel(lo, hi, c.w, c.h), c.fits);
    EXPECT_NEAR(hi.x, c.wantHi.x, 1e-9);
    EXPECT_NEAR(hi.y, c.wantHi.y, 1e-9);
    EXPECT_EQ(lo.x, c.lo.x);
    EXPECT_EQ(lo.y, c.lo.y);
  }
}

class DrawingPreviewTest : public CommandTest {
 protected:
  // A symbol file holding one wide rectangle of lines, 40 x 10.
  void SaveWide(const std::string& relative) {
    SymRec s;
    lgl_addr a;
    ASSERT_TRUE(sym_appendCur(a));
    sym_mustget(s, a);
    SetSymName(s, "WIDE");
    s.extmin = P(0, 0, 0);
    s.extmax = P(40, 10, 0);
    sym_update(s);
    lgl_addr first = s.entfirst, last = s.entlast, at;
    int32_t count = 0;
    const point corners[] = {P(0, 0, 0), P(40, 0, 0), P(40, 10, 0), P(0, 10, 0)};
    for (int i = 0; i < 4; ++i) {
      EntRecord line;
      ent_init(line, kEntLine);
      line.line.p1 = corners[i];
      line.line.p2 = corners[(i + 1) % 4];
      ASSERT_TRUE(WriteNewEntity(&space, line, StateRec.props, layer.addr, at, count, nullptr, nullptr, false, last,
                                 first, true));
    }
    s.entfirst = first;
    s.entlast = last;
    sym_update(s);
    ASSERT_EQ(SaveSymbolFile(s, path(relative), false), kSymFileOk);
  }
};

TEST_F(DrawingPreviewTest, AWideDrawingSitsAtTheBottomWithSpaceAbove) {
  SaveWide("wide.ksf");
  QImage image;
  ASSERT_TRUE(PreviewDrawingFile(path("wide.ksf"), 0, image, 105, 105));
  ASSERT_EQ(image.size(), QSize(105, 105));
  const QRgb background = image.pixel(0, 0);
  int top = image.height(), bottom = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != background) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  ASSERT_GE(bottom, 0) << "something was drawn";
  EXPECT_GT(top, image.height() / 2) << "the empty space is above the drawing";
  EXPECT_GT(bottom, image.height() - 10) << "the drawing stands on the bottom";

  // Through the open dialog's column.
  EnsureApplication();
  TPreviewOpenDialog dialog;
  dialog.show();
  dialog.SelectionChange(QString::fromStdString(nativePath("wide.ksf")));
  EXPECT_EQ(dialog.PreviewKind, kPreviewDrawing);
  EXPECT_FALSE(dialog.FPicture.isNull());
}

TEST_F(DrawingPreviewTest, AnIsometricPreviewOfAFlatDrawingStillFitsThePanel) {
  SaveWide("wide.ksf");
  QImage plan, iso;
  ASSERT_TRUE(PreviewDrawingFile(path("wide.ksf"), 0, plan, 105, 105));
  ASSERT_TRUE(PreviewDrawingFile(path("wide.ksf"), 0, iso, 105, 105, true, true));
  ASSERT_EQ(iso.size(), QSize(105, 105));
  EXPECT_NE(iso, plan) << "the turned drawing is drawn otherwise";
  const QRgb background = iso.pixel(0, 0);
  int left = iso.width(), right = -1, top = iso.height(), bottom = -1;
  for (int y = 0; y < iso.height(); ++y)
    for (int x = 0; x < iso.width(); ++x)
      if (iso.pixel(x, y) != background) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  ASSERT_GE(right, 0) << "something was drawn";
  // The turned rectangle's corners span the turned box: it fills the panel
  // across (less the margin) and stands on its bottom.
  EXPECT_LE(left, 2);
  EXPECT_GE(right, iso.width() - 8);
  EXPECT_GT(bottom, iso.height() - 4);
  EXPECT_GT(top, 0);
}

TEST_F(DrawingPreviewTest, AFileThatCannotBeOpenedSaysSo) {
  writeFile("broken.ksf", "no drawing at all");
  QImage image;
  EXPECT_FALSE(PreviewDrawingFile(path("broken.ksf"), 0, image, 50, 50));
  EXPECT_TRUE(image.isNull());
  EXPECT_NE(sink.line(platform::Panel::Error).find("broken"), std::string::npos);
  EXPECT_EQ(readFile("broken.ksf"), "no drawing at all");
}

TEST_F(DrawingPreviewTest, DrawingFilesThatCannotBeOpenedAreReportedAndLeftAsTheyWere) {
  // A page of the paged format whose signature names a version before it.
  std::string older(8192, '\0');
  const std::string signature = "Korvane drawing file. version 10.00";
  older[64] = static_cast<char>(signature.size() + 1);
  older.replace(65, signature.size(), signature);
  const struct {
    const char* file;
    std::string bytes;
  } cases[] = {{"text.kvd", "no drawing at all"}, {"zeros.kvd", std::string(8192, '\0')}, {"older.kvd", older},
               {"empty.kvd", ""}};
  for (const auto& k : cases) {
    writeFile(k.file, k.bytes);
    sink.writes.clear();
    QImage image(3, 3, QImage::Format_RGB32);
    EXPECT_FALSE(PreviewDrawingFile(path(k.file), 0, image, 50, 50)) << k.file;
    EXPECT_TRUE(image.isNull()) << k.file;
    EXPECT_NE(sink.line(platform::Panel::Error).find(k.file), std::string::npos) << k.file;
    EXPECT_EQ(readFile(k.file), k.bytes) << k.file;
    EXPECT_EQ(ActiveAddrSpace(), &space) << "the open drawing stays the active one";
    // The older dialog's renderer says nothing.
    wrterr("earlier", true);
    EXPECT_FALSE(PreviewDrawingFile(path(k.file), 0, image, 50, 50, false)) << k.file;
    EXPECT_NE(sink.line(platform::Panel::Error).find("earlier"), std::string::npos) << k.file;
  }
}

}  // namespace
}  // namespace krvn::test
