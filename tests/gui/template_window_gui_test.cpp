// The template window in the real drawing window: a template of 2 x 2 cells
// shown through the template command takes a strip at the right of the
// canvas, its first symbol drawn in the top-left cell; the cursor over the
// strip counts as in the template and finds the cell under it; a click on a
// cell and one on the drawing place that cell's symbol (grabbed where its
// preview was clicked with inference snapping) and leave no marker on the
// strip or where it was; zooming keeps the drawing
// undistorted; the templates menu labels its keys; closing the template
// gives the whole window back to the drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include <QtWidgets/QWidget>

#include "commands/dialog_commands.h"
#include "commands/state_machine.h"
#include "commands/symbol_template_states.h"
#include "core/drawing_state.h"
#include "core/preferences.h"
#include "core/messages.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/stored_entity.h"
#include "geometry/matrix.h"
#include "display/drawing_surface.h"
#include "layers_symbols/symbol_browser_settings.h"
#include "layers_symbols/symbol_files.h"
#include "database/symbol_table.h"
#include "layers_symbols/symbol_templates.h"
#include "platform/paths.h"
#include "support/drawing_test.h"
#include "support/real_window.h"
#include "support/symbol_definition.h"

namespace krvn::test {
namespace {

class TemplateWindowGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Strip.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
  void TearDown() override {
    SymFileSpaceClose(false);
    RealWindowTest::TearDown();
  }

  // A cross of two lines saved as the symbol file CROSS of the folder.
  void SaveCross(const std::string& folder) {
    SymRec sym;
    lgl_addr a;
    ASSERT_TRUE(sym_appendCur(a));
    sym_mustget(sym, a);
    SetSymName(sym, "CROSS");
    sym.extmin = point{0, 0, 0};
    sym.extmax = point{100, 100, 0};
    sym_update(sym);
    LyrRecord layer;
    lyr_fetchcurr(layer);
    const point ends[2][2] = {{{0, 0, 0}, {100, 100, 0}}, {{0, 100, 0}, {100, 0, 0}}};
    for (const auto& end : ends) {
      EntRecord line;
      ent_init(line, kEntLine);
      line.line.p1 = end[0];
      line.line.p2 = end[1];
      line.color = 1;
      AppendToSymbol(sym, line, layer.addr);
    }
    ASSERT_EQ(platform::MakeFolder(folder), 0);
    ASSERT_EQ(SaveSymbolFile(sym, folder + "CROSS.ksf", false), kSymFileOk);
  }

  // The template PARTS of the folder: a grid of 2 x 2, CROSS in cell 0,
  // shown as the toolbar's template button shows it.
  void ShowCrossTemplate() {
    const std::string folder = programDir() + "Cross\\";
    SaveCross(folder);
    if (HasFatalFailure()) return;
    const std::string file = folder + "PARTS.KTP";
    ASSERT_EQ(platform::WriteWholeFile(file, msg_get(kMsgTemplateSignature) + "\r\n\r\n2\r\n2\r\n*\r\n" + folder +
                                                 "CROSS.ksf\r\n"),
              0);
    TemplateFileName = file;
    menu_cmd_run(118);
    settle();
    ASSERT_TRUE(TemplateWindowState.shown);
  }

  static std::vector<EntRecord> Instances() {
    std::vector<EntRecord> out;
    for (const EntRecord& e : StoredEntities())
      if (e.kind == kEntSymbol) out.push_back(e);
    return out;
  }

  // The strip's left edge in canvas pixels.
  int StripLeft() const {
    const DevRect r = draw_rects.rect[3];
    return r.left;
  }
};

TEST_F(TemplateWindowGuiTest, TheTemplateTakesAStripWhoseCellsTheCursorFindsAndClosingGivesTheCanvasBack) {
  const std::string folder = programDir() + "Cross\\";
  SaveCross(folder);
  const std::string file = folder + "PARTS.KTP";
  ASSERT_EQ(platform::WriteWholeFile(file, msg_get(kMsgTemplateSignature) + "\r\n\r\n2\r\n2\r\n*\r\n" + folder +
                                               "CROSS.ksf\r\n"),
            0);
  TemplateFileName = file;
  const QImage before = screen();
  const int width = canvas()->width(), height = canvas()->height();

  // As the toolbar's template button does.
  menu_cmd_run(118);
  settle();
  ASSERT_TRUE(TemplateWindowState.shown);
  const int left = StripLeft();
  ASSERT_GT(left, width / 2);
  ASSERT_LT(left, width - 20);
  const QImage shown = screen();
  // The frame and the middle line of the grid.
  const int cellW = (width - left) / 2, cellH = height / 2;
  EXPECT_GT(inkAlong(shown, QPoint(left + 3, height / 2), QPoint(width - 3, height / 2)), 0.9);
  EXPECT_GT(inkAlong(shown, QPoint(left + cellW, 3), QPoint(left + cellW, height - 3)), 0.9);
  // The cross fills the top-left cell (cell 0) and no other.
  EXPECT_TRUE(inkNear(shown, QPoint(left + cellW / 2, cellH / 2), 2));
  EXPECT_GT(inkCount(shown, QRect(left + 4, 4, cellW - 8, cellH - 8)), 40);
  EXPECT_EQ(inkCount(shown, QRect(left + 4, cellH + 4, cellW - 8, cellH - 8)), 0);
  EXPECT_EQ(inkCount(shown, QRect(left + cellW + 4, 4, cellW - 8, cellH - 8)), 0);
  EXPECT_LT(inkCount(before, QRect(left + 4, 4, cellW - 8, cellH - 8)), 10) << "the cross-hair at most";

  // Over the drawing the cursor is not in the template; over the strip it is.
  moveTo(QPoint(left / 2, height / 2));
  EXPECT_FALSE(TemplateWindowState.cursorInTemplate);
  const QPoint inCell(left + cellW / 3, cellH / 3);
  moveTo(inCell);
  EXPECT_TRUE(TemplateWindowState.cursorInTemplate);
  std::string name;
  EXPECT_EQ(TemplateWindowSymbolAt(drawingAt(inCell), name), 0);
  EXPECT_EQ(TemplateWindowSymbolAt(drawingAt(QPoint(left + cellW + cellW / 2, cellH / 2)), name), -1);

  // Menu 402 clears the strip and the drawing takes the whole canvas again.
  menu_enter(kMenuTemplateClose);
  settle();
  EXPECT_FALSE(TemplateWindowState.shown);
  EXPECT_FALSE(window() && ActiveSurface()->split);
}

TEST_F(TemplateWindowGuiTest, AClickOnACellThenOnTheDrawingPlacesThatCellsSymbol) {
  ShowCrossTemplate();
  if (HasFatalFailure()) return;
  const int left = StripLeft();
  const int cellW = (canvas()->width() - left) / 2, cellH = canvas()->height() / 2;
  const QPoint inCell(left + cellW / 2, cellH / 2);
  moveTo(inCell + QPoint(-5, 3));
  moveTo(inCell);
  click(inCell);
  EXPECT_TRUE(Instances().empty()) << "the symbol waits for its point";

  const QPoint at(left / 3, canvas()->height() / 2);
  moveTo(at + QPoint(-20, 10));
  moveTo(at);
  click(at);
  key(Qt::Key_F10, Qt::ShiftModifier);
  moveTo(QPoint(2, canvas()->height() - 3));

  const std::vector<EntRecord> placed = Instances();
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(Copy(placed[0].sym.symname).str(), "CROSS");
  point origin;
  mat_gettran(mat4{placed[0].matrix}, origin);
  const QPoint c0 = pixelOf(origin);
  EXPECT_LE(std::abs(c0.x() - at.x()), 1);
  EXPECT_LE(std::abs(c0.y() - at.y()), 1);
  // The cross's two strokes meet in the middle of its square.
  const QPoint c2 = pixelOf(point{origin.x + 100, origin.y + 100, 0});
  const QImage shown = screen();
  EXPECT_GT(inkAlong(shown, c0, c2, 1), 0.9);
  EXPECT_GT(inkAlong(shown, QPoint(c0.x(), c2.y()), QPoint(c2.x(), c0.y()), 1), 0.9);
}

// With inference snapping, the point of the symbol under the click in its
// cell is the point that sticks to the cursor: a click next to the cross's
// upper right end places that end on the canvas click.
TEST_F(TemplateWindowGuiTest, AClickNearAnEndOfTheCellsPreviewGrabsTheSymbolThere) {
  const Preferences saved = Prefs;
  Prefs.InferenceSnapping = true;
  Prefs.DynamicSnap = true;
  ShowCrossTemplate();
  if (HasFatalFailure()) {
    Prefs = saved;
    return;
  }
  const int left = StripLeft();
  const int cellW = (canvas()->width() - left) / 2, cellH = canvas()->height() / 2;
  // The cross's upper right end: the ink of cell 0 farthest up and right.
  const QImage shown = screen();
  QPoint end(-1, -1);
  for (int y = 3; y < cellH - 3; ++y)
    for (int x = left + 3; x < left + cellW - 3; ++x)
      if ((shown.pixel(x, y) & 0xFFFFFF) != (background() & 0xFFFFFF) && (end.x() < 0 || x - y > end.x() - end.y()))
        end = QPoint(x, y);
  ASSERT_GE(end.x(), 0);
  const QPoint inCell = end + QPoint(-2, 2);
  moveTo(inCell + QPoint(-3, 3));
  moveTo(inCell);
  click(inCell);

  const QPoint at(left / 2, canvas()->height() / 2);
  moveTo(at + QPoint(-20, 10));
  moveTo(at);
  click(at);
  key(Qt::Key_F10, Qt::ShiftModifier);
  moveTo(QPoint(2, canvas()->height() - 3));
  Prefs = saved;

  const std::vector<EntRecord> placed = Instances();
  ASSERT_EQ(placed.size(), 1u);
  point origin;
  mat_gettran(mat4{placed[0].matrix}, origin);
  const QPoint grabbed = pixelOf(point{origin.x + 100, origin.y + 100, 0});
  EXPECT_LE(std::abs(grabbed.x() - at.x()), 1);
  EXPECT_LE(std::abs(grabbed.y() - at.y()), 1);
}

// Zooming with the template shown keeps one drawing unit as many pixels
// across as up, and the strip's cells still answer.
TEST_F(TemplateWindowGuiTest, AZoomWithTheTemplateShownKeepsTheDrawingUndistorted) {
  ShowCrossTemplate();
  if (HasFatalFailure()) return;
  const QPoint at(StripLeft() / 2, canvas()->height() / 2);
  moveTo(at);
  const double before = drawingAt(at + QPoint(100, 0)).x - drawingAt(at).x;
  for (int steps : {1, -1, 1}) {
    wheel(at, steps);
    settle();
    moveTo(at + QPoint(1, 0));
    moveTo(at);
    const point o = drawingAt(at), right = drawingAt(at + QPoint(100, 0)), up = drawingAt(at - QPoint(0, 100));
    EXPECT_NEAR(right.x - o.x, up.y - o.y, 0.02 * std::fabs(up.y - o.y)) << "after " << steps;
  }
  EXPECT_GT(std::fabs(drawingAt(at + QPoint(100, 0)).x - drawingAt(at).x - before), 0.1 * before) << "the view zoomed";
  const int left = StripLeft();
  const QPoint inCell(left + (canvas()->width() - left) / 4, canvas()->height() / 4);
  moveTo(inCell);
  EXPECT_TRUE(TemplateWindowState.cursorInTemplate);
  std::string name;
  EXPECT_EQ(TemplateWindowSymbolAt(drawingAt(inCell), name), 0);
}

TEST_F(TemplateWindowGuiTest, ClosingTheTemplateShowsTheDrawingWhereTheStripWas) {
  // The same cursor before and after: the cross-hair lies in both pictures.
  const QPoint rest(canvas()->width() / 4, 4);
  moveTo(rest);
  const QImage before = screen();
  ShowCrossTemplate();
  if (HasFatalFailure()) return;
  const int left = StripLeft();
  const int width = canvas()->width(), height = canvas()->height();
  const QRect strip(left, 0, width - left, height);
  ASSERT_GT(inkCount(screen(), strip), 100);
  menu_enter(kMenuTemplateClose);
  settle();
  moveTo(rest + QPoint(1, 0));
  moveTo(rest);
  const QImage after = screen();
  int differing = 0;
  for (int y = strip.top(); y <= strip.bottom(); ++y)
    for (int x = strip.left(); x <= strip.right(); ++x) differing += before.pixel(x, y) != after.pixel(x, y);
  EXPECT_EQ(differing, 0);
  EXPECT_LT(inkCount(after, strip), 20) << "an empty drawing: its grid dots at most";
}

// A click on a cell picks a symbol, not a point of the drawing: it moves
// neither the anchor of relative input nor the marker of the last point
// entered, which is drawn neither over the cell's preview while the strip
// shows nor where the strip was once it is closed.
TEST_F(TemplateWindowGuiTest, PlacingFromACellLeavesNoMarkOnTheStripOrWhereItWas) {
  const QPoint rest(canvas()->width() / 4, 4);
  moveTo(rest);
  const QImage before = screen();
  ShowCrossTemplate();
  if (HasFatalFailure()) return;
  const int left = StripLeft();
  const int width = canvas()->width(), height = canvas()->height();
  const QRect strip(left, 0, width - left, height);
  moveTo(rest + QPoint(1, 0));
  moveTo(rest);
  const QImage shown = screen();

  const int cellW = (width - left) / 2, cellH = height / 2;
  const QPoint inCell(left + cellW / 2, cellH / 2);
  const point anchor = ActiveSurface()->ctrl_anchor;
  moveTo(inCell + QPoint(-5, 3));
  moveTo(inCell);
  click(inCell);
  const point kept = ActiveSurface()->ctrl_anchor;
  EXPECT_EQ(kept.x, anchor.x) << "relative input still counts from the last point of the drawing";
  EXPECT_EQ(kept.y, anchor.y);
  const QPoint at(left / 3, height / 2);
  moveTo(at + QPoint(-20, 10));
  moveTo(at);
  click(at);
  key(Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_EQ(Instances().size(), 1u);
  moveTo(rest + QPoint(1, 0));
  moveTo(rest);
  const auto differing = [&](const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = strip.top(); y <= strip.bottom(); ++y)
      for (int x = strip.left(); x <= strip.right(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
  };
  EXPECT_EQ(differing(shown, screen()), 0) << "the strip as it was before the cell was clicked";

  menu_enter(kMenuTemplateClose);
  settle();
  moveTo(rest + QPoint(1, 0));
  moveTo(rest);
  const QImage after = screen();
  EXPECT_EQ(differing(before, after), 0) << "the placed cross lies left of where the strip was";
  EXPECT_LT(inkCount(after, strip), 20) << "the drawing's grid dots at most";
}

TEST_F(TemplateWindowGuiTest, TheTemplatesMenuShowsItsKeysAndItsCloseKeyEndsIt) {
  ShowCrossTemplate();
  if (HasFatalFailure()) return;
  const std::vector<std::string> root = keyCaptions();
  menu_cmd_run(24);
  settle();
  const std::vector<std::string> keys = keyCaptions();
  EXPECT_EQ(keys[0], "Select template");
  EXPECT_EQ(keys[1], "Close template");
  EXPECT_EQ(keys[2], "Template grid");
  EXPECT_EQ(keys[3], "Template sub-folder");
  EXPECT_EQ(keys[9], "Purge symbols");
  EXPECT_EQ(keys[11], "") << "Shift+F2 has no command";
  EXPECT_EQ(keys[18], "Scale by template");
  const bool subFolder = SavevarTemplateSubFolder();
  key(Qt::Key_F4);
  EXPECT_NE(SavevarTemplateSubFolder(), subFolder);
  key(Qt::Key_F4);

  key(Qt::Key_F2);
  settle();
  EXPECT_FALSE(TemplateWindowState.shown);
  EXPECT_EQ(keyCaptions(), root) << "the menu ended with its template";
}

}  // namespace
}  // namespace krvn::test
