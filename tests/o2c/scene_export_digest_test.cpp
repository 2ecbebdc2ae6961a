// The files the scene export writes stay, byte for byte, the files it wrote
// before its polygon path, its object builder and its material lookups were
// made faster. Drawings of every sample shape, boxes, polygons of three to
// eight corners (with corners that fall together), symbols turned and
// mirrored, textured materials, a lamp and the ground plane, in 20 and in a
// thousand materials, exported by material, by colour, by layer, as
// triangles only, turned by the model angle and as a 3DS file: each file is
// kept as its size and a 64-bit FNV-1a sum of its bytes, taken from the
// export as it was. The texture's path names the test's own folder, which
// differs from run to run: the sum is taken over the scene read back with
// that folder cut from its texture names, after checking that the file is
// exactly what the scene writer makes of what was read back.
#include <gtest/gtest.h>

#include <QtGui/QImage>

#include <cctype>
#include <string>
#include <vector>

#include "core/settings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/entity_transform.h"
#include "database/material_table.h"
#include "database/shade_settings.h"
#include "database/symbol_table.h"
#include "o2c/export/preview_frames.h"
#include "o2c/export/scene_export.h"
#include "o2c/export/scene_previews.h"
#include "o2c/export/writer_libraries.h"
#include "o2c/materials/material_files.h"
#include "o2c/player/scene_file.h"
#include "o2c/viewer/viewer_settings.h"
#include "platform/paths.h"
#include "shading/settings/light_markers.h"
#include "support/drawing_test.h"
#include "support/named_layers.h"
#include "support/symbol_definition.h"

namespace krvn {
namespace {

uint64_t Fnv(const std::vector<uint8_t>& bytes) {
  uint64_t sum = 0xcbf29ce484222325ull;
  for (uint8_t b : bytes) sum = (sum ^ b) * 0x100000001b3ull;
  return sum;
}

struct Digest {
  size_t size = 0;
  uint64_t sum = 0;
  bool operator==(const Digest& o) const { return size == o.size && sum == o.sum; }
};

void PrintTo(const Digest& d, std::ostream* os) { *os << "{" << d.size << "u, " << d.sum << "ull}"; }

class SceneExportDigestTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    InstallMaterials();
    UseDefaultProps();
    layer = UseLayer().addr;
    second = test::NamedLayer("SECOND", true);
    SetSvViewerObjectsBy(0);
    QImage image(16, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) image.setPixel(x, y, qRgb(x * 16, y * 32, 90));
    ASSERT_TRUE(image.save(QString::fromStdString(nativePath("wood.png"))));
  }
  EntRecord Store(EntRecord e, int16_t material, point move, lgl_addr on, int32_t colour = -2) {
    AddEntity(e, on);
    e = ReadEntity(e.addr);
    if (move.x != 0 || move.y != 0 || move.z != 0) {
      EXPECT_TRUE(ent_movein(e, move, false));
    }
    e.material = material;
    if (colour != -2) e.color = colour;
    EXPECT_TRUE(ent_update(e));
    return ReadEntity(e.addr);
  }
  static EntRecord Box(point o, double size) {
    EntRecord e;
    ent_init(e, kEntBox);
    EntBox b{};
    b.corners[0] = o;
    b.corners[1] = point{o.x + size, o.y, o.z};
    b.corners[2] = point{o.x, o.y + size * 0.8, o.z};
    b.corners[3] = point{o.x, o.y, o.z + size * 1.2};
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
  int16_t Material(const std::string& name, int32_t diffuse, bool smooth, bool textured, double scale = 2.0) {
    MaterialRec m = MatNoneDefaults();
    SetMatName(m, name);
    m.diffuseColor = diffuse;
    m.smoothing = smooth ? 1 : 0;
    m.opacityPct = 40 + diffuse % 61;
    if (textured) {
      SetMatTexture(m, programDir() + "wood.png");
      m.textureOn = 1;
      m.textureScale = scale;
    }
    MatOptionsToWord(m);
    return matTableGet(&space, m, false);
  }
  void Lamp() {
    GLLights lights;
    GLShadeSettings shade;
    ReadGLShadeSettings(lights, shade);
    for (int32_t n = 1; n <= kGLLightCount; ++n) SetGLLightOn(n, false, false);
    SetGLLightPos(2, point{2000, -3000, 5000}, false);
    SetGLLightColor(2, 0x0040FF80);
    SetGLLightOn(2, true, false);
  }
  // Polygons of three to eight corners about (x, y), one with two corners
  // closer than the export keeps apart and one that falls to a line.
  void Polygons(double x, double y, const std::vector<int16_t>& materials, size_t& next, lgl_addr on) {
    for (int n = 3; n <= 8; ++n) {
      std::vector<point> pts;
      for (int k = 0; k < n; ++k) {
        const double a = 6.283185307179586 * k / n + 0.1 * n;
        pts.push_back(point{x + 300 * std::cos(a), y + 260 * std::sin(a), 15.0 * k});
      }
      Store(Polygon(pts), materials[next++ % materials.size()], point{}, on);
      x += 700;
    }
    Store(Polygon({{x, y, 0}, {x + 400, y, 0}, {x + 400.004, y + 0.003, 0}, {x + 400, y + 300, 10}, {x, y + 300, 0}}),
          materials[next++ % materials.size()], point{}, on);
    Store(Polygon({{x, y + 900, 0}, {x + 0.005, y + 900, 0}, {x + 500, y + 900, 0}}), materials[0], point{}, on);
  }
  // The sample shapes, boxes and polygons, two symbol instances (one
  // turned, one mirrored) and entities without a material of their own.
  void Drawing(const std::vector<int16_t>& materials, int boxes) {
    size_t next = 0;
    double x = 0;
    for (int32_t kind : kPreviewShapeKinds) {
      EntRecord e;
      ASSERT_TRUE(PrimitiveSample(kind, e)) << kind;
      Store(e, materials[next % materials.size()], point{x, 1500.0 * (kind % 3), 0}, next % 2 ? second : layer);
      ++next;
      x += 4000;
    }
    for (int i = 0; i < boxes; ++i)
      Store(Box({(i % 40) * 1700.0, 20000 + (i / 40) * 1300.0, (i % 7) * 110.0}, 600 + (i % 13) * 35),
            materials[(i * 7) % materials.size()], point{}, i % 5 == 0 ? second : layer);
    Polygons(0, -4000, materials, next, layer);
    Polygons(0, -8000, materials, next, second);
    SymRec def = test::DefineSymbol("STOOL");
    EntRecord leg = Box({0, 0, 0}, 300);
    test::AppendToSymbol(def, leg, layer);
    EntRecord top = Polygon({{-100, -100, 400}, {500, -100, 400}, {500, 500, 420}, {-100, 500, 400}, {-150, 200, 400}});
    test::AppendToSymbol(def, top, second);
    for (int k = 0; k < 2; ++k) {
      EntRecord inst = test::SymbolInstanceOf(def);
      AddEntity(inst, layer);
      inst = ReadEntity(inst.addr);
      mat4 m;
      setident(m);
      if (k == 0) {
        catrotate(m, 0.5, 3);
        cattran(m, -6000, 3000, 100);
      } else {
        catscale(m, -1, 1, 1);
        cattran(m, -9000, 3000, 0);
      }
      inst.matrix = m;
      inst.material = materials[next % materials.size()];
      ++next;
      ASSERT_TRUE(ent_update(inst));
    }
    for (int i = 0; i < 6; ++i) Store(Box({-3000.0 - 900 * i, -3000, 0}, 500), 0, point{}, i % 2 ? layer : second, i + 1);
    Lamp();
  }
  // The file of one export, as its digest.
  Digest Export(const std::string& name, void (*adjust)(TViewVazez::Settings&)) {
    TViewVazez v(false);
    v.settings.groundPlane = true;
    if (adjust) adjust(v.settings);
    EXPECT_TRUE(v.Export(programDir() + name)) << name;
    EXPECT_EQ(LmLiveHandles(), 0);
    const std::string s = readFile(name);
    std::vector<uint8_t> bytes(s.begin(), s.end());
    if (v.settings.threeDs) return Digest{bytes.size(), Fnv(bytes)};
    Scene scene;
    std::string error;
    EXPECT_TRUE(SceneFromBytes(bytes.data(), bytes.size(), scene, error)) << name << ": " << error;
    EXPECT_TRUE(SceneToBytes(scene) == bytes) << name;
    const std::string folder = programDir();
    // The path as the material table keeps it: in capitals.
    auto cut = [&](std::string& t) {
      if (t.size() < folder.size()) return;
      for (size_t i = 0; i < folder.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(t[i])) != std::toupper(static_cast<unsigned char>(folder[i])))
          return;
      t.erase(0, folder.size());
    };
    // A merged texture carries the image file as it is; the file's bytes
    // are the image encoder's, not the export's, and left out of the sum.
    const std::string image = readFile("wood.png");
    for (SceneTexture& t : scene.textures) {
      cut(t.path);
      if (!t.bytes.empty()) {
        EXPECT_TRUE(std::string(t.bytes.begin(), t.bytes.end()) == image) << name;
        t.bytes.clear();
      }
    }
    for (SceneMaterial& m : scene.materials) cut(m.texture);
    const std::vector<uint8_t> canonical = SceneToBytes(scene);
    return Digest{canonical.size(), Fnv(canonical)};
  }
  lgl_addr layer{}, second{};
};

void Plain(TViewVazez::Settings&) {}
void TrianglesTurned(TViewVazez::Settings& s) {
  s.quads = false;
  s.modelZAngle = 30;
  s.maxPolygons = 9;
}
void ByColour(TViewVazez::Settings& s) { s.byColour = true; }
void ByLayer(TViewVazez::Settings& s) {
  s.materialByEntity = false;
  s.groundPlane = false;
}
void ThreeDs(TViewVazez::Settings& s) {
  s.threeDs = true;
  s.textureMode3ds = 0;  // no maps: a map would name the test's folder
}

TEST_F(SceneExportDigestTest, ADrawingOfEveryKindInTwentyMaterialsIsWrittenAsBefore) {
  std::vector<int16_t> materials;
  for (int m = 0; m < 20; ++m)
    materials.push_back(Material("Twenty " + std::to_string(m), 0x0B0D11 * (m + 1), m % 3 != 0, m % 7 == 3, 1.0 + m * 0.25));
  Drawing(materials, 120);
  Write_Ini_String("o2cViewer", "MergeTextures", "TRUE");
  Write_Ini_String("o2cViewer", "MaxPolygonsPerMaterial", "25");
  EXPECT_EQ(Export("plain.o2c", &Plain), (Digest{290337u, 444903044273874547ull}));
  EXPECT_EQ(Export("turned.o2c", &TrianglesTurned), (Digest{466311u, 3710353425334405538ull}));
  EXPECT_EQ(Export("colour.o2c", &ByColour), (Digest{290577u, 2682955690740331618ull}));
  EXPECT_EQ(Export("layer.o2c", &ByLayer), (Digest{287804u, 3391461288436780924ull}));
  // The 3DS file's sum was taken again when each object of the drawing
  // became a mesh of its own, named after it, instead of each area
  // object's material: the scene files above did not change.
  EXPECT_EQ(Export("scene.3ds", &ThreeDs), (Digest{172108u, 10565393243623364623ull}));
}

TEST_F(SceneExportDigestTest, ADrawingOfAThousandMaterialsIsWrittenAsBefore) {
  std::vector<int16_t> materials;
  for (int m = 0; m < 1000; ++m)
    materials.push_back(Material("Many " + std::to_string(m), 0x101010 * (m % 15) + m / 15, m % 2 == 0, m % 97 == 5));
  Drawing(materials, 3000);
  Write_Ini_String("o2cViewer", "MaxPolygonsPerMaterial", "40");
  EXPECT_EQ(Export("many.o2c", &Plain), (Digest{1976561u, 6184477720516894252ull}));
  EXPECT_EQ(Export("manyturned.o2c", &TrianglesTurned), (Digest{3232775u, 17417594072300283951ull}));
  EXPECT_EQ(Export("manylayer.o2c", &ByLayer), (Digest{1856444u, 8790457263542457426ull}));
}

}  // namespace
}  // namespace krvn
