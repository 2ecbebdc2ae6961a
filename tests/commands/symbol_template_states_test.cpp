// Menus 412 and 419 through the headless driver, on a template file in the
// test's program folder: the grid rewritten or left alone, a cell's entry
// taken out after a question and its symbol files offered for deletion.
#include "commands/symbol_template_states.h"

#include <cmath>
#include <string>

#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "commands/symbol_insert_state.h"
#include "commands/symbol_template_report_state.h"
#include "commands/symbol_template_menu.h"
#include "commands/symbol_make_state.h"
#include "commands/function_labels.h"
#include "core/settings.h"
#include "layers_symbols/symbol_browser_settings.h"
#include "commands/symbol_redefine_state.h"
#include "core/drawing_state.h"
#include "database/entity_text.h"
#include "controls/file_name_input.h"
#include "commands/yes_no.h"
#include "core/messages.h"
#include "layers_symbols/symbol_templates.h"
#include "display/drawing_surface.h"
#include "display/view_window.h"
#include "platform/draw_device.h"
#include "platform/paths.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

struct CellSource : SymbolPickSources {
  int32_t TemplateSymbolAt(point, std::string& name) override {
    name = "X";
    return cell;
  }
  int32_t cell = 0;
};

class TemplateStatesTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    if (HasFatalFailure()) return;
    SetSymbolPickSources(&sources);
    TemplateFileName = path("DOORS.KTP");
    TemplateWindowState.columns = 3;
    TemplateWindowState.rows = 2;
    TemplateWindowState.cursorInTemplate = 1;
  }
  void TearDown() override {
    SetSymbolPickSources(nullptr);
    CommandTest::TearDown();
  }
  static std::string Header(int cols, int rows) {
    return msg_get(kMsgTemplateSignature) + "\r\nnote\r\n" + std::to_string(cols) + "\r\n" + std::to_string(rows) +
           "\r\nSMAKER\r\n*\r\n";
  }
  std::string Template() const { return readFile("DOORS.KTP"); }
  void Yes() { FnKey(kDefaultYesKey); }
  void No() { FnKey(kDefaultNoKey); }
  bool Exists(const std::string& name) const { return platform::PathExists(path(name)); }

  CellSource sources;
};

TEST_F(TemplateStatesTest, GridRewritesOnlyTheTwoCountLinesAndLeavesUnchangedOrZeroSidesAlone) {
  const int32_t base = Depth();
  const std::string entries = "D0\r\nD1|P1\r\n";
  struct Case {
    const char* columns;
    const char* rows;
    std::string expected;
  };
  const Case cases[] = {
      {"4", "7", Header(4, 7) + entries},
      {"4", "7", Header(4, 7) + entries},  // the same grid again
      {"0", "5", Header(4, 7) + entries},
      {"2", "0", Header(4, 7) + entries},
      {"2", "5", Header(2, 5) + entries},
  };
  writeFile("DOORS.KTP", Header(3, 2) + entries);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.columns) + " x " + c.rows);
    mstate_result(kMenuTemplateGrid);
    TypeInField(c.columns);
    TypeInField(c.rows);
    EXPECT_EQ(Depth(), base);
    EXPECT_EQ(Template(), c.expected);
    EXPECT_FALSE(Exists("DOORS.$$$"));
  }
  EXPECT_EQ(TemplateWindowState.columns, 2);
  EXPECT_EQ(TemplateWindowState.rows, 5);
}

TEST_F(TemplateStatesTest, RemovingAnEntryAsksFirstThenOffersEachOfItsTwoFiles) {
  const int32_t base = Depth();
  writeFile("DOORS.KTP", Header(3, 2) + "D0\r\nD1\r\n  \r\nD3|P3\r\nD4\r\nD5\r\n");
  writeFile("D3.ksf", "x");
  writeFile("P3.ksf", "x");
  MessageTexts({{kMsgFileDeletedLead, "File "}, {kMsgFileDeletedTail, " deleted"}});
  mstate_result(kMenuTemplateRemove);
  sources.cell = 2;  // an empty cell removes nothing
  Click(10, 10);
  EXPECT_EQ(Menu(), 3);
  sources.cell = 3;
  Click(10, 10);
  No();
  EXPECT_EQ(Template(), Header(3, 2) + "D0\r\nD1\r\n  \r\nD3|P3\r\nD4\r\nD5\r\n");
  Click(10, 10);
  Yes();
  EXPECT_EQ(Template(), Header(3, 2) + "D0\r\nD1\r\n  \r\nD4\r\nD5\r\n");
  EXPECT_FALSE(Exists("DOORS.$$$"));
  Yes();  // delete D3
  EXPECT_FALSE(Exists("D3.ksf"));
  EXPECT_EQ(sink.line(platform::Panel::Error).rfind("File ", 0), 0u);
  No();   // keep P3
  EXPECT_TRUE(Exists("P3.ksf"));
  EXPECT_EQ(Menu(), 3) << "the next cell";
  Exit();
  EXPECT_EQ(Depth(), base);
}

TEST_F(TemplateStatesTest, APointOutsideTheTemplateIsNoCell) {
  const int32_t base = Depth();
  writeFile("DOORS.KTP", Header(3, 2) + "D0\r\n");
  TemplateWindowState.cursorInTemplate = 0;
  mstate_result(kMenuTemplateRemove);
  Click(10, 10);
  EXPECT_EQ(Errors().back(), kMsgTemplateNoCell);
  EXPECT_EQ(Template(), Header(3, 2) + "D0\r\n");
  Exit();
  EXPECT_EQ(Depth(), base);
}

TEST_F(TemplateStatesTest, DrawingTheTemplateShowsItAndClosingNeedsItShown) {
  writeFile("DOORS.KTP", Header(4, 5) + "MISSING\r\n");
  TemplateWindowState.shown = 0;
  TemplateCellTexts = {"old"};
  mstate_result(kMenuTemplateDraw);
  EXPECT_EQ(TemplateWindowState.shown, 1);
  EXPECT_EQ(TemplateWindowState.columns, 4);
  EXPECT_EQ(TemplateWindowState.rows, 5);
  EXPECT_TRUE(TemplateCellTexts.empty()) << "a symbol without a file leaves its cell empty";
  mstate_result(kMenuTemplateClose);
  EXPECT_EQ(TemplateWindowState.shown, 0);
  mstate_result(kMenuTemplateClose);
  EXPECT_EQ(Errors().back(), kMsgTemplateNotShown);

  // A file that cannot be read still counts as shown.
  TemplateFileName = path("NONE.KTP");
  mstate_result(kMenuTemplateDraw);
  EXPECT_EQ(TemplateWindowState.shown, 1);
}

TEST_F(TemplateStatesTest, TheTemplateTakesTheWindowsRightStripWhoseCellsAnswerPointsUntilItIsClosed) {
  writeFile("DOORS.KTP", Header(2, 2) + "A|PLACED\r\n \r\nC\r\n");
  surface->split_width = 100;
  mstate_result(kMenuTemplateDraw);
  ASSERT_TRUE(surface->split);
  const DevRect strip = draw_rects.rect[3];
  EXPECT_EQ(strip.left, surface->Width() - 100);
  EXPECT_EQ(strip.right, surface->Width());
  // The frame and the grid's middle lines in the strip; nothing left of it.
  const QImage& image = surface->BackBuffer();
  const int32_t midX = (strip.left + strip.right) / 2, midY = (strip.top + strip.bottom) / 2;
  int vertical = 0, horizontal = 0, left = 0;
  for (int32_t y = strip.top + 5; y < strip.bottom - 5; ++y) vertical += platform::DevicePixel(image, midX, y) != 0xffffff;
  for (int32_t x = strip.left + 5; x < strip.right - 5; ++x) horizontal += platform::DevicePixel(image, x, midY) != 0xffffff;
  for (int32_t x = 0; x < strip.left - 2; x += 3)
    for (int32_t y = 0; y < surface->Height(); y += 3) left += platform::DevicePixel(image, x, y) != 0xffffff;
  EXPECT_GT(vertical, strip.bottom - strip.top - 12);
  EXPECT_GT(horizontal, strip.right - strip.left - 12);
  EXPECT_EQ(left, 0);

  // Cell 0 is the top-left one; its entry's second name is what it places.
  const TemplateArea a = TemplateWindowArea();
  const double w = a.right - a.left, h = a.top - a.bottom;
  ASSERT_GT(w, 0);
  std::string name;
  EXPECT_EQ(TemplateWindowSymbolAt(point{a.left + w / 4, a.top - h / 4, 0}, name), 0);
  EXPECT_EQ(name, "PLACED");
  EXPECT_EQ(TemplateWindowSymbolAt(point{a.left + w / 4, a.bottom + h / 4, 0}, name), 2);
  EXPECT_EQ(name, "C");
  EXPECT_EQ(TemplateWindowSymbolAt(point{a.right - w / 4, a.top - h / 4, 0}, name), -1) << "a blank entry";
  EXPECT_EQ(TemplateWindowSymbolAt(point{a.right - w / 4, a.bottom + h / 4, 0}, name), -1) << "past the entries";
  EXPECT_EQ(TemplateWindowSymbolAt(point{a.left - 1, a.top - h / 4, 0}, name), -1) << "left of the strip";
  TemplateCursorTrack(point{a.left - 1, a.bottom + 1, 0});
  EXPECT_EQ(TemplateWindowState.cursorInTemplate, 0);
  TemplateCursorTrack(point{a.left + 1, a.bottom + 1, 0});
  EXPECT_EQ(TemplateWindowState.cursorInTemplate, 1);

  // Menu 405 sets the screen up again and goes on to draw the template;
  // the drawing keeps its scale and place left of the strip.
  TemplateWindowState.columns = 9;
  const ViewTransform before = view_xform;
  mstate_result(kMenuTemplateRefresh);
  EXPECT_EQ(TemplateWindowState.columns, 2);
  EXPECT_EQ(TemplateWindowState.shown, 1);
  EXPECT_NEAR(Copy(view_xform.scale_x), before.scale_x, 1e-9 * std::fabs(before.scale_x));
  EXPECT_NEAR(Copy(view_xform.offset_x), before.offset_x, 1e-6);
  EXPECT_NEAR(Copy(view_xform.scale_y), before.scale_y, 1e-9 * std::fabs(before.scale_y));

  // Closing clears the strip and gives the drawing the whole window.
  mstate_result(kMenuTemplateClose);
  EXPECT_FALSE(surface->split);
  EXPECT_EQ(TemplateWindowState.shown, 0);
  EXPECT_EQ(TemplateWindowState.cursorInTemplate, 0);
  EXPECT_EQ(platform::DevicePixel(surface->BackBuffer(), midX, midY - 20), 0xffffffu);
}

TEST_F(TemplateStatesTest, TheReportGoesIntoTheDrawingOneTextALineBlankLinesKeepingTheirPlace) {
  Savevar.Set<double>(text_settings::kTextSize, 2.5);
  Savevar.Set<double>(text_settings::kTextAspect, 1.0);
  const std::vector<std::string> lines = {"NAME  PRICE", "   ", "TOTAL 12.50"};
  ASSERT_EQ(ReportToDrawing(point{1, 2, 0}, lines), 0);
  std::vector<EntRecord> texts;
  for (EntRecord e : StoredEntities())
    if (e.kind == kEntText) texts.push_back(e);
  ASSERT_EQ(texts.size(), 2u);
  const EntText first = texts[0].text, last = texts[1].text;
  EXPECT_EQ(first.text.str(), "NAME  PRICE");
  EXPECT_EQ(last.text.str(), "TOTAL 12.50");
  const point a = first.p1, b = last.p1;
  EXPECT_NEAR(b.x - a.x, 0, 1e-9);
  EXPECT_LT(b.y, a.y) << "each line below the one before";
  const double spacing = SavevarTextLineSpacing() > 0 ? SavevarTextLineSpacing() : 1.0;
  EXPECT_NEAR(a.y - b.y, 2 * first.size * spacing, 1e-9);
}

TEST_F(TemplateStatesTest, ANewTemplateIsMadeWithItsFieldsAndABadOneIsRefused) {
  RegisterDialogStates();
  std::vector<std::string> answers = {path("BAD.KTP"), path("NEW.KTP")};
  SetFileDialogRunner([&answers](const FileDialogQuestion&, std::string& chosen, int32_t& index) {
    if (answers.empty()) return false;
    chosen = answers.front();
    answers.erase(answers.begin());
    index = 1;
    return true;
  });
  writeFile("BAD.KTP", "not a template\r\n");
  const int32_t base = Depth();
  mstate_result(kMenuTemplateSelect);
  EXPECT_EQ(Errors().front(), kMsgTemplateBadSignature) << "asked again";
  Yes();  // make the missing NEW.KTP
  TypeInField("MAKER");
  FnKey(1);
  TypeInField("PRICE");
  FnKey(3);
  Exit();
  EXPECT_EQ(Depth(), base);
  SetFileDialogRunner(nullptr);
  EXPECT_EQ(TemplateFileName, path("NEW.KTP"));
  TemplateContents t;
  ASSERT_EQ(ReadTemplateFile(TemplateFileName, t), 0);
  EXPECT_EQ(t.columns, 3);
  EXPECT_EQ(t.fieldLines, (std::vector<std::string>{"SMAKER", "$PRICE"}));
  EXPECT_EQ(TemplateWindowState.shown, 1) << "drawn at the end";
}

// Menu 400's commands stand in as states that end at once; each records
// the argument byte it was handed.
class TemplateMenuTest : public TemplateStatesTest {
 protected:
  void SetUp() override {
    TemplateStatesTest::SetUp();
    if (HasFatalFailure()) return;
    TemplateWindowState.shown = 1;
    for (int32_t menu : {401, 402, 404, 412, 413, 417, 419, 420, 421, 422, 423, 424, 426, 427, 428})
      Script(menu, 4, [this, menu](uint8_t action, void*, void* args) {
        if (action == kActionEnter) {
          entered.push_back(menu);
          argByte = args ? *static_cast<uint8_t*>(args) : 0xff;
        }
        return kResultDone;
      });
  }
  std::vector<int32_t> entered;
  uint8_t argByte = 0;
};

TEST_F(TemplateMenuTest, EachKeyEntersItsCommandAndTheMenuWaitsAgainAfterwards) {
  const int32_t base = Depth();
  mstate_result(kMenuTemplates);
  const int32_t waiting = Depth();
  ASSERT_GT(waiting, base);
  EXPECT_EQ(lbl_level_num(), kLevelTemplates);
  const struct {
    int32_t key, menu;
  } keys[] = {{1, 401},  {2, 402},  {3, 412},  {5, 413},  {6, 419},  {7, 421},  {8, 420},  {9, 423},
              {10, 422}, {11, 424}, {13, 428}, {14, 426}, {15, 427}, {17, 417}, {18, 404}};
  for (const auto& k : keys) {
    entered.clear();
    FnKey(k.key);
    EXPECT_EQ(entered, std::vector<int32_t>{k.menu}) << "key " << k.key;
    EXPECT_EQ(Depth(), waiting) << "key " << k.key;
  }
  FnKey(10);
  EXPECT_EQ(argByte, 1) << "the purge asks first";
  entered.clear();
  FnKey(12);
  EXPECT_TRUE(entered.empty()) << "Shift+F2 has no command";
  Exit();
  EXPECT_EQ(Depth(), base);
}

TEST_F(TemplateMenuTest, KeysAreLabelledAndItsSwitchesFlipWithTheirMessages) {
  SetSavevarTemplateSubFolder(false);
  SetSavevarSymExplode(false);
  SetSavevarSymRotate(true);
  Write_Ini_Bool("TemplateWindow", "Symbol Scale by Template", false);
  mstate_result(kMenuTemplates);
  const int32_t labels[20] = {195, 200, 557, 633, 198, 218, 572, 573, 575, 574,
                              579, 0,   642, 267, 375, 571, 197, 196, 1441, 233};
  for (int32_t key = 1; key <= 20; ++key) EXPECT_EQ(lbl_key_code(key), labels[key - 1]) << "key " << key;

  FnKey(4);
  EXPECT_TRUE(SavevarTemplateSubFolder());
  EXPECT_EQ(Errors().back(), kMsgSubFolderOn);
  FnKey(16);
  EXPECT_TRUE(SavevarSymExplode());
  EXPECT_EQ(Errors().back(), kMsgExplodeOn);
  FnKey(19);
  EXPECT_TRUE(SymbolScaleByTemplate());
  FnKey(16);
  EXPECT_FALSE(SavevarSymExplode());
  EXPECT_EQ(Errors().back(), kMsgExplodeOff);
  FnKey(19);
  EXPECT_FALSE(SymbolScaleByTemplate());
  Exit();
}

TEST_F(TemplateMenuTest, WithoutAShownTemplateItChoosesOneFirstAndEndsWhenNoneIsShown) {
  const int32_t base = Depth();
  TemplateWindowState.shown = 0;
  mstate_result(kMenuTemplates);
  EXPECT_EQ(entered, std::vector<int32_t>{401});
  EXPECT_EQ(Depth(), base) << "no template was chosen";

  // A template chosen: the menu goes on with its keys.
  Script(401, 4, [this](uint8_t action, void*, void*) {
    if (action == kActionEnter) {
      entered.push_back(401);
      TemplateWindowState.shown = 1;
    }
    return kResultDone;
  });
  entered.clear();
  mstate_result(kMenuTemplates);
  EXPECT_EQ(entered, std::vector<int32_t>{401});
  EXPECT_GT(Depth(), base);
  EXPECT_EQ(lbl_key_code(1), 195);
  // Closing the template (really) leaves the menu.
  RegisterSymbolTemplateStates();
  FnKey(2);
  EXPECT_EQ(TemplateWindowState.shown, 0);
  EXPECT_EQ(Depth(), base);
}

TEST(SelectionPromptLeads, EachSelectionMethodPutsItsOwnWordsBeforeTheCallersMessage) {
  EXPECT_EQ(SelectionPromptLead(0, 5753), msg_get(126) + msg_get(124) + msg_get(5753));
  EXPECT_EQ(SelectionPromptLead(2, 5754), msg_get(126) + msg_get(125) + msg_get(5754));
  EXPECT_EQ(SelectionPromptLead(3, 5753), SelPromptLead(5753));
  EXPECT_NE(SelPromptLead(5753).find(msg_get(5753)), std::string::npos);
}

}  // namespace
}  // namespace krvn::test
