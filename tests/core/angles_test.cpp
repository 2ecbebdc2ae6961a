#include "core/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/drawing_state.h"
#include "formatter_fixture.h"

namespace krvn {
namespace {

constexpr double kPi = std::numbers::pi;
double Deg(double d) { return d * kPi / 180.0; }

class AnglesTest : public test::FormatterTest {};

TEST_F(AnglesTest, DisplayTexts) {
  struct { int32_t type; bool relative; bool sign; double angle; const char* text; } cases[] = {
      {0, false, false, kPi / 6, "30-0'"},
      {0, false, false, Deg(30.5), "30-30'"},
      {0, false, false, Deg(359.99999), "360-0'"},
      {0, false, false, Deg(30 + 15 / 60.0 + 10 / 3600.0), "30-15'-10\""},
      {0, false, true, kPi / 6, "30\xB0-0'"},
      {0, true, false, -kPi / 6, "330-0'"},
      {1, false, false, 0, "N"},
      {1, false, false, kPi, "S"},
      {1, false, false, 1.5 * kPi, "E"},
      {1, false, false, kPi / 6, "N 30-0'W"},
      {1, false, false, Deg(120), "S 60-0'W"},
      {1, false, false, Deg(200), "S 20-0'E"},
      {1, true, false, kPi / 6, "30-0'"},  // relative angles never show as bearings
      {2, true, false, kPi / 6, "330-0'"},
      {3, false, false, kPi / 6, "30.000"},
      {3, false, true, kPi / 6, "30.000\xB0"},
      {4, false, true, 1.0, "1.000 rad"},
      {5, false, true, kPi / 2, "100.000 grad"},
      {6, false, false, 1.0, ""},
  };
  for (const auto& c : cases) {
    SetSavevarAngleType(c.type);
    EXPECT_EQ(cvangstx(c.relative, c.sign, c.angle), c.text) << "type " << c.type << " angle " << c.angle;
  }
}

TEST_F(AnglesTest, BaseAngleAndDirection) {
  SetSavevarAngleType(1);
  SetSavevarBaseAngle(kPi / 2);
  EXPECT_EQ(cvangstx(false, false, kPi / 3), "N 30-0'E");
  SetSavevarAngleType(0);
  SetSavevarBaseAngle(0);
  SetSavevarAnglesClockwise(true);
  EXPECT_EQ(cvangstx(false, false, kPi / 6), "330-0'");
  EXPECT_EQ(cvangstx(true, false, kPi / 6), "30-0'");
}

TEST_F(AnglesTest, EditableTexts) {
  struct { int32_t type; bool relative; double angle; const char* text; } cases[] = {
      {0, false, Deg(30.25), "30.15.0"},   {1, false, kPi / 6, "N30.0.0W"}, {1, false, 0, "N"},
      {1, false, kPi / 2, "W"},            {1, false, Deg(330), "N30.0.0E"}, {1, true, kPi / 6, "330.0.0"},
      {2, false, kPi / 6, "60.0.0"},       {3, false, kPi / 6, "30"},       {5, false, kPi, "200"},
  };
  for (const auto& c : cases) {
    SetSavevarAngleType(c.type);
    EXPECT_EQ(ang2str(c.angle, c.relative), c.text) << "type " << c.type << " angle " << c.angle;
  }
}

TEST_F(AnglesTest, TypedAngles) {
  struct { int32_t type; const char* text; bool ok; double value; } cases[] = {
      {1, "N30E", true, 11 * kPi / 6}, {1, "S30W", true, 5 * kPi / 6}, {1, "n30e", true, 11 * kPi / 6},
      {1, "E", true, 1.5 * kPi},       {1, "W", true, kPi / 2},        {1, "S", true, kPi},
      {0, "30.30", true, 0.5323254218582705}, {0, "-10", true, Deg(350)}, {0, "30.15.36", true, Deg(30.26)},
      {0, "30x", false, 0},            {2, "60", true, kPi / 6},       {3, "30.5", true, 30.5},
      {5, "100", true, kPi / 2},       {4, "abc", false, 0},
  };
  for (const auto& c : cases) {
    SetSavevarAngleType(c.type);
    double v = -1;
    EXPECT_EQ(Str2Ang(c.text, false, v), c.ok) << "type " << c.type << " '" << c.text << "'";
    if (c.ok) {
      EXPECT_NEAR(v, c.value, 1e-12) << "type " << c.type << " '" << c.text << "'";
    }
  }
  EXPECT_TRUE(errorNumbers().empty());
}

TEST_F(AnglesTest, MinutesAndSecondsOfSixtyAreRefused) {
  double v = 0;
  EXPECT_FALSE(Str2Ang("30.60", false, v));
  EXPECT_EQ(errorNumbers(), std::vector<int>{104});
  EXPECT_FALSE(Str2Ang("30.10.60", false, v));
  EXPECT_EQ(errorNumbers(), (std::vector<int>{104, 1018}));
}

TEST_F(AnglesTest, EditableTextReadsBackInEveryType) {
  const double angles[] = {Deg(30.25), Deg(123.5), Deg(200.75), Deg(359.5), 0.0, kPi / 2};
  for (int32_t type = 0; type <= 5; ++type) {
    SetSavevarAngleType(type);
    for (bool relative : {false, true}) {
      for (double a : angles) {
        std::string text = ang2str(a, relative);
        double back = -1;
        bool expr = true;
        ASSERT_TRUE(Str2ParserAng(text, relative, back, expr)) << type << " '" << text << "'";
        EXPECT_FALSE(expr);
        double diff = std::fabs(back - a);
        diff = std::min(diff, std::fabs(diff - 2 * kPi));
        EXPECT_LT(diff, type >= 3 ? Deg(0.001) : Deg(1 / 3600.0)) << type << " '" << text << "' " << relative;
      }
    }
  }
}

TEST_F(AnglesTest, ParserTakesExpressions) {
  SetSavevarAngleType(0);
  std::string t = "=30.30D";
  double v = 0;
  bool expr = false;
  EXPECT_TRUE(Str2ParserAng(t, false, v, expr));
  EXPECT_TRUE(expr);
  EXPECT_NEAR(v, Deg(30.5), 1e-12);
  SetSavevarAngleType(3);
  t = "=15*2";
  EXPECT_TRUE(Str2ParserAng(t, false, v, expr));
  EXPECT_NEAR(v, kPi / 6, 1e-12);
  // In decimal degrees the degree mark names the unit the numbers are in
  // already: the value is turned into radians once.
  const struct {
    const char* text;
    double degrees;
  } marked[] = {{"=30D", 30}, {"=30D+15", 45}, {"=90d/2", 45}};
  for (const auto& c : marked) {
    t = c.text;
    EXPECT_TRUE(Str2ParserAng(t, false, v, expr)) << c.text;
    EXPECT_NEAR(v, Deg(c.degrees), 1e-12) << c.text;
  }
}

TEST_F(AnglesTest, NormaliseIntoOneTurn) {
  struct { double in, out; } cases[] = {{-kPi / 2, 1.5 * kPi}, {2 * kPi, 0}, {5 * kPi, kPi}, {1e300, -1}};
  for (const auto& c : cases) {
    double a = c.in;
    angnorm2pi(a);
    EXPECT_GE(a, 0.0);
    EXPECT_LT(a, 2 * kPi);
    if (c.out >= 0) {
      EXPECT_NEAR(a, c.out, 1e-9);
    }
  }
  double a = NAN;
  angnorm2pi(a);
  EXPECT_EQ(a, 0.0);
  a = INFINITY;
  angnorm2pi(a);  // must return, not step forever
  EXPECT_EQ(a, 0.0);
}

TEST_F(AnglesTest, RoofPitch) {
  std::string prefix, value;
  cvslopest(prefix, 80, value, false, Deg(45), 80);
  EXPECT_EQ(prefix + value, "Slope: 12 / 12");
  cvslopest(prefix, 80, value, true, Deg(90), 80);
  EXPECT_EQ(prefix + value, "Pitch: vertical");
  SetSavevarUnitSystem(3);
  cvslopest(prefix, 80, value, false, Deg(30), 80);
  EXPECT_EQ(value, "30.000\xB0");
  cvslopePercent(prefix, 80, value, false, Deg(45), 80);
  EXPECT_EQ(prefix + value, "Percent: 100%");
  cvslopeRatio(prefix, 80, value, false, true, Deg(-45), 80);
  EXPECT_EQ(value, "-1");
  cvslopeRatio(prefix, 80, value, false, false, Deg(-45), 80);
  EXPECT_EQ(value, "1");
  SetSavevarUnitSystem(0);
  std::string all = "> ";
  strcat_pitch(all, 255, false, Deg(45));
  EXPECT_EQ(all, "> Slope: 12 / 12Ratio: 1Percent: 100%");
}

}  // namespace
}  // namespace krvn
