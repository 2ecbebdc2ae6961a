// Import, export and import again: the entities the import keeps with
// "KV_" attributes (a spline on a point, a line, a point and an arc with
// thickness) come back as the file had them, and import again equal.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/settings.h"
#include "database/attributes.h"
#include "database/entity_store.h"
#include "exchange/dwg/assign_table.h"
#include "exchange/dwg/dxf_options.h"
#include "exchange/dwg/dxf_reader.h"
#include "exchange/dwg/export_driver.h"
#include "exchange/dwg/export_settings.h"
#include "exchange/dwg/import_dwg_file.h"
#include "files/xref_attributes.h"
#include "files/xref_place_state.h"
#include "geometry/matrix.h"
#include "geometry/polygon_set.h"
#include "database/symbol_table.h"
#include "database/xref_clip_boundary.h"
#include "platform/input_pump.h"
#include "platform/paths.h"
#include "exchange/dxf_file_test.h"
#include "support/drawing_test.h"
#include "support/symbol_definition.h"

namespace krvn::dxf {
namespace {

constexpr const char* kKvSource =
    "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$INSUNITS\n70\n1\n0\nENDSEC\n"
    "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n0\nENDTAB\n"
    "0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n8\n0\n39\n2.5\n10\n1\n20\n2\n30\n0\n11\n5\n21\n2\n31\n3\n210\n0\n220\n1\n230\n0\n"
    "0\nLINE\n8\n0\n39\n1\n10\n0\n20\n0\n30\n0\n11\n2\n21\n0\n31\n0\n"
    "0\nPOINT\n8\n0\n39\n1.5\n10\n3\n20\n4\n30\n0.5\n210\n0\n220\n-1\n230\n0\n"
    "0\nARC\n8\n0\n39\n3\n10\n6\n20\n7\n30\n1\n40\n2\n50\n0\n51\n90\n210\n1\n220\n0\n230\n0\n"
    "0\nARC\n8\n0\n39\n2\n10\n6\n20\n7\n30\n0\n40\n2\n50\n10\n51\n90\n"
    "0\nSPLINE\n8\n0\n70\n8\n71\n3\n72\n8\n73\n4\n74\n0\n42\n0\n43\n0\n"
    "40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n40\n1\n"
    "10\n0\n20\n0\n30\n0\n10\n1\n20\n2\n30\n0\n10\n3\n20\n2\n30\n0\n10\n4\n20\n0\n30\n0\n"
    "0\nENDSEC\n0\nEOF\n";

class DxfRoundTripTest : public test::DxfFileTest {
 protected:
  void SetUp() override {
    DxfFileTest::SetUp();
    if (HasFatalFailure()) return;
    UseQuietImport();
    Write_Ini_Bool(kDxfSection, "DWGSplineAsPoint", true);
  }
  // Every entity, layer by layer in chain order.
  std::vector<EntRecord> Entities() {
    std::vector<EntRecord> out;
    for (lgl_addr la = space.firstLayer; !isnil(la);) {
      const LyrRecord l = ReadLayer(la);
      EntRecord e;
      for (lgl_addr a = l.entfirst; !isnil(a) && out.size() < 1000 && ent_getin(e, &space, a, false); a = e.next)
        out.push_back(e);
      la = l.next;
    }
    return out;
  }
  // The entities that carry one of the four markers, in drawing order.
  std::vector<EntRecord> Marked() {
    std::vector<EntRecord> out;
    for (const EntRecord& e : Entities()) {
      AtrRecord a;
      for (const char* m : {"KV_SPLINE", "KV_LINE", "KV_POINT", "KV_ARC"})
        if (atr_findin(&space, e.atrfirst, m, a) && a.value.intVal == 1) {
          out.push_back(e);
          break;
        }
    }
    return out;
  }
  static std::vector<const DxfEntity*> Records(const DxfDrawing& d) {
    std::vector<const DxfEntity*> out;
    for (const DxfEntity& e : d.modelSpace) out.push_back(&e);
    return out;
  }
};

void ExpectNear(point a, point b) {
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
  EXPECT_NEAR(a.z, b.z, 1e-9);
}

TEST_F(DxfRoundTripTest, MarkedEntitiesSurviveImportExportAndImport) {
  writeFile("kv.dxf", kKvSource);
  // Inches: one file unit is 32 drawing units, as the export divides.
  ASSERT_EQ(platform::WriteWholeFile(AssignSettingsFilePath(), "[DEFAULTS]\r\nBASE UNIT=1\r\nENLARGEMENT=1\r\n"), 0);
  ASSERT_TRUE(ImportDwgFile(path("kv.dxf")));
  const std::vector<EntRecord> first = Marked();
  ASSERT_EQ(first.size(), 4u) << "the import keeps all four with their markers";

  ASSERT_TRUE(DwgExportRun(path("kv_out.dxf"), kRelease2000, kLayerScopeAll));
  DxfDrawing a, b;
  ASSERT_FALSE(DxfReadFile(nativePath("kv.dxf"), a));
  ASSERT_FALSE(DxfReadFile(nativePath("kv_out.dxf"), b));
  ASSERT_EQ(b.modelSpace.size(), a.modelSpace.size());
  // The export walks the layer's chain, which the import filled in file order.
  for (size_t i = 0; i < a.modelSpace.size(); ++i) {
    const DxfEntity& src = a.modelSpace[i];
    const DxfEntity* out = &b.modelSpace[i];
    SCOPED_TRACE(i);
    ASSERT_EQ(out->kind, src.kind);
    EXPECT_NEAR(out->thickness, src.thickness, 1e-9);
    ExpectNear(out->normal, src.normal);
    switch (src.kind) {
      case kDxfLine:
        ExpectNear(out->p[0], src.p[0]);
        ExpectNear(out->p[1], src.p[1]);
        break;
      case kDxfPoint: ExpectNear(out->p[0], src.p[0]); break;
      case kDxfArc:
        ExpectNear(out->p[0], src.p[0]);
        EXPECT_NEAR(out->radius, src.radius, 1e-9);
        EXPECT_NEAR(out->startAngle, src.startAngle, 1e-9);
        EXPECT_NEAR(out->endAngle, src.endAngle, 1e-9);
        break;
      case kDxfSpline: {
        ASSERT_EQ(out->spline.control.size(), src.spline.control.size());
        for (size_t i = 0; i < src.spline.control.size(); ++i) ExpectNear(out->spline.control[i], src.spline.control[i]);
        EXPECT_EQ(out->spline.knots, src.spline.knots);
        EXPECT_EQ(out->spline.degree, src.spline.degree);
        break;
      }
      default: ADD_FAILURE() << "an entity the source did not have";
    }
  }

  ASSERT_TRUE(ImportDwgFile(path("kv_out.dxf")));
  const std::vector<EntRecord> both = Marked();
  ASSERT_EQ(both.size(), 8u);
  for (size_t i = 0; i < 4; ++i) {
    const EntRecord& x = both[i];
    const EntRecord* y = nullptr;
    for (size_t j = 4; j < 8; ++j)
      if (both[j].kind == x.kind) y = &both[j];
    ASSERT_NE(y, nullptr) << int{x.kind};
    const mat4 mx = x.matrix, my = y->matrix;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(mx.m[r][c], my.m[r][c], 1e-9) << int{x.kind};
    switch (x.kind) {
      case kEntPolygon:
        for (int k = 0; k < 4; ++k) ExpectNear(point{x.poly.verts[k]}, point{y->poly.verts[k]});
        break;
      case kEntLine3D:
        ExpectNear(point{x.line.p1}, point{y->line.p1});
        ExpectNear(point{x.line.p2}, point{y->line.p2});
        break;
      case kEntCylinder:
        EXPECT_NEAR(x.cyl.radius, y->cyl.radius, 1e-9);
        EXPECT_NEAR(x.cyl.height, y->cyl.height, 1e-9);
        EXPECT_NEAR(x.cyl.startang, y->cyl.startang, 1e-9);
        EXPECT_NEAR(x.cyl.endang, y->cyl.endang, 1e-9);
        break;
      case kEntPoint: ExpectNear(point{x.marker.p1}, point{y->marker.p1}); break;
      default: ADD_FAILURE() << "kind " << int{x.kind};
    }
  }
}

// A leader and a text imported and exported again: the
// written file holds the same entities, and importing it gives the leader's
// polyline its "KV_LEADER" group once more.
// The word that the file is being read, and that End stops it, is a
// prompt: it goes on the message line at an import and at an export.
TEST_F(DxfRoundTripTest, TheReadingPromptGoesOnTheMessageLine) {
  writeFile("kv.dxf", kKvSource);
  ASSERT_EQ(platform::WriteWholeFile(AssignSettingsFilePath(), "[DEFAULTS]\r\nBASE UNIT=1\r\nENLARGEMENT=1\r\n"), 0);
  // Texts of their own: the message line keeps a text that does not change.
  setMessageTexts("KrvnWin.Msg", {{2792, "Opening the file."}, {2838, "Reading the file."}});
  const auto on = [this](platform::Panel panel) {
    const std::vector<int> n = sink.numbers(panel);
    return std::count(n.begin(), n.end(), 2838);
  };
  ASSERT_TRUE(ImportDwgFile(path("kv.dxf")));
  EXPECT_EQ(on(platform::Panel::Message), 1);
  ASSERT_TRUE(DwgExportRun(path("kv_out.dxf"), kRelease2000, kLayerScopeAll));
  EXPECT_EQ(on(platform::Panel::Message), 2);
  EXPECT_EQ(on(platform::Panel::Error), 0);
}

TEST_F(DxfRoundTripTest, LeadersAndTextsComeBackAsTheyWere) {
  writeFile("notes.dxf",
            "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$INSUNITS\n70\n1\n0\nENDSEC\n"
            "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n"
            "0\nENDTAB\n0\nENDSEC\n"
            "0\nSECTION\n2\nENTITIES\n"
            "0\nLEADER\n8\n0\n3\nSTANDARD\n71\n1\n72\n0\n73\n3\n74\n0\n75\n0\n76\n3\n"
            "10\n0\n20\n0\n30\n0\n10\n4\n20\n4\n30\n0\n10\n8\n20\n4\n30\n0\n"
            "0\nTEXT\n8\n0\n10\n1\n20\n2\n30\n0\n40\n0.5\n1\nNote\n"
            "0\nENDSEC\n0\nEOF\n");
  ASSERT_EQ(platform::WriteWholeFile(AssignSettingsFilePath(), "[DEFAULTS]\r\nBASE UNIT=1\r\nENLARGEMENT=1\r\n"), 0);
  ASSERT_TRUE(ImportDwgFile(path("notes.dxf")));
  auto leaders = [this] {
    int n = 0;
    for (const EntRecord& e : Entities()) {
      AtrRecord a;
      n += e.kind == kEntPolyline && atr_findin(&space, e.atrfirst, "KV_LEADER", a) ? 1 : 0;
    }
    return n;
  };
  ASSERT_EQ(leaders(), 1);
  ASSERT_TRUE(DwgExportRun(path("notes_out.dxf"), kRelease2000, kLayerScopeAll));
  DxfDrawing a, b;
  ASSERT_FALSE(DxfReadFile(nativePath("notes.dxf"), a));
  ASSERT_FALSE(DxfReadFile(nativePath("notes_out.dxf"), b));
  auto kinds = [](const DxfDrawing& d) {
    std::vector<int> out;
    for (const DxfEntity& e : d.modelSpace) out.push_back(e.kind);
    return out;
  };
  EXPECT_EQ(kinds(b), kinds(a));
  ASSERT_EQ(b.modelSpace.size(), 2u);
  EXPECT_EQ(b.modelSpace[0].vertices.size(), 3u);
  ASSERT_FALSE(b.modelSpace[1].pieces.empty());
  EXPECT_EQ(b.modelSpace[1].pieces[0], "Note");
  ASSERT_TRUE(ImportDwgFile(path("notes_out.dxf")));
  EXPECT_EQ(leaders(), 2);
}

// Clipped instances exported and imported again keep their clips: a
// boundary of five points comes back as those points, a clip box as its
// rectangle, a plan-only clip as plan-only, through an instance that is
// moved, turned and scaled; an instance whose clip is off is not clipped.
TEST_F(DxfRoundTripTest, InstanceClipsComeBackAsTheyWere) {
  ASSERT_EQ(platform::WriteWholeFile(AssignSettingsFilePath(), "[DEFAULTS]\r\nBASE UNIT=1\r\nENLARGEMENT=1\r\n"), 0);
  const lgl_addr layer = space.firstLayer;
  lgl_addr symAddr;
  ASSERT_TRUE(sym_appendCur(symAddr));
  SymRec sym;
  sym_mustget(sym, symAddr);
  SetSymName(sym, "Plan");
  sym_update(sym);
  EntRecord line;
  ent_init(line, kEntLine);
  line.line.p1 = point{0, 0, 0};
  line.line.p2 = point{640, 320, 0};
  test::AppendToSymbol(sym, line, layer);

  struct Case {
    std::vector<point> boundary;  // empty: the clip box only
    bool planOnly;
    bool on;
    std::vector<point> expected;  // empty: not clipped
  };
  const std::vector<point> five{{320, 320, 0}, {960, 320, 0}, {1120, 640, 0}, {640, 960, 0}, {320, 640, 0}};
  const std::vector<point> box{{320, 320, 0}, {960, 320, 0}, {960, 640, 0}, {320, 640, 0}};
  const Case cases[] = {{five, true, true, five}, {{}, false, true, box}, {five, false, false, {}}};
  std::vector<lgl_addr> placed;
  for (const Case& c : cases) {
    EntRecord inst;
    ent_init(inst, kEntSymbol);
    EntSymbol sy = inst.sym;
    sy.symaddr = symAddr;
    sy.symname.set("Plan");
    inst.sym = sy;
    mat4 m, r, t;
    setscale(m, 2, 2, 1);
    setrotate(r, 0.5, 2);
    catmat(m, r);
    settran(t, 3200 + 3200.0 * static_cast<double>(placed.size()), 640, 0);
    catmat(m, t);
    inst.matrix = m;
    AddEntity(inst, layer);
    if (!c.boundary.empty()) {
      Tgpc_polygon poly;
      poly.NewContour();
      for (const point& p : c.boundary) poly.AddPoint(p);
      poly.CloseContour(false, 3);
      ASSERT_TRUE(xclipPolyPut(inst, poly));
    }
    xref_new_clip_attrs(inst, point{320, 320, 0}, point{960, 640, 0}, c.on);
    if (c.planOnly) {
      ASSERT_TRUE(XrefAtrAddText(inst, "KV-XCLIP_NOZ", "", kAtrString));
    }
    const lgl_addr at = inst.addr;
    placed.push_back(at);
  }

  ASSERT_TRUE(DwgExportRun(path("clips.dxf"), kRelease2000, kLayerScopeAll));
  ASSERT_TRUE(ImportDwgFile(path("clips.dxf")));
  std::vector<EntRecord> imported;
  for (const EntRecord& e : Entities())
    if (e.kind == kEntSymbol &&
        std::none_of(placed.begin(), placed.end(), [&](lgl_addr a) { return eq_lgl_addr(a, lgl_addr{e.addr}); }))
      imported.push_back(e);
  ASSERT_EQ(imported.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    AtrRecord a;
    const bool clipped = atr_findin(&space, imported[i].atrfirst, "KV-XCLIP_ON", a) && (a.value.intVal & 1) != 0;
    ASSERT_EQ(clipped, !c.expected.empty());
    if (!clipped) continue;
    EXPECT_EQ(atr_findin(&space, imported[i].atrfirst, "KV-XCLIP_NOZ", a), c.planOnly);
    Tgpc_polygon poly;
    point lo{0, 0, 0}, hi{0, 0, 0};
    mat4 id;
    setident(id);
    xclipPolyGet(lo, hi, imported[i], true, poly, id);
    ASSERT_EQ(poly.ContourCount(), 1);
    ASSERT_EQ(poly.VertexCount(0), static_cast<int32_t>(c.expected.size()));
    for (int32_t k = 0; k < poly.VertexCount(0); ++k) {
      point p;
      poly.GetPoint(0, k, p, 0);
      EXPECT_NEAR(p.x, c.expected[static_cast<size_t>(k)].x, 1e-6) << k;
      EXPECT_NEAR(p.y, c.expected[static_cast<size_t>(k)].y, 1e-6) << k;
    }
  }
}

}  // namespace
}  // namespace krvn::dxf
