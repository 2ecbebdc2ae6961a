// Deleting a layer and opening the layer manager in the real main window,
// with Qt's own keys and clicks.

#include <gtest/gtest.h>

#include <QtGui/QFontMetrics>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTableWidget>

#include <filesystem>

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/undo_buffer.h"
#include "database/views.h"
#include "display/drawing_surface.h"
#include "display/redraw.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "dialogs/arch_style_controls.h"
#include "core/messages.h"
#include "controls/file_name_input.h"
#include "dialogs/layer_manager_dialog.h"
#include "layers_symbols/layer_select.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class Layers2GuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Layers.kvd"), nullptr);
    gridSnapOff();
  }
  // Every entity of every layer.
  static size_t Entities() {
    size_t n = 0;
    ModeRecord m;
    mode_init(m);
    mode_lyr(m, 2);
    lgl_addr a;
    EntRecord e;
    for (ent_first(a, m); ent_get(e, a, false);) {
      ent_next(a, e, m);
      ++n;
    }
    return n;
  }
  static std::vector<std::string> Names() {
    std::vector<std::string> out;
    ForEachLayer([&](const LyrRecord& l) {
      out.push_back(GetFullLayerName(l));
      return true;
    });
    return out;
  }
  // A new layer named Doomed with a line between two pixels, drawn.
  lgl_addr DoomedLayerWithALine(QPoint from, QPoint to) {
    EXPECT_TRUE(lyr_create("Doomed"));
    lgl_addr doomed;
    EXPECT_TRUE(lyr_find("Doomed", doomed));
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = drawingAt(from);
    e.line.p2 = drawingAt(to);
    EXPECT_TRUE(ent_add2lyr(e, StateRec.props, doomed));
    ent_draw_dl(e, 1, true);
    UndoSetStopPoint(GetCurrentUndoBuf());
    return doomed;
  }
  QImage resting() {
    moveTo(QPoint(2, canvas()->height() - 3));
    return screen();
  }
};

TEST_F(Layers2GuiTest, TheLayersMenuDeletesALayerAndUndoBringsItBack) {
  const QPoint a(150, 200), b(500, 200);
  DoomedLayerWithALine(a, b);
  ASSERT_EQ(Entities(), 1u);
  const std::vector<std::string> before = Names();
  SetSvLayerRedraw(true);
  // The Layers menu from the root's second page, then Shift+F1.
  key(Qt::Key_F10, Qt::ShiftModifier);  // the root's second page
  key(Qt::Key_F3);                      // Layers
  key(Qt::Key_F1, Qt::ShiftModifier);  // delete a layer
  type("Doomed");
  key(Qt::Key_Return);
  key(Qt::Key_F5);     // yes
  key(Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_EQ(Names().size(), before.size() - 1);
  EXPECT_EQ(Entities(), 0u);
  EXPECT_LT(inkAlong(resting(), a, b), 0.05) << "the deleted layer's line left the screen";
  menu("mEditUndo");
  EXPECT_EQ(Names(), before);
  EXPECT_EQ(Entities(), 1u);
  EXPECT_GT(inkAlong(resting(), a, b), 0.9);
}

TEST_F(Layers2GuiTest, TheLayerManagerSwitchesALayerOffAndAppliesOnOk) {
  const lgl_addr doomed = DoomedLayerWithALine(QPoint(150, 200), QPoint(500, 200));
  int rows = 0;
  whenModalShows([&rows](QWidget* w) {
    auto* manager = dynamic_cast<TLyrMgr*>(w);
    if (!manager) return;
    rows = manager->LyrList->rowCount();
    // The row chosen alone, whatever modifier keys earlier cases left.
    manager->List.SelectOnly(rows - 1);
    manager->ShowSelection();
    manager->ClickIconColumn(rows - 1, kColOnOff);
    EXPECT_FALSE(manager->List.Item(rows - 1).IsOn);
    manager->OkButton->click();
  });
  menu("mLayers");
  EXPECT_EQ(rows, static_cast<int>(Names().size()));
  EXPECT_FALSE(lyr_ontestcur(doomed));
}

// Every column title of the layer manager reads whole in the system font:
// each section is as wide as its header needs for its title.
TEST_F(Layers2GuiTest, TheLayerManagersColumnTitlesReadWhole) {
  bool shown = false;
  whenModalShows([&shown](QWidget* w) {
    auto* manager = dynamic_cast<TLyrMgr*>(w);
    if (!manager) return;
    shown = true;
    QHeaderView* header = manager->LyrList->horizontalHeader();
    for (int c = 0; c < header->count(); ++c) {
      if (c == kColName) continue;  // takes what is left
      const QString title = manager->LyrList->horizontalHeaderItem(c)->text();
      const int needed = QFontMetrics(header->font()).horizontalAdvance(title) +
                         2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
      EXPECT_GE(header->sectionSize(c), needed) << title.toStdString() << " is cut";
    }
    manager->OkButton->click();
  });
  menu("mLayers");
  EXPECT_TRUE(shown);
}

TEST_F(Layers2GuiTest, TheLayerManagerLocksBySelectionAndSetsZByLayerWithRealClicks) {
  const lgl_addr doomed = DoomedLayerWithALine(QPoint(150, 200), QPoint(500, 200));
  const double heightBefore = TLyrDataObject(doomed, true, 0).ZHeight;
  whenModalShows([](QWidget* w) {
    auto* manager = dynamic_cast<TLyrMgr*>(w);
    if (!manager) return;
    const int row = manager->LyrList->rowCount() - 1;
    manager->List.SelectOnly(row);
    manager->ShowSelection();
    manager->UpdateControls();
    const QRect lock = manager->LyrList->visualItemRect(manager->LyrList->item(row, kColLock));
    QTest::mouseClick(manager->LyrList->viewport(), Qt::LeftButton, Qt::NoModifier, lock.center());
    manager->ChkZByLayer->setChecked(false);
    manager->ChkZByLayer->click();
    EXPECT_TRUE(manager->ELyrZh->isEnabled());
    manager->ELyrZh->setText("96");
    manager->ELyrZh->Leave();  // as leaving the edit does
    QTest::mouseClick(manager->OkButton, Qt::LeftButton);
  });
  menu("mLayers");
  LyrRecord r;
  ASSERT_TRUE(lyr_get(doomed, r));
  EXPECT_EQ(int32_t{r.lock}, 1);
  const TLyrDataObject after(doomed, true, 0);
  EXPECT_NE(after.ZHeight, heightBefore);
  menu("mEditUndo");
  ASSERT_TRUE(lyr_get(doomed, r));
  EXPECT_NE(int32_t{r.lock}, 1);
  EXPECT_EQ(TLyrDataObject(doomed, true, 0).ZHeight, heightBefore);
}

// The layers a saved view lists, by name.
std::vector<std::string> ViewLayerNames(const std::string& view) {
  std::vector<std::string> out;
  ViewRecord v;
  if (!view_findbyname(view, v)) return out;
  ListRecord node;
  int guard = 0;
  for (lgl_addr x = v.lyrFirst; !isnil(x) && guard++ < 100 && list_get(node, x); x = node.next)
    for (int i = 0; i < kListEntries; ++i) {
      const lgl_addr e = node.entries[i];
      LyrRecord l;
      if (!isnil(e) && lyr_get(e, l)) out.push_back(GetFullLayerName(l));
    }
  return out;
}

TEST_F(Layers2GuiTest, TheViewsUpdateIsUndoneFromTheEditMenu) {
  const lgl_addr doomed = DoomedLayerWithALine(QPoint(150, 200), QPoint(500, 200));
  ViewRecord v;
  view_init(v);
  SetViewName(v, "North");
  ASSERT_TRUE(view_add(v));
  lgl_addr first = v.lyrFirst, last = v.lyrLast;
  list_clear(first, last);
  ASSERT_TRUE(list_add(first, last, true, doomed));
  v.lyrFirst = first;
  v.lyrLast = last;
  v.curLayer = doomed;
  ASSERT_TRUE(view_update(v, false));
  UndoSetStopPoint(GetCurrentUndoBuf());
  const std::vector<std::string> before = ViewLayerNames("North");
  ASSERT_EQ(before, std::vector<std::string>{"Doomed"});
  whenModalShows([](QWidget* w) {
    auto* manager = dynamic_cast<TLyrMgr*>(w);
    if (!manager) return;
    const int entry = manager->CBViews->findText("North");
    ASSERT_GT(entry, 0);
    manager->CBViews->setCurrentIndex(entry);
    Q_EMIT manager->CBViews->activated(entry);
    for (int32_t i = 0; i < manager->List.Count(); ++i) manager->List.Item(i).IsOn = true;
    manager->FillRows();
    QTest::mouseClick(manager->BtnViewUpdate, Qt::LeftButton);
    // A right click outside the list and the buttons closes the window
    // without applying the rows.
    QTest::mouseClick(manager->ZbyLayerBox, Qt::RightButton);
  });
  menu("mLayers");
  const size_t all = Names().size();
  EXPECT_EQ(ViewLayerNames("North").size(), all);
  menu("mEditUndo");
  EXPECT_EQ(ViewLayerNames("North"), before);
  menu("mEditRedo");
  EXPECT_EQ(ViewLayerNames("North").size(), all);
}

TEST_F(Layers2GuiTest, ShiftF5OfTheLayersMenuAsksForTheSetWithRealKeys) {
  const std::string control = drawingFile("Plan.kls");
  key(Qt::Key_F10, Qt::ShiftModifier);  // the root's second page
  key(Qt::Key_F3);                      // Layers
  key(Qt::Key_F5, Qt::ShiftModifier);   // layer sets
  EXPECT_EQ(messageLine(), msg_get(4316));
  key(Qt::Key_F1);                      // the options
  EXPECT_EQ(messageLine(), msg_get(4317));
  std::string asked;
  // The file dialog answers in the program's form of a path, as the real
  // dialog does.
  SetFileDialogRunner([control, &asked](const FileDialogQuestion&, std::string& chosen, int32_t& index) {
    asked = "write";
    chosen = platform::FromNativePath(control);
    index = 1;
    return true;
  });
  key(Qt::Key_F10);  // write: the name is asked, then the sub-menu again
  SetFileDialogRunner(nullptr);
  EXPECT_EQ(asked, "write");
  EXPECT_EQ(messageLine(), msg_get(4316));
  // The control file and the current layer's file beside it.
  EXPECT_TRUE(std::filesystem::exists(control));
  EXPECT_TRUE(std::filesystem::exists(drawingFile("Plan/Plan000.klf")));
  key(Qt::Key_F10, Qt::ShiftModifier);
  key(Qt::Key_F10, Qt::ShiftModifier);
}

// Switched off in the layer manager, a layer's line leaves the canvas as
// the manager closes, and switched on again it shows at once: no zoom or
// pointer move is needed to see the change.
TEST_F(Layers2GuiTest, ALayerSwitchedOffOrOnInTheLayerManagerShowsAtOnce) {
  const QPoint a(150, 200), b(500, 200);
  const lgl_addr doomed = DoomedLayerWithALine(a, b);
  MyBitBlast();
  ASSERT_GT(inkAlong(resting(), a, b), 0.9);
  const auto flip = [&] {
    whenModalShows([](QWidget* w) {
      auto* manager = dynamic_cast<TLyrMgr*>(w);
      if (!manager) return;
      const int rows = manager->LyrList->rowCount();
      manager->List.SelectOnly(rows - 1);
      manager->ShowSelection();
      manager->ClickIconColumn(rows - 1, kColOnOff);
      manager->OkButton->click();
    });
    menu("mLayers");
    settle();
  };
  flip();
  ASSERT_FALSE(lyr_ontestcur(doomed));
  EXPECT_LT(inkAlong(screen(), a, b), 0.05) << "the line left with its layer";
  flip();
  ASSERT_TRUE(lyr_ontestcur(doomed));
  EXPECT_GT(inkAlong(screen(), a, b), 0.9) << "the line is back with its layer";
}

// A line drawn on the first layer, then a second layer made current: while
// the first layer is off the window lists nothing, and switched on again
// its line is drawn. A line on the second layer copied twice, and the last
// copy undone, redraws the window from what it lists: the first layer's
// line must still be there.
TEST_F(Layers2GuiTest, ALayerSwitchedBackOnStaysShownThroughAnUndo) {
  const QPoint a(150, 150), b(500, 150), c(150, 250), d(500, 250);
  const QPoint step(0, 80);
  click(a);
  click(b);
  key(Qt::Key_F10, Qt::ShiftModifier);
  const lgl_addr first = SavevarCurrentLayer();
  ASSERT_TRUE(lyr_create("Second"));
  lgl_addr second;
  ASSERT_TRUE(lyr_find("Second", second));
  lyr_setcurr(second, true, false);
  const auto flipFirst = [&] {
    whenModalShows([](QWidget* w) {
      auto* manager = dynamic_cast<TLyrMgr*>(w);
      if (!manager) return;
      manager->List.SelectOnly(0);
      manager->ShowSelection();
      manager->ClickIconColumn(0, kColOnOff);
      manager->OkButton->click();
    });
    menu("mLayers");
    settle();
  };
  flipFirst();
  ASSERT_FALSE(lyr_ontestcur(first));
  flipFirst();
  ASSERT_TRUE(lyr_ontestcur(first));
  click(c);
  click(d);
  key(Qt::Key_F10, Qt::ShiftModifier);
  key(Qt::Key_F2);  // Copy: the offset, then each pick copies
  click(c);
  click(c + step);
  click((c + d) / 2);
  click((c + d) / 2 + step);
  key(Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_EQ(Entities(), 4u);
  menu("mEditUndo");
  ASSERT_EQ(Entities(), 3u);
  const QImage shown = resting();
  EXPECT_LT(inkAlong(shown, c + step * 2, d + step * 2), 0.05) << "the undone copy left the screen";
  EXPECT_GT(inkAlong(shown, c, d), 0.9);
  EXPECT_GT(inkAlong(shown, c + step, d + step), 0.9);
  EXPECT_GT(inkAlong(shown, a, b), 0.9) << "the first layer's line stays on the screen";
}

}  // namespace
}  // namespace krvn::test
