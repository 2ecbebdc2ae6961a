#include "commands/value_entry.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/cursor_snap.h"
#include "commands/input_field.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/numbers.h"
#include "database/export_registry.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

struct IntCase {
  std::string text;
  int32_t max;
  bool ok;
  bool expression;
  int32_t value;
};

TEST(Str2ParserIntegerTest, ExpressionsTruncateTowardZeroAndPlainTextKeepsItsLimit) {
  const std::vector<IntCase> cases = {
      {"?7/2", 10, true, true, 3},
      {"?-7/2", 10, true, true, -3},
      {"1234", 3, false, false, 0},
      {"?1000+234", 3, true, true, 1234},
      {"-45", 10, true, false, -45},
      {"12a", 10, false, false, 0},
      {"", 10, false, false, 0},
      {"?99999*99999", 20, true, true, 2147483647},
      {"?-99999*99999", 20, true, true, -2147483647},
      {"?1/0", 20, false, true, 0},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    int32_t v = 0;
    bool isExpr = false;
    EXPECT_EQ(Str2ParserInteger(text, c.max, v, isExpr), c.ok) << c.text;
    EXPECT_EQ(isExpr, c.expression) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(Str2ParserIntegerTest, AnExpressionErrorMarksTheText) {
  std::string text = "?2+*3";
  int32_t v = 0;
  bool isExpr = false;
  EXPECT_FALSE(Str2ParserInteger(text, 20, v, isExpr));
  EXPECT_NE(text.find('$'), std::string::npos) << text;
}

TEST(Str2ParserRealTest, ExpressionsAndPlainNumbers) {
  struct Case {
    std::string text;
    int32_t max;
    bool ok;
    double value;
  };
  const std::vector<Case> cases = {
      {"?7/2", 10, true, 3.5}, {"2.25", 10, true, 2.25}, {"1.2345", 3, false, 0},
      {"abc", 10, false, 0},   {"", 10, false, 0},        {"?1/0", 10, false, 0},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    double v = 0;
    bool isExpr = false;
    EXPECT_EQ(Str2ParserReal(text, c.max, v, isExpr), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
}

// A command-like caller at menu 100 that asks one of the entry states.
class ValueEntryTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    TheInputField().SetText("");
  }
  void TearDown() override {
    keyqueue_clear();
    CommandTest::TearDown();
  }

  // Enters a caller that asks `ask` once and records the answer when it ends.
  void Ask(std::function<int32_t()> ask) {
    Script(100, 4, [this, ask](uint8_t action, void*, void*) {
      if (action == kActionEnter) return ask();
      ++answers;
      return kResultDone;
    });
    mstate_result(100);
  }
  void AskString(const std::string& preset, int32_t max) {
    WriteText(preset);
    Ask([this, max] {
      int32_t next = 0;
      callDGetstr255(text, max, &req, &next);
      return next;
    });
  }
  void AskInt(int32_t preset, int32_t max, uint8_t noneAllowed = 0) {
    intValue = preset;
    Ask([this, max, noneAllowed] {
      int32_t next = 0;
      callDGetint(&intValue, max, &req, &next);
      req.noneAllowed = noneAllowed;
      return next;
    });
  }
  void AskReal(double preset, int32_t max) {
    realValue = preset;
    Ask([this, max] {
      int32_t next = 0;
      callDGetReal(&realValue, max, &req, &next);
      return next;
    });
  }
  void WriteText(const std::string& s) {
    text[0] = static_cast<uint8_t>(s.size());
    std::memcpy(text + 1, s.data(), s.size());
  }
  std::string Text() const { return std::string(reinterpret_cast<const char*>(text + 1), text[0]); }
  uint8_t Kind() const { return req.answerKind; }
  int32_t AnswerKey() const { return req.key; }

  FieldRequest req{};
  uint8_t text[256]{};
  int32_t intValue = 0;
  double realValue = 0;
  int answers = 0;
};

TEST_F(ValueEntryTest, TheStringFieldShowsThePresetSelectedAndEnterKeepsIt) {
  AskString("wall", 40);
  ASSERT_EQ(Menu(), kMenuKey);
  EXPECT_TRUE(TheInputField().Shown());
  EXPECT_EQ(TheInputField().Text(), "wall");
  EXPECT_EQ(TheInputField().SelLength(), 4);
  EXPECT_EQ(Cursor().keyboard_entry, 1);  // the grid may leave the cursor alone while typing
  input_field_keypress(kKeyEnter);
  EXPECT_EQ(Cursor().keyboard_entry, 0);
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(Text(), "wall");
  EXPECT_EQ(Kind(), kAnswerText);
  EXPECT_EQ(AnswerKey(), kKeyEnter);
  EXPECT_FALSE(TheInputField().Shown());
  EXPECT_FALSE(input_field_active());
}

TEST_F(ValueEntryTest, TypedTextReplacesThePresetAndIsCutToTheMaximum) {
  AskString("wall", 5);
  TypeInField("doorframe");
  EXPECT_EQ(Text(), "doorf");
  AskString("wall", 40);
  TypeInField("");
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(AnswerKey(), kKeyEnter);
}

TEST_F(ValueEntryTest, EditingKeysWorkOnTheTextAndAFunctionKeyEndsTheEntry) {
  AskString("", 40);
  for (int32_t k : std::initializer_list<int32_t>{'a', 'b', 'c', kKeyBackspace, kKeyHome, kKeyDelete, 'x', kKeyEnd, 'y', kKeyInsert, kKeyHome,
                    'z'})
    Key(k);
  EXPECT_EQ(answers, 0);
  EXPECT_EQ(TheInputField().Text(), "zxy");
  FnKey(3);
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(Kind(), kAnswerKey);
  EXPECT_EQ(AnswerKey(), kKeyF1 + 2);
  EXPECT_EQ(Text(), "zxy");
}

TEST_F(ValueEntryTest, AMacroLengthBeyondAShortStringIsCapped) {
  AskString("ab", 100000);
  TypeInField(std::string(300, 'q'));
  EXPECT_EQ(Text(), std::string(255, 'q'));
  AskString("ab", -7);
  TypeInField("xyz");
  EXPECT_EQ(Text(), "");
}

TEST_F(ValueEntryTest, AQueuedKeyStartsTheText) {
  Queue({'k'});
  AskString("wall", 40);
  EXPECT_EQ(TheInputField().Text(), "k");
  input_field_keypress(kKeyEnter);
  EXPECT_EQ(Text(), "k");
}

TEST_F(ValueEntryTest, TheStringStateRepeatsUntilTextOrTheExitKey) {
  WriteText("door");
  Ask([this] {
    int32_t next = 0;
    static StrRequest r;
    callGetstr(text, 40, &r, &next);
    return next;
  });
  ASSERT_EQ(Menu(), kMenuKey);
  FnKey(2);
  EXPECT_EQ(answers, 0);
  EXPECT_TRUE(TheInputField().Shown());
  Exit();
  EXPECT_EQ(answers, 1);
  Ask([this] {
    int32_t next = 0;
    static StrRequest r;
    callGetstr(text, 40, &r, &next);
    return next;
  });
  TypeInField("roof");
  EXPECT_EQ(answers, 2);
  EXPECT_EQ(Text(), "roof");
}

TEST_F(ValueEntryTest, IntegerEntryParsesConfirmsExpressionsAndShowsTheOldValueOnNonsense) {
  AskInt(12, 6);
  EXPECT_EQ(TheInputField().Text(), "12");
  TypeInField("abc");
  EXPECT_EQ(answers, 0);
  EXPECT_EQ(TheInputField().Text(), "12");
  TypeInField("?7/2");
  EXPECT_EQ(answers, 0);
  EXPECT_EQ(TheInputField().Text(), "3");
  input_field_keypress(kKeyEnter);
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(intValue, 3);
  EXPECT_EQ(Kind(), kAnswerText);
}

TEST_F(ValueEntryTest, IntegerEntryWithNoneAllowed) {
  MessageTexts({{kMsgNoValueWord, "none"}});
  AskInt(-1, 6, 1);
  EXPECT_EQ(TheInputField().Text(), "none");
  TypeInField("none");
  EXPECT_EQ(intValue, -1);
  AskInt(4, 6, 1);
  Key(kKeyNoValue);
  EXPECT_EQ(intValue, -1);
  EXPECT_EQ(Kind(), kAnswerKey);
  EXPECT_EQ(AnswerKey(), kKeyNoValue);
}

TEST_F(ValueEntryTest, AKeyEndingIntegerEntryKeepsAPlainTypedNumber) {
  AskInt(5, 6);
  Key('4');
  Key('2');
  FnKey(1);
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(intValue, 42);
  EXPECT_EQ(Kind(), kAnswerKey);
}

TEST_F(ValueEntryTest, RealEntryKeepsUnparsedTextForCorrection) {
  AskReal(1.5, 15);
  EXPECT_EQ(TheInputField().Text(), cvrllst(1.5));
  TypeInField("2,5x");
  EXPECT_EQ(answers, 0);
  EXPECT_EQ(TheInputField().Text(), "2,5x");
  TypeInField("?1/0");
  EXPECT_EQ(answers, 0);
  EXPECT_NE(TheInputField().Text().find('$'), std::string::npos);
  TypeInField("0.25");
  EXPECT_EQ(answers, 1);
  EXPECT_DOUBLE_EQ(realValue, 0.25);
}

TEST_F(ValueEntryTest, ANonFiniteStartingRealShowsZero) {
  AskReal(std::numeric_limits<double>::quiet_NaN(), 15);
  EXPECT_EQ(TheInputField().Text(), cvrllst(0.0));
  AskReal(std::numeric_limits<double>::infinity(), 15);
  EXPECT_EQ(TheInputField().Text(), cvrllst(0.0));
}

TEST_F(ValueEntryTest, IntegerFunctionKeysAddStepsWithTheSign) {
  intValue = 99;
  Ask([this] {
    int32_t next = 0;
    static IntRequest r;
    callGetint(0, &intValue, 6, 0, &r, &next);
    return next;
  });
  for (int32_t n : {3, 11, 18, 5}) FnKey(n);
  EXPECT_EQ(intValue, 18);
  FnKey(19);
  EXPECT_EQ(intValue, 0);
  FnKey(20);
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(intValue, 0);
}

TEST_F(ValueEntryTest, AnIntegerStepBeyondTheLengthIsRefused) {
  intValue = 0;
  Ask([this] {
    int32_t next = 0;
    static IntRequest r;
    callGetint(0, &intValue, 1, 0, &r, &next);
    return next;
  });
  FnKey(5);
  FnKey(5);
  EXPECT_EQ(intValue, 5);
  EXPECT_EQ(Errors().back(), kMsgValueTooLong);
}

TEST_F(ValueEntryTest, IntegerEntryWithNoneAllowedEndsAbsoluteExceptForNone) {
  MessageTexts({{kMsgNoValueWord, "none"}});
  static IntRequest r;
  const auto ask = [this] {
    int32_t next = 0;
    callGetint(0, &intValue, 6, 0, &r, &next);
    r.noneAllowed = 1;
    return next;
  };
  intValue = 4;
  Ask(ask);
  FnKey(17);
  TypeInField("none");
  EXPECT_EQ(intValue, -1);
  Ask(ask);
  TypeInField("-5");
  EXPECT_EQ(intValue, 5);
  EXPECT_EQ(answers, 2);
}

TEST_F(ValueEntryTest, RealEntryAddsTheValueListAndEndsWithTheBuiltValue) {
  const ValueListRecord saved = ValueList1;
  ValueList1 = ValueListRecord{};
  ValueList1.values[0] = 0.5;
  ValueList1.values[1] = 2.25;
  ValueList1.count = 2;
  realValue = std::numeric_limits<double>::quiet_NaN();
  static RealRequest r;
  Ask([this] {
    int32_t next = 0;
    callGetReal(0, 200, &realValue, 1, &r, &next);
    return next;
  });
  EXPECT_EQ(TheInputField().Text(), cvrllst(0.0));
  for (int32_t n : {2, 1, 18, 2, 2}) FnKey(n);
  EXPECT_TRUE(std::isnan(realValue)) << "the caller's value changes only at the end";
  Exit();
  EXPECT_EQ(answers, 1);
  EXPECT_DOUBLE_EQ(realValue, 1.75);  // |2.25 + 0.5 - 2.25 - 2.25|
  ValueList1 = saved;
}

TEST_F(ValueEntryTest, MacroLibrariesFindTheParsers) {
  using IntParser = bool (*)(const uint8_t*, int32_t, int32_t*, uint8_t*);
  using RealParser = bool (*)(const uint8_t*, int32_t, double*, uint8_t*);
  const auto parseInt = FindExportAs<IntParser>("Str2ParserInteger");
  const auto parseReal = FindExportAs<RealParser>("Str2ParserReal");
  ASSERT_TRUE(parseInt && parseReal);
  const uint8_t expr[] = {5, '?', '7', '/', '2', ' '};
  int32_t i = 0;
  uint8_t isExpr = 0;
  EXPECT_TRUE(parseInt(expr, 3, &i, &isExpr));
  EXPECT_EQ(i, 3);
  EXPECT_EQ(isExpr, 1);
  const uint8_t bad[] = {4, '?', '2', '+', '*'};
  double d = 7;
  EXPECT_FALSE(parseReal(bad, 10, &d, &isExpr));
  EXPECT_EQ(bad[0], 4) << "the caller's text is left as it was";
  EXPECT_EQ(d, 7);
}

}  // namespace
}  // namespace krvn::test
