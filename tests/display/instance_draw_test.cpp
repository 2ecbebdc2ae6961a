#include "display/instance_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_store.h"
#include "database/layer_names.h"
#include "database/stored_entity.h"
#include "layers_symbols/symbol_explode.h"
#include "display/entity_draw.h"
#include "display/redraw.h"
#include "display_list_fixture.h"
#include "database/symbol_table.h"

namespace krvn {
namespace {

using platform::DevicePixel;
using platform::Panel;
using test::P;

struct Seg {
  point p1;
  point p2;
};

class InstanceDrawTest : public test::DisplayListTest {
 protected:
  void SetUp() override {
    DisplayListTest::SetUp();
    defLayer = NewLayer().addr;
  }

  SymRec Define(const std::string& name, point lo = P(0, 0, 0), point hi = P(10, 10, 0)) {
    lgl_addr a;
    EXPECT_TRUE(sym_appendCur(a));
    SymRec r;
    sym_mustget(r, a);
    SetSymName(r, name);
    r.extmin = lo;
    r.extmax = hi;
    sym_update(r);
    return r;
  }
  void AddToDefinition(SymRec& d, EntRecord e, lgl_addr on = lgl_addr{-1, 0}) {
    sym_mustget(d, d.addr);
    lgl_addr first = d.entfirst, last = d.entlast, a;
    int32_t count = 0;
    ASSERT_TRUE(WriteNewEntity(&space, e, StateRec.props, isnil(on) ? defLayer : on, a, count, nullptr, nullptr,
                               false, last, first, true));
    d.entfirst = first;
    d.entlast = last;
    sym_update(d);
  }
  static EntRecord Seg2D(point a, point b) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = a;
    e.line.p2 = b;
    e.color = 1;
    return e;
  }
  static EntRecord InstanceOf(const SymRec& d, const mat4& m) {
    EntRecord e;
    ent_init(e, kEntSymbol);
    e.sym.symname.set(SymName(d));
    e.sym.symaddr = Copy(d.addr);
    e.matrix = m;
    e.color = 1;
    return e;
  }
  static mat4 Moved(double x, double y) {
    mat4 m;
    setident(m);
    cattran(m, x, y, 0);
    return m;
  }
  void AddPointAtr(EntRecord& e, const char* name, point p) {
    AtrRecord a;
    atr_init(a, kAtrPoint);
    SetAtrName(a, name);
    a.value.pntVal = p;
    ASSERT_TRUE(atr_add2ent(a, e));
  }
  void AddIntAtr(EntRecord& e, const char* name, int32_t v) {
    AtrRecord a;
    atr_init(a, kAtrInteger);
    SetAtrName(a, name);
    a.value.intVal = v;
    ASSERT_TRUE(atr_add2ent(a, e));
  }
  void AddStrAtr(EntRecord& e, const char* name, const std::string& v) {
    AtrRecord a;
    atr_init(a, kAtrString);
    SetAtrName(a, name);
    SetAtrString(a, v);
    ASSERT_TRUE(atr_add2ent(a, e));
  }
  lgl_addr NamedLayer(const std::string& name, bool on = true) {
    LyrRecord r = NewLayer();
    EXPECT_TRUE(SetFullLayerName(r, true, name, false));
    r.on = on ? 1 : 0;
    WriteLayerRecord(r, false);
    return r.addr;
  }

  // A screen context whose model segments (after the instance matrices)
  // are kept in `segs`, and whose markers are kept in `markers`.
  PipeCtx Keeping() {
    PipeCtx c = Context();
    c.owner = this;
    return c;
  }
  static void Keep(PipeCtx& c, point p1, point p2, const mat4& m, const PipePen&, int32_t, TKVAddrSpace*) {
    point a, b;
    pnt_xform(p1, a, m);
    pnt_xform(p2, b, m);
    static_cast<InstanceDrawTest*>(c.owner)->segs.push_back({a, b});
  }
  static void KeepMarker(PipeCtx& c, point p, int32_t kind, const mat4& m, const PipePen&, int32_t) {
    point a;
    pnt_xform(p, a, m);
    static_cast<InstanceDrawTest*>(c.owner)->markers.push_back({a, kind});
  }
  void DrawKeeping(PipeCtx& c, const EntRecord& e) {
    draw_ent(c, e, -2, false, view_matrix, &Keep, &KeepMarker);
  }
  void DrawKeeping(const EntRecord& e) {
    PipeCtx c = Keeping();
    DrawKeeping(c, e);
  }
  // Draws onto the back buffer through the real line and marker output.
  void Render(const EntRecord& e, int32_t minSymPx) {
    PipeCtx c = Context();
    c.min_sym_px = minSymPx;
    draw_ent(c, e, 1, false, view_matrix, &pipe_line_cb, &pipe_poly_cb);
  }
  static int Differing(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) n += DevicePixel(a, x, y) != DevicePixel(b, x, y);
    return n;
  }

  static uint8_t Emit(void* owner, point p1, point p2, int32_t, int32_t, int32_t) {
    static_cast<std::vector<Seg>*>(owner)->push_back({p1, p2});
    return 1;
  }

  struct Marker {
    point at;
    int32_t kind;
  };
  lgl_addr defLayer;
  std::vector<Seg> segs;
  std::vector<Marker> markers;
  std::vector<Seg> emittedSegs;
};

TEST_F(InstanceDrawTest, ASmallSymbolDrawsAsItsBoxAndALargerOneAsItsContents) {
  // A 4 x 4 symbol: a cross of diagonals and a short inner stroke.
  SymRec d = Define("SMALL", P(0, 0, 0), P(4, 4, 0));
  AddToDefinition(d, Seg2D(P(0, 0, 0), P(4, 4, 0)));
  AddToDefinition(d, Seg2D(P(0, 4, 0), P(4, 0, 0)));
  EntRecord inst = InstanceOf(d, Moved(20, 20));
  AddEntity(inst, layer);
  struct Case {
    double pixel;
    bool asBox;
  } cases[] = {{1.0, true}, {0.5, false}};
  for (const Case& k : cases) {
    view_window_set(0, 0, 200 * k.pixel, 100 * k.pixel);
    view_setup();
    ASSERT_DOUBLE_EQ(Context().pixel, k.pixel);
    ClearBackBuffer();
    Render(inst, 5);
    const QImage drawn = surface->BackBuffer().copy();
    ASSERT_GT(Inked(drawn), 0);

    // The same picture from plain entities: the box, or the contents.
    ClearBackBuffer();
    std::vector<EntRecord> plain;
    if (k.asBox) {
      plain = {Seg2D(P(20, 20, 0), P(24, 20, 0)), Seg2D(P(24, 20, 0), P(24, 24, 0)),
               Seg2D(P(24, 24, 0), P(20, 24, 0)), Seg2D(P(20, 24, 0), P(20, 20, 0))};
    } else {
      plain = {Seg2D(P(20, 20, 0), P(24, 24, 0)), Seg2D(P(20, 24, 0), P(24, 20, 0))};
    }
    for (EntRecord& e : plain) Render(e, 5);
    EXPECT_EQ(Differing(drawn, surface->BackBuffer()), 0) << k.pixel;
  }
  // As four segments, the box; without the size limit the contents are
  // drawn at any size.
  view_window_set(0, 0, 200, 100);
  view_setup();
  PipeCtx boxed = Keeping();
  boxed.min_sym_px = 5;
  DrawKeeping(boxed, inst);
  EXPECT_EQ(segs.size(), 4u);
  segs.clear();
  PipeCtx c = Keeping();
  c.min_sym_px = 0;
  DrawKeeping(c, inst);
  EXPECT_EQ(segs.size(), 2u);
}

TEST_F(InstanceDrawTest, NestingStopsBelowLevelFifty) {
  // S1 holds a stroke at x = 1 and S2, ... S51 holds a stroke at x = 51.
  std::vector<SymRec> defs;
  for (int i = 1; i <= 51; ++i) defs.push_back(Define("S" + std::to_string(i)));
  for (int i = 0; i < 51; ++i) {
    AddToDefinition(defs[i], Seg2D(P(i + 1, 0, 0), P(i + 1, 1, 0)));
    if (i + 1 < 51) AddToDefinition(defs[i], InstanceOf(defs[i + 1], Moved(0, 0)));
  }
  PipeCtx c = Keeping();
  c.min_sym_px = 0;
  DrawKeeping(c, InstanceOf(defs[0], Moved(0, 0)));
  ASSERT_EQ(segs.size(), 50u);
  EXPECT_DOUBLE_EQ(segs.back().p1.x, 50.0);
  EXPECT_EQ(c.nest_depth, 0);
  EXPECT_EQ(c.sym_nesting, 0);
  EXPECT_EQ(c.in_symbol, 0);
  EXPECT_EQ(c.clip_poly, nullptr);
}

TEST_F(InstanceDrawTest, ASymbolThatHoldsItselfIsDrawnOnceWithAnError) {
  SymRec a = Define("A");
  SymRec b = Define("B");
  AddToDefinition(a, Seg2D(P(0, 0, 0), P(1, 0, 0)));
  AddToDefinition(a, InstanceOf(b, Moved(0, 0)));
  AddToDefinition(b, Seg2D(P(0, 5, 0), P(1, 5, 0)));
  AddToDefinition(b, InstanceOf(a, Moved(0, 0)));
  PipeCtx c = Keeping();
  c.min_sym_px = 0;
  DrawKeeping(c, InstanceOf(a, Moved(0, 0)));
  EXPECT_EQ(segs.size(), 2u);
  EXPECT_EQ(sink.numbers(Panel::Error), std::vector<int>{kMsgInstanceHoldsItself});
  // The next instance drawn is measured afresh.
  segs.clear();
  SymRec plain = Define("PLAIN");
  AddToDefinition(plain, Seg2D(P(0, 0, 0), P(3, 0, 0)));
  DrawKeeping(c, InstanceOf(plain, Moved(0, 0)));
  EXPECT_EQ(segs.size(), 1u);
  EXPECT_EQ(sink.numbers(Panel::Error).size(), 1u);
}

TEST_F(InstanceDrawTest, TheOutermostInstanceSwitchesLayersInEveryNestedSymbolIgnoringCase) {
  const lgl_addr doors = NamedLayer("Doors");
  const lgl_addr walls = NamedLayer("WALLS");
  const lgl_addr hiddenByFlag = NamedLayer("FURNITURE", false);
  SymRec inner = Define("INNER");
  AddToDefinition(inner, Seg2D(P(0, 0, 0), P(1, 0, 0)), doors);
  AddToDefinition(inner, Seg2D(P(0, 1, 0), P(1, 1, 0)), walls);
  AddToDefinition(inner, Seg2D(P(0, 2, 0), P(1, 2, 0)), hiddenByFlag);
  SymRec outer = Define("OUTER");
  AddToDefinition(outer, InstanceOf(inner, Moved(0, 0)));
  AddToDefinition(outer, Seg2D(P(0, 3, 0), P(1, 3, 0)), doors);
  EntRecord inst = InstanceOf(outer, Moved(0, 0));
  AddEntity(inst, layer);
  AddStrAtr(inst, "SYM-LAYER-", "DOORS");
  AddStrAtr(inst, "SYM-LAYER+", "furniture");

  struct Case {
    uint8_t mode;
    std::vector<double> ys;  // the strokes drawn, by height
  } cases[] = {{0, {0, 1, 2, 3}}, {1, {0, 1, 3}}, {2, {1, 2}}};
  for (const Case& k : cases) {
    SetSvSymbolLayerMode(k.mode);
    segs.clear();
    PipeCtx c = Keeping();
    c.min_sym_px = 0;
    DrawKeeping(c, inst);
    std::vector<double> ys;
    for (const Seg& s : segs) ys.push_back(s.p1.y);
    std::sort(ys.begin(), ys.end());
    EXPECT_EQ(ys, k.ys) << int(k.mode);
  }

  // The explode's filter leaves out what the instance hides.
  SetSvSymbolLayerMode(2);
  SetSavevarSymbolLayerFilter(true);
  mat4 ident;
  setident(ident);
  const int before = static_cast<int>(test::StoredEntities().size());
  ASSERT_TRUE(sym_explode(inst, ident, kExplodeToInstanceLayer, false, false, true));
  const std::vector<EntRecord> after = test::StoredEntities();
  // Of OUTER's two entities the stroke on "Doors" stays behind.
  ASSERT_EQ(static_cast<int>(after.size()), before + 1);
  EXPECT_EQ(Copy(after.back().kind), kEntSymbol);
}

// Callbacks of another caller than the display, which write into the
// context as they please: the walk has always put all of it back.
struct Scribbler {
  lgl_addr instance{-1, 0};
  int tops = 0;  // calls that saw the instance as the outermost one
  int calls = 0;
};
Scribbler* g_scribbler = nullptr;
void ScribbleLine(PipeCtx& c, point, point, const mat4&, const PipePen&, int32_t, TKVAddrSpace*) {
  ++g_scribbler->calls;
  const lgl_addr top = c.top_instance.addr;
  if (eq_lgl_addr(top, g_scribbler->instance)) ++g_scribbler->tops;
  c.seg_count2 = 99;
  c.drawn = 1;
  c.stroke_step = 7;
  c.box_min.x -= 1;
}
void BreakingLine(PipeCtx& c, point p1, point p2, const mat4& m, const PipePen& pen, int32_t mode,
                  TKVAddrSpace* space) {
  ScribbleLine(c, p1, p2, m, pen, mode, space);
  c.break_code = 1;
}

// Every way through an instance leaves the context as it was but for the
// break code and the entity counter: drawn as its box, with its contents
// (whose weighted lines change the line output's stroke step), paper-scaled,
// nested too deep, with a definition that cannot be read, and with
// callbacks of another caller. A break is carried out.
TEST_F(InstanceDrawTest, AnInstanceLeavesTheContextAsItFoundItOnEveryPath) {
  SymRec inner = Define("INNER");
  EntRecord heavy = Seg2D(P(0, 0, 0), P(10, 10, 0));
  heavy.weight = 4;
  AddToDefinition(inner, heavy);
  SymRec outer = Define("OUTER");
  AddToDefinition(outer, InstanceOf(inner, Moved(1, 1)));
  AddToDefinition(outer, Seg2D(P(0, 5, 0), P(10, 5, 0)));
  EntRecord inst = InstanceOf(outer, Moved(20, 20));
  inst.weight = 3;
  AddEntity(inst, layer);
  EntRecord paper = InstanceOf(outer, Moved(40, 20));
  paper.scaledep = 1;
  AddEntity(paper, layer);
  EntRecord lost = InstanceOf(outer, Moved(60, 20));
  AddEntity(lost, layer);
  lost.sym.symaddr = NilAddr();
  view_window_set(0, 0, 200, 100);
  view_setup();

  struct Case {
    const char* name;
    const EntRecord* e;
    int32_t minSymPx;
    int32_t maxNest;
    PipeLineFn line;
    PipePointFn pt;
    bool draws;
    int32_t breakCode;
  } cases[] = {
      {"box", &inst, 100, 50, &pipe_line_cb, &pipe_poly_cb, true, 0},
      {"contents", &inst, 0, 50, &pipe_line_cb, &pipe_poly_cb, true, 0},
      {"paper-scaled", &paper, 0, 50, &pipe_line_cb, &pipe_poly_cb, true, 0},
      {"too deep", &inst, 0, 0, &pipe_line_cb, &pipe_poly_cb, false, 0},
      {"unreadable", &lost, 0, 50, &pipe_line_cb, &pipe_poly_cb, false, 0},
      {"box, other callbacks", &inst, 100, 50, &ScribbleLine, &pipe_null_point, true, 0},
      {"contents, other callbacks", &inst, 0, 50, &ScribbleLine, &pipe_null_point, true, 0},
      {"break", &inst, 0, 50, &BreakingLine, &pipe_null_point, true, 1},
  };
  for (const Case& k : cases) {
    Scribbler scribbler;
    scribbler.instance = k.e->addr;
    g_scribbler = &scribbler;
    emittedSegs.clear();
    PipeCtx c = Context();
    c.line_out = &Emit;
    c.owner = &emittedSegs;
    c.min_sym_px = k.minSymPx;
    c.max_nest = k.maxNest;
    c.show_weights = 1;
    c.stroke_step = 12345;
    c.insert_points = 1;
    const PipeCtx before = c;
    draw_ent(c, *k.e, -2, false, view_matrix, k.line, k.pt);
    const bool drawn = !emittedSegs.empty() || scribbler.calls > 0;
    EXPECT_EQ(drawn, k.draws) << k.name;
    EXPECT_EQ(c.break_code, k.breakCode) << k.name;
    PipeCtx after = c;
    after.break_code = before.break_code;
    after.entity_counter = before.entity_counter;
    EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0) << k.name;
    // While it is drawn, the instance is the outermost one.
    EXPECT_EQ(scribbler.tops, scribbler.calls) << k.name;
  }
  g_scribbler = nullptr;
}

TEST_F(InstanceDrawTest, AClippedInstanceDrawsInsideItsBoxAndInsideTheEnclosingClip) {
  SymRec inner = Define("INNER");
  AddToDefinition(inner, Seg2D(P(0, 5, 0), P(100, 5, 0)));
  SymRec outer = Define("OUTER");
  EntRecord nested = InstanceOf(inner, Moved(0, 0));
  AddToDefinition(outer, nested);
  // The nested instance is clipped to x 20..60, the outer one to x 40..80.
  sym_mustget(outer, outer.addr);
  EntRecord stored;
  ASSERT_TRUE(ent_getin(stored, &space, outer.entfirst, false));
  AddIntAtr(stored, "KV-XCLIP_ON", 1);
  AddPointAtr(stored, "KV-XCLIP_MIN", P(20, 0, -1));
  AddPointAtr(stored, "KV-XCLIP_MAX", P(60, 10, 1));
  EntRecord inst = InstanceOf(outer, Moved(0, 0));
  AddEntity(inst, layer);

  PipeCtx c = Keeping();
  c.min_sym_px = 0;
  c.owner = &emittedSegs;
  c.line_out = &Emit;
  draw_ent(c, inst, -2, false, view_matrix, &pipe_line_cb, &pipe_poly_cb);
  ASSERT_EQ(emittedSegs.size(), 1u);
  EXPECT_NEAR(std::min(emittedSegs[0].p1.x, emittedSegs[0].p2.x), 20, 1e-9);
  EXPECT_NEAR(std::max(emittedSegs[0].p1.x, emittedSegs[0].p2.x), 60, 1e-9);

  AddIntAtr(inst, "KV-XCLIP_ON", 1);
  AddPointAtr(inst, "KV-XCLIP_MIN", P(40, 0, -1));
  AddPointAtr(inst, "KV-XCLIP_MAX", P(80, 10, 1));
  emittedSegs.clear();
  PipeCtx c2 = c;
  draw_ent(c2, inst, -2, false, view_matrix, &pipe_line_cb, &pipe_poly_cb);
  ASSERT_EQ(emittedSegs.size(), 1u);
  EXPECT_NEAR(std::min(emittedSegs[0].p1.x, emittedSegs[0].p2.x), 40, 1e-9);
  EXPECT_NEAR(std::max(emittedSegs[0].p1.x, emittedSegs[0].p2.x), 60, 1e-9);
  EXPECT_EQ(c2.clip_cube, c.clip_cube);

  // Clip boxes whose z ranges miss each other leave nothing.
  ASSERT_TRUE(ent_getin(stored, &space, stored.addr, false));
  AtrRecord zmin;
  ASSERT_TRUE(atr_findin(&space, stored.atrfirst, "KV-XCLIP_MIN", zmin));
  zmin.value.pntVal = P(20, 0, 5);
  ASSERT_TRUE(atr_update(zmin));
  AtrRecord zmax;
  ASSERT_TRUE(atr_findin(&space, stored.atrfirst, "KV-XCLIP_MAX", zmax));
  zmax.value.pntVal = P(60, 10, 9);
  ASSERT_TRUE(atr_update(zmax));
  emittedSegs.clear();
  PipeCtx c3 = c;
  draw_ent(c3, inst, -2, false, view_matrix, &pipe_line_cb, &pipe_poly_cb);
  EXPECT_TRUE(emittedSegs.empty());
}

TEST_F(InstanceDrawTest, AReferenceWithoutItsDrawingShowsTheCrossAtItsInsertionPoint) {
  EntRecord ref;
  ent_init(ref, kEntXRef);
  ref.xref.xrefpath.set("C:\\DRAWINGS\\SITE.DWG");
  ref.matrix = Moved(30, 40);
  AddEntity(ref, layer);
  DrawKeeping(ref);
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_EQ(markers[0].kind, kMarkerRefPlaceholder);
  EXPECT_POINT_NEAR(markers[0].at, P(30, 40, 0), 1e-9);
  // On the screen: pixels around the insertion point.
  Render(ref, 0);
  EXPECT_GT(Inked(surface->BackBuffer()), 0);
}

// A reference to the drawing itself showing one layer of short lines,
// circles and arcs, placed turned and scaled, clipped to a box given in the
// holder's coordinates.
class ClippedReferenceTest : public InstanceDrawTest {
 protected:
  void SetUp() override {
    InstanceDrawTest::SetUp();
    refLayer = NamedLayer("REF");
    for (int i = 0; i < 30; ++i)
      for (int j = 0; j < 16; ++j) Add(Seg2D(P(i * 5, j * 5, 0), P(i * 5 + 4, j * 5 + 3, 0)));
    for (int i = 0; i < 10; ++i) {
      EntRecord e;
      ent_init(e, i % 2 == 0 ? kEntCircle : kEntArc);
      e.circle.centre = P(7 + i * 15, 41, 0);
      e.circle.radius = 4;
      e.circle.startang = 0.3;
      e.circle.endang = 2.8;
      e.color = 1;
      Add(e);
    }
  }
  void Add(EntRecord e) { AddEntity(e, refLayer); }

  EntRecord Reference(const mat4& m, point lo, point hi) {
    EntRecord e;
    ent_init(e, kEntXRef);
    e.xref.xrefidx = -2;
    e.matrix = m;
    e.color = 1;
    AddEntity(e, layer);
    AddStrAtr(e, "XREF-LAYER", "REF");
    AddIntAtr(e, "KV-XCLIP_ON", 1);
    AddPointAtr(e, "KV-XCLIP_MIN", lo);
    AddPointAtr(e, "KV-XCLIP_MAX", hi);
    return ReadEntity(e.addr);
  }

  struct Drawn {
    QImage image;
    std::vector<Seg> segs;
  };
  Drawn Draw(const EntRecord& inst) {
    Drawn d;
    ClearBackBuffer();
    Render(inst, 0);
    d.image = surface->BackBuffer().copy();
    PipeCtx c = Context();
    c.owner = &d.segs;
    c.line_out = &Emit;
    draw_ent(c, inst, -2, false, view_matrix, &pipe_line_cb, &pipe_poly_cb);
    return d;
  }
  // Drawn without culling, then twice with it (the first walk learns the
  // stretches of lines the second passes over): the same segments and the
  // same pixels each time.
  void ExpectSameAsUnculled(const EntRecord& inst, const std::string& what) {
    SetInstanceCulling(false);
    const Drawn plain = Draw(inst);
    segs.clear();
    DrawKeeping(inst);
    const size_t keptPlain = segs.size();
    SetInstanceCulling(true);
    for (int pass = 0; pass < 2; ++pass) {
      const Drawn culled = Draw(inst);
      // Other line outputs see every segment, as before.
      segs.clear();
      DrawKeeping(inst);
      EXPECT_EQ(segs.size(), keptPlain) << what << " pass " << pass;
      EXPECT_EQ(Differing(plain.image, culled.image), 0) << what << " pass " << pass;
      ASSERT_EQ(culled.segs.size(), plain.segs.size()) << what << " pass " << pass;
      for (size_t i = 0; i < plain.segs.size(); ++i) {
        EXPECT_POINT_NEAR(culled.segs[i].p1, plain.segs[i].p1, 0) << what << " segment " << i;
        EXPECT_POINT_NEAR(culled.segs[i].p2, plain.segs[i].p2, 0) << what << " segment " << i;
      }
    }
  }
  static mat4 Placed(double angle, double scale, double x, double y) {
    mat4 m;
    setident(m);
    catscale(m, scale, scale, 1);
    catrotate(m, angle, 2);
    cattran(m, x, y, 0);
    return m;
  }

  lgl_addr refLayer;
};

TEST_F(ClippedReferenceTest, CullingLeavesTheSegmentsAndPixelsOfEveryClipAsTheyWere) {
  struct Case {
    const char* what;
    mat4 m;
    point lo, hi;
    bool inked;
  };
  const Case cases[] = {
      // Edges on line ends (x 20 starts a column, y 23 ends a row) and
      // through the circles.
      {"box edges on line ends", Moved(0, 0), P(20, 10, -1), P(64, 23, 1), true},
      {"turned and scaled, cutting lines and arcs", Placed(0.35, 1.2, 30, -10), P(60, 30, -1), P(110, 70, 1), true},
      {"the whole drawing", Placed(0.35, 1.2, 30, -10), P(-500, -500, -1), P(500, 500, 1), true},
      // Nothing lies in the box: no placeholder cross either way.
      {"an empty corner", Moved(0, 0), P(170, 90, -1), P(199, 99, 1), false},
  };
  for (const Case& k : cases) {
    const EntRecord inst = Reference(k.m, k.lo, k.hi);
    SetInstanceCulling(false);
    EXPECT_EQ(Inked(Draw(inst).image) > 0, k.inked) << k.what;
    ExpectSameAsUnculled(inst, k.what);
  }
}

TEST_F(ClippedReferenceTest, ALineMovedIntoTheClipAfterAWalkIsDrawn) {
  const EntRecord inst = Reference(Moved(0, 0), P(20, 10, -1), P(64, 23, 1));
  SetInstanceCulling(true);
  Draw(inst);  // learns the stretches of lines
  // The first line (0,0)-(4,3) lies outside the box; moved inside, its
  // stretch no longer holds.
  LyrRecord l;
  ASSERT_TRUE(ReadLayerRecord(&space, refLayer, l));
  EntRecord first = ReadEntity(l.entfirst);
  first.line.p1 = P(30, 12, 0);
  first.line.p2 = P(40, 20, 0);
  ASSERT_TRUE(ent_update(first));
  ExpectSameAsUnculled(inst, "moved line");
  const Drawn d = Draw(inst);
  const bool found = std::any_of(d.segs.begin(), d.segs.end(), [](const Seg& s) {
    return std::fabs(s.p1.x - 30) < 1e-9 || std::fabs(s.p2.x - 30) < 1e-9;
  });
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace krvn
