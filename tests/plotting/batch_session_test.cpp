// Batch plot session and project plot files: the words of a project line,
// the order of a drawing's option lines, the run commands they give, the
// default options file, system command lines, and the selection a drawing
// keeps in its header attributes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/settings.h"
#include "database/attributes.h"
#include "database/undo_buffer.h"
#include "plotting/batch/batch_session.h"
#include "plotting/layout/layout_settings.h"
#include "support/drawing_test.h"

namespace krvn::test {
namespace {

class BatchSessionTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    setMessageTexts("KrvnWin.Msg", {{2889, "Korvane Batch Plot Session File"}});
  }
  // The record a project line gives.
  static std::shared_ptr<TBPFileOverrides> Project(const std::vector<std::string>& lines) {
    auto current = std::make_shared<TBPFileOverrides>();
    current->kind = 2;
    std::shared_ptr<TBPFileOverrides> first = current;
    for (const std::string& line : lines) {
      std::string file;
      ParseSessionLine(2, line, file, current);
    }
    return current;
  }
  // The commands as their words, each with its argument after a blank.
  static std::vector<std::string> Commands(const TBPFileOverrides& record, int32_t* planned = nullptr) {
    BatchCommandList list;
    AppendOverrideCommands(record, list);
    list.Add(BatchCmd::EndOfRun);
    std::vector<std::string> out;
    for (const BatchRow& r : list.Rows())
      out.push_back(std::string(BatchCmdName(r.cmd)) + (r.argument.empty() ? "" : " " + r.argument));
    if (planned) *planned = list.PlannedPlots();
    return out;
  }
  using Strings = std::vector<std::string>;
};

TEST_F(BatchSessionTest, AProjectLineGivesItsLinesInPlotOrderAndTheRunCommands) {
  const auto record = Project({R"(VAVARO "c:\dwg\a b.dwg" /V:12 /LW:1)"});
  EXPECT_EQ(record->drawingFile, R"(C:\DWG\A B.DWG)");
  EXPECT_EQ(record->lines, (Strings{R"(*/OPEN:C:\DWG\A B.DWG)", "*/LW:1", "*/V:12", "*/CLOSE"}));
  int32_t planned = 0;
  EXPECT_EQ(Commands(*record, &planned),
            (Strings{R"(OpenDrawing C:\DWG\A B.DWG)", "PreparePlot", "ShowLineWeight 1", "SelectView 1", "Plot",
                     "SelectView 2", "Plot", "CloseDrawing", "EndOfRun"}));
  EXPECT_EQ(planned, 2);
}

TEST_F(BatchSessionTest, OptionWordsTakeTheirPlaceBeforeThePlots) {
  struct Case {
    const char* line;
    Strings lines;
  };
  const Case cases[] = {
      // Without option words the current view is plotted and the drawing
      // closed after it, not before its own open.
      {"VAVARO a.dwg", {"*/OPEN:A.DWG", "*/Q", "*/CLOSE"}},
      {"VAVARO a.dwg /Q /LW:1", {"*/OPEN:A.DWG", "*/LW:1", "*/Q", "*/CLOSE"}},
      {"VAVARO a.dwg /PW:2", {"*/OPEN:A.DWG", "*/PW:2", "*/Q", "*/CLOSE"}},
      {"VAVARO a.dwg /V:1 /SHEET:S1 /HT:0", {"*/OPEN:A.DWG", "*/HT:0", "*/V:1", "*/SHEET:S1", "*/CLOSE"}},
      // The printer is kept in the record, not among the lines.
      {"VAVARO a.dwg /PR:\"Test A4\" /V:1", {"*/OPEN:A.DWG", "*/V:1", "*/CLOSE"}},
      // An unclosed quote runs to the end of the line.
      {"VAVARO \"a b.dwg /V:1", {"*/OPEN:A B.DWG /V:1", "*/Q", "*/CLOSE"}},
  };
  for (const Case& c : cases) {
    const auto record = Project({c.line});
    EXPECT_EQ(record->lines, c.lines) << c.line;
  }
}

TEST_F(BatchSessionTest, OptionWordsGiveTheirCommands) {
  struct Case {
    const char* options;
    Strings commands;  // between PreparePlot and CloseDrawing
  };
  const Case cases[] = {
      {"/V:0X", {"SelectView 10", "Plot", "SelectView 10", "Plot"}},
      {"/VN:North /V3:Iso /SHEET:A1",
       {"SelectNamedView NORTH", "Plot", "Select3DView ISO", "Plot", "SelectSheet A1", "Plot"}},
      {"/LF:l.lyr /PT:pens /B:Upper /OF:c:\\out /F /F+ /PDF /K:x /S /OS:1 /HT:1 /PW:x /Q",
       {"AddLayerFile L.LYR", "LoadPenTable PENS", "SetPrinterBin UPPER", "SetOutputFolder C:\\OUT", "SetPlotToFile",
        "SetPlotToPLTFile", "SetPlotToPDFFile", "KeyboardMacro X", "DateTimeStamp", "SetOvershoot 1", "ShowHatch 1",
        "SetPenWidth 0", "UseCurrentView", "Plot"}},
      // A pause counts for the GO after it; empty values, unknown keys and
      // words that are no options are ignored.
      {"/P:3 /GO /LW: /ZZ:1 junk /INTERNAL", {"Plot", "Pause 3", "GetViewsToPlot"}},
  };
  for (const Case& c : cases) {
    const auto record = Project({std::string("VAVARO a.dwg ") + c.options});
    Strings want{"OpenDrawing A.DWG", "PreparePlot"};
    want.insert(want.end(), c.commands.begin(), c.commands.end());
    want.push_back("CloseDrawing");
    want.push_back("EndOfRun");
    EXPECT_EQ(Commands(*record), want) << c.options;
  }
}

TEST_F(BatchSessionTest, APrinterFollowsTheOpenAndTheCommandWordMatchesInAnyCase) {
  Write_Ini_String("BatchPlot", "VAVAROCommand", "plotit");
  const auto record = Project({"PlotIt a.dwg /pr:\"Test A4\""});
  EXPECT_EQ(record->printer, "TEST A4");
  EXPECT_EQ(Commands(*record), (Strings{"OpenDrawing A.DWG", "SetPrinter TEST A4", "PreparePlot", "UseCurrentView",
                                        "Plot", "CloseDrawing", "EndOfRun"}));
  // The default word no longer names the plot command.
  EXPECT_EQ(Project({"VAVARO b.dwg"})->drawingFile, "");
}

TEST_F(BatchSessionTest, SystemCommandLinesRunOnlyWhenAllowed) {
  const Strings file = {"echo before", "VAVARO a.dwg", "echo after", "echo more"};
  EXPECT_EQ(Commands(*Project(file)),
            (Strings{"OpenDrawing A.DWG", "PreparePlot", "UseCurrentView", "Plot", "CloseDrawing", "EndOfRun"}));

  Write_Ini_Bool("BatchPlot", "DOSCommandSupport", true);
  auto current = std::make_shared<TBPFileOverrides>();
  current->kind = 2;
  std::vector<std::shared_ptr<TBPFileOverrides>> records;
  for (const std::string& line : Strings{"echo before", "VAVARO a.dwg /P:2", "echo after", "echo more",
                                         "VAVARO b.dwg"}) {
    std::string drawing;
    if (ParseSessionLine(2, line, drawing, current)) records.push_back(current);
  }
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(Commands(*records[0]),
            (Strings{"BeginDOSCommands", "DOSCommand echo before", "EndDOSCommands", "OpenDrawing A.DWG",
                     "PreparePlot", "UseCurrentView", "Plot", "CloseDrawing", "BeginDOSCommands",
                     "DOSCommand echo after", "DOSCommand echo more", "EndDOSCommands", "Pause 2", "EndOfRun"}));

  Write_Ini_Bool("BatchPlot", "Debugging", true);
  EXPECT_EQ(Project({"del *.*", "VAVARO a.dwg"})->lines.front(), "_ECHO del *.*");
}

TEST_F(BatchSessionTest, TheDefaultOptionsFileAddsToEveryDrawingLine) {
  writeFile("VAVARO.OPT", "  /PDF  \r\n/LW:1\r\n");
  EXPECT_EQ(Commands(*Project({"VAVARO a.dwg /V:1"})),
            (Strings{"OpenDrawing A.DWG", "PreparePlot", "SetPlotToPDFFile", "SelectView 1", "Plot", "CloseDrawing",
                     "EndOfRun"}));
}

TEST_F(BatchSessionTest, HeadersAndPlainLines) {
  EXPECT_EQ(SessionFileKind("vavaro project plot file version 1.0"), 2);
  EXPECT_EQ(SessionFileKind("KORVANE BATCH PLOT SESSION FILE"), 1);
  EXPECT_EQ(SessionFileKind("something else"), 0);
  EXPECT_EQ(SessionFileKind(""), 0);

  auto current = std::make_shared<TBPFileOverrides>();
  std::string drawing;
  ASSERT_TRUE(ParseSessionLine(1, "c:\\a.kvd", drawing, current));
  const auto first = current;
  ASSERT_TRUE(ParseSessionLine(1, "c:\\b.kvd", drawing, current));
  EXPECT_NE(current, first);
  EXPECT_EQ(first->drawingFile, "c:\\a.kvd");
  EXPECT_EQ(current->drawingFile, "c:\\b.kvd");
  EXPECT_FALSE(current->HasLines());
  BatchCommandList list;
  AppendOverrideCommands(*current, list);
  EXPECT_TRUE(list.Rows().empty());
}

TEST_F(BatchSessionTest, TheSelectionIsKeptInTheHeaderWithUndo) {
  EXPECT_EQ(BatchStateName(7), "KV-BATCHP007");
  batchstates states;
  LoadBatchStates(states);
  EXPECT_EQ(states.flags, 1);  // no attribute: the current view
  EXPECT_TRUE(states.items.empty());
  SetSavevarLayoutMode(true);
  LoadBatchStates(states);
  EXPECT_EQ(states.flags, 0);  // in sheet mode: the current sheet
  ASSERT_EQ(states.items.size(), 1u);
  EXPECT_EQ(states.items[0].rfind("Sheet-", 0), 0u);
  SetSavevarLayoutMode(false);

  TKVUndoBuf& buf = UseUndo();
  buf.AddStop();
  UndoSetStopPoint(&buf);
  batchstates saved;
  saved.flags = 1 | (1 << 3);
  saved.items = {"3DV-North", "Sheet-Plans"};
  SaveBatchStates(saved);
  UndoSetStopPoint(&buf);
  LoadBatchStates(states);
  EXPECT_EQ(states.flags, saved.flags);
  EXPECT_EQ(states.items, saved.items);
  // Saving fewer items removes the numbers that are no longer used.
  saved.items = {"Sheet-Plans"};
  SaveBatchStates(saved);
  AtrRecord a;
  EXPECT_FALSE(atr_find(SavevarHeaderAtrFirst(), "KV-BATCHP002", a));
  UndoSetStopPoint(&buf);
  buf.UndoStep();
  LoadBatchStates(states);
  EXPECT_EQ(states.items, (Strings{"3DV-North", "Sheet-Plans"}));
  buf.UndoStep();
  EXPECT_FALSE(atr_find(SavevarHeaderAtrFirst(), "KV-BATCHP000", a));
  buf.RedoStep();
  LoadBatchStates(states);
  EXPECT_EQ(states.flags, 1 | (1 << 3));
  EXPECT_EQ(states.items, (Strings{"3DV-North", "Sheet-Plans"}));
  buf.RedoStep();
  LoadBatchStates(states);
  EXPECT_EQ(states.items, Strings{"Sheet-Plans"});
  EXPECT_FALSE(atr_find(SavevarHeaderAtrFirst(), "KV-BATCHP002", a));

  // A stored 0 without items plots nothing: the default is only for a
  // drawing that never had a selection.
  saved = batchstates();
  SaveBatchStates(saved);
  LoadBatchStates(states);
  EXPECT_EQ(states.flags, 0);
  EXPECT_TRUE(states.items.empty());
}

}  // namespace
}  // namespace krvn::test
