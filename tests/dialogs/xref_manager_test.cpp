// The reference manager and the orphaned reference files windows, driven
// offscreen over drawings the cases write: building the lists only reads,
// Apply is one undo step, the marks are worked off, and orphans are listed
// one line per instance.
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <sstream>

#include "core/short_strings.h"
#include "database/undo_buffer.h"
#include "dialogs/orphan_manager.h"
#include "dialogs/xref_manager_dialog.h"
#include "files/xref_fixture.h"
#include "platform/paths.h"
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
