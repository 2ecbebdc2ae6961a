// What the Message Line says in the 3D menus and commands, as a user meets
// them from the toolbar and the menus with the shipped messages: one
// sentence of the command's own message, never another command's text and
// never two prompts run together.
#include <gtest/gtest.h>

#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <cctype>
#include <string>

#include "commands/state_machine.h"
#include "commands/function_labels.h"
#include "core/preferences.h"
#include "core/messages.h"
#include "platform/message_sink.h"
#include "shell/main_window.h"
#include "shell/toolbars.h"
#include "support/drawing_test.h"
#include "support/real_window.h"
#include "views3d/edit3d_common.h"
#include "views3d/edit3d_rotate.h"

namespace krvn::test {
namespace {

class Prompts3DGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Prompts.kvd"), nullptr);
    gridSnapOff();
  }
  void Exit() { key(Qt::Key_F10, Qt::ShiftModifier); }
  void PressModelButton(const QString& hint) {
    QToolBar* bar = mainWindow().Toolbars()->Bar("TBIconC");
    ASSERT_NE(bar, nullptr);
    bar->show();
    settle();
    for (QAction* a : bar->actions())
      if (a->toolTip() == hint) {
        auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a));
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(4, b->height() / 2));
        settle();
        return;
      }
    FAIL() << "no button " << hint.toStdString();
  }
  // A prompt is a sentence of its own: it has words, and no word runs into
  // the next one's capital.
  static void ExpectOnePrompt(const std::string& line) {
    EXPECT_FALSE(line.empty());
    for (size_t i = 1; i < line.size(); ++i)
      EXPECT_FALSE(std::islower(static_cast<unsigned char>(line[i - 1])) &&
                   std::isupper(static_cast<unsigned char>(line[i])))
          << "two prompts run together: " << line;
  }
};

TEST_F(Prompts3DGuiTest, TheEntityAndEditMenusPromptWithTheirOwnMessages) {
  PressModelButton(QStringLiteral("3D entities"));
  ASSERT_TRUE(StateOnStack(1008));
  ExpectOnePrompt(messageLine());
  EXPECT_EQ(messageLine(), msg_get(7700));
  EXPECT_NE(messageLine(), msg_get(435)) << "the hatch angle's prompt";
  Exit();
  ASSERT_FALSE(StateOnStack(1008));

  PressModelButton(QStringLiteral("3D edit"));
  ASSERT_TRUE(StateOnStack(1063));
  ExpectOnePrompt(messageLine());
  EXPECT_EQ(messageLine(), msg_get(7701));
  EXPECT_NE(messageLine(), msg_get(413)) << "the template menu's prompt";
  key(Qt::Key_F10, Qt::ShiftModifier);  // page 2: the entity keys
  ExpectOnePrompt(messageLine());
  EXPECT_EQ(messageLine(), msg_get(7700));
}

// The markers of the 3D entity menu ask for their point and announce their
// 3D point entry, not the spacing of grid 1 or the grid minimum whose texts
// share the numbers the menu was given.
TEST_F(Prompts3DGuiTest, TheMarkersAskForTheirPoint) {
  PressModelButton(QStringLiteral("3D entities"));
  ASSERT_TRUE(StateOnStack(1008));
  key(Qt::Key_F7, Qt::ShiftModifier);  // Markers
  ASSERT_TRUE(StateOnStack(1064));
  ExpectOnePrompt(messageLine());
  EXPECT_EQ(messageLine(), msg_get(7770));
  EXPECT_NE(messageLine(), msg_get(576)) << "the grid spacing's prompt";
  key(Qt::Key_F3);  // 3D point entry
  const std::string error = platform::CurrentMessageSink().panelText(platform::Panel::Error);
  EXPECT_NE(error.find(msg_get(7771)), std::string::npos) << error;

  // The space bar starts the typed x, y and z, not the plan's distance and
  // angle from the reference point.
  key(Qt::Key_Space);
  EXPECT_EQ(messageLine(), msg_get(974));
}

// The 3D Change starts with its selection and asks for it in one sentence:
// the way of picking and the command's own ending.
TEST_F(Prompts3DGuiTest, TheThreeDChangeAsksForItsSelectionInOneSentence) {
  PressModelButton(QStringLiteral("3D edit"));
  ASSERT_TRUE(StateOnStack(1063));
  key(Qt::Key_F8);
  const std::string line = messageLine();
  ExpectOnePrompt(line);
  EXPECT_EQ(line.find(": "), std::string::npos) << "a second prompt after the first: " << line;
}

// Rotate, Enlarge, Mirror and Erase of the 3D edit menu come to their
// selection after their points, and ask for it in one sentence.
TEST_F(Prompts3DGuiTest, TheThreeDEditSelectionsAskInOneSentence) {
  // The 3D commands, not their plan-view stand-ins, for this case only.
  struct Forced {
    bool was = Prefs.EditForceTo3D;
    ~Forced() { Prefs.EditForceTo3D = was; }
  } forced;
  Prefs.EditForceTo3D = true;
  struct Case {
    Qt::Key key;
    int32_t state;
    int clicks;
  };
  PressModelButton(QStringLiteral("3D edit"));
  ASSERT_TRUE(StateOnStack(1063));
  for (const Case& c : {Case{Qt::Key_F3, kMenuRotate3D, 1}, Case{Qt::Key_F6, kMenuEnlarge3D, 1},
                        Case{Qt::Key_F4, kMenuMirror3D, 2}, Case{Qt::Key_F7, kMenuErase3D, 0}}) {
    SCOPED_TRACE(c.state);
    key(c.key);
    ASSERT_TRUE(StateOnStack(c.state));
    for (int k = 0; k < c.clicks; ++k) click(QPoint(200 + 150 * k, 300 + 40 * k));
    ASSERT_TRUE(StateOnStack(503)) << messageLine();
    const std::string line = messageLine();
    ExpectOnePrompt(line);
    EXPECT_EQ(line.find(": "), std::string::npos) << "a second prompt after the first: " << line;
    for (int k = 0; k < 5 && StateOnStack(c.state); ++k) Exit();
    ASSERT_FALSE(StateOnStack(c.state));
    ASSERT_TRUE(StateOnStack(1063));
  }
}

// Shift+F10 of the 3D edit menu turns its pages: its key names the page it
// turns to, not the exit that it is not.
TEST_F(Prompts3DGuiTest, TheThreeDEditMenusPageKeyNamesThePageItTurnsTo) {
  PressModelButton(QStringLiteral("3D edit"));
  ASSERT_TRUE(StateOnStack(1063));
  EXPECT_EQ(keyCaptions()[19], lbl_caption(-33));
  EXPECT_NE(keyCaptions()[19], lbl_caption(233));
  key(Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_TRUE(StateOnStack(1063)) << "still the 3D edit menu, on its second page";
  EXPECT_EQ(keyCaptions()[19], lbl_caption(-510));
}

// Shift+F9 of the 3D menus opens the 3D view menu, and its key says so as
// the view menu's own caption does: a user looking for a way to turn the
// view finds it there, not a key that reads as leaving the menu.
TEST_F(Prompts3DGuiTest, ShiftF9NamesTheViewMenuItOpens) {
  struct Case {
    QString button;
    int32_t state;
    Qt::Key leave;
  };
  for (const auto& [button, state, leave] :
       {Case{QStringLiteral("3D entities"), 1008, Qt::Key_F10}, Case{QStringLiteral("3D edit"), 1063, Qt::Key_F8}}) {
    SCOPED_TRACE(state);
    PressModelButton(button);
    ASSERT_TRUE(StateOnStack(state));
    const std::string caption = keyCaptions()[18];
    EXPECT_EQ(caption, lbl_caption(-49));
    std::string lower;
    for (char c : caption) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(lower.find("view"), std::string::npos) << caption;
    key(Qt::Key_F9, Qt::ShiftModifier);
    ASSERT_TRUE(StateOnStack(1001)) << "the 3D view menu";
    Exit();
    ASSERT_FALSE(StateOnStack(1001));
    ASSERT_TRUE(StateOnStack(state)) << "back in the menu it was opened from";
    key(leave, Qt::ShiftModifier);
    ASSERT_FALSE(StateOnStack(state));
  }
}

// Each step of the rectangular block asks on the Message Line; the Z
// settings it reports go to the Error Line.
TEST_F(Prompts3DGuiTest, TheBlockAsksForEachCornerOnTheMessageLine) {
  menu("mSolidrectblock");
  ASSERT_TRUE(StateOnStack(1014));
  const std::string first = messageLine();
  ExpectOnePrompt(first);
  click(QPoint(100, 300));
  const std::string second = messageLine();
  ExpectOnePrompt(second);
  EXPECT_NE(second, first);
}

TEST_F(Prompts3DGuiTest, TheTriangulationsSelectionPromptIsOneSentence) {
  menu("mTinSurface");
  settle();
  ExpectOnePrompt(messageLine());
}

}  // namespace
}  // namespace krvn::test
