// The spelling check in the real window: Tools > Spelling enters the spell
// command, every layer is chosen by its keys, the check dialog (answered
// here) corrects the text, and the corrected text is stored and shown.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <cmath>

#include "commands/command_state.h"
#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/entity_text.h"
#include "display/drawing_surface.h"
#include "display/redraw.h"
#include "support/drawing_test.h"
#include "support/real_window.h"
#include "text/paragraph/spell_check.h"

namespace krvn::test {
namespace {

class SpellCheckGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    // The Tools menu offers the item only with a dictionary.
    if (!TKRVNSpeller::Get().Available()) GTEST_SKIP() << "no en_US dictionary";
    ASSERT_NE(newDrawing("Spelling.kvd"), nullptr);
    gridSnapOff();
    SetSpellDialogRunner([this](SpellCheckSession& s) {
      ++dialogs;
      platform::SpellProblem p;
      while (s.Current(p)) s.Replace(p.word == "Teh" ? "The" : p.word);
      return true;
    });
  }
  void TearDown() override {
    SetSpellDialogRunner(nullptr);
    RealWindowTest::TearDown();
  }
  EntRecord Text(const std::string& s, QPoint at) {
    const double perPixel = std::abs(drawingAt(QPoint(0, 30)).y - drawingAt(QPoint(0, 0)).y) / 30.0;
    EntRecord e;
    ent_init(e, kEntText);
    const point p = drawingAt(at);
    e.text.p1 = p;
    e.text.p2 = p;
    e.text.size = 30 * perPixel;
    e.text.aspect = 1;
    e.text.text.set(s);
    calctext(e, kTextKindPlain);
    EXPECT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
    return e;
  }
  int dialogs = 0;
};

TEST_F(SpellCheckGuiTest, ToolsSpellingCorrectsATextOfTheDrawing) {
  const EntRecord bad = Text("Teh cat", QPoint(150, 200));
  Text("the dog", QPoint(150, 300));
  dwg_regen_all();
  MyBitBlast();
  const int32_t depth = MState().mstate_depth;
  menu("mSpellCheck");
  EXPECT_GT(MState().mstate_depth, depth);
  key(Qt::Key_F8);  // every layer
  key(Qt::Key_F5);  // yes
  EXPECT_EQ(dialogs, 1);  // the text without a problem asks nothing
  EntRecord back;
  ASSERT_TRUE(ent_get(back, bad.addr, false));
  EXPECT_EQ(back.text.text.str(), "The cat");
  // The corrected text shows where the old one was.
  moveTo(QPoint(2, canvas()->height() - 3));
  EXPECT_GT(inkCount(screen(), QRect(150, 170, 120, 35)), 20);
  key(Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_EQ(MState().mstate_depth, depth);
}

}  // namespace
}  // namespace krvn::test
