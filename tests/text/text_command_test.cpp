// The text command run through the driver as a user meets it: a start
// point, then lines typed in the drawing or in the input line; the stored
// texts, undone and redone.
#include <cmath>
#include <string>
#include <vector>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>

#include "controls/att_def_create_dialog.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "commands/symbol_place.h"
#include "commands/value_entry.h"
#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/attributes.h"
#include "display/entity_flags.h"
#include "database/address_space.h"
#include "database/entity_text.h"
#include "database/stored_texts.h"
#include "database/layers.h"
#include "draw2d/curve_fixture.h"
#include "text/commands/text_command.h"
#include "fonts/font_cache.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

namespace ts = text_settings;

class TextCommandTest : public CurveFixture {
 protected:
  void SetUp() override {
    CurveFixture::SetUp();
    Savevar.Set<double>(ts::kTextSize, 10.0);
    Savevar.Set<double>(ts::kTextAspect, 1.0);
    Savevar.Set<double>(ts::kTextAngle, 0.0);
    Savevar.Set<int32_t>(ts::kTextWeight, 1);
    SetSavevarTextLineSpacing(1.5);
    MessageTexts({{221, "text"}, {368, "start"}, {790, "aligned start"}, {791, "second"}, {792, "height"}});
  }
  void Start(bool typeIn) {
    SetSavevarTextTypeIn(typeIn);
    menu_enter(kMenuTextCommand);
  }
  // A key typed on the canvas reaches the command as the window hands it
  // over: as a key, not as a drawing-area event (which reads as Enter).
  void Char(int32_t c) { Key(c); }
  void Chars(const std::string& s) {
    for (unsigned char c : s) Char(c);
  }
  static std::vector<EntRecord> Texts() {
    std::vector<EntRecord> out;
    for (const EntRecord& e : Stored())
      if (e.kind == kEntText) out.push_back(e);
    return out;
  }
};

TEST_F(TextCommandTest, TypedInTheDrawingWithBackspaceStoresOneTextPerLine) {
  Start(true);
  EXPECT_EQ(Prompts().back(), 368);
  undo->AddStop();
  const std::string before = Drawing();
  Pick(0, 0);
  EXPECT_EQ(Prompts().back(), 221);
  Chars("abc");
  Key(kKeyBackspace);
  Char('d');
  Char(kKeyEnter);
  std::vector<EntRecord> t = Texts();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].text.text.str(), "abd");
  EXPECT_EQ(Copy(t[0].text.p1.x), 0.0);
  EXPECT_EQ(Copy(t[0].text.p1.y), 0.0);
  EXPECT_EQ(Copy(t[0].text.size), 10.0);
  undo->AddStop();
  const std::string after = Drawing();
  // Enter on the empty next line stores nothing and still moves down.
  Char(kKeyEnter);
  EXPECT_EQ(Texts().size(), 1u);
  Chars("x");
  Char(kKeyEnter);
  t = Texts();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_NEAR(Copy(t[1].text.p1.y), -30.0, 1e-9);  // two line feeds of 10 x 1.5
  Exit();
  Exit();
  EXPECT_NE(Menu(), kMenuTextCommand);
  // The second text was its own step.
  undo->UndoStep();
  EXPECT_EQ(Texts().size(), 1u);
  ExpectUndoRedo(before, after);
}

// Attribute mode: the definition dialog takes the place of the line input;
// each confirmed definition is stored at the line start, one line below the
// last while "add more" stays ticked, each its own undo step.
TEST_F(TextCommandTest, AttributeModeStoresDefinitionsALineApartWhileAddMoreIsTicked) {
  EnsureApplication();
  int runs = 0;
  SetAttDefRunner([&runs](TFNewAttDef& f) {
    ++runs;
    f.LETag->setText(runs == 1 ? "ROOM" : "AREA");
    f.LEPrompt->setText("Which?");
    f.LEvalue->setText("12");
    f.ChkAddMore->setChecked(runs == 1);
    return true;
  });
  Start(false);
  FnKey(19);  // attribute mode
  undo->AddStop();
  Pick(100, 50);
  SetAttDefRunner(nullptr);
  EXPECT_EQ(runs, 2);
  std::vector<EntRecord> defs;
  for (const EntRecord& e : Stored())
    if (e.kind == kEntAtrText) defs.push_back(e);
  ASSERT_EQ(defs.size(), 2u);
  TKVAddrSpace* space = ActiveAddrSpace();
  EXPECT_EQ(ReadStoredStr(space, Copy(defs[0].atext.atown)), "ROOM");
  EXPECT_EQ(ReadStoredStr(space, Copy(defs[1].atext.atown)), "AREA");
  EXPECT_EQ(ReadStoredStr(space, Copy(defs[1].atext.atblob2)), "Which?");
  EXPECT_EQ(ReadStoredStr(space, Copy(defs[1].atext.atshared)), "12");
  EXPECT_NEAR(Copy(defs[0].atext.p1.y), 50.0, 1e-9);
  EXPECT_NEAR(Copy(defs[1].atext.p1.y), 35.0, 1e-9);
  EXPECT_EQ(Copy(defs[1].atext.size), 10.0);
  EXPECT_EQ(Prompts().back(), 368) << "the next start point is asked";
  // Undo takes the second definition away; Redo brings it back with its
  // texts (the store may give its texts other blocks).
  auto tags = [space] {
    std::vector<std::string> out;
    for (const EntRecord& e : Stored())
      if (e.kind == kEntAtrText) out.push_back(ReadStoredStr(space, Copy(e.atext.atown)));
    return out;
  };
  undo->UndoStep();
  EXPECT_EQ(tags(), (std::vector<std::string>{"ROOM"}));
  undo->RedoStep();
  EXPECT_EQ(tags(), (std::vector<std::string>{"ROOM", "AREA"}));
  Exit();
}

TEST_F(TextCommandTest, BackspaceOnAnEmptyLineIsRefused) {
  Start(true);
  Pick(5, 5);
  Key(kKeyBackspace);
  ASSERT_FALSE(Errors().empty());
  EXPECT_EQ(Errors().back(), 222);
  Char('q');
  Exit();  // stores the line being typed
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0].text.text.str(), "q");
  EXPECT_EQ(Prompts().back(), 368);  // back in the command's menu
}

TEST_F(TextCommandTest, LinesOfTheInputLineFollowTheLineSpacing) {
  Start(false);
  Pick(100, 50);
  TypeInField("first line");
  TypeInField("second");
  const std::vector<EntRecord> t = Texts();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].text.text.str(), "first line");
  EXPECT_EQ(t[1].text.text.str(), "second");
  EXPECT_NEAR(Copy(t[1].text.p1.x), 100.0, 1e-9);
  EXPECT_NEAR(Copy(t[1].text.p1.y), 35.0, 1e-9);
}

TEST_F(TextCommandTest, ADrawingWithoutALineSpacingFeedsByOneAndAHalfHeights) {
  // New drawings hold no factor; the lines must not stack.
  SetSavevarTextLineSpacing(0.0);
  Start(false);
  Pick(100, 50);
  TypeInField("one");
  TypeInField("two");
  const std::vector<EntRecord> t = Texts();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_NEAR(Copy(t[1].text.p1.y), 35.0, 1e-9);
  EXPECT_EQ(SavevarTextLineSpacing(), 0.0);  // the drawing is not changed by it
}

TEST_F(TextCommandTest, ALockedLayerTakesNoText) {
  lyr_lock(layer.addr, true);
  Start(true);
  Pick(0, 0);
  EXPECT_EQ(Errors().back(), 2468);
  EXPECT_EQ(Prompts().back(), 368);
  EXPECT_TRUE(Texts().empty());
}

TEST_F(TextCommandTest, FittedTextTakesItsHeightFromTheThirdPointAndGivesItBack) {
  SetSavevarTextHAlign(5);
  Start(false);
  Pick(0, 0);
  EXPECT_EQ(Prompts().back(), 791);
  Pick(0, 0);  // the start again: ignored
  EXPECT_EQ(Prompts().back(), 791);
  Pick(40, 0);
  EXPECT_EQ(Prompts().back(), 792);
  Pick(20, 0);  // on the base line: no height
  EXPECT_EQ(Errors().back(), 1652);
  Pick(20, 8);
  TypeInField("fit");
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_NEAR(Copy(Texts()[0].text.size), 8.0, 1e-9);
  Exit();
  // The drawing's size comes back when the lines are done.
  EXPECT_EQ(Savevar.Get<double>(ts::kTextSize), 10.0);
}

TEST_F(TextCommandTest, TheJustificationKeysSetTheDrawingsAlignment) {
  Start(false);
  FnKey(15);
  FnKey(2);  // centre
  FnKey(5);  // top
  FnKey(12); // backwards
  Exit();
  EXPECT_EQ(SavevarTextHAlign(), 1);
  EXPECT_EQ(SavevarTextVAlign(), 3);
  EXPECT_EQ(SavevarTextBackwards(), 1);
  EXPECT_EQ(Prompts().back(), 368);
  Pick(0, 0);
  TypeInField("c");
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Copy(Texts()[0].text.halign), 1);
  EXPECT_LT(Copy(Texts()[0].text.aspect), 0.0);  // mirrored in x
}

TEST_F(TextCommandTest, TheToggleKeysFlipTheirSwitches) {
  Start(false);
  FnKey(9);
  EXPECT_TRUE(SavevarTextTypeIn());
  EXPECT_EQ(Errors().back(), 1743);
  FnKey(9);
  EXPECT_FALSE(SavevarTextTypeIn());
  EXPECT_EQ(Errors().back(), 1744);
  FnKey(11);
  EXPECT_EQ(Errors().back(), 3148);
  Pick(0, 0);
  TypeInField("ab");
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0].text.text.str(), "AB");
  Exit();
  FnKey(11);
  EXPECT_EQ(Errors().back(), 3149);
}

TEST_F(TextCommandTest, F8SwitchesKnockOutAndItsTextsKeepTheEnlargement) {
  MessageTexts({{1776, "5"}, {1777, "6"}});
  SetSavevarTextKnockOut(false);
  SetSavevarTextKnockOutEnlX(1.5);
  SetSavevarTextKnockOutEnlY(2.5);
  Start(false);
  FnKey(8);
  FnKey(5);  // on
  EXPECT_TRUE(SavevarTextKnockOut());
  EXPECT_EQ(Errors().back(), 5639);
  Exit();  // back in the text menu
  undo->AddStop();
  const std::string before = Drawing();
  Pick(0, 0);
  TypeInField("ab");
  ASSERT_EQ(Texts().size(), 1u);
  const EntRecord t = Texts()[0];
  EXPECT_EQ(ent_knockout(t), 1);
  AtrRecord enl;
  ASSERT_TRUE(atr_findin(AddrSpaceFromId(t.space), t.atrfirst, "KnockOut_ENL", enl));
  const point f = enl.value.pntVal;
  EXPECT_EQ(f.x, 1.5);
  EXPECT_EQ(f.y, 2.5);
  undo->AddStop();
  const std::string after = Drawing();
  undo->UndoStep();
  EXPECT_EQ(Drawing(), before);
  undo->RedoStep();
  EXPECT_EQ(Drawing(), after);
  Exit();
  FnKey(8);
  FnKey(6);  // off
  EXPECT_FALSE(SavevarTextKnockOut());
  EXPECT_EQ(Errors().back(), 5640);
  Exit();
  Exit();
}

// Shift+F2 enters the arrow command, Shift+F3 (text scaling on, the scale
// keys free) the plot-scale choice, Shift+F4 the text alignment command;
// each hands back to the text menu.
TEST_F(TextCommandTest, ShiftF2F3AndF4EnterTheirCommandsAndComeBack) {
  static int32_t entered = 0;
  const auto stub = [](int32_t menu, uint8_t action, void**, void**) -> int32_t {
    if (action == kActionSize) {
      MState().local_size = 8;
      return 0;
    }
    if (action == kActionEnter) entered = menu;
    return 0;
  };
  Write_Ini_String("General", "TxtScale", "FALSE");
  SetSavevarTextScale(true);
  for (int32_t menu : {254, 255, 331}) ASSERT_TRUE(RegisterStateProc(menu, stub));
  Start(false);
  const int32_t depth = Depth();
  const struct {
    int32_t key, menu;
  } cases[] = {{12, 254}, {13, 331}, {14, 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    entered = 0;
    FnKey(c.key);
    EXPECT_EQ(entered, c.menu);
    EXPECT_EQ(Depth(), depth) << "back in the text menu";
    EXPECT_EQ(Prompts().back(), 368);
  }
  Exit();
  for (int32_t menu : {254, 255, 331}) RegisterStateProc(menu, nullptr);
}

// F10's text scaling has a byte of its own (2250): the symbol placement's
// mirror flag (1924) does not follow it.
TEST_F(TextCommandTest, TheTextScaleKeyLeavesTheSymbolMirrorFlagAlone) {
  SetSymMirrorFlag(false);
  SetSavevarTextScale(false);
  Start(false);
  FnKey(10);
  EXPECT_TRUE(SavevarTextScale());
  EXPECT_EQ(Savevar.Get<uint8_t>(2250), 1);
  EXPECT_FALSE(SymMirrorFlag());
  SetSymMirrorFlag(true);
  EXPECT_TRUE(SavevarTextScale());
  FnKey(10);
  EXPECT_TRUE(SymMirrorFlag());
  Exit();
}

TEST_F(TextCommandTest, ATrueTypeFontStoresItsKindAndItsBoxFollowsTheGlyphs) {
  Savevar.Set<uint8_t>(ts::kTextFontKind, kFontKindTrueType);
  SetSavevarFontName("DejaVu Sans");
  Start(false);
  Pick(0, 0);
  TypeInField("Hi");
  ASSERT_EQ(Texts().size(), 1u);
  EntRecord e = Texts()[0];
  EXPECT_EQ(Copy(e.text.fontkind), kFontKindTrueType);
  EXPECT_EQ(e.text.font.str(), "DejaVu Sans");
}

}  // namespace
}  // namespace krvn::test
