// The dimension entity from its settings and its regeneration: the record
// DimEntInit fills, the readable-angle rule, the pieces a regeneration
// makes (taken as real entities) for the extension lines, the dimension
// line whole or broken, end marks and their fit, the text inside, above
// or outside, tolerances and limits, and damaged records.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "dimension_fixture.h"
#include "core/messages.h"
#include "core/number_format.h"
#include "core/numbers.h"
#include "text/dimensions/dim_text.h"

namespace krvn::test {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180;

TEST(DimReadableTest, TurnsLeftwardAnglesWithoutReducingAgain) {
  struct Case {
    double in, out;
  } cases[] = {{100, 280}, {91, 91}, {91.5, 271.5}, {271, 451}, {272, 272}, {-90, 450}, {450, 90}};
  for (const Case& c : cases) EXPECT_NEAR(DimReadable(c.in * kDeg), c.out * kDeg, 1e-9) << c.in;
  EXPECT_NEAR(DimReadablePlain(90.5 * kDeg), 270.5 * kDeg, 1e-9);
}

TEST_F(DimensionTest, EntInitMeasuresAlongTheOrientation) {
  struct Case {
    int32_t orientation;
    point p1, p2, p3;
    double length;
  } cases[] = {
      {1, {5, 0, 0}, {5, 30, 0}, {40, 7, 0}, 30},
      {0, {0, 0, 0}, {30, 40, 0}, {0, -50, 0}, 30},
      {2, {0, 0, 0}, {30, 40, 0}, {3, 4, 0}, 50},
  };
  for (const Case& c : cases) {
    SetSavevarDimOrientation(c.orientation);
    const EntRecord e = Dim(c.p1, c.p2, c.p3);
    EXPECT_EQ(e.kind, kEntDimension);
    EXPECT_NEAR(Copy(e.dim.measlen), c.length, 1e-9) << c.orientation;
    EXPECT_EQ(Copy(e.dim.txtmode), c.orientation);
  }
  // On the line through both points the aligned direction is theirs.
  SetSavevarDimOrientation(2);
  EXPECT_NEAR(Copy(Dim({0, 0, 0}, {30, 40, 0}, {3, 4, 0}).dim.txtangle), std::atan2(40, 30), 1e-9);
  SetSavevarDimAssociative(false);
  EXPECT_EQ(Copy(Dim({0, 0, 0}, {30, 0, 0}, {0, 9, 0}).dim.measlen), 0.0);
}

TEST_F(DimensionTest, EntInitTakesTheTickWeightForTicksOnly) {
  SetSavevarDmticwt(4);
  SetSavevarDimtic(kDimTick);
  EXPECT_EQ(Copy(Dim({0, 0, 0}, {30, 0, 0}, {0, 9, 0}).dim.dmticwt), 4);
  SetSavevarDimtic(kDimDot);
  EXPECT_EQ(Copy(Dim({0, 0, 0}, {30, 0, 0}, {0, 9, 0}).dim.dmticwt), 1);
}

TEST_F(DimensionTest, RecomputeOutputsNothingAndWritesTheResults) {
  EntRecord e = Dim({0, 0, 0}, {100, 0, 0}, {50, 40, 0});
  EntDimension d = e.dim;
  d.measlen = 0;
  d.txtfixang = 9;
  e.dim = d;
  const size_t before = Stored().size();
  DimRecompute(e);
  EXPECT_EQ(Stored().size(), before);
  const EntDimension r = e.dim;
  EXPECT_NEAR(r.measlen, 100, 1e-9);
  EXPECT_NEAR(r.txtfixang, 0, 1e-12);
  EXPECT_NEAR(r.p3.x, 0, 1e-9);
  EXPECT_NEAR(r.p3.y, 40, 1e-9);
  EXPECT_NEAR(r.txtangle2, 0, 1e-12);
  EXPECT_GT(r.p4.y, 40 - 10);  // the text sits on the line
}

TEST_F(DimensionTest, PiecesFollowTheSettings) {
  struct Case {
    const char* name;
    void (*set)();
    point p2;
    int lines, circles, polygons, texts;
  } cases[] = {
      // Two extension lines, the line broken around the text, two ticks.
      {"ticks, text inside", [] {}, {100, 0, 0}, 6, 0, 0, 1},
      {"first extension line off", [] { SetSavevarDimse1(true); }, {100, 0, 0}, 5, 0, 0, 1},
      {"text above: one whole line", [] { SetSavevarDimtad(true); }, {100, 0, 0}, 5, 0, 0, 1},
      {"open arrow heads: two lines each", [] { SetSavevarDimtic(kDimArrowHead); }, {100, 0, 0}, 8, 0, 0, 1},
      {"filled arrow heads", [] {
         SetSavevarDimtic(kDimArrowHead);
         SetSavevarFilledarrow(true);
       }, {100, 0, 0}, 4, 0, 2, 1},
      // Arrows of 2 x 15 do not fit 20: none is drawn (the extension lines
      // and the broken line remain).
      {"arrows that do not fit", [] { SetSavevarDimtic(kDimArrowHead); }, {20, 0, 0}, 4, 0, 0, 1},
      {"filled dots free the extension lines", [] {
         SetSavevarDimtic(kDimDot);
         SetSavevarFilledarrow(true);
         SetSavevarDimexe(8);
       }, {100, 0, 0}, 6, 2, 0, 1},
      // DIN: a bar of two halves at each end instead of extension lines;
      // the ticks stay.
      {"DIN bars", [] { SetSavevarDinstd(true); }, {100, 0, 0}, 8, 0, 0, 1},
      {"no end mark", [] { SetSavevarDimtic(7); }, {100, 0, 0}, 4, 0, 0, 1},
  };
  for (const Case& c : cases) {
    Settings();
    c.set();
    EntRecord e = Dim({0, 0, 0}, c.p2, {0, 40, 0});
    const std::vector<EntRecord> pieces = Explode(e);
    EXPECT_EQ(Count(pieces, kEntLine), c.lines) << c.name;
    EXPECT_EQ(Count(pieces, kEntCircle), c.circles) << c.name;
    EXPECT_EQ(Count(pieces, kEntPolygon), c.polygons) << c.name;
    EXPECT_EQ(Count(pieces, kEntText), c.texts) << c.name;
  }
}

TEST_F(DimensionTest, BothArrowsOffWithOutsideTextLeaveNoDimensionLine) {
  SetSavevarDimtic(kDimArrowHead);
  EntRecord e = Dim({0, 0, 0}, {20, 0, 0}, {0, 40, 0});
  EntDimension d = e.dim;
  d.dimflag1 = 1;
  d.dimflag2 = 1;
  e.dim = d;
  const std::vector<EntRecord> pieces = Explode(e);
  // Only the two extension lines: every line runs vertically.
  EXPECT_EQ(Count(pieces, kEntLine), 2);
  for (const EntRecord& p : pieces)
    if (p.kind == kEntLine) {
      EXPECT_NEAR(Copy(p.line.p1.x), Copy(p.line.p2.x), 1e-9);
    }
}

TEST_F(DimensionTest, TextAngleAndPlace) {
  // A line at 100 degrees reads at 280 degrees; inside horizontal keeps 0.
  SetSavevarDimOrientation(3);
  SetSavevarDimRotateAngle(100 * kDeg);
  EntRecord e = Dim({0, 0, 0}, {-17.3648, 98.4808, 0}, {0, 0, 0});
  EntDimension d = e.dim;
  d.txtangle = 100 * kDeg;
  e.dim = d;
  DimRecompute(e);
  EXPECT_NEAR(Copy(e.dim.txtangle2), 280 * kDeg, 1e-6);
  SetSavevarDimtih(true);
  EntRecord h = Dim({0, 0, 0}, {-17.3648, 98.4808, 0}, {0, 0, 0});
  DimRecompute(h);
  EXPECT_NEAR(Copy(h.dim.txtangle2), 0, 1e-12);

  // Text above: its base line lies the gap above the dimension line.
  SetSavevarDimOrientation(0);
  SetSavevarDimtih(false);
  SetSavevarDimtad(true);
  EntRecord a = Dim({0, 0, 0}, {100, 0, 0}, {0, 40, 0});
  const std::vector<EntRecord> pieces = Explode(a);
  ASSERT_EQ(Count(pieces, kEntText), 1);
  for (const EntRecord& p : pieces)
    if (p.kind == kEntText) {
      EXPECT_NEAR(Copy(p.text.p1.y), 40 + 4, 1e-6);
    }
}

TEST_F(DimensionTest, ToleranceTexts) {
  SetSavevarDimtol(true);
  SetSavevarDimtp(0.5);
  SetSavevarDimtm(0.500001);  // within 1e-5: one piece
  EntRecord e = Dim({0, 0, 0}, {100, 0, 0}, {0, 40, 0});
  std::vector<std::string> t = Texts(Explode(e));
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[1][0], kDimPlusMinusChar);

  SetSavevarDimtm(-0.25);
  EntRecord n = Dim({0, 0, 0}, {100, 0, 0}, {0, 80, 0});
  t = Texts(Explode(n));
  ASSERT_EQ(t.size(), 3u);
  // A negative minus tolerance shows its value with the opposite sign.
  EXPECT_EQ(t[1], "+" + cvdisst(0.25));
  EXPECT_EQ(t[2], "+" + cvdisst(0.5));
  EXPECT_EQ(DimSignedTolerance('+', -0.125, false), "-" + cvdisst(0.125));
}

TEST_F(DimensionTest, ZeroToleranceTexts) {
  struct Case {
    int32_t unit;
    bool fixed;
    int32_t places;
    bool marks;
    std::string text;
  } cases[] = {
      {kUnitDecimalInch, false, 2, true, ".0\""},
      {kUnitFeetInchFraction, false, 2, true, "0\""},
      {kUnitMetresMillimetreDigit, false, 2, true, "0"},
      {kUnitGroupedMillimetres, true, 2, true, "00"},
      {kUnitDecimalInch, true, 0, false, "0"},
  };
  for (const Case& c : cases) {
    SetSavevarUnitSystem(c.unit);
    SetSavevarFixedDecimals(c.fixed);
    SetSavevarDecimalPlaces(c.places);
    SetSavevarNoUnitMarks(!c.marks);
    EXPECT_EQ(DimToleranceText(0, false), c.text) << c.unit;
  }
  SetSavevarUnitSystem(kUnitMetres);
  SetSavevarFixedDecimals(true);
  SetSavevarDecimalPlaces(2);
  SetSavevarNoUnitMarks(false);
  EXPECT_EQ(DimToleranceText(0, false), ".00 " + msg_get(kMsgMetreLabel));
  EXPECT_EQ(DimToleranceText(0, true), ".00");
}

TEST_F(DimensionTest, LimitsMakeEachTextOnce) {
  SetSavevarDimlim(true);
  SetSavevarDimtp(1);
  SetSavevarDimtm(2);
  EntRecord e = Dim({0, 0, 0}, {100, 0, 0}, {0, 40, 0});
  const std::vector<std::string> t = Texts(Explode(e));
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0], cvdisst(98));
  EXPECT_EQ(t[1], cvdisst(101));
}

TEST_F(DimensionTest, ValueTextPrefixSuffixAndSuppression) {
  const DimValueText v = DimFormatValue(12, kUnitDecimalInch, false, "R", "typ.");
  EXPECT_EQ(v.main, "R" + cvdisst(12));
  EXPECT_EQ(v.Measuring(false), "R" + cvdisst(12) + " typ.");
  const DimValueText s = DimFormatValue(12, kUnitDecimalInch, true, "", "typ.");
  EXPECT_EQ(s.Measuring(false), "typ.");  // no blank in front of a lone suffix
}

// The value texts a redraw keeps: each setting the formatter reads, the
// message texts (a language loaded) and an edit of the dimension change the
// text it shows, and a dimension with units of its own leaves no text of
// its units to the next one.
TEST_F(DimensionTest, KeptValueTextsFollowSettingsMessagesAndEdits) {
  EntRecord e = Dim({0, 0, 0}, {101, 0, 0}, {0, 40, 0});
  auto shown = [&] { return Texts(Explode(e)).at(0); };
  auto fresh = [](double v) { return DimFormatValue(v, SavevarUnitSystem(), false, "", "").main; };
  EXPECT_EQ(shown(), fresh(101));
  struct Case {
    const char* name;
    void (*set)();
  } cases[] = {
      {"fixed decimals", [] {
         SetSavevarFixedDecimals(true);
         SetSavevarDecimalPlaces(1);
       }},
      {"decimal places", [] { SetSavevarDecimalPlaces(3); }},
      {"unit marks", [] { SetSavevarNoUnitMarks(false); }},
      {"decimal separator", [] { SetSystemDecimalSeparator(','); }},
      {"feet and inches", [] {
         SetSavevarUnitSystem(kUnitFeetInchFraction);
         SetSavevarStackedFractions(false);
       }},
      {"fraction factor", [] { SetSavevarFractionFactor(0.25); }},
      {"unit type", [] { SetSavevarUnitSystem(kUnitMetres); }},
      {"round-off", [] {
         SetSvRoundOff(true);
         SetSvRoundOffMode(1);
         SetSvRoundOffIncrement(64);
       }},
      {"round-off increment", [] { SetSvRoundOffIncrement(20); }},
  };
  for (const Case& c : cases) {
    const std::string before = shown();
    c.set();
    EXPECT_NE(fresh(101), before) << c.name << ": the case changes nothing";
    EXPECT_EQ(shown(), fresh(101)) << c.name;
  }
  // A language loaded: the unit label comes from the message texts.
  SetSavevarUnitSystem(kUnitMetres);
  SetSvRoundOff(false);
  ASSERT_EQ(shown(), fresh(101));
  setMessageTexts(kMainMessageFile, {{kMsgMetreLabel, "metre"}});
  EXPECT_EQ(shown(), fresh(101));
  EXPECT_NE(shown().find("metre"), std::string::npos);
  // An edited dimension shows its new length.
  EntDimension d = e.dim;
  d.p2 = point{150, 0, 0};
  e.dim = d;
  EXPECT_EQ(shown(), fresh(150));
  // Units of its own for one dimension (the drawing's unit type without
  // the unit mark), then the drawing's units again.
  EntRecord own = Dim({0, 0, 0}, {150, 0, 0}, {0, 40, 0});
  EntDimension o = own.dim;
  o.dimint2 = 100 + kUnitMetres;
  o.dimflag4 = 1;
  o.dimflag5 = 0;
  o.dimflag6 = 1;
  o.dimint3 = 3;
  o.dimreal = 1;
  own.dim = o;
  ASSERT_TRUE(SavevarFixedDecimals());
  ASSERT_EQ(SavevarDecimalPlaces(), 3);
  SetSavevarNoUnitMarks(true);
  const std::string bare = fresh(150);
  SetSavevarNoUnitMarks(false);
  EXPECT_EQ(shown(), fresh(150));
  EXPECT_EQ(Texts(Explode(own)).at(0), bare);
  EXPECT_EQ(shown(), fresh(150));
  EXPECT_NE(bare, fresh(150));
  SetSystemDecimalSeparator('.');
}

// A run takes the text part of the run before when the text settings are
// the same: every setting that part holds must still be the dimension's
// own after a dimension with other settings, and back again.
TEST_F(DimensionTest, TextPiecesKeepTheirOwnTextSettingsWhateverWasDrawnBefore) {
  const EntRecord base = Dim({0, 0, 0}, {101, 0, 0}, {0, 40, 0});
  struct Case {
    const char* name;
    void (*change)(EntDimension&);
  } cases[] = {
      {"slant", [](EntDimension& d) { d.dmslant = 0.25; }},
      {"slant of minus zero", [](EntDimension& d) { d.dmslant = -0.0; }},
      {"aspect", [](EntDimension& d) { d.dmaspct = 2; }},
      {"font", [](EntDimension& d) { d.dimfont.set("ROMANS"); }},
      {"elevation", [](EntDimension& d) {
         d.z1 = 7;
         d.z2 = 7;
       }},
  };
  auto bits = [](double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
  };
  // Every text piece carries the dimension's text settings.
  auto check = [&](EntRecord dim, const char* name) {
    const EntDimension d = dim.dim;
    const std::vector<EntRecord> pieces = Explode(dim);
    ASSERT_GT(Count(pieces, kEntText), 0) << name;
    for (const EntRecord& p : pieces) {
      if (p.kind != kEntText) continue;
      const EntText t = p.text;
      EXPECT_EQ(bits(t.slant), bits(d.dmslant)) << name;
      EXPECT_EQ(bits(t.aspect), bits(d.dmaspct)) << name;
      EXPECT_EQ(t.font.str(), d.dimfont.str()) << name;
      const double z = t.z1, dimZ = d.z1;  // packed: compared by value
      EXPECT_EQ(z, dimZ) << name;
    }
  };
  for (const Case& c : cases) {
    EntRecord own = base;
    EntDimension d = own.dim;
    c.change(d);
    own.dim = d;
    check(base, c.name);
    check(own, c.name);
    check(base, c.name);
  }
}

TEST_F(DimensionTest, DamagedRecordsDrawNothing) {
  const double nan = std::nan("");
  struct Case {
    const char* name;
    void (*damage)(EntDimension&);
  } cases[] = {
      {"leader count", [](EntDimension& d) { d.nextra = 12; }},
      {"negative leader count", [](EntDimension& d) { d.nextra = -3; }},
      {"point", [](EntDimension& d) { d.p1.x = std::nan(""); }},
      {"text size zero", [](EntDimension& d) { d.dimtxtsz = 0; }},
      {"text size infinite", [](EntDimension& d) { d.dimtxtsz = INFINITY; }},
  };
  (void)nan;
  for (const Case& c : cases) {
    EntRecord e = Dim({0, 0, 0}, {100, 0, 0}, {0, 40, 0});
    EntDimension d = e.dim;
    c.damage(d);
    d.measlen = 7;
    e.dim = d;
    EXPECT_TRUE(Explode(e).empty()) << c.name;
    EXPECT_EQ(Copy(e.dim.measlen), 7.0) << c.name;
  }
  // Orientation and unit override outside their ranges read as aligned and 0.
  EntRecord e = Dim({0, 0, 0}, {100, 0, 0}, {0, 40, 0});
  EntDimension d = e.dim;
  d.txtmode = 9;
  d.dimint2 = 111;
  e.dim = d;
  EXPECT_FALSE(Explode(e).empty());
  EXPECT_EQ(Copy(e.dim.dimint2), 0);
}

TEST_F(DimensionTest, ExplodedTextsKeepTheirColourAndTakeTheKnockOut) {
  SetSavevarDimtxtclr(5);
  EntRecord e = Dim({0, 0, 0}, {100, 0, 0}, {0, 40, 0});
  e.color = 2;
  e.aux1 = 2;
  for (const EntRecord& p : Explode(e)) {
    if (p.kind == kEntText) {
      EXPECT_EQ(Copy(p.color), 5);
      EXPECT_EQ(p.text.knockout, 1);
      EXPECT_EQ(p.text.knockborder, 1);
    } else if (p.kind == kEntLine) {
      EXPECT_EQ(Copy(p.color), 2);
    }
  }
}

// A dimension with its text above the line, inside a symbol placed turned
// half round: the text is turned to read from the left, and stays above
// the dimension line as the drawing shows it.
TEST_F(DimensionTest, ATextAboveStaysAboveTheLineInASymbolTurnedHalfRound) {
  SetSavevarDimtad(true);
  EntRecord e = Dim({0, 0, 0}, {100, 0, 0}, {0, 40, 0});
  SetSavevarDimPieceOutput(kDimOutAdd);
  PipeCtx c;
  pipe_ctx_draw(c);
  c.nest_depth = 1;  // inside the instance, as the symbol's drawing runs it
  mat4 m;
  setrotate(m, std::acos(-1.0), 2);
  const size_t before = Stored().size();
  DimRegenerate(c, e, 1, &pipe_null_line, &pipe_null_point, m);
  SetSavevarDimPieceOutput(kDimOutDraw);
  const std::vector<EntRecord> all = Stored();
  const std::vector<EntRecord> pieces(all.begin() + static_cast<long>(before), all.end());
  ASSERT_EQ(Count(pieces, kEntText), 1);
  for (const EntRecord& p : pieces) {
    if (p.kind != kEntText) continue;
    // Read from the left in the drawing, its base line the text gap above
    // the turned dimension line at y = -40.
    EXPECT_NEAR(std::cos(Copy(p.text.angle)), 1.0, 1e-9);
    EXPECT_NEAR(Copy(p.text.p1.y), -40 + 4, 1e-6);
  }
}

TEST_F(DimensionTest, StoredDimensionKeepsItsSettingsCopy) {
  SetSavevarDimexe(7.5);
  SetSavevarDimtxtsz(12);
  EntRecord e = Dim({0, 0, 0}, {100, 0, 0}, {0, 40, 0});
  AddEntity(e, layer.addr);
  SetSavevarDimexe(1);
  SetSavevarDimtxtsz(3);
  const EntRecord back = ReadEntity(e.addr);
  EXPECT_EQ(Copy(back.dim.dimexe), 7.5);
  EXPECT_EQ(Copy(back.dim.dimtxtsz), 12.0);
}

}  // namespace
}  // namespace krvn::test
