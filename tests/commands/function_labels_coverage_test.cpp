// The shipped label files against the states that use them: every state the
// program registers is entered the way a user reaches it, in a fresh
// drawing, and every key it labels by number must show a caption from a line
// the files hold, as must its menu-level caption. Further routes walk the
// steps of a command that label other keys (the selection's corners and
// fence, a command's selection step, the value keys of a request).

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "shell/command_states.h"
#include "commands/dispatch_table.h"
#include "commands/function_labels.h"
#include "commands/state_machine.h"
#include "edit2d/erase.h"
#include "edit2d/select_fixture.h"
#include "commands/selection.h"

namespace krvn::test {
namespace {

// ---- how a user reaches a state ---------------------------------------------------------

// One thing the user does: enter a menu from the root, press a function key,
// click at a point, or type a value and Enter.
struct Step {
  enum Kind { kEnter, kFn, kClick, kType } kind;
  int32_t n = 0;
  double x = 0, y = 0;
  const char* text = "";
};
Step Enter(int32_t menu) { return {Step::kEnter, menu}; }
Step Fn(int32_t key) { return {Step::kFn, key}; }
Step At(double x, double y) { return {Step::kClick, 0, x, y}; }
Step Typed(const char* text) { return {Step::kType, 0, 0, 0, text}; }

struct Reach {
  int32_t menu;
  std::vector<Step> steps;
};

// States that are not entered from the root by their number: the curve
// commands take the Curves menu's request, so they are reached by its keys.
const std::vector<Reach>& Reaches() {
  static const std::vector<Reach> kReaches = {
      {361, {Enter(360), Fn(1)}},  {363, {Enter(360), Fn(9)}},  {364, {Enter(360), Fn(2)}},
      {365, {Enter(360), Fn(3)}},  {366, {Enter(360), Fn(4)}},  {367, {Enter(360), Fn(5)}},
      {369, {Enter(360), Fn(11)}}, {370, {Enter(360), Fn(12)}}, {371, {Enter(360), Fn(13)}},
      {372, {Enter(360), Fn(17)}}, {373, {Enter(360), Fn(18)}}, {375, {Enter(360), Fn(6)}},
      {376, {Enter(360), Fn(7)}},  {377, {Enter(360), Fn(8)}},  {379, {Enter(360), Fn(19)}},
      {585, {Enter(549), Fn(16)}}, {534, {Enter(535)}},
  };
  return kReaches;
}

// States that show no keys of their own when entered alone, each with the
// reason; the routes below cover the keys they show inside their callers.
struct Skip {
  int32_t menu;
  const char* why;
};
constexpr Skip kSkips[] = {
    {2, "key request: asked by a command with the caller's request record"},
    {3, "pick request: its keys are the caller's (every command route below)"},
    {4, "text request: asked by a command with the caller's request record"},
    {5, "integer request: route \"rectangular array\""},
    {7, "real request: asked by a command with the caller's request record"},
    {8, "typed-field request: asked by a command with the caller's request record"},
    {9, "typed-field request: asked by a command with the caller's request record"},
    {10, "typed-field request: asked by a command with the caller's request record"},
    {11, "escape-key request: the root's own key wait (menu 0)"},
    {12, "typed-distance field: asked by a distance request"},
    {13, "distance request: route \"move in 3D\""},
    {14, "typed-angle field: asked by an angle request"},
    {15, "angle request: route \"circular array\""},
    {251, "font chooser: a dialog on the caller's font record, no keys"},
    {362, "arc store: entered by the arc commands with the arc to store"},
    {374, "control-point curve: entered by menus 372 and 373 with their request"},
    {378, "vertical arc: a request of the 3D commands, which have not landed"},
    {380, "point request with a caption: route \"arc by values\""},
    {381, "shows a point it is handed: entered by the arc calculator"},
    {502, "selection request: route \"erase by area\" and the command routes"},
    {503, "selection request: route \"erase by area\" and the command routes"},
    {504, "file-name request: asked by the file commands with their request"},
    {505, "file-name request: asked by the file commands with their request"},
    {520, "layer request: route \"layers on and off\""},
    {521, "layer request: route \"layers on and off\""},
    {530, "yes/no request: route \"all layers on\""},
    {531, "yes/no request: asked by a command with the caller's request record"},
    {604, "selection request: route \"erase by area\" and the command routes"},
    {606, "mask request: entered by the selection with the caller's mask"},
    {425, "symbol from a file: asks for the file at once (menu 504, a modal dialog); then the placement's keys"},
    {596, "reference placement: asks for the drawing at once (a file dialog); then the placement's keys"},
    {5013, "image placement: asks for the image file at once (a file dialog); then the corner keys"},
    {252, "Text In from a file: asks for the file at once (menu 504, a modal dialog); then Text In's keys"},
    {4031, "style replace: asks its dialog at once (modal); then the selection's keys"},
    {1043, "3D point request: asked by the 3D commands, which have not landed"},
    {3003, "dialog command: runs the pending dialog command, no keys"},
    {6000, "global key handler: runs one key for the state below, no keys"},
    {106, "drawing password: asks its two entries in the password dialog (modal), no keys"},
    {404, "template report: opens its window at once (modal); no keys of its own"},
};

const Skip* SkipOf(int32_t menu) {
  for (const Skip& s : kSkips)
    if (s.menu == menu) return &s;
  return nullptr;
}

std::vector<Step> StepsTo(int32_t menu) {
  for (const Reach& r : Reaches())
    if (r.menu == menu) return r.steps;
  return {Enter(menu)};
}

// Every number of the dispatch table that has a state bound at start-up.
std::vector<int32_t> RegisteredMenus() {
  RegisterCommandStates();
  std::vector<int32_t> menus;
  ForEachDispatchNumber([&menus](int32_t menu, StateOwner) {
    if (RegisteredStateProc(menu)) menus.push_back(menu);
  });
  return menus;
}

// ---- the fixture ------------------------------------------------------------------------

std::string Shipped(const std::string& name) {
  std::ifstream in(std::string(KRVN_TEST_FIXTURES_DIR) + "/../../support/Support Files/Messages and Labels/" + name,
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class LabelCoverage : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    // The files the program ships, not the frozen copy the other tests read.
    for (const char* name : {"KRVNWIN.LBL", "KRVNWIN3.LBL"}) {
      const std::string bytes = Shipped(name);
      ASSERT_FALSE(bytes.empty()) << name;
      writeFile(std::string("Support Files/Messages and Labels/") + name, bytes);
    }
    lbl_files_load();
    Ready();
  }

  void Do(const Step& s) {
    switch (s.kind) {
      case Step::kEnter: mstate_result(s.n); break;
      case Step::kFn: FnKey(s.n); break;
      case Step::kClick: Pick(s.x, s.y); break;
      case Step::kType: Type(s.text); break;
    }
  }

  // Every key labelled by number shows its label's caption, and that label
  // is a line of its file with a caption; so is the menu-level caption.
  void ExpectKeysLabelled(const std::string& where) {
    SCOPED_TRACE(where);
    for (int32_t key = 1; key <= kLabelKeyCount; ++key) {
      const int32_t n = lbl_key_code(key);
      if (n == 0) continue;
      EXPECT_TRUE(lbl_exists(n)) << "key " << key << ": label " << n << " is not in its file";
      EXPECT_NE(lbl_caption(n), "") << "key " << key << ": label " << n << " is blank";
      EXPECT_EQ(lbl_caption_get(key), lbl_caption(n)) << "key " << key << " shows another caption";
    }
    const int32_t level = lbl_level_num();
    if (level != 0) {
      EXPECT_TRUE(lbl_exists(level)) << "menu caption: label " << level << " is not in its file";
      EXPECT_NE(lbl_caption(level), "") << "menu caption: label " << level << " is blank";
    }
    EXPECT_EQ(lbl_missing(), std::vector<int32_t>{}) << "labels asked for that the files do not hold";
  }
};

// ---- every registered state -------------------------------------------------------------

class EveryState : public LabelCoverage, public ::testing::WithParamInterface<int32_t> {};

TEST_P(EveryState, LabelsEveryKeyItActsOn) {
  const int32_t menu = GetParam();
  if (const Skip* s = SkipOf(menu)) GTEST_SKIP() << s->why;
  // A line to pick, so that commands asking for entities have one.
  Line({0, 0, 0}, {10, 0, 0});
  std::ostringstream path;
  for (const Step& s : StepsTo(menu)) {
    Do(s);
    path << (s.kind == Step::kEnter ? " menu " : " key ") << s.n;
    ExpectKeysLabelled("entered by" + path.str());
  }
}

INSTANTIATE_TEST_SUITE_P(Registered, EveryState, ::testing::ValuesIn(RegisteredMenus()),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return "menu_" + std::to_string(info.param);
                         });

// ---- the steps inside commands ----------------------------------------------------------

struct Route {
  const char* name;
  std::vector<Step> steps;
};

class CommandRoutes : public LabelCoverage, public ::testing::WithParamInterface<Route> {};

TEST_P(CommandRoutes, LabelEveryStep) {
  Line({0, 0, 0}, {10, 0, 0});
  Line({0, 5, 0}, {10, 5, 0});
  int i = 0;
  for (const Step& s : GetParam().steps) {
    Do(s);
    ExpectKeysLabelled("after step " + std::to_string(++i));
  }
}

const std::vector<Route>& Routes() {
  static const std::vector<Route> kRoutes = {
      // The selection's area corner, then its fence with one, then three points.
      {"erase_by_area", {Enter(kMenuErase), Fn(3), At(-1, -1)}},
      {"erase_by_fence", {Enter(kMenuErase), Fn(4), At(-1, -1), At(20, -1), At(20, 8)}},
      // The selection step of copy and move, their drawing-order and 3D steps.
      {"copy_selection", {Enter(501), Fn(5)}},
      {"move_selection", {Enter(500), Fn(5)}},
      {"move_in_3d", {Enter(500), Fn(3)}},
      {"move_drawing_order", {Enter(500), Fn(10)}},
      {"move_by_dragging", {Enter(500), Fn(1)}},
      // Arrays: the counts and angles they ask, then their selection.
      {"rectangular_array", {Enter(513), At(0, 0), At(2, 2), Typed("2"), Typed("2")}},
      {"circular_array", {Enter(514), At(0, 0), At(5, 0), Typed("30"), Typed("3")}},
      // Layers: the layer request and the yes/no question.
      {"layers_on_and_off", {Enter(519), Fn(1)}},
      {"all_layers_on", {Enter(519), Fn(2)}},
      // Curves: the knock-out switch, a Bezier curve of three points, the arc
      // calculator's point request.
      {"knock_out", {Enter(360), Fn(14)}},
      {"bezier", {Enter(360), Fn(17), At(0, 0), At(5, 5), At(10, 0)}},
      {"arc_by_values", {Enter(360), Fn(19), Fn(1)}},
      // The display menu's display-list keys.
      {"display_list", {Enter(549), Fn(18)}},
  };
  return kRoutes;
}

INSTANTIATE_TEST_SUITE_P(Steps, CommandRoutes, ::testing::ValuesIn(Routes()),
                         [](const ::testing::TestParamInfo<Route>& info) { return std::string(info.param.name); });

// ---- the erase menu over the root's keys --------------------------------------------------

// Makes line n of a label file blank.
void BlankLine(std::string& file, int32_t n) {
  size_t at = 0;
  for (int32_t i = 1; i < n; ++i) at = file.find("\r\n", at) + 2;
  file.replace(at, file.find("\r\n", at) - at, "        |                        |");
}

TEST_F(LabelCoverage, TheEraseMenuShowsItsOwnLabelsNotTheRoots) {
  std::string root[kLabelKeyCount + 1];
  for (int32_t key = 1; key <= kLabelKeyCount; ++key) root[key] = lbl_caption_get(key);
  ASSERT_EQ(root[1], lbl_caption(22));  // the root's first page is shown

  struct Own {
    int32_t key, label;
  };
  constexpr Own kErase[] = {{1, kLabelSelEntity}, {2, kLabelSelGroup},     {3, kLabelSelArea},
                            {4, kLabelSelFence},  {7, kLabelEraseExclude}, {9, kLabelPartialErase},
                            {20, kLabelExit}};
  mstate_result(kMenuErase);
  for (const Own& o : kErase) {
    SCOPED_TRACE(o.key);
    EXPECT_EQ(lbl_key_code(o.key), o.label);
    EXPECT_NE(lbl_caption_get(o.key), "");
    EXPECT_EQ(lbl_caption_get(o.key), lbl_caption(o.label));
  }
  for (int32_t key = 1; key < kExitKey; ++key) {
    SCOPED_TRACE(key);
    if (lbl_key_code(key) == 0) {
      EXPECT_EQ(lbl_caption_get(key), "") << "a key the erase menu does not label";
    }
  }

  // With the selection's labels blank, as the label file once shipped them,
  // the keys stay empty rather than showing "Move", "Copy" and "Rotate".
  std::string file = readFile("Support Files/Messages and Labels/KRVNWIN.LBL");
  for (int32_t n : {kLabelSelEntity, kLabelSelGroup, kLabelSelArea}) BlankLine(file, n);
  writeFile("Support Files/Messages and Labels/KRVNWIN.LBL", file);
  lbl_files_load();
  Ready();
  ASSERT_EQ(lbl_caption_get(1), root[1]);
  mstate_result(kMenuErase);
  for (int32_t key : {1, 2, 3}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(lbl_caption_get(key), "");
    EXPECT_FALSE(lbl_key_on(key));
  }
  EXPECT_EQ(lbl_caption_get(7), lbl_caption(kLabelEraseExclude));
}

}  // namespace
}  // namespace krvn::test
