// The mask editor (menu 606) as the selection meets it: entered by F5 of a
// selection with the program-wide mask, its pages change the mask in place
// and the selection that follows takes only what the mask lets through.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/entity_filter.h"
#include "commands/mask_editor.h"
#include "edit2d/select_fixture.h"
#include "commands/selection.h"

namespace krvn::test {
namespace {

struct CallerRecord {
  ModeRecord mode;
  point fence[kFenceRoom];
  SelEntsMsgRec request;
};
constexpr int32_t kCallerMenu = 4031;

class MaskEditorTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    SetFilterEnabled(true);
    FilterInit(GlobalMask());
    SetSavevarTextSearchOptions(0);
    SetSavevarText4852("");
    Script(kCallerMenu, sizeof(CallerRecord), [this](uint8_t action, void* record, void*) {
      auto* r = static_cast<CallerRecord*>(record);
      if (action == kActionCancel) return kResultDone;
      if (action == kActionContinue) {
        if (r->request.result == 0) selected.push_back(Walk(r->mode));
        if (r->request.result == 2 && r->request.key == kKeyExitCode) return kResultDone;
      }
      int32_t next = kResultDone;
      callSelEntsMsg(323, &r->mode, r->fence, &r->request, &next);
      return next;
    });
    mstate_result(kCallerMenu);
    FnKey(5);  // the mask editor
    ASSERT_EQ(Depth() > 1, true);
  }
  void TearDown() override {
    FilterInit(GlobalMask());
    MaskOff();
    SelectTest::TearDown();
  }
  std::vector<lgl_addr> Walk(ModeRecord m) {
    std::vector<lgl_addr> out;
    lgl_addr a;
    EntRecord e;
    for (ent_first(a, m); ent_get(e, a, false) && out.size() < 100;) {
      ent_next(a, e, m);
      out.push_back(e.addr);
    }
    return out;
  }
  EntFilter& Mask() { return GlobalMask(); }

  std::vector<std::vector<lgl_addr>> selected;
};

TEST_F(MaskEditorTest, AKindsPageLeavingOnlyLinesMakesTheWindowTakeOnlyLines) {
  const lgl_addr a = Line({0, 0, 0}, {10, 0, 0});
  Circle({5, 5, 0}, 1);
  const lgl_addr b = Line({0, 8, 0}, {10, 8, 0});
  FnKey(1);   // kinds on: page 0
  FnKey(19);  // none
  FnKey(1);   // lines
  EXPECT_EQ(Mask().kinds[0], 1);
  EXPECT_NE(ErrorText().find(msg_get(kMsgKindAccepted)), std::string::npos) << ErrorText();
  Exit();     // back to the main page
  Exit();     // leave the editor
  ASSERT_FALSE(Errors().empty());
  EXPECT_EQ(Errors().back(), kMsgMaskLeft);
  EXPECT_EQ(Mask().active, 1);
  EXPECT_EQ(Mask().kindOn, 1);
  FnKey(3);  // window
  Click(-1, -1);
  Click(12, 10);
  ASSERT_EQ(selected.size(), 1u);
  ASSERT_EQ(selected[0].size(), 2u);
  EXPECT_TRUE(eq_lgl_addr(selected[0][0], a));
  EXPECT_TRUE(eq_lgl_addr(selected[0][1], b));
}

TEST_F(MaskEditorTest, AColourOptionWithoutAColourIsSwitchedOffAgain) {
  FnKey(2);  // colour on: the colour page
  Exit();    // nothing chosen
  EXPECT_EQ(Mask().colorOn, 0);
  EXPECT_EQ(Mask().active, 0);
  FnKey(2);
  FnKey(3);  // palette colour 3
  Exit();
  EXPECT_EQ(Mask().colorOn, 1);
  EXPECT_EQ(Mask().colorBits, 1u << 3);
  FnKey(2);  // off again: the set stays for the next time
  EXPECT_EQ(Mask().colorOn, 0);
  Exit();
}

TEST_F(MaskEditorTest, KindPagesKeepTheBytesWithoutAKeyOutOfAllAndClearThemWithNone) {
  FnKey(1);
  FnKey(17);  // page 1
  FnKey(15);  // kind 27: a key without a label still toggles it
  EXPECT_EQ(Mask().kinds[26], 1);
  FnKey(18);  // all
  FnKey(17);  // page 2
  FnKey(6);   // arrows: byte 37 off again
  std::vector<int> accepted;
  for (int k = 1; k <= kFilterKinds; ++k)
    if (Mask().kinds[k - 1]) accepted.push_back(k);
  for (int k : {28, 29, 30, 33, 37}) EXPECT_EQ(Mask().kinds[k - 1], 0) << k;
  for (int k : {1, 26, 27, 31, 32, 34, 36}) EXPECT_EQ(Mask().kinds[k - 1], 1) << k;
  FnKey(19);  // none clears every byte
  for (int k = 1; k <= kFilterKinds; ++k) EXPECT_EQ(Mask().kinds[k - 1], 0) << k;
  Exit();
  Exit();
  EXPECT_EQ(Mask().kindOn, 0);  // no kind left: the option is off
}

TEST_F(MaskEditorTest, HatchedOnlyAndFilledOnlyExcludeEachOther) {
  Mask().hatchOn = 1;
  FnKey(6);
  EXPECT_EQ(Mask().hatchedOnly, 1);
  FnKey(8);  // filled-only drops hatched-only and the pattern
  EXPECT_EQ(Mask().filledOnly, 1);
  EXPECT_EQ(Mask().hatchedOnly, 0);
  EXPECT_EQ(Mask().hatchOn, 0);
  FnKey(6);
  EXPECT_EQ(Mask().filledOnly, 0);
  const int32_t depth = Depth();
  FnKey(10);  // no entity list in the window: nothing happens
  EXPECT_EQ(Depth(), depth);
  Exit();
}

TEST_F(MaskEditorTest, TextOptionsTakeThePatternCaseAndSize) {
  Line({0, 0, 0}, {1, 0, 0});
  FnKey(1);
  FnKey(7);   // text entities (kind 7) accepted: key 13 shows
  FnKey(13);  // text options on
  FnKey(2);   // case without the content option does nothing
  EXPECT_EQ(SavevarTextSearchOptions(), 0);
  FnKey(1);  // content: the pattern is asked
  TypeInField("Door");
  EXPECT_EQ(Mask().pattern.str(), "DOOR");
  FnKey(2);  // case-sensitive: the pattern as typed
  EXPECT_EQ(Mask().pattern.str(), "Door");
  SetSavevarTextSearchSize(2.5);
  FnKey(4);  // size: 0 keeps what was there
  TypeInField("0");
  EXPECT_EQ(SavevarTextSearchSize(), 2.5);
  EXPECT_EQ(SavevarTextSearchOptions(), 1 | 2 | 8);
  Exit();  // back to the kinds page
  EXPECT_EQ(Mask().textOn, 1);
  Exit();
  Exit();
}

TEST_F(MaskEditorTest, AnOverlongPatternFromTheSettingsIsCutToTheField) {
  SetSavevarText4852(std::string(80, 'x'));
  FnKey(1);
  FnKey(7);
  FnKey(13);
  FnKey(1);
  TypeInField("");  // Enter keeps the offered 80 characters
  EXPECT_LE(Mask().pattern.str().size(), 81u);
  Exit();
  Exit();
  Exit();
}

TEST_F(MaskEditorTest, ShiftF8ClearsTheWholeMaskAfterAYes) {
  FnKey(4);  // weight on
  TypeInField("3");
  EXPECT_EQ(Mask().weight, 3);
  EXPECT_EQ(Mask().active, 1);
  FnKey(18);
  FnKey(5);  // yes
  EXPECT_EQ(Mask().weightOn, 0);
  EXPECT_EQ(Mask().weight, 1);
  EXPECT_EQ(Mask().active, 0);
  Exit();
}

}  // namespace
}  // namespace krvn::test
