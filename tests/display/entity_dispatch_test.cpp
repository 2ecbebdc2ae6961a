// What draw_ent does around the kind routines: object entities drawn
// through their generated entities, visible attributes drawn as texts by
// the routine a text subsystem registers, and the printing filters.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "database/blocks.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/object_entities.h"
#include "display/entity_draw.h"
#include "display_list_fixture.h"
#include "plotting/setup/pen_table.h"

namespace krvn {
namespace {

struct Seg {
  point p1;
  point p2;
};

std::vector<EntRecord> g_texts;

void FakeText(PipeCtx&, const EntRecord& e, int32_t, const mat4&, PipeLineFn, PipePointFn) { g_texts.push_back(e); }

class EntityDispatchTest : public test::DisplayListTest {
 protected:
  void TearDown() override {
    set_ent_draw_routine(kEntText, nullptr);
    g_texts.clear();
    DisplayListTest::TearDown();
  }
  PipeCtx Plan() {
    PipeCtx c = Context();
    c.owner = &segs;
    return c;
  }
  static void Keep(PipeCtx& c, point p1, point p2, const mat4&, const PipePen&, int32_t, TKVAddrSpace*) {
    static_cast<std::vector<Seg>*>(c.owner)->push_back({p1, p2});
  }
  size_t Segments(PipeCtx& c, const EntRecord& e, bool list = false) {
    segs.clear();
    draw_ent(c, e, 1, list, view_matrix, &Keep, &pipe_null_point);
    return segs.size();
  }
  std::vector<Seg> segs;
};

TEST_F(EntityDispatchTest, AnObjectEntityDrawsTheEntitiesItGenerates) {
  EntRecord e;
  ent_clear(e);
  e.kind = kEntObject;
  e.space = AddrSpaceIdOf(&space);
  lgl_addr a;
  setnil(a);
  ASSERT_TRUE(blk_alloc(&space, a, 1, true));
  e.addr = a;
  e.layer = layer;
  EntObjectPart part = e.obj;
  part.objblob = NilAddr();
  part.obj = 0;
  e.obj = part;
  ASSERT_NE(objent_attach(e, kEntObject, true, false), nullptr);

  PipeCtx c = Plan();
  // The plain object generates one box polygon of 384 by 192.
  ASSERT_EQ(Segments(c, e), 4u);
  double maxX = 0;
  for (const Seg& s : segs) maxX = std::max({maxX, s.p1.x, s.p2.x});
  EXPECT_DOUBLE_EQ(maxX, 384);
  EXPECT_EQ(c.nest_depth, 0);
}

TEST_F(EntityDispatchTest, VisibleAttributesAreDrawnAsTextsByTheRegisteredRoutine) {
  EntRecord e = Line(10, 10, 50, 10);
  for (bool visible : {true, false}) {
    AtrRecord a;
    atr_init(a, kAtrString);
    SetAtrName(a, visible ? "SHOWN" : "HIDDEN");
    a.visible = visible ? 1 : 0;
    ASSERT_TRUE(atr_link2ent(a, e));
  }
  ent_update(e);
  e = ReadEntity(e.addr);

  PipeCtx c = Plan();
  c.show_attributes = 1;
  Segments(c, e);
  EXPECT_TRUE(g_texts.empty());  // no text routine: nothing, and no crash
  set_ent_draw_routine(kEntText, &FakeText);
  EXPECT_EQ(Segments(c, e), 1u);
  ASSERT_EQ(g_texts.size(), 1u);
  const int32_t kind = g_texts[0].kind;
  EXPECT_EQ(kind, kEntText);
  c.show_attributes = 0;
  g_texts.clear();
  Segments(c, e);
  EXPECT_TRUE(g_texts.empty());
}

TEST_F(EntityDispatchTest, PrintingSkipsTrueColoursAndEntitiesMarkedNotPrinted) {
  EntRecord e = Line(10, 10, 50, 10);
  PipeCtx c = Plan();
  c.printing = 1;
  EXPECT_EQ(Segments(c, e), 1u);
  e.color = 1000;
  EXPECT_EQ(Segments(c, e), 0u);
  c.printing = 0;
  EXPECT_EQ(Segments(c, e), 1u);

  // The not-printed byte is the sixth option byte, and only its value 1
  // keeps an entity off the paper; the screen shows it either way.
  e.color = 1;
  struct Case {
    int byte;
    uint8_t value;
    bool printed;
  } cases[] = {{5, 1, false}, {5, 0, true}, {5, 2, true}, {4, 1, true}, {6, 1, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "option byte " << k.byte << " = " << int{k.value});
    EntRecord marked = e;
    marked.optbytes[k.byte] = k.value;
    c.printing = 1;
    EXPECT_EQ(Segments(c, marked), k.printed ? 1u : 0u);
    c.printing = 0;
    EXPECT_EQ(Segments(c, marked), 1u);
  }
}

// The pen table decides what prints: a colour on pen 0, or on a pen without
// width or density, stays off the paper and on the screen.
TEST_F(EntityDispatchTest, PrintingLeavesOutColoursThePenTableDoesNotPrint) {
  ColorPens.pens[2] = 0;  // colour 3: the non-printing pen
  ColorPens.pens[3] = 2;  // colour 4: pen 2, of no width
  ColorPens.pens[4] = 3;  // colour 5: pen 3, of no density
  PenTable.pens[1].thickness = "0";
  PenTable.pens[2].density = "0";
  PipeCtx c = Plan();
  for (const auto& [colour, printed] : {std::pair{1, true}, {3, false}, {4, false}, {5, false}}) {
    SCOPED_TRACE(colour);
    EntRecord e = Line(10, 10, 50, 10);
    e.color = colour;
    c.printing = 1;
    EXPECT_EQ(Segments(c, e), printed ? 1u : 0u);
    c.printing = 0;
    EXPECT_EQ(Segments(c, e), 1u);
  }
}

TEST_F(EntityDispatchTest, ModeMinusTwoDrawsWithoutAListRecord) {
  const EntRecord e = Line(10, 10, 50, 10);
  PipeCtx c = Plan();
  segs.clear();
  draw_ent(c, e, -2, true, view_matrix, &Keep, &pipe_null_point);
  EXPECT_EQ(segs.size(), 1u);
  EXPECT_EQ(dl_entity_at(List(), e.addr), nullptr);
  draw_ent(c, e, 1, true, view_matrix, &Keep, &pipe_null_point);
  EXPECT_NE(dl_entity_at(List(), e.addr), nullptr);
}

// The pen the routines receive, as the line callback sees it.
std::vector<PipePen> g_pens;
void KeepPen(PipeCtx&, point, point, const mat4&, const PipePen& pen, int32_t, TKVAddrSpace*) { g_pens.push_back(pen); }

TEST_F(EntityDispatchTest, EnclosingReferencesAndSymbolsOverrideColourAndLineType) {
  EntRecord e = Line(10, 10, 50, 10);
  e.color = 3;
  e.ltype = 2;
  e.spacing = 10;
  e.overshoot = 1;
  struct Case {
    uint8_t in_xref;
    uint8_t override_on;
    uint8_t in_symbol;
    int32_t colour;
    int32_t ltype;
    double spacing;
    double overshoot;
  } cases[] = {
      {0, 0, 0, 3, 2, 10, 1},   // no instance
      {1, 1, 0, 7, 5, 4, 2},    // reference override: colour, type, factor as spacing
      {1, 0, 0, 3, 2, 20, 2},   // reference without override: scaled
      {0, 0, 1, 3, 2, 30, 1},   // symbol: its own scale on the spacing
  };
  for (const Case& k : cases) {
    PipeCtx c = Plan();
    c.in_xref = k.in_xref;
    c.xref_override = k.override_on;
    c.xref_colour = 7;
    c.xref_ltype = 5;
    c.xref_ltype_factor = 4;
    c.ltype_scale = 2;
    c.in_symbol = k.in_symbol;
    c.inst_ltype_scale = 3;
    c.nest_depth = 1;  // inside the instance
    g_pens.clear();
    draw_ent(c, e, 1, false, view_matrix, &KeepPen, &pipe_null_point);
    ASSERT_EQ(g_pens.size(), 1u);
    const int32_t colour = g_pens[0].colour;
    const int32_t ltype = g_pens[0].ltype;
    const double spacing = g_pens[0].spacing;
    const double overshoot = g_pens[0].overshoot;
    EXPECT_EQ(colour, k.colour) << int(k.in_xref) << int(k.override_on) << int(k.in_symbol);
    EXPECT_EQ(ltype, k.ltype);
    EXPECT_DOUBLE_EQ(spacing, k.spacing);
    EXPECT_DOUBLE_EQ(overshoot, k.overshoot);
  }
}

TEST_F(EntityDispatchTest, ABreakStopsTheOutlineButClosesTheListRecord) {
  const EntRecord e = Line(10, 10, 50, 10);
  PipeCtx c = Plan();
  c.break_code = 1;
  EXPECT_EQ(Segments(c, e, true), 0u);
  EXPECT_EQ(List().depth, 0);
  EXPECT_TRUE(List().idle);
}

}  // namespace
}  // namespace krvn
