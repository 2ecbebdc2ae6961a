#include "commands/pick_state.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/cursor_snap.h"
#include "commands/input_field.h"
#include "commands/value_entry.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/views.h"
#include "display/line_output.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

// Snaps and finds entities as told.
class FakePickServices : public PickServices {
 public:
  bool ObjSnapAt(point& pt, int32_t, int32_t) override {
    if (!snap) return false;
    pt = snapTo;
    return true;
  }
  bool EntNearCursor(const point&, EntRecord& e) override {
    if (!hasEntity) return false;
    e = entity;
    return true;
  }
  void Highlight(const EntRecord&, bool on) override { highlights.push_back(on); }

  bool snap = false;
  point snapTo{0.0, 0.0, 0.0};
  bool hasEntity = false;
  EntRecord entity{};
  std::vector<bool> highlights;
};

// A command at menu 100 asks for one point and keeps the answer; the
// view-navigation state (6000) and the distance state (13) are throw-away
// states of the case.
class PickStateTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    if (HasFatalFailure()) return;
    SetPickServices(&services);
    TheInputField().SetText("");
    Script(kMenuViewNavigation, 4, [this](uint8_t action, void*, void* args) {
      if (action == kActionEnter) {
        ValueRequest v;
        std::memcpy(&v, args, sizeof v);
        navigated.push_back(v.value);
      }
      return kResultDone;
    });
    Script(13, 4, [this](uint8_t action, void*, void* args) {
      if (action != kActionEnter) return kResultDone;
      DisRequest d;
      std::memcpy(&d, args, sizeof d);
      disPrompts.push_back(d.prompt);
      fieldAtDistance.push_back(TheInputField().Text());
      queuedAtDistance.push_back(keyqueue_haskeys() ? keyqueue_get() : -1);
      if (!typed.empty()) {
        *d.result = typed.front();
        typed.erase(typed.begin());
      }
      return kResultDone;
    });
    Script(15, 4, [](uint8_t, void*, void*) { return kResultDone; });
    // The command asks over a root whose key wait takes no points of its
    // own, so that every answer and navigation is the command's pick's.
    ScriptWaiting(11);
    Ready();
  }
  void TearDown() override {
    keyqueue_clear();
    SetPickServices(nullptr);
    CommandTest::TearDown();
  }

  // Enters the caller; before it asks it may set up its preview.
  void AskPoint(int32_t viewMode = 5, uint8_t directKeys = 0, uint8_t navigationEnds = 1,
                std::function<void()> preview = nullptr) {
    Script(100, 4, [=, this](uint8_t action, void*, void*) {
      if (action == kActionEnter) {
        if (preview) preview();
        int32_t next = 0;
        callGetpoint(viewMode, &req, navigationEnds, &next);
        req.directKeys = directKeys;
        return next;
      }
      answers.push_back(Answer{req.kind, point{req.point[0], req.point[1], req.point[2]}, req.key, req.fnKey,
                               req.directKeys});
      return kResultDone;
    });
    mstate_result(100);
    ASSERT_EQ(Menu(), kMenuPick);
  }
  // The request as the caller read it, unpacked for the assertions.
  struct Answer {
    uint8_t kind;
    point pt;
    int32_t key;
    int32_t fnKey;
    uint8_t directKeys;
  };
  static point At(const Answer& a) { return a.pt; }

  FakePickServices services;
  PointRequest req{};
  std::vector<Answer> answers;
  std::vector<int32_t> navigated;
  std::vector<double> typed;  // what the distance state answers, in turn
  std::vector<int32_t> disPrompts;
  std::vector<std::string> fieldAtDistance;
  std::vector<int32_t> queuedAtDistance;
};

TEST_F(PickStateTest, APlainClickReturnsItsPointAtTheWorkingHeightAndBecomesTheReference) {
  SetSavevarZBase(2.5);
  AskPoint();
  Click(10.0, 20.0);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].kind, 0);
  EXPECT_EQ(At(answers[0]).x, 10.0);
  EXPECT_EQ(At(answers[0]).y, 20.0);
  EXPECT_EQ(At(answers[0]).z, 2.5);
  const point ref = Cursor().ref_point;
  EXPECT_EQ(ref.x, 10.0);
  EXPECT_EQ(ref.y, 20.0);
  EXPECT_EQ(surface->ctrl_anchor.x, 10.0);
  EXPECT_EQ(surface->point_entered, 1);
  EXPECT_NE(Menu(), kMenuPick);
}

TEST_F(PickStateTest, EnterReturnsTheCursor) {
  AskPoint();
  cursor_point = point{7.0, 8.0, 0.0};
  DrawAreaEvent(kKeyEnter, kEvKey);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].kind, 0);
  EXPECT_EQ(At(answers[0]).x, 7.0);
  EXPECT_EQ(At(answers[0]).y, 8.0);
}

TEST_F(PickStateTest, ADigitIsAKeyInDirectKeyModeAndOtherwiseStartsTypedEntryWithIt) {
  PickOpts().digits_start_entry = 1;
  AskPoint(5, 1);
  Key('7');
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].kind, 2);
  EXPECT_EQ(answers[0].key, '7');
  EXPECT_EQ(answers[0].fnKey, -1);
  EXPECT_TRUE(disPrompts.empty());

  answers.clear();
  AskPoint();
  Key('7');
  ASSERT_EQ(disPrompts, (std::vector<int32_t>{kMsgTypedDistanceAnchor}));
  EXPECT_EQ(fieldAtDistance[0], "7");
  EXPECT_EQ(queuedAtDistance[0], '7');
  ASSERT_EQ(answers.size(), 1u) << "the distance and angle answered: the pick ends with the point";
  EXPECT_EQ(answers[0].kind, 0);
}

TEST_F(PickStateTest, ATypedOffsetIsTurnedByTheSnapAngle) {
  PickOpts().digits_start_entry = 1;
  PickOpts().typed_entry_mode = 2;
  surface->ctrl_anchor = point{1.0, 1.0, 0.0};
  Cursor().snap_rotation = SnapRotation{1, std::numbers::pi / 2.0, 4};
  typed = {3.0, 4.0};
  AskPoint();
  Key('3');
  EXPECT_EQ(disPrompts, (std::vector<int32_t>{kMsgTypedXOffset, kMsgTypedYOffset}));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_NEAR(At(answers[0]).x, -3.0, 1e-9);
  EXPECT_NEAR(At(answers[0]).y, 4.0, 1e-9);
  EXPECT_NEAR(Cursor().ref_point.x, -3.0, 1e-9);
  EXPECT_NEAR(surface->ctrl_anchor.y, 4.0, 1e-9);
}

TEST_F(PickStateTest, SnapLettersGiveKeysOrSnap) {
  MessageTexts({{kMsgSnapLetters1, "ASEMCNQIPT"}, {kMsgSnapLetters2, "asemcnqipt"}});
  struct Case {
    int32_t key;
    int32_t answer;  // the returned key; 0 when the pick waits
  };
  const Case cases[] = {{'E', 514}, {'m', 515}, {'Z', 'Z'}, {'S', 0}, {'n', 0}};
  for (const Case& c : cases) {
    answers.clear();
    navigated.clear();
    AskPoint();
    Key(c.key);
    if (c.answer == 0) {
      EXPECT_TRUE(answers.empty()) << c.key << ": a failed snap keeps the pick waiting";
      EXPECT_EQ(Menu(), kMenuPick);
      Exit();
      continue;
    }
    ASSERT_EQ(answers.size(), 1u) << c.key;
    EXPECT_EQ(answers[0].kind, 2);
    EXPECT_EQ(answers[0].key, c.answer);
    EXPECT_EQ(navigated, (std::vector<int32_t>{c.answer})) << "a returned key goes by the view navigation";
  }

  // With a snap found, the snapping letters end the pick with its point.
  services.snap = true;
  services.snapTo = point{5.0, 6.0, 0.0};
  answers.clear();
  AskPoint();
  Click(1.0, 1.0, kEvCtrlShiftClick);  // snaps the Ctrl anchor, keeps waiting
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(surface->ctrl_anchor.x, 5.0);
  Key('S');
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].kind, 0);
  EXPECT_EQ(answers[0].directKeys, 1) << "the point came from an object snap";
  EXPECT_EQ(At(answers[0]).x, 5.0);
}

TEST_F(PickStateTest, TheExitKeyIsReturnedWithItsFunctionKeyNumberAndNotNavigated) {
  AskPoint();
  Exit();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].kind, 2);
  EXPECT_EQ(answers[0].key, kKeyExitCode);
  EXPECT_EQ(answers[0].fnKey, 20);
  EXPECT_TRUE(navigated.empty());
}

TEST_F(PickStateTest, TheNavigationKeyOfPlanViewShowsAMessageAndIsStillReturned) {
  AskPoint(0);
  Key(kKeyPlanNavigation);
  EXPECT_EQ(Errors(), (std::vector<int>{kMsgNoNavigationInPlan}));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].key, kKeyPlanNavigation);
  EXPECT_TRUE(navigated.empty());
}

TEST_F(PickStateTest, TheSelectionSetMenuReturnsToThePickWithItsLabels) {
  int32_t asked = -1;
  Script(kMenuSelSets, 4, [&asked](uint8_t action, void*, void* args) {
    if (action == kActionEnter) {
      SelSetRequest s;
      std::memcpy(&s, args, sizeof s);
      asked = s.set;
      Lblsinit();
      Lblset(3, "sets", "");
    }
    return kResultDone;
  });
  AskPoint();
  Lblset(5, "mine", "");
  Key(kKeySelSetMenu);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(Menu(), kMenuPick);
  EXPECT_EQ(lbl_caption_get(5), "mine");
  EXPECT_NE(lbl_caption_get(3), "sets");
  Click(1.0, 2.0);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(At(answers[0]).y, 2.0);
}

TEST_F(PickStateTest, ASnapPopupPickOnTheReferencePointIsIgnoredWhileAPreviewRuns) {
  services.snap = true;
  PickWindow().snap_type = kSnapGetMidpoint;
  const auto rubberFrom22 = [] {
    Cursor().ref_point = point{2.0, 2.0, 0.0};
    Cursor().rubber_line = 1;
  };
  services.snapTo = point{2.0, 2.0, 0.0};
  AskPoint(5, 0, 1, rubberFrom22);
  Click(2.1, 2.0, kEvSnapPopup);
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(Menu(), kMenuPick);
  EXPECT_EQ(Cursor().rubber_line, 1) << "the preview runs on while the pick waits";

  services.snapTo = point{4.0, 2.0, 0.0};
  Click(4.1, 2.0, kEvSnapPopup);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(At(answers[0]).x, 3.0) << "the midpoint of the reference and the snapped point";
  EXPECT_EQ(At(answers[0]).y, 2.0);
  EXPECT_EQ(Cursor().rubber_line, 0) << "the finished pick clears the preview";
}

TEST_F(PickStateTest, SnapPopupFollowUpsPlaceThePointFromTheSnapAndTheTypedValues) {
  struct Case {
    int32_t type;
    point snap;
    std::vector<double> typed;
    std::vector<int32_t> prompts;
    point expected;
  };
  const Case cases[] = {
      {kSnapGetXDistance, {-2.0, 1.0, 0.0}, {3.0}, {kMsgSnapXOffset}, {-5.0, 1.0, 0.0}},
      {kSnapGetYDistance, {2.0, 1.0, 0.0}, {3.0}, {kMsgSnapYOffset}, {2.0, 4.0, 0.0}},
      {kSnapGetXYDistance, {-2.0, 1.0, 0.0}, {3.0, 4.0}, {kMsgSnapXOffset, kMsgSnapYOffset}, {1.0, 5.0, 0.0}},
      {kSnapGetAngle, {1.0, 0.0, 0.0}, {5.0}, {kMsgTypedDistanceAnchor}, {5.0, 0.0, 0.0}},
      {kSnapGetAngleDistance, {0.0, 2.0, 0.0}, {1.0}, {kMsgSnapDistance}, {0.0, 3.0, 0.0}},
      {kSnapGetX, {4.0, 7.0, 0.0}, {}, {}, {4.0, 0.0, 0.0}},
  };
  services.snap = true;
  for (const Case& c : cases) {
    answers.clear();
    disPrompts.clear();
    typed = c.typed;
    services.snapTo = c.snap;
    PickWindow().snap_type = c.type;
    AskPoint(5, 0, 1, [] { Cursor().ref_point = point{0.0, 0.0, 0.0}; });
    Click(c.snap.x, c.snap.y, kEvSnapPopup);
    EXPECT_EQ(disPrompts, c.prompts) << "type " << c.type;
    ASSERT_EQ(answers.size(), 1u) << "type " << c.type;
    EXPECT_NEAR(At(answers[0]).x, c.expected.x, 1e-9) << "type " << c.type;
    EXPECT_NEAR(At(answers[0]).y, c.expected.y, 1e-9) << "type " << c.type;
  }

  // With the snap turned by 90 degrees the x offset runs along the drawing's y.
  Cursor().snap_rotation = SnapRotation{1, std::numbers::pi / 2.0, 4};
  answers.clear();
  typed = {3.0};
  services.snapTo = point{0.0, -2.0, 0.0};
  PickWindow().snap_type = kSnapGetXDistance;
  AskPoint(5, 0, 1, [] { Cursor().ref_point = point{0.0, 0.0, 0.0}; });
  Click(0.0, -2.0, kEvSnapPopup);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_NEAR(At(answers[0]).x, 0.0, 1e-9);
  EXPECT_NEAR(At(answers[0]).y, -5.0, 1e-9);
  EXPECT_NEAR(Cursor().ref_point.y, -5.0, 1e-9) << "the reference point is back in the drawing's frame, then moved";
}

// Linking changes the drawing: one undo step, compared whole.
class PickLinkViewTest : public PickStateTest {
 protected:
  void SetUp() override {
    PickStateTest::SetUp();
    if (HasFatalFailure()) return;
    for (const char* name : {"North", "South"}) {
      ViewRecord v;
      view_init(v);
      SetViewName(v, name);
      ASSERT_TRUE(view_add(v));
    }
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p2 = point{10.0, 0.0, 0.0};
    AddEntity(e, layer.addr);
    services.hasEntity = true;
    services.entity = ReadEntity(e.addr);
    undo->AddStop();
  }

  // The entity's record and attributes, as text.
  std::string Drawing() {
    const EntRecord e = ReadEntity(services.entity.addr);
    std::ostringstream out;
    lgl_addr at = e.atrfirst;
    AtrRecord a;
    for (int n = 0; !isnil(at) && n < 50 && ReadAttribRecord(a, &space, at); ++n, at = a.next) {
      std::string value;
      atr_2str(a, value, 255);
      out << "[" << AtrName(a) << "=" << value << "]";
    }
    const LyrRecord l = ReadLayer(layer.addr);
    out << " entities " << l.entcount;
    return out.str();
  }
  void ExpectOneUndoStep(const std::string& before, const std::string& after) {
    UndoSetStopPoint(undo.get());
    undo->UndoStep();
    EXPECT_EQ(Drawing(), before);
    undo->RedoStep();
    EXPECT_EQ(Drawing(), after);
  }
};

TEST_F(PickLinkViewTest, AFunctionKeyLinksTheEntityToItsViewAndThePickGoesOn) {
  const std::string before = Drawing();
  AskPoint();
  Click(5.0, 0.0, kEvAltClick);
  EXPECT_EQ(lbl_caption_get(2), "South   ") << "the saved views are on the keys";
  FnKey(2);
  const std::string after = Drawing();
  EXPECT_EQ(after, "[KV-LVIEW=South   ] entities 1");
  EXPECT_EQ(Menu(), kMenuPick) << "the pick waits again";
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(services.highlights, (std::vector<bool>{true, false}));
  ExpectOneUndoStep(before, after);

  // Linked again, the old link gives way.
  Click(5.0, 0.0, kEvAltClick);
  FnKey(1);
  EXPECT_EQ(Drawing(), "[KV-LVIEW=North   ] entities 1");
}

TEST_F(PickLinkViewTest, ATypedNameIsLinkedPaddedAndEndsThePickWithTheExitKey) {
  AskPoint();
  Click(5.0, 0.0, kEvAltClick);
  TheInputField().SetText("Garden");
  input_field_keypress(kKeyEnter);
  EXPECT_EQ(Drawing(), "[KV-LVIEW=Garden  ] entities 1");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].kind, 2);
  EXPECT_EQ(answers[0].key, kKeyExitCode);
}

TEST_F(PickLinkViewTest, AnAltClickOnALinkedEntityEndsARunningPreview) {
  services.hasEntity = false;
  AskPoint(5, 0, 1, [] { drag_mode = 9; });
  Click(5.0, 0.0, kEvAltClick);
  ASSERT_EQ(answers.size(), 1u) << "nothing near: the preview is to be drawn again";
  EXPECT_EQ(answers[0].key, kKeyExitCode);
}

}  // namespace
}  // namespace krvn::test
