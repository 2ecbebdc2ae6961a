// The layer manager: its list operations, renaming, applying as one undo
// step, the fast mode, and the integer prompt it asks with; the windows are
// driven through their widgets under the offscreen platform.

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTableWidget>

#include "core/messages.h"
#include "dialogs/integer_prompt.h"
#include "dialogs/layer_manager_dialog.h"
#include "layers_fixture.h"
#include "layers_symbols/layer_manager.h"
#include "platform/dialogs.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class LayerManagerTest : public LayersTest {
 protected:
  void SetUp() override {
    LayersTest::SetUp();
    EnsureApplication();
    a = AddLayer("A", 1);
    b = AddLayer("B", 2);
    c = AddLayer("C");
    Stop();
  }
  void TearDown() override {
    SetNewLayerCountAsker(nullptr);
    LayersTest::TearDown();
  }
  static std::vector<std::string> Rows(TLyrMgrList& list) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.Count(); ++i) out.push_back(list.Item(i).DisplayName);
    return out;
  }
  lgl_addr a, b, c;
};

TEST_F(LayerManagerTest, TheActiveLayerMovesToTheNextLayerThatIsOn) {
  TLyrMgrList list;
  list.Load();
  ASSERT_EQ(list.ActiveIndex(), 0);  // Main
  list.Item(1).IsOn = false;  // A is off: the next that is on is B
  list.SelectOnly(0);
  LayerOp op;
  op.Kind = LayerOp::kOnOff;
  op.Flag = false;
  ASSERT_TRUE(list.ApplyLayerOp(op));
  EXPECT_TRUE(eq_lgl_addr(list.ActiveAddress, b));
  EXPECT_FALSE(list.Item(0).IsOn);
  // With no other layer on, the active layer stays on.
  TLyrMgrList alone;
  alone.Load();
  for (int32_t i = 1; i < alone.Count(); ++i) alone.Item(i).IsOn = false;
  alone.SelectOnly(0);
  alone.ApplyLayerOp(op);
  EXPECT_TRUE(alone.Item(0).IsOn);
  EXPECT_TRUE(eq_lgl_addr(alone.ActiveAddress, layer.addr));
}

TEST_F(LayerManagerTest, DeleteMarksSpareLockedLayersAndTheLastRow) {
  LyrRecord l = ReadLayer(b);
  l.lock = 1;
  lyr_put(l);
  TLyrMgrList list;
  list.Load();
  LayerOp op;
  op.Kind = LayerOp::kDelete;
  op.Scope = LayerOp::kAll;
  list.ApplyLayerOp(op);
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"B"}));
  EXPECT_EQ(list.DeletedLayers.size(), 3u);
  // Without a locked layer one row stays all the same.
  l.lock = -1;
  lyr_put(l);
  TLyrMgrList all;
  all.Load();
  all.ApplyLayerOp(op);
  EXPECT_EQ(all.Count(), 1);
  EXPECT_EQ(all.DeletedLayers.size(), 3u);
}

TEST_F(LayerManagerTest, RenamingRefusesNamesInUseBadAndEmpty) {
  TLyrMgrList list;
  list.Load();
  const struct {
    std::string text;
    int32_t refusal;
  } cases[] = {{"b", kMsgLayerNameInUse}, {"  MAIN ", kMsgLayerNameInUse}, {"A*", kMsgLayerNameBadChar},
               {"   ", kMsgLayerNameEmpty},  {"Roof", 0}};
  for (const auto& c : cases) EXPECT_EQ(list.RenameItem(1, c.text), c.refusal) << c.text;
  EXPECT_EQ(list.Item(1).DisplayName, "Roof");
  // A name the drawing has but the list gave away is free.
  list.RenameItem(2, "Walls");
  EXPECT_EQ(list.RenameItem(1, "B"), 0);
}

TEST_F(LayerManagerTest, ApplyIsOneUndoStep) {
  const std::string before = Drawing();
  TLyrMgrList list;
  list.Load();
  list.RenameItem(1, "Attic");
  list.Item(2).Color = 5;
  list.Item(3).IsOn = false;
  list.SelectOnly(1);
  LayerOp del;
  del.Kind = LayerOp::kDelete;
  list.ApplyLayerOp(del);  // A goes
  list.InsertNewItems(list.Count(), 2, 0, false);
  list.RenameItem(list.Count() - 1, "Fresh");
  ASSERT_TRUE(list.ApplyChanges(false, false, false));
  Stop();
  const std::string after = Drawing();
  EXPECT_NE(after, before);
  const std::vector<std::string> names = Names();
  ASSERT_EQ(names.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3), (std::vector<std::string>{"Main", "B", "C"}));
  EXPECT_EQ(names.back(), "Fresh") << "new layers at the end with their display names";
  Undo();
  EXPECT_EQ(Drawing(), before);
  Redo();
  EXPECT_EQ(Drawing(), after);
}

TEST_F(LayerManagerTest, TheSavedOrderRelinksTheChain) {
  TLyrMgrList list;
  list.Load();
  list.SelectOnly(3);  // C
  list.MoveSelectedItems(0);
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"C", "Main", "A", "B"}));
  ASSERT_TRUE(list.ApplyChanges(false, false, false));
  EXPECT_EQ(Names(), (std::vector<std::string>{"Main", "A", "B", "C"}));
  ASSERT_TRUE(list.ApplyChanges(false, false, true));
  EXPECT_EQ(Names(), (std::vector<std::string>{"C", "Main", "A", "B"}));
}

TEST_F(LayerManagerTest, SortingByAColumnKeepsTheSelectionAndReversesOnASecondClick) {
  TLyrMgrList list;
  list.Load();  // Main (0 entities), A (1), B (2), C (0)
  list.Item(1).IsOn = false;
  list.SelectOnly(2);  // B
  list.SortByColumn(5);
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"Main", "C", "A", "B"}));
  EXPECT_TRUE(list.Selected(3));
  list.SortByColumn(5);  // the other way, ties reversed
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"B", "A", "C", "Main"}));
  list.SortByColumn(1);  // the layers that are on first
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"B", "C", "Main", "A"}));
  list.SortByColumn(4);
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"A", "B", "C", "Main"}));
  list.SortByColumn(0);  // the number column turns the order round
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"Main", "C", "B", "A"}));
  EXPECT_TRUE(list.Selected(2));
}

TEST_F(LayerManagerTest, FastModeUnlinksNeighboursFromFreshReads) {
  TLyrMgrList list;
  list.Load();
  list.Select(1, true);  // A and B lie side by side
  list.Select(2, true);
  LayerOp del;
  del.Kind = LayerOp::kDelete;
  list.ApplyLayerOp(del);
  bool asked = false;
  list.ConfirmClearUndo = [&] {
    asked = true;
    return false;
  };
  const std::string before = Drawing();
  EXPECT_FALSE(list.ApplyChanges(true, false, false));
  EXPECT_TRUE(asked);
  EXPECT_EQ(Drawing(), before);
  list.ConfirmClearUndo = [] { return true; };
  ASSERT_TRUE(list.ApplyChanges(true, false, false));
  EXPECT_EQ(Names(), (std::vector<std::string>{"Main", "C"}));
  EXPECT_TRUE(isnil(ReadLayer(layer.addr).prev));
  EXPECT_TRUE(eq_lgl_addr(ReadLayer(layer.addr).next, c));
  EXPECT_TRUE(eq_lgl_addr(ReadLayer(c).prev, layer.addr));
  EXPECT_EQ(int32_t{ReadLayer(c).ordinal}, 1);
  EXPECT_LE(GetCurrentUndoBuf()->Count(), 1) << "the history is cleared";
}

TEST_F(LayerManagerTest, ApplyingNoChangeWritesNothing) {
  TLyrMgrList list;
  list.Load();
  const int32_t records = GetCurrentUndoBuf()->Count();
  ASSERT_TRUE(list.ApplyChanges(false, false, false));
  Stop();
  EXPECT_EQ(GetCurrentUndoBuf()->Count(), records);
}

// ---- the window ----

TEST_F(LayerManagerTest, TheWindowRenamesInPlaceAndKeepsTheEditorOnARefusal) {
  TLyrMgr window(nullptr, false);
  window.show();
  ASSERT_EQ(window.LyrList->rowCount(), 4);
  window.LyrList->setCurrentCell(1, kColName);
  QTest::keyClick(window.LyrList, Qt::Key_F2);
  ASSERT_TRUE(window.Editing());
  window.IPEdit->setText("main");
  QTest::keyClick(window.IPEdit, Qt::Key_Return);
  EXPECT_TRUE(window.Editing());
  ASSERT_FALSE(dialogs.empty());
  EXPECT_EQ(dialogs.back().text, msg_get(kMsgLayerNameInUse));
  window.IPEdit->setText("Attic");
  QTest::keyClick(window.IPEdit, Qt::Key_Return);
  EXPECT_FALSE(window.Editing());
  EXPECT_EQ(window.LyrList->item(1, kColName)->text().toStdString(), "Attic");
  // OK applies, as one step.
  const std::string before = Drawing();
  QTest::mouseClick(window.OkButton, Qt::LeftButton);
  EXPECT_EQ(window.result(), QDialog::Accepted);
  EXPECT_EQ(NameAt(a), "Attic");
  Stop();
  Undo();
  EXPECT_EQ(Drawing(), before);
}

TEST_F(LayerManagerTest, TheWindowSwitchesTheActiveLayerOffAndAsksBeforeDeleting) {
  TLyrMgr window(nullptr, false);
  window.show();
  window.ClickIconColumn(0, kColOnOff);  // Main, the active layer
  EXPECT_TRUE(eq_lgl_addr(window.List.ActiveAddress, a));
  window.LyrList->selectRow(3);
  dialogAnswers.push_back(platform::kMrNo);
  QTest::mouseClick(window.DeleteButton, Qt::LeftButton);
  EXPECT_EQ(window.LyrList->rowCount(), 4);
  dialogAnswers.push_back(platform::kMrYes);
  QTest::mouseClick(window.DeleteButton, Qt::LeftButton);
  EXPECT_EQ(window.LyrList->rowCount(), 3);
  QTest::mouseClick(window.ApplyButton, Qt::LeftButton);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Main", "A", "B"}));
  EXPECT_TRUE(eq_lgl_addr(SavevarCurrentLayer(), a));
  EXPECT_EQ(int{ReadLayer(layer.addr).on}, 0);
}

TEST_F(LayerManagerTest, NewLayersAskHowManyAndOpenTheEditor) {
  TLyrMgr window(nullptr, false);
  window.show();
  int32_t offered = 0;
  SetNewLayerCountAsker([&](int32_t& count, int32_t maximum, QWidget*) {
    offered = maximum;
    count = 2;
    return true;
  });
  window.LyrList->selectRow(0);
  QTest::mouseClick(window.NewLayerButton, Qt::LeftButton);
  EXPECT_EQ(offered, LayerLimit - 4);
  EXPECT_EQ(window.LyrList->rowCount(), 6);
  EXPECT_TRUE(window.Editing());
  window.IPEdit->setText("Stairs");
  QTest::keyClick(window.IPEdit, Qt::Key_Return);
  QTest::mouseClick(window.CancelButton, Qt::LeftButton);
  EXPECT_EQ(numlayer(), 4);  // Cancel applies nothing
}

TEST_F(LayerManagerTest, KeptOpenTheWindowAppliesEachChangeAtOnce) {
  TLyrMgr window(nullptr, true);
  window.show();
  EXPECT_FALSE(window.ApplyButton->isVisible());
  window.List.SelectOnly(2);  // B
  window.ShowSelection();
  window.ClickIconColumn(2, kColLock);
  EXPECT_EQ(int32_t{ReadLayer(b).lock}, 1);
  QTest::mouseClick(window.OkButton, Qt::LeftButton);
  EXPECT_FALSE(window.isVisible()) << "OK hides the kept-open window";
}

// ---- the integer prompt ----

TEST_F(LayerManagerTest, TheIntegerPromptConfirmsOnlyValuesInItsRange) {
  {
    TIntegerPrompt pinned("N", "How many", 1, true, 1, 1, nullptr);
    pinned.show();
    pinned.SpinEdit1->stepUp();
    EXPECT_EQ(pinned.SpinEdit1->value(), 1);
    QTest::mouseClick(pinned.OkButton, Qt::LeftButton);
    EXPECT_EQ(pinned.result(), QDialog::Accepted);
  }
  {
    TIntegerPrompt ranged("N", "How many", 3, true, 10, 1, nullptr);
    ranged.show();
    auto* edit = ranged.SpinEdit1->findChild<QLineEdit*>();
    edit->setText("11");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(ranged.isVisible());
    EXPECT_NE(ranged.result(), QDialog::Accepted);
    edit->setText("7");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(ranged.result(), QDialog::Accepted);
    EXPECT_EQ(ranged.SpinEdit1->value(), 7);
  }
  {
    int32_t value = 4;
    QTimer::singleShot(0, [] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && w->objectName() == "IntegerPrompt") d->reject();
    });
    EXPECT_FALSE(IntegerPrompt("N", "How many", value, -1, -1, nullptr, true, 10, 1));
    EXPECT_EQ(value, 4);
  }
}

}  // namespace
}  // namespace krvn::test
