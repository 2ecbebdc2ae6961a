// The program's edit and combo controls on real widgets: the converters
// found by name in the export registry at each use, the last good value on
// bad text, ranges, bound variables and packed-record fields, the exit
// handling, the colour swatch text colours and the list combos.
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "database/export_registry.h"
#include "commands/value_entry.h"
#include "macro/api/api_exports.h"
#include "core/angles.h"
#include "core/distances.h"
#include "core/expressions.h"
#include "core/numbers.h"
#include "core/palette.h"
#include "controls/combo_boxes.h"
#include "controls/value_edits.h"
#include "support/krvn_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class KVControlsTest : public KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    EnsureApplication();
    // The converters as the running program exports them.
    RegisterProgramExports();
    form = std::make_unique<QWidget>();
    layout = new QVBoxLayout(form.get());
  }
  void TearDown() override {
    form.reset();
    KrvnTest::TearDown();
  }
  template <typename T>
  T* Add() {
    auto* c = new T(form.get());
    layout->addWidget(c);
    return c;
  }
  // What leaving a control does, as the focus moving on makes it.
  static void Leave(TKVEditCommon* e) { e->DoExit(); }

  std::unique_ptr<QWidget> form;
  QVBoxLayout* layout = nullptr;

 private:
  std::vector<ExportEntry> saved_;
};

// A converter taken out of the registry for the life of the object.
class MissingExport {
 public:
  explicit MissingExport(const char* name) : name_(name) {
    if (const ExportEntry* e = FindExport(name)) saved_ = *e;
    UnregisterExport(name);
  }
  ~MissingExport() {
    if (saved_.fn) {
      if (saved_.exportForm) RegisterExportForm(saved_.name, saved_.fn, saved_.signature);
      else RegisterExport(saved_.name, saved_.fn, saved_.signature);
    }
  }

 private:
  std::string name_;
  ExportEntry saved_;
};

TEST_F(KVControlsTest, IntegerRangeLimitsWhatIsTypedAndTheBoundVariable) {
  auto* e = Add<TKVEditInteger>();
  int32_t bound = 15;
  e->DoRange = true;
  e->SetMaxRange(20);
  e->SetMinRange(10);
  e->BindValue(&bound);
  EXPECT_EQ(e->text().toStdString(), "15");
  struct Case {
    const char* typed;
    int32_t value;
  };
  for (const Case& c : {Case{"5", 10}, Case{"25", 20}, Case{"12", 12}, Case{"abc", 15}}) {
    e->SetValue(15);
    e->setText(c.typed);
    Leave(e);
    EXPECT_EQ(bound, c.value) << c.typed;
    EXPECT_EQ(e->text().toStdString(), std::to_string(c.value)) << c.typed;
  }
}

TEST_F(KVControlsTest, IntegerBoundsNeverCross) {
  auto* e = Add<TKVEditInteger>();
  EXPECT_EQ(e->MinRange(), 0);
  EXPECT_EQ(e->MaxRange(), 0);
  e->SetMinRange(5);
  EXPECT_EQ(e->MinRange(), 0);
  e->SetMaxRange(10);
  e->SetMinRange(5);
  EXPECT_EQ(e->MinRange(), 5);
  e->SetMaxRange(3);
  EXPECT_EQ(e->MaxRange(), 10);
  // Text that never parsed falls back to 0, then to the range.
  auto* fresh = Add<TKVEditInteger>();
  fresh->setText("x");
  EXPECT_EQ(fresh->GetValue(), 0);
  fresh->DoRange = true;
  fresh->SetMaxRange(9);
  fresh->SetMinRange(4);
  fresh->setText("x");
  EXPECT_EQ(fresh->GetValue(), 4);
}

TEST_F(KVControlsTest, RealWithAbsoluteReadsPositiveAndShowsItOnceLeft) {
  auto* e = Add<TKVEditReal>();
  e->DoAbsolute = true;
  e->setText("-3");
  EXPECT_DOUBLE_EQ(e->GetValue(), 3.0);
  EXPECT_EQ(e->text().toStdString(), "-3");
  Leave(e);
  // The converter's own form of 3.
  auto* shown = Add<TKVEditReal>();
  shown->SetValue(3);
  EXPECT_EQ(e->text(), shown->text());
  EXPECT_FALSE(e->text().startsWith('-'));
}

TEST_F(KVControlsTest, DistanceThatDoesNotParseGivesTheLastValueBack) {
  auto* e = Add<TKVEditDistance>();
  double bound = 384.0;
  e->BindValue(&bound);
  const std::string shown = e->text().toStdString();
  e->setText("abc");
  Leave(e);
  EXPECT_EQ(e->text().toStdString(), shown);
  EXPECT_DOUBLE_EQ(bound, 384.0);
}

TEST_F(KVControlsTest, PackedRecordFieldsAreCopiedInAndOut) {
  // A field at an odd offset, as in the packed style records.
  uint8_t record[16] = {};
  const double start = 7.0;
  std::memcpy(record + 3, &start, sizeof start);
  auto* e = Add<TKVEditReal>();
  e->BindValue(FieldRef{[&record] { return record; }, 3});
  e->setText("9");
  Leave(e);
  double now = 0;
  std::memcpy(&now, record + 3, sizeof now);
  EXPECT_DOUBLE_EQ(now, 9.0);
}

TEST_F(KVControlsTest, LeavingWithoutExitMessageDoesNothing) {
  auto* e = Add<TKVEditInteger>();
  int32_t bound = 1;
  e->BindValue(&bound);
  int exits = 0;
  e->OnExit = [&exits](QObject*) { ++exits; };
  e->PerformOnExitMessage = false;
  e->setText("5");
  Leave(e);
  EXPECT_EQ(bound, 1);
  EXPECT_EQ(exits, 0);
  e->PerformOnExitMessage = true;
  Leave(e);
  EXPECT_EQ(bound, 5);
  EXPECT_EQ(exits, 1);
}

TEST_F(KVControlsTest, AMissingConverterIsNamedEachTimeAndChangesNothing) {
  auto* e = Add<TKVEditDistance>();
  double bound = 10.0;
  e->BindValue(&bound);
  const QString shown = e->text();
  {
    MissingExport gone("Str2ParserDis");
    e->setText("20");
    EXPECT_DOUBLE_EQ(e->GetValue(), 0.0);
    e->GetValue();
  }
  EXPECT_DOUBLE_EQ(bound, 10.0);
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].text, "Unable to get \"Str2ParserDis\" API within KORVANE");
  {
    MissingExport gone("tostr");
    e->SetValue(50);
  }
  EXPECT_EQ(dialogs.back().text, "Unable to get \"tostr\" API within KORVANE");
  // Without its parser an integer edit takes plain digits, silently.
  auto* i = Add<TKVEditInteger>();
  const size_t before = dialogs.size();
  {
    MissingExport gone("Str2ParserInteger");
    i->setText("42");
    EXPECT_EQ(i->GetValue(), 42);
  }
  EXPECT_EQ(dialogs.size(), before);
}

TEST_F(KVControlsTest, ChangingRelativeReformatsTheShownAngle) {
  auto* e = Add<TKVEditAngle>();
  e->SetValue(1.0);
  const QString absolute = e->text();
  e->SetRelative(true);
  EXPECT_TRUE(e->Relative());
  EXPECT_FALSE(e->text().isEmpty());
  e->SetRelative(false);
  EXPECT_EQ(e->text(), absolute);
}

// ---- combos --------------------------------------------------------------------------------------

TEST_F(KVControlsTest, TextOnSwatchesStandsOut) {
  struct Case {
    ComboRgb swatch;
    ComboRgb text;
  };
  const Case cases[] = {
      {{128, 128, 128}, {85, 85, 85}},
      {{0, 0, 0}, {255, 255, 255}},
      {{255, 255, 255}, {0, 0, 0}},
      {{120, 120, 120}, {174, 174, 174}},
  };
  for (const Case& c : cases) EXPECT_EQ(ContrastTextColor(c.swatch), c.text) << c.swatch.r;
  EXPECT_EQ(BlendThird({100, 0, 255}, 255), (ComboRgb{151, 84, 255}));
}

TEST_F(KVControlsTest, ColourComboTakesMaxColorsAndIgnoresColoursBeyond) {
  auto* c = Add<TKVColorCombo>();
  EXPECT_EQ(c->count(), 255);
  EXPECT_EQ(c->Color(), 1);
  c->SetMaxColors(8);
  EXPECT_EQ(c->count(), 8);
  EXPECT_EQ(c->itemText(7), QString::fromStdString(PaletteColorNameStr(8)).trimmed());
  EXPECT_EQ(c->itemData(7).toInt(), 8);
  c->SetValue(5);
  c->SetValue(9);
  EXPECT_EQ(c->Color(), 5);
  int32_t bound = 0;
  c->BindValue(&bound);
  c->setCurrentIndex(2);
  c->Change();
  EXPECT_EQ(bound, 3);
}

TEST_F(KVControlsTest, DialogSettingsSurviveWindowRecreation) {
  auto* c = Add<TKVColorCombo>();
  c->SetMaxColors(8);
  c->SetValue(4);
  auto* n = Add<TKVComboInteger>();
  n->SetMaxRange(5);
  n->SetMinRange(2);
  n->SetValue(3);
  form->show();
  // The windows are made again (a dock or parent change does this).
  for (QWidget* w : {static_cast<QWidget*>(c), static_cast<QWidget*>(n)}) {
    w->setParent(nullptr);
    w->setParent(form.get());
    w->show();
  }
  EXPECT_EQ(c->MaxColors(), 8);
  EXPECT_EQ(c->Color(), 4);
  EXPECT_EQ(n->count(), 4);
  EXPECT_EQ(n->Value(), 3);
}

TEST_F(KVControlsTest, IntegerComboRangesFollowDoRange) {
  auto* n = Add<TKVComboInteger>();
  EXPECT_EQ(n->count(), 1);
  EXPECT_EQ(n->currentText().toStdString(), "0");
  n->SetDoRange(false);
  n->SetMaxRange(4);
  EXPECT_EQ(n->MaxRange(), 0);
  n->SetDoRange(true);
  n->SetMaxRange(4);
  EXPECT_EQ(n->count(), 5);
  n->SetValue(7);
  EXPECT_EQ(n->currentIndex(), -1);
  EXPECT_EQ(n->Value(), 0);
  ASSERT_FALSE(dialogs.empty());
  EXPECT_EQ(dialogs.back().text, kNotAnIntegerText);
}

std::vector<std::string> g_lineNames;
void FakeLines(std::vector<std::string>* out, bool, bool) { *out = g_lineNames; }
void FakeMaterials(std::vector<std::string>* out, bool, bool, bool doEmpty) {
  out->clear();
  if (doEmpty) out->push_back("");
  out->push_back("Brick");
}

TEST_F(KVControlsTest, LineTypeComboSelectsByNameOrTheFirst) {
  MissingExport real("GetLoadedLines");
  g_lineNames = {"Solid", "Dashed", "Dotted"};
  RegisterExport("GetLoadedLines", reinterpret_cast<ExportFn>(&FakeLines), "");
  auto* c = Add<TKVLinetypeCombo>();
  EXPECT_FALSE(c->Loaded());
  c->SetLineType("dashed");
  EXPECT_EQ(c->LineType(), "Dashed");
  c->SetLineType("Wavy");
  EXPECT_EQ(c->LineType(), "Solid");
  UnregisterExport("GetLoadedLines");
  c->SetLineType("Dotted");
  EXPECT_EQ(c->count(), 0);
  EXPECT_EQ(c->LineType(), "Dotted");
}

TEST_F(KVControlsTest, MaterialComboOffersAnEmptyFirstEntry) {
  MissingExport real("GetLoadedMaterials");
  RegisterExport("GetLoadedMaterials", reinterpret_cast<ExportFn>(&FakeMaterials), "");
  auto* c = Add<TKVMaterials>();
  c->SetMaterial("brick");
  EXPECT_EQ(c->Material(), "Brick");
  ASSERT_EQ(c->count(), 2);
  c->SetNone("(none)");
  EXPECT_EQ(c->itemText(0).toStdString(), "(none)");
  UnregisterExport("GetLoadedMaterials");
}

TEST_F(KVControlsTest, OwnerDrawnComboStylesGiveTheirWindowBits) {
  const uint32_t base = 0x40000000 | 0x10000000 | 0x00010000 | 0x00200000 | 0x0200 | 0x0040;
  EXPECT_EQ(OwnerDrawComboWindowStyle(ComboStyle::DropDown, false, ComboCharCase::Normal), base | 0x12);
  EXPECT_EQ(OwnerDrawComboWindowStyle(ComboStyle::OwnerDrawVariable, true, ComboCharCase::Upper),
            base | 0x23 | 0x100 | 0x2000);
  TComboBoxOwnerDrawDropDown editable;
  EXPECT_TRUE(editable.isEditable());

  // Upper case: the bit in the style, and typed text turned to capitals.
  editable.SetCharCase(ComboCharCase::Upper);
  EXPECT_EQ(editable.WindowStyle(), base | 0x12 | 0x2000);
  QTest::keyClicks(editable.lineEdit(), "Door 2b");
  EXPECT_EQ(editable.currentText().toStdString(), "DOOR 2B");
  editable.SetCharCase(ComboCharCase::Lower);
  EXPECT_EQ(editable.currentText().toStdString(), "door 2b");
  editable.SetCharCase(ComboCharCase::Normal);
  QTest::keyClicks(editable.lineEdit(), "X");
  EXPECT_EQ(editable.currentText().toStdString(), "door 2bX");
}

}  // namespace
}  // namespace krvn::test
