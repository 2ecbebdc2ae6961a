#include "commands/entity_highlight.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/palette.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/export_registry.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "display/display_hooks.h"
#include "display/drawing_surface.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "platform/draw_device.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

using platform::DevicePixel;

constexpr uint32_t kWhite = 0xffffff;
constexpr uint32_t kRed = 0x0000ff;
constexpr uint32_t kGreen = 0x00ff00;

// Horizontal red lines on a 400 x 200 window of one unit per pixel, with an
// undo buffer that tracks set 10; the highlight colour is green.
class EntityHighlightTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    layer = UseLayer().addr;
    InstallDisplayHooks();
    PaletteSetRGB(1, kRed);
    PaletteSetRGB(highlight_colour, kGreen);
    surface = std::make_unique<DrawingSurface>(400, 200, kWhite);
    SetActiveSurface(surface.get());
    view_window_set(0, 0, 400, 200);
    view_clip_select(1);
    view_setup();
    buf = &UseUndo();
    buf->AddStop();
    UndoSetStepFlag(buf, 10);
  }
  void TearDown() override {
    SetActiveSurface(nullptr);
    surface.reset();
    DrawingTest::TearDown();
  }

  EntRecord Line(double y, lgl_addr on) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{50, y, 0};
    e.line.p2 = point{350, y, 0};
    e.color = 1;
    AddEntity(e, on);
    return e;
  }
  uint32_t Pixel(int y) { return DevicePixel(surface->BackBuffer(), 200, y); }
  void Stop() { UndoSetStopPoint(buf); }

  std::vector<lgl_addr> Set10() {
    std::vector<lgl_addr> out;
    SelSetCursor at{};
    lgl_addr a;
    for (ss_first(10, at, a); !isnil(a) && out.size() < 100; ss_next(at, a)) out.push_back(a);
    std::sort(out.begin(), out.end(), [](lgl_addr x, lgl_addr y) {
      return x.page != y.page ? x.page < y.page : x.offset < y.offset;
    });
    return out;
  }
  static void ExpectSame(const std::vector<lgl_addr>& got, const std::vector<lgl_addr>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(eq_lgl_addr(got[i], want[i])) << "at " << i;
  }
  // The stored records of the lines as bytes.
  std::vector<uint8_t> Drawing(const std::vector<lgl_addr>& lines) {
    std::vector<uint8_t> out;
    for (lgl_addr a : lines) {
      const EntRecord e = ReadEntity(a);
      const auto* p = reinterpret_cast<const uint8_t*>(&e);
      out.insert(out.end(), p, p + kEntHeaderSize + sizeof(EntLine));
    }
    return out;
  }

  lgl_addr layer{-1, 0};
  std::unique_ptr<DrawingSurface> surface;
  TKVUndoBuf* buf = nullptr;
};

TEST_F(EntityHighlightTest, OnDrawsTheHighlightAndOffWithoutRedrawLeavesTheEntityUndrawn) {
  EntRecord e = Line(100, layer);
  ent_draw_dl(e, 1, true);
  ASSERT_EQ(Pixel(100), kRed);

  hi_lite(true, e, true, false);  // the redraw argument does not matter when switching on
  EXPECT_EQ(Pixel(100), kGreen);
  EXPECT_TRUE(ssMember(10, ReadEntity(e.addr)));

  hi_lite(false, e, true, false);
  EXPECT_EQ(Pixel(100), kWhite);
  EXPECT_FALSE(ssMember(10, ReadEntity(e.addr)));

  hi_lite(true, e, false, false);
  hi_lite(false, e, false, true);
  EXPECT_EQ(Pixel(100), kRed);
  EXPECT_EQ(ssLength(10), 0);
}

TEST_F(EntityHighlightTest, HighlightingTwiceWithSetTrackingLeavesOneMembership) {
  EntRecord e = Line(100, layer);
  hi_lite(true, e, true, false);
  hi_lite(true, e, true, false);
  const lgl_addr at = e.addr;
  ExpectSame(Set10(), {at});
}

TEST_F(EntityHighlightTest, AnEntityOnALayerThatIsOffIsNotDrawnButChangesItsMembership) {
  const lgl_addr hidden = NewLayer().addr;
  EntRecord e = Line(100, hidden);
  lyr_seton(hidden, false, false);
  hi_lite(true, e, true, true);
  EXPECT_EQ(Pixel(100), kWhite);
  const lgl_addr at = e.addr;
  ExpectSame(Set10(), {at});
}

TEST_F(EntityHighlightTest, UnhiliteAllEmptiesSetTenInOneUndoStep) {
  std::vector<lgl_addr> lines;
  for (double y : {40.0, 80.0, 120.0}) {
    EntRecord e = Line(y, layer);
    Stop();
    hi_lite(true, e, true, false);
    Stop();
    const lgl_addr at = e.addr;
    lines.push_back(at);
  }
  const std::vector<lgl_addr> highlighted = Set10();
  ExpectSame(highlighted, {lines[0], lines[1], lines[2]});
  const std::vector<uint8_t> before = Drawing(lines);
  EXPECT_EQ(Pixel(80), kGreen);

  unhilite_all(true, true, true);
  Stop();
  EXPECT_TRUE(Set10().empty());
  EXPECT_EQ(Pixel(80), kRed);
  const std::vector<uint8_t> after = Drawing(lines);

  buf->UndoStep();
  ExpectSame(Set10(), highlighted);
  EXPECT_EQ(Drawing(lines), before);

  buf->RedoStep();
  EXPECT_TRUE(Set10().empty());
  EXPECT_EQ(Drawing(lines), after);
}

TEST_F(EntityHighlightTest, UnhiliteAllWithoutRemovalOrRedrawChangesNothing) {
  EntRecord e = Line(100, layer);
  hi_lite(true, e, true, false);
  const QImage shown = surface->BackBuffer().copy();
  unhilite_all(false, false, false);
  EXPECT_EQ(surface->BackBuffer(), shown);
  const lgl_addr at = e.addr;
  ExpectSame(Set10(), {at});
}

TEST_F(EntityHighlightTest, SetHighlightDrawsEveryMemberAndKeepsTheSet) {
  EntRecord a = Line(60, layer);
  EntRecord b = Line(140, layer);
  ASSERT_TRUE(ssAdd(3, a));
  ASSERT_TRUE(ssAdd(3, b));
  const int32_t records = buf->Count();
  ssHilite(3, true, true, false, true);
  EXPECT_EQ(Pixel(60), kGreen);
  EXPECT_EQ(Pixel(140), kGreen);
  EXPECT_EQ(ssLength(3), 2);
  EXPECT_EQ(ssLength(10), 0);
  EXPECT_EQ(buf->Count(), records);  // no per-entity records
  ssUnhilite(3, false, true, false);
  EXPECT_EQ(Pixel(60), kRed);
  EXPECT_EQ(ssLength(3), 2);
}

TEST(EntityHighlightExports, AreRegisteredByName) {
  RegisterHighlightExports();
  EXPECT_NE(FindExport("hi_lite"), nullptr);
  EXPECT_NE(FindExport("unhilite_all"), nullptr);
}

}  // namespace
}  // namespace krvn
