#include "commands/status_readouts.h"

#include <cstring>
#include <string>
#include <vector>

#include "commands/function_labels.h"
#include "commands/status_displays.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/numbers.h"
#include "core/preferences.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/views.h"
#include "display/view_window.h"
#include "platform/draw_device.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

// Every display, recorded as "display:text" lines in the order written.
class RecordingDisplays : public StatusDisplays {
 public:
  bool DrawingWindowOpen() override { return windowOpen; }
  bool TwentyKeyLayout() override { return twentyKeys; }
  void StatusLayer(const LyrRecord&) override { log.push_back("status-layer"); }
  void StatusViewScale(const std::string& t) override { log.push_back("status-scale:" + t); }
  void StatusPlotScale(const std::string& t) override { log.push_back("status-plot:" + t); }
  void StatusSelSet(const std::string& t) override { log.push_back("status-set:" + t); }
  void StatusLineType(const std::string& t) override { log.push_back("status-ltype:" + t); }
  void StatusViewName(const std::string& t) override { log.push_back("status-view:" + t); }
  void ClassicLayer(const LyrRecord&) override { log.push_back("classic-layer"); }
  void ClassicScale(const std::string& t) override { log.push_back("classic-scale:" + t); }
  void ClassicSelSet(const std::string& t) override { log.push_back("classic-set:" + t); }
  void ClassicLineType(const std::string& t) override { log.push_back("classic-ltype:" + t); }
  void ClassicToggles() override { log.push_back("classic-toggles"); }
  void ToggleToolbarsRefresh() override { log.push_back("toggle-toolbars"); }
  void CoordinateField(int32_t f, const std::string& t) override {
    log.push_back("coord" + std::to_string(f) + ":" + t);
  }
  void CoordinateFieldPair(int32_t f, const std::string& a, const std::string& o) override {
    log.push_back("coord" + std::to_string(f) + ":" + a + "|" + o);
  }
  void TypesEntryRefresh(int32_t n) override { log.push_back("types" + std::to_string(n)); }
  void SnapHint(const std::string& t) override { log.push_back("hint:" + t); }

  bool windowOpen = false;
  bool twentyKeys = false;
  std::vector<std::string> log;
};

class StatusReadoutsTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    SetStatusDisplays(&displays);
  }
  void TearDown() override {
    SetStatusDisplays(nullptr);
    CommandTest::TearDown();
  }
  void ScaleName(int n, const char* name) {
    char padded[kScaleNameWidth];
    std::memset(padded, ' ', sizeof padded);
    std::memcpy(padded, name, std::strlen(name));
    std::memcpy(ScaleTable.names[n - 1], padded, sizeof padded);
  }

  RecordingDisplays displays;
};

TEST_F(StatusReadoutsTest, ViewScaleShowsTheEntryNameOrTheFactorCutToThirteen) {
  SetSavevarScaleCount(18);
  ScaleName(3, "1:50");
  ScaleTable.currentIndex = 3;
  wrtscl();
  ASSERT_EQ(displays.log.size(), 2u);
  EXPECT_EQ(displays.log[0], "status-scale:1:50        ");
  EXPECT_EQ(displays.log[1], "classic-scale:1:50        ");

  displays.log.clear();
  ScaleTable.currentIndex = 0;
  ScaleTable.currentFactor = -1.234567e-25 / ScreenPixelSize();
  wrtscl();
  const std::string full = cvrllst(ScaleTable.currentFactor * ScreenPixelSize());
  // The formatter's longest texts just fit.
  ASSERT_EQ(full.size(), 13u);
  EXPECT_EQ(displays.log[0], "status-scale:" + full);
}

TEST_F(StatusReadoutsTest, ADamagedScaleCountOrIndexNeverReadsPastTheTable) {
  ScaleTable.currentFactor = 2.0;
  const std::string factorText = "status-scale:" + cvrllst(2.0 * ScreenPixelSize());
  for (auto [count, index] : {std::pair{40, 20}, std::pair{5, 6}, std::pair{18, -3}}) {
    displays.log.clear();
    SetSavevarScaleCount(count);
    ScaleTable.currentIndex = index;
    wrtscl();
    EXPECT_EQ(displays.log[0], factorText) << count << " " << index;
  }
  displays.log.clear();
  SetSavevarPlotScaleIndex(30);
  wrtplotscl();
  EXPECT_EQ(displays.log, std::vector<std::string>{"status-plot:"});
}

TEST_F(StatusReadoutsTest, SelectionSetReadoutShowsOneActiveSetOrNone) {
  MessageTexts({{3765, "No active set"}});
  ssSetName(2, "Walls");
  SetSavevarSelSetBits(0b11);
  wrtss();
  EXPECT_EQ(displays.log[0], "status-set:No active");  // cut to 9
  EXPECT_EQ(displays.log[1], "classic-set:No active");
  EXPECT_EQ(SavevarSelSetBits(), 0);

  displays.log.clear();
  SetSavevarSelSetBits(0b100);
  wrtss();
  EXPECT_EQ(displays.log[0], "status-set:Walls");
  EXPECT_EQ(SavevarSelSetBits(), 0b100);
}

TEST_F(StatusReadoutsTest, ZReadoutPutsTheSignBeforeTheMagnitude) {
  SetSavevarUnitSystem(kUnitFeetInchFraction);
  SetSavevarZBase(-384.0);
  SetSavevarZHeight(0.0);
  sink.writes.clear();
  wrtcoords();
  ASSERT_EQ(displays.log.size(), 2u);
  EXPECT_EQ(displays.log[0], "coord5:-" + cvdisst(384.0));
  EXPECT_EQ(displays.log[1], "coord6:" + cvdisst(0.0));
  EXPECT_EQ(sink.line(platform::Panel::Error), "");
}

TEST_F(StatusReadoutsTest, ZReadoutRelativeShowsBothTextsAndTheClipHeightsFollow) {
  MessageTexts({{6285, "low "}, {6286, "high "}, {6287, "view"}});
  SetSavevarZBase(100.0);
  SetSavevarZHeight(300.0);
  SetSavevarZReadoutRelative(true);
  SetSavevarZStep(40.0);
  SetSvClipCubeOn(true);
  SetSvClipCubeMin(point{0, 0, -10.0});
  SetSvClipCubeMax(point{0, 0, 500.0});
  wrtcoords();
  const std::string lower = "  /  low -" + cvdisst(10.0), upper = "  /  high " + cvdisst(500.0);
  EXPECT_EQ(displays.log[0], "coord5:" + cvdisst(100.0) + lower + "|" + cvdisst(60.0) + lower);
  EXPECT_EQ(displays.log[1], "coord6:" + cvdisst(300.0) + upper + "|" + cvdisst(260.0) + upper);

  displays.log.clear();
  SetSavevarZReadoutRelative(false);
  SetSvViewDisplay(true);
  wrtcoords();
  EXPECT_EQ(displays.log[0], "coord5:" + cvdisst(100.0) + "  /  low view");
}

TEST_F(StatusReadoutsTest, ViewReadoutNamesTheRememberedSavedView) {
  wrtview();
  EXPECT_EQ(displays.log, std::vector<std::string>{"status-view:"});
  ViewRecord v;
  view_init(v);
  SetViewName(v, "North");
  lgl_addr first = SvFirstView(), last = SvLastView();
  ASSERT_TRUE(view_new(v, first, last, false));
  const lgl_addr at = v.addr;
  SetCurrentSavedView(at);
  displays.log.clear();
  wrtview();
  ASSERT_EQ(displays.log.size(), 1u);
  EXPECT_EQ(displays.log[0].rfind("status-view:North", 0), 0u) << displays.log[0];
}

TEST_F(StatusReadoutsTest, RefreshAllRunsOnlyWithADrawingWindowAndInItsOrder) {
  wrtall();
  EXPECT_TRUE(displays.log.empty());

  displays.windowOpen = true;
  SetSavevarScaleCount(18);
  ScaleName(10, "1:100");
  ScaleTable.currentIndex = 10;
  wrtall();
  std::vector<std::string> kinds;
  for (const std::string& line : displays.log) kinds.push_back(line.substr(0, line.find(':')));
  const std::vector<std::string> want = {
      "status-layer", "classic-layer", "toggle-toolbars", "classic-toggles", "status-ltype", "classic-ltype",
      "status-scale", "classic-scale", "status-set",      "classic-set",     "status-view",  "coord5",
      "coord6",       "types34",       "types35",         "types36",         "status-plot"};
  EXPECT_EQ(kinds, want);
}

TEST_F(StatusReadoutsTest, WithoutDisplaysTheReadoutsWriteNothingAndDoNotFail) {
  SetStatusDisplays(nullptr);
  wrtall();
  wrtscl();
  wrtss();
  wrtcoords();
  EXPECT_TRUE(displays.log.empty());
}

// ---- the text-scale pair ----

struct Labelled {
  int32_t key;
  int32_t label;
  bool on;
};

class TextScaleTest : public StatusReadoutsTest {
 protected:
  void ExpectKeys(const std::vector<Labelled>& want) {
    for (const Labelled& k : want) {
      EXPECT_EQ(lbl_key_code(k.key), k.label) << "key " << k.key;
      EXPECT_EQ(lbl_key_on(k.key), k.on) << "key " << k.key;
    }
  }
  bool flag = false;
  bool second = false;
};

TEST_F(TextScaleTest, LabelsFollowTheToggleKeysAndTheFlag) {
  MessageTexts({{5648, "Text scale"}});
  TxtScaleLabels(true, true, false, false);
  ExpectKeys({{5, 459, false}, {6, 460, true}});
  EXPECT_EQ(lbl_key_code(8), 0);
  EXPECT_EQ(lbl_level_num(), 1503);
  EXPECT_EQ(Prompts().back(), 5648);

  TxtScaleLabels(true, true, true, true);
  ExpectKeys({{5, 459, true}, {6, 460, false}, {8, 1504, true}});
  EXPECT_EQ(lbl_key_code(9), 1519);
  EXPECT_EQ(lbl_key_code(10), 1520);

  TxtScaleLabels(false, false, true, false);
  EXPECT_EQ(lbl_key_code(8), 0);
  EXPECT_EQ(lbl_key_code(9), 0);
}

TEST_F(TextScaleTest, HighSecondKeyAndTheTwentyKeyLayoutMoveTheOptionKeys) {
  MessageTexts({{1776, "19"}, {1777, "20"}});
  TxtScaleLabels(true, true, true, false);
  ExpectKeys({{19, 459, true}, {10, 1504, false}});
  EXPECT_EQ(lbl_key_code(12), 1519);
  EXPECT_EQ(lbl_key_code(13), 1520);

  displays.twentyKeys = true;
  TxtScaleLabels(false, false, false, true);
  ExpectKeys({{12, 1504, true}});
  EXPECT_EQ(lbl_key_code(13), 1519);
  EXPECT_EQ(lbl_key_code(14), 1520);
}

TEST_F(TextScaleTest, KeysSetTheFlagsAndChooseTheOptions) {
  EXPECT_EQ(TxtScaleKey(9, 700, 701, second, flag, true, false, true), 0);  // no options while clear
  EXPECT_EQ(TxtScaleKey(20, 700, 701, second, flag, true, false, true), 1);
  EXPECT_EQ(TxtScaleKey(5, 700, 701, second, flag, true, false, true), 0);
  EXPECT_TRUE(flag);
  EXPECT_EQ(Errors().back(), 700);
  const size_t shown = Errors().size();
  TxtScaleKey(5, 700, 701, second, flag, true, false, true);
  EXPECT_EQ(Errors().size(), shown);  // unchanged: no message

  EXPECT_EQ(TxtScaleKey(8, 700, 701, second, flag, true, false, true), 0);
  EXPECT_TRUE(second);
  EXPECT_EQ(Errors().back(), 5649);
  TxtScaleKey(8, 700, 701, second, flag, true, false, true);
  EXPECT_FALSE(second);
  EXPECT_EQ(Errors().back(), 5650);

  const struct {
    int32_t key;
    bool alternative;
    int32_t menu;
  } options[] = {{9, false, 3006}, {9, true, 3007}, {10, false, 3008}, {10, true, 3009}};
  for (const auto& o : options) EXPECT_EQ(TxtScaleKey(o.key, 700, 701, second, flag, true, o.alternative, true), o.menu);
  EXPECT_EQ(TxtScaleKey(9, 700, 701, second, flag, true, false, false), 0);

  EXPECT_EQ(TxtScaleKey(6, 700, 701, second, flag, true, false, true), 0);
  EXPECT_FALSE(flag);
  EXPECT_EQ(Errors().back(), 701);
}

// ---- the cursor ----

class CursorTest : public StatusReadoutsTest {
 protected:
  QImage Window() { return surface->WindowImage().copy(); }
};

TEST_F(CursorTest, TheCrossHairIsXoredOnTheWindowAndTakenOffByTheSecondToggle) {
  CursorSetup(20, 0);
  const QImage clean = Window();
  const QImage back = surface->BackBuffer().copy();
  const point at{100, 60, 0};
  cursor_toggle(at);
  EXPECT_TRUE(CursorShown());
  EXPECT_NE(Window(), clean);
  EXPECT_EQ(surface->BackBuffer(), back);  // never on the clean drawing
  cursor_toggle(at);
  EXPECT_FALSE(CursorShown());
  EXPECT_EQ(Window(), clean);
}

TEST_F(CursorTest, NoCrossHairWhileAValueIsTypedButTheShownFlagStillFlips) {
  CursorSetup(20, 0);
  const QImage clean = Window();
  MState().cur_menu = 12;
  cursor_toggle(point{100, 60, 0});
  EXPECT_TRUE(CursorShown());
  EXPECT_EQ(Window(), clean);
}

TEST_F(CursorTest, CrossMarkTwiceLeavesTheWindowAsItWas) {
  const QImage clean = Window();
  DrawCrossMark(50, 50);
  EXPECT_NE(Window(), clean);
  DrawCrossMark(50, 50);
  EXPECT_EQ(Window(), clean);
}

TEST_F(CursorTest, SnapMarkerAndOutlineAreXoredAndTheHintFollowsTheSetting) {
  MessageTexts({{6400, "Endpoint"}});
  const QImage clean = Window();
  ShowSnapHint(point{60, 40, 0}, 6400);
  EXPECT_NE(Window(), clean);
  EXPECT_TRUE(displays.log.empty());  // hover hints off
  ShowSnapHint(point{60, 40, 0}, 6400);
  EXPECT_EQ(Window(), clean);

  Prefs.DynamicSnapHint = true;
  const point corners[4] = {{10, 10, 0}, {50, 10, 0}, {50, 30, 0}, {10, 30, 0}};
  const std::string longHint(100, 'h');
  ShowSnapOutline(corners, longHint.c_str());
  EXPECT_NE(Window(), clean);
  ShowSnapOutline(corners, longHint.c_str());
  EXPECT_EQ(Window(), clean);
  ShowSnapHint(point{60, 40, 0}, 6400);
  ShowSnapHint(point{60, 40, 0}, 0);
  EXPECT_EQ(displays.log, (std::vector<std::string>{"hint:" + std::string(80, 'h'), "hint:" + std::string(80, 'h'),
                                                    "hint:Endpoint"}));
}

TEST_F(CursorTest, NothingOfTheSnapIsDrawnWhileADistanceIsTyped) {
  Prefs.DynamicSnapHint = true;
  const QImage clean = Window();
  MState().cur_menu = 12;
  ShowSnapHint(point{60, 40, 0}, 6400);
  EXPECT_EQ(Window(), clean);
  EXPECT_TRUE(displays.log.empty());
}

}  // namespace
}  // namespace krvn::test
