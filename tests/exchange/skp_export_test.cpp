// The SketchUp export end to end: the drawing written through the program's
// bridge by the exporter plug-in (loaded from the program's plug-in folder
// and bound to the program by name), then read back through the model layer
// or imported again by the importer plug-in.
#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>

#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layer_names.h"
#include "database/poly_vertices.h"
#include "database/polyline_voids.h"
#include "database/selection_sets.h"
#include "exchange/dwg/dwg_exchange.h"
#include "exchange/sketchup/skp_export_bridge.h"
#include "exchange/sketchup/skp_import_bridge.h"
#include "files/xref_fixture.h"
#include "geometry/matrix.h"
#include "layers_symbols/symbol_create.h"
#include "database/symbol_table.h"
#include "macro/api/api_exports.h"
#include "database/krvn_host.h"
#include "database/material_record.h"
#include "database/material_table.h"
#include "platform/paths.h"
#include "files/exchange_services.h"
#include "su_api.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

namespace fs = std::filesystem;

// The plug-ins and their message files in the program's plug-in folder.
void SkpExportInstallPlugins(const fs::path& folder, bool withMessages) {
  fs::create_directories(folder / "Support Files");
  fs::copy_file(KRVN_SKP_EXPORTER, folder / kSkpExporterLibrary, fs::copy_options::overwrite_existing);
  fs::copy_file(KRVN_SKP_IMPORTER, folder / kSkpImporterLibrary, fs::copy_options::overwrite_existing);
  fs::copy_file(KRVN_SKP_MESSAGES, folder / "Support Files" / "KvSkpImporter_Messages.txt",
                fs::copy_options::overwrite_existing);
  const fs::path messages = folder / "Support Files" / "KvSkpExporter_Messages.txt";
  if (withMessages)
    fs::copy_file(KRVN_SKP_EXPORT_MESSAGES, messages, fs::copy_options::overwrite_existing);
  else
    fs::remove(messages);
}

// What the owner holds of one kind, through the API's pair of count and
// get functions.
template <typename O, typename R>
std::vector<R> ExpRefs(O owner, SUResult (*count)(O, size_t*), SUResult (*get)(O, size_t, R*, size_t*)) {
  size_t n = 0;
  count(owner, &n);
  std::vector<R> out(n, R SU_INVALID);
  get(owner, n, out.data(), &n);
  return out;
}

// A written model, read back through the model layer.
struct ExpModel {
  SUModelRef model = SU_INVALID;
  explicit ExpModel(const std::string& file) { EXPECT_EQ(SUModelCreateFromFile(&model, file.c_str()), SU_ERROR_NONE); }
  ~ExpModel() {
    if (!SUIsInvalid(model)) SUModelRelease(&model);
  }
  SUEntitiesRef Top() const {
    SUEntitiesRef es = SU_INVALID;
    SUModelGetEntities(model, &es);
    return es;
  }
  int32_t Option(const char* key) const {
    SUOptionsManagerRef m = SU_INVALID;
    SUModelGetOptionsManager(model, &m);
    SUOptionsProviderRef p = SU_INVALID;
    SUOptionsManagerGetOptionsProviderByName(m, "UnitsOptions", &p);
    SUTypedValueRef v = SU_INVALID;
    SUTypedValueCreate(&v);
    int32_t out = -1;
    if (SUOptionsProviderGetValue(p, key, &v) == SU_ERROR_NONE) SUTypedValueGetInt32(v, &out);
    SUTypedValueRelease(&v);
    return out;
  }
  std::vector<std::string> LayerNames() const {
    std::vector<std::string> out;
    for (SULayerRef l : ExpRefs(model, SUModelGetNumLayers, SUModelGetLayers))
      out.push_back(Name(l, &SULayerGetName));
    return out;
  }
  std::vector<SUMaterialRef> Materials() const {
    return ExpRefs(model, SUModelGetNumMaterials, SUModelGetMaterials);
  }
  std::vector<SUComponentDefinitionRef> Definitions() const {
    return ExpRefs(model, SUModelGetNumComponentDefinitions, SUModelGetComponentDefinitions);
  }
  template <typename R, typename F>
  static std::string Name(R r, F getter) {
    SUStringRef s = SU_INVALID;
    SUStringCreate(&s);
    getter(r, &s);
    size_t len = 0;
    SUStringGetUTF8Length(s, &len);
    std::string text(len + 1, '\0');
    SUStringGetUTF8(s, len + 1, text.data(), &len);
    text.resize(len);
    SUStringRelease(&s);
    return text;
  }
};

std::vector<SUFaceRef> ExpFaces(SUEntitiesRef es) { return ExpRefs(es, SUEntitiesGetNumFaces, SUEntitiesGetFaces); }

std::vector<SUGroupRef> ExpGroups(SUEntitiesRef es) { return ExpRefs(es, SUEntitiesGetNumGroups, SUEntitiesGetGroups); }

std::vector<SUComponentInstanceRef> ExpInstances(SUEntitiesRef es) {
  return ExpRefs(es, SUEntitiesGetNumInstances, SUEntitiesGetInstances);
}

SUEntitiesRef ExpGroupEntities(SUGroupRef g) {
  SUEntitiesRef es = SU_INVALID;
  SUGroupGetEntities(g, &es);
  return es;
}

std::vector<SUPoint3D> ExpOuter(SUFaceRef f) {
  SULoopRef loop = SU_INVALID;
  SUFaceGetOuterLoop(f, &loop);
  std::vector<SUPoint3D> out;
  for (SUVertexRef v : ExpRefs(loop, SULoopGetNumVertices, SULoopGetVertices)) {
    SUPoint3D p{};
    SUVertexGetPosition(v, &p);
    out.push_back(p);
  }
  return out;
}

size_t ExpInnerLoops(SUFaceRef f) {
  size_t n = 0;
  SUFaceGetNumInnerLoops(f, &n);
  return n;
}

// The z component of the face's normal by its outer loop's winding.
double ExpNormalZ(SUFaceRef f) {
  const std::vector<SUPoint3D> p = ExpOuter(f);
  double z = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const SUPoint3D& a = p[i];
    const SUPoint3D& b = p[(i + 1) % p.size()];
    z += a.x * b.y - b.x * a.y;
  }
  return z;
}

int32_t ExpSavedVersion(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  char b[27] = {};
  in.read(b, sizeof b);
  int32_t v = 0;
  std::memcpy(&v, b + 23, 4);
  return v;
}

class SkpExportTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    RegisterProgramExports();
    dxf::InstallDwgExchangeServices();
    SkpExportInstallPlugins(nativePath("SketchUp/Import-Export"), true);
  }
  void TearDown() override {
    SetExchangeServices(nullptr);
    CommandTest::TearDown();
  }

  std::string ModelFile(const std::string& name = "out.skp") const { return nativePath(name); }
  std::string LogFile() const { return nativePath("SketchUp/Import-Export/Export Log.txt"); }

  // The exporter's own export, as the bridge calls it.
  int32_t RunPlugin(const std::string& file, int32_t version, int32_t scope = 1) {
    void* lib = dlopen(KRVN_SKP_EXPORTER, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(lib, nullptr) << dlerror();
    if (!lib) return -1;
    auto fn = reinterpret_cast<SkpExportFn>(dlsym(lib, "exportSketchUpFile"));
    const int32_t r = fn ? fn(TheKrvnHost(), scope, file.c_str(), version) : -1;
    dlclose(lib);
    return r;
  }

  // A symbol of the name made from the entities, which leave the drawing.
  SymRec MakeSymbol(const std::string& name, std::vector<EntRecord> parts) {
    ssClear(1);
    for (EntRecord& e : parts) {
      AddEntity(e, layer.addr);
      ssAdd(1, e);
    }
    ModeRecord m;
    mode_init(m);
    mode_ss(m, 1);
    SymCreateOptions o;
    o.trackExtents = true;
    o.deleteSources = true;
    SymRec out;
    EXPECT_TRUE(symCreateFromMode(out, m, point{0, 0, 0}, o, name));
    ssClear(1);
    return out;
  }
  static EntRecord Instance(const SymRec& s, point at) {
    EntRecord e;
    ent_init(e, kEntSymbol);
    EntSymbol sym = e.sym;
    sym.symname.set(SymName(s));
    sym.symaddr = s.addr;
    e.sym = sym;
    mat4 m;
    settran(m, at.x, at.y, at.z);
    e.matrix = m;
    return e;
  }
  static EntRecord Square(double at, double size, double z = 0) {
    EntRecord e;
    ent_init(e, kEntPolygon);
    EntPolygon p = e.poly;
    p.nverts = 4;
    const point v[4] = {{at, at, z}, {at + size, at, z}, {at + size, at + size, z}, {at, at + size, z}};
    for (int i = 0; i < 4; ++i) {
      p.verts[i] = v[i];
      p.edgeflags[i] = 1;
    }
    e.poly = p;
    return e;
  }
  // A closed polyline around the square from 0 to size, its second flag
  // byte set, from base 0 to top, with a square void of side 32 at 64 when
  // asked.
  EntRecord SquarePolyline(double size, double top, bool withVoid) {
    EntRecord pl;
    ent_init(pl, kEntPolyline);
    EntPolyline p = pl.pline;
    p.closed = 1;
    p.z1 = 0;
    p.z2 = top;
    p.plflag2 = 1;
    lgl_addr f = NilAddr(), l = NilAddr();
    AddVerts(f, l, {{0, 0}, {size, 0}, {size, size}, {0, size}});
    p.vfirst = f;
    p.vlast = l;
    p.voidfirst = NilAddr();
    p.voidlast = NilAddr();
    pl.pline = p;
    AddEntity(pl, layer.addr);
    if (withVoid) {
      EntRecord v;
      std::memset(&v, 0, sizeof v);
      EXPECT_TRUE(plvoid_add(pl, v));
      lgl_addr vf = v.pline.vfirst, vl = v.pline.vlast;
      AddVerts(vf, vl, {{64, 64}, {96, 64}, {96, 96}, {64, 96}});
      v.pline.vfirst = vf;
      v.pline.vlast = vl;
      EXPECT_TRUE(plvoid_update(v));
    }
    return pl;
  }
  static void AddVerts(lgl_addr& f, lgl_addr& l, const std::vector<std::pair<double, double>>& pts) {
    for (const auto& [x, y] : pts) {
      PvertRecord v;
      polyvert_init(v);
      v.pnt = {x, y, 0};
      ASSERT_TRUE(polyvert_add(v, f, l));
    }
  }
  int16_t Material(const std::string& name, int32_t opacityPct) {
    MaterialRec m;
    MatDefaultOfColour("", 1, m);
    SetMatName(m, name);
    m.opacityPct = opacityPct;
    return static_cast<int16_t>(matTableGet(ActiveAddrSpace(), m, false));
  }
  // Stores the entity on the layer, then gives it the material (a new
  // entity takes the current one).
  void AddWithMaterial(EntRecord& e, lgl_addr on, int16_t material) {
    AddEntity(e, on);
    e.material = material;
    ASSERT_TRUE(ent_update(e));
  }
  bool StatusShown(const std::string& text) const {
    for (const PanelWrite& w : sink.writes)
      if (w.text.find(text) != std::string::npos) return true;
    return false;
  }
  bool MessageShown(int32_t number) const {
    for (const PanelWrite& w : sink.writes)
      if (w.number == number) return true;
    return false;
  }
};

TEST_F(SkpExportTest, AnInstanceIsPlacedInInchesWithTheCameraOnTheExtentsAndTheChosenVersion) {
  const SymRec box = MakeSymbol("Box", {Square(0, 32)});
  EntRecord inst = Instance(box, point{320, 640, 0});
  AddEntity(inst, layer.addr);
  LyrRecord l = ReadLayer(layer.addr);
  l.extmin = point{0, 0, 0};
  l.extmax = point{320, 640, 96};
  lyr_put(l);
  SetSavevarUnitSystem(1);

  ASSERT_TRUE(SkpExportFile(platform::FromNativePath(ModelFile()), false, 2013));
  EXPECT_TRUE(MessageShown(kMsgSkpExportDone));
  EXPECT_EQ(ExpSavedVersion(ModelFile()), 6);
  ExpModel model(ModelFile());
  const std::vector<SUComponentInstanceRef> instances = ExpInstances(model.Top());
  ASSERT_EQ(instances.size(), 1u);
  SUTransformation t;
  SUComponentInstanceGetTransform(instances[0], &t);
  EXPECT_DOUBLE_EQ(t.values[12], 10);
  EXPECT_DOUBLE_EQ(t.values[13], 20);
  EXPECT_DOUBLE_EQ(t.values[14], 0);
  EXPECT_DOUBLE_EQ(t.values[0], 1);
  EXPECT_DOUBLE_EQ(t.values[15], 1);
  SUCameraRef camera = SU_INVALID;
  SUModelGetCamera(model.model, &camera);
  SUPoint3D eye{}, target{};
  SUVector3D up{};
  SUCameraGetOrientation(camera, &eye, &target, &up);
  EXPECT_DOUBLE_EQ(eye.x, -20);
  EXPECT_DOUBLE_EQ(eye.y, -20);
  EXPECT_DOUBLE_EQ(eye.z, 20);
  EXPECT_DOUBLE_EQ(up.z, 1);
  EXPECT_EQ(model.Option("LengthFormat"), 2);
  EXPECT_EQ(model.Option("LengthUnit"), 1);
  // The definition holds the symbol's face in inches.
  const std::vector<SUComponentDefinitionRef> defs = model.Definitions();
  ASSERT_EQ(defs.size(), 1u);
  EXPECT_EQ(ExpModel::Name(defs[0], &SUComponentDefinitionGetName), "Box");
  SUEntitiesRef defEntities = SU_INVALID;
  SUComponentDefinitionGetEntities(defs[0], &defEntities);
  const std::vector<SUFaceRef> faces = ExpFaces(defEntities);
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_DOUBLE_EQ(ExpOuter(faces[0])[2].x, 1);
  EXPECT_FALSE(fs::exists(LogFile()));
}

TEST_F(SkpExportTest, TheVersionAsTheProgramNamesItChoosesTheSavedVersion) {
  const struct {
    int32_t version;
    int32_t saved;
  } cases[] = {{2015, 8}, {2019, 8}, {2014, 7}, {2013, 6}, {8, 5}, {7, 4}, {0, 8}};
  EntRecord sq = Square(0, 32);
  AddEntity(sq, layer.addr);
  for (const auto& c : cases) {
    EXPECT_EQ(RunPlugin(ModelFile(), c.version), 1) << c.version;
    EXPECT_EQ(ExpSavedVersion(ModelFile()), c.saved) << c.version;
  }
}

TEST_F(SkpExportTest, TheUnitTypeGivesTheLengthFormatAndUnit) {
  const struct {
    int32_t unitType, format, unit;
  } cases[] = {{0, 1, 0}, {1, 2, 1}, {2, 0, 1}, {3, 0, 4}, {4, 3, 0}, {5, 0, 0},
               {6, 0, 3}, {7, 0, 2}, {8, 0, 4}, {9, 0, 0}, {-1, 0, 0}};
  for (const auto& c : cases) {
    SetSavevarUnitSystem(c.unitType);
    ASSERT_EQ(RunPlugin(ModelFile(), 2015), 1);
    ExpModel model(ModelFile());
    EXPECT_EQ(model.Option("LengthFormat"), c.format) << c.unitType;
    EXPECT_EQ(model.Option("LengthUnit"), c.unit) << c.unitType;
  }
}

// A closed polyline with its second flag byte set: a group of its base face,
// one side face per edge and a top face raised by its height; the top face
// keeps the base's turn without voids and is turned round with one.
TEST_F(SkpExportTest, AnExtrudedPolylineGetsBaseSideAndTopFacesTheTopTurnedOnlyWithVoids) {
  for (const bool withVoid : {false, true}) {
    SCOPED_TRACE(withVoid);
    for (EntRecord e : Stored()) ent_del(e);
    SquarePolyline(320, 320, withVoid);
    ASSERT_EQ(RunPlugin(ModelFile(), 2015), 1);
    ExpModel model(ModelFile());
    EXPECT_TRUE(ExpFaces(model.Top()).empty());
    const std::vector<SUGroupRef> groups = ExpGroups(model.Top());
    ASSERT_EQ(groups.size(), 1u);
    const std::vector<SUFaceRef> faces = ExpFaces(ExpGroupEntities(groups[0]));
    const size_t sides = withVoid ? 8 : 4;
    ASSERT_EQ(faces.size(), 1 + sides + 1);
    const SUFaceRef base = faces.front(), top = faces.back();
    const std::vector<SUPoint3D> b = ExpOuter(base), t = ExpOuter(top);
    ASSERT_EQ(b.size(), 4u);
    ASSERT_EQ(t.size(), 4u);
    for (const SUPoint3D& p : b) EXPECT_DOUBLE_EQ(p.z, 0);
    for (const SUPoint3D& p : t) EXPECT_DOUBLE_EQ(p.z, 10);
    EXPECT_DOUBLE_EQ(b[2].x, 10);
    EXPECT_EQ(ExpInnerLoops(base), withVoid ? 1u : 0u);
    EXPECT_EQ(ExpInnerLoops(top), withVoid ? 1u : 0u);
    EXPECT_EQ(ExpNormalZ(top) > 0, ExpNormalZ(base) > 0 ? !withVoid : withVoid);
    for (size_t i = 1; i <= sides; ++i) EXPECT_EQ(ExpOuter(faces[i]).size(), 4u);
  }
}

// The kind table: a flat line and a flat circle give nothing, text and 3D
// lines are not exported; a line with height gives a face outside any
// group, a circle with height a group that carries its material.
TEST_F(SkpExportTest, EntitiesAreTessellatedGroupedOrLeftOutByKind) {
  const int16_t red = Material("Red", 100);
  EntRecord flat;
  ent_init(flat, kEntLine);
  flat.line.p2 = point{320, 0, 0};
  EntRecord wall = flat;
  wall.line.p2 = point{320, 0, 96};
  EntRecord text;
  ent_init(text, kEntText);
  text.text.size = 32;
  text.text.text.set("A");
  EntRecord line3d;
  ent_init(line3d, kEntLine3D);
  line3d.line.p2 = point{0, 0, 96};
  EntRecord disc;
  ent_init(disc, kEntCircle);
  EntCircle c = disc.circle;
  c.radius = 64;
  c.endang = 2 * M_PI;
  disc.circle = c;
  EntRecord drum = disc;
  drum.circle.z2 = 96;
  for (EntRecord* e : {&flat, &wall, &text, &line3d, &disc}) AddEntity(*e, layer.addr);
  AddWithMaterial(drum, layer.addr, red);

  ASSERT_EQ(RunPlugin(ModelFile(), 2015), 1);
  ExpModel model(ModelFile());
  const std::vector<SUFaceRef> loose = ExpFaces(model.Top());
  ASSERT_EQ(loose.size(), 1u);
  SUMaterialRef m = SU_INVALID;
  EXPECT_EQ(SUDrawingElementGetMaterial(SUFaceToDrawingElement(loose[0]), &m), SU_ERROR_NO_DATA);
  const std::vector<SUGroupRef> groups = ExpGroups(model.Top());
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_GT(ExpFaces(ExpGroupEntities(groups[0])).size(), 2u);
  ASSERT_EQ(SUDrawingElementGetMaterial(SUGroupToDrawingElement(groups[0]), &m), SU_ERROR_NONE);
  EXPECT_EQ(ExpModel::Name(m, &SUMaterialGetName), "Red");
}

// The drawing's opacity percent (100 opaque) becomes the model's opacity,
// and the importer brings the same percent back.
TEST_F(SkpExportTest, MaterialOpacityRoundTripsAndEachMaterialIsMadeOnce) {
  const struct {
    const char* name;
    int32_t pct;
    bool use;
    double opacity;
  } cases[] = {{"Glass", 25, true, 0.25}, {"Stone", 100, false, 1.0}, {"Mist", 0, true, 0.0}};
  double at = 0;
  for (const auto& c : cases) {
    const int16_t number = Material(c.name, c.pct);
    for (int copies = 0; copies < 2; ++copies, at += 64) {
      EntRecord sq = Square(at, 32);
      AddWithMaterial(sq, layer.addr, number);
    }
  }
  ASSERT_EQ(RunPlugin(ModelFile(), 2015), 1);
  {
    ExpModel model(ModelFile());
    std::map<std::string, SUMaterialRef> byName;
    for (SUMaterialRef m : model.Materials()) byName[ExpModel::Name(m, &SUMaterialGetName)] = m;
    EXPECT_EQ(byName.size(), model.Materials().size()) << "one material a name";
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      ASSERT_TRUE(byName.count(c.name));
      bool use = !c.use;
      double opacity = -1;
      SUMaterialGetUseOpacity(byName[c.name], &use);
      SUMaterialGetOpacity(byName[c.name], &opacity);
      EXPECT_EQ(use, c.use);
      EXPECT_DOUBLE_EQ(opacity, c.opacity);
    }
  }
  for (const auto& c : cases) {
    MaterialRec m;
    ASSERT_TRUE(matFindName(ActiveAddrSpace(), c.name, m));
    matDeleteNamed({c.name});
  }
  SkpImportSettings settings;
  SkpImportOptions(kSkpModeSketchUp, settings);
  SymRec sym;
  ASSERT_TRUE(SkpImportFile(platform::FromNativePath(ModelFile()), settings, sym));
  MaterialRec glass;
  ASSERT_TRUE(matFindName(ActiveAddrSpace(), "Glass", glass));
  EXPECT_EQ(+glass.opacityPct, 25);
}

// A drawing exported and imported again: the same layers, materials,
// definitions, instances and faces.
TEST_F(SkpExportTest, AnExportedDrawingImportsAgainWithTheSameStructure) {
  const LyrRecord second = NewLayer();
  ASSERT_TRUE(SetFullLayerNameAt(second.addr, true, "Walls", false));
  Material("Brick", 100);
  MaterialRec brick;
  ASSERT_TRUE(matFindName(ActiveAddrSpace(), "Brick", brick));
  const SymRec box = MakeSymbol("Box", {Square(0, 32), Square(64, 32)});
  for (double x : {320.0, 640.0}) {
    EntRecord inst = Instance(box, point{x, 0, 0});
    AddEntity(inst, layer.addr);
  }
  EntRecord floor = Square(0, 320);
  AddWithMaterial(floor, second.addr, brick.number);
  std::vector<std::string> layersBefore;
  for (lgl_addr a = space.firstLayer; !isnil(a) && layersBefore.size() < 100;) {
    LyrRecord l = ReadLayer(a);
    layersBefore.push_back(GetFullLayerName(l));
    a = l.next;
  }

  ASSERT_TRUE(SkpExportFile(platform::FromNativePath(ModelFile("round.skp")), false, 2015));
  SkpImportSettings settings;
  SkpImportOptions(kSkpModeSketchUp, settings);
  SymRec result;
  ASSERT_TRUE(SkpImportFile(platform::FromNativePath(ModelFile("round.skp")), settings, result));

  // Layers: the model's default one and each of the drawing's again.
  std::vector<std::string> layersAfter;
  for (lgl_addr a = space.firstLayer; !isnil(a) && layersAfter.size() < 100;) {
    LyrRecord l = ReadLayer(a);
    layersAfter.push_back(GetFullLayerName(l));
    a = l.next;
  }
  std::vector<std::string> expected = layersBefore;
  expected.push_back("Layer0");
  expected.insert(expected.end(), layersBefore.begin(), layersBefore.end());
  EXPECT_EQ(layersAfter, expected);
  {
    ExpModel model(ModelFile("round.skp"));
    for (SUMaterialRef m : model.Materials()) {
      MaterialRec found;
      EXPECT_TRUE(matFindName(ActiveAddrSpace(), ExpModel::Name(m, &SUMaterialGetName), found));
    }
  }

  auto entities = [](const std::string& name) {
    std::vector<EntRecord> out;
    SymRec s;
    if (!FindSymbolByName(ActiveAddrSpace(), name, s)) return out;
    EntRecord e;
    for (lgl_addr a = s.entfirst; out.size() < 100 && ent_get(e, a, false); a = e.next) out.push_back(e);
    return out;
  };
  auto count = [](const std::vector<EntRecord>& es, uint8_t kind) {
    int n = 0;
    for (const EntRecord& e : es) n += e.kind == kind;
    return n;
  };
  const std::vector<EntRecord> top = entities("round");
  EXPECT_EQ(count(top, kEntSymbol), 2);
  EXPECT_EQ(count(top, kEntPolygon), 1);
  std::set<double> xs;
  for (const EntRecord& e : top)
    if (e.kind == kEntSymbol) {
      EXPECT_EQ(e.sym.symname.str(), "round_Box");
      const mat4 m = e.matrix;
      xs.insert(m[3][0]);
    }
  EXPECT_EQ(xs, (std::set<double>{320, 640}));
  EXPECT_EQ(count(entities("round_Box"), kEntPolygon), 2);
  for (const EntRecord& e : top)
    if (e.kind == kEntPolygon) {
      LyrRecord l = ReadLayer(e.layer);
      EXPECT_EQ(GetFullLayerName(l), "Walls");
      EXPECT_EQ(+e.material, +brick.number);
    }
}

// A symbol holding an instance of a symbol further down the chain keeps it.
TEST_F(SkpExportTest, ANestedInstanceOfALaterSymbolIsKeptInItsDefinition) {
  lgl_addr outerAt;
  ASSERT_TRUE(sym_appendCur(outerAt));
  SymRec outer;
  sym_mustget(outer, outerAt);
  SetSymName(outer, "Outer");
  sym_update(outer);
  const SymRec inner = MakeSymbol("Inner", {Square(0, 32)});
  MakeSymbol("Outer", {Instance(inner, point{64, 0, 0})});
  ASSERT_TRUE(sym_get(outer, outerAt));
  EntRecord placed = Instance(outer, point{0, 0, 0});
  AddEntity(placed, layer.addr);

  ASSERT_EQ(RunPlugin(ModelFile(), 2015), 1);
  ExpModel model(ModelFile());
  std::map<std::string, SUComponentDefinitionRef> defs;
  for (SUComponentDefinitionRef d : model.Definitions()) defs[ExpModel::Name(d, &SUComponentDefinitionGetName)] = d;
  ASSERT_EQ(defs.size(), 2u);
  SUEntitiesRef es = SU_INVALID;
  SUComponentDefinitionGetEntities(defs["Outer"], &es);
  const std::vector<SUComponentInstanceRef> nested = ExpInstances(es);
  ASSERT_EQ(nested.size(), 1u);
  SUTransformation t;
  SUComponentInstanceGetTransform(nested[0], &t);
  EXPECT_DOUBLE_EQ(t.values[12], 2);
}

// A drawing with nothing in it (or nothing above the origin) still gets a
// camera: the export succeeds.
TEST_F(SkpExportTest, AnEmptyDrawingIsExportedWithACameraOffTheOrigin) {
  ASSERT_EQ(RunPlugin(ModelFile(), 2015, 0), 1);
  ExpModel model(ModelFile());
  SUCameraRef camera = SU_INVALID;
  SUModelGetCamera(model.model, &camera);
  SUPoint3D eye{}, target{};
  SUVector3D up{};
  SUCameraGetOrientation(camera, &eye, &target, &up);
  EXPECT_DOUBLE_EQ(eye.x, -1.0 / 32);
  EXPECT_DOUBLE_EQ(eye.z, 1.0 / 32);
}

// Points that are no numbers give no face; a polygon that collapses below
// three corners is skipped with its status line; the rest is written.
TEST_F(SkpExportTest, BadCoordinatesAndCollapsedOutlinesGiveNoFaceAndTheExportGoesOn) {
  EntRecord bad = Square(0, 32);
  EntRecord thin = Square(0, 32);
  thin.poly.verts[2] = point{32, 0.001 / 2, 0};
  thin.poly.verts[3] = point{0, 0.001 / 2, 0};
  EntRecord good = Square(64, 32);
  for (EntRecord* e : {&bad, &thin, &good}) AddEntity(*e, layer.addr);
  // A damaged record: a point that is no number.
  bad.poly.verts[1].x = std::nan("");
  ASSERT_TRUE(ent_update(bad));

  ASSERT_EQ(RunPlugin(ModelFile(), 2015), 1);
  ExpModel model(ModelFile());
  EXPECT_EQ(ExpFaces(model.Top()).size(), 1u);
  EXPECT_TRUE(StatusShown("Degenerate face. Skipped."));
}

// A folder that cannot be written fails the save: the status line names
// the failure, the log is written with every line of the run, and the
// message line shows the export failed.
TEST_F(SkpExportTest, AnUnwritableFolderFailsTheSaveIntoTheLog) {
  EntRecord sq = Square(0, 32);
  AddEntity(sq, layer.addr);
  const std::string file = nativePath("missing-folder/out.skp");
  EXPECT_FALSE(SkpExportFile(platform::FromNativePath(file), false, 2015));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(MessageShown(kMsgSkpExportFailed));
  EXPECT_TRUE(StatusShown("Sorry! SketchUp export failed with exception: Error while saving SketchUp file.Contact "));
  std::ifstream in(LogFile(), std::ios::binary);
  ASSERT_TRUE(in);
  const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(log.rfind("Reading Message File: ", 0), 0u) << log;
  EXPECT_NE(log.find("\nProcessing geometry...\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\n\nGenerated on: "), std::string::npos);
  const std::string closing = "for troubleshooting.";
  EXPECT_EQ(log.substr(log.size() - closing.size()), closing);
  EXPECT_NE(log.find("Korvane file which fails to export"), std::string::npos);
}

// Without its message file the plug-in uses its own texts; without the
// plug-in only the message line says the export failed; a version that
// only the converter writes is refused before anything is written.
TEST_F(SkpExportTest, MissingMessagesMissingPluginAndNewerVersionsEachReportTheirWay) {
  EntRecord sq = Square(0, 32);
  AddEntity(sq, layer.addr);
  SkpExportInstallPlugins(nativePath("SketchUp/Import-Export"), false);
  ASSERT_TRUE(SkpExportFile(platform::FromNativePath(ModelFile()), false, 2015));
  EXPECT_TRUE(StatusShown("Unable to read message file: "));
  EXPECT_TRUE(StatusShown("SketchUp export complete."));

  fs::remove(ModelFile());
  const size_t dialogsBefore = dialogs.size();
  for (int32_t version : {2016, 2017, 2019}) {
    EXPECT_FALSE(SkpExportFile(platform::FromNativePath(ModelFile()), false, version));
    EXPECT_FALSE(fs::exists(ModelFile()));
    EXPECT_TRUE(MessageShown(kMsgSkpExportVersionRefused));
  }
  EXPECT_EQ(dialogs.size(), dialogsBefore + 3);

  fs::remove(nativePath("SketchUp/Import-Export") + "/" + kSkpExporterLibrary);
  sink.writes.clear();
  EXPECT_FALSE(SkpExportFile(platform::FromNativePath(ModelFile()), false, 2015));
  EXPECT_TRUE(MessageShown(kMsgSkpExportFailed));
  EXPECT_EQ(dialogs.size(), dialogsBefore + 3) << "no message box";
  EXPECT_FALSE(fs::exists(ModelFile()));
}

// With "Export XRefs as Symbols" a reference goes into the model as an
// instance of its bound symbol, and the drawing keeps exactly the symbols
// and instances it had.
class SkpExportXrefTest : public XrefTest {
 protected:
  void SetUp() override {
    XrefTest::SetUp();
    RegisterProgramExports();
    SkpExportInstallPlugins(nativePath("SketchUp/Import-Export"), true);
  }
  static std::string SymbolsAndInstances() {
    std::string out;
    TKVAddrSpace* space = ActiveAddrSpace();
    SymRec s;
    for (lgl_addr a = SymAnchorOf(space).first; !isnil(a) && sym_getin(space, s, a, false); a = lgl_addr{s.next})
      out += "symbol " + SymName(s) + "\n";
    for (const EntRecord& e : StoredEntities()) out += "entity " + std::to_string(int{e.kind}) + "\n";
    return out;
  }
};

TEST_F(SkpExportXrefTest, ReferencesGoAsSymbolsAndTheDrawingStaysAsItWas) {
  SavedDrawing(path("B.kvd"), 3);
  NewDrawing(path("A.kvd"));
  AddInstance(path("B.kvd"));
  const std::string before = SymbolsAndInstances();
  const std::string file = nativePath("a.skp");

  ASSERT_TRUE(SkpExportFile(platform::FromNativePath(file), true, 2015));
  EXPECT_EQ(SymbolsAndInstances(), before);
  {
    ExpModel model(file);
    ASSERT_EQ(model.Definitions().size(), 1u);
    EXPECT_EQ(ExpModel::Name(model.Definitions()[0], &SUComponentDefinitionGetName), "B");
    EXPECT_EQ(ExpInstances(model.Top()).size(), 1u);
  }
  // Without the choice the reference is left out.
  ASSERT_TRUE(SkpExportFile(platform::FromNativePath(file), false, 2015));
  ExpModel model(file);
  EXPECT_TRUE(model.Definitions().empty());
  EXPECT_EQ(SymbolsAndInstances(), before);
}

}  // namespace
}  // namespace krvn::test
