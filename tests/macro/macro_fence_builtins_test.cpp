// Fences built by a compiled macro from its 36-point arrays: the outline
// normalised and widened, the wall forms' clean-up of near corners, and the
// boundary around a point taken out of the drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <cstring>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/poly_vertices.h"
#include "geometry/view_pixel.h"
#include "macro/builtins/fences.h"
#include "macro/builtins/macro_builtins.h"
#include "macro/machine/host_bridge.h"
#include "macro/machine/legacy_records.h"
#include "macro/macro_drawing_test.h"

namespace krvn::test {
namespace {

constexpr int32_t kIn = 0x1000;
constexpr int32_t kOut = 0x1400;
constexpr int32_t kCount = 0x1800;
constexpr int32_t kPnt = 0x1900;

class MacroFenceBuiltinsTest : public MacroDrawingTest {
 protected:
  void SetUp() override {
    MacroDrawingTest::SetUp();
    RegisterMacroBuiltins();
  }
  static void PutPoints(MacroAssembler& a, int32_t address, const std::vector<point>& pts) {
    for (size_t i = 0; i < pts.size(); ++i) {
      const int32_t at = address + static_cast<int32_t>(12 * i);
      a.RealAt(at, static_cast<float>(pts[i].x)).RealAt(at + 4, static_cast<float>(pts[i].y));
      a.RealAt(at + 8, static_cast<float>(pts[i].z));
    }
  }
  static point PointAt(int32_t address) {
    float v[3];
    std::memcpy(v, EvmRegs.evm_memory + address, sizeof v);
    return point{v[0], v[1], v[2]};
  }
  static int32_t LongAt(int32_t address) {
    int32_t v = 0;
    std::memcpy(&v, EvmRegs.evm_memory + address, sizeof v);
    return v;
  }
  static int16_t IntAt(int32_t address) {
    int16_t v = 0;
    std::memcpy(&v, EvmRegs.evm_memory + address, sizeof v);
    return v;
  }
};

TEST_F(MacroFenceBuiltinsTest, AFenceIsTheNormalisedOutlineMovedOutward) {
  struct Case {
    const char* what;
    std::vector<point> in;
    int16_t count;
    float width;
    std::vector<point> expected;  // the first points of the fence
  };
  const Case cases[] = {
      {"zero width, clockwise from a corner", {{10, 10, 0}, {10, 0, 0}, {0, 0, 0}, {0, 10, 0}}, 4, 0,
       {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}},
      {"width 1", {{0, 0, 2}, {10, 0, 2}, {10, 10, 2}, {0, 10, 2}}, 4, 1,
       {{-1, -1, 2}, {11, -1, 2}, {11, 11, 2}, {-1, 11, 2}}},
      {"collinear middle point stays", {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, 5, 1,
       {{-1, -1, 0}, {5, 0, 0}, {11, -1, 0}, {11, 11, 0}, {-1, 11, 0}}},
      // two successive points equal in plan: one is dropped, the last fence
      // point fills the rest
      {"a repeated point", {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, 5, 1,
       {{-1, -1, 0}, {11, -1, 0}, {11, 11, 0}, {-1, 11, 0}, {-1, 11, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MacroAssembler a;
    PutPoints(a, kIn, c.in);
    a.PushA(kIn).PushI(c.count).PushA(kOut).PushR(c.width).Builtin(3, 146).Op("op_halt");
    Run(a);
    EXPECT_EQ(ErrorLine(), "");
    for (size_t i = 0; i < c.expected.size(); ++i) {
      const point p = PointAt(kOut + static_cast<int32_t>(12 * i));
      EXPECT_NEAR(p.x, c.expected[i].x, 1e-4) << i;
      EXPECT_NEAR(p.y, c.expected[i].y, 1e-4) << i;
      EXPECT_EQ(p.z, c.expected[i].z) << i;
    }
    evm_close();
  }
}

TEST_F(MacroFenceBuiltinsTest, CountsBeyondTheArraysAreClamped) {
  std::vector<point> big(300);
  for (size_t i = 0; i < big.size(); ++i) {
    const double a = 2 * std::numbers::pi * static_cast<double>(i) / 300.0;
    big[i] = point{100 * std::cos(a), 100 * std::sin(a), 0};
  }
  std::vector<point> out(300, point{7, 7, 7});
  MakeFence(big.data(), 300, out.data(), 0);
  EXPECT_EQ(out[256].x, 7.0);  // nothing written past 256
  EXPECT_NEAR(std::hypot(out[255].x, out[255].y), 100, 1e-6);

  MacroAssembler a;
  PutPoints(a, kIn, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  a.PushA(kIn).PushI(500).PushA(kOut).PushR(0).Builtin(3, 146).Op("op_halt");
  Run(a);
  EXPECT_EQ(ErrorLine(), "");
  for (int i = 0; i < 36; ++i) {
    const point p = PointAt(kOut + 12 * i);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << i;
  }
}

TEST_F(MacroFenceBuiltinsTest, AStraightWallDropsCornersCloserThanTheRootOfTen) {
  struct Case {
    const char* what;
    std::vector<point> corners;
    int16_t count;
  };
  const Case cases[] = {
      {"all apart", {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {200, 50, 0}, {100, 50, 0}, {0, 50, 0}}, 6},
      {"two close corners", {{0, 0, 0}, {100, 0, 0}, {102, 0, 0}, {200, 50, 0}, {100, 50, 0}, {0, 50, 0}}, 5},
      {"and the last on the first", {{0, 0, 0}, {100, 0, 0}, {102, 0, 0}, {200, 50, 0}, {0, 50, 0}, {1, 1, 0}}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MacroAssembler a;
    for (int i = 0; i < 6; ++i) {
      PutPoints(a, kPnt + 12 * i, {c.corners[static_cast<size_t>(i)]});
      a.PushA(kPnt + 12 * i);
    }
    a.PushA(kOut).PushA(kCount).Builtin(3, 147).Op("op_halt");
    Run(a);
    EXPECT_EQ(ErrorLine(), "");
    EXPECT_EQ(IntAt(kCount), c.count);
    // Widened by the margin: the lowest corner moves down and left.
    const point first = PointAt(kOut);
    EXPECT_NEAR(first.y, -kFenceMargin, 1e-3);
    evm_close();
  }
}

// ---- boundaries ----

class MacroBoundaryPlineTest : public MacroFenceBuiltinsTest {
 protected:
  static constexpr int32_t kEnt = 0x3000;
  static constexpr int32_t kOk = 0x2F00;
  void SetUp() override {
    MacroFenceBuiltinsTest::SetUp();
    SetPixSize(0.5);
  }
  void Line(double x1, double y1, double x2, double y2) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{x1, y1, 0};
    e.line.p2 = point{x2, y2, 0};
    AddEntity(e, layer.addr);
  }
  // boundary_pline(seed, offset, colour, e) over a record of the macro that
  // holds something else.
  bool Trace(point seed, float offset, int16_t colour) {
    MacroAssembler a;
    PutPoints(a, kPnt, {seed});
    a.LongAt(kEnt, 0x7777);
    a.PushA(kPnt).PushR(offset).PushI(colour).PushA(kEnt).Builtin(2, 146).StAbs(1, kOk);
    a.Op("op_halt");
    Run(a);
    EXPECT_EQ(ErrorLine(), "");
    return EvmRegs.evm_memory[kOk] != 0;
  }
  static std::vector<EntRecord> Polylines() {
    std::vector<EntRecord> found;
    for (const EntRecord& e : StoredEntities())
      if (e.kind == kEntPolyline) found.push_back(e);
    return found;
  }
  std::vector<PvertRecord> Vertices(const EntRecord& e) {
    const lgl_addr first = e.pline.vfirst;
    return polyvert_readchain(&space, first);
  }
};

TEST_F(MacroBoundaryPlineTest, TheBoundaryBecomesAClosedPolylineOffsetInward) {
  Line(0, 0, 100, 0);
  Line(100, 0, 100, 100);
  Line(100, 100, 0, 100);
  Line(0, 100, 0, 0);
  // A base height is no bulge: every side stays straight.
  SetSavevarZBase(5);
  SetSavevarZHeight(30);
  ASSERT_TRUE(Trace(point{40, 60, 0}, 2, 3));
  const std::vector<EntRecord> plines = Polylines();
  ASSERT_EQ(plines.size(), 1u);
  const EntRecord pl = plines[0];
  EXPECT_EQ(+pl.pline.closed, 1);
  EXPECT_EQ(+pl.color, 3);
  EXPECT_EQ(double{pl.pline.z1}, 5);
  EXPECT_EQ(double{pl.pline.z2}, 30);
  const std::vector<PvertRecord> v = Vertices(pl);
  ASSERT_EQ(v.size(), 4u);
  const point expected[] = {{2, 2, 0}, {98, 2, 0}, {98, 98, 0}, {2, 98, 0}};
  for (size_t i = 0; i < 4; ++i) {
    const point p = v[i].pnt;
    EXPECT_NEAR(p.x, expected[i].x, 1e-6) << i;
    EXPECT_NEAR(p.y, expected[i].y, 1e-6) << i;
    EXPECT_EQ(+v[i].shape, kPvertStraight) << i;
  }
  // The macro's record is the stored polyline; the four lines stay.
  const lgl_addr own = pl.addr;
  EXPECT_TRUE(eq_lgl_addr(EvmUnpackAddr(LongAt(kEnt + 22)), own));
  EXPECT_EQ(StoredEntities().size(), 5u);
}

TEST_F(MacroBoundaryPlineTest, ArcsOfTheBoundaryStayArcsAndNothingNearGivesACleanRecord) {
  Line(-50, 0, 50, 0);
  EntRecord arc;
  ent_init(arc, kEntArc);
  arc.circle.centre = point{0, 0, 0};
  arc.circle.radius = 50;
  arc.circle.startang = 0;
  arc.circle.endang = std::numbers::pi;
  AddEntity(arc, layer.addr);
  ASSERT_TRUE(Trace(point{0, 20, 0}, 1, 1));
  std::vector<EntRecord> plines = Polylines();
  ASSERT_EQ(plines.size(), 1u);
  const std::vector<PvertRecord> v = Vertices(plines[0]);
  ASSERT_EQ(v.size(), 2u);
  // The straight side runs left to right, the arc back over the top.
  const point start = v[0].pnt;
  EXPECT_LT(start.x, 0);
  EXPECT_EQ(+v[0].shape, kPvertStraight);
  EXPECT_EQ(+v[1].shape, kPvertArc);
  EXPECT_GT(double{v[1].bulge}, 0.5);
  evm_close();

  EXPECT_FALSE(Trace(point{5000, 5000, 0}, 1, 1));
  EXPECT_EQ(LongAt(kEnt), 0);
  EXPECT_EQ(Polylines().size(), 1u);
}

// ---- vertex chains ----

TEST_F(MacroFenceBuiltinsTest, AChainBuiltVertexByVertexIsCountedAndMeasured) {
  constexpr int32_t kVert = 0x2000, kFirst = 0x2100, kLast = 0x2104;
  const point square[] = {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}};  // clockwise
  MacroAssembler a;
  a.LongAt(kFirst, EvmPackAddr(NilAddr())).LongAt(kLast, EvmPackAddr(NilAddr()));
  a.PushL(EvmPackAddr(NilAddr())).Builtin(1, 205).StAbs(2, kCount);
  for (int i = 0; i < 4; ++i) {
    PvertRecord v;
    polyvert_init(v);
    v.pnt = square[i];
    uint8_t legacy[kLegacyPvertSize];
    LegacyPvertWrite(v, legacy);
    const int32_t at = kVert + 0x40 * i;
    a.DataAt(at, legacy, sizeof legacy);
    a.PushA(at).PushA(kFirst).PushA(kLast).Builtin(1, 200);
    if (i == 0) a.LdAbs(4, kFirst).StAbs(4, kCount + 4).LdAbs(4, kLast).StAbs(4, kCount + 8);
  }
  a.LdAbs(4, kFirst).Builtin(1, 205).StAbs(2, kCount + 2);
  a.LdAbs(4, kFirst).LdAbs(4, kLast).Builtin(1, 225).StAbs(4, kCount + 12);
  a.Op("op_halt");
  Run(a);
  ASSERT_EQ(ErrorLine(), "");
  EXPECT_EQ(IntAt(kCount), 0);
  EXPECT_EQ(IntAt(kCount + 2), 4);
  int32_t first = 0, last = 0;
  std::memcpy(&first, EvmRegs.evm_memory + kCount + 4, 4);
  std::memcpy(&last, EvmRegs.evm_memory + kCount + 8, 4);
  EXPECT_FALSE(isnil(EvmUnpackAddr(first)));
  EXPECT_EQ(first, last);  // one vertex: first and last
  float area = 0;
  std::memcpy(&area, EvmRegs.evm_memory + kCount + 12, 4);
  EXPECT_NEAR(area, -100.0f, 1e-3);
}

}  // namespace
}  // namespace krvn::test
