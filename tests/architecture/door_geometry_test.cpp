// What a door's style turns into: the entities each door type generates in
// its local frame (900 wide, 200 deep, 2,560 high), caught by a recording
// sink, counted and measured the way a user sees them in plan and model.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "architecture/door_geometry.h"
#include "emit_recorder.h"
#include "database/entity_init.h"
#include "styles/arch/style_objects.h"

namespace krvn::test {
namespace {

constexpr double kW = 900, kT = 200, kH = 2560;

DoorStyleRecord Defaults() { return DefaultsOf<TDoorStyleObj>(); }

const std::vector<Caught>& Generate(const DoorStyleRecord& s, DoorInstance inst = {}) {
  return CatchIn(kW, kT, kH, s, inst, [](auto&&... args) { GenerateDoor(args...); });
}

int32_t Colour(const Caught& c) { return c.props.color; }

// The door-coloured plan lines that are not swings: the leaves' outlines.
struct Extent {
  double minX = 1e30, maxX = -1e30, minY = 1e30, maxY = -1e30;
  void Take(point p) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
};

Extent LeafPlanExtent(const std::vector<Caught>& all) {
  Extent x;
  for (const Caught& c : all) {
    if (c.e.kind != kEntLine || Colour(c) != 1 || c.props.pen == 4) continue;
    const EntLine l = c.e.line;
    x.Take(l.p1);
    x.Take(l.p2);
  }
  return x;
}

int Count(const std::vector<Caught>& all, int32_t kind, int32_t colour = -1) {
  return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const Caught& c) {
    return c.e.kind == kind && (colour < 0 || Colour(c) == colour);
  }));
}

point Translation(const EntRecord& e) {
  const mat4 m = e.matrix;
  return point{m.m[3][0], m.m[3][1], m.m[3][2]};
}

TEST(DoorGeometry, EachDoorTypeGeneratesItsLeavesSwingsAndKnobs) {
  struct Row {
    int32_t type;
    int leafSolids, swings, knobs;
    double minY, maxX;  // of the leaves' plan outlines, fully open in plan
  };
  // The pocket's far end: without the hinge flag it lies beyond x = 0.
  // Defaults: jambs in the wall, door 48 thick, plan value 90.
  const Row rows[] = {
      {0, 1, 1, 2, -900, 48},         // one leaf turned a right angle about x = 0
      {1, 2, 2, 4, -450, 900},        // two half leaves
      {2, 2, 0, 2, -450, 96},         // two panels standing out, folded to 2 x 48 at the hinge
      {3, 4, 0, 4, -225, 900},        // a folded pair at each end
      {4, 2, 0, 2, 0, 498},           // both leaves slid to one end, inside the band
      {5, 1, 0, 2, 76, -(kW + 64)},   // the pocket reaches its own width past the opening
      {6, 4, 0, 2, -2544, 932},       // the open outline reaches the leaf's height, 48 in front
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.type);
    DoorStyleRecord s = Defaults();
    s.doorType = r.type;
    const auto& all = Generate(s);
    EXPECT_EQ(Count(all, kEntSlab, 1), r.leafSolids);
    int swings = 0;
    for (const Caught& c : all)
      if (c.props.pen == 4) ++swings;
    EXPECT_EQ(swings, r.swings);
    EXPECT_EQ(Count(all, kEntCylinder), r.knobs);
    const Extent x = LeafPlanExtent(all);
    EXPECT_NEAR(x.minY, r.minY, 1e-6);
    if (r.type == 5) {
      double far = 1e30;
      for (const Caught& c : all)
        if (c.e.kind == kEntLine && Colour(c) == 6) {
          const EntLine l = c.e.line;
          far = std::min({far, l.p1.x, l.p2.x});
        }
      EXPECT_NEAR(far, r.maxX, 1e-6);
    } else {
      EXPECT_NEAR(x.maxX, r.maxX, 1e-6);
    }
  }
}

TEST(DoorGeometry, KnobsStandAtKnobHeightOnBothFacesOfTheLeaf) {
  DoorStyleRecord s = Defaults();  // with a sill of 32
  const auto& all = Generate(s, DoorInstance{0, 0, 0, 0, 90, 0, 0});
  std::vector<point> knobs;
  for (const Caught& c : all)
    if (c.e.kind == kEntCylinder) knobs.push_back(Translation(c.e));
  ASSERT_EQ(knobs.size(), 2u);
  for (point k : knobs) {
    EXPECT_NEAR(k.z, 1248, 1e-6);
    EXPECT_NEAR(k.x, kW - 80, 1e-6);
  }
  // Outside on the leaf's face, inside on its back face 48 further.
  EXPECT_NEAR(std::min(knobs[0].y, knobs[1].y), 0, 1e-6);
  EXPECT_NEAR(std::max(knobs[0].y, knobs[1].y), 48, 1e-6);
}

TEST(DoorGeometry, OverheadPanelsShareTheBandAndRiseFromTheSill) {
  DoorStyleRecord s = Defaults();
  s.doorType = 6;
  const auto& all = Generate(s);
  std::vector<std::pair<double, double>> spans;
  for (const Caught& c : all) {
    if (c.e.kind != kEntSlab || Colour(c) != 1) continue;
    const EntPolygon p = c.e.poly;
    double lo = 1e30, hi = -1e30;
    for (int i = 0; i < p.nverts; ++i) {
      const double z = p.verts[i].z;
      lo = std::min(lo, z);
      hi = std::max(hi, z);
    }
    spans.push_back({lo, hi});
  }
  ASSERT_EQ(spans.size(), 4u);
  std::sort(spans.begin(), spans.end());
  for (auto [lo, hi] : spans) EXPECT_NEAR(hi - lo, 636, 1e-6);
  EXPECT_NEAR(spans.front().first, 32, 1e-6);
  EXPECT_NEAR(spans.back().second, kH + 28, 1e-6);
}

TEST(DoorGeometry, TheFaceFlagPutsLeafAndSwingOnTheOtherSide) {
  DoorStyleRecord s = Defaults();
  const Extent near = LeafPlanExtent(Generate(s));
  const Extent far = LeafPlanExtent(Generate(s, DoorInstance{0, 1, 0, 0, 90, 0, 0}));
  EXPECT_NEAR(near.minY, -900, 1e-6);
  EXPECT_NEAR(far.maxY, kT + 900, 1e-6);
  EXPECT_NEAR(far.minY, kT, 1e-6);
}

TEST(DoorGeometry, TheSillOutlineFollowsItsLips) {
  struct Row {
    double in, out;
    int planLines;
  };
  // Without an inner lip the edge on the inner face is the door's own.
  const Row rows[] = {{32, 48, 12}, {32, 0, 8}, {0, 48, 7}, {0, 0, 3}, {1e-11, 0, 3}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.in);
    SCOPED_TRACE(r.out);
    DoorStyleRecord s = Defaults();
    s.sillExtensionIn = r.in;
    s.sillExtensionOut = r.out;
    EXPECT_EQ(Count(Generate(s), kEntLine, 12), r.planLines);
  }
}

TEST(DoorGeometry, APocketIsCoveredByAnInvisibleFace) {
  DoorStyleRecord s = Defaults();
  s.doorType = 5;
  int covers = 0;
  for (const Caught& c : Generate(s)) {
    if (c.e.kind != kEntPolygon || Colour(c) != 6) continue;
    const EntPolygon p = c.e.poly;
    bool hidden = p.nverts == 4;
    for (int i = 0; i < p.nverts; ++i) hidden = hidden && p.edgeflags[i] == 0 && p.verts[i].z == 0;
    if (hidden) ++covers;
  }
  EXPECT_EQ(covers, 1);
}

TEST(DoorGeometry, UserDefinedSymbolsTakeThePlaceOfLeavesAndKnobs) {
  struct Row {
    int32_t type;
    int leafSymbols, knobs;
  };
  const Row rows[] = {{0, 1, 2}, {1, 2, 4}, {2, 2, 2}, {3, 4, 4}, {4, 2, 2}, {5, 1, 2}, {6, 1, 2}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.type);
    DoorStyleRecord s = Defaults();
    s.doorType = r.type;
    s.doorUserDefined = 1;
    s.doorSymbol3D.set("Leaf.sm3");
    s.knobUserDefined = 1;
    s.knobSymbol3D.set("Knob.sm3");
    const auto& all = Generate(s);
    EXPECT_EQ(Count(all, kEntSlab, 1), 0) << "no parametric leaf";
    EXPECT_EQ(Count(all, kEntCylinder), 0);
    int leaves = 0, knobs = 0;
    for (const Caught& c : all) {
      if (c.e.kind != kEntSymbol) continue;
      const EntSymbol sym = c.e.sym;
      const std::string name = sym.symname.str();
      leaves += name == "Leaf";
      knobs += name == "Knob";
    }
    EXPECT_EQ(leaves, r.leafSymbols);
    EXPECT_EQ(knobs, r.knobs);
  }
  // A closed single leaf's symbol stands at the hinge corner on the sill.
  DoorStyleRecord s = Defaults();
  s.doorUserDefined = 1;
  s.doorSymbol3D.set("Leaf.sm3");
  for (const Caught& c : Generate(s))
    if (c.e.kind == kEntSymbol) {
      const point at = Translation(c.e);
      EXPECT_NEAR(at.x, 0, 1e-9);
      EXPECT_NEAR(at.y, 0, 1e-9);
      EXPECT_NEAR(at.z, 32, 1e-9);
    }
}

TEST(DoorGeometry, APlanSymbolReplacesThePlanOutlinesButNotTheSolids) {
  for (const bool leafToo : {false, true}) {
    SCOPED_TRACE(leafToo);
    DoorStyleRecord s = Defaults();
    s.doorUserDefined2D = 1;
    s.doorSymbol2D.set("Plan.sm2");
    s.doDoor2D = leafToo ? 1 : 0;
    const auto& all = Generate(s);
    EXPECT_EQ(Count(all, kEntSymbol), 1);
    EXPECT_EQ(Count(all, kEntLine, 12), 0) << "no sill outline";
    EXPECT_EQ(Count(all, kEntLine, 6), 0) << "no jamb outline";
    EXPECT_GT(Count(all, kEntSlab, 12), 0) << "the sill's solid";
    // The leaf outline and its swing follow DoDoor2D.
    EXPECT_EQ(Count(all, kEntLine, 1) > 0, leafToo);
    EXPECT_EQ(Count(all, kEntArc) > 0, leafToo);
  }
  // A double bifold keeps only its first leaf, whose second panel keeps
  // its outline.
  DoorStyleRecord s = Defaults();
  s.doorType = 3;
  s.doorUserDefined2D = 1;
  s.doorSymbol2D.set("Plan.sm2");
  const auto& all = Generate(s);
  EXPECT_EQ(Count(all, kEntSlab, 1), 2);
  EXPECT_EQ(Count(all, kEntLine, 1), 4);
}

}  // namespace
}  // namespace krvn::test
