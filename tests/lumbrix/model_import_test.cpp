// The import of a drawing into the plug-in's model through the program's
// own exported API: the three modes, the filters, symbols and their layers,
// polygons welded into faces, materials shared by name, and the saved views
// kept in the drawing's header attributes.
#include "lumbrix/import/model_importer.h"
#include "lumbrix/import/weld_index.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QString>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <set>

#include "architecture/walls.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "edit2d/explode_layers.h"
#include "files/xref_attributes.h"
#include "files/xref_instances.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/export_registry.h"
#include "database/iteration_modes.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "layers_symbols/symbol_files.h"
#include "database/symbol_table.h"
#include "lumbrix/core/host_api.h"
#include "lumbrix/core/plugin_config.h"
#include "lumbrix/core/plugin_state.h"
#include "lumbrix/core/splash_screen.h"
#include "macro/api/api_exports.h"
#include "o2c/export/texture_origins.h"
#include "processing3d/tessellation/poly3_ent.h"
#include "shell/context_menus.h"
#include "support/drawing_test.h"
#include "support/real_window.h"
#include "support/symbol_definition.h"

namespace lumbrix {
namespace {

using krvn::EntRecord;
using krvn::lgl_addr;
using krvn::LyrRecord;
using krvn::mat4;
using krvn::point;
using krvn::SymRec;
using LMX::Vector3Df;

class ModelImportTest : public krvn::test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    UseDefaultProps();
    krvn::RegisterProgramExports();
    bindHostApi(krvn::TheKrvnHost());
    // The import calls every entry but the picture attribute's.
    for (const std::string& name : missingCalledExports()) ASSERT_EQ(name, "InitBitmapAttribute_C");
    std::filesystem::create_directories(nativePath("Lumbrix/NX/Support Files"));
    std::filesystem::copy_file(fixturePath("lumbrix/messages.txt"), nativePath("Lumbrix/NX/Support Files/messages.txt"));
    config = std::make_unique<PluginConfig>(QString::fromStdString(programDirNative()));
    state().config = config.get();
  }
  void TearDown() override {
    state().config = nullptr;
    config.reset();
    krvn::RightClickAddress() = krvn::NilAddr();
    krvn::SetPaperSpaceMarking(false);
    krvn::SetSvSymbolLayerMode(0);
    bindHostApi(nullptr);
    DrawingTest::TearDown();
  }

  lgl_addr Layer(const std::string& name, bool on = true) {
    LyrRecord r;
    EXPECT_EQ(krvn::lyr_new(r), 0);
    EXPECT_TRUE(krvn::SetFullLayerName(r, true, name, false));
    EXPECT_TRUE(krvn::lyr_get(r.addr, r));
    r.on = on ? 1 : 0;
    krvn::lyr_put(r);
    return r.addr;
  }
  static EntRecord Cylinder(point at, double radius, double height) {
    EntRecord e;
    krvn::ent_init(e, krvn::kEntCylinder);
    e.cyl.divs = 36;
    e.cyl.radius = radius;
    e.cyl.height = height;
    e.cyl.startang = 0;
    e.cyl.endang = 2 * 3.141592653589793;
    e.cyl.closed = 1;
    mat4 m;
    krvn::settran(m, at.x, at.y, at.z);
    e.matrix = m;
    return e;
  }
  static EntRecord Line(point a, point b) {
    EntRecord e;
    krvn::ent_init(e, krvn::kEntLine);
    e.line.p1 = a;
    e.line.p2 = b;
    return e;
  }
  lgl_addr Add(EntRecord e, lgl_addr layer) {
    AddEntity(e, layer);
    return e.addr;
  }
  SymRec Symbol(const std::string& name) {
    lgl_addr at;
    SymRec s;
    EXPECT_TRUE(krvn::sym_append(&space, at));
    EXPECT_TRUE(krvn::sym_getin(&space, s, at, false));
    krvn::SetSymName(s, name);
    krvn::sym_update(s);
    return s;
  }
  static EntRecord Instance(const SymRec& s, const std::string& name, point at) {
    EntRecord e;
    krvn::ent_init(e, krvn::kEntSymbol);
    krvn::EntSymbol sym = e.sym;
    sym.symname.set(name);
    sym.symaddr = s.addr;
    e.sym = sym;
    mat4 m;
    krvn::settran(m, at.x, at.y, at.z);
    e.matrix = m;
    return e;
  }
  std::string log() const { return readFile("Lumbrix/NX/Lumbrix_LogB.log"); }

  int import(int mode, const std::string& file = "") { return importer.importModel(model, views, mode, file); }

  std::unique_ptr<PluginConfig> config;
  LMX::Model model;
  std::vector<SavedView> views;
  ModelImporter importer;
};

// The corners of every face the program's tessellation hands over, as
// floats, counted once for all the corners within 1e-6 of each other on
// every axis: what the welded part must hold.
size_t DistinctCorners(const EntRecord& e) {
  static std::vector<Vector3Df>* out;
  std::vector<Vector3Df> corners;
  out = &corners;
  krvn::PipeCtx pipe;
  krvn::pipe_init(pipe);
  mat4 m;
  krvn::setident(m);
  krvn::poly3_ent(
      pipe, e, m,
      [](krvn::PipeCtx&, const EntRecord& poly, const EntRecord&, uint8_t, uint8_t, uint8_t, const mat4* t) {
        if (krvn::PolyRole(poly) != krvn::kPolyRoleFace) return;
        for (int32_t i = 0; i < poly.poly.nverts; ++i) {
          const point p = poly.poly.verts[i];
          point q = p;
          if (t) hostApi().xformpt(p, t, &q);
          const Vector3Df v(static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z));
          const bool seen = std::any_of(out->begin(), out->end(), [&](const Vector3Df& w) {
            return std::fabs(w.x - v.x) <= 1e-6f && std::fabs(w.y - v.y) <= 1e-6f && std::fabs(w.z - v.z) <= 1e-6f;
          });
          if (!seen) out->push_back(v);
        }
      },
      0);
  return corners.size();
}

void ExpectBox(const LMX::BoundingBox& box, Vector3Df lo, Vector3Df hi) {
  EXPECT_NEAR(box.minExtent.x, lo.x, 1e-3);
  EXPECT_NEAR(box.minExtent.y, lo.y, 1e-3);
  EXPECT_NEAR(box.minExtent.z, lo.z, 1e-3);
  EXPECT_NEAR(box.maxExtent.x, hi.x, 1e-3);
  EXPECT_NEAR(box.maxExtent.y, hi.y, 1e-3);
  EXPECT_NEAR(box.maxExtent.z, hi.z, 1e-3);
}

LMX::BoundingBox VertexBox(const LMX::Part& p) {
  LMX::BoundingBox b;
  const float inf = std::numeric_limits<float>::infinity();
  b.minExtent = {inf, inf, inf};
  b.maxExtent = {-inf, -inf, -inf};
  for (const LMX::Vertex& v : p.vertices()) {
    const Vector3Df c = v.coords();
    b.minExtent = {std::min(b.minExtent.x, c.x), std::min(b.minExtent.y, c.y), std::min(b.minExtent.z, c.z)};
    b.maxExtent = {std::max(b.maxExtent.x, c.x), std::max(b.maxExtent.y, c.y), std::max(b.maxExtent.z, c.z)};
  }
  return b;
}

// ---- the drawing (mode 0) ---------------------------------------------------------------------

class DrawingImportTest : public ModelImportTest {
 protected:
  void SetUp() override {
    ModelImportTest::SetUp();
    if (HasFatalFailure()) return;
    walls = Layer("Walls");
    plan = Layer("Plan");
    krvn::SetSavevarCurrentLayer(walls);
    cylinder = Add(Cylinder({0, 0, 0}, 100, 600), walls);
    line = Add(Line({500, 0, 0}, {900, 0, 0}), plan);
  }
  lgl_addr walls, plan, cylinder, line;
};

TEST_F(DrawingImportTest, LayersInChainOrderTheCurrentOneActiveOnePartAndOneLineWork) {
  EXPECT_EQ(import(0), 1);
  ASSERT_EQ(model.layers().size(), 2u);
  EXPECT_EQ(model.layers()[0].name(), "Walls");
  EXPECT_EQ(model.layers()[1].name(), "Plan");
  EXPECT_EQ(model.layers()[0].partCount(), 1);
  EXPECT_EQ(model.layers()[1].partCount(), 1);
  EXPECT_EQ(model.activeLayer(), 0);

  ASSERT_EQ(model.parts().size(), 1u);
  const LMX::Part& part = model.parts()[0];
  EXPECT_EQ(part.layerID(), 0);
  EXPECT_FALSE(part.faces().empty());
  // Every corner the tessellation hands over is one vertex: shared corners
  // are welded, and the welded mesh is closed.
  EXPECT_EQ(part.vertices().size(), DistinctCorners(ReadEntity(cylinder)));
  EXPECT_TRUE(part.isClosed());
  for (const LMX::Face& f : part.faces()) EXPECT_EQ(f.parentPart(), &part);

  ASSERT_EQ(model.lineWorks().size(), 1u);
  const LMX::LineWork& lw = model.lineWorks()[0];
  EXPECT_EQ(lw.layerID(), 1);
  ASSERT_EQ(lw.getLinesPtr()->size(), 1u);
  LMX::Vertex a, b;
  ASSERT_TRUE(lw.getVerticesOfLine(0, a, b));
  EXPECT_EQ(a.coords(), Vector3Df(500, 0, 0));
  EXPECT_EQ(b.coords(), Vector3Df(900, 0, 0));

  // The drawing's extents.
  ExpectBox(model.boundingBox(), {-100, -100, 0}, {900, 100, 600});
  ASSERT_EQ(model.materials().size(), 1u);
  EXPECT_EQ(part.materialID(), 0);

  const std::string text = log();
  EXPECT_NE(text.find("\n Import model to LumbrixNX..."), std::string::npos) << text;
  EXPECT_NE(text.find("\n Using KVML Version: VERSION 4.0.6"), std::string::npos) << text;
}

TEST_F(DrawingImportTest, SizeFilterNeedsTheLargestSideStrictlyGreater) {
  ILumbrixNXParameters p;
  p.sizeFilterOn = 1;
  p.minimumSize = 400;  // the line's length
  importer.setParameters(p);
  import(0);
  EXPECT_EQ(model.parts().size(), 1u);
  EXPECT_TRUE(model.lineWorks().empty());
  EXPECT_EQ(model.layers()[1].partCount(), 0);

  // A paper-space entity is measured too.
  krvn::SetPaperSpaceMarking(true);
  EntRecord e = ReadEntity(line);
  krvn::AtrRecord a;
  krvn::atr_init(a, krvn::kAtrString);
  krvn::SetAtrName(a, "PSPC_ENT");
  ASSERT_TRUE(krvn::atr_add2ent(a, e));
  e = ReadEntity(line);
  p.minimumSize = 399;
  importer.setParameters(p);
  EXPECT_TRUE(importer.passesSizeFilter(e));
}

TEST_F(DrawingImportTest, TypeFilterAndLayersThatAreOff) {
  const uint8_t excluded[] = {krvn::kEntLine};
  ILumbrixNXParameters p;
  p.typeFilterOn = 1;
  p.excludedTypes = excluded;
  p.excludedTypeCount = 1;
  importer.setParameters(p);
  import(0);
  EXPECT_EQ(model.parts().size(), 1u);
  EXPECT_TRUE(model.lineWorks().empty());

  // A layer that is off is neither a model layer nor walked; the current
  // layer off leaves no layer active.
  LyrRecord w = ReadLayer(walls);
  w.on = 0;
  krvn::lyr_put(w);
  LMX::Model second;
  importer.setParameters(ILumbrixNXParameters{});
  importer.importModel(second, views, 7, "");
  EXPECT_EQ(importer.mode(), 0);
  ASSERT_EQ(second.layers().size(), 1u);
  EXPECT_EQ(second.layers()[0].name(), "Plan");
  EXPECT_EQ(second.activeLayer(), -1);
  EXPECT_TRUE(second.parts().empty());
  EXPECT_EQ(second.lineWorks().size(), 1u);
}

TEST_F(DrawingImportTest, SelectionSetTenLimitsTheImportAndIgnoresTheSizeFilter) {
  EntRecord l = ReadEntity(line);
  krvn::ssAdd(10, l);
  ILumbrixNXParameters p;
  p.sizeFilterOn = 1;
  p.minimumSize = 100000;
  importer.setParameters(p);
  import(0);
  EXPECT_TRUE(importer.selectionSetOnly());
  EXPECT_TRUE(model.parts().empty());
  EXPECT_EQ(model.lineWorks().size(), 1u);
  ExpectBox(model.boundingBox(), {500, 0, 0}, {900, 0, 0});
  krvn::ssClear(10);
}

TEST_F(DrawingImportTest, TheDrawingsSavedViewsComeWithTheImport) {
  SavedView front;
  front.setName("Front");
  writeSavedViews({front});
  views.assign(3, SavedView());  // emptied first
  import(0);
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].name(), "Front");
}

// Progress goes to the splash screen while it is shown: the first message
// without a bar, the triangulation and the topology with their bars
// rising, then transparency and the saved views without one.
TEST_F(DrawingImportTest, ProgressGoesToTheSplashScreen) {
  krvn::test::EnsureApplication();
  SplashScreen splash(QPixmap(), QString::fromStdString(nativePath("Images")));
  splash.show();
  struct Painted : QObject {
    SplashScreen* splash = nullptr;
    std::vector<std::pair<std::string, int>> seen;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() != QEvent::Paint) return false;
      const QProgressBar* bar = splash->progressBar();
      const std::pair<std::string, int> now(splash->messageLabel()->text().toStdString(),
                                            bar->isVisible() ? bar->value() : 0);
      if (seen.empty() || seen.back() != now) seen.push_back(now);
      return false;
    }
  } painted;
  painted.splash = &splash;
  splash.installEventFilter(&painted);
  state().splash = &splash;
  Add(Cylinder({1000, 0, 0}, 10, 10), walls);
  import(0);
  state().splash = nullptr;
  splash.removeEventFilter(&painted);
  const std::vector<std::pair<std::string, int>> expected = {
      {"Triangulating model. Please wait...", 0},   {"Triangulating model...", 33},
      {"Triangulating model...", 66},               {"Triangulating model...", 100},
      {"Generating topology for the entity...", 50}, {"Processing transparent entities...", 0},
      {"Importing saved views...", 0}};
  EXPECT_EQ(painted.seen, expected);
}

// ---- symbols ---------------------------------------------------------------------------------

TEST_F(DrawingImportTest, AnInstanceLandsOnItsOwnLayerMovedByItsMatrix) {
  const lgl_addr inner = Layer("Inner");
  SymRec s = Symbol("CYL");
  EntRecord c = Cylinder({0, 0, 0}, 100, 600);
  krvn::test::AppendToSymbol(s, c, inner);
  Add(Instance(s, "CYL", {320, 0, 0}), walls);
  import(0);
  ASSERT_EQ(model.parts().size(), 2u);
  const LMX::Part& placed = model.parts()[1];
  EXPECT_EQ(placed.layerID(), 0);  // "Walls", not "Inner"
  ExpectBox(VertexBox(placed), {220, -100, 0}, {420, 100, 600});
  EXPECT_EQ(model.layers()[0].partCount(), 2);
}

// Which entities of a symbol are taken, by the program's symbol-layer
// setting: 0 all, 1 not those on layers that are off, 2 those on the layers
// the outermost instance lists in its "SYM-LAYER+" attributes (in any case).
TEST_F(ModelImportTest, SymbolLayersByTheLayerSettingAndTheInstanceAttributes) {
  const lgl_addr outer = Layer("Outer"), shown = Layer("Shown"), hidden = Layer("Hidden", false);
  SymRec s = Symbol("TWO");
  EntRecord a = Cylinder({0, 0, 0}, 10, 10), b = Cylinder({100, 0, 0}, 10, 10);
  krvn::test::AppendToSymbol(s, a, shown);
  krvn::test::AppendToSymbol(s, b, hidden);
  EntRecord inst = Instance(s, "TWO", {0, 0, 0});
  AddEntity(inst, outer);
  krvn::AtrRecord atr;
  krvn::atr_init(atr, krvn::kAtrString);
  krvn::SetAtrName(atr, "SYM-LAYER+");
  krvn::SetAtrString(atr, "HIDDEN");
  ASSERT_TRUE(krvn::atr_add2ent(atr, inst));

  const struct {
    uint8_t control;
    size_t parts;
    float x;  // of the first part's box
  } cases[] = {{0, 2, -10}, {1, 1, -10}, {2, 1, 90}};
  for (const auto& c : cases) {
    krvn::SetSvSymbolLayerMode(c.control);
    LMX::Model m;
    importer.importModel(m, views, 0, "");
    ASSERT_EQ(m.parts().size(), c.parts) << +c.control;
    EXPECT_NEAR(VertexBox(m.parts()[0]).minExtent.x, c.x, 1e-3) << +c.control;
    EXPECT_EQ(m.parts()[0].layerID(), 0) << +c.control;  // "Outer"
  }
}

// A slab is exploded onto a layer made for it; its pieces are parts with
// the slab's one material, and the layer goes again.
TEST_F(ModelImportTest, SlabPiecesShareItsMaterialAndTheTemporaryLayerGoes) {
  const lgl_addr l = Layer("Floor");
  EntRecord slab;
  krvn::ent_init(slab, krvn::kEntSlab);
  krvn::EntPolygon p = slab.poly;
  const point v[4] = {{0, 0, 0}, {200, 0, 0}, {200, 100, 0}, {0, 100, 0}};
  p.nverts = 4;
  for (int k = 0; k < 4; ++k) {
    p.verts[k] = v[k];
    p.edgeflags[k] = 1;
  }
  p.top = point{0, 0, 30};
  p.isslab = 1;
  slab.poly = p;
  AddEntity(slab, l);
  const int32_t layersBefore = krvn::numlayer();
  import(0);
  EXPECT_EQ(krvn::numlayer(), layersBefore);
  ASSERT_EQ(model.layers().size(), 1u);
  ASSERT_GE(model.parts().size(), 6u);  // bottom, top and four sides
  EXPECT_EQ(model.materials().size(), 1u);
  LMX::BoundingBox all = VertexBox(model.parts()[0]);
  for (const LMX::Part& part : model.parts()) {
    EXPECT_EQ(part.materialID(), 0);
    EXPECT_EQ(part.layerID(), 0);
    const LMX::BoundingBox b = VertexBox(part);
    all.minExtent = {std::min(all.minExtent.x, b.minExtent.x), std::min(all.minExtent.y, b.minExtent.y),
                     std::min(all.minExtent.z, b.minExtent.z)};
    all.maxExtent = {std::max(all.maxExtent.x, b.maxExtent.x), std::max(all.maxExtent.y, b.maxExtent.y),
                     std::max(all.maxExtent.z, b.maxExtent.z)};
  }
  ExpectBox(all, {0, 0, 0}, {200, 100, 30});
}

TEST_F(ModelImportTest, SymbolsHoldingThemselvesStopBelowTheDepthLimit) {
  const lgl_addr l = Layer("L");
  SymRec s = Symbol("SELF");
  EntRecord c = Cylinder({0, 0, 0}, 10, 10);
  krvn::test::AppendToSymbol(s, c, l);
  EntRecord self = Instance(s, "SELF", {50, 0, 0});
  krvn::test::AppendToSymbol(s, self, l);
  Add(Instance(s, "SELF", {0, 0, 0}), l);
  import(0);
  EXPECT_GE(model.parts().size(), 1u);
  EXPECT_LE(model.parts().size(), static_cast<size_t>(kMaxSymbolDepth));
}

// A symbol's entity chain that a damaged drawing closes into a loop, or
// that ends at an address holding no entity, is walked once to where it
// goes wrong.
TEST_F(ModelImportTest, ADamagedSymbolChainEndsWhereItGoesWrong) {
  for (const bool loop : {true, false}) {
    const lgl_addr l = Layer(loop ? "Loop" : "Lost");
    SymRec s = Symbol(loop ? "LOOP" : "LOST");
    EntRecord a = Cylinder({0, 0, 0}, 10, 10), b = Cylinder({100, 0, 0}, 10, 10);
    krvn::test::AppendToSymbol(s, a, l);
    krvn::test::AppendToSymbol(s, b, l);
    SymRec stored;
    ASSERT_TRUE(krvn::sym_get(stored, s.addr));
    const lgl_addr first = stored.entfirst, last = stored.entlast;
    const lgl_addr next = loop ? first : lgl_addr{4000, 64};
    std::memcpy(Block(last) + 8, &next, sizeof next);  // the stored next link
    Add(Instance(s, loop ? "LOOP" : "LOST", {0, 0, 0}), l);
  }
  import(0);
  EXPECT_EQ(model.parts().size(), 4u);
}

TEST_F(ModelImportTest, EmbeddedFiltersFollowTheParametersOfEachImport) {
  const lgl_addr l = Layer("L");
  SymRec s = Symbol("MIX");
  EntRecord c = Cylinder({0, 0, 0}, 10, 10);
  krvn::test::AppendToSymbol(s, c, l);
  EntRecord ln = Line({0, 0, 0}, {100, 0, 0});
  krvn::test::AppendToSymbol(s, ln, l);
  Add(Instance(s, "MIX", {0, 0, 0}), l);

  const uint8_t noLines[] = {krvn::kEntLine};
  const uint8_t noCylinders[] = {krvn::kEntCylinder};
  ILumbrixNXParameters p;
  p.typeFilterOn = 1;
  p.excludedTypeCount = 1;
  p.excludedTypes = noLines;
  importer.setParameters(p);
  import(0);
  EXPECT_EQ(model.parts().size(), 1u);
  EXPECT_TRUE(model.lineWorks().empty());

  p.excludedTypes = noCylinders;
  importer.setParameters(p);
  LMX::Model second;
  importer.importModel(second, views, 0, "");
  EXPECT_TRUE(second.parts().empty());
  EXPECT_EQ(second.lineWorks().size(), 1u);
}

TEST_F(ModelImportTest, ASecondImportStartsWithNoMaterials) {
  const lgl_addr l = Layer("L");
  Add(Cylinder({0, 0, 0}, 10, 10), l);
  import(0);
  LMX::Model second;
  importer.importModel(second, views, 0, "");
  ASSERT_EQ(second.materials().size(), 1u);
  ASSERT_EQ(second.parts().size(), 1u);
  EXPECT_EQ(second.parts()[0].materialID(), 0);
  EXPECT_EQ(second.materials()[0].name(), model.materials()[0].name());
}

// ---- the picked entity (mode 2) ----------------------------------------------------------------

TEST_F(DrawingImportTest, PickedEntityAloneOnItsLayer) {
  krvn::RightClickAddress() = cylinder;
  import(2);
  ASSERT_EQ(model.layers().size(), 1u);
  EXPECT_EQ(model.layers()[0].name(), "Walls");
  EXPECT_EQ(model.activeLayer(), 0);
  EXPECT_EQ(model.parts().size(), 1u);
  EXPECT_TRUE(model.lineWorks().empty());
  ExpectBox(model.boundingBox(), {-100, -100, 0}, {100, 100, 600});
}

TEST_F(DrawingImportTest, NothingPickedGivesAnEmptyModelAndALogLine) {
  krvn::RightClickAddress() = krvn::NilAddr();
  EXPECT_EQ(import(2), 1);
  EXPECT_TRUE(model.layers().empty());
  EXPECT_TRUE(model.parts().empty());
  EXPECT_TRUE(model.lineWorks().empty());
  EXPECT_NE(log().find("\n No picked entity to import"), std::string::npos) << log();
}

// A picked reference whose name names no symbol of the drawing: its layer
// and no geometry, and a log line.
TEST_F(DrawingImportTest, PickedReferenceWithoutItsSymbolGivesItsLayerAlone) {
  EntRecord xref;
  krvn::ent_init(xref, krvn::kEntXRef);
  krvn::EntXRef x = xref.xref;
  x.xrefpath.set("house.kvd");
  xref.xref = x;
  krvn::RightClickAddress() = Add(xref, plan);
  import(2);
  ASSERT_EQ(model.layers().size(), 1u);
  EXPECT_EQ(model.layers()[0].name(), "Plan");
  EXPECT_EQ(model.activeLayer(), 0);
  EXPECT_TRUE(model.parts().empty());
  EXPECT_NE(log().find("\n Could not find symbol"), std::string::npos) << log();
}

// A picked reference finds the symbol its drawing was bound to: the host
// names that symbol after the file's title, while the reference's name is
// its whole path. The symbol's instance is imported on the reference's
// layer.
TEST_F(DrawingImportTest, PickedReferenceImportsTheInstanceOfTheSymbolNamedAfterItsFile) {
  const lgl_addr inner = Layer("Inner");
  SymRec s = Symbol("house");
  EntRecord c = Cylinder({0, 0, 0}, 100, 600);
  krvn::test::AppendToSymbol(s, c, inner);
  Add(Instance(s, "house", {320, 0, 0}), walls);
  EntRecord xref;
  krvn::ent_init(xref, krvn::kEntXRef);
  AddEntity(xref, plan);
  krvn::RightClickAddress() = xref.addr;
  const std::string file = "C:\\Projects\\v1.2\\house.kvd";
  krvn::XrefAtrAddText(xref, krvn::kXrefPathAtr, file, krvn::kAtrLongString);
  ASSERT_EQ(krvn::xref_name(xref.addr), file);
  import(2);
  ASSERT_EQ(model.layers().size(), 1u);
  EXPECT_EQ(model.layers()[0].name(), "Plan");
  ASSERT_EQ(model.parts().size(), 1u) << log();
  EXPECT_EQ(model.parts()[0].layerID(), 0);
  ExpectBox(VertexBox(model.parts()[0]), {220, -100, 0}, {420, 100, 600});
  EXPECT_EQ(log().find("Could not find symbol"), std::string::npos) << log();
}

// A wall reaches the model through the program's split of object entities
// into regular ones: each entity of the form the parameters ask for is
// converted by its kind, on the wall's own layer; with neither form asked
// the wall gives nothing.
TEST_F(ModelImportTest, AWallIsImportedAsTheEntitiesTheProgramSplitsItInto) {
  krvn::InstallArchitecture();
  krvn::SetSavevarZBase(0.0);
  krvn::SetSavevarWallStyle(krvn::msg_get(4734));
  Layer("Other");
  const lgl_addr l = Layer("Walls");
  krvn::TKVWalls made(nullptr, krvn::kEntWall);
  made.AddPointEx({0, 10, 0}, true, 8, false, true);
  made.AddPointEx({300, 10, 0}, true, 8, false, true);
  made.SetHeight(96.0);
  EntRecord w;
  krvn::EntInitDefault(w, krvn::kEntWall, made.Id());
  AddEntity(w, l);

  static size_t wires, others;
  wires = others = 0;
  krvn::SmartEntity2RegularEntities(
      ReadEntity(w.addr), nullptr, nullptr,
      [](EntRecord e, krvn::PipeCtx*, uint8_t*) { ++(ModelImporter::isWireEntity(e) ? wires : others); }, true, false);
  ASSERT_GT(wires, 0u);

  ILumbrixNXParameters p;
  p.smartEntity2D = 1;
  p.smartEntity3D = 0;
  importer.setParameters(p);
  import(0);
  EXPECT_EQ(model.lineWorks().size(), wires);
  EXPECT_EQ(model.parts().size(), others);
  for (const LMX::LineWork& lw : model.lineWorks()) EXPECT_EQ(lw.layerID(), 1);  // "Walls"
  for (const LMX::Part& part : model.parts()) EXPECT_EQ(part.layerID(), 1);
  ASSERT_EQ(model.layers().size(), 2u);
  EXPECT_EQ(model.layers()[1].partCount(), 1);  // the wall

  p.smartEntity2D = 0;
  p.smartEntity3D = 0;
  importer.setParameters(p);
  LMX::Model none;
  importer.importModel(none, views, 0, "");
  EXPECT_TRUE(none.lineWorks().empty());
  EXPECT_TRUE(none.parts().empty());
}

// ---- a symbol file (mode 1) -------------------------------------------------------------------

TEST_F(ModelImportTest, SymbolFileLayersDifferingOnlyInCaseShareOneModelLayer) {
  const lgl_addr upper = Layer("INNER"), lower = Layer("Inner");
  SymRec s = Symbol("PAIR");
  EntRecord a = Cylinder({0, 0, 0}, 10, 10), b = Cylinder({100, 0, 0}, 10, 10);
  krvn::test::AppendToSymbol(s, a, upper);
  krvn::test::AppendToSymbol(s, b, lower);
  std::filesystem::create_directories(nativePath("syms"));
  ASSERT_EQ(krvn::SaveSymbolFile(s, path("syms/PAIR.ksf"), false), krvn::kSymFileOk);
  import(1, path("syms/PAIR"));
  ASSERT_EQ(model.layers().size(), 1u) << log();
  EXPECT_EQ(model.layers()[0].partCount(), 2);
  EXPECT_EQ(model.parts().size(), 2u);
}

TEST_F(ModelImportTest, SymbolFileThatCannotBeReadLeavesTheModelEmpty) {
  for (const std::string& name : {path("syms/MISSING"), std::string(300, 'a')}) {
    LMX::Model m;
    importer.importModel(m, views, 1, name);
    EXPECT_TRUE(m.layers().empty());
    EXPECT_NE(log().find("\n Error in reading symbol file " + name.substr(0, 255)), std::string::npos) << log();
  }
}

// ---- polygons into faces ---------------------------------------------------------------------

class PolygonFacesTest : public ModelImportTest {
 protected:
  void SetUp() override {
    ModelImportTest::SetUp();
    krvn::pipe_init(pipe);
    pipe.owner = &importer;
    krvn::setident(identity);
  }
  static EntRecord Polygon(std::vector<point> corners, std::vector<uint8_t> edges = {}) {
    EntRecord p;
    krvn::ent_init(p, krvn::kEntPolygon);
    krvn::SetPolyRole(p, krvn::kPolyRoleFace);
    p.poly.nverts = static_cast<int32_t>(corners.size());
    for (size_t i = 0; i < corners.size() && i < 256; ++i) {
      p.poly.verts[i] = corners[i];
      p.poly.edgeflags[i] = i < edges.size() ? edges[i] : 1;
    }
    return p;
  }
  krvn::PipeCtx pipe;
  mat4 identity;
};

TEST_F(PolygonFacesTest, AQuadSplitsFromCornerZeroToTwoWithAnInvisibleDiagonal) {
  mat4 moved;
  krvn::settran(moved, 2000, 0, 0);
  importer.setTextureFrame({0, 0, 0}, 1.0, true);
  const std::vector<point> corners = {{0, 0, 0}, {100, 0, 0}, {100, 50, 0}, {0, 50, 0}};
  importer.polygonToFaces(pipe, Polygon(corners, {1, 1, 0, 1}), moved);
  ASSERT_EQ(importer.partFaces().size(), 2u);
  const LMX::Face& f = importer.partFaces()[0];
  const LMX::Face& g = importer.partFaces()[1];
  EXPECT_EQ((std::vector<int32_t>{f.vertexID(0), f.vertexID(1), f.vertexID(2)}), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ((std::vector<int32_t>{g.vertexID(0), g.vertexID(1), g.vertexID(2)}), (std::vector<int32_t>{0, 2, 3}));
  EXPECT_EQ((std::vector<bool>{f.edgeVisible(0), f.edgeVisible(1), f.edgeVisible(2)}),
            (std::vector<bool>{true, true, false}));
  EXPECT_EQ((std::vector<bool>{g.edgeVisible(0), g.edgeVisible(1), g.edgeVisible(2)}),
            (std::vector<bool>{false, false, true}));
  EXPECT_EQ(importer.partVertices()[0].coords(), Vector3Df(2000, 0, 0));
  EXPECT_EQ(importer.partVertices()[2].coords(), Vector3Df(2100, 50, 0));

  // Texture coordinates from the corners as handed over, in metres.
  point uv[4];
  for (int i = 0; i < 4; ++i) uv[i] = {corners[i].x * 0.00079375, corners[i].y * 0.00079375, 0};
  ASSERT_TRUE(krvn::GetTextureUV(uv, 4, 1.0, point{0, 0, 0}));
  const int order[2][3] = {{0, 1, 2}, {0, 2, 3}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(f.texCoord(k).x, static_cast<float>(uv[order[0][k]].x));
    EXPECT_FLOAT_EQ(f.texCoord(k).y, static_cast<float>(-uv[order[0][k]].y));
    EXPECT_FLOAT_EQ(g.texCoord(k).x, static_cast<float>(uv[order[1][k]].x));
    EXPECT_FLOAT_EQ(g.texCoord(k).y, static_cast<float>(-uv[order[1][k]].y));
  }
}

TEST_F(PolygonFacesTest, WeldingKeepsTheFirstIdAndDropsPolygonsThatCollapse) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* what;
    std::vector<point> corners;
    size_t faces, vertices;
  } cases[] = {
      {"triangle", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, 1, 3},
      {"two corners within 1e-6", {{0, 0, 0}, {5e-7, 0, 0}, {0, 10, 0}}, 0, 2},
      {"quad with a repeated corner", {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {0, 10, 0}}, 0, 3},
      {"two corners", {{0, 0, 0}, {10, 0, 0}}, 0, 0},
      {"a corner that is not finite", {{0, 0, 0}, {nan, 0, 0}, {0, 10, 0}}, 0, 0},
      {"pentagon, split by the host", {{0, 0, 0}, {10, 0, 0}, {15, 8, 0}, {5, 14, 0}, {-5, 8, 0}}, 3, 5},
  };
  for (const auto& c : cases) {
    importer.clearPart();
    importer.polygonToFaces(pipe, Polygon(c.corners), identity);
    EXPECT_EQ(importer.partFaces().size(), c.faces) << c.what;
    EXPECT_EQ(importer.partVertices().size(), c.vertices) << c.what;
  }
  EntRecord tooMany = Polygon({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}});
  tooMany.poly.nverts = 257;
  importer.clearPart();
  importer.polygonToFaces(pipe, tooMany, identity);
  importer.countPolygon(pipe, tooMany, identity);
  EXPECT_TRUE(importer.partFaces().empty());

  // Neighbours share corners: a corner within the tolerance takes the
  // first vertex's id and place.
  importer.clearPart();
  importer.polygonToFaces(pipe, Polygon({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}), identity);
  importer.polygonToFaces(pipe, Polygon({{10, 0, 0}, {10, 10, 0}, {4e-7, 10, 0}}), identity);
  ASSERT_EQ(importer.partFaces().size(), 2u);
  EXPECT_EQ(importer.partVertices().size(), 4u);
  EXPECT_EQ(importer.partFaces()[1].vertexID(0), 1);
  EXPECT_EQ(importer.partFaces()[1].vertexID(2), 2);
  EXPECT_EQ(importer.partVertices()[2].coords(), Vector3Df(0, 10, 0));
}

// Corners on either side of a border of the index's grid, on any axis or
// on all three at once, and far from the origin, are one vertex when they
// lie within the tolerance, and not one just beyond it.
TEST(WeldIndexTest, CornersAcrossACellBorderAreOneVertex) {
  lumbrix::WeldIndex index;
  const float borders[] = {0.0f, 1.0f, 0.015625f, -0.5f, 100.25f, -3.140625f, 2.0e7f};
  for (float b : borders)
    for (int axes = 1; axes < 8; ++axes) {
      // The float on each side of the border, within the tolerance where
      // single precision has room for it.
      const float below = std::nextafter(b, -1e30f), above = std::nextafter(b, 1e30f);
      const auto corner = [&](float c) {
        return Vector3Df((axes & 1) ? c : 7.0f, (axes & 2) ? c : -7.0f, (axes & 4) ? c : 0.25f);
      };
      index.clear();
      index.add(corner(below), 0);
      index.add(Vector3Df(900, 900, 900), 1);
      const bool close = std::fabs(above - below) <= lumbrix::WeldIndex::kTolerance;
      EXPECT_EQ(index.find(corner(above)), close ? 0 : -1) << b << " axes " << axes;
      EXPECT_EQ(index.find(corner(below)), 0) << b << " axes " << axes;
      if (std::fabs(b) <= 1) {
        index.add(corner(b + 4e-7f), 2);
        EXPECT_EQ(index.find(corner(b - 4e-7f)), 0) << b << " axes " << axes;
        EXPECT_EQ(index.find(corner(b + 3e-6f)), -1) << b << " axes " << axes;
      }
    }
}

// Wherever the grid's borders lie, the index answers as a search of every
// vertex would: corners swept across two whole cells of 1/64 unit on each
// axis, in steps finer than the tolerance, each find after the corners just
// under and just over the tolerance from it were entered.
TEST(WeldIndexTest, FindsWhatASearchOfEveryVertexFindsAcrossWholeCells) {
  lumbrix::WeldIndex index;
  const float bases[] = {0.0f, 3.0f, -0.7f};
  int mismatches = 0;
  for (float base : bases)
    for (int axis = 0; axis < 3; ++axis)
      for (int step = 0; step < 12000; ++step) {
        const float c = base + static_cast<float>(step) * 2.7e-6f;
        const auto corner = [&](float v) {
          return Vector3Df(axis == 0 ? v : 5.0f, axis == 1 ? v : 12.0f, axis == 2 ? v : 0.0f);
        };
        const std::vector<Vector3Df> entered = {corner(c - 1.1e-6f), corner(c + 0.9e-6f), corner(c + 1.3e-6f)};
        index.clear();
        for (size_t i = 0; i < entered.size(); ++i) index.add(entered[i], static_cast<int32_t>(i));
        for (float probe : {c, c - 0.2e-6f, c + 2.1e-6f}) {
          int32_t expected = -1;
          for (size_t i = 0; i < entered.size() && expected < 0; ++i)
            if (lumbrix::WeldIndex::same(entered[i], corner(probe))) expected = static_cast<int32_t>(i);
          if (index.find(corner(probe)) != expected && ++mismatches <= 5)
            ADD_FAILURE() << "base " << base << " axis " << axis << " at " << probe;
        }
      }
  EXPECT_EQ(mismatches, 0);
}

// The caps of a cylinder of 36 divisions come back from the host in 34
// triangles that cover the cap once, turned as the cap, with the cap's
// edges shown and the diagonals hidden.
TEST_F(PolygonFacesTest, AConvexCapOfThirtySixCornersBecomesThirtyFourFaces) {
  std::vector<point> cap;
  for (int i = 0; i < 36; ++i) {
    const double a = 2 * 3.141592653589793 * i / 36;
    cap.push_back({100 * std::cos(a), 100 * std::sin(a), 600});
  }
  importer.polygonToFaces(pipe, Polygon(cap), identity);
  ASSERT_EQ(importer.partFaces().size(), 34u);
  EXPECT_EQ(importer.partVertices().size(), 36u);
  double area = 0;
  int shown = 0;
  for (const LMX::Face& f : importer.partFaces()) {
    const Vector3Df a = importer.partVertices()[f.vertexID(0)].coords();
    const Vector3Df b = importer.partVertices()[f.vertexID(1)].coords();
    const Vector3Df c = importer.partVertices()[f.vertexID(2)].coords();
    const float z = (b - a).cross(c - a).z;
    EXPECT_GT(z, 0);  // counter-clockwise, as the cap
    area += z / 2;
    for (int k = 0; k < 3; ++k) shown += f.edgeVisible(k) ? 1 : 0;
  }
  EXPECT_NEAR(area, 0.5 * 36 * 100 * 100 * std::sin(2 * 3.141592653589793 / 36), 1.0);
  EXPECT_EQ(shown, 36);
}

TEST_F(PolygonFacesTest, CountingGivesOneTrianglePerTriangleAndTwoPerQuad) {
  importer.countPolygon(pipe, Polygon({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}), identity);
  EXPECT_EQ(importer.triangleCount(), 1);
  importer.countPolygon(pipe, Polygon({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}), identity);
  EXPECT_EQ(importer.triangleCount(), 3);
  importer.countPolygon(pipe, Polygon({{0, 0, 0}, {10, 0, 0}, {15, 8, 0}, {5, 14, 0}, {-5, 8, 0}}), identity);
  EXPECT_EQ(importer.triangleCount(), 6);
}

// ---- conversions ------------------------------------------------------------------------------

TEST(ModelImportConversion, ColoursMaterialsAndWires) {
  EXPECT_EQ(ModelImporter::colorFromRgb(0x0080FF), LMX::Color(1.0f, 128 / 255.0f, 0.0f, 1.0f));

  krvn::MaterialRec r = krvn::MatZero();
  r.diffuseColor = 0x0000FF;  // red
  r.reflectColor = 0xFFFFFF;
  r.diffusePct = 50;
  r.specularPct = 20;
  r.opacityPct = 40;
  r.highlightSize = 100;
  r.textureOn = 1;
  r.textureScale = 2.5;
  krvn::SetMatName(r, "Brick");
  LMX::Material m;
  ModelImporter::convertMaterial(r, m);
  EXPECT_EQ(m.ambient(), LMX::Color(0.5f, 0, 0, 1));
  EXPECT_EQ(m.diffuse(), LMX::Color(1, 0, 0, 0.4f));
  EXPECT_EQ(m.specular(), LMX::Color(0.2f, 0.2f, 0.2f, 1));
  EXPECT_FLOAT_EQ(m.shininess(), 64);
  EXPECT_EQ(m.opacity(), 40);
  EXPECT_FALSE(m.useTexture());  // no texture file
  EXPECT_EQ(m.name(), "Brick");
  // Names fill their field to the end: read by their length, never past it.
  r.name[0] = 255;
  std::memset(r.name + 1, 'n', 255);
  ModelImporter::convertMaterial(r, m);
  EXPECT_EQ(m.name(), std::string(255, 'n'));
  krvn::SetMatTexture(r, "brick.jpg");
  ModelImporter::convertMaterial(r, m);
  EXPECT_TRUE(m.useTexture());
  EXPECT_EQ(m.texturePath(), "brick.jpg");

  const struct {
    int kind;
    double z1, z2;
    uint8_t flag3D;
    bool wire;
  } cases[] = {
      {krvn::kEntCircle, 0, 0, 0, true},     {krvn::kEntCircle, 0, 10, 0, false},
      {krvn::kEntPolyline, 5, 5, 0, true},   {krvn::kEntPolyline, 5, 5, 1, false},
      {krvn::kEntText, 0, 9, 0, true},       {krvn::kEntCylinder, 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    EntRecord e{};
    e.kind = static_cast<uint8_t>(c.kind);
    if (c.kind == krvn::kEntCircle) e.circle.z1 = c.z1, e.circle.z2 = c.z2;
    if (c.kind == krvn::kEntPolyline) e.pline.z1 = c.z1, e.pline.z2 = c.z2, e.pline.plflag2 = c.flag3D;
    EXPECT_EQ(ModelImporter::isWireEntity(e), c.wire) << c.kind << " " << c.z2;
  }
  LengthThenNoCaseLess less;
  EXPECT_TRUE(less("Zz", "aaa"));
  EXPECT_FALSE(less("Brick", "bRICK"));
  EXPECT_FALSE(less("bRICK", "Brick"));
}

}  // namespace
}  // namespace lumbrix
