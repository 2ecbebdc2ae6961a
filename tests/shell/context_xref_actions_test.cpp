// The popup's actions on a reference, run as the popup runs them: the
// right-click record filled from a stored instance of drawing B placed in A,
// an item of the action's name and tag clicked. Each change is one undo
// step (do, Undo, Redo, the whole drawing compared); the bind is refused on
// a locked layer; the clips toggle changes only the setting while the
// display list is suspended; an entity that is not a reference is left
// alone.
#include <QtGui/QAction>
#include <algorithm>
#include <cstring>
#include <sstream>

#include "attributes/links/entity_links.h"
#include "core/drawing_state.h"
#include "core/preferences.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "dialogs/xref_manager_dialog.h"
#include "files/xref_walk.h"
#include "database/undo_buffer.h"
#include "display/display_list_port.h"
#include "files/xref_attributes.h"
#include "files/xref_bind.h"
#include "files/xref_fixture.h"
#include "files/xref_layer_states.h"
#include "database/symbol_table.h"
#include "platform/dialogs.h"
#include "shell/context_menus.h"
#include "shell/context_symbol_actions.h"
#include "shell/context_xref_actions.h"
#include "display/view_window.h"
#include "exchange/dwg/dwg_exchange.h"
#include "files/exchange_services.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class ContextXrefActionsTest : public XrefTest {
 protected:
  void SetUp() override {
    XrefTest::SetUp();
    if (HasFatalFailure()) return;
    EnsureApplication();
    SetCurrentUndoBuf(&undo);
    SavedDrawing(path("B.kvd"), 2);
    NewDrawing(path("A.kvd"));
    ref = AddInstance(path("B.kvd"));
    undo.AddStop();
  }
  void TearDown() override {
    SetRedefineFilePicker(nullptr);
    SetCurrentUndoBuf(nullptr);
    XrefTest::TearDown();
  }

  // The popup was opened on the entity: its record, its address, set 14.
  void RightClickOn(const EntRecord& e) {
    EntRecord r = Reread(e);
    RightClickEntity() = r;
    RightClickAddress() = r.addr;
    ASSERT_TRUE(ssAdd(kSelSetContext, r));
  }
  // The item of that name and tag chosen.
  void Choose(const std::string& name, int tag = 0) {
    QAction item(QString::fromStdString(name));
    item.setObjectName(QString::fromStdString(name));
    SetMenuTag(&item, tag);
    MenuHandler h = XrefContextHandler(name);
    ASSERT_TRUE(h) << name;
    h(&item);
  }
  EntRecord Reread(const EntRecord& e) {
    EntRecord r;
    EXPECT_TRUE(ent_get(r, e.addr, false));
    return r;
  }
  // The whole drawing: every entity record (its header and its kind's
  // part) with its attributes. Selection membership, run-time words and
  // where the attributes lie (nor their order) are no part of it; a loaded reference is
  // compared as loaded, whichever entry of the list it got.
  static std::string Drawing() {
    std::ostringstream out;
    for (const EntRecord& stored : StoredEntities()) {
      EntRecord e;
      std::memset(&e, 0, sizeof e);
      std::memcpy(&e, &stored, kEntHeaderSize);
      e.ssbits = e.grpno = e.work = e.grpcount = 0;
      e.work2 = 0;
      // A walk leaving a layer marks its last entity as a group end; no
      // action's change.
      e.grpend = 0;
      std::memset(e.work3, 0, sizeof e.work3);
      e.atrfirst = e.atrlast = NilAddr();
      const int32_t kind = e.kind;
      const size_t part = kind == kEntXRef ? sizeof(EntXRef) : kind == kEntSymbol ? sizeof(EntSymbol)
                          : kind == kEntLine ? sizeof(EntLine) : 0;
      std::memcpy(e.kindbytes, stored.kindbytes, part);
      if (kind == kEntXRef && e.xref.xrefidx >= 1) e.xref.xrefidx = 1;
      // An instance brought back by Undo may keep its name in another block
      // and find its definition at another address: it is compared by its
      // symbol's name (and checked to find it).
      if (kind == kEntSymbol) {
        e.sym.symaddr = NilAddr();
        e.sym.nameblob = NilAddr();
      }
      out << Hex(reinterpret_cast<const uint8_t*>(&e), kEntHeaderSize + part);
      std::vector<std::string> atrs;
      for (const AtrRecord& a : XrefAtrChain(stored)) {
        std::string v;
        atr_2str(a, v, 255);
        atrs.push_back(AtrName(a) + "=" + v);
      }
      std::sort(atrs.begin(), atrs.end());
      for (const std::string& a : atrs) out << "\n  " << a;
      out << "\n";
    }
    return out.str();
  }
  // Chooses the item on the reference as one undo step: Undo gives back the
  // drawing before, Redo the one after. The drawing after.
  std::string DoUndoRedo(const std::string& name, int tag = 0) {
    RightClickOn(ref);
    const std::string before = Drawing();
    Choose(name, tag);
    const std::string after = Drawing();
    EXPECT_NE(after, before) << name;
    EXPECT_EQ(ssLength(kSelSetContext), 0) << name;
    undo.UndoStep();
    EXPECT_EQ(Drawing(), before) << name;
    undo.RedoStep();
    EXPECT_EQ(Drawing(), after) << name;
    return after;
  }
  int32_t Index() { return Copy(Reread(ref).xref.xrefidx); }

  TKVUndoBuf undo;
  EntRecord ref{};
};

TEST_F(ContextXrefActionsTest, BindOnALockedLayerIsRefusedWithItsMessageAndNothingChanges) {
  lyr_lock(Copy(ref.layer), true);
  for (const char* item : {"mCrcBindAll", "mCrcBindOn", "mCrcBindToSym"}) {
    SCOPED_TRACE(item);
    RightClickOn(ref);
    const std::string before = Drawing();
    const int32_t records = undo.Count();
    sink.writes.clear();
    Choose(item, std::string(item) == "mCrcBindAll" ? 0 : 1);
    EXPECT_EQ(sink.numbers(platform::Panel::Error), std::vector<int>{kMsgXrefBindLayerLocked});
    EXPECT_TRUE(dialogs.empty());  // no question asked
    EXPECT_EQ(Drawing(), before);
    EXPECT_EQ(undo.Count(), records);
    EXPECT_EQ(ssLength(kSelSetContext), 0);
  }
}

TEST_F(ContextXrefActionsTest, BindAsksAndOnYesBindsTheReferenceAsOneUndoStep) {
  // No keeps the reference.
  RightClickOn(ref);
  const std::string before = Drawing();
  dialogAnswers.push_back(platform::kMrNo);
  Choose("mCrcBindAll", 0);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(Drawing(), before);
  EXPECT_EQ(XrefInstances().size(), 1u);

  dialogAnswers.push_back(platform::kMrYes);
  DoUndoRedo("mCrcBindAll", 0);
  EXPECT_TRUE(XrefInstances().empty());  // its lines are the drawing's now
  EXPECT_EQ(StoredEntities().size(), 2u);

  // Bound as a symbol without a question.
  undo.UndoStep();
  ASSERT_EQ(XrefInstances().size(), 1u);
  dialogs.clear();
  const std::string after = DoUndoRedo("mCrcBindToSym", 1);
  EXPECT_TRUE(dialogs.empty());
  ASSERT_EQ(StoredEntities().size(), 1u);
  EXPECT_EQ(Copy(StoredEntities()[0].kind), kEntSymbol);
}

TEST_F(ContextXrefActionsTest, SuppressAndUnsuppressRoundTripEachOneUndoStep) {
  const int32_t loaded = Index();
  ASSERT_GE(loaded, 1);
  const std::string shown = Drawing();
  DoUndoRedo("mCrcXrefSuppress");
  EXPECT_EQ(Index(), kXrefDeferred);
  EXPECT_EQ(list->AddrSpc(loaded), nullptr);  // its drawing is released

  DoUndoRedo("mCrcXrefUnSuppress");
  EXPECT_EQ(Drawing(), shown);
  ASSERT_GE(Index(), 1);
  EXPECT_NE(list->AddrSpc(Index()), nullptr);
  // Undo of the unsuppress suppresses it again, and of the suppress before
  // it loads it again.
  undo.UndoStep();
  EXPECT_EQ(Index(), kXrefDeferred);
  undo.UndoStep();
  ASSERT_GE(Index(), 1);
  EXPECT_NE(list->AddrSpc(Index()), nullptr);
  EXPECT_EQ(Drawing(), shown);
}

TEST_F(ContextXrefActionsTest, FlagTogglesFlipTheirFlagAndAreEachOneUndoStep) {
  struct Case {
    const char* item;
    int tag;
    std::function<bool(const EntRecord&)> flag;
  };
  const Case cases[] = {
      {"mCrcXRefSnapping", 0, XrefSnapOff},
      {"mCrcXRefWallHatchOff", 0, XrefWallHatchOff},
      {"mCrcXRefWallFillOff", 1, XrefWallFillOff},
      {"mCrcXRefHatchOn", 2, XrefHatchOverride},
      {"mCrcXRefFillOn", 3, XrefFillOverride},
      {"mCrcXRefGTVLink", 0, XrefViewLinked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const bool was = c.flag(Reread(ref));
    const std::string other = Drawing();
    DoUndoRedo(c.item, c.tag);
    EXPECT_EQ(c.flag(Reread(ref)), !was);
    // The other flags stay: a second click gives the drawing back.
    DoUndoRedo(c.item, c.tag);
    EXPECT_EQ(c.flag(Reread(ref)), was);
    EXPECT_EQ(Drawing(), other);
  }
}

TEST_F(ContextXrefActionsTest, ResetZMovesTheReferenceToZeroBaseOrHeight) {
  SetSavevarZBase(5.0);
  SetSavevarZHeight(9.0);
  EntRecord e = Reread(ref);
  mat4 m = e.matrix;
  m[3][2] = 2.5;
  e.matrix = m;
  ASSERT_TRUE(ent_update(e));
  undo.AddStop();
  for (auto [item, tag, z] : {std::tuple{"mXRefResetZ2Base", 1, 5.0}, std::tuple{"mXRefResetZ2Hite", 2, 9.0},
                              std::tuple{"mXRefResetZ2Zero", 0, 0.0}}) {
    SCOPED_TRACE(item);
    DoUndoRedo(item, tag);
    const mat4 now = Reread(ref).matrix;
    EXPECT_DOUBLE_EQ(now[3][2], z);
    EXPECT_DOUBLE_EQ(now[0][0], 1.0);
  }
}

TEST_F(ContextXrefActionsTest, NestingToggleAttachesTheReferenceInTheOtherMode) {
  ASSERT_EQ(Copy(Reread(ref).xref.xrefopt3), 0);
  DoUndoRedo("mCrcXRefNest");
  EXPECT_EQ(Copy(Reread(ref).xref.xrefopt3), 1);
  EXPECT_GE(Index(), 1);
}

TEST_F(ContextXrefActionsTest, RefreshKeepsTheLayerListAndReloadBuildsItAgain) {
  // The user hid the drawing's only layer: the list names none.
  EntRecord e = Reread(ref);
  ASSERT_EQ(XrefAtrDeleteAll(e, kXrefLayerAtr), 1);
  undo.AddStop();
  AtrRecord a;
  DoUndoRedo("mCrcXrefRefresh", 1);
  EXPECT_FALSE(XrefAtrFind(Reread(ref), kXrefLayerAtr, a));
  EXPECT_GE(Index(), 1);
  DoUndoRedo("mCrcXrefReload", 0);
  EXPECT_TRUE(XrefAtrFind(Reread(ref), kXrefLayerAtr, a));
  EXPECT_GE(Index(), 1);
}

TEST_F(ContextXrefActionsTest, RedefinePointsTheReferenceAtTheChosenFileAsOneUndoStep) {
  // C is a drawing of three lines; A the active one again.
  SavedDrawing(path("C.kvd"), 3);
  NewDrawing(path("A2.kvd"));
  ref = AddInstance(path("B.kvd"));
  undo.AddStop();
  std::string offered;
  SetRedefineFilePicker([&](std::string& file) {
    file = offered;
    return !offered.empty();
  });
  // Cancelled: nothing changes.
  RightClickOn(ref);
  const std::string before = Drawing();
  Choose("mCrcXrefRedefine");
  EXPECT_EQ(Drawing(), before);

  offered = path("C.kvd");
  DoUndoRedo("mCrcXrefRedefine");
  std::string stored;
  ASSERT_TRUE(XrefAtrText(Reread(ref), kXrefPathAtr, stored));
  EXPECT_NE(stored.find("C.kvd"), std::string::npos) << stored;
  ASSERT_GE(Index(), 1);
  EXPECT_EQ(Layers(list->AddrSpc(Index())).empty(), false);
  undo.UndoStep();
  ASSERT_TRUE(XrefAtrText(Reread(ref), kXrefPathAtr, stored));
  EXPECT_NE(stored.find("B.kvd"), std::string::npos) << stored;
  EXPECT_GE(Index(), 1);
}

// A list that answers as the window's list does while it is in use.
class ActiveList final : public DisplayListPort {
 public:
  bool Active() override { return true; }
};

TEST_F(ContextXrefActionsTest, ClipsToggleChangesOnlyTheSettingWhileTheDisplayListIsSuspended) {
  ASSERT_FALSE(DisplayList().Active());
  const bool was = SavevarXrefClipIgnored();
  const std::string before = Drawing();
  const int32_t records = undo.Count();
  Choose("crcToggleXClips");
  EXPECT_EQ(SavevarXrefClipIgnored(), !was);
  EXPECT_EQ(Drawing(), before);
  EXPECT_EQ(undo.Count(), records);

  // From the reference's own item: the same, and the context ends.
  RightClickOn(ref);
  Choose("mCrcXrefXClipEnable", 1);
  EXPECT_EQ(SavevarXrefClipIgnored(), was);
  EXPECT_EQ(ssLength(kSelSetContext), 0);
  EXPECT_EQ(undo.Count(), records);

  // With the list in use the regeneration is recorded as one step, the
  // references refreshed first when asked.
  ActiveList active;
  DisplayListPort* old = SetDisplayListPort(&active);
  Prefs.XRefsAutoRefreshOnRegen = true;
  Choose("crcToggleXClips");
  Prefs.XRefsAutoRefreshOnRegen = false;
  SetDisplayListPort(old);
  EXPECT_EQ(SavevarXrefClipIgnored(), !was);
  EXPECT_GT(undo.Count(), records);
  EXPECT_GE(Index(), 1);
  EXPECT_EQ(Drawing(), before);
}

TEST_F(ContextXrefActionsTest, AnEntityThatIsNoReferenceIsLeftAlone) {
  EntRecord line;
  ent_init(line, kEntLine);
  line.line.p2 = {5, 5, 0};
  ASSERT_TRUE(ent_add(line));
  undo.AddStop();
  const std::pair<const char*, int> items[] = {
      {"mCrcXrefSuppress", 0}, {"mCrcXrefUnSuppress", 0}, {"mCrcXrefRefresh", 1},  {"mCrcXrefReload", 0},
      {"mCrcBindAll", 0},      {"mCrcBindToSym", 1},      {"mCrcXRefNest", 0},      {"mXRefResetZ2Base", 1},
      {"mCrcXRefSnapping", 0}, {"mCrcXRefHatchOn", 2},    {"mCrcXRefGTVLink", 0},   {"mCrcXrefXClipEnable", 1},
      {"mCrcXrefOpen", 0},     {"mCrcXrefRedefine", 0},
  };
  const bool clips = SavevarXrefClipIgnored();
  for (const auto& [item, tag] : items) {
    SCOPED_TRACE(item);
    RightClickOn(line);
    const std::string before = Drawing();
    const int32_t records = undo.Count();
    Choose(item, tag);
    EXPECT_EQ(Drawing(), before);
    EXPECT_EQ(undo.Count(), records);
    EXPECT_EQ(ssLength(kSelSetContext), 0);
  }
  EXPECT_EQ(SavevarXrefClipIgnored(), clips);
  EXPECT_TRUE(dialogs.empty());
}

TEST_F(ContextXrefActionsTest, ItemsWhoseActionIsNotInTheProgramHaveNoHandler) {
  // Renaming (its dialog command has no state); the hidden-line symbol's
  // own items are symbol actions.
  for (const char* item : {"mCrcXRefUpdateHide", "mCrcXrefUnHide", "mCrcXrefRename", "mCrcSomethingElse"})
    EXPECT_FALSE(XrefContextHandler(item)) << item;
}


// ---- hidden-line symbols ----

class HiddenSymbolActionsTest : public ContextXrefActionsTest {
 protected:
  void SetUp() override {
    ContextXrefActionsTest::SetUp();
    if (HasFatalFailure()) return;
    // Turning a symbol back into its reference is the exchange layer's.
    dxf::InstallDwgExchangeServices();
    view_window_set(-50, -50, 50, 50);
    view_setup();
  }
  void TearDown() override {
    SetExchangeServices(nullptr);
    ContextXrefActionsTest::TearDown();
  }
  // The popup's hidden-line item on the reference: the instance it made.
  EntRecord MakeHidden(const EntRecord& reference) {
    RightClickOn(reference);
    Choose("mCrcXrefHide");
    return LastOfKind(kEntSymbol);
  }
  static EntRecord LastOfKind(int32_t kind) {
    EntRecord found{};
    for (const EntRecord& e : StoredEntities())
      if (e.kind == kind) found = e;
    return found;
  }
  // The symbol instances a walk that passes over marked entities still
  // meets.
  static int32_t SymbolsWalked() {
    ModeRecord m;
    mode_init(m);
    mode_lyr(m, 2);
    mode_enttype(m, kEntSymbol);
    mode_ignore(m);
    int32_t n = 0;
    lgl_addr a;
    EntRecord e;
    for (ent_first(a, m); !isnil(a) && ent_get(e, a, false) && n < 100; ent_next(a, e, m)) ++n;
    return n;
  }
  void ChooseSymbolItem(const EntRecord& instance, const std::string& name, int tag) {
    RightClickOn(instance);
    QAction item(QString::fromStdString(name));
    item.setObjectName(QString::fromStdString(name));
    SetMenuTag(&item, tag);
    MenuHandler h = SymbolContextHandler(name);
    ASSERT_TRUE(h) << name;
    h(&item);
  }
};

TEST_F(HiddenSymbolActionsTest, TheReferenceBecomesAHiddenLineSymbolInOneUndoStep) {
  const std::string after = DoUndoRedo("mCrcXrefHide");
  EXPECT_TRUE(XrefInstances().empty()) << "the reference is gone";
  const EntRecord made = LastOfKind(kEntSymbol);
  ASSERT_EQ(Copy(made.kind), kEntSymbol) << after;
  EXPECT_EQ(made.dispflags & kSymFromXrefBit, kSymFromXrefBit);
  std::string source;
  ASSERT_TRUE(XrefAtrText(made, kXrefSourceAtr, source));
  EXPECT_EQ(source, ref.xref.xrefpath.str());
  EXPECT_TRUE(HiddenSymbolFileFound(made));

  // Locked: refused with its message, nothing changed, no step.
  undo.UndoStep();
  lyr_lock(Copy(ref.layer), true);
  RightClickOn(ref);
  const std::string before = Drawing();
  const int32_t records = undo.Count();
  sink.writes.clear();
  Choose("mCrcXrefHide");
  EXPECT_EQ(sink.numbers(platform::Panel::Error), std::vector<int>{kMsgHideLayerLocked});
  EXPECT_EQ(Drawing(), before);
  EXPECT_EQ(undo.Count(), records);
}

TEST_F(HiddenSymbolActionsTest, UpdateAllSkipsLockedLayersAndItsOwnInstancesAndUndoAllGivesReferencesBack) {
  // A second reference on a layer of its own; both made hidden-line symbols.
  LyrRecord other;
  ASSERT_EQ(lyr_new(other), 0);
  SetSavevarCurrentLayer(Copy(other.addr));
  const EntRecord second = AddInstance(path("B.kvd"));
  undo.AddStop();
  const EntRecord kept = MakeHidden(second);
  ASSERT_EQ(Copy(kept.kind), kEntSymbol);
  const EntRecord updated = MakeHidden(ref);
  ASSERT_EQ(Copy(updated.kind), kEntSymbol);
  ASSERT_TRUE(XrefInstances().empty());
  lyr_lock(Copy(other.addr), true);

  QAction all(QStringLiteral("Update all"));
  all.setObjectName(QStringLiteral("mXRefUpdateHideAll"));
  SetMenuTag(&all, 0);
  const std::string before = Drawing();
  MenuHandler update = XrefContextHandler("mXRefUpdateHideAll");
  ASSERT_TRUE(update);
  update(&all);
  const std::string after = Drawing();
  EXPECT_TRUE(XrefInstances().empty());
  EXPECT_EQ(SymbolsWalked(), 2) << "made once each, and no mark left behind";
  EXPECT_EQ(Copy(Reread(kept).kind), kEntSymbol) << "the locked one is as it was";
  undo.UndoStep();
  EXPECT_EQ(Drawing(), before);
  undo.RedoStep();
  EXPECT_EQ(Drawing(), after);

  QAction back(QStringLiteral("Undo all"));
  back.setObjectName(QStringLiteral("mXRefUnHideAll"));
  SetMenuTag(&back, 1);
  MenuHandler unhide = XrefContextHandler("mXRefUnHideAll");
  ASSERT_TRUE(unhide);
  unhide(&back);
  EXPECT_EQ(XrefInstances().size(), 1u) << "only the unlocked one turned back";
  EXPECT_EQ(SymbolsWalked(), 1);
  EXPECT_EQ(Copy(Reread(kept).kind), kEntSymbol);
}

TEST_F(HiddenSymbolActionsTest, UpdateFromTheFileMakesTheSymbolAgainAndIsRefusedOnALockedLayer) {
  const EntRecord made = MakeHidden(ref);
  ASSERT_EQ(Copy(made.kind), kEntSymbol);
  undo.AddStop();
  const std::string before = Drawing();
  ChooseSymbolItem(made, "mCrcXRefUpdateHide", kHiddenFromFile);
  const std::string after = Drawing();
  EXPECT_TRUE(XrefInstances().empty());
  const EntRecord again = LastOfKind(kEntSymbol);
  EXPECT_EQ(again.dispflags & kSymFromXrefBit, kSymFromXrefBit);
  EXPECT_EQ(SymbolsWalked(), 1);
  undo.UndoStep();
  EXPECT_EQ(Drawing(), before);
  const EntRecord restored = LastOfKind(kEntSymbol);
  SymRec def;
  ASSERT_TRUE(FindSymbolByName(ActiveAddrSpace(), restored.sym.symname.str(), def));
  const lgl_addr pointed = restored.sym.symaddr;
  EXPECT_TRUE(eq_lgl_addr(pointed, lgl_addr{def.addr.page, def.addr.offset})) << "the instance finds its symbol";
  undo.RedoStep();
  EXPECT_EQ(Drawing(), after);

  lyr_lock(Copy(again.layer), true);
  const int32_t records = undo.Count();
  sink.writes.clear();
  ChooseSymbolItem(again, "mCrcXRefUpdateHide", kHiddenFromFile);
  EXPECT_EQ(sink.numbers(platform::Panel::Error), std::vector<int>{kMsgUpdateHideLayerLocked});
  EXPECT_EQ(Drawing(), after);
  EXPECT_EQ(undo.Count(), records);
}
}  // namespace
}  // namespace krvn::test
