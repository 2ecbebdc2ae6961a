// The reference manager and the orphaned reference files windows, driven
// offscreen over drawings the cases write: building the lists only reads,
// Apply is one undo step, the marks are worked off, and orphans are listed
// one line per instance.
#include <QtGui/QAction>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <cmath>
#include <fstream>
#include <sstream>
#include <tuple>

#include "core/short_strings.h"
#include "database/undo_buffer.h"
#include "core/drawing_state.h"
#include "database/upcalls.h"
#include "controls/image_open_dialogs.h"
#include "dialogs/orphan_manager.h"
#include "dialogs/xref_manager_dialog.h"
#include "display/fill_edits.h"
#include "files/xref_fixture.h"
#include "files/xref_instances.h"
#include "files/xref_layer_states.h"
#include "platform/paths.h"
#include "style_tables/fills/fill_attributes.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class XrefManagerTest : public XrefTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    XrefTest::SetUp();
    SetCurrentUndoBuf(&undo);
    setMessageTexts("KrvnWin.Msg", {{kMsgXrefMgrSeparator, " - "}, {kMsgXrefMissing, "Missing"}});
  }
  void TearDown() override {
    SetFolderPicker(nullptr);
    SetCurrentUndoBuf(nullptr);
    XrefTest::TearDown();
  }
  // Every instance with its index, nesting and attributes, in chain order.
  static std::string Drawing() {
    std::ostringstream out;
    for (const EntRecord& e : XrefInstances()) {
      out << "xref idx=" << Copy(e.xref.xrefidx) << " nest=" << int{e.xref.xrefopt3};
      // Undo gives attributes back at the end of the chain: compared as a set.
      std::vector<std::string> atrs;
      for (const AtrRecord& a : XrefAtrChain(e)) {
        std::string v;
        atr_2str(a, v, 255);
        atrs.push_back(AtrName(a) + "=" + v);
      }
      std::sort(atrs.begin(), atrs.end());
      for (const std::string& a : atrs) out << " " << a;
      out << "\n";
    }
    return out.str();
  }
  static std::vector<std::string> Texts(QListWidget* w) {
    std::vector<std::string> out;
    for (int i = 0; i < w->count(); ++i) out.push_back(AnsiUpperCase(w->item(i)->text().toStdString()));
    return out;
  }
  // A holder of two instances of B (layers LAYER001 and WALLS) and one of C.
  void Holder() {
    NewDrawing(path("B.kvd"));
    AddLines(2);
    ASSERT_TRUE(lyr_create("WALLS"));
    lgl_addr walls;
    ASSERT_TRUE(lyr_find("WALLS", walls));
    lyr_setcurr(walls, false, false);
    AddLines(1, 5);
    Save(path("B.kvd"));
    SavedDrawing(path("C.kvd"), 1);
    NewDrawing(path("A.kvd"));
    b1 = AddInstance(path("B.kvd"));
    b2 = AddInstance(path("B.kvd"));
    c = AddInstance(path("C.kvd"));
    undo.AddStop();
  }
  std::string Folder() const { return FolderOf(path("B.kvd")); }

  TKVUndoBuf undo;
  EntRecord b1, b2, c;
};

TEST_F(XrefManagerTest, ListsNameEveryInstanceAndShowTheChosenOnesLayers) {
  Holder();
  ASSERT_TRUE(ent_get(b2, b2.addr, false));
  ASSERT_TRUE(XrefAtrAddText(b2, kXrefDispNameAtr, "Second", kAtrLongString));
  TXRefMgr w;
  w.Model().preselected = b2.addr;
  w.FillLists();
  const std::string B = AnsiUpperCase(path("B.kvd")), C = AnsiUpperCase(path("C.kvd"));
  const std::string B1 = B.substr(0, B.size() - 4) + "(1).KVD";
  EXPECT_EQ(Texts(w.XrefListBox), (std::vector<std::string>{B, "SECOND - " + B1, C}));
  ASSERT_EQ(w.Model().currentIndex, 1);
  EXPECT_EQ(Texts(w.LayerListBox), (std::vector<std::string>{"LAYER001", "WALLS"}));  // upper-cased by Texts
  EXPECT_EQ(w.LayerListBox->item(1)->checkState(), Qt::Checked);
}

TEST_F(XrefManagerTest, BuildingTheListsAndCancelLeaveTheDrawingAsItWas) {
  Holder();
  // C's file goes away after the load: the old list builder unbound it.
  ASSERT_EQ(platform::DeleteFile(path("C.kvd")), 0);
  const std::string before = Drawing();
  const int32_t recordsBefore = undo.Count();
  TXRefMgr w;
  w.FillLists();
  EXPECT_EQ(w.XrefListBox->count(), 2);
  EXPECT_TRUE(w.Model().missingReported);
  w.XrefListBox->item(0)->setSelected(true);
  w.SetSelectedLayersShown(false, true);
  w.MoveSelected(w.XrefListBox, w.DeleteListBox);
  w.reject();
  EXPECT_EQ(Drawing(), before);
  EXPECT_EQ(undo.Count(), recordsBefore);
}

TEST_F(XrefManagerTest, ApplyWritesSettingsAndMarksAsOneUndoStep) {
  Holder();
  const std::string before = Drawing();
  TXRefMgr w;
  w.FillLists();
  w.XrefListBox->item(0)->setSelected(true);
  // B's first instance: WALLS only, nesting off.
  w.LayerListBox->item(0)->setCheckState(Qt::Unchecked);
  w.RGNesting->button(1)->setChecked(true);
  w.XrefListBox->clearSelection();
  // C marked for delete, then B's second marked and taken back.
  w.XrefListBox->item(2)->setSelected(true);
  w.MoveSelected(w.XrefListBox, w.DeleteListBox);
  w.XrefListBox->item(1)->setSelected(true);
  w.MoveSelected(w.XrefListBox, w.DeleteListBox);
  w.DeleteListBox->clearSelection();
  w.DeleteListBox->item(1)->setSelected(true);
  w.MoveSelected(w.DeleteListBox, w.XrefListBox);
  w.ApplyButton->click();

  const std::string after = Drawing();
  const std::vector<EntRecord> refs = XrefInstances();
  ASSERT_EQ(refs.size(), 2u);
  AtrRecord a;
  EXPECT_FALSE(xref_findlyr(refs[0], "LAYER001", a)) << after;
  EXPECT_TRUE(xref_findlyr(refs[0], "WALLS", a)) << after;
  EXPECT_EQ(refs[0].xref.xrefopt3, 1);
  EXPECT_TRUE(xref_findlyr(refs[1], "LAYER001", a)) << after;
  EXPECT_EQ(w.DeleteListBox->count(), 0);

  undo.UndoStep();
  EXPECT_EQ(Drawing(), before);
  undo.RedoStep();
  EXPECT_EQ(Drawing(), after);

  // Nothing edited: Apply writes nothing.
  w.ApplyButton->click();
  EXPECT_EQ(Drawing(), after);
}

TEST_F(XrefManagerTest, RenameWritesTheDisplayNameAtOnceAndEmptyRemovesIt) {
  Holder();
  TXRefMgr w;
  w.FillLists();
  w.XrefListBox->item(2)->setSelected(true);
  struct Case {
    const char* text;
    bool cancelled;
    const char* shown;
  };
  const std::string C = AnsiUpperCase(path("C.kvd"));
  const Case cases[] = {{"Site", false, "SITE - "}, {"Other", true, "SITE - "}, {"", false, ""}};
  for (const Case& k : cases) {
    w.StartRename();
    w.EditRename->setText(k.text);
    w.EndRename(k.cancelled);
    ASSERT_EQ(w.XrefListBox->count(), 3);
    EXPECT_EQ(Texts(w.XrefListBox)[2], k.shown + C) << k.text;
  }
}

TEST_F(XrefManagerTest, OrphansAreListedOncePerInstanceAndCanBeRepathedOrDeleted) {
  Holder();
  const std::string moved = Folder() + "moved\\";
  ASSERT_EQ(platform::MakeFolder(moved), 0);
  ASSERT_EQ(platform::RenameFile(path("B.kvd"), moved + "B.kvd"), 0);
  list->Clear();
  // A fresh open: B is missing now, C still there.
  for (EntRecord e : XrefInstances()) {
    e.xref.xrefidx = 0;
    xref_refresh(e);
    if (SameTextIgnoringCase(e.xref.xrefpath.str(), "C.kvd")) xref_repath(e, "", true, false);
  }
  EntRecord skipped = AddInstance(path("Gone.kvd"));
  skipped.xref.xrefidx = kXrefCircular;
  xref_refresh(skipped);

  TFOrphanManager w;
  w.FillLists();
  const std::string B = AnsiUpperCase(path("B.kvd"));
  EXPECT_EQ(Texts(w.LBXRef), (std::vector<std::string>{B, B + "(1)"}));

  w.LBXRef->item(1)->setSelected(true);
  SetFolderPicker([&](int32_t, int32_t, const std::string&, std::string& folder) {
    folder = moved;
    return true;
  });
  w.BtnXrefRepath->click();
  EXPECT_EQ(Texts(w.LBXRef), std::vector<std::string>{B});
  w.LBXRef->item(0)->setSelected(true);
  w.BtnXRefDelete->click();
  EXPECT_EQ(w.LBXRef->count(), 0);
  const std::vector<EntRecord> refs = XrefInstances();
  ASSERT_EQ(refs.size(), 3u);
  EXPECT_GE(Copy(refs[0].xref.xrefidx), 1);
}

}  // namespace
}  // namespace krvn::test

namespace krvn::test {
namespace {

TEST_F(XrefManagerTest, MarksMoveByButtonsBackByDoubleClickAndByDropOntoAnotherList) {
  Holder();
  TXRefMgr w;
  w.FillLists();
  auto select = [](QListWidget* l, int row) {
    l->clearSelection();
    l->item(row)->setSelected(true);
  };
  struct Case {
    void (TXRefMgr::*button)();
    QListWidget* TXRefMgr::*list;
  };
  const Case cases[] = {{&TXRefMgr::RefreshButtonClick, &TXRefMgr::RefreshListBox},
                        {&TXRefMgr::ReloadButtonClick, &TXRefMgr::ReloadListBox},
                        {&TXRefMgr::BindButtonClick, &TXRefMgr::BindListBox},
                        {&TXRefMgr::DeleteButtonClick, &TXRefMgr::DeleteListBox}};
  for (const Case& c : cases) {
    select(w.XrefListBox, 0);
    (w.*c.button)();
    EXPECT_EQ((w.*c.list)->count(), 1);
    EXPECT_EQ(w.XrefListBox->count(), 2);
    select(w.*c.list, 0);
    w.MoveBackDoubleClick(w.*c.list);
    EXPECT_EQ((w.*c.list)->count(), 0);
    EXPECT_EQ(w.XrefListBox->count(), 3);
  }
  // Any list onto another; never onto itself or a list of another kind.
  EXPECT_FALSE(w.XrefListBoxDragOver(w.XrefListBox, w.XrefListBox));
  EXPECT_FALSE(w.XrefListBoxDragOver(w.LayerListBox, w.DeleteListBox));
  // Taken back, the items stand at the end: C is found by its text.
  const std::string C = AnsiUpperCase(path("C.kvd"));
  const std::vector<std::string> shown = Texts(w.XrefListBox);
  select(w.XrefListBox, static_cast<int>(std::find(shown.begin(), shown.end(), C) - shown.begin()));
  w.XrefListBoxDragDrop(w.XrefListBox, w.BindListBox);
  select(w.BindListBox, 0);
  w.XrefListBoxDragDrop(w.BindListBox, w.DeleteListBox);
  EXPECT_EQ(Texts(w.DeleteListBox), std::vector<std::string>{C});
  EXPECT_EQ(w.BindListBox->count(), 0);
}

TEST_F(XrefManagerTest, HighlightsOfTheInstanceAndOfPastedLayersAreWrittenOnApply) {
  Holder();
  // The drawing's line types as the style subsystem names them.
  struct Named : StyleHooks {
    bool LineTypeName(int32_t n, std::string& name) override {
      if (n != 3) return false;
      name = "DASHED";
      return true;
    }
  } named;
  StyleHooks* before = SetStyleHooks(&named);
  struct Restore {
    StyleHooks* hooks;
    ~Restore() { SetStyleHooks(hooks); }
  } restore{before};
  TXRefMgr w;
  w.FillLists();
  w.XrefListBox->item(0)->setSelected(true);
  w.HighlightChkBoxGlobal->setChecked(true);
  w.HighlightChkBoxGlobalClick();
  EXPECT_TRUE(w.CBColorGlobal->isEnabled());
  w.CBColorGlobal->setCurrentIndex(4);
  w.CBColorGlobalExit();
  w.CBLinetypeGlobal->setCurrentIndex(w.CBLinetypeGlobal->findText("DASHED"));
  w.CBLinetypeGlobalSelect();
  EXPECT_TRUE(w.LineSpacingGlobal->isEnabled());
  w.LineSpacingGlobal->setText("not a number");  // falls back to the loaded spacing
  w.LineSpacingGlobalExit();

  // One layer's highlight, copied and pasted onto both layers.
  w.LayerListBox->item(0)->setSelected(true);
  w.LayerListClick();
  w.HighlightChkBoxLayer->setChecked(true);
  w.UpdateLayerHilight(true);
  w.CBColorLayer->setCurrentIndex(7);
  w.LineSpacingLayer->setText("96");
  w.UpdateLayerHilight(false);
  w.PopUpCopyHiliteClick(w.LayerListBox);
  w.LayerListBox->item(1)->setSelected(true);
  w.PopUpPasteHiliteClick(w.LayerListBox);
  w.ApplyButton->click();

  const EntRecord e = XrefInstances()[0];
  int32_t on = 0, colour = 0, ltype = 0;
  double spacing = 0;
  EXPECT_TRUE(xref_hilite_get(e, on, colour, spacing, ltype));
  EXPECT_EQ(std::tuple(on, colour, ltype), std::tuple(1, 4, 3));
  EXPECT_DOUBLE_EQ(spacing, 384.0);  // the loaded "1.0": one foot
  for (const char* layer : {"LAYER001", "WALLS"}) {
    AtrRecord a;
    ASSERT_TRUE(xref_findlyr(e, layer, a)) << layer;
    XrefLayerHilite h;
    ASSERT_TRUE(xref_layer_hilite(a, h)) << layer;
    EXPECT_EQ(std::tuple(h.on, h.colour, h.spacing), std::tuple(1, 7, 96 * 384.0f)) << layer;  // feet
  }
  // Read back by a new window; cleared, the blocks go.
  w.FillLists();
  w.XrefListBox->item(0)->setSelected(true);
  w.XrefListClick();
  w.LayerListBox->item(1)->setSelected(true);
  w.LayerListClick();
  EXPECT_TRUE(w.HighlightChkBoxLayer->isChecked());
  EXPECT_EQ(w.CBColorLayer->currentIndex(), 7);
  w.PopUpSelect(w.LayerListBox, true);
  w.PopUpClearHiliteClick(w.LayerListBox);
  w.ApplyButton->click();
  AtrRecord a;
  XrefLayerHilite h;
  ASSERT_TRUE(xref_findlyr(XrefInstances()[0], "WALLS", a));
  EXPECT_FALSE(xref_layer_hilite(a, h));
}

TEST_F(XrefManagerTest, RadioGroupsWriteEverySelectedInstanceAndNestedSettingsTheDrawing) {
  Holder();
  SetSavevarXrefOverrideNested(false);
  SetSvNestedClipsMerge(false);
  TXRefMgr w;
  w.FillLists();
  w.PopUpSelect(w.XrefListBox, true);  // all three: no current one
  w.RGGTVLink->button(0)->setChecked(true);
  w.RGGTVLinkExit();
  w.RGIgnoreCC->button(0)->setChecked(true);
  w.RGIgnoreCCExit();
  w.FillChk->setChecked(true);
  w.FillChkClick();
  w.InheritChk->setChecked(true);
  w.MergeChk->setChecked(true);
  w.ApplyButton->click();
  for (const EntRecord& e : XrefInstances()) {
    EXPECT_TRUE(XrefViewLinked(e));
    EXPECT_EQ(Copy(e.optbytes[6]), 1);
    EXPECT_EQ(Copy(e.xref.xrefopt2), 0);
  }
  EXPECT_TRUE(SavevarXrefOverrideNested());
  EXPECT_TRUE(SvNestedClipsMerge());
  undo.UndoStep();
  for (const EntRecord& e : XrefInstances()) EXPECT_FALSE(XrefViewLinked(e));
}

TEST_F(XrefManagerTest, TheContextMenuOffersByListAndSelection) {
  Holder();
  TXRefMgr w;
  w.FillLists();
  w.XRefPopupPopup(w.DeleteListBox);  // an empty marked list: nothing
  for (QAction* a : {w.PopupSelectAll, w.PopUpRepath, w.PopUpCopyHilite, w.PopUpClearHilite})
    EXPECT_FALSE(a->isEnabled());
  w.XrefListBox->item(2)->setSelected(true);
  w.XRefPopupPopup(w.XrefListBox);
  EXPECT_TRUE(w.PopUpCopyHilite->isEnabled());
  EXPECT_TRUE(w.PopupRename->isEnabled());
  EXPECT_FALSE(w.PopUpPasteHilite->isEnabled());  // nothing copied yet
  EXPECT_TRUE(w.PopUpNestingOn->isChecked());
  EXPECT_TRUE(w.PopupLayer->isVisible());
  w.PopUpCopyHiliteClick(w.XrefListBox);
  w.PopUpToggleSelectionClick(w.XrefListBox);  // the other two
  w.XRefPopupPopup(w.XrefListBox);
  EXPECT_FALSE(w.PopUpCopyHilite->isEnabled());
  EXPECT_TRUE(w.PopUpPasteHilite->isEnabled());
  EXPECT_FALSE(w.PopupLayer->isVisible());
  w.PopUpNestingClick(false);
  w.ApplyButton->click();
  const std::vector<EntRecord> refs = XrefInstances();
  EXPECT_EQ(std::tuple(int{refs[0].xref.xrefopt3}, int{refs[1].xref.xrefopt3}, int{refs[2].xref.xrefopt3}),
            std::tuple(1, 1, 0));
}

TEST_F(XrefManagerTest, RedefinePointsTheChosenInstancesAtThePickedFile) {
  Holder();
  TXRefMgr w;
  w.FillLists();
  SetRedefineFilePicker([](std::string&) { return false; });
  w.XrefListBox->item(2)->setSelected(true);
  const std::string before = Drawing();
  w.RedefineClick();  // nothing chosen: nothing happens
  EXPECT_EQ(Drawing(), before);
  SetRedefineFilePicker([&](std::string& file) {
    file = path("B.kvd");
    return true;
  });
  w.XrefListBox->item(2)->setSelected(true);
  w.RedefineClick();
  SetRedefineFilePicker(nullptr);
  const std::string B = AnsiUpperCase(path("B.kvd"));
  const std::string stem = B.substr(0, B.size() - 4);
  EXPECT_EQ(Texts(w.XrefListBox), (std::vector<std::string>{B, stem + "(1).KVD", stem + "(2).KVD"}));
}

}  // namespace
}  // namespace krvn::test

namespace krvn::test {
namespace {

TEST_F(XrefManagerTest, MissingImagesAreListedOnceAndRepathedRedefinedOrDeleted) {
  NewDrawing(path("A.kvd"));
  const std::string images = Folder() + "images\\";
  ASSERT_EQ(platform::MakeFolder(images), 0);
  for (const char* name : {"gone.png", "other.png"})
    std::ofstream(platform::ToNativePath(images + name)) << "image";
  auto filled = [&](double x, const std::string& image) {
    EntRecord e;
    ent_init(e, kEntCircle);
    e.circle.centre = point{x, 0, 0};
    e.circle.radius = 1;
    e.circle.endang = 2 * M_PI;
    EXPECT_TRUE(ent_add(e));
    FillSettings s;
    FillSettingsDefaults(s);
    s.bitmapFill = 1;
    SetFillImageName(s, image);
    AtrRecord a;
    InitBitmapAttribute(a, s);
    EXPECT_TRUE(UpdateFillBmpEntityAttribute(e, true, a, false, false));
    return e.addr;
  };
  const std::string missing = Folder() + "gone.png";
  const lgl_addr one = filled(0, missing), two = filled(5, missing);
  filled(10, images + "other.png");  // found: not listed
  auto image = [](lgl_addr at) {
    EntRecord e;
    AtrRecord a;
    return ent_get(e, at, false) && FindFillAttribute(e, a) ? AtrString(a) : std::string("none");
  };

  TFOrphanManager w;
  w.FillLists();
  ASSERT_EQ(Texts(w.LBBmp), std::vector<std::string>{AnsiUpperCase(missing)});
  EXPECT_FALSE(w.BtnBmpRepath->isEnabled());
  w.LBBmp->item(0)->setSelected(true);
  EXPECT_TRUE(w.BtnBmpRepath->isEnabled());
  SetFolderPicker([&](int32_t, int32_t, const std::string&, std::string& folder) {
    folder = images;
    return true;
  });
  w.BtnBmpRepathClick();  // both fills take the moved file
  EXPECT_EQ(w.LBBmp->count(), 0);
  EXPECT_EQ(image(one), images + "gone.png");
  EXPECT_EQ(image(two), images + "gone.png");

  ASSERT_EQ(platform::DeleteFile(images + "gone.png"), 0);
  w.FillLists();
  w.LBBmp->item(0)->setSelected(true);
  SetImageOpenRunner([&](const ImageOpenRequest&, std::string& chosen) {
    chosen = Folder() + "anything.png";  // taken without a check
    return true;
  });
  w.BtnBmpRedefineClick();
  SetImageOpenRunner(nullptr);
  EXPECT_EQ(image(one), Folder() + "anything.png");
  ASSERT_EQ(w.LBBmp->count(), 1);
  w.LBBmp->item(0)->setSelected(true);
  w.BtnBmpDeleteClick();
  EXPECT_EQ(image(one), "none");
  EXPECT_EQ(image(two), "none");
  EXPECT_EQ(w.LBBmp->count(), 0);
}

}  // namespace
}  // namespace krvn::test
