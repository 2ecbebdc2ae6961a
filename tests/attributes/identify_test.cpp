// The Identify command run through the headless driver as a user meets it:
// picks that step through overlapping entities, the report lines, the match
// keys, and the ways out.

#include <cmath>
#include <cstring>

#include "attributes/identify/identify_command.h"
#include "attributes/identify/identify_match.h"
#include "attributes/identify/identify_reports.h"
#include "controls/property_item.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/distances.h"
#include "architecture/walls.h"
#include "core/dimension_settings.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/drawing_state.h"
#include "core/preferences.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_text.h"
#include "style_tables/linetypes/line_type_table.h"
#include "text/input/input_style.h"
#include "display/text_attr.h"
#include "core/key_queue.h"
#include "database/poly_vertices.h"
#include "database/selection_sets.h"
#include "edit2d/select_fixture.h"
#include "display/hatch_records.h"
#include "text/paragraph/para_text.h"
#include "core/text_composers.h"
#include "database/object_entities.h"

namespace krvn::test {
namespace {

// The message sink of a window with a coordinate toolbar.
class CoordBarSink : public RecordingMessageSink {
 public:
  bool hasCoordinateBar() const override { return true; }
  void setCoordinateBarText(const std::string& text) override { coordBar = text; }
  std::string coordBar;
};

class IdentifyTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    platform::SetMessageSink(&bar);
    // Distinct texts for the numbers the reports are told apart by.
    MessageTexts({{480, "A="},
                  {483, " P="},
                  {5154, " OPEN="},
                  {1514, " V="},
                  {763, "L="},
                  {904, " Z1="},
                  {905, " Z2="},
                  {911, "Z base "},
                  {924, " now"},
                  {1651, "matched"},
                  {kMsgIdentifyPick, "identify what"},
                  {kMsgIdentifyPickNext, "identify next"}});
  }
  void TearDown() override {
    platform::SetMessageSink(&sink);
    SelectTest::TearDown();
  }

  lgl_addr Polyline(const std::vector<std::pair<double, double>>& pts, bool closed) {
    EntRecord e;
    EntInitDefault(e, kEntPolyline, 0);
    lgl_addr f = NilAddr(), l = NilAddr();
    for (const auto& [x, y] : pts) {
      PvertRecord v;
      polyvert_init(v);
      v.pnt = {x, y, 0};
      EXPECT_TRUE(polyvert_add(v, f, l));
    }
    e.pline.vfirst = f;
    e.pline.vlast = l;
    e.pline.voidfirst = NilAddr();
    e.pline.voidlast = NilAddr();
    e.pline.closed = closed ? 1 : 0;
    AddEntity(e, layer.addr);
    return e.addr;
  }

  static std::string Rounded(double d) {
    std::string s;
    cvdisst_r(s, 255, d);
    return s;
  }
  const IdentifyState& State() {
    static const IdentifyState none{};
    const IdentifyState* s = RunningIdentify();
    return s ? *s : none;
  }
  // The window's sink is the one with the coordinate toolbar.
  std::string ErrorText() { return bar.line(platform::Panel::Error); }
  std::vector<int> Errors() { return bar.numbers(platform::Panel::Error); }

  CoordBarSink bar;
};

TEST_F(IdentifyTest, OverlappingLinesAreReportedInTurnAndAFourthPickWrapsRound) {
  const lgl_addr a = Line({0, 0, 0}, {10, 0, 0});
  const lgl_addr b = Line({0, 0, 0}, {10, 0, 0});
  const lgl_addr c = Line({0, 0, 0}, {10, 0, 0});
  mstate_result(kMenuIdentify);
  EXPECT_EQ(Menu(), 3);
  EXPECT_EQ(bar.line(platform::Panel::Message), "identify what");

  const auto key = [](lgl_addr x) { return (int64_t{x.page} << 32) | x.offset; };
  std::vector<int64_t> found;
  for (int i = 0; i < 3; ++i) {
    Click(5, 0);
    ASSERT_EQ(Menu(), 3);
    ASSERT_TRUE(State().identified) << "pick " << i;
    found.push_back(key(State().ent.addr));
    EXPECT_EQ(ssLength(kSelSetHighlight), 1);
    EXPECT_EQ(ssLength(kSelSetUnused), i + 1);
    EXPECT_EQ(bar.coordBar.rfind("L=", 0), 0u) << bar.coordBar;
  }
  EXPECT_EQ(bar.line(platform::Panel::Message), "identify next");
  // Each line once, from the top of the pile down.
  std::vector<lgl_addr> all{a, b, c};
  for (lgl_addr x : all) EXPECT_EQ(std::count(found.begin(), found.end(), key(x)), 1);

  const size_t before = Errors().size();
  Click(5, 0);  // every line has had its turn: the step wraps round to the first
  ASSERT_TRUE(State().identified);
  EXPECT_EQ(key(State().ent.addr), found[0]);
  EXPECT_EQ(ssLength(kSelSetUnused), 1);
  for (size_t i = before; i < Errors().size(); ++i) EXPECT_NE(Errors()[i], 101) << "no empty pick box";

  // Cancel: no highlight, sets 10 and 13 empty, nothing marked unused.
  int32_t code = 0;
  input_unwind(code);  // as when another command is chosen
  EXPECT_EQ(ssLength(kSelSetHighlight), 0);
  EXPECT_EQ(ssLength(kSelSetUnused), 0);
  EXPECT_FALSE(IdentifyActive());
  for (lgl_addr x : all) {
    Click(5, 0);  // the drawing is untouched: every line can be picked again
    EntRecord e;
    EXPECT_TRUE(ent_get(e, x, false));
  }
}

TEST_F(IdentifyTest, TheOnlyEntityUnderTheCursorIsIdentifiedAgainAndAnEmptyPlaceIsAMiss) {
  const lgl_addr only = Line({0, 0, 0}, {10, 0, 0});
  SetSavevarPickBoxHalfSize(5);  // an aperture of 0 would take the line from anywhere
  mstate_result(kMenuIdentify);
  for (int pick = 0; pick < 3; ++pick) {
    const size_t before = Errors().size();
    Click(5, 0);
    ASSERT_TRUE(State().identified) << "pick " << pick;
    EXPECT_TRUE(eq_lgl_addr(State().ent.addr, only)) << "pick " << pick;
    for (size_t i = before; i < Errors().size(); ++i) EXPECT_NE(Errors()[i], 101) << "pick " << pick;
  }
  // Far from the line the pick box is empty, whatever was stepped before.
  Click(5, 500);
  EXPECT_FALSE(State().identified);
  ASSERT_FALSE(Errors().empty());
  EXPECT_EQ(Errors().back(), 101);
  EXPECT_EQ(ssLength(kSelSetUnused), 0);
}

TEST_F(IdentifyTest, TheLineTypeFactorIsReportedAndMatchedAsAPlainNumber) {
  MessageTexts({{963, " F="}, {964, "factor "}});
  EntRecord e;
  EntInitDefault(e, kEntLine, 0);
  e.line.p1 = {0, 0, 0};
  e.line.p2 = {10, 0, 0};
  e.factor = 8.0;  // a quarter inch, were it a length
  AddEntity(e, layer.addr);
  StateRec.props.factor = 1.0;
  mstate_result(kMenuIdentify);
  Click(5, 0);
  ASSERT_TRUE(State().identified);
  std::string eight;
  strcat_real(eight, 255, 8.0);
  // The number alone, with no length's marks after it.
  EXPECT_NE(ErrorText().find(" F=" + eight + " "), std::string::npos) << ErrorText();
  FnKey(7);  // match the factor
  const double factor = StateRec.props.factor;  // copied: the record is packed
  EXPECT_EQ(factor, 8.0);
  EXPECT_EQ(ErrorText(), "factor " + eight + " now");
}

TEST_F(IdentifyTest, ShiftF10EndsRemovingTheHighlightAndTheStepMarks) {
  Line({0, 0, 0}, {10, 0, 0});
  Line({0, 0, 0}, {10, 0, 0});
  mstate_result(kMenuIdentify);
  Click(5, 0);
  Click(5, 0);
  ASSERT_EQ(ssLength(kSelSetUnused), 2);
  Exit();
  EXPECT_NE(Menu(), kMenuIdentify);
  EXPECT_EQ(ssLength(kSelSetHighlight), 0);
  EXPECT_EQ(ssLength(kSelSetUnused), 0);
  EXPECT_EQ(Copy(bar.coordBar), "");
}

TEST_F(IdentifyTest, PolylinePerimeterLeavesOutTheClosingSegmentOnlyWhenOpen) {
  Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false);
  Polyline({{20, 0}, {30, 0}, {30, 10}, {20, 10}}, true);
  mstate_result(kMenuIdentify);
  Click(5, 0);
  ASSERT_TRUE(State().identified);
  EXPECT_NE(bar.coordBar.find(" OPEN=" + Rounded(30)), std::string::npos) << bar.coordBar;
  EXPECT_EQ(bar.coordBar.find(" P="), std::string::npos) << bar.coordBar;
  Click(25, 0);
  ASSERT_TRUE(State().identified);
  EXPECT_NE(bar.coordBar.find(" P=" + Rounded(40)), std::string::npos) << bar.coordBar;
  EXPECT_EQ(bar.coordBar.find(" OPEN="), std::string::npos) << bar.coordBar;
}

TEST_F(IdentifyTest, ACircleExtrudedDownwardsReportsAPositiveVolume) {
  EntRecord e;
  EntInitDefault(e, kEntCircle, 0);
  e.circle.centre = {0, 0, 0};
  e.circle.radius = 1;
  e.circle.startang = 0;
  e.circle.endang = 2 * 3.141592653589793;
  e.circle.z1 = 0;
  e.circle.z2 = -5;  // the height lies below the base, further from 0
  AddEntity(e, layer.addr);
  const IdentifyLines down = BuildIdentifyReport(e, EntPropMap(e));
  e.circle.z2 = 5;
  const IdentifyLines up = BuildIdentifyReport(e, EntPropMap(e));
  const auto volume = [](const std::string& g) {
    const size_t at = g.find(" V=");
    return at == std::string::npos ? std::string("none") : g.substr(at + 3, g.find(' ', at + 3) - at - 3);
  };
  EXPECT_NE(volume(up.geometry), "none") << up.geometry;
  EXPECT_EQ(volume(down.geometry), volume(up.geometry)) << down.geometry;
}

TEST_F(IdentifyTest, PropertyMapByKind) {
  struct Case {
    int32_t kind;
    bool spacing, weight, factor;
    int32_t count;
  } const cases[] = {
      {kEntLine, true, true, true, 2},    {kEntCircle, true, true, false, 2},
      {kEntBezier, false, false, false, 2}, {kEntPoint, false, false, false, 1},
      {kEntText, false, false, false, 1}, {kEntDimension, true, true, true, 1},
      {kEntSymbol, false, false, false, 4}, {kEntXRef, true, false, false, 5},
      {kEntCylinder, true, true, true, 3}, {kEntPlainText, true, true, true, 0},
  };
  for (const Case& c : cases) {
    EntRecord e;
    EntInitDefault(e, c.kind, 0);
    const EntPropMapRec m = EntPropMap(e);
    EXPECT_EQ(Copy(m.hasSpacing), c.spacing) << c.kind;
    EXPECT_EQ(Copy(m.hasWeight), c.weight) << c.kind;
    EXPECT_EQ(Copy(m.hasFactor), c.factor) << c.kind;
    EXPECT_EQ(Copy(m.elevCount), c.count) << c.kind;
  }
}

TEST_F(IdentifyTest, MatchKeysMakeThePickedPropertiesCurrent) {
  EntRecord e;
  EntInitDefault(e, kEntLine, 0);
  e.line.p1 = {0, 0, -10};
  e.line.p2 = {10, 0, 4};
  const EntProps defaults = StateRec.props;
  StateRec.props.weight = 7;  // what the line is drawn with
  StateRec.props.color = 12;
  AddEntity(e, layer.addr);
  StateRec.props = defaults;
  mstate_result(kMenuIdentify);
  Click(5, 0);
  ASSERT_TRUE(State().identified);
  FnKey(8);  // elevation 1
  EXPECT_EQ(SavevarZBase(), -10.0);
  EXPECT_EQ(ErrorText().rfind("Z base -", 0), 0u) << ErrorText();
  FnKey(6);  // after a pick F6 matches the weight
  EXPECT_EQ(StateRec.props.weight, 7);
  FnKey(3);
  EXPECT_EQ(StateRec.props.color, 12);
}

TEST_F(IdentifyTest, F6TogglesTheSearchedLayersOnlyBeforeAPick) {
  Line({0, 0, 0}, {10, 0, 0});
  mstate_result(kMenuIdentify);
  FnKey(6);
  EXPECT_EQ(State().layersSearched, 0);
  ASSERT_FALSE(Errors().empty());
  EXPECT_EQ(Errors().back(), kMsgLayersSearchedOff);
  FnKey(6);
  EXPECT_EQ(State().layersSearched, 1);
  Click(5, 0);
  const int32_t weight = StateRec.props.weight;
  FnKey(16);  // Shift+F6 does nothing; Shift+F5 toggles once identified
  FnKey(15);
  EXPECT_EQ(State().layersSearched, 0);
  EXPECT_EQ(StateRec.props.weight, weight);
}

TEST_F(IdentifyTest, ShiftF8ShowsOnlyItsOwnMessageAndOffersShiftF7) {
  Line({0, 0, 0}, {10, 0, 0});
  mstate_result(kMenuIdentify);
  Click(5, 0);
  FnKey(17);  // Shift+F7 before Shift+F8 does nothing
  EXPECT_EQ(Menu(), 3);
  EXPECT_TRUE(IdentifyActive());
  const size_t before = bar.writes.size();
  FnKey(18);
  size_t errors = 0;
  for (size_t i = before; i < bar.writes.size(); ++i)
    if (bar.writes[i].panel == platform::Panel::Error) ++errors;
  EXPECT_EQ(errors, 1u);
  EXPECT_EQ(ErrorText().rfind("matched", 0), 0u) << ErrorText();
  EXPECT_TRUE(State().matched);
  EXPECT_EQ(lbl_key_code(17), kLabelDrawAnother);

  // Shift+F7 ends Identify and queues key 3 to draw another line.
  keyqueue_clear();
  Script(3003, 0, [](uint8_t, void*, void*) { return 0; });
  FnKey(17);
  EXPECT_FALSE(IdentifyActive());
  EXPECT_EQ(ssLength(kSelSetHighlight), 0);
}

TEST_F(IdentifyTest, EditKeysAreQueuedInTheirOrder) {
  struct Case {
    int32_t kind;
    std::vector<int32_t> keys;
  } const cases[] = {
      {kEntLine, {3}},
      {kEntArc, {3, 344}},
      {kEntDimension, {3, 349, 322, 315}},
      {kEntCone, {3, 347, 349, 323}},
      {kEntRevolution, {3, 347, 349, 345}},
      {kEntSpreadsheet, {}},
  };
  for (const Case& c : cases) {
    keyqueue_clear();
    EntRecord e;
    EntInitDefault(e, c.kind, 0);
    IdentifyEditKeys(e);
    std::vector<int32_t> got;
    while (keyqueue_haskeys() && got.size() < 10) got.push_back(keyqueue_get());
    EXPECT_EQ(got, c.keys) << c.kind;
  }
}

TEST_F(IdentifyTest, AWallSideLineReportsOnlyItsSide) {
  EntRecord e;
  EntInitDefault(e, kEntLine, 0);
  e.line.p1 = {0, 0, 0};
  e.line.p2 = {10, 0, 0};
  e.extra[0] = kWallLinkSide;
  e.extra[1] = -2;
  MessageTexts({{2125, "wall"}, {2126, " side "}, {2127, " left"}, {2128, " right"}});
  const IdentifyLines lines = BuildIdentifyReport(e, EntPropMap(e));
  EXPECT_EQ(Copy(lines.property), "wall side 2 left");
  EXPECT_EQ(Copy(lines.geometry), "");
}

TEST_F(IdentifyTest, TextMatchesMakeTheTextsFontSizesAndJustificationCurrent) {
  EntRecord t;
  EntInitDefault(t, kEntText, 0);
  t.text.p1 = {0, 0, 0};
  t.text.size = 20;
  t.text.aspect = 1.5;
  t.text.slant = 0.25;
  t.text.angle = 0.5;
  t.text.halign = 2;
  t.text.valign = 3;
  t.text.font.set("romans");
  t.text.fontkind = 0;
  t.text.text.set("ABC");
  t.weight = 3;
  t.scaledep = 0;
  StateRec.props.weight = 3;  // a new entity takes the current weight
  AddEntity(t, layer.addr);
  const EntRecord e = ReadEntity(t.addr);
  MessageTexts({{1509, "font "}});
  MatchFont(e);
  EXPECT_EQ(SavevarFontName(), "romans");
  EXPECT_EQ(ErrorText(), "font ROMANS now");
  MatchTextHeight(e);
  EXPECT_DOUBLE_EQ(Savevar.Get<double>(text_settings::kTextSize), 20.0);
  EXPECT_FALSE(SavevarTextScale());
  MatchTextAngle(e);
  EXPECT_DOUBLE_EQ(Savevar.Get<double>(text_settings::kTextAngle), 0.5);
  MatchTextWeight(e);
  EXPECT_EQ(Savevar.Get<int32_t>(text_settings::kTextWeight), 3);
  MatchSlant(e);
  EXPECT_DOUBLE_EQ(Savevar.Get<double>(text_settings::kTextSlant), 0.25);
  MatchAspect(e);
  EXPECT_DOUBLE_EQ(Savevar.Get<double>(text_settings::kTextAspect), 1.5);
  MatchJustification(e);
  EXPECT_EQ(int{CurrentTextJustify().halign}, 2);
  EXPECT_EQ(int{CurrentTextJustify().valign}, 3);
}

TEST_F(IdentifyTest, APaperSizeTextsHeightIsMatchedInDrawingUnitsWithTheTextScaleOn) {
  EntRecord t;
  EntInitDefault(t, kEntText, 0);
  t.text.size = 2;
  t.text.aspect = 1;
  t.text.text.set("A");
  t.scaledep = 1;
  AddEntity(t, layer.addr);
  MatchTextHeight(ReadEntity(t.addr));
  EXPECT_DOUBLE_EQ(Savevar.Get<double>(text_settings::kTextSize), cvpaperdis(false, false, 2.0));
  EXPECT_EQ(SavevarTextScale(), !Prefs.NoTextScale);
}

TEST_F(IdentifyTest, ADimensionsSettingsAndAConstructionLinesAreMatchedWhole) {
  EntRecord d;
  EntInitDefault(d, kEntDimension, 0);
  d.dim.p1 = {0, 0, 0};
  d.dim.p2 = {1000, 0, 0};
  d.dim.p3 = {500, 100, 0};
  d.dim.dimtxtsz = 14;
  d.dim.dimint2 = 104;
  d.dim.dimint3 = 2;
  d.dim.dimse1 = 1;
  d.dim.dimtic = 1;
  d.dim.dmticwt = 4;
  d.dim.dimtxtclr = 5;
  AddEntity(d, layer.addr);
  EntRecord back = ReadEntity(d.addr);
  AtrRecord a;
  atr_init(a, kAtrString);
  SetAtrName(a, "*Dim_NoDim*");
  ASSERT_TRUE(atr_add2ent(a, back));
  MatchDimSettings(ReadEntity(d.addr));
  EXPECT_DOUBLE_EQ(SavevarDimtxtsz(), 14.0);
  EXPECT_EQ(SavevarDimInt2(), 104);
  EXPECT_EQ(SavevarDimInt3(), 2);
  EXPECT_TRUE(SavevarDimse1());
  EXPECT_EQ(SavevarDimtic(), 1);
  EXPECT_EQ(SavevarDmticwt(), 4);
  EXPECT_EQ(SavevarDimtxtclr(), 5);
  EXPECT_TRUE(SavevarDimSupressText());

  EntRecord c;
  EntInitDefault(c, kEntConstLine, 0);
  c.color = 9;
  c.winltype = 3;
  c.overshoot = 16;
  const int32_t colour = StateRec.props.color;
  MatchColour(c);  // a construction line's colour is not the current colour
  EXPECT_EQ(StateRec.props.color, colour);
  MatchKind27(c);
  EXPECT_EQ(SavevarConstLinesColour(), 9);
  EXPECT_EQ(int{SavevarConstLinesWinLType()}, 3);
  EXPECT_DOUBLE_EQ(SavevarConstLinesSpacing(), 16.0);
}

TEST_F(IdentifyTest, ShiftF8OnATextMatchesItsTextSettingsQuietly) {
  EntRecord t;
  EntInitDefault(t, kEntText, 0);
  t.text.p1 = {0, 0, 0};
  t.text.size = 30;
  t.text.aspect = 1;
  t.text.text.set("WWWWWWWW");
  AddEntity(t, layer.addr);
  mstate_result(kMenuIdentify);
  Click(20, 10);
  ASSERT_TRUE(State().identified);
  const size_t before = bar.writes.size();
  FnKey(18);
  size_t errors = 0;
  for (size_t i = before; i < bar.writes.size(); ++i)
    if (bar.writes[i].panel == platform::Panel::Error) ++errors;
  EXPECT_EQ(errors, 1u);
  EXPECT_DOUBLE_EQ(Savevar.Get<double>(text_settings::kTextSize), 30.0);
}

TEST_F(IdentifyTest, AWallsStyleBecomesTheCurrentWallStyleAndItsKeyNamesIt) {
  InstallArchitecture();
  InstallLineTypeHooks();
  const std::string standard = msg_get(4734);
  SetSavevarWallStyle(standard);
  TKVWalls made(nullptr, kEntWall);
  made.AddPointEx({0, 0, 0}, true, 8, false, true);
  made.AddPointEx({200, 0, 0}, true, 8, false, true);
  EntRecord w;
  EntInitDefault(w, kEntWall, made.Id());
  AddEntity(w, layer.addr);
  const EntRecord stored = ReadEntity(w.addr);
  TKVArch* arch = ArchObjectOf(stored);
  ASSERT_NE(arch, nullptr);
  const std::string style = arch->GetStyleName();
  ASSERT_FALSE(style.empty());
  SetSavevarWallStyle("ANOTHER");
  MatchObjectStyle(stored, true);
  EXPECT_EQ(SavevarWallStyle(), style);
}

TEST_F(IdentifyTest, TheHatchKeysMakeThePickedHatchCurrent) {
  const lgl_addr a = Line({0, 0, 0}, {10, 0, 0});
  EntRecord e = ReadEntity(a);
  HatchRec h;
  HatchRecDefaults(h);  // associative
  SetHatchRecName(h, "BRICK");
  h.fillRule = 2;
  h.angle = 0.5;
  h.scale = 3.0;
  h.origin = point{1, 2, 3};
  h.bndVisible = 0;
  WriteEntHatch(e, h, kHatchFollowAngle, false);
  MessageTexts({{2083, "associative"}, {2084, "hatch scale "}, {2085, " angle "}, {2087, "pattern "},
                {2088, "scale "}, {2089, "angle "}, {2090, "origin"}, {2091, "hatch matched"},
                {2106, "boundary hidden"}, {4652, "origin stays"}, {4653, "angle turns"}});
  SetSavevarHatchMode(1);
  SetSvHatchPattern("NONE");
  SetSavevarHatchFollow(kHatchFollowOrigin);
  mstate_result(kMenuIdentify);
  Click(5, 0);
  ASSERT_TRUE(State().hasHatch);
  FnKey(10);
  ASSERT_EQ(State().sub, kIdHatchKeys);
  EXPECT_EQ(ErrorText().rfind("hatch scale 3", 0), 0u) << ErrorText();

  struct Step {
    int key;
    const char* line;
  } const steps[] = {{1, "associative"},    {2, "pattern BRICK"}, {3, "scale 3"},
                     {4, "angle "},         {5, "origin"},        {7, "boundary hidden"},
                     {8, "origin stays"},   {9, "angle turns"}};
  for (const Step& st : steps) {
    FnKey(st.key);
    EXPECT_EQ(ErrorText().rfind(st.line, 0), 0u) << st.key << ": " << ErrorText();
  }
  EXPECT_EQ(SavevarHatchMode(), 12) << "associative, fill rule 2";
  EXPECT_EQ(SvHatchPattern(), "BRICK");
  EXPECT_DOUBLE_EQ(SavevarHatchScale(), 3.0);
  EXPECT_DOUBLE_EQ(SavevarHatchAngle(), 0.5);
  const point o = SavevarHatchOrigin();
  EXPECT_EQ(o.y, 2.0);
  EXPECT_EQ(int{SavevarHatchFollow()}, kHatchFollowAngle) << "origin cleared, angle set";
  EXPECT_EQ(State().sub, kIdHatchKeys);

  // Shift+F8 shows only its own message; Shift+F10 goes back to the pick.
  SetSvHatchPattern("NONE");
  const size_t before = bar.writes.size();
  FnKey(18);
  size_t errors = 0;
  for (size_t i = before; i < bar.writes.size(); ++i)
    if (bar.writes[i].panel == platform::Panel::Error) ++errors;
  EXPECT_EQ(errors, 1u);
  EXPECT_EQ(ErrorText(), "hatch matched");
  EXPECT_EQ(SvHatchPattern(), "BRICK");
  FnKey(20);
  EXPECT_EQ(State().sub, kIdPick);
  EXPECT_TRUE(IdentifyActive());
}

TEST_F(IdentifyTest, TheHatchKindKeyFollowsTheDefinitionsKind) {
  struct Case {
    uint8_t kind, rule;
    int32_t mode;
  } const cases[] = {{4, 2, 12}, {4, 0, 11}, {3, 1, 3}, {7, 1, 1}};
  for (const Case c : cases) {
    HatchRec h;
    HatchRecDefaults(h);
    h.defKind = c.kind;
    h.fillRule = c.rule;
    SetSavevarHatchMode(5);
    MatchHatchKind(h);
    EXPECT_EQ(SavevarHatchMode(), c.mode) << int{c.kind} << "/" << int{c.rule};
  }
}

TEST_F(IdentifyTest, ArticleKeysMakeThatArticleCurrentAndKeysBeyondThemDoNothing) {
  MessageTexts({{2219, "article "}, {2349, " no. "}});
  const lgl_addr a = Line({0, 0, 0}, {10, 0, 0});
  EntRecord e = ReadEntity(a);
  auto add = [&](const std::string& code, const std::string& first, const std::string& second,
                 const std::string& text) {
    AtrRecord r;
    atr_init(r, kAtrArticle);
    SetAtrName(r, ArticleAtrName(code));
    AtrArticle art{};
    art.artName[0] = static_cast<uint8_t>(first.size());
    std::memcpy(art.artName + 1, first.data(), first.size());
    art.artExt[0] = static_cast<uint8_t>(second.size());
    std::memcpy(art.artExt + 1, second.data(), second.size());
    art.artText[0] = static_cast<uint8_t>(text.size());
    std::memcpy(art.artText + 1, text.data(), text.size());
    art.artNum = 4;
    r.value.art = art;
    ASSERT_TRUE(atr_link2ent(r, e));
  };
  add("CHAIR001", "12", "3", "Office chair");
  add("TABLE002", "40", "1", "Oak desk");
  ASSERT_TRUE(ent_update(e));
  mstate_result(kMenuIdentify);
  Click(5, 0);
  ASSERT_TRUE(State().hasArticles);
  EXPECT_EQ(State().articleCount, 2);
  FnKey(11);
  ASSERT_EQ(State().sub, kIdArticles);
  SetSavevarArticleKey("");
  FnKey(3);  // no third article
  EXPECT_EQ(SavevarArticleKey(), "");
  EXPECT_EQ(State().sub, kIdArticles);
  FnKey(2);
  EXPECT_EQ(SavevarArticleKey(), "TABLE002");
  EXPECT_EQ(ErrorText(), "article Oak desk no. 40.1");
  // Any other key goes to the settings menus, and the articles come back
  // at the same depth.
  const int32_t depth = Depth();
  SetSavevarInputStyle(0);
  Key(180);  // input style 2
  EXPECT_EQ(SavevarInputStyle(), 2);
  EXPECT_EQ(State().sub, kIdArticles);
  EXPECT_EQ(Depth(), depth);
  FnKey(1);
  EXPECT_EQ(SavevarArticleKey(), "CHAIR001");
  FnKey(20);
  EXPECT_EQ(State().sub, kIdPick);
}

TEST_F(IdentifyTest, ShiftF8TakesAnArrowsSettingsWithPaperSizesInDrawingUnits) {
  const lgl_addr pl = Polyline({{0, 0}, {10, 0}}, false);
  EntRecord e = ReadEntity(pl);
  e.scaledep = 1;
  AtrRecord arrow;
  atr_init(arrow, kAtrString);
  SetAtrName(arrow, "*KV-ARROW");
  ArrowSettings set{};
  set.style = 1;
  set.size = 2;
  set.width = 0.5;
  set.length = 1.5;
  set.filled = 1;
  set.symScale = 1;
  set.atStart = 1;
  arrow_settings_write(arrow, set);
  ASSERT_TRUE(atr_link2ent(arrow, e));
  ASSERT_TRUE(ent_update(e));
  CurrentArrow() = CurrentArrowRec{};
  mstate_result(kMenuIdentify);
  Click(5, 0);
  ASSERT_TRUE(State().identified);
  FnKey(18);
  const CurrentArrowRec cur = CurrentArrow();
  EXPECT_EQ(cur.settings.style, 1);
  EXPECT_NEAR(cur.settings.size, cvpaperdis(false, false, 2.0), 1e-9);
  EXPECT_EQ(cur.settings.width, 0.5);
  EXPECT_EQ(cur.settings.length, 1.5);
  EXPECT_EQ(int{cur.settings.filled}, 1);
  EXPECT_EQ(int{cur.on}, 1);
  EXPECT_EQ(int{cur.option}, 1);

  // A symbol head hands on its symbol and leaves the sizes as they were.
  set.style = 5;
  set.size = 9;
  arrow_settings_write(arrow, set);
  SetAtrString(arrow, "ARROWSYM");
  MatchArrowSettings(arrow, 0);
  EXPECT_EQ(CurrentArrow().settings.style, 5);
  EXPECT_NEAR(CurrentArrow().settings.size, cvpaperdis(false, false, 2.0), 1e-9);
  EXPECT_EQ(ArrowSymbolName(), "ARROWSYM");
}


// References, dimensions, walls and paragraph texts get their own report
// before the tail: the reference's shown name, the dimension's units, the
// wall's style with its first segment, the paragraph's text settings.
TEST_F(IdentifyTest, ReferencesDimensionsWallsAndParagraphsGetTheirOwnReports) {
  MessageTexts({{2995, "XREF:"}, {4864, " UNITS:"}, {5678, " FILLED:"}, {5115, "JUST:"}, {219, "H="}, {1691, " F="}});
  setMessageTexts("KrvnWin3.Msg", {{1714, "WALL:"}});

  EntRecord x;
  EntInitDefault(x, kEntXRef, 0);
  x.xref.xrefpath.set("plan.kvd");
  x.xref.xrefidx = 0;
  AddEntity(x, layer.addr);
  using Named = std::pair<const char*, const char*>;
  for (const auto& [key, value] : {Named{"KV-XREF", "plan.kvd"}, Named{"DISPNAME", "Ground floor"}}) {
    AtrRecord a;
    atr_init(a, kAtrLongString);
    SetAtrName(a, key);
    SetAtrString(a, value);
    ASSERT_TRUE(atr_add2ent(a, x));
  }
  const EntRecord xref = ReadEntity(x.addr);
  const IdentifyLines xl = BuildIdentifyReport(xref, EntPropMap(xref));
  EXPECT_EQ(xl.geometry.rfind("XREF:Ground floor - ", 0), 0u) << xl.geometry;
  EXPECT_NE(xl.geometry.find("plan"), std::string::npos) << xl.geometry;

  EntRecord d;
  EntInitDefault(d, kEntDimension, 0);
  d.dim.dimint2 = 0;
  const IdentifyLines dl = BuildIdentifyReport(d, EntPropMap(d));
  EXPECT_EQ(dl.geometry.rfind(" UNITS:", 0), 0u) << dl.geometry;
  EXPECT_NE(dl.geometry.find(" FILLED:"), std::string::npos) << dl.geometry;

  InstallArchitecture();
  InstallLineTypeHooks();
  SetSavevarWallStyle(msg_get(4734));
  TKVWalls made(nullptr, kEntWall);
  made.AddPointEx({0, 0, 0}, true, 8, false, true);
  made.AddPointEx({200, 0, 0}, true, 8, false, true);
  EntRecord w;
  EntInitDefault(w, kEntWall, made.Id());
  AddEntity(w, layer.addr);
  const EntRecord wall = ReadEntity(w.addr);
  const IdentifyLines wl = BuildIdentifyReport(wall, EntPropMap(wall));
  std::string length;
  strcat_dis(length, 255, 200.0);
  EXPECT_EQ(wl.geometry.rfind("WALL:" + ArchObjectOf(wall)->GetStyleName() + "  L=" + length, 0), 0u) << wl.geometry;

  InstallParagraphText();
  auto para = TKVRTFText::NewObject(nullptr, kEntPlainText);
  auto* obj = static_cast<TKVRTFText*>(para.release());
  obj->AddPoint(point{0, 0, 0});
  obj->Block2.TextHeight = 7;
  obj->SetFontName("Courier");
  obj->Block2.FontKind = 1;
  obj->SetText("x");
  EntRecord t;
  EntInitDefault(t, kEntPlainText, obj->Id());
  AddEntity(t, layer.addr);
  objent_free(obj);
  const EntRecord text = ReadEntity(t.addr);
  const IdentifyLines tl = BuildIdentifyReport(text, EntPropMap(text));
  EXPECT_EQ(tl.geometry.rfind("JUST:", 0), 0u) << tl.geometry;
  std::string height;
  strcat_dis3(height, 255, 7.0);
  EXPECT_EQ(tl.property.rfind("H=" + height, 0), 0u) << tl.property;
  EXPECT_NE(tl.property.find(" F=Courier.ttf"), std::string::npos) << tl.property;
}

}  // namespace
}  // namespace krvn::test
