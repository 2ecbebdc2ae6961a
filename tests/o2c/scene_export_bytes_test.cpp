// The bytes the scene export streams to its file are the bytes the scene
// file's own writer makes of the same scene: checked on drawings that touch
// every kind of polygon, split areas, hard edges, a lamp, the ground plane
// and a texture carried in the file.
#include <gtest/gtest.h>

#include <QtGui/QImage>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/settings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "o2c/export/scene_export.h"
#include "o2c/export/writer_libraries.h"
#include "o2c/materials/material_files.h"
#include "database/material_table.h"
#include "o2c/player/scene_file.h"
#include "o2c/viewer/viewer_settings.h"
#include "platform/paths.h"
#include "shading/settings/light_markers.h"
#include "database/shade_settings.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

class SceneExportBytesTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    InstallMaterials();
    UseDefaultProps();
    layer = UseLayer().addr;
    SetSvViewerObjectsBy(0);
  }
  void Store(EntRecord e, int16_t material) {
    AddEntity(e, layer);
    e = ReadEntity(e.addr);
    e.material = material;
    ASSERT_TRUE(ent_update(e));
  }
  static EntRecord Box(point o, double size) {
    EntRecord e;
    ent_init(e, kEntBox);
    EntBox b{};
    b.corners[0] = o;
    b.corners[1] = point{o.x + size, o.y, o.z};
    b.corners[2] = point{o.x, o.y + size, o.z};
    b.corners[3] = point{o.x, o.y, o.z + size};
    e.box = b;
    return e;
  }
  static EntRecord Polygon(const std::vector<point>& pts) {
    EntRecord e;
    ent_init(e, kEntPolygon);
    e.poly.nverts = static_cast<int32_t>(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) e.poly.verts[i] = pts[i];
    return e;
  }
  int16_t Material(const std::string& name, int32_t diffuse, bool smooth, const std::string& texture = "") {
    MaterialRec m = MatNoneDefaults();
    SetMatName(m, name);
    m.diffuseColor = diffuse;
    m.smoothing = smooth ? 1 : 0;
    if (!texture.empty()) {
      SetMatTexture(m, texture);
      m.textureOn = 1;
      m.textureScale = 2.0;
    }
    MatOptionsToWord(m);
    return matTableGet(&space, m, false);
  }
  std::vector<uint8_t> Bytes(const std::string& name) const {
    const std::string s = readFile(name);
    return std::vector<uint8_t>(s.begin(), s.end());
  }
  lgl_addr layer{};
};

TEST_F(SceneExportBytesTest, ADrawingOfEveryPolygonKindIsWrittenAsTheSceneWriterWritesIt) {
  const int16_t hard = Material("Hard", 0x0000C8, false), soft = Material("Soft", 0x00C800, true);
  for (int i = 0; i < 3; ++i) Store(Box({i * 1500.0, 0, 0}, 1000), i == 1 ? soft : hard);
  // Six corners, beyond what a triangle or quad call takes; then a quad
  // without a material of its own.
  Store(Polygon({{0, 3000, 0}, {800, 3000, 0}, {1200, 3500, 0}, {800, 4000, 0}, {0, 4000, 0}, {-400, 3500, 0}}),
        soft);
  Store(Polygon({{5000, 0, 0}, {5600, 0, 0}, {5600, 700, 300}, {5000, 700, 300}}), 0);
  GLLights lights;
  GLShadeSettings shade;
  ReadGLShadeSettings(lights, shade);
  for (int32_t n = 1; n <= kGLLightCount; ++n) SetGLLightOn(n, false, false);
  SetGLLightPos(2, point{2000, -3000, 5000}, false);
  SetGLLightColor(2, 0x0040FF80);
  SetGLLightOn(2, true, false);
  Write_Ini_String("o2cViewer", "MaxPolygonsPerMaterial", "10");
  TViewVazez v(false);
  v.settings.groundPlane = true;
  ASSERT_TRUE(v.Export(programDir() + "every.o2c"));
  EXPECT_EQ(LmLiveHandles(), 0);
  const std::vector<uint8_t> bytes = Bytes("every.o2c");
  Scene s;
  std::string error;
  ASSERT_TRUE(SceneFromBytes(bytes.data(), bytes.size(), s, error)) << error;
  EXPECT_GT(s.objects.size(), 4u) << "boxes split at ten, the polygons, the lamp and the ground";
  EXPECT_EQ(s.lamps.size(), 1u);
  EXPECT_EQ(SceneToBytes(s), bytes);
}

TEST_F(SceneExportBytesTest, ATexturedMergedSceneIsWhatTheSceneWriterMakesOfItReadBack) {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::green);
  ASSERT_TRUE(image.save(QString::fromStdString(nativePath("wood.png"))));
  const int16_t wood = Material("Wood", 0x808080, true, programDir() + "wood.png");
  const int16_t red = Material("Red", 0x0000FF, false);
  Store(Box({0, 0, 0}, 1000), wood);
  Store(Box({2000, 0, 0}, 1000), red);
  Store(Polygon({{0, 2000, 0}, {900, 2000, 0}, {900, 2600, 0}, {450, 3000, 0}, {0, 2600, 0}}), wood);
  Write_Ini_String("o2cViewer", "MergeTextures", "TRUE");
  TViewVazez v(false);
  ASSERT_TRUE(v.Export(programDir() + "wood.o2c"));
  const std::vector<uint8_t> bytes = Bytes("wood.o2c");
  Scene s;
  std::string error;
  ASSERT_TRUE(SceneFromBytes(bytes.data(), bytes.size(), s, error)) << error;
  ASSERT_EQ(s.textures.size(), 1u);
  EXPECT_FALSE(s.textures[0].bytes.empty()) << "the image itself is in the scene";
  EXPECT_EQ(SceneToBytes(s), bytes);
}

// The boxes of three materials taken in turn (each face goes to another
// area than the face before it), split areas, a polygon of six corners, a
// lamp and the ground plane: the file must stay, byte for byte, the one the
// export wrote before its polygon path was made faster
// (tests/fixtures/scene_export/mixed.o2c).
TEST_F(SceneExportBytesTest, AMixedDrawingIsWrittenByteForByteAsBefore) {
  const int16_t kinds[3] = {Material("Hard", 0x0000C8, false), Material("Soft", 0x00C800, true),
                            Material("Blue", 0xC80000, true)};
  for (int i = 0; i < 12; ++i) Store(Box({i * 1300.0, (i % 4) * 900.0, (i % 3) * 250.0}, 700 + 25 * i), kinds[i % 3]);
  Store(Polygon({{0, 5000, 0}, {800, 5000, 0}, {1200, 5500, 0}, {800, 6000, 0}, {0, 6000, 0}, {-400, 5500, 0}}),
        kinds[1]);
  Store(Polygon({{5000, 5000, 0}, {5600, 5000, 0}, {5600, 5700, 300}, {5000, 5700, 300}}), 0);
  GLLights lights;
  GLShadeSettings shade;
  ReadGLShadeSettings(lights, shade);
  for (int32_t n = 1; n <= kGLLightCount; ++n) SetGLLightOn(n, false, false);
  SetGLLightPos(3, point{-2000, 3000, 4000}, false);
  SetGLLightColor(3, 0x00FF8040);
  SetGLLightOn(3, true, false);
  Write_Ini_String("o2cViewer", "MaxPolygonsPerMaterial", "7");
  TViewVazez v(false);
  v.settings.groundPlane = true;
  ASSERT_TRUE(v.Export(programDir() + "mixed.o2c"));
  const std::vector<uint8_t> bytes = Bytes("mixed.o2c");
  const std::string fixture = std::string(KRVN_TEST_FIXTURES_DIR) + "/scene_export/mixed.o2c";
  std::ifstream in(fixture, std::ios::binary);
  ASSERT_TRUE(in) << fixture;
  const std::vector<uint8_t> before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), before.size());
  EXPECT_TRUE(bytes == before);
}

// A drawing of many materials, every one its own colour and every other one
// hard-edged, the boxes taken in turn through them, with polygons of three,
// five and six corners and a split at the polygon limit: the file must stay,
// byte for byte, the one the export wrote before its per-material costs were
// cut. The whole file (several megabytes) is kept as its size and a 64-bit
// FNV-1a sum of its bytes, taken from the export as it was.
TEST_F(SceneExportBytesTest, ADrawingOfAThousandMaterialsIsWrittenByteForByteAsBefore) {
  constexpr int kMaterials = 1000;
  std::vector<int16_t> numbers;
  for (int m = 0; m < kMaterials; ++m)
    numbers.push_back(Material("Material " + std::to_string(m), 0x101010 * (m % 15) + m / 15, m % 2 == 0));
  for (int i = 0; i < 6000; ++i)
    Store(Box({(i % 80) * 1700.0, (i / 80) * 1300.0, (i % 7) * 110.0}, 600 + (i % 13) * 35), numbers[(i * 7) % kMaterials]);
  for (int i = 0; i < 300; ++i) {
    const double x = i * 900.0, y = -5000;
    Store(Polygon({{x, y, 0}, {x + 600, y, 0}, {x + 300, y + 500, 40}}), numbers[i % kMaterials]);
    Store(Polygon({{x, y - 2000, 0}, {x + 600, y - 2000, 0}, {x + 800, y - 1500, 0}, {x + 300, y - 1200, 0},
                   {x - 200, y - 1500, 0}}),
          numbers[(i * 3) % kMaterials]);
    Store(Polygon({{x, y - 4000, 0}, {x + 500, y - 4000, 0}, {x + 700, y - 3600, 0}, {x + 500, y - 3200, 0},
                   {x, y - 3200, 0}, {x - 200, y - 3600, 0}}),
          0);
  }
  Write_Ini_String("o2cViewer", "MaxPolygonsPerMaterial", "40");
  TViewVazez v(false);
  ASSERT_TRUE(v.Export(programDir() + "many.o2c"));
  EXPECT_EQ(LmLiveHandles(), 0);
  const std::vector<uint8_t> bytes = Bytes("many.o2c");
  uint64_t sum = 0xcbf29ce484222325ull;
  for (uint8_t b : bytes) sum = (sum ^ b) * 0x100000001b3ull;
  EXPECT_EQ(bytes.size(), 3528152u);
  EXPECT_EQ(sum, 15216435372501193671ull);
}

}  // namespace
}  // namespace krvn
