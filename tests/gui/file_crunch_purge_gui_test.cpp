// Purging in place in the real main window: the window goes on with the
// reduced copy and shows it at once, and the save of a closing window
// purges the drawing first when INI General "PurgeDrawingsOnExit" asks for
// it, so that the file holds the purged drawing.
#include <gtest/gtest.h>

#include <sstream>

#include <QtWidgets/QApplication>

#include "core/settings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "display/drawing_surface.h"
#include "display/redraw.h"
#include "files/file_crunch.h"
#include "files/save_drawing.h"
#include "platform/dialogs.h"
#include "shell/drawform.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class FileCrunchPurgeGuiTest : public RealWindowTest {
 protected:
  QImage restingScreen() {
    moveTo(QPoint(2, canvas()->height() - 3));
    settle();
    return screen();
  }
  // A line between two canvas pixels on the current layer.
  void LineAt(QPoint a, QPoint b) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = drawingAt(a);
    e.line.p2 = drawingAt(b);
    ASSERT_TRUE(ent_add(e));
  }
  // The active drawing's layers with their entity counts.
  static std::string Layers() {
    std::ostringstream out;
    TKVAddrSpace* space = ActiveAddrSpace();
    LyrRecord l;
    int guard = 0;
    for (lgl_addr a = space->firstLayer; !isnil(a) && ReadLayerRecord(space, a, l) && guard++ < 1000; a = l.next)
      out << GetFullLayerName(l) << ":" << Copy(l.entcount) << " ";
    return out.str();
  }
};

TEST_F(FileCrunchPurgeGuiTest, TheWindowShowsTheDrawingPurgedInPlaceAndSavesIt) {
  ASSERT_NE(newDrawing("Purge.kvd"), nullptr);
  gridSnapOff();
  const QPoint keep1(100, 150), keep2(500, 150), gone1(100, 300), gone2(500, 300);
  LineAt(keep1, keep2);
  ASSERT_TRUE(lyr_create("GONE"));
  lyr_setcurr(ActiveAddrSpace()->lastLayer, false, false);
  LineAt(gone1, gone2);
  lyr_setcurr(ActiveAddrSpace()->firstLayer, false, false);
  dwg_regen_all();
  MyBitBlast();
  const QImage before = restingScreen();
  ASSERT_GT(inkAlong(before, keep1, keep2), 0.9);
  ASSERT_GT(inkAlong(before, gone1, gone2), 0.9);

  TfFileCrunch f;
  f.FillLists();
  for (size_t i = 0; i < f.layers.size(); ++i)
    if (f.layers[i].name == "GONE") f.SetLayerTicked(static_cast<int32_t>(i), false);
  ASSERT_EQ(f.WriteReducedCopy(""), 1);
  ASSERT_NE(window(), nullptr);
  EXPECT_EQ(window()->Space(), ActiveAddrSpace());
  const QImage after = restingScreen();
  EXPECT_GT(inkAlong(after, keep1, keep2), 0.9);
  EXPECT_LT(inkAlong(after, gone1, gone2), 0.05);
  EXPECT_EQ(Layers(), "Layer001:1 ");

  // Saved and closed without a question; it opens as it was shown.
  menu("mSave");
  dialogs.clear();
  menu("mClose");
  EXPECT_TRUE(dialogs.empty());
  EXPECT_EQ(window(), nullptr);
  ASSERT_NE(openDrawing("Purge.kvd"), nullptr);
  EXPECT_EQ(Layers(), "Layer001:1 ");
}

// The close question answered Yes: the file holds the drawing purged by the
// automatic switches (here the empty-layer purge) only while the setting's
// bit 0 is on.
TEST_F(FileCrunchPurgeGuiTest, TheClosingSavePurgesOnlyWhenPurgeDrawingsOnExitIsOn) {
  struct Case {
    int32_t setting;
    const char* file;
    const char* layers;
  };
  const Case cases[] = {
      {1, "On.kvd", "Layer001:1 WALLS:1 "},
      {0, "Off.kvd", "Layer001:1 EMPTY:0 WALLS:1 "},
      {2, "Bit1.kvd", "Layer001:1 EMPTY:0 WALLS:1 "},
  };
  Write_Ini_Bool("Purge", "Layers(Automatic)", true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    SetPurgeDrawingsOnExit(c.setting);
    ASSERT_NE(newDrawing(c.file), nullptr);
    LineAt(QPoint(100, 150), QPoint(500, 150));
    ASSERT_TRUE(lyr_create("EMPTY"));
    ASSERT_TRUE(lyr_create("WALLS"));
    lyr_setcurr(ActiveAddrSpace()->lastLayer, false, false);
    LineAt(QPoint(100, 300), QPoint(500, 300));
    dialogs.clear();
    dialogAnswers = {platform::kMrYes};
    menu("mClose");
    EXPECT_EQ(dialogs.size(), 1u) << "the close question";
    EXPECT_EQ(window(), nullptr);
    ASSERT_NE(openDrawing(c.file), nullptr);
    EXPECT_EQ(Layers(), c.layers);
    menu("mClose");
  }
}

}  // namespace
}  // namespace krvn::test
