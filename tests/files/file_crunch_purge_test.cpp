// Purging the drawing in place: the reduced copy becomes the drawing itself
// (its working file, its record, its settings), the undo history starts
// again, and a save writes exactly that drawing. A failure at any step
// leaves the drawing, its working file, its settings and its undo history
// as they were.
#include <cstring>
#include <filesystem>
#include <sstream>

#include "architecture/walls.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/db_errors.h"
#include "database/layer_names.h"
#include "database/object_entities.h"
#include "database/undo_buffer.h"
#include "database/views.h"
#include "files/file_crunch.h"
#include "database/stored_entity.h"
#include "files/xref_fixture.h"
#include "database/symbol_table.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class FileCrunchPurgeTest : public XrefTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    XrefTest::SetUp();
    SetCurrentUndoBuf(&undo);
  }
  void TearDown() override {
    TfFileCrunch::InPlaceStepHook() = nullptr;
    SetCurrentUndoBuf(nullptr);
    XrefTest::TearDown();
  }

  // The active drawing as text: layers with full names and lock words, and
  // their lines.
  static std::string Drawing() {
    std::ostringstream out;
    TKVAddrSpace* space = ActiveAddrSpace();
    LyrRecord l;
    int guard = 0;
    for (lgl_addr la = space->firstLayer; !isnil(la) && ReadLayerRecord(space, la, l) && guard++ < 1000;
         la = l.next) {
      out << "layer " << GetFullLayerName(l) << " lock=" << Copy(l.lock) << "\n";
      EntRecord e;
      for (lgl_addr a = l.entfirst; !isnil(a) && ent_getin(e, space, a, false); a = e.next) {
        const point p = e.line.p1;
        out << "  " << int{e.kind} << " " << p.x << "\n";
      }
    }
    return out.str();
  }
  lgl_addr LayerWithLines(const std::string& name, int lines, double at) {
    EXPECT_TRUE(lyr_create(name));
    const lgl_addr made = ActiveAddrSpace()->lastLayer;
    lyr_setcurr(made, false, false);
    AddLines(lines, at);
    return made;
  }
  // Plan.kvd: Layer001 with two lines, WALLS (locked) with three, NOTES
  // with one; Layer001 current; making it is one undo step.
  void Plan() {
    NewDrawing(path("Plan.kvd"));
    undo.AddStop();
    AddLines(2);
    const lgl_addr walls = LayerWithLines("WALLS", 3, 10);
    LayerWithLines("NOTES", 1, 20);
    lyr_lock(walls, true);
    lyr_setcurr(ActiveAddrSpace()->firstLayer, false, false);
    undo.AddStop();
  }
  // A crunch form on the drawing with NOTES unticked.
  static void WithoutNotes(TfFileCrunch& f) {
    f.FillLists();
    for (size_t i = 0; i < f.layers.size(); ++i)
      if (f.layers[i].name == "NOTES") f.SetLayerTicked(static_cast<int32_t>(i), false);
  }
  // The purged drawing's record replaced the one the case made: the
  // fixture closes the new one at the end.
  void TakeOver(TKVAddrSpace* old) {
    spaces.erase(old);
    keepActive();
  }
  // Scratch files of a purge beside the working file.
  static std::vector<std::string> Leftovers(const std::string& work) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(platform::ToNativePath(FolderOf(work))))
      for (const char* ext : {".$wp", ".sw$"})
        if (entry.path().extension() == ext) found.push_back(entry.path().filename().string());
    return found;
  }
  std::string Opened(const std::string& name) {
    EXPECT_TRUE(LoadDrawing(name, WorkFileName(name), true, true));
    keepActive();
    return Drawing();
  }

  TKVUndoBuf undo;
};

constexpr const char* kPurged =
    "layer Layer001 lock=-1\n  1 0\n  1 1\n"
    "layer WALLS lock=1\n  1 10\n  1 11\n  1 12\n";

TEST_F(FileCrunchPurgeTest, ThePurgedCopyBecomesTheDrawingWhichSavesAndReadsBackAsItIs) {
  Plan();
  TKVAddrSpace* old = ActiveAddrSpace();
  const std::string work = old->fileName;
  // Where the plan projection was looked at goes with the drawing.
  ScaleTable.cornerX = 123.0;
  view_savecurrslot();

  TfFileCrunch f;
  WithoutNotes(f);
  ASSERT_EQ(f.WriteReducedCopy(""), 1);
  ASSERT_TRUE(f.Exchanged());
  TakeOver(old);
  TKVAddrSpace* now = ActiveAddrSpace();
  ASSERT_NE(now, nullptr);
  EXPECT_NE(now, old);
  EXPECT_EQ(Drawing(), kPurged);
  // The drawing keeps its working file's name; no scratch file is left.
  EXPECT_EQ(now->fileName, work);
  EXPECT_TRUE(platform::FileExists(work));
  EXPECT_EQ(Leftovers(work), std::vector<std::string>{});
  // The settings name the new content: its current layer, its plan view.
  LyrRecord current;
  ASSERT_TRUE(lyr_get(SavevarCurrentLayer(), current));
  EXPECT_EQ(GetFullLayerName(current), "Layer001");
  ViewRecord plan;
  ASSERT_TRUE(view_getin(now, plan, SvViewSlotAddr(0)));
  EXPECT_EQ(Copy(plan.winX), 123.0);

  // Nothing of the old content can be undone into the new one.
  undo.UndoStep();
  EXPECT_EQ(Drawing(), kPurged);

  // Work goes on in the purged drawing, and the save writes exactly it.
  lyr_setcurr(now->firstLayer, false, false);
  AddLines(1, 30);
  const std::string edited = Drawing();
  EXPECT_NE(edited.find("  1 30\n"), std::string::npos);
  Save(path("Plan.kvd"));
  EXPECT_EQ(Opened(path("Plan.kvd")), edited);
  ViewRecord reread;
  ASSERT_TRUE(view_getin(ActiveAddrSpace(), reread, SvViewSlotAddr(0)));
  EXPECT_EQ(Copy(reread.winX), 123.0);
}

// Each step of the purge failing, by refusal or by a raised error: the
// drawing stays the same record with the same content, settings, working
// file and undo history, and nothing of the copy is left.
TEST_F(FileCrunchPurgeTest, AFailureAtAnyStepLeavesTheDrawingWhole) {
  struct Case {
    int32_t step;
    bool raise;
  };
  const Case cases[] = {
      {TfFileCrunch::kStepCopied, false},        {TfFileCrunch::kStepCopied, true},
      {TfFileCrunch::kStepHeaderWritten, false}, {TfFileCrunch::kStepHeaderWritten, true},
      {TfFileCrunch::kStepAside, false},         {TfFileCrunch::kStepCopyIn, false},
      {TfFileCrunch::kStepCopyIn, true},         {TfFileCrunch::kStepOldOut, false},
      {TfFileCrunch::kStepOldOut, true},
  };
  Plan();
  const std::string beforeLast = Drawing();
  AddLines(1, 40);
  undo.AddStop();
  const std::string before = Drawing();
  TKVAddrSpace* space = ActiveAddrSpace();
  const std::string work = space->fileName;
  const SavevarRecord savevar = Savevar;
  const SvRecord sv = Sv;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "step " << c.step << (c.raise ? " raising" : " refused"));
    TfFileCrunch::InPlaceStepHook() = [&](int32_t step) {
      if (step == c.step && c.raise) raise_dberr(kDbErrFlushWrite);
      return step != c.step;
    };
    TfFileCrunch f;
    WithoutNotes(f);
    EXPECT_EQ(f.WriteReducedCopy(""), 2);
    EXPECT_FALSE(f.Exchanged());
    EXPECT_EQ(ActiveAddrSpace(), space);
    EXPECT_EQ(Drawing(), before);
    EXPECT_EQ(std::memcmp(Savevar.bytes, savevar.bytes, sizeof savevar.bytes), 0);
    EXPECT_EQ(std::memcmp(Sv.bytes, sv.bytes, sizeof sv.bytes), 0);
    EXPECT_EQ(space->fileName, work);
    EXPECT_EQ(Leftovers(work), std::vector<std::string>{});
  }
  TfFileCrunch::InPlaceStepHook() = nullptr;
  undo.UndoStep();
  EXPECT_EQ(Drawing(), beforeLast);
  undo.RedoStep();
  // The working file under its name still holds the drawing: a save of it
  // reads back whole.
  Save(path("Plan.kvd"));
  EXPECT_EQ(Opened(path("Plan.kvd")), before);
}

// The automatic purge takes every layer, view and sheet and the
// "(Automatic)" switches: with the empty-layer purge on, only empty layers
// go.
TEST_F(FileCrunchPurgeTest, TheAutomaticPurgeDropsOnlyEmptyLayersWhenAskedTo) {
  struct Case {
    bool emptyLayers;
    const char* expected;
  };
  const Case cases[] = {
      {true, "layer Layer001 lock=-1\n  1 0\n  1 1\nlayer WALLS lock=-1\n  1 10\n"},
      {false, "layer Layer001 lock=-1\n  1 0\n  1 1\nlayer EMPTY lock=-1\nlayer WALLS lock=-1\n  1 10\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.emptyLayers);
    NewDrawing(path(c.emptyLayers ? "Auto1.kvd" : "Auto0.kvd"));
    AddLines(2);
    ASSERT_TRUE(lyr_create("EMPTY"));
    LayerWithLines("WALLS", 1, 10);
    Write_Ini_Bool("Purge", "Layers(Automatic)", c.emptyLayers);
    TKVAddrSpace* old = ActiveAddrSpace();
    ASSERT_EQ(AutoCrunch("", 0), 1);
    TakeOver(old);
    EXPECT_EQ(Drawing(), c.expected);
  }
}

// Object entities live on in the purged drawing: the wall's object loads
// from the new record, and the saved file reads back with it.
TEST_F(FileCrunchPurgeTest, AWallKeepsItsObjectThroughThePurgeAndTheSave) {
  NewDrawing(path("Walls.kvd"));
  TKVWalls made(nullptr, kEntWall);
  made.AddPointEx(point{0, 0, 0}, true, 8, false, true);
  made.AddPointEx(point{6000, 0, 0}, true, 8, false, true);
  made.SetHeight(3000);
  EntRecord wall;
  EntInitDefault(wall, kEntWall, made.Id());
  ASSERT_TRUE(ent_add2lyr(wall, StateRec.props, SavevarCurrentLayer()));
  AddLines(1);
  // The wall's height as its object in the active drawing gives it.
  auto wallHeight = [] {
    TKVAddrSpace* space = ActiveAddrSpace();
    LyrRecord l;
    EntRecord e;
    if (!ReadLayerRecord(space, space->firstLayer, l)) return -1.0;
    for (lgl_addr a = l.entfirst; !isnil(a) && ent_getin(e, space, a, false); a = e.next)
      if (e.kind == kEntWall) {
        auto* w = dynamic_cast<TKVWalls*>(objent_attach(e, kEntWall, true, false));
        return w ? w->Height() : -2.0;
      }
    return -3.0;
  };
  TKVAddrSpace* old = ActiveAddrSpace();
  ASSERT_EQ(AutoCrunch("", 0), 1);
  TakeOver(old);
  EXPECT_EQ(wallHeight(), 3000.0);
  const std::string purged = Drawing();
  Save(path("Walls.kvd"));
  EXPECT_EQ(Opened(path("Walls.kvd")), purged);
  EXPECT_EQ(wallHeight(), 3000.0);
}

// With the empty-layer purge on, the views that name an empty layer keep
// only the layers that stay: one of nothing else is kept with an empty list
// and no current layer, one whose current layer went takes the last of its
// layers that stayed.
TEST_F(FileCrunchPurgeTest, ViewsKeepOnlyTheLayersThatStayAndACurrentLayerAmongThem) {
  NewDrawing(path("Views.kvd"));
  AddLines(1);
  TKVAddrSpace* space = ActiveAddrSpace();
  const lgl_addr first = space->firstLayer;
  const lgl_addr walls = LayerWithLines("WALLS", 1, 10);
  ASSERT_TRUE(lyr_create("EMPTY"));
  const lgl_addr empty = space->lastLayer;
  lyr_setcurr(first, false, false);
  auto addView = [&](const char* name, std::vector<lgl_addr> listed, lgl_addr current) {
    ViewRecord v;
    view_init(v);
    SetViewName(v, name);
    lgl_addr f = SvFirstView(), l = SvLastView();
    ASSERT_TRUE(view_new(v, f, l, false));
    SetSvFirstView(f);
    SetSvLastView(l);
    for (const lgl_addr& a : listed) {
      lgl_addr lf = v.lyrFirst, ll = v.lyrLast;
      ASSERT_TRUE(list_addin(space, lf, ll, true, a));
      v.lyrFirst = lf;
      v.lyrLast = ll;
    }
    v.curLayer = current;
    ASSERT_TRUE(view_update(v, false));
  };
  addView("EMPTYONLY", {empty}, empty);
  addView("MIXED", {first, walls, empty}, empty);
  // The views as text: name, listed layers, current layer.
  auto views = [] {
    std::ostringstream out;
    TKVAddrSpace* s = ActiveAddrSpace();
    auto name = [&](lgl_addr a) {
      LyrRecord r;
      return !isnil(a) && ReadLayerRecord(s, a, r) ? GetFullLayerName(r) : std::string("-");
    };
    ViewRecord v;
    int guard = 0;
    for (lgl_addr a = SvFirstView(); !isnil(a) && view_getin(s, v, a) && guard++ < 100; a = v.next) {
      out << TrimBlanks(ViewName(v)) << ":";
      ListRecord n;
      for (lgl_addr la = v.lyrFirst; !isnil(la) && list_getin(s, n, la) && guard++ < 100; la = n.next)
        for (int i = 0; i < kListEntries; ++i) {
          const lgl_addr e = n.entries[i];
          if (!isnil(e)) out << " " << name(e);
        }
      out << " current " << name(v.curLayer) << "\n";
    }
    return out.str();
  };
  ASSERT_EQ(views(), "EMPTYONLY: EMPTY current EMPTY\nMIXED: Layer001 WALLS EMPTY current EMPTY\n");

  Write_Ini_Bool("Purge", "Layers(Automatic)", true);
  TKVAddrSpace* old = ActiveAddrSpace();
  ASSERT_EQ(AutoCrunch("", 0), 1);
  TakeOver(old);
  const char* expected = "EMPTYONLY: current -\nMIXED: Layer001 WALLS current WALLS\n";
  EXPECT_EQ(views(), expected);
  Save(path("Views.kvd"));
  Opened(path("Views.kvd"));
  EXPECT_EQ(views(), expected);
}

// With the symbol purge on, a definition that only another definition uses
// stays with it, one that nothing uses goes, and the instance names the
// definition of the purged drawing.
TEST_F(FileCrunchPurgeTest, TheSymbolPurgeKeepsNestedDefinitionsAndDropsUnusedOnes) {
  NewDrawing(path("Symbols.kvd"));
  TKVAddrSpace* space = ActiveAddrSpace();
  const lgl_addr layer = space->firstLayer;
  auto define = [&](const std::string& name, EntRecord e) {
    lgl_addr a;
    EXPECT_TRUE(sym_appendCur(a));
    SymRec d;
    sym_mustget(d, a);
    SetSymName(d, name);
    sym_update(d);
    lgl_addr first = d.entfirst, last = d.entlast, added;
    int32_t count = 0;
    EXPECT_TRUE(WriteNewEntity(space, e, StateRec.props, layer, added, count, nullptr, nullptr, false, last, first, true));
    sym_mustget(d, a);
    d.entfirst = first;
    d.entlast = last;
    sym_update(d);
    return d;
  };
  auto line = [] {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{0, 0, 0};
    e.line.p2 = point{10, 0, 0};
    return e;
  };
  auto instance = [](const SymRec& d) {
    EntRecord e;
    ent_init(e, kEntSymbol);
    e.sym.symname.set(SymName(d));
    e.sym.symaddr = d.addr;
    return e;
  };
  const SymRec inner = define("INNER", line());
  const SymRec outer = define("OUTER", instance(inner));
  define("UNUSED", line());
  EntRecord placed = instance(outer);
  ASSERT_TRUE(ent_add(placed));
  auto symbols = [] {
    std::string names;
    SymRec r;
    int guard = 0;
    for (lgl_addr a = SymAnchorOf(ActiveAddrSpace()).first; !isnil(a) && sym_get(r, a) && guard++ < 100;
         a = lgl_addr{r.next.page, r.next.offset})
      names += SymName(r) + " ";
    return names;
  };
  ASSERT_EQ(symbols(), "INNER OUTER UNUSED ");

  Write_Ini_Bool("Purge", "Symbols(Automatic)", true);
  TKVAddrSpace* old = ActiveAddrSpace();
  ASSERT_EQ(AutoCrunch("", 0), 1);
  TakeOver(old);
  EXPECT_EQ(symbols(), "INNER OUTER ");
  LyrRecord l;
  EntRecord e;
  ASSERT_TRUE(ReadLayerRecord(ActiveAddrSpace(), ActiveAddrSpace()->firstLayer, l));
  ASSERT_TRUE(ent_getin(e, ActiveAddrSpace(), l.entfirst, false));
  SymRec now;
  ASSERT_TRUE(FindSymbolByName(ActiveAddrSpace(), "OUTER", now));
  const lgl_addr named = e.sym.symaddr, defined = now.addr;
  EXPECT_TRUE(eq_lgl_addr(named, defined));
}

}  // namespace
}  // namespace krvn::test
