// Menu 413 through the headless driver: two loose lines made into a new
// symbol of the current template (a named file, the selection, the base
// point at the box's centre), the template given the new entry by renaming
// a complete scratch file over it, every field attached as an attribute,
// the file written; Undo gives the drawing back.
#include "commands/symbol_make_state.h"

#include <string>
#include <vector>

#include "attributes/symfields/symbol_fields.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "commands/symbol_template_states.h"
#include "core/folders.h"
#include "commands/symbol_reload_state.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/selection_sets.h"
#include "controls/file_name_input.h"
#include "commands/yes_no.h"
#include "edit2d/select_fixture.h"
#include "layers_symbols/symbol_browser_settings.h"
#include "layers_symbols/symbol_file_load.h"
#include "layers_symbols/symbol_files.h"
#include "layers_symbols/symbol_templates.h"
#include "platform/paths.h"
#include "support/real_window.h"
#include "support/geometry_expect.h"

namespace krvn::test {
namespace {

class TemplateMakeCommandTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    EnsureApplication();
    RegisterDialogStates();
    SetFileDialogRunner([this](const FileDialogQuestion&, std::string& chosen, int32_t& index) {
      ++asked;
      if (answers.empty()) return false;
      chosen = answers.front();
      answers.erase(answers.begin());
      index = 1;
      return true;
    });
    SetSymEditFieldRunner([](TFSymEditField&) { return false; });
    TemplateFileName = path("DOORS.KTP");
    writeFile("DOORS.KTP", msg_get(kMsgTemplateSignature) + "\r\nnote\r\n3\r\n2\r\nSMAKER\r\n$PRICE\r\n*\r\nA\r\nB\r\nC\r\n");
    Line(P(5, 5, 0), P(7, 5, 0));
    Line(P(5, 5, 0), P(5, 8, 0));
    lyr_endgroup(layer.addr);
    undo->AddStop();
  }
  void TearDown() override {
    SetFileDialogRunner(nullptr);
    SetSymEditFieldRunner(nullptr);
    SymFileSpaceClose(false);
    SelectTest::TearDown();
  }
  void Area(point a, point b) {
    FnKey(3);
    Click(a.x, a.y);
    Click(b.x, b.y);
  }
  int Kind(int kind) {
    int n = 0;
    for (EntRecord e : Entities()) n += e.kind == kind;
    return n;
  }

  void Yes() { FnKey(kDefaultYesKey); }
  void No() { FnKey(kDefaultNoKey); }

  std::vector<std::string> answers;
  int asked = 0;
};

TEST_F(TemplateMakeCommandTest, TwoLinesBecomeTheTemplatesNextSymbolWithItsFields) {
  const std::string before = Drawing();
  const int32_t base = Depth();
  const std::string file = path("CHAIR.ksf");
  answers = {file};
  mstate_result(kMenuTemplateMakeSymbol);
  Area(P(4, 4, 0), P(8, 9, 0));
  EXPECT_EQ(ssLength(kMakeSet), 2);
  FnKey(1);  // the base point at the box's centre
  // Made, saved, its fields left as they are; the next file name is asked
  // for and the exit key ends the command.
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(Depth(), base);
  EXPECT_TRUE(platform::FileExists(file));
  EXPECT_EQ(Kind(kEntLine), 0) << "the lines became the symbol";

  TemplateContents t;
  ASSERT_EQ(ReadTemplateFile(TemplateFileName, t), 0);
  ASSERT_EQ(t.entries.size(), 4u);
  EXPECT_EQ(t.entries[3], AnsiUpperCase(file));
  EXPECT_FALSE(platform::PathExists(TemplateScratchName(TemplateFileName)));

  SymRec def;
  ASSERT_TRUE(FindSymbolByName(&space, SymbolNameOfEntry(file), def));
  AtrRecord a;
  EXPECT_TRUE(atr_findin(&space, def.atrfirst, "MAKER", a));
  ASSERT_TRUE(atr_findin(&space, def.atrfirst, "PRICE", a));
  EXPECT_EQ(Copy(a.atrtype), kAtrReal);

  undo->AddStop();
  undo->UndoStep();
  EXPECT_EQ(Drawing(), before);
}

TEST_F(TemplateMakeCommandTest, TheMadeSymbolsFieldsAreOfferedInTheEditorOnce) {
  int shown = 0;
  SetSymEditFieldRunner([&shown](TFSymEditField&) {
    ++shown;
    return false;
  });
  answers = {path("TABLE.ksf")};
  mstate_result(kMenuTemplateMakeSymbol);
  Area(P(4, 4, 0), P(8, 9, 0));
  FnKey(1);
  EXPECT_EQ(shown, 1);
}

TEST_F(TemplateMakeCommandTest, AnExistingFileIsAskedAgainAndExitAtTheSelectionKeepsTheLastName) {
  writeFile("TAKEN.ksf", "x");
  TemplateLastSymbolName = "CHAIR9";
  const std::string before = Drawing();
  answers = {path("TAKEN.ksf"), path("NEW.ksf")};
  mstate_result(kMenuTemplateMakeSymbol);
  EXPECT_EQ(asked, 2) << "the taken name is refused and asked again";
  Exit();  // at the selection
  // The name kept is the one before the last default offered: the refused
  // name had become the last one when the name was asked again.
  EXPECT_EQ(TemplateLastSymbolName, "TAKEN");
  EXPECT_EQ(Drawing(), before);
  TemplateContents t;
  ASSERT_EQ(ReadTemplateFile(TemplateFileName, t), 0);
  EXPECT_EQ(t.entries.size(), 3u);
}

TEST_F(TemplateMakeCommandTest, SeveralSelectionsOnlyCountUntilShiftF8AndExitAtTheBasePointGoesBackToThem) {
  answers = {path("CHAIR.ksf")};
  mstate_result(kMenuTemplateMakeSymbol);
  FnKey(19);  // Shift+F9: several selections make one symbol
  EXPECT_TRUE(SavevarTemplateMultiPass());
  SetSavevarKeepLayerMaterial(false);
  FnKey(11);  // Shift+F1 and Shift+F3 switch what the creation is handed
  FnKey(13);
  EXPECT_TRUE(SavevarKeepLayerMaterial()) << "the drawing's own switch, which the creation reads";
  EXPECT_TRUE(SavevarTemplateMakeSwitchF3());
  Area(P(4, 4, 0), P(8, 6, 0));
  EXPECT_EQ(ssLength(kMakeSet), 1);
  FnKey(19);  // not while something is chosen
  EXPECT_TRUE(SavevarTemplateMultiPass());
  Area(P(4, 4, 0), P(6, 9, 0));
  EXPECT_EQ(ssLength(kMakeSet), 2) << "each selection adds and the step stays";
  FnKey(18);  // Shift+F8: on to the base point
  Exit();     // back to the selection, which is kept
  EXPECT_EQ(ssLength(kMakeSet), 2);
  FnKey(18);
  FnKey(1);
  EXPECT_TRUE(platform::FileExists(path("CHAIR.ksf")));
  EXPECT_EQ(Kind(kEntLine), 2) << "with Shift+F3 on the chosen lines stay";
  TemplateContents t;
  ASSERT_EQ(ReadTemplateFile(TemplateFileName, t), 0);
  EXPECT_EQ(t.entries.size(), 4u);
}

TEST_F(TemplateMakeCommandTest, WithTheSubFolderSwitchAMissingTemplateFolderIsAskedForAndNoFallsBack) {
  // The template's own folder below the symbol folder is missing: the
  // command asks; No takes the folder it started in and the switch goes off.
  const std::string symbols = GetPathFolder(PATH_SYMBOL, true);
  SetSavevarTemplateSubFolder(true);
  EXPECT_EQ(TemplateSymbolTarget(), symbols + "DOORS\\");
  const int32_t base = Depth();
  mstate_result(kMenuTemplateMakeSymbol);
  EXPECT_EQ(asked, 0) << "the folder question comes first";
  No();
  EXPECT_FALSE(SavevarTemplateSubFolder());
  EXPECT_FALSE(platform::PathExists(symbols + "DOORS"));
  EXPECT_EQ(asked, 1) << "then the file name, in the symbol folder";
  EXPECT_EQ(Depth(), base);

  // Yes makes the folder and keeps the switch on.
  SetSavevarTemplateSubFolder(true);
  mstate_result(kMenuTemplateMakeSymbol);
  Yes();
  EXPECT_TRUE(platform::PathExists(symbols + "DOORS"));
  EXPECT_TRUE(SavevarTemplateSubFolder());
  EXPECT_EQ(asked, 2);
}

TEST_F(TemplateMakeCommandTest, AFileInAnotherFolderMakesThatTheSymbolFolderAndEndsTheSubFolderSwitch) {
  const std::string symbols = GetPathFolder(PATH_SYMBOL, true);
  ASSERT_EQ(platform::MakeFolder(symbols + "DOORS\\"), 0);
  const std::string other = path("OTHER\\");
  ASSERT_EQ(platform::MakeFolder(other), 0);
  SetSavevarTemplateSubFolder(true);

  // In the folder offered: nothing changes.
  answers = {symbols + "DOORS\\TABLE.ksf"};
  mstate_result(kMenuTemplateMakeSymbol);
  EXPECT_TRUE(SavevarTemplateSubFolder());
  EXPECT_EQ(AnsiUpperCase(GetPathFolder(PATH_SYMBOL, false)), AnsiUpperCase(symbols));
  Exit();  // at the selection

  answers = {other + "CHAIR.ksf"};
  mstate_result(kMenuTemplateMakeSymbol);
  EXPECT_FALSE(SavevarTemplateSubFolder());
  EXPECT_EQ(AnsiUpperCase(GetPathFolder(PATH_SYMBOL, false)), AnsiUpperCase(other));
  Exit();
}

TEST(TemplateMakeHelpers, NamesCountUpAndFieldsComeFromTheProgramThenTheTemplate) {
  const std::pair<const char*, const char*> names[] = {
      {"CHAIR9", "CHAIR10"}, {"A09", "A10"}, {"A99", "A100"}, {"DOOR", "DOOR1"}, {"", "1"}};
  for (const auto& [in, out] : names) EXPECT_EQ(TemplateNameCountUp(in), out) << in;

  const std::vector<std::string> lines = {"#COUNT", "$PRICE", "STEXT", "", "SLATE"};
  int32_t number = 7;
  TemplateField f;
  std::vector<std::pair<std::string, int32_t>> got;
  while (TemplateNextField(number, lines, f)) got.push_back({f.name, f.type});
  EXPECT_EQ(got, (std::vector<std::pair<std::string, int32_t>>{{"COUNT", 0}, {"PRICE", 1}, {"TEXT", 2}}))
      << "an empty line ends the fields";
}

}  // namespace
}  // namespace krvn::test
