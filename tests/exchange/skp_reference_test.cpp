// A SketchUp model as a reference: the loader imports it beside the drawing,
// writes its symbol as the reference's drawing and shows that; the drawing
// itself keeps no symbol or material of the model.
#include <filesystem>

#include "database/blocks.h"
#include "exchange/dwg/dwg_exchange.h"
#include "exchange/sketchup/skp_import_bridge.h"
#include "files/xref_fixture.h"
#include "files/xref_place_state.h"
#include "database/symbol_table.h"
#include "macro/api/api_exports.h"
#include "database/material_table.h"
#include "files/exchange_services.h"
#include "su_api.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

namespace fs = std::filesystem;

class SkpReferenceTest : public XrefTest {
 protected:
  void SetUp() override {
    XrefTest::SetUp();
    if (HasFatalFailure()) return;
    EnsureApplication();  // the drawing is written by the file-crunch form
    RegisterProgramExports();
    dxf::InstallDwgExchangeServices();
    const fs::path folder = nativePath("SketchUp/Import-Export");
    fs::create_directories(folder / "Support Files");
    fs::copy_file(KRVN_SKP_IMPORTER, folder / kSkpImporterLibrary, fs::copy_options::overwrite_existing);
    fs::copy_file(KRVN_SKP_MESSAGES, folder / "Support Files" / "KvSkpImporter_Messages.txt",
                  fs::copy_options::overwrite_existing);
  }
  void TearDown() override {
    SetExchangeServices(nullptr);
    XrefTest::TearDown();
  }

  // A shed: a coloured face and a loose edge, saved by the model layer.
  std::string WriteShed() {
    SUModelRef model = SU_INVALID;
    SUModelCreate(&model);
    SUMaterialRef green = SU_INVALID;
    SUMaterialCreate(&green);
    SUMaterialSetName(green, "Moss");
    const SUColor c{0, 128, 0, 255};
    SUMaterialSetColor(green, &c);
    SUModelAddMaterials(model, 1, &green);
    SUEntitiesRef top = SU_INVALID;
    SUModelGetEntities(model, &top);
    SUGeometryInputRef in = SU_INVALID;
    SUGeometryInputCreate(&in);
    SULoopInputRef loop = SU_INVALID;
    SULoopInputCreate(&loop);
    const SUPoint3D pts[] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    for (size_t i = 0; i < 4; ++i) {
      SUGeometryInputAddVertex(in, &pts[i]);
      SULoopInputAddVertexIndex(loop, i);
    }
    size_t face = 0;
    SUGeometryInputAddFace(in, &loop, &face);
    SUEntitiesFill(top, in, true);
    SUGeometryInputRelease(&in);
    size_t n = 1;
    SUFaceRef f = SU_INVALID;
    SUEntitiesGetFaces(top, 1, &f, &n);
    SUFaceSetFrontMaterial(f, green);
    const SUPoint3D a{0, 10, 0}, b{8, 10, 0};
    SUEntitiesAddEdge(top, &a, &b, nullptr, nullptr);
    const std::string file = nativePath("Shed.skp");
    EXPECT_EQ(SUModelSaveToFileWithVersion(model, file.c_str(), SUModelVersion_SU2015), SU_ERROR_NONE);
    SUModelRelease(&model);
    return platform::FromNativePath(file);
  }

  // Entities of the kind on the layers of the space.
  static int Shown(TKVAddrSpace* space, uint8_t kind) {
    int n = 0;
    ChainWalkGuard layers;
    for (lgl_addr l = space->firstLayer; !isnil(l) && layers.Visit(l);) {
      LyrRecord r;
      if (!ReadLayerRecord(space, l, r)) break;
      EntRecord e;
      lgl_addr a = r.entfirst;
      for (int32_t i = 0; i < r.entcount && ent_getin(e, space, a, false); ++i, a = e.next) n += e.kind == kind;
      {
        const auto nextCopy = r.next;
        l = nextCopy;
      }
    }
    return n;
  }
};

TEST_F(SkpReferenceTest, AModelReferenceShowsItsLinesAndLeavesTheDrawingAsItWas) {
  NewDrawing(path("Plan.kvd"));
  const std::string model = WriteShed();
  std::vector<std::string> symbolsBefore, symbolsAfter;
  SymNameList(symbolsBefore);
  const std::vector<std::string> materialsBefore = GetLoadedMaterials(false, false);

  EntRecord e;
  ASSERT_TRUE(xref_prepare(e, model, false));
  ASSERT_FALSE(isnil(xref_place(e, model, point{0, 0, 0}, point{100, 0, 0}, 1.0, 0.0)));
  TKVAddrSpace* shown = xref_space(e);
  ASSERT_NE(shown, nullptr);
  EXPECT_NE(shown, ActiveAddrSpace());
  EXPECT_EQ(Shown(shown, 8), 1);   // the edge
  EXPECT_EQ(Shown(shown, 14), 1);  // the face

  SymNameList(symbolsAfter);
  EXPECT_EQ(symbolsAfter, symbolsBefore);
  EXPECT_EQ(GetLoadedMaterials(false, false), materialsBefore);

  // A second instance of the model shares the loaded entry.
  EntRecord again;
  ASSERT_TRUE(xref_prepare(again, model, false));
  EXPECT_EQ(+again.xref.xrefidx, +e.xref.xrefidx);
}

TEST_F(SkpReferenceTest, AModelThePluginCannotReadBindsNothingAndLeavesNoSwapFile) {
  NewDrawing(path("Plan.kvd"));
  std::string sig = "\xff\xfe\xff\x0e";
  for (char c : std::string("SketchUp Model")) sig += std::string{c, '\0'};
  writeFile("Theirs.skp", sig + std::string(64, '\0'));
  const std::string swap = XrefSwapFileName(path("Theirs.skp"));
  std::vector<std::string> symbolsBefore, symbolsAfter;
  SymNameList(symbolsBefore);

  EntRecord e;
  EXPECT_FALSE(xref_prepare(e, path("Theirs.skp"), false));
  EXPECT_FALSE(platform::FileExists(swap));
  SymNameList(symbolsAfter);
  EXPECT_EQ(symbolsAfter, symbolsBefore);
  bool refused = false;
  for (const PanelWrite& w : sink.writes) refused |= w.number == kMsgSkpCannotRead;
  EXPECT_TRUE(refused);
}

}  // namespace
}  // namespace krvn::test
