#include "views3d/global_keys.h"

#include <QtWidgets/QApplication>
#include <cmath>

#include "attributes/identify/identify_command.h"
#include "commands/input_field.h"
#include "commands/objsnap_menu.h"
#include "commands/pick_state.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/layers.h"
#include "commands/cursor_snap.h"
#include "commands/point3d_entry.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "shell/drawing_mouse.h"
#include "commands/key_input.h"
#include "views3d/view_keys_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

using krvn::test::EnsureApplication;

// The drawing window as its mouse meets it, and its key input as the window
// hands it to the command machine.
class Window : public DrawingMouseWindow, public KeyInputTarget {
 public:
  bool IsActiveForm() override { return true; }
  bool readyForInput() override { return true; }
  void deliverKey(int32_t code) override { input_cmd(code); }
  int32_t currentMenuNumber() override { return MState().cur_menu; }
};

class GlobalKeysTest : public ViewKeysTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    ViewKeysTest::SetUp();
    waiting = Depth();
  }
  int32_t waiting = 0;  // the depth of the waiting command's pick
  // The pixel at which a drawing point shows.
  static point Pixel(point p) {
    double x = 0.0, y = 0.0;
    view_dwg_to_dev(x, y, p.x, p.y);
    return point{x, y, 0.0};
  }
  // Runs one code in the global key handler as a command hands it over, and
  // leaves the keys it queued in the queue.
  void Hand(int32_t code) {
    Script(101, 4, [this, code](uint8_t action, void*, void*) {
      if (action != kActionEnter) return kResultDone;
      int32_t next = 0;
      callGlobalesc(code, &forward, &next);
      return next;
    });
    mstate_result(101);
  }
  // A value typed in the input field, then Enter.
  static void TypeValue(const std::string& text) {
    TheInputField().SetText(text);
    input_field_keypress(kKeyEnter);
  }
  std::vector<int32_t> Queued() {
    std::vector<int32_t> keys;
    while (keyqueue_haskeys()) keys.push_back(keyqueue_get());
    return keys;
  }
  ValueRequest forward{};
};

TEST_F(GlobalKeysTest, TheWheelZoomsAboutTheMouseWhenAskedTo) {
  Write_Ini_Bool("General", "Scroll Zoom to Cursor Position", true);
  Window window;
  DrawingMouse mouse(window);
  SetKeyInputTarget(&window);
  mouse.FormMouseMove(MouseInput{120, 80, MouseButton::None, 0});
  const point under = cursor_point_raw;
  const point pixel = Pixel(under);

  // Towards the user: zoom in.
  EXPECT_TRUE(mouse.FormMouseWheel(-120, 0, true));
  EXPECT_EQ(Index(), 0);
  EXPECT_DOUBLE_EQ(Factor(), 1.25);
  EXPECT_PRED_FORMAT3(PointsNear, Pixel(under), pixel, 1e-9);
  EXPECT_EQ(Menu(), kMenuPick);
  // Away from the user: out again.
  EXPECT_TRUE(mouse.FormMouseWheel(120, 0, true));
  EXPECT_DOUBLE_EQ(Factor(), 1.0);
  EXPECT_PRED_FORMAT3(PointsNear, Pixel(under), pixel, 1e-9);
  SetKeyInputTarget(nullptr);
}

TEST_F(GlobalKeysTest, WheelZoomStopsAtTheMaximumAndAtTheSmallestScale) {
  Prefs.MaxZoom = 1.1 * ScreenPixelSize();  // a maximum scale of 1.1
  Key(6600);
  EXPECT_TRUE(ErrorShown(2174));
  EXPECT_NEAR(Factor(), 1.1, 1e-12);
  // A message text that is no positive number leaves the setting in force.
  MessageTexts({{2175, "0"}});
  EXPECT_NEAR(MaxViewScale(), 1.1, 1e-12);
  MessageTexts({{2175, "many"}});
  EXPECT_NEAR(MaxViewScale(), 1.1, 1e-12);
  MessageTexts({{2175, " 3 "}});
  EXPECT_NEAR(MaxViewScale(), 3.0 / ScreenPixelSize(), 1e-12);

  Show(0, 1.2e-5, 0.0, 0.0);
  Key(6601);
  EXPECT_EQ(Factor(), 1.2e-5);
}

TEST_F(GlobalKeysTest, ScaleCodesGoToAnEntryInUseAboutTheCentre) {
  const point centre = Centre();
  Key(2025);  // entry 6 of five
  EXPECT_EQ(Index(), 3);
  EXPECT_EQ(Count(), 0);
  Key(2020);
  EXPECT_EQ(Index(), 1);
  EXPECT_EQ(Factor(), 4.0);
  EXPECT_PRED_FORMAT3(PointsNear, Centre(), centre, 1e-9);
  EXPECT_EQ(Count(), 1);
  Key(2020);  // already current
  EXPECT_EQ(Count(), 1);
}

// Zoom to extents hands the drawing's extents to the zoom window: the
// whole of a line far outside the view comes into it; an empty drawing
// leaves the scale alone.
TEST_F(GlobalKeysTest, ZoomToExtentsBringsTheWholeDrawingIntoView) {
  const double scale = Factor();
  Hand(31);
  EXPECT_EQ(Factor(), scale);

  const LyrRecord layer = UseLayer();
  EntRecord e;
  ent_init(e, kEntLine);
  e.line.p1 = point{1000, 1000, 0};
  e.line.p2 = point{1800, 1300, 0};
  AddEntity(e, layer.addr);
  for (int32_t code : {31, 6500}) {
    Show(3, 1.0, 0.0, 0.0);
    const size_t errors = Errors().size();
    Hand(code);
    const point lo = At(0.0, 0.0), hi = At(400.0, 300.0);
    EXPECT_LE(Copy(lo.x), 1000.0) << code;
    EXPECT_LE(Copy(lo.y), 1000.0) << code;
    EXPECT_GE(Copy(hi.x), 1800.0) << code;
    EXPECT_GE(Copy(hi.y), 1300.0) << code;
    EXPECT_EQ(Errors().size(), errors) << code;
  }
}

TEST_F(GlobalKeysTest, PanCodesMoveLikeTheArrows) {
  const double x = Centre().x, y = Centre().y;
  Key(209);
  EXPECT_NEAR(Centre().x, x - 80.0, 1e-9);
  Key(211);
  EXPECT_NEAR(Centre().y, y + 60.0, 1e-9);
  Key(218);
  EXPECT_EQ(Index(), 4);
  Key(219);
  EXPECT_EQ(Index(), 3);
}

TEST_F(GlobalKeysTest, TheCentrePickCentresOnThePointOrEndsOnExit) {
  Key(375);
  EXPECT_EQ(Depth(), waiting + 2);  // the handler and its own pick
  Click(30.0, 40.0);
  EXPECT_PRED_FORMAT3(PointsNear, Centre(), P(30.0, 40.0), 1e-9);
  EXPECT_EQ(Menu(), kMenuPick);
  EXPECT_EQ(Depth(), waiting);

  const double cx = CornerX();
  Key(375);
  Exit();
  EXPECT_EQ(CornerX(), cx);
  EXPECT_EQ(Depth(), waiting);
}

TEST_F(GlobalKeysTest, SettingCodesSwitchTheirStoredSetting) {
  struct Case {
    int32_t code;
    bool sv;
    size_t offset;
    uint8_t before, after;
    int message;  // 0: none
  };
  const Case cases[] = {
      {176, false, 238, 0, 1, 1082}, {178, false, 238, 0, 2, 1084}, {202, false, 238, 0, 3, 1580},
      {190, false, 1126, 0, 1, 0},   {191, false, 1126, 1, 0, 0},   {233, true, 984, 0, 1, 0},
      {537, false, 190, 0, 1, 960},  {537, false, 190, 1, 0, 961},  {246, false, 623, 0, 1, 4051},
      {7057, true, 916, 1, 0, -690},
  };
  for (const Case& c : cases) {
    if (c.sv) Sv.Set<uint8_t>(c.offset, c.before);
    else Savevar.Set<uint8_t>(c.offset, c.before);
    Key(c.code);
    const uint8_t got = c.sv ? Sv.Get<uint8_t>(c.offset) : Savevar.Get<uint8_t>(c.offset);
    EXPECT_EQ(got, c.after) << c.code;
    if (c.message != 0) {
      EXPECT_TRUE(ErrorShown(c.message)) << c.code;
    }
    EXPECT_EQ(Menu(), kMenuPick) << c.code;
  }

  // Selection-set filters: one bit alone, again none; 574 makes them active.
  SetSavevarSelSetBits(0x3);
  Key(378);
  EXPECT_EQ(SavevarSelSetBits(), 0x4);
  Key(574);
  EXPECT_EQ(SavevarSelSetBits(), 0x8004);
  Key(378);
  EXPECT_EQ(SavevarSelSetBits(), 0);
}

TEST_F(GlobalKeysTest, DisplayCodesFlipTheirSwitchAndTheCommandGoesOn) {
  struct Case {
    int32_t code;
    bool (*get)();
    int on, off;  // the messages
  };
  const Case cases[] = {
      {2100, &SavevarTextShown, 1342, 1343},        {2101, &SavevarHatchShown, 1346, 1347},
      {2102, &SavevarLineWeightsShown, 668, 669},   {2103, &SavevarLineTypesShown, 208, 209},
      {2104, &SavevarDimensionsShown, 1344, 1345},  {2105, &SavevarFillsShown, 3473, 3474},
      {2106, &SavevarImageFillsShown, 3475, 3476},  {2108, &SavevarOnTopShown, 5660, 5661},
  };
  for (const Case& c : cases) {
    const bool before = c.get();
    Key(c.code);
    EXPECT_EQ(c.get(), !before) << c.code;
    EXPECT_TRUE(ErrorShown(before ? c.off : c.on)) << c.code;
    EXPECT_EQ(Menu(), kMenuPick) << c.code;
    EXPECT_EQ(Depth(), waiting) << c.code;
    Key(c.code);
    EXPECT_EQ(c.get(), before) << c.code;
  }
}

TEST_F(GlobalKeysTest, KeySequencesArePushedUnlessTheEscapeLevelForbids) {
  Hand(518);
  EXPECT_EQ(Queued(), (std::vector<int32_t>{349, 322}));
  Hand(585);  // PushKeys2: b, a, the resume key
  EXPECT_EQ(Queued(), (std::vector<int32_t>{3, 323, 318}));
  Hand(594);  // PushKeys3: b, a, exit, resume
  EXPECT_EQ(Queued(), (std::vector<int32_t>{3, 349, 320, 315}));
  Hand(613);  // PushKeys1 with a third key
  EXPECT_EQ(Queued(), (std::vector<int32_t>{3, 323, 321}));
  // Entering from level 1 raises it to 2: a sequence inside a sequence is
  // dropped.
  setgesclvl(1);
  Hand(518);
  EXPECT_EQ(GlobalEscapeLevel(), 2);
  EXPECT_TRUE(Queued().empty());
}

TEST_F(GlobalKeysTest, CodesInNoTableOrWithoutTheirCommandChangeNothing) {
  const SavevarRecord savevar = Savevar;
  const SvRecord sv = Sv;
  for (const int32_t code : {0, 5, 99, 2007, 2107, 15100, 6010, 1500}) {
    Key(code);
    EXPECT_EQ(Menu(), kMenuPick) << code;
    EXPECT_EQ(Depth(), waiting) << code;
  }
  EXPECT_EQ(std::memcmp(&savevar, &Savevar, sizeof savevar), 0);
  EXPECT_EQ(std::memcmp(&sv, &Sv, sizeof sv), 0);
  EXPECT_TRUE(Queued().empty());
}

TEST_F(GlobalKeysTest, CodesHandingOverToAnotherMenuComeBackToTheCommand) {
  // Menus the program does not have end at once; the command waits again.
  for (const int32_t code : {522, 4005}) {
    Key(code);
    EXPECT_EQ(Menu(), kMenuPick) << code;
    EXPECT_EQ(Depth(), waiting) << code;
  }
  // The point markers wait for their points on top of the command; their
  // exit key returns to it.
  Key(535);
  EXPECT_GT(Depth(), waiting);
  Key(349);
  EXPECT_EQ(Menu(), kMenuPick);
  EXPECT_EQ(Depth(), waiting);
  // Main command 11 is the architecture menu, which the program has: it
  // waits for its keys on top of the command.
  Key(8011);
  EXPECT_GT(Depth(), waiting);
}

// The Insert items share menu 5016 and hand it the kind of file they
// import as its argument byte.
TEST_F(GlobalKeysTest, TheInsertItemsEnterTheObjectImportWithTheirFileKind) {
  std::vector<int> kinds;
  Script(5016, 4, [&kinds](uint8_t action, void*, void* args) {
    if (action == 0) kinds.push_back(args ? *static_cast<const uint8_t*>(args) : -1);
    return 0;
  });
  for (const int32_t code : {6509, 6507, 6510, 6522}) {
    Key(code);
    EXPECT_EQ(Menu(), kMenuPick) << code;
  }
  EXPECT_EQ(kinds, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(GlobalKeysTest, TheObjectSnapCodesOpenTheSnapMenuAndItsExitReturnsToTheCommand) {
  for (const int32_t code : {532, 7101}) {
    Key(code);
    // The snap menu waits for its keys on top of the command.
    EXPECT_GT(Depth(), waiting) << code;
    Key(349);
    EXPECT_EQ(Menu(), kMenuPick) << code;
    EXPECT_EQ(Depth(), waiting) << code;
  }
}

TEST_F(GlobalKeysTest, TheIdentifyCodesEnterIdentifyAndItsExitReturnsToTheCommand) {
  for (const int32_t code : {579, 6502}) {
    Key(code);
    EXPECT_TRUE(IdentifyActive()) << code;
    EXPECT_GT(Depth(), waiting) << code;
    Key(349);
    EXPECT_FALSE(IdentifyActive()) << code;
    EXPECT_EQ(Menu(), kMenuPick) << code;
    EXPECT_EQ(Depth(), waiting) << code;
  }
}

TEST_F(GlobalKeysTest, TheZCodeAsksBaseThenHeightWithoutTheOffset) {
  Savevar.Set<uint8_t>(2051, 1);
  Savevar.Set<double>(2052, 32.0);
  Savevar.Set<double>(352, 0.0);
  Savevar.Set<double>(360, 0.0);
  // As a command hands it over (a waiting pick takes 516 as a snap letter).
  Hand(516);
  TypeValue("12");
  EXPECT_EQ(Savevar.Get<double>(352), 12.0 * 384 + 32.0);
  EXPECT_NE(Menu(), kMenuPick);  // the height is asked next
  TypeValue("3");
  EXPECT_EQ(Savevar.Get<double>(360), 3.0 * 384 + 32.0);
  EXPECT_EQ(Menu(), kMenuPick);
  EXPECT_EQ(Depth(), waiting);
}

TEST_F(GlobalKeysTest, ADistanceCodeStoresTheTypedValue) {
  Key(529);
  EXPECT_NE(Menu(), kMenuPick) << "a distance is asked";
  TypeValue("12");
  double v = 0.0;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&StateRec) + 16, sizeof v);
  EXPECT_EQ(v, 12.0 * 384);  // twelve feet in drawing units
  EXPECT_EQ(Menu(), kMenuPick);
}

// Code 519: the current layer's own Z base and height, kept in its Z
// attribute.
TEST_F(GlobalKeysTest, TheLayerZCodeAsksTheLayersBaseThenHeight) {
  Hand(519);
  TypeValue("2");
  EXPECT_NE(Menu(), kMenuPick) << "the height is asked next";
  TypeValue("9");
  LyrRecord l;
  lyr_fetchcurr(l);
  AtrRecord a;
  ASSERT_TRUE(atr_findin(AddrSpaceFromId(l.space), l.atrfirst, kLyrAtrZ, a));
  EXPECT_PRED_FORMAT3(PointsNear, Copy(a.value.pntVal), P(2 * 384, 9 * 384), 1e-9);
  EXPECT_EQ(Menu(), kMenuPick);
  EXPECT_EQ(Depth(), waiting);
}

// Code 534: the input byte follows the pick's own while the point is
// picked and comes back after; the point becomes the reference point, and
// in the angle input mode a second point turns the cursor.
TEST_F(GlobalKeysTest, TheReferencePointCodeKeepsTheInputByteAndSetsThePoint) {
  MessageTexts({{768, "reference point"}});
  Savevar.Set<uint8_t>(312, 0);
  Savevar.Set<uint8_t>(1550, 1);
  Savevar.Set<uint8_t>(542, 0);
  Savevar.Set<int32_t>(192, 0);
  Hand(534);
  EXPECT_EQ(Prompts().back(), 768);
  EXPECT_EQ(Savevar.Get<uint8_t>(312), 1);
  FnKey(1);
  EXPECT_EQ(Savevar.Get<uint8_t>(1550), 0);
  EXPECT_EQ(Errors().back(), 201);
  Click(120, 80);
  EXPECT_EQ(Savevar.Get<uint8_t>(312), 0);
  EXPECT_EQ(Menu(), kMenuPick);
  EXPECT_EQ(Depth(), waiting);

  Savevar.Set<int32_t>(192, 4);
  Hand(534);
  Click(100, 100);
  EXPECT_GT(Depth(), waiting) << "a second point is asked";
  EXPECT_PRED_FORMAT3(PointsNear, getrefpnt(), At(100, 100), 1e-9) << "the first is the reference point";
  Click(200, 200);
  EXPECT_EQ(Cursor().snap_rotation.active, 1);
  EXPECT_NEAR(Cursor().snap_rotation.angle, std::atan2(At(200, 200).y - At(100, 100).y,
                                                       At(200, 200).x - At(100, 100).x), 1e-9);
  EXPECT_EQ(Depth(), waiting);

  Savevar.Set<uint8_t>(1550, 1);
  Hand(534);
  EXPECT_EQ(Savevar.Get<uint8_t>(312), 1);
  Key(349);
  EXPECT_EQ(Savevar.Get<uint8_t>(312), 0) << "the exit key puts the byte back";
  EXPECT_EQ(Menu(), kMenuPick);
}

// The tangents, selection-set and hidden-line menus wait on top of the
// command and their exit returns to it.
TEST_F(GlobalKeysTest, TheTangentSelectionAndHiddenLineCodesHandOver) {
  for (const int32_t code : {566, 573, 6050}) {
    Key(code);
    EXPECT_GT(Depth(), waiting) << code;
    Key(349);
    EXPECT_EQ(Menu(), kMenuPick) << code;
    EXPECT_EQ(Depth(), waiting) << code;
  }
}

}  // namespace
}  // namespace krvn::test

namespace krvn::test {
namespace {

// At the root the command machine waits for a function key: display keys
// (the wheel, the page keys, the View menu's projections) still run there.
class RootDisplayKeysTest : public CommandTest {};

TEST_F(RootDisplayKeysTest, RunInTheHandlerAndTheRootWaitsAgain) {
  SetSavevarScaleCount(2);
  ScaleTable.factors[0] = 2.0;
  ScaleTable.factors[1] = 1.0;
  ScaleTable.currentIndex = 1;
  ScaleTable.currentFactor = 2.0;
  const int32_t menu = Menu(), depth = Depth();
  Key(329);
  EXPECT_EQ(static_cast<int32_t>(ScaleTable.currentIndex), 2);
  EXPECT_EQ(Menu(), menu);
  EXPECT_EQ(Depth(), depth);
  SetSvViewMode(1);
  Key(385);
  EXPECT_EQ(SvViewMode(), 0);
  EXPECT_EQ(Menu(), menu);
  // So do the View menu's display switches.
  const bool weights = SavevarLineWeightsShown();
  Key(2102);
  EXPECT_EQ(SavevarLineWeightsShown(), !weights);
  EXPECT_EQ(Menu(), menu);
  EXPECT_EQ(Depth(), depth);
  // Other keys are still asked again, function keys still answer.
  Key('a');
  EXPECT_EQ(Menu(), menu);
}

}  // namespace
}  // namespace krvn::test
