// The object import: scene files and 3DS files written by the program's own
// export brought back as a symbol (sizes, orientation, layers, materials,
// textures), as one undo step, through dialog command 5006; the texture
// paths a file cannot steer outside the texture folder; the layer a drawing
// already has; damaged files that change nothing; the texture options frame.
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands/dialog_commands.h"
#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layer_names.h"
#include "database/stored_entity.h"
#include "exchange/sketchup/skp_import_bridge.h"
#include "database/symbol_table.h"
#include "o2c/export/file_preview_frame.h"
#include "o2c/export/object_import.h"
#include "o2c/export/object_import_command.h"
#include "o2c/export/scene_export.h"
#include "o2c/materials/material_files.h"
#include "database/material_table.h"
#include "o2c/player/scene_file.h"
#include "platform/paths.h"
#include "support/command_driver.h"
#include "support/named_layers.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

namespace fs = std::filesystem;

class ObjectImportTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    if (HasFatalFailure()) return;
    InstallMaterials();
    layer = SavevarCurrentLayer();
  }

  static EntRecord Polygon(const std::vector<point>& pts) {
    EntRecord e;
    ent_init(e, kEntPolygon);
    e.poly.nverts = static_cast<int32_t>(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
      e.poly.verts[i] = pts[i];
      e.poly.edgeflags[i] = 1;
    }
    return e;
  }
  void Store(EntRecord e, int16_t material) {
    AddEntity(e, layer);
    e = ReadEntity(e.addr);
    e.material = material;
    ASSERT_TRUE(ent_update(e));
  }
  // The six faces of the box from the origin to s.
  void StoreBox(double s, int16_t material) {
    Store(Polygon({{0, 0, 0}, {0, s, 0}, {s, s, 0}, {s, 0, 0}}), material);
    Store(Polygon({{0, 0, s}, {s, 0, s}, {s, s, s}, {0, s, s}}), material);
    Store(Polygon({{0, 0, 0}, {s, 0, 0}, {s, 0, s}, {0, 0, s}}), material);
    Store(Polygon({{0, s, 0}, {0, s, s}, {s, s, s}, {s, s, 0}}), material);
    Store(Polygon({{0, 0, 0}, {0, 0, s}, {0, s, s}, {0, s, 0}}), material);
    Store(Polygon({{s, 0, 0}, {s, s, 0}, {s, s, s}, {s, 0, s}}), material);
  }
  int16_t Material(const std::string& name, int32_t diffuse, const std::string& texture = "") {
    MaterialRec m = MatNoneDefaults();
    SetMatName(m, name);
    m.diffuseColor = diffuse;
    if (!texture.empty()) {
      SetMatTexture(m, texture);
      m.textureOn = 1;
      MatOptionsToWord(m);
    }
    return matTableGet(&space, m, false);
  }
  SkpImportSettings Settings(const std::string& folder, bool extract = true, bool overwrite = false) const {
    SkpImportSettings s{};
    std::snprintf(s.texturePath, sizeof s.texturePath, "%s", folder.c_str());
    s.extractTextures = extract;
    s.overwriteTextures = overwrite;
    return s;
  }
  bool Import(const std::string& name, SymRec& sym, const SkpImportSettings& settings) {
    bool scratch = true;
    const bool ok = ImportO2cSymbol(nativePath(name), settings, sym, scratch);
    EXPECT_FALSE(scratch);
    return ok;
  }
  bool Import(const std::string& name, SymRec& sym) { return Import(name, sym, Settings(nativePath("tex") + "/")); }

  static std::vector<EntRecord> Entities(const SymRec& sym) {
    std::vector<EntRecord> out;
    EntRecord e;
    for (lgl_addr a = sym.entfirst; out.size() < 10000 && ent_get(e, a, false); a = e.next) out.push_back(e);
    return out;
  }
  std::string LayerName(lgl_addr addr) {
    LyrRecord l;
    return ReadLayerRecord(&space, addr, l) ? GetFullLayerName(l) : "?";
  }
  LyrRecord DrawingLayer(const std::string& name) {
    LyrRecord l{};
    lgl_addr first;
    lyr_firstin(&space, first);
    EXPECT_TRUE(FindLayerByFullName(&space, first, name, l)) << name;
    return l;
  }

  // The drawing as text: entities, layers, materials and symbols with the
  // corners, colours, materials and layers of their entities. The material
  // table keeps no undo records: undo steps compare the rest.
  std::string Whole(bool withMaterials = true) {
    std::ostringstream out;
    const auto entity = [&](const EntRecord& e) {
      out << int{e.kind} << " c" << int32_t{e.color} << " m" << int16_t{e.material} << " " << LayerName(e.layer);
      if (e.kind == kEntPolygon)
        for (int32_t i = 0; i < e.poly.nverts && i < kPolyMaxVerts; ++i) {
          const point p = e.poly.verts[i];
          out << " (" << p.x << "," << p.y << "," << p.z << ")";
        }
      out << "\n";
    };
    for (const EntRecord& e : Stored()) entity(e);
    lgl_addr a;
    lyr_firstin(&space, a);
    LyrRecord l;
    for (int n = 0; n < 1000 && ReadLayerRecord(&space, a, l); ++n, a = l.next)
      out << "layer " << GetFullLayerName(l) << " c" << l.color << " m" << int16_t{l.material} << "\n";
    for (const MaterialRec& m : withMaterials ? matList(&space) : std::vector<MaterialRec>())
      out << "material " << MatName(m) << " " << int16_t{m.number} << " " << int32_t{m.diffuseColor} << "\n";
    std::vector<std::string> names;
    SymNameList(names);
    for (const std::string& name : names) {
      out << "symbol " << name << "\n";
      SymRec sym;
      if (FindSymbolByName(&space, name, sym))
        for (const EntRecord& e : Entities(sym)) entity(e);
    }
    return out.str();
  }

  std::string Slurp(const std::string& name) const {
    std::ifstream in(nativePath(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // A scene of one object whose polygons each take the material of their
  // index: triangles at x = 0, 1, 2 ... metres.
  void WriteScene(const std::string& name, const std::vector<SceneMaterial>& materials,
                  const std::vector<SceneTexture>& textures) {
    Scene s;
    s.options.merged = true;
    s.textures = textures;
    s.materials = materials;
    SceneObject o;
    for (size_t i = 0; i < materials.size(); ++i) {
      const float x = static_cast<float>(i);
      for (const ScenePoint& p : {ScenePoint{x, 0, 0, 0, 0}, ScenePoint{x + 1, 0, 0, 1, 0}, ScenePoint{x, 1, 0, 0, 1}}) {
        o.points.push_back(p);
        o.hard.push_back(1);
      }
      o.polygons.push_back(ScenePolygon{static_cast<uint32_t>(3 * i), 3, static_cast<int32_t>(i)});
    }
    s.objects.push_back(o);
    std::string error;
    ASSERT_TRUE(WriteSceneFile(nativePath(name), s, error)) << error;
  }

  lgl_addr layer{};
};

// A point of the drawing less the scene origin, as the import gives it.
point Less(const point& p, const point& origin) { return point{p.x - origin.x, p.y - origin.y, p.z - origin.z}; }

bool Near(const point& a, const point& b) {
  return std::fabs(a.x - b.x) < 0.05 && std::fabs(a.y - b.y) < 0.05 && std::fabs(a.z - b.z) < 0.05;
}

// The exported scene comes back with the drawn sizes and orientation (the
// scene origin at the symbol's origin), on layers named by the file with
// the materials' colours and the texture extracted from the file's bytes;
// a second import places the existing symbol without reading the file.
TEST_F(ObjectImportTest, AnExportedSceneComesBackAsTheSymbolOfItsPathOnMaterialLayers) {
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::green);
  ASSERT_TRUE(image.save(QString::fromStdString(nativePath("wood.png"))));
  const int16_t brick = Material("Brick", 0x0000C8);
  const int16_t wood = Material("Wood", 0x808080, programDir() + "wood.png");
  StoreBox(1000, brick);
  const std::vector<point> triangle = {{0, 0, 0}, {2000, 0, 0}, {2000, 1000, 0}};
  Store(Polygon(triangle), wood);
  {
    TViewVazez v(false);
    v.settings.mergeTextures = true;
    ASSERT_TRUE(v.Export(programDir() + "house.o2c"));
  }
  Scene written;
  std::string error;
  ASSERT_TRUE(ReadSceneFile(nativePath("house.o2c"), written, error)) << error;
  const point origin{written.options.origin[0] / kSceneMetresPerUnit, written.options.origin[1] / kSceneMetresPerUnit,
                     written.options.origin[2] / kSceneMetresPerUnit};
  std::error_code ec;
  fs::remove(nativePath("wood.png"), ec);

  SymRec sym;
  ASSERT_TRUE(Import("house.o2c", sym));
  EXPECT_EQ(SymName(sym), nativePath("house"));
  std::vector<point> corners;
  for (const double x : {0.0, 1000.0})
    for (const double y : {0.0, 1000.0})
      for (const double z : {0.0, 1000.0}) corners.push_back(Less({x, y, z}, origin));
  int boxPolygons = 0;
  bool triangleBack = false;
  for (const EntRecord& e : Entities(sym)) {
    ASSERT_EQ(e.kind, kEntPolygon);
    const std::string layerName = LayerName(e.layer);
    const LyrRecord drawn = DrawingLayer(layerName);
    EXPECT_EQ(int32_t{e.color}, int32_t{drawn.color});
    EXPECT_EQ(int16_t{e.material}, int16_t{drawn.material});
    MaterialRec m;
    ASSERT_TRUE(matFindNum(&space, e.material, m));
    EXPECT_EQ(MatName(m), layerName);
    if (int32_t{m.diffuseColor} == 0x0000C8) {
      ++boxPolygons;
      for (int32_t i = 0; i < e.poly.nverts; ++i) {
        const point p = e.poly.verts[i];
        EXPECT_TRUE(std::any_of(corners.begin(), corners.end(), [&](const point& c) { return Near(p, c); }))
            << p.x << "," << p.y << "," << p.z;
      }
    } else {
      const int32_t nverts = e.poly.nverts;  // a packed field
    ASSERT_EQ(nverts, 3);
      triangleBack = true;
      for (int32_t i = 0; i < 3; ++i) {
        const point p = e.poly.verts[i];
        const point want = Less(triangle[static_cast<size_t>(i)], origin);
        EXPECT_TRUE(Near(p, want)) << i << ": " << p.x << "," << p.y << "," << p.z;
      }
      // The texture came out of the file's own bytes into the folder.
      EXPECT_EQ(MatTexture(m), nativePath("tex") + "/wood.png");
      EXPECT_TRUE(fs::exists(nativePath("tex/wood.png")));
    }
    EXPECT_EQ(layerName.rfind("house", 0), 0u);
    EXPECT_EQ(layerName.size(), 8u);
  }
  EXPECT_GE(boxPolygons, 6);
  EXPECT_TRUE(triangleBack);

  const std::string before = Whole();
  fs::remove(nativePath("house.o2c"), ec);
  SymRec again;
  ASSERT_TRUE(Import("house.o2c", again));
  EXPECT_TRUE(eq_lgl_addr(again.addr, sym.addr));
  EXPECT_EQ(Whole(), before);
}

TEST_F(ObjectImportTest, AnExported3dsFileComesBackWithItsTrianglesAndMaterial) {
  const int16_t brick = Material("Brick", 0x0000C8);
  StoreBox(1000, brick);
  {
    TViewVazez v(false);
    v.settings.threeDs = true;
    ASSERT_TRUE(v.Export(programDir() + "box.3ds"));
  }
  SymRec sym;
  ASSERT_TRUE(Import("box.3ds", sym));
  const std::vector<EntRecord> faces = Entities(sym);
  ASSERT_EQ(faces.size(), 12u);
  std::vector<point> corners;
  // A 3DS file has no scene origin: the box comes back where it was drawn.
  for (const double x : {0.0, 1000.0})
    for (const double y : {0.0, 1000.0})
      for (const double z : {0.0, 1000.0}) corners.push_back({x, y, z});
  for (const EntRecord& e : faces) {
    const int32_t nverts = e.poly.nverts;  // a packed field
    ASSERT_EQ(nverts, 3);
    for (int32_t i = 0; i < 3; ++i) {
      const point p = e.poly.verts[i];
      EXPECT_TRUE(std::any_of(corners.begin(), corners.end(), [&](const point& c) { return Near(p, c); }))
          << p.x << "," << p.y << "," << p.z;
    }
    MaterialRec m;
    ASSERT_TRUE(matFindNum(&space, e.material, m));
    EXPECT_EQ(int32_t{m.diffuseColor}, 0x0000C8);
    EXPECT_EQ(LayerName(e.layer), "box000");
  }
}

// The material entry's conversions, and a polygon of six points that comes
// as four triangles holding all six.
TEST_F(ObjectImportTest, MaterialValuesConvertAndLongPolygonsArriveAsTriangles) {
  SceneMaterial m;
  m.block.diffuse[0] = 0.5f;  // 127.5: the even neighbour
  m.block.diffuse[1] = 1.2f;  // clamped
  m.block.diffuse[2] = 0.0f;
  m.block.opacity = 0;        // read as opaque
  m.block.ambient = 0.25f;
  m.block.highlight = 0.3f;
  m.block.options = kSceneMatTwoSided | (4 << 10);
  SceneWriter w;
  w.BeginObject(30);
  std::vector<ScenePoint> six;
  for (int k = 0; k < 6; ++k) {
    const double a = k * M_PI / 3;
    six.push_back(ScenePoint{static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0.5f, 0, 0});
  }
  ASSERT_TRUE(w.Polygon(six, -1, m.block, ""));
  w.EndObject();
  ASSERT_TRUE(w.Instance(0, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
  std::string error;
  ASSERT_TRUE(w.Write(nativePath("hex.o2c"), error)) << error;

  SymRec sym;
  ASSERT_TRUE(Import("hex.o2c", sym));
  const std::vector<EntRecord> faces = Entities(sym);
  ASSERT_EQ(faces.size(), 4u);
  std::vector<bool> seen(6, false);
  for (const EntRecord& e : faces) {
    const int32_t nverts = e.poly.nverts;  // a packed field
    ASSERT_EQ(nverts, 3);
    for (int32_t i = 0; i < 3; ++i)
      for (size_t k = 0; k < 6; ++k) {
        // The half turn is undone: the file's metres come back as drawn.
        const point want{six[k].x / kSceneMetresPerUnit, six[k].y / kSceneMetresPerUnit, 0.5 / kSceneMetresPerUnit};
        const point at = e.poly.verts[i];  // by value: the record is packed
        if (Near(at, want)) seen[k] = true;
      }
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 6);
  // Only the outline's edges are shown: each triangle of the fan shows one
  // or two of them, together the six.
  int shown = 0;
  for (const EntRecord& e : faces)
    for (int32_t i = 0; i < 3; ++i) shown += e.poly.edgeflags[i] != 0;
  EXPECT_EQ(shown, 6);

  MaterialRec made;
  ASSERT_TRUE(matFindNum(&space, faces[0].material, made));
  EXPECT_EQ(int32_t{made.diffuseColor}, 128 | 255 << 8);
  EXPECT_EQ(int32_t{made.opacityPct}, 100);
  EXPECT_EQ(int32_t{made.ambientPct}, 25);
  EXPECT_EQ(int32_t{made.highlightSize}, 30);
  EXPECT_EQ(int32_t{made.refraction}, 5);
  EXPECT_EQ(int32_t{made.bothFaces}, 1);
}

// The import is one undo step: undone, the drawing is as before (no
// symbol, layer or material); redone, all of it is back.
TEST_F(ObjectImportTest, TheImportIsOneUndoStep) {
  const int16_t brick = Material("Brick", 0x0000C8);
  StoreBox(1000, brick);
  {
    TViewVazez v(false);
    ASSERT_TRUE(v.Export(programDir() + "undo.o2c"));
  }
  const std::string before = Whole(false);
  undo->AddStop();
  UndoSetStopPoint(undo.get());
  SymRec sym;
  ASSERT_TRUE(Import("undo.o2c", sym));
  UndoSetStopPoint(undo.get());
  const std::string after = Whole(false);
  ASSERT_NE(after, before);
  undo->UndoStep();
  EXPECT_EQ(Whole(false), before);
  undo->RedoStep();
  EXPECT_EQ(Whole(false), after);
}

// A file names its textures as it likes: they are written only under their
// file-name part inside the texture folder, never beside or above it, and
// an existing texture is rewritten only with overwriting on.
TEST_F(ObjectImportTest, TexturesAreWrittenOnlyInsideTheTextureFolder) {
  fs::create_directories(nativePath("outside"));
  writeFile("outside/abs.png", "old");
  const std::vector<SceneTexture> textures = {
      {"../../escape.png", {'A'}}, {nativePath("outside/abs.png"), {'B'}}, {"maps/wood.jpg", {'C'}}};
  std::vector<SceneMaterial> materials(3);
  for (int32_t i = 0; i < 3; ++i) {
    materials[static_cast<size_t>(i)].block.texture = i + 1;
    materials[static_cast<size_t>(i)].block.options = kSceneMatTextured;
  }
  WriteScene("paths.o2c", materials, textures);
  fs::create_directories(nativePath("tex"));
  writeFile("tex/wood.jpg", "kept");

  SymRec sym;
  ASSERT_TRUE(Import("paths.o2c", sym));
  EXPECT_EQ(Slurp("tex/escape.png"), "A");
  EXPECT_EQ(Slurp("tex/abs.png"), "B");
  EXPECT_EQ(Slurp("tex/wood.jpg"), "kept") << "an existing texture stays without overwriting";
  EXPECT_EQ(Slurp("outside/abs.png"), "old");
  EXPECT_FALSE(fs::exists(fs::path(programDirNative()).parent_path() / "escape.png"));
  for (const MaterialRec& m : matList(&space))
    EXPECT_EQ(MatTexture(m).rfind(nativePath("tex") + "/", 0), 0u) << MatTexture(m);

  // With overwriting on the existing texture is rewritten, still inside.
  WriteScene("paths2.o2c", materials, textures);
  SymRec again;
  ASSERT_TRUE(Import("paths2.o2c", again, Settings(nativePath("tex") + "/", true, true)));
  EXPECT_EQ(Slurp("tex/wood.jpg"), "C");
  EXPECT_EQ(Slurp("outside/abs.png"), "old");

  // A folder that cannot be made takes nothing; the import goes on.
  writeFile("plain", "x");
  WriteScene("paths3.o2c", materials, textures);
  SymRec third;
  EXPECT_TRUE(Import("paths3.o2c", third, Settings(nativePath("plain") + "/tex/", true, true)));
  EXPECT_EQ(Slurp("plain"), "x");
}

// A layer of a material's name that the drawing already has keeps its
// colour for the polygons and takes the material when it has none.
TEST_F(ObjectImportTest, AnExistingLayerOfTheNameGivesItsColourAndTakesTheMaterial) {
  SceneMaterial red;
  red.block.diffuse[1] = red.block.diffuse[2] = 0;
  WriteScene("shed.o2c", {red}, {});
  const lgl_addr existing = NamedLayer("shed000", true);
  LyrRecord l = ReadLayer(existing);
  l.color = 5;
  l.material = 0;
  lyr_put(l);
  SymRec sym;
  ASSERT_TRUE(Import("shed.o2c", sym));
  const std::vector<EntRecord> faces = Entities(sym);
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(int32_t{faces[0].color}, 5);
  EXPECT_NE(int16_t{faces[0].material}, 0);
  EXPECT_EQ(int16_t{ReadLayer(existing).material}, int16_t{faces[0].material});
}

// Damaged and foreign files: no symbol, the drawing unchanged, no crash.
TEST_F(ObjectImportTest, DamagedOrForeignFilesChangeNothing) {
  SceneMaterial m;
  WriteScene("good.o2c", {m, m}, {});
  const std::string good = Slurp("good.o2c");
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"cut.o2c", good.substr(0, good.size() - 1)},
      {"half.o2c", good.substr(0, good.size() / 2)},
      {"head.o2c", good.substr(0, 12)},
      {"garbage.3ds", std::string(300, '\x4d')},
      {"empty.3ds", ""},
  };
  const std::string before = Whole();
  for (const auto& c : cases) {
    writeFile(c.name, c.bytes);
    SymRec sym;
    EXPECT_FALSE(Import(c.name, sym)) << c.name;
    EXPECT_EQ(Whole(), before) << c.name;
  }
  SymRec sym;
  EXPECT_FALSE(Import("missing.o2c", sym));
  EXPECT_EQ(Whole(), before);
}

// A facet with a corner that is not finite (a damaged STL file) is left
// out: nothing infinite reaches the drawing, the sound facets arrive.
TEST_F(ObjectImportTest, AFacetWithACornerThatIsNotFiniteIsLeftOut) {
  std::string stl(80, ' ');
  const uint32_t count = 2;
  stl.append(reinterpret_cast<const char*>(&count), 4);
  const float inf = std::numeric_limits<float>::infinity();
  const float facets[2][12] = {{0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 0, inf, 0, 0, 0, 2, 0}};
  for (const auto& f : facets) {
    stl.append(reinterpret_cast<const char*>(f), sizeof f);
    stl.append(2, '\0');
  }
  writeFile("spike.stl", stl);
  SymRec sym;
  ASSERT_TRUE(Import("spike.stl", sym));
  const std::vector<EntRecord> faces = Entities(sym);
  ASSERT_EQ(faces.size(), 1u);
  for (int32_t i = 0; i < 3; ++i) {
    const point p = faces[0].poly.verts[i];
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  }
}

// A dropped scene file reaches dialog command 5006: the symbol is made and
// its placement puts an instance where the user points.
TEST_F(ObjectImportTest, DialogCommand5006ImportsTheFileAndPlacesTheSymbol) {
  SceneMaterial m;
  WriteScene("drop.o2c", {m}, {});
  menu_cmd_run_text(5006, nativePath("drop.o2c"));
  SymRec made;
  ASSERT_TRUE(FindSymbolByName(&space, nativePath("drop"), made));
  Pick(100, 100);
  Exit();
  int instances = 0;
  for (const EntRecord& e : Stored()) instances += e.kind == kEntSymbol;
  EXPECT_EQ(instances, 1);
}

TEST_F(ObjectImportTest, AnUnknownReaderIsReportedAndNothingIsBound) {
  TObjectReadLibrary other("Other.dll");
  EXPECT_FALSE(other.Load());
  ASSERT_EQ(dialogs.size(), 1u);
  TObjectReadLibrary reader;
  EXPECT_TRUE(reader.Load());
  EXPECT_EQ(dialogs.size(), 1u);
}

// The texture options: extraction off disables the rest and is saved at
// once; the front-over-back box shows only for SketchUp models.
TEST_F(ObjectImportTest, TheTextureOptionsFollowTheEnableRuleAndSaveAtOnce) {
  EnsureApplication();
  QWidget parent;
  auto* frame = new TFrTextureOptions(&parent);
  SkpImportSettings s = Settings("/tmp/x/", true, true);
  frame->SetMode(kSkpModeViewer);
  frame->SetFrom(s);
  EXPECT_TRUE(frame->ChkTexOverwrite->isEnabled());
  int told = 0;
  frame->OnSettingsChanged = [&told] { ++told; };
  frame->ChkTextures->click();
  EXPECT_FALSE(frame->ChkTexOverwrite->isEnabled());
  EXPECT_FALSE(frame->SBFolder->isEnabled());
  EXPECT_FALSE(frame->LblPath->isEnabled());
  EXPECT_EQ(told, 1);
  SkpImportSettings saved;
  SkpImportOptions(kSkpModeViewer, saved);
  EXPECT_EQ(saved.extractTextures, 0);
  EXPECT_EQ(saved.overwriteTextures, 1);

  parent.show();
  frame->ShowFrontOverBack(true);
  const int tall = frame->height();
  frame->ShowFrontOverBack(false);
  EXPECT_LT(frame->height(), tall);
  EXPECT_FALSE(frame->ChkFrontOverBack->isVisible());
}

// The file preview: an image within 6 pixels of the panel is drawn as it
// is (centred, its edges cut), one 7 pixels larger is fitted; every change
// empties the folder of preview files.
TEST_F(ObjectImportTest, TheFilePreviewFitsImagesByTheSixPixelRuleAndEmptiesItsFolder) {
  EnsureApplication();
  TFrFilePreview frame;
  frame.ChkPreview->setChecked(true);
  const int side = frame.PaintPanel->width() - 4;
  for (const int extra : {6, 7}) {
    QImage image(side + extra, side + extra, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(0, 0, 3, image.height(), Qt::red);
    painter.end();
    const std::string name = "pic" + std::to_string(extra) + ".png";
    ASSERT_TRUE(image.save(QString::fromStdString(nativePath(name))));
    const std::string folder = platform::ToNativePath(TFrFilePreview::TempFolder());
    fs::create_directories(folder);
    std::ofstream(folder + "/left.o2c") << "x";
    frame.ShowFilePreview(programDir() + name);
    EXPECT_FALSE(fs::exists(folder)) << extra;
    ASSERT_EQ(frame.State(), kFilePreviewImage) << extra;
    ASSERT_EQ(frame.Picture().width(), side);
    const bool redAtEdge = frame.Picture().pixelColor(0, side / 2).red() > 200 &&
                           frame.Picture().pixelColor(0, side / 2).green() < 60;
    EXPECT_EQ(redAtEdge, extra == 7) << extra;
  }
  frame.ShowFilePreview(programDir() + "missing.png");
  EXPECT_EQ(frame.State(), kFilePreviewNone);
  EXPECT_EQ(FilePreviewZoomFactor(true, true), 1.5);
  EXPECT_EQ(FilePreviewZoomFactor(true, false), 1.05);
  EXPECT_EQ(FilePreviewZoomFactor(false, true), 1.2);
  EXPECT_EQ(FilePreviewZoomFactor(false, false), 1.1);
}

}  // namespace
}  // namespace krvn::test
