// The scene previews headless: a symbol's scene (written once, kept, its
// hidden symbol layers left out), the scene written beside a symbol file
// as it loads, the samples of wall, door and window styles, and the bad
// input of the export: a polygon of 256 corners, a ground plane whose
// material file is missing, a texture that is not there.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "architecture/walls.h"
#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/upcalls.h"
#include "layers_symbols/symbol_file_load.h"
#include "layers_symbols/symbol_files.h"
#include "layers_symbols/symbol_layers.h"
#include "database/symbol_table.h"
#include "o2c/export/scene_export.h"
#include "o2c/export/scene_previews.h"
#include "o2c/export/writer_libraries.h"
#include "o2c/materials/material_files.h"
#include "database/material_table.h"
#include "o2c/player/player_available.h"
#include "o2c/player/scene_file.h"
#include "platform/paths.h"
#include "styles/arch/style_lists.h"
#include "styles/arch/style_objects.h"
#include "support/drawing_test.h"
#include "support/named_layers.h"
#include "support/symbol_definition.h"

namespace krvn {
namespace {

class ScenePreviewTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    InstallMaterials();
    UseDefaultProps();
    layer = UseLayer().addr;
    SetSvViewerObjectsBy(0);
    // The builders need a player to show to; the scene files themselves
    // are written and read here without one.
    wasAvailable = PlayerAvailable;
    PlayerAvailable = true;
  }
  void TearDown() override {
    PlayerAvailable = wasAvailable;
    SymFileSpaceClose(false);
    DrawingTest::TearDown();
  }
  static EntRecord Triangle(double x, double size = 100) {
    EntRecord e;
    ent_init(e, kEntPolygon);
    e.poly.nverts = 3;
    e.poly.verts[0] = point{x, 0, 0};
    e.poly.verts[1] = point{x + size, 0, 0};
    e.poly.verts[2] = point{x, size, 0};
    return e;
  }
  std::string File(const std::string& name) const { return programDir() + name; }
  Scene Read(const std::string& name) const {
    Scene s;
    std::string error;
    EXPECT_TRUE(ReadSceneFile(nativePath(name), s, error)) << error;
    return s;
  }
  std::string Bytes(const std::string& name) const {
    std::ifstream in(nativePath(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The polygons of the scene, the lamps' own triangles not counted.
  static size_t Polygons(const Scene& s) {
    size_t n = 0;
    for (const SceneObject& o : s.objects) n += o.polygons.size();
    return n - s.lamps.size();
  }
  // The scene's extent along one axis, in metres.
  static double Extent(const Scene& s, int axis) {
    double lo = 1e30, hi = -1e30;
    for (const SceneObject& o : s.objects)
      for (const ScenePoint& p : o.points) {
        const double v = axis == 0 ? p.x : axis == 1 ? p.y : p.z;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    return hi - lo;
  }
  lgl_addr layer{};
  bool wasAvailable = false;
};

// ---- a symbol's scene ------------------------------------------------------------------------

TEST_F(ScenePreviewTest, ASymbolsSceneIsWrittenOnceAndKeptAfterwards) {
  const lgl_addr on = test::NamedLayer("ON", true);
  SymRec def = test::DefineSymbol("CHAIR");
  EntRecord a = Triangle(0), b = Triangle(300);
  test::AppendToSymbol(def, a, on);
  sym_mustget(def, def.addr);
  test::AppendToSymbol(def, b, on);
  sym_mustget(def, def.addr);

  TViewVazez v(false);
  ASSERT_TRUE(symPreviewO2c(v, def, File("CHAIR.ksf"), true, false, "Chair"));
  ASSERT_TRUE(platform::FileExists(File("CHAIR.o2c"))) << "the name with the scene's extension";
  EXPECT_FALSE(platform::FileExists(File("CHAIR.ksf")));
  EXPECT_EQ(Polygons(Read("CHAIR.o2c")), 2u);
  EXPECT_EQ(LmLiveHandles(), 0);

  // A scene that is there is kept as it is.
  const std::string kept = Bytes("CHAIR.o2c");
  ASSERT_FALSE(kept.empty());
  TViewVazez again(false);
  EXPECT_TRUE(symPreviewO2c(again, def, File("CHAIR"), true, false, "Chair"));
  EXPECT_EQ(Bytes("CHAIR.o2c"), kept);

  // Without a name, or where nothing may be written: nothing.
  TViewVazez third(false);
  EXPECT_FALSE(symPreviewO2c(third, def, "", true, false, ""));
  EXPECT_FALSE(symPreviewO2c(third, def, File("NoSuchFolder\\CHAIR"), true, false, ""));
  EXPECT_FALSE(platform::FileExists(File("NoSuchFolder\\CHAIR.o2c")));
}

TEST_F(ScenePreviewTest, ASymbolsSceneLeavesOutItsSymbolLayersThatAreOff) {
  const lgl_addr on = test::NamedLayer("SHOWN", true), off = test::NamedLayer("HIDDEN", false);
  SymRec def = test::DefineSymbol("TABLE");
  EntRecord a = Triangle(0), b = Triangle(300), c = Triangle(600);
  test::AppendToSymbol(def, a, on);
  sym_mustget(def, def.addr);
  test::AppendToSymbol(def, b, off);
  sym_mustget(def, def.addr);
  test::AppendToSymbol(def, c, on);
  sym_mustget(def, def.addr);
  const struct {
    int32_t mode;
    bool filter;
    size_t polygons;
  } cases[] = {{0, false, 3u}, {1, true, 2u}, {2, true, 2u}};
  for (const auto& k : cases) {
    SetSvSymbolLayerMode(k.mode);
    SetSavevarSymbolLayerFilter(k.filter);
    const std::string name = "TABLE" + std::to_string(k.mode);
    TViewVazez v(false);
    ASSERT_TRUE(symPreviewO2c(v, def, File(name), true, false, "")) << k.mode;
    EXPECT_EQ(Polygons(Read(name + ".o2c")), k.polygons) << "mode " << k.mode;
  }
}

// A paged symbol file, with "ConvKSFToo2c" on, gets its scene beside it as
// it loads.
TEST_F(ScenePreviewTest, ALoadedSymbolFileGetsItsSceneBesideIt) {
  const lgl_addr on = test::NamedLayer("ON", true);
  SymRec def = test::DefineSymbol("LAMP");
  EntRecord a = Triangle(0);
  test::AppendToSymbol(def, a, on);
  sym_mustget(def, def.addr);
  ASSERT_EQ(SaveSymbolFile(def, File("LAMP.ksf"), false), kSymFileOk);
  Write_Ini_Bool("SymbolBrowser", "ConvKSFToo2c", true);
  InstallScenePreviews();

  SymRec loaded;
  bool close = false;
  ASSERT_TRUE(LoadSymbolFile(File("LAMP.ksf"), loaded, close, 0));
  SymFileSpaceClose(false);
  ASSERT_TRUE(platform::FileExists(File("LAMP.o2c")));
  EXPECT_EQ(Polygons(Read("LAMP.o2c")), 1u);
  EXPECT_EQ(LmLiveHandles(), 0);

}

TEST_F(ScenePreviewTest, ASymbolFileLoadsWithoutASceneWhileTheSwitchIsOff) {
  const lgl_addr on = test::NamedLayer("ON", true);
  SymRec def = test::DefineSymbol("LAMP");
  EntRecord a = Triangle(0);
  test::AppendToSymbol(def, a, on);
  sym_mustget(def, def.addr);
  ASSERT_EQ(SaveSymbolFile(def, File("LAMP.ksf"), false), kSymFileOk);
  InstallScenePreviews();
  SymRec loaded;
  bool close = false;
  ASSERT_TRUE(LoadSymbolFile(File("LAMP.ksf"), loaded, close, 0));
  EXPECT_FALSE(platform::FileExists(File("LAMP.o2c")));
}

// ---- style samples -----------------------------------------------------------------------------

class StyleSampleTest : public ScenePreviewTest {
 protected:
  void SetUp() override {
    ScenePreviewTest::SetUp();
    if (HasFatalFailure()) return;
    InstallArchitecture();
  }
  // The sample of a style as the preview writes it.
  bool Sample(TStyleStringListObject& style, const std::string& name) {
    StyleSampleObject sample;
    if (!StyleSample(style, sample)) return false;
    MaterialRec m = MatZero();
    MatDefaultOfColour("", 0, m);
    TViewVazez v(false);
    return v.ExportPreview(File(name), sample.e, m);
  }
};

TEST_F(StyleSampleTest, WallDoorAndWindowSamplesHaveTheirSizes) {
  constexpr double kFootMetres = 384 * kSceneMetresPerUnit;
  auto wall = NewStyleObject(kEntWall, &space, false);
  ASSERT_TRUE(Sample(*wall, "wall.o2c"));
  const Scene w = Read("wall.o2c");
  EXPECT_NEAR(Extent(w, 0), 10 * kFootMetres, 0.01) << "10 feet along x";
  EXPECT_NEAR(Extent(w, 2), 8 * kFootMetres, 0.01) << "8 feet high";

  auto door = NewStyleObject(kEntDoor, &space, false);
  const double doorWidth = dynamic_cast<TDoorStyleObj&>(*door).Rec().fixedWidth;
  ASSERT_GT(doorWidth, 0);
  ASSERT_TRUE(Sample(*door, "door.o2c"));
  const Scene d = Read("door.o2c");
  EXPECT_GT(Polygons(d), 6u);
  EXPECT_GE(Extent(d, 0), doorWidth * kSceneMetresPerUnit - 0.01) << "the style's width at least";

  auto window = NewStyleObject(kEntWindow, &space, false);
  ASSERT_TRUE(Sample(*window, "window.o2c"));
  EXPECT_GT(Polygons(Read("window.o2c")), 6u);
  EXPECT_EQ(LmLiveHandles(), 0);
  if (TStyleListObject* lists = SpaceStyleLists(&space)) {
    EXPECT_LT(lists->Doors().IndexOf(kPreviewStyleName), 0) << "no style list learns of it";
  }
}

TEST_F(StyleSampleTest, ADoorStyleOfZeroWidthStillMakesItsObject) {
  auto door = NewStyleObject(kEntDoor, &space, false);
  dynamic_cast<TDoorStyleObj&>(*door).Rec().fixedWidth = 0;
  StyleSampleObject sample;
  ASSERT_TRUE(StyleSample(*door, sample));
  EXPECT_NE(sample.obj, nullptr);
  EXPECT_EQ(sample.e.kind, kEntDoor);
  MaterialRec m = MatZero();
  TViewVazez v(false);
  v.ExportPreview(File("flat.o2c"), sample.e, m);  // whatever it makes, nothing breaks
  EXPECT_EQ(LmLiveHandles(), 0);

  TWallStyleObj wall(&space);
  StyleSampleObject other;
  EXPECT_TRUE(StyleSample(wall, other));
}

// ---- bad input of the export -------------------------------------------------------------------

TEST_F(ScenePreviewTest, APolygonOf256CornersReachesTheSceneWhole) {
  EntRecord e;
  ent_init(e, kEntPolygon);
  e.poly.nverts = kPolyMaxVerts;
  const double r = 2000;
  for (int32_t i = 0; i < kPolyMaxVerts; ++i) {
    const double a = 2 * M_PI * i / kPolyMaxVerts;
    e.poly.verts[i] = point{r * std::cos(a), r * std::sin(a), 0};
  }
  AddEntity(e, layer);
  TViewVazez v(false);
  ASSERT_TRUE(v.Export(File("round.o2c")));
  const Scene s = Read("round.o2c");
  size_t corners = 0;
  for (const SceneObject& o : s.objects)
    for (const ScenePoint& p : o.points) {
      ++corners;
      const double x = p.x + s.options.origin[0], y = p.y + s.options.origin[1];
      EXPECT_NEAR(std::hypot(x, y), r * kSceneMetresPerUnit, 1e-3);
    }
  EXPECT_GE(corners, static_cast<size_t>(kPolyMaxVerts));
  EXPECT_EQ(LmLiveHandles(), 0);
}

TEST_F(ScenePreviewTest, AGroundPlaneWithoutItsMaterialFileTakesTheBuiltInBlock) {
  const int16_t red = [&] {
    MaterialRec m = MatNoneDefaults();
    SetMatName(m, "Red");
    m.diffuseColor = 0x0000FF;
    return static_cast<int16_t>(matTableGet(&space, m, false));
  }();
  EntRecord t = Triangle(0, 1000);
  AddEntity(t, layer);
  t = ReadEntity(t.addr);
  t.material = red;
  ASSERT_TRUE(ent_update(t));
  TViewVazez v(false);
  v.settings.groundPlane = true;
  v.settings.groundMaterialFile = "C:\\NOWHERE\\GROUND.MAT";
  ASSERT_TRUE(v.Export(File("ground.o2c")));
  const Scene s = Read("ground.o2c");
  ASSERT_EQ(Polygons(s), 2u) << "the triangle and the ground";
  const SceneMaterialBlock expected = SceneDefaultBlock();
  bool found = false;
  for (const SceneMaterial& m : s.materials)
    if (m.block.diffuse[0] == 1.0f && m.block.diffuse[1] == 1.0f && m.block.diffuse[2] == 1.0f) {
      found = true;
      EXPECT_EQ(m.block.options, expected.options);
      EXPECT_FLOAT_EQ(m.block.highlight, expected.highlight);
      EXPECT_FLOAT_EQ(m.block.ambient, expected.ambient);
      EXPECT_EQ(m.block.texture, 0);
    }
  EXPECT_TRUE(found) << "the ground in the built-in white block";
}

TEST_F(ScenePreviewTest, AMaterialWhoseTextureIsMissingIsExportedWithoutIt) {
  MaterialRec m = MatNoneDefaults();
  SetMatName(m, "Gone");
  m.diffuseColor = 0x00FF00;
  SetMatTexture(m, File("missing.png"));
  m.textureOn = 1;
  MatOptionsToWord(m);
  const int16_t gone = static_cast<int16_t>(matTableGet(&space, m, false));
  EntRecord t = Triangle(0, 1000);
  AddEntity(t, layer);
  t = ReadEntity(t.addr);
  t.material = gone;
  ASSERT_TRUE(ent_update(t));
  TViewVazez v(false);
  ASSERT_TRUE(v.Export(File("untextured.o2c")));
  const Scene s = Read("untextured.o2c");
  EXPECT_TRUE(s.textures.empty());
  ASSERT_FALSE(s.materials.empty());
  bool green = false;
  for (const SceneMaterial& k : s.materials) {
    EXPECT_EQ(k.block.texture, 0);
    green = green || (k.block.diffuse[1] == 1.0f && k.block.diffuse[0] == 0.0f);
  }
  EXPECT_TRUE(green) << "the material's colour stays";
  for (const SceneObject& o : s.objects)
    for (const ScenePoint& p : o.points) EXPECT_TRUE(p.u == 0 && p.v == 0);
}

}  // namespace
}  // namespace krvn
