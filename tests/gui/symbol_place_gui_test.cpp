// Symbols in the real main window: a symbol placed with clicks on the canvas
// shows there, drawn through its definition, and stays as one instance.
#include <gtest/gtest.h>

#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QWidget>
#include <string>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/menu_entries.h"
#include "commands/state_machine.h"
#include "commands/symbol_place_state.h"
#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/layers.h"
#include "database/stored_entity.h"
#include "database/undo_buffer.h"
#include "geometry/matrix.h"
#include "database/symbol_table.h"
#include "shell/function_key_column.h"
#include "shell/main_window.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class SymbolPlaceGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Symbols.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();  // points compare with the pixels clicked
  }

  // A square symbol of the given side, its corner at its insertion point.
  void DefineSquare(double side) {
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
      lgl_addr first = sym.entfirst, last = sym.entlast, at;
      int32_t count = 0;
      ASSERT_TRUE(WriteNewEntity(ActiveAddrSpace(), line, StateRec.props, layer.addr, at, count, nullptr, nullptr,
                                 false, last, first, true));
      sym.entfirst = first;
      sym.entlast = last;
      sym_update(sym);
    }
  }

  static std::vector<EntRecord> Instances() {
    std::vector<EntRecord> out;
    for (const EntRecord& e : StoredEntities())
      if (e.kind == kEntSymbol) out.push_back(e);
    return out;
  }

  SymRec sym{};
  SymPlaceRequest request{};
};

TEST_F(SymbolPlaceGuiTest, ASymbolPlacedByAClickShowsOnTheCanvas) {
  const QPoint at(300, 220);
  const double side = drawingAt(QPoint(at.x() + 80, at.y())).x - drawingAt(at).x;
  ASSERT_GT(side, 0);
  DefineSquare(side);

  int32_t next = 0;
  menuSymPlace(&sym, point{0, 0, 0}, &request, &next);
  mstate_result(next);
  moveTo(at + QPoint(-30, 10));  // the symbol follows the pointer
  moveTo(at);
  click(at);

  const std::vector<EntRecord> placed = Instances();
  ASSERT_EQ(placed.size(), 1u);
  point origin;
  mat_gettran(mat4{placed[0].matrix}, origin);
  const QPoint shownAt = pixelOf(origin);
  EXPECT_LE(std::abs(shownAt.x() - at.x()), 1);
  EXPECT_LE(std::abs(shownAt.y() - at.y()), 1);

  // Leave the placement: the drag preview goes, the instance stays.
  key(Qt::Key_F10, Qt::ShiftModifier);
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage shown = screen();
  const QPoint c0 = pixelOf(origin);
  const QPoint c2 = pixelOf(point{origin.x + side, origin.y + side, 0});
  // The middles of the four sides carry ink; the middle of the square none.
  const int midX = (c0.x() + c2.x()) / 2, midY = (c0.y() + c2.y()) / 2;
  for (QPoint p : {QPoint(midX, c0.y()), QPoint(midX, c2.y()), QPoint(c0.x(), midY), QPoint(c2.x(), midY)})
    EXPECT_TRUE(inkNear(shown, p, 1)) << p.x() << "," << p.y();
  EXPECT_FALSE(inkNear(shown, QPoint(midX, midY), 5));
  EXPECT_EQ(Instances().size(), 1u);
}

// Insert > Symbol opens the open dialog on the shipped library, offering
// symbol files; a chosen chair follows the pointer and a click places it.
TEST_F(SymbolPlaceGuiTest, InsertSymbolOpensTheLibraryAndPlacesTheChosenSymbol) {
  bool open = false, filtered = false, inLibrary = false;
  std::string folder;
  whenModalShows([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr) << "a file dialog was expected";
    open = dialog->acceptMode() == QFileDialog::AcceptOpen;
    filtered = dialog->nameFilters().join(QLatin1Char(';')).contains(QStringLiteral("*.ksf"));
    folder = dialog->directory().absolutePath().toStdString();
    inLibrary = dialog->directory().exists(QStringLiteral("Furniture"));
    // An open dialog does not accept a file that is not there: it would
    // wait for another, and the case with it.
    const QString chair = QString::fromStdString(nativePath("Support Files/Symbols/Furniture/Chair.ksf"));
    if (!QFileInfo::exists(chair)) {
      ADD_FAILURE() << "the shipped library has no chair: " << chair.toStdString();
      static_cast<QDialog*>(dialog)->reject();
      return;
    }
    dialog->selectFile(chair);
    static_cast<QDialog*>(dialog)->accept();
  });
  menu("mInsertSymbol");
  EXPECT_TRUE(open) << "an open dialog, not a save dialog";
  EXPECT_TRUE(filtered) << "offering symbol files";
  EXPECT_TRUE(inLibrary) << "in the symbol folder: " << folder;

  const QPoint at(300, 300);
  moveTo(at + QPoint(-30, 10));
  moveTo(at);
  click(at);
  const std::vector<EntRecord> placed = Instances();
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].sym.symname.str(), "Chair");
  key(Qt::Key_F10, Qt::ShiftModifier);
  moveTo(QPoint(2, canvas()->height() - 3));
  // The chair's seat (18 inches of 1/32) shows right of and above the click.
  const QPoint corner = pixelOf(point{drawingAt(at).x + 18 * 32.0, drawingAt(at).y + 16 * 32.0, 0});
  EXPECT_GT(inkAlong(screen(), at, QPoint(corner.x(), at.y())), 0.8) << "the seat's front edge";
}

// Placing from Insert > Symbol and leaving with the exit key: the key column
// shows the root's caption over the root's keys again, and nothing of the
// placement's cross-hair, pick box or preview stays on the canvas: what
// shows is what View > Refresh draws from the drawing.
TEST_F(SymbolPlaceGuiTest, LeavingAPlacementLeavesTheRootsCaptionAndNoLeftoversOnTheCanvas) {
  TBKorvaneMenu* keys = mainWindow().FunctionKeys();
  ASSERT_NE(keys, nullptr);
  const std::string rootCaption = keys->levelCaption();
  const std::vector<std::string> rootKeys = keyCaptions();
  whenModalShows([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(QString::fromStdString(nativePath("Support Files/Symbols/Furniture/Chair.ksf")));
    static_cast<QDialog*>(dialog)->accept();
  });
  menu("mInsertSymbol");
  // The placement's caption stands over the placement's own keys.
  EXPECT_NE(keys->levelCaption(), rootCaption);
  EXPECT_NE(keyCaptions(), rootKeys) << "the keys follow the caption";
  const QPoint at(300, 300);
  for (int i = 0; i < 6; ++i) moveTo(at + QPoint(-60 + 10 * i, 40 - 7 * i));
  moveTo(at);
  click(at);
  ASSERT_EQ(Instances().size(), 1u);
  EXPECT_NE(keyCaptions(), rootKeys) << "the next placement shows its keys again";
  for (int i = 0; i < 6; ++i) moveTo(at + QPoint(80 + 15 * i, -50 + 9 * i));
  // Left with the right button, as users leave.
  click(at + QPoint(170, 4), Qt::RightButton);
  settle();

  EXPECT_EQ(keys->levelCaption(), rootCaption);
  EXPECT_EQ(keyCaptions(), rootKeys);
  moveTo(QPoint(2, canvas()->height() - 3));
  settle();
  const QImage left = screen();
  menu("mRefresh");
  moveTo(QPoint(2, canvas()->height() - 3));
  settle();
  const QImage clean = screen();
  int differ = 0;
  for (int y = 0; y < clean.height(); ++y)
    for (int x = 0; x < clean.width(); ++x) differ += left.pixel(x, y) != clean.pixel(x, y) ? 1 : 0;
  EXPECT_EQ(differ, 0) << "pixels the placement left behind";
}

}  // namespace
}  // namespace krvn::test
