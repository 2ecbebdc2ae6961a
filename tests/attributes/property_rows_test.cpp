// The grid of the object properties window: controls made once per row,
// the column widths, the window fitted to its rows unless it is sizeable,
// and the enabled state that follows each item.

#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>

#include "attributes/properties/property_rows.h"
#include "support/krvn_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class PropertyRowsTest : public KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    EnsureApplication();
    form = std::make_unique<QDialog>();
    box = new QScrollArea(form.get());
    buttons = new QWidget(form.get());
    rows = std::make_unique<TCtrlRows>(form.get(), box);
    rows->ButtonPanel = buttons;
  }
  void TearDown() override {
    rows.reset();
    form.reset();
    KrvnTest::TearDown();
  }
  // A row for the item with the control of T as its editor.
  template <typename T>
  T* Row(TKRVNMenuItem* item, const char* caption) {
    rows->AddRow(caption);
    bool existed = true;
    T* c = rows->RowControl<T>(*item, 1, existed);
    EXPECT_FALSE(existed);
    return c;
  }

  std::unique_ptr<QDialog> form;
  QScrollArea* box = nullptr;
  QWidget* buttons = nullptr;
  std::unique_ptr<TCtrlRows> rows;
  TPropertyItemList list;
  int32_t a = 1, b = 2;
};

TEST_F(PropertyRowsTest, ControlsAreMadeOnceAndKeptInTheItemAndTheLastRow) {
  TKRVNMenuItem* item = AddPropItem(&list, kPropInt, 10, &a);
  auto* edit = Row<QLineEdit>(item, "first");
  EXPECT_EQ(item->Editor, edit);
  EXPECT_EQ(rows->LastRow()->Editor, edit);
  EXPECT_EQ(RowItem(edit), item);
  EXPECT_EQ(edit->parentWidget(), box->widget());

  bool existed = false;
  EXPECT_EQ(rows->RowControl<QLineEdit>(*item, 1, existed), edit);
  EXPECT_TRUE(existed);
  EXPECT_EQ(rows->Count(), 1);

  // The second slot is the small button, stored apart from the editor.
  auto* small = rows->RowControl<QPushButton>(*item, 2, existed);
  EXPECT_FALSE(existed);
  EXPECT_EQ(item->Button, small);
  EXPECT_EQ(rows->LastRow()->Button, small);
}

TEST_F(PropertyRowsTest, PushButtonsDoNotWidenTheEditorColumnAndRowsStackByTheTallestControl) {
  TKRVNMenuItem* x = AddEntButtonItem(&list, 11, 0, nullptr);
  TKRVNMenuItem* y = AddEntButtonItem(&list, 12, 0, nullptr);
  auto* bx = Row<QPushButton>(x, "a caption");
  bx->setText("a rather long button caption");
  auto* by = Row<QPushButton>(y, "b");
  rows->Layout(true);
  EXPECT_EQ(rows->Widths[1], 0);
  EXPECT_EQ(bx->width(), bx->sizeHint().width());
  const int32_t left = 2 * rows->HalfRow() + rows->Widths[0];
  EXPECT_EQ(bx->x(), left);
  EXPECT_EQ(by->y() - bx->y(), rows->Gap() + rows->RowHeight);
  EXPECT_EQ(bx->y(), rows->Margin());
  // The three command buttons, left to right, Apply disabled.
  ASSERT_NE(rows->BtnOk, nullptr);
  EXPECT_LT(rows->BtnOk->x(), rows->BtnCancel->x());
  EXPECT_LT(rows->BtnCancel->x(), rows->BtnApply->x());
  EXPECT_FALSE(rows->BtnApply->isEnabled());
  EXPECT_TRUE(rows->BtnOk->isDefault());
}

TEST_F(PropertyRowsTest, TheWindowFitsItsRowsUnlessItIsSizeable) {
  TKRVNMenuItem* item = AddPropItem(&list, kPropInt, 10, &a);
  Row<QLineEdit>(item, "caption");
  bool sizeable = true;
  rows->Sizeable = [&] { return sizeable; };
  form->resize(600, 500);
  rows->Layout(true);
  EXPECT_EQ(form->size(), QSize(600, 500)) << "the user's size stands";

  sizeable = false;
  rows->Layout(true);
  EXPECT_LT(form->width(), 600);
  EXPECT_EQ(form->minimumSize(), form->maximumSize()) << "fixed dialog";
  EXPECT_GE(form->height(), buttons->height() + item->Editor->geometry().bottom());
}

TEST_F(PropertyRowsTest, EnabledFollowsTheItemAndCaptionZeroStaysDisabled) {
  bool on = false;
  TKRVNMenuItem* gated = AddPropItem(&list, kPropInt, 10, &a, [&](TPropertyItemList&) { return on; });
  TKRVNMenuItem* none = AddPropItem(&list, kPropInt, 0, &b);
  Row<QLineEdit>(gated, "gated");
  bool existed = false;
  auto* small = rows->RowControl<QPushButton>(*gated, 2, existed);
  Row<QLineEdit>(none, "no caption");
  rows->UpdateEnabled();
  EXPECT_FALSE(gated->Editor->isEnabled());
  EXPECT_FALSE(small->isEnabled());
  EXPECT_FALSE(rows->Row(0)->Label->isEnabled());
  EXPECT_FALSE(none->Editor->isEnabled());
  EXPECT_FALSE(rows->Row(1)->Label->isEnabled());

  on = true;
  rows->UpdateEnabled();
  EXPECT_TRUE(gated->Editor->isEnabled());
  EXPECT_TRUE(small->isEnabled());
  EXPECT_TRUE(rows->Row(0)->Label->isEnabled());
  EXPECT_FALSE(none->Editor->isEnabled());
}

}  // namespace
}  // namespace krvn::test
