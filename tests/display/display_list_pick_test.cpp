#include "display/display_list_pick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "database/entity_init.h"
#include "core/drawing_state.h"
#include "display/entity_pick.h"
#include "display_list_fixture.h"
#include "geometry/vectors.h"

namespace krvn {
namespace {

class DisplayListPickTest : public test::DisplayListTest {
 protected:
  ModeRecord AllLayers() {
    ModeRecord m;
    mode_init(m);
    m.walk = kWalkAllLayers;
    return m;
  }
  lgl_addr Pick(double x, double y, double aperture, const ModeRecord& m) {
    lgl_addr a{-1, 0};
    dl_pick_near(List(), m, point{x, y, 0}, aperture, a);
    return a;
  }
  lgl_addr Pick(double x, double y, double aperture = 10) { return Pick(x, y, aperture, AllLayers()); }
  EntRecord Marker(double x, double y) {
    EntRecord e;
    ent_init(e, kEntPoint);
    e.marker.p1 = point{x, y, 0};
    e.marker.style = 1;
    AddEntity(e, layer);
    PipeCtx c = Context();
    mat4 m;
    setident(m);
    EXPECT_TRUE(dl_ent_begin(List(), e, m, c, true));
    PipePen pen;
    pipe_pen_set(c, pen, e);
    pipe_poly_cb(c, point{x, y, 0}, 1, m, pen, 1);
    dl_ent_end(List(), c, 1);
    return e;
  }
  static bool Same(lgl_addr a, lgl_addr b) { return eq_lgl_addr(a, b); }
};

TEST_F(DisplayListPickTest, OfTwoEntitiesAtTheSameDistanceTheFirstListedWins) {
  const EntRecord upper = Line(10, 20, 100, 20);
  const EntRecord lower = Line(10, 10, 100, 10);
  DrawLine(upper);
  DrawLine(lower);
  EXPECT_TRUE(Same(Pick(50, 15), upper.addr));
  EXPECT_TRUE(Same(Pick(50, 14.9), lower.addr));
  EXPECT_TRUE(Same(Pick(50, 60), NilAddr()));  // beyond the aperture
}

TEST_F(DisplayListPickTest, AnEntityFailingTheModeRecordIsSkippedAndThePickGoesOn) {
  const lgl_addr other = NewLayer().addr;
  const EntRecord near = Line(10, 10, 100, 10);
  EntRecord far;
  ent_init(far, kEntLine);
  far.line.p1 = point{10, 16, 0};
  far.line.p2 = point{100, 16, 0};
  AddEntity(far, other);
  DrawLine(near);
  DrawLine(far);
  ModeRecord m;
  mode_init(m);
  mode_1lyr(m, other);
  EXPECT_TRUE(Same(Pick(50, 11, 10, m), far.addr));
  m.kindOn = 1;  // no kind allowed
  EXPECT_TRUE(Same(Pick(50, 11, 10, m), NilAddr()));
}

TEST_F(DisplayListPickTest, APointMarkerBeatsALineWhenLessThanTwoPixelsFarther) {
  const EntRecord line = Line(10, 10, 100, 10);
  DrawLine(line);
  const EntRecord marker = Marker(50, 13);
  EXPECT_TRUE(Same(Pick(50, 11.5), marker.addr));  // 1.5 from both
  EXPECT_TRUE(Same(Pick(50, 10.8), marker.addr));  // 1.4 farther
  EXPECT_TRUE(Same(Pick(50, 10), line.addr));      // 3 farther
}

TEST_F(DisplayListPickTest, AClickInsideAFillFindsTheFilledEntityUnlessAnEdgeIsNear) {
  const EntRecord filled = Line(20, 20, 21, 21);
  PipeCtx c = Context();
  mat4 m;
  setident(m);
  ASSERT_TRUE(dl_ent_begin(List(), filled, m, c, true));
  dl_fill_begin_colour(List(), DLColourFill{0, 1, 0, 5}, false);
  const Point2D square[4] = {{20, 20}, {80, 20}, {80, 80}, {20, 80}};
  dl_fill_contour(List(), 4, square);
  dl_fill_end(List());
  dl_ent_end(List(), c, 1);
  const EntRecord inner = Line(40, 60, 60, 60);
  DrawLine(inner);
  EXPECT_TRUE(Same(Pick(50, 40, 5), filled.addr));
  EXPECT_TRUE(Same(Pick(50, 57, 5), inner.addr));
  EXPECT_TRUE(Same(Pick(150, 40, 5), NilAddr()));
}

TEST_F(DisplayListPickTest, AnEntityOutsideTheViewIsNeverFound) {
  const EntRecord off = Line(300, 10, 400, 10);
  DrawLine(off);
  ASSERT_NE(dl_entity_at(List(), off.addr), nullptr);
  EXPECT_TRUE(Same(Pick(350, 11), NilAddr()));
}

TEST_F(DisplayListPickTest, TheDefaultHoverHighlightsInXorOnTheWindowAndCountsItsOutputs) {
  const EntRecord e = Line(10, 10, 100, 10);
  DrawLine(e);
  MyBitBlast();
  const QImage before = surface->WindowImage().copy();
  PipeCtx c = Context();
  int32_t drawn = 0;
  EXPECT_TRUE(dl_hover(List(), AllLayers(), point{50, 11, 0}, 5, drawn, c, false));
  EXPECT_EQ(drawn, 1);
  // The highlight covers the line from end to end on the window image only.
  for (int x : {10, 50, 100}) {
    EXPECT_NE(platform::DevicePixel(surface->WindowImage(), x, 10), 0x0000ffu) << x;
    EXPECT_EQ(platform::DevicePixel(surface->BackBuffer(), x, 10), 0x0000ffu) << x;
  }
  EXPECT_EQ(platform::DevicePixel(surface->WindowImage(), 50, 30), test::kWhite) << "nothing beside the line";
  // XOR: the same highlight again gives back the window as it was.
  EXPECT_TRUE(dl_hover(List(), AllLayers(), point{50, 11, 0}, 5, drawn, c, false));
  EXPECT_EQ(drawn, 2);
  EXPECT_TRUE(surface->WindowImage() == before);
  drawn = 0;
  EXPECT_FALSE(dl_hover(List(), AllLayers(), point{50, 50, 0}, 5, drawn, c, false));
  EXPECT_EQ(drawn, 0);
}

// Records which highlight the hover asks for, and of what.
class RecordingHover final : public HoverHighlighter {
 public:
  void Highlight(HoverFamily family, const EntRecord& e, const DLEntity&, PipeCtx&, DLPickReq&,
                 int32_t& drawn) override {
    families.push_back(family);
    addrs.push_back(e.addr);
    ++drawn;
  }
  void Hint(const std::string&, const EntRecord& e, const DLEntity&, PipeCtx&, DLPickReq&, int32_t& drawn) override {
    hints.push_back(e.addr);
    ++drawn;
  }
  std::vector<HoverFamily> families;
  std::vector<lgl_addr> addrs;
  std::vector<lgl_addr> hints;
};

TEST_F(DisplayListPickTest, TheHoverHighlightsEachKindAsItsFamilyAndOnlyTheFirstEntityHit) {
  RecordingHover hover;
  SetHoverHighlighter(&hover);
  struct Case {
    int32_t kind;
    int32_t viewMode;  // 0 plan
    bool hint;         // a 3D entity in plan shows its hint instead
    HoverFamily family;
  } cases[] = {
      {kEntLine, 0, false, HoverFamily::Entity},
      {kEntCircle, 0, false, HoverFamily::Entity},
      {kEntSymbol, 0, false, HoverFamily::Symbol},
      {kEntBox, 0, true, HoverFamily::Entity},
      {kEntBox, 1, false, HoverFamily::Entity},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << k.kind << " view " << k.viewMode);
    dl_clear(List());
    hover.families.clear();
    hover.addrs.clear();
    hover.hints.clear();
    EntRecord e;
    ent_init(e, k.kind);
    if (k.kind == kEntLine) e.line.p2 = point{100, 0, 0};  // a stored line has a length
    if (k.kind == kEntCircle) {
      e.circle.radius = 5;
      e.circle.endang = 6.28;
    }
    AddEntity(e, layer);
    const EntRecord second = Line(10, 12, 100, 12);
    Draw(e, {{{10, 10, 0}, {100, 10, 0}}});
    DrawLine(second);
    SetSvViewMode(k.viewMode);
    PipeCtx c = Context();
    int32_t drawn = 0;
    EXPECT_TRUE(dl_hover(List(), AllLayers(), point{50, 10.5, 0}, 5, drawn, c, false));
    SetSvViewMode(0);
    EXPECT_EQ(drawn, 1) << "the walk ends at the first entity hit";
    if (k.hint) {
      EXPECT_TRUE(hover.families.empty());
      ASSERT_EQ(hover.hints.size(), 1u);
      EXPECT_TRUE(Same(hover.hints[0], e.addr));
    } else {
      ASSERT_EQ(hover.families.size(), 1u);
      EXPECT_EQ(hover.families[0], k.family);
      EXPECT_TRUE(Same(hover.addrs[0], e.addr));
    }
  }
  SetHoverHighlighter(nullptr);
}

// Shift over an instance passes it over (the window's switches say so).
class ShiftSwitches final : public HoverHighlighter {
 public:
  bool InferenceOn() override { return true; }
  bool DynamicSnapOn() override { return true; }
  bool DynamicSnapIntoRefs() override { return true; }
  bool ShiftHeld() override { return shift; }
  void HideHint() override { ++hidden; }
  bool shift = true;
  int hidden = 0;
};

TEST_F(DisplayListPickTest, ShiftOverAReferencePassesItOverAndTheHoverGoesOn) {
  EntRecord ref;
  ent_init(ref, kEntXRef);
  AddEntity(ref, layer);
  if (!ref.addr.page && !ref.addr.offset) GTEST_SKIP() << "no stored reference";
  const EntRecord line = Line(10, 12, 100, 12);
  Draw(ref, {{{10, 10, 0}, {100, 10, 0}}});
  DrawLine(line);
  ShiftSwitches hover;
  SetHoverHighlighter(&hover);
  PipeCtx c = Context();
  int32_t drawn = 0;
  EXPECT_TRUE(dl_hover(List(), AllLayers(), point{50, 10.5, 0}, 5, drawn, c, false));
  EXPECT_EQ(hover.hidden, 1);
  EXPECT_EQ(drawn, 1);  // the line, after the reference was passed over
  hover.shift = false;
  drawn = 0;
  EXPECT_TRUE(dl_hover(List(), AllLayers(), point{50, 10.5, 0}, 5, drawn, c, false));
  EXPECT_EQ(hover.hidden, 1);
  EXPECT_EQ(drawn, 1);  // the reference itself, and the walk ends there
  EXPECT_NE(platform::DevicePixel(surface->WindowImage(), 50, 10), platform::DevicePixel(surface->BackBuffer(), 50, 10))
      << "highlighted where the reference lies";
  SetHoverHighlighter(nullptr);
}

TEST_F(DisplayListPickTest, ModeRecordsHoldEntitiesToLayerKindAndFilter) {
  const EntRecord e = Line(10, 10, 100, 10);
  ModeRecord m;
  mode_init(m);
  EXPECT_TRUE(mode_accepts(e, m));  // the current layer
  mode_1lyr(m, NewLayer().addr);
  EXPECT_FALSE(mode_accepts(e, m));
  m = AllLayers();
  m.kindOn = 1;
  m.kinds[kEntLine - 1] = 1;
  EXPECT_TRUE(mode_accepts(e, m));
  m.kinds[kEntLine - 1] = 0;
  EXPECT_FALSE(mode_accepts(e, m));
  m = AllLayers();
  m.walk = kWalkSelSet;
  m.ssnum = 3;
  EXPECT_TRUE(mode_accepts(e, m));  // the one-shot switch is off
  ss_pick_once = true;
  EXPECT_FALSE(mode_accepts(e, m));
  EXPECT_FALSE(ss_pick_once);
}

// The pick looks only at the slots whose boxes meet the cursor: among many
// overlapping lines of every size, some recorded again into their old
// slots, it answers at every point what the walk of every slot in order
// answers (ties going to the lower slot).
TEST_F(DisplayListPickTest, AmongOverlappingLinesThePickFindsWhatAWalkOfEverySlotFinds) {
  struct Listed {
    EntRecord e;
    point a, b;
  };
  std::vector<Listed> slots;  // in slot order
  uint32_t seed = 12345;
  const auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
  };
  for (int i = 0; i < 600; ++i) {
    const double sizes[] = {0.5, 4, 16, 120};
    const double len = sizes[next(4)];
    const double x = next(200), y = next(100);
    const double dy = next(2) == 0 ? 0 : len / 2;
    const double dx = next(3) == 0 && dy != 0 ? 0 : len;
    // Every fifth line is a copy of one before: the same box, the same
    // distance from every point.
    Listed l;
    if (i % 5 == 4 && !slots.empty()) {
      const Listed& twin = slots[static_cast<size_t>(next(static_cast<int>(slots.size())))];
      l.a = twin.a;
      l.b = twin.b;
    } else {
      l.a = point{x, y, 0};
      l.b = point{x + dx, y + dy, 0};
    }
    l.e = Line(l.a.x, l.a.y, l.b.x, l.b.y);
    DrawLine(l.e);
    slots.push_back(l);
  }
  // Erased and drawn again: each keeps its slot.
  for (int i = 0; i < 60; ++i) {
    const Listed& l = slots[static_cast<size_t>(next(static_cast<int>(slots.size())))];
    ASSERT_TRUE(dl_ent_drop(List(), l.e.addr, false));
    DrawLine(l.e);
  }
  ASSERT_EQ(List().slot_list.Count(), 600);
  constexpr double kAperture = 3;
  int hits = 0;
  for (double y = -4; y <= 104; y += 1.3) {
    for (double x = -4; x <= 204; x += 1.3) {
      double best = kAperture;
      lgl_addr want = NilAddr();
      for (const Listed& l : slots) {
        const double d = std::sqrt(dis_from_seg(l.a, l.b, point{x, y, 0}));
        if (d < best) {
          best = d;
          want = l.e.addr;
        }
      }
      hits += isnil(want) ? 0 : 1;
      ASSERT_TRUE(Same(Pick(x, y, kAperture), want)) << "at " << x << ", " << y;
    }
  }
  EXPECT_GT(hits, 1000);
}

}  // namespace
}  // namespace krvn
