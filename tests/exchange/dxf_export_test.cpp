#include "exchange/dwg/export_driver.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layer_names.h"
#include "database/poly_vertices.h"
#include "exchange/dwg/dxf_reader.h"
#include "exchange/dxf_readback.h"
#include "exchange/dwg/export_entities.h"
#include "exchange/dwg/export_polyface.h"
#include "exchange/dwg/export_settings.h"
#include "exchange/dwg/export_tables.h"
#include "database/symbol_table.h"
#include "platform/input_pump.h"
#include "platform/virtual_keys.h"
#include "style_tables/fills/fill_attributes.h"
#include "display/hatch_patterns.h"
#include "display/hatch_records.h"
#include "style_tables/linetypes/line_type_table.h"
#include "exchange/dxf_file_test.h"
#include "support/drawing_test.h"

namespace krvn::dxf {
namespace {

namespace fs = std::filesystem;

class DxfExportTest : public test::DxfFileTest {
 protected:

  EntRecord Line(point a, point b, int32_t kind = kEntLine) {
    EntRecord e;
    ent_init(e, kind);
    e.line.p1 = a;
    e.line.p2 = b;
    AddEntity(e, layer);
    return e;
  }
  std::string Out(const std::string& name) { return programDir() + name; }
  std::string Native(const std::string& name) { return programDirNative() + "/" + name; }
  bool Export(const std::string& name, int32_t release, int32_t scope = kLayerScopeAll) {
    return DwgExportRun(Out(name), release, scope);
  }
  std::string Text(const std::string& name) {
    std::ifstream in(Native(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// A 2D line of the feet-and-inches drawing: its second height becomes the
// thickness (1/32 inch units to inches); flattening puts both at 0.
TEST_F(DxfExportTest, LineInFeetAndInchesBecomesALineWithThickness) {
  SetSavevarUnitSystem(0);
  Line({0, 0, 10}, {96, 0, 106});
  struct Case {
    bool flatten;
    double z;
    double thickness;
  };
  for (const Case& c : {Case{false, 0.3125, 3}, Case{true, 0, 0}}) {
    SCOPED_TRACE(c.flatten);
    DwgExportSettings().flatten = c.flatten;
    ASSERT_TRUE(Export("line.dxf", kRelease2000));
    test::DxfReadBack r;
    ASSERT_TRUE(r.Read(Native("line.dxf")));
    ASSERT_EQ(r.Count("LINE"), 1);
    EXPECT_EQ(r.Of("LINE")[0].v, (std::vector<double>{0, 0, c.z, 3, 0, c.z}));
    DxfDrawing d;
    ASSERT_FALSE(DxfReadFile(Native("line.dxf"), d));
    ASSERT_EQ(d.modelSpace.size(), 1u);
    EXPECT_DOUBLE_EQ(d.modelSpace[0].thickness, c.thickness);
  }
}

// The run fixes the unit scale from the unit type and leaves it in the
// drawing's settings; a drawing from before that field (0 there) still
// converts at 32 units per inch instead of dividing by zero.
TEST_F(DxfExportTest, TheUnitScaleStaysInTheDrawingAfterTheRun) {
  Line({0, 0, 0}, {320, 0, 0});
  SetSavevarUnitSystem(7);  // millimetres
  ASSERT_TRUE(Export("mm.dxf", kRelease2000));
  EXPECT_DOUBLE_EQ(SavevarExchangeUnitScale(), 32.0 / 25.4);
  EXPECT_LE(kSavevarExchangeUnitScale + sizeof(double), kSavevarStoredSize);  // saved with it

  SetSavevarExchangeUnitScale(0.0);
  EXPECT_DOUBLE_EQ(ExportScale(), 32.0);
  const point p = ExportPoint({64, 32, 0});
  EXPECT_DOUBLE_EQ(p.x, 2.0);
  EXPECT_DOUBLE_EQ(p.y, 1.0);
}

// The layer name rules by release, and a drawing layer through the whole
// export in both releases.
TEST_F(DxfExportTest, LayerNamesFollowTheReleaseRules) {
  struct Case {
    const char* name;
    int32_t release;
    const char* expected;
  };
  const Case cases[] = {
      {"Walls/North", 12, "WALLS_NORTH"}, {"Walls/North", 15, "WALLS_NORTH"}, {"Floor 2", 14, "FLOOR_2"},
      {"Floor 2", 15, "FLOOR 2"},         {"a$b-c_d", 12, "A$B-C_D"},         {"x\xe9y", 12, "X_Y"},
      {"x\xe9y", 15, "X\xc9Y"},           {"a*b?c", 15, "A_B_C"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExportLayerNameOf(c.name, "", c.release), c.expected) << c.name;
  EXPECT_EQ(ExportLayerNameOf(std::string(100, 'q'), "_2D", 15), std::string(88, 'Q'));

  ASSERT_TRUE(SetFullLayerNameAt(layer, true, "Walls/North", false));
  Line({0, 0, 0}, {32, 0, 0});
  for (int32_t release : {kRelease12, kRelease2000}) {
    ASSERT_TRUE(Export("layers.dxf", release));
    test::DxfReadBack r;
    ASSERT_TRUE(r.Read(Native("layers.dxf")));
    EXPECT_EQ(r.layers.count("WALLS_NORTH"), 1u) << release;
    ASSERT_EQ(r.Count("LINE"), 1);
    EXPECT_EQ(r.Of("LINE")[0].layer, "WALLS_NORTH");
  }
}

// Symbols named C:\SYM\DOOR and DOOR become the blocks DOOR and DOOR0;
// a symbol that wraps an imported entity is no block.
TEST_F(DxfExportTest, SymbolsBecomeBlocksWithUniqueNames) {
  for (const char* name : {"C:\\SYM\\DOOR", "DOOR", "KV_ARC_1"}) {
    lgl_addr a;
    ASSERT_TRUE(sym_appendCur(a));
    SymRec s;
    sym_mustget(s, a);
    SetSymName(s, name);
    sym_update(s);
    if (std::string(name) == "KV_ARC_1") {
      AtrRecord m;
      atr_init(m, kAtrInteger);
      SetAtrName(m, "KV_ARC");
      m.value.intVal = 1;
      ASSERT_TRUE(atr_link2sym(m, s));
      sym_update(s);
    }
  }
  Line({0, 0, 0}, {32, 0, 0});
  ASSERT_TRUE(Export("blocks.dxf", kRelease2000));
  test::DxfReadBack r;
  ASSERT_TRUE(r.Read(Native("blocks.dxf")));
  std::vector<std::string> user;
  for (const std::string& b : r.blocks)
    if (b[0] != '*') user.push_back(b);
  EXPECT_EQ(user, (std::vector<std::string>{"DOOR", "DOOR0"}));
}

// A pattern line type gives its shape, scaled into signed bytes, in a
// shape file beside the DXF file; the line type names it.
TEST_F(DxfExportTest, PatternLineTypeWritesItsShapeFile) {
  line_desc desc;
  desc.name = "Fence";
  desc.count = 3;
  desc.segments = {{2.0, 0.0}, {101.0, 0.0}, {0.5, 0.5}};  // dash, pen-up move of 1, diagonal
  space.lineTypes[7] = NewLineDesc(desc, 7);
  EntRecord e;
  ent_init(e, kEntLine);
  e.line.p1 = point{0, 0, 0};
  e.line.p2 = point{64, 0, 0};
  AddEntity(e, layer);
  e.ltype = 7;
  ASSERT_TRUE(ent_update(e));
  ASSERT_TRUE(Export("fence.dxf", kRelease2000));
  const std::string golden = std::string("AutoCAD-86 shapes 1.0\r\n\x1a", 24) +
                             std::string("\x07\x00\x07\x00\x01\x00\x07\x00\x0e\x00", 10) +
                             std::string("\x00\x01\x08\x64\x00\x02\x08\x32\x00\x01\x08\x19\x19\x00", 14) + "EOF";
  EXPECT_EQ(Text("fence.shx"), golden);
  test::DxfReadBack r;
  ASSERT_TRUE(r.Read(Native("fence.dxf")));
  ASSERT_EQ(r.Count("LINE"), 1);
  EXPECT_EQ(r.Of("LINE")[0].lineType, "FENCE");

  // Line types drawn as continuous lines: no shape file, every line CONTINUOUS.
  DwgExportSettings().explodeLineTypes = true;
  ASSERT_TRUE(Export("plain.dxf", kRelease2000));
  EXPECT_FALSE(fs::exists(Native("plain.shx")));
  test::DxfReadBack p;
  ASSERT_TRUE(p.Read(Native("plain.dxf")));
  EXPECT_EQ(p.Of("LINE")[0].lineType, "CONTINUOUS");
  FreeLineTypeSlot(&space, 7);
}

// Six square faces of a cube merge into 8 corners; corners 0.0005 apart
// share one index, 0.002 apart they do not; a face of five corners leaves
// the mesh.
TEST_F(DxfExportTest, PolyfaceMergesCornersOfTheFaces) {
  MeshListOpen();
  const MeshList& mesh = ExportMeshList();
  auto face = [](std::vector<point> pts) {
    EntRecord f;
    ent_init(f, kEntPolygon);
    f.poly.nverts = static_cast<int32_t>(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) f.poly.verts[i] = pts[i];
    PipeCtx c{};
    ExportPolyfaceFace(c, f, f, 0, 0, 0, nullptr);
  };
  const double s = 10;
  face({{0, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, s, 0}});
  face({{0, 0, s}, {s, 0, s}, {s, s, s}, {0, s, s}});
  face({{0, 0, 0}, {s, 0, 0}, {s, 0, s}, {0, 0, s}});
  face({{0, s, 0}, {s, s, 0}, {s, s, s}, {0, s, s}});
  face({{0, 0, 0}, {0, s, 0}, {0, s, s}, {0, 0, s}});
  face({{s, 0, 0}, {s, s, 0}, {s, s, s}, {s, 0, s}});
  EXPECT_EQ(mesh.Vertices().size(), 8u);
  EXPECT_EQ(mesh.Faces().size(), 6u);
  EXPECT_EQ(mesh.Faces()[5].index[0], 1);

  MeshListOpen();
  EXPECT_EQ(mesh.Faces().size(), 0u);
  EXPECT_EQ(MeshListAddVertex({1, 1, 1}, true), 0);
  EXPECT_EQ(MeshListAddVertex({1.0005, 1, 1}, true), 0);
  EXPECT_EQ(MeshListAddVertex({1.002, 1, 1}, true), 1);
  EXPECT_EQ(MeshListAddVertex({1.0015, 1, 1}, true), 1);  // 0.0015 from the first, 0.0005 from the second
  EXPECT_EQ(MeshListAddVertex({1, 1, 1}, false), 2);
  EXPECT_TRUE(MeshListAddFace(MeshFace{3, {0, 1, 2, 0}}));
  MeshListClose();
  EXPECT_EQ(mesh.Vertices().size(), 0u);
  EXPECT_EQ(mesh.Faces().size(), 0u);
}

// A sphere of the most divisions its record keeps is one polyface of some
// 32 000 vertices and a file of many megabytes; once the export is over
// neither the mesh nor the file's text stays in memory.
TEST_F(DxfExportTest, NothingOfALargeExportStaysInMemory) {
  EntRecord sphere;
  ent_init(sphere, kEntSphere);
  sphere.sphere.radius = 320;
  sphere.sphere.divs1 = 255;
  sphere.sphere.divs2 = 255;
  AddEntity(sphere, layer);
  SetSvSegOverride(false);  // the sphere's own divisions
  auto heapInUse = [] {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<int64_t>(m.uordblks + m.hblkhd);
  };
  const int64_t before = heapInUse();
  ASSERT_TRUE(Export("sphere.dxf", kRelease2000));
  const int64_t grown = heapInUse() - before;
  const auto size = static_cast<int64_t>(fs::file_size(Native("sphere.dxf")));
  ASSERT_GT(size, int64_t{4} << 20);
  EXPECT_LT(grown, size / 8) << size << " bytes written";
  EXPECT_EQ(ExportMeshList().Vertices().capacity(), 0u);
  EXPECT_EQ(ExportMeshList().Faces().capacity(), 0u);
}

// A box through the whole export: one POLYLINE of flags 64 with its face
// records; with "Explode 3D" loose faces instead.
TEST_F(DxfExportTest, SolidsBecomeOnePolyfaceOrLooseFaces) {
  EntRecord box;
  ent_init(box, kEntBox);
  box.box.corners[0] = point{0, 0, 0};
  box.box.corners[1] = point{320, 0, 0};
  box.box.corners[2] = point{320, 320, 0};
  box.box.corners[3] = point{0, 0, 320};
  AddEntity(box, layer);
  ASSERT_TRUE(Export("box.dxf", kRelease2000));
  test::DxfReadBack r;
  ASSERT_TRUE(r.Read(Native("box.dxf")));
  ASSERT_EQ(r.Count("POLYLINE"), 1);
  EXPECT_EQ(r.Of("POLYLINE")[0].flags & 64, 64);
  EXPECT_EQ(r.Of("POLYLINE")[0].v[1], 8);  // vertices
  EXPECT_EQ(r.Count("3DFACE"), 0);

  DwgExportSettings().explode3D = true;
  ASSERT_TRUE(Export("box3d.dxf", kRelease2000));
  test::DxfReadBack x;
  ASSERT_TRUE(x.Read(Native("box3d.dxf")));
  EXPECT_EQ(x.Count("POLYLINE"), 0);
  EXPECT_GE(x.Count("3DFACE"), 6);
}

// The duplicate-vertex rule: a vertex equal to the next one is dropped; the
// closing comparison with the first vertex holds for closed boundaries
// only, so an open polyline keeps its last vertex.
TEST_F(DxfExportTest, DuplicateVerticesFollowTheClosedFlag) {
  auto pts = [](std::vector<ExportVertex> v) {
    std::vector<point> out;
    for (const ExportVertex& x : v) out.push_back(x.p);
    return out;
  };
  const std::vector<ExportVertex> twice{{{0, 0, 0}}, {{1, 0, 0}}, {{1, 0, 0}}, {{1, 1, 0}}};
  const std::vector<ExportVertex> backToStart{{{0, 0, 0}}, {{1, 0, 0}}, {{1, 1, 0}}, {{0, 0, 0}}};
  struct Case {
    const std::vector<ExportVertex>* in;
    bool closed;
    bool rule;
    size_t kept;
  };
  const Case cases[] = {
      {&twice, false, true, 3},       {&twice, false, false, 4},     {&backToStart, true, true, 3},
      {&backToStart, false, true, 4}, {&backToStart, true, false, 4},
  };
  for (const Case& c : cases) {
    DwgExportSettings().deleteDuplicates = c.rule;
    const std::vector<point> kept = pts(ExportDropDuplicates(*c.in, c.closed));
    EXPECT_EQ(kept.size(), c.kept) << c.closed << c.rule;
    if (!c.closed) {
      const point last = kept.back();
      EXPECT_EQ(last.y, c.in->back().p.y);
    }
  }
}

// A closed polyline with a width attribute per vertex and an arc segment:
// R12 gives POLYLINE/VERTEX with the bulge, 2000 a light-weight polyline.
TEST_F(DxfExportTest, PolylinesKeepBulgesInBothReleases) {
  lgl_addr f = NilAddr(), l = NilAddr();
  const point corners[] = {{0, 0, 0}, {320, 0, 0}, {320, 320, 0}, {0, 320, 0}};
  for (int i = 0; i < 4; ++i) {
    PvertRecord v;
    polyvert_init(v);
    v.pnt = corners[i];
    if (i == 1) {
      v.shape = kPvertArc;
      v.bulge = 0.5;
    }
    ASSERT_TRUE(polyvert_add(v, f, l));
  }
  EntRecord e;
  ent_init(e, kEntPolyline);
  e.pline.vfirst = f;
  e.pline.vlast = l;
  e.pline.closed = 1;
  e.pline.voidfirst = NilAddr();
  e.pline.voidlast = NilAddr();
  AddEntity(e, layer);
  ASSERT_TRUE(ent_addintatr("KV_Widthtype", 2, e));
  for (int i = 1; i <= 4; ++i) {
    AtrRecord a;
    atr_init(a, kAtrPoint);
    SetAtrName(a, "KV_Vert_" + std::to_string(i));
    a.value.pntVal = point{0.1 * i, 0.2 * i, 0};
    ASSERT_TRUE(atr_add2ent(a, e));
  }
  for (int32_t release : {kRelease12, kRelease2000}) {
    SCOPED_TRACE(release);
    ASSERT_TRUE(Export("pl.dxf", release));
    test::DxfReadBack r;
    ASSERT_TRUE(r.Read(Native("pl.dxf")));
    ASSERT_EQ(r.Count("POLYLINE"), 1);
    EXPECT_EQ(r.Of("POLYLINE")[0].flags & 1, 1);
    const std::vector<test::ReadEntity> v = r.Of("VERTEX");
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[2].v[0], 10);
    EXPECT_DOUBLE_EQ(v[1].v[3], 0.5);
    if (release == kRelease2000) {
      DxfDrawing d;
      ASSERT_FALSE(DxfReadFile(Native("pl.dxf"), d));
      ASSERT_EQ(d.modelSpace.size(), 1u);
      ASSERT_EQ(d.modelSpace[0].vertices.size(), 4u);
      // Widths in the file's units, converted as the coordinates are (32
      // drawing units to the inch).
      EXPECT_DOUBLE_EQ(d.modelSpace[0].vertices[2].startWidth, 0.3 / 32);
      EXPECT_DOUBLE_EQ(d.modelSpace[0].vertices[2].endWidth, 0.6 / 32);
    }
  }
}

// What cannot be written is refused and leaves the file system as it was:
// a DWG or DWF name, and an export the End key stops keeps an earlier file
// of the name; a release other than R12 and 2000 is written as 2000 and
// said so.
TEST_F(DxfExportTest, RefusedOrStoppedExportsLeaveEarlierFiles) {
  Line({0, 0, 0}, {32, 0, 0});
  for (const char* name : {"a.dwg", "a.DWF"}) {
    sink.writes.clear();
    EXPECT_FALSE(Export(name, kRelease2000));
    EXPECT_FALSE(fs::exists(Native(name)));
    const std::vector<int> errors = sink.numbers(platform::Panel::Error);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), std::string(name) == "a.dwg" ? kMsgDwgNotWritten : kMsgDwfNotWritten);
  }

  writeFile("kept.dxf", "earlier");
  platform::PostPendingKey(platform::kVkEnd);
  EXPECT_FALSE(Export("kept.dxf", kRelease2000));
  EXPECT_EQ(Text("kept.dxf"), "earlier");

  sink.writes.clear();
  ASSERT_TRUE(Export("newer.dxf", 27));
  EXPECT_NE(Text("newer.dxf").find("AC1015"), std::string::npos);
  const std::vector<int> errors = sink.numbers(platform::Panel::Error);
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.back(), kMsgReleaseWrittenAs2000);
}

// Only layers that are on, for scope 1: a layer turned off leaves its
// entities out, and with every layer off the file still holds the header.
TEST_F(DxfExportTest, LayerScopeOneLeavesOffLayersOut) {
  Line({0, 0, 0}, {32, 0, 0});
  LyrRecord second = NewLayer();
  EntRecord e;
  ent_init(e, kEntLine);
  e.line.p2 = point{64, 64, 0};
  AddEntity(e, second.addr);
  second = ReadLayer(second.addr);
  second.on = 0;
  WriteLayerRecord(second, true);
  ASSERT_TRUE(Export("on.dxf", kRelease2000, kLayerScopeOn));
  test::DxfReadBack r;
  ASSERT_TRUE(r.Read(Native("on.dxf")));
  EXPECT_EQ(r.Count("LINE"), 1);
  ASSERT_TRUE(Export("all.dxf", kRelease2000, kLayerScopeAll));
  test::DxfReadBack all;
  ASSERT_TRUE(all.Read(Native("all.dxf")));
  EXPECT_EQ(all.Count("LINE"), 2);
}

}  // namespace
}  // namespace krvn::dxf

namespace krvn::dxf {
namespace {

// An entity whose data is not a number (here a spline point kept in an
// attribute) is left out of the file and counted once on the error line;
// the rest is written.
TEST_F(DxfExportTest, NonFiniteEntitiesAreLeftOutAndCountedOnce) {
  setMessageTexts("KrvnWin.Msg", {{kMsgNonFiniteSkipped, "left out:"}});
  Line({0, 0, 0}, {32, 0, 0});
  EntRecord spline;
  ent_init(spline, kEntPoint);
  AddEntity(spline, layer);
  ASSERT_TRUE(ent_addintatr("KV_SPLINE", 1, spline));
  ASSERT_TRUE(ent_addintatr("KV_NUMPT", 2, spline));
  for (int i = 1; i <= 2; ++i) {
    AtrRecord a;
    atr_init(a, kAtrPoint);
    SetAtrName(a, "KV_SPNT_" + std::to_string(i));
    a.value.pntVal = point{i == 2 ? std::nan("") : 0.0, 0, 0};
    ASSERT_TRUE(atr_add2ent(a, spline));
  }
  sink.writes.clear();
  ASSERT_TRUE(Export("nan.dxf", kRelease2000));
  test::DxfReadBack r;
  ASSERT_TRUE(r.Read(Native("nan.dxf")));
  EXPECT_EQ(r.Count("LINE"), 1);
  int reports = 0;
  for (const test::PanelWrite& w : sink.writes)
    reports += w.panel == platform::Panel::Error && w.text.find("left out: 1") != std::string::npos ? 1 : 0;
  EXPECT_EQ(reports, 1);
}

}  // namespace
}  // namespace krvn::dxf

namespace krvn::dxf {
namespace {

// What the file has no entity for is drawn by the drawing pipeline: an
// ellipse in R12 becomes lines (in 2000 an ELLIPSE), a curve through
// points one 3D POLYLINE of its drawn segments in R12 (in 2000 a SPLINE).
TEST_F(DxfExportTest, EllipsesInR12AndCurvesAreDrawnAsSegments) {
  EntRecord e;
  ent_init(e, kEntEllipse);
  e.ellipse.centre = point{320, 320, 0};
  e.ellipse.xrad = 160;
  e.ellipse.yrad = 64;
  e.ellipse.startang = 0;
  e.ellipse.endang = 2 * 3.14159265358979323846;
  AddEntity(e, layer);
  ASSERT_TRUE(Export("e12.dxf", kRelease12));
  test::DxfReadBack r12;
  ASSERT_TRUE(r12.Read(Native("e12.dxf")));
  EXPECT_EQ(r12.Count("ELLIPSE"), 0);
  EXPECT_GT(r12.Count("LINE"), 8);
  ASSERT_TRUE(Export("e15.dxf", kRelease2000));
  test::DxfReadBack r15;
  ASSERT_TRUE(r15.Read(Native("e15.dxf")));
  ASSERT_EQ(r15.Count("ELLIPSE"), 1);
  EXPECT_EQ(r15.Count("LINE"), 0);
  EXPECT_DOUBLE_EQ(r15.Of("ELLIPSE")[0].v[3], 5.0);  // the major axis, 160 / 32
  EXPECT_DOUBLE_EQ(r15.Of("ELLIPSE")[0].v[6], 0.4);  // the ratio

  EntRecord curve;
  ent_init(curve, kEntSpline);
  const point pts[] = {{0, 0, 0}, {320, 160, 32}, {640, 0, 64}};
  for (int i = 0; i < 3; ++i) curve.spline.pts[i] = pts[i];
  curve.spline.npts = 3;
  curve.spline.divs = 8;
  AddEntity(curve, layer);
  ASSERT_TRUE(Export("curve15.dxf", kRelease2000));
  test::DxfReadBack c15;
  ASSERT_TRUE(c15.Read(Native("curve15.dxf")));
  EXPECT_EQ(c15.Count("POLYLINE"), 0);
  EXPECT_EQ(c15.Count("SPLINE"), 1);
  ASSERT_TRUE(Export("curve.dxf", kRelease12));
  test::DxfReadBack c;
  ASSERT_TRUE(c.Read(Native("curve.dxf")));
  ASSERT_EQ(c.Count("POLYLINE"), 1);
  EXPECT_EQ(c.Of("POLYLINE")[0].flags & 8, 8);
  const std::vector<test::ReadEntity> v = c.Of("VERTEX");
  ASSERT_GE(v.size(), 3u);
  EXPECT_NEAR(v.front().v[0], 0, 1e-9);
  EXPECT_NEAR(v.back().v[0], 20, 1e-6);
  EXPECT_NEAR(v.back().v[2], 2, 1e-6);
}

// Circles, polygons, slabs and plan polylines share one outline writer: a
// slab writes its faces, and only when filled its boundary after them, which
// R12 leaves out; the others take the form of the release.
TEST_F(DxfExportTest, ClosedOutlinesFollowTheRelease) {
  auto polygon = [&](int32_t kind, double z) {
    EntRecord e;
    ent_init(e, kind);
    const point corners[] = {{0, 0, z}, {320, 0, z}, {320, 320, z}, {0, 320, z}};
    e.poly.nverts = 4;
    for (int i = 0; i < 4; ++i) {
      e.poly.verts[i] = corners[i];
      e.poly.edgeflags[i] = 1;
    }
    if (kind == kEntSlab) {
      e.poly.top = point{0, 0, 64};
      e.poly.isslab = 1;
    }
    AddEntity(e, layer);
    return e;
  };
  polygon(kEntPolygon, 0);
  EntRecord circle;
  ent_init(circle, kEntCircle);
  circle.circle.centre = point{640, 640, 0};
  circle.circle.radius = 64;
  circle.circle.startang = 0;
  circle.circle.endang = 2 * 3.14159265358979323846;
  AddEntity(circle, layer);
  lgl_addr f = NilAddr(), l = NilAddr();
  for (const point p : {point{0, 640, 0}, point{320, 640, 0}, point{320, 960, 0}}) {
    PvertRecord v;
    polyvert_init(v);
    v.pnt = p;
    ASSERT_TRUE(polyvert_add(v, f, l));
  }
  EntRecord pl;
  ent_init(pl, kEntPolyline);
  pl.pline.vfirst = f;
  pl.pline.vlast = l;
  pl.pline.voidfirst = NilAddr();
  pl.pline.voidlast = NilAddr();
  AddEntity(pl, layer);
  polygon(kEntSlab, 0);
  EntRecord filled = polygon(kEntSlab, 96);
  AtrRecord fill;
  InitSolidFillAttribute(fill, 3, 0, 0);
  ASSERT_TRUE(atr_add2ent(fill, filled));

  struct Case {
    int32_t release;
    int faces;  // the polygon, six per slab, the filled slab's boundary
  };
  for (const Case c : {Case{kRelease12, 13}, Case{kRelease2000, 14}}) {
    SCOPED_TRACE(c.release);
    ASSERT_TRUE(Export("closed.dxf", c.release));
    test::DxfReadBack r;
    ASSERT_TRUE(r.Read(Native("closed.dxf")));
    EXPECT_EQ(r.Count("3DFACE"), c.faces);
    ASSERT_EQ(r.Count("CIRCLE"), 1);
    EXPECT_DOUBLE_EQ(r.Of("CIRCLE")[0].v[3], 2.0);  // the radius, 64 / 32
    ASSERT_EQ(r.Count("POLYLINE"), 1);
    EXPECT_EQ(r.Of("POLYLINE")[0].flags & 1, 0);
    EXPECT_EQ(r.Count("VERTEX"), 3);
    if (c.release == kRelease2000) {
      // The boundary follows the slab's faces, at the slab's base.
      const test::ReadEntity last = r.Of("3DFACE").back();
      EXPECT_DOUBLE_EQ(last.v[2], 3.0);
      EXPECT_DOUBLE_EQ(last.v[3], 10.0);
    }
  }
}

// A hatched circle: R12 has no hatch entity, so the hatch comes as its lines,
// before the CIRCLE; release 2000 leaves no such lines.
TEST_F(DxfExportTest, HatchOfAnOutlineBecomesLinesInR12) {
  EntRecord circle;
  ASSERT_TRUE(AddHatchedCircle("Lines", "0,0,0,0,0,0,10", point{640, 640, 0}, 64, circle));

  ASSERT_TRUE(Export("hatch12.dxf", kRelease12));
  test::DxfReadBack r12;
  ASSERT_TRUE(r12.Read(Native("hatch12.dxf")));
  ASSERT_EQ(r12.Count("CIRCLE"), 1);
  EXPECT_GT(r12.Count("LINE"), 5);
  EXPECT_EQ(r12.entities.back().type, "CIRCLE");

  ASSERT_TRUE(Export("hatch15.dxf", kRelease2000));
  test::DxfReadBack r15;
  ASSERT_TRUE(r15.Read(Native("hatch15.dxf")));
  EXPECT_EQ(r15.Count("CIRCLE"), 1);
  EXPECT_EQ(r15.Count("LINE"), 0);
}

}  // namespace
}  // namespace krvn::dxf
