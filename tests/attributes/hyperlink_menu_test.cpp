#include "attributes/links/hyperlink_menu.h"

#include <QComboBox>
#include <QLineEdit>
#include <sstream>
#include <string>
#include <vector>

#include "attributes/links/entity_links.h"
#include "commands/state_machine.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/selection_sets.h"
#include "database/views.h"
#include "support/command_driver.h"
#include "support/real_window.h"

namespace krvn {
namespace {

class HyperlinkMenuTest : public test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    test::EnsureApplication();
    ent_init(line, kEntLine);
    line.line.p1 = point{0, 0, 0};
    line.line.p2 = point{100, 0, 0};
    AddEntity(line, layer.addr);
    ent_init(other, kEntLine);
    other.line.p1 = point{0, 50, 0};
    other.line.p2 = point{100, 50, 0};
    AddEntity(other, layer.addr);
    UndoSetStopPoint(GetCurrentUndoBuf());
  }
  void TearDown() override {
    TInputForm::SetRunner(nullptr);
    CommandTest::TearDown();
  }
  // The link editor gets the text typed, then OK.
  void Answer(const std::string& text) {
    TInputForm::SetRunner([this, text](TInputForm& f) {
      ++editors;
      shownText = f.edInput->isHidden() ? f.cbxViews->currentText().toStdString() : f.edInput->text().toStdString();
      if (f.edInput->isHidden()) f.cbxViews->setEditText(QString::fromStdString(text));
      else f.edInput->setText(QString::fromStdString(text));
      return true;
    });
  }
  // Every link of an entity as name=value, in chain order.
  std::string Links(const EntRecord& e) {
    std::string out;
    const EntRecord now = ReadEntity(e.addr);
    AtrRecord a;
    for (lgl_addr at = now.atrfirst; !isnil(at) && ReadAttribRecord(a, &space, at); at = a.next)
      out += AtrName(a) + "=" + AtrString(a) + ";";
    return out;
  }
  std::string Drawing() {
    std::ostringstream out;
    for (EntRecord e : Stored()) out << int{e.kind} << ":" << Links(e) << "\n";
    return out.str();
  }
  static bool ContextEmpty() {
    EntRecord e;
    return !ContextEntity(e);
  }

  EntRecord line, other;
  int editors = 0;
  std::string shownText;
};

// A URL attached by a pick is one undo step; Undo and Redo give back the
// drawings before and after.
TEST_F(HyperlinkMenuTest, AttachingAUrlIsOneUndoStep) {
  const std::string before = Drawing();
  Answer("https://example.org/plan");
  mstate_result(kMenuHyperlink);
  Pick(50, 0);
  EXPECT_EQ(editors, 1);
  EXPECT_EQ(Links(line), "KV_URL=https://example.org/plan;");
  EXPECT_TRUE(ContextEmpty());
  const std::string after = Drawing();
  Exit();
  EXPECT_NE(Menu(), kMenuHyperlink);
  GetCurrentUndoBuf()->UndoStep();
  EXPECT_EQ(Drawing(), before);
  GetCurrentUndoBuf()->RedoStep();
  EXPECT_EQ(Drawing(), after);
}

// The kinds are independent: one entity carries all of them; an emptied
// text removes its link only.
TEST_F(HyperlinkMenuTest, KindsAreIndependentAndEmptyTextRemoves) {
  ViewRecord v;
  view_init(v);
  SetViewName(v, "FRONT");
  ASSERT_TRUE(view_add(v));
  ASSERT_EQ(SavedViewNames(), std::vector<std::string>{"FRONT"});
  mstate_result(kMenuHyperlink);
  Answer("www.a.com");
  Pick(50, 0);
  FnKey(9);
  Answer("C:\\DOCS\\SPEC.TXT");
  Pick(50, 0);
  FnKey(10);
  Answer("FRONT");
  Pick(50, 0);
  EXPECT_EQ(Links(line), "KV_URL=www.a.com;KV_FILE=C:\\DOCS\\SPEC.TXT;KV-LVIEW=FRONT;");
  // A view that does not exist removes the view link.
  Answer("BACK");
  Pick(50, 0);
  EXPECT_EQ(shownText, "FRONT");
  FnKey(8);
  Answer("  ");
  Pick(50, 0);
  EXPECT_EQ(shownText, "www.a.com");
  EXPECT_EQ(Links(line), "KV_FILE=C:\\DOCS\\SPEC.TXT;");
  EXPECT_EQ(Links(other), "");
}

TEST_F(HyperlinkMenuTest, FindingAndShowingLinks) {
  MessageTexts({{kMsgLinkedCount, "Linked: "}});
  mstate_result(kMenuHyperlink);
  // None linked yet: the count 0, and the show state all the same.
  FnKey(15);
  EXPECT_EQ(sink.line(platform::Panel::Error), "Linked: 0");
  Pick(50, 0);
  EXPECT_EQ(Errors().back(), kMsgNoLink);
  Exit();
  Answer("www.b.org");
  Pick(50, 50);
  FnKey(15);
  EXPECT_EQ(sink.line(platform::Panel::Error), "Linked: 1");
  Pick(50, 50);
  EXPECT_EQ(sink.line(platform::Panel::Error), "www.b.org");
  Pick(50, 0);
  EXPECT_EQ(Errors().back(), kMsgNoLink);
  Exit();
  EXPECT_EQ(Menu(), 3);  // attaching again
  Exit();
  EXPECT_NE(Menu(), kMenuHyperlink);
}

TEST_F(HyperlinkMenuTest, LinkValuesSplitAtTheFirstStar) {
  EXPECT_EQ(SplitLinkValue("C:\\A.KVD*FLOOR 1"), (std::pair<std::string, std::string>{"C:\\A.KVD", "FLOOR 1"}));
  EXPECT_EQ(SplitLinkValue("a*b*c"), (std::pair<std::string, std::string>{"a", "b*c"}));
  EXPECT_EQ(SplitLinkValue("plain"), (std::pair<std::string, std::string>{"plain", ""}));
}

// The view a context entity links to is shown and the context ends.
TEST_F(HyperlinkMenuTest, LinkedViewIsShown) {
  ViewRecord v;
  view_init(v);
  SetViewName(v, "TOP");
  ASSERT_TRUE(view_add(v));
  ssAdd(kSelSetContext, line);
  EXPECT_FALSE(ShowLinkedView());  // no link yet
  TInputForm form;
  Answer("TOP");
  EditViewLink(form);
  EXPECT_TRUE(ContextEmpty());
  EXPECT_FALSE(ShowLinkedView());  // no context entity
  EntRecord fresh = ReadEntity(line.addr);
  ASSERT_TRUE(ssAdd(kSelSetContext, fresh));
  EXPECT_TRUE(ShowLinkedView());
  EXPECT_TRUE(ContextEmpty());
}

}  // namespace
}  // namespace krvn
