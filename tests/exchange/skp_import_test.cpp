// The SketchUp import end to end: a model built through the model layer and
// saved in its file format, imported by the importer plug-in through
// command 5005 (the program's bridge, the plug-in loaded from the program's
// plug-in folder and bound to the program by name), then placed.
#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "commands/dialog_commands.h"
#include "commands/state_machine.h"
#include "core/settings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "exchange/dwg/dwg_exchange.h"
#include "exchange/sketchup/skp_import_bridge.h"
#include "files/drawing_names.h"
#include "database/symbol_table.h"
#include "macro/api/api_exports.h"
#include "database/krvn_host.h"
#include "platform/paths.h"
#include "database/material_record.h"
#include "database/material_table.h"
#include "files/exchange_services.h"
#include "su_api.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

namespace fs = std::filesystem;

constexpr double kSkpScale = 32.0;  // SketchUp inches to 1/32 inch

SUPoint3D SkpPt(double x, double y, double z = 0) { return SUPoint3D{x, y, z}; }

// A face through the points, with optional holes, added to the entities.
SUFaceRef SkpAddFace(SUEntitiesRef es, const std::vector<SUPoint3D>& outer,
                  const std::vector<std::vector<SUPoint3D>>& holes = {}) {
  SUGeometryInputRef in = SU_INVALID;
  SUGeometryInputCreate(&in);
  size_t index = 0;
  auto loop = [&](const std::vector<SUPoint3D>& pts) {
    SULoopInputRef l = SU_INVALID;
    SULoopInputCreate(&l);
    for (const SUPoint3D& p : pts) {
      SUGeometryInputAddVertex(in, &p);
      SULoopInputAddVertexIndex(l, index++);
    }
    return l;
  };
  SULoopInputRef outerLoop = loop(outer);
  size_t face = 0;
  SUGeometryInputAddFace(in, &outerLoop, &face);
  for (const auto& h : holes) {
    SULoopInputRef l = loop(h);
    SUGeometryInputFaceAddInnerLoop(in, face, &l);
  }
  EXPECT_EQ(SUEntitiesFill(es, in, true), SU_ERROR_NONE);
  SUGeometryInputRelease(&in);
  size_t n = 0;
  SUEntitiesGetNumFaces(es, &n);
  std::vector<SUFaceRef> faces(n, SUFaceRef SU_INVALID);
  SUEntitiesGetFaces(es, n, faces.data(), &n);
  return faces.back();  // the newest last
}

std::vector<SUPoint3D> SkpSquare(double x, double y, double size) {
  return {SkpPt(x, y), SkpPt(x + size, y), SkpPt(x + size, y + size), SkpPt(x, y + size)};
}

std::vector<SUPoint3D> SkpCircle(int n, double r) {
  std::vector<SUPoint3D> pts;
  for (int i = 0; i < n; ++i) pts.push_back(SkpPt(r * std::cos(2 * M_PI * i / n), r * std::sin(2 * M_PI * i / n)));
  return pts;
}

SUMaterialRef SkpMaterial(const char* name, SUColor colour) {
  SUMaterialRef m = SU_INVALID;
  SUMaterialCreate(&m);
  SUMaterialSetName(m, name);
  SUMaterialSetColor(m, &colour);
  return m;
}

SUTransformation SkpTranslation(double x, double y, double z) {
  return SUTransformation{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}};
}

class SkpImportTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    root = Menu();
    rootDepth = Depth();
    RegisterProgramExports();
    dxf::InstallDwgExchangeServices();
    InstallPlugin(true);
  }
  void TearDown() override {
    SetExchangeServices(nullptr);
    CommandTest::TearDown();
  }

  void InstallPlugin(bool withMessages) {
    const fs::path folder = nativePath("SketchUp/Import-Export");
    fs::create_directories(folder / "Support Files");
    fs::copy_file(KRVN_SKP_IMPORTER, folder / kSkpImporterLibrary, fs::copy_options::overwrite_existing);
    const fs::path messages = folder / "Support Files" / "KvSkpImporter_Messages.txt";
    if (withMessages)
      fs::copy_file(KRVN_SKP_MESSAGES, messages, fs::copy_options::overwrite_existing);
    else
      fs::remove(messages);
  }

  // The house: layers with materials, a textured material, a group Door,
  // a component used twice, a face with a hole, a face of 257 vertices, a
  // curve and a loose edge. Layer names of 254 and 255 characters.
  std::string BuildHouse() {
    SUModelRef model = SU_INVALID;
    SUModelCreate(&model);
    SUMaterialRef red = SkpMaterial("Red", SUColor{255, 0, 0, 255});
    SUMaterialRef brick = SkpMaterial("Brick", SUColor{150, 60, 40, 255});
    // The texture's file name as the model stores it: a path that leads out
    // of any folder it would be appended to.
    const std::string source = nativePath("elsewhere/brick.png");
    writeFile("elsewhere/brick.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x02\0\0\0\x03", 24));
    SUTextureRef tex = SU_INVALID;
    EXPECT_EQ(SUTextureCreateFromFile(&tex, (nativePath("elsewhere") + "/../elsewhere/brick.png").c_str(),
                                      12.0, 24.0),
              SU_ERROR_NONE);
    fs::remove(source);
    SUMaterialSetTexture(brick, tex);
    SUMaterialRef mats[] = {red, brick};
    SUModelAddMaterials(model, 2, mats);

    SULayerRef walls = SU_INVALID, long254 = SU_INVALID, long255 = SU_INVALID;
    SULayerCreate(&walls);
    SULayerSetName(walls, "Walls");
    SULayerSetMaterial(walls, red);
    SULayerCreate(&long254);
    SULayerSetName(long254, std::string(254, 'a').c_str());
    SULayerCreate(&long255);
    SULayerSetName(long255, std::string(255, 'b').c_str());
    SULayerRef layers[] = {walls, long254, long255};
    SUModelAddLayers(model, 3, layers);

    SUComponentDefinitionRef window = SU_INVALID;
    SUComponentDefinitionCreate(&window);
    SUComponentDefinitionSetName(window, "Window");
    SUEntitiesRef windowEs = SU_INVALID;
    SUComponentDefinitionGetEntities(window, &windowEs);
    SkpAddFace(windowEs, SkpSquare(0, 0, 2));
    SUModelAddComponentDefinitions(model, 1, &window);

    SUEntitiesRef top = SU_INVALID;
    SUModelGetEntities(model, &top);
    for (double x : {10.0, 20.0}) {
      SUComponentInstanceRef inst = SU_INVALID;
      SUComponentDefinitionCreateInstance(window, &inst);
      const SUTransformation t = SkpTranslation(x, 0, 0);
      SUComponentInstanceSetTransform(inst, &t);
      SUEntitiesAddInstance(top, inst, nullptr);
    }
    SUGroupRef door = SU_INVALID;
    SUGroupCreate(&door);
    SUGroupSetName(door, "Door");
    SUEntitiesRef doorEs = SU_INVALID;
    SUGroupGetEntities(door, &doorEs);
    SkpAddFace(doorEs, SkpSquare(0, 0, 3));
    SUDrawingElementSetMaterial(SUGroupToDrawingElement(door), brick);
    SUEntitiesAddGroup(top, door);

    SUFaceRef wall = SkpAddFace(top, SkpSquare(0, 0, 100), {SkpSquare(40, 40, 20)});
    SUDrawingElementSetLayer(SUFaceToDrawingElement(wall), walls);
    SUFaceSetFrontMaterial(wall, red);
    SkpAddFace(top, SkpCircle(257, 50));
    SUFaceRef onLong = SkpAddFace(top, SkpSquare(200, 0, 1));
    SUDrawingElementSetLayer(SUFaceToDrawingElement(onLong), long254);
    SUFaceRef onLonger = SkpAddFace(top, SkpSquare(300, 0, 1));
    SUDrawingElementSetLayer(SUFaceToDrawingElement(onLonger), long255);
    const SUPoint3D arc[] = {SkpPt(0, 200), SkpPt(10, 210), SkpPt(20, 200)};
    SUEntitiesAddCurve(top, 3, arc, nullptr);
    const SUColor blue{0, 0, 255, 255};
    SUEntitiesAddEdge(top, &arc[0], &arc[2], &blue, nullptr);

    const std::string file = nativePath("house.skp");
    EXPECT_EQ(SUModelSaveToFileWithVersion(model, file.c_str(), SUModelVersion_SU2015), SU_ERROR_NONE);
    SUModelRelease(&model);
    return file;
  }

  // The entities of a symbol's chain.
  static std::vector<EntRecord> SymbolEntities(const std::string& name) {
    std::vector<EntRecord> out;
    SymRec sym;
    if (!FindSymbolByName(ActiveAddrSpace(), name, sym)) return out;
    EntRecord e;
    for (lgl_addr a = sym.entfirst; out.size() < 1000 && ent_get(e, a, false); a = e.next) out.push_back(e);
    return out;
  }

  static int Count(const std::vector<EntRecord>& es, uint8_t kind) {
    int n = 0;
    for (const EntRecord& e : es) n += e.kind == kind;
    return n;
  }

  bool StatusShown(const std::string& prefix) const {
    for (const PanelWrite& w : sink.writes)
      if (w.text.find(prefix) != std::string::npos) return true;
    return false;
  }

  bool AtRoot() const { return Menu() == root && Depth() == rootDepth; }
  int32_t root = 0;
  int rootDepth = 0;

  std::string logFile() const { return nativePath("SketchUp/Import-Export/Import Log.txt"); }
};

TEST_F(SkpImportTest, ADroppedModelBecomesSymbolsLayersAndMaterialsAndIsPlaced) {
  const std::string file = BuildHouse();
  Write_Ini_String("SketchUp", "ExtractedTexturePath", "Textures\\");

  menu_cmd_run_text(5005, platform::FromNativePath(file));
  // The placement waits for its point.
  Pick(100, 100);
  Exit();
  EXPECT_TRUE(AtRoot());

  // The result symbol holds the two window instances, the door's instance,
  // the faces that were kept and three lines (the curve's edges once each).
  const std::vector<EntRecord> top = SymbolEntities("house");
  EXPECT_EQ(Count(top, 11), 3);
  EXPECT_EQ(Count(top, 14), 3);  // the wall and the two small faces; 257 vertices dropped
  EXPECT_EQ(Count(top, 8), 3);
  EXPECT_TRUE(StatusShown("Encountered polygon with 257 vertices"));
  std::set<std::string> instances;
  for (const EntRecord& e : top)
    if (e.kind == 11) instances.insert(e.sym.symname.str());
  EXPECT_EQ(instances, (std::set<std::string>{"house_Window", "house_Group#0_Door"}));
  EXPECT_EQ(Count(SymbolEntities("house_Window"), 14), 1);
  EXPECT_EQ(Count(SymbolEntities("house_Group#0_Door"), 14), 1);

  // The wall keeps its hole as a void, on the layer of its SketchUp layer.
  bool wallFound = false;
  for (EntRecord e : top) {
    if (e.kind != 14 || e.poly.nverts != 4) continue;
    const point corner = e.poly.verts[2];
    if (std::fabs(corner.x - 100 * kSkpScale) > 1e-9) continue;
    wallFound = true;
    EXPECT_FALSE(isnil(e.poly.voidfirst));
    LyrRecord l;
    ASSERT_TRUE(lyr_get(e.layer, l));
    EXPECT_EQ(LyrFullName(l), "Walls");
    MaterialRec red;
    ASSERT_TRUE(matFindName(ActiveAddrSpace(), "Red", red));
    EXPECT_EQ(+e.material, +red.number);
  }
  EXPECT_TRUE(wallFound);

  // Layers are in the drawing's layer list, named whole up to 254
  // characters; a longer name arrives as "INVALID".
  std::set<std::string> names;
  for (lgl_addr a = space.firstLayer; !isnil(a);) {
    LyrRecord l;
    if (!lyr_get(a, l) || names.size() > 100) break;
    names.insert(LyrFullName(l));
    a = l.next;
  }
  EXPECT_TRUE(names.count("Walls"));
  // (The drawing keeps as much of a long name as its layer names hold.)
  bool longKept = false;
  for (const std::string& n : names) longKept |= n.size() > 8 && std::string(254, 'a').rfind(n, 0) == 0;
  EXPECT_TRUE(longKept);
  EXPECT_TRUE(names.count("INVALID"));

  // The textured material: its image written under its own last name inside
  // the texture folder and nowhere else, its size 0.0254 / s metres.
  const std::string textures = nativePath("Textures");
  EXPECT_TRUE(fs::exists(textures + "/brick.png"));
  EXPECT_FALSE(fs::exists(nativePath("elsewhere/brick.png")));
  MaterialRec brick;
  ASSERT_TRUE(matFindName(ActiveAddrSpace(), "Brick", brick));
  EXPECT_EQ(platform::ToNativePath(MatTexture(brick)), textures + "/brick.png");
  EXPECT_NEAR(+brick.textureScale, 0.0254 / 12.0, 1e-12);

  // The placed instance is the only entity the drawing shows; a success
  // writes no log.
  const std::vector<EntRecord> stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].sym.symname.str(), "house");
  EXPECT_FALSE(fs::exists(logFile()));
}

TEST_F(SkpImportTest, TheUsersSelectionSetsStayOutOfTheImportedSymbols) {
  const std::string file = BuildHouse();
  EntRecord mine;
  ent_init(mine, kEntLine);
  mine.line.p2 = point{5, 5, 0};
  AddEntity(mine, SavevarCurrentLayer());
  ssAdd(8, mine);
  ssAdd(15, mine);

  menu_cmd_run_text(5005, platform::FromNativePath(file));
  Exit();

  for (const char* name : {"house", "house_Window", "house_Group#0_Door"})
    for (const EntRecord& e : SymbolEntities(name)) EXPECT_NE(e.kind, kEntLine) << name;
  EntRecord back;
  ASSERT_TRUE(ent_get(back, mine.addr, false));
  EXPECT_TRUE(ssMember(8, back));
  EXPECT_TRUE(ssMember(15, back));
}

// The plug-in's own answer, as the program's bridge receives it.
TEST_F(SkpImportTest, WithoutMessageFileAndWithANonModelTheImportFailsIntoTheLog) {
  InstallPlugin(false);
  writeFile("notes.skp", std::string("\x0eSketchUp Model but nothing of ours follows", 44));
  void* lib = dlopen(KRVN_SKP_IMPORTER, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  auto import = reinterpret_cast<SkpImportFn>(dlsym(lib, "importSketchUpFile"));
  ASSERT_NE(import, nullptr);
  SkpImportOptionsRec options{};
  SymRec result{};
  const SymRec before = result;

  EXPECT_EQ(import(TheKrvnHost(), nativePath("notes.skp").c_str(), options, &result), 0);
  EXPECT_EQ(std::memcmp(&before, &result, sizeof result), 0);
  EXPECT_TRUE(StatusShown("Unable to read message file: "));
  EXPECT_TRUE(Stored().empty());

  std::ifstream in(logFile(), std::ios::binary);
  ASSERT_TRUE(in);
  const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(log.rfind("Reading Message File: ", 0), 0u) << log;
  EXPECT_NE(log.find("\nUnable to read message file: "), std::string::npos);
  EXPECT_NE(log.find("Sorry! SketchUp import failed with exception: Error while creating SketchUp model from "
                     "file.Contact "),
            std::string::npos);
  EXPECT_NE(log.find("\n\nGenerated on: "), std::string::npos);
  const std::string closing = "for troubleshooting.";
  EXPECT_EQ(log.substr(log.size() - closing.size()), closing);

  // With its message file a good model imports and leaves no log behind.
  fs::remove(logFile());
  InstallPlugin(true);
  const std::string file = BuildHouse();
  EXPECT_EQ(import(TheKrvnHost(), file.c_str(), options, &result), 1);
  EXPECT_EQ(result.name.str(), "house");
  EXPECT_FALSE(fs::exists(logFile()));
  dlclose(lib);
}

// A program record that lacks one name: the run fails with a status line
// before anything is made, and nothing is called through the empty slot.
const KrvnHost* g_skpFullHost = nullptr;
KrvnHostFn SkpLookupWithoutVoidAdd(const char* name) {
  return std::string(name) == "void_add" ? nullptr : g_skpFullHost->lookup(name);
}

TEST_F(SkpImportTest, AMissingProgramFunctionFailsTheRunBeforeAnythingIsMade) {
  const std::string file = BuildHouse();
  void* lib = dlopen(KRVN_SKP_IMPORTER, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  auto import = reinterpret_cast<SkpImportFn>(dlsym(lib, "importSketchUpFile"));
  ASSERT_NE(import, nullptr);
  g_skpFullHost = TheKrvnHost();
  const KrvnHost partial{g_skpFullHost->size, &SkpLookupWithoutVoidAdd};
  SkpImportOptionsRec options{};
  SymRec result{};
  EXPECT_EQ(import(&partial, file.c_str(), options, &result), 0);
  EXPECT_TRUE(StatusShown("void_add"));
  SymRec none;
  EXPECT_FALSE(FindSymbolByName(ActiveAddrSpace(), "house", none));
  EXPECT_TRUE(Stored().empty());
  dlclose(lib);
}

// Message N is line N of the file whatever number it carries; a line whose
// number is a word fails the run with the standard library's text.
TEST_F(SkpImportTest, TheMessageFileIsReadByLineAndABadNumberFailsTheRun) {
  const std::string file = BuildHouse();
  const std::string messages = "SketchUp/Import-Export/Support Files/KvSkpImporter_Messages.txt";
  void* lib = dlopen(KRVN_SKP_IMPORTER, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  auto import = reinterpret_cast<SkpImportFn>(dlsym(lib, "importSketchUpFile"));
  SkpImportOptionsRec options{};
  SymRec result{};

  writeFile(messages, "header line\r\n7| Lesen: |x##note\r\n");
  EXPECT_EQ(import(TheKrvnHost(), file.c_str(), options, &result), 1);
  // Line 1 holds message 1, blanks kept between the bars.
  EXPECT_TRUE(StatusShown(" Lesen: : " + file));
  dlclose(lib);

  lib = dlopen(KRVN_SKP_IMPORTER, RTLD_NOW | RTLD_LOCAL);
  import = reinterpret_cast<SkpImportFn>(dlsym(lib, "importSketchUpFile"));
  writeFile(messages, "0|zero|\nword|text|\n");
  EXPECT_EQ(import(TheKrvnHost(), file.c_str(), options, &result), 0);
  EXPECT_TRUE(StatusShown("stoi"));
  dlclose(lib);
}

// What the plug-in hands to the program's layer naming, recorded on the way.
std::vector<std::string> g_skpLayerNames;
void SkpRecordLayerName(lgl_addr addr, const char* name) {
  g_skpLayerNames.push_back(name);
  reinterpret_cast<void (*)(lgl_addr, const char*)>(g_skpFullHost->lookup("setlayername_C"))(addr, name);
}
KrvnHostFn SkpLookupRecordingNames(const char* name) {
  return std::string(name) == "setlayername_C" ? reinterpret_cast<KrvnHostFn>(&SkpRecordLayerName)
                                               : g_skpFullHost->lookup(name);
}

TEST_F(SkpImportTest, ALayerNameReachesTheProgramWholeUpTo254Characters) {
  const std::string file = BuildHouse();
  void* lib = dlopen(KRVN_SKP_IMPORTER, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  auto import = reinterpret_cast<SkpImportFn>(dlsym(lib, "importSketchUpFile"));
  g_skpFullHost = TheKrvnHost();
  g_skpLayerNames.clear();
  const KrvnHost recording{g_skpFullHost->size, &SkpLookupRecordingNames};
  SkpImportOptionsRec options{};
  SymRec result{};
  EXPECT_EQ(import(&recording, file.c_str(), options, &result), 1);
  EXPECT_EQ(g_skpLayerNames, (std::vector<std::string>{"Layer0", "Walls", std::string(254, 'a'), "INVALID"}));
  // The face on the layer of 255 characters lies on the layer that name made.
  bool onInvalid = false;
  for (const EntRecord& e : SymbolEntities("house")) {
    LyrRecord l;
    if (e.kind == 14 && lyr_get(e.layer, l)) onInvalid |= LyrFullName(l) == "INVALID";
  }
  EXPECT_TRUE(onInvalid);
  dlclose(lib);
}

TEST_F(SkpImportTest, AFileWithSketchUpsOwnSignatureIsRefusedAndNothingChanges) {
  std::string sig = "\xff\xfe\xff\x0e";
  for (char c : std::string("SketchUp Model")) sig += std::string{c, '\0'};
  writeFile("theirs.skp", sig + std::string(64, '\0'));
  ASSERT_TRUE(SkpFileIsModel(path("theirs.skp"), false));
  const size_t dialogsBefore = dialogs.size();

  menu_cmd_run_text(5005, path("theirs.skp"));
  EXPECT_TRUE(AtRoot());
  EXPECT_TRUE(Stored().empty());
  ASSERT_EQ(dialogs.size(), dialogsBefore + 1);
  bool shown = false;
  for (const PanelWrite& w : sink.writes) shown |= w.number == kMsgSkpCannotRead;
  EXPECT_TRUE(shown);
  EXPECT_FALSE(fs::exists(logFile()));
}

// Imported beside the drawing: the symbol and those nested in it are in the
// scratch space, and the drawing's symbols and materials are what they
// were (a material of its own that the model names too stays).
TEST_F(SkpImportTest, AScratchImportKeepsTheSymbolBesideTheDrawing) {
  const std::string file = platform::FromNativePath(BuildHouse());
  MaterialRec own;
  MatDefaultOfColour("", 1, own);
  SetMatName(own, "Red");
  matTableGet(ActiveAddrSpace(), own, false);
  std::vector<std::string> symbolsBefore, symbolsAfter;
  SymNameList(symbolsBefore);
  const std::vector<std::string> materialsBefore = GetLoadedMaterials(false, false);
  SkpImportSettings settings;
  SkpImportOptions(kSkpModeSketchUp, settings);

  SkpScratchSpace scratch;
  SymRec sym;
  ASSERT_TRUE(SkpImportFile(file, settings, sym, scratch));
  ASSERT_TRUE(scratch.Used());
  const AddrSpaceId in = sym.space;
  EXPECT_EQ(in, AddrSpaceIdOf(scratch.Space()));
  EXPECT_EQ(SymName(sym), "house");
  int count = 0;
  EntRecord e;
  for (lgl_addr a = sym.entfirst; count < 100 && ent_getin(e, scratch.Space(), a, false); a = e.next) ++count;
  EXPECT_EQ(count, 9);  // three instances, three faces, three lines
  for (const char* nested : {"house_Window", "house_Group#0_Door"}) {
    SymRec r;
    EXPECT_TRUE(FindSymbolByName(scratch.Space(), nested, r)) << nested;
    EXPECT_FALSE(FindSymbolByName(ActiveAddrSpace(), nested, r)) << nested;
  }
  SymNameList(symbolsAfter);
  EXPECT_EQ(symbolsAfter, symbolsBefore);
  EXPECT_EQ(GetLoadedMaterials(false, false), materialsBefore);
  EXPECT_TRUE(Stored().empty());

  // Taking back the step brings none of it into the drawing.
  undo->UndoStep();
  SymNameList(symbolsAfter);
  EXPECT_EQ(symbolsAfter, symbolsBefore);
  EXPECT_EQ(GetLoadedMaterials(false, false), materialsBefore);
}

// A symbol of the name the drawing has is returned without the plug-in; a
// file the plug-in refuses leaves no scratch space and a cleared record.
TEST_F(SkpImportTest, AScratchImportReturnsAnExistingSymbolAtOnceAndAFailureLeavesNothing) {
  fs::remove(nativePath("SketchUp/Import-Export") + "/" + kSkpImporterLibrary);
  const std::string file = platform::FromNativePath(BuildHouse());
  lgl_addr at;
  ASSERT_TRUE(sym_appendCur(at));
  SymRec existing;
  sym_mustget(existing, at);
  SetSymName(existing, ChangeFileExt(file, ""));
  sym_update(existing);
  SkpImportSettings settings;
  SkpImportOptions(kSkpModeSketchUp, settings);

  SkpScratchSpace scratch;
  SymRec sym;
  ASSERT_TRUE(SkpImportFile(file, settings, sym, scratch));
  EXPECT_FALSE(scratch.Used());
  EXPECT_EQ(scratch.Space(), nullptr);
  EXPECT_TRUE(eq_lgl_addr(sym.addr, at));
  EXPECT_TRUE(dialogs.empty()) << "the plug-in is not looked for";

  InstallPlugin(true);
  std::string sig = "\xff\xfe\xff\x0e";
  for (char c : std::string("SketchUp Model")) sig += std::string{c, '\0'};
  writeFile("theirs.skp", sig + std::string(64, '\0'));
  std::vector<std::string> before, after;
  SymNameList(before);
  ASSERT_FALSE(SkpImportFile(path("theirs.skp"), settings, sym, scratch));
  EXPECT_FALSE(scratch.Used());
  EXPECT_EQ(scratch.Space(), nullptr);
  EXPECT_EQ(SymName(sym), "");
  SymNameList(after);
  EXPECT_EQ(after, before);
  EXPECT_TRUE(Stored().empty());
}

TEST_F(SkpImportTest, AMissingPluginGivesItsMessageBox) {
  fs::remove(nativePath("SketchUp/Import-Export") + "/" + kSkpImporterLibrary);
  const std::string file = BuildHouse();
  menu_cmd_run_text(5005, platform::FromNativePath(file));
  bool reported = false;
  for (const DialogCall& d : dialogs)
    reported |= d.text == "KvSkpImporter.dll could not be loaded. Failed to detect SketchUp file compatibility.";
  EXPECT_TRUE(reported);
  EXPECT_TRUE(Stored().empty());
}

TEST_F(SkpImportTest, TheFileTestReadsBothSignaturesAndNamesWhatItRefuses) {
  std::string utf16 = "\xff\xfe\xff\x0e";
  for (char c : std::string("SketchUp Model")) utf16 += std::string{c, '\0'};
  const struct {
    const char* file;
    std::string bytes;
    bool model;
  } cases[] = {
      {"ours.skp", std::string("\x0eSketchUp Model", 15), true},
      {"theirs.skp", utf16, true},
      {"short.skp", "\x0eSketchUp Mod", false},
      {"text.skp", "SketchUp Model at the start", false},
  };
  for (const auto& c : cases) {
    writeFile(c.file, c.bytes);
    EXPECT_EQ(SkpFileIsModel(path(c.file), false), c.model) << c.file;
  }
  const size_t from = sink.writes.size();
  EXPECT_FALSE(SkpFileIsModel(path("missing.skp"), true));
  ASSERT_GT(sink.writes.size(), from);
  EXPECT_NE(sink.writes.back().text.find(path("missing.skp")), std::string::npos);
}

TEST_F(SkpImportTest, MaterialsFromThePluginKeepTheirFirstNumberOpacityAndTexture) {
  SkpMaterialRec rec{};
  std::snprintf(rec.name, sizeof rec.name, "Glass");
  rec.type = 0;
  rec.red = 10;
  rec.opacity = 0.004;
  rec.useOpacity = 1;
  std::snprintf(rec.textureFile, sizeof rec.textureFile, "/tmp/glass.png");
  rec.textureWidth = 0.5;
  const int32_t first = AddSkpMaterial(rec);
  MaterialRec glass;
  ASSERT_TRUE(matFindName(ActiveAddrSpace(), "Glass", glass));
  EXPECT_EQ(+glass.opacityPct, 1);       // rounds to 0, stored as 1
  EXPECT_EQ(MatTexture(glass), "");     // plain colour: no texture
  EXPECT_EQ(+glass.number, first);

  rec.type = 1;
  EXPECT_EQ(AddSkpMaterial(rec), first);  // the name is there: kept as it was
  std::snprintf(rec.name, sizeof rec.name, "Tiles");
  const int32_t second = AddSkpMaterial(rec);
  EXPECT_EQ(second, first + 1);
  MaterialRec tiles;
  ASSERT_TRUE(matFindName(ActiveAddrSpace(), "Tiles", tiles));
  EXPECT_EQ(+tiles.textureScale, 0.5);
  EXPECT_NE(MatTexture(tiles), "");
}

TEST_F(SkpImportTest, SettingsAreReadPerModeAndTheTextureFolderIsKeptRelative) {
  Write_Ini_String("SketchUp", "ExtractTextures", "false");
  Write_Ini_String("SketchUp", "OverwriteTextures", "DEFAULT");
  Write_Ini_String("SketchUp", "FrontOverBack", "");
  Write_Ini_String("SketchUp", "ExtractedTexturePath", "Textures\\");
  SkpImportSettings s;
  SkpImportOptions(kSkpModeSketchUp, s);
  EXPECT_EQ(s.extractTextures, 0);
  EXPECT_EQ(s.overwriteTextures, 0);
  EXPECT_EQ(s.frontOverBack, 1);
  EXPECT_EQ(std::string(s.texturePath), nativePath("Textures") + "/");

  s.frontOverBack = 0;
  SkpImportOptionsSave(kSkpModeViewer, s);
  EXPECT_EQ(Read_Ini_String("o2cViewer", "ExtractedTexturePath"), "Textures\\");
  EXPECT_EQ(Read_Ini_String("o2cViewer", "FrontOverBack"), "");  // only the SketchUp mode writes it
  SkpImportOptionsSave(kSkpModeSketchUp, s);
  EXPECT_FALSE(Read_Ini_Bool("SketchUp", "FrontOverBack", true));
}

TEST(SkpModelFile, SavedModelsReadBackAndDamagedOnesFail) {
  const fs::path dir = fs::temp_directory_path() / ("skp_model_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  SUModelRef model = SU_INVALID;
  SUModelCreate(&model);
  SUEntitiesRef es = SU_INVALID;
  SUModelGetEntities(model, &es);
  SkpAddFace(es, SkpSquare(0, 0, 1), {SkpSquare(0.25, 0.25, 0.5)});
  const std::string file = (dir / "a.skp").string();
  ASSERT_EQ(SUModelSaveToFileWithVersion(model, file.c_str(), SUModelVersion_SU2013), SU_ERROR_NONE);
  EXPECT_EQ(SUModelSaveToFileWithVersion(model, file.c_str(), static_cast<SUModelVersion>(9)),
            SU_ERROR_OUT_OF_RANGE);
  SUModelRelease(&model);

  SUModelRef back = SU_INVALID;
  ASSERT_EQ(SUModelCreateFromFile(&back, file.c_str()), SU_ERROR_NONE);
  int32_t major = 0, minor = 0, build = 0;
  SUModelGetVersion(back, &major, &minor, &build);
  EXPECT_EQ(major, 13);
  SUModelGetEntities(back, &es);
  size_t n = 0;
  SUEntitiesGetNumFaces(es, &n);
  ASSERT_EQ(n, 1u);
  SUFaceRef face = SU_INVALID;
  SUEntitiesGetFaces(es, 1, &face, &n);
  SUFaceGetNumInnerLoops(face, &n);
  EXPECT_EQ(n, 1u);
  SUModelRelease(&back);

  // Every cut of the file and a count made huge are refused, never read past.
  std::ifstream in(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::string damaged = (dir / "d.skp").string();
  auto readsBack = [&](const std::string& b) {
    std::ofstream(damaged, std::ios::binary | std::ios::trunc) << b;
    SUModelRef m = SU_INVALID;
    const SUResult r = SUModelCreateFromFile(&m, damaged.c_str());
    if (r == SU_ERROR_NONE) SUModelRelease(&m);
    return r;
  };
  for (size_t cut = 0; cut < bytes.size(); ++cut) EXPECT_NE(readsBack(bytes.substr(0, cut)), SU_ERROR_NONE) << cut;
  for (size_t at = 27; at + 4 <= bytes.size(); at += 4) {
    std::string b = bytes;
    b.replace(at, 4, "\xff\xff\xff\x7f");
    readsBack(b);  // whatever it answers, it answers
  }
  EXPECT_EQ(readsBack(bytes + "x"), SU_ERROR_SERIALIZATION);
  EXPECT_EQ(readsBack("\xff\xfe\xff\x0eS"), SU_ERROR_MODEL_VERSION);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace krvn::test
