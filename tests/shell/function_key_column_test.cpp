#include <gtest/gtest.h>

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <cmath>

#include "commands/function_labels.h"
#include "commands/input_field.h"
#include "commands/request_functions.h"
#include "commands/value_entry.h"
#include "core/settings.h"
#include "shell/classic_interface.h"
#include "shell/function_key_column.h"
#include "shell/main_input_field.h"
#include "shell/main_window.h"
#include "shell/shell_test.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

constexpr int32_t kThrowAway = 100;

// The real main window over the command driver: its column is the label
// sink and its field the input field of the states the driver runs.
class FunctionKeyColumnTest : public CommandTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    CommandTest::SetUp();
    window = std::make_unique<TfTalvex>();
    keys = window->FunctionKeys();
  }
  void TearDown() override {
    window.reset();
    CommandTest::TearDown();
  }

  // A state that labels F2 and F3, takes the caption, and logs the keys it
  // gets until the exit key.
  void EnterLabellingState() {
    Script(kThrowAway, static_cast<int32_t>(sizeof(DrawAreaInput)), [this](uint8_t action, void* record, void*) {
      if (action == kActionCancel) return kResultDone;
      if (action == kActionEnter) {
        Lblsinit();
        Lblset(2, "Second", "The second key");
        lblsetti(3, 421, true);
        lblson1();
        wrtlvl("Throw-away", 0);
      } else {
        DrawAreaInput in;
        std::memcpy(&in, record, sizeof in);
        const int32_t key = in.value;
        got.push_back(key);
        if (key == kKeyExitCode) return kResultDone;
      }
      MState().next_args = record;
      return kResultWait;
    });
    mstate_result(kThrowAway);
  }

  static void Mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint at) {
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
  // Down on one widget, up where the cursor is then (relative to the same
  // widget, which holds the mouse).
  static void Click(QWidget* w, Qt::MouseButton button = Qt::LeftButton, QPoint releaseAt = QPoint(-1, -1)) {
    const QPoint centre = w->rect().center();
    Mouse(w, QEvent::MouseButtonPress, button, centre);
    Mouse(w, QEvent::MouseButtonRelease, button, releaseAt == QPoint(-1, -1) ? centre : releaseAt);
  }

  std::unique_ptr<TfTalvex> window;
  TBKorvaneMenu* keys = nullptr;
  std::vector<int32_t> got;
};

TEST_F(FunctionKeyColumnTest, AStatesLabelsShowAndItsKeysAreClicked) {
  EXPECT_EQ(&CurrentLabelSink(), static_cast<LabelSink*>(keys));
  EnterLabellingState();
  EXPECT_EQ(keys->LevelLabel()->text().toStdString(), "Throw-away");
  EXPECT_FALSE(keys->Button(2)->isHidden());
  EXPECT_EQ(keys->Button(2)->text().toStdString(), "Second");
  EXPECT_EQ(keys->Button(2)->toolTip().toStdString(), "The second key");
  EXPECT_FALSE(keys->KeyName(2)->isHidden());
  EXPECT_EQ(keys->KeyName(2)->text().toStdString(), "F2");
  EXPECT_EQ(keys->Button(3)->text().toStdString(), "End point");
  EXPECT_EQ(keys->Button(20)->text().toStdString(), "Exit");
  EXPECT_EQ(keys->KeyName(20)->text().toStdString(), "S0");
  for (int key : {1, 4, 10, 11, 19}) {
    EXPECT_TRUE(keys->Button(key)->isHidden()) << key;
    EXPECT_TRUE(keys->KeyName(key)->isHidden()) << key;
  }

  Click(keys->Button(2));
  EXPECT_EQ(got, std::vector<int32_t>{316});
  EXPECT_EQ(shell.dispatched, std::vector<int32_t>{316});
  // Down on F2 and up over F3 delivers nothing.
  Click(keys->Button(2), Qt::LeftButton, keys->Button(3)->geometry().center() - keys->Button(2)->pos());
  EXPECT_EQ(got.size(), 1u);
  Click(keys->Button(3));
  EXPECT_EQ(got, (std::vector<int32_t>{316, 317}));

  // The right button anywhere, also over a hidden key, is the exit key.
  Click(keys->Client(), Qt::RightButton, keys->Button(1)->geometry().center());
  EXPECT_EQ(got.back(), kKeyExitCode);
  EXPECT_NE(Menu(), kThrowAway);  // the state ended
}

TEST_F(FunctionKeyColumnTest, TheQuitKeyClosesTheMainWindowInsteadOfDelivering) {
  window->show();
  Lblsinit();
  Lblseti(19, 241);  // the key that ends the program
  Lblset(18, "Other", "");
  lblson1();
  Click(keys->Button(19));
  EXPECT_TRUE(shell.dispatched.empty());
  EXPECT_FALSE(window->isVisible());
  Click(keys->Button(18));
  EXPECT_EQ(shell.dispatched, std::vector<int32_t>{347});
}

TEST_F(FunctionKeyColumnTest, ThePressedLookFollowsTheLabelState) {
  Write_Ini_String("MenuTextColor", "ToggleButtonOn", "1 2 3");
  Write_Ini_String("MenuTextColor", "ToggleButtonOff", "");  // empty keeps the default
  gui_colors_load();
  Lblsinit();
  Lblset(1, "Plain", "");
  Lblsett(2, "On", true, "");
  Lblsett(3, "Off", false, "");
  lblsettf(4, "Special", 3, "");
  lbl_title_set(5, "Title", "");
  lblsettf(6, "Off underlined", 12, "");
  lblson1();
  const struct {
    int key;
    bool pressed;
    QColor text;
  } cases[] = {{1, false, QColor(0, 0, 0)},       {2, true, QColor(1, 2, 3)},       {3, false, QColor(153, 0, 51)},
               {4, true, QColor(43, 72, 160)},    {5, false, QColor(0, 128, 128)},  {6, false, QColor(153, 0, 51)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(keys->Button(c.key)->PressedLook(), c.pressed);
    EXPECT_EQ(keys->Button(c.key)->StyleColors().text, c.text);
  }
  EXPECT_TRUE(keys->Button(5)->font().bold() && keys->Button(5)->font().italic());
  EXPECT_TRUE(keys->Button(6)->font().underline());
  EXPECT_FALSE(keys->Button(3)->font().underline());

  // A click does not change the look; the next labelling does.
  EnterLabellingState();
  Click(keys->Button(3));
  EXPECT_TRUE(keys->Button(3)->PressedLook());
  Click(keys->Button(2));
  EXPECT_FALSE(keys->Button(2)->PressedLook());
  lblsetti(3, 421, false);
  lblson(false);
  EXPECT_FALSE(keys->Button(3)->PressedLook());
}

TEST_F(FunctionKeyColumnTest, SizesComeFromTheLabelFilesAndTheSettings) {
  writeFile("Support Files/Messages and Labels/KRVNWIN.LBL",
            "A |Short              |h\r\nB |A much longer caption|h\r\n");
  writeFile("Support Files/Messages and Labels/KRVNWIN3.LBL", "C |Shorter            |h\r\n");
  lbl_files_load();
  Write_Ini_Integer("MenuBtn", "BTN_WIDTH", 20);
  Write_Ini_Integer("MenuBtn", "BTN_HEIGHT", 3);
  Write_Ini_Integer("MenuBtn", "BTN_SPACING", 4);
  keys->fkey_column_build();
  const QFontMetrics fm(keys->MenuFont());
  const QSize size = keys->Button(1)->size();
  EXPECT_EQ(size.width(), 20 + static_cast<int>(std::nearbyint(fm.horizontalAdvance("A much longer caption") * 1.03)));
  EXPECT_EQ(size.height(), 3 + static_cast<int>(std::nearbyint(fm.height() * 1.1)));
  const int nameWidth = fm.horizontalAdvance("FM");
  const int firstTop = fm.height() + 2;
  EXPECT_EQ(keys->Button(1)->pos(), QPoint(nameWidth + 2, firstTop));
  EXPECT_EQ(keys->Button(2)->y(), firstTop + size.height() + 4);
  EXPECT_EQ(keys->Client()->width(), nameWidth + 2 + size.width() + 2);
  // Without classic sections the column ends 2 pixels below a 21st row.
  EXPECT_EQ(keys->Client()->minimumHeight(), firstTop + 20 * (size.height() + 4) + 2);
  EXPECT_EQ(keys->Classic()->Height(), firstTop + 20 * (size.height() + 4));

  // Suppressed key names: never shown, and the buttons start 2 pixels in.
  Write_Ini_Bool("MenuBtn", "SuppressLabels", true);
  keys->fkey_column_build();
  Lblsinit();
  Lblset(1, "One", "");
  lblson1();
  EXPECT_EQ(keys->Button(1)->x(), 2);
  EXPECT_FALSE(keys->Button(1)->isHidden());
  EXPECT_TRUE(keys->KeyName(1)->isHidden());
}

TEST_F(FunctionKeyColumnTest, TheClassicSectionsFollowTheirSettings) {
  for (const char* key : {"Navigation", "Projection", "Status"}) Write_Ini_Bool("Classic Interface", key, true);
  keys->fkey_column_build();
  TClassicInterface* classic = keys->Classic();
  ASSERT_EQ(classic->NavigationButtons().size(), 9u);
  // The view commands they deliver to are not there yet: shown, greyed.
  for (TColorSpeedButton* b : classic->NavigationButtons()) EXPECT_FALSE(b->isEnabled());
  EXPECT_EQ(classic->NavigationButtons()[1]->Tag(), 328);
  classic->ShowProjection(7);
  EXPECT_TRUE(classic->ProjectionButton(7)->PressedLook());
  EXPECT_EQ(classic->ProjectionButton(7)->Tag(), 387);
  classic->ShowProjection(2);
  for (int32_t type : {0, 1, 3, 5, 6, 7, 8}) EXPECT_FALSE(classic->ProjectionButton(type)->PressedLook()) << type;
  EXPECT_GT(keys->Client()->minimumHeight(), classic->NavigationButtons()[8]->geometry().bottom());

  setMessageTexts("KrvnWin.Msg", {{1350, "LSOGAPTXYZW"}});
  Savevar.Set<uint8_t>(492, 1);   // mode 3
  Savevar.Set<uint8_t>(1948, 1);  // mode 10
  classic->ShowStatus();
  EXPECT_EQ(classic->StatusLetters()->text().toStdString(), "lsoGaptxyzW");
  classic->ShowScale("1:50");
  classic->ClearLabels();
  EXPECT_TRUE(classic->ScaleLabel()->text().isEmpty());
}

TEST_F(FunctionKeyColumnTest, TypingIntoTheFieldReachesTheValueEntryState) {
  int32_t value = 7;
  int answers = 0;
  FieldRequest req{};
  Script(kThrowAway, 4, [&](uint8_t action, void*, void*) {
    if (action == kActionEnter) {
      int32_t next = 0;
      callDGetint(&value, 6, &req, &next);
      return next;
    }
    ++answers;
    return kResultDone;
  });
  window->show();
  window->activateWindow();
  QApplication::processEvents();
  mstate_result(kThrowAway);

  auto* edit = window->findChild<QLineEdit*>("EditInputField");
  ASSERT_TRUE(edit);
  EXPECT_TRUE(window->inputFieldVisible());
  EXPECT_EQ(edit->text().toStdString(), "7");
  EXPECT_EQ(edit->selectedText().toStdString(), "7");
  EXPECT_EQ(edit->maxLength(), 6);
  EXPECT_TRUE(window->PromptIconShown());  // menu 2 waits for the key
  ASSERT_EQ(QApplication::focusWidget(), edit);

  for (const char* ch : {"4", "2"}) {
    QKeyEvent press(QEvent::KeyPress, ch[0] == '4' ? Qt::Key_4 : Qt::Key_2, Qt::NoModifier, QString::fromLatin1(ch));
    QApplication::sendEvent(edit, &press);
  }
  EXPECT_EQ(edit->text().toStdString(), "42");  // the typed text replaced the selected value
  EXPECT_EQ(answers, 0);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QApplication::sendEvent(edit, &enter);
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(value, 42);
  EXPECT_FALSE(window->inputFieldVisible());

  // Escape in the field ends the entry with the key 27.
  mstate_result(kThrowAway);
  ASSERT_TRUE(window->inputFieldVisible());
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(edit, &escape);
  EXPECT_EQ(answers, 2);
  const uint8_t kind = req.answerKind;
  const int32_t key = req.key;
  EXPECT_EQ(kind, kAnswerKey);
  EXPECT_EQ(key, kKeyEscape);
  EXPECT_FALSE(window->inputFieldVisible());
}

TEST_F(FunctionKeyColumnTest, TheWindowGivesTheSinksBackWhenItGoes) {
  EXPECT_EQ(&TheInputField(), static_cast<InputField*>(window->InputFieldOfWindow()));
  window.reset();
  EXPECT_NE(&CurrentLabelSink(), static_cast<LabelSink*>(keys));
  Lblset(1, "Still works", "");
  lblson(false);
  TheInputField().SetText("headless");
  EXPECT_EQ(TheInputField().Text(), "headless");
}

TEST(FunctionKeyNamesTest, NamesAndCodesByPosition) {
  const struct {
    int key;
    const char* name;
    int32_t code;
  } cases[] = {{1, "F1", 315}, {9, "F9", 323}, {10, "F0", 324}, {11, "S1", 340}, {19, "S9", 348}, {20, "S0", 349}};
  for (const auto& c : cases) {
    EXPECT_EQ(fkey_name(c.key), c.name);
    EXPECT_EQ(fkey_code(c.key), c.code);
  }
  EXPECT_EQ(fkey_name(0), "");
  EXPECT_EQ(fkey_name(21), "");
}

}  // namespace
}  // namespace krvn::test
