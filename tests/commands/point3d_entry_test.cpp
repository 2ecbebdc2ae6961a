#include "commands/point3d_entry.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/cursor_snap.h"
#include "commands/input_field.h"
#include "commands/menu_entries.h"
#include "commands/status_displays.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/palette.h"
#include "core/text_composers.h"
#include "display/line_output.h"
#include "display/pipeline.h"
#include "display/view_routines.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

constexpr double kInch = 32.0;

// A command at menu 100 that asks for one 3D point and keeps the answer.
class Point3DEntryTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    if (HasFatalFailure()) return;
    SetSavevarUnitSystem(kUnitDecimalInch);
    TheInputField().SetText("");
    setrefpnt(kRef);
    SetSavevarFixedRefPoint(kFixed);
  }
  void TearDown() override {
    drag_mode = 0;
    SetSvViewMode(0);
    CommandTest::TearDown();
  }

  void Ask() {
    answered = false;
    Script(100, 4, [this](uint8_t action, void*, void*) {
      if (action == kActionEnter) {
        request = PointRequest{};
        int32_t next = 0;
        menu3dPoint(&request, &next);
        return next;
      }
      if (action == kActionContinue) answered = true;
      return kResultDone;
    });
    mstate_result(100);
  }
  void TypeInField(const std::string& s) {
    TheInputField().SetText(s);
    input_field_keypress(kKeyEnter);
  }
  // Space, then the three values.
  void TypeEntry(const std::string& a, const std::string& b, const std::string& c) {
    Key(kKeyTypedEntry);
    TypeInField(a);
    TypeInField(b);
    TypeInField(c);
  }
  point Answer() const { return point{request.point[0], request.point[1], request.point[2]}; }
  uint8_t AnswerKind() const { return request.kind; }
  int32_t AnswerKey() const { return request.key; }

  const point kRef{100, 50, 10};
  const point kFixed{-40, 20, 5};
  PointRequest request{};
  bool answered = false;
};

void ExpectPoint(point got, point want) {
  EXPECT_NEAR(Copy(got.x), want.x, 1e-9);
  EXPECT_NEAR(Copy(got.y), want.y, 1e-9);
  EXPECT_NEAR(Copy(got.z), want.z, 1e-9);
}

TEST_F(Point3DEntryTest, RelativeCartesianEntryGivesBasePlusOffsetAndMovesTheReferencePoint) {
  SetSavevarOrthoMode(true);
  Ask();
  EXPECT_EQ(Menu(), 3) << "the pick waits";
  EXPECT_EQ(SvEntry3DActive(), 1);
  EXPECT_FALSE(SavevarOrthoMode());
  EXPECT_TRUE(Point3DEntryOn());
  TypeEntry("10", "-2", "3");
  ASSERT_TRUE(answered);
  EXPECT_EQ(AnswerKind(), 0);
  const point want{kRef.x + 10 * kInch, kRef.y - 2 * kInch, kRef.z + 3 * kInch};
  ExpectPoint(Answer(), want);
  ExpectPoint(getrefpnt(), want);
  EXPECT_EQ(SvEntry3DActive(), 0);
  EXPECT_TRUE(SavevarOrthoMode());
  EXPECT_FALSE(Point3DEntryOn());
}

TEST_F(Point3DEntryTest, OtherStylesLeaveTheReferencePointWhereItWas) {
  const double r = 10 * kInch;
  struct Case {
    int32_t style;
    const char* a;
    const char* b;
    const char* c;
    point want;
  };
  const Case cases[] = {
      {1, "1", "2", "3", {kFixed.x + kInch, kFixed.y + 2 * kInch, kFixed.z + 3 * kInch}},
      {2, "10", "0", "0", {kRef.x + r, kRef.y, kRef.z}},
      {3, "10", "0", "1", {kFixed.x + r, kFixed.y, kFixed.z + kInch}},
      {4, "10", "0", "0", {kRef.x + r, kRef.y, kRef.z}},
      {5, "10", "90", "0", {kFixed.x, kFixed.y + r, kFixed.z}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.style);
    SetSvInputStyle3D(k.style);
    Ask();
    TypeEntry(k.a, k.b, k.c);
    ASSERT_TRUE(answered);
    ExpectPoint(Answer(), k.want);
    ExpectPoint(getrefpnt(), kRef);
  }
}

TEST_F(Point3DEntryTest, FixedReferenceOffStillAnchorsTheAbsoluteStyles) {
  SetSavevarFixedRefOn(false);
  SetSvInputStyle3D(1);
  Ask();
  TypeEntry("0", "0", "0");
  ExpectPoint(Answer(), kFixed);
}

TEST_F(Point3DEntryTest, InsertStepsThroughTheSixStylesAndReportsEach) {
  SetSvInputStyle3D(0);
  Ask();
  const size_t before = Errors().size();
  for (int i = 1; i <= 6; ++i) Key(kKeyNextStyle);
  EXPECT_EQ(SvInputStyle3D(), 0);
  const std::vector<int> errors = Errors();
  ASSERT_EQ(errors.size(), before + 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(errors[before + static_cast<size_t>(i)], -(640 + (i + 1) % 6));
  EXPECT_EQ(Menu(), 3) << "still picking";
  EXPECT_FALSE(answered);
  FnKey(1);  // leave the entry, so no later case reads its labels
  EXPECT_TRUE(answered);
}

TEST_F(Point3DEntryTest, AnotherKeyEndsTheEntryAndGoesToTheCaller) {
  SetSavevarOrthoMode(true);
  Ask();
  FnKey(1);
  ASSERT_TRUE(answered);
  EXPECT_EQ(AnswerKind(), 2);
  EXPECT_EQ(AnswerKey(), kKeyF1);
  EXPECT_EQ(SvEntry3DActive(), 0);
  EXPECT_TRUE(SavevarOrthoMode());
  ExpectPoint(getrefpnt(), kRef);
}

TEST_F(Point3DEntryTest, APickedPointIsTheAnswer) {
  Ask();
  Click(120, 80);
  ASSERT_TRUE(answered);
  EXPECT_EQ(AnswerKind(), 0);
  EXPECT_NEAR(Answer().x, 120, 1e-9);
  EXPECT_NEAR(Answer().y, 80, 1e-9);
  ExpectPoint(Point3DLastViewPoint(), point{120, 80, 0});
}

TEST_F(Point3DEntryTest, CancellingWhileAValueIsTypedPutsTheSettingsBack) {
  SetSavevarOrthoMode(true);
  Ask();
  Key(kKeyTypedEntry);
  TypeInField("5");
  EXPECT_EQ(SvEntry3DActive(), 1);
  EXPECT_FALSE(Point3DEntryOn()) << "typed values behave as in 2D";
  int32_t code = 0;
  input_unwind(code);  // Escape
  EXPECT_EQ(SvEntry3DActive(), 0);
  EXPECT_TRUE(SavevarOrthoMode());
  ExpectPoint(getrefpnt(), kRef);
}

// The readout measures from the reference point (or the fixed one when it
// is on) in the current style; the spherical elevation keeps its sign.
TEST_F(Point3DEntryTest, ReadoutShowsTheCursorInTheCurrentStyle) {
  SetSavevarSignedReadout(true);
  SetSavevarZBase(kRef.z - 4 * kInch);
  auto dis = [](double d) {
    std::string s = " ";
    strcat_sdis(s, 255, true, d);
    return s;
  };
  auto ang = [](double a) {
    std::string s = " ";
    strcat_ang(s, 255, false, a);
    return s;
  };
  SetSvInputStyle3D(0);
  auto f = Point3DReadoutFields(kRef.x + 3 * kInch, kRef.y);
  EXPECT_EQ(f[0], dis(3 * kInch));
  EXPECT_EQ(f[1], dis(0));
  EXPECT_EQ(f[2], dis(-4 * kInch));
  EXPECT_EQ(f[3], " ");

  SetSvInputStyle3D(4);
  f = Point3DReadoutFields(kRef.x + 3 * kInch, kRef.y);
  EXPECT_EQ(f[0], dis(5 * kInch));
  EXPECT_EQ(f[1], ang(0));
  EXPECT_EQ(f[2], ang(-std::acos(0.6))) << "below the reference point";

  SetSavevarFixedRefOn(true);
  SetSvInputStyle3D(2);
  f = Point3DReadoutFields(kFixed.x, kFixed.y + 2 * kInch);
  EXPECT_EQ(f[0], dis(2 * kInch));
  EXPECT_EQ(f[1], ang(std::numbers::pi / 2));

  // The captions are cut from the style's label by columns.
  setMessageTexts("KrvnWin3.Msg", {{662, "Rel Cyl   R:            A:                   Z:"}});
  f = Point3DReadoutFields(kFixed.x, kFixed.y + 2 * kInch);
  EXPECT_EQ(f[0], "R:" + dis(2 * kInch));
  EXPECT_EQ(f[1], "A:" + ang(std::numbers::pi / 2));
  EXPECT_EQ(f[2], "Z:" + dis(kRef.z - 4 * kInch - kFixed.z));

  // The drawing window's readout shows them in fields 1 to 4.
  struct Fields : StatusDisplays {
    void CoordinateField(int32_t field, const std::string& text) override { shown.push_back({field, text}); }
    std::vector<std::pair<int32_t, std::string>> shown;
  } fields;
  SetStatusDisplays(&fields);
  Point3DReadout(kFixed.x, kFixed.y + 2 * kInch);
  SetStatusDisplays(nullptr);
  const std::vector<std::pair<int32_t, std::string>> want = {{1, f[0]}, {2, f[1]}, {3, f[2]}, {4, " "}};
  EXPECT_EQ(Copy(fields.shown), want);
}

// The tripod's arms start at the cursor: x in colour 2, y in 4, z (seen
// end-on in plan) in 3; the letters come with drag feedback.
TEST_F(Point3DEntryTest, TripodArmsStartAtTheCursorAlongTheAxesInTheirColours) {
  PaletteSetRGB(2, 0x0000ff);
  PaletteSetRGB(4, 0x00ff00);
  Ask();
  const QImage clean = surface->WindowImage().copy();
  auto changed = [&](const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) != clean.pixel(x, y);
    return n;
  };
  SetSvDragFeedback(false);
  Move(200, 150);
  const QImage& shown = surface->WindowImage();
  const double len = 0.035 * 400;  // the window is 400 units wide
  auto at = [&](double x, double y) {
    double px = 0, py = 0;
    view_dwg_to_pix(px, py, x, y);
    return shown.pixel(static_cast<int>(std::lround(px)), shown.height() - 1 - static_cast<int>(std::lround(py)));
  };
  const QRgb white = clean.pixel(200, 150);
  const QRgb xArm = at(200 + len / 2, 150);
  const QRgb yArm = at(200, 150 + len / 2);
  EXPECT_NE(xArm, white);
  EXPECT_NE(yArm, white);
  EXPECT_NE(xArm, yArm) << "each axis in its own colour";
  EXPECT_EQ(at(200 - len / 2, 150), white) << "arms run one way only";
  const int plain = changed(shown);
  EXPECT_GT(plain, 0);
  drag_preview_hide();
  SetSvDragFeedback(true);
  Move(200, 150);
  EXPECT_GT(changed(surface->WindowImage()), plain) << "with the axis letters";
  drag_preview_hide();
  EXPECT_EQ(changed(surface->WindowImage()), 0);
  Exit();
}

TEST_F(Point3DEntryTest, TheTripodFollowsTheCursorUnlessTheCommandHasItsOwnRubberBand) {
  Ask();
  EXPECT_EQ(drag_mode, kDragAxisTripod);
  Exit();
  drag_mode = 0;

  drag_mode = 15;
  Ask();
  EXPECT_EQ(drag_mode, 15);
  Exit();
}

}  // namespace
}  // namespace krvn::test
