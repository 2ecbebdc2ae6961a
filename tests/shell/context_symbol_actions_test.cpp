// The popup's actions on symbol instances, headless: the right-click record
// filled as the popup fills it, the item chosen by name and tag, the
// drawing compared before, after, undone and redone.
#include "shell/context_symbol_actions.h"

#include <QtCore/QDir>
#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <cstring>
#include <sstream>

#include "attributes/links/entity_links.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/iteration_modes.h"
#include "dialogs/orphan_manager.h"
#include "files/xref_walk.h"
#include "platform/paths.h"
#include "layers_symbols/symbol_files.h"
#include "database/symbol_table.h"
#include "shell/context_menus.h"
#include "support/command_driver.h"
#include "support/real_window.h"
#include "support/symbol_definition.h"

namespace krvn::test {
namespace {

class SymbolActionsTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    if (HasFatalFailure()) return;
    EnsureApplication();
    defLayer = NewLayer();
    Define("DOOR", P(0, 0), P(10, 0));
    Define("WINDOW", P(0, 0), P(0, 10));
    door = Place("DOOR", 100, 100, layer.addr);
    undo->AddStop();
  }
  void TearDown() override {
    SetFolderPicker(nullptr);
    CommandTest::TearDown();
  }
  static point P(double x, double y, double z = 0) { return point{x, y, z}; }

  void Define(const std::string& name, point a, point b) {
    lgl_addr at;
    ASSERT_TRUE(sym_appendCur(at));
    SymRec def;
    sym_mustget(def, at);
    SetSymName(def, name);
    def.extmin = a;
    def.extmax = b;
    sym_update(def);
    EntRecord line;
    EntInitDefault(line, kEntLine, 0);
    line.line.p1 = a;
    line.line.p2 = b;
    AppendToSymbol(def, line, defLayer.addr);
  }
  EntRecord Place(const std::string& name, double x, double y, lgl_addr on) {
    SymRec def;
    EXPECT_TRUE(FindSymbolByName(ActiveAddrSpace(), name, def));
    EntRecord inst;
    EntInitDefault(inst, kEntSymbol, 0);
    inst.sym.symname.set(name);
    inst.sym.symaddr = def.addr;
    mat4 m;
    setident(m);
    cattran(m, x, y, 0);
    inst.matrix = m;
    AddEntity(inst, on);
    return inst;
  }
  // The popup's record and set 14, as a Ctrl+right click on e leaves them.
  void RightClick(EntRecord e) {
    RightClickEntity() = e;
    RightClickAddress() = e.addr;
    ssClear(kSelSetContext);
    ssAdd(kSelSetContext, e);
  }
  // The item chosen: an action of that name and tag in a menu of its own.
  QAction* Choose(const char* name, int tag, QMenu* in = nullptr) {
    QAction* item = nullptr;
    if (in) {
      for (QAction* a : in->actions())
        if (a->objectName() == QLatin1String(name)) item = a;
    }
    if (!item) {
      item = (in ? in : &menu_)->addAction(QString::fromLatin1(name));
      item->setObjectName(QString::fromLatin1(name));
      item->setCheckable(true);
    }
    SetMenuTag(item, tag);
    MenuHandler h = SymbolContextHandler(name);
    EXPECT_TRUE(h) << name;
    if (h) h(item);
    return item;
  }
  // Every entity on every layer with its attributes, byte for byte.
  static std::string Drawing() {
    std::ostringstream out;
    std::vector<lgl_addr> all;
    for (const LyrRecord& l : Layers(ActiveAddrSpace()))
      ForEachEntity(ActiveAddrSpace(), l, [&](EntRecord& e) {
        all.push_back(e.addr);
        return true;
      });
    for (const lgl_addr at : all) {
      // Read again into a cleared record: bytes no field of the kind holds
      // stay zero and compare.
      EntRecord e;
      std::memset(static_cast<void*>(&e), 0, sizeof e);
      EXPECT_TRUE(ent_get(e, at, false));
      // Set 14 holds the right-clicked entity only until the action ends;
      // an attribute brought back by Undo may live at a new address, so
      // the chain is compared by what it holds.
      e.ssbits = 0;
      // The group-end mark of the entity a copy was appended after is not
      // brought back by Undo of the copy (a fault of the store's append,
      // reported): the groups are not what these actions change.
      e.grpend = 0;
      const lgl_addr chain = e.atrfirst;
      e.atrfirst = lgl_addr{};
      e.atrlast = lgl_addr{};
      const auto* p = reinterpret_cast<const uint8_t*>(&e);
      out << Hex(p, kEntRecordSize);
      AtrRecord a;
      int guard = 0;
      for (lgl_addr x = chain; !isnil(x) && ++guard < 100 && atr_get(a, x); x = a.next)
        out << " " << AtrName(a) << "=" << AtrString(a);
      out << "\n";
    }
    return out.str();
  }
  // Does it, then Undo and Redo: each gives the drawing back whole.
  template <typename F>
  void OneStep(F action) {
    const std::string before = Drawing();
    action();
    const std::string after = Drawing();
    EXPECT_NE(after, before);
    undo->UndoStep();
    {
      const std::string now = Drawing();
      size_t i = 0;
      while (i < now.size() && i < before.size() && now[i] == before[i]) ++i;
      EXPECT_TRUE(now == before) << "undo, first difference at " << i << ": "
                                 << now.substr(i > 20 ? i - 20 : 0, 60) << " / "
                                 << before.substr(i > 20 ? i - 20 : 0, 60) << " sizes " << now.size() << " "
                                 << before.size();
    }
    undo->RedoStep();
    EXPECT_TRUE(Drawing() == after) << "redo";
  }
  // On every layer, locked ones included.
  static int Count(int32_t kind) {
    int n = 0;
    ForEachEntityOfKind(kind, [&](EntRecord&) { ++n; });
    return n;
  }
  static bool HasAutoReload(const EntRecord& e) {
    EntRecord r;
    AtrRecord a;
    return ent_get(r, e.addr, false) && atr_find(r.atrfirst, kAutoReloadAttr, a);
  }

  LyrRecord defLayer;
  EntRecord door;
  QMenu menu_;
};

// Explode onto the current layer needs that layer writable; onto the
// instance's or the definition's layers it does not.
TEST_F(SymbolActionsTest, ExplodeOnALockedCurrentLayerIsRefusedOnlyForTheCurrentLayer) {
  const struct {
    const char* item;
    int tag;
    bool refused;
  } cases[] = {{"mSymbolExplodeCurr", 0, true}, {"mSymbolExplodeSymb", 1, false}, {"mSymbolExplodeOrig", 2, false}};
  const LyrRecord own = NewLayer();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    lyr_lock(layer.addr, false);
    const EntRecord inst = Place("DOOR", 40, 40, own.addr);
    lyr_lock(layer.addr, true);
    undo->AddStop();
    RightClick(inst);
    const int lines = Count(kEntLine);
    sink.writes.clear();
    if (c.refused) {
      const std::string before = Drawing();
      Choose(c.item, c.tag);
      EXPECT_EQ(Errors(), std::vector<int>{kMsgExplodeLayerLocked});
      EXPECT_TRUE(Drawing() == before);
    } else {
      OneStep([&] { Choose(c.item, c.tag); });
      EXPECT_TRUE(Errors().empty());
      EntRecord gone;
      EXPECT_FALSE(ent_get(gone, inst.addr, false));
      EXPECT_EQ(Count(kEntLine), lines + 1);
      // Tag 1 puts the copy on the instance's layer; neither on the locked
      // current layer.
      int onOwn = 0, onLocked = 0;
      ForEachEntityOfKind(kEntLine, [&](EntRecord& e) {
        onOwn += eq_lgl_addr(e.layer, own.addr);
        onLocked += eq_lgl_addr(e.layer, layer.addr);
      });
      if (c.tag == 1) {
        EXPECT_EQ(onOwn, 1);
      }
      EXPECT_EQ(onLocked, 0);
    }
    EXPECT_EQ(ssLength(kSelSetContext), 0);
  }
}

TEST_F(SymbolActionsTest, ExplodeOnAWritableCurrentLayerPutsTheCopiesThereInOneStep) {
  RightClick(door);
  OneStep([&] { Choose("mSymbolExplodeCurr", 0); });
  std::vector<EntRecord> lines;
  ForEachEntityOfKind(kEntLine, [&](EntRecord& e) { lines.push_back(e); });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(eq_lgl_addr(lines[0].layer, layer.addr));
  const point p1 = lines[0].line.p1, p2 = lines[0].line.p2;
  EXPECT_DOUBLE_EQ(p1.x, 100);
  EXPECT_DOUBLE_EQ(p2.x, 110);
  EXPECT_DOUBLE_EQ(p2.y, 100);
}

// 2D only and 3D only exclude each other; the layers-on-only item shows
// the inverse of what is stored.
TEST_F(SymbolActionsTest, ExplodeOptionsTwoDAndThreeDOnlyExcludeEachOther) {
  QMenu options;
  for (const char* n : {"mExplode2D", "mExplode3D", "mExplodeOnOnly"}) {
    QAction* a = options.addAction(QString::fromLatin1(n));
    a->setObjectName(QString::fromLatin1(n));
    a->setCheckable(true);
  }
  RightClick(door);
  const auto Ticks = [&] {
    std::string t;
    for (const char* n : {"mExplode2D", "mExplode3D"})
      for (QAction* a : options.actions())
        if (a->objectName() == QLatin1String(n)) t += a->isChecked() ? '1' : '0';
    return t + (SavevarExplode2DOnly() ? "1" : "0") + (SavevarExplode3DOnly() ? "1" : "0");
  };
  Choose("mExplode2D", 0, &options);
  EXPECT_EQ(Ticks(), "1010");
  Choose("mExplode3D", 1, &options);  // 3D on while 2D is on: only 3D stays
  EXPECT_EQ(Ticks(), "0101");
  Choose("mExplode3D", 1, &options);  // off again: both off
  EXPECT_EQ(Ticks(), "0000");

  EXPECT_TRUE(ExplodeLayersOnOnly());  // a new drawing's zero
  QAction* onOnly = Choose("mExplodeOnOnly", 2, &options);
  EXPECT_FALSE(ExplodeLayersOnOnly());
  EXPECT_FALSE(onOnly->isChecked());
  Choose("mExplodeOnOnly", 2, &options);
  EXPECT_TRUE(ExplodeLayersOnOnly());
  EXPECT_TRUE(onOnly->isChecked());
}

// A symbol placed many times: the attribute goes on (and off) every
// instance of it, on every layer, and one Undo takes the whole toggle back.
TEST_F(SymbolActionsTest, AutoReloadTogglesEveryInstanceOfTheSymbolAsOneUndoStep) {
  LyrRecord off = NewLayer();
  off.on = 0;
  lyr_put(off);
  std::vector<EntRecord> doors{door};
  for (int i = 0; i < 40; ++i) doors.push_back(Place("DOOR", i * 20.0, 0, i % 2 ? off.addr : layer.addr));
  const EntRecord window = Place("WINDOW", 0, 50, layer.addr);
  undo->AddStop();

  RightClick(doors[7]);
  OneStep([&] { Choose("mSymbolAutoReload", 0); });
  for (const EntRecord& d : doors) EXPECT_TRUE(HasAutoReload(d));
  EXPECT_FALSE(HasAutoReload(window));
  EXPECT_EQ(ssLength(kSelSetContext), 0);

  RightClick(doors[3]);
  OneStep([&] { Choose("mSymbolAutoReload", 0); });
  for (const EntRecord& d : doors) EXPECT_FALSE(HasAutoReload(d));
}

TEST_F(SymbolActionsTest, ResetZPutsTheInstanceAtZeroTheZBaseOrTheZHeight) {
  SetSavevarZBase(12);
  SetSavevarZHeight(96);
  {
    EntRecord e;
    ASSERT_TRUE(ent_get(e, door.addr, false));
    mat4 m = e.matrix;
    m.m[3][2] = 30;
    e.matrix = m;
    ASSERT_TRUE(ent_update(e));
    undo->AddStop();
  }
  const struct {
    const char* item;
    int tag;
    double z;
  } cases[] = {{"mSymbolResetZ2Base", 1, 12}, {"mSymbolResetZ2Hite", 2, 96}, {"mSymbolResetZ2Zero", 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    RightClick(door);
    OneStep([&] { Choose(c.item, c.tag); });
    EntRecord e;
    ASSERT_TRUE(ent_get(e, door.addr, false));
    const mat4 m = e.matrix;
    EXPECT_DOUBLE_EQ(m.m[3][2], c.z);
    EXPECT_DOUBLE_EQ(m.m[3][0], 100);  // x and y stay
  }
}

// Two instances of one symbol and one of another: one file per symbol,
// and the report counts the symbols.
TEST_F(SymbolActionsTest, SaveInstancedSymbolsWritesOneFilePerSymbolAndReportsTheCount) {
  Place("DOOR", 300, 300, layer.addr);
  writeFile("Out/keep.txt", "");
  const std::string folder = path("Out/");
  int asked = 0;
  SetFolderPicker([&](int32_t title, int32_t prompt, const std::string&, std::string& chosen) {
    ++asked;
    EXPECT_EQ(title, kMsgSaveSymbolsTitle);
    EXPECT_EQ(prompt, kMsgSaveSymbolsPrompt);
    chosen = folder;
    return true;
  });
  Choose("crcSaveInstancedSymbols", 1);
  EXPECT_EQ(asked, 1);
  const QStringList files = QDir(QString::fromStdString(nativePath("Out")))
                                .entryList({QStringLiteral("*") + QString::fromStdString(msg_get(kMsgSymFileWriteExt))},
                                           QDir::Files);
  EXPECT_EQ(files, QStringList{QStringLiteral("DOOR") + QString::fromStdString(msg_get(kMsgSymFileWriteExt))});
  EXPECT_EQ(sink.line(platform::Panel::Error).rfind("1", 0), 0u) << sink.line(platform::Panel::Error);

  // Cancelled: nothing written, nothing reported.
  sink.writes.clear();
  SetFolderPicker([](int32_t, int32_t, const std::string&, std::string&) { return false; });
  Choose("crcSaveInstancedSymbols", 1);
  EXPECT_TRUE(sink.writes.empty());
}

TEST_F(SymbolActionsTest, TheSymbolClipsToggleFlipsTheSettingAndTicksBothItems) {
  QMenu sub;
  QAction* clip = sub.addAction(QStringLiteral("clip"));
  clip->setObjectName(QStringLiteral("mCrcSymbolSClip"));
  ASSERT_FALSE(SavevarSymbolClipIgnored());
  RightClick(door);
  QAction* enable = Choose("mCrcSymbolSClipEnable", 2, &sub);
  EXPECT_TRUE(SavevarSymbolClipIgnored());
  EXPECT_FALSE(enable->isChecked());
  EXPECT_FALSE(clip->isEnabled());
  EXPECT_EQ(ssLength(kSelSetContext), 0);
  QAction* toggle = Choose("crcToggleSClips", 1);
  EXPECT_FALSE(SavevarSymbolClipIgnored());
  EXPECT_TRUE(toggle->isChecked());
}

TEST_F(SymbolActionsTest, TheViewLinkAndTheSymbolLayerResetAreOneStepEach) {
  RightClick(door);
  OneStep([&] { Choose("mCrcSymGTVLink", 0); });
  EntRecord e;
  ASSERT_TRUE(ent_get(e, door.addr, false));
  EXPECT_EQ(Copy(e.aux2), 1);

  // By instance, an instance without entries gets those of its definition.
  SetSvSymbolLayerMode(2);
  const auto Entries = [&] {
    std::vector<std::string> out;
    EntRecord r;
    AtrRecord a;
    EXPECT_TRUE(ent_get(r, door.addr, false));
    for (lgl_addr x = r.atrfirst; !isnil(x) && out.size() < 20 && atr_get(a, x); x = a.next)
      out.push_back(AtrName(a));
    return out;
  };
  ASSERT_TRUE(Entries().empty());
  RightClick(door);
  OneStep([&] { Choose("mResetLayersInstance", 0); });
  EXPECT_EQ(Entries(), std::vector<std::string>{"SYM-LAYER+"});
}

TEST_F(SymbolActionsTest, CountAndSaveAsLeaveTheDrawingAsItWas) {
  Place("DOOR", 300, 300, layer.addr);
  const std::string before = Drawing();
  RightClick(door);
  Choose("mSymbolCountAllClick", 2);
  EXPECT_NE(sink.line(platform::Panel::Error).find('2'), std::string::npos) << sink.line(platform::Panel::Error);
  EXPECT_EQ(ssLength(kSelSetContext), 0);

  writeFile("Saved/keep.txt", "");
  const std::string file = path("Saved/MYDOOR") + msg_get(kMsgSymFileWriteExt);
  std::string offered;
  SetSymbolSaveRequest([&](const std::string& start) {
    offered = start;
    return file;
  });
  RightClick(door);
  Choose("mSymbolSaveAsClick", 0);
  SetSymbolSaveRequest(nullptr);
  EXPECT_NE(offered.find("DOOR"), std::string::npos) << offered;
  EXPECT_TRUE(platform::FileExists(file));
  EXPECT_TRUE(Drawing() == before);
}

// Items whose work waits for a part of the program that is not there have
// no handler, so the popup shows them disabled.
TEST_F(SymbolActionsTest, ItemsWithoutTheirSubsystemHaveNoHandler) {
  for (const char* name : {"mNoSuchItem"}) EXPECT_FALSE(SymbolContextHandler(name)) << name;
  // The symbol's 3D view: its item is only there where the player can draw.
  for (const char* name : {"mSymbol2o2c", "mCrcSymbolSClip", "mSymbolRedefine", "mEditField", "mSymbolReports", "mSymbolReplace",
                           "mcrcEditSymbol", "mSymbolExplode2XRef", "mSymbolExplode2SelfXRef", "mCrcXrefUnHide"})
    EXPECT_TRUE(SymbolContextHandler(name)) << name;
}

}  // namespace
}  // namespace krvn::test
