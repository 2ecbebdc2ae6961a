// The macros the program ships, as a new user tries them in the real
// window: Shift+F9 opens the macro folder, which lists them; the user
// chooses one and it runs on the drawing.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/entity_record.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "dialogs/config/config_dialog.h"
#include "dialogs/config/toolbox_page.h"
#include "macro/machine/run_macro_command.h"
#include "shell/main_window.h"
#include "support/drawing_test.h"
#include "support/named_layers.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

namespace fs = std::filesystem;

class ShippedMacrosGuiTest : public RealWindowTest {
 protected:
  // Shift+F9, then the macro of that title chosen from the folder the
  // dialog opened in, as a user picks it from the list.
  void runShipped(const std::string& title) {
    const QString folder = QDir(QString::fromStdString(programDirNative() + "/Macros")).canonicalPath();
    whenModalShows([folder, title](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dialog, nullptr) << "a file dialog was expected";
      const QDir shown = dialog->directory();
      EXPECT_EQ(shown.canonicalPath(), folder);
      const QStringList listed = shown.entryList({"*.kmc"}, QDir::Files, QDir::Name);
      EXPECT_EQ(listed, QStringList({"Grid.kmc", "Layer List.kmc", "Number Entities.kmc"}));
      dialog->selectFile(shown.filePath(QString::fromStdString(title + ".kmc")));
      static_cast<QDialog*>(dialog)->accept();
    });
    key(Qt::Key_F9, Qt::ShiftModifier);
    settle();
  }

  static std::vector<EntRecord> OfKind(int kind) {
    std::vector<EntRecord> out;
    for (const EntRecord& e : StoredEntities())
      if (+e.kind == kind) out.push_back(e);
    return out;
  }
};

// The grid from the clicked corner: six lines across and six up, five feet
// apart and 25 long, and the canvas shows them.
TEST_F(ShippedMacrosGuiTest, GridDrawsSixLinesEachWayFromTheClickedCorner) {
  ASSERT_NE(newDrawing("Plan.kvd"), nullptr);
  gridSnapOff();
  settle();
  runShipped("Grid");
  EXPECT_TRUE(MacroRunning());  // waiting for the corner
  EXPECT_EQ(messageLine(), "Click the grid's lower left corner.");
  const QPoint at(200, 600);
  click(at);
  settle();
  EXPECT_FALSE(MacroRunning());
  const point c = drawingAt(at);
  const std::vector<EntRecord> lines = OfKind(kEntLine);
  ASSERT_EQ(lines.size(), 12u);
  constexpr double kStep = 5 * 12 * 32, kSide = 5 * kStep;
  std::vector<double> across, up;
  const double tol = 1e-3 * std::max(1.0, std::fabs(c.x) + std::fabs(c.y));
  for (const EntRecord& e : lines) {
    const point p1 = e.line.p1, p2 = e.line.p2;
    if (std::fabs(p1.y - p2.y) < tol) {
      EXPECT_NEAR(p1.x, c.x, tol);
      EXPECT_NEAR(p2.x, c.x + kSide, tol);
      across.push_back(p1.y - c.y);
    } else {
      EXPECT_NEAR(p1.x, p2.x, tol);
      EXPECT_NEAR(p1.y, c.y, tol);
      EXPECT_NEAR(p2.y, c.y + kSide, tol);
      up.push_back(p1.x - c.x);
    }
  }
  ASSERT_EQ(across.size(), 6u);
  ASSERT_EQ(up.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_NEAR(across[i], kStep * static_cast<double>(i), tol);
    EXPECT_NEAR(up[i], kStep * static_cast<double>(i), tol);
  }
  // The outer lines as the canvas draws them.
  const QImage shown = screen();
  const QPoint corner = pixelOf(c), right = pixelOf({c.x + kSide, c.y, 0}), top = pixelOf({c.x, c.y + kSide, 0});
  ASSERT_GT((right - corner).manhattanLength(), 20) << "the grid is too small to see";
  EXPECT_GT(inkAlong(shown, corner, right, 1), 0.9);
  EXPECT_GT(inkAlong(shown, corner, top, 1), 0.9);
}

TEST_F(ShippedMacrosGuiTest, AKeyInsteadOfTheCornerEndsTheGridWithoutLines) {
  ASSERT_NE(newDrawing("Plan.kvd"), nullptr);
  settle();
  runShipped("Grid");
  key(Qt::Key_Escape);
  settle();
  EXPECT_FALSE(MacroRunning());
  EXPECT_TRUE(OfKind(kEntLine).empty());
}

// The Tool Box's Configure page offers the shipped macros; one added there
// is a Tool Box item that runs it.
TEST_F(ShippedMacrosGuiTest, TheToolBoxOffersTheShippedMacrosAndRunsOneAdded) {
  ASSERT_NE(newDrawing("Plan.kvd"), nullptr);
  gridSnapOff();
  settle();
  QStringList offered;
  whenModalShows([&](QWidget* w) {
    auto* d = dynamic_cast<TfConfig*>(w);
    ASSERT_NE(d, nullptr);
    TToolboxPage& page = *d->ToolboxPage;
    for (int i = 0; i < page.ListAvail->count(); ++i) offered << page.ListAvail->item(i)->text();
    const QList<QListWidgetItem*> grid = page.ListAvail->findItems(QStringLiteral("Grid.kmc"), Qt::MatchExactly);
    ASSERT_EQ(grid.size(), 1);
    QTest::mouseClick(page.ListAvail->viewport(), Qt::LeftButton, Qt::NoModifier,
                      page.ListAvail->visualItemRect(grid.front()).center());
    QTest::mouseClick(page.BtnToolAdd, Qt::LeftButton);
    QTest::mouseClick(d->BitBtnOk, Qt::LeftButton);
  });
  menu("mToolBoxConfigure");
  settle();
  EXPECT_EQ(offered, QStringList({"Grid.kmc", "Layer List.kmc", "Number Entities.kmc"}));
  QAction* top = mainWindow().FindMenuItem("mToolBox", false);
  ASSERT_TRUE(top && top->menu());
  QStringList items;
  for (QAction* a : top->menu()->actions()) items << a->text();
  ASSERT_TRUE(items.contains(QStringLiteral("Grid"))) << items.join(", ").toStdString();
  menu("Macro_1");
  settle();

  EXPECT_TRUE(MacroRunning());
  click(QPoint(200, 600));
  settle();
  EXPECT_FALSE(MacroRunning());
  EXPECT_EQ(OfKind(kEntLine).size(), 12u);
}

// The numbers go to the entities of the selection set, in its order, at the
// middle of each; the entities outside the set get none.
TEST_F(ShippedMacrosGuiTest, NumberEntitiesLabelsTheSelectedEntitiesInOrder) {
  ASSERT_NE(newDrawing("Plan.kvd"), nullptr);
  gridSnapOff();
  settle();
  runShipped("Grid");
  click(QPoint(200, 600));
  settle();
  std::vector<EntRecord> lines = OfKind(kEntLine);
  ASSERT_EQ(lines.size(), 12u);
  const std::vector<size_t> chosen = {0, 3, 7};
  for (size_t i : chosen) ASSERT_TRUE(ssAdd(0, lines[i]));
  runShipped("Number Entities");
  EXPECT_FALSE(MacroRunning());
  const std::vector<EntRecord> texts = OfKind(kEntText);
  ASSERT_EQ(texts.size(), chosen.size());
  EXPECT_EQ(OfKind(kEntLine).size(), 12u);
  // The set's order is the order the entities were added.
  const QImage shown = screen();
  for (size_t n = 0; n < chosen.size(); ++n) {
    const EntRecord& line = lines[chosen[n]];
    const point mid{(line.line.p1.x + line.line.p2.x) / 2, (line.line.p1.y + line.line.p2.y) / 2, 0};
    SCOPED_TRACE(n);
    EXPECT_EQ(texts[n].text.text.str(), std::to_string(n + 1));
    EXPECT_NEAR(texts[n].text.p1.x, mid.x, 1e-3);
    EXPECT_NEAR(texts[n].text.p1.y, mid.y, 1e-3);
    EXPECT_NEAR(texts[n].text.size, 384.0, 1e-6);
    const QPoint at = pixelOf(mid);
    const QPoint far = pixelOf({mid.x + 384, mid.y + 384, 0});
    EXPECT_GT(inkCount(shown, QRect(at, far).normalized().adjusted(1, 1, 0, 0)), 0);
  }
}

// The layer list: every layer's name, one a line in the drawing's order, in
// "Layers.txt" beside the drawing.
TEST_F(ShippedMacrosGuiTest, LayerListWritesEveryLayerNameBesideTheDrawing) {
  ASSERT_NE(newDrawing("Plan.kvd"), nullptr);
  NamedLayer("Walls", true);
  NamedLayer("Doors and Windows", false);
  settle();
  std::vector<std::string> names;
  for (lgl_addr l = lyr_first(); !isnil(l);) {
    LyrRecord r;
    ASSERT_TRUE(lyr_get(l, r));
    std::string name = LyrName(r);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    names.push_back(name);
    l = r.next;
  }
  ASSERT_GE(names.size(), 3u);
  const fs::path file = fs::path(drawingFile("Layers.txt"));
  runShipped("Layer List");
  EXPECT_FALSE(MacroRunning());
  std::ifstream in(file, std::ios::binary);
  ASSERT_TRUE(in) << file;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  EXPECT_EQ(lines, names);
}

}  // namespace
}  // namespace krvn::test
