// Menus 412 and 419 through the headless driver, on a template file in the
// test's program folder: the grid rewritten or left alone, a cell's entry
// taken out after a question and its symbol files offered for deletion.
#include "commands/symbol_template_states.h"

#include <string>

#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "commands/symbol_insert_state.h"
#include "commands/yes_no.h"
#include "core/messages.h"
#include "layers_symbols/symbol_templates.h"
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

}  // namespace
}  // namespace krvn::test
