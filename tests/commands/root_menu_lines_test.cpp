// The root menu's construction-line sub-menu (page 2, Shift+F4), run through
// the driver the way a user meets it.

#include <cstddef>
#include <cstring>
#include <sstream>
#include <string>

#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/request_functions.h"
#include "commands/root_menu.h"
#include "commands/yes_no.h"
#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "display/line_output.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

class RootLinesTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // Texts of their own, so that each shows as a change of its line.
    MessageTexts({{kMsgLineFirstPoint, "first"}, {kMsgLineSecondPoint, "second"},
                  {kMsgDeleteLinesQuestion, "delete?"}, {kMsgLinesHidden, "hidden"}, {kMsgLinesShown, "shown"},
                  {kMsgLinesFlagOn, "before"}, {kMsgLinesFlagOff, "after"}, {kMsgLinesColour, "colour"}});
    if (!RealPick()) ScriptPick();
    SetSavevarConstLinesColour(5);
    SetSavevarConstLinesWinLType(3);
    SetSavevarConstLinesSpacing(2.5);
    SetSavevarConstLinesHidden(false);
  }
  virtual bool RealPick() const { return false; }
  // The pick state: it waits for one event and answers a click with its
  // point (kind 0), a key with the key (kind 2).
  void ScriptPick() {
    Script(3, sizeof(DrawAreaInput), [](uint8_t action, void* record, void* args) {
      if (action == kActionCancel) return kResultDone;
      if (action == kActionContinue) {
        DrawAreaInput in;
        std::memcpy(&in, record, sizeof in);
        PointRequest req;
        std::memcpy(&req, args, sizeof req);
        req.kind = in.kind == kInputPoint ? 0 : 2;
        const point p = in.pt;
        std::memcpy(reinterpret_cast<uint8_t*>(&req) + offsetof(PointRequest, point), &p, sizeof p);
        req.key = in.value;
        req.fnKey = FnKeyConv(in.value);
        std::memcpy(args, &req, sizeof req);
        return kResultDone;
      }
      MState().next_args = record;
      return kResultWait;
    });
  }
  void OpenLines() {
    FnKey(20);
    FnKey(14);
  }
  // Every construction line of the drawing.
  std::vector<EntRecord> Lines() {
    std::vector<EntRecord> out;
    ForEachEntityOfKind(kEntConstLine, [&out](EntRecord& e) { out.push_back(e); });
    return out;
  }
  int InkPixels() {
    const QImage& img = surface->BackBuffer();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if ((img.pixel(x, y) & 0xffffff) != 0xffffff) ++n;
    return n;
  }
  // Each layer's entities as bytes, links and addresses left out.
  std::string Drawing() {
    std::ostringstream out;
    LyrRecord l;
    int n = 0;
    for (lgl_addr at = space.firstLayer; !isnil(at) && n < 20 && ReadLayerRecord(&space, at, l); ++n, at = l.next) {
      out << "layer count=" << l.entcount << "\n";
      EntRecord e;
      auto read = [&e](lgl_addr ea) {
        std::memset(&e, 0, sizeof e);
        return ent_get(e, ea, false);
      };
      int m = 0;
      for (lgl_addr ea = l.entfirst; !isnil(ea) && m < 50 && read(ea); ++m, ea = e.next) {
        EntRecord c = e;
        c.addr = c.next = c.prev = c.atrfirst = c.atrlast = c.layer = NilAddr();
        const auto* p = reinterpret_cast<const uint8_t*>(&c);
        out << "  ";
        for (size_t i = 0; i < kEntHeaderSize + sizeof(EntLine); ++i) out << int{p[i]} << ",";
        out << "\n";
      }
    }
    return out.str();
  }
};

TEST_F(RootLinesTest, TwoPointsStoreADrawnConstructionLineAndAskAgain) {
  OpenLines();
  EXPECT_EQ(Menu(), 3);
  EXPECT_EQ(lbl_level_num(), kLabelLines);
  EXPECT_EQ(Prompts().back(), kMsgLineFirstPoint);
  EXPECT_EQ(lbl_key_code(1), 1565);
  EXPECT_EQ(lbl_key_code(10), 1567);
  EXPECT_TRUE(lbl_key_on(10));  // the lines are shown
  EXPECT_TRUE(lbl_key_on(12) != lbl_key_on(13));

  Click(10.0, 20.0);
  EXPECT_EQ(Menu(), 3);
  EXPECT_EQ(Prompts().back(), kMsgLineSecondPoint);
  EXPECT_EQ(drag_mode, kDragConstLine);
  const point ref = Cursor().ref_point;
  EXPECT_DOUBLE_EQ(ref.x, 10.0);
  EXPECT_EQ(lbl_key_code(1), 0);  // only the exit key

  const int before = InkPixels();
  Click(110.0, 20.0);
  EXPECT_EQ(drag_mode, 0);
  const std::vector<EntRecord> lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  const EntRecord& e = lines[0];
  EXPECT_TRUE(eq_lgl_addr(e.layer, layer.addr));
  EXPECT_EQ(Copy(e.color), 5);
  EXPECT_EQ(Copy(e.winltype), 3);
  EXPECT_DOUBLE_EQ(Copy(e.factor), 2.5);
  const point p1 = e.line.p1, p2 = e.line.p2;
  EXPECT_DOUBLE_EQ(p1.x, 10.0);
  EXPECT_DOUBLE_EQ(p2.x, 110.0);
  EXPECT_DOUBLE_EQ(p2.y, 20.0);
  EXPECT_GT(InkPixels(), before);  // drawn
  // The sub-menu asks for the next line's first point.
  EXPECT_EQ(Menu(), 3);
  EXPECT_EQ(Prompts().back(), kMsgLineFirstPoint);
  EXPECT_EQ(lbl_level_num(), kLabelLines);
}

TEST_F(RootLinesTest, ALineDrawnWhileHiddenIsStoredNotDrawn) {
  SetSavevarConstLinesHidden(true);
  OpenLines();
  EXPECT_FALSE(lbl_key_on(10));
  const int before = InkPixels();
  Click(10.0, 20.0);
  Click(110.0, 60.0);
  EXPECT_EQ(Lines().size(), 1u);
  EXPECT_EQ(InkPixels(), before);
}

TEST_F(RootLinesTest, ExitKeyOfTheSecondPointStartsAgainAndOfTheMenuReturnsToPage2) {
  OpenLines();
  Click(10.0, 20.0);
  Key(kKeyF1);  // not a key of this step
  EXPECT_EQ(Prompts().back(), kMsgLineSecondPoint);
  Exit();
  EXPECT_EQ(drag_mode, 0);
  EXPECT_EQ(Prompts().back(), kMsgLineFirstPoint);
  EXPECT_TRUE(Lines().empty());
  Exit();
  EXPECT_EQ(Menu(), 3);
  EXPECT_EQ(lbl_level_num(), 38);
}

TEST_F(RootLinesTest, ShowKeyHidesAndShowsEveryLine) {
  OpenLines();
  Click(10.0, 20.0);
  Click(110.0, 20.0);
  Click(50.0, 10.0);
  Click(50.0, 100.0);
  const int shown = InkPixels();
  ASSERT_GT(shown, 0);
  FnKey(10);
  EXPECT_TRUE(SavevarConstLinesHidden());
  EXPECT_EQ(Errors().back(), kMsgLinesHidden);
  EXPECT_EQ(InkPixels(), 0);
  EXPECT_FALSE(lbl_key_on(10));
  FnKey(10);
  EXPECT_FALSE(SavevarConstLinesHidden());
  EXPECT_EQ(Errors().back(), kMsgLinesShown);
  EXPECT_EQ(InkPixels(), shown);

  FnKey(12);
  EXPECT_TRUE(SavevarConstLinesFirst());
  EXPECT_EQ(Errors().back(), kMsgLinesFlagOn);
  EXPECT_TRUE(lbl_key_on(12));
  FnKey(13);
  EXPECT_FALSE(SavevarConstLinesFirst());
  EXPECT_EQ(Errors().back(), kMsgLinesFlagOff);
  EXPECT_EQ(Menu(), 3);
}

TEST_F(RootLinesTest, DeletingEveryLineAsksAndUndoesAsOneStep) {
  // A line of another kind and construction lines on two layers.
  EntRecord other;
  EntInitDefault(other, kEntLine, 0);
  other.line.p2 = point{5.0, 5.0, 0.0};
  AddEntity(other, layer.addr);
  const LyrRecord second = NewLayer();
  EntRecord far;
  EntInitDefault(far, kEntConstLine, 0);
  far.line.p2 = point{0.0, 9.0, 0.0};
  AddEntity(far, second.addr);
  OpenLines();
  Click(10.0, 20.0);
  Click(110.0, 20.0);
  ASSERT_EQ(Lines().size(), 2u);
  undo->AddStop();
  const std::string before = Drawing();

  // No keeps them.
  FnKey(1);
  EXPECT_EQ(Menu(), 2);  // the question waits for its key
  EXPECT_EQ(Prompts().back(), kMsgDeleteLinesQuestion);
  FnKey(6);
  EXPECT_EQ(Lines().size(), 2u);
  EXPECT_EQ(Menu(), 3);

  FnKey(1);
  FnKey(5);
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(InkPixels(), 0);
  EXPECT_EQ(Menu(), 3);
  EXPECT_EQ(Prompts().back(), kMsgLineFirstPoint);
  undo->AddStop();
  const std::string after = Drawing();
  ASSERT_NE(after, before);
  EXPECT_NE(after.find("count=1"), std::string::npos);  // the plain line stays

  undo->UndoStep();
  EXPECT_EQ(Drawing(), before);
  undo->RedoStep();
  EXPECT_EQ(Drawing(), after);
}

TEST_F(RootLinesTest, ColourAndLineTypeChoicesGoIntoTheSettings) {
  // The colour and line-type states of their subsystems, answering at once.
  Script(508, sizeof(int32_t), [](uint8_t action, void*, void* args) {
    if (action == kActionEnter) {
      ClrRequest req;
      std::memcpy(&req, args, sizeof req);
      EXPECT_EQ(Copy(req.prompt), kMsgLinesColour);
      const int32_t chosen = 7;
      std::memcpy(req.result, &chosen, sizeof chosen);
    }
    return kResultDone;
  });
  Script(608, sizeof(int32_t), [](uint8_t action, void*, void* args) {
    if (action == kActionEnter) {
      void* type = nullptr;
      void* spacing = nullptr;
      std::memcpy(&type, static_cast<uint8_t*>(args) + 1, sizeof type);
      std::memcpy(&spacing, static_cast<uint8_t*>(args) + 1 + sizeof type, sizeof spacing);
      const uint8_t t = 4;
      const double s = 12.0;
      std::memcpy(type, &t, sizeof t);
      std::memcpy(spacing, &s, sizeof s);
    }
    return kResultDone;
  });
  OpenLines();
  FnKey(5);
  EXPECT_EQ(SavevarConstLinesColour(), 7);
  FnKey(6);
  EXPECT_EQ(SavevarConstLinesWinLType(), 4);
  EXPECT_DOUBLE_EQ(SavevarConstLinesSpacing(), 12.0);
  EXPECT_EQ(Menu(), 3);
  Click(0.0, 0.0);
  Click(10.0, 10.0);
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Copy(Lines()[0].color), 7);
  EXPECT_EQ(Copy(Lines()[0].winltype), 4);
}

TEST_F(RootLinesTest, AColourWithoutItsStateAndALeftLineStyleChooserLeaveTheSettings) {
  OpenLines();
  FnKey(5);
  FnKey(6);  // the window line-style chooser, left at once
  Exit();
  EXPECT_EQ(SavevarConstLinesColour(), 5);
  EXPECT_EQ(SavevarConstLinesWinLType(), 3);
  EXPECT_DOUBLE_EQ(SavevarConstLinesSpacing(), 2.5);
  EXPECT_EQ(Menu(), 3);
  EXPECT_EQ(Prompts().back(), kMsgLineFirstPoint);
}


// The same two clicks through the program's own pick state, with the mouse
// moving between them: the rubber construction line follows the cursor and
// the stored line ends where the clicks were.
class RootLinesRealPickTest : public RootLinesTest {
 protected:
  bool RealPick() const override { return true; }
};

TEST_F(RootLinesRealPickTest, TwoClicksThroughThePickStateStoreTheLine) {
  OpenLines();
  ASSERT_EQ(Menu(), 3);
  undo->AddStop();
  const std::string before = Drawing();
  Move(10.0, 20.0);
  Click(10.0, 20.0);
  EXPECT_EQ(Prompts().back(), kMsgLineSecondPoint);
  const QImage clean = surface->WindowImage().copy();
  Move(60.0, 70.0);
  EXPECT_NE(surface->WindowImage(), clean);  // the rubber line shows
  Move(110.0, 20.0);
  Click(110.0, 20.0);
  const std::vector<EntRecord> lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  const point p1 = lines[0].line.p1, p2 = lines[0].line.p2;
  EXPECT_DOUBLE_EQ(p1.x, 10.0);
  EXPECT_DOUBLE_EQ(p1.y, 20.0);
  EXPECT_DOUBLE_EQ(p2.x, 110.0);
  EXPECT_DOUBLE_EQ(p2.y, 20.0);
  EXPECT_EQ(Copy(lines[0].color), 5);
  EXPECT_EQ(Menu(), 3);
  EXPECT_EQ(Prompts().back(), kMsgLineFirstPoint);

  // Storing and colouring the line is one step.
  undo->AddStop();
  const std::string after = Drawing();
  undo->UndoStep();
  EXPECT_EQ(Drawing(), before);
  undo->RedoStep();
  EXPECT_EQ(Drawing(), after);
}

}  // namespace
}  // namespace krvn::test
