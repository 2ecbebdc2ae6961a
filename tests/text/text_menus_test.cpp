// The text command's companions through the driver: the style dialog from
// menu 250's F7, the font chooser of menu 251 and the text settings menu
// 253, each answered by keys a macro plays back where a dialog would show.
#include <cstring>
#include <string>
#include <vector>

#include "commands/input_delivery.h"
#include "commands/request_functions.h"
#include "commands/state_machine.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "database/entity_text.h"
#include "commands/cursor_snap.h"
#include "commands/drag_text_mode.h"
#include "draw2d/curve_fixture.h"
#include "support/real_window.h"
#include "text/commands/text_command.h"
#include "fonts/font_cache.h"
#include "display/text_attr.h"

namespace krvn::test {
namespace {

namespace ts = text_settings;

class TextMenusTest : public CurveFixture {
 protected:
  void SetUp() override {
    EnsureApplication();
    CurveFixture::SetUp();
    MessageTexts({{4776, ".kts"}, {4789, ".ttf"}, {4790, ".shx"}, {221, "text"}, {368, "start"}});
    Savevar.Set<double>(ts::kTextSize, 10.0);
    Savevar.Set<double>(ts::kTextAspect, 1.0);
    Savevar.Set<int32_t>(ts::kTextWeight, 1);
    Savevar.Set<uint8_t>(ts::kTextFontKind, kFontKindVector);
    SetSavevarFontName("RomanS");
    SetSavevarTextLineSpacing(1.5);
    keyqueue_clear();
  }
  void TearDown() override {
    keyqueue_clear();
    CurveFixture::TearDown();
  }
  static void QueueText(const std::string& keys) {
    for (unsigned char c : keys) keyqueue_put(c);
  }
  // A caller menu that enters menu `menu` with arg and ends when it returns.
  void Call(int32_t menu, void* arg) {
    Script(100, 4, [menu, arg, this](uint8_t action, void*, void*) {
      if (action == kActionEnter) {
        int32_t next = 0;
        BeginRequest(menu, arg, &next);
        return next;
      }
      if (action == kActionContinue) ++answers;
      return kResultDone;
    });
    mstate_result(100);
  }
  int answers = 0;
};

TEST_F(TextMenusTest, F7OfTheTextCommandChoosesTheFontOfTheNextTexts) {
  SetSavevarTextTypeIn(false);
  menu_enter(kMenuTextCommand);
  QueueText("DejaVu Sans\r");
  FnKey(7);
  EXPECT_EQ(SavevarFontName(), "DejaVu Sans");
  EXPECT_EQ(Savevar.Get<uint8_t>(ts::kTextFontKind), kFontKindTrueType);
  Pick(0, 0);
  TypeInField("ab");
  Exit();
  std::vector<EntRecord> texts;
  for (const EntRecord& e : Stored())
    if (e.kind == kEntText) texts.push_back(e);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text.font.str(), "DejaVu Sans");
  EXPECT_EQ(Copy(texts[0].text.fontkind), kFontKindTrueType);
}

TEST_F(TextMenusTest, Menu251TakesTheFontNameFromPlayedBackKeys) {
  FontCommandArg arg{};
  arg.name.set("RomanS");
  QueueText("C:\\fonts\\DejaVu Serif.ttf\r");
  Call(kMenuFontCommand, &arg);
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(arg.name.str(), "DejaVu Serif");
  EXPECT_EQ(Copy(arg.kind), kFontKindTrueType);
}

TEST_F(TextMenusTest, Menu253ChangesSettingsAndReturnsThePointOrTheKey) {
  TextSettingsArg arg{};
  Call(kMenuTextSettings, &arg);
  ASSERT_EQ(answers, 0);
  FnKey(1);  // size
  TypeInField("7");
  double seven = 0;
  ASSERT_TRUE(todis("7", seven));
  EXPECT_DOUBLE_EQ(Savevar.Get<double>(ts::kTextSize), seven);
  FnKey(8);  // nothing
  EXPECT_EQ(answers, 0);
  Pick(5, 6);
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(Copy(arg.resultKind), 0);
  EXPECT_DOUBLE_EQ(Copy(arg.pt.x), 5);
  EXPECT_DOUBLE_EQ(Copy(arg.pt.y), 6);

  arg = TextSettingsArg{};
  Call(kMenuTextSettings, &arg);
  FnKey(9);
  EXPECT_EQ(answers, 2);
  EXPECT_EQ(Copy(arg.resultKind), 2);
  EXPECT_EQ(Copy(arg.key), kKeyF1 + 8);

  // F7 with caller mode 2 edits the third font and keeps the text font.
  arg = TextSettingsArg{};
  arg.mode = 2;
  Call(kMenuTextSettings, &arg);
  QueueText("DejaVu Sans Mono\r");
  FnKey(7);
  EXPECT_EQ(SavevarFontName3(), "DejaVu Sans Mono");
  EXPECT_EQ(Savevar.Get<uint8_t>(ts::kThirdFontKind), kFontKindTrueType);
  EXPECT_EQ(SavevarFontName(), "RomanS");
  EXPECT_EQ(Savevar.Get<uint8_t>(ts::kTextFontKind), kFontKindVector);
}

TEST_F(TextMenusTest, TheTextCursorFollowsTheMouseOnlyWhileATextsPlaceIsAsked) {
  ASSERT_NE(drag_routine(kDragTextCursor), nullptr);
  // Menu 253: the caller's justification for mode 0, the default one else.
  for (const auto& [mode, shown] : {std::pair<uint8_t, uint8_t>{0, 1}, {1, 2}, {2, 2}}) {
    TextSettingsArg arg{};
    arg.mode = mode;
    Call(kMenuTextSettings, &arg);
    EXPECT_EQ(drag_text_mode, shown) << int(mode);
    FnKey(1);  // the size's own request shows no text cursor
    EXPECT_EQ(drag_text_mode, 0) << int(mode);
    TypeInField("7");
    EXPECT_EQ(drag_text_mode, shown) << int(mode);
    Pick(1, 1);
    EXPECT_EQ(drag_text_mode, 0) << int(mode);
  }
  // The text command: while the start point is asked, then no more.
  SetSavevarTextTypeIn(false);
  menu_enter(kMenuTextCommand);
  EXPECT_EQ(drag_text_mode, 1);
  Pick(0, 0);
  EXPECT_EQ(drag_text_mode, 0);
  Exit();
  EXPECT_EQ(drag_text_mode, 1);
  Exit();
  EXPECT_EQ(drag_text_mode, 0);
  // Aligned text asks two points and shows no cursor.
  SetSavevarTextHAlign(3);
  menu_enter(kMenuTextCommand);
  EXPECT_EQ(drag_text_mode, 0);
  Exit();
}

}  // namespace
}  // namespace krvn::test
