// Reference instances: the layer list and extents a load gives them, their
// display names, reload after the referenced file changed, the load pass of
// an opened drawing with missing and circular nested references.
#include <algorithm>
#include <sstream>
#include <tuple>

#include "core/preferences.h"
#include "core/short_strings.h"
#include "core/snap_settings.h"
#include "database/undo_buffer.h"
#include "database/entity_attributes.h"
#include "database/views.h"
#include "files/xref_fixture.h"
#include "support/geometry_expect.h"
#include "files/xref_layer_states.h"
#include "files/xref_place_state.h"
#include "shell/dynamic_snap.h"

namespace krvn::test {
namespace {

class XrefInstancesTest : public XrefTest {
 protected:
  std::vector<std::string> ShownLayers(const EntRecord& e) {
    std::vector<std::string> out;
    for (const AtrRecord& a : XrefAtrChain(e))
      if (XrefAtrNameIs(a, kXrefLayerAtr)) out.push_back(AtrString(a));
    return out;
  }
  // The active drawing as text: every entity's kind, index, matrix and
  // attributes, layer by layer.
  static std::string Drawing() {
    std::ostringstream out;
    TKVAddrSpace* space = ActiveAddrSpace();
    LyrRecord l;
    for (lgl_addr la = space->firstLayer; !isnil(la) && ReadLayerRecord(space, la, l); la = l.next) {
      out << "layer n=" << Copy(l.entcount) << "\n";
      EntRecord e;
      for (lgl_addr a = l.entfirst; !isnil(a) && ent_getin(e, space, a, false); a = e.next) {
        const mat4 m = e.matrix;
        out << int{e.kind} << " idx=" << (e.kind == kEntXRef ? e.xref.xrefidx : 0) << " m=";
        for (int i = 0; i < 4; ++i)
          for (int j = 0; j < 4; ++j) out << m[i][j] << ",";
        for (const AtrRecord& at : XrefAtrChain(e)) {
          std::string v;
          atr_2str(at, v, 255);
          out << " " << AtrName(at) << "=" << v;
        }
        out << "\n";
      }
    }
    return out.str();
  }
  EntRecord Reread(const EntRecord& e) {
    EntRecord fresh;
    EXPECT_TRUE(ent_get(fresh, e.addr, false));
    return fresh;
  }
};

TEST_F(XrefInstancesTest, LoadedInstanceListsTheLayersThatAreOnAndTheirExtents) {
  SavedDrawing(path("B.kvd"), 4);
  NewDrawing(path("A.kvd"));
  const EntRecord e = AddInstance(path("B.kvd"));
  ASSERT_GE(Copy(e.xref.xrefidx), 1);
  EXPECT_TRUE(xref_loaded(e));
  EXPECT_EQ(ShownLayers(e), std::vector<std::string>{"LAYER001"});
  point lo, hi;
  ASSERT_TRUE(XrefAtrPoint(e, kXrefMinAtr, lo));
  ASSERT_TRUE(XrefAtrPoint(e, kXrefMaxAtr, hi));
  EXPECT_DOUBLE_EQ(lo.x, 0);
  EXPECT_DOUBLE_EQ(hi.x, 3);
  EXPECT_DOUBLE_EQ(hi.y, 10);
  std::string ref;
  ASSERT_TRUE(xref_refname(e, ref));
  EXPECT_TRUE(SameTextIgnoringCase(ref, path("B.kvd"))) << ref;
}

// A reference whose shown layers are all empty keeps its extents at its
// own origin where the instance places it.
TEST_F(XrefInstancesTest, AnInstanceShowingNothingHasItsExtentsAtItsPlacedOrigin) {
  SavedDrawing(path("E.kvd"), 0);
  NewDrawing(path("A.kvd"));
  EntRecord e = AddInstance(path("E.kvd"));
  mat4 m;
  setident(m);
  cattran(m, 30, 40, 0);
  e.matrix = m;
  ASSERT_TRUE(ent_update(e));
  xref_extents(e, true);
  point lo, hi;
  ASSERT_TRUE(XrefAtrPoint(e, kXrefMinAtr, lo));
  ASSERT_TRUE(XrefAtrPoint(e, kXrefMaxAtr, hi));
  EXPECT_POINT_NEAR(lo, (point{30, 40, 0}), 1e-12);
  EXPECT_POINT_NEAR(hi, (point{30, 40, 0}), 1e-12);
}

// Dynamic snap finds the end points of a loaded reference's lines where the
// instance places them.
TEST_F(XrefInstancesTest, DynamicSnapFindsTheEndsOfAReferencesLines) {
  SavedDrawing(path("B.kvd"), 1);
  NewDrawing(path("A.kvd"));
  EntRecord e = AddInstance(path("B.kvd"));
  mat4 m;
  setident(m);
  cattran(m, 100, 0, 0);
  e.matrix = m;
  ASSERT_TRUE(ent_update(e));
  xref_extents(e, true);
  SetSavevarSnapModes(1 << kSnapBitEnd);
  SetSavevarPickBoxHalfSize(10);
  SetSavevarSnapOnScreen(false);
  SetSavevarLayerSearch(true);
  Prefs.ShowAbsoluteZero = false;
  point p{100.5, 9.5, 0};
  ASSERT_TRUE(DynSnapAtPoint(p, true, false));
  EXPECT_NEAR(p.x, 100, 1e-9);
  EXPECT_NEAR(p.y, 10, 1e-9);
  // Without references the search leaves it alone.
  point q{100.5, 9.5, 0};
  EXPECT_FALSE(DynSnapAtPoint(q, false, false));
}

TEST_F(XrefInstancesTest, FurtherInstancesOfOnePathAreNumberedInEntityOrder) {
  SavedDrawing(path("P.E"), 1);
  NewDrawing(path("A.kvd"));
  const EntRecord a = AddInstance(path("P.E"));
  const EntRecord b = AddInstance(path("P.E"));
  const EntRecord c = AddInstance(path("P.E"));
  EXPECT_TRUE(SameTextIgnoringCase(xref_name(a.addr), path("P.E")));
  EXPECT_TRUE(SameTextIgnoringCase(xref_name(b.addr), path("P(1).E")));
  EXPECT_TRUE(SameTextIgnoringCase(xref_name(c.addr), path("P(2).E")));
  EXPECT_EQ(list->Item(a.xref.xrefidx)->useCount, 3);
}

TEST_F(XrefInstancesTest, ReloadAfterTheFileChangedShowsTheNewContentAndReleasesTheOld) {
  SavedDrawing(path("B.kvd"), 2);
  NewDrawing(path("A.kvd"));
  TKVAddrSpace* a = ActiveAddrSpace();
  const EntRecord e = AddInstance(path("B.kvd"));
  const int32_t before = e.xref.xrefidx;
  const std::string oldSwap = list->Item(before)->swapFile;

  // B gains a line at x = 50 and is saved again later.
  ASSERT_TRUE(LoadDrawing(path("B.kvd"), WorkFileName(path("B.kvd")) + "x", true, true));
  keepActive();
  AddLines(1, 50);
  Save(path("B.kvd"));
  Touch("B.kvd", 10);
  SetActiveAddrSpace(a);

  xref_reload_all(false, "Reload", false, false);
  const EntRecord after = Reread(e);
  ASSERT_GE(Copy(after.xref.xrefidx), 1);
  EXPECT_NE(Copy(after.xref.xrefidx), before);
  EXPECT_EQ(list->AddrSpc(before), nullptr);
  // The released swap name is free again: the new copy may take it.
  EXPECT_TRUE(platform::FileExists(list->Item(after.xref.xrefidx)->swapFile));
  (void)oldSwap;
  point hi;
  ASSERT_TRUE(XrefAtrPoint(after, kXrefMaxAtr, hi));
  EXPECT_DOUBLE_EQ(hi.x, 50);
}

TEST_F(XrefInstancesTest, CircularReferencesLoadWithTheLoopMarkedAndListed) {
  XrefSettings().displayNesting = true;
  // B exists first; A references B; then B references A.
  SavedDrawing(path("B.kvd"), 1);
  NewDrawing(path("A.kvd"));
  TKVAddrSpace* a = ActiveAddrSpace();
  AddInstance(path("B.kvd"));
  Save(path("A.kvd"));
  list->Clear();
  NewDrawing(path("B2.kvd"));
  list->SetDrawingName(path("B.kvd"));
  AddLines(1);
  AddInstance(path("A.kvd"));
  Save(path("B.kvd"));
  list->Clear();
  dialogs.clear();

  // The load pass of A as it is opened.
  SetActiveAddrSpace(a);
  list->SetDrawingName(path("A.kvd"));
  EXPECT_TRUE(xref_load_all(false, true));
  const std::vector<EntRecord> refs = XrefInstances();
  ASSERT_EQ(refs.size(), 1u);
  ASSERT_GE(Copy(refs[0].xref.xrefidx), 1);
  TKVAddrSpace* b = list->AddrSpc(refs[0].xref.xrefidx);
  ASSERT_NE(b, nullptr);
  int nested = 0;
  LyrRecord l;
  ASSERT_TRUE(ReadLayerRecord(b, b->firstLayer, l));
  EntRecord n;
  for (lgl_addr x = l.entfirst; !isnil(x) && ent_getin(n, b, x, false); x = n.next)
    if (n.kind == kEntXRef) {
      ++nested;
      EXPECT_EQ(Copy(n.xref.xrefidx), kXrefCircular);
    }
  EXPECT_EQ(nested, 1);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_TRUE(SameTextIgnoringCase(dialogs[0].text, msg_get(kMsgXrefCircularList) + "\r\n\r\n" + path("B.kvd")))
      << dialogs[0].text;
}

TEST_F(XrefInstancesTest, NestingOffLeavesNestedInstancesAlone) {
  SavedDrawing(path("C.kvd"), 1);
  NewDrawing(path("B.kvd"));
  AddInstance(path("C.kvd"));
  Save(path("B.kvd"));
  list->Clear();
  NewDrawing(path("A.kvd"));
  const EntRecord e = AddInstance(path("B.kvd"));
  std::vector<std::string> chain{path("A.kvd")};
  int32_t depth = 0;
  EXPECT_EQ(xref_load_nested(e, chain, depth), kNestedNone);
  EXPECT_EQ(depth, 0);
  XrefSettings().displayNesting = true;
  EXPECT_EQ(xref_load_nested(e, chain, depth), kNestedNone);
  EXPECT_EQ(depth, 0);
  EXPECT_EQ(list->Count(), 3);  // B and the C it holds
}

TEST_F(XrefInstancesTest, MissingFileLeavesTheInstanceUnboundAndIsReportedOncePerPass) {
  SavedDrawing(path("B.kvd"), 1);
  NewDrawing(path("A.kvd"));
  AddInstance(path("B.kvd"));
  AddInstance(path("B.kvd"));
  list->Clear();
  ASSERT_EQ(platform::DeleteFile(path("B.kvd")), 0);
  dialogs.clear();
  EXPECT_TRUE(xref_load_all(false, true));
  for (const EntRecord& e : XrefInstances()) EXPECT_EQ(Copy(e.xref.xrefidx), 0);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, msg_get(kMsgXrefMissing));
}

TEST_F(XrefInstancesTest, OpeningADrawingWithTwoInstancesBindsBothAndKeepsTheirRecords) {
  SavedDrawing(path("B.kvd"), 2);
  NewDrawing(path("A.kvd"));
  AddInstance(path("B.kvd"));
  AddInstance(path("B.kvd"));
  AddLines(1, 20);
  Save(path("A.kvd"));
  list->Clear();

  ASSERT_TRUE(LoadDrawing(path("A.kvd"), WorkFileName(path("A.kvd")) + "x", true, true));
  keepActive();
  std::vector<EntRecord> refs = XrefInstances();
  ASSERT_EQ(refs.size(), 2u);
  for (const EntRecord& e : refs) {
    EXPECT_GE(Copy(e.xref.xrefidx), 1);
    EXPECT_NE(list->AddrSpc(e.xref.xrefidx), nullptr) << Copy(e.xref.xrefidx);
    std::string ref;
    EXPECT_TRUE(xref_refname(e, ref));
    EXPECT_TRUE(SameTextIgnoringCase(FileNameOf(ref), "B.kvd")) << ref;
  }
  const std::string text = Drawing();
  EXPECT_NE(text.find("layer n=3"), std::string::npos) << text;
}

TEST_F(XrefInstancesTest, PlacingIsOneUndoStepAndTheSameEntryBindsAgainAfterRedo) {
  SavedDrawing(path("B.kvd"), 2);
  NewDrawing(path("A.kvd"));
  TKVUndoBuf undo;
  SetCurrentUndoBuf(&undo);
  undo.AddStop();
  const std::string before = Drawing();
  EntRecord e;
  ASSERT_TRUE(xref_prepare(e, path("B.kvd"), false));
  const lgl_addr at = xref_place(e, path("B.kvd"), point{0, 0, 0}, point{100, 50, 0}, 2.0, 0.0);
  ASSERT_FALSE(isnil(at));
  undo.AddStop();
  const std::string after = Drawing();
  EXPECT_NE(after.find("KV-XREF=B.kvd"), std::string::npos) << after;
  EXPECT_NE(after.find("XREF-LAYER=LAYER001"), std::string::npos) << after;
  const int32_t index = e.xref.xrefidx;
  ASSERT_GE(index, 1);

  undo.UndoStep();
  EXPECT_EQ(Drawing(), before);
  EXPECT_EQ(list->AddrSpc(index), nullptr);  // the undone placement gives its space back
  undo.RedoStep();
  // Redo binds the instance again: the drawing is loaded from its path.
  std::vector<EntRecord> refs = XrefInstances();
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_TRUE(xref_loaded(refs[0]));
  EXPECT_EQ(Drawing(), after);
  EXPECT_NE(list->AddrSpc(index), nullptr);
  SetCurrentUndoBuf(nullptr);
}

TEST_F(XrefInstancesTest, UndoOfARedefineBindsTheOldFileAgain) {
  SavedDrawing(path("B.kvd"), 2);
  SavedDrawing(path("C.kvd"), 5);
  NewDrawing(path("A.kvd"));
  TKVUndoBuf undo;
  SetCurrentUndoBuf(&undo);
  EntRecord e = AddInstance(path("B.kvd"));
  undo.AddStop();
  int32_t question = -1;  // keep the layer settings without asking
  ASSERT_TRUE(xref_redefine(e, path("C.kvd"), "B.kvd", false, question, false, true));
  undo.AddStop();
  const std::string after = Drawing();
  EXPECT_NE(after.find("KV-XREF=C.kvd"), std::string::npos) << after;

  undo.UndoStep();
  std::vector<EntRecord> refs = XrefInstances();
  ASSERT_EQ(refs.size(), 1u);
  ASSERT_TRUE(xref_loaded(refs[0]));
  EXPECT_TRUE(SameTextIgnoringCase(FileNameOf(list->Item(refs[0].xref.xrefidx)->path), "B.kvd"));
  EXPECT_EQ(Drawing().find("KV-XREF=C.kvd"), std::string::npos);
  undo.RedoStep();
  refs = XrefInstances();
  ASSERT_EQ(refs.size(), 1u);
  ASSERT_TRUE(xref_loaded(refs[0]));
  EXPECT_TRUE(SameTextIgnoringCase(FileNameOf(list->Item(refs[0].xref.xrefidx)->path), "C.kvd"));
  SetCurrentUndoBuf(nullptr);
}

TEST_F(XrefInstancesTest, DuplicateAttributesGoTextsFirstAndOtherTypesWhenAsked) {
  SavedDrawing(path("B.kvd"), 1);
  NewDrawing(path("A.kvd"));
  EntRecord e = AddInstance(path("B.kvd"));
  auto add = [&](const char* name, int32_t type, const char* text, int32_t value) {
    AtrRecord a;
    atr_init(a, type);
    SetAtrName(a, name);
    if (text) SetAtrString(a, text);
    else a.value.intVal = value;
    e = Reread(e);
    ASSERT_TRUE(atr_add2ent(a, e));
  };
  add("NOTE", kAtrString, "a", 0);
  add("NOTE", kAtrString, "b", 0);
  add("NOTE", kAtrString, "a", 0);
  add("COUNT", kAtrInteger, nullptr, 1);
  add("COUNT", kAtrInteger, nullptr, 1);
  add("**TEMP4MSP**", kAtrString, "t", 0);
  auto names = [&] {
    std::string out;
    for (const AtrRecord& a : XrefAtrChain(Reread(e))) {
      const std::string n = AtrName(a);
      if (n == "NOTE" || n == "COUNT" || n.find("TEMP") != std::string::npos) out += n + ";";
    }
    return out;
  };
  e = Reread(e);
  EXPECT_TRUE(xref_dedupe_attrs(e, false));
  EXPECT_EQ(names(), "NOTE;NOTE;COUNT;COUNT;");
  e = Reread(e);
  EXPECT_TRUE(xref_dedupe_attrs(e, true));
  EXPECT_EQ(names(), "NOTE;NOTE;COUNT;");
  e = Reread(e);
  EXPECT_FALSE(xref_dedupe_attrs(e, true));
}

}  // namespace
}  // namespace krvn::test

namespace krvn::test {
namespace {

TEST_F(XrefInstancesTest, HighlightSettingsReadTogetherWithTheirDefaults) {
  SavedDrawing(path("B.kvd"), 1);
  NewDrawing(path("A.kvd"));
  EntRecord e = AddInstance(path("B.kvd"));
  int32_t on = 9, colour = 9, ltype = 9;
  double spacing = 0;
  EXPECT_FALSE(xref_hilite_get(e, on, colour, spacing, ltype));
  EXPECT_EQ(std::tuple(on, colour, ltype, spacing), std::tuple(0, 0, 0, kXrefDefaultSpacing));
  // Line types count from 1 to 179; bit 0 of the switch is the switch.
  struct Case {
    int32_t ltype;
    bool valid;
  };
  for (const Case& c : {Case{1, true}, Case{179, true}, Case{180, false}, Case{0, false}}) {
    for (const char* n : {"XREF-HILITE", "XREF-COLOR", "XREF-LTYPE", "XREF-SPACING"}) XrefAtrDeleteAll(e, n);
    XrefAtrAddInt(e, "XREF-HILITE", 3);
    XrefAtrAddInt(e, "XREF-COLOR", 12);
    XrefAtrAddInt(e, "XREF-LTYPE", c.ltype);
    XrefAtrAddReal(e, "XREF-SPACING", 96);
    e = Reread(e);
    EXPECT_EQ(xref_hilite_get(e, on, colour, spacing, ltype), c.valid) << c.ltype;
    EXPECT_EQ(std::tuple(on, colour, ltype, spacing), std::tuple(1, 12, c.ltype, 96.0));
    int32_t only = 0;
    EXPECT_EQ(xref_hilite_ltype(e, only), c.valid);
  }
}

TEST_F(XrefInstancesTest, ALayerEntryKeepsItsHighlightBlockThroughTheStore) {
  SavedDrawing(path("B.kvd"), 1);
  NewDrawing(path("A.kvd"));
  EntRecord e = AddInstance(path("B.kvd"));
  AtrRecord a;
  ASSERT_TRUE(xref_findlyr(e, "layer001", a));
  XrefLayerHilite h;
  EXPECT_FALSE(xref_layer_hilite(a, h));  // none: every value 0
  EXPECT_EQ(std::tuple(h.on, h.colour, h.ltype, h.spacing), std::tuple(0, 0, 0, 0.0f));
  xref_set_layer_hilite(a, XrefLayerHilite{1, 5, 7, 48.5f});
  atr_update(a);
  ASSERT_TRUE(xref_findlyr(Reread(e), "LAYER001", a));
  ASSERT_TRUE(xref_layer_hilite(a, h));
  EXPECT_EQ(std::tuple(h.on, h.colour, h.ltype, h.spacing), std::tuple(1, 5, 7, 48.5f));
  EXPECT_EQ(AtrString(a), "LAYER001");
}

TEST_F(XrefInstancesTest, ContentExtentsAreTheClipBoxWhenClippedAndNamesFitTheirBuffer) {
  SavedDrawing(path("B.kvd"), 4);
  NewDrawing(path("A.kvd"));
  EntRecord e = AddInstance(path("B.kvd"));
  point lo, hi;
  ASSERT_TRUE(xref_content_extents(e, lo, hi));
  EXPECT_EQ(std::tuple(lo.x, hi.x, hi.y), std::tuple(0.0, 3.0, 10.0));
  XrefAtrAddPoint(e, "KV-XCLIP_MIN", point{1, 2, 0});
  XrefAtrAddPoint(e, "KV-XCLIP_MAX", point{2, 4, 0});
  XrefAtrAddInt(e, "KV-XCLIP_ON", 1);
  ASSERT_TRUE(xref_content_extents(Reread(e), lo, hi));
  EXPECT_EQ(std::tuple(lo.x, lo.y, hi.x, hi.y), std::tuple(1.0, 2.0, 2.0, 4.0));

  EntRecord unloaded = Reread(e);
  unloaded.xref.xrefidx = 0;
  XrefAtrSetInt(unloaded, "KV-XCLIP_ON", 0);
  EXPECT_FALSE(xref_content_extents(unloaded, lo, hi));
  EXPECT_EQ(std::tuple(lo.x, lo.y, hi.x, hi.y), std::tuple(0.0, 0.0, 0.0, 0.0));

  const std::string full = xref_name(e.addr);
  char small[6];
  ASSERT_TRUE(xref_name_C(e.addr, small, sizeof small));
  EXPECT_EQ(std::string(small), full.substr(0, 5));
  char room[300];
  ASSERT_TRUE(xref_name_C(e.addr, room, sizeof room));
  EXPECT_EQ(std::string(room), full);
  EXPECT_EQ(DeleteDuplicateXrefAttributes(true), 0);
}

TEST_F(XrefInstancesTest, SavedViewNamesOfAFileLeaveOutSheetsAndLetTheFileGo) {
  SavedDrawingWithViews(path("V.kvd"));
  SavedDrawing(path("E.kvd"), 1);
  NewDrawing(path("A.kvd"));
  const int32_t before = list->Count();
  std::vector<std::string> names;
  ASSERT_TRUE(XrefSavedViewNames(path("V.kvd"), names));
  EXPECT_EQ(names, (std::vector<std::string>{"PLAN", "DETAIL"}));
  names.clear();
  EXPECT_FALSE(XrefSavedViewNames(path("E.kvd"), names));
  EXPECT_FALSE(XrefSavedViewNames(path("missing.kvd"), names));
  for (int32_t i = before; i < list->Count(); ++i) EXPECT_EQ(list->AddrSpc(i), nullptr) << i;
}

}  // namespace
}  // namespace krvn::test

namespace krvn::test {
namespace {

TEST_F(XrefInstancesTest, InstancesShowingOtherLayersOfOneDrawingMeasureTheirOwnContent) {
  NewDrawing(path("B.kvd"));
  AddLines(2);  // x 0..1 on LAYER001
  ASSERT_TRUE(lyr_create("WALLS"));
  lgl_addr walls;
  ASSERT_TRUE(lyr_find("WALLS", walls));
  lyr_setcurr(walls, false, false);
  AddLines(1, 5);  // x 5 on WALLS
  Save(path("B.kvd"));
  NewDrawing(path("A.kvd"));
  EntRecord both = AddInstance(path("B.kvd"));
  EntRecord one = AddInstance(path("B.kvd"));
  XrefAtrDeleteAll(one, kXrefLayerAtr);
  XrefAtrAddText(one, kXrefLayerAtr, "WALLS", kAtrString);
  one = Reread(one);
  point lo, hi;
  for (int round = 0; round < 2; ++round) {  // the second from what the entry keeps
    ASSERT_TRUE(xref_content_box(both, lo, hi));
    EXPECT_EQ(std::pair(lo.x, hi.x), std::pair(0.0, 5.0)) << round;
    ASSERT_TRUE(xref_content_box(one, lo, hi));
    EXPECT_EQ(std::pair(lo.x, hi.x), std::pair(5.0, 5.0)) << round;
  }
}


// The placement settings go with the drawing: reopening a drawing gives
// back the settings it was saved with, whatever another drawing used since.
// A placed instance takes the display name, text flag and view-link flag.
TEST_F(XrefInstancesTest, PlacementSettingsAreStoredWithTheDrawingAndReachTheInstance) {
  SavedDrawing(path("B.kvd"), 2);
  NewDrawing(path("A.kvd"));
  XrefPlaceOptions o;
  o.angle = 0.5;
  o.scale = 2.0;
  o.askName = true;
  o.textFlag = true;
  o.viewLink = true;
  o.flag2 = true;
  SetXrefPlacing(o);
  EntRecord e;
  ASSERT_TRUE(xref_prepare(e, path("B.kvd"), false));
  const lgl_addr at = xref_place(e, path("B.kvd"), point{0, 0, 0}, point{10, 0, 0}, 2.0, 0.5, "Ground floor");
  ASSERT_FALSE(isnil(at));
  EntRecord placed;
  ASSERT_TRUE(ent_get(placed, at, false));
  EXPECT_EQ(placed.readable, 1);
  EXPECT_TRUE(XrefViewLinked(placed));
  EXPECT_EQ(placed.xref.xrefopt2, 1);
  AtrRecord name;
  ASSERT_TRUE(atr_find(placed.atrfirst, "DISPNAME", name));
  EXPECT_EQ(AtrString(name), "Ground floor");
  Save(path("A.kvd"));
  list->Clear();

  // Another drawing placed with other settings.
  NewDrawing(path("C.kvd"));
  SetXrefPlacing(XrefPlaceOptions{});
  EXPECT_EQ(XrefPlacing().scale, 1.0);

  ASSERT_TRUE(LoadDrawing(path("A.kvd"), WorkFileName(path("A.kvd")) + "x", true, true));
  keepActive();
  const XrefPlaceOptions back = XrefPlacing();
  EXPECT_EQ(back.scale, 2.0);
  EXPECT_EQ(back.angle, 0.5);
  EXPECT_TRUE(back.askName);
  EXPECT_TRUE(back.textFlag);
  EXPECT_TRUE(back.viewLink);
  EXPECT_TRUE(back.flag2);
  EXPECT_FALSE(back.repeat);
}

}  // namespace
}  // namespace krvn::test
