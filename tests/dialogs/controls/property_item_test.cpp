// The property item model: values taken from real Qt editors, validated,
// stored through the item's pointer, and the dirty message posted to the
// properties window once per change.

#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>
#include <cmath>
#include <numbers>

#include "controls/property_item.h"
#include "core/angles.h"
#include "core/drawing_state.h"
#include "core/lgl_addr.h"
#include "support/krvn_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

using krvn::test::EnsureApplication;

// Stands for the properties window: counts the dirty messages it receives.
class DirtyCounter : public QWidget {
 public:
  DirtyCounter() { setProperty(kPropertiesFormMark, true); }
  int dirty = 0;

 protected:
  bool event(QEvent* e) override {
    if (e->type() == PropertiesDirtyEventType()) {
      ++dirty;
      return true;
    }
    return QWidget::event(e);
  }
};

class PropertyItemTest : public KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    EnsureApplication();
    edit = new QLineEdit(&form);
    combo = new QComboBox(&form);
    button = new QPushButton(&form);
  }
  // The text typed into the row's edit box, then the box left.
  void Enter(TKRVNMenuItem* item, const std::string& text) {
    edit->setText(QString::fromStdString(text));
    item->ApplyValue(edit);
    QCoreApplication::sendPostedEvents(&form);
  }
  void Choose(TKRVNMenuItem* item, int index) {
    combo->setCurrentIndex(index);
    item->ApplyValue(combo);
    QCoreApplication::sendPostedEvents(&form);
  }

  struct AppFirst {
    AppFirst() { EnsureApplication(); }
  } app;  // before any widget
  DirtyCounter form;
  QLineEdit* edit = nullptr;
  QComboBox* combo = nullptr;
  QPushButton* button = nullptr;
  TPropertyItemList list;
};

TEST_F(PropertyItemTest, PairedAnglesKeepTheEndAfterTheStart) {
  SetSavevarAngleType(kAngleDecimalDegrees);
  double start = 60 * kDeg, end = 90 * kDeg;
  TKRVNMenuItem* s = AddAnglePropItem(&list, 100, &start, 1, 101);
  TKRVNMenuItem* e = AddAnglePropItem(&list, 101, &end, 0, 100);

  Enter(e, "30");
  EXPECT_NEAR(end, 390 * kDeg, 1e-9);
  EXPECT_NEAR(start, 60 * kDeg, 1e-9);
  EXPECT_EQ(Copy(form.dirty), 1);

  end = 90 * kDeg;
  Enter(s, "-30");
  EXPECT_NEAR(start, 330 * kDeg, 1e-9);
  EXPECT_NEAR(end, 450 * kDeg, 1e-9);
  EXPECT_EQ(Copy(form.dirty), 2);

  // An angle alone is brought into one turn.
  double lone = 0;
  TKRVNMenuItem* a = AddAnglePropItem(&list, 102, &lone, 1, 0);
  Enter(a, "-90");
  EXPECT_NEAR(lone, 270 * kDeg, 1e-9);
}

TEST_F(PropertyItemTest, OutOfRangeAndUnparsableTextsKeepTheValueAndPostNothing) {
  uint8_t byte = 7;
  int32_t whole = 5;
  double real = 1.5;
  TKRVNMenuItem* b = AddPropItem(&list, kPropByte, 1, &byte);
  TKRVNMenuItem* i = AddPropItem(&list, kPropInt, 2, &whole);
  TKRVNMenuItem* r = AddPropItem(&list, kPropReal, 3, &real);
  for (const char* text : {"256", "-1", "x"}) {
    Enter(b, text);
    EXPECT_EQ(byte, 7) << text;
  }
  Enter(i, "twelve");
  EXPECT_EQ(whole, 5);
  Enter(r, "");
  EXPECT_EQ(real, 1.5);
  Enter(r, "1.5");  // the value it holds
  EXPECT_EQ(Copy(form.dirty), 0);
  EXPECT_FALSE(b->Changed || i->Changed || r->Changed);

  Enter(b, "255");
  EXPECT_EQ(byte, 255);
  Enter(i, "-40");
  EXPECT_EQ(whole, -40);
  Enter(r, "1.75");
  EXPECT_EQ(real, 1.75);
  EXPECT_EQ(Copy(form.dirty), 3);  // once per change, the flag cleared after each
  EXPECT_FALSE(r->Changed);
}

TEST_F(PropertyItemTest, DropDownsStoreByTheirValueTypeAndMismatchedArraysMakeNoItem) {
  uint16_t word = 0;
  TKRVNMenuItem* d = AddDropDownPropItem(&list, 5, &word, {"a", "b", "c"}, {10, 20, 70000}, 2);
  ASSERT_NE(d, nullptr);
  for (const auto& c : d->Choices) combo->addItem(QString::fromStdString(c.Name));
  Choose(d, 1);
  EXPECT_EQ(word, 20);
  Choose(d, 2);
  EXPECT_EQ(word, static_cast<uint16_t>(70000));
  EXPECT_EQ(Copy(form.dirty), 2);

  int before = list.Count();
  EXPECT_EQ(AddDropDownPropItem(&list, 6, &word, {"a"}, {1, 2}, 1), nullptr);
  EXPECT_EQ(list.Count(), before);

  uint8_t flag = 0;
  TKRVNMenuItem* f = AddBoolPropItem(&list, 7, &flag, 0, 0);
  combo->clear();
  combo->addItems({"yes", "no"});
  Choose(f, 0);
  EXPECT_EQ(flag, 1);
  Choose(f, 1);
  EXPECT_EQ(flag, 0);

  lgl_addr layer{1, 64};
  TKRVNMenuItem* l = AddPropItem(&list, kPropLayer, 8, &layer);
  combo->clear();
  combo->addItem("A", QVariant::fromValue<qlonglong>((qlonglong{3} << 32) | 128));
  Choose(l, 0);
  EXPECT_EQ(Copy(layer.page), 3);
  EXPECT_EQ(Copy(layer.offset), 128);
}

TEST_F(PropertyItemTest, AStringListWithoutNotifyFirstSteersButNeverMarksTheEntity) {
  std::vector<int> seen;
  TKRVNMenuItem* s = AddStringListPropItem(
      &list, 9, {"one", "two", "three"}, "two",
      [&](TPropertyItemList&, int32_t index, const std::string&) { seen.push_back(index); }, 0);
  EXPECT_EQ(s->Index, 1);
  combo->addItems({"one", "two", "three"});
  Choose(s, 0);
  Choose(s, 2);
  EXPECT_EQ(seen, (std::vector<int>{0, 2}));
  EXPECT_EQ(Copy(form.dirty), 0);

  TKRVNMenuItem* n = AddStringListPropItem(
      &list, 10, {"one", "two"}, "none", [](TPropertyItemList&, int32_t, const std::string&) {}, 1);
  EXPECT_EQ(n->Index, -1);
  Choose(n, 1);
  EXPECT_EQ(Copy(form.dirty), 1);
}

TEST_F(PropertyItemTest, ButtonsRunTheirActionAndAlwaysCountAsChanged) {
  int runs = 0;
  TKRVNMenuItem* a = AddEntPropItem(&list, 11, 4796, [&](TKRVNMenuItem&) { ++runs; });
  a->ApplyValue(button);
  QCoreApplication::sendPostedEvents(&form);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(Copy(form.dirty), 1);
  // A control outside the properties window posts nothing; the change waits.
  QPushButton loose;
  a->ApplyValue(&loose);
  EXPECT_TRUE(a->Changed);
}

TEST_F(PropertyItemTest, AStringRowTakesTheTextTypedInItsWindowCutToItsLengthAndCancelKeepsIt) {
  uint8_t text[81] = {3, 'o', 'l', 'd'};
  TKRVNMenuItem* item = AddStringPropItem(&list, 5759, 4796, text, 80);
  auto answer = [](const QString& typed, bool ok) {
    WhenModalShows([typed, ok](QWidget* w) {
      auto* edit = w->findChild<QLineEdit*>("TextEdit");
      ASSERT_NE(edit, nullptr);
      edit->setText(typed);
      if (ok) static_cast<QDialog*>(w)->accept();
      else static_cast<QDialog*>(w)->reject();
    });
  };
  answer("new", false);
  item->ApplyValue(button);
  QCoreApplication::sendPostedEvents(&form);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "old");
  EXPECT_EQ(Copy(form.dirty), 0);

  answer(QString(100, 'x'), true);
  item->ApplyValue(button);
  QCoreApplication::sendPostedEvents(&form);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), std::string(80, 'x'));
  EXPECT_EQ(Copy(form.dirty), 1);

  // The same text again changes nothing.
  answer(QString(80, 'x'), true);
  item->ApplyValue(button);
  QCoreApplication::sendPostedEvents(&form);
  EXPECT_EQ(Copy(form.dirty), 1);
}

TEST_F(PropertyItemTest, CaptionZeroIsDisabledAndItemsAreFoundByCaption) {
  int32_t v = 0;
  TKRVNMenuItem* none = AddPropItem(&list, kPropInt, 0, &v);
  TKRVNMenuItem* off = AddPropItem(&list, kPropInt, 12, &v, [](TPropertyItemList&) { return false; });
  TKRVNMenuItem* on = AddPropItem(&list, kPropInt, 13, &v);
  EXPECT_FALSE(IsItemEnabled(*none));
  EXPECT_FALSE(IsItemEnabled(*off));
  EXPECT_TRUE(IsItemEnabled(*on));
  EXPECT_EQ(FindPropItem(&list, 13), on);
  EXPECT_EQ(FindPropItem(&list, 99), nullptr);
  on->Editor = edit;
  on->Button = combo;
  EXPECT_EQ(FindItemCombo(*on), combo);
  EXPECT_EQ(FindItemCombo(*off), nullptr);
}

}  // namespace
}  // namespace krvn::test
