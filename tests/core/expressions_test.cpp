#include "core/expressions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/drawing_state.h"
#include "formatter_fixture.h"

namespace krvn {
namespace {

constexpr double kPi = std::numbers::pi;
double Deg(double d) { return d * kPi / 180.0; }

class ExpressionsTest : public test::FormatterTest {
 protected:
  int32_t eval(std::string& text, double& v, int32_t angleType = 0) {
    bool expr = false;
    const int32_t code = EvalExpr(text, angleType, v, expr);
    EXPECT_TRUE(expr) << text;
    return code;
  }
};

struct ExprCase {
  int32_t unit;
  int32_t angleType;
  const char* text;
  double value;
};

TEST_F(ExpressionsTest, Values) {
  LastPickedPoint = {768.0, -384.0, 0.0};
  SetSavevarZBase(384.0);
  const ExprCase cases[] = {
      {0, 0, "=2*(3+4)", 14},
      {0, 0, "?10-4-3", 3},              // chains run from the left
      {0, 0, "=2^3^2", 64},
      {0, 0, "=2^-1", 0.5},              // the minus belongs to the factor
      {0, 0, "=8/2:2", 2},
      {0, 0, "=V1=5+V1", 5},             // registers start at 0
      {0, 0, "=(V1=5)+V1", 10},
      {0, 0, "=SQRT(16)+ABS(-2)", 6},
      {0, 0, "=INT(2.7)+FRAC(-2.5)", 1.5},
      {0, 0, "=SQR(3)+LOG(100)+LN(EXP(1))", 12},
      {0, 0, "=ANGLE(1,0)", kPi / 2},
      {0, 0, "=ANGLE(-1,-1)", 1.25 * kPi},
      {0, 0, "=COS(PI)+SIN(0)+TAN(0)", -1},
      {0, 0, "=1E2+1.5e-1", 100.15},
      {0, 0, "=X+Y+ZB", 2 - 1 + 1},      // in feet, the drawing's unit
      {0, 0, "=6\"", 0.5},
      {2, 0, "=5'6", 5.5},
      {3, 0, "=[5'6\"]", 1.6764},
      {3, 0, "=[2']", 0.6096},
      {3, 0, "=[5'-6\"]+[1 000MM]", 2.6764},
      {3, 0, "=1.23.4", 1.234},          // metres.centimetres.millimetres
      {0, 0, "=[3-1/2\"]*12", 3.5},
      {0, 0, "=[1/2\"]*24", 1},
      // The display form of distances reads back as it shows.
      {2, 0, "=[5'-6 1/2\"]", 2128.0 / 384.0},
      {2, 0, "=[6 1/2\"]", 208.0 / 384.0},
      {0, 0, "=[5' - 6 1/2\"]", 2128.0 / 384.0},
      {0, 0, "=[5'-1/2\"]", 1936.0 / 384.0},
      {4, 0, "=[6 1/2\"]", 6.5},
      {0, 0, "=30.30D", Deg(30.5)},
      {0, 0, "=10.20.30d", Deg(10 + 20 / 60.0 + 30 / 3600.0)},
      {0, 3, "=45D", Deg(45)},
      {0, 5, "=100D", kPi / 2},
      {0, 4, "=2D", 2},
  };
  for (const auto& c : cases) {
    SetSavevarUnitSystem(c.unit);
    std::string t = c.text;
    double v = -1;
    EXPECT_EQ(eval(t, v, c.angleType), 0) << c.text;
    EXPECT_NEAR(v, c.value, 1e-9) << c.text;
  }
  EXPECT_TRUE(errorNumbers().empty());
}

struct ErrorCase {
  int32_t angleType;
  const char* text;
  int32_t code;
  int message;
  const char* marked;  // the text handed back, or null
};

TEST_F(ExpressionsTest, ErrorsAreReportedOnceAndMarked) {
  const ErrorCase cases[] = {
      {0, "?1/0", kExprDivisionByZero, 2154, nullptr},
      {0, "=-2^2", kExprNegativeBase, 2152, nullptr},
      {0, "=(1", kExprCloseExpected, 2148, "=(1$"},
      {0, "=1)", kExprSyntax, 2166, "=1$)"},
      {0, "=[2", kExprCloseExpected, 2148, nullptr},
      {0, "=SIN 1", kExprOpenExpected, 2147, nullptr},
      {0, "=SIN(1", kExprCloseExpected, 2148, nullptr},
      {0, "=ANGLE(1 2)", kExprSeparatorExpected, 2153, nullptr},
      {0, "=ANGLE(0,0)", kExprUndefined, 2149, nullptr},
      {0, "=TAN(PI/2)", kExprUndefined, 2149, nullptr},
      {0, "=LN(0)", kExprLogArgument, 2150, nullptr},
      {0, "=LOG(-1)", kExprLogArgument, 2150, nullptr},
      {0, "=SQRT(-1)", kExprSqrtArgument, 2151, nullptr},
      {0, "=FOO+1", kExprSyntax, 2166, "=$FOO+1"},
      {0, "=V20", kExprSyntax, 2166, nullptr},
      {0, "=1+#", kExprSyntax, 2166, nullptr},
      {3, "=10.20.30D", kExprNoDms, 2168, nullptr},
  };
  for (const auto& c : cases) {
    sink.writes.clear();
    std::string t = c.text;
    double v = -1;
    EXPECT_EQ(eval(t, v, c.angleType), c.code) << c.text;
    EXPECT_EQ(v, 0.0) << c.text;
    EXPECT_EQ(errorNumbers(), std::vector<int>{c.message}) << c.text;
    if (c.marked) {
      EXPECT_EQ(t, c.marked);
    }
    EXPECT_NE(t.find('$'), std::string::npos) << c.text;
  }
}

TEST_F(ExpressionsTest, PlainTextIsNoExpression) {
  std::string t = "5.3.1/2";
  double v = -1;
  bool expr = true;
  EXPECT_EQ(EvalExpr(t, 0, v, expr), 0);
  EXPECT_FALSE(expr);
  EXPECT_EQ(v, 0.0);
  EXPECT_EQ(t, "5.3.1/2");
  // A long identifier and a text past 81 characters end as errors, not overruns.
  t = "=" + std::string(120, 'A');
  EXPECT_EQ(EvalExpr(t, 0, v, expr), kExprSyntax);
  EXPECT_LE(t.size(), 82u);
}

}  // namespace
}  // namespace krvn
