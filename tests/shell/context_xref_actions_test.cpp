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
#include "database/selection_sets.h"
#include "dialogs/xref_manager_dialog.h"
#include "files/xref_walk.h"
#include "database/undo_buffer.h"
#include "display/display_list_port.h"
#include "files/xref_attributes.h"
#include "files/xref_bind.h"
#include "files/xref_fixture.h"
#include "files/xref_layer_states.h"
#include "platform/dialogs.h"
#include "shell/context_menus.h"
#include "shell/context_xref_actions.h"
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
      std::memset(e.work3, 0, sizeof e.work3);
      e.atrfirst = e.atrlast = NilAddr();
      const int32_t kind = e.kind;
      const size_t part = kind == kEntXRef ? sizeof(EntXRef) : kind == kEntSymbol ? sizeof(EntSymbol)
                          : kind == kEntLine ? sizeof(EntLine) : 0;
      std::memcpy(e.kindbytes, stored.kindbytes, part);
      if (kind == kEntXRef && e.xref.xrefidx >= 1) e.xref.xrefidx = 1;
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
  // The hidden-line conversion and its undo, and renaming (its dialog
  // command has no state).
  for (const char* item : {"mCrcXrefHide", "mCrcXRefUpdateHide", "mCrcXrefUnHide", "mXRefUpdateHideAll",
                           "mXRefUnHideAll", "mCrcXrefRename", "mCrcSomethingElse"})
    EXPECT_FALSE(XrefContextHandler(item)) << item;
}

}  // namespace
}  // namespace krvn::test
