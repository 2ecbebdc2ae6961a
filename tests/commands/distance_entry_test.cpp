#include "commands/distance_entry.h"

#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "commands/function_labels.h"
#include "commands/input_field.h"
#include "commands/value_entry.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

// A caller at menu 100 that asks for a distance once and counts the answers.
class DistanceEntryTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    TheInputField().SetText("");
    savedList = ValueList2;
    rootDepth = Depth();
  }
  void TearDown() override {
    ValueList2 = savedList;
    keyqueue_clear();
    CommandTest::TearDown();
  }

  void Ask(std::function<int32_t()> ask) {
    Script(100, 4, [this, ask](uint8_t action, void*, void*) {
      if (action == kActionEnter) return ask();
      if (action == kActionContinue) ++answers;
      return kResultDone;
    });
    mstate_result(100);
  }
  // Menu 12 alone.
  void AskTyped(double preset) {
    value = preset;
    Ask([this] {
      int32_t next = 0;
      callDGetDis(&value, &field, &next);
      return next;
    });
  }
  // Menu 13.
  void AskKeys(double preset, uint8_t positiveOnly = 0, int32_t prompt = 0) {
    value = preset;
    Ask([this, positiveOnly, prompt] {
      int32_t next = 0;
      callGetDis(prompt, &value, positiveOnly, &keys, &next);
      return next;
    });
  }
  void Units(int32_t unitSystem) { SetSavevarUnitSystem(unitSystem); }
  void DistanceList(std::initializer_list<double> values) {
    ValueList2 = ValueListRecord{};
    for (double v : values) ValueList2.values[ValueList2.count++] = v;
  }

  // The answer fields, copied out of the packed record.
  uint8_t Kind() const { return field.answerKind; }
  int32_t AnswerKey() const { return field.key; }

  FieldDisRequest field{};
  DisRequest keys{};
  double value = 0;
  int answers = 0;
  int32_t rootDepth = 0;
  ValueListRecord savedList{};
};

TEST_F(DistanceEntryTest, TypedDistancesAreReadInTheDrawingsUnits) {
  struct Case {
    int32_t units;
    std::string text;
    double expected;
  };
  const Case cases[] = {
      {kUnitFeetInchFraction, "5.3.1/2", 2032.0},
      {kUnitFeetInchFraction, "5.3.16", 2032.0},
      {kUnitFeetInchFraction, "-5", -1920.0},
      {kUnitFeetInchFraction, "", 0.0},
      {kUnitDecimalFeet, "2.5", 960.0},
      {kUnitDecimalInch, "3", 96.0},
      {kUnitMillimetres, "100", 100.0 / 0.79375},
      {kUnitMetres, "1.5", 1500.0 / 0.79375},
      {kUnitAutoMetric, "1.23.4", 1234.0 / 0.79375},
  };
  for (const Case& c : cases) {
    Units(c.units);
    AskTyped(7.0);
    EXPECT_EQ(TheInputField().Text(), tostr(7.0)) << c.text;
    TypeInField(c.text);
    EXPECT_NEAR(value, c.expected, 1e-9) << c.units << " " << c.text;
    EXPECT_EQ(Kind(), kAnswerText);
    EXPECT_EQ(Depth(), rootDepth) << "back at the root";
  }
  EXPECT_EQ(answers, static_cast<int>(std::size(cases)));
}

TEST_F(DistanceEntryTest, TextThatIsNoDistanceKeepsTheStateWaitingWithTheValueShownAgain) {
  Units(kUnitFeetInchFraction);
  AskTyped(1920.0);
  TypeInField("5 feet");
  EXPECT_EQ(answers, 0);
  EXPECT_EQ(Menu(), kMenuKey);
  EXPECT_EQ(TheInputField().Text(), tostr(1920.0));
  EXPECT_EQ(value, 1920.0);
  TypeInField("6");
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(value, 6 * 384.0);
}

TEST_F(DistanceEntryTest, AnExpressionIsShownAsItsDistanceForEnterToConfirm) {
  Units(kUnitDecimalFeet);
  AskTyped(0.0);
  TypeInField("?2+3");
  EXPECT_EQ(answers, 0);
  EXPECT_EQ(TheInputField().Text(), tostr(5 * 384.0));
  EXPECT_EQ(value, 0.0) << "not taken before it is confirmed";
  input_field_keypress(kKeyEnter);
  EXPECT_EQ(answers, 1);
  EXPECT_DOUBLE_EQ(value, 5 * 384.0);

  AskTyped(384.0);
  TypeInField("?2+*3");
  EXPECT_EQ(answers, 1);
  EXPECT_NE(TheInputField().Text().find('$'), std::string::npos) << "the failed expression stays, marked";
  EXPECT_EQ(value, 384.0);
}

TEST_F(DistanceEntryTest, AKeyEndingTheEntryPassesTheKeyAndKeepsATypedDistance) {
  Units(kUnitDecimalInch);
  AskTyped(32.0);
  Key('4');
  FnKey(3);
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(Kind(), kAnswerKey);
  EXPECT_EQ(AnswerKey(), kKeyF1 + 2);
  EXPECT_EQ(value, 4 * 32.0);

  AskTyped(32.0);
  Key('x');
  Exit();
  EXPECT_EQ(AnswerKey(), kKeyExitCode);
  EXPECT_EQ(value, 32.0) << "text that is no distance is not stored";
}

TEST_F(DistanceEntryTest, ANonFiniteStartingValueStartsAsZero) {
  Units(kUnitDecimalFeet);
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    AskTyped(bad);
    EXPECT_EQ(TheInputField().Text(), tostr(0.0));
    input_field_keypress(kKeyEnter);
    EXPECT_EQ(value, 0.0);
  }
  AskKeys(std::numeric_limits<double>::quiet_NaN());
  Exit();
  EXPECT_EQ(value, 0.0);
}

TEST_F(DistanceEntryTest, TypingCannotRunPastTheEditText) {
  Units(kUnitDecimalInch);
  AskTyped(0.0);
  TypeInField(std::string(300, '1'));
  EXPECT_EQ(answers, 1);
  EXPECT_DOUBLE_EQ(value, std::stod(std::string(kDisTextMax, '1')) * 32.0);
}

TEST_F(DistanceEntryTest, TheValueListKeysReplaceThenAddWithTheSign) {
  Units(kUnitDecimalInch);
  DistanceList({384.0, 32.0, 16.0});
  AskKeys(999.0);
  EXPECT_EQ(Errors().back(), kMsgValueKeysHint);
  EXPECT_EQ(lbl_caption_get(1), cvdisst(384.0));
  EXPECT_EQ(lbl_caption_get(3), cvdisst(16.0));
  EXPECT_EQ(lbl_caption_get(4), "");
  EXPECT_EQ(lbl_key_code(18), kLabelSignPlus);
  EXPECT_EQ(lbl_key_code(19), kLabelZero);
  EXPECT_EQ(TheInputField().Text(), tostr(999.0));
  for (int32_t n : {1, 2, 18}) FnKey(n);
  EXPECT_EQ(lbl_key_code(18), kLabelSignMinus);
  EXPECT_EQ(TheInputField().Text(), tostr(416.0));
  FnKey(3);
  EXPECT_EQ(value, 999.0) << "the caller's value changes at the end";
  Exit();
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(value, 400.0);

  AskKeys(50.0);
  FnKey(19);
  FnKey(18);
  FnKey(2);
  Exit();
  EXPECT_EQ(value, -32.0);
}

TEST_F(DistanceEntryTest, PositiveOnlyRequestsEndWithTheMagnitude) {
  Units(kUnitDecimalInch);
  DistanceList({32.0});
  AskKeys(0.0, 1);
  FnKey(18);
  FnKey(1);
  Exit();
  EXPECT_EQ(value, 32.0);
  AskKeys(0.0, 1);
  TypeInField("-2");
  EXPECT_EQ(value, 64.0);
}

TEST_F(DistanceEntryTest, ATypedDistanceEndsTheKeyStateAndAKeyFirstKeepsWhatWasTyped) {
  Units(kUnitDecimalFeet);
  DistanceList({384.0});
  AskKeys(384.0);
  TypeInField("3");
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(value, 3 * 384.0);

  AskKeys(384.0);
  Key('2');
  FnKey(5);  // not a value key: the typed distance stays and is shown again
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(TheInputField().Text(), tostr(2 * 384.0));
  FnKey(1);  // the first value key after a typed distance adds on to it
  Exit();
  EXPECT_EQ(value, 3 * 384.0);
}

TEST_F(DistanceEntryTest, CancellingLeavesTheCallersValue) {
  Units(kUnitDecimalFeet);
  DistanceList({384.0});
  AskKeys(100.0);
  FnKey(1);
  int32_t code = 0;
  input_unwind(code);
  EXPECT_EQ(Depth(), rootDepth);
  EXPECT_EQ(answers, 0);
  EXPECT_EQ(value, 100.0);
}

}  // namespace
}  // namespace krvn::test
