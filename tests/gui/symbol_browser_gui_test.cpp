// The symbol browser in the real main window: opened on a folder of two
// saved symbols it shows their previews; a click on a cell and a click in
// the canvas place that symbol, stored once and drawn there.
#include <gtest/gtest.h>

#include <QtGui/QCursor>

#include <QtTest/QTest>
#include <QtGui/QAction>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

#include "commands/symbol_browser_model.h"
#include "attributes/symfields/symbol_fields.h"
#include "core/drawing_state.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/entity_store.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/layers.h"
#include "database/stored_entity.h"
#include "geometry/matrix.h"
#include "layers_symbols/symbol_files.h"
#include "database/symbol_table.h"
#include "o2c/player/player_available.h"
#include "platform/message_sink.h"
#include "platform/paths.h"
#include "shell/drawform.h"
#include "shell/symbol_browser_frame.h"
#include "support/drawing_test.h"
#include "support/real_window.h"
#include "support/symbol_definition.h"

namespace krvn::test {
namespace {

class SymbolBrowserGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Browse.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
  void TearDown() override {
    SymFileSpaceClose(false);
    RealWindowTest::TearDown();
  }

  // A square of the given side, its corner at the insertion point, saved
  // as two symbol files of the folder.
  void SaveSquares(double side, const std::string& folder) {
    SymRec sym;
    lgl_addr a;
    ASSERT_TRUE(sym_appendCur(a));
    sym_mustget(sym, a);
    SetSymName(sym, "SQUARE");
    sym.extmin = point{0, 0, 0};
    sym.extmax = point{side, side, 0};
    sym_update(sym);
    const point corners[4] = {{0, 0, 0}, {side, 0, 0}, {side, side, 0}, {0, side, 0}};
    LyrRecord layer;
    lyr_fetchcurr(layer);
    for (int i = 0; i < 4; ++i) {
      EntRecord line;
      ent_init(line, kEntLine);
      line.line.p1 = corners[i];
      line.line.p2 = corners[(i + 1) % 4];
      line.color = 1;
      AppendToSymbol(sym, line, layer.addr);
    }
    ASSERT_EQ(platform::MakeFolder(folder), 0);
    for (const char* n : {"BOX.ksf", "CRATE.ksf"}) ASSERT_EQ(SaveSymbolFile(sym, folder + n, false), kSymFileOk);
  }

  static std::vector<EntRecord> Instances() {
    std::vector<EntRecord> out;
    for (const EntRecord& e : StoredEntities())
      if (e.kind == kEntSymbol) out.push_back(e);
    return out;
  }
};

TEST_F(SymbolBrowserGuiTest, ACellClickedThenACanvasClickPlacesThatSymbol) {
  // Left of the middle: the browser docks on the right and narrows the canvas.
  const QPoint at(120, 220);
  const double side = drawingAt(QPoint(at.x() + 60, at.y())).x - drawingAt(at).x;
  ASSERT_GT(side, 0);
  const std::string folder = programDir() + "Squares\\";
  SaveSquares(side, folder);

  menu("mSymbolBrowser");
  TFrameSymBrowse* browser = SymBrowser();
  ASSERT_NE(browser, nullptr);
  ASSERT_TRUE(browser->BrowserVisible());
  ASSERT_TRUE(browser->OpenPath(folder));
  ASSERT_GT(canvas()->width(), at.x() + 80);
  ASSERT_EQ(browser->Model().Listing().size(), 2u);
  settle();

  // One column of two cells: the upper one is BOX, and its preview shows.
  QWidget* panel = browser->Panel();
  ASSERT_GT(panel->height(), 40);
  const QImage cells = panel->grab().toImage();
  const QRgb ground = cells.pixel(4, 4);
  int ink = 0;
  for (int y = 4; y < panel->height() / 2 - 4; ++y)
    for (int x = 4; x < panel->width() - 4; ++x) ink += cells.pixel(x, y) != ground;
  EXPECT_GT(ink, 20);

  QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, QPoint(panel->width() / 2, panel->height() / 4));
  settle();
  EXPECT_TRUE(Instances().empty());  // the symbol waits for its point

  moveTo(at + QPoint(-30, 10));
  moveTo(at);
  click(at);
  key(Qt::Key_F10, Qt::ShiftModifier);
  moveTo(QPoint(2, canvas()->height() - 3));

  const std::vector<EntRecord> placed = Instances();
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(Copy(placed[0].sym.symname).str(), "BOX");
  point origin;
  mat_gettran(mat4{placed[0].matrix}, origin);
  const QPoint c0 = pixelOf(origin);
  EXPECT_LE(std::abs(c0.x() - at.x()), 1);
  EXPECT_LE(std::abs(c0.y() - at.y()), 1);
  const QImage shown = screen();
  const QPoint c2 = pixelOf(point{origin.x + side, origin.y + side, 0});
  const int midX = (c0.x() + c2.x()) / 2, midY = (c0.y() + c2.y()) / 2;
  for (QPoint p : {QPoint(midX, c0.y()), QPoint(midX, c2.y()), QPoint(c0.x(), midY), QPoint(c2.x(), midY)})
    EXPECT_TRUE(inkNear(shown, p, 2)) << p.x() << "," << p.y();
  EXPECT_FALSE(inkNear(shown, QPoint(midX, midY), 5));
}

// A user who has chosen no folder yet opens the browser on the shipped
// symbols: the insertion folder holds only sub-folders, so the first of
// them with symbols is listed and its previews drawn.
TEST_F(SymbolBrowserGuiTest, TheFirstOpeningShowsTheShippedSymbols) {
  Write_Ini_String("SymbolBrowser", "SymbolFolder", "");
  Write_Ini_String("SymbolBrowser", "BrowseType", "FOLDER");
  menu("mSymbolBrowser");
  TFrameSymBrowse* browser = SymBrowser();
  ASSERT_NE(browser, nullptr);
  ASSERT_TRUE(browser->BrowserVisible());
  settle();
  EXPECT_FALSE(browser->Model().Listing().empty()) << browser->Model().Folder();
  EXPECT_NE(AnsiUpperCase(browser->Model().Folder()).find("SYMBOLS\\"), std::string::npos)
      << browser->Model().Folder();
  QWidget* panel = browser->Panel();
  const QImage cells = panel->grab().toImage();
  const QRgb ground = cells.pixel(4, 4);
  int ink = 0;
  for (int y = 4; y < panel->height() - 4; ++y)
    for (int x = 4; x < panel->width() - 4; ++x) ink += cells.pixel(x, y) != ground;
  EXPECT_GT(ink, 20) << "previews drawn";
  menu("mSymbolBrowser");
}

// A cell's popup: the items of what the program lacks here are there but
// disabled; Count reports the placed instances, Open folder hands the
// symbol file's folder to the file manager, Fields opens the editor.
TEST_F(SymbolBrowserGuiTest, ACellsPopupCountsInstancesAndOpensTheFolder) {
  const std::string folder = programDir() + "Squares\\";
  SaveSquares(1.0, folder);
  menu("mSymbolBrowser");
  TFrameSymBrowse* browser = SymBrowser();
  ASSERT_NE(browser, nullptr);
  ASSERT_TRUE(browser->OpenPath(folder));
  settle();
  QWidget* panel = browser->Panel();
  const QPoint box(panel->width() / 2, panel->height() / 4);
  QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, box);
  settle();
  const QPoint at(120, 220);
  moveTo(at);
  click(at);
  key(Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_EQ(Instances().size(), 1u);

  std::string opened;
  TFrameSymBrowse::SetOpenFolderHandler([&opened](const std::string& f) {
    opened = f;
    return true;
  });
  QTest::mouseClick(panel, Qt::RightButton, Qt::NoModifier, box);
  settle();
  QMenu* popup = browser->PopupMenu();
  ASSERT_NE(popup, nullptr);
  for (const char* name : {"mo2c", "lumbrixMenuItem", "mFlatten"}) {
    QAction* a = nullptr;
    for (QAction* each : popup->actions())
      if (each->objectName() == QLatin1String(name)) a = each;
    ASSERT_NE(a, nullptr) << name;
    // The 3D view is there where the scene player can draw; sun shading
    // always.
    EXPECT_EQ(a->isEnabled(), (std::string(name) == "mo2c" && PlayerAvailable) || std::string(name) == "lumbrixMenuItem")
        << name;
  }
  QAction* count = nullptr;
  QAction* openFolder = nullptr;
  for (QAction* each : popup->actions()) {
    if (each->objectName() == QLatin1String("mCount")) count = each;
    if (each->objectName() == QLatin1String("mOpenFolder")) openFolder = each;
  }
  ASSERT_NE(count, nullptr);
  ASSERT_NE(openFolder, nullptr);
  EXPECT_TRUE(count->isVisible() && count->isEnabled()) << "the symbol has an instance";
  EXPECT_TRUE(openFolder->isVisible());
  popup->hide();

  QAction* all = nullptr;
  for (QAction* each : count->menu()->actions())
    if (each->objectName() == QLatin1String("mCountAllLayers")) all = each;
  ASSERT_NE(all, nullptr);
  all->trigger();
  const std::string report = platform::CurrentMessageSink().panelText(platform::Panel::Error);
  EXPECT_NE(report.find('1'), std::string::npos) << report;
  EXPECT_NE(AnsiUpperCase(report).find("BOX"), std::string::npos) << report;

  openFolder->trigger();
  EXPECT_EQ(AnsiUpperCase(opened), AnsiUpperCase(folder));
  TFrameSymBrowse::SetOpenFolderHandler(nullptr);

  // Fields opens the fields editor on the cell's symbol.
  int edited = 0;
  SetSymEditFieldRunner([&edited](TFSymEditField&) {
    ++edited;
    return false;
  });
  for (QAction* each : popup->actions())
    if (each->objectName() == QLatin1String("mEditField")) each->trigger();
  settle();
  SetSymEditFieldRunner(nullptr);
  EXPECT_EQ(edited, 1);

  // Edit opens the cell's symbol in a window of its own.
  TDrawform* owner = window();
  QTest::mouseClick(panel, Qt::RightButton, Qt::NoModifier, box);
  settle();
  QAction* edit = nullptr;
  for (QAction* each : popup->actions())
    if (each->objectName() == QLatin1String("mEdit")) edit = each;
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->isEnabled());
  popup->hide();
  edit->trigger();
  settle();
  ASSERT_NE(window(), owner);
  const std::string caption = AnsiUpperCase(window()->Caption());
  EXPECT_TRUE(caption.ends_with("\\BOX.KSF")) << caption;
}

TEST_F(SymbolBrowserGuiTest, TheCrossHairFollowsTheMouseAndAFloatingBrowserComesBackOnScreen) {
  const std::string folder = programDir() + "Squares\\";
  SaveSquares(1.0, folder);
  menu("mSymbolBrowser");
  TFrameSymBrowse* browser = SymBrowser();
  ASSERT_NE(browser, nullptr);
  ASSERT_TRUE(browser->OpenPath(folder));
  settle();
  QWidget* panel = browser->Panel();
  const QImage before = panel->grab().toImage();
  const QPoint mouseWas = QCursor::pos();

  // Over the panel the browser draws its own cross-hair on the copy of the
  // grid; leaving the panel takes it away again, the grid untouched.
  const QPoint at(panel->width() / 2, panel->height() / 2 + 7);
  QTest::mouseMove(panel, at);
  settle();
  EXPECT_EQ(browser->CursorX, at.x());
  EXPECT_EQ(browser->CursorY, at.y());
  const QImage over = panel->grab().toImage();
  // Both arms of the cross pass over the centre, which two XOR strokes
  // leave as it was; the arm's other pixels change.
  int changed = 0;
  for (int dx : {-2, -1, 1, 2}) changed += over.pixel(at.x() + dx, at.y()) != before.pixel(at.x() + dx, at.y());
  EXPECT_EQ(changed, 4);
  browser->HideCursors();
  settle();
  EXPECT_EQ(panel->grab().toImage(), before);

  // A browser floated off the screen comes back over the main window.
  QDockWidget* dock = browser->ToolWindow();
  dock->setFloating(true);
  settle();
  EXPECT_TRUE(browser->IsFloating());
  dock->move(-dock->frameGeometry().width() - 10, 50);
  settle();
  browser->KeepFloatingOnScreen();
  settle();
  EXPECT_GE(dock->frameGeometry().right(), 0);
  // Docked again and the mouse where it was: the browser outlives the
  // case's main window, and a later case would find a floating window over
  // its canvas and the pointer where the panel stood.
  dock->setFloating(false);
  QCursor::setPos(mouseWas);
  settle();
}

TEST_F(SymbolBrowserGuiTest, SaveSymbolMakesTheChosenLinesASymbolFileOfTheBrowsersFolder) {
  const std::string folder = programDir() + "Squares\\";
  SaveSquares(1.0, folder);
  menu("mSymbolBrowser");
  TFrameSymBrowse* browser = SymBrowser();
  ASSERT_NE(browser, nullptr);
  ASSERT_TRUE(browser->OpenPath(folder));
  settle();
  ASSERT_EQ(browser->Model().Listing().size(), 2u);

  // Two loose lines in the middle of the canvas.
  const QPoint a(canvas()->width() / 3, canvas()->height() / 2);
  const QPoint b = a + QPoint(60, -40);
  EntRecord line;
  for (QPoint end : {b, QPoint(b.x(), a.y())}) {
    EntInitDefault(line, kEntLine, 0);
    line.line.p1 = drawingAt(a);
    line.line.p2 = drawingAt(end);
    ASSERT_TRUE(ent_add2lyr(line, StateRec.props, SavevarCurrentLayer()));
  }
  lyr_endgroup(SavevarCurrentLayer());

  answerFileDialog(platform::ToNativePath(folder + "BENCH.ksf"));
  SetSymEditFieldRunner([](TFSymEditField&) { return false; });
  QAction* save = browser->findChild<QAction*>(QStringLiteral("TBSaveSym"));
  ASSERT_NE(save, nullptr);
  save->trigger();
  settle();
  key(Qt::Key_F3);  // a window round both lines
  click(a + QPoint(-20, 20));
  click(b + QPoint(20, -20));
  key(Qt::Key_F1);  // the base point in the middle of the selection
  settle();
  SetSymEditFieldRunner(nullptr);

  EXPECT_TRUE(platform::FileExists(folder + "BENCH.ksf"));
  EXPECT_EQ(browser->Model().Listing().size(), 3u) << "the browser lists the new file";
  int lines = 0;
  for (const EntRecord& e : StoredEntities()) lines += e.kind == kEntLine;
  EXPECT_EQ(lines, 0) << "the lines became the symbol";
}

TEST(FloatingBrowserPlacement, HalfTheBottomRightCornerDecidesWhetherTheWindowMoves) {
  const QRect main(100, 100, 800, 600);
  QPoint to;
  // Right edge at x = -10: its test point x = -5 lies on no screen.
  EXPECT_TRUE(FloatingWindowPlacement(QRect(-310, 100, 300, 400), main, to));
  EXPECT_EQ(to, QPoint(100 + (800 - 300) / 2, 100 + (600 - 400) / 2));
  // Right edge at x = 10: the test point x = 5 is on the screen, although
  // most of the window is not.
  EXPECT_FALSE(FloatingWindowPlacement(QRect(-290, 100, 300, 400), main, to));
}

}  // namespace
}  // namespace krvn::test
