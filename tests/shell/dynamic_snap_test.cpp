// The search under the cursor and the snap points of each kind, on a plan
// view in which one drawing unit is one pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>

#include "core/drawing_state.h"
#include "core/snap_settings.h"
#include "core/preferences.h"
#include "database/attributes.h"
#include "database/chain_runs.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/polyline_voids.h"
#include "database/poly_vertices.h"
#include "database/layer_names.h"
#include "database/selection_sets.h"
#include "database/stored_entity.h"
#include "database/symbol_table.h"
#include "display/display_hooks.h"
#include "display/display_list.h"
#include "display/drawing_surface.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "shell/dynamic_snap.h"
#include "shell/snap_points.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

constexpr int32_t Bits(std::initializer_list<int32_t> bits) {
  int32_t v = 0;
  for (int32_t b : bits) v |= 1 << b;
  return v;
}

class DynamicSnapTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    if (HasFatalFailure()) return;
    SetSavevarPickBoxHalfSize(10);
    SetSavevarZBase(7.0);
    SetSavevarSnapModes(0);
    SetSavevarSnapOffsetOn(false);
    SetSavevarSnapOnScreen(false);
    Prefs.ShowAbsoluteZero = false;
  }

  EntRecord Line(point a, point b, int32_t kind = kEntLine) {
    EntRecord e;
    ent_init(e, kind);
    e.line.p1 = a;
    e.line.p2 = b;
    AddEntity(e, layer.addr);
    return e;
  }
  EntRecord Arc(point c, double r, double start, double end, int32_t kind = kEntArc) {
    EntRecord e;
    ent_init(e, kind);
    e.circle.centre = c;
    e.circle.radius = r;
    e.circle.startang = start;
    e.circle.endang = end;
    AddEntity(e, layer.addr);
    return e;
  }
  void Attribute(EntRecord& e, const char* name, const char* value) {
    AtrRecord a;
    atr_init(a, kAtrString);
    SetAtrName(a, name);
    SetAtrString(a, value);
    ASSERT_TRUE(atr_link2ent(a, e));
    ASSERT_TRUE(ent_update(e));
  }
  // A symbol whose one member is the line a-b on the layer, placed 100
  // units to the right on the fixture's layer.
  EntRecord PlaceOneLineSymbol(const char* name, lgl_addr memberLayer, point a, point b) {
    lgl_addr symAddr;
    EXPECT_TRUE(sym_appendCur(symAddr));
    SymRec def;
    sym_mustget(def, symAddr);
    SetSymName(def, name);
    EntRecord member;
    ent_init(member, kEntLine);
    member.line.p1 = a;
    member.line.p2 = b;
    lgl_addr first = def.entfirst, last = def.entlast, memberAddr;
    int32_t count = 0;
    EXPECT_TRUE(WriteNewEntity(&space, member, StateRec.props, memberLayer, memberAddr, count, nullptr, nullptr,
                               false, last, first, true));
    def.entfirst = first;
    def.entlast = last;
    def.extmin = a;
    def.extmax = b;
    sym_update(def);
    EntRecord inst;
    ent_init(inst, kEntSymbol);
    inst.sym.symname.set(name);
    inst.sym.symaddr = def.addr;
    mat4 m;
    setident(m);
    cattran(m, 100, 0, 0);
    inst.matrix = m;
    AddEntity(inst, layer.addr);
    return inst;
  }
  // A quiet search at (x, y); the point found, or nothing.
  static bool Snap(double x, double y, point& out, bool verbose = false) {
    out = point{x, y, 0.0};
    return DynSnapAtPoint(out, true, verbose);
  }
  // The window draws the drawing into its display list, as a redraw does:
  // the search then takes its candidates from the list's segments. Without
  // it (UseList(false)) the search walks the drawing.
  void UseList(bool on) {
    KVDispList& list = *surface->display_list;
    dl_clear(list);
    if (!on) return;
    InstallDisplayHooks();
    PipeCtx c;
    pipe_ctx_draw(c);
    ModeRecord m;
    mode_init(m);
    mode_lyr(m, kWalkLayersOn);
    ent_pipe_scan(c, m, true, 1, true, false);
    ASSERT_TRUE(dl_usable(list, m));
  }
};

TEST_F(DynamicSnapTest, FarFromEverythingKeepsThePointAtTheBaseHeight) {
  Line(point{0, 0, 0}, point{50, 0, 0});
  SetSavevarSnapModes(Bits({kSnapBitEnd}));
  point p;
  EXPECT_FALSE(Snap(200.5, 150.25, p));
  EXPECT_DOUBLE_EQ(Copy(p.x), 200.5);
  EXPECT_DOUBLE_EQ(Copy(p.y), 150.25);
  EXPECT_DOUBLE_EQ(Copy(p.z), 7.0);
  EXPECT_TRUE(Errors().empty());

  EXPECT_FALSE(Snap(200.5, 150.25, p, true));
  EXPECT_EQ(Errors().back(), kMsgSnapNothingNear);

  SetSavevarSnapModes(0);
  EXPECT_FALSE(Snap(1.0, 1.0, p, true));
  EXPECT_EQ(Errors().back(), kMsgSnapNoMode);
}

TEST_F(DynamicSnapTest, EndAndMidpointsAndTheirLabels) {
  Line(point{0, 0, 0}, point{40, 0, 0});
  SetSavevarSnapModes(Bits({kSnapBitEnd, kSnapBitMid}));
  point p;
  ASSERT_TRUE(Snap(38.0, 2.0, p));
  EXPECT_DOUBLE_EQ(Copy(p.x), 40.0);
  EXPECT_DOUBLE_EQ(Copy(p.y), 0.0);
  EXPECT_DOUBLE_EQ(Copy(p.z), 7.0);
  MessageTexts({{kMsgLabelEnd, "End"}, {kMsgLabelMid, "Mid"}});
  ASSERT_TRUE(Snap(21.0, 3.0, p));
  EXPECT_DOUBLE_EQ(Copy(p.x), 20.0);
  EXPECT_EQ(SnapLabel(), "Mid");
}

TEST_F(DynamicSnapTest, NearestStopsAtTheEndUnlessExtensionIsOn) {
  Line(point{0, 0, 0}, point{40, 0, 0});
  SetSavevarSnapModes(Bits({kSnapBitNearest}));
  point p;
  EXPECT_FALSE(Snap(45.0, 3.0, p));
  SetSavevarSnapModes(Bits({kSnapBitNearest, kSnapBitExtension}));
  ASSERT_TRUE(Snap(45.0, 3.0, p));
  EXPECT_NEAR(Copy(p.x), 45.0, 1e-9);
  EXPECT_NEAR(Copy(p.y), 0.0, 1e-9);
}

TEST_F(DynamicSnapTest, QuadrantPointsOnlyWhereTheArcRuns) {
  SetSavevarPickBoxHalfSize(50);
  SetSavevarSnapModes(Bits({kSnapBitQuadrant}));
  struct Case {
    int32_t kind;
    double end;
    point expected;
  };
  // The cursor lies next to the quadrant at pi: a quarter arc from 0 to pi/2
  // offers only its own two, so the one at pi/2 wins; a circle offers all.
  const Case cases[] = {{kEntArc, std::numbers::pi / 2.0, {100, 120, 0}}, {kEntCircle, 0.0, {80, 100, 0}}};
  for (const Case& c : cases) {
    const EntRecord e = Arc(point{100, 100, 0}, 20.0, 0.0, c.end, c.kind);
    point p;
    ASSERT_TRUE(Snap(82.0, 100.0, p)) << c.kind;
    EXPECT_NEAR(Copy(p.x), c.expected.x, 1e-9) << c.kind;
    EXPECT_NEAR(Copy(p.y), c.expected.y, 1e-9) << c.kind;
    EntRecord gone = e;
    ASSERT_TRUE(ent_del(gone));
  }
}

TEST_F(DynamicSnapTest, DivisionPointsCountFromTheNearerEnd) {
  Line(point{0, 0, 0}, point{40, 0, 0});
  SetSavevarSnapModes(Bits({kSnapBitDivision}));
  SetSavevarSnapCount(4);
  struct Case {
    double x;
    const char* label;
  };
  for (const Case& c : {Case{11.0, "1/4"}, Case{19.0, "2/4"}, Case{31.0, "1/4"}}) {
    point p;
    ASSERT_TRUE(Snap(c.x, 1.0, p));
    EXPECT_NEAR(Copy(p.x), std::round(c.x / 10.0) * 10.0, 1e-9);
    EXPECT_EQ(SnapLabel(), c.label);
  }
  for (int32_t n : {1, 0, -3}) {
    SetSavevarSnapCount(n);
    point p;
    EXPECT_FALSE(Snap(11.0, 1.0, p)) << n;
  }
}

// A damaged drawing or a macro may hold any count: the point chosen is the
// one next to the cursor, and the cost does not grow with the count.
TEST_F(DynamicSnapTest, AHugeDivisionCountCostsNoMoreThanASmallOne) {
  Line(point{0, 0, 0}, point{100, 0, 0});
  SetSavevarSnapModes(Bits({kSnapBitDivision}));
  SetSavevarSnapCount(std::numeric_limits<int32_t>::max());
  const auto start = std::chrono::steady_clock::now();
  point p;
  ASSERT_TRUE(Snap(37.3, 0.5, p));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_NEAR(Copy(p.x), 37.3, 1e-6);
  EXPECT_NEAR(Copy(p.y), 0.0, 1e-9);
  EXPECT_EQ(SnapLabel().substr(SnapLabel().find('/')), "/2147483647");
}

TEST_F(DynamicSnapTest, DivisionIndicesAreTheOnesNextToTheCursorInOrder) {
  DivisionPoint pts[8];
  const int32_t n = DivisionIndices(0.5, 1000000, pts);
  ASSERT_GE(n, 4);
  EXPECT_TRUE(std::is_sorted(pts, pts + n, [](const DivisionPoint& a, const DivisionPoint& b) {
    return a.index < b.index;
  }));
  EXPECT_EQ(Copy(pts[0].index), 1);
  EXPECT_EQ(pts[n - 1].index, 999999);
  EXPECT_EQ(pts[n - 1].label, 1);
  EXPECT_TRUE(std::any_of(pts, pts + n, [](const DivisionPoint& d) { return d.index == 500000; }));
  EXPECT_EQ(DivisionIndices(std::numeric_limits<double>::quiet_NaN(), 4, pts), 0);
}

TEST_F(DynamicSnapTest, IntersectionsOfLinesAndOfALineWithACircle) {
  SetSavevarSnapModes(Bits({kSnapBitIntersection}));
  Line(point{0, 0, 0}, point{40, 40, 0});
  Line(point{0, 40, 0}, point{40, 0, 0});
  point p;
  ASSERT_TRUE(Snap(22.0, 21.0, p));
  EXPECT_NEAR(Copy(p.x), 20.0, 1e-9);
  EXPECT_NEAR(Copy(p.y), 20.0, 1e-9);

  Arc(point{100, 100, 0}, 10.0, 0.0, 0.0, kEntCircle);
  Line(point{80, 100, 0}, point{120, 100, 0});
  ASSERT_TRUE(Snap(111.0, 101.0, p));
  EXPECT_NEAR(Copy(p.x), 110.0, 1e-9);
  EXPECT_NEAR(Copy(p.y), 100.0, 1e-9);
}

TEST_F(DynamicSnapTest, LinesMeetingBeyondTheirEndsNeedExtension) {
  SetSavevarSnapModes(Bits({kSnapBitIntersection}));
  Line(point{0, 0, 0}, point{18, 0, 0});
  Line(point{20, 2, 0}, point{20, 30, 0});
  point p;
  EXPECT_FALSE(Snap(19.0, 1.0, p));
  SetSavevarSnapModes(Bits({kSnapBitIntersection, kSnapBitExtension}));
  ASSERT_TRUE(Snap(19.0, 1.0, p));
  EXPECT_NEAR(Copy(p.x), 20.0, 1e-9);
  EXPECT_NEAR(Copy(p.y), 0.0, 1e-9);
}

TEST_F(DynamicSnapTest, OffsetPointsNeedALineAtLeastTwiceTheDistance) {
  SetSavevarSnapModes(Bits({kSnapBitEnd}));
  SetSavevarSnapOffsetOn(true);
  SetSavevarSnapOffset(5.0);
  const EntRecord shortLine = Line(point{0, 0, 0}, point{9.99, 0, 0});
  point p;
  ASSERT_TRUE(Snap(5.0, 0.5, p));
  EXPECT_NE(Copy(p.x), 5.0);  // an end point only
  EntRecord gone = shortLine;
  ASSERT_TRUE(ent_del(gone));
  Line(point{0, 0, 0}, point{10, 0, 0});
  ASSERT_TRUE(Snap(5.0, 0.5, p));
  EXPECT_NEAR(Copy(p.x), 5.0, 1e-9);
}

TEST_F(DynamicSnapTest, TheOriginOnlyWhenNoCandidateOffersAPoint) {
  Prefs.ShowAbsoluteZero = true;
  SetSavevarSnapModes(Bits({kSnapBitEnd}));
  point p;
  ASSERT_TRUE(Snap(3.0, 2.0, p));
  EXPECT_DOUBLE_EQ(Copy(p.x), 0.0);
  EXPECT_DOUBLE_EQ(Copy(p.y), 0.0);
  EXPECT_DOUBLE_EQ(Copy(p.z), 7.0);
  Line(point{8, 2, 0}, point{40, 2, 0});
  ASSERT_TRUE(Snap(3.0, 2.0, p));
  EXPECT_DOUBLE_EQ(Copy(p.x), 8.0);
}

// More candidates than the quiet search takes: the timer's search gives up,
// a pick's search still snaps; either way set 11 is left empty.
TEST_F(DynamicSnapTest, AQuietSearchGivesUpAboveAHundredCandidates) {
  SetSavevarSnapModes(Bits({kSnapBitEnd}));
  EntRecord marker = Line(point{300, 300, 0}, point{301, 300, 0});
  ASSERT_TRUE(ssAdd(kSnapScratchSet, marker));
  for (int i = 0; i < 101; ++i) Line(point{50.0 + i * 0.05, 50, 0}, point{50.0 + i * 0.05, 51, 0});
  point p;
  EXPECT_FALSE(Snap(52.0, 50.5, p));
  EXPECT_DOUBLE_EQ(Copy(p.x), 52.0);
  EXPECT_EQ(Copy(SelSetTable.sets[kSnapScratchSet].length), 0);
  EXPECT_TRUE(Snap(52.0, 50.5, p, true));
  EXPECT_EQ(Copy(SelSetTable.sets[kSnapScratchSet].length), 0);
}

TEST_F(DynamicSnapTest, BadInputOffersNothing) {
  Line(point{0, 0, 0}, point{40, 0, 0});
  SetSavevarSnapModes(Bits({kSnapBitEnd}));
  point p{std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0};
  EXPECT_FALSE(DynSnapAtPoint(p, true, false));
  p = point{std::numeric_limits<double>::infinity(), 1.0, 0.0};
  EXPECT_FALSE(DynSnapAtPoint(p, true, false));
  // An aperture of 0 or below is one pixel.
  SetSavevarPickBoxHalfSize(-5);
  EXPECT_FALSE(Snap(38.0, 2.0, p));
  ASSERT_TRUE(Snap(40.5, 0.5, p));
  EXPECT_DOUBLE_EQ(Copy(p.x), 40.0);
}

TEST_F(DynamicSnapTest, TheEntityHintIsThatOfTheLastCandidate) {
  MessageTexts({{kMsgHintUrl, "URL="}, {kMsgHintFile, "File="}, {kMsgHintLinkedView, "View="}});
  SetSavevarSnapModes(Bits({kSnapBitEnd}));
  EntRecord first = Line(point{0, 0, 0}, point{40, 0, 0});
  Attribute(first, "KV_FILE", "plan.pdf");
  Attribute(first, "KV_URL", "example.org");
  point p;
  for (const bool list : {false, true}) {
    UseList(list);
    ASSERT_TRUE(Snap(38.0, 1.0, p)) << list;
    EXPECT_EQ(EntityHint(), "\rURL=example.org\rFile=plan.pdf") << list;
  }
  // A second candidate without hint attributes, examined last.
  UseList(false);
  Line(point{40, 0, 0}, point{40, 30, 0});
  ASSERT_TRUE(Snap(38.0, 1.0, p));
  EXPECT_EQ(EntityHint(), "");
}

// A member of an instance added whole carries its own instance's hint (here
// none), never the hint an earlier expansion in the same search left set.
TEST_F(DynamicSnapTest, InstanceMembersNeverTakeAnotherEntitysHint) {
  MessageTexts({{kMsgHintUrl, "URL="}});
  SetSavevarSnapModes(Bits({kSnapBitEnd}));
  // A 3D polygon with an address, decomposed in plan into its edges.
  EntRecord poly;
  ent_init(poly, kEntPolygon);
  poly.poly.nverts = 3;
  poly.poly.closed = 1;
  const point verts[3] = {{105, -5, 0}, {115, -5, 0}, {110, 5, 0}};
  for (int i = 0; i < 3; ++i) {
    poly.poly.verts[i] = verts[i];
    poly.poly.edgeflags[i] = 1;
  }
  AddEntity(poly, layer.addr);
  Attribute(poly, "KV_URL", "example.org");
  // A symbol of one line, placed without a hint after the polygon.
  PlaceOneLineSymbol("BAR", layer.addr, point{0, 1, 0}, point{20, 1, 0});

  point p;
  ASSERT_TRUE(Snap(119.0, 2.0, p));
  EXPECT_NEAR(Copy(p.x), 120.0, 1e-9);
  EXPECT_NEAR(Copy(p.y), 1.0, 1e-9);
  EXPECT_EQ(EntityHint(), "");
}

// The construction lines the search walks are kept between searches: every
// change of the drawing and of the layers walked must show in the next one.
TEST_F(DynamicSnapTest, KeptConstructionLinesFollowTheDrawing) {
  SetSavevarLayerSearch(false);
  EXPECT_TRUE(SnapConstructionLines().empty());
  EntRecord first = Line(point{0, 0, 0}, point{10, 0, 0}, kEntConstLine);
  Line(point{0, 5, 0}, point{10, 5, 0});
  ASSERT_EQ(SnapConstructionLines().size(), 1u);
  EXPECT_TRUE(eq_lgl_addr(SnapConstructionLines()[0], first.addr));

  const LyrRecord other = NewLayer();
  EntRecord second;
  ent_init(second, kEntConstLine);
  second.line.p1 = point{0, 0, 0};
  second.line.p2 = point{0, 10, 0};
  AddEntity(second, other.addr);
  EXPECT_EQ(SnapConstructionLines().size(), 1u) << "only the current layer is walked";
  SetSavevarLayerSearch(true);
  EXPECT_EQ(SnapConstructionLines().size(), 2u);

  ASSERT_TRUE(ent_del(first));
  ASSERT_EQ(SnapConstructionLines().size(), 1u);
  EXPECT_TRUE(eq_lgl_addr(SnapConstructionLines()[0], second.addr));
}

// A polyline's voids are snapped to as its outline is.
TEST_F(DynamicSnapTest, PolylineVoidCornersAreEndPoints) {
  SetSavevarSnapModes(Bits({kSnapBitEnd}));
  const auto ring = [&](lgl_addr& first, lgl_addr& last, std::initializer_list<point> pts) {
    for (const point& pt : pts) {
      PvertRecord v;
      polyvert_initin(&space, v);
      v.pnt = pt;
      ASSERT_TRUE(polyvert_addin(v, first, last, &space));
    }
  };
  EntRecord pl;
  ent_init(pl, kEntPolyline);
  lgl_addr first{-1, 0}, last{-1, 0};
  ring(first, last, {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}});
  pl.pline.vfirst = first;
  pl.pline.vlast = last;
  pl.pline.closed = 1;
  AddEntity(pl, layer.addr);
  EntRecord hole;
  ASSERT_TRUE(plvoid_add(pl, hole));
  lgl_addr hf = hole.pline.vfirst, hl = hole.pline.vlast;
  ring(hf, hl, {{40, 40, 0}, {60, 40, 0}, {60, 60, 0}, {40, 60, 0}});
  hole.pline.vfirst = hf;
  hole.pline.vlast = hl;
  hole.pline.closed = 1;
  ASSERT_TRUE(plvoid_update(hole));

  point p;
  ASSERT_TRUE(Snap(58.0, 58.5, p));
  EXPECT_NEAR(Copy(p.x), 60.0, 1e-9);
  EXPECT_NEAR(Copy(p.y), 60.0, 1e-9);
}

// Inside a symbol, what the instance hides of its definition's layers is
// not snapped to, as it is not drawn.
TEST_F(DynamicSnapTest, MembersOnLayersTheInstanceHidesOfferNothing) {
  SetSavevarSnapModes(Bits({kSnapBitEnd}));
  LyrRecord doors = NewLayer();
  ASSERT_TRUE(SetFullLayerName(doors, true, "Doors", false));
  WriteLayerRecord(doors, false);
  EntRecord inst = PlaceOneLineSymbol("DOOR", doors.addr, point{0, 0, 0}, point{20, 0, 0});
  Attribute(inst, "SYM-LAYER-", "DOORS");

  struct Case {
    uint8_t mode;
    bool found;
  } cases[] = {{0, true}, {2, false}};
  for (const Case& k : cases) {
    SetSvSymbolLayerMode(k.mode);
    point p;
    EXPECT_EQ(Snap(119.0, 1.0, p), k.found) << int(k.mode);
    if (k.found) {
      EXPECT_NEAR(Copy(p.x), 120.0, 1e-9);
    }
  }
}

// An instance inside an instance: its insertion point goes through both
// placements.
TEST_F(DynamicSnapTest, ANestedInstanceSnapsAtItsInsertionPointThroughTheOuterInstance) {
  SetSavevarSnapModes(Bits({kSnapBitEnd}));
  // INNER's one line passes near its origin, its ends far from it: only
  // the insertion point lies near (110, 0).
  EntRecord placed = PlaceOneLineSymbol("INNER", layer.addr, point{5, -30, 0}, point{5, 30, 0});
  const lgl_addr innerDef = placed.sym.symaddr;
  ent_del(placed);
  lgl_addr outerAddr;
  ASSERT_TRUE(sym_appendCur(outerAddr));
  SymRec outer;
  sym_mustget(outer, outerAddr);
  SetSymName(outer, "OUTER");
  EntRecord nested;
  ent_init(nested, kEntSymbol);
  nested.sym.symname.set("INNER");
  nested.sym.symaddr = innerDef;
  mat4 m;
  setident(m);
  cattran(m, 10, 0, 0);
  nested.matrix = m;
  lgl_addr first = outer.entfirst, last = outer.entlast, at;
  int32_t count = 0;
  ASSERT_TRUE(WriteNewEntity(&space, nested, StateRec.props, layer.addr, at, count, nullptr, nullptr, false, last,
                             first, true));
  outer.entfirst = first;
  outer.entlast = last;
  outer.extmin = point{10, -30, 0};
  outer.extmax = point{15, 30, 0};
  sym_update(outer);
  EntRecord inst;
  ent_init(inst, kEntSymbol);
  inst.sym.symname.set("OUTER");
  inst.sym.symaddr = outer.addr;
  setident(m);
  cattran(m, 100, 0, 0);
  inst.matrix = m;
  AddEntity(inst, layer.addr);

  point p;
  ASSERT_TRUE(Snap(111.0, 1.0, p));
  EXPECT_NEAR(Copy(p.x), 110.0, 1e-9);
  EXPECT_NEAR(Copy(p.y), 0.0, 1e-9);
}

// A clipped instance in plan view: its boundary's corners are end points,
// nearer here than the ends of its line.
TEST_F(DynamicSnapTest, AClippedInstancesBoundaryOffersItsCorners) {
  SetSavevarSnapModes(Bits({kSnapBitEnd}));
  EntRecord inst = PlaceOneLineSymbol("BAR", layer.addr, point{0, 0, 0}, point{20, 0, 0});
  AtrRecord on;
  atr_init(on, kAtrInteger);
  SetAtrName(on, "KV-XCLIP_ON");
  on.value.intVal = 1;
  ASSERT_TRUE(atr_add2ent(on, inst));
  for (const auto& [name, at] : {std::pair{"KV-XCLIP_MIN", point{105, -5, 0}}, std::pair{"KV-XCLIP_MAX", point{115, 5, 0}}}) {
    AtrRecord a;
    atr_init(a, kAtrPoint);
    SetAtrName(a, name);
    a.value.pntVal = at;
    ASSERT_TRUE(atr_add2ent(a, inst));
  }
  point p;
  ASSERT_TRUE(Snap(114.5, 4.5, p));
  EXPECT_NEAR(Copy(p.x), 115.0, 1e-9);
  EXPECT_NEAR(Copy(p.y), 5.0, 1e-9);
}

// Without a display list the search walks the drawing: a layer shown only
// in 3D views offers nothing in plan, as the window draws nothing of it.
TEST_F(DynamicSnapTest, TheWalkLeavesOutLayersTheViewDoesNotShow) {
  SetSavevarSnapModes(Bits({kSnapBitEnd}));
  SetSavevarLayerSearch(true);
  Savevar.SetFlag(kSavevarLayer2D3DTags, true);
  LyrRecord only3d = NewLayer();
  lyr_setshow2d3d(only3d, false, true);
  EntRecord e;
  ent_init(e, kEntLine);
  e.line.p1 = point{0, 0, 0};
  e.line.p2 = point{40, 0, 0};
  AddEntity(e, only3d.addr);
  point p;
  EXPECT_FALSE(Snap(39.0, 1.0, p));
  lyr_setshow2d3d(only3d, false, false);
  ASSERT_TRUE(Snap(39.0, 1.0, p));
  EXPECT_NEAR(Copy(p.x), 40.0, 1e-9);
}

// The clip cube's edges are candidates: in plan its rectangle at the base
// height, in a 3D view its box.
TEST_F(DynamicSnapTest, ClipCubeEdgesInPlanAndInA3DView) {
  SetSavevarSnapModes(Bits({kSnapBitEnd}));
  SetSvClipCubeOn(true);
  SetSvClipCubeMin(point{0, 0, 0});
  SetSvClipCubeMax(point{50, 50, 10});
  for (const int32_t viewMode : {0, 1}) {
    SetSvViewMode(viewMode);
    point p;
    ASSERT_TRUE(Snap(48.5, 1.0, p)) << viewMode;
    EXPECT_NEAR(Copy(p.x), 50.0, 1e-9) << viewMode;
    EXPECT_NEAR(Copy(p.y), 0.0, 1e-9) << viewMode;
  }
  SetSvClipCubeOn(false);
  point p;
  EXPECT_FALSE(Snap(48.5, 1.0, p));
}

// A search without a display list passes over the stretches of the drawing
// that earlier walks learnt to lie away from the cursor: over squares full
// of short lines, arcs and circles it finds at every point exactly what the
// walk reading every entity finds, from just outside a square's edge (within
// the aperture, though no stretch of the square comes nearer) too.
TEST_F(DynamicSnapTest, PassingOverLearntStretchesFindsWhatTheWholeWalkFinds) {
  // Window walks learn stretches where the display tells plan extents.
  InstallDisplayHooks();
  std::mt19937 rng(187);
  std::uniform_real_distribution<double> in(0, 10), turn(0, 2 * std::numbers::pi), small(0.5, 2);
  constexpr double kSide = 10, kGap = 40;
  // Nine squares stored one after the other, each longer than a stretch.
  for (int sq = 0; sq < 9; ++sq) {
    const double x0 = (sq % 3) * kGap, y0 = (sq / 3) * kGap;
    for (int i = 0; i < 600; ++i) {
      if (i % 10 == 7) {
        const point c{x0 + 2 + 0.6 * in(rng), y0 + 2 + 0.6 * in(rng), 0};
        Arc(c, small(rng), turn(rng), turn(rng), i % 20 == 7 ? kEntArc : kEntCircle);
      } else {
        Line(point{x0 + in(rng), y0 + in(rng), 0}, point{x0 + in(rng), y0 + in(rng), 0});
      }
    }
    // Its edges.
    Line(point{x0, y0, 0}, point{x0 + kSide, y0, 0});
    Line(point{x0 + kSide, y0 + kSide, 0}, point{x0, y0 + kSide, 0});
  }
  // Window walks over the whole field learn its stretches (the first marks
  // the layer's end, the second learns the stretch that holds it again).
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkAllLayers);
  mode_box(m, -50, -50, 150, 150);
  lgl_addr a;
  EntRecord e;
  for (int pass = 0; pass < 2; ++pass)
    for (ent_first(a, m); ent_get(e, a, false);) ent_next(a, e, m);
  ASSERT_GT(ChainRunCount(&space), 9);
  SetSavevarSnapModes(Bits({kSnapBitNearest, kSnapBitEnd, kSnapBitMid, kSnapBitCentre, kSnapBitQuadrant,
                            kSnapBitIntersection}));
  SetSavevarPickBoxHalfSize(3);
  // Round each square: inside, on and just beyond its edges, 2.5 units out
  // (within the aperture of 3), and far out.
  std::vector<point> probes;
  for (int sq = 0; sq < 9; ++sq) {
    const double x0 = (sq % 3) * kGap, y0 = (sq / 3) * kGap;
    for (double t : {0.3, 5.1, 9.6})
      for (double out : {-1.3, 0.0, 2.5, 2.95, 12.0}) {
        probes.push_back(point{x0 + t, y0 - out, 0});
        probes.push_back(point{x0 + t, y0 + kSide + out, 0});
        probes.push_back(point{x0 - out, y0 + t, 0});
        probes.push_back(point{x0 + kSide + out, y0 + t, 0});
      }
  }
  const int64_t passedBefore = ChainRunsPassed();
  int found = 0;
  for (const point& p : probes) {
    point with, without;
    const bool hit = Snap(p.x, p.y, with);
    const std::string label = SnapLabel();
    SetChainRunsEnabled(false);
    const bool wholeHit = Snap(p.x, p.y, without);
    const std::string wholeLabel = SnapLabel();
    SetChainRunsEnabled(true);
    ASSERT_EQ(hit, wholeHit) << p.x << " " << p.y;
    EXPECT_EQ(Copy(with.x), Copy(without.x)) << p.x << " " << p.y;
    EXPECT_EQ(Copy(with.y), Copy(without.y)) << p.x << " " << p.y;
    EXPECT_EQ(label, wholeLabel) << p.x << " " << p.y;
    found += hit;
  }
  EXPECT_GT(found, 150);
  // Stretches were passed over: the search did not read the whole drawing.
  EXPECT_GT(ChainRunsPassed(), passedBefore);
}

// Several candidates offer points of one kind and of others in turn: the
// point kept is the nearest, and the label names its kind, whichever
// candidate offered it and whatever was offered after it; from the display
// list as from the drawing.
TEST_F(DynamicSnapTest, TheLabelNamesTheKindOfTheNearestPointOffered) {
  MessageTexts({{kMsgLabelEnd, "End"}, {kMsgLabelMid, "Mid"}, {kMsgLabelIntersection, "Int"}});
  SetSavevarSnapModes(Bits({kSnapBitEnd, kSnapBitMid, kSnapBitIntersection}));
  Line(point{0, 0, 0}, point{40, 0, 0});
  Line(point{0, 4, 0}, point{44, 4, 0});
  Line(point{21, -6, 0}, point{21, 8, 0});
  struct Case {
    point probe;
    point expected;
    const char* label;
  };
  const Case cases[] = {
      // Two ends of two lines near: the nearer, of the first line or the second.
      {{39.5, 1, 0}, {40, 0, 0}, "End"},
      {{43.5, 3.5, 0}, {44, 4, 0}, "End"},
      // A middle beats the other lines' middles and the crossing offered after it.
      {{21.3, 0.8, 0}, {21, 1, 0}, "Mid"},
      // The crossing beats the middles offered before it.
      {{21.2, 0.1, 0}, {21, 0, 0}, "Int"},
      // The first line's middle stays best against everything offered later.
      {{20.3, 0.2, 0}, {20, 0, 0}, "Mid"},
  };
  for (const bool list : {false, true}) {
    UseList(list);
    for (const Case& c : cases) {
      point p;
      ASSERT_TRUE(Snap(c.probe.x, c.probe.y, p)) << list << " " << c.probe.x;
      EXPECT_NEAR(Copy(p.x), c.expected.x, 1e-9) << list << " " << c.probe.x;
      EXPECT_NEAR(Copy(p.y), c.expected.y, 1e-9) << list << " " << c.probe.x;
      EXPECT_EQ(SnapLabel(), c.label) << list << " " << c.probe.x;
    }
  }
}

// A search that finds nothing leaves the label of the last point found.
TEST_F(DynamicSnapTest, ASearchFindingNothingKeepsTheLastLabel) {
  MessageTexts({{kMsgLabelEnd, "End"}, {kMsgLabelMid, "Mid"}});
  SetSavevarSnapModes(Bits({kSnapBitEnd, kSnapBitMid}));
  Line(point{0, 0, 0}, point{40, 0, 0});
  point p;
  ASSERT_TRUE(Snap(21.0, 1.0, p));
  EXPECT_FALSE(Snap(200.0, 200.0, p));
  EXPECT_EQ(SnapLabel(), "Mid");
}

// A nearer point outside the clip cube is turned away and leaves the best
// point as it was: a farther one inside still wins.
TEST_F(DynamicSnapTest, APointOutsideTheClipCubeLeavesTheBestPointAsItWas) {
  MessageTexts({{kMsgLabelEnd, "End"}, {kMsgLabelMid, "Mid"}});
  SetSavevarSnapModes(Bits({kSnapBitEnd, kSnapBitMid}));
  SetSvClipCubeMin(point{0, 0, 0});
  SetSvClipCubeMax(point{50, 50, 10});
  Line(point{30, 10, 0}, point{58, 10, 0});
  struct Case {
    bool cube;
    double x;
    const char* label;
  };
  for (const bool list : {false, true}) {
    for (const Case& c : {Case{false, 58, "End"}, Case{true, 44, "Mid"}}) {
      SetSvClipCubeOn(c.cube);
      UseList(list);
      point p;
      ASSERT_TRUE(Snap(55.0, 11.0, p)) << list << c.cube;
      EXPECT_NEAR(Copy(p.x), c.x, 1e-9) << list << c.cube;
      EXPECT_NEAR(Copy(p.y), 10.0, 1e-9) << list << c.cube;
      EXPECT_EQ(SnapLabel(), c.label) << list << c.cube;
    }
  }
}

// The aperture's edge: a line just inside it is a candidate, one just
// outside is not, from the display list as from the drawing.
TEST_F(DynamicSnapTest, TheAperturesEdgeHoldsOnTheListAsOnTheDrawing) {
  SetSavevarSnapModes(Bits({kSnapBitNearest}));
  Line(point{0, 0, 0}, point{100, 0, 0});
  for (const bool list : {false, true}) {
    UseList(list);
    point p;
    ASSERT_TRUE(Snap(50.0, 9.9, p)) << list;
    EXPECT_NEAR(Copy(p.x), 50.0, 1e-9) << list;
    EXPECT_NEAR(Copy(p.y), 0.0, 1e-9) << list;
    EXPECT_FALSE(Snap(50.0, 10.1, p)) << list;
    EXPECT_FALSE(Snap(-10.1, 0.0, p)) << list;
  }
}

// Entities of many drawn segments (circles), entities expanded into others
// (a polygon, an instance) and more entities at one spot than a walk of the
// list looks through one by one: the list offers each once, and the search
// finds there what it finds walking the drawing.
TEST_F(DynamicSnapTest, TheListOffersWhatTheDrawingOffers) {
  MessageTexts({{kMsgLabelNearest, "Near"}, {kMsgLabelEnd, "End"}, {kMsgLabelMid, "Mid"},
                {kMsgLabelCentre, "Centre"}, {kMsgLabelQuadrant, "Quad"}, {kMsgLabelIntersection, "Int"}});
  SetSavevarSnapModes(Bits({kSnapBitNearest, kSnapBitEnd, kSnapBitMid, kSnapBitCentre, kSnapBitQuadrant,
                            kSnapBitIntersection}));
  // Forty short lines fanned round (200, 150), each end 2 to 6 units out.
  for (int i = 0; i < 40; ++i) {
    const double a = i * std::numbers::pi / 20.0, r = 2.0 + 0.1 * i;
    Line(point{200 + 0.5 * std::cos(a), 150 + 0.5 * std::sin(a), 0}, point{200 + r * std::cos(a), 150 + r * std::sin(a), 0});
  }
  Arc(point{60, 60, 0}, 8.0, 0.0, 0.0, kEntCircle);
  Arc(point{66, 60, 0}, 5.0, 0.0, 0.0, kEntCircle);
  Line(point{40, 62, 0}, point{90, 62, 0});
  EntRecord poly;
  ent_init(poly, kEntPolygon);
  poly.poly.nverts = 3;
  poly.poly.closed = 1;
  const point verts[3] = {{150, 40, 0}, {180, 40, 0}, {165, 70, 0}};
  for (int i = 0; i < 3; ++i) {
    poly.poly.verts[i] = verts[i];
    poly.poly.edgeflags[i] = 1;
  }
  AddEntity(poly, layer.addr);
  Line(point{140, 50, 0}, point{190, 50, 0});
  PlaceOneLineSymbol("BAR", layer.addr, point{0, 100, 0}, point{30, 130, 0});
  const point probes[] = {{200.3, 150.2, 0}, {202.1, 151.3, 0}, {197.0, 148.5, 0}, {205.5, 152.0, 0},
                          {68.0, 61.5, 0},   {52.5, 61.0, 0},   {60.5, 67.5, 0},   {71.2, 63.0, 0},
                          {154.5, 49.0, 0},  {176.0, 51.0, 0},  {165.5, 69.0, 0},  {164.0, 41.0, 0},
                          {115.0, 115.5, 0}, {129.0, 129.5, 0}, {101.0, 99.0, 0}};
  struct Found {
    bool hit;
    point at;
    std::string label;
  };
  std::vector<Found> fromDrawing;
  UseList(false);
  for (const point& q : probes) {
    point p;
    const bool hit = Snap(q.x, q.y, p, true);
    fromDrawing.push_back({hit, p, SnapLabel()});
  }
  UseList(true);
  for (size_t i = 0; i < std::size(probes); ++i) {
    point p;
    const bool hit = Snap(probes[i].x, probes[i].y, p, true);
    ASSERT_TRUE(fromDrawing[i].hit) << i;
    ASSERT_EQ(hit, fromDrawing[i].hit) << i;
    EXPECT_NEAR(Copy(p.x), fromDrawing[i].at.x, 1e-9) << i;
    EXPECT_NEAR(Copy(p.y), fromDrawing[i].at.y, 1e-9) << i;
    EXPECT_EQ(SnapLabel(), fromDrawing[i].label) << i;
  }
}

TEST_F(DynamicSnapTest, LabelTable) {
  MessageTexts({{kMsgLabelNearest, "Near"}, {kMsgLabelEnd, "End"}, {kMsgLabelAbsoluteZero, "Zero"},
                {kMsgOffsetPrefix, "Off<"}, {kMsgOffsetSuffix, ">from"}});
  SetSavevarSnapCount(8);
  SetSavevarSnapOffset(0.0);
  struct Case {
    int32_t code;
    std::string label;
  };
  const Case cases[] = {{kSnapCodeNearest, "Near"}, {kSnapCodeEnd, "End"}, {4, ""},        {7, ""},
                        {kSnapCodeAbsoluteZero, "Zero"}, {kSnapCodeDivision + 3, "3/8"}, {-3, ""}};
  for (const Case& c : cases) {
    SetSnapLabel(c.code);
    EXPECT_EQ(SnapLabel(), c.label) << c.code;
  }
  SetSnapLabel(kSnapCodeOffsetEnd);
  EXPECT_EQ(SnapLabel().substr(0, 4), "Off<");
  EXPECT_NE(SnapLabel().find(">from"), std::string::npos);
  EXPECT_EQ(SnapLabel().substr(SnapLabel().size() - 3), "End");
}

}  // namespace
}  // namespace krvn::test
