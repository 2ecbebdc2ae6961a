// What a window's style turns into, by window type: the sashes, panes and
// plan lines of one unit 1,152 wide, 200 deep and 1,280 high, caught by a
// recording sink and measured the way a user sees them.

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "architecture/window_geometry.h"
#include "emit_recorder.h"
#include "styles/arch/style_objects.h"

namespace krvn::test {
namespace {

constexpr double kW = 1152, kT = 200, kH = 1280;

WindowStyleRecord Defaults() { return DefaultsOf<TWindowStyleObj>(); }

const std::vector<Caught>& Generate(const WindowStyleRecord& s, WindowInstance inst = {}) {
  return CatchIn(kW, kT, kH, s, inst, [](auto&&... args) { GenerateWindow(args...); });
}

struct Tally {
  int sashes = 0, panes = 0, arcs = 0;
  double sashTop = -1e30;  // the highest corner of any sash frame
};

Tally TallyOf(const std::vector<Caught>& all) {
  Tally t;
  for (const Caught& c : all) {
    const int32_t colour = c.props.color;
    if (c.e.kind == kEntArc) ++t.arcs;
    if (c.e.kind == kEntSlab && colour == 5) {
      ++t.sashes;
      const EntPolygon p = c.e.poly;
      for (int i = 0; i < p.nverts; ++i) t.sashTop = std::max(t.sashTop, static_cast<double>(p.verts[i].z));
    }
    if ((c.e.kind == kEntSlab || c.e.kind == kEntPolygon) && colour == 15) ++t.panes;
  }
  return t;
}

TEST(WindowGeometry, EachWindowTypeFillsItsUnitWithItsSashes) {
  struct Row {
    int32_t type;
    int sashes, panes, arcs;
    double top;  // of the sash frames, half open in the model
  };
  // The sashes stand on the sill (32) and end under the header (1,248).
  const Row rows[] = {
      {0, 1, 1, 0, 1248},     // fixed
      {1, 2, 2, 2, 1248},     // a side-hung pair with a swing each in plan
      {2, 1, 1, 0, 1225.37},  // hung at the top: its top edge turns about the hinge 32 behind it
      {3, 1, 1, 0, 914.47},   // hung at the bottom: leaning out at 45 degrees
      {4, 2, 2, 0, 1248},     // two sashes sliding up and down
      {5, 2, 2, 0, 1248},     // two sashes sliding sideways
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.type);
    WindowStyleRecord s = Defaults();
    s.windowType = r.type;
    s.doSash2d = 1;
    const Tally t = TallyOf(Generate(s, WindowInstance{0, 50, 50, 0}));
    EXPECT_EQ(t.sashes, r.sashes);
    EXPECT_EQ(t.panes, r.panes);
    EXPECT_EQ(t.arcs, r.arcs);
    EXPECT_NEAR(t.sashTop, r.top, 0.01);
  }
}

TEST(WindowGeometry, AMuntinGridDividesEachSashIntoItsPanes) {
  WindowStyleRecord s = Defaults();  // 3 by 4 panes above and below
  s.doMuntins = 1;
  s.glassThickness = 4;  // a slab per pane
  for (const int32_t type : {0, 4}) {
    SCOPED_TRACE(type);
    s.windowType = type;
    const int sashes = type == 4 ? 2 : 1;
    EXPECT_EQ(TallyOf(Generate(s)).panes, sashes * 12);
  }
}

}  // namespace
}  // namespace krvn::test
