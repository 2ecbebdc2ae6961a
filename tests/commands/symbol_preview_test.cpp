#include "commands/symbol_preview.h"

#include <string>

#include "core/drawing_state.h"
#include "core/palette.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/stored_entity.h"
#include "display/display_hooks.h"
#include "layers_symbols/symbol_browser_listing.h"
#include "layers_symbols/symbol_files.h"
#include "layers_symbols/symbol_templates.h"
#include "platform/paths.h"
#include "platform/draw_device.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

constexpr uint32_t kWhite = 0xffffff;

// A 300 x 200 preview image in a grid of 3 x 2 cells of 100 x 100, and a
// definition holding one diagonal line.
class SymbolPreviewTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    layer = UseLayer().addr;
    InstallDisplayHooks();
    PaletteSetRGB(1, 0x0000ff);
    TemplateWindowState.columns = 3;
    TemplateWindowState.rows = 2;
    lgl_addr at;
    ASSERT_TRUE(sym_appendCur(at));
    sym_mustget(def, at);
    SetSymName(def, "DOOR");
    EntRecord e;
    ent_init(e, kEntLine);
    e.color = 1;
    e.line.p1 = point{0, 0, 0};
    e.line.p2 = point{40, 20, 0};
    lgl_addr first = def.entfirst, last = def.entlast, a;
    int32_t count = 0;
    ASSERT_TRUE(WriteNewEntity(&space, e, StateRec.props, layer, a, count, nullptr, nullptr, false, last, first, true));
    def.entfirst = first;
    def.entlast = last;
    def.extmin = point{0, 0, 0};
    def.extmax = point{40, 20, 0};
    sym_update(def);
  }
  // Inked pixels inside and outside the rectangle.
  static void Count(const QImage& img, int x0, int y0, int x1, int y1, int& in, int& out) {
    in = out = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        if (platform::DevicePixel(img, x, y) == kWhite) continue;
        (x >= x0 && x < x1 && y >= y0 && y < y1 ? in : out) += 1;
      }
  }

  lgl_addr layer;
  SymRec def;
};

TEST_F(SymbolPreviewTest, CellFiveDrawsBottomRightAndCellSixIsOutsideTheGrid) {
  PreviewTarget target(300, 200, kWhite);
  EXPECT_EQ(DrawSymbolPreview(def, 6, 1, false, false, "DOOR", true), -1);
  EXPECT_EQ(DrawSymbolPreview(def, -1, 1, false, false, "DOOR", true), -1);
  int in = 0, out = 0;
  Count(target.Image(), 0, 0, 300, 200, in, out);
  EXPECT_EQ(in, 0);

  EXPECT_EQ(DrawSymbolPreview(def, 5, 1, false, false, "DOOR", true), 0);
  // Device y grows upwards: the bottom row of the picture is device y 0..100.
  Count(target.Image(), 200, 0, 300, 100, in, out);
  EXPECT_GT(in, 40);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(GetCellText(5, TemplateCellTexts), "DOOR");
  EXPECT_EQ(GetCellText(9, TemplateCellTexts), "");
}

TEST_F(SymbolPreviewTest, TheWindowSurfaceAndViewAreLeftAsTheyWere) {
  DrawingSurface window(200, 100, kWhite);
  SetActiveSurface(&window);
  view_window_set(0, 0, 200, 100);
  view_clip_select(1);
  view_setup();
  const ViewTransform before = view_xform;
  {
    PreviewTarget target(300, 200, kWhite);
    DrawSymbolPreview(def, 0, 1, false, false, "DOOR", true);
  }
  EXPECT_EQ(ActiveSurface(), &window);
  EXPECT_DOUBLE_EQ(view_xform.scale_x, before.scale_x);
  EXPECT_DOUBLE_EQ(view_xform.offset_y, before.offset_y);
  int in = 0, out = 0;
  Count(window.BackBuffer(), 0, 0, 200, 100, in, out);
  EXPECT_EQ(in, 0);
  SetActiveSurface(nullptr);
}

// A folder of symbol files listed and drawn cell by cell, the symbol not
// being in the drawing: each cell is read from its file.
TEST_F(SymbolPreviewTest, FolderCellsDrawFromTheirFiles) {
  ASSERT_EQ(platform::MakeFolder(programDir() + "Lib"), 0);
  for (const char* n : {"B", "a"}) ASSERT_EQ(SaveSymbolFile(def, programDir() + "Lib\\" + n + ".ksf", false), kSymFileOk);
  std::string folder = programDir() + "Lib";
  const std::vector<std::string> names = SymbolFolderListing(folder);
  ASSERT_EQ(names.size(), 2u);
  PreviewTarget target(300, 200, kWhite);
  bool stop = false;
  for (size_t k = 0; k < names.size(); ++k) DrawSymbolCell(names[k], static_cast<int32_t>(k), stop, false, true);
  EXPECT_FALSE(stop);
  int in = 0, out = 0;
  Count(target.Image(), 0, 100, 100, 200, in, out);
  EXPECT_GT(in, 40);
  Count(target.Image(), 100, 100, 200, 200, in, out);
  EXPECT_GT(in, 40);
  EXPECT_GT(out, 0);
  EXPECT_EQ(GetCellText(0, TemplateCellTexts), names[0]);
  // A name that is neither in the drawing nor a file draws nothing.
  DrawSymbolCell(programDir() + "Lib\\NONE", 2, stop, false, true);
  Count(target.Image(), 200, 100, 300, 200, in, out);
  EXPECT_EQ(in, 0);
}

TEST_F(SymbolPreviewTest, LabelIsTheFirstStringAttributeWhenNotBlank) {
  AtrRecord a;
  atr_init(a, kAtrString);
  SetAtrName(a, "LABEL");
  SetAtrString(a, "Door 90");
  lgl_addr first = def.atrfirst, last = def.atrlast;
  ASSERT_TRUE(atr_linkto(a, &space, first, last));
  def.atrfirst = first;
  def.atrlast = last;
  sym_update(def);
  SetCellTextFromSymbol(2, def);
  EXPECT_EQ(GetCellText(2, TemplateCellTexts), "Door 90");
}

}  // namespace
}  // namespace krvn
