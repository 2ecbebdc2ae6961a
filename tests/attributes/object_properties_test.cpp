// The object properties window on a real drawing: what the grid offers for
// an entity, what OK, Apply, Enter and Cancel write, one undo step named
// like the caption for each apply, the dimension texts kept in their
// attributes, refused values, and the members of a symbol in turn.

#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtTest/QTest>

#include "attributes/properties/entity_property_items.h"
#include "attributes/properties/object_properties_form.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/preferences.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/layers.h"
#include "database/object_entities.h"
#include "database/undo_buffer.h"
#include "database/undo_record_base.h"
#include "database/views.h"
#include "edit2d/select_fixture.h"
#include "geometry/matrix.h"
#include "database/symbol_table.h"
#include "platform/dialogs.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class ObjectPropertiesTest : public SelectTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    buf = GetCurrentUndoBuf();
    ASSERT_NE(buf, nullptr);
    buf->AddStop();
  }

  // The drawing made so far is one step: the window's steps come after it.
  void Settle() { buf->AddStop(); }
  EntRecord Read(lgl_addr a) {
    EntRecord e;
    EXPECT_TRUE(ent_get(e, a, false));
    return e;
  }
  // The row's edit box given a text, then left.
  static void Type(TObjectPropertiesForm& form, int32_t caption, const std::string& text) {
    TKRVNMenuItem* item = FindPropItem(&form.Items(), caption);
    ASSERT_NE(item, nullptr) << caption;
    auto* edit = qobject_cast<QLineEdit*>(item->Editor);
    ASSERT_NE(edit, nullptr) << caption;
    edit->setText(QString::fromStdString(text));
    item->MarkChanged();
    Q_EMIT edit->editingFinished();
    QCoreApplication::sendPostedEvents(&form);
  }
  static void Choose(TObjectPropertiesForm& form, int32_t caption, int index) {
    TKRVNMenuItem* item = FindPropItem(&form.Items(), caption);
    ASSERT_NE(item, nullptr) << caption;
    auto* combo = qobject_cast<QComboBox*>(item->Editor);
    ASSERT_NE(combo, nullptr) << caption;
    combo->setCurrentIndex(index);
    QCoreApplication::sendPostedEvents(&form);
  }
  static std::vector<int32_t> Captions(TObjectPropertiesForm& form) {
    std::vector<int32_t> out;
    for (const auto& item : form.Items().items) out.push_back(item->Caption);
    return out;
  }
  int32_t Stops() const {
    int32_t n = 0;
    for (int32_t i = 0; i < buf->Count(); ++i) n += buf->At(i)->IsStop() ? 1 : 0;
    return n;
  }
  std::string LastStopName() const {
    for (int32_t i = buf->Count() - 1; i >= 0; --i)
      if (auto* stop = dynamic_cast<TKVUndoRecStop*>(buf->At(i))) return stop->name;
    return "(none)";
  }
  // The string attribute of that name on the entity, or "(none)".
  std::vector<std::string> Attributes(lgl_addr a, const char* name) {
    std::vector<std::string> out;
    const EntRecord e = Read(a);
    lgl_addr at{e.atrfirst};
    AtrRecord r;
    for (int n = 0; !isnil(at) && n < 50 && atr_get(r, at); ++n, at = r.next)
      if (AtrName(r) == name) out.push_back(AtrString(r));
    return out;
  }

  TKVUndoBuf* buf = nullptr;
};

TEST_F(ObjectPropertiesTest, ALineOffersItsCommonRowsAndAnArcItsRadiusAndAnglePair) {
  const lgl_addr line = Line({0, 0, 0}, {10, 0, 0});
  Settle();
  TObjectPropertiesForm form;
  form.Open(Read(line));
  form.Fill(false, true);
  EXPECT_EQ(Captions(form), (std::vector<int32_t>{kCapLayer, kCapColour, kCapLineType, kCapSpacing, kCapWinStyle,
                                                   kCapWinFactor, kCapWeight, kCapOvershoot, kCapViewLink,
                                                   kCapZBase, kCapZHeight}));
  EXPECT_FALSE(form.windowTitle().isEmpty());
  EXPECT_FALSE(form.ShowPreview->isEnabled()) << "no object viewer, no preview";

  const lgl_addr circle = Circle({5, 5, 0}, 2);
  form.Open(Read(circle));
  form.Fill(false, true);
  const auto circleRows = Captions(form);
  EXPECT_NE(std::find(circleRows.begin(), circleRows.end(), kCapRadius), circleRows.end());
  EXPECT_EQ(std::find(circleRows.begin(), circleRows.end(), kCapStartAngle), circleRows.end());

  EntRecord arc = Read(circle);
  arc.kind = kEntArc;
  form.Open(arc);
  form.Fill(false, true);
  const auto arcRows = Captions(form);
  EXPECT_NE(std::find(arcRows.begin(), arcRows.end(), kCapRadius), arcRows.end());
  EXPECT_NE(std::find(arcRows.begin(), arcRows.end(), kCapStartAngle), arcRows.end());
  EXPECT_NE(std::find(arcRows.begin(), arcRows.end(), kCapEndAngle), arcRows.end());
}

TEST_F(ObjectPropertiesTest, OkWithoutAChangeWritesNothingAndRecordsNoStep) {
  const lgl_addr line = Line({0, 0, 0}, {10, 0, 0});
  Settle();
  const std::string before = Drawing();
  const int32_t records = buf->Count();
  TObjectPropertiesForm form;
  form.Open(Read(line));
  form.Fill(false, true);
  EXPECT_FALSE(form.BtnApply()->isEnabled());
  form.Apply(form.BtnOk());
  EXPECT_EQ(form.result(), kPropsResultOk);
  EXPECT_EQ(Drawing(), before);
  EXPECT_EQ(buf->Count(), records);
}

TEST_F(ObjectPropertiesTest, AChangeThenOkWritesOnceAsOneNamedStepThatUndoesAndRedoes) {
  const lgl_addr line = Line({0, 0, 0}, {10, 0, 0});
  Settle();
  const std::string before = Drawing();
  const int32_t stops = Stops();
  TObjectPropertiesForm form;
  form.Open(Read(line));
  form.Fill(false, true);
  const std::string caption = form.windowTitle().toStdString();
  Choose(form, kCapColour, 4);  // colour 5
  Type(form, kCapZHeight, tostr(7.0));
  EXPECT_TRUE(form.BtnApply()->isEnabled());
  form.Apply(form.BtnOk());
  EXPECT_EQ(form.result(), kPropsResultOk);

  const EntRecord e = Read(line);
  EXPECT_EQ(int32_t{e.color}, 5);
  EXPECT_DOUBLE_EQ(double{e.line.p2.z}, 7.0);
  EXPECT_DOUBLE_EQ(double{e.line.p1.z}, 0.0);
  EXPECT_EQ(Stops(), stops + 1);
  EXPECT_EQ(LastStopName(), caption);
  const std::string after = Drawing();
  EXPECT_NE(after, before);

  buf->UndoStep();
  EXPECT_EQ(Drawing(), before);
  buf->RedoStep();
  EXPECT_EQ(Drawing(), after);
}

TEST_F(ObjectPropertiesTest, ApplyKeepsTheWindowOpenAndEachApplyIsAStepOfItsOwn) {
  const lgl_addr line = Line({0, 0, 0}, {10, 0, 0});
  Settle();
  const std::string before = Drawing();
  TObjectPropertiesForm form;
  form.Open(Read(line));
  form.Fill(false, true);
  Type(form, kCapZBase, tostr(2.0));
  form.Apply(form.BtnApply());
  EXPECT_FALSE(form.BtnApply()->isEnabled());
  const std::string first = Drawing();
  Type(form, kCapZBase, tostr(3.0));
  form.Apply(form.BtnApply());
  EXPECT_DOUBLE_EQ(double{Read(line).line.p1.z}, 3.0);
  // The row shows what is stored now.
  auto* edit = qobject_cast<QLineEdit*>(FindPropItem(&form.Items(), kCapZBase)->Editor);
  EXPECT_EQ(edit->text().toStdString(), tostr(3.0));

  buf->UndoStep();
  EXPECT_EQ(Drawing(), first);
  buf->UndoStep();
  EXPECT_EQ(Drawing(), before);
}

TEST_F(ObjectPropertiesTest, EnterWritesTheValueStillBeingTypedAndEscapeWritesNothing) {
  const lgl_addr line = Line({0, 0, 0}, {10, 0, 0});
  Settle();
  {
    TObjectPropertiesForm form;
    form.Open(Read(line));
    form.show();  // the grid is built as the window shows
    auto* edit = qobject_cast<QLineEdit*>(FindPropItem(&form.Items(), kCapZHeight)->Editor);
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, QString::fromStdString(tostr(4.0)));
    QTest::keyClick(&form, Qt::Key_Return);
    EXPECT_EQ(form.result(), kPropsResultOk);
  }
  EXPECT_DOUBLE_EQ(double{Read(line).line.p2.z}, 4.0);

  const std::string before = Drawing();
  const int32_t records = buf->Count();
  {
    TObjectPropertiesForm form;
    form.Open(Read(line));
    form.show();
    Type(form, kCapZHeight, tostr(9.0));
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_EQ(form.result(), kPropsResultCancel);
  }
  EXPECT_EQ(Drawing(), before);
  EXPECT_EQ(buf->Count(), records);
}

TEST_F(ObjectPropertiesTest, RefusedValuesKeepTheOldOneAndChangeNothing) {
  const lgl_addr line = Line({0, 0, 0}, {10, 0, 0});
  Settle();
  const std::string before = Drawing();
  TObjectPropertiesForm form;
  form.Open(Read(line));
  form.Fill(false, true);
  Type(form, kCapZBase, "not a distance");
  // A weight is one byte: 300 is refused when written, the stored one stays.
  Type(form, kCapWeight, "300");
  form.Apply(form.BtnOk());
  EXPECT_EQ(Drawing(), before);
}

TEST_F(ObjectPropertiesTest, AnEntityOnALockedLayerIsRefusedAndTheWindowShowsItAsStored) {
  const lgl_addr line = Line({0, 0, 0}, {10, 0, 0});
  Settle();
  LyrRecord l;
  ASSERT_TRUE(lyr_get(layer.addr, l));
  l.lock = 1;
  WriteLayerRecord(l, true);
  const std::string before = Drawing();
  TObjectPropertiesForm form;
  form.Open(Read(line));
  form.Fill(false, true);
  Type(form, kCapZBase, tostr(5.0));
  form.Apply(form.BtnApply());
  EXPECT_EQ(Drawing(), before);
  const std::vector<int> errors = Errors();
  EXPECT_NE(std::find(errors.begin(), errors.end(), 2468), errors.end()) << "the layer is locked";
  auto* edit = qobject_cast<QLineEdit*>(FindPropItem(&form.Items(), kCapZBase)->Editor);
  EXPECT_EQ(edit->text().toStdString(), tostr(0.0));
}

TEST_F(ObjectPropertiesTest, TheDimensionTextsGoIntoOneAttributeEach) {
  EntRecord d;
  EntInitDefault(d, kEntDimension, 0);
  d.dim.p1 = {0, 0, 0};
  d.dim.p2 = {1000, 0, 0};
  d.dim.p3 = {500, 100, 0};
  d.dim.dimtxtclr = 1;
  d.dim.dimticclr = 1;
  AddEntity(d, layer.addr);
  const lgl_addr dim = d.addr;
  // Two stale "no value" marks, as a damaged drawing may hold.
  for (int i = 0; i < 2; ++i) {
    EntRecord e = Read(dim);
    AtrRecord a;
    atr_init(a, kAtrString);
    SetAtrName(a, kAtrDimNoDim);
    ASSERT_TRUE(atr_add2ent(a, e));
  }
  Settle();
  const std::string before = Drawing();
  TObjectPropertiesForm form;
  form.Open(Read(dim));
  form.Fill(false, true);
  EXPECT_EQ(form.Work().ShowValue, 0);
  Choose(form, kCapHasPrefix, 0);  // yes
  form.Apply(form.BtnApply());
  EXPECT_EQ(Attributes(dim, kAtrDimNoDim).size(), 1u) << "exactly one, however many there were";
  EXPECT_EQ(Attributes(dim, kAtrDimPrefix), (std::vector<std::string>{""}));
  // The prefix row shows once the prefix is on.
  EXPECT_NE(FindPropItem(&form.Items(), kCapPrefix), nullptr);

  Choose(form, kCapShowValue, 0);
  Choose(form, kCapHasPrefix, 1);
  form.Apply(form.BtnOk());
  EXPECT_TRUE(Attributes(dim, kAtrDimNoDim).empty());
  EXPECT_TRUE(Attributes(dim, kAtrDimPrefix).empty());
}

TEST_F(ObjectPropertiesTest, SegmentCountsStayWithinTheirBounds) {
  EntRecord s;
  EntInitDefault(s, kEntSphere, 0);
  s.sphere.radius = 5;
  s.sphere.divs1 = 8;
  s.sphere.divs2 = 8;
  AddEntity(s, layer.addr);
  Settle();
  TObjectPropertiesForm form;
  form.Open(Read(s.addr));
  form.Fill(false, true);
  Type(form, kCapCount1, "1000");
  Type(form, kCapCount2, "2");
  form.Apply(form.BtnOk());
  const EntRecord e = Read(s.addr);
  // Counts are stored in one byte: 255 at most.
  EXPECT_EQ(int32_t{e.sphere.divs1}, 255);
  EXPECT_EQ(int32_t{e.sphere.divs2}, 4);
}

TEST_F(ObjectPropertiesTest, ASymbolsScaleInFeetIsStoredInUnitsOfTheRecord) {
  EntRecord s;
  EntInitDefault(s, kEntSymbol, 0);
  s.spacing = 384.0;
  AddEntity(s, layer.addr);
  Settle();
  TObjectPropertiesForm form;
  form.Open(Read(s.addr));
  form.Fill(false, true);
  auto* edit = qobject_cast<QLineEdit*>(FindPropItem(&form.Items(), kCapScaleFeet)->Editor);
  EXPECT_EQ(edit->text().toStdString(), "1");
  Type(form, kCapScaleFeet, "2");
  form.Apply(form.BtnOk());
  EXPECT_DOUBLE_EQ(double{Read(s.addr).spacing}, 768.0);
}

TEST_F(ObjectPropertiesTest, SwitchingASymbolsScaleDependencyScalesItsMatrixAndItsScale) {
  struct KeepScales {
    ScaleTableRecord kept = ScaleTable;
    ~KeepScales() { ScaleTable = kept; }
  } keep;
  ScaleTable.paperFactors[0] = 4 * 32.0;
  SetSavevarPlotScaleIndex(1);
  const double factor = cvpaperdis(false, true, 1.0);
  ASSERT_NE(factor, 1.0);
  EntRecord s;
  EntInitDefault(s, kEntSymbol, 0);
  s.spacing = 384.0;
  s.scaledep = 0;
  AddEntity(s, layer.addr);
  Settle();
  TObjectPropertiesForm form;
  form.Open(Read(s.addr));
  form.Fill(false, true);
  Choose(form, kCapScaleDependent, 0);
  form.Apply(form.BtnOk());
  const EntRecord e = Read(s.addr);
  const mat4 m = e.matrix;
  EXPECT_EQ(int{e.scaledep}, 1);
  EXPECT_NEAR(mat_xscale(m), factor, 1e-9);
  EXPECT_NEAR(double{e.spacing}, 384.0 * factor, 1e-9);
}

TEST_F(ObjectPropertiesTest, ATextsAlignmentIsChosenFromItsLists) {
  EntRecord t;
  EntInitDefault(t, kEntText, 0);
  t.text.size = 10;
  t.text.aspect = 1;
  t.text.text.set("ABC");
  t.text.halign = 0;
  t.text.valign = 1;
  AddEntity(t, layer.addr);
  Settle();
  TObjectPropertiesForm form;
  form.Open(Read(t.addr));
  form.Fill(false, true);
  auto* across = qobject_cast<QComboBox*>(FindPropItem(&form.Items(), kCapHAlign)->Editor);
  auto* up = qobject_cast<QComboBox*>(FindPropItem(&form.Items(), kCapVAlign)->Editor);
  EXPECT_EQ(across->currentIndex(), 0);
  EXPECT_EQ(up->currentIndex(), 0);
  Choose(form, kCapHAlign, 1);
  Choose(form, kCapVAlign, 2);
  form.Apply(form.BtnOk());
  const EntRecord e = Read(t.addr);
  EXPECT_EQ(int{e.text.halign}, 1);
  EXPECT_EQ(int{e.text.valign}, 3);
  EXPECT_EQ(e.text.text.str(), "ABC");
}

TEST_F(ObjectPropertiesTest, TheViewLinkIsOneAttributeNamingTheChosenView) {
  ViewRecord v;
  view_init(v);
  SetViewName(v, "NORTH");
  ASSERT_TRUE(view_add(v));
  ViewRecord stored;
  ASSERT_TRUE(view_findbyname("NORTH", stored));
  const std::vector<std::string> linked{ViewName(stored)};  // the full name, as stored
  const lgl_addr line = Line({0, 0, 0}, {10, 0, 0});
  Settle();
  const std::string before = Drawing();
  {
    TObjectPropertiesForm form;
    form.Open(Read(line));
    form.Fill(false, true);
    auto* views = qobject_cast<QComboBox*>(FindPropItem(&form.Items(), kCapViewLink)->Editor);
    ASSERT_EQ(views->count(), 2);
    EXPECT_EQ(views->currentIndex(), 0) << "< None >";
    Choose(form, kCapViewLink, 1);
    form.Apply(form.BtnOk());
  }
  EXPECT_EQ(Attributes(line, kAtrLinkedView), linked);
  {
    TObjectPropertiesForm form;
    form.Open(Read(line));
    form.Fill(false, true);
    auto* views = qobject_cast<QComboBox*>(FindPropItem(&form.Items(), kCapViewLink)->Editor);
    EXPECT_EQ(views->currentIndex(), 1) << "the linked view is shown";
    Choose(form, kCapViewLink, 0);
    form.Apply(form.BtnOk());
  }
  EXPECT_TRUE(Attributes(line, kAtrLinkedView).empty());
  buf->UndoStep();
  EXPECT_EQ(Attributes(line, kAtrLinkedView), linked);
  buf->UndoStep();
  EXPECT_TRUE(Attributes(line, kAtrLinkedView).empty());
  EXPECT_EQ(Drawing(), before);
}

// An object class with one row of its own.
class RowObject : public TKVEntityObj {
 public:
  RowObject() : TKVEntityObj(nullptr, 38) {}
  void AddPropertyItems(TPropertyItemList* items) override { AddPropItem(items, kPropInt, 9999, &count); }
  int32_t count = 3;
};

TEST_F(ObjectPropertiesTest, AnObjectEntityAddsItsOwnRowsBehindTheCommonOnes) {
  RowObject object;
  EntRecord e;
  EntInitDefault(e, kEntLine, 0);
  e.kind = 38;
  EntObjectPart part = e.obj;
  part.obj = object.Id();
  e.obj = part;
  TObjectPropertiesForm form;
  form.Open(e);
  form.Fill(false, true);
  ASSERT_GT(form.Items().Count(), 1);
  EXPECT_EQ(form.Items().Item(form.Items().Count() - 1)->Caption, 9999);
  EXPECT_EQ(form.Items().Item(0)->Caption, kCapLayer);
  Type(form, 9999, "7");
  EXPECT_EQ(Copy(object.count), 7);
}

TEST_F(ObjectPropertiesTest, SwitchingATextsScaleDependencyConvertsItsHeight) {
  EntRecord t;
  EntInitDefault(t, kEntText, 0);
  t.text.size = 96;
  t.text.aspect = 1;
  t.text.text.set("ABC");
  t.scaledep = 0;
  AddEntity(t, layer.addr);
  Settle();
  // A drawing plotted at a quarter of the paper's size per inch; the scale
  // list is put back afterwards (no fixture resets it).
  struct KeepScales {
    ScaleTableRecord kept = ScaleTable;
    ~KeepScales() { ScaleTable = kept; }
  } keep;
  ScaleTable.paperFactors[0] = 4 * 32.0;
  SetSavevarPlotScaleIndex(1);
  const double paper = cvpaperdis(false, true, 96.0);
  ASSERT_NE(paper, 96.0) << "a drawing scale other than 1:1";
  {
    TObjectPropertiesForm form;
    form.Open(Read(t.addr));
    form.Fill(false, true);
    Choose(form, kCapScaleDependent, 0);  // on
    form.Apply(form.BtnOk());
  }
  EntRecord e = Read(t.addr);
  EXPECT_EQ(int{e.scaledep}, 1);
  EXPECT_DOUBLE_EQ(double{e.text.size}, paper);
  {
    TObjectPropertiesForm form;
    form.Open(Read(t.addr));
    form.Fill(false, true);
    Choose(form, kCapScaleDependent, 1);  // off
    form.Apply(form.BtnOk());
  }
  e = Read(t.addr);
  EXPECT_EQ(int{e.scaledep}, 0);
  EXPECT_NEAR(double{e.text.size}, 96.0, 1e-9);
}

TEST_F(ObjectPropertiesTest, SymbolMembersComeInTurnAndPendingEditsAreAskedAboutOnce) {
  const lgl_addr first = Line({0, 0, 0}, {10, 0, 0});
  const lgl_addr second = Line({0, 5, 0}, {10, 5, 0});
  Settle();
  // A definition whose member chain is the two lines.
  SymRec symbol{};
  symbol.entfirst = first;
  symbol.entlast = second;
  int asked = 0;
  int answer = platform::kMrNo;
  platform::SetMessageDialogHandler([&](const std::string&, int, int) {
    ++asked;
    return answer;
  });
  const std::string before = Drawing();
  TObjectPropertiesForm form;
  ASSERT_TRUE(form.OpenSymbol(symbol));
  form.Fill(false, true);
  EXPECT_EQ(form.Mode(), 1);
  EXPECT_EQ(form.Entities().size(), 2u);
  EXPECT_TRUE(form.PanelSymbol->isVisibleTo(&form));
  EXPECT_EQ(FindPropItem(&form.Items(), kCapLayer), nullptr) << "members have no layer row";

  // No: the pending edit is dropped and the drawing stays as it was.
  Type(form, kCapZBase, tostr(2.0));
  form.CBSymbolEntitiesSelect(1);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(form.CurrentIndex(), 1);
  EXPECT_EQ(Drawing(), before);
  EXPECT_FALSE(form.BtnApply()->isEnabled());

  // Yes: the member is written before the next one shows.
  answer = platform::kMrYes;
  Type(form, kCapZBase, tostr(3.0));
  form.CBSymbolEntitiesSelect(0);
  EXPECT_EQ(asked, 2);
  EXPECT_DOUBLE_EQ(double{Read(second).line.p1.z}, 3.0);
  EXPECT_DOUBLE_EQ(double{Read(first).line.p1.z}, 0.0);
  // Without pending edits nothing is asked.
  form.CBSymbolEntitiesSelect(1);
  EXPECT_EQ(asked, 2);
  platform::SetMessageDialogHandler(nullptr);
}

TEST_F(ObjectPropertiesTest, TogglingSizeableClosesTheWindowToBeOpenedAgainInTheOtherStyle) {
  const bool was = TObjectPropertiesForm::SizeableSetting();
  const lgl_addr line = Line({0, 0, 0}, {10, 0, 0});
  {
    TObjectPropertiesForm form;
    form.Open(Read(line));
    form.show();
    form.SizeableChk->setChecked(!was);
    EXPECT_EQ(form.result(), kPropsResultReopen);
  }
  EXPECT_EQ(TObjectPropertiesForm::SizeableSetting(), !was);
  TObjectPropertiesForm again;
  EXPECT_EQ(again.SizeableChk->isChecked(), !was);
  TObjectPropertiesForm::SetSizeableSetting(was);
}

}  // namespace
}  // namespace krvn::test
