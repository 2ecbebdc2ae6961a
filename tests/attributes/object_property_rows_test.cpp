// The rows of the object properties window that edit what an entity keeps
// beside its record: a hatch definition, a text's style, the arrow of an
// arrow polyline, the knock-out and its margins, a wall's elevations and a
// reference's display switches, the fill. Each is changed through the window, written
// once as one undo step, and undone and redone to the whole drawing,
// attributes and wall objects included.

#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtTest/QTest>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <sstream>

#include "architecture/walls.h"
#include "attributes/properties/entity_property_items.h"
#include "attributes/properties/object_properties_form.h"
#include "core/angles.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/object_entities.h"
#include "database/object_lists.h"
#include "database/poly_vertices.h"
#include "database/undo_buffer.h"
#include "database/undo_record_base.h"
#include "display/entity_flags.h"
#include "display/pline_arrows.h"
#include "display/view_window.h"
#include "edit2d/select_fixture.h"
#include "layers_symbols/symbol_view_states.h"
#include "style_tables/fills/fill_attributes.h"
#include "display/hatch_patterns.h"
#include "display/hatch_records.h"
#include "style_tables/linetypes/line_type_table.h"
#include "support/real_window.h"
#include "commands/input_delivery.h"
#include "core/dimension_settings.h"
#include "database/paper_scale.h"
#include "text/paragraph/para_text.h"

namespace krvn::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

class EntityRowsTest : public SelectTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    buf = GetCurrentUndoBuf();
    ASSERT_NE(buf, nullptr);
    buf->AddStop();
  }
  void TearDown() override {
    SetTextStyleDialogHandler(nullptr);
    SetArrowSymbolFileHandler(nullptr);
    SetFillDialogHandler(nullptr);
    SelectTest::TearDown();
  }

  // The drawing made so far is one step: the window's steps come after it.
  void Settle() { buf->AddStop(); }
  // A wall of the default style through the points, every point joined, on
  // the current layer; its height only when one is given.
  EntRecord StoredWall(std::initializer_list<point> pts, double height = 0.0) {
    InstallArchitecture();
    InstallLineTypeHooks();
    SetSavevarWallStyle(msg_get(4734));
    TKVWalls made(nullptr, kEntWall);
    for (const point& p : pts) made.AddPointEx(p, true, 8, false, true);
    if (height > 0.0) made.SetHeight(height);
    EntRecord w;
    EntInitDefault(w, kEntWall, made.Id());
    AddEntity(w, layer.addr);
    return w;
  }
  EntRecord Read(lgl_addr a) {
    EntRecord e;
    EXPECT_TRUE(ent_get(e, a, false));
    return e;
  }
  // The window open on the stored entity, its grid built.
  void Open(TObjectPropertiesForm& form, lgl_addr a) {
    form.Open(Read(a));
    form.Fill(false, true);
  }
  static TKRVNMenuItem* Row(TObjectPropertiesForm& form, int32_t caption) {
    TKRVNMenuItem* item = FindPropItem(&form.Items(), caption);
    EXPECT_NE(item, nullptr) << caption;
    return item;
  }
  static void Type(TObjectPropertiesForm& form, int32_t caption, const std::string& text) {
    TKRVNMenuItem* item = Row(form, caption);
    ASSERT_NE(item, nullptr);
    auto* edit = qobject_cast<QLineEdit*>(item->Editor);
    ASSERT_NE(edit, nullptr) << caption;
    edit->setText(QString::fromStdString(text));
    item->MarkChanged();
    Q_EMIT edit->editingFinished();
    QCoreApplication::sendPostedEvents(&form);
  }
  static void Choose(TObjectPropertiesForm& form, int32_t caption, int index) {
    TKRVNMenuItem* item = Row(form, caption);
    ASSERT_NE(item, nullptr);
    auto* combo = qobject_cast<QComboBox*>(item->Editor);
    ASSERT_NE(combo, nullptr) << caption;
    combo->setCurrentIndex(index);
    QCoreApplication::sendPostedEvents(&form);
  }
  static void Press(TObjectPropertiesForm& form, int32_t caption, int slot = 1) {
    TKRVNMenuItem* item = Row(form, caption);
    ASSERT_NE(item, nullptr);
    auto* button = qobject_cast<QPushButton*>(slot == 1 ? item->Editor : item->Button);
    ASSERT_NE(button, nullptr) << caption;
    button->click();
    QCoreApplication::sendPostedEvents(&form);
  }
  static bool Enabled(TObjectPropertiesForm& form, int32_t caption) {
    TKRVNMenuItem* item = Row(form, caption);
    return item && item->Editor && item->Editor->isEnabled();
  }
  int32_t Stops() const {
    int32_t n = 0;
    for (int32_t i = 0; i < buf->Count(); ++i) n += buf->At(i)->IsStop() ? 1 : 0;
    return n;
  }

  // The whole drawing as text: each entity's record without its links, its
  // attributes (placement bytes and values) and a wall object's stream.
  std::string Whole() {
    std::ostringstream out;
    out << Drawing();
    for (const EntRecord& e : Entities()) {
      lgl_addr at{e.atrfirst};
      AtrRecord r;
      for (int n = 0; !isnil(at) && n < 50 && atr_get(r, at); ++n, at = r.next) {
        out << AtrName(r) << ":" << r.atrtype << ":";
        const auto* p = reinterpret_cast<const uint8_t*>(&r);
        for (size_t i = offsetof(AtrRecord, visible); i < offsetof(AtrRecord, value); ++i) out << int{p[i]} << ",";
        if (r.atrtype == kAtrLongString) {
          for (uint8_t b : AtrStructData(r)) out << int{b} << ",";
        } else {
          std::string text;
          atr_2str(r, text, 255);
          out << text;
        }
        out << "\n";
      }
      if (ent_isobject(e))
        if (TKVEntityObj* obj = ObjectFromId(ObjectId{e.obj.obj}))
          for (uint8_t b : obj->StreamToBuffer()) out << int{b} << ",";
      // A dimension's settings lie past the part the drawing's text holds.
      if (e.kind == kEntDimension) {
        const auto* k = reinterpret_cast<const uint8_t*>(&e) + kEntHeaderSize;
        for (size_t i = 0; i < sizeof(EntDimension); ++i) out << int{k[i]} << ",";
      }
      out << "\n";
    }
    return out.str();
  }
  // One apply was one step: undo gives before, redo after.
  void ExpectOneStep(const std::string& before, int32_t stopsBefore) {
    EXPECT_EQ(Stops(), stopsBefore + 1);
    const std::string after = Whole();
    EXPECT_NE(after, before);
    buf->UndoStep();
    EXPECT_EQ(Whole(), before);
    buf->RedoStep();
    EXPECT_EQ(Whole(), after);
  }

  lgl_addr HatchedCircle(const std::string& pattern, bool dependent) {
    const lgl_addr c = Circle({10, 10, 0}, 3);
    EntRecord e = Read(c);
    if (dependent) {
      e.scaledep = 1;
      EXPECT_TRUE(ent_update(e));
    }
    HatchRec h;
    HatchRecDefaults(h);
    SetHatchRecName(h, pattern);
    h.scale = 1.0;
    WriteEntHatch(e, h, kHatchFollowAngle, false);
    return c;
  }
  // A two-vertex polyline with an arrow of the style, size 1.
  lgl_addr ArrowLine(int32_t style) {
    EntRecord e;
    EntInitDefault(e, kEntPolyline, 0);
    lgl_addr first = NilAddr();
    lgl_addr last = NilAddr();
    for (double x : {0.0, 10.0}) {
      PvertRecord v{};
      v.pnt = point{x, 5, 0};
      EXPECT_TRUE(polyvert_add(v, first, last));
    }
    e.pline.vfirst = first;
    e.pline.vlast = last;
    AddEntity(e, layer.addr);
    AtrRecord a;
    atr_init(a, kAtrString);
    SetAtrName(a, kAtrArrow);
    ArrowSettings s{};
    s.style = style;
    s.size = 1.0;
    s.weight = -1;
    s.colour = -1;
    s.width = 1.0;
    s.length = 1.0;
    arrow_settings_write(a, s);
    EXPECT_TRUE(atr_add2ent(a, e));
    return e.addr;
  }
  static ArrowSettings ArrowOf(const EntRecord& e) {
    ArrowSettings s{};
    AtrRecord a;
    if (ent_getarrow(e, a)) arrow_settings_read(a, s);
    return s;
  }

  TKVUndoBuf* buf = nullptr;
};

TEST_F(EntityRowsTest, OpeningTheNewRowsAndPressingOkWritesNothing) {
  EntRecord t;
  EntInitDefault(t, kEntText, 0);
  t.text.size = 10;
  t.text.aspect = 1;
  t.text.text.set("T");
  t.text.knockout = 2;
  AddEntity(t, layer.addr);
  const std::vector<lgl_addr> shown{HatchedCircle("ANSI31", false), ArrowLine(3), t.addr};
  Settle();
  const std::string before = Whole();
  const int32_t records = buf->Count();
  for (const lgl_addr a : shown) {
    TObjectPropertiesForm form;
    Open(form, a);
    EXPECT_FALSE(form.BtnApply()->isEnabled());
    form.Apply(form.BtnOk());
  }
  EXPECT_EQ(Whole(), before);
  EXPECT_EQ(buf->Count(), records);
}

TEST_F(EntityRowsTest, AHatchsScaleAngleBoundaryAndFollowBitsAreOneStep) {
  const lgl_addr c = HatchedCircle("ANSI31", false);
  Settle();
  const std::string before = Whole();
  const int32_t stops = Stops();
  TObjectPropertiesForm form;
  Open(form, c);
  for (int32_t caption : {kCapHatchPattern, kCapHatchScale, kCapHatchAngle, kCapHatchBoundary,
                          kCapHatchFollowOrigin, kCapHatchFollowAngle, kCapHatchFollowScale, kCapScaleDependent})
    EXPECT_NE(FindPropItem(&form.Items(), caption), nullptr) << caption;
  Type(form, kCapHatchScale, "2.5");
  Type(form, kCapHatchAngle, ang2str(kPi / 4, false));
  Choose(form, kCapHatchBoundary, 1);      // hidden
  Choose(form, kCapHatchFollowOrigin, 0);  // on
  Choose(form, kCapHatchFollowAngle, 1);   // off
  form.Apply(form.BtnOk());

  const EntRecord e = Read(c);
  HatchRec h;
  ASSERT_TRUE(GetEntHatchDef(e, h));
  EXPECT_DOUBLE_EQ(double{h.scale}, 2.5);
  EXPECT_NEAR(double{h.angle}, kPi / 4, 1e-9);
  EXPECT_EQ(int{h.bndVisible}, 0);
  EXPECT_EQ(HatchRecName(h), "ANSI31");
  EXPECT_EQ(int{e.hatchopts}, int{kHatchFollowOrigin});
  ExpectOneStep(before, stops);
}

TEST_F(EntityRowsTest, AScaleDependentHatchShowsItsScaleInDrawingSizeAndKeepsItAtPaperSize) {
  struct KeepScales {
    ScaleTableRecord kept = ScaleTable;
    ~KeepScales() { ScaleTable = kept; }
  } keep;
  ScaleTable.paperFactors[0] = 4 * 32.0;
  SetSavevarPlotScaleIndex(1);
  const double drawing = cvpaperdis(false, false, 1.0);
  ASSERT_NE(drawing, 1.0);
  const lgl_addr c = HatchedCircle("ANSI31", true);
  Settle();
  TObjectPropertiesForm form;
  Open(form, c);
  EXPECT_DOUBLE_EQ(form.Work().HatchScale, drawing);
  Type(form, kCapHatchScale, "3");
  form.Apply(form.BtnOk());
  HatchRec h;
  ASSERT_TRUE(GetEntHatchDef(Read(c), h));
  EXPECT_NEAR(double{h.scale}, cvpaperdis(false, true, 3.0), 1e-9);
}

TEST_F(EntityRowsTest, APatternChosenFromTheListReplacesTheHatchOnlyWhenItCanBeLoaded) {
  THatchHeader dots;
  dots.name = "DOTS";
  ASSERT_TRUE(AppendHatchHeader(&space, dots));
  const lgl_addr c = HatchedCircle("ANSI31", false);
  Settle();
  auto choose = [&](const std::string& name) {
    TObjectPropertiesForm form;
    Open(form, c);
    TKRVNMenuItem* list = Row(form, kCapHatchPattern);
    ASSERT_NE(list, nullptr);
    auto* combo = qobject_cast<QComboBox*>(list->Editor);
    int at = combo->findText(QString::fromStdString(name));
    if (at < 0) {
      // A name no file or drawing holds, as a damaged list could offer.
      combo->addItem(QString::fromStdString(name));
      at = combo->count() - 1;
    }
    combo->setCurrentIndex(at);
    QCoreApplication::sendPostedEvents(&form);
    EXPECT_TRUE(form.BtnApply()->isEnabled());
    form.Apply(form.BtnOk());
  };
  choose("NO-SUCH-PATTERN");
  HatchRec h;
  ASSERT_TRUE(GetEntHatchDef(Read(c), h));
  EXPECT_EQ(HatchRecName(h), "ANSI31") << "a pattern that cannot be loaded leaves the hatch";
  choose("DOTS");
  ASSERT_TRUE(GetEntHatchDef(Read(c), h));
  EXPECT_EQ(HatchRecName(h), "DOTS");
}

TEST_F(EntityRowsTest, ATextStyleFromItsDialogGoesIntoTheTextAndCancelChangesNothing) {
  EntRecord t;
  EntInitDefault(t, kEntText, 0);
  t.text.size = 10;
  t.text.aspect = 1;
  t.text.text.set("ABC");
  AddEntity(t, layer.addr);
  Settle();
  const std::string before = Whole();
  const int32_t stops = Stops();
  bool accept = false;
  SetTextStyleDialogHandler([&](TextAttrRec& style, TTFFillRec&) {
    style.height = 25;
    style.slant = 0.25;
    style.paperHeight = 1;  // the dialog does not decide the dependency
    return accept;
  });
  TObjectPropertiesForm form;
  Open(form, t.addr);
  Press(form, kCapTextStyle);
  EXPECT_FALSE(form.BtnApply()->isEnabled()) << "cancelled";
  accept = true;
  Press(form, kCapTextStyle);
  EXPECT_TRUE(form.BtnApply()->isEnabled());
  form.Apply(form.BtnOk());
  const EntRecord e = Read(t.addr);
  EXPECT_DOUBLE_EQ(double{e.text.size}, 25.0);
  EXPECT_DOUBLE_EQ(double{e.text.slant}, 0.25);
  EXPECT_EQ(int{e.scaledep}, 0);
  EXPECT_EQ(e.text.text.str(), "ABC");
  ExpectOneStep(before, stops);
}

TEST_F(EntityRowsTest, AnArrowsRowsRewriteItsAttributeAndOnlyClosedHeadsKeepAFill) {
  const lgl_addr p = ArrowLine(1);
  Settle();
  const std::string before = Whole();
  const int32_t stops = Stops();
  {
    TObjectPropertiesForm form;
    Open(form, p);
    EXPECT_EQ(FindPropItem(&form.Items(), kCapZHeight), nullptr) << "an arrow has no height row";
    EXPECT_EQ(FindPropItem(&form.Items(), kCapClosed), nullptr);
    EXPECT_TRUE(Enabled(form, kCapArrowFilled));
    Type(form, kCapArrowSize, tostr(3.0));
    Type(form, kCapArrowWidth, "0.5");
    Type(form, kCapArrowWeight, "3");
    Choose(form, kCapArrowAtStart, 0);
    Choose(form, kCapArrowKind, 3);  // circle
    Choose(form, kCapArrowFilled, 0);
    form.Apply(form.BtnOk());
  }
  ArrowSettings s = ArrowOf(Read(p));
  EXPECT_EQ(s.style, 3);
  EXPECT_DOUBLE_EQ(s.size, 3.0);
  EXPECT_DOUBLE_EQ(s.width, 0.5);
  EXPECT_EQ(s.weight, 3);
  EXPECT_EQ(int{s.atStart}, 1);
  EXPECT_EQ(int{s.filled}, 1);
  ExpectOneStep(before, stops);

  TObjectPropertiesForm form;
  Open(form, p);
  Choose(form, kCapArrowKind, 0);  // open head
  EXPECT_FALSE(Enabled(form, kCapArrowFilled));
  form.Apply(form.BtnOk());
  s = ArrowOf(Read(p));
  EXPECT_EQ(s.style, 0);
  EXPECT_EQ(int{s.filled}, 0) << "an open head is never filled";
}

TEST_F(EntityRowsTest, ASymbolHeadAsksForItsSymbolAndARefusalTakesTheChoiceBack) {
  const lgl_addr p = ArrowLine(1);
  Settle();
  bool answer = false;
  int asked = 0;
  SetArrowSymbolFileHandler([&](std::string& file) {
    ++asked;
    file = "/symbols/arrows/TICK.ksf";
    return answer;
  });
  TObjectPropertiesForm form;
  Open(form, p);
  EXPECT_FALSE(Row(form, kCapArrowKind)->Button->isEnabled()) << "only a symbol head picks a symbol";
  Choose(form, kCapArrowKind, 5);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(form.Work().Arrow.style, 1) << "refused: the head stays";
  EXPECT_EQ(qobject_cast<QComboBox*>(Row(form, kCapArrowKind)->Editor)->currentIndex(), 1);
  EXPECT_FALSE(form.BtnApply()->isEnabled());

  answer = true;
  Choose(form, kCapArrowKind, 5);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(ArrowSymbolName(), "TICK");
  EXPECT_TRUE(Row(form, kCapArrowKind)->Button->isEnabled());
  form.Apply(form.BtnOk());
  const EntRecord e = Read(p);
  AtrRecord a;
  ASSERT_TRUE(ent_getarrow(e, a));
  EXPECT_EQ(AtrString(a), "TICK");
  EXPECT_EQ(ArrowOf(e).style, 5);
}

TEST_F(EntityRowsTest, KnockOutOnATextKeepsItsMarginsAndOnACircleTakesTheBorder) {
  EntRecord t;
  EntInitDefault(t, kEntText, 0);
  t.text.size = 10;
  t.text.aspect = 1;
  t.text.text.set("KO");
  AddEntity(t, layer.addr);
  const lgl_addr c = Circle({20, 10, 0}, 2);
  Settle();
  const std::string before = Whole();
  const int32_t stops = Stops();
  {
    TObjectPropertiesForm form;
    Open(form, t.addr);
    EXPECT_FALSE(Enabled(form, kCapKnockOutEnlX)) << "off: no margins";
    Choose(form, kCapKnockOut, 0);
    EXPECT_TRUE(Enabled(form, kCapKnockOutEnlX));
    EXPECT_TRUE(Enabled(form, kCapKnockOutBorder));
    Type(form, kCapKnockOutEnlX, "1.5");
    Type(form, kCapKnockOutEnlY, "-2");  // not above 0: the default
    form.Apply(form.BtnOk());
  }
  EntRecord e = Read(t.addr);
  EXPECT_EQ(int{ent_knockout(e)}, 1);
  AtrRecord a;
  ASSERT_TRUE(atr_find(e.atrfirst, kAtrKnockOutEnl, a));
  const point enl = a.value.pntVal;
  EXPECT_DOUBLE_EQ(enl.x, 1.5);
  EXPECT_DOUBLE_EQ(enl.y, 1.0);
  ExpectOneStep(before, stops);

  TObjectPropertiesForm form;
  Open(form, c);
  EXPECT_EQ(FindPropItem(&form.Items(), kCapKnockOutEnlX), nullptr) << "a circle has no margins";
  Choose(form, kCapKnockOut, 0);
  form.Apply(form.BtnOk());
  EXPECT_EQ(int{ent_knockout(Read(c))}, 2) << "a closed kind's first knock-out has its border";
}

TEST_F(EntityRowsTest, AWallsBaseAndHeightGoIntoItsObject) {
  EntRecord w = StoredWall({{0, 0, 0}, {20, 0, 0}}, 96);
  Settle();
  const std::string before = Whole();
  const int32_t stops = Stops();
  TObjectPropertiesForm form;
  Open(form, w.addr);
  auto* base = qobject_cast<QLineEdit*>(Row(form, kCapZBase)->Editor);
  auto* height = qobject_cast<QLineEdit*>(Row(form, kCapWallHeight)->Editor);
  ASSERT_NE(base, nullptr);
  ASSERT_NE(height, nullptr);
  EXPECT_EQ(height->text().toStdString(), tostr(96.0));
  Type(form, kCapZBase, tostr(10.0));
  Type(form, kCapWallHeight, tostr(120.0));
  form.Apply(form.BtnOk());
  auto* wall = dynamic_cast<TKVWalls*>(space.objects->ObjectOf(w.addr));
  ASSERT_NE(wall, nullptr);
  EXPECT_DOUBLE_EQ(objent_basez(wall), 10.0);
  EXPECT_DOUBLE_EQ(wall->Height(), 120.0);
  ExpectOneStep(before, stops);
}

TEST_F(EntityRowsTest, AReferencesDisplaySwitchesAreItsWallFlagsAndItsViewLink) {
  EntRecord x;
  EntInitDefault(x, kEntXRef, 0);
  x.spacing = 384.0;
  AddEntity(x, layer.addr);
  Settle();
  const std::string before = Whole();
  const int32_t stops = Stops();
  TObjectPropertiesForm form;
  Open(form, x.addr);
  auto index = [&](int32_t caption) {
    return qobject_cast<QComboBox*>(Row(form, caption)->Editor)->currentIndex();
  };
  EXPECT_EQ(index(kCapRefWallHatch), 0) << "shown";
  EXPECT_EQ(index(kCapViewLinked), 1) << "not linked";
  Choose(form, kCapRefWallHatch, 1);
  Choose(form, kCapViewLinked, 0);
  form.Apply(form.BtnOk());
  const EntRecord e = Read(x.addr);
  const EntXRef r = e.xref;
  EXPECT_EQ(int{r.xrefopt1}, 1) << "wall hatching off";
  EXPECT_EQ(int{r.xrefopt2}, int{x.xref.xrefopt2}) << "untouched";
  EXPECT_TRUE(SymInstViewLinked(e));
  ExpectOneStep(before, stops);
}

}  // namespace
}  // namespace krvn::test

namespace krvn::test {
namespace {

TEST_F(EntityRowsTest, AFillIsAddedChangedAndRemovedByItsRowsEachAsOneStep) {
  const lgl_addr c = Circle({10, 10, 0}, 3);
  EntRecord k = Read(c);
  ent_set_knockout(k, 2);
  ASSERT_TRUE(ent_update(k));
  Settle();
  SetFillDialogHandler([](FillSettings& s) {
    s.bitmapFill = 0;
    s.fillInEntityColour = 0;
    s.fillColour = 3;
    s.patternStyle = 2;
    return true;
  });
  // Added: the settings from the dialog, and the knock-out gone.
  std::string before = Whole();
  int32_t stops = Stops();
  {
    TObjectPropertiesForm form;
    Open(form, c);
    EXPECT_FALSE(Enabled(form, kCapFillSettings)) << "no fill: nothing to set";
    EXPECT_FALSE(Enabled(form, kCapFillOutline));
    Choose(form, kCapFilled, 0);
    EXPECT_TRUE(Enabled(form, kCapFillSettings));
    Press(form, kCapFillSettings);
    form.Apply(form.BtnOk());
  }
  EntRecord e = Read(c);
  AtrRecord a;
  ASSERT_TRUE(FindFillAttribute(e, a));
  EXPECT_EQ(AtrName(a), kFillAtrName);
  const TKVFillData d = TKVFillData::FromText(AtrString(a));
  EXPECT_EQ(d.fillColour, 3);
  EXPECT_EQ(d.patternStyle, 2);
  EXPECT_EQ(int{ent_knockout(e)}, 0);
  ExpectOneStep(before, stops);

  // Unchanged: OK writes nothing.
  before = Whole();
  const int32_t records = buf->Count();
  {
    TObjectPropertiesForm form;
    Open(form, c);
    form.Apply(form.BtnOk());
  }
  EXPECT_EQ(Whole(), before);
  EXPECT_EQ(buf->Count(), records);

  // The outline option goes into the fill attribute.
  stops = Stops();
  {
    TObjectPropertiesForm form;
    Open(form, c);
    Choose(form, kCapFillOutline, 0);
    form.Apply(form.BtnOk());
  }
  ASSERT_TRUE(FindFillAttribute(Read(c), a));
  EXPECT_EQ(int{a.marked}, 1);
  ExpectOneStep(before, stops);

  // Removed.
  before = Whole();
  stops = Stops();
  {
    TObjectPropertiesForm form;
    Open(form, c);
    Choose(form, kCapFilled, 1);
    form.Apply(form.BtnOk());
  }
  EXPECT_FALSE(FindFillAttribute(Read(c), a));
  ExpectOneStep(before, stops);
}

TEST_F(EntityRowsTest, OnlyKindsThatCarryAFillShowTheFillRows) {
  const lgl_addr line = Line({0, 0, 0}, {5, 0, 0});
  const lgl_addr arrow = ArrowLine(1);
  const lgl_addr circle = Circle({10, 10, 0}, 2);
  for (const auto& [at, rows] : {std::pair{line, false}, std::pair{arrow, false}, std::pair{circle, true}}) {
    TObjectPropertiesForm form;
    Open(form, at);
    EXPECT_EQ(FindPropItem(&form.Items(), kCapFilled) != nullptr, rows);
  }
}

}  // namespace
}  // namespace krvn::test

namespace krvn::test {
namespace {

class DimensionRowsTest : public EntityRowsTest {
 protected:
  // A horizontal dimension over 0..1000 with the drawing's own units.
  lgl_addr AddDimension() {
    EntRecord d;
    EntInitDefault(d, kEntDimension, 0);
    d.dim.p1 = {0, 0, 0};
    d.dim.p2 = {1000, 0, 0};
    d.dim.p3 = {500, 100, 0};
    d.dim.dimtxtsz = 12;
    d.dim.dmtxtoff = 3;
    d.dim.dimint2 = 0;
    d.dim.dimtxtclr = 1;
    d.dim.dimticclr = 1;
    AddEntity(d, layer.addr);
    return d.addr;
  }
};

TEST_F(DimensionRowsTest, ADimensionsUnitTypeAndItsSwitchesAreItsOwnRowsAndOneStep) {
  const lgl_addr dim = AddDimension();
  Settle();
  const std::string before = Whole();
  const int32_t stops = Stops();
  TObjectPropertiesForm form;
  Open(form, dim);
  // The rows in their order, after the text style.
  int32_t last = -1;
  for (int32_t caption : {kCapTextStyle, kCapDimTextColour, kCapDimTickColour, kCapDimUnits, kCapDimStacked,
                          kCapDimUnitMarks, kCapDimFixedPlaces, kCapDimPlaces, kCapDimExtension1,
                          kCapDimExtension2, kCapScaleDependent, kCapShowValue, kCapHasPrefix, kCapHasSuffix}) {
    int32_t at = -1;
    for (int32_t i = 0; i < form.Items().Count(); ++i)
      if (form.Items().Item(i)->Caption == caption) at = i;
    EXPECT_GT(at, last) << caption;
    last = at;
  }
  // The drawing's own units use none of the switches.
  for (int32_t caption : {kCapDimStacked, kCapDimUnitMarks, kCapDimFixedPlaces, kCapDimPlaces})
    EXPECT_FALSE(Enabled(form, caption)) << caption;
  Choose(form, kCapDimUnits, 1);  // feet and inches
  EXPECT_TRUE(Enabled(form, kCapDimStacked));
  EXPECT_TRUE(Enabled(form, kCapDimUnitMarks));
  EXPECT_FALSE(Enabled(form, kCapDimFixedPlaces));
  Choose(form, kCapDimStacked, 0);     // stacked
  Choose(form, kCapDimUnitMarks, 1);   // no unit marks
  Choose(form, kCapDimExtension1, 1);  // the first extension line hidden
  form.Apply(form.BtnOk());

  const EntDimension d = Read(dim).dim;
  EXPECT_EQ(Copy(d.dimint2), 100);
  EXPECT_EQ(int{d.dimflag5}, 1);
  EXPECT_EQ(int{d.dimflag4}, 1) << "the record keeps the marks as an off byte";
  EXPECT_EQ(int{d.dimse1}, 1);
  EXPECT_EQ(int{d.dimse2}, 0);
  ExpectOneStep(before, stops);
}

TEST_F(DimensionRowsTest, DecimalUnitsOfferFixedPlacesAndThePlacesOnlyWhileFixed) {
  const lgl_addr dim = AddDimension();
  Settle();
  TObjectPropertiesForm form;
  Open(form, dim);
  Choose(form, kCapDimUnits, 3);  // 102, a decimal type
  EXPECT_TRUE(Enabled(form, kCapDimFixedPlaces));
  EXPECT_FALSE(Enabled(form, kCapDimPlaces));
  EXPECT_FALSE(Enabled(form, kCapDimStacked));
  Choose(form, kCapDimFixedPlaces, 0);
  EXPECT_TRUE(Enabled(form, kCapDimPlaces));
  Type(form, kCapDimPlaces, "3");
  form.Apply(form.BtnOk());
  const EntDimension d = Read(dim).dim;
  EXPECT_EQ(Copy(d.dimint2), 102);
  EXPECT_EQ(int{d.dimflag6}, 1);
  EXPECT_EQ(Copy(d.dimint3), 3);
}

TEST_F(DimensionRowsTest, ADimensionSwitchedToPaperSizeKeepsItsSizesThereAndBackAgain) {
  struct KeepScales {
    ScaleTableRecord kept = ScaleTable;
    ~KeepScales() { ScaleTable = kept; }
  } keep;
  ScaleTable.paperFactors[0] = 4 * 32.0;
  SetSavevarPlotScaleIndex(1);
  const lgl_addr dim = AddDimension();
  Settle();
  const std::string before = Whole();
  const int32_t stops = Stops();
  const double f = cvpaperdis(false, true, 1.0);
  ASSERT_NE(f, 1.0) << "the test needs a plot scale";
  {
    TObjectPropertiesForm form;
    Open(form, dim);
    Choose(form, kCapScaleDependent, 0);
    form.Apply(form.BtnOk());
  }
  EntRecord e = Read(dim);
  EXPECT_EQ(int{e.scaledep}, 1);
  EXPECT_NEAR(Copy(e.dim.dimtxtsz), 12 * f, 1e-9);
  EXPECT_NEAR(Copy(e.dim.dmtxtoff), 3 * f, 1e-9);
  ExpectOneStep(before, stops);
  {
    // The height shows in drawing size and goes back unchanged.
    TObjectPropertiesForm form;
    Open(form, dim);
    EXPECT_NEAR(Copy(form.Work().TextStyle.height), 12.0, 1e-9);
    Choose(form, kCapScaleDependent, 1);
    form.Apply(form.BtnOk());
  }
  e = Read(dim);
  EXPECT_EQ(int{e.scaledep}, 0);
  EXPECT_NEAR(Copy(e.dim.dimtxtsz), 12.0, 1e-9);
  EXPECT_NEAR(Copy(e.dim.dmtxtoff), 3.0, 1e-9);
}

TEST_F(DimensionRowsTest, APrefixSwitchedOnWithoutTextTakesTheDrawingsDefaultPrefix) {
  const lgl_addr dim = AddDimension();
  SetSavevarDimPrefixText("ca. ");
  Settle();
  TObjectPropertiesForm form;
  Open(form, dim);
  Choose(form, kCapHasPrefix, 0);
  form.Apply(form.BtnOk());
  AtrRecord a;
  const EntRecord e = Read(dim);
  ASSERT_TRUE(atr_find(lgl_addr{e.atrfirst}, kAtrDimPrefix, a));
  EXPECT_EQ(AtrString(a), "ca. ");
}

TEST_F(EntityRowsTest, AParagraphSwitchedToPaperSizeAndCentredKeepsItsSizesRight) {
  InstallParagraphText();
  auto made = TKVRTFText::NewObject(nullptr, kEntPlainText);
  auto* obj = static_cast<TKVRTFText*>(made.release());
  obj->AddPoint(point{0, 0, 0});
  obj->SetText("a");
  obj->Block2.TextHeight = 2;
  obj->Block1.Margin = 1;
  obj->Block1.HAlign = 0;
  obj->WrapWidth = 50;
  EntRecord p;
  EntInitDefault(p, kEntPlainText, obj->Id());
  AddEntity(p, layer.addr);
  objent_free(obj);
  Settle();
  const std::string before = Whole();
  const int32_t stops = Stops();
  const double f = cvpaperdis(false, true, 1.0);
  TObjectPropertiesForm form;
  Open(form, p.addr);
  Choose(form, kCapScaleDependent, 0);
  Choose(form, 4782, 1);  // centred
  form.Apply(form.BtnOk());
  auto* live = dynamic_cast<TKVRTFText*>(space.objects->ObjectOf(p.addr));
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(int{Read(p.addr).scaledep}, 1);
  EXPECT_NEAR(Copy(live->Block2.TextHeight), 2 * f, 1e-9);
  EXPECT_NEAR(Copy(live->Block1.Margin), 1 * f, 1e-9);
  EXPECT_NEAR(live->WrapWidth, 50 * f / 2, 1e-9) << "centred text is measured from its middle";
  ExpectOneStep(before, stops);
}

TEST_F(EntityRowsTest, AParagraphsLineFeedRowIsItsLineFeedByte) {
  InstallParagraphText();
  auto made = TKVRTFText::NewObject(nullptr, kEntPlainText);
  auto* obj = static_cast<TKVRTFText*>(made.release());
  obj->AddPoint(point{0, 0, 0});
  obj->SetText("a");
  EntRecord p;
  EntInitDefault(p, kEntPlainText, obj->Id());
  SetParaLineFeedIsHeight(p, true);
  AddEntity(p, layer.addr);
  objent_free(obj);
  Settle();
  const std::string before = Whole();
  const int32_t stops = Stops();
  TObjectPropertiesForm form;
  Open(form, p.addr);
  auto* row = qobject_cast<QComboBox*>(Row(form, kCapLineFeed)->Editor);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->currentIndex(), 0) << "shown on";
  Choose(form, kCapLineFeed, 1);
  form.Apply(form.BtnOk());
  EXPECT_FALSE(ParaLineFeedIsHeight(Read(p.addr)));
  ExpectOneStep(before, stops);
}

TEST_F(EntityRowsTest, AWallsOwnRowsSetItsReferenceLineDirectionAndThePointsJoins) {
  // The choice rows find their entries by text: each needs its own (the
  // frozen second message file leaves them empty).
  setMessageTexts("KrvnWin3.Msg", {{-1511, "outer left"}, {-1512, "left"}, {-1513, "centre"},
                                   {-1514, "right"},      {-1515, "outer right"}, {-1566, "Point"},
                                   {-1567, "No"},         {-1568, "Yes"},         {-1604, "8"},
                                   {-1605, "16"},         {-1606, "32"}});
  EntRecord w = StoredWall({{0, 0, 0}, {200, 0, 0}, {200, 200, 0}}, 96);
  Settle();
  const std::string before = Whole();
  const int32_t stops = Stops();
  cursor_point = point{190, 210, 0};  // nearest the third point
  TObjectPropertiesForm form;
  Open(form, w.addr);
  auto index = [&](int32_t caption) {
    return qobject_cast<QComboBox*>(Row(form, caption)->Editor)->currentIndex();
  };
  EXPECT_EQ(index(-1579), 2);
  EXPECT_EQ(index(-1580), 1) << "joins";
  EXPECT_TRUE(Enabled(form, -1603));
  Choose(form, -1519, 0);  // the first line
  Choose(form, -1581, 1);  // a tee at the third point
  EXPECT_FALSE(Enabled(form, -1603)) << "a tee has no end code of its own";
  Choose(form, -1579, 0);  // the first point only steers the rows
  EXPECT_EQ(index(-1581), 0);
  EXPECT_TRUE(Enabled(form, -1603));
  Choose(form, -1603, 1);  // middle lines stop at the faces
  Press(form, -1729);      // turned over
  form.Apply(form.BtnOk());

  auto* wall = dynamic_cast<TKVWalls*>(space.objects->ObjectOf(w.addr));
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(int{wall->Rec.refLine}, -2);
  EXPECT_EQ(int{wall->Rec.flip}, 1);
  ASSERT_NE(wall->PointData(2), nullptr);
  EXPECT_EQ(int{wall->PointData(2)->wallData[1]}, 1);
  EXPECT_EQ(int{wall->PointData(0)->wallData[1]}, 0);
  EXPECT_EQ(int{wall->PointData(0)->wallData[2]}, 16);
  ExpectOneStep(before, stops);
}

TEST_F(EntityRowsTest, AWallLeftAloneOrCancelledWritesNothingAndKeepsItsObject) {
  EntRecord w = StoredWall({{0, 0, 0}, {200, 0, 0}});
  Settle();
  const std::string before = Whole();
  const int32_t records = buf->Count();
  TObjectPropertiesForm form;
  Open(form, w.addr);
  Choose(form, -1579, 1);  // steering only
  EXPECT_FALSE(form.BtnApply()->isEnabled());
  form.Apply(form.BtnOk());
  EXPECT_EQ(Whole(), before);
  EXPECT_EQ(buf->Count(), records);

  // The rows edit the drawing's wall itself: Cancel puts it back.
  TObjectPropertiesForm cancelled;
  Open(cancelled, w.addr);
  Press(cancelled, -1729);
  Choose(cancelled, -1519, 4);
  EXPECT_TRUE(cancelled.BtnApply()->isEnabled());
  cancelled.BtnCancel()->click();
  EXPECT_EQ(Whole(), before);
  EXPECT_EQ(buf->Count(), records);
}

}  // namespace
}  // namespace krvn::test

namespace krvn::test {
namespace {

// A 100 x 50 polygon rising from 0 to 10 along x: slope 0.1.
EntRecord SlopedPolygon() {
  EntRecord e;
  ent_init(e, kEntPolygon);
  EntPolygon p = e.poly;
  p.nverts = 4;
  const point pts[4] = {{0, 0, 0}, {0, 50, 0}, {100, 50, 10}, {100, 0, 10}};
  for (int i = 0; i < 4; ++i) p.verts[i] = pts[i];
  e.poly = p;
  return e;
}

double HeightOf(const EntRecord& e, int i) {
  const EntPolygon p = e.poly;
  return p.verts[i].z;
}

TEST_F(EntityRowsTest, APolygonsSlopeRowsSetItsSlopeInEachFormAndRefuseValuesOutOfRange) {
  SetSavevarUnitSystem(0);  // rise per 12
  struct Case {
    int form;
    int32_t caption;
    std::string value;
    double high;  // the raised corners afterwards; the low edge stays at 0
  };
  const Case cases[] = {
      {0, kCapSlopeRise, "6", 50.0},          // 6 in 12: 0.5
      {1, kCapSlopeDegrees, "45", 100.0},     // tan 45 degrees
      {2, kCapSlopePercent, "20", 20.0},      // 0.2
      {0, kCapSlopeRise, "700", 10.0},        // beyond 685: refused, unchanged
      {2, kCapSlopePercent, "6000", 10.0},    // beyond 5700
      {1, kCapSlopeDegrees, "0.5", 10.0},     // below one degree
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EntRecord e = SlopedPolygon();
    AddEntity(e, layer.addr);
    Settle();
    TObjectPropertiesForm form;
    Open(form, e.addr);
    // The slope as it is, in the three forms.
    auto* rise = qobject_cast<QLineEdit*>(Row(form, kCapSlopeRise)->Editor);
    ASSERT_NE(rise, nullptr);
    EXPECT_EQ(rise->text().toStdString(), "1.2");  // 1.2 in 12
    EXPECT_TRUE(Enabled(form, kCapSlopeRise));
    EXPECT_FALSE(Enabled(form, kCapSlopeDegrees));
    Choose(form, kCapSlopeForm, c.form);
    EXPECT_TRUE(Enabled(form, c.caption));
    Type(form, c.caption, c.value);
    form.Apply(form.BtnOk());
    const EntRecord back = Read(e.addr);
    EXPECT_NEAR(HeightOf(back, 0), 0.0, 1e-9);
    EXPECT_NEAR(HeightOf(back, 2), c.high, 1e-6);
  }
}

TEST_F(EntityRowsTest, AFlatOrEdgelessPolygonShowsNoSlopeToEdit) {
  EntRecord flat;
  ent_init(flat, kEntPolygon);
  EntPolygon p = flat.poly;
  p.nverts = 3;
  p.verts[0] = point{0, 0, 0};
  p.verts[1] = point{10, 0, 0};
  p.verts[2] = point{0, 10, 0};
  flat.poly = p;
  AddEntity(flat, layer.addr);
  TObjectPropertiesForm form;
  Open(form, flat.addr);
  EXPECT_FALSE(Enabled(form, kCapSlopeForm));
  EXPECT_FALSE(Enabled(form, kCapSlopeRise));
  EntRecord twisted = flat;
  p.verts[1] = point{10, 0, 5};
  p.verts[2] = point{0, 10, 9};
  twisted.poly = p;
  AddEntity(twisted, layer.addr);
  TObjectPropertiesForm other;
  Open(other, twisted.addr);
  EXPECT_EQ(FindPropItem(&other.Items(), kCapSlopeForm), nullptr);
}

// A flat 100 x 50 polygon takes a slope about the edge the drawing window
// was picked at; a pick off its edges, or a value refused, leaves it flat.
TEST_F(EntityRowsTest, AFlatPolygonTurnsAboutTheEdgeUnderThePickPoint) {
  SetSavevarUnitSystem(0);  // rise per 12
  SetSavevarPickBoxHalfSize(3);
  ScreenBox.pixel = 1.0;  // an aperture of 3 units
  struct Case {
    const char* what;
    point pick;
    std::string rise;
    bool editable;
    double z[4];  // the vertices' heights afterwards
  };
  const Case cases[] = {
      {"first edge", {50, 0, 0}, "6", true, {0, 0, 25, 25}},
      {"second edge", {100, 25, 0}, "6", true, {50, 0, 0, 50}},
      {"closing edge", {0, 20, 0}, "6", true, {0, 50, 50, 0}},
      {"inside", {50, 25, 0}, "6", false, {0, 0, 0, 0}},
      {"refused rise", {50, 0, 0}, "700", true, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EntRecord e;
    ent_init(e, kEntPolygon);
    EntPolygon p = e.poly;
    p.nverts = 4;
    const point pts[4] = {{0, 0, 0}, {100, 0, 0}, {100, 50, 0}, {0, 50, 0}};
    for (int i = 0; i < 4; ++i) p.verts[i] = pts[i];
    e.poly = p;
    AddEntity(e, layer.addr);
    Settle();
    const int32_t stops = Stops();
    TObjectPropertiesForm form;
    form.SetPickPoint(c.pick);
    Open(form, e.addr);
    EXPECT_EQ(Enabled(form, kCapSlopeRise), c.editable);
    if (c.editable) {
      Type(form, kCapSlopeRise, c.rise);
      form.Apply(form.BtnOk());
    }
    const EntRecord back = Read(e.addr);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(HeightOf(back, i), c.z[i], 1e-6) << i;
    // The plan outline stays where it was.
    const EntPolygon q = back.poly;
    for (int i = 0; i < 4; ++i) {
      const point v = q.verts[i];
      EXPECT_NEAR(v.x, pts[i].x, 1e-9);
      EXPECT_NEAR(v.y, pts[i].y, 1e-9);
    }
    if (c.z[0] + c.z[2] == 0) continue;
    // One step: Undo lays the polygon flat again, Redo raises it again.
    EXPECT_EQ(Stops(), stops + 1);
    buf->UndoStep();
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(HeightOf(Read(e.addr), i), 0.0, 1e-9) << i;
    buf->RedoStep();
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(HeightOf(Read(e.addr), i), c.z[i], 1e-6) << i;
  }
}

TEST_F(EntityRowsTest, AMatrixsAnglesAndScalesRebuildItKeepingItsPosition) {
  // A polyline turned 30 degrees in plan, placed at (100, 50).
  EntRecord e;
  EntInitDefault(e, kEntPolyline, 0);
  lgl_addr first = NilAddr(), last = NilAddr();
  for (double x : {0.0, 10.0}) {
    PvertRecord v{};
    v.pnt = point{x, 0, 0};
    ASSERT_TRUE(polyvert_add(v, first, last));
  }
  e.pline.vfirst = first;
  e.pline.vlast = last;
  mat4 m;
  setrotate(m, kPi / 6, 2);
  cattran(m, 100, 50, 0);
  e.matrix = m;
  AddEntity(e, layer.addr);
  Settle();
  TObjectPropertiesForm form;
  Open(form, e.addr);
  // A polyline shows its angles only.
  EXPECT_EQ(FindPropItem(&form.Items(), kCapMatrixScaleX), nullptr);
  auto* z = qobject_cast<QLineEdit*>(Row(form, kCapMatrixAngleZ)->Editor);
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z->text().toStdString(), ang2str(kPi / 6, true));
  Type(form, kCapMatrixAngleZ, ang2str(kPi / 4, true));
  form.Apply(form.BtnOk());
  mat4 after = Read(e.addr).matrix;
  point angs, at;
  mat_rotangs(after, angs);
  mat_gettran(after, at);
  EXPECT_NEAR(angs.z, kPi / 4, 1e-9);
  EXPECT_NEAR(at.x, 100.0, 1e-9);
  EXPECT_NEAR(at.y, 50.0, 1e-9);

  // Another entity with its own matrix takes its scales too.
  EntRecord inst;
  ent_init(inst, kEntSymbol);
  inst.sym.symname.set("NONE");
  mat4 placed;
  setscale(placed, 2, 2, 1);
  catrotate(placed, kPi / 2, 2);
  cattran(placed, 7, 8, 0);
  inst.matrix = placed;
  AddEntity(inst, layer.addr);
  TObjectPropertiesForm other;
  Open(other, inst.addr);
  auto* sx = qobject_cast<QLineEdit*>(Row(other, kCapMatrixScaleX)->Editor);
  ASSERT_NE(sx, nullptr);
  Type(other, kCapMatrixScaleX, "3");
  other.Apply(other.BtnOk());
  {
    const mat4 turned = Read(inst.addr).matrix;
    after = turned;
  }
  point scales;
  mat_rotangs(after, angs);
  mat4 bare = after;
  mat_notran(bare);
  mat_unrotxyz(bare, angs);
  mat_scales(bare, scales);
  mat_gettran(after, at);
  EXPECT_NEAR(scales.x, 3.0, 1e-9);
  EXPECT_NEAR(scales.y, 2.0, 1e-9);
  EXPECT_NEAR(angs.z, kPi / 2, 1e-9);
  EXPECT_NEAR(at.x, 7.0, 1e-9);
  EXPECT_NEAR(at.y, 8.0, 1e-9);
}

}  // namespace
}  // namespace krvn::test
