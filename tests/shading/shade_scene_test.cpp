// Gathering the shade scene: what each kind of entity becomes (faces,
// strokes, arcs of segments), the override codes of the gather-only mode,
// and the normals of facets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/dimension_settings.h"
#include "core/drawing_state.h"
#include "core/palette.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/entity_voids.h"
#include "database/undo_buffer.h"
#include "processing3d/tessellation/poly_info_mesh.h"
#include "processing3d/tessellation/tess_contract.h"
#include "database/symbol_table.h"
#include "shading/glshade/shade_gl.h"
#include "support/drawing_test.h"
#include "support/symbol_definition.h"
#include "text/dimensions/dim_entity.h"
#include "text/dimensions/dim_regen.h"
#include "fonts/font_cache.h"
#include "fonts/ttf_fonts.h"

namespace krvn::test {
namespace {

class ShadeSceneTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    UseDefaultProps();
    layer = UseLayer();
    UseUndo();
  }
  EntRecord Add(EntRecord e, lgl_addr on) {
    AddEntity(e, on);
    return e;
  }
  EntRecord Add(EntRecord e) { return Add(e, layer.addr); }
  // The drawing gathered without a context, entity colours kept.
  static std::vector<TGlEntity> Gathered(int32_t kind = 1) {
    TShadeGL s(0, 0, 0);
    s.Gather(kind);
    std::vector<TGlEntity> out = s.entities;  // copies outlive the scene's memory
    return out;
  }
  LyrRecord layer;
};

EntRecord Line(point a, point b) {
  EntRecord e;
  ent_init(e, kEntLine);
  e.line.p1 = a;
  e.line.p2 = b;
  return e;
}

EntRecord Circle(double r, double a0, double a1, double z1, double z2) {
  EntRecord e;
  ent_init(e, a1 - a0 >= 2 * M_PI - 1e-9 ? kEntCircle : kEntArc);
  e.circle.centre = point{5, 5, z1};
  e.circle.radius = r;
  e.circle.startang = a0;
  e.circle.endang = a1;
  e.circle.z1 = z1;
  e.circle.z2 = z2;
  return e;
}

EntRecord Polygon(const std::vector<point>& v) {
  EntRecord e;
  ent_init(e, kEntPolygon);
  e.poly.nverts = static_cast<int32_t>(v.size());
  for (size_t k = 0; k < v.size(); ++k) {
    e.poly.verts[k] = v[k];
    e.poly.edgeflags[k] = 1;
  }
  return e;
}

void ExpectPoint(const point& p, double x, double y, double z) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
  EXPECT_NEAR(p.z, z, 1e-9);
}

TEST_F(ShadeSceneTest, LineWithAHeightIsOneVerticalFaceWithoutOneSegment) {
  Add(Line(point{1, 2, 0}, point{11, 2, 96}));
  Add(Line(point{1, 2, 5}, point{11, 7, 5}));
  const auto s = Gathered();
  ASSERT_EQ(s.size(), 2u);
  ASSERT_EQ(s[0].facets.size(), 1u);
  EXPECT_TRUE(s[0].lines.empty());
  const GlFacet& f = s[0].facets[0];
  ASSERT_EQ(f.count, 4);
  ExpectPoint(f.vertices[0], 1, 2, 0);
  ExpectPoint(f.vertices[1], 11, 2, 0);
  ExpectPoint(f.vertices[2], 11, 2, 96);
  ExpectPoint(f.vertices[3], 1, 2, 96);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(f.edgeVisible[k], 1);
  // Horizontal normal, unit length.
  EXPECT_NEAR(std::hypot(f.normal.x, f.normal.y, f.normal.z), 1, 1e-9);
  EXPECT_NEAR(f.normal.z, 0, 1e-9);
  ASSERT_TRUE(s[1].facets.empty());
  ASSERT_EQ(s[1].lines.size(), 1u);
  ExpectPoint(s[1].lines[0].end, 11, 7, 5);
}

TEST_F(ShadeSceneTest, FlatCirclesAndArcsAreStrokedOnTheirPlane) {
  struct Case {
    double a1;
    size_t segments;
  };
  for (const Case c : {Case{2 * M_PI, 36}, Case{M_PI / 2, 9}}) {
    SCOPED_TRACE(c.segments);
    EntRecord e = Add(Circle(10, 0, c.a1, 4, 4));
    const auto s = Gathered();
    ASSERT_EQ(s.size(), 1u);
    ASSERT_EQ(s[0].lines.size(), c.segments);
    EXPECT_TRUE(s[0].facets.empty());
    ExpectPoint(s[0].lines.front().start, 15, 5, 4);
    ExpectPoint(s[0].lines.back().end, 5 + 10 * std::cos(c.a1), 5 + 10 * std::sin(c.a1), 4);
    for (size_t k = 1; k < s[0].lines.size(); ++k) ExpectPoint(s[0].lines[k].start, s[0].lines[k - 1].end.x,
                                                               s[0].lines[k - 1].end.y, s[0].lines[k - 1].end.z);
    ent_del(e);
  }
}

TEST_F(ShadeSceneTest, CircleWithAHeightIsTessellatedIntoFacets) {
  Add(Circle(10, 0, 2 * M_PI, 0, 50));
  const auto s = Gathered();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_FALSE(s[0].facets.empty());
  double top = -1;
  for (const GlFacet& f : s[0].facets)
    for (int k = 0; k < f.count; ++k) top = std::max(top, f.vertices[k].z);
  EXPECT_NEAR(top, 50, 1e-9);
}

TEST_F(ShadeSceneTest, FlatEllipseIsAnArcUnderAScaling) {
  EntRecord e;
  ent_init(e, kEntEllipse);
  e.ellipse.centre = point{0, 0, 0};
  e.ellipse.xrad = 4;
  e.ellipse.yrad = 2;
  e.ellipse.startang = 0;
  e.ellipse.endang = 2 * M_PI;
  e.ellipse.rotang = 0;
  e.ellipse.z1 = e.ellipse.z2 = 0;
  Add(e);
  const auto s = Gathered();
  ASSERT_EQ(s.size(), 1u);
  ASSERT_EQ(s[0].lines.size(), 32u);
  double maxX = 0, maxY = 0;
  for (const TGlLine& l : s[0].lines) {
    maxX = std::max(maxX, std::fabs(l.start.x));
    maxY = std::max(maxY, std::fabs(l.start.y));
  }
  EXPECT_NEAR(maxX, 4, 1e-9);
  EXPECT_NEAR(maxY, 2, 1e-9);
}

TEST_F(ShadeSceneTest, PolygonsUpToFourCornersAreOneFacetLargerOnesAreSplit) {
  Add(Polygon({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}));
  Add(Polygon({{0, 0, 0}, {10, 0, 0}, {15, 5, 0}, {10, 10, 0}, {0, 10, 0}}));
  const auto s = Gathered();
  ASSERT_EQ(s.size(), 2u);
  ASSERT_EQ(s[0].facets.size(), 1u);
  EXPECT_EQ(s[0].facets[0].count, 4);
  ASSERT_GE(s[1].facets.size(), 2u);
  double area = 0;
  for (const GlFacet& f : s[1].facets) {
    EXPECT_TRUE(f.count == 3 || f.count == 4);
    for (int k = 0; k < f.count; ++k) {
      const point p = f.vertices[k], q = f.vertices[(k + 1) % f.count];
      area += (p.x * q.y - q.x * p.y) / 2;
    }
  }
  EXPECT_NEAR(std::fabs(area), 125, 1e-6);
}

TEST_F(ShadeSceneTest, OverrideCodesCountLayersThatAreOnAndTrueColoursAsPalette) {
  LyrRecord off = NewLayer();
  off.on = 0;
  lyr_put(off);
  LyrRecord second = NewLayer();
  LyrRecord third = NewLayer();
  EntRecord e = Line(point{0, 0, 0}, point{1, 0, 0});
  StateRec.props.color = 5;
  Add(e, layer.addr);
  Add(e, off.addr);
  Add(e, second.addr);
  Add(e, third.addr);
  StateRec.props.color = RGBtoKRVNRGB(0x0000FF);  // pure red as a true colour
  Add(e, third.addr);
  const auto s = Gathered(3);
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0].colour, 5);
  EXPECT_EQ(s[1].colour, 505);
  EXPECT_EQ(s[2].colour, 1005);
  EXPECT_EQ(s[3].colour, 1000 + ColorToPaletteIndex(0x0000FF, false));
  EXPECT_LT(s[3].colour, 1500);
}

TEST_F(ShadeSceneTest, NormalsOfCollinearFacetsFollowTheOrientSetting) {
  TShadeGL s(0, 0, 0);
  ActiveShadeGL = &s;
  GlFacet f{};
  f.count = 3;
  f.vertices[0] = point{0, 0, 0};
  f.vertices[1] = point{1, 1, 0};
  f.vertices[2] = point{2, 2, 0};
  s.orientNormals = true;
  FacetCompleteNormal(f);
  ExpectPoint(f.normal, 0, 0, 1);
  s.orientNormals = false;
  FacetCompleteNormal(f);
  ExpectPoint(f.normal, 0, 0, 0);
  // Facing away from the viewer: turned round when orienting.
  f.vertices[1] = point{0, 1, 0};
  f.vertices[2] = point{1, 0, 0};
  s.orientNormals = true;
  FacetCompleteNormal(f);
  ExpectPoint(f.normal, 0, 0, 1);
  ActiveShadeGL = nullptr;
}


TEST_F(ShadeSceneTest, AFacetKeepsTheNormalAndPlaneItsScenesSettingsGaveItWhenGathered) {
  // Faces turned down, gathered while normals turn towards an eye point
  // above them, then towards positive z, then not at all; read back after
  // the settings and the eye have changed.
  struct Case {
    bool orient;
    bool perspective;
  };
  for (const Case c : {Case{true, true}, Case{true, false}, Case{false, false}}) {
    SCOPED_TRACE(testing::Message() << c.orient << c.perspective);
    SetSvEyePoint(point{5, 5, 100});
    TShadeGL s(0, 0, 0);
    s.orientNormals = c.orient;
    s.glPerspective = c.perspective;
    ActiveShadeGL = &s;
    const EntRecord face = Polygon({{0, 0, 3}, {0, 10, 3}, {10, 10, 3}, {10, 0, 3}});
    s.BeginEntity(face);
    GatherFacet(face);
    GlFacet want{};
    want.count = 4;
    for (int k = 0; k < 4; ++k) {
      const point p = face.poly.verts[k];
      want.vertices[k] = p;
    }
    FacetCompleteNormal(want);
    SetSvEyePoint(point{5, 5, -100});
    s.orientNormals = !c.orient;
    s.glPerspective = !c.perspective;
    ActiveShadeGL = nullptr;

    ASSERT_EQ(s.entities.size(), 1u);
    ASSERT_EQ(s.entities[0].facets.size(), 1u);
    const GlFacet f = s.entities[0].facets[0];
    EXPECT_EQ(f.normal.z, c.orient ? 1.0 : -1.0);
    EXPECT_EQ(std::memcmp(&f.normal, &want.normal, sizeof f.normal), 0);
    EXPECT_EQ(std::memcmp(f.plane, want.plane, sizeof f.plane), 0);
    const point drawn = s.entities[0].facets.Normal(0);
    EXPECT_EQ(std::memcmp(&drawn, &want.normal, sizeof drawn), 0);
    // A copy of the entity keeps them too.
    const TGlEntity copy = s.entities[0];
    EXPECT_EQ(copy.facets[0].normal.z, f.normal.z);
  }
  SetSvEyePoint(point{0, 0, 0});
}

// The area of the facets in plan, and whether any of them covers a point.
double PlanArea(const std::vector<GlFacet>& facets) {
  double area = 0;
  for (const GlFacet& f : facets)
    for (int k = 0; k < f.count; ++k) {
      const point p = f.vertices[k], q = f.vertices[(k + 1) % f.count];
      area += (p.x * q.y - q.x * p.y) / 2;
    }
  return std::fabs(area);
}
bool Covers(const GlFacet& f, double x, double y) {
  int sign = 0;
  for (int k = 0; k < f.count; ++k) {
    const point p = f.vertices[k], q = f.vertices[(k + 1) % f.count];
    const double c = (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
    const int s = c > 0 ? 1 : c < 0 ? -1 : 0;
    if (s != 0 && sign != 0 && s != sign) return false;
    if (s != 0) sign = s;
  }
  return true;
}

int32_t LayerCount() {
  int32_t n = 0;
  lgl_addr at;
  lyr_firstadr(at);
  LyrRecord l;
  while (!isnil(at) && n < 1000 && lyr_get(at, l)) {
    ++n;
    {
      const auto nextCopy = l.next;
      at = nextCopy;
    }
  }
  return n;
}

TEST_F(ShadeSceneTest, SolidsFacesAreTheFacetsTheMeshBuilderWouldGive) {
  // A box and a tilted one: faces taken as they are must match the faces
  // the mesh builder makes of them (forced here by its coplanar switch).
  EntRecord box;
  ent_init(box, kEntBox);
  EntBox b{};
  b.corners[0] = point{0, 0, 0};
  b.corners[1] = point{96, 0, 0};
  b.corners[2] = point{0, 48, 0};
  b.corners[3] = point{0, 0, 120};
  box.box = b;
  Add(box);
  b.corners[1] = point{96, 0, 30};
  b.corners[2] = point{-10, 48, 5};
  box.box = b;
  Add(box);
  const auto plain = Gathered();
  const MeshSettingsRec keep = MeshSettings;
  MeshSettings.coplanarCheck = true;
  const auto built = Gathered();
  MeshSettings = keep;
  ASSERT_EQ(plain.size(), 2u);
  ASSERT_EQ(built.size(), 2u);
  for (size_t e = 0; e < 2; ++e) {
    ASSERT_EQ(plain[e].facets.size(), built[e].facets.size()) << e;
    EXPECT_EQ(plain[e].facets.size(), 6u);
    for (size_t k = 0; k < plain[e].facets.size(); ++k) {
      const GlFacet& p = plain[e].facets[k];
      const GlFacet& q = built[e].facets[k];
      ASSERT_EQ(p.count, q.count);
      for (int v = 0; v < p.count; ++v) {
        ExpectPoint(p.vertices[v], q.vertices[v].x, q.vertices[v].y, q.vertices[v].z);
        EXPECT_EQ(p.edgeVisible[v], q.edgeVisible[v]);
      }
      ExpectPoint(p.normal, q.normal.x, q.normal.y, q.normal.z);
    }
  }
}

TEST_F(ShadeSceneTest, SolidsInSymbolsTakeTheirOwnInstancesPlacement) {
  // The same box on its own, then in two instances placed differently, then
  // on its own again: each instance's faces are the lone box's under its
  // own matrix, and the last box is where the first one is.
  EntRecord box;
  ent_init(box, kEntBox);
  EntBox b{};
  b.corners[0] = point{0, 0, 0};
  b.corners[1] = point{96, 0, 0};
  b.corners[2] = point{0, 48, 0};
  b.corners[3] = point{0, 0, 120};
  box.box = b;
  Add(box);
  lgl_addr at;
  ASSERT_TRUE(sym_appendCur(at));
  SymRec def;
  sym_mustget(def, at);
  SetSymName(def, "BOXES");
  sym_update(def);
  EntRecord member = box;
  AppendToSymbol(def, member, layer.addr);
  std::vector<mat4> placements(2);
  setident(placements[0]);
  cattran(placements[0], 500, 0, 0);
  setident(placements[1]);
  catrotate(placements[1], 0.5, 2);
  catrotate(placements[1], 0.25, 0);
  cattran(placements[1], -300, 200, 40);
  for (const mat4& m : placements) {
    EntRecord instance;
    ent_init(instance, kEntSymbol);
    instance.sym.symname.set("BOXES");
    {
      const auto addrCopy = def.addr;
      instance.sym.symaddr = addrCopy;
    }
    instance.matrix = m;
    ASSERT_TRUE(ent_add2lyr(instance, StateRec.props, layer.addr));
  }
  Add(box);
  const auto s = Gathered();
  // The lone boxes, and each instance with its member.
  ASSERT_EQ(s.size(), 6u);
  const std::vector<GlFacet> lone(s[0].facets.begin(), s[0].facets.end());
  ASSERT_EQ(lone.size(), 6u);
  const struct {
    size_t entity;
    const mat4* placement;
  } cases[] = {{2, &placements[0]}, {4, &placements[1]}, {5, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entity);
    ASSERT_EQ(s[c.entity].facets.size(), lone.size());
    for (size_t k = 0; k < lone.size(); ++k) {
      const GlFacet& f = s[c.entity].facets[k];
      ASSERT_EQ(f.count, lone[k].count);
      for (int v = 0; v < f.count; ++v) {
        point want = lone[k].vertices[v];
        if (c.placement) pnt_xform(lone[k].vertices[v], want, *c.placement);
        ExpectPoint(f.vertices[v], want.x, want.y, want.z);
      }
    }
  }
}

TEST_F(ShadeSceneTest, ATrueTypeTextIsItsFilledGlyphsAndLeavesTheDrawingAsItWas) {
  TFontLogMetric metric;
  if (!TrueTypeFamilyFind("DejaVu Sans", metric)) GTEST_SKIP() << "DejaVu Sans is not installed";
  EntRecord e;
  ent_init(e, kEntText);
  e.text.p1 = point{0, 0, 0};
  e.text.p2 = point{0, 0, 0};
  e.text.size = 40;
  e.text.aspect = 1;
  e.text.valign = 1;
  e.text.font.set("DejaVu Sans");
  e.text.fontkind = kFontKindTrueType;
  e.text.text.set("o");
  Add(e);
  const int32_t layers = LayerCount();
  const size_t stored = StoredEntities().size();
  const int32_t undoRecords = GetCurrentUndoBuf()->Count();

  const auto s = Gathered();
  std::vector<GlFacet> facets;
  for (const TGlEntity& g : s) facets.insert(facets.end(), g.facets.begin(), g.facets.end());
  ASSERT_FALSE(facets.empty());
  double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
  for (const GlFacet& f : facets)
    for (int k = 0; k < f.count; ++k) {
      x0 = std::min(x0, f.vertices[k].x);
      x1 = std::max(x1, f.vertices[k].x);
      y0 = std::min(y0, f.vertices[k].y);
      y1 = std::max(y1, f.vertices[k].y);
    }
  EXPECT_GT(y1 - y0, 15);
  // A ring: its hole stays open.
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  for (const GlFacet& f : facets) EXPECT_FALSE(Covers(f, cx, cy));
  EXPECT_LT(PlanArea(facets), 0.9 * (x1 - x0) * (y1 - y0));

  // No scratch layer, entity or undo record is left behind.
  EXPECT_EQ(LayerCount(), layers);
  EXPECT_EQ(StoredEntities().size(), stored);
  EXPECT_EQ(GetCurrentUndoBuf()->Count(), undoRecords);
}

TEST_F(ShadeSceneTest, DimensionPiecesComeBackAsEntitiesOnlyWhileDimensionsShow) {
  RegisterDimensionDrawRoutine();  // as the program's start does
  SetSavevarDimtic(kDimTick);
  SetSavevarDimtxtsz(10);
  SetSavevarDmtxtoff(4);
  SetSavevarDmaspct(1);
  SetSavevarDimexo1(2);
  SetSavevarDimexo2(2);
  SetSavevarDimexe(5);
  SetSavevarDimOrientation(0);
  SetSavevarDimAssociative(true);
  SetSavevarDimPieceOutput(kDimOutDraw);
  EntRecord d;
  DimEntInit(d, point{0, 0, 0}, point{100, 0, 0}, point{50, 40, 0});
  Add(d);
  const size_t stored = StoredEntities().size();
  for (bool shown : {true, false}) {
    SetSavevarDimensionsShown(shown);
    const auto s = Gathered();
    size_t facets = 0, lines = 0;
    for (const TGlEntity& g : s) {
      facets += g.facets.size();
      lines += g.lines.size();
    }
    if (shown) {
      // The dimension, then a scene entity per piece (drawn as strokes,
      // every line would be the dimension's own).
      EXPECT_GT(s.size(), 3u);
      EXPECT_TRUE(s[0].lines.empty());
      EXPECT_GE(lines, 3u);
    } else {
      EXPECT_EQ(s.size(), 1u);
      EXPECT_EQ(facets + lines, 0u);
    }
    EXPECT_EQ(SavevarDimPieceOutput(), kDimOutDraw);
    EXPECT_EQ(StoredEntities().size(), stored);
  }
}

TEST_F(ShadeSceneTest, VoidsOfATessellatedFaceStayOpen) {
  EntRecord slab;
  ent_init(slab, kEntSlab);
  EntPolygon p = slab.poly;
  const point outline[4] = {{0, 0, 0}, {10, 0, 0}, {10, 6, 0}, {0, 6, 0}};
  p.nverts = 4;
  for (int k = 0; k < 4; ++k) {
    p.verts[k] = outline[k];
    p.edgeflags[k] = 1;
  }
  p.top = point{0, 0, 3};
  p.isslab = 1;
  slab.poly = p;
  slab = Add(slab);
  EntRecord hole;
  std::memset(&hole, 0, sizeof hole);
  const point inner[4] = {{2, 2, 0}, {4, 2, 0}, {4, 4, 0}, {2, 4, 0}};
  hole.poly.nverts = 4;
  for (int k = 0; k < 4; ++k) {
    hole.poly.verts[k] = inner[k];
    hole.poly.edgeflags[k] = 1;
  }
  ASSERT_TRUE(void_add(slab, hole));
  slab = ReadEntity(slab.addr);
  // The culling tessellator hands the cap's void over as a cut-out.
  const uint8_t keepTess = ViewDependentTess;
  const bool keepCull = CullBackFaces();
  ViewDependentTess = 1;
  SetCullBackFaces(true);
  TShadeGL s(0, 0, 0);
  ActiveShadeGL = &s;
  s.BeginEntity(slab);
  GatherTessRoute(slab);
  ActiveShadeGL = nullptr;
  ViewDependentTess = keepTess;
  SetCullBackFaces(keepCull);

  ASSERT_EQ(s.entities.size(), 1u);
  std::vector<GlFacet> cap;
  for (const GlFacet& f : s.entities[0].facets) {
    bool flat = true;
    for (int k = 1; k < f.count; ++k) flat = flat && std::fabs(f.vertices[k].z - f.vertices[0].z) < 1e-9;
    if (flat) cap.push_back(f);
  }
  ASSERT_FALSE(cap.empty());
  EXPECT_NEAR(PlanArea(cap), 60 - 4, 1e-6);
  for (const GlFacet& f : cap) EXPECT_FALSE(Covers(f, 3, 3));
}


}  // namespace
}  // namespace krvn::test
