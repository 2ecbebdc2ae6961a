#include "database/iteration_modes.h"

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/preferences.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_filter.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/stored_entity.h"
#include "database/upcalls.h"
#include "platform/message_sink.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

// The fixture drawing:
//   L1 (current, on)    a1 (group end)  a2  a3 (group end)  a4 circle
//   L2 (off)            b1  b2 (attribute "TAG")
//   L3 (on, locked)     c1  c2 arc
//   L4 (on, empty)
//   L5 (on)             e1  e2 dimension
// Selection set 2 holds e1, c2, b1, a2 in that order.
class IterationModesTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    ss_resetall(SelSetTable);
    SetSavevarDimensionsShown(true);
    for (LyrRecord* l : {&L1, &L2, &L3, &L4, &L5}) ASSERT_EQ(lyr_new(*l), 0);
    SetSavevarCurrentLayer(L1.addr);

    Add("a1", L1.addr, kEntLine);
    Add("a2", L1.addr, kEntLine);
    Add("a3", L1.addr, kEntLine);
    Add("a4", L1.addr, kEntCircle);
    Add("b1", L2.addr, kEntLine);
    Add("b2", L2.addr, kEntLine);
    Add("c1", L3.addr, kEntLine);
    Add("c2", L3.addr, kEntArc);
    Add("e1", L5.addr, kEntLine);
    Add("e2", L5.addr, kEntDimension);

    ent_setgrpendin(&space, at["a1"], true);
    ent_setgrpendin(&space, at["a3"], true);
    EntRecord e = Get("b2");
    ASSERT_TRUE(ent_addintatr("TAG", 1, e));
    ASSERT_TRUE(ent_update(e));
    for (const char* n : {"e1", "c2", "b1", "a2"}) {
      e = Get(n);
      ASSERT_TRUE(ssAdd(2, e));
    }
    SetLayer(L2.addr, [](LyrRecord& r) { r.on = 0; });
    SetLayer(L3.addr, [](LyrRecord& r) { r.lock = 1; });
  }

  void Add(const std::string& name, lgl_addr layer, int32_t kind) {
    EntRecord e;
    ent_init(e, kind);
    const double x = static_cast<double>(at.size()) * 10.0;
    switch (kind) {
      case kEntLine:
        e.line.p1 = point{x, 0, 0};
        e.line.p2 = point{x + 5, 5, 0};
        break;
      case kEntCircle:
      case kEntArc:
        e.circle.centre = point{x, 0, 0};
        e.circle.radius = 2.0;
        e.circle.endang = 3.0;
        break;
      case kEntDimension:
        e.dim.p1 = point{x, 0, 0};
        e.dim.p2 = point{x + 5, 0, 0};
        e.dim.p3 = point{x, 3, 0};
        break;
    }
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, layer)) << name;
    at[name] = e.addr;
  }
  EntRecord Get(const std::string& name) {
    EntRecord e;
    EXPECT_TRUE(ent_get(e, at[name], false)) << name;
    return e;
  }
  void SetLayer(lgl_addr a, const std::function<void(LyrRecord&)>& change) {
    LyrRecord r;
    ASSERT_TRUE(lyr_get(a, r));
    change(r);
    lyr_put(r);
  }
  std::string NameOf(lgl_addr a) {
    for (const auto& [n, v] : at)
      if (eq_lgl_addr(v, a)) return n;
    return "?" + std::to_string(a.page) + ":" + std::to_string(a.offset);
  }
  // The names of the entities the mode yields, in the usual loop; body runs
  // on each record before the walk moves on.
  std::string Walk(ModeRecord& m, const std::function<void(EntRecord&)>& body = nullptr, int cap = 60) {
    std::string out;
    lgl_addr a;
    EntRecord e;
    int n = 0;
    for (ent_first(a, m); ent_get(e, a, false) && n < cap; ++n) {
      ent_next(a, e, m);
      out += (out.empty() ? "" : " ") + NameOf(e.addr);
      if (body) body(e);
    }
    return out;
  }
  // Rewrites the stored next link of an entity (a damaged file).
  void SetStoredNext(const std::string& name, lgl_addr next) {
    std::memcpy(addrSpcPtr(&space, at[name], true) + 8, &next, sizeof next);
  }

  LyrRecord L1, L2, L3, L4, L5;
  std::map<std::string, lgl_addr> at;
};

// ---- walk kinds ----------------------------------------------------------------------------

std::vector<lgl_addr> gObjectList;
// The drawing window's object list.
struct ObjectList : ShellHooks {
  bool WindowObjectAt(int32_t index, lgl_addr& addr) override {
    if (index < 0 || index >= static_cast<int32_t>(gObjectList.size())) return false;
    addr = gObjectList[static_cast<size_t>(index)];
    return true;
  }
};

TEST_F(IterationModesTest, EveryWalkKindVisitsItsEntitiesInOrder) {
  gObjectList = {at["c1"], at["a2"], at["e2"]};
  static ObjectList window;
  SetShellHooks(&window);

  struct Case {
    const char* what;
    std::function<void(ModeRecord&)> set;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"current layer", [](ModeRecord&) {}, "a1 a2 a3 a4"},
      {"one layer, off", [&](ModeRecord& m) { mode_1lyr(m, L2.addr); }, "b1 b2"},
      {"layers that are on", [](ModeRecord& m) { mode_lyr(m, 1); }, "a1 a2 a3 a4 c1 c2 e1 e2"},
      {"all layers", [](ModeRecord& m) { mode_lyr(m, 2); }, "a1 a2 a3 a4 b1 b2 c1 c2 e1 e2"},
      {"chain from a2", [&](ModeRecord& m) { mode_ents(m, Get("a2")); }, "a2 a3 a4"},
      {"one entity", [&](ModeRecord& m) { mode_1ent(m, Get("a2")); }, "a2"},
      {"group of a3", [&](ModeRecord& m) { mode_group(m, Get("a3")); }, "a2 a3"},
      {"group of a4", [&](ModeRecord& m) { mode_group(m, Get("a4")); }, "a4"},
      {"selection set", [](ModeRecord& m) { mode_ss(m, 2); }, "e1 c2 b1 a2"},
      {"current layer, locked", [](ModeRecord& m) { mode_lyrlocked(m, true); }, ""},
      {"current layer, unlocked", [](ModeRecord& m) { mode_lyrlocked(m, false); }, "a1 a2 a3 a4"},
      {"locked layer L3", [&](ModeRecord& m) { mode_1lyr(m, L3.addr), mode_lyrlocked(m, true); }, "c1 c2"},
      {"on and locked", [](ModeRecord& m) { mode_lyr(m, 1), mode_lyrlocked(m, true); }, "c1 c2"},
      {"on and unlocked", [](ModeRecord& m) { mode_lyr(m, 1), mode_lyrlocked(m, false); }, "a1 a2 a3 a4 e1 e2"},
      {"all unlocked", [](ModeRecord& m) { mode_lyr(m, 2), mode_lyrlocked(m, false); }, "a1 a2 a3 a4 b1 b2 e1 e2"},
      {"chain on locked", [&](ModeRecord& m) { mode_ents(m, Get("c1")), mode_lyrlocked(m, true); }, "c1 c2"},
      {"chain not unlocked", [&](ModeRecord& m) { mode_ents(m, Get("c1")), mode_lyrlocked(m, false); }, ""},
      {"set, locked", [](ModeRecord& m) { mode_ss(m, 2), mode_lyrlocked(m, true); }, "c2"},
      {"set, unlocked", [](ModeRecord& m) { mode_ss(m, 2), mode_lyrlocked(m, false); }, "e1 b1 a2"},
      {"object list", [](ModeRecord& m) { mode_objlist(m); }, "c1 a2 e2"},
      {"object list takes no filter", [](ModeRecord& m) { mode_objlist(m), mode_enttype(m, kEntLine); },
       "c1 a2 e2"},
      {"circles on all layers", [](ModeRecord& m) { mode_lyr(m, 2), mode_enttype(m, kEntCircle); }, "a4"},
      {"kind filter, no kind", [](ModeRecord& m) { mode_lyr(m, 2), m.kindOn = 1; }, ""},
      {"closed kinds", [](ModeRecord& m) { mode_lyr(m, 2), mode_closedkinds(m); }, "a4 c2 e2"},
      {"attribute", [](ModeRecord& m) { mode_lyr(m, 2), mode_atr(m, "tag"); }, "b2"},
      {"set, lines", [](ModeRecord& m) { mode_ss(m, 2), mode_enttype(m, kEntLine); }, "e1 b1 a2"},
      {"unknown walk kind", [](ModeRecord& m) { m.walk = 7; }, ""},
  };
  for (const Case& c : cases) {
    ModeRecord m;
    mode_init(m);
    c.set(m);
    EXPECT_EQ(Walk(m), c.expected) << c.what;
  }
}

TEST_F(IterationModesTest, SimpleOnlyWithoutAnyTest) {
  ModeRecord m;
  mode_init(m);
  lgl_addr a;
  ent_first(a, m);
  EXPECT_TRUE(m.simple);
  for (auto set : std::vector<std::function<void(ModeRecord&)>>{
           mode_stp, mode_ignore, [](ModeRecord& r) { mode_enttype(r, 1); }, [](ModeRecord& r) { r.macroWalk = 1; },
           [](ModeRecord& r) { mode_box(r, 0, 0, 1, 1); }}) {
    mode_init(m);
    set(m);
    ent_first(a, m);
    EXPECT_FALSE(m.simple);
  }
  EntFilter f;
  FilterInit(f);
  mode_initfilter(m, false, &f);
  ent_first(a, m);
  EXPECT_TRUE(m.simple) << "an inactive filter tests nothing";
  f.active = 1;
  ent_first(a, m);
  EXPECT_FALSE(m.simple);
}

TEST_F(IterationModesTest, EmptyCurrentLayerGivesNil) {
  SetSavevarCurrentLayer(L4.addr);
  ModeRecord m;
  mode_init(m);
  lgl_addr a;
  EXPECT_TRUE(isnil(ent_first(a, m)));
  EXPECT_TRUE(isnil(a));
}

TEST_F(IterationModesTest, StopEndsTheLayerWhereTheWalkEnteredIt) {
  auto addToL2 = [&](EntRecord&) {
    if (at.size() < 20) Add("n" + std::to_string(at.size()), L2.addr, kEntLine);
  };
  ModeRecord m;
  mode_init(m);
  mode_1lyr(m, L2.addr);
  mode_stp(m);
  EXPECT_EQ(Walk(m, addToL2), "b1 b2");

  mode_init(m);
  mode_1lyr(m, L2.addr);
  // The first walk left n10 and n11 on the layer.
  EXPECT_EQ(Walk(m, addToL2, 6), "b1 b2 n10 n11 n12 n13");
}

TEST_F(IterationModesTest, LeavingALayerMarksItsLastEntityAGroupEnd) {
  ent_setgrpendin(&space, at["a4"], false);
  ent_setgrpendin(&space, at["c2"], false);
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, 1);
  Walk(m);
  EXPECT_TRUE(ent_isgrpend(&space, at["a4"]));
  EXPECT_TRUE(ent_isgrpend(&space, at["c2"]));
  EXPECT_FALSE(ent_isgrpend(&space, at["b2"])) << "L2 is off and never entered";

  // The cursor-hover search reads without repairing.
  ent_setgrpendin(&space, at["a4"], false);
  NoEntRepair = true;
  mode_init(m);
  mode_lyr(m, 1);
  Walk(m);
  NoEntRepair = false;
  EXPECT_FALSE(ent_isgrpend(&space, at["a4"]));
}

TEST_F(IterationModesTest, IgnoreSkipsUnusedEntities) {
  EntRecord e = Get("a2");
  ent_setunused(e, true);
  ModeRecord m;
  mode_init(m);
  mode_ignore(m);
  EXPECT_EQ(Walk(m), "a1 a3 a4");
}

// ---- box and fence ---------------------------------------------------------------------------

// A stand-in for the drawn-geometry tests: a line is inside when both ends
// are, crosses when one end is.
bool Inside(point p, point lo, point hi) {
  return p.x > lo.x && p.x < hi.x && p.y > lo.y && p.y < hi.y;
}
bool LineInBox(const EntRecord& e, const point& lo, const point& hi, bool crossing) {
  if (e.kind != kEntLine) return false;
  const bool a = Inside(e.line.p1, lo, hi);
  const bool b = Inside(e.line.p2, lo, hi);
  return crossing ? (a || b) : (a && b);
}
bool LineInFence(const EntRecord& e, const point* pts, int32_t n, bool crossing, const point& lo, const point& hi) {
  return n >= 3 && pts && LineInBox(e, lo, hi, crossing);
}

TEST_F(IterationModesTest, BoxFenceAndCrossingGoThroughTheGeometryTests) {
  struct Picking : DisplayHooks {
    bool EntInBox(const EntRecord& e, const point& min, const point& max, bool crossing) override {
      return LineInBox(e, min, max, crossing);
    }
    bool EntInFence(const EntRecord& e, const point* pts, int32_t n, bool crossing, const point& min,
                    const point& max) override {
      return LineInFence(e, pts, n, crossing, min, max);
    }
  };
  static Picking picking;
  SetDisplayHooks(&picking);
  // a1 runs from (0,0) to (5,5), a2 from (10,0) to (15,5), a3 from (20,0).
  ModeRecord m;
  mode_init(m);
  mode_box(m, 16, 6, -1, -1);  // corners put in order
  EXPECT_EQ(Copy(m.boxmin.x), -1.0);
  EXPECT_EQ(Copy(m.boxmax.y), 6.0);
  EXPECT_EQ(Copy(m.fencecount), 2);
  EXPECT_EQ(Walk(m), "a1 a2");
  mode_init(m);
  mode_box(m, -1, -1, 12, 6);
  EXPECT_EQ(Walk(m), "a1");
  mode_boxoption(m);
  EXPECT_EQ(Walk(m), "a1 a2");

  // The fence is normalised in place: it starts at its lowest vertex and
  // runs counter-clockwise; its extents are kept.
  point fence[4] = {{12, 6, 0}, {12, -1, 0}, {-1, -1, 0}, {-1, 6, 0}};
  mode_init(m);
  mode_fence(m, fence, 4);
  EXPECT_EQ(fence[0].x, -1.0);
  EXPECT_EQ(fence[0].y, -1.0);
  EXPECT_EQ(fence[1].x, 12.0);
  EXPECT_EQ(Copy(m.fencemin.x), -1.0);
  EXPECT_EQ(Copy(m.fencemax.x), 12.0);
  EXPECT_EQ(Walk(m), "a1");
  mode_boxoption(m);
  EXPECT_EQ(Walk(m), "a1 a2");

  // Without the geometry tests nothing is taken.
  SetDisplayHooks(nullptr);
  EXPECT_EQ(Walk(m), "");
}

TEST_F(IterationModesTest, MacroWalksLeaveOutObjectsAndAttributeTextsUnlessPlotting) {
  // The rule looks at the stored kind byte only, so stored lines are
  // relabelled as an attribute text (a2) and a wall (a3).
  addrSpcPtr(&space, at["a2"], true)[32] = kEntAtrText;
  addrSpcPtr(&space, at["a3"], true)[32] = kEntWall;
  const EntRecord a1 = Get("a1");
  ModeRecord m;
  mode_init(m);
  m.macroWalk = 1;
  // The entity the walk takes after a1.
  auto afterA1 = [&] {
    lgl_addr a;
    ent_first(a, m);
    EXPECT_EQ(NameOf(a), "a1");
    ent_next(a, a1, m);
    return NameOf(a);
  };
  EXPECT_EQ(afterA1(), "a4");
  Prefs.AllowSmartEntityRetrieval = true;
  EXPECT_EQ(afterA1(), "a3");
  Prefs.AllowSmartEntityRetrieval = false;
  struct MacroPlot : PlotHooks {
    bool MacroPlotRunning() override { return true; }
  };
  static MacroPlot plotting;
  SetPlotHooks(&plotting);
  EXPECT_EQ(afterA1(), "a2");
}

// ---- dimensions while they are hidden ---------------------------------------------------------

TEST_F(IterationModesTest, HiddenDimensionsAreLeftOutOnlyBySelectingWalks) {
  SetSavevarDimensionsShown(false);
  struct Case {
    const char* what;
    std::function<void(ModeRecord&)> set;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"simple", [](ModeRecord&) {}, "e1 e2"},
      {"stop", [](ModeRecord& m) { mode_stp(m); }, "e1 e2"},
      {"ignore", [](ModeRecord& m) { mode_ignore(m); }, "e1 e2"},
      {"one entity", [&](ModeRecord& m) { mode_1ent(m, Get("e2")); }, "e2"},
      {"all kinds", [](ModeRecord& m) { mode_allkinds(m); }, "e1"},
      {"attribute", [](ModeRecord& m) { mode_atr(m, "NONE"); }, ""},
  };
  for (const Case& c : cases) {
    ModeRecord m;
    mode_init(m);
    mode_1lyr(m, L5.addr);
    c.set(m);
    EXPECT_EQ(Walk(m), c.expected) << c.what;
  }
  EXPECT_FALSE(FilterMatch(Get("e2"), nullptr));
  EXPECT_TRUE(FilterMatch(Get("e1"), nullptr));
  SetSavevarDimensionsShown(true);
  EXPECT_TRUE(FilterMatch(Get("e2"), nullptr));
}

// ---- damaged chains --------------------------------------------------------------------------

TEST_F(IterationModesTest, AnEntityChainThatLoopsEndsTheWalk) {
  SetStoredNext("a4", at["a2"]);
  ModeRecord m;
  mode_init(m);
  const std::string seen = Walk(m, nullptr, 1000);
  EXPECT_EQ(seen.substr(0, 11), "a1 a2 a3 a4");
  EXPECT_LT(seen.size(), 40u) << seen;

  // Every candidate rejected: the loop is found inside one call.
  mode_init(m);
  mode_enttype(m, kEntArc);
  lgl_addr a;
  EXPECT_TRUE(isnil(ent_first(a, m)));

  // An entity whose next is itself.
  SetStoredNext("a1", at["a1"]);
  mode_init(m);
  EXPECT_EQ(Walk(m, nullptr, 1000), "a1");
}

TEST_F(IterationModesTest, ALayerChainThatLoopsEndsTheWalk) {
  SetLayer(L5.addr, [&](LyrRecord& r) { r.next = L1.addr; });
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, 2);
  const std::string seen = Walk(m, nullptr, 1000);
  EXPECT_EQ(seen.substr(0, 29), "a1 a2 a3 a4 b1 b2 c1 c2 e1 e2");
  EXPECT_LT(seen.size(), 100u) << seen;

  // Only empty layers in the loop.
  SetLayer(L5.addr, [&](LyrRecord& r) { r.next = lgl_addr{L4.addr}; });
  SetLayer(L4.addr, [&](LyrRecord& r) { r.next = L5.addr; });
  mode_init(m);
  mode_lyr(m, 2);
  mode_enttype(m, kEntArc);
  EXPECT_EQ(Walk(m, nullptr, 1000), "c2");
}

TEST_F(IterationModesTest, ASelectionSetWhoseBlocksLoopEndsTheWalk) {
  for (const char* n : {"a1", "a3", "a4", "b2", "c1", "e2"}) {
    EntRecord e = Get(n);
    ASSERT_TRUE(ssAdd(2, e));
  }
  // Ten members: two blocks; the second links back to the first.
  const lgl_addr first = SelSetTable.sets[2].first;
  lgl_addr second;
  std::memcpy(&second, addrSpcPtr(&space, first, false), sizeof second);
  ASSERT_FALSE(isnil(second));
  std::memcpy(addrSpcPtr(&space, second, true), &first, sizeof first);
  ModeRecord m;
  mode_init(m);
  mode_ss(m, 2);
  const std::string seen = Walk(m, nullptr, 1000);
  EXPECT_EQ(seen.substr(0, 26), "e1 c2 b1 a2 a1 a3 a4 b2 c1") << seen;
  EXPECT_LT(seen.size(), 100u) << seen;
}

TEST_F(IterationModesTest, AWalkMayComeBackToAnAddressWithoutBeingStopped) {
  // Deleting the entity the walk is on and adding a new one reuses its
  // blocks; the walk follows the new entity to the end of the layer.
  ModeRecord m;
  mode_init(m);
  mode_1lyr(m, L2.addr);
  lgl_addr reused;
  setnil(reused);
  int replaced = 0;
  const std::string seen = Walk(m, [&](EntRecord& e) {
    if (replaced++ > 0) return;
    const lgl_addr old = e.addr;
    ASSERT_TRUE(ent_del(e));
    EntRecord n;
    ent_init(n, kEntLine);
    n.line.p2 = point{1, 1, 0};
    ASSERT_TRUE(ent_add2lyr(n, StateRec.props, L2.addr));
    reused = n.addr;
    EXPECT_TRUE(eq_lgl_addr(reused, old)) << "the test relies on the freed blocks being reused";
  });
  EXPECT_EQ(seen, "b1 b2 b1");
}

// ---- setters -----------------------------------------------------------------------------

TEST_F(IterationModesTest, Setters) {
  ModeRecord m;
  mode_init(m);
  EXPECT_EQ(Copy(m.space), space.id);
  EXPECT_EQ(Copy(m.walk), 0);
  EXPECT_TRUE(eq_lgl_addr(m.layer, L1.addr));
  EXPECT_EQ(Copy(m.filter), 0u);

  SetSavevarLayerSearch(true);
  mode_init1(m);
  EXPECT_EQ(Copy(m.walk), 1);

  // A restricted walk is not restricted a second time.
  mode_lyr(m, 2);
  mode_lyrlocked(m, false);
  mode_lyrlocked(m, true);
  EXPECT_EQ(Copy(m.walk), 22);
  mode_objlist(m);
  mode_lyrlocked(m, true);
  EXPECT_EQ(Copy(m.walk), 30);

  mode_atr(m, "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(m.atrname.str(), "ABCDEFGHIJKL");

  mode_allkinds(m);
  EXPECT_TRUE(m.kinds[kEntLine - 1] && m.kinds[kEntLastObject - 1]);
  EXPECT_FALSE(m.kinds[kEntConstLine - 1]);

  EXPECT_FALSE(mode_autoss(m));
  SetSavevarSelSetBits(0x10C);  // sets 2 and 3 in the low byte, 8 above it
  EXPECT_TRUE(mode_autoss(m));
  EXPECT_EQ(Copy(m.walk), 4);
  EXPECT_EQ(Copy(m.ssnum), 2);
}

TEST_F(IterationModesTest, LayerScopes) {
  struct Case {
    LyrRecord* layer;
    int32_t scope;
    bool expected;
  };
  const std::vector<Case> cases = {
      {&L1, 0, true},   {&L2, 0, false}, {&L2, 1, false}, {&L3, 1, true},   {&L2, 2, true},
      {&L3, 10, false}, {&L1, 10, false}, {&L3, 11, true}, {&L3, 12, true},  {&L2, 12, false},
      {&L1, 20, true},  {&L3, 21, false}, {&L2, 22, true}, {&L3, 22, false}, {&L3, 99, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lyr_testscope(c.layer->addr, c.scope, 0), c.expected) << c.scope;
  sink.writes.clear();
  EXPECT_FALSE(lyr_testscope(L3.addr, 20, kMsgLayerLocked));
  EXPECT_EQ(sink.numbers(platform::Panel::Error), std::vector<int>{kMsgLayerLocked});
}

// ---- the entity filter -----------------------------------------------------------------------

class EntityFilterTest : public test::KrvnTest {};

TEST_F(EntityFilterTest, LayoutAndDefaults) {
  EntFilter f;
  std::memset(&f, 0xFF, sizeof f);
  FilterInit(f);
  const auto* b = reinterpret_cast<const uint8_t*>(&f);
  int32_t v;
  std::memcpy(&v, b + 128, 4);
  EXPECT_EQ(v, 1);
  std::memcpy(&v, b + 132, 4);
  EXPECT_EQ(v, -1);
  std::memcpy(&v, b + 136, 4);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(b[0], 0);
  EXPECT_EQ(b[403], 0);

  f.active = 1;
  FilterNormalize(f);
  EXPECT_EQ(f.active, 0) << "a default filter selects nothing";

  FilterInit(f);
  f.active = 1;
  f.kindOn = 1;
  f.textOn = 1;
  FilterNormalize(f);
  EXPECT_EQ(f.kindOn, 0) << "no kind byte set";
  EXPECT_EQ(f.active, 0) << "a text search alone does not keep it active";

  FilterInit(f);
  f.active = 1;
  f.colorOn = 1;
  f.colorBits = 8;
  FilterNormalize(f);
  EXPECT_EQ(f.active, 1);
  EXPECT_EQ(f.colorOn, 1);
}

bool HatchNamed(const EntRecord&, std::string& name) {
  name = "Brick";
  return true;
}

TEST_F(EntityFilterTest, Match) {
  SetSavevarDimensionsShown(true);
  EntRecord e;
  ent_clear(e);
  e.kind = kEntLine;
  e.color = 3;
  e.ltype = 2;
  e.weight = 4;
  e.atrfirst = NilAddr();

  EntFilter f;
  FilterInit(f);
  EXPECT_TRUE(FilterMatch(e, &f)) << "inactive";
  EXPECT_TRUE(FilterMatch(e, nullptr));
  f.active = 1;
  f.colorOn = 1;
  f.colorBits = 1u << 3;
  EXPECT_TRUE(FilterMatch(e, &f));
  e.color = 19;
  EXPECT_FALSE(FilterMatch(e, &f));
  f.color = 19;
  EXPECT_TRUE(FilterMatch(e, &f)) << "equal to the filter's colour";

  struct Case {
    const char* what;
    std::function<void(EntFilter&)> set;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"line type equal", [](EntFilter& x) { x.ltypeOn = 1, x.ltype = 2; }, true},
      {"line type differs", [](EntFilter& x) { x.ltypeOn = 1, x.ltype = 3; }, false},
      {"weight differs", [](EntFilter& x) { x.weightOn = 1, x.weight = 1; }, false},
      {"kind selected", [](EntFilter& x) { x.kindOn = 1, x.kinds[kEntLine - 1] = 1; }, true},
      {"kind not selected", [](EntFilter& x) { x.kindOn = 1, x.kinds[kEntArc - 1] = 1; }, false},
      {"hatched only", [](EntFilter& x) { x.hatchedOnly = 1; }, false},
      {"hatch name without hatch", [](EntFilter& x) { x.hatchOn = 1, x.hatchName.set("BRICK"); }, false},
      {"filled only, no fill", [](EntFilter& x) { x.filledOnly = 1; }, false},
  };
  for (const Case& c : cases) {
    EntFilter g;
    FilterInit(g);
    g.active = 1;
    c.set(g);
    EXPECT_EQ(FilterMatch(e, &g), c.expected) << c.what;
  }

  struct Hatches : StyleHooks {
    bool HatchName(const EntRecord& e, std::string& name) override { return HatchNamed(e, name); }
  };
  static Hatches hatches;
  SetStyleHooks(&hatches);
  e.hatched = 1;
  EntFilter g;
  FilterInit(g);
  g.active = 1;
  g.hatchOn = 1;
  g.hatchName.set("BRICK");
  EXPECT_TRUE(FilterMatch(e, &g)) << "hatch names compare without regard to case";
  g.hatchName.set("STONE");
  EXPECT_FALSE(FilterMatch(e, &g));
  SetStyleHooks(nullptr);
}

TEST_F(EntityFilterTest, TextSearch) {
  SetSavevarDimensionsShown(true);
  EntRecord e;
  ent_clear(e);
  e.kind = kEntText;
  e.text.text.set("Ground floor");
  e.text.size = 12.0;
  e.atrfirst = NilAddr();
  EntFilter f;
  FilterInit(f);
  f.active = 1;
  f.textOn = 1;
  f.pattern.set("FLOOR");

  SetSavevarTextSearchOptions(0);
  EXPECT_TRUE(FilterMatch(e, &f)) << "search switched off";
  SetSavevarTextSearchOptions(1);
  EXPECT_TRUE(FilterMatch(e, &f)) << "the text is upper-cased, the pattern is not";
  f.pattern.set("floor");
  EXPECT_FALSE(FilterMatch(e, &f));
  SetSavevarTextSearchOptions(1 | 2);
  EXPECT_TRUE(FilterMatch(e, &f)) << "exact case";
  SetSavevarTextSearchOptions(1 | 2 | 8);
  SetSavevarTextSearchSize(12.0);
  EXPECT_TRUE(FilterMatch(e, &f));
  SetSavevarTextSearchSize(10.0);
  EXPECT_FALSE(FilterMatch(e, &f));

  EntRecord line;
  ent_clear(line);
  line.kind = kEntLine;
  line.atrfirst = NilAddr();
  EXPECT_TRUE(FilterMatch(line, &f)) << "other kinds are not searched";
  EntRecord object = line;
  object.kind = kEntPlainText;
  EXPECT_FALSE(FilterMatch(object, &f)) << "a text object whose text cannot be had";
}

TEST_F(EntityFilterTest, ProgramFilter) {
  EXPECT_EQ(FilterActive(), &ProgramFilter());
  EXPECT_EQ(ProgramFilter().color, -1);
  SetFilterEnabled(false);
  EXPECT_EQ(FilterActive(), nullptr);
  SetFilterEnabled(true);
}

}  // namespace
}  // namespace krvn
