// The symbol browser without its window: the three sources it lists, the
// grid it draws (only the listed cells), a click on a cell that places the
// cell's symbol through menus 415 and 416 as one undo step per instance,
// and the cell commands that report what really happened on the disk.
#include "commands/symbol_browser_model.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/dialog_commands.h"
#include "commands/request_functions.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/entity_init.h"
#include "database/stored_entity.h"
#include "geometry/matrix.h"
#include "core/ini_file.h"
#include "core/settings.h"
#include "layers_symbols/symbol_browser_settings.h"
#include "layers_symbols/symbol_files.h"
#include "layers_symbols/symbol_templates.h"
#include "platform/paths.h"
#include "support/command_driver.h"
#include "support/geometry_expect.h"

namespace krvn {
namespace {

using test::P;

class SymbolBrowserModelTest : public test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    SetSavevarSymScaleX(1.0);
    SetSavevarSymScaleY(1.0);
    SetSavevarSymScaleZ(1.0);
    SetSavevarSymLineTypeScale(1.0);
    Define("DOOR", sym);
    folder = programDir() + "Lib\\";
    ASSERT_EQ(platform::MakeFolder(folder), 0);
  }
  void TearDown() override {
    browser.reset();
    SymFileSpaceClose(false);
    CommandTest::TearDown();
  }

  // A definition of one diagonal line over 4 x 2 units.
  void Define(const std::string& name, SymRec& out) {
    lgl_addr a;
    ASSERT_TRUE(sym_appendCur(a));
    sym_mustget(out, a);
    SetSymName(out, name);
    out.extmin = P(0, 0, 0);
    out.extmax = P(4, 2, 0);
    sym_update(out);
    EntRecord line;
    ent_init(line, kEntLine);
    line.line.p1 = P(0, 0, 0);
    line.line.p2 = P(4, 2, 0);
    line.color = 1;
    lgl_addr first = out.entfirst, last = out.entlast, at;
    int32_t count = 0;
    ASSERT_TRUE(WriteNewEntity(&space, line, StateRec.props, layer.addr, at, count, nullptr, nullptr, false, last,
                               first, true));
    out.entfirst = first;
    out.entlast = last;
    sym_update(out);
  }
  void Save(const std::string& fileName) { ASSERT_EQ(SaveSymbolFile(sym, folder + fileName, false), kSymFileOk); }
  SymbolBrowserModel& Browser() {
    if (!browser) browser = std::make_unique<SymbolBrowserModel>();
    return *browser;
  }
  // The entities byte by byte and the definitions by name.
  std::string Drawing() {
    std::ostringstream out;
    for (EntRecord e : Stored()) {
      const auto* p = reinterpret_cast<const uint8_t*>(&e);
      for (size_t i = 0; i < kEntHeaderSize + sizeof(EntSymbol); ++i) out << int{p[i]} << ",";
      out << "\n";
    }
    lgl_addr a;
    SymRec r;
    int guard = 0;
    for (sym_first(a); !isnil(a) && sym_get(r, a) && ++guard < 100; sym_next(a, r)) out << SymName(r) << "\n";
    return out.str();
  }
  std::vector<EntRecord> Instances() {
    std::vector<EntRecord> out;
    for (const EntRecord& e : Stored())
      if (e.kind == kEntSymbol) out.push_back(e);
    return out;
  }
  // Pixels other than white inside a cell of a 3 x 2 grid of 300 x 200,
  // its grid lines left out.
  static int Ink(const QImage& image, int cell) {
    const int left = (cell % 3) * 100, top = (cell / 3) * 100;
    int n = 0;
    for (int y = top + 3; y < top + 97; ++y)
      for (int x = left + 3; x < left + 97; ++x) n += (image.pixel(x, y) & 0xffffff) != 0xffffff;
    return n;
  }

  SymRec sym;
  std::string folder;
  std::unique_ptr<SymbolBrowserModel> browser;
};

TEST_F(SymbolBrowserModelTest, EachSourceListsInItsOwnOrder) {
  Save("door.ksf");
  Save("DOOR.sym");
  Save("Bath.sm3");
  SymbolBrowserModel& b = Browser();
  b.Relist(folder.substr(0, folder.size() - 1));
  EXPECT_EQ(b.Folder(), folder);
  EXPECT_EQ(b.Listing(), (std::vector<std::string>{folder + "Bath", folder + "DOOR"}));

  SymRec other;
  Define("ARMCHAIR", other);
  b.SetSource(BrowseSource::Drawing);
  b.Relist(std::string());
  EXPECT_EQ(b.Listing(), (std::vector<std::string>{"ARMCHAIR", "DOOR"}));

  // A template lists its lines in file order, up to the first empty one.
  const std::string templ = programDir() + "LIB.KTP";
  ASSERT_EQ(platform::WriteWholeFile(templ, msg_get(kMsgTemplateSignature) +
                                                "\r\nnote\r\n2\r\n2\r\nSMAKER\r\n*\r\nZED\r\nDOOR|ARMCHAIR\r\n\r\nLATE\r\n"),
            0);
  b.SetSource(BrowseSource::Template);
  b.Relist(templ);
  EXPECT_EQ(b.Listing(), (std::vector<std::string>{"ZED", "DOOR|ARMCHAIR"}));
  EXPECT_EQ(b.DivisionsX(), 1);  // automatic: two entries in one column
  b.SetAutoDivisions(false);
  EXPECT_EQ(b.DivisionsX(), 2);  // the template's own grid
  EXPECT_EQ(b.DivisionsY(), 2);
}

TEST_F(SymbolBrowserModelTest, OnlyListedCellsAreDrawnAndHit) {
  for (const char* n : {"S1.ksf", "S2.ksf", "S3.ksf", "S4.ksf", "S5.ksf"}) Save(n);
  SymbolBrowserModel& b = Browser();
  b.Relist(folder);
  ASSERT_EQ(b.Listing().size(), 5u);
  b.SetDivisions(3, 2);
  const QImage image = b.DrawCells(300, 200);
  ASSERT_EQ(image.size(), QSize(300, 200));
  for (int cell = 0; cell < 5; ++cell) EXPECT_GT(Ink(image, cell), 20) << cell;
  EXPECT_EQ(Ink(image, 5), 0);
  EXPECT_EQ(b.CellTexts().size(), 5u);

  int32_t cell = 0, index = 0;
  EXPECT_TRUE(b.CellAt(150, 150, cell, index));
  EXPECT_EQ(cell, 4);
  EXPECT_EQ(index, 4);
  EXPECT_FALSE(b.CellAt(250, 150, cell, index));  // the sixth cell holds nothing
  EXPECT_FALSE(b.CellAt(310, 50, cell, index));   // right of the grid
  std::string text, name;
  ASSERT_TRUE(b.CellSymbol(150, 50, text, name));
  EXPECT_EQ(name, folder + "S2");
}

TEST_F(SymbolBrowserModelTest, ScrollingMovesByRowsAndStopsAtTheLastPage) {
  for (int i = 0; i < 8; ++i) Save("R" + std::to_string(i) + ".ksf");
  SymbolBrowserModel& b = Browser();
  b.Relist(folder);
  b.SetDivisions(2, 2);
  EXPECT_EQ(b.ScrollMax(), 2);  // four rows, two shown
  EXPECT_TRUE(b.Wheel(-120, false));
  EXPECT_EQ(b.FirstIndex(), 3);
  EXPECT_TRUE(b.Wheel(-120, true));
  EXPECT_EQ(b.ScrollPos(), 2);
  EXPECT_FALSE(b.Wheel(-120, false));
  b.DrawCells(200, 200);
  int32_t cell = 0, index = 0;
  EXPECT_TRUE(b.CellAt(150, 150, cell, index));
  EXPECT_EQ(index, 7);
  EXPECT_TRUE(b.Wheel(120, true));
  EXPECT_EQ(b.ScrollPos(), 0);
  EXPECT_FALSE(b.Wheel(120, false));
}

TEST_F(SymbolBrowserModelTest, AFolderKeepsItsOwnDivisionsAndViewOptions) {
  MessageTexts({{kMsgFolderSettingsFile, "SymbolBrowser.ini"}});
  for (int i = 0; i < 4; ++i) Save("K" + std::to_string(i) + ".ksf");
  {
    SymbolBrowserModel& b = Browser();
    b.Relist(folder);
    EXPECT_TRUE(b.SetDivisions(2, 30));  // bounded to 25
    b.SetIsometric(true);
  }
  browser.reset();
  SymbolBrowserModel& b = Browser();
  b.SetAutoDivisions(false);
  b.Relist(folder);
  EXPECT_EQ(b.DivisionsX(), 2);
  EXPECT_EQ(b.DivisionsY(), 25);
  EXPECT_TRUE(b.Isometric());
  // A damaged settings file is bounded too.
  ASSERT_EQ(platform::WriteWholeFile(b.FolderSettingsFile(), "[Divisions]\r\nX=-7\r\nY=99999\r\n"), 0);
  b.Relist(std::string());
  EXPECT_EQ(b.DivisionsX(), 1);
  EXPECT_EQ(b.DivisionsY(), 25);
  b.SetAutoDivisions(true);
  EXPECT_EQ(b.DivisionsX(), 1);  // four entries: one column of four
  EXPECT_EQ(b.DivisionsY(), 4);
}

TEST_F(SymbolBrowserModelTest, AClickOnACellPlacesItsSymbolOneUndoStepEach) {
  Save("BATH.ksf");
  Save("CHAIR.ksf");
  SymbolBrowserModel& b = Browser();
  b.Relist(folder);
  b.SetDivisions(2, 1);
  b.DrawCells(200, 100);
  const std::vector<std::string> before{Drawing()};
  ASSERT_TRUE(b.ClickCell(150, 50, 1));
  EXPECT_EQ(b.CurSymbolName(), folder + "CHAIR");
  const std::string loaded = Drawing();  // the definition came from its file
  Pick(10, 20);
  const std::string one = Drawing();
  Pick(30, 20);
  const std::string two = Drawing();
  Exit();
  const std::vector<EntRecord> placed = Instances();
  ASSERT_EQ(placed.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(Copy(placed[i].sym.symname).str(), "CHAIR");
    point o;
    mat_gettran(mat4{placed[i].matrix}, o);
    EXPECT_POINT_NEAR(o, P(i == 0 ? 10 : 30, 20, 0), 1e-9);  // the left button grabs the insertion point
  }
  undo->UndoStep();
  EXPECT_EQ(Drawing(), one);
  undo->UndoStep();
  EXPECT_EQ(Drawing(), loaded);
  undo->RedoStep();
  EXPECT_EQ(Drawing(), one);
  undo->RedoStep();
  EXPECT_EQ(Drawing(), two);

  EXPECT_FALSE(b.ClickCell(250, 50, 1));  // off the grid: nothing starts
  EXPECT_FALSE(b.ClickCell(50, 50, 3));
}

// A symbol chosen in the browser that no command has taken yet waits; the
// next click of the escape-key input state places it, and the state then
// goes on drawing.
TEST_F(SymbolBrowserModelTest, AWaitingSymbolIsPlacedByTheNextClickOfTheEscapeState) {
  Save("BATH.ksf");
  SymbolBrowserModel& b = Browser();
  b.Relist(folder);
  b.DrawCells(100, 100);
  constexpr int32_t kCaller = 100;
  Script(kCaller, static_cast<int32_t>(sizeof(EscapeRequest)), [](uint8_t action, void* record, void*) {
    if (action != kActionEnter) return kResultDone;
    int32_t next = 0;
    callGetesc(0, static_cast<EscapeRequest*>(record), &next);
    return next;
  });
  mstate_result(kCaller);
  const int32_t depth = Depth();  // menu 11 asking its first point
  ASSERT_TRUE(b.ChooseCell(50, 50, 1));
  ASSERT_TRUE(b.SymbolWaiting());
  EXPECT_TRUE(Instances().empty());

  Pick(5, 5);  // takes the waiting symbol; the placement asks for its point
  EXPECT_FALSE(b.SymbolWaiting());
  EXPECT_GT(Depth(), depth);
  Pick(30, 20);
  Exit();
  EXPECT_EQ(Depth(), depth);  // back in the escape state, which goes on drawing
  Pick(40, 40);
  Pick(50, 40);
  EXPECT_EQ(Stored().back().kind, kEntLine);
  const std::vector<EntRecord> placed = Instances();
  ASSERT_EQ(placed.size(), 1u);
  point o;
  mat_gettran(mat4{placed[0].matrix}, o);
  EXPECT_POINT_NEAR(o, P(30, 20, 0), 1e-9);
}

TEST_F(SymbolBrowserModelTest, ThePlacementCommandWithoutABrowserEntersNothing) {
  const int32_t root = Menu();
  menu_cmd_run(kDialogCmdBrowserPlace);
  EXPECT_EQ(Menu(), root);
  EXPECT_TRUE(Instances().empty());
}

TEST_F(SymbolBrowserModelTest, DeletingReportsWhatHappenedOnTheDisk) {
  Save("BATH.ksf");
  Save("CHAIR.ksf");
  SymbolBrowserModel& b = Browser();
  b.Relist(folder);
  ASSERT_EQ(b.DeleteSymbolFile(folder + "BATH"), 0);
  EXPECT_FALSE(platform::PathExists(folder + "BATH.ksf"));
  EXPECT_EQ(b.Listing(), (std::vector<std::string>{folder + "CHAIR"}));
  EXPECT_NE(b.DeleteSymbolFile(folder + "BATH"), 0);  // gone already
  EXPECT_EQ(b.Listing().size(), 1u);

  b.SetSource(BrowseSource::Drawing);
  EXPECT_NE(b.DeleteSymbolFile(folder + "CHAIR"), 0);  // only while browsing a folder
  EXPECT_TRUE(platform::PathExists(folder + "CHAIR.ksf"));

  EXPECT_EQ(SymbolBrowserModel::CreateFolder(folder + "New"), 0);
  EXPECT_NE(SymbolBrowserModel::CreateFolder(folder + "CHAIR.ksf\\Below"), 0);  // a file stands in the way
}


TEST_F(SymbolBrowserModelTest, RememberedSettingsFollowTheDrawingAndLeaveItForTheIniFile) {
  const std::string other = programDir() + "Other\\";
  ASSERT_EQ(platform::MakeFolder(other), 0);
  Save("ONE.ksf");
  Write_Ini_String("SymbolBrowser", "BrowseType", "FOLDER");
  Write_Ini_String("SymbolBrowser", "SymbolFolder", other);
  Write_Ini_String("SymbolBrowser", "AutoDivisions", "TRUE");
  SymbolBrowserModel& b = Browser();
  b.LoadSettings(true);
  EXPECT_EQ(b.Folder(), other);
  EXPECT_TRUE(b.Listing().empty());

  // Ticking "remember in drawing" copies the browser's choices into the
  // drawing; a drawing that says another folder switches the browser.
  b.RememberInDrawingClick();
  EXPECT_TRUE(SavevarSymBrowseRemember());
  EXPECT_EQ(SavevarSymBrowseFolder(), other);
  EXPECT_EQ(SavevarSymBrowseType(), 1);
  SetSavevarSymBrowseFolder(folder);
  b.LoadSettings(true);
  EXPECT_EQ(b.Folder(), folder);
  EXPECT_EQ(b.Listing(), (std::vector<std::string>{folder + "ONE"}));
  // While the drawing keeps them, choices leave the INI file alone.
  b.StoreCurrentPath();
  EXPECT_EQ(Read_Ini_String("SymbolBrowser", "SymbolFolder"), other);
  // A stored type outside 1..3 is a folder.
  SetSavevarSymBrowseType(9);
  b.LoadSettings(true);
  EXPECT_EQ(b.Source(), BrowseSource::Folder);

  // Unticking returns to the INI file's folder.
  b.RememberInDrawingClick();
  EXPECT_FALSE(SavevarSymBrowseRemember());
  EXPECT_EQ(b.Folder(), other);
}

TEST_F(SymbolBrowserModelTest, OptionsLiveInTheFolderOrTheIniFileByTheSource) {
  MessageTexts({{kMsgFolderSettingsFile, "SymbolBrowser.ini"}});
  Save("ONE.ksf");
  SymbolBrowserModel& b = Browser();
  b.Relist(folder);
  b.SetIsometric(true);
  b.SetAutoRefresh(true);
  EXPECT_TRUE(SavevarSymBrowseIso());  // written to the drawing either way
  const TKVIniFile file(b.FolderSettingsFile());
  EXPECT_TRUE(file.ReadBool("View", "Isometric", false));
  EXPECT_TRUE(file.ReadBool("View", "Auto Refresh", false));
  EXPECT_FALSE(Read_Ini_Bool("TemplateWindow", "IsometricOn", false));

  // Another folder has its own options: none yet.
  const std::string other = programDir() + "Other\\";
  ASSERT_EQ(platform::MakeFolder(other), 0);
  b.Relist(other);
  EXPECT_FALSE(b.IsometricView());
  EXPECT_FALSE(b.AutoRefresh());
  b.Relist(folder);
  EXPECT_TRUE(b.IsometricView());
  EXPECT_TRUE(b.AutoRefresh());

  // Browsing the drawing, the option is the INI file's, for every later
  // drawing and template browsing.
  b.SetSource(BrowseSource::Drawing);
  b.Relist(std::string());
  EXPECT_FALSE(b.IsometricView());
  b.SetIsometric(true);
  EXPECT_TRUE(Read_Ini_Bool("TemplateWindow", "IsometricOn", false));
}

TEST_F(SymbolBrowserModelTest, DrawingBrowsingKeepsItsFixedDivisionsInTheDrawing) {
  SymbolBrowserModel& b = Browser();
  b.SetSource(BrowseSource::Drawing);
  b.Relist(std::string());
  ASSERT_EQ(b.Listing().size(), 1u);
  EXPECT_TRUE(b.SetDivisions(4, 3));
  EXPECT_EQ(SavevarSymBrowseDivX(), 4);
  EXPECT_EQ(SavevarSymBrowseDivY(), 3);
  // A stored value of 0 takes the automatic one.
  SetSavevarSymBrowseDivX(0);
  b.ApplyDivisions();
  EXPECT_EQ(b.DivisionsX(), 1);
  EXPECT_EQ(b.DivisionsY(), 3);
}

TEST_F(SymbolBrowserModelTest, AutomaticDivisionLimitsOutsideTheirRangeAreReset) {
  Write_Ini_Integer("SymbolBrowser", "MaxAutoDivisionsX", 40);
  Write_Ini_Integer("SymbolBrowser", "MaxAutoDivisionsY", 0);
  Browser();
  EXPECT_EQ(Read_Ini_Integer("SymbolBrowser", "MaxAutoDivisionsX", 0), 3);
  EXPECT_EQ(Read_Ini_Integer("SymbolBrowser", "MaxAutoDivisionsY", 0), 15);
}

}  // namespace
}  // namespace krvn
