#include "commands/display_switches.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/escape_input_state.h"
#include "commands/function_labels.h"
#include "commands/input_field.h"
#include "core/drawing_state.h"
#include "core/palette.h"
#include "database/entity_init.h"
#include "database/upcalls.h"
#include "display/display_hooks.h"
#include "display/display_list.h"
#include "display/drawing_surface.h"
#include "display/redraw.h"
#include "display/view_routines.h"
#include "platform/draw_device.h"
#include "platform/message_sink.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

using platform::DevicePixel;

constexpr uint32_t kWhite = 0xffffff;

// The display menu over a drawing of two long lines on the 400 x 300 window
// of the command fixture: a solid one at y = 100 and a dashed one at y = 200.
class DisplaySwitchesTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    if (HasFatalFailure()) return;
    InstallDisplayHooks();
    PaletteSetRGB(1, 0x0000ff);
    SetSavevarLineTypesShown(true);
    solid = Line(100, 1);
    dashed = Line(200, 3);
    dwg_redraw(1, false, false);
    MyBitBlast();
    TheInputField().SetText("");
  }

  EntRecord Line(double y, int32_t ltype) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{20, y, 0};
    e.line.p2 = point{380, y, 0};
    // New entities take the current properties.
    const EntProps saved = StateRec.props;
    StateRec.props.color = 1;
    StateRec.props.ltype = ltype;
    StateRec.props.spacing = 16;
    AddEntity(e, layer.addr);
    StateRec.props = saved;
    return e;
  }

  // The image row of drawing y (device units count up from the bottom).
  int Row(double y) const {
    double px = 0, py = 0;
    view_dwg_to_pix(px, py, 200, y);
    return surface->BackBuffer().height() - 1 - static_cast<int>(std::lround(py));
  }
  // Inked pixels of the rows around a line at drawing y.
  int Inked(double y) const {
    const QImage& image = surface->BackBuffer();
    int n = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int x = 0; x < image.width(); ++x) n += DevicePixel(image, x, Row(y) + dy) != kWhite;
    return n;
  }
  // The rows around a line at drawing y show what they showed in `then`.
  bool SameRows(const QImage& then, double y) const {
    const QImage& now = surface->BackBuffer();
    for (int dy = -1; dy <= 1; ++dy)
      for (int x = 0; x < now.width(); ++x)
        if (now.pixel(x, Row(y) + dy) != then.pixel(x, Row(y) + dy)) return false;
    return true;
  }
  void TypeInField(const std::string& s) {
    TheInputField().SetText(s);
    input_field_keypress(kKeyEnter);
  }
  void Open() { mstate_result(kMenuDisplay); }

  EntRecord solid{};
  EntRecord dashed{};
};

TEST_F(DisplaySwitchesTest, LineTypesOffRedrawsOnlyEntitiesWithALineType) {
  ASSERT_TRUE(SavevarLineTypesShown());
  ASSERT_GT(Inked(100), 0);
  ASSERT_GT(Inked(200), 0);
  const QImage before = surface->BackBuffer().copy();

  Open();
  EXPECT_EQ(CurrentLabelSink().levelCaption(), lbl_caption(kLabelDisplayCaption));
  FnKey(5);
  EXPECT_FALSE(SavevarLineTypesShown());
  EXPECT_EQ(Errors().back(), 209);
  EXPECT_TRUE(SameRows(before, 100)) << "the solid line keeps its pixels";
  EXPECT_FALSE(SameRows(before, 200)) << "the dashed line is drawn again, solid";
  EXPECT_GE(Inked(200), Inked(100)) << "as many pixels as the solid line";

  FnKey(5);
  EXPECT_TRUE(SavevarLineTypesShown());
  EXPECT_EQ(Errors().back(), 208);
  EXPECT_TRUE(SameRows(before, 100) && SameRows(before, 200)) << "switching back restores both lines";
  EXPECT_EQ(Menu(), 3) << "the menu waits for the next key";
}

TEST_F(DisplaySwitchesTest, EachKeyFlipsItsSwitchWithItsMessages) {
  struct Case {
    int32_t key;
    bool (*get)();
    int32_t msgOn;
    int32_t msgOff;
  };
  const Case cases[] = {
      {1, &SavevarTextShown, 1342, 1343},       {2, &SavevarDimensionsShown, 1344, 1345},
      {3, &SavevarHatchShown, 1346, 1347},      {4, &SavevarLineWeightsShown, 668, 669},
      {6, &SavevarOvershootsShown, 960, 961},   {7, &SavevarSymbolInsertPoints, 1428, 1429},
      {8, &SavevarAttributesShown, 1569, 1570}, {9, [] { return SavevarSwitch1452() != 0; }, 1472, 1473},
      {17, &SavevarFillsShown, 3473, 3474},     {19, &SavevarImageFillsShown, 3475, 3476},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const bool was = c.get();
    FnKey(c.key);
    EXPECT_EQ(c.get(), !was);
    EXPECT_EQ(Errors().back(), was ? c.msgOff : c.msgOn);
    FnKey(c.key);
    EXPECT_EQ(c.get(), was);
    EXPECT_EQ(Errors().back(), was ? c.msgOn : c.msgOff);
  }
}

TEST_F(DisplaySwitchesTest, SecondSwitchesAreOfferedOnlyWhileTheirFirstIsOn) {
  SetSavevarDimensionsShown(false);
  SetSavevarHatchShown(false);
  Open();
  EXPECT_EQ(lbl_caption_get(10), "");
  const size_t errors = Errors().size();
  FnKey(10);
  FnKey(11);
  EXPECT_EQ(SavevarSwitch1366(), 0);
  EXPECT_FALSE(SavevarHatchShown2());
  EXPECT_EQ(Errors().size(), errors);

  FnKey(2);  // dimensions on
  FnKey(3);  // hatches on
  FnKey(10);
  EXPECT_EQ(SavevarSwitch1366(), 1);
  EXPECT_EQ(Errors().back(), 1631);
  EXPECT_TRUE(SavevarDimensionsShown()) << "held on for the pass, as it was";
  FnKey(11);
  EXPECT_TRUE(SavevarHatchShown2());
  EXPECT_EQ(Errors().back(), kMsgHatch2On);
}

TEST_F(DisplaySwitchesTest, TypedValuesAreBoundedOrAskedAgain) {
  Open();
  FnKey(15);  // display factor
  auto refusals = [this] {
    int n = 0;
    for (int e : Errors()) n += e == kMsgDisplayFactorBad;
    return n;
  };
  TypeInField("0");
  EXPECT_EQ(refusals(), 1);
  TypeInField("-2");
  EXPECT_EQ(refusals(), 2) << "asked again";
  EXPECT_EQ(SavevarDisplayFactor(), 0.0) << "nothing stored";
  TypeInField("2.5");
  EXPECT_EQ(SavevarDisplayFactor(), 2.5);

  struct Case {
    int32_t key;
    const char* typed;
    int32_t (*get)();
    int32_t want;
  };
  const Case cases[] = {
      {12, "7", &SavevarDisplayLevel, 7},  {12, "11", &SavevarDisplayLevel, 0},
      {12, "-1", &SavevarDisplayLevel, 0}, {14, "12", &SavevarMinTextPixels, 12},
      {14, "-3", &SavevarMinTextPixels, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    FnKey(c.key);
    TypeInField(c.typed);
    EXPECT_EQ(c.get(), c.want);
  }
  const bool text = SavevarTextShown();
  FnKey(1);
  EXPECT_NE(SavevarTextShown(), text) << "back at the keys";
}

TEST_F(DisplaySwitchesTest, DisplayColourTwentyIsStoredAsNone) {
  int32_t answer = 0;
  Script(508, 4, [&answer](uint8_t action, void*, void* args) {
    if (action == kActionEnter) {
      auto* req = static_cast<ClrRequest*>(args);
      int32_t* result = req->result;
      *result = answer;
    }
    return kResultDone;
  });
  Open();
  answer = 20;
  SetSavevarSmallTextColour(5);
  FnKey(13);
  EXPECT_EQ(SavevarSmallTextColour(), 0);
  answer = 6;
  FnKey(13);
  EXPECT_EQ(SavevarSmallTextColour(), 6);
}

TEST_F(DisplaySwitchesTest, DisplayChoiceMenuSetsTheChoiceAndReturns) {
  SetSavevarDisplayChoice(1);
  Open();
  FnKey(16);
  EXPECT_EQ(Errors().back(), 1774);
  EXPECT_EQ(CurrentLabelSink().levelCaption(), lbl_caption(kLabelChoiceCaption));
  FnKey(3);
  EXPECT_EQ(SavevarDisplayChoice(), 2);
  EXPECT_EQ(Errors().back(), 1775);
  FnKey(1);
  EXPECT_EQ(SavevarDisplayChoice(), 0);
  Exit();
  EXPECT_EQ(CurrentLabelSink().levelCaption(), lbl_caption(kLabelDisplayCaption));
  Exit();
  EXPECT_EQ(MState().call_flag, 1);
}

TEST_F(DisplaySwitchesTest, ExitEndsTheMenuWithTheCallFlagSet) {
  const int32_t depth = Depth();
  Open();
  setcallflag(0);
  Exit();
  EXPECT_EQ(Depth(), depth);
  EXPECT_EQ(MState().call_flag, 1);
}

// The routines other menus call: the on-top switches mark the drawing
// changed; the kind-27 lines switch is the hiding the root menu flips.
TEST_F(DisplaySwitchesTest, SwitchesCalledFromOtherMenus) {
  struct Changes : ShellHooks {
    void SetDrawingChanged(int32_t flags) override { seen.push_back(flags); }
    std::vector<int32_t> seen;
  } changes;
  SetShellHooks(&changes);
  switch_ontop();
  EXPECT_TRUE(SavevarOnTopShown());
  EXPECT_EQ(Errors().back(), 5660);
  switch_ontop2();
  EXPECT_TRUE(SavevarOnTopShown2());
  EXPECT_EQ(Errors().back(), 5663);
  EXPECT_EQ(changes.seen, (std::vector<int32_t>{64, 64}));
  SetShellHooks(nullptr);

  switch_wallhatch();
  EXPECT_TRUE(SavevarWallCavityHatchShown());
  EXPECT_EQ(Errors().back(), 5668);
  switch_wallfill();
  EXPECT_TRUE(SavevarWallCavityFillShown());
  EXPECT_EQ(Errors().back(), 5670);

  SetSavevarConstLinesHidden(false);
  switch_fixedline();
  EXPECT_TRUE(SavevarConstLinesHidden());
  EXPECT_EQ(Errors().back(), 6454);
  switch_fixedline();
  EXPECT_FALSE(SavevarConstLinesHidden());
  EXPECT_EQ(Errors().back(), 6455);
}

// Hatch display off takes the pen-1 line away and leaves the other alone;
// an outside caller that changed the switch itself redraws with the old value.
TEST_F(DisplaySwitchesTest, HatchPassRedrawsPenOneEntities) {
  SetSavevarHatchShown(true);
  const QImage shown = surface->BackBuffer().copy();
  const EntProps saved = StateRec.props;
  StateRec.props.color = 1;
  StateRec.props.pen = 1;
  EntRecord e;
  ent_init(e, kEntLine);
  e.line.p1 = point{20, 150, 0};
  e.line.p2 = point{380, 150, 0};
  AddEntity(e, layer.addr);
  StateRec.props = saved;
  ent_draw_dl(e, 1, true);
  ASSERT_GT(Inked(150), 0);
  switch_hatch();
  EXPECT_FALSE(SavevarHatchShown());
  EXPECT_EQ(Inked(150), 0) << "pen-1 entities are hatching";
  EXPECT_TRUE(SameRows(shown, 100) && SameRows(shown, 200));
  SetSavevarHatchShown(true);
  redraw_hatch(false);
  EXPECT_GT(Inked(150), 0);
}

TEST_F(DisplaySwitchesTest, DisplayListKeysShowItsCountsAndSwitchItsPrecision) {
  SetSavevarDisplayListSinglePrecision(0);
  MessageTexts({{kMsgDisplayPrompt, "switches"}, {kMsgDisplayListPrompt, "list"}});
  Open();
  FnKey(18);
  EXPECT_EQ(Prompts().back(), kMsgDisplayListPrompt);
  FnKey(6);
  EXPECT_EQ(platform::CurrentMessageSink().panelText(platform::Panel::Error),
            "  " + dl_stats_text(*surface->display_list));
  FnKey(7);
  EXPECT_EQ(SavevarDisplayListSinglePrecision(), 1);
  EXPECT_EQ(surface->display_list->double_prec, 0);
  EXPECT_GT(Inked(100), 0) << "the drawing is drawn again";
  Exit();
  EXPECT_EQ(Prompts().back(), kMsgDisplayPrompt) << "back at the switches";
}

}  // namespace
}  // namespace krvn::test
