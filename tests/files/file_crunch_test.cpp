// Reduced copies: File crunch writes the ticked layers of the drawing to a
// new file and leaves the drawing itself as it was (locks included); the
// import brings another drawing's layers in as one undo step, by the layer
// option; layer sets are written beside their control file and replace an
// earlier set only when complete.
#include <cstring>
#include <sstream>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListWidget>
#include <QtGui/QAction>

#include "core/short_strings.h"
#include "database/layer_names.h"
#include "database/undo_buffer.h"
#include "database/views.h"
#include "database/entity_init.h"
#include "database/stored_entity.h"
#include "files/drawing_password.h"
#include "files/file_crunch.h"
#include "files/xref_fixture.h"
#include "database/symbol_table.h"
#include "style_tables/linetypes/line_type_table.h"
#include "style_tables/linetypes/stored_line_types.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class FileCrunchTest : public XrefTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    XrefTest::SetUp();
    SetCurrentUndoBuf(&undo);
    setMessageTexts("KrvnWin.Msg", {{4146, ".klf"}});
    // As at start-up: a released drawing frees its line types.
    InstallLineTypeHooks();
  }
  void TearDown() override {
    TfFileCrunch::ShowHook() = nullptr;
    TfFileCrunch::SaveNameHook() = nullptr;
    SetPasswordAsker(nullptr);
    SetCurrentUndoBuf(nullptr);
    XrefTest::TearDown();
  }

  // The active drawing as text: layers with full names, on and lock words,
  // and their entities.
  static std::string Drawing() {
    std::ostringstream out;
    TKVAddrSpace* space = ActiveAddrSpace();
    LyrRecord l;
    int guard = 0;
    for (lgl_addr la = space->firstLayer; !isnil(la) && ReadLayerRecord(space, la, l) && guard++ < 1000;
         la = l.next) {
      out << "layer " << GetFullLayerName(l) << " on=" << int{l.on} << " lock=" << Copy(l.lock) << "\n";
      EntRecord e;
      for (lgl_addr a = l.entfirst; !isnil(a) && ent_getin(e, space, a, false); a = e.next) {
        out << "  " << int{e.kind};
        if (e.kind == kEntLine) {
          const point p = e.line.p1;
          out << " " << p.x;
        }
        out << "\n";
      }
    }
    return out.str();
  }
  // A new layer made current, with lines on it.
  lgl_addr LayerWithLines(const std::string& name, int lines, double at = 0) {
    EXPECT_TRUE(lyr_create(name));
    const lgl_addr made = ActiveAddrSpace()->lastLayer;
    lyr_setcurr(made, false, false);
    AddLines(lines, at);
    return made;
  }
  static int32_t LayerIndex(const TfFileCrunch& f, const std::string& name) {
    for (size_t i = 0; i < f.layers.size(); ++i)
      if (f.layers[i].name == name) return static_cast<int32_t>(i);
    return -1;
  }
  std::string Opened(const std::string& name) {
    EXPECT_TRUE(LoadDrawing(name, WorkFileName(name), true, true));
    keepActive();
    return Drawing();
  }

  TKVUndoBuf undo;
};

TEST_F(FileCrunchTest, CrunchWritesTheTickedLayersAndLeavesTheDrawingAsItWas) {
  NewDrawing(path("Plan.kvd"));
  AddLines(2);
  const lgl_addr walls = LayerWithLines("WALLS", 3, 10);
  LayerWithLines("NOTES", 1, 20);
  lyr_lock(walls, true);
  lyr_setcurr(ActiveAddrSpace()->firstLayer, false, false);
  const std::string before = Drawing();
  ASSERT_NE(before.find("layer WALLS on=1 lock=1"), std::string::npos) << before;

  TfFileCrunch f;
  f.FillLists();
  ASSERT_EQ(f.layers.size(), 3u);
  f.SetLayerTicked(LayerIndex(f, "NOTES"), false);
  EXPECT_EQ(f.WriteReducedCopy(path("Small.kvd")), 1);
  // The drawing keeps its layers, entities and locks.
  EXPECT_EQ(Drawing(), before);
  EXPECT_FALSE(platform::PathExists(ChangeFileExt(ActiveAddrSpace()->fileName, ".$wp")));

  const std::string copy = Opened(path("Small.kvd"));
  EXPECT_EQ(copy,
            "layer Layer001 on=1 lock=-1\n  1 0\n  1 1\n"
            "layer WALLS on=1 lock=1\n  1 10\n  1 11\n  1 12\n");
  LyrRecord current;
  ASSERT_TRUE(lyr_get(SavevarCurrentLayer(), current));
  EXPECT_EQ(GetFullLayerName(current), "Layer001");
}

TEST_F(FileCrunchTest, OnlyEmptyLayersTickedWithTheEmptyLayerPurgeWritesNothing) {
  NewDrawing(path("Plan.kvd"));
  AddLines(2);
  LayerWithLines("EMPTY", 0);
  TfFileCrunch f;
  f.FillLists();
  f.TickAllLayers(false);
  f.SetLayerTicked(LayerIndex(f, "EMPTY"), true);
  f.purge.layers = true;
  EXPECT_EQ(f.WriteReducedCopy(path("Small.kvd")), 2);
  EXPECT_FALSE(platform::PathExists(path("Small.kvd")));
  EXPECT_FALSE(platform::PathExists(ChangeFileExt(ActiveAddrSpace()->fileName, ".$wp")));
  const std::vector<int> errors = sink.numbers(platform::Panel::Error);
  EXPECT_NE(std::find(errors.begin(), errors.end(), kMsgCrunchNoLayer), errors.end());
}

TEST_F(FileCrunchTest, ImportAlwaysNewNumbersTheNamesAndIsOneUndoStep) {
  NewDrawing(path("Src.kvd"));
  LayerWithLines("WALLS", 1, 5);
  LayerWithLines("WALLS", 2, 7);
  Save(path("Src.kvd"));
  NewDrawing(path("Plan.kvd"));
  LayerWithLines("WALLS", 1, 50);
  undo.AddStop();
  const std::string before = Drawing();

  TfFileCrunch::ShowHook() = [](TfFileCrunch& f) { f.accept(); };
  TfFileCrunch f;
  ASSERT_TRUE(f.ImportDrawing(path("Src.kvd")));
  undo.AddStop();
  const std::string after = Drawing();
  EXPECT_EQ(after, before +
                       "layer Layer001 (01) on=1 lock=-1\n"
                       "layer WALLS (01) on=1 lock=-1\n  1 5\n"
                       "layer WALLS (02) on=1 lock=-1\n  1 7\n  1 8\n");
  undo.UndoStep();
  EXPECT_EQ(Drawing(), before);
  undo.RedoStep();
  EXPECT_EQ(Drawing(), after);
}

TEST_F(FileCrunchTest, ImportAppendsToOrClearsTheLayerOfTheSameName) {
  struct Case {
    int option;
    std::string walls;
  };
  const Case cases[] = {{1, "layer WALLS on=1 lock=-1\n  1 50\n  1 5\n  1 6\n"},
                        {2, "layer WALLS on=1 lock=-1\n  1 5\n  1 6\n"}};
  for (const Case& c : cases) {
    NewDrawing(path("Src.kvd"));
    LayerWithLines("WALLS", 2, 5);
    Save(path("Src.kvd"));
    NewDrawing(path("Plan.kvd"));
    LayerWithLines("WALLS", 1, 50);
    TfFileCrunch::ShowHook() = [&](TfFileCrunch& f) {
      f.findChild<QComboBox*>("CBLayerOptions")->setCurrentIndex(c.option);
      f.accept();
    };
    TfFileCrunch f;
    ASSERT_TRUE(f.ImportDrawing(path("Src.kvd")));
    const std::string d = Drawing();
    EXPECT_NE(d.find(c.walls), std::string::npos) << c.option << "\n" << d;
    EXPECT_EQ(d.find("WALLS ("), std::string::npos) << d;
  }
}

TEST_F(FileCrunchTest, ImportOfAProtectedDrawingEndsWithoutChangeWhenThePromptIsCancelled) {
  NewDrawing(path("Src.kvd"));
  LayerWithLines("WALLS", 2, 5);
  SetDrawingPassword("secret");
  Save(path("Src.kvd"));
  NewDrawing(path("Plan.kvd"));
  AddLines(1);
  const std::string before = Drawing();
  int asked = 0;
  SetPasswordAsker([&](const std::string&, const std::string&, int, std::string&) {
    ++asked;
    return false;
  });
  bool shown = false;
  TfFileCrunch::ShowHook() = [&](TfFileCrunch& f) {
    shown = true;
    f.accept();
  };
  TfFileCrunch f;
  EXPECT_FALSE(f.ImportDrawing(path("Src.kvd")));
  EXPECT_EQ(asked, 3);
  EXPECT_FALSE(shown);
  EXPECT_EQ(Drawing(), before);

  // A file that is no drawing at all: nothing imported, nothing changed.
  writeFile("Junk.kvd", "not a drawing");
  EXPECT_FALSE(f.ImportDrawing(path("Junk.kvd")));
  EXPECT_EQ(Drawing(), before);
}

TEST_F(FileCrunchTest, LayerSetIsWrittenBesideItsControlFileAndReadBack) {
  NewDrawing(path("Plan.kvd"));
  AddLines(1);
  LayerWithLines("A", 2, 10);
  const lgl_addr b = LayerWithLines("B", 1, 20);
  lyr_setcurr(ActiveAddrSpace()->firstLayer, false, false);
  writeFile("sets/readme.txt", "the sets of the project");
  {
    TfFileCrunch f;
    ASSERT_TRUE(f.SaveLayerSet(path("sets/Set.kls"), true, true, true));
  }
  for (const char* n : {"000", "001", "002"})
    EXPECT_TRUE(platform::FileExists(path(std::string("sets/Set/Set") + n + ".klf"))) << n;
  EXPECT_FALSE(platform::PathExists(path("sets/Set.$ls")));

  // Written again with only the layers that are on: the earlier set's third
  // file goes with it.
  lyr_seton(b, false, false);
  {
    TfFileCrunch f;
    ASSERT_TRUE(f.SaveLayerSet(path("sets/Set.kls"), false, true, true));
  }
  EXPECT_TRUE(platform::FileExists(path("sets/Set/Set001.klf")));
  EXPECT_FALSE(platform::FileExists(path("sets/Set/Set002.klf")));

  NewDrawing(path("Other.kvd"));
  undo.AddStop();
  const std::string before = Drawing();
  TfFileCrunch f;
  ASSERT_TRUE(f.LoadLayerSet(path("sets/Set.kls")));
  const std::string d = Drawing();
  EXPECT_EQ(d, before + "layer Layer001 (01) on=1 lock=-1\n  1 0\nlayer A on=1 lock=-1\n  1 10\n  1 11\n");
  undo.AddStop();
  undo.UndoStep();
  EXPECT_EQ(Drawing(), before);
}


TEST_F(FileCrunchTest, AFailedHeaderWriteLeavesTheDrawingSettingsAndNoFile) {
  NewDrawing(path("Plan.kvd"));
  AddLines(2);
  const SavevarRecord savevar = Savevar;
  const SvRecord sv = Sv;
  TfFileCrunch f;
  f.FillLists();
  // A save format no header has: the target's header cannot be written.
  f.saveFormat = 9;
  EXPECT_EQ(f.WriteReducedCopy(path("Small.kvd")), 2);
  EXPECT_FALSE(platform::PathExists(path("Small.kvd")));
  EXPECT_EQ(std::memcmp(Savevar.bytes, savevar.bytes, sizeof savevar.bytes), 0);
  EXPECT_EQ(std::memcmp(Sv.bytes, sv.bytes, sizeof sv.bytes), 0);
  EXPECT_EQ(f.Target(), nullptr);
}

TEST_F(FileCrunchTest, ImportedLineTypesTheDrawingLacksTakeAFreeSlotEach) {
  NewDrawing(path("Src.kvd"));
  for (const char* name : {"FENCE", "RAIL"}) {
    line_desc d;
    d.name = name;
    d.count = 2;
    d.factor = 24;
    d.segments = {{0.5, 0}, {1.5, 0}};
    int32_t slot = 5;
    while (ActiveAddrSpace()->lineTypes[slot]) ++slot;
    ActiveAddrSpace()->lineTypes[slot] = NewLineDesc(d, slot);
  }
  LayerWithLines("WALLS", 1);
  // Stored as the drawing window's save stores them.
  StoreDrawingLineTypes(*ActiveAddrSpace());
  Save(path("Src.kvd"));
  NewDrawing(path("Plan.kvd"));
  TfFileCrunch::ShowHook() = [](TfFileCrunch& f) {
    f.findChild<QCheckBox*>("ChkHeader")->setChecked(true);
    f.accept();
  };
  TfFileCrunch f;
  ASSERT_TRUE(f.ImportDrawing(path("Src.kvd")));
  int32_t fence = 0, rail = 0;
  ASSERT_TRUE(FindLineType(ActiveAddrSpace(), "FENCE", fence));
  ASSERT_TRUE(FindLineType(ActiveAddrSpace(), "RAIL", rail));
  EXPECT_GE(fence, 5);
  EXPECT_GE(rail, 5);
  EXPECT_NE(fence, rail);
}

}  // namespace
}  // namespace krvn::test

namespace krvn::test {
namespace {

// The dialog's lists as the user sees them: for each entry its tick and
// whether it can be clicked.
std::string Shown(TfFileCrunch& f, const char* list) {
  auto* w = f.findChild<QListWidget*>(list);
  std::string out;
  for (int i = 0; w && i < w->count(); ++i) {
    const QListWidgetItem* it = w->item(i);
    out += it->text().toStdString() + (it->checkState() == Qt::Checked ? "+" : "-") +
           ((it->flags() & Qt::ItemIsEnabled) ? "" : "(held)") + " ";
  }
  return out;
}

TEST_F(FileCrunchTest, AViewsClickHoldsItsLayersAndTheMenusTickWholeLists) {
  NewDrawing(path("Plan.kvd"));
  AddLines(1);
  const lgl_addr walls = LayerWithLines("WALLS", 1, 10);
  const lgl_addr notes = LayerWithLines("NOTES", 1, 20);
  // The view shows WALLS and NOTES only (the current layer stays on).
  lyr_setcurr(walls, false, false);
  lyr_seton(ActiveAddrSpace()->firstLayer, false, false);
  ViewRecord v;
  view_init(v);
  SetViewName(v, "Plan");
  lgl_addr first = SvFirstView(), last = SvLastView();
  ASSERT_TRUE(view_new(v, first, last, true));
  SetSvFirstView(first);
  SetSvLastView(last);
  lyr_seton(ActiveAddrSpace()->firstLayer, true, false);
  lyr_setcurr(ActiveAddrSpace()->firstLayer, false, false);
  lyr_seton(notes, false, false);

  TfFileCrunch f;
  f.FillLists();
  ASSERT_EQ(f.views.size(), 1u);
  EXPECT_EQ(Shown(f, "CLBLayers"), "Layer001+ WALLS+ NOTES+ ");
  f.findChild<QAction*>("mLyrNone")->trigger();
  EXPECT_EQ(Shown(f, "CLBLayers"), "Layer001- WALLS- NOTES- ");
  EXPECT_FALSE(f.AnyLayerTicked());

  // The user ticks the view's box: its two layers show ticked and held.
  auto* views = f.findChild<QListWidget*>("CLBViews");
  views->item(0)->setCheckState(Qt::Checked);
  EXPECT_EQ(Shown(f, "CLBLayers"), "Layer001- WALLS+(held) NOTES+(held) ");
  // A held layer's own box does not change it.
  f.findChild<QListWidget*>("CLBLayers")->item(1)->setCheckState(Qt::Unchecked);
  EXPECT_EQ(Shown(f, "CLBLayers"), "Layer001- WALLS+(held) NOTES+(held) ");
  f.findChild<QAction*>("mVNone")->trigger();
  EXPECT_EQ(Shown(f, "CLBViews"), "Plan- ");
  EXPECT_EQ(Shown(f, "CLBLayers"), "Layer001- WALLS- NOTES- ");

  // Layers that are on: every layer but NOTES.
  f.findChild<QAction*>("mLyrOn")->trigger();
  EXPECT_EQ(Shown(f, "CLBLayers"), "Layer001+ WALLS+ NOTES- ");
  f.findChild<QListWidget*>("CLBLayers")->item(0)->setCheckState(Qt::Unchecked);
  EXPECT_EQ(Shown(f, "CLBLayers"), "Layer001- WALLS+ NOTES- ");
  f.findChild<QAction*>("mLyrAll")->trigger();
  f.findChild<QAction*>("mVAll")->trigger();
  EXPECT_EQ(Shown(f, "CLBViews"), "Plan+ ");
}

TEST_F(FileCrunchTest, TheInterchangeExportSaysWhyItCannotRunAndPutsTheLayersBack) {
  NewDrawing(path("Plan.kvd"));
  AddLines(1);
  const lgl_addr walls = LayerWithLines("WALLS", 1, 10);
  lyr_setcurr(ActiveAddrSpace()->firstLayer, false, false);
  lyr_seton(walls, false, false);
  TfFileCrunch f;
  f.FillLists();
  QAction* dxf = f.findChild<QAction*>("mDXF");
  ASSERT_NE(dxf, nullptr);
  EXPECT_FALSE(dxf->isEnabled());
  EXPECT_FALSE(dxf->toolTip().isEmpty());
  EXPECT_FALSE(f.mDXFDWGClick(2));

  // With an exporter: the export sees each layer on exactly when ticked,
  // and the layers' own states come back afterwards; no layer ticked
  // refuses with 4329.
  std::vector<bool> seen;
  TfFileCrunch::InterchangeExportHook() = [&](int32_t kind) {
    EXPECT_EQ(kind, 1);
    seen = {lyr_ison(ActiveAddrSpace()->firstLayer), lyr_ison(walls)};
    return true;
  };
  TfFileCrunch g;
  g.FillLists();
  EXPECT_TRUE(g.findChild<QAction*>("mDWG")->isEnabled());
  g.SetLayerTicked(0, false);
  EXPECT_TRUE(g.mDXFDWGClick(1));
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
  EXPECT_TRUE(lyr_ison(ActiveAddrSpace()->firstLayer));
  EXPECT_FALSE(lyr_ison(walls));
  g.TickAllLayers(false);
  seen.clear();
  EXPECT_FALSE(g.mDXFDWGClick(1));
  EXPECT_TRUE(seen.empty());
  const std::vector<int> errors = sink.numbers(platform::Panel::Error);
  EXPECT_NE(std::find(errors.begin(), errors.end(), kMsgCrunchNoLayer), errors.end());
  TfFileCrunch::InterchangeExportHook() = nullptr;
}

TEST_F(FileCrunchTest, ASymbolWrittenAsADrawingKeepsItsEntitiesOnUnlockedCopiesOfTheirLayers) {
  NewDrawing(path("Plan.kvd"));
  AddLines(1);
  const lgl_addr walls = LayerWithLines("WALLS", 1, 30);
  lyr_setcurr(ActiveAddrSpace()->firstLayer, false, false);
  lgl_addr at;
  ASSERT_TRUE(sym_appendCur(at));
  SymRec sym;
  sym_mustget(sym, at);
  SetSymName(sym, "DESK");
  // Two lines on WALLS, then one on the first layer.
  for (const auto& [x, layer] : std::vector<std::pair<double, lgl_addr>>{
           {5, walls}, {6, walls}, {7, ActiveAddrSpace()->firstLayer}}) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = {x, 0, 0};
    e.line.p2 = {x, 10, 0};
    lgl_addr first = sym.entfirst, last = sym.entlast, made;
    int32_t count = sym.entcount;
    ASSERT_TRUE(WriteNewEntity(ActiveAddrSpace(), e, StateRec.props, layer, made, count, nullptr, nullptr, false, last,
                               first, true));
    sym.entfirst = first;
    sym.entlast = last;
    sym.entcount = count;
  }
  sym_update(sym);
  lyr_lock(walls, true);
  const std::string before = Drawing();
  {
    TfFileCrunch f;
    EXPECT_TRUE(f.WriteSymbolAsDrawing(sym, path("Desk.kvd")));
  }
  EXPECT_EQ(Drawing(), before);
  EXPECT_EQ(Opened(path("Desk.kvd")), "layer WALLS on=1 lock=-1\n  1 5\n  1 6\nlayer Layer001 on=1 lock=-1\n  1 7\n");
}

TEST_F(FileCrunchTest, NewTargetLayersTakeTheirFullNamesAtTheEndOfTheChain) {
  NewDrawing(path("Plan.kvd"));
  TfFileCrunch f;
  ASSERT_TRUE(f.CreateTarget(true));
  const std::string longName(40, 'T');
  lgl_addr a, b;
  ASSERT_TRUE(f.NewTargetLayer(longName, a));
  ASSERT_TRUE(f.NewTargetLayer("GRID", b));
  LyrRecord r;
  ASSERT_TRUE(f.ReadTargetLayer(a, r));
  EXPECT_EQ(GetFullLayerName(r), longName);
  EXPECT_TRUE(eq_lgl_addr(r.next, b));
  ASSERT_TRUE(f.ReadTargetLayer(b, r));
  EXPECT_EQ(GetFullLayerName(r), "GRID");
  EXPECT_TRUE(eq_lgl_addr(f.Target()->lastLayer, b));
  EXPECT_FALSE(f.ReadTargetLayer(NilAddr(), r));
  f.CloseTemporarySpaces();
}

}  // namespace
}  // namespace krvn::test
