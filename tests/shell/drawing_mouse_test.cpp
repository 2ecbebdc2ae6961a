#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "commands/cursor_snap.h"
#include "commands/input_delivery.h"
#include "core/drawing_state.h"
#include "core/preferences.h"
#include "database/entity_init.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "platform/virtual_keys.h"
#include "shell/drawing_mouse.h"
#include "commands/key_input.h"
#include "shell/shell_test.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

using platform::kModAlt;
using platform::kModCtrl;
using platform::kModShift;

// The drawing window as the mouse meets it: records what it is asked.
class FakeMouseWindow : public DrawingMouseWindow {
 public:
  bool IsActiveForm() override { return active; }
  void SetScreenCursor(ScreenCursor c) override { cursors.push_back(c); }
  void BeginPan() override { ++panBegins; }
  void PanView(int32_t dx, int32_t dy) override { pans.push_back({dx, dy}); }
  void RedrawDrawing() override { ++redraws; }
  bool InputFieldVisible() override { return inputField; }
  void HideHint() override { ++hintsHidden; }
  void OpenSnapPopup(int32_t, int32_t) override { ++snapPopups; }
  void ShowEntityProperties(lgl_addr e, const point& pick) override {
    opened.push_back({"properties", e});
    picked = pick;
  }
  void OpenReferenceFile(const EntRecord& e) override { opened.push_back({"file", lgl_addr{e.addr}}); }
  void ShowReferenceManager(lgl_addr e) override { opened.push_back({"manager", e}); }
  void ShowSymbolLayers(lgl_addr e) override { opened.push_back({"layers", e}); }

  bool active = true;
  bool inputField = false;
  int panBegins = 0;
  int redraws = 0;
  int hintsHidden = 0;
  int snapPopups = 0;
  std::vector<ScreenCursor> cursors;
  std::vector<std::pair<int32_t, int32_t>> pans;
  std::vector<std::pair<std::string, lgl_addr>> opened;
  point picked{0, 0, 0};
};

// What a waiting state received: kind, value, code.
struct Got {
  uint8_t kind;
  int32_t value;
  int32_t code;
  bool operator==(const Got& o) const { return kind == o.kind && value == o.value && code == o.code; }
};
std::ostream& operator<<(std::ostream& os, const Got& g) {
  return os << "{" << int(g.kind) << ", " << g.value << ", " << g.code << "}";
}

class DrawingMouseTest : public CommandTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    CommandTest::SetUp();
    Listening(kWaiting);
  }
  // A state that waits on its own record and logs every event.
  void Listening(int32_t menu) {
    Script(menu, static_cast<int32_t>(sizeof(DrawAreaInput)), [this](uint8_t action, void* record, void*) {
      if (action == kActionCancel) return kResultDone;
      if (action == kActionContinue) {
        DrawAreaInput in;
        std::memcpy(&in, record, sizeof in);
        got.push_back({in.kind, in.value, in.code});
      }
      MState().next_args = record;
      return kResultWait;
    });
    mstate_result(menu);
  }
  void Move(int32_t x, int32_t y) { mouse.FormMouseMove({x, y, MouseButton::None, 0}); }
  void Down(MouseButton b, int32_t mods = 0) { mouse.FormMouseDown({0, 0, b, mods}); }
  void Up(MouseButton b) { mouse.FormMouseUp({0, 0, b, 0}); }

  static constexpr int32_t kWaiting = 100;
  FakeMouseWindow window;
  DrawingMouse mouse{window};
  std::vector<Got> got;
};

TEST_F(DrawingMouseTest, RightClickWhileLeftIsHeldExitsOnceThenPansUntilTheRelease) {
  Move(50, 50);
  Down(MouseButton::Left);
  ASSERT_EQ(got, (std::vector<Got>{{kInputPoint, 0, kEvClick}}));
  Down(MouseButton::Right);
  EXPECT_EQ(got.back(), (Got{kInputKey, kKeyExitCode, kEvCommand}));
  EXPECT_EQ(got.size(), 2u);
  EXPECT_TRUE(mouse.Panning());
  EXPECT_EQ(window.panBegins, 1);
  EXPECT_EQ(window.cursors, std::vector<ScreenCursor>{ScreenCursor::SizeAll});

  // While panning the view follows the mouse and nothing is delivered: the
  // drawing point that was under it stays under it.
  ScaleTable.cornerX = 0.0;
  ScaleTable.cornerY = 0.0;
  ScaleTable.currentFactor = 1.0;
  const point grabbed = cursor_point_raw;
  Move(60, 55);
  Move(58, 52);
  double x = 0.0, y = 0.0;
  view_pix_to_dwg(x, y, 58, 52);
  EXPECT_NEAR(x, grabbed.x, 1e-9);
  EXPECT_NEAR(y, grabbed.y, 1e-9);
  EXPECT_EQ(got.size(), 2u);

  Up(MouseButton::Right);
  EXPECT_EQ(got.back(), (Got{kInputKey, kCodeRefresh, kEvCommand}));
  EXPECT_EQ(got.size(), 3u);
  EXPECT_FALSE(mouse.Panning());
  EXPECT_EQ(window.redraws, 1);
  EXPECT_EQ(window.cursors.back(), ScreenCursor::Cross);
  EXPECT_FALSE(mouse.LeftDown() || mouse.RightDown() || mouse.MiddleDown());

  // The other button's release delivers nothing; the next right click is the
  // plain exit key again.
  Up(MouseButton::Left);
  EXPECT_EQ(got.size(), 3u);
  Down(MouseButton::Right);
  EXPECT_EQ(got.back(), (Got{kInputKey, kKeyExitCode, kEvCommand}));
  EXPECT_FALSE(mouse.Panning());
}

TEST_F(DrawingMouseTest, ButtonPanningOffMakesTheRightButtonAPlainExit) {
  Prefs.LeftRightMouseButtonPanningInverted = true;  // the INI key is off
  Down(MouseButton::Left);
  Down(MouseButton::Right);
  EXPECT_FALSE(mouse.Panning());
  EXPECT_EQ(got.back(), (Got{kInputKey, kKeyExitCode, kEvCommand}));
}

TEST_F(DrawingMouseTest, CtrlAltLeftStartsPanningWithCodeZero) {
  Down(MouseButton::Left, kModCtrl | kModAlt);
  EXPECT_TRUE(mouse.Panning());
  EXPECT_EQ(got, (std::vector<Got>{{kInputPoint, 0, kEvCtrlClick}}));
}

TEST_F(DrawingMouseTest, EachButtonAndModifierDeliversItsCode) {
  struct Case {
    MouseButton button;
    int32_t mods;
    bool inputField;
    Got expected;
  };
  const Case cases[] = {
      {MouseButton::Left, 0, false, {kInputPoint, 0, kEvClick}},
      {MouseButton::Left, kModShift, false, {kInputPoint, 0, kEvShiftClick}},
      {MouseButton::Left, kModCtrl | kModShift, false, {kInputPoint, 0, kEvCtrlShiftClick}},
      {MouseButton::Left, kModCtrl, false, {kInputPoint, 0, kEvCtrlClick}},
      {MouseButton::Left, 0, true, {kInputKey, kKeyInputFieldClick, kEvInputFieldClick}},
      {MouseButton::Right, 0, false, {kInputKey, kKeyExitCode, kEvCommand}},
      {MouseButton::Right, kModCtrl, false, {kInputPoint, 0, kEvCtrlRightClick}},
      {MouseButton::Middle, 0, false, {kInputPoint, 0, kEvShiftClick}},
      {MouseButton::Middle, kModCtrl, false, {kInputPoint, 0, kEvCtrlShiftClick}},
  };
  for (const Case& c : cases) {
    got.clear();
    window.inputField = c.inputField;
    Down(c.button, c.mods);
    Up(c.button);
    EXPECT_EQ(got, std::vector<Got>{c.expected}) << int(c.button) << " mods " << c.mods;
  }
}

TEST_F(DrawingMouseTest, TheSingleKeyStateTakesModifierClicksAsCodeZero) {
  Listening(2);
  const std::pair<MouseButton, int32_t> zero[] = {{MouseButton::Left, kModShift},
                                                  {MouseButton::Left, kModCtrl | kModShift},
                                                  {MouseButton::Middle, 0},
                                                  {MouseButton::Middle, kModCtrl}};
  for (const auto& [button, mods] : zero) {
    got.clear();
    Down(button, mods);
    Up(button);
    EXPECT_EQ(got, (std::vector<Got>{{kInputPoint, 0, kEvCtrlClick}})) << int(button) << " mods " << mods;
  }
  // Neither pair of buttons pans there.
  got.clear();
  Down(MouseButton::Left);
  Down(MouseButton::Right);
  EXPECT_FALSE(mouse.Panning());
  EXPECT_EQ(got.back(), (Got{kInputPoint, 0, kEvCtrlClick}));
}

TEST_F(DrawingMouseTest, ShiftMiddleOpensTheSnapPopupAndDeliversNothing) {
  Down(MouseButton::Middle, kModShift);
  EXPECT_EQ(window.snapPopups, 1);
  EXPECT_TRUE(got.empty());
}

TEST_F(DrawingMouseTest, CtrlClickSetsBothReferencePoints) {
  Move(120, 80);
  const point at = cursor_point;
  Down(MouseButton::Left, kModCtrl);
  EXPECT_EQ(surface->ctrl_anchor.x, at.x);
  EXPECT_EQ(surface->ctrl_anchor.y, at.y);
  EXPECT_EQ(surface->ctrl_anchor2.x, at.x);
  EXPECT_EQ(surface->ctrl_anchor2.y, at.y);
}

TEST_F(DrawingMouseTest, ClicksAreIgnoredOnAnInactiveWindowOrUnderSunShading) {
  window.active = false;
  Down(MouseButton::Left);
  window.active = true;
  shell.sunShading = true;
  Down(MouseButton::Left);
  EXPECT_TRUE(got.empty());
}

TEST_F(DrawingMouseTest, MovesSnapTheCursorAndCarryTheRubberLine) {
  LyrRecord r = ReadLayer(layer.addr);
  r.sflag1 = 1;
  r.settingA = point{0, 0, 0};
  r.settingB = point{10, 10, 0};
  lyr_put(r);
  Cursor().ref_point = point{0, 0, 0};
  Cursor().rubber_line = 1;
  cursor_settings();
  const QImage clean = surface->WindowImage().copy();
  Move(33, 47);
  double x = 0, y = 0;
  view_pix_to_dwg(x, y, 33, 47);
  EXPECT_EQ(cursor_point.x, 10 * std::nearbyint(x / 10));
  EXPECT_EQ(cursor_point.y, 10 * std::nearbyint(y / 10));
  EXPECT_NE(surface->WindowImage(), clean);
  Move(120, 80);  // the first line comes off, the second goes on
  drag_preview_hide();
  EXPECT_EQ(surface->WindowImage(), clean);
}

TEST_F(DrawingMouseTest, MovesTrackTheCursorPointAndArmTheSnapTimer) {
  Move(30, 40);
  double x = 0, y = 0;
  view_pix_to_dwg(x, y, 30, 40);
  EXPECT_EQ(cursor_point_raw.x, x);
  EXPECT_EQ(cursor_point_raw.y, y);
  EXPECT_EQ(surface->last_mouse.x, x);
  EXPECT_TRUE(mouse.MarkerShown());
  EXPECT_TRUE(mouse.SnapTimer().isActive());
  EXPECT_EQ(mouse.SnapTimer().interval(), Prefs.DynamicSnapDelay);

  // A tick inside the view does its one search and stops until the next move.
  mouse.SnapTimerTimer();
  EXPECT_FALSE(mouse.SnapTimer().isActive());

  // Outside the view the hint goes and the timer keeps running.
  Move(31, 40);
  cursor_point_raw.x = view_window.max.x + 10.0;
  const int hidden = window.hintsHidden;
  mouse.SnapTimerTimer();
  EXPECT_EQ(window.hintsHidden, hidden + 1);
  EXPECT_TRUE(mouse.SnapTimer().isActive());

  Prefs.DetailHighlight = Prefs.DynamicSnap = Prefs.DynamicSnapHint = false;
  Move(35, 45);
  EXPECT_FALSE(mouse.SnapTimer().isActive());
}

// A double click acts on the entity under the cursor by its modifiers:
// plain opens the properties window with the point it was picked at; Ctrl
// (symbol layers) and Shift (a reference's file) open nothing for a line.
TEST_F(DrawingMouseTest, ADoubleClickOpensWhatItsModifiersAskForOnTheEntityUnderTheCursor) {
  Move(30, 40);
  const point onLine = cursor_point;
  EntRecord line;
  ent_init(line, kEntLine);
  line.line.p1 = point{onLine.x - 5, onLine.y, 0};
  line.line.p2 = point{onLine.x + 5, onLine.y, 0};
  AddEntity(line, layer.addr);
  struct Case {
    const char* what;
    int32_t modifiers;
    uint8_t layerMode;
    bool opens;
  };
  const Case cases[] = {
      {"plain", 0, 0, true},
      {"Ctrl, instances with their own layer states", kModCtrl, 2, false},
      {"Shift", kModShift, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    window.opened.clear();
    SetSvSymbolLayerMode(c.layerMode);
    Move(31, 40);
    Move(32, 40);
    mouse.FormDblClick(c.modifiers);
    if (!c.opens) {
      EXPECT_TRUE(window.opened.empty());
      continue;
    }
    ASSERT_EQ(window.opened.size(), 1u);
    EXPECT_EQ(window.opened[0].first, "properties");
    EXPECT_TRUE(eq_lgl_addr(window.opened[0].second, lgl_addr{line.addr}));
    EXPECT_EQ(window.picked.x, cursor_point.x);
    EXPECT_EQ(window.picked.y, cursor_point.y);
    EXPECT_NE(window.picked.x, onLine.x) << "the point of the last move";
  }
}

// The key target of the wheel's codes.
class WheelTarget : public KeyInputTarget {
 public:
  bool readyForInput() override { return true; }
  void deliverKey(int32_t code) override { codes.push_back(code); }
  int32_t currentMenuNumber() override { return 0; }
  std::vector<int32_t> codes;
};

TEST_F(DrawingMouseTest, WheelDispatchesZoomCodesOrPageCodes) {
  WheelTarget target;
  SetKeyInputTarget(&target);
  EXPECT_TRUE(mouse.FormMouseWheel(-120, 0, true));
  EXPECT_TRUE(mouse.FormMouseWheel(120, 0, true));
  EXPECT_FALSE(WheelPanMode(true));  // normal input was on
  EXPECT_TRUE(mouse.FormMouseWheel(-120, 0, true));
  EXPECT_TRUE(mouse.FormMouseWheel(120, 0, true));
  EXPECT_TRUE(WheelPanMode(false));
  EXPECT_FALSE(mouse.FormMouseWheel(-120, 0, false));  // another window's wheel
  SetKeyInputTarget(nullptr);
  EXPECT_EQ(target.codes, (std::vector<int32_t>{6600, 6601, 7106, 7107}));
}

class SameHoverPointTest : public KrvnTest {};

TEST_F(SameHoverPointTest, ComparesZOnlyIn3DMode) {
  const point a{1.0, 2.0, 0.0}, b{1.05, 2.05, 5.0};
  EXPECT_TRUE(SameHoverPoint(a, b, 0.1));
  EXPECT_FALSE(SameHoverPoint(a, point{1.2, 2.0, 0.0}, 0.1));
  SetSvViewMode(1);
  EXPECT_FALSE(SameHoverPoint(a, b, 0.1));
  EXPECT_TRUE(SameHoverPoint(a, point{1.05, 2.05, 0.05}, 0.1));
}

}  // namespace
}  // namespace krvn::test
