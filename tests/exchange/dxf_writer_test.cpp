#include "exchange/dwg/dxf_writer.h"

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "exchange/dwg/dxf_reader.h"
#include "exchange/dxf_readback.h"
#include "support/krvn_test.h"

namespace krvn::dxf {
namespace {

namespace fs = std::filesystem;

class DxfWriterTest : public test::KrvnTest {
 protected:
  // A small file through every operation in its order: two layers, one
  // block with a line, and in model space a line, a circle, an arc, a point,
  // a 3D face, a closed light-weight polyline and a polyface of one face.
  bool WriteSample(int32_t release, const std::string& file, std::string& error) {
    EXPECT_TRUE(InitAcadW(programDir(), error));
    EXPECT_TRUE(CreateNewFile(error, release));
    ExportHeaderRec h;
    h.extMax = point{10, 10, 0};
    EXPECT_TRUE(AddKrvnHeader(h, false, error));
    ExportLayerNode walls;
    walls.name = "WALLS";
    walls.colour = 3;
    ExportLayerNode off;
    off.name = "HIDDEN";
    off.colour = 5;
    off.on = false;
    EXPECT_TRUE(AddKrvnLayers({walls, off}, error));
    EXPECT_TRUE(CreateNewBlock("DOOR", "C:\\SYM\\DOOR"));
    ExportEntityRec line;
    line.type = kExpLine;
    line.layer = "WALLS";
    line.p[0] = point{0, 0, 0};
    line.p[1] = point{1, 2, 0};
    AddKrvnEntity(line);
    EndBlock(0);
    EXPECT_TRUE(BlockAlreadyExists("DOOR"));
    EXPECT_FALSE(CreateNewBlock("DOOR", ""));
    SettoModelSpace();

    line.p[1] = point{3, 0, 0.5};
    line.thickness = 3;
    AddKrvnEntity(line);
    ExportEntityRec circle;
    circle.type = kExpCircle;
    circle.p[0] = point{5, 5, 0};
    circle.radius = 2;
    AddKrvnEntity(circle);
    ExportEntityRec arc = circle;
    arc.type = kExpArc;
    arc.startAngle = 0;
    arc.endAngle = 3.14159265358979323846 / 2;
    AddKrvnEntity(arc);
    ExportEntityRec pt;
    pt.type = kExpPoint;
    pt.p[0] = point{7, 8, 9};
    AddKrvnEntity(pt);
    ExportEntityRec face;
    face.type = kExp3dFace;
    face.p[0] = point{0, 0, 0};
    face.p[1] = point{1, 0, 0};
    face.p[2] = point{1, 1, 0};
    face.p[3] = point{1, 1, 0};
    AddKrvnEntity(face);
    ExportEntityRec lw;
    lw.type = kExpLwPolyline;
    lw.layer = "WALLS";
    lw.closed = true;
    lw.vertices = {ExportVertex{{0, 0, 0}}, ExportVertex{{4, 0, 0}, 1.0}, ExportVertex{{4, 4, 0}}};
    AddKrvnEntity(lw);
    ExportEntityRec mesh;
    mesh.type = kExpPolyline;
    mesh.flags = kExpPolyFace;
    mesh.vertexCount = 3;
    mesh.faceCount = 1;
    AddKrvnEntity(mesh);
    for (point p : {point{0, 0, 1}, point{1, 0, 1}, point{0, 1, 1}}) {
      ExportEntityRec v;
      v.type = kExpVertex;
      v.flags = kExpVertexFaceCorner;
      v.p[0] = p;
      AddKrvnEntity(v);
    }
    ExportEntityRec f;
    f.type = kExpVertex;
    f.flags = kExpVertexFace;
    f.cornerCount = 3;
    f.corners[0] = 1;
    f.corners[1] = 2;
    f.corners[2] = 3;
    AddKrvnEntity(f);
    ExportEntityRec end;
    end.type = kExpSeqend;
    AddKrvnEntity(end);
    ExportEntityRec none;  // type 0: nothing
    AddKrvnEntity(none);
    UpdateLayers({walls, off}, "WALLS");
    const bool saved = SaveFile(file, error);
    CloseAllW(error);
    return saved;
  }
  std::string File(const char* name) { return programDirNative() + "/" + name; }
};

// Both releases are read back by dxflib with their layers, the block and
// each entity where it was added; R12 carries the light-weight polyline as
// a POLYLINE of its vertices.
TEST_F(DxfWriterTest, BothReleasesReadBackWithDxflib) {
  struct Case {
    int32_t release;
    const char* version;
    int lwAsPolyline;
  };
  for (const Case& c : {Case{12, "AC1009", 1}, Case{15, "AC1015", 1}}) {
    SCOPED_TRACE(c.version);
    const std::string file = File("sample.dxf");
    std::string error;
    ASSERT_TRUE(WriteSample(c.release, file, error)) << error;
    EXPECT_TRUE(error.empty());
    test::DxfReadBack r;
    ASSERT_TRUE(r.Read(file));
    EXPECT_EQ(r.version, c.version);
    EXPECT_EQ(r.layers.count("0"), 1u);
    EXPECT_EQ(r.layers["WALLS"], 3);
    EXPECT_EQ(r.layers["HIDDEN"], -5);
    EXPECT_NE(std::find(r.blocks.begin(), r.blocks.end(), "DOOR"), r.blocks.end());
    EXPECT_EQ(r.Count("LINE", "DOOR"), 1);
    ASSERT_EQ(r.Count("LINE"), 1);
    const test::ReadEntity line = r.Of("LINE")[0];
    EXPECT_EQ(line.layer, "WALLS");
    EXPECT_EQ(line.v, (std::vector<double>{0, 0, 0, 3, 0, 0.5}));
    EXPECT_EQ(r.Count("CIRCLE"), 1);
    ASSERT_EQ(r.Count("ARC"), 1);
    EXPECT_DOUBLE_EQ(r.Of("ARC")[0].v[5], 90.0);
    EXPECT_EQ(r.Of("POINT")[0].v, (std::vector<double>{7, 8, 9}));
    ASSERT_EQ(r.Count("3DFACE"), 1);
    // The light-weight polyline and the polyface with its vertex and face
    // counts (dxflib hands over the corners, not the face records).
    ASSERT_EQ(r.Count("POLYLINE"), 1 + c.lwAsPolyline);
    EXPECT_EQ(r.Count("VERTEX"), 3 + 3);
    const test::ReadEntity mesh = r.Of("POLYLINE").back();
    EXPECT_EQ(mesh.flags & 64, 64);
    EXPECT_EQ(mesh.v[1], 3);
    EXPECT_EQ(mesh.v[2], 1);
  }
}

// Our own reader takes the same files: thickness, bulge and the polyface's
// face record survive.
TEST_F(DxfWriterTest, OurReaderReadsBothReleases) {
  for (int32_t release : {12, 15}) {
    SCOPED_TRACE(release);
    const std::string file = File("own.dxf");
    std::string error;
    ASSERT_TRUE(WriteSample(release, file, error)) << error;
    DxfDrawing d;
    ASSERT_FALSE(DxfReadFile(file, d)) << "the reader refused the file";
    EXPECT_EQ(d.header.acadVersion, release == 12 ? "AC1009" : "AC1015");
    ASSERT_NE(d.FindBlock("DOOR"), nullptr);
    int lines = 0, faces = 0;
    bool bulge = false;
    for (const DxfEntity& e : d.modelSpace) {
      if (e.kind == kDxfLine) {
        ++lines;
        EXPECT_DOUBLE_EQ(e.thickness, 3);
      }
      if (e.kind == kDxfLwPolyline)
        for (const DxfLwVertex& v : e.vertices) bulge = bulge || v.bulge == 1.0;
      if (e.kind == kDxfVertex) bulge = bulge || e.bulge == 1.0;
      if (e.kind == kDxf3dFace) ++faces;
    }
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(bulge);
    EXPECT_GE(faces, 1);
  }
}

// Bad input: a non-finite coordinate leaves the entity out and counts it;
// names beyond their fields are cut; a folder that cannot be written makes
// SaveFile false with its reason, and an earlier file of the name stays.
TEST_F(DxfWriterTest, BadInputIsLeftOutOrRefusedWithoutHarm) {
  std::string error;
  ASSERT_TRUE(InitAcadW(programDir(), error));
  ASSERT_TRUE(CreateNewFile(error, 15));
  ExportLayerNode longName;
  longName.name = std::string(100, 'L');
  ASSERT_TRUE(AddKrvnLayers({longName}, error));
  ExportEntityRec bad;
  bad.type = kExpLine;
  bad.p[1] = point{std::numeric_limits<double>::quiet_NaN(), 0, 0};
  AddKrvnEntity(bad);
  bad.p[1] = point{1, std::numeric_limits<double>::infinity(), 0};
  AddKrvnEntity(bad);
  ExportEntityRec good;
  good.type = kExpLine;
  good.layer = std::string(100, 'L');
  good.p[1] = point{1, 1, 0};
  AddKrvnEntity(good);
  EXPECT_EQ(SkippedNonFinite(), 2);

  const std::string locked = File("locked");
  fs::create_directories(locked);
  const std::string target = locked + "/old.dxf";
  { std::ofstream(target) << "earlier"; }
  ::chmod(locked.c_str(), 0555);
  const bool writable = ::access(locked.c_str(), W_OK) == 0;  // root writes anyway
  if (!writable) {
    EXPECT_FALSE(SaveFile(target, error));
    EXPECT_NE(error.find("old.dxf"), std::string::npos);
    std::ifstream in(target);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "earlier");
  }
  ::chmod(locked.c_str(), 0755);
  error.clear();
  EXPECT_FALSE(SaveFile(File("no/such/folder/x.dxf"), error));
  EXPECT_FALSE(error.empty());

  ASSERT_TRUE(SaveFile(File("cut.dxf"), error));
  CloseAllW(error);
  test::DxfReadBack r;
  ASSERT_TRUE(r.Read(File("cut.dxf")));
  EXPECT_EQ(r.layers.count(std::string(88, 'L')), 1u);
  ASSERT_EQ(r.Count("LINE"), 1);
  EXPECT_EQ(r.Of("LINE")[0].layer, std::string(88, 'L'));
}

}  // namespace
}  // namespace krvn::dxf
