// Redefine and reload from the symbol browser's cell popup in the real
// main window: Redefine gives the placed BAR the picked line as its new
// contents (canvas, definition and file follow); Reload, after Yes, takes
// a drifted definition back to its file.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

#include "commands/symbol_browser_model.h"
#include "commands/symbol_place.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/stored_entity.h"
#include "display/redraw.h"
#include "layers_symbols/symbol_files.h"
#include "database/symbol_table.h"
#include "platform/paths.h"
#include "shell/symbol_browser_frame.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class SymbolRedefineGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Redefine.kvd"), nullptr);
    gridSnapOff();
    // The browser docks first: the canvas it leaves fixes the pixels used.
    menu("mSymbolBrowser");
    settle();
    unit = drawingAt(QPoint(160, 300)).x - drawingAt(QPoint(100, 300)).x;
    ASSERT_GT(unit, 0);
    // BAR: one line to the right, saved in a folder of its own and placed.
    lgl_addr a;
    ASSERT_TRUE(sym_appendCur(a));
    sym_mustget(bar, a);
    SetSymName(bar, "BAR");
    bar.extmax = point{unit, 0, 0};
    AddToDefinition(point{unit, 0, 0});
    folder = programDir() + "Bars\\";
    ASSERT_EQ(platform::MakeFolder(folder), 0);
    ASSERT_EQ(SaveSymbolFile(bar, folder + "BAR.ksf", false), kSymFileOk);
    lgl_addr added = NilAddr();
    ASSERT_TRUE(AddSymbolInstance(bar, false, false, 0, point{0, 0, 0}, drawingAt(at), 0, added, false, false, false));
    ASSERT_TRUE(SymBrowser()->OpenPath(folder));
    settle();
  }
  void TearDown() override {
    SymFileSpaceClose(false);
    RealWindowTest::TearDown();
  }
  void AddToDefinition(point end) {
    LyrRecord layer;
    lyr_fetchcurr(layer);
    EntRecord line;
    ent_init(line, kEntLine);
    line.line.p2 = end;
    line.color = 1;
    lgl_addr first = bar.entfirst, last = bar.entlast, to;
    int32_t count = 0;
    ASSERT_TRUE(WriteNewEntity(ActiveAddrSpace(), line, StateRec.props, layer.addr, to, count, nullptr, nullptr,
                               false, last, first, true));
    bar.entfirst = first;
    bar.entlast = last;
    sym_update(bar);
  }
  int Contents() {
    SymRec def;
    if (!FindSymbolByName(ActiveAddrSpace(), "BAR", def)) return -1;
    int n = 0;
    EntRecord e;
    for (lgl_addr a = def.entfirst; !isnil(a) && n < 100 && ent_get(e, a, false); a = e.next) ++n;
    return n;
  }
  // The popup of the browser's only cell, and one of its items chosen.
  void Popup(const char* item) {
    QWidget* panel = SymBrowser()->Panel();
    QTest::mouseClick(panel, Qt::RightButton, Qt::NoModifier, QPoint(panel->width() / 2, panel->height() / 4));
    settle();
    QMenu* popup = SymBrowser()->PopupMenu();
    auto* action = popup->findChild<QAction*>(QString::fromLatin1(item));
    ASSERT_NE(action, nullptr);
    popup->hide();
    action->trigger();
    settle();
  }

  double unit = 0;
  SymRec bar{};
  std::string folder;
  const QPoint at{150, 300};
};

TEST_F(SymbolRedefineGuiTest, RedefineMakesThePickedLineTheContentsOfEveryInstance) {
  // A loose line standing up from (260, 300).
  EntRecord post;
  ent_init(post, kEntLine);
  post.line.p1 = drawingAt(QPoint(260, 300));
  post.line.p2 = drawingAt(QPoint(260, 240));
  LyrRecord layer;
  lyr_fetchcurr(layer);
  ASSERT_TRUE(ent_add2lyr(post, StateRec.props, layer.addr));
  ent_draw_dl(post, 1, true);  // shown, as drawing it would show it
  const std::string before = readFile("Bars/BAR.ksf");

  Popup("mRedefine");
  click(QPoint(260, 270));              // the line
  key(Qt::Key_F8, Qt::ShiftModifier);   // the selection is complete
  click(QPoint(260, 300));              // the base point at its foot
  EXPECT_EQ(Contents(), 1);
  EXPECT_TRUE(readFile("Bars/BAR.ksf") != before) << "the symbol file is written again";

  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage shown = screen();
  EXPECT_GT(inkAlong(shown, at, at + QPoint(0, -60)), 0.9) << "the instance stands up now";
  EXPECT_LT(inkAlong(shown, at + QPoint(5, 0), at + QPoint(60, 0)), 0.2);
  EXPECT_LT(inkAlong(shown, QPoint(260, 300), QPoint(260, 240)), 0.2) << "the line became the symbol";
}

TEST_F(SymbolRedefineGuiTest, ReloadAfterYesTakesTheDefinitionBackToItsFile) {
  AddToDefinition(point{0, unit, 0});
  ASSERT_EQ(Contents(), 2);
  int asked = 0;
  whenModalShows([&asked](QWidget* w) {
    auto* box = dynamic_cast<QMessageBox*>(w);
    if (!box) return;
    ++asked;
    box->button(QMessageBox::Yes)->click();
  });
  Popup("mReload");
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Contents(), 1);
}

}  // namespace
}  // namespace krvn::test
