// The window of extraordinary values: which values of an entity it lists
// (by range, by class and in the audit variant), replacing and deleting as
// it walks on, typed corrections, and the layer extents on close.
#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>

#include <string>
#include <vector>

#include "core/distances.h"
#include "core/messages.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "files/audit_form_zrange.h"
#include "platform/dialogs.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class ZRangeAuditTest : public DrawingTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    DrawingTest::SetUp();
    UseDefaultProps();
    layer = UseLayer();
    UseUndo();
    TFZMinMax::ExtentsHook() = [this] { ++extentRuns; };
    platform::SetMessageDialogHandler([](const std::string&, int, int) { return 1; });
  }
  void TearDown() override {
    TFZMinMax::ExtentsHook() = nullptr;
    platform::SetMessageDialogHandler(nullptr);
    DrawingTest::TearDown();
  }
  EntRecord Line(double zBase, double x2 = 10) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = {0, 0, zBase};
    e.line.p2 = {x2, 10, 0};
    AddEntity(e, layer.addr);
    return e;
  }
  EntRecord Circle(double z, double radius) {
    EntRecord e;
    ent_init(e, kEntCircle);
    e.circle.centre = {5, 5, z};
    e.circle.z1 = z;
    e.circle.radius = radius;
    AddEntity(e, layer.addr);
    return e;
  }
  static std::vector<int32_t> Labels(const TFZMinMax& f) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < f.RowCount(); ++i) out.push_back(f.Row(i).label);
    return out;
  }

  LyrRecord layer;
  int extentRuns = 0;
};

TEST_F(ZRangeAuditTest, OnlyValuesOutsideTheRangeAreListedOneEntityAtATime) {
  Line(0);
  Line(10000000);  // equal to the maximum: in range
  const EntRecord far = Line(20000000);
  const EntRecord below = Line(-10000000.5, 30000000);
  TFZMinMax f(false);
  f.BtnDefaultsClick();
  f.BtnBeginClick();
  ASSERT_TRUE(eq_lgl_addr(f.Current(), far.addr));
  // Default classes: Z-base and Z-height, not X.
  EXPECT_EQ(Labels(f), std::vector<int32_t>{5930});
  EXPECT_DOUBLE_EQ(f.RowValue(0), 20000000);
  EXPECT_NE(f.LayerText().find(msg_get(kMsgZRangeLayer)), std::string::npos);
  f.BtnNextClick();
  ASSERT_TRUE(eq_lgl_addr(f.Current(), below.addr));
  EXPECT_EQ(Labels(f), std::vector<int32_t>{5930});
  f.BtnNextClick();
  EXPECT_TRUE(f.AtEnd());
  EXPECT_FALSE(f.findChild<QPushButton*>("BtnNext")->isEnabled());
  EXPECT_FALSE(f.findChild<QPushButton*>("BtnFlatten")->isEnabled());
  f.close();
  // Next writes the entity on screen back, so the extents are recomputed;
  // a window closed before any write-back leaves them.
  EXPECT_EQ(extentRuns, 1);
  {
    TFZMinMax g(false);
    g.close();
  }
  EXPECT_EQ(extentRuns, 1);
}

TEST_F(ZRangeAuditTest, TheAuditVariantListsTheZValuesWhateverTheBoxesSay) {
  Circle(-50000000, 90000000);
  struct Case {
    bool audit;
    bool radius;
    std::vector<int32_t> labels;
  };
  // 5956 is the centre's Z, 5957 the radius, 5958 the Z-base.
  for (const Case& c : std::vector<Case>{{false, true, {5956, 5957, 5958}},
                                         {false, false, {5958}},
                                         {true, true, {5956, 5958}},
                                         {true, false, {5956, 5958}}}) {
    TFZMinMax f(c.audit);
    f.BtnDefaultsClick();
    // The boxes are read at every rescan.
    f.findChild<QCheckBox*>("CBGetZ")->setChecked(!c.audit && c.radius);
    f.findChild<QCheckBox*>("CBGetRad")->setChecked(c.radius);
    f.BtnBeginClick();
    EXPECT_EQ(Labels(f), c.labels) << c.audit << c.radius;
  }
}

TEST_F(ZRangeAuditTest, ReplaceWritesTheValueAndMovesOnAndReplaceAllEmptiesTheScan) {
  const EntRecord a = Line(20000000);
  const EntRecord b = Circle(0, 1);
  const EntRecord c = Line(-30000000);
  (void)b;
  {
    TFZMinMax f(false);
    f.BtnDefaultsClick();
    f.findChild<QLineEdit*>("KVLEReplace")->setText(QString::fromStdString(tostr(384.0)));
    f.BtnBeginClick();
    ASSERT_TRUE(eq_lgl_addr(f.Current(), a.addr));
    f.BtnFlattenClick();
    EXPECT_DOUBLE_EQ(Copy(ReadEntity(a.addr).line.p1).z, 384);
    ASSERT_TRUE(eq_lgl_addr(f.Current(), c.addr));
    f.BtnFlattenAllClick();
    EXPECT_TRUE(f.AtEnd());
    EXPECT_DOUBLE_EQ(Copy(ReadEntity(c.addr).line.p1).z, 384);
    EXPECT_EQ(f.WrittenBack(), 2);
    f.close();
  }
  EXPECT_EQ(extentRuns, 1);
  // The audit variant sets the Z values to 0.
  Line(40000000);
  TFZMinMax g(true);
  g.BtnDefaultsClick();
  g.BtnBeginClick();
  g.BtnFlattenAllClick();
  EXPECT_TRUE(g.AtEnd());
  EXPECT_EQ(g.WrittenBack(), 1);
}

TEST_F(ZRangeAuditTest, ATypedValueIsWrittenOnNextAndLettersLeaveTheValue) {
  const EntRecord a = Line(20000000);
  const EntRecord gone = Line(50000000);
  TFZMinMax f(false);
  f.BtnDefaultsClick();
  f.BtnBeginClick();
  auto* list = f.findChild<QTableWidget*>("VLE");
  ASSERT_EQ(list->rowCount(), 1);
  list->item(0, 1)->setText("abc");
  EXPECT_DOUBLE_EQ(f.RowValue(0), 20000000);
  EXPECT_EQ(list->item(0, 1)->text().toStdString(), tostr(20000000.0));
  list->item(0, 1)->setText(QString::fromStdString(tostr(768.0)));
  EXPECT_DOUBLE_EQ(f.RowValue(0), 768);
  f.BtnNextClick();
  EXPECT_DOUBLE_EQ(Copy(ReadEntity(a.addr).line.p1).z, 768);
  // Delete, next: the entity goes.
  ASSERT_TRUE(eq_lgl_addr(f.Current(), gone.addr));
  f.BtnDelNextClick();
  EntRecord e;
  EXPECT_FALSE(ent_get(e, gone.addr, false) && e.kind == kEntLine);
  EXPECT_TRUE(f.AtEnd());
}

}  // namespace
}  // namespace krvn::test
