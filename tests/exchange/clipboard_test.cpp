// The program's clipboard: numbered clip files that move up one number on
// every copy, the file stem that stays inside the clip folder, copy, cut
// and paste run as the Edit menu runs them (dialog commands) with Undo and
// Redo, Paste choosing by what the system clipboard holds, the paste
// special list, and the table and wrapping of Text In.
#include "exchange/clipboard/kv_clipboard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtWidgets/QDialog>
#include <QtWidgets/QListWidget>

#include "commands/dialog_commands.h"
#include "commands/symbol_place_clip.h"
#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/entity_text.h"
#include "database/extents.h"
#include "database/selection_sets.h"
#include "database/symbol_table.h"
#include "exchange/clipboard/columnar_text.h"
#include "fonts/font_cache.h"
#include "exchange/clipboard/paste_special_dialog.h"
#include "exchange/clipboard/text_in_state.h"
#include "platform/clipboard.h"
#include "platform/paths.h"
#include "support/command_driver.h"
#include "support/real_window.h"

namespace krvn {
namespace {

class ClipFilesTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    test::EnsureApplication();
  }
  // A fresh clipboard object reading the INI as it is now.
  TKVClipBoard& Fresh(int32_t maxClips, const std::string& stem) {
    Write_Ini_Integer(kClipboardSection, "MaxClips", maxClips);
    Write_Ini_String(kClipboardSection, "Filename", stem);
    FreeKVClipBoard();
    return GetKVClipBoard();
  }
  static void Put(const std::string& name, const std::string& content) {
    ASSERT_EQ(platform::WriteWholeFile(name, content), 0);
  }
  static std::string Get(const std::string& name) {
    std::string bytes;
    if (platform::ReadWholeFile(name, bytes) != 0) return "<missing>";
    return bytes;
  }
};

TEST_F(ClipFilesTest, MakingRoomMovesEveryClipUpOneAndTheOldestFallsOff) {
  struct Case {
    int32_t maxClips;
    std::vector<int> present;
    std::vector<std::pair<int, std::string>> after;  // slot -> content ("" for gone)
  };
  const Case cases[] = {
      {3, {0, 1, 2}, {{0, ""}, {1, "c0"}, {2, "c1"}}},          // 02 deleted
      {10, {0, 5}, {{0, ""}, {1, "c0"}, {2, "c5"}, {5, ""}}},  // the gap closes
      {0, {0}, {{0, ""}}},                                      // one clip at least
      {-4, {0}, {{0, ""}}},
  };
  for (const Case& c : cases) {
    TKVClipBoard& clip = Fresh(c.maxClips, "case");
    for (int n = 0; n < 10; ++n) platform::DeleteFile(clip.ClipFileName(n));
    for (int n : c.present) Put(clip.ClipFileName(n), "c" + std::to_string(n));
    EXPECT_EQ(clip.NewClipFile(true), clip.ClipFileName(0));
    for (const auto& [slot, content] : c.after)
      EXPECT_EQ(Get(clip.ClipFileName(slot)), content.empty() ? "<missing>" : content)
          << "MaxClips " << c.maxClips << " slot " << slot;
  }
}

TEST_F(ClipFilesTest, TheFileStemNeverLeavesTheClipFolder) {
  const std::pair<std::string, std::string> stems[] = {
      {"j.smith", "j smith"}, {"../../etc/passwd", "      etc passwd"}, {"a\\b/c", "a b c"}, {"x\ty", "x y"}};
  for (const auto& [given, expected] : stems) {
    EXPECT_EQ(CleanClipFileStem(given), expected);
    TKVClipBoard& clip = Fresh(10, given);
    const std::string name = clip.ClipFileName(0);
    ASSERT_EQ(name.rfind(clip.ClipFolder(), 0), 0u) << name;
    std::string rest = name.substr(clip.ClipFolder().size());
    if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) rest.erase(0, 1);
    EXPECT_EQ(rest.find_first_of("\\/"), std::string::npos) << rest;
    EXPECT_EQ(rest.rfind(expected + "00", 0), 0u) << rest;
  }
}

TEST_F(ClipFilesTest, PasteSpecialListsOnlyTheMarkerWhenItIsThere) {
  TKVClipBoard& clip = GetKVClipBoard();
  auto listed = [&clip] {
    std::vector<uint32_t> out;
    std::string caption;
    for (uint32_t f : platform::ClipboardFormats())
      if (clip.FormatCaption(f, true, caption)) out.push_back(f);
    return out;
  };
  {
    platform::ClipboardWriter w;
    w.SetData(clip.PrivateFormat(), "KRVN");
    w.SetMetafile("not a metafile");
  }
  EXPECT_EQ(listed(), std::vector<uint32_t>{clip.PrivateFormat()});
  {
    platform::ClipboardWriter w;
    w.SetText("words");
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    w.SetImage(image);
  }
  const std::vector<uint32_t> two = listed();
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two, platform::ClipboardFormats());
  // Escape runs no paste.
  test::WhenModalShows([](QWidget* w) {
    auto* dialog = qobject_cast<QDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(static_cast<TfPasteSpecial*>(dialog)->FormatList()->count(), 2);
    dialog->reject();
  });
  EXPECT_EQ(ShowPasteSpecialDialog(), kPasteSpecialCancelled);
}

// ---- Text In's table and wrapping ------------------------------------------------------

// Cells are measured in the program's fonts.
class ColumnarTextTest : public test::RealWindowTest {
 protected:
  int32_t Font() const { return GetFontIndex(SavevarFontName(), 0); }
};

TEST_F(ColumnarTextTest, NumbersEndAtOneRightEdgeAndWordsStartAtTheColumnsLeft) {
  const TColumnarText t = TColumnarText::CreateFromLines({"Item\tQty", "Bolt\t12", "Washer\t150"},
                                                         kColumnsNumbersRight, Font(), 10.0, 1.0);
  ASSERT_EQ(t.RowCount(), 3);
  ASSERT_EQ(t.ColumnCount(), 2);
  const double right = t.Column(1).right;
  for (int row : {1, 2})
    EXPECT_NEAR(t.CellX(row, 1) + txt_width(t.GetCell(row, 1), Font(), 10.0, 1.0, 1.0), right, 1e-9) << row;
  EXPECT_GT(t.CellX(1, 1), t.CellX(2, 1)) << "12 starts right of 150";
  EXPECT_DOUBLE_EQ(t.CellX(0, 1), t.Column(1).left) << "Qty is a word";
  for (int row : {0, 1, 2}) EXPECT_DOUBLE_EQ(t.CellX(row, 0), 0.0);
  EXPECT_NEAR(t.Column(1).left, t.Column(0).right + t.Gap(), 1e-9);
  // Left alignment puts numbers at the left edge too; control characters
  // become blanks and trailing blanks go.
  const TColumnarText left = TColumnarText::CreateFromLines({"a\tb\x01 ", "", "1\t22"}, kColumnsLeft, Font(), 10, 1);
  EXPECT_EQ(left.GetCell(0, 1), "b");
  EXPECT_EQ(left.RowCount(), 3) << "an empty line keeps its row";
  EXPECT_DOUBLE_EQ(left.CellX(2, 1), left.Column(1).left);
}

TEST_F(ColumnarTextTest, WrappingBreaksAtTheLastBlankOrCutsHard) {
  struct Case {
    std::string line;
    int32_t length;
    std::vector<std::string> expected;
  };
  const std::string seventy(70, 'x');
  const Case cases[] = {
      {seventy, 60, {std::string(60, 'x'), std::string(10, 'x')}},
      {"abc " + std::string(66, 'y'), 60, {"abc " + std::string(56, 'y'), std::string(10, 'y')}},  // blank at 4: hard
      {"aaaaaaa bbbbbbb", 10, {"aaaaaaa", "bbbbbbb"}},
      {"aaaaaaaaaa bb", 10, {"aaaaaaaaaa", "bb"}},  // the blank just past the length
      {seventy, 255, {seventy}},
      {seventy, 4, {seventy}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines{c.line};
    WrapLines(lines, c.length);
    EXPECT_EQ(lines, c.expected) << c.line << " at " << c.length;
  }
  EXPECT_EQ(CleanTextLine(std::string("a\0b\x1f", 4)), "a b ");
}

// ---- copy, cut and paste through the commands --------------------------------------------

class ClipboardCommandTest : public test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    if (HasFatalFailure()) return;
    test::EnsureApplication();
    Write_Ini_String(kClipboardSection, "Filename", "headless");
    FreeKVClipBoard();
  }
  lgl_addr Line(point a, point b) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = a;
    e.line.p2 = b;
    AddEntity(e, layer.addr);
    return e.addr;
  }
  static void Select(lgl_addr addr) {
    EntRecord e;
    ASSERT_TRUE(ent_get(e, addr, false));
    ASSERT_TRUE(ssAdd(kClipSelectionSet, e));
  }
  // Kinds and points of every stored entity.
  static std::string Whole() {
    std::string out;
    char buf[160];
    for (const EntRecord& e : Stored()) {
      if (e.kind == kEntLine) {
        const point a = e.line.p1, b = e.line.p2;
        std::snprintf(buf, sizeof buf, "L(%.6f,%.6f)-(%.6f,%.6f);", a.x, a.y, b.x, b.y);
      } else if (e.kind == kEntText) {
        const point a = e.text.p1;
        std::snprintf(buf, sizeof buf, "T%s(%.6f,%.6f);", e.text.text.str().c_str(), a.x, a.y);
      } else {
        std::snprintf(buf, sizeof buf, "K%d;", +e.kind);
      }
      out += buf;
    }
    return out;
  }
  void ExpectUndoRedo(const std::string& before) {
    undo->AddStop();
    const std::string after = Whole();
    ASSERT_NE(after, before);
    int steps = 0;
    for (; Whole() != before && steps < 10; ++steps) undo->UndoStep();
    EXPECT_EQ(Whole(), before);
    for (int i = 0; i < steps; ++i) undo->RedoStep();
    EXPECT_EQ(Whole(), after);
  }
};

// Undo and Redo of a paste are run from the Edit menu in the real window
// (clipboard_gui_test.cpp).
TEST_F(ClipboardCommandTest, CopyThenPasteAndAClickPlaceTheLineAgain) {
  const lgl_addr a = Line(point{0, 0, 0}, point{100, 0, 0});
  Select(a);
  const std::string before = Whole();
  menu_cmd_run(kCmdCopy);
  TKVClipBoard& clip = GetKVClipBoard();
  EXPECT_TRUE(platform::FileExists(clip.ClipFileName(0)));
  EXPECT_TRUE(platform::ClipboardHasFormat(clip.PrivateFormat()));
  EXPECT_TRUE(platform::ClipboardHasFormat(platform::kCfMetafilePict));
  EXPECT_EQ(Whole(), before) << "a copy changes nothing";
  EXPECT_FALSE(test::StateOnStack(kMenuClipCopy)) << "the copy state has ended";

  clip.Paste();
  EXPECT_TRUE(test::StateOnStack(416)) << "the clip is placed by the symbol placement";
  Pick(300, 200);
  Exit();
  EXPECT_FALSE(test::StateOnStack(kMenuClipPaste));
  const std::vector<EntRecord> stored = Stored();
  ASSERT_EQ(stored.size(), 2u) << Whole();
  EXPECT_EQ(+stored[1].kind, kEntLine) << "the clip's entities are copied, not an instance";
  // The clip's centre goes onto the picked point.
  const point p1 = stored[1].line.p1, p2 = stored[1].line.p2;
  EXPECT_NEAR(std::min(p1.x, p2.x), 250, 1e-6);
  EXPECT_NEAR(std::max(p1.x, p2.x), 350, 1e-6);
  EXPECT_NEAR(p1.y, 200, 1e-6);
}

TEST_F(ClipboardCommandTest, CutRemovesTheSelectionAndUndoBringsItBack) {
  Line(point{0, 0, 0}, point{10, 10, 0});
  Select(Line(point{0, 50, 0}, point{40, 50, 0}));
  const std::string before = Whole();
  menu_cmd_run(kCmdCut);
  ASSERT_EQ(Stored().size(), 1u);
  EXPECT_EQ(ssLength(kClipSelectionSet), 0);
  ExpectUndoRedo(before);
  // The cut entity comes back in place with F7 of the clip placement.
  GetKVClipBoard().Paste();
  ASSERT_TRUE(test::StateOnStack(416));
  FnKey(7);
  Exit();
  EXPECT_EQ(Whole(), before);
}

TEST_F(ClipboardCommandTest, AnEmptySelectionCopiesNothingAndTouchesNoClip) {
  TKVClipBoard& clip = GetKVClipBoard();
  platform::DeleteFile(clip.ClipFileName(0));
  EXPECT_EQ(clip.CopyToClip(false, point{0, 0, 0}), 0);
  EXPECT_FALSE(platform::FileExists(clip.ClipFileName(0)));
}

TEST_F(ClipboardCommandTest, PasteWithOnlyTextRunsTextInAsATable) {
  Savevar.Set<double>(text_settings::kTextSize, 8.0);
  {
    platform::ClipboardWriter w;
    w.SetText("Item\tQty\r\nBolt\t12\r\nWasher\t150");
  }
  GetKVClipBoard().Paste();
  ASSERT_TRUE(test::StateOnStack(kMenuTextIn));
  FnKey(8);  // numbers right
  Pick(0, 0);
  Exit();
  std::vector<EntRecord> texts;
  for (const EntRecord& e : Stored())
    if (e.kind == kEntText) texts.push_back(e);
  ASSERT_EQ(texts.size(), 6u) << Whole();
  auto rightEdge = [](const EntRecord& e) {
    const point p = e.text.p1;
    return p.x + txt_width(e.text.text.str(), e.text.fontidx, e.text.size, e.text.aspect, 1.0);
  };
  EXPECT_NEAR(rightEdge(texts[3]), rightEdge(texts[5]), 1e-6) << "12 and 150 end together";
  const point item = texts[0].text.p1, bolt = texts[2].text.p1;
  EXPECT_NEAR(item.x, bolt.x, 1e-9);
  EXPECT_LT(bolt.y, item.y) << "rows go down";
}

TEST_F(ClipboardCommandTest, TextInKeysSetKnockOutLockAndThePlotScale) {
  Savevar.Set<double>(text_settings::kTextSize, 8.0);
  scale_setentry(ScaleTable, 1, 48.0);
  scale_setentry(ScaleTable, 2, 96.0);
  SetSavevarScaleCount(2);
  SetSavevarPlotScaleIndex(1);
  SetSavevarTextScale(true);
  SetSavevarTextKnockOut(false);
  SetSavevarTextLockSize(false);
  {
    platform::ClipboardWriter w;
    w.SetText("abc");
  }
  GetKVClipBoard().Paste();
  ASSERT_TRUE(test::StateOnStack(kMenuTextIn));
  FnKey(9);  // the knock-out menu: its yes key switches knock-out on
  FnKey(5);
  Exit();
  EXPECT_TRUE(SavevarTextKnockOut());
  EXPECT_TRUE(test::StateOnStack(kMenuTextIn)) << "its exit key returns to Text In";
  FnKey(16);  // lock size, offered while texts follow the plot scale
  EXPECT_TRUE(SavevarTextLockSize());
  Key(kKeyPageUp);
  EXPECT_EQ(SavevarPlotScaleIndex(), 2);
  Key(kKeyPageUp);
  EXPECT_EQ(SavevarPlotScaleIndex(), 2) << "no higher scale";
  Key(kKeyPageDown);
  EXPECT_EQ(SavevarPlotScaleIndex(), 1);
  EXPECT_TRUE(test::StateOnStack(kMenuTextIn));
  Pick(0, 0);
  Exit();
  const std::vector<EntRecord> stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_NE(+stored[0].text.knockout, 0) << "the placed text knocks out";
}

TEST_F(ClipboardCommandTest, TheSelectionStatePicksTheClipsBasePointOrTakesItsCentre) {
  const lgl_addr a = Line(point{0, 0, 0}, point{100, 0, 0});
  TKVClipBoard& clip = GetKVClipBoard();
  clip.SetPickBasePoint(false);
  clip.SetCentreAsBase(false);
  menu_cmd_run(kCmdSelect);
  ASSERT_TRUE(test::StateOnStack(561));
  Select(a);
  FnKey(12);  // ask for the base point
  EXPECT_TRUE(clip.PickBasePoint());
  FnKey(15);  // copy
  EXPECT_EQ(Errors().back(), 3132);
  Pick(100, 0);
  EXPECT_FALSE(test::StateOnStack(561)) << "the command has run and the menu ended";
  EXPECT_TRUE(platform::FileExists(clip.ClipFileName(0)));
  EXPECT_EQ(clip.BasePoint().x, 100.0);
  EXPECT_TRUE(clip.PickBasePoint()) << "the switch as the user left it";
  // Edit > Copy does nothing while the base point is to be picked.
  platform::DeleteFile(clip.ClipFileName(0));
  clip.MenuCopy();
  EXPECT_FALSE(platform::FileExists(clip.ClipFileName(0)));

  // With the centre as the base point nothing is asked.
  SetSavevarZBase(5);
  menu_cmd_run(kCmdSelect);
  Select(a);
  FnKey(13);
  EXPECT_TRUE(clip.CentreAsBase());
  FnKey(15);
  EXPECT_FALSE(test::StateOnStack(561));
  EXPECT_TRUE(platform::FileExists(clip.ClipFileName(0)));
  const point base = clip.BasePoint();
  EXPECT_EQ(base.x, 50.0);
  EXPECT_EQ(base.z, 5.0);
  clip.SetPickBasePoint(false);
  clip.SetCentreAsBase(false);
}

TEST_F(ClipboardCommandTest, PasteAsSymbolKeepsTheClipAsASymbolOfTheTypedName) {
  MessageTexts({{kMsgClipSymbolName, "name"}});
  Select(Line(point{0, 0, 0}, point{100, 0, 0}));
  menu_cmd_run(kCmdCopy);
  menu_cmd_run(kCmdPasteAsSymbol);
  ASSERT_TRUE(test::StateOnStack(416));
  const std::vector<int> prompts = Prompts();
  EXPECT_NE(std::find(prompts.begin(), prompts.end(), kMsgClipSymbolName), prompts.end())
      << "a name is asked, the date and time proposed";
  TypeInField("door");
  SymRec sym;
  ASSERT_TRUE(FindSymbolByName(ActiveAddrSpace(), "door", sym));
  Pick(300, 200);
  Exit();
  EXPECT_FALSE(test::StateOnStack(416));
  const std::vector<EntRecord> stored = Stored();
  ASSERT_EQ(stored.size(), 2u) << Whole();
  EXPECT_EQ(+stored[1].kind, kEntSymbol) << "an instance of the new symbol";
  EXPECT_TRUE(platform::FileExists(GetKVClipBoard().ClipFileName(0))) << "the clip stays";
  // The same name again is refused and asked again.
  menu_cmd_run(kCmdPasteAsSymbol);
  TypeInField("door");
  EXPECT_EQ(Errors().back(), kMsgClipSymbolNameTaken);
  EXPECT_TRUE(test::StateOnStack(416));
  Exit();
}

}  // namespace
}  // namespace krvn
