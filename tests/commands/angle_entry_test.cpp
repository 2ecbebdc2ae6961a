#include "commands/angle_entry.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "commands/function_labels.h"
#include "commands/input_field.h"
#include "commands/value_entry.h"
#include "core/angles.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "database/entity_init.h"
#include "display/display_hooks.h"
#include "display/redraw.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

// The same angle, whole turns apart.
::testing::AssertionResult SameDirection(double a, double b) {
  const double d = std::remainder(a - b, 2 * kPi);
  if (std::fabs(d) < 1e-9) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a / kDeg << " degrees is not " << b / kDeg;
}

// A caller at menu 100 that asks for an angle once; a stand-in pick state
// at menu 3 that answers a click with its point and a key with the key.
class AngleEntryTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    TheInputField().SetText("");
    InstallDisplayHooks();
    savedList = ValueList1;
    rootDepth = Depth();
    // Numbered prompts are told apart by their texts.
    std::map<int, std::string> texts;
    for (int n : {kMsgPickAngleEntity, kMsgAngleMeasured, kMsgAngleByPoints, kMsgAngleFirstPoint,
                  kMsgAngleSecondPoint, kMsgAngleCandidate, kMsgNotALine, kMsgFirstLine, kMsgSecondLine,
                  kMsgLinesParallel})
      texts[n] = "message " + std::to_string(n);
    MessageTexts(texts);
    SetSavevarPickBoxHalfSize(5);
    SetSavevarAngleType(kAngleDecimalDegrees);
    Script(3, static_cast<int32_t>(sizeof(DrawAreaInput)), [](uint8_t action, void* record, void* args) {
      if (action == kActionCancel) return kResultDone;
      if (action == kActionContinue) {
        DrawAreaInput in;
        std::memcpy(&in, record, sizeof in);
        PointRequest q;
        std::memcpy(&q, args, sizeof q);
        q.kind = in.kind == kInputPoint ? 0 : 2;
        q.key = in.kind == kInputPoint ? 0 : in.value;
        q.fnKey = FnKeyConv(q.key);
        const point p = in.pt;
        q.point[0] = p.x;
        q.point[1] = p.y;
        q.point[2] = p.z;
        std::memcpy(args, &q, sizeof q);
        return kResultDone;
      }
      MState().next_args = record;
      return kResultWait;
    });
  }
  void TearDown() override {
    ValueList1 = savedList;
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
  void AskTyped(double preset, uint8_t relative = 0) {
    value = preset;
    Ask([this, relative] {
      int32_t next = 0;
      callDGetang(&value, relative, &field, &next);
      return next;
    });
  }
  void AskKeys(double preset, uint8_t relative = 0) {
    value = preset;
    Ask([this, relative] {
      int32_t next = 0;
      callGetang(0, &value, relative, &keys, &next);
      return next;
    });
  }
  void AngleList(std::initializer_list<double> degrees) {
    ValueList1 = ValueListRecord{};
    for (double d : degrees) ValueList1.values[ValueList1.count++] = d * kDeg;
  }
  EntRecord Line(double x1, double y1, double x2, double y2) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{x1, y1, 0};
    e.line.p2 = point{x2, y2, 0};
    AddEntity(e, layer.addr);
    ent_draw_dl(e, 1, true);
    return e;
  }
  void Pick(double x, double y) { Click(x, y, kEvClick); }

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

TEST_F(AngleEntryTest, TypedAnglesInDegreesMinutesAndSeconds) {
  SetSavevarAngleType(kAngleDms);
  AskTyped(kPi / 6);
  EXPECT_EQ(TheInputField().Text(), ang2str(kPi / 6, false));
  TypeInField("45.30");
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(Kind(), kAnswerText);
  EXPECT_TRUE(SameDirection(value, 45.5 * kDeg));

  AskTyped(kPi / 6);
  TypeInField("30.60");
  EXPECT_EQ(answers, 1) << "60 minutes are refused; the state waits";
  EXPECT_EQ(Errors().back(), kMsgMinutesTooLarge);
  EXPECT_EQ(TheInputField().Text(), ang2str(kPi / 6, false));
  TypeInField("0.0.61");
  EXPECT_EQ(Errors().back(), kMsgSecondsTooLarge);
  TypeInField("north");
  EXPECT_EQ(answers, 1);
  TypeInField("-10");
  EXPECT_EQ(answers, 2);
  EXPECT_TRUE(SameDirection(value, 350 * kDeg));
}

TEST_F(AngleEntryTest, TypedBearingsAndDecimalDegrees) {
  SetSavevarAngleType(kAngleBearing);
  AskTyped(0.0);
  TypeInField("N30E");
  EXPECT_TRUE(SameDirection(value, 330 * kDeg));  // north-based, counter-clockwise
  AskTyped(0.0);
  TypeInField("s30w");
  EXPECT_TRUE(SameDirection(value, 150 * kDeg));

  SetSavevarAngleType(kAngleDecimalDegrees);
  AskTyped(0.0);
  TypeInField("12.5");
  EXPECT_DOUBLE_EQ(value, 12.5 * kDeg);
}

TEST_F(AngleEntryTest, AnExpressionIsStoredAndShownForEnterToConfirm) {
  AskTyped(0.0);
  TypeInField("?30+15");
  EXPECT_EQ(answers, 0);
  EXPECT_EQ(TheInputField().Text(), ang2str(45 * kDeg, false));
  input_field_keypress(kKeyEnter);
  EXPECT_EQ(answers, 1);
  EXPECT_TRUE(SameDirection(value, 45 * kDeg));
}

TEST_F(AngleEntryTest, AKeyEndsTypingWithoutStoringAndPassesTheKeyOn) {
  AskTyped(10 * kDeg);
  Key('7');
  FnKey(4);
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(Kind(), kAnswerKey);
  EXPECT_EQ(AnswerKey(), kKeyF1 + 3);
  EXPECT_EQ(value, 10 * kDeg);
}

TEST_F(AngleEntryTest, ANonFiniteStartingAngleStartsAsZero) {
  AskTyped(std::numeric_limits<double>::infinity());
  EXPECT_EQ(TheInputField().Text(), ang2str(0.0, false));
  AskKeys(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(TheInputField().Text(), ang2str(0.0, false));
  Exit();
  EXPECT_TRUE(SameDirection(value, 0.0));
}

TEST_F(AngleEntryTest, TheValueListKeysWithSignAndZero) {
  AngleList({45, 90, 30});
  AskKeys(200 * kDeg, 1);
  EXPECT_EQ(lbl_caption_get(2), cvangstx(true, true, 90 * kDeg));
  EXPECT_EQ(lbl_key_code(17), kLabelPickAngle);
  EXPECT_EQ(lbl_key_code(18), kLabelSignPlus);
  EXPECT_EQ(lbl_key_code(19), kLabelZero);
  for (int32_t n : {2, 1, 18, 3}) FnKey(n);
  EXPECT_EQ(TheInputField().Text(), ang2str(105 * kDeg, true));
  for (int32_t n : {2, 2, 2, 2}) FnKey(n);  // kept within one turn either way
  EXPECT_EQ(value, 200 * kDeg) << "the caller's value changes at the end";
  Exit();
  EXPECT_EQ(answers, 1);
  EXPECT_NEAR(value, -255 * kDeg, 1e-12);

  AskKeys(50 * kDeg, 1);
  FnKey(19);
  Exit();
  EXPECT_EQ(value, 0.0);
}

TEST_F(AngleEntryTest, AbsoluteAnglesAreWorkedOnFromTheBaseAngleInTheDrawingsDirection) {
  SetSavevarBaseAngle(kPi / 2);
  SetSavevarAnglesClockwise(true);
  AskKeys(0.0);  // east: a quarter turn clockwise from the base, north
  EXPECT_EQ(TheInputField().Text(), ang2str(90 * kDeg, false));
  TypeInField("180");
  EXPECT_EQ(answers, 1);
  EXPECT_TRUE(SameDirection(value, -kPi / 2));  // south
}

TEST_F(AngleEntryTest, BearingsAreReadWithNorthAtTheBaseAngle) {
  SetSavevarAngleType(kAngleBearing);
  SetSavevarBaseAngle(kPi / 2);
  AngleList({30});
  AskKeys(kPi / 2);
  EXPECT_EQ(TheInputField().Text(), "N");
  EXPECT_EQ(lbl_caption_get(1), cvangstx(false, true, 30 * kDeg + kPi / 2));
  TypeInField("N30E");
  EXPECT_EQ(answers, 1);
  EXPECT_TRUE(SameDirection(value, 60 * kDeg));
}

TEST_F(AngleEntryTest, RelativeBearingsReadAsDegreesWhileAskedAndTheTypeComesBack) {
  SetSavevarAngleType(kAngleBearing);
  AskKeys(0.0, 1);
  EXPECT_EQ(SavevarAngleType(), kAngleDms);
  TypeInField("30.0.0");
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(SavevarAngleType(), kAngleBearing);
  EXPECT_TRUE(SameDirection(value, 30 * kDeg));

  AskKeys(0.0, 1);
  int32_t code = 0;
  input_unwind(code);
  EXPECT_EQ(Depth(), rootDepth);
  EXPECT_EQ(SavevarAngleType(), kAngleBearing) << "cancelled: the drawing keeps its angle type";
  EXPECT_EQ(answers, 1);
}

TEST_F(AngleEntryTest, EntityAngleOfALineDrawnInTheDrawing) {
  const EntRecord steep = Line(100, 100, 0, 0);  // -135 degrees, read as 45
  Line(200, 0, 200, 100);                        // vertical: 90
  double a = 0;
  EntRecord e;
  ASSERT_TRUE(EntityAngle(a, e, point{51, 50, 0}));
  EXPECT_TRUE(eq_lgl_addr(e.addr, steep.addr));
  EXPECT_NEAR(a, 45 * kDeg, 1e-12);
  ASSERT_TRUE(EntityAngle(a, e, point{202, 10, 0}));
  EXPECT_NEAR(a, 90 * kDeg, 1e-12);
  a = 7;
  EXPECT_FALSE(EntityAngle(a, e, point{300, 250, 0})) << "nothing within the pick box";
  EXPECT_EQ(a, 7);
}

TEST_F(AngleEntryTest, EntityAngleOfACircleIsItsTangentAtThePick) {
  EntRecord c;
  ent_init(c, kEntCircle);
  c.circle.centre = point{100, 100, 0};
  c.circle.radius = 50;
  AddEntity(c, layer.addr);
  ent_draw_dl(c, 1, true);
  double a = 0;
  EntRecord e;
  ASSERT_TRUE(EntityAngle(a, e, point{150, 100, 0}));
  EXPECT_TRUE(SameDirection(a, 1.5 * kPi));
  ASSERT_TRUE(EntityAngle(a, e, point{100, 151, 0}));
  EXPECT_TRUE(SameDirection(a, 0.0));
}

TEST_F(AngleEntryTest, PickingAnEntityMeasuresItsAngleForTheKeysToChange) {
  Line(0, 0, 100, 100);
  AskKeys(0.0);
  FnKey(17);
  EXPECT_EQ(Menu(), 3);
  EXPECT_EQ(Prompts().back(), kMsgPickAngleEntity);
  EXPECT_EQ(lbl_key_code(1), kLabelByPoints);
  EXPECT_EQ(lbl_key_code(2), kLabelBetweenLines);
  EXPECT_EQ(lbl_key_code(3), kLabelOuterAngle);
  Pick(50, 52);
  EXPECT_EQ(Menu(), kMenuKey);
  EXPECT_EQ(Prompts().back(), kMsgAngleCandidate);
  EXPECT_EQ(lbl_key_code(1), kLabelMeasured);
  EXPECT_EQ(lbl_key_code(5), kLabelSupplement);
  FnKey(5);  // 135
  FnKey(4);  // 90 - 135
  FnKey(3);  // 45
  FnKey(5);  // 135
  Exit();
  EXPECT_EQ(TheInputField().Text(), ang2str(135 * kDeg, false));
  Exit();
  EXPECT_EQ(answers, 1);
  EXPECT_TRUE(SameDirection(value, 135 * kDeg));
}

TEST_F(AngleEntryTest, TheInputFieldsClickTakesTheAngleOfTheEntityUnderIt) {
  Line(0, 0, 100, 0);
  SetSavevarBaseAngle(10 * kDeg);
  AskKeys(30 * kDeg);
  EXPECT_EQ(TheInputField().Text(), ang2str(20 * kDeg, false));
  Click(40, 1, kEvInputFieldClick);
  EXPECT_EQ(TheInputField().Text(), ang2str(-10 * kDeg, false)) << "shown from the base angle";
  Exit();
  EXPECT_TRUE(SameDirection(value, 0.0));
}

TEST_F(AngleEntryTest, TwoPointsGiveTheirDirection) {
  AskKeys(77 * kDeg);
  FnKey(17);
  FnKey(1);
  EXPECT_EQ(Prompts().back(), kMsgAngleFirstPoint);
  EXPECT_EQ(Errors().back(), kMsgAngleByPoints);
  Pick(10, 10);
  EXPECT_EQ(Prompts().back(), kMsgAngleSecondPoint);
  Pick(10, 60);
  FnKey(4);  // the complement of 90
  Exit();
  Exit();
  EXPECT_TRUE(SameDirection(value, 0.0));
}

TEST_F(AngleEntryTest, TheAngleBetweenTwoLinesInsideAndOutside) {
  Line(0, 0, 100, 0);
  Line(-20, -20, 60, 60);
  Line(0, 30, 100, 30);
  struct Case {
    int32_t key;  // 2 inside, 3 outside
    point first;
    point second;
    double expected;
  };
  const Case cases[] = {
      {2, {50, 1, 0}, {40, 41, 0}, 45},
      {3, {50, 1, 0}, {40, 41, 0}, 315},
      {2, {50, 1, 0}, {-18, -19, 0}, 135},  // the second picked behind the crossing
  };
  for (const Case& c : cases) {
    AskKeys(0.0, 1);
    FnKey(17);
    FnKey(c.key);
    EXPECT_EQ(Prompts().back(), kMsgFirstLine);
    Pick(c.first.x, c.first.y);
    EXPECT_EQ(Prompts().back(), kMsgSecondLine);
    Pick(c.second.x, c.second.y);
    EXPECT_EQ(lbl_key_code(17), kLabelPickAngle) << "back at the keys";
    Exit();
    EXPECT_NEAR(value, c.expected * kDeg, 1e-9) << c.expected;
  }
}

TEST_F(AngleEntryTest, ParallelLinesAndPicksBesideLinesAreReported) {
  Line(0, 0, 100, 0);
  Line(0, 30, 100, 30);
  AskKeys(12 * kDeg, 1);
  FnKey(17);
  FnKey(2);
  Pick(200, 200);
  EXPECT_EQ(Errors().back(), kMsgNotALine);
  EXPECT_EQ(Prompts().back(), kMsgFirstLine);
  Pick(50, 1);
  Exit();  // steps back to the first line
  EXPECT_EQ(Prompts().back(), kMsgFirstLine);
  Pick(50, 1);
  Pick(50, 29);
  EXPECT_EQ(Errors().back(), kMsgLinesParallel);
  Exit();
  EXPECT_NEAR(value, 12 * kDeg, 1e-12);
}

}  // namespace
}  // namespace krvn::test
