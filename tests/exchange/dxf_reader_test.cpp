#include "exchange/dwg/dxf_reader.h"

#include <clocale>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace krvn::dxf {
namespace {

std::string DxfFixture(const std::string& name) {
  std::ifstream f(std::string(KRVN_TEST_FIXTURES_DIR) + "/dxf/" + name, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// A file from code/value pairs, LF ends.
std::string DxfText(std::initializer_list<std::pair<int, const char*>> groups) {
  std::string s;
  for (const auto& [code, value] : groups) s += std::to_string(code) + "\n" + value + "\n";
  return s;
}

const DxfEntity* FindKind(const std::vector<DxfEntity>& list, int16_t kind, int nth = 0) {
  for (const DxfEntity& e : list)
    if (e.kind == kind && nth-- == 0) return &e;
  return nullptr;
}

void ExpectPoint(point p, double x, double y, double z) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
  EXPECT_NEAR(p.z, z, 1e-9);
}

TEST(DxfReader, R12FileGivesTablesBlocksAndEveryKind) {
  DxfDrawing d;
  ASSERT_FALSE(DxfRead(DxfFixture("r12_kinds.dxf"), d));
  EXPECT_EQ(d.header.acadVersion, "AC1009");
  EXPECT_EQ(d.openResult, kDxfOpenNoUnits);

  ASSERT_EQ(d.layers.size(), 2u);
  const DxfLayer* walls = d.FindLayer("walls");
  ASSERT_NE(walls, nullptr);
  EXPECT_EQ(walls->colour, 3);
  EXPECT_FALSE(walls->on);
  EXPECT_TRUE(walls->locked);
  ASSERT_EQ(d.lineTypes.size(), 2u);
  EXPECT_EQ(d.lineTypes[1].dashes, (std::vector<double>{0.5, -0.25}));
  ASSERT_EQ(d.styles.size(), 2u);
  EXPECT_FALSE(d.styles[0].trueType);
  EXPECT_TRUE(d.styles[1].trueType);

  // The line of thickness 2 on a layer of colour 3 and line type DASHED.
  const DxfEntity* line = FindKind(d.modelSpace, kDxfLine);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->colour, 3);
  EXPECT_EQ(line->lineType, "DASHED");
  EXPECT_DOUBLE_EQ(line->thickness, 2.0);
  ExpectPoint(line->p[0], 0, 0, 5);
  ExpectPoint(line->p[1], 10, 0, 5);

  const DxfEntity* arc = FindKind(d.modelSpace, kDxfArc);
  ASSERT_NE(arc, nullptr);
  EXPECT_NEAR(arc->startAngle, M_PI / 2, 1e-12);
  EXPECT_NEAR(arc->endAngle, M_PI, 1e-12);
  ExpectPoint(arc->normal, 0, 0, -1);

  const DxfEntity* text = FindKind(d.modelSpace, kDxfText);
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(text->pieces.size(), 1u);
  EXPECT_EQ(text->pieces[0], "Plan ^I A");
  EXPECT_EQ(text->style, "LABELS");
  EXPECT_NEAR(text->rotation, M_PI / 6, 1e-12);
  EXPECT_EQ(text->alignH, 1);
  ExpectPoint(text->p[1], 2, 2, 0);

  const DxfEntity* face = FindKind(d.modelSpace, kDxf3dFace);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->hidden, 5);
  ExpectPoint(face->p[3], 0, 1, 0);

  // The insert carries its block and its attribute; the SEQEND is consumed.
  const DxfEntity* insert = FindKind(d.modelSpace, kDxfInsert);
  ASSERT_NE(insert, nullptr);
  ASSERT_NE(insert->block, nullptr);
  EXPECT_EQ(insert->block->name, "DOOR");
  ExpectPoint(insert->block->base, 1, 2, 0);
  ASSERT_EQ(insert->block->entities.size(), 2u);
  EXPECT_EQ(insert->block->entities[1].kind, kDxfAttdef);
  EXPECT_EQ(insert->block->entities[1].tag, "NUMBER");
  EXPECT_EQ(insert->block->entities[1].prompt, "Door number");
  ASSERT_EQ(insert->attribs.size(), 1u);
  EXPECT_EQ(insert->attribs[0].pieces, std::vector<std::string>{"D7"});
  EXPECT_DOUBLE_EQ(insert->scale[0], 2.0);
  EXPECT_NEAR(insert->rotation, M_PI / 2, 1e-12);

  // Polylines arrive as header, vertices and end of sequence.
  int polylines = 0, vertices = 0, seqends = 0;
  for (const DxfEntity& e : d.modelSpace) {
    polylines += e.kind == kDxfPolyline;
    vertices += e.kind == kDxfVertex;
    seqends += e.kind == kDxfSeqend;
  }
  EXPECT_EQ(polylines, 2);
  EXPECT_EQ(vertices, 15);
  EXPECT_EQ(seqends, 2);
  const DxfEntity* mesh = FindKind(d.modelSpace, kDxfPolyline, 1);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->flags, 16);
  EXPECT_EQ(mesh->meshM, 3);
  EXPECT_EQ(mesh->meshN, 4);
  EXPECT_DOUBLE_EQ(FindKind(d.modelSpace, kDxfPolyline)->elevation, 1.5);
  EXPECT_DOUBLE_EQ(FindKind(d.modelSpace, kDxfVertex)->bulge, 1.0);

  // The unknown entity is skipped; nothing is in paper space.
  EXPECT_EQ(d.modelSpace.size(), 8u + 2u + 15u + 2u);
  EXPECT_TRUE(d.paperSpace.empty());
}

TEST(DxfReader, Release2000FileInCentimetresArrivesInMillimetres) {
  const std::string bytes = DxfFixture("v2000_kinds.dxf");
  ASSERT_NE(bytes.find("\r\n"), std::string::npos);
  DxfDrawing d;
  ASSERT_FALSE(DxfRead(bytes, d));
  EXPECT_EQ(d.openResult, kDxfOpenMetric);
  EXPECT_DOUBLE_EQ(d.unitFactor, 10.0);
  ASSERT_EQ(d.styles.size(), 1u);
  EXPECT_TRUE(d.styles[0].bold);
  EXPECT_TRUE(d.styles[0].italic);

  const DxfEntity* lw = FindKind(d.modelSpace, kDxfLwPolyline);
  ASSERT_NE(lw, nullptr);
  ASSERT_EQ(lw->vertices.size(), 3u);
  EXPECT_EQ(lw->widthType, 2);
  ExpectPoint(lw->vertices[1].p, 40, 0, 20);
  EXPECT_DOUBLE_EQ(lw->vertices[0].startWidth, 1.0);
  EXPECT_DOUBLE_EQ(lw->vertices[0].bulge, 0.5);

  const DxfEntity* ellipse = FindKind(d.modelSpace, kDxfEllipse);
  ASSERT_NE(ellipse, nullptr);
  ExpectPoint(ellipse->p[1], 20, 0, 0);
  EXPECT_DOUBLE_EQ(ellipse->ratio, 0.5);
  EXPECT_DOUBLE_EQ(ellipse->endAngle, M_PI);

  const DxfEntity* spline = FindKind(d.modelSpace, kDxfSpline);
  ASSERT_NE(spline, nullptr);
  EXPECT_EQ(spline->spline.degree, 2);
  EXPECT_EQ(spline->spline.flags, 12);
  EXPECT_EQ(spline->spline.knots.size(), 6u);
  ASSERT_EQ(spline->spline.weights.size(), 3u);
  ExpectPoint(spline->spline.control[1], 10, 10, 0);

  const DxfEntity* mtext = FindKind(d.modelSpace, kDxfMtext);
  ASSERT_NE(mtext, nullptr);
  EXPECT_EQ(mtext->pieces, (std::vector<std::string>{"First piece ", "second piece ", "last piece"}));
  EXPECT_DOUBLE_EQ(mtext->rotation, 0.5 * M_PI / 180) << "MTEXT's rotation is in degrees, as for the other kinds";
  EXPECT_DOUBLE_EQ(mtext->height, 5.0);

  const DxfEntity* leader = FindKind(d.modelSpace, kDxfLeader);
  ASSERT_NE(leader, nullptr);
  ASSERT_EQ(leader->vertices.size(), 2u);
  EXPECT_EQ(leader->leaderFlags[1], 1);
  ExpectPoint(leader->p[1], 1, 0, 0);  // a direction keeps its length

  const DxfEntity* hatch = FindKind(d.modelSpace, kDxfHatch);
  ASSERT_NE(hatch, nullptr);
  EXPECT_EQ(hatch->patternName, "ANSI31");
  ASSERT_EQ(hatch->paths.size(), 2u);
  EXPECT_EQ(hatch->paths[0].vertices.size(), 4u);
  ASSERT_EQ(hatch->paths[1].edges.size(), 2u);
  EXPECT_EQ(hatch->paths[1].edges[1].type, 2);
  EXPECT_DOUBLE_EQ(hatch->paths[1].edges[1].radius, 10.0);
  EXPECT_NEAR(hatch->paths[1].edges[1].endAngle, M_PI, 1e-12);
  ASSERT_EQ(hatch->patternLines.size(), 1u);
  EXPECT_NEAR(hatch->patternLines[0].angle, M_PI / 4, 1e-12);

  // Element points along each vertex's miter, colours from the style.
  const DxfEntity* mline = FindKind(d.modelSpace, kDxfMline);
  ASSERT_NE(mline, nullptr);
  EXPECT_EQ(mline->elementCount, 2);
  EXPECT_EQ(mline->vertexCount, 3);
  ASSERT_EQ(mline->elementPoints.size(), 6u);
  ExpectPoint(mline->elementPoints[0].p, 0, 5, 0);
  ExpectPoint(mline->elementPoints[3].p, 45, -5, 0);
  EXPECT_EQ(mline->elementPoints[0].colour, 1);
  EXPECT_EQ(mline->elementPoints[1].colour, 5);  // BYLAYER: layer 0's colour
  EXPECT_EQ(mline->mlineSegments.size(), 4u);

  const DxfEntity* wipeout = FindKind(d.modelSpace, kDxfWipeout);
  ASSERT_NE(wipeout, nullptr);
  ASSERT_EQ(wipeout->vertices.size(), 4u);
  ExpectPoint(wipeout->vertices[0].p, -5, 5, 0);
  ExpectPoint(wipeout->vertices[2].p, 15, -5, 0);

  const DxfEntity* box = FindKind(d.modelSpace, kDxfInsert);
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->clip.size(), 4u);
  ExpectPoint(box->clip[2], 20, 30, 0);
  const DxfEntity* xref = FindKind(d.modelSpace, kDxfXrefInsert);
  ASSERT_NE(xref, nullptr);
  ASSERT_NE(xref->block, nullptr);
  EXPECT_EQ(xref->block->xrefPath, "plans\\ground.dwg");

  // Paper space and sheets from the layouts, in tab order.
  ASSERT_EQ(d.paperSpace.size(), 2u);
  EXPECT_EQ(d.paperSpace[1].kind, kDxfViewport);
  EXPECT_DOUBLE_EQ(d.paperSpace[1].viewWidth, 100.0);
  ASSERT_EQ(d.layouts.size(), 2u);
  EXPECT_EQ(d.layouts[0].name, "Layout1");
  EXPECT_EQ(d.layouts[1].name, "Layout2");
  EXPECT_DOUBLE_EQ(d.layouts[1].paperWidth, 420.0);
  EXPECT_EQ(d.LayoutEntities(d.layouts[0]), &d.paperSpace);
  const std::vector<DxfEntity>* second = d.LayoutEntities(d.layouts[1]);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(second->size(), 1u);
  ExpectPoint((*second)[0].p[1], 50, 50, 0);
}

TEST(DxfReader, NumbersUseThePointWhateverTheLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = old ? old : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  DxfDrawing d;
  const DxfError err = DxfRead(DxfText({{0, "SECTION"}, {2, "ENTITIES"}, {0, "CIRCLE"}, {8, "0"}, {10, "1.25"},
                                        {20, "-2.5e1"}, {30, "+0.5"}, {40, " 3.75 "}, {0, "ENDSEC"}, {0, "EOF"}}),
                               d);
  std::setlocale(LC_NUMERIC, saved.c_str());
  ASSERT_FALSE(err);
  ASSERT_EQ(d.modelSpace.size(), 1u);
  ExpectPoint(d.modelSpace[0].p[0], 1.25, -25, 0.5);
  EXPECT_DOUBLE_EQ(d.modelSpace[0].radius, 3.75);
  EXPECT_EQ(d.modelSpace[0].colour, 7);  // BYLAYER on an unknown layer
}

TEST(DxfReader, TextsOfNewerFilesArriveInWindows1252WithEscapesForTheRest) {
  DxfDrawing d;
  ASSERT_FALSE(DxfRead(DxfText({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1024"}, {0, "ENDSEC"},
                                {0, "SECTION"}, {2, "ENTITIES"}, {0, "TEXT"}, {8, "M\xc3\xbcller"},
                                {1, "\xe2\x88\x85 10 \xe2\x82\xac \xff"}, {0, "ENDSEC"}, {0, "EOF"}}),
                       d));
  ASSERT_EQ(d.modelSpace.size(), 1u);
  EXPECT_EQ(d.modelSpace[0].layer, "M\xfcller");
  // The euro sign has a Windows-1252 byte, the empty-set sign has none; a
  // byte that is no UTF-8 is kept as it is.
  EXPECT_EQ(d.modelSpace[0].pieces[0], "\\U+2205 10 \x80 \xff");
}

TEST(DxfReader, DamagedFilesGiveTheirMessageAndLineAndNoRecords) {
  struct Case {
    const char* name;
    std::string bytes;
    int32_t message;
    int32_t line;
  };
  const std::string head = "0\nSECTION\n2\nENTITIES\n0\nLINE\n";  // lines 1..6
  const std::string tail = "0\nENDSEC\n0\nEOF\n";
  const Case cases[] = {
      {"code not an integer", head + "8\n0\nx1\n1.0\n", kMsgDxfCodeNotInteger, 9},
      {"number not readable", head + "10\n1,5\n" + tail, kMsgDxfBadNumber, 8},
      {"number not finite", head + "10\ninf\n" + tail, kMsgDxfBadNumber, 8},
      {"nan", head + "40\nnan\n" + tail, kMsgDxfBadNumber, 8},
      {"trailing text", head + "10\n1.0abc\n" + tail, kMsgDxfBadNumber, 8},
      {"odd line count", head + "10\n1.0\n20", kMsgDxfGroupCut, 9},
      {"section left open", head + "10\n1.0\n", kMsgDxfSectionOpen, 8},
      {"section inside section", head + "0\nSECTION\n2\nBLOCKS\n", kMsgDxfSectionOpen, 7},
      {"integer out of range", head + "62\n99999999999\n" + tail, kMsgDxfBadNumber, 8},
      {"not a dxf file", "hello\nworld\n", kMsgDxfCodeNotInteger, 1},
      {"empty file", "", kMsgDxfNotDxf, 0},
      {"code out of range", "5000\nX\n", kMsgDxfCodeNotInteger, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DxfDrawing d;
    d.layers.push_back({});
    const DxfError err = DxfRead(c.bytes, d);
    EXPECT_EQ(err.message, c.message);
    EXPECT_EQ(err.line, c.line);
    EXPECT_TRUE(d.modelSpace.empty());
    EXPECT_TRUE(d.layers.empty());
  }
  const std::string text = DxfErrorText({kMsgDxfBadNumber, 8});
  EXPECT_NE(text.find(" 8: "), std::string::npos) << text;
}

TEST(DxfReader, CountsBeyondWhatFollowsReadWhatFollows) {
  DxfDrawing d;
  ASSERT_FALSE(DxfRead(DxfText({{0, "SECTION"}, {2, "ENTITIES"},
                                {0, "LWPOLYLINE"}, {90, "1000000"}, {10, "1"}, {20, "2"},
                                {0, "SPLINE"}, {71, "3"}, {72, "99999"}, {73, "50000"}, {40, "0"}, {10, "1"}, {20, "1"},
                                {0, "HATCH"}, {91, "70000"}, {92, "2"}, {72, "0"}, {93, "9999"}, {10, "0"}, {20, "0"},
                                {78, "5"}, {53, "0"}, {79, "100000"}, {49, "1"},
                                {0, "MLINE"}, {72, "9999"}, {73, "9999"}, {11, "0"}, {21, "0"}, {31, "0"},
                                {0, "ENDSEC"}, {0, "EOF"}}),
                       d));
  ASSERT_EQ(d.modelSpace.size(), 4u);
  EXPECT_EQ(d.modelSpace[0].vertices.size(), 1u);
  EXPECT_EQ(d.modelSpace[1].spline.knots.size(), 1u);
  EXPECT_EQ(d.modelSpace[1].spline.control.size(), 1u);
  ASSERT_EQ(d.modelSpace[2].paths.size(), 1u);
  EXPECT_EQ(d.modelSpace[2].paths[0].vertices.size(), 1u);
  ASSERT_EQ(d.modelSpace[2].patternLines.size(), 1u);
  EXPECT_EQ(d.modelSpace[2].patternLines[0].dashes.size(), 1u);
  // An element count without element parameters gives no points.
  EXPECT_EQ(d.modelSpace[3].vertexCount, 1);
  EXPECT_EQ(d.modelSpace[3].elementCount, 0);
  EXPECT_TRUE(d.modelSpace[3].elementPoints.empty());
}

TEST(DxfReader, DwgAndBinaryFilesAreRefused) {
  const std::string dir = ::testing::TempDir();
  const auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir + name, std::ios::binary) << bytes;
    return dir + name;
  };
  DxfDrawing d;
  EXPECT_EQ(DxfReadFile(write("plan.dwg", "anything"), d).message, kMsgDxfDwgRefused);
  EXPECT_EQ(DxfReadFile(write("plan_dwg.dxf", std::string("AC1015\0\0\0", 9)), d).message, kMsgDxfDwgRefused);
  // A binary file is read as its groups: one of none is no DXF file.
  EXPECT_EQ(DxfReadFile(write("bin.dxf", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22)), d).message,
            kMsgDxfNotDxf);
  EXPECT_EQ(DxfReadFile(dir + "missing.dxf", d).message, kMsgDxfNotDxf);
  EXPECT_FALSE(DxfReadFile(write("ok.dxf", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n"), d));
}

// R12 viewports name their frozen layers in their extended data; names of
// no layer are left out.
TEST(DxfReader, R12ViewportKeepsItsFrozenLayersByName) {
  const std::string bytes =
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nWALLS\n70\n0\n62\n1\n0\nLAYER\n2\nDOORS\n70\n0\n62\n2\n"
      "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nVIEWPORT\n8\n0\n67\n1\n10\n5\n20\n4\n30\n0\n40\n10\n41\n8\n"
      "68\n2\n69\n2\n1001\nACAD\n1000\nMVIEW\n1002\n{\n1070\n16\n1002\n{\n1003\nwalls\n1003\nGONE\n1002\n}\n1002\n}\n"
      "0\nENDSEC\n0\nEOF\n";
  DxfDrawing d;
  ASSERT_FALSE(DxfRead(bytes, d));
  ASSERT_EQ(d.paperSpace.size(), 1u);
  EXPECT_EQ(d.paperSpace[0].frozenLayers, std::vector<std::string>{"WALLS"});
}

}  // namespace
}  // namespace krvn::dxf

namespace krvn::dxf {
namespace {

// An insert's clip comes into the block's coordinates through the
// filter's two matrices: out of the boundary's own frame (here moved by
// (1, 2)) into the drawing, and by the inverse of the insert (at (100, 50),
// twice the size) into the block. The planes' distances follow the same
// way, and a filter switched off keeps its boundary, not clipping.
TEST(DxfReader, ClipBoundariesComeIntoTheBlockThroughTheFiltersMatrices) {
  std::string bytes = DxfText({{0, "SECTION"}, {2, "ENTITIES"}, {0, "INSERT"}, {5, "A1"},
                               {102, "{ACAD_XDICTIONARY"}, {360, "D1"}, {102, "}"}, {8, "0"}, {2, "B"},
                               {10, "100"}, {20, "50"}, {41, "2"}, {42, "2"}, {43, "2"}, {0, "ENDSEC"},
                               {0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}, {5, "D1"}, {3, "ACAD_FILTER"},
                               {360, "D2"}, {0, "DICTIONARY"}, {5, "D2"}, {3, "SPATIAL"}, {360, "F1"},
                               {0, "SPATIAL_FILTER"}, {5, "F1"}, {100, "AcDbFilter"}, {100, "AcDbSpatialFilter"},
                               {70, "3"}, {10, "111"}, {20, "62"}, {10, "121"}, {20, "62"}, {10, "121"}, {20, "72"},
                               {210, "0"}, {220, "0"}, {230, "1"}, {11, "0"}, {21, "0"}, {31, "0"}, {71, "0"},
                               {72, "1"}, {40, "5"}, {73, "1"}, {41, "-2"}});
  for (const char* v : {"0.5", "0", "0", "-50", "0", "0.5", "0", "-25", "0", "0", "0.5", "0",  //
                        "1", "0", "0", "1", "0", "1", "0", "2", "0", "0", "1", "0"})
    bytes += std::string("40\n") + v + "\n";
  bytes += DxfText({{0, "ENDSEC"}, {0, "EOF"}});
  DxfDrawing d;
  ASSERT_FALSE(DxfRead(bytes, d));
  const DxfEntity* insert = FindKind(d.modelSpace, kDxfInsert);
  ASSERT_NE(insert, nullptr);
  ASSERT_EQ(insert->clip.size(), 3u);
  ExpectPoint(insert->clip[0], 5, 5, 0);
  ExpectPoint(insert->clip[1], 10, 5, 0);
  ExpectPoint(insert->clip[2], 10, 10, 0);
  EXPECT_FALSE(insert->clipPlanOnly);
  EXPECT_NEAR(insert->clipLow, -1, 1e-9);
  EXPECT_NEAR(insert->clipHigh, 2.5, 1e-9);
  EXPECT_FALSE(insert->clipOn);
}

}  // namespace
}  // namespace krvn::dxf
