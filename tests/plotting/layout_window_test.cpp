// The layout mode in the real window: File > Print, Shift+F1 (layout
// mode), Shift+F3 (new layout view), a click on the sheet and a typed name;
// the sheet then shows the view's lines inside its frame.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/drawing_state.h"
#include "core/plot_settings.h"
#include "core/short_strings.h"
#include "core/settings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/views.h"
#include "platform/printers/printer_service.h"
#include "plotting/layout/layout_placement.h"
#include "plotting/layout/layout_settings.h"
#include "plotting/layout/layout_views.h"
#include "plotting/layout_view_frames.h"
#include "plotting/print_fixture.h"
#include "plotting/setup/print_setup.h"
#include "plotting/setup/printer_attrs.h"
#include "plotting/setup/printer_routines.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class LayoutWindowTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    std::filesystem::create_directories(nativePath("printed"));
    platform::FilePrinterSpec a4;
    a4.name = "Layout A4";
    a4.folder = nativePath("printed");
    a4.papers = {{9, "A4", 2100, 2970}};
    a4.resolution = 300;
    platform::RegisterFilePrinter(a4);
    platform::RefreshPrinterList();
    Write_Ini_Bool("Plot Preview", "DoPreview", false);
  }
  void TearDown() override {
    platform::ClearFilePrinters();
    RealWindowTest::TearDown();
  }
};

TEST_F(LayoutWindowTest, ShiftF3PlacesANamedLayoutViewOnTheSheet) {
  ASSERT_NE(newDrawing("Sheet.kvd"), nullptr);
  int32_t index = -1;
  ASSERT_TRUE(FindPrinter("Layout A4", index));
  SetSetupPrinterName("Layout A4");
  PrintSetup.paperIndex = 0;
  printer_attrs_store();
  SetSavevarPlotPaperIndex(7);  // A4
  ScaleTable.factors[0] = 1.0;
  SetSavevarPlotScaleIndex(1);
  SetSavevarLayoutAutoExtents(true);
  for (const auto& [a, b] : {std::pair{point{0, 0, 0}, point{4, 0, 0}}, std::pair{point{4, 0, 0}, point{4, 2, 0}}}) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = a;
    e.line.p2 = b;
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
  }

  menu("mPrint");
  settle();
  key(Qt::Key_F1, Qt::ShiftModifier);
  settle();
  key(Qt::Key_F3, Qt::ShiftModifier);
  settle();
  click(pixelOf(point{0, 0, 0}));
  settle();
  type("Plan");
  key(Qt::Key_Return);
  settle();

  ViewRecord v;
  lgl_addr found = NilAddr();
  for (lgl_addr at = view_first(); !isnil(at) && view_get(v, at); at = v.next)
    if (v.isSheet == kLayoutViewKind) found = v.addr;
  ASSERT_FALSE(isnil(found));
  ASSERT_TRUE(view_get(v, found));
  EXPECT_EQ(TrimBlanks(ViewName(v)), "Plan");
  ASSERT_EQ(LayoutFrameCount(), 1);
  // The sheet is shown again: the extents centre (2, 1) lies on the
  // clicked origin, so the bottom line runs from (-2, -1) to (2, -1).
  const QImage shot = screen();
  EXPECT_GT(inkAlong(shot, pixelOf(point{-1.8, -1, 0}), pixelOf(point{1.8, -1, 0}), 2), 0.8);
  EXPECT_GT(inkAlong(shot, pixelOf(point{2, -0.8, 0}), pixelOf(point{2, 0.8, 0}), 2), 0.8);
}

}  // namespace
}  // namespace krvn::test
