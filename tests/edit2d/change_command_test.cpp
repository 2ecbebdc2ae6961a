// The Change command run through the headless driver the way a user meets
// it: properties chosen by their keys and values typed, entities selected,
// then the drawing compared, undone and redone.

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>

#include "controls/att_def_create_dialog.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "commands/yes_no.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/poly_vertices.h"
#include "database/layers.h"
#include "database/entity_init.h"
#include "database/undo_buffer.h"
#include "database/stored_texts.h"
#include "display/entity_flags.h"
#include "display/redraw.h"
#include "edit2d/change_command.h"
#include "edit2d/edit_common.h"
#include "edit2d/select_fixture.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

// Function keys of the entity menu.
constexpr int kKeyLineWidth = 9;  // F9
constexpr int kKeyColour = 10;    // F10
constexpr int kKeyZBase = 13;     // Shift+F3
constexpr int kKeySecond = 15;    // Shift+F5
constexpr int kKeyMatch = 16;     // Shift+F6
constexpr int kKeyAll = 17;       // Shift+F7
constexpr int kKeyTextMode = 18;  // Shift+F8

class ChangeTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    SetSvViewMode(0);
    SetSavevarSelMode(kSelEntity);
    SetSavevarPickBoxHalfSize(20);
    MessageTexts({{133, " entities"}, {134, " changed"}});
  }
  void Start() {
    dwg_redraw(1, false, false);  // the display list the source picks search
    undo->AddStop();
    before = Whole();
    rootDepth = Depth();
    mstate_result(kMenuChange);
  }
  void Area(point a, point b) {
    FnKey(3);
    Click(a.x, a.y);
    Click(b.x, b.y);
  }
  EntRecord Get(lgl_addr a) {
    EntRecord e;
    EXPECT_TRUE(ent_get(e, a, false));
    return e;
  }
  lgl_addr Text(point p, const std::string& s) {
    EntRecord e;
    EntInitDefault(e, kEntText, 0);
    e.text.p1 = p;
    e.text.p2 = point{p.x + 4, p.y, p.z};
    e.text.size = 1;
    e.text.aspect = 1;
    e.text.text.len = static_cast<uint8_t>(s.size());
    std::memcpy(e.text.text.chars, s.data(), s.size());
    AddEntity(e, layer.addr);
    return e.addr;
  }
  // A two-vertex polyline along y = y0; with an arrow of the style.
  lgl_addr Pline(double y0, int32_t arrowStyle) {
    EntRecord e;
    EntInitDefault(e, kEntPolyline, 0);
    lgl_addr first = NilAddr();
    lgl_addr last = NilAddr();
    for (double x : {0.0, 10.0}) {
      PvertRecord v{};
      v.pnt = point{x, y0, 0};
      EXPECT_TRUE(polyvert_add(v, first, last));
    }
    e.pline.vfirst = first;
    e.pline.vlast = last;
    AddEntity(e, layer.addr);
    if (arrowStyle >= 0) {
      AtrRecord a;
      atr_init(a, 1);
      SetAtrName(a, "*KV-ARROW");
      a.positioned = 1;
      std::memcpy(reinterpret_cast<uint8_t*>(&a) + offsetof(AtrRecord, dispPnt), &arrowStyle, 4);
      EXPECT_TRUE(atr_add2ent(a, e));
    }
    return e.addr;
  }
  static int32_t ArrowStyle(const EntRecord& e) {
    AtrRecord a;
    if (!ent_getarrow(e, a)) return -1;
    int32_t style = 0;
    std::memcpy(&style, reinterpret_cast<const uint8_t*>(&a) + offsetof(AtrRecord, dispPnt), 4);
    return style;
  }
  // The command has ended; its whole work is one step that undoes and
  // redoes to the same drawing.
  // Each run over a selection is one undo step: undoing them all gives the
  // drawing before the command, redoing them the drawing after it.
  void ExpectUndoRedo() {
    undo->AddStop();
    const std::string after = Whole();
    ASSERT_NE(after, before);
    int steps = 0;
    for (; Whole() != before && steps < 10; ++steps) undo->UndoStep();
    EXPECT_EQ(Whole(), before);
    for (int i = 0; i < steps; ++i) undo->RedoStep();
    EXPECT_EQ(Whole(), after);
  }
  // The drawing as text: every stored byte of each entity (links, addresses
  // and run-time fields aside) and its attributes' names and values.
  std::string Whole() {
    std::string out;
    for (EntRecord c : Entities()) {
      const lgl_addr first = c.atrfirst;
      const lgl_addr nil = NilAddr();
      c.addr = nil;
      c.next = nil;
      c.prev = nil;
      c.atrfirst = nil;
      c.atrlast = nil;
      c.layer = nil;
      c.ssbits = 0;
      c.grpno = 0;
      c.work = 0;
      c.grpcount = 0;
      c.work2 = 0;
      std::memset(c.work3, 0, sizeof c.work3);
      if (c.kind == kEntText) {
        c.text.fontidx = 0;
        const size_t used = offsetof(EntText, text) + 1 + c.text.text.len;
        std::memset(reinterpret_cast<uint8_t*>(&c.text) + used, 0, sizeof(EntText) - used);
      }
      const auto* p = reinterpret_cast<const uint8_t*>(&c);
      out.append(reinterpret_cast<const char*>(p), kEntHeaderSize + sizeof(EntText));
      AtrRecord a;
      for (lgl_addr at = first; !isnil(at) && atr_get(a, at); at = a.next) {
        out += AtrName(a);
        const point v = a.value.pntVal;
        out += std::to_string(v.x) + "," + std::to_string(v.y);
      }
      out += "\n";
    }
    return out;
  }
  std::string before;
  int32_t rootDepth = 0;
};

TEST_F(ChangeTest, AColourChosenThenAWindowChangesBothLinesAndCountsThem) {
  const lgl_addr a = Line({0, 0, 0}, {10, 0, 0});
  const lgl_addr b = Line({0, 5, 0}, {10, 5, 0});
  const lgl_addr c = Line({20, 0, 0}, {30, 0, 0});
  const int32_t old = Get(c).color;
  Start();
  FnKey(kKeyColour);
  TypeInField("3");
  Area({-1, -1, 0}, {11, 6, 0});
  EXPECT_EQ(Copy(Get(a).color), 3);
  EXPECT_EQ(Copy(Get(b).color), 3);
  EXPECT_EQ(Copy(Get(c).color), old);
  EXPECT_EQ(ErrorText(), "2 entities changed");
  // The choice stays for the next selection.
  Area({19, -1, 0}, {31, 1, 0});
  EXPECT_EQ(Copy(Get(c).color), 3);
  EXPECT_EQ(ErrorText().substr(0, 1), "1");
  Exit();
  EXPECT_EQ(Depth(), rootDepth);
  ExpectScratchSetsEmpty();
  ExpectUndoRedo();
}

TEST_F(ChangeTest, ASelectionWithNothingChosenChangesNothing) {
  Line({0, 0, 0}, {10, 0, 0});
  Start();
  Click(5, 0);
  ASSERT_FALSE(Errors().empty());
  EXPECT_EQ(Errors().back(), kMsgChangeNothingChosen);
  EXPECT_EQ(Whole(), before);
  Exit();
}

TEST_F(ChangeTest, AWidthOfZeroIsNotTakenAndItsKeyGoesOff) {
  const lgl_addr a = Line({0, 0, 0}, {10, 0, 0});
  const uint8_t width = Get(a).weight;
  Start();
  FnKey(kKeyLineWidth);
  TypeInField("0");
  Click(5, 0);
  EXPECT_EQ(Errors().back(), kMsgChangeNothingChosen);
  EXPECT_EQ(Copy(Get(a).weight), width);
  FnKey(kKeyLineWidth);
  TypeInField("4");
  Click(5, 0);
  EXPECT_EQ(Copy(Get(a).weight), 4);
  Exit();
}

TEST_F(ChangeTest, ZBaseMovesTheRightElevationOfEachKind) {
  const lgl_addr line = Line({0, 0, 0}, {10, 0, 0});
  const lgl_addr circle = Circle({20, 10, 0}, 2);
  Start();
  FnKey(kKeyZBase);
  TypeInField("7");
  Area({-1, -1, 0}, {23, 13, 0});
  double z = 0;
  ASSERT_TRUE(todis("7", z));
  const EntRecord l = Get(line);
  const EntRecord c = Get(circle);
  EXPECT_DOUBLE_EQ(Copy(l.line.p1.z), z);
  EXPECT_DOUBLE_EQ(Copy(l.line.p2.z), 0);
  EXPECT_DOUBLE_EQ(Copy(c.circle.z1), z);
  EXPECT_DOUBLE_EQ(Copy(c.circle.centre.z), z);
  EXPECT_DOUBLE_EQ(Copy(c.circle.z2), Copy(Get(circle).circle.z2));
  Exit();
  ExpectUndoRedo();
}

TEST_F(ChangeTest, TextsGainTheirKnockOutMarginsOnAnyChange) {
  SetSavevarTextKnockOutEnlX(0.5);
  SetSavevarTextKnockOutEnlY(0.25);
  const lgl_addr t = Text({0, 0, 0}, "AB");
  Start();
  FnKey(kKeyColour);
  TypeInField("5");
  Area({-1, -1, 0}, {6, 3, 0});
  const EntRecord e = Get(t);
  EXPECT_EQ(Copy(e.color), 5);
  AtrRecord a;
  ASSERT_TRUE(atr_find(e.atrfirst, "KnockOut_ENL", a));
  const point p = a.value.pntVal;
  EXPECT_DOUBLE_EQ(Copy(p.x), 0.5);
  EXPECT_DOUBLE_EQ(Copy(p.y), 0.25);
  Exit();
  ExpectUndoRedo();
}

TEST_F(ChangeTest, OptionsAAndBAreNeverBothOnAndFillDependsOnTheKind) {
  const lgl_addr circle = Circle({5, 5, 0}, 2);
  const lgl_addr text = Text({20, 0, 0}, "T");
  Start();
  FnKey(kKeySecond);
  int32_t yes = 0;
  int32_t no = 0;
  yesno_keys_get(yes, no);
  FnKey(4);    // option A: its two-choice prompt
  FnKey(yes);  // A on
  Exit();      // back to the second menu
  FnKey(5);    // option B
  FnKey(yes);  // B on: A is switched off again
  Exit();
  FnKey(10);   // fill: its menu
  FnKey(yes);  // fill on
  Exit();
  Exit();      // back to the entity menu
  Area({-1, -1, 0}, {26, 9, 0});
  const EntRecord c = Get(circle);
  const EntRecord t = Get(text);
  EXPECT_EQ(Copy(c.aux4), 1);  // option B
  EXPECT_EQ(Copy(c.aux2), 0);  // option A cleared by it
  EXPECT_EQ(ent_fill_mode(c), 2);  // a closed kind is filled with its outline
  EXPECT_EQ(ent_fill_mode(t), 1);
  Exit();
  ExpectScratchSetsEmpty();
  ExpectUndoRedo();
}

TEST_F(ChangeTest, MatchCopiesTheSourcesPropertiesButNotItsLayerByDefault) {
  const lgl_addr source = Line({0, 10, 0}, {10, 10, 0});
  EntRecord s = Get(source);
  s.color = 9;
  s.weight = 3;
  ASSERT_TRUE(ent_update(s));
  LyrRecord other = NewLayer();
  other.on = 1;
  lyr_put(other);
  SetSavevarLayerSearch(true);  // selections reach every layer that is on
  EntRecord e;
  EntInitDefault(e, kEntLine, 0);
  e.line.p1 = point{0, 0, 0};
  e.line.p2 = point{10, 0, 0};
  AddEntity(e, other.addr);
  const lgl_addr target = e.addr;
  Start();
  FnKey(kKeyMatch);
  FnKey(kKeyAll);
  Click(5, 0);        // the selection: highlighted, then the source is asked
  EXPECT_EQ(Copy(Get(target).color), Copy(e.color));
  Click(5, 10);       // the source
  const EntRecord t = Get(target);
  EXPECT_EQ(Copy(t.color), 9);
  EXPECT_EQ(Copy(t.weight), 3);
  EXPECT_TRUE(eq_lgl_addr(t.layer, other.addr));
  EXPECT_EQ(ssLength(kSetHilite), 0);
  Exit();
  ExpectUndoRedo();
}

TEST_F(ChangeTest, TextModeSetsTheSizeOfTextsOnly) {
  const lgl_addr t = Text({0, 0, 0}, "AB");
  const lgl_addr l = Line({0, 2, 0}, {10, 2, 0});
  const std::string line = [&] {
    EntRecord e = Get(l);
    return std::to_string(e.color) + "/" + std::to_string(e.weight);
  }();
  Start();
  FnKey(kKeyTextMode);
  FnKey(8);  // size
  TypeInField("2.5");
  Area({-1, -1, 0}, {11, 3, 0});
  double size = 0;
  ASSERT_TRUE(todis("2.5", size));
  EXPECT_DOUBLE_EQ(Get(t).text.size, size);
  EXPECT_EQ(ErrorText().substr(0, 1), "1");
  Exit();  // back to the entity menu
  Exit();
  EXPECT_EQ(Depth(), rootDepth);
  ExpectUndoRedo();
}

TEST_F(ChangeTest, EditOneAtATimeAsksEveryTextAndBlanksKeepTheOldText) {
  const lgl_addr a = Text({0, 0, 0}, "ONE");
  const lgl_addr b = Text({0, 5, 0}, "TWO");
  Start();
  FnKey(kKeyTextMode);
  FnKey(12);  // edit one at a time
  Area({-1, -1, 0}, {11, 7, 0});
  TypeInField("FIRST");
  TypeInField("   ");
  EXPECT_EQ(ErrorText().substr(0, 1), "2");
  const std::string ta = Get(a).text.text.str();
  const std::string tb = Get(b).text.text.str();
  // The order of the walk decides which is asked first.
  EXPECT_TRUE((ta == "FIRST" && tb == "TWO") || (ta == "ONE" && tb == "FIRST")) << ta << " " << tb;
  EXPECT_FALSE(SavevarTextEditing());
  Exit();
  Exit();
  ExpectUndoRedo();
}

// An attribute definition in the edit pass opens its own dialog instead of
// the text input: the texts, flags and link confirmed there are stored.
TEST_F(ChangeTest, EditOneAtATimeOpensTheDefinitionDialogForAnAttributeDefinition) {
  EnsureApplication();
  EntRecord d;
  EntInitDefault(d, kEntAtrText, 0);
  d.atext.p1 = point{0, 0, 0};
  d.atext.p2 = point{4, 0, 0};
  d.atext.size = 1;
  d.atext.aspect = 1;
  lgl_addr tag = NilAddr(), prompt = NilAddr(), value = NilAddr();
  ASSERT_TRUE(WriteStoredStrCur(tag, "ROOM"));
  ASSERT_TRUE(WriteStoredStrCur(prompt, "Room?"));
  ASSERT_TRUE(WriteStoredStrCur(value, "101"));
  AddEntity(d, layer.addr);
  // A new record starts without stored texts: they are set after it.
  d = Get(d.addr);
  d.atext.atown = tag;
  d.atext.atblob2 = prompt;
  d.atext.atshared = value;
  ASSERT_TRUE(ent_update(d));
  before = Whole();
  std::vector<std::string> shown;
  SetAttDefRunner([&shown](TFNewAttDef& f) {
    shown = {f.LETag->text().toStdString(), f.LEPrompt->text().toStdString(), f.LEvalue->text().toStdString()};
    f.LEvalue->setText("202");
    f.ChkInvisible->setChecked(true);
    return true;
  });
  Start();
  FnKey(kKeyTextMode);
  FnKey(12);  // edit one at a time
  Area({-1, -1, 0}, {11, 7, 0});
  SetAttDefRunner(nullptr);
  EXPECT_EQ(shown, (std::vector<std::string>{"ROOM", "Room?", "101"}));
  const EntRecord back = Get(d.addr);
  TKVAddrSpace* space = ActiveAddrSpace();
  EXPECT_EQ(ReadStoredStr(space, Copy(back.atext.atown)), "ROOM");
  EXPECT_EQ(ReadStoredStr(space, Copy(back.atext.atshared)), "202");
  EXPECT_TRUE(AttIsHidden(Copy(back.atext.atflags)));
  Exit();
  Exit();
  ExpectUndoRedo();
}

TEST_F(ChangeTest, ArrowMatchRefusesASourceWithoutAnArrowAndCopiesFromOneWithIt) {
  const lgl_addr target = Pline(0, 0);
  const lgl_addr plain = Pline(5, -1);
  const lgl_addr source = Pline(10, 3);
  Start();
  FnKey(kKeyTextMode);
  FnKey(17);  // Shift+F7: arrow mode
  FnKey(kKeyMatch);
  FnKey(kKeyAll);
  Click(5, 0);   // the target: highlighted, the source is asked
  Click(5, 5);   // a polyline without an arrow gives nothing
  EXPECT_EQ(Errors().back(), 101);
  EXPECT_EQ(ArrowStyle(Get(target)), 0);
  Click(5, 10);  // the arrow polyline
  EXPECT_EQ(ArrowStyle(Get(target)), 3);
  EXPECT_EQ(ArrowStyle(Get(plain)), -1);
  EXPECT_EQ(ArrowStyle(Get(source)), 3);
  Exit();
  Exit();
  Exit();
  EXPECT_EQ(Depth(), rootDepth);
}

}  // namespace
}  // namespace krvn::test
