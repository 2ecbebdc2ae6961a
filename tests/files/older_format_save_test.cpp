// Saving in the older formats 11.00 to 14.00: the copy goes through the
// older-format writer, which cuts large polygons and slabs into pieces the
// format can hold, clamps division counts, turns object entities into what
// they show for 11.00, and never reports success for a file that lost
// entities unless the user agreed.
#include <cmath>
#include <map>
#include <vector>

#include "architecture/walls.h"
#include "core/preferences.h"
#include "database/attributes.h"
#include "database/dimension_scale.h"
#include "database/entity_attributes.h"
#include "database/entity_voids.h"
#include "database/object_entities.h"
#include "database/poly_vertices.h"
#include "database/undo_buffer.h"
#include "files/drawing_header.h"
#include "files/file_crunch.h"
#include "files/xref_fixture.h"
#include "display/pline_arrows.h"
#include "geometry/matrix.h"
#include "database/symbol_table.h"
#include "platform/dialogs.h"
#include "display/hatch_records.h"
#include "style_tables/linetypes/stored_line_types.h"
#include "support/real_window.h"
#include "support/symbol_definition.h"
#include "text/paragraph/para_text.h"

namespace krvn::test {
namespace {

class OlderFormatSaveTest : public XrefTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    XrefTest::SetUp();
    SetCurrentUndoBuf(&undo);
    InstallLineTypeHooks();
    prefs = Prefs;
  }
  void TearDown() override {
    Prefs = prefs;
    SetCurrentUndoBuf(nullptr);
    XrefTest::TearDown();
  }

  // A regular n-gon of radius 1000 at height z, as a slab 300 high or a
  // polygon.
  static EntRecord Ngon(int32_t kind, int32_t n, double z = 0) {
    EntRecord e;
    ent_init(e, kind);
    EntPolygon p = e.poly;
    p.nverts = n;
    for (int32_t i = 0; i < n; ++i)
      p.verts[i] = point{1000 * std::cos(2 * M_PI * i / n), 1000 * std::sin(2 * M_PI * i / n), z};
    if (kind == kEntSlab) {
      p.isslab = 1;
      p.top = point{1000, 0, z + 300};
    }
    e.poly = p;
    return e;
  }

    // A plot scale whose paper factor is not 1, so that paper sizes and
  // drawing sizes differ; the factor from paper to drawing size.
  static double PaperScale() {
    scale_setentry(ScaleTable, 5, 8.0);
    SetSavevarPlotScaleIndex(5);
    const double f = cvpaperdis(false, false, 1.0);
    EXPECT_NE(f, 1.0);
    return f;
  }

  // The first entity of the kind among them.
  static const EntRecord* OfKind(const std::vector<EntRecord>& all, int32_t kind) {
    for (const EntRecord& e : all)
      if (e.kind == kind) return &e;
    return nullptr;
  }

  // The entities of a saved file, opened as the active drawing.
  std::vector<EntRecord> Reopened(const std::string& name) {
    EXPECT_TRUE(LoadDrawing(name, WorkFileName(name), true, true));
    keepActive();
    std::vector<EntRecord> out;
    TKVAddrSpace* space = ActiveAddrSpace();
    LyrRecord l;
    for (lgl_addr la = space->firstLayer; !isnil(la) && ReadLayerRecord(space, la, l); la = l.next) {
      EntRecord e;
      for (lgl_addr a = l.entfirst; !isnil(a) && ent_getin(e, space, a, false); a = e.next) out.push_back(e);
    }
    return out;
  }

  static double PlanArea(const EntRecord& e) {
    const int32_t n = e.poly.nverts;
    double s = 0;
    for (int32_t i = 0; i < n; ++i) {
      const point a = e.poly.verts[i], b = e.poly.verts[(i + 1) % n];
      s += a.x * b.y - b.x * a.y;
    }
    return std::fabs(s) / 2;
  }

  TKVUndoBuf undo;
  Preferences prefs;
};

TEST_F(OlderFormatSaveTest, SlabsKeepTheirFormUpToThirtySixVerticesAndArriveAsPolygonsAbove) {
  struct Case {
    int32_t vertices;
    int32_t format;
    int32_t version;
  } cases[] = {{36, 3, 1300}, {37, 3, 1300}, {37, 1, 1100}, {200, 4, 1400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vertices);
    NewDrawing(path("Plan.kvd"));
    EntRecord slab = Ngon(kEntSlab, c.vertices);
    ASSERT_TRUE(ent_add(slab));
    const std::string file = path("Old" + std::to_string(c.format) + ".kvd");
    ASSERT_EQ(AutoCrunch(file, c.format), 1);
    const std::vector<EntRecord> got = Reopened(file);
    int32_t v = 0;
    lgl_addr current;
    ASSERT_TRUE(GetVars(ActiveAddrSpace(), true, v, GlobalHeaderRecords(), current));
    EXPECT_EQ(v, c.version);
    const double whole = PlanArea(Ngon(kEntPolygon, c.vertices));
    if (c.vertices <= 36) {
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(Copy(got[0].kind), kEntSlab);
      EXPECT_EQ(Copy(got[0].poly.nverts), c.vertices);
      continue;
    }
    // Triangles of the bottom and the top face and one side per edge: the
    // faces cover the outline exactly, the sides stand on every edge.
    std::map<double, double> faceArea;
    int32_t sides = 0;
    for (const EntRecord& e : got) {
      ASSERT_EQ(Copy(e.kind), kEntPolygon);
      EXPECT_LE(Copy(e.poly.nverts), 36);
      if (Copy(e.poly.nverts) == 3) {
        const point p = e.poly.verts[0];
        faceArea[p.z] += PlanArea(e);
      } else {
        ++sides;
      }
    }
    ASSERT_EQ(faceArea.size(), 2u);
    EXPECT_NEAR(faceArea[0.0], whole, 1e-6 * whole);
    EXPECT_NEAR(faceArea[300.0], whole, 1e-6 * whole);
    EXPECT_EQ(sides, c.vertices);
  }
}

TEST_F(OlderFormatSaveTest, APolygonWithAVoidIsCutAroundTheVoid) {
  NewDrawing(path("Plan.kvd"));
  EntRecord outer = Ngon(kEntPolygon, 40);
  ASSERT_TRUE(ent_add(outer));
  EntRecord hole;
  void_init(outer, hole);
  EntPolygon p = hole.poly;
  p.nverts = 4;
  p.verts[0] = point{-100, -100, 0};
  p.verts[1] = point{100, -100, 0};
  p.verts[2] = point{100, 100, 0};
  p.verts[3] = point{-100, 100, 0};
  hole.poly = p;
  ASSERT_TRUE(void_add(outer, hole));
  ASSERT_EQ(AutoCrunch(path("Old.kvd"), 2), 1);
  double area = 0;
  for (const EntRecord& e : Reopened(path("Old.kvd"))) {
    ASSERT_EQ(Copy(e.kind), kEntPolygon);
    EXPECT_TRUE(isnil(Copy(e.poly.voidfirst)));
    area += PlanArea(e);
    // No piece covers the middle of the void.
    const int32_t n = e.poly.nverts;
    ASSERT_EQ(n, 3);
    const point a = e.poly.verts[0], b = e.poly.verts[1], c = e.poly.verts[2];
    auto side = [](point o, point u, point v) { return (u.x - o.x) * (v.y - o.y) - (u.y - o.y) * (v.x - o.x); };
    const point m{0, 0, 0};
    const double s1 = side(a, b, m), s2 = side(b, c, m), s3 = side(c, a, m);
    EXPECT_FALSE((s1 > 0 && s2 > 0 && s3 > 0) || (s1 < 0 && s2 < 0 && s3 < 0));
  }
  EXPECT_NEAR(area, PlanArea(Ngon(kEntPolygon, 40)) - 200 * 200, 1e-3);
}

TEST_F(OlderFormatSaveTest, DivisionCountsAboveThirtySixAreClampedUpToThirteen) {
  struct Case {
    int32_t format;
    int32_t divs1;
  } cases[] = {{1, 36}, {3, 36}, {4, 48}};
  for (const Case& c : cases) {
    NewDrawing(path("Plan.kvd"));
    EntRecord s;
    ent_init(s, kEntSphere);
    s.sphere.radius = 100;
    s.sphere.divs1 = 48;
    s.sphere.divs2 = 24;
    ASSERT_TRUE(ent_add(s));
    const std::string file = path("Old" + std::to_string(c.format) + ".kvd");
    ASSERT_EQ(AutoCrunch(file, c.format), 1);
    const std::vector<EntRecord> got = Reopened(file);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(Copy(got[0].sphere.divs1), c.divs1) << c.format;
    EXPECT_EQ(Copy(got[0].sphere.divs2), 24) << c.format;
  }
}

// A wall in 11.00: its plan lines with the 2D extraction on; with both
// extractions off nothing of it can be written, and the save asks before it
// keeps a file without it.
TEST_F(OlderFormatSaveTest, AWallIsWrittenAsItsLinesOrTheLossIsAskedAbout) {
  auto drawingWithWall = [&] {
    NewDrawing(path("Plan.kvd"));
    TKVWalls made(nullptr, kEntWall);
    made.AddPointEx(point{0, 0, 0}, true, 8, false, true);
    made.AddPointEx(point{6000, 0, 0}, true, 8, false, true);
    made.SetHeight(3000);
    EntRecord e;
    EntInitDefault(e, kEntWall, made.Id());
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
    AddLines(1);
  };
  Prefs.AutoExtract2D = true;
  Prefs.AutoExtract3D = false;
  drawingWithWall();
  ASSERT_EQ(AutoCrunch(path("Lines.kvd"), 1), 1);
  EXPECT_TRUE(dialogs.empty());
  const std::vector<EntRecord> lines = Reopened(path("Lines.kvd"));
  EXPECT_GT(lines.size(), 2u);
  for (const EntRecord& e : lines) EXPECT_LT(Copy(e.kind), kEntObject);

  Prefs.AutoExtract2D = false;
  drawingWithWall();
  dialogAnswers = {platform::kMrNo};
  EXPECT_EQ(AutoCrunch(path("Refused.kvd"), 1), 2);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_NE(dialogs[0].text.find(" 1 "), std::string::npos) << dialogs[0].text;
  EXPECT_FALSE(platform::PathExists(path("Refused.kvd")));

  dialogs.clear();
  dialogAnswers = {platform::kMrYes};
  EXPECT_EQ(AutoCrunch(path("Agreed.kvd"), 1), 1);
  EXPECT_EQ(dialogs.size(), 1u);
  const std::vector<EntRecord> kept = Reopened(path("Agreed.kvd"));
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(Copy(kept[0].kind), kEntLine);
}

// Paper-sized annotation in the formats that cannot hold it is fixed at
// the plot scale (hatches, dimensions and symbol instances up to 13.00,
// texts up to 12.00) and loses its paper-size flag; symbol instances keep
// their line-type scale as a factor in every older format. The drawing
// being saved is left as it was.
TEST_F(OlderFormatSaveTest, PaperSizedAnnotationIsFixedAtThePlotScaleWhereTheFormatHasNoPaperSizes) {
  struct Case {
    int32_t format;
    bool text, others;  // converted
  } cases[] = {{0, false, false}, {1, true, true}, {2, true, true}, {3, false, true}, {4, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    NewDrawing(path("Plan.kvd"));
    const double f = PaperScale();

    EntRecord text;
    ent_init(text, kEntText);
    text.text.text.set("A");
    text.text.size = 8;
    text.scaledep = 1;
    ASSERT_TRUE(ent_add(text));

    EntRecord dim;
    ent_init(dim, kEntDimension);
    dim.dim.p1 = point{0, 0, 0};
    dim.dim.p2 = point{960, 0, 0};
    dim.dim.p3 = point{480, 200, 0};
    dim.dim.dimtxtsz = 8;
    dim.dim.dimasz = 4;
    dim.scaledep = 1;
    ASSERT_TRUE(ent_add(dim));

    lgl_addr sa;
    ASSERT_TRUE(sym_appendCur(sa));
    SymRec def;
    sym_mustget(def, sa);
    SetSymName(def, "TREE");
    EntRecord line;
    EntInitDefault(line, kEntLine, 0);
    line.line.p2 = point{100, 0, 0};
    AppendToSymbol(def, line, SavevarCurrentLayer());
    EntRecord inst;
    ent_init(inst, kEntSymbol);
    inst.sym.symname.set("TREE");
    mat4 m;
    setident(m);
    m[3][0] = 500;
    inst.matrix = m;
    inst.scaledep = 1;
    ASSERT_TRUE(ent_add(inst));
    inst.spacing = 768;  // twice the default line-type scale
    ASSERT_TRUE(ent_update(inst));

    EntRecord square = Ngon(kEntPolygon, 4);
    ASSERT_TRUE(ent_add(square));
    HatchRec h;
    HatchRecDefaults(h);
    SetHatchRecName(h, "ANSI31");
    h.scale = 2;
    WriteEntHatch(square, h, 0, true);
    HatchRec stored;
    ASSERT_TRUE(GetEntHatchDef(square, stored));
    const double paperScale = stored.scale;

    const std::string file = path("Old" + std::to_string(c.format) + ".kvd");
    ASSERT_EQ(AutoCrunch(file, c.format), 1);
    // The drawing saved from keeps its paper-sized hatch.
    EntRecord kept;
    ASSERT_TRUE(ent_get(kept, square.addr, false));
    ASSERT_TRUE(GetEntHatchDef(kept, stored));
    EXPECT_EQ(Copy(stored.scale), paperScale);

    const std::vector<EntRecord> got = Reopened(file);
    const EntRecord* t = OfKind(got, kEntText);
    const EntRecord* d = OfKind(got, kEntDimension);
    const EntRecord* s = OfKind(got, kEntSymbol);
    const EntRecord* p = OfKind(got, kEntPolygon);
    ASSERT_TRUE(t && d && s && p);
    EXPECT_NEAR(Copy(t->text.size), c.text ? 8 * f : 8, 1e-9);
    EXPECT_EQ(Copy(t->scaledep), c.text ? 0 : 1);
    EXPECT_NEAR(Copy(d->dim.dimtxtsz), c.others ? 8 * f : 8, 1e-9);
    EXPECT_EQ(Copy(d->scaledep), c.others ? 0 : 1);
    const mat4 sm = s->matrix;
    EXPECT_NEAR(sm[0][0], c.others ? f : 1, 1e-12);
    EXPECT_NEAR(sm[3][0], 500, 1e-9);  // scaled about its insertion point
    EXPECT_EQ(Copy(s->scaledep), c.others ? 0 : 1);
    EXPECT_EQ(Copy(s->spacing), c.format == 0 ? 768.0 : 2.0);
    EXPECT_EQ(Copy(s->sym.symopt1), c.format == 0 ? 1 : 0);
    ASSERT_TRUE(GetEntHatchDef(*p, stored));
    EXPECT_NEAR(Copy(stored.scale), c.others ? paperScale * f : paperScale, 1e-9);
    if (c.others) {
      EXPECT_NEAR(Copy(stored.scale), 2.0, 1e-9);
    }
  }
}

// A paper-sized dimension whose text was placed keeps its text offset in an
// attribute: the copy saved as 13.00 has it at drawing size, the drawing
// saved from keeps its own.
TEST_F(OlderFormatSaveTest, APlacedDimensionTextsOffsetIsFixedOnTheCopyOnly) {
  Prefs.ScaleDependentDimPt3 = true;
  NewDrawing(path("Plan.kvd"));
  const double f = PaperScale();
  EntRecord dim;
  ent_init(dim, kEntDimension);
  dim.dim.p1 = point{0, 0, 0};
  dim.dim.p2 = point{960, 0, 0};
  dim.dim.p3 = point{480, 200, 0};
  dim.dim.p4 = point{480, 220, 0};
  dim.dim.txtplaced = 1;
  dim.dim.dimtxtsz = 8;
  dim.scaledep = 1;
  ASSERT_TRUE(ent_add(dim));
  AtrRecord off;
  atr_init(off, kAtrReal);
  SetAtrName(off, kDimAtrTextOffset);
  off.value.realVal = 16;
  ASSERT_TRUE(atr_add2ent(off, dim));
  auto offsetOf = [](const EntRecord& e) {
    AtrRecord a;
    EXPECT_TRUE(atr_findin(ActiveAddrSpace(), Copy(e.atrfirst), kDimAtrTextOffset, a));
    return Copy(a.value.realVal);
  };

  ASSERT_EQ(AutoCrunch(path("Old.kvd"), 3), 1);
  EntRecord kept;
  ASSERT_TRUE(ent_get(kept, dim.addr, false));
  EXPECT_EQ(offsetOf(kept), 16.0);
  EXPECT_EQ(Copy(kept.scaledep), 1);
  const std::vector<EntRecord> got = Reopened(path("Old.kvd"));
  const EntRecord* d = OfKind(got, kEntDimension);
  ASSERT_NE(d, nullptr);
  EXPECT_NEAR(offsetOf(*d), 16 * f, 1e-9);
  EXPECT_NEAR(Copy(d->dim.dimtxtsz), 8 * f, 1e-9);
  EXPECT_EQ(Copy(d->scaledep), 0);
}

// 11.00 and 12.00 draw no arrowheads: an arrow polyline arrives as the lines
// of its body and head; 13.00 keeps the polyline with its arrow.
TEST_F(OlderFormatSaveTest, ArrowPolylinesArriveAsTheirLinesAndHeadInElevenAndTwelve) {
  for (int32_t format : {1, 2, 3}) {
    SCOPED_TRACE(format);
    NewDrawing(path("Plan.kvd"));
    EntRecord pl;
    ent_init(pl, kEntPolyline);
    lgl_addr first = NilAddr(), last = NilAddr();
    for (point at : {point{0, 0, 0}, point{1000, 0, 0}, point{1000, 1000, 0}}) {
      PvertRecord v;
      polyvert_init(v);
      v.pnt = at;
      ASSERT_TRUE(polyvert_add(v, first, last));
    }
    pl.pline.vfirst = first;
    pl.pline.vlast = last;
    ASSERT_TRUE(ent_add(pl));
    pl.color = 3;
    ASSERT_TRUE(ent_update(pl));
    AtrRecord a;
    atr_init(a, kAtrString);
    SetAtrName(a, "*KV-ARROW");
    ArrowSettings s{};
    s.style = 0;  // open head
    s.size = 96;
    s.weight = -1;
    s.colour = 5;
    s.width = 1;
    s.length = 2;
    s.symScale = 1;
    arrow_settings_write(a, s);
    ASSERT_TRUE(atr_add2ent(a, pl));
    AddLines(1, 5000);

    const std::string file = path("Old" + std::to_string(format) + ".kvd");
    ASSERT_EQ(AutoCrunch(file, format), 1);
    const std::vector<EntRecord> got = Reopened(file);
    if (format == 3) {
      const EntRecord* kept = OfKind(got, kEntPolyline);
      ASSERT_NE(kept, nullptr);
      EXPECT_TRUE(ent_hasarrow(*kept));
      continue;
    }
    EXPECT_EQ(OfKind(got, kEntPolyline), nullptr);
    // The body's segments in the polyline's colour, the head's two lines in
    // the head's colour, both meeting at the tip.
    int32_t body = 0, head = 0;
    for (const EntRecord& e : got) {
      if (e.kind != kEntLine || Copy(e.line.p1).x >= 5000) continue;
      const point p1 = e.line.p1, p2 = e.line.p2;
      const bool atTip = (std::hypot(p1.x - 1000, p1.y - 1000) < 1e-6) || (std::hypot(p2.x - 1000, p2.y - 1000) < 1e-6);
      if (Copy(e.color) == 5) {
        ++head;
        EXPECT_TRUE(atTip);
      } else {
        EXPECT_EQ(Copy(e.color), 3);
        ++body;
      }
    }
    EXPECT_EQ(body, 2);
    EXPECT_EQ(head, 2);
  }
}

// An arrow polyline in a tilted plane keeps its arc on its lines in 12.00:
// the arc arrives as a 3D arc in that plane, ending where the next segment
// starts.
TEST_F(OlderFormatSaveTest, ATiltedArrowsArcMeetsItsLinesInTwelve) {
  NewDrawing(path("Plan.kvd"));
  EntRecord pl;
  ent_init(pl, kEntPolyline);
  lgl_addr first = NilAddr(), last = NilAddr();
  const double bulges[3] = {1.0, 0.0, 0.0};
  int i = 0;
  for (point at : {point{0, 0, 0}, point{1000, 0, 0}, point{2000, 0, 0}}) {
    PvertRecord v;
    polyvert_init(v);
    v.pnt = at;
    v.bulge = bulges[i];
    v.shape = bulges[i] != 0.0 ? kPvertArc : kPvertStraight;
    ++i;
    ASSERT_TRUE(polyvert_add(v, first, last));
  }
  pl.pline.vfirst = first;
  pl.pline.vlast = last;
  // Stood up about the x axis, then moved 300 along y.
  mat4 m;
  setrotate(m, std::acos(-1.0) / 2, 0);
  cattran(m, 0, 300, 0);
  pl.matrix = m;
  ASSERT_TRUE(ent_add(pl));
  AtrRecord a;
  atr_init(a, kAtrString);
  SetAtrName(a, "*KV-ARROW");
  ArrowSettings s{};
  s.style = 0;
  s.size = 96;
  s.weight = -1;
  s.colour = 5;
  s.width = 1;
  s.length = 2;
  s.symScale = 1;
  arrow_settings_write(a, s);
  ASSERT_TRUE(atr_add2ent(a, pl));

  const std::string file = path("Old2.kvd");
  ASSERT_EQ(AutoCrunch(file, 2), 1);
  const std::vector<EntRecord> got = Reopened(file);
  const EntRecord* arc = OfKind(got, kEntArc3D);
  ASSERT_NE(arc, nullptr);
  const mat4 am = arc->matrix;
  const EntArc3D k = arc->arc3d;
  point ends[2];
  pnt_xform(point{k.radius * std::cos(k.startang), k.radius * std::sin(k.startang), 0}, ends[0], am);
  pnt_xform(point{k.radius * std::cos(k.endang), k.radius * std::sin(k.endang), 0}, ends[1], am);
  auto at = [](point p, point q) { return std::hypot(p.x - q.x, p.y - q.y, p.z - q.z) < 1e-6; };
  EXPECT_TRUE((at(ends[0], {0, 300, 0}) && at(ends[1], {1000, 300, 0})) ||
              (at(ends[1], {0, 300, 0}) && at(ends[0], {1000, 300, 0})))
      << ends[0].x << "," << ends[0].y << "," << ends[0].z << " " << ends[1].x << "," << ends[1].y << ","
      << ends[1].z;
  // The tip segment starts where the arc ends.
  bool meets = false;
  for (const EntRecord& e : got)
    if (e.kind == kEntLine3D && Copy(e.color) != 5)
      meets = meets || at(Copy(e.line.p1), {1000, 300, 0}) || at(Copy(e.line.p2), {1000, 300, 0});
  EXPECT_TRUE(meets);
}

// A plain text object saved as 12.00 has its paper sizes fixed at the plot
// scale, and a centred one its wrap width across the whole width again;
// 13.00 keeps both as they are.
TEST_F(OlderFormatSaveTest, TextObjectsTakeTheSizesTwelveHolds) {
  for (int32_t format : {2, 3}) {
    SCOPED_TRACE(format);
    NewDrawing(path("Plan.kvd"));
    const double f = PaperScale();
    auto made = TKVRTFText::NewObject(nullptr, kEntPlainText);
    auto* obj = static_cast<TKVRTFText*>(made.release());
    obj->AddPoint(point{0, 0, 0});
    obj->SetText("Room");
    obj->Block2.TextHeight = 2;
    obj->Block1.HAlign = 1;
    obj->Block1.Margin = 1;
    obj->WrapWidth = 50;
    EntRecord e;
    EntInitDefault(e, kEntPlainText, obj->Id());
    e.scaledep = 1;
    ASSERT_TRUE(ent_add(e));
    objent_free(obj);

    const std::string file = path("Old" + std::to_string(format) + ".kvd");
    ASSERT_EQ(AutoCrunch(file, format), 1);
    const std::vector<EntRecord> got = Reopened(file);
    const EntRecord* found = OfKind(got, kEntPlainText);
    ASSERT_NE(found, nullptr);
    EntRecord back;
    ASSERT_TRUE(ent_getin(back, ActiveAddrSpace(), Copy(found->addr), true));
    TKVRTFText* live = ParaTextOf(back);
    ASSERT_NE(live, nullptr);
    const double k = format == 2 ? f : 1;
    EXPECT_NEAR(Copy(live->Block2.TextHeight), 2 * k, 1e-12);
    EXPECT_NEAR(Copy(live->Block1.Margin), 1 * k, 1e-12);
    EXPECT_NEAR(live->WrapWidth, format == 2 ? 100 * f : 50, 1e-12);
    EXPECT_EQ(Copy(back.scaledep), format == 2 ? 0 : 1);
    EXPECT_EQ(live->GetText(), "Room");
  }
}

// 12.00 has no rich text objects: one arrives as the texts it shows, where
// it showed them; 13.00 keeps the object.
TEST_F(OlderFormatSaveTest, RichTextIsExplodedForTwelveAndKeptForThirteen) {
  Prefs.AutoExtract2D = true;
  for (int32_t format : {2, 3}) {
    SCOPED_TRACE(format);
    NewDrawing(path("Plan.kvd"));
    auto made = TKVRTFText::NewObject(nullptr, kEntRtfText);
    auto* obj = static_cast<TKVRTFText*>(made.release());
    obj->AddPoint(point{1000, 500, 0});
    obj->SetText("Room");
    obj->Block2.TextHeight = 20;
    EntRecord e;
    EntInitDefault(e, kEntRtfText, obj->Id());
    ASSERT_TRUE(ent_add(e));
    objent_free(obj);

    const std::string file = path("Old" + std::to_string(format) + ".kvd");
    ASSERT_EQ(AutoCrunch(file, format), 1);
    EXPECT_TRUE(dialogs.empty());
    const std::vector<EntRecord> got = Reopened(file);
    if (format == 3) {
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(Copy(got[0].kind), kEntRtfText);
      continue;
    }
    ASSERT_FALSE(got.empty());
    bool room = false;
    for (const EntRecord& t : got) {
      ASSERT_LT(Copy(t.kind), kEntObject);
      if (t.kind != kEntText) continue;
      room = room || t.text.text.str() == "Room";
      const point at = t.text.p1;
      EXPECT_NEAR(at.x, 1000, 200);
      EXPECT_NEAR(at.y, 500, 200);
    }
    EXPECT_TRUE(room);
  }
}

// Symbol definitions hold in 11.00 what top-level entities may: a wall as
// its lines, a slab of 37 vertices as polygons, an arrow polyline as its
// lines and head, a nested instance with its line-type scale as a factor,
// in the nested definition as well; a wall of which nothing can be written
// counts for the loss question. 13.00 keeps the wall. The definitions of
// the drawing saved from stay as they were.
TEST_F(OlderFormatSaveTest, SymbolDefinitionsOfElevenHoldWhatElevenCanAndTheDrawingKeepsItsOwn) {
  auto addWall = [](SymRec& def, double y) {
    TKVWalls made(nullptr, kEntWall);
    made.AddPointEx(point{0, y, 0}, true, 8, false, true);
    made.AddPointEx(point{6000, y, 0}, true, 8, false, true);
    made.SetHeight(3000);
    EntRecord wall;
    EntInitDefault(wall, kEntWall, made.Id());
    AppendToSymbol(def, wall, SavevarCurrentLayer());
  };
  // Read fresh each time: appending a definition links it behind the last.
  auto definition = [](const std::string& name) {
    SymRec def;
    if (FindSymbolByName(ActiveAddrSpace(), name, def)) return def;
    lgl_addr a;
    EXPECT_TRUE(sym_appendCur(a));
    sym_mustget(def, a);
    SetSymName(def, name);
    sym_update(def);
    return def;
  };
  // ROOM: a wall, a slab of 37 vertices, an instance of TREE (which holds a
  // wall of its own) and an arrow polyline; one instance of ROOM in the
  // drawing.
  auto drawing = [&] {
    NewDrawing(path("Plan.kvd"));
    definition("ROOM");
    const SymRec tree = definition("TREE");
    SymRec room = definition("ROOM");
    addWall(room, 0);
    EntRecord slab = Ngon(kEntSlab, 37);
    AppendToSymbol(room, slab, SavevarCurrentLayer());
    EntRecord nested;
    ent_init(nested, kEntSymbol);
    nested.sym.symname.set("TREE");
    nested.sym.symaddr = tree.addr;
    AppendToSymbol(room, nested, SavevarCurrentLayer());
    // An arrow polyline, last in ROOM.
    EntRecord pl;
    ent_init(pl, kEntPolyline);
    lgl_addr first = NilAddr(), last = NilAddr();
    for (point at : {point{0, 2000, 0}, point{1000, 2000, 0}}) {
      PvertRecord v;
      polyvert_init(v);
      v.pnt = at;
      ASSERT_TRUE(polyvert_add(v, first, last));
    }
    pl.pline.vfirst = first;
    pl.pline.vlast = last;
    AppendToSymbol(room, pl, SavevarCurrentLayer());
    AtrRecord arrow;
    atr_init(arrow, kAtrString);
    SetAtrName(arrow, "*KV-ARROW");
    ArrowSettings settings{};
    settings.size = 96;
    settings.weight = -1;
    settings.colour = 5;
    settings.width = 1;
    settings.length = 2;
    settings.symScale = 1;
    arrow_settings_write(arrow, settings);
    ASSERT_TRUE(atr_add2ent(arrow, pl));
    ASSERT_TRUE(ent_hasarrow(pl));
    SymRec treeDef = definition("TREE");
    addWall(treeDef, 1000);
    EntRecord inst;
    ent_init(inst, kEntSymbol);
    inst.sym.symname.set("ROOM");
    ASSERT_TRUE(ent_add(inst));
  };
  auto entitiesOf = [](const std::string& name) {
    std::vector<EntRecord> out;
    TKVAddrSpace* space = ActiveAddrSpace();
    SymRec def;
    EXPECT_TRUE(FindSymbolByName(space, name, def)) << name;
    EntRecord e;
    for (lgl_addr a = def.entfirst; !isnil(a) && ent_getin(e, space, a, false) && out.size() < 1000; a = e.next)
      out.push_back(e);
    return out;
  };
  auto kinds = [](const std::vector<EntRecord>& all) {
    std::vector<int32_t> k;
    for (const EntRecord& e : all) k.push_back(Copy(e.kind));
    return k;
  };
  Prefs.AutoExtract2D = true;
  Prefs.AutoExtract3D = false;

  drawing();
  const std::vector<int32_t> roomBefore = kinds(entitiesOf("ROOM"));
  ASSERT_EQ(roomBefore, (std::vector<int32_t>{kEntWall, kEntSlab, kEntSymbol, kEntPolyline}));
  ASSERT_EQ(AutoCrunch(path("Eleven.kvd"), 1), 1);
  EXPECT_TRUE(dialogs.empty());
  const std::vector<EntRecord> kept = entitiesOf("ROOM");
  EXPECT_EQ(kinds(kept), roomBefore);
  EXPECT_EQ(Copy(kept[1].poly.nverts), 37);
  EXPECT_EQ(Copy(kept[2].spacing), 384.0);
  EXPECT_EQ(kinds(entitiesOf("TREE")), (std::vector<int32_t>{kEntWall}));

  Reopened(path("Eleven.kvd"));
  const std::vector<EntRecord> room = entitiesOf("ROOM");
  const double whole = PlanArea(Ngon(kEntPolygon, 37));
  std::map<double, double> faceArea;
  int32_t lines = 0, sides = 0, instances = 0, arrowHead = 0;
  for (const EntRecord& e : room) {
    ASSERT_LT(Copy(e.kind), kEntObject);
    EXPECT_NE(Copy(e.kind), kEntPolyline);
    if (e.kind == kEntLine) ++lines;
    if (e.kind == kEntLine && Copy(e.color) == 5) ++arrowHead;
    if (e.kind == kEntSymbol) {
      ++instances;
      EXPECT_EQ(Copy(e.spacing), 1.0);
      SymRec tree;
      ASSERT_TRUE(FindSymbolByName(ActiveAddrSpace(), "TREE", tree));
      EXPECT_TRUE(eq_lgl_addr(Copy(e.sym.symaddr), Copy(tree.addr)));
    }
    if (e.kind != kEntPolygon) continue;
    EXPECT_LE(Copy(e.poly.nverts), 36);
    if (Copy(e.poly.nverts) == 3) {
      const point p = e.poly.verts[0];
      faceArea[p.z] += PlanArea(e);
    } else {
      ++sides;
    }
  }
  EXPECT_GE(lines, 3);
  EXPECT_EQ(arrowHead, 2);
  EXPECT_EQ(instances, 1);
  EXPECT_EQ(sides, 37);
  EXPECT_NEAR(faceArea[0.0], whole, 1e-6 * whole);
  EXPECT_NEAR(faceArea[300.0], whole, 1e-6 * whole);
  SymRec written;
  ASSERT_TRUE(FindSymbolByName(ActiveAddrSpace(), "ROOM", written));
  EXPECT_EQ(Copy(written.entcount), static_cast<int32_t>(room.size()));
  // The symbol layers the definitions' entities lie on hold no chain.
  LyrRecord symbolLayer;
  for (lgl_addr la = SymAnchorOf(ActiveAddrSpace()).firstLayer;
       !isnil(la) && ReadLayerRecord(ActiveAddrSpace(), la, symbolLayer); la = symbolLayer.next)
    EXPECT_TRUE(isnil(Copy(symbolLayer.entfirst)));
  const std::vector<EntRecord> tree = entitiesOf("TREE");
  ASSERT_FALSE(tree.empty());
  for (const EntRecord& e : tree) EXPECT_LT(Copy(e.kind), kEntObject);

  drawing();
  ASSERT_EQ(AutoCrunch(path("Thirteen.kvd"), 3), 1);
  Reopened(path("Thirteen.kvd"));
  EXPECT_EQ(kinds(entitiesOf("ROOM")), roomBefore);
  EXPECT_EQ(kinds(entitiesOf("TREE")), (std::vector<int32_t>{kEntWall}));

  // Neither wall can be written without an extraction: both are counted.
  Prefs.AutoExtract2D = false;
  drawing();
  dialogAnswers = {platform::kMrNo};
  EXPECT_EQ(AutoCrunch(path("Refused.kvd"), 1), 2);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_NE(dialogs[0].text.find(" 2 "), std::string::npos) << dialogs[0].text;
  EXPECT_FALSE(platform::PathExists(path("Refused.kvd")));
}

}  // namespace
}  // namespace krvn::test
