// The saved-views command as the user reaches it: the View menu's item
// sends code 552, which the global key handler turns into the command; its
// function keys go to views, add, update, rename, delete and reorder them
// and link entities to them.
#include "views3d/goto_view.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/command_state.h"
#include "commands/status_readouts.h"
#include "core/drawing_state.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/views.h"
#include "display/view_window.h"
#include "views3d/saved_views.h"
#include "views3d/view_command_fixture.h"

namespace krvn::test {
namespace {

constexpr int32_t kCodeGotoView = 552;

std::string GotoTrimmedName(const ViewRecord& v) {
  std::string s = ViewName(v);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

class GotoViewTest : public ViewCommandTest {
 protected:
  void SetUp() override {
    ViewCommandTest::SetUp();
    setMessageTexts("KrvnWin3.Msg", {{33, "View "}});
  }
  // The views of the chain by name, in order.
  static std::vector<std::string> Names() {
    std::vector<std::string> out;
    ViewRecord v;
    for (lgl_addr a = SvFirstView(); !isnil(a) && out.size() < 100 && view_get(v, a); a = v.next)
      out.push_back(GotoTrimmedName((v)));
    return out;
  }
  static lgl_addr Addr(const std::string& name) {
    lgl_addr a;
    EXPECT_TRUE(view_findtrim(name, a)) << name;
    return a;
  }
  // Views made beforehand, each at its own window corner.
  static void MakeViews(int n) {
    for (int k = 1; k <= n; ++k) {
      ScaleTable.cornerX = 100.0 * k;
      ASSERT_TRUE(AddNamedView("V" + std::to_string(k)));
    }
  }
  void Open() {
    Key(kCodeGotoView);
    ASSERT_TRUE(StateOnStack(kMenuGotoView));
  }
  EntRecord Line(point a, point b) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = a;
    e.line.p2 = b;
    AddEntity(e, layer.addr);
    return e;
  }
};

TEST_F(GotoViewTest, AViewKeyShowsItsViewAndMakesItCurrent) {
  MakeViews(3);
  ScaleTable.cornerX = -7;
  Open();
  FnKey(2);
  EXPECT_EQ(+ScaleTable.cornerX, 200.0);
  EXPECT_TRUE(eq_lgl_addr(CurrentSavedView(), Addr("V2")));
  EXPECT_TRUE(StateOnStack(kMenuGotoView)) << "the command goes on";
}

TEST_F(GotoViewTest, AddingUnderAUsedNameProposesTheNextNumber) {
  MakeViews(1);
  Open();
  FnKey(15);
  TypeInField("v1");  // the name of view 1, another case
  EXPECT_EQ(Names(), (std::vector<std::string>{"V1"}));
  Type("");  // the proposal as it stands
  EXPECT_EQ(Names(), (std::vector<std::string>{"V1", "View 2"}));
  EXPECT_TRUE(eq_lgl_addr(CurrentSavedView(), Addr("View 2")));
}

TEST_F(GotoViewTest, DeletingThePageStartMovesItAndEmptyingTheLastPageShowsThePreviousOne) {
  MakeViews(12);
  Open();
  FnKey(12);  // page 2: V11, V12
  FnKey(17);
  FnKey(1);  // deletes V11, which started the page
  EXPECT_EQ(Names().size(), 11u);
  FnKey(20);
  FnKey(1);
  EXPECT_TRUE(eq_lgl_addr(CurrentSavedView(), Addr("V12"))) << "the page now starts at V12";
  FnKey(17);
  FnKey(1);  // deletes V12: the last page is empty
  FnKey(20);
  FnKey(1);
  EXPECT_TRUE(eq_lgl_addr(CurrentSavedView(), Addr("V1"))) << "the previous page is shown";
}

TEST_F(GotoViewTest, ReorderingMovesAViewBeforeTheTargetAndOntoItselfDoesNothing) {
  MakeViews(3);
  Open();
  FnKey(18);
  FnKey(3);
  FnKey(3);
  EXPECT_EQ(Names(), (std::vector<std::string>{"V1", "V2", "V3"}));
  FnKey(3);
  FnKey(1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"V3", "V1", "V2"}));
  EXPECT_TRUE(eq_lgl_addr(CurrentSavedView(), Addr("V3")));
  // The chain holds together both ways.
  ViewRecord v;
  ASSERT_TRUE(view_get(v, SvLastView()));
  EXPECT_EQ(GotoTrimmedName((v)), "V2");
  ASSERT_TRUE(view_get(v, v.prev));
  EXPECT_EQ(GotoTrimmedName((v)), "V1");
}

TEST_F(GotoViewTest, ARefusedNewNameKeepsTheOldOne) {
  MakeViews(2);
  Open();
  FnKey(19);
  FnKey(2);
  TypeInField("a*b");
  EXPECT_EQ(Names(), (std::vector<std::string>{"V1", "V2"}));
  FnKey(2);
  TypeInField("South");
  EXPECT_EQ(Names(), (std::vector<std::string>{"V1", "South"}));
}

TEST_F(GotoViewTest, WithLinkedDetailViewsARenameCarriesTheDetailAlong) {
  MakeViews(1);
  SetSavevarSheetViewsFollowLayers(true);
  // A detail view of V1: hidden from the command, marked with V1's key.
  ViewRecord d;
  view_init(d);
  view_fromcurr(d);
  SetViewName(d, "V1");
  d.isSheet = 1;
  lgl_addr first = SvFirstView(), last = SvLastView();
  ASSERT_TRUE(view_new(d, first, last, false));
  SetSvFirstView(first);
  SetSvLastView(last);
  AtrRecord a;
  atr_init(a, kAtrString);
  SetAtrName(a, crc16str("V1"));
  SetAtrString(a, "x");
  ASSERT_TRUE(atr_link2view(a, d, ActiveAddrSpace()));
  view_update(d, false);
  Open();
  FnKey(19);
  FnKey(1);
  TypeInField("North");
  ASSERT_TRUE(view_get(d, d.addr));
  EXPECT_EQ(GotoTrimmedName((d)), "North");
  EXPECT_TRUE(atr_viewfind(d, crc16str("North"), a));
  EXPECT_FALSE(atr_viewfind(d, crc16str("V1"), a));
  ASSERT_TRUE(atr_viewfind(d, kViewAtrDetailLinked, a));
  EXPECT_EQ(AtrString(a), "North");
}

TEST_F(GotoViewTest, AClickOnALinkedEntityGoesToItsViewAndOtherClicksDoNothing) {
  MakeViews(2);
  EntRecord linked = Line({0, 0, 0}, {50, 0, 0});
  Line({0, 40, 0}, {50, 40, 0});
  EntRecord orphan = Line({0, 80, 0}, {50, 80, 0});
  ASSERT_TRUE(EntityLinkView(linked, "V2", true, false));
  ASSERT_TRUE(EntityLinkView(orphan, "Gone", true, false));
  ScaleTable.cornerX = 0;
  view_setup();
  SetCurrentSavedView(NilAddr());
  Open();
  Click(25, 40);
  EXPECT_TRUE(isnil(CurrentSavedView()));
  Click(25, 80);
  EXPECT_TRUE(isnil(CurrentSavedView()));
  Click(25, 0);
  EXPECT_TRUE(eq_lgl_addr(CurrentSavedView(), Addr("V2")));
}

TEST_F(GotoViewTest, LinkingAnEntityThatIsLinkedAsksFirst) {
  MakeViews(2);
  EntRecord e = Line({0, 0, 0}, {50, 0, 0});
  ASSERT_TRUE(EntityLinkView(e, "V1", true, false));
  dialogAnswers.push_back(7);  // No
  EXPECT_FALSE(EntityLinkView(e, "V2", true, true));
  ASSERT_EQ(dialogs.size(), 1u);
  AtrRecord a;
  ASSERT_TRUE(atr_find(e.atrfirst, kEntAtrLinkedView, a));
  EXPECT_EQ(AtrString(a), "V1");
  dialogAnswers.push_back(6);  // Yes
  EXPECT_TRUE(EntityLinkView(e, "V2", true, true));
  e = ReadEntity(e.addr);
  ASSERT_TRUE(atr_find(e.atrfirst, kEntAtrLinkedView, a));
  EXPECT_EQ(AtrString(a), "V2");
}

TEST_F(GotoViewTest, AViewChainThatLoopsIsReportedAndTheCommandEnds) {
  MakeViews(3);
  // View 3 leads back to view 1.
  ViewRecord v;
  ASSERT_TRUE(view_get(v, Addr("V3")));
  v.next = SvFirstView();
  view_update(v, false);
  Key(kCodeGotoView);
  EXPECT_FALSE(StateOnStack(kMenuGotoView));
  ASSERT_FALSE(dialogs.empty());
  EXPECT_NE(sink.line(platform::Panel::Error).find("820"), std::string::npos) << sink.line(platform::Panel::Error);
}

// The global keys: 556 to 565 show saved view 1 to 10; 406 goes to the view
// the entity under the cursor is linked to.
TEST_F(GotoViewTest, TheGlobalViewKeysShowViewsByNumberAndByLink) {
  MakeViews(3);
  Key(557);
  EXPECT_EQ(+ScaleTable.cornerX, 200.0);
  EXPECT_TRUE(eq_lgl_addr(LastShownView, Addr("V2")));
  Key(565);
  ASSERT_FALSE(Errors().empty());
  EXPECT_EQ(std::abs(Errors().back()), kMsgNoSuchView) << "there is no view 10";
  EntRecord e = Line({0, 0, 0}, {50, 0, 0});
  ASSERT_TRUE(EntityLinkView(e, "V3", true, false));
  ScaleTable.cornerX = 0;
  view_setup();
  Move(25, 0);
  Key(406);
  EXPECT_TRUE(eq_lgl_addr(CurrentSavedView(), Addr("V3")));
}

TEST_F(GotoViewTest, UpdateTakesTheCurrentWindowIntoTheView) {
  MakeViews(2);
  ScaleTable.cornerX = 555;
  Open();
  FnKey(16);
  FnKey(1);
  ViewRecord v;
  ASSERT_TRUE(view_get(v, Addr("V1")));
  EXPECT_EQ(Copy(v.winX), 555.0);
  AtrRecord a;
  EXPECT_TRUE(atr_viewfind(v, kViewAtrPlotScale, a));
}

}  // namespace
}  // namespace krvn::test
