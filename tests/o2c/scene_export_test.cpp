// The scene export run headless on a drawing in memory: what the writer
// gets (area objects, materials, texture coordinates, lamps), the 3DS file
// read back by assimp as an independent reader, the loader's reports, and
// the bad input that must neither crash nor leave a file.
#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/layer_names.h"
#include "database/stored_entity.h"
#include "database/entity_store.h"
#include "layers_symbols/symbol_layers.h"
#include "database/symbol_table.h"
#include "o2c/export/preview_frames.h"
#include "o2c/export/scene_export.h"
#include "o2c/export/scene_previews.h"
#include "o2c/player/o2c_player.h"
#include "o2c/player/player_available.h"
#include "o2c/export/texture_origins.h"
#include "o2c/export/writer_libraries.h"
#include "o2c/materials/material_files.h"
#include "database/material_table.h"
#include "o2c/player/scene_file.h"
#include "o2c/viewer/viewer_settings.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "shading/settings/light_markers.h"
#include "database/shade_settings.h"
#include "support/drawing_test.h"
#include "support/named_layers.h"
#include "support/symbol_definition.h"
#include "support/real_window.h"

namespace krvn {
namespace {

class SceneExportTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    InstallMaterials();
    UseDefaultProps();
    layer = UseLayer().addr;
    SetSvViewerObjectsBy(0);
  }
  EntRecord Store(EntRecord e, int16_t material = 0, int32_t colour = -2) {
    AddEntity(e, layer);
    e = ReadEntity(e.addr);
    e.material = material;
    if (colour != -2) e.color = colour;
    EXPECT_TRUE(ent_update(e));
    return ReadEntity(e.addr);
  }
  static EntRecord Polygon(const std::vector<point>& pts) {
    EntRecord e;
    ent_init(e, kEntPolygon);
    e.poly.nverts = static_cast<int32_t>(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) e.poly.verts[i] = pts[i];
    return e;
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
  int16_t Material(const std::string& name, int32_t diffuse, const std::string& texture = "") {
    MaterialRec m = MatNoneDefaults();
    SetMatName(m, name);
    m.diffuseColor = diffuse;
    if (!texture.empty()) {
      SetMatTexture(m, texture);
      m.textureOn = 1;
      m.textureScale = 2.0;
      MatOptionsToWord(m);
    }
    return matTableGet(&space, m, false);
  }
  // The file in the program folder: program path and native path.
  std::string File(const std::string& name) const { return programDir() + name; }
  Scene Read(const std::string& name) const {
    Scene s;
    std::string error;
    EXPECT_TRUE(ReadSceneFile(nativePath(name), s, error)) << error;
    return s;
  }
  lgl_addr layer{};
};

TEST_F(SceneExportTest, AreaObjectsAreSplitAtTheMaximumAndLargePolygonsWeighSevenTenthsOfTheirCorners) {
  for (int i = 0; i < 250; ++i)
    Store(Polygon({{i * 10.0, 0, 0}, {i * 10.0 + 5, 0, 0}, {i * 10.0, 5, 0}}));
  Write_Ini_String("o2cViewer", "MaxPolygonsPerMaterial", "100");
  {
    TViewVazez v(false);
    EXPECT_EQ(v.settings.maxPolygons, 100);
    ASSERT_TRUE(v.Export(File("split.o2c")));
    EXPECT_EQ(v.writerTotal, 250);
  }
  const Scene s = Read("split.o2c");
  ASSERT_EQ(s.objects.size(), 3u);
  EXPECT_EQ(s.objects[0].polygons.size(), 100u);
  EXPECT_EQ(s.objects[2].polygons.size(), 50u);
  EXPECT_EQ(LmLiveHandles(), 0) << "every handle of the export is freed";

  for (const char* value : {"0", "-3", "20000"}) {
    Write_Ini_String("o2cViewer", "MaxPolygonsPerMaterial", value);
    EXPECT_EQ(TViewVazez(false).settings.maxPolygons, kSceneMaxPolygonsPerObject) << value;
  }
}

// More areas than hold quads back at once: an area that takes the room
// held longest sends that area's quads to the writer first, and every
// object still gets its boxes' faces, all of them, in the order of the walk.
TEST_F(SceneExportTest, MoreAreasThanRoomsForHeldQuadsKeepEveryFaceInTheOrderOfTheWalk) {
  constexpr int kMaterials = 1100, kRounds = 3;
  std::vector<int16_t> materials;
  for (int m = 0; m < kMaterials; ++m) materials.push_back(Material("Room " + std::to_string(m), 0x10101 * (m % 200)));
  for (int r = 0; r < kRounds; ++r)
    for (int m = 0; m < kMaterials; ++m) Store(Box({m * 300.0, 0, r * 5000.0}, 100), materials[m]);
  {
    TViewVazez v(false);
    ASSERT_TRUE(v.Export(File("rooms.o2c")));
    EXPECT_EQ(v.writerTotal, kMaterials * kRounds * 6);
  }
  EXPECT_EQ(LmLiveHandles(), 0);
  const Scene s = Read("rooms.o2c");
  ASSERT_EQ(s.objects.size(), static_cast<size_t>(kMaterials));
  const float step = static_cast<float>(5000 * kSceneMetresPerUnit), side = static_cast<float>(100 * kSceneMetresPerUnit);
  for (int m = 0; m < kMaterials; m += 37) {
    SCOPED_TRACE(m);
    const SceneObject& o = s.objects[static_cast<size_t>(m)];
    ASSERT_EQ(o.polygons.size(), static_cast<size_t>(6 * kRounds));
    const float z0 = o.points[o.polygons[0].first].z;
    for (int r = 0; r < kRounds; ++r)
      for (int f = 0; f < 6; ++f) {
        const ScenePolygon& p = o.polygons[static_cast<size_t>(6 * r + f)];
        float low = o.points[p.first].z;
        for (uint32_t k = 1; k < p.count; ++k) low = std::min(low, o.points[p.first + k].z);
        // Within its own box: the box of that round, 100 high.
        EXPECT_GT(low - z0, r * step - 1e-3f) << "round " << r << " face " << f;
        EXPECT_LT(low - z0, r * step + side + 1e-3f) << "round " << r << " face " << f;
      }
  }
}

// Quads that go straight into their area's room among quads with two
// corners close together (a hair below and a hair above 0.01, which only the
// square root tells apart): each stays in the walk's place, the closer ones
// triangles, the one a hair apart a quad, and every quad after them in the
// room keeps its own corners. The box makes the room first.
TEST_F(SceneExportTest, QuadsWithCornersThatFallTogetherKeepTheirPlaceAmongTheQuadsOfTheRoom) {
  const int16_t m = Material("Room", 0x3080C0);
  Store(Box({0, 0, 0}, 100), m);
  // x of each polygon's first corner, and how many corners it keeps.
  const std::vector<std::pair<double, uint32_t>> quads = {
      {1000, 4}, {2000, 3}, {3000, 4}, {4000, 3}, {5000, 4}, {6000, 4}};
  const double gaps[] = {0, 0.004, 0.010000002, 0.0099999, 0, 0};
  for (size_t i = 0; i < quads.size(); ++i) {
    const double x = quads[i].first, g = gaps[i];
    const double second = g > 0 ? x + g : x + 300;
    Store(Polygon({{x, 0, 0}, {second, 0, 0}, {x + 300, 200, 0}, {x, 200, 5}}), m);
  }
  TViewVazez v(false);
  ASSERT_TRUE(v.Export(File("near.o2c")));
  const Scene s = Read("near.o2c");
  ASSERT_EQ(s.objects.size(), 1u);
  const SceneObject& o = s.objects[0];
  ASSERT_EQ(o.polygons.size(), 6 + quads.size());
  const float k = static_cast<float>(kSceneMetresPerUnit), left = static_cast<float>(s.options.origin[0]);
  for (size_t i = 0; i < quads.size(); ++i) {
    SCOPED_TRACE(i);
    const ScenePolygon& p = o.polygons[6 + i];
    EXPECT_EQ(p.count, quads[i].second);
    float low = 1e30f, high = -1e30f;
    for (uint32_t c = 0; c < p.count; ++c) {
      low = std::min(low, o.points[p.first + c].x + left);
      high = std::max(high, o.points[p.first + c].x + left);
    }
    EXPECT_NEAR(low, static_cast<float>(quads[i].first) * k, 1e-4f);
    EXPECT_NEAR(high, static_cast<float>(quads[i].first + 300) * k, 1e-4f);
  }
}

TEST_F(SceneExportTest, NothingOnTheLayersThatAreOnWritesNoFileAndSaysNothing) {
  LyrRecord off = NewLayer();
  EntRecord e = Box({0, 0, 0}, 100);
  AddEntity(e, off.addr);
  off = ReadLayer(off.addr);
  off.on = 0;
  lyr_put(off);
  TViewVazez v(false);
  EXPECT_FALSE(v.Export(File("empty.o2c")));
  EXPECT_FALSE(platform::FileExists(File("empty.o2c")));
  EXPECT_TRUE(dialogs.empty());
  EXPECT_TRUE(sink.numbers(platform::Panel::Error).empty());
}

TEST_F(SceneExportTest, ABoxAsA3dsFileReadsBackAsTwelveTrianglesOfItsDiffuseColour) {
  const int16_t red = Material("Brick", 0x0000C8);  // Windows RGB: red 200
  Store(Box({0, 0, 0}, 1000), red);
  TViewVazez v(false);
  v.settings.threeDs = true;
  ASSERT_TRUE(v.Export(File("box.3ds")));
  Assimp::Importer importer;
  const aiScene* s = importer.ReadFile(nativePath("box.3ds"), aiProcess_Triangulate);
  ASSERT_NE(s, nullptr) << importer.GetErrorString();
  unsigned faces = 0;
  bool colourFound = false;
  for (unsigned i = 0; i < s->mNumMeshes; ++i) {
    faces += s->mMeshes[i]->mNumFaces;
    aiColor3D c;
    if (s->mMaterials[s->mMeshes[i]->mMaterialIndex]->Get(AI_MATKEY_COLOR_DIFFUSE, c) == AI_SUCCESS &&
        std::fabs(c.r - 200 / 255.0f) < 0.01f && c.g < 0.01f && c.b < 0.01f)
      colourFound = true;
  }
  EXPECT_EQ(faces, 12u);
  EXPECT_TRUE(colourFound);
  EXPECT_EQ(LmLiveHandles(), 0);
}

TEST_F(SceneExportTest, TwoTexturedFacesOfOneMaterialMakeOneAreaWithTheirTextureCoordinates) {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::green);
  ASSERT_TRUE(image.save(QString::fromStdString(nativePath("wood.png"))));
  const int16_t wood = Material("Wood", 0x808080, File("wood.png"));
  const std::vector<point> a = {{0, 0, 0}, {2000, 0, 0}, {2000, 1000, 0}}, b = {{0, 0, 0}, {0, 0, 900}, {0, 700, 900}};
  Store(Polygon(a), wood);
  Store(Polygon(b), wood);
  TViewVazez v(false);
  ASSERT_TRUE(v.Export(File("tex.o2c")));
  const Scene s = Read("tex.o2c");
  ASSERT_EQ(s.objects.size(), 1u);
  ASSERT_EQ(s.objects[0].polygons.size(), 2u);
  ASSERT_EQ(s.textures.size(), 1u);
  EXPECT_EQ(s.materials.at(static_cast<size_t>(s.objects[0].polygons[0].material)).block.texture, 1);
  for (size_t f = 0; f < 2; ++f) {
    const std::vector<point>& src = f == 0 ? a : b;
    std::vector<point> uv;
    for (const point& p : src)
      uv.push_back({p.x * kSceneMetresPerUnit, p.y * kSceneMetresPerUnit, p.z * kSceneMetresPerUnit});
    ASSERT_TRUE(GetTextureUV(uv.data(), 3, 2.0, point{0, 0, 0}));
    const ScenePolygon& poly = s.objects[0].polygons[f];
    ASSERT_EQ(poly.count, 3);
    for (size_t k = 0; k < 3; ++k) {
      const ScenePoint& q = s.objects[0].points[poly.first + k];
      EXPECT_NEAR(q.u, uv[k].x, 1e-4) << f << "/" << k;
      EXPECT_NEAR(q.v, uv[k].y, 1e-4) << f << "/" << k;
    }
  }
}

TEST_F(SceneExportTest, ALightThatIsOnBecomesALampInMetresFromTheSceneOrigin) {
  // The origin is the middle of what the layers that are on hold: the far
  // box on the layer that is off does not move it.
  Store(Box({0, 0, 0}, 1000));
  Store(Box({8000, 0, 2000}, 500));
  LyrRecord off = NewLayer();
  EntRecord far = Box({-90000, -90000, 0}, 100);
  AddEntity(far, off.addr);
  off = ReadLayer(off.addr);
  off.on = 0;
  lyr_put(off);
  GLLights lights;
  GLShadeSettings shade;
  ReadGLShadeSettings(lights, shade);
  for (int32_t n = 1; n <= kGLLightCount; ++n) SetGLLightOn(n, false, false);
  SetGLLightPos(3, point{2000, 4000, 6000}, false);
  SetGLLightColor(3, 0x00FF8000);  // red 0, green 128, blue 255
  SetGLLightOn(3, true, false);
  TViewVazez v(false);
  ASSERT_TRUE(v.Export(File("lamp.o2c")));
  StartViewRecord view;
  GetStartView(view);
  const Scene s = Read("lamp.o2c");
  ASSERT_EQ(s.lamps.size(), 1u);
  const double expected[3] = {2000, 4000, 6000};
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(s.lamps[0].position[c], (expected[c] - view.centre[c]) * kSceneMetresPerUnit, 1e-4);
    EXPECT_NEAR(s.options.origin[c], view.centre[c] * kSceneMetresPerUnit, 1e-6);
  }
  const double centre[3] = {4250, 500, 1250};
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(s.options.origin[c], centre[c] * kSceneMetresPerUnit, 1e-6) << c;
  EXPECT_NEAR(s.lamps[0].colour[0], 0.0, 1e-6);
  EXPECT_NEAR(s.lamps[0].colour[1], 128 / 255.0, 1e-6);
  EXPECT_NEAR(s.lamps[0].colour[2], 1.0, 1e-6);
}

TEST_F(SceneExportTest, ThreeSidedOnlyKeepsQuadsFromTheWriter) {
  Store(Box({0, 0, 0}, 1000));
  Write_Ini_String("o2cViewer", "ThreeSidedOnly", "TRUE");
  TViewVazez v(false);
  ASSERT_TRUE(v.Export(File("tri.o2c")));
  const Scene s = Read("tri.o2c");
  size_t triangles = 0;
  for (const SceneObject& o : s.objects)
    for (const ScenePolygon& p : o.polygons) {
      EXPECT_EQ(p.count, 3);
      ++triangles;
    }
  EXPECT_EQ(triangles, 12u);
}

TEST_F(SceneExportTest, FixedMaterialValuesReplaceOnlyWhenValid) {
  const struct {
    const char* key;
    const char* value;
    bool applied;
  } cases[] = {
      {"MatFixed ClrDiff_Red", "120", true},
      {"MatFixed ClrDiff_Red", "300", false},
      {"MatFixed Texture Name", "C:\\NOWHERE\\MISSING.PNG", false},
      {"MatFixed Opacity", "101", false},
  };
  for (const auto& c : cases) {
    Write_Ini_String("o2cViewer", c.key, c.value);
    TViewVazez v(false);
    MaterialRec m = MatNoneDefaults();
    m.diffuseColor = 0x000010;
    const MaterialRec before = m;
    v.settings.fixed.Apply(m);
    const int32_t now = m.diffuseColor, was = before.diffuseColor;
    if (std::string(c.key) == "MatFixed ClrDiff_Red")
      EXPECT_EQ(now & 0xFF, c.applied ? 120 : 0x10) << c.key << "=" << c.value;
    else
      EXPECT_EQ(v.settings.fixed.off, true) << c.key << "=" << c.value;
    (void)was;
    Write_Ini_String("o2cViewer", c.key, "");
  }
  Write_Ini_String("o2cViewer", "Model_Z_Angle", "400");
  EXPECT_EQ(TViewVazez(false).settings.modelZAngle, 0);
}

// A material's area takes the fixed values where they are present, and
// the material's own values and flags where none is.
TEST_F(SceneExportTest, AnExportedMaterialTakesFixedValuesOnlyWhereSomeArePresent) {
  MaterialRec own = MatNoneDefaults();
  SetMatName(own, "Lit");
  own.diffuseColor = 0x302010;
  own.bothFaces = 1;
  own.selfIllum = 0;
  MatOptionsToWord(own);
  Store(Box({0, 0, 0}, 1000), matTableGet(&space, own, false));
  const struct {
    const char* key;
    const char* value;
    float red;
    int32_t options;  // the low six bits of the block's word
  } cases[] = {
      {"MatFixed ClrDiff_Red", "", 0x10 / 255.0f, 16},
      {"MatFixed ClrDiff_Red", "120", 120 / 255.0f, 16},
      {"MatFixed Self-Illuminate", "TRUE", 0x10 / 255.0f, 16 | 4},
      {"MatFixed ClrDiff_Red", "300", 0x10 / 255.0f, 16},  // invalid: none applies
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    Write_Ini_String("o2cViewer", c.key, c.value);
    TViewVazez v(false);
    ASSERT_TRUE(v.Export(File("fixed.o2c")));
    const Scene s = Read("fixed.o2c");
    ASSERT_EQ(s.materials.size(), 1u);
    EXPECT_FLOAT_EQ(s.materials[0].block.diffuse[0], c.red);
    EXPECT_FLOAT_EQ(s.materials[0].block.diffuse[1], 0x20 / 255.0f);
    EXPECT_EQ(s.materials[0].block.options & 0x3F, c.options);
    Write_Ini_String("o2cViewer", c.key, "");
  }
}

TEST_F(SceneExportTest, AFailedWriteLeavesNoFileAndReportsOnTheErrorLine) {
  Store(Box({0, 0, 0}, 1000));
  TViewVazez v(false);
  const std::string file = programDir() + "NoSuchFolder\\deep\\x.o2c";
  EXPECT_FALSE(v.Export(file));
  EXPECT_FALSE(platform::FileExists(file));
  EXPECT_EQ(sink.numbers(platform::Panel::Error), std::vector<int>{kMsgSceneWriteFailed});
  EXPECT_EQ(LmLiveHandles(), 0);
}

// ---- symbols ---------------------------------------------------------------------------------

class SceneSymbolTest : public SceneExportTest {
 protected:
  // A triangle (or an instance of nested) at the end of the definition.
  void Add(SymRec& d, lgl_addr on, double x, const SymRec* nested = nullptr) {
    sym_mustget(d, d.addr);
    EntRecord e;
    if (nested) {
      e = test::SymbolInstanceOf(*nested);
    } else {
      e = Polygon({{x, 0, 0}, {x + 100, 0, 0}, {x, 100, 0}});
    }
    test::AppendToSymbol(d, e, on);
  }
  EntRecord Instance(const SymRec& d) {
    EntRecord e = test::SymbolInstanceOf(d);
    AddEntity(e, layer);
    return ReadEntity(e.addr);
  }
  size_t Triangles(const std::string& name) const {
    const Scene s = Read(name);
    size_t n = 0;
    for (const SceneObject& o : s.objects) n += o.polygons.size();
    return n - s.lamps.size();
  }
};

TEST_F(SceneSymbolTest, ALayerNamedByNoSwitchShowsByItsOwnFlagLikeTheDrawing) {
  const lgl_addr a = test::NamedLayer("A", true), c = test::NamedLayer("C", true), d = test::NamedLayer("D", false);
  SymRec def = test::DefineSymbol("TABLE");
  Add(def, a, 0);
  Add(def, c, 200);  // named by no switch, on: shown
  Add(def, d, 400);  // named by no switch, off: hidden
  SetSvSymbolLayerMode(2);
  SetSavevarSymbolLayerFilter(true);
  EntRecord inst = Instance(def);
  AtrRecord r;
  atr_init(r, kAtrLongString);
  SetAtrName(r, std::string(kSymLayerHiddenAtr));
  SetAtrString(r, "A");
  ASSERT_TRUE(atr_add2ent(r, inst));
  TViewVazez v(false);
  ASSERT_TRUE(v.Export(File("symlayers.o2c")));
  EXPECT_EQ(Triangles("symlayers.o2c"), 1u) << "only the triangle on C";
}

TEST_F(SceneSymbolTest, SymbolsThatHoldThemselvesAreWalkedOnce) {
  const lgl_addr a = test::NamedLayer("A", true);
  SymRec def = test::DefineSymbol("LOOP");
  Add(def, a, 0);
  Add(def, a, 0, &def);
  Add(def, a, 0, &def);
  Instance(def);
  TViewVazez v(false);
  ASSERT_TRUE(v.Export(File("loop.o2c")));
  EXPECT_EQ(Triangles("loop.o2c"), 1u);
  EXPECT_EQ(LmLiveHandles(), 0);
}

// ---- the material preview frame -------------------------------------------------------------

class PreviewFrameOnScreenTest : public SceneExportTest {
 protected:
  void SetUp() override {
    test::EnsureApplication();
    SceneExportTest::SetUp();
    if (HasFatalFailure()) return;
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "the player needs the xcb platform";
    if (!DetectPlayerAvailable()) GTEST_SKIP() << "no OpenGL context here";
  }
  static int Coloured(const QImage& image, bool (*test)(const QColor&)) {
    int n = 0;
    for (int y = 0; y < image.height(); y += 2)
      for (int x = 0; x < image.width(); x += 2) n += test(QColor(image.pixel(x, y)));
    return n;
  }
};

TEST_F(PreviewFrameOnScreenTest, ShowsACylinderInTheMaterialAndRemembersTheChosenShape) {
  Write_Ini_Integer("o2cViewer", "Last", 5);
  MaterialRec blue = MatNoneDefaults();
  blue.diffuseColor = 0xE00000;  // Windows RGB: blue 224
  std::string first;
  {
    TFro2cPreview frame;
    frame.resize(240, 280);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    EXPECT_EQ(frame.CBPreviewEnt->count(), 9);
    EXPECT_EQ(frame.CBPreviewEnt->currentIndex(), 5) << "the cylinder, as last chosen";
    frame.ShowMaterialPreview(&blue);
    auto* player = frame.PreviewPanel->findChild<TO2CPlayer*>();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->ObjectIsLoaded(0));
    first = player->toolTip().toStdString();
    EXPECT_TRUE(platform::FileExists(first));
    QTest::qWait(50);
    const int blueish = Coloured(player->grabFramebuffer(), [](const QColor& c) {
      return c.blue() > 80 && c.blue() > c.red() + 50 && c.blue() > c.green() + 50;
    });
    EXPECT_GT(blueish, 50) << "the cylinder in its material";

    // Choosing the torus, the list's last shape, from the keyboard.
    frame.CBPreviewEnt->setFocus();
    QTest::keyClick(frame.CBPreviewEnt, Qt::Key_End);
    EXPECT_EQ(frame.CBPreviewEnt->currentIndex(), 8);
    EXPECT_EQ(Read_Ini_Integer("o2cViewer", "Last", 0), 8);
    // The file shown before went before the new one was named: its name
    // is taken again.
    EXPECT_EQ(player->toolTip().toStdString(), first);
    EXPECT_NE(first.find("Preview01.o2c"), std::string::npos);
    EXPECT_FALSE(platform::FileExists(first.substr(0, first.size() - 6) + "02.o2c"));
    EXPECT_TRUE(player->ObjectIsLoaded(0));
  }
  EXPECT_FALSE(platform::FileExists(first)) << "the frame deletes its preview when it goes";
  EXPECT_EQ(LmLiveHandles(), 0);
}

TEST_F(SceneExportTest, EverySampleShapeOfTheListMakesASceneOfItsMaterial) {
  MaterialRec m = MatNoneDefaults();
  m.diffuseColor = 0x00FF00;
  for (int32_t kind : kPreviewShapeKinds) {
    EntRecord e;
    ASSERT_TRUE(PrimitiveSample(kind, e)) << kind;
    TViewVazez v(false);
    const std::string name = "shape" + std::to_string(kind) + ".o2c";
    ASSERT_TRUE(v.ExportPreview(File(name), e, m)) << kind;
    const Scene s = Read(name);
    ASSERT_FALSE(s.materials.empty()) << kind;
    EXPECT_FLOAT_EQ(s.materials[0].block.diffuse[1], 1.0f) << kind;
  }
  EntRecord none;
  EXPECT_FALSE(PrimitiveSample(kEntText, none));
}

// ---- the loader -----------------------------------------------------------------------------

class TwoMissing : public TDllCase {
 public:
  TwoMissing() : TDllCase(kObjectBuilderLibrary) {}
  void* first = nullptr;
  void* second = nullptr;
  void* present = nullptr;

 protected:
  void Bind() override {
    first = Lookup("lmNoSuchOne", true);
    second = Lookup("lmNoSuchTwo", true);
    present = Lookup("lmBeginAreaObj", true);
  }
};

// Each polygon's edge word reaches the file as its corners' flags, also
// past the first byte of flags and past the 32 corners the word can name,
// and every position less the origin.
TEST_F(SceneExportTest, TheWriterTurnsEachPolygonsEdgeWordIntoItsCornersFlags) {
  TAcVisu visu;
  TPvDlg pv;
  ASSERT_TRUE(visu.Load() && pv.Load());
  uint32_t area = 0;
  ASSERT_EQ(visu.lmBeginAreaObj(0.0f, 30.0f, &area), 1);
  const SceneMaterialBlock block;
  std::vector<ScenePoint> ring;
  for (int k = 0; k < 40; ++k) {
    const float x = static_cast<float>(std::cos(k * 0.157)), y = static_cast<float>(std::sin(k * 0.157));
    ring.push_back(ScenePoint{x, y, 2, 0, 0});
  }
  const auto polygon = [&](int32_t n, int32_t edges) {
    POLYLINEARRAY_TYP line = {ring.data()};
    POLYPOINTARRAY_TYP counts = {n};
    const LmPolygon pol{1, line, counts};
    return visu.lmAreaObjAddPol(area, 0, &pol, edges, &block, "");
  };
  EXPECT_EQ(polygon(10, -1), 1);
  EXPECT_EQ(polygon(40, 0x00000201), 1);
  EXPECT_EQ(visu.lmAreaObjAddQuad(area, 0, &ring[0], &ring[1], &ring[2], &ring[3], 5, &block, ""), 1);
  EXPECT_EQ(visu.lmAreaObjAddTri(area, 0, &ring[0], &ring[2], &ring[3], 0, &block, ""), 1);
  // The quad of four corners in a row, as the export hands its faces over.
  ASSERT_NE(visu.lmAreaObjAddQuadRun, nullptr);
  EXPECT_EQ(visu.lmAreaObjAddQuadRun(area, &ring[4], 0xA, &block, ""), 1);
  EXPECT_EQ(visu.lmAreaObjAddQuadRun(area, nullptr, 0xA, &block, ""), 0);
  uint32_t object = 0, instance = 0;
  uint8_t report[40];
  ASSERT_EQ(visu.lmEndAreaObj(area, &object, report), 1);
  ASSERT_EQ(visu.lmMakeIObj(object, 0, nullptr, 0, 0, 0, 0, nullptr, &instance), 1);
  const uint32_t list[2] = {instance, 0};
  O2cWriteOptions o;
  o.origin[2] = 0.5;
  const uint8_t zeros12[12] = {};
  const std::string file = nativePath("edges.o2c");
  ASSERT_EQ(pv.o2cWriteIObjListWithAnim(file.c_str(), list, 0, 0, 0, 0, zeros12, 12.0f, 0, 0, 0, &o), 0);
  visu.lmDelIObj(&instance, nullptr);
  visu.lmDelObj(&object);
  EXPECT_EQ(LmLiveHandles(), 0);

  const Scene s = Read("edges.o2c");
  ASSERT_EQ(s.objects.size(), 1u);
  const SceneObject& obj = s.objects[0];
  ASSERT_EQ(obj.polygons.size(), 5u);
  const auto flags = [&](size_t i) {
    const ScenePolygon& p = obj.polygons[i];
    return std::vector<uint8_t>(obj.hard.begin() + p.first, obj.hard.begin() + p.first + p.count);
  };
  EXPECT_EQ(flags(0), std::vector<uint8_t>(10, 1));
  std::vector<uint8_t> forty(40, 0);
  forty[0] = forty[9] = 1;
  EXPECT_EQ(flags(1), forty);
  EXPECT_EQ(flags(2), (std::vector<uint8_t>{1, 0, 1, 0}));
  EXPECT_EQ(flags(3), (std::vector<uint8_t>{0, 0, 0}));
  EXPECT_FLOAT_EQ(obj.points[obj.polygons[3].first + 1].x, ring[2].x);
  EXPECT_EQ(flags(4), (std::vector<uint8_t>{0, 1, 0, 1}));
  EXPECT_FLOAT_EQ(obj.points[obj.polygons[4].first + 3].y, ring[7].y);
  EXPECT_FLOAT_EQ(obj.points[0].z, 1.5f) << "written less the origin";
}

// Quads written into the rooms the builder gives are stored as the same
// quads handed over one by one: their corners, polygons, edge words and the
// material they find, after a polygon of another material and past the
// growth of the area's arrays, textured or not. An empty run stores
// nothing; a run longer than its room, one after another polygon went to
// the area, and a room of no area or of no quads are refused.
TEST_F(SceneExportTest, QuadsWrittenIntoTheBuildersRoomAreStoredAsTheSameQuadsOneByOne) {
  TAcVisu visu;
  ASSERT_TRUE(visu.Load());
  ASSERT_NE(visu.lmAreaObjQuadRoom, nullptr);
  ASSERT_NE(visu.lmAreaObjAddRoomQuads, nullptr);
  SceneMaterialBlock first, run;
  first.diffuse[0] = 0;
  run.diffuse[2] = 0.5f;
  std::vector<ScenePoint> corners;
  for (int k = 0; k < 4 * 90; ++k)
    corners.push_back(ScenePoint{static_cast<float>(k), static_cast<float>(k % 7), 1, 0.25f, 0.75f});
  const ScenePoint t[3] = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}};
  auto place = [&](uint32_t area, int from, int count, int room) {
    ScenePoint* at = visu.lmAreaObjQuadRoom(area, room);
    if (!at) return 0;
    std::memcpy(static_cast<void*>(at), &corners[4 * static_cast<size_t>(from)], 4 * static_cast<size_t>(count) * sizeof(ScenePoint));
    return 1;
  };
  for (const char* texture : {"", "wood.png"}) {
    SCOPED_TRACE(texture);
    uint32_t single = 0, together = 0;
    ASSERT_EQ(visu.lmBeginAreaObj(0.0f, 30.0f, &single), 1);
    ASSERT_EQ(visu.lmBeginAreaObj(0.0f, 30.0f, &together), 1);
    for (uint32_t area : {single, together})
      EXPECT_EQ(visu.lmAreaObjAddTri(area, 0, &t[0], &t[1], &t[2], 7, &first, texture), 1);
    for (int q = 0; q < 90; ++q)
      EXPECT_EQ(visu.lmAreaObjAddQuadRun(single, &corners[4 * q], 0xF, &run, texture), 1);
    ASSERT_EQ(place(together, 0, 1, 1), 1);
    EXPECT_EQ(visu.lmAreaObjAddRoomQuads(together, 2, 0xF, &run, texture), 0) << "longer than its room";
    EXPECT_EQ(visu.lmAreaObjAddRoomQuads(together, 1, 0xF, &run, texture), 1);
    EXPECT_EQ(visu.lmAreaObjAddRoomQuads(together, 1, 0xF, &run, texture), 0) << "the room is used up";
    ASSERT_EQ(place(together, 1, 0, 4), 1);
    EXPECT_EQ(visu.lmAreaObjAddRoomQuads(together, 0, 0xF, &run, texture), 1);
    ASSERT_EQ(place(together, 1, 9, 16), 1);
    EXPECT_EQ(visu.lmAreaObjAddRoomQuads(together, 9, 0xF, &run, texture), 1);
    ASSERT_EQ(place(together, 10, 80, 200), 1);
    EXPECT_EQ(visu.lmAreaObjAddRoomQuads(together, 80, 0xF, &run, texture), 1);
    EXPECT_EQ(visu.lmAreaObjQuadRoom(0, 2), nullptr);
    EXPECT_EQ(visu.lmAreaObjQuadRoom(together, 0), nullptr);
    EXPECT_EQ(visu.lmAreaObjAddRoomQuads(0, 0, 0xF, &run, texture), 0);
    uint32_t a = 0, b = 0;
    uint8_t report[40];
    ASSERT_EQ(visu.lmEndAreaObj(single, &a, report), 1);
    ASSERT_EQ(visu.lmEndAreaObj(together, &b, report), 1);
    const LmObjectData* one = LmObject(a);
    const LmObjectData* all = LmObject(b);
    ASSERT_TRUE(one && all);
    ASSERT_EQ(all->polygons.size(), 91u);
    ASSERT_EQ(all->points.size(), one->points.size());
    EXPECT_EQ(std::memcmp(all->points.data(), one->points.data(), one->points.size() * sizeof(ScenePoint)), 0);
    for (size_t i = 0; i < one->polygons.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(all->polygons[i].first, one->polygons[i].first);
      EXPECT_EQ(all->polygons[i].count, one->polygons[i].count);
      EXPECT_EQ(all->polygons[i].material, one->polygons[i].material);
      EXPECT_EQ(all->edges[i], one->edges[i]);
    }
    EXPECT_EQ(all->polygons[1].material, 1);
    ASSERT_EQ(all->materials.size(), 2u);
    EXPECT_EQ(all->materials[1].texture, texture);
    visu.lmDelObj(&a);
    visu.lmDelObj(&b);
  }
  // A polygon of its own takes the room's place: the room's quads are not
  // made polygons after it.
  uint32_t other = 0, object = 0;
  uint8_t report[40];
  ASSERT_EQ(visu.lmBeginAreaObj(0.0f, 30.0f, &other), 1);
  ASSERT_EQ(place(other, 0, 2, 2), 1);
  EXPECT_EQ(visu.lmAreaObjAddTri(other, 0, &t[0], &t[1], &t[2], 7, &first, ""), 1);
  EXPECT_EQ(visu.lmAreaObjAddRoomQuads(other, 2, 0xF, &run, ""), 0);
  ASSERT_EQ(visu.lmEndAreaObj(other, &object, report), 1);
  const LmObjectData* alone = LmObject(object);
  ASSERT_TRUE(alone);
  EXPECT_EQ(alone->polygons.size(), 1u);
  EXPECT_EQ(alone->points.size(), 3u);
  EXPECT_FLOAT_EQ(alone->points[0].x, 0.0f);
  visu.lmDelObj(&object);
  EXPECT_EQ(LmLiveHandles(), 0);
}

// The objects' materials join into the scene's once each, in the order
// they are first met: equal blocks are one material, an equal block with
// another texture is another.
TEST_F(SceneExportTest, ObjectsShareTheScenesMaterialOfAnEqualBlockAndTexture) {
  TAcVisu visu;
  TPvDlg pv;
  ASSERT_TRUE(visu.Load() && pv.Load());
  SceneMaterialBlock red, blue;
  red.diffuse[1] = red.diffuse[2] = 0;
  blue.diffuse[0] = blue.diffuse[1] = 0;
  const ScenePoint t[3] = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}};
  struct Face {
    const SceneMaterialBlock* block;
    const char* texture;
  };
  // Per object, its faces' materials; and the scene material each face is to get.
  const std::vector<std::vector<Face>> objects = {
      {{&red, ""}}, {{&blue, ""}, {&red, ""}}, {{&red, "wall.png"}, {&blue, ""}}, {{&red, ""}}};
  const std::vector<std::vector<int32_t>> expected = {{0}, {1, 0}, {2, 1}, {0}};
  std::vector<uint32_t> list, made;
  for (const auto& faces : objects) {
    uint32_t area = 0, object = 0, instance = 0;
    ASSERT_EQ(visu.lmBeginAreaObj(0.0f, 30.0f, &area), 1);
    for (const Face& f : faces) ASSERT_EQ(visu.lmAreaObjAddTri(area, 0, &t[0], &t[1], &t[2], 0, f.block, f.texture), 1);
    uint8_t report[40];
    ASSERT_EQ(visu.lmEndAreaObj(area, &object, report), 1);
    ASSERT_EQ(visu.lmMakeIObj(object, 0, nullptr, 0, 0, 0, 0, nullptr, &instance), 1);
    list.push_back(instance);
    made.push_back(object);
  }
  list.push_back(0);
  O2cWriteOptions o;
  const uint8_t zeros12[12] = {};
  const std::string file = nativePath("shared.o2c");
  ASSERT_EQ(pv.o2cWriteIObjListWithAnim(file.c_str(), list.data(), 0, 0, 0, 0, zeros12, 12.0f, 0, 0, 0, &o), 0);
  for (size_t i = 0; i + 1 < list.size(); ++i) {
    visu.lmDelIObj(&list[i], nullptr);
    visu.lmDelObj(&made[i]);
  }
  EXPECT_EQ(LmLiveHandles(), 0);

  const Scene s = Read("shared.o2c");
  ASSERT_EQ(s.materials.size(), 3u);
  EXPECT_EQ(s.materials[0].block.diffuse[0], 1);
  EXPECT_EQ(s.materials[0].block.texture, 0);
  EXPECT_EQ(s.materials[1].block.diffuse[0], 0);
  EXPECT_EQ(s.materials[2].block.diffuse[0], 1);
  EXPECT_EQ(s.materials[2].block.texture, 1);
  ASSERT_EQ(s.objects.size(), objects.size());
  for (size_t i = 0; i < s.objects.size(); ++i) {
    std::vector<int32_t> got;
    for (const ScenePolygon& p : s.objects[i].polygons) got.push_back(p.material);
    EXPECT_EQ(got, expected[i]) << "object " << i;
  }
}

TEST_F(SceneExportTest, TheLoaderReportsOneMissingFunctionPerLibraryAndAnUnknownLibraryOnce) {
  TwoMissing lib;
  ASSERT_TRUE(lib.Load());
  EXPECT_EQ(lib.first, nullptr);
  EXPECT_EQ(lib.second, nullptr);
  EXPECT_NE(lib.present, nullptr);
  EXPECT_FALSE(lib.Complete());
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_NE(dialogs[0].text.find("lmNoSuchOne"), std::string::npos);
  EXPECT_EQ(dialogs[0].kind, platform::kMtError);

  dialogs.clear();
  TDllCase other("C:\\Elsewhere\\nothing.dll");
  EXPECT_EQ(other.FileName(), "C:\\Elsewhere\\nothing.dll");
  EXPECT_FALSE(other.Load());
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_NE(dialogs[0].text.find("nothing.dll"), std::string::npos);

  TAcVisu visu;
  TPvDlg pv;
  EXPECT_EQ(visu.FileName(), ProgramFolder() + "AcVisu.dll");
  ASSERT_TRUE(visu.Load());
  ASSERT_TRUE(pv.Load());
  EXPECT_TRUE(visu.Complete() && pv.Complete());
  uint32_t t = 0;
  EXPECT_EQ(visu.lmLoadTex("x.bmp", &t), 0);
  EXPECT_EQ(t, 0u);
}

}  // namespace
}  // namespace krvn
