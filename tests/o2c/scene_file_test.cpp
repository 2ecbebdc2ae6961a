// The object viewer's scene file: what the writer stores reads back whole,
// and a damaged or foreign file loads nothing.
#include "o2c/player/scene_file.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>
#include <QtGui/QImage>
#include <sched.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/krvn_test.h"

namespace krvn {
namespace {

SceneMaterialBlock Block(float r, float g, float b, int32_t options) {
  SceneMaterialBlock m;
  m.diffuse[0] = r;
  m.diffuse[1] = g;
  m.diffuse[2] = b;
  m.options = options;
  return m;
}

// A unit cube in red (hard edges), a textured quad beside it with its own
// u and v and one soft edge, and a lamp above.
class SceneFileTest : public test::KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    texture = nativePath("brick.png");
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(qRgb(0, 200, 0));
    ASSERT_TRUE(image.save(QString::fromStdString(texture)));
    const SceneMaterialBlock red = Block(1, 0, 0, 0);
    writer.options().background = 0x00FFEEDD;
    writer.options().origin[0] = 1000.5;
    writer.BeginObject(30);
    const float c[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto& f : faces) {
      ScenePoint p[4];
      for (int k = 0; k < 4; ++k) p[k] = ScenePoint{c[f[k]][0], c[f[k]][1], c[f[k]][2], 0, 0};
      writer.Quad(p[0], p[1], p[2], p[3], 15, red, "");
    }
    EXPECT_EQ(writer.EndObject(), 6);
    writer.BeginObject(0);
    writer.Polygon({{2, 0, 0, 0, 0}, {3, 0, 0, 1, 0}, {3, 0, 1, 1, 1}, {2, 0, 1, 0, 1}}, 0b1011,
                   Block(1, 1, 1, kSceneMatTextured), texture);
    EXPECT_EQ(writer.EndObject(), 1);
    const float lampAt[3] = {0.5f, 0.5f, 3}, lampColour[3] = {1, 0.5f, 0.25f};
    writer.Lamp(lampAt, lampColour);
    EXPECT_TRUE(writer.Instance(0, SceneObject{}.matrix));
    std::array<float, 16> moved = SceneObject{}.matrix;
    moved[12] = 5;
    EXPECT_TRUE(writer.Instance(1, moved));
    EXPECT_FALSE(writer.Instance(2, moved)) << "no such object";
    file = nativePath("scene.o2c");
  }
  std::vector<uint8_t> Bytes() {
    const std::string s = readFile("scene.o2c");
    return std::vector<uint8_t>(s.begin(), s.end());
  }
  SceneWriter writer;
  std::string texture, file;
};

TEST_F(SceneFileTest, WhatTheWriterStoresReadsBack) {
  for (bool merged : {false, true}) {
    SCOPED_TRACE(merged ? "merged" : "textures as files");
    writer.options().merged = merged;
    std::string error;
    ASSERT_TRUE(writer.Write(file, error)) << error;
    Scene s;
    ASSERT_TRUE(ReadSceneFile(file, s, error)) << error;
    EXPECT_EQ(s.options.background, 0x00FFEEDDu);
    EXPECT_EQ(s.options.phi, 225);
    EXPECT_EQ(s.options.psi, 30);
    EXPECT_EQ(s.options.zoom, 1);
    EXPECT_EQ(s.options.merged, merged);
    EXPECT_EQ(s.options.origin[0], 1000.5);
    // Materials once each, the texture numbered from 1.
    ASSERT_EQ(s.materials.size(), 2u);
    EXPECT_EQ(s.materials[0].block.diffuse[0], 1);
    EXPECT_EQ(s.materials[0].block.diffuse[1], 0);
    EXPECT_EQ(s.materials[0].block.texture, 0);
    EXPECT_EQ(s.materials[1].block.texture, 1);
    EXPECT_EQ(s.materials[1].block.options, kSceneMatTextured);
    EXPECT_EQ(s.materials[1].texture, texture);
    ASSERT_EQ(s.textures.size(), 1u);
    EXPECT_EQ(s.textures[0].path, texture);
    EXPECT_EQ(s.textures[0].bytes.empty(), !merged);
    ASSERT_EQ(s.objects.size(), 2u);
    const SceneObject& cube = s.objects[0];
    EXPECT_EQ(cube.smoothing, 30);
    ASSERT_EQ(cube.polygons.size(), 6u);
    ASSERT_EQ(cube.points.size(), 24u);
    EXPECT_EQ(cube.points[6].x, 1);
    EXPECT_EQ(cube.points[6].z, 1);
    for (uint8_t h : cube.hard) EXPECT_EQ(h, 1);
    const SceneObject& quad = s.objects[1];
    EXPECT_EQ(quad.matrix[12], 5);
    ASSERT_EQ(quad.polygons.size(), 1u);
    EXPECT_EQ(quad.polygons[0].material, 1);
    EXPECT_EQ(quad.points[2].u, 1);
    EXPECT_EQ(quad.points[2].v, 1);
    EXPECT_EQ(quad.points[3].v, 1);
    EXPECT_EQ(quad.hard, (std::vector<uint8_t>{1, 1, 0, 1}));
    ASSERT_EQ(s.lamps.size(), 1u);
    EXPECT_EQ(s.lamps[0].position[2], 3);
    EXPECT_EQ(s.lamps[0].colour[2], 0.25f);
  }
}

// The bytes of a scene are fixed: a scene read back writes the same bytes,
// and a scene without temporary paths always hashes to the same value.
TEST_F(SceneFileTest, AWrittenSceneReadsBackAndWritesTheSameBytes) {
  std::string error;
  ASSERT_TRUE(writer.Write(file, error)) << error;
  const std::vector<uint8_t> whole = Bytes();
  Scene s;
  ASSERT_TRUE(SceneFromBytes(whole.data(), whole.size(), s, error)) << error;
  EXPECT_EQ(SceneToBytes(s), whole);
  s.textures[0].path = "brick.png";
  s.materials[1].texture = "brick.png";
  s.textures[0].bytes = {1, 2, 3};
  const std::vector<uint8_t> fixed = SceneToBytes(s);
  uint64_t hash = 1469598103934665603ull;
  for (uint8_t b : fixed) hash = (hash ^ b) * 1099511628211ull;
  EXPECT_EQ(fixed.size(), 1080u);
  EXPECT_EQ(hash, 17689661122190965395ull);
}

TEST_F(SceneFileTest, DamagedOrForeignFilesLoadNothing) {
  std::string error;
  ASSERT_TRUE(writer.Write(file, error)) << error;
  const std::vector<uint8_t> whole = Bytes();
  Scene s;
  // Every cut, between chunks too.
  for (size_t n = 0; n < whole.size(); ++n) {
    s.materials.resize(1);
    EXPECT_FALSE(SceneFromBytes(whole.data(), n, s, error)) << "cut at " << n;
    EXPECT_TRUE(s.materials.empty() && s.objects.empty());
  }
  struct Damage {
    const char* what;
    size_t at;
    std::vector<uint8_t> bytes;
  };
  // The first object's chunk follows the options, texture and materials.
  auto objectAt = [&] {
    for (size_t k = 12; k + 8 <= whole.size();) {
      uint32_t len = 0;
      std::memcpy(&len, whole.data() + k + 4, 4);
      if (std::memcmp(whole.data() + k, "OBJT", 4) == 0) return k + 8;
      k += 8 + len;
    }
    return size_t{0};
  };
  const size_t obj = objectAt();
  ASSERT_NE(obj, 0u);
  const std::vector<Damage> cases = {
      {"another program's O2C header", 0, {'O', '2', 'C', 0, 1, 0, 0, 0}},
      {"a later version", 8, {2, 0, 0, 0}},
      {"a chunk longer than the file", 16, {0xFF, 0xFF, 0xFF, 0x7F}},
      {"a polygon count beyond the object", obj + 68, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"a polygon of two points", obj + 72, {2, 0}},
      {"a polygon of 257 points", obj + 72, {1, 1}},
      {"an unknown material", obj + 76, {9, 0, 0, 0}},
  };
  for (const Damage& d : cases) {
    std::vector<uint8_t> bytes = whole;
    std::copy(d.bytes.begin(), d.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(d.at));
    error.clear();
    EXPECT_FALSE(SceneFromBytes(bytes.data(), bytes.size(), s, error)) << d.what;
    EXPECT_FALSE(error.empty()) << d.what;
    EXPECT_TRUE(s.objects.empty()) << d.what;
  }
  EXPECT_TRUE(SceneFromBytes(whole.data(), whole.size(), s, error)) << error;
}

TEST_F(SceneFileTest, PolygonsOutsideTheBoundsAreRefused) {
  writer.BeginObject(0);
  const SceneMaterialBlock m;
  EXPECT_FALSE(writer.Polygon(std::vector<ScenePoint>(2), -1, m, ""));
  EXPECT_FALSE(writer.Polygon(std::vector<ScenePoint>(257), -1, m, ""));
  EXPECT_TRUE(writer.Polygon(std::vector<ScenePoint>(256), -1, m, ""));
  EXPECT_EQ(writer.EndObject(), 1);
  EXPECT_FALSE(writer.Polygon(std::vector<ScenePoint>(3), -1, m, "")) << "outside an object";
}

// A scene of 40,000 polygons of 3 to 14 corners, and the stream of it into
// path: the scene as the file is to hold it (positions less the origin).
Scene StreamManyBuffers(const std::string& path) {
  Scene scene;
  scene.options.origin[1] = 2.0;
  scene.materials.push_back(SceneMaterial{Block(0, 0, 1, 0), ""});
  SceneObject o;
  std::vector<int32_t> edges;
  for (uint32_t i = 0; i < 40000; ++i) {
    const uint16_t n = static_cast<uint16_t>(3 + i % 12);
    o.polygons.push_back(ScenePolygon{static_cast<uint32_t>(o.points.size()), n, 0});
    edges.push_back(static_cast<int32_t>(i % 3 == 0 ? -1 : i));
    for (uint32_t k = 0; k < n; ++k) {
      o.points.push_back(ScenePoint{static_cast<float>(i), static_cast<float>(k) + 2.0f, 1, 0.5f, 0.25f});
      o.hard.push_back(edges.back() == -1 || (k < 32 && ((static_cast<uint32_t>(edges.back()) >> k) & 1u)) ? 1 : 0);
    }
  }
  {
    SceneFileStream out(path, scene.options);
    out.Material(scene.materials[0]);
    SceneObjectView v;
    v.smoothing = o.smoothing;
    v.matrix = o.matrix.data();
    v.points = o.points.data();
    v.polygons = o.polygons.data();
    v.edges = edges.data();
    v.polygonCount = o.polygons.size();
    const float shift[3] = {0, 2, 0};
    out.Object(v, shift);
    std::string error;
    EXPECT_TRUE(out.Close(error)) << error;
  }
  for (ScenePoint& p : o.points) p.y -= 2.0f;
  scene.objects.push_back(o);
  return scene;
}

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A scene many times the stream's buffers streams in the bytes the scene
// writer makes of it, positions less the origin; a stream given up before
// its end, or one whose folder is missing, leaves no file.
TEST_F(SceneFileTest, AStreamedSceneOfManyBuffersIsTheWrittenSceneAndAFailedOneLeavesNothing) {
  const std::string path = nativePath("big.o2c");
  Scene scene = StreamManyBuffers(path);
  const std::vector<uint8_t> bytes = FileBytes(path);
  ASSERT_GT(bytes.size(), size_t{4} << 20);
  EXPECT_TRUE(SceneToBytes(scene) == bytes);

  const std::string abandoned = nativePath("abandoned.o2c");
  {
    SceneFileStream out(abandoned, scene.options);
    for (int i = 0; i < 40; ++i) out.Material(SceneMaterial{Block(1, 0, 0, 0), std::string(100000, 'x')});
  }
  EXPECT_FALSE(std::filesystem::exists(abandoned));
  EXPECT_FALSE(std::filesystem::exists(abandoned + ".tmp"));
  SceneFileStream lost(nativePath("no/such/folder/scene.o2c"), scene.options);
  std::string error;
  EXPECT_FALSE(lost.Close(error));
  EXPECT_FALSE(error.empty());
}

// A process that may run on one processor only writes without a thread of
// its own beside the stream: the same bytes.
TEST_F(SceneFileTest, AStreamOnOneProcessorWritesTheSameBytes) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  int first = 0;
  while (first < CPU_SETSIZE && !CPU_ISSET(first, &all)) ++first;
  ASSERT_LT(first, CPU_SETSIZE);
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  ASSERT_EQ(QThread::idealThreadCount(), 1);
  const std::string path = nativePath("one.o2c");
  const Scene scene = StreamManyBuffers(path);
  EXPECT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  const std::vector<uint8_t> bytes = FileBytes(path);
  ASSERT_GT(bytes.size(), size_t{4} << 20);
  EXPECT_TRUE(SceneToBytes(scene) == bytes);
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

}  // namespace
}  // namespace krvn
