// The template report's form reader and formula evaluator: a schedule with
// a repeated block and totals, the arithmetic and number forms of a field,
// and the bounds a damaged or oversized form meets.
#include "layers_symbols/symbol_template_report.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace krvn {
namespace {

struct Attr {
  bool text;
  ReportValue num;
  std::string str;
};

ReportValue Int(int64_t i) {
  ReportValue v;
  v.i = i;
  return v;
}
ReportValue Real(double r) {
  ReportValue v;
  v.real = true;
  v.r = r;
  return v;
}

class TemplateReportTest : public ::testing::Test {
 protected:
  TemplateReport Report() {
    return TemplateReport([this](const std::string& sym, const std::string& name, ReportValue& num, std::string& text,
                                 bool& isText) {
      auto it = attrs.find(sym + "." + name);
      if (it == attrs.end()) return false;
      isText = it->second.text;
      num = it->second.num;
      text = it->second.str;
      return true;
    });
  }
  // One field of width 8 at column 0 with the given formula.
  std::string One(const std::string& formula) {
    TemplateReport r = Report();
    EXPECT_EQ(r.Run({"@AAAAAAA", "-", "A=" + formula}, {}), 0);
    const auto lines = r.Lines();
    return lines.empty() ? "<no line>" : lines[0];
  }
  static std::string Right(const std::string& s, size_t width = 8) { return std::string(width - s.size(), ' ') + s; }

  std::map<std::string, Attr> attrs;
};

TEST_F(TemplateReportTest, AScheduleHasOneRowPerSymbolAndATotalOfTheRows) {
  attrs["DOOR.DESCRIPTION"] = {true, {}, "Door"};
  attrs["DOOR.PRICE"] = {false, Real(12.5), ""};
  attrs["WIN.DESCRIPTION"] = {true, {}, "Window"};
  attrs["WIN.PRICE"] = {false, Real(100.25), ""};
  TemplateReport r = Report();
  ASSERT_EQ(r.Run({"Schedule", "*", "@NNNNNNNNN @PPPPPP @C", "*", "", " ", "Total      @TTTTTT", "-",
                   "N=<DESCRIPTION>", "P=<PRICE>", "C=<#>", "T=[P]"},
                  {{"DOOR", 3}, {"WIN", 1}}),
            0);
  const std::vector<std::string> expected = {
      "Schedule",
      "Door" + std::string(9, ' ') + "12.50  3",
      "Window" + std::string(6, ' ') + "100.25  1",
      "",  // a line of one blank; the empty line makes none
      "Total" + std::string(7, ' ') + "112.75",
  };
  EXPECT_EQ(r.Lines(), expected);
}

TEST_F(TemplateReportTest, FieldValuesFollowTheFormulaAndTheNumberForms) {
  struct Case {
    const char* formula;
    std::string shown;
  };
  const Case cases[] = {
      {"7/2", Right("3")},
      {"7.0/2", Right("3.50")},
      {"1/0", Right("1")},          // a division by zero keeps the value reached
      {"2+3*4", Right("14")},
      {"(2+3)*4", Right("20")},
      {"(2+3", Right("5")},         // a missing ")" keeps the value reached
      {"+5", Right("0")},           // no first factor: 0
      {"0.125", Right("0.12")},     // halves to even
      {"12.3456", Right("12.35")},
      {"0-1.5", Right("-1.50")},
      {"0-0.05", Right("-0.05")},
      {"5", Right("5")},
      {"5.0", Right("5.00")},
      {"5\\L", "5"},
      {"'abc'", "abc"},
      {"\\R'abc'", Right("abc")},
      {"'abc", ""},                 // a missing quote writes nothing
      {"[AB]", ""},                 // a total names one field
      {"1.2.3", ""},
      {"99999999", Right("99999999")},
  };
  for (const Case& c : cases) EXPECT_EQ(One(c.formula), c.shown) << c.formula;
}

TEST_F(TemplateReportTest, ANumberWiderThanItsFieldStartsLeftOfItAndIsCutToTheWidth) {
  TemplateReport r = Report();
  ASSERT_EQ(r.Run({"     @XXX", "-", "X=12.3456"}, {}), 0);
  EXPECT_EQ(r.Lines(), std::vector<std::string>{"    12.3"});
}

// Totals are kept in 64 bits: three rows of two thousand million do not
// wrap to a negative sum.
TEST_F(TemplateReportTest, TotalsOfLargeIntegersDoNotWrap) {
  for (const char* s : {"A", "B", "C"}) attrs[std::string(s) + ".QTY"] = {false, Int(2000000000), ""};
  TemplateReport r = Report();
  ASSERT_EQ(r.Run({"*", "@Q", "*", "@TTTTTTTTTTT", "-", "Q=<QTY>", "T=[Q]"}, {{"A", 1}, {"B", 1}, {"C", 1}}), 0);
  EXPECT_EQ(r.Lines().back(), Right("6000000000", 12));
}

TEST_F(TemplateReportTest, AFormWithMoreRepeatedFieldsThanTheTableHoldsIsRefused) {
  auto form = [](int fields) {
    std::string line;
    std::vector<std::string> defs;
    for (int k = 0; k < fields; ++k) {
      const char c = static_cast<char>('A' + k);
      line += std::string("@") + c;
      defs.push_back(std::string(1, c) + "=1");
    }
    std::vector<std::string> out = {"*", line, "*", "-"};
    out.insert(out.end(), defs.begin(), defs.end());
    return out;
  };
  TemplateReport fits = Report();
  EXPECT_EQ(fits.Run(form(kReportMaxRepeated), {{"S", 1}}), 0);
  EXPECT_EQ(fits.Lines().size(), 1u);
  TemplateReport over = Report();
  EXPECT_EQ(over.Run(form(kReportMaxRepeated + 1), {{"S", 1}}), kMsgReportTooManyRepeated);
  EXPECT_TRUE(over.Lines().empty());
}

TEST_F(TemplateReportTest, AnAttributeOutsideTheRowsOrMissingLeavesTheFieldBlank) {
  attrs["DOOR.PRICE"] = {false, Real(1), ""};
  TemplateReport r = Report();
  ASSERT_EQ(r.Run({"*", "@PPPP @QQQQ", "*", "@OOOO", "-", "P=<PRICE>", "Q=<NONE>", "O=<PRICE>"}, {{"DOOR", 1}}),
            0);
  EXPECT_EQ(r.Lines(), (std::vector<std::string>{" 1.00", ""}));
}

}  // namespace
}  // namespace krvn
