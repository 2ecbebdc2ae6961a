// Previews of line types and hatch patterns drawn through the pipeline into
// an image: the pixels of a middle row and column counted, the caption and
// the drawing's line-type table checked afterwards.

#include "styles/line_type_commands/style_preview.h"

#include <QtGui/QAction>
#include <QtGui/QImage>

#include "core/drawing_state.h"
#include "core/settings.h"
#include "display/drawing_surface.h"
#include "display/hatch_patterns.h"
#include "styles/line_type_fixture.h"
#include "style_tables/linetypes/line_pattern_data.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class StylePreviewTest : public LineTypeTest {
 protected:
  void SetUp() override {
    LineTypeTest::SetUp();
    if (HasFatalFailure()) return;
    UseDefaultProps();
    setMessageTexts("KrvnWin.Msg", {{135, "Solid"}, {136, "Dotted"}, {137, "Dashed"}, {138, "Dash-dot"},
                                    {kMsgLineTypeExt, ".klt"}, {kMsgPatternExtension, ".khp"}});
    StateRec.props.color = 1;
    StateRec.props.weight = 1;
  }
  static QImage Draw(int32_t mode, const std::string& name, bool& drawn, const TLinePatternData* line = nullptr,
                     bool fileOnly = false, int32_t width = 999, int32_t height = 100) {
    StylePreviewRequest r;
    r.mode = mode;
    r.width = width;
    r.height = height;
    r.showCaption = true;
    r.line = line;
    r.fileOnly = fileOnly;
    r.name = name;
    QImage image;
    drawn = draw_style_preview(r, image);
    return image;
  }
  static bool Ink(const QImage& image, int x, int y) {
    const uint32_t bg = window_background();
    const QColor b(int(bg & 0xff), int((bg >> 8) & 0xff), int((bg >> 16) & 0xff));
    return image.pixelColor(x, y) != b;
  }
  // The lengths of the drawn runs along one row, over the rows next to it.
  static std::vector<int> RowRuns(const QImage& image, int y) {
    std::vector<int> runs;
    int run = 0;
    for (int x = 0; x < image.width(); ++x) {
      const bool on = Ink(image, x, y - 1) || Ink(image, x, y) || Ink(image, x, y + 1);
      if (on) {
        ++run;
      } else if (run > 0) {
        runs.push_back(run);
        run = 0;
      }
    }
    if (run > 0) runs.push_back(run);
    // A stretched pattern may end on the dot that starts its next repeat.
    if (runs.size() > 1 && runs.back() <= 2) runs.pop_back();
    return runs;
  }
  static int InkRows(const QImage& image, int x) {
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) rows += Ink(image, x, y) ? 1 : 0;
    return rows;
  }
  // Half drawn, half pen-up: at spacing 500 one dash of 250 units.
  static std::string HalfDash() { return FileText(2, {"0.5 0", "100.5 0"}, "Factor=10\r\n"); }
};

TEST_F(StylePreviewTest, LineTypesAreDrawnAcrossThePanelWithTheirPreviewSpacing) {
  Put(space, 7, Def("Stored", 0));
  space.lineTypes[7]->segments = {Point2D{0.5, 0}, Point2D{100.5, 0}};
  space.lineTypes[7]->count = 2;
  space.lineTypes[7]->endCorrection = 1;
  WriteType("OnFile", HalfDash());
  const line_desc* slot5 = LineTypeSlot(&space, 5);

  struct Case {
    const char* name;
    size_t runs;  // at spacing 500 a line of 997 units repeats twice
  };
  for (const Case c : {Case{"Stored", 2}, Case{"OnFile", 2}, Case{"Solid", 1}}) {
    bool drawn = false;
    const QImage image = Draw(kPreviewLineType, c.name, drawn);
    ASSERT_TRUE(drawn) << c.name;
    EXPECT_EQ(preview_caption(), c.name);
    const std::vector<int> runs = RowRuns(image, 50);
    std::string seen;
    for (int run : runs) seen += std::to_string(run) + " ";
    ASSERT_EQ(runs.size(), c.runs) << c.name << ": " << seen;
    for (int run : runs) EXPECT_GT(run, c.runs == 1 ? 990 : 240) << c.name;
    for (int run : runs) EXPECT_LT(run, c.runs == 1 ? 1000 : 260) << c.name;
    EXPECT_FALSE(Ink(image, 500, 10)) << c.name;
  }
  // The type read from its file was lent slot 5 for the preview only.
  EXPECT_EQ(LineTypeSlot(&space, 5), slot5);
  int32_t n = 0;
  EXPECT_FALSE(FindLineType(&space, "OnFile", n));
}

TEST_F(StylePreviewTest, ACallersEndCorrectionIsUsedForThePreviewOnly) {
  WriteType("Half", HalfDash());
  Put(space, 6, Def("Half", 0));
  space.lineTypes[6]->segments = {Point2D{0.5, 0}, Point2D{100.5, 0}};
  space.lineTypes[6]->count = 2;
  space.lineTypes[6]->endCorrection = 1;
  TLinePatternData off(*LineTypeSlot(&space, 6), false);
  off.endCorrection = 0;
  bool drawn = false;
  const std::vector<int> corrected = RowRuns(Draw(kPreviewLineType, "Half", drawn), 50);
  const std::vector<int> plain = RowRuns(Draw(kPreviewLineType, "Half", drawn, &off), 50);
  ASSERT_TRUE(drawn);
  // Two whole repeats stretched over the line, or one at the spacing as it
  // is and the rest drawn through.
  ASSERT_EQ(corrected.size(), 2u);
  EXPECT_NEAR(corrected[0], 250, 2);
  EXPECT_NEAR(corrected[1], 250, 2);
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_NEAR(plain[0], 250, 2);
  EXPECT_GT(plain[1], 490);
  EXPECT_EQ(LineTypeSlot(&space, 6)->endCorrection, 1);
}

TEST_F(StylePreviewTest, NamesThatGiveNothingDrawNothingAndKeepTheCaption) {
  WriteType("Empty", FileText(0, {}));
  writeFile("Support Files/Hatch Patterns/Nothing.khp", "[Header]\r\nScale=1\r\nSegments=0\r\n[Segments]\r\n");
  bool drawn = true;
  Draw(kPreviewLineType, "Solid", drawn);
  ASSERT_EQ(preview_caption(), "Solid");
  struct Case {
    int32_t mode;
    const char* name;
    int32_t width;
  };
  for (const Case c : {Case{kPreviewLineType, "Missing", 200}, Case{kPreviewLineType, "Empty", 200},
                       Case{kPreviewHatch, "Nothing", 200}, Case{kPreviewHatch, "Missing", 200},
                       Case{kPreviewClip, "Solid", 200}, Case{1, "Solid", 200}, Case{kPreviewLineType, "Solid", 0}}) {
    drawn = true;
    const QImage image = Draw(c.mode, c.name, drawn, nullptr, false, c.width, 50);
    EXPECT_FALSE(drawn) << c.mode << " " << c.name << " " << c.width;
    if (!image.isNull()) {
      EXPECT_TRUE(RowRuns(image, 25).empty()) << c.name;
    }
  }
  EXPECT_EQ(preview_caption(), "Solid");
}

TEST_F(StylePreviewTest, HatchPatternsFillThePanelFromTheDrawingOrTheirFile) {
  // Horizontal lines every 10 units of the pattern.
  writeFile("Support Files/Hatch Patterns/Rows.khp",
            "[Header]\r\nScale=2\r\nAngle=0\r\nDisplay Scale=1\r\nSegments=1\r\n[Segments]\r\n001=0,0,0,0,0,0,10\r\n");
  Write_Ini_Bool("HatchPatterns", "Scale to View", false);
  ScaleTable.factors[0] = 1.0;
  StylePreviewRequest r;
  r.mode = kPreviewHatch;
  r.width = 200;
  r.height = 200;
  r.name = "Rows";
  // 2 x 1 x 1000 / 200: lines 100 units apart over 999 units.
  EXPECT_DOUBLE_EQ(hatch_preview_scale(r), 10.0);
  bool drawn = false;
  const QImage fromFile = Draw(kPreviewHatch, "Rows", drawn, nullptr, false, 200, 200);
  ASSERT_TRUE(drawn);
  EXPECT_EQ(preview_caption(), "Rows @ 2");
  const int rows = InkRows(fromFile, 100);
  EXPECT_GE(rows, 8);
  EXPECT_LE(rows, 24);
  // Every line crosses the whole panel.
  for (int y = 1; y < 199; ++y) {
    if (Ink(fromFile, 100, y)) {
      EXPECT_TRUE(Ink(fromFile, 5, y) || Ink(fromFile, 5, y - 1) || Ink(fromFile, 5, y + 1)) << y;
    }
  }

  ASSERT_TRUE(LoadHatchPattern(&space, "", "Rows"));
  THatchHeader h;
  ASSERT_TRUE(FindHatchHeader(&space, "Rows", h));
  h.scale = 4;  // the stored copy is drawn, not the file
  WriteHatchHeader(h, false);
  const QImage stored = Draw(kPreviewHatch, "Rows", drawn, nullptr, false, 200, 200);
  ASSERT_TRUE(drawn);
  EXPECT_EQ(preview_caption(), "Rows @ 4");
  EXPECT_LT(InkRows(stored, 100), rows);
  const QImage fileOnly = Draw(kPreviewHatch, "Rows", drawn, nullptr, true, 200, 200);
  EXPECT_EQ(InkRows(fileOnly, 100), rows);
}

TEST_F(StylePreviewTest, PreviewModesAndSizesAreKeptInRange) {
  preview_mode_set(kPreviewHatch);
  for (int32_t mode : {1, 5, -3}) {
    const int32_t before = preview_mode_get();
    EXPECT_EQ(preview_mode_set(mode), before);
    EXPECT_EQ(preview_mode_get(), kPreviewOff);
  }
  for (auto [in, out] : {std::pair{100, 128}, {600, 512}, {300, 300}}) {
    int32_t size = in;
    preview_size_set(size);
    EXPECT_EQ(size, out);
    EXPECT_EQ(Read_Ini_Integer("Hatch/Linetype Preview", "Size", 0), out);
  }
}

TEST(MenuCaptionTest, TheTextAfterTheBarIsTheShortcut) {
  struct Case {
    const char* text;
    const char* caption;
    const char* shortcut;
  };
  const Case cases[] = {
      {"&Print|P", "&Print", "Ctrl+P"},
      {"Close|Ctrl+F4", "Close", "Ctrl+F4"},
      {"Zoom in", "Zoom in", ""},
      {"Next page|", "Next page", ""},
  };
  EnsureApplication();  // shortcuts need the application's key map
  for (const Case& c : cases) {
    QAction item;
    item.setShortcut(QKeySequence(QStringLiteral("F2")));
    menu_caption_set(&item, c.text);
    EXPECT_EQ(item.text().toStdString(), c.caption) << c.text;
    const std::string expected = *c.shortcut ? c.shortcut : "F2";  // no shortcut part: the old one stays
    EXPECT_EQ(item.shortcut().toString().toStdString(), expected) << c.text;
  }
}

}  // namespace
}  // namespace krvn::test
