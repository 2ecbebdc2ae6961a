// What the main window tells a user about the drawing, in the real window:
// the coordinate boxes as the pointer moves, the window's title, the layer
// box after Identify makes another layer current, and the files a new
// drawing leaves beside the program.
#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "attributes/identify/identify_command.h"
#include "commands/command_state.h"
#include "core/distances.h"
#include "core/messages.h"
#include "core/palette.h"
#include "core/text_composers.h"
#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "display/view_window.h"
#include "shell/drawform.h"
#include "shell/main_window.h"
#include "shell/toolbar_status.h"
#include "shell/toolbars.h"
#include "support/drawing_test.h"
#include "support/real_window.h"
#include "core/version_info.h"

namespace krvn::test {
namespace {

class WindowReadoutsGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Readouts.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
  // The box opened as a click opens it, the entry whose text starts with
  // the name chosen in its list with the keys; false when none does.
  static bool Choose(QComboBox* box, const std::string& name) {
    box->showPopup();
    settle();
    for (int i = 0; i < box->count(); ++i) {
      if (box->itemText(i).trimmed().toStdString() != name) continue;
      box->view()->setCurrentIndex(box->model()->index(i, 0));
      QTest::keyClick(box->view(), Qt::Key_Return);
      settle();
      return true;
    }
    box->hidePopup();
    return false;
  }
  static QRgb Shown(int32_t colour) {
    const uint32_t c = ClrDisplayRGB(colour);
    return qRgb(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
  }
  static std::string Pane(int32_t n) {
    TMainToolbars* t = MainToolbars();
    return t && t->Coordinates() ? t->Coordinates()->PaneText(n) : std::string();
  }
};

// While a line is drawn the boxes follow the pointer: the offset from the
// first point in X and Y, the angle as an angle and the distance.
TEST_F(WindowReadoutsGuiTest, TheCoordinateBoxesFollowThePointerWithAnAngleAndADistance) {
  const QPoint a(200, 300), b(500, 300);
  click(a);
  moveTo(b);
  settle();
  const point pa = drawingAt(a), pb = drawingAt(b);
  const double distance = std::hypot(pb.x - pa.x, pb.y - pa.y);
  const std::string x = Pane(1), y = Pane(2), angle = Pane(3), d = Pane(4);
  EXPECT_EQ(x.rfind(msg_get(4208), 0), 0u) << x;
  EXPECT_GT(x.size(), msg_get(4208).size()) << "the X box shows a value";
  EXPECT_GT(y.size(), msg_get(4209).size()) << "the Y box shows a value";
  EXPECT_EQ(d, msg_get(4211) + cvdisst(distance));
  // Along the row of pixels the angle is 0, in the drawing's angle format.
  std::string level;
  strcat_ang(level, 255, false, 0.0);
  EXPECT_EQ(angle, msg_get(4210) + level);
  // The box beside shows the Z base under a Z caption, not the angle's.
  EXPECT_EQ(Pane(5).rfind(msg_get(4212), 0), 0u) << Pane(5);
  EXPECT_NE(msg_get(4212), msg_get(4210));
  key(Qt::Key_F10, Qt::ShiftModifier);
}

// A polyline's arc shows its running length in the Z box while it is
// drawn; once the polyline is finished, with straight segments or an arc,
// the box shows the Z base again, in this flat drawing 0.
TEST_F(WindowReadoutsGuiTest, TheZBoxShowsTheZBaseAgainOnceAPolylineIsFinished) {
  moveTo(QPoint(100, 100));
  const std::string zBase = Pane(5);
  ASSERT_EQ(zBase.rfind(msg_get(4212), 0), 0u) << zBase;
  for (bool arc : {false, true}) {
    SCOPED_TRACE(arc ? "with an arc" : "straight");
    const size_t before = StoredEntities().size();
    menu("mPolyline");
    click(QPoint(150, 300));
    click(QPoint(350, 300));
    if (arc) {
      key(Qt::Key_F3);  // an arc tangent to the last segment
      moveTo(QPoint(440, 210));
      EXPECT_NE(Pane(5), zBase) << "the running length";
      click(QPoint(450, 200));
    } else {
      click(QPoint(350, 150));
    }
    moveTo(QPoint(500, 120));
    // The arc's own exit first, then the polyline's.
    for (int i = 0; i < 3 && StoredEntities().size() == before; ++i) key(Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_EQ(StoredEntities().size(), before + 1);
    EXPECT_EQ(Pane(5), zBase);
    key(Qt::Key_F10, Qt::ShiftModifier);
    key(Qt::Key_F10, Qt::ShiftModifier);
    moveTo(QPoint(120, 100));
    EXPECT_EQ(Pane(5), zBase);
  }
}

// The title names the drawing's file the way the system writes paths, and
// the product once: no display name is appended to it again.
TEST_F(WindowReadoutsGuiTest, TheTitleNamesTheDrawingInNativeFormAndTheProductOnce) {
  const std::string title = window()->windowTitle().toStdString();
  EXPECT_EQ(title.find('\\'), std::string::npos) << title;
  EXPECT_NE(title.find("Readouts"), std::string::npos) << title;
  EXPECT_EQ(QGuiApplication::applicationDisplayName().toStdString().find(ProductTitle()), std::string::npos)
      << "Qt appends the display name to every title it composes";
  EXPECT_NE(window()->Caption().find('\\'), std::string::npos) << "the program keeps its own form of the name";
}

// Identify's F2 makes the picked line's layer current; the layer box names
// that layer at once.
TEST_F(WindowReadoutsGuiTest, TheLayerBoxNamesTheLayerIdentifyMadeCurrent) {
  LyrRecord second;
  ASSERT_EQ(lyr_new(second), 0);
  ASSERT_TRUE(SetFullLayerName(second, true, "Walls", false));
  ASSERT_TRUE(lyr_get(second.addr, second));
  second.on = 1;
  WriteLayerRecord(second, true);
  const double x0 = view_window.min.x + (view_window.max.x - view_window.min.x) / 4;
  const double x1 = view_window.max.x - (view_window.max.x - view_window.min.x) / 4;
  const double y = (view_window.min.y + view_window.max.y) / 2;
  EntRecord e;
  ent_init(e, kEntLine);
  e.line.p1 = point{x0, y, 0};
  e.line.p2 = point{x1, y, 0};
  e.color = 1;
  ASSERT_TRUE(ent_add2lyr(e, StateRec.props, second.addr));
  window()->RebuildView();
  settle();
  TStatusToolbar* status = MainToolbars() ? MainToolbars()->Status() : nullptr;
  ASSERT_NE(status, nullptr);
  ASSERT_EQ(status->LayerCombo()->currentText().trimmed().toStdString().find("Walls"), std::string::npos);

  menu("mIdentify");
  ASSERT_TRUE(IdentifyActive());
  click(pixelOf(point{(x0 + x1) / 2, y, 0}));
  ASSERT_NE(RunningIdentify(), nullptr);
  ASSERT_TRUE(RunningIdentify()->identified);
  key(Qt::Key_F2);
  EXPECT_TRUE(eq_lgl_addr(SavevarCurrentLayer(), second.addr));
  EXPECT_NE(status->LayerCombo()->currentText().toStdString().find("Walls"), std::string::npos)
      << status->LayerCombo()->currentText().toStdString();
  key(Qt::Key_F10, Qt::ShiftModifier);
}

// A colour chosen in the colour box is the colour of the next line drawn,
// on the canvas too, and the box keeps showing it.
TEST_F(WindowReadoutsGuiTest, TheColourChosenInTheBoxIsTheNextLinesColour) {
  TStatusToolbar* status = MainToolbars() ? MainToolbars()->Status() : nullptr;
  ASSERT_NE(status, nullptr);
  int32_t blue = 0;
  for (int32_t n = 1; n <= 255 && blue == 0; ++n)
    if (QString::fromStdString(PaletteColorNameStr(n)).trimmed() == "Blue") blue = n;
  ASSERT_NE(blue, 0);
  ASSERT_NE(Copy(StateRec.props.color), blue);
  ASSERT_TRUE(Choose(status->ColorCombo(), "Blue"));
  EXPECT_EQ(status->ColorCombo()->currentText().trimmed().toStdString(), "Blue");

  const QPoint a(200, 250), b(500, 250);
  click(a);
  click(b);
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  const std::vector<EntRecord> stored = StoredEntities();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(Copy(stored[0].color), blue);
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage shown = screen();
  int onLine = 0;
  for (int x = a.x() + 20; x < b.x() - 20; ++x)
    for (int dy = -1; dy <= 1; ++dy) onLine += (shown.pixel(x, a.y() + dy) & 0xffffff) == (Shown(blue) & 0xffffff);
  EXPECT_GT(onLine, (b.x() - a.x() - 40) / 2) << "the line's pixels are blue";
  EXPECT_EQ(status->ColorCombo()->currentText().trimmed().toStdString(), "Blue");
}

// Move and Copy ask for their first point, and the Dimensions menu for a
// key, in a sentence of the message files before the user acts.
TEST_F(WindowReadoutsGuiTest, MoveCopyAndTheDimensionsMenuPromptOnEntry) {
  // Move and Copy run inside the root menu's state, so the menu number does
  // not tell when they have ended: the root's own key captions do.
  const std::vector<std::string> root = keyCaptions();
  const auto backToRoot = [&] {
    for (int i = 0; i < 4 && keyCaptions() != root; ++i) key(Qt::Key_F10, Qt::ShiftModifier);
  };
  struct Case {
    const char* item;
    int32_t prompt;
  };
  for (const Case& c : {Case{"mKVMove", 361}, Case{"mKVCopy", 357}}) {
    menu(c.item);
    EXPECT_FALSE(msg_get(c.prompt).empty()) << c.item;
    EXPECT_EQ(messageLine(), msg_get(c.prompt)) << c.item;
    backToRoot();
    ASSERT_EQ(keyCaptions(), root) << c.item << " ends with the exit key";
  }
  key(Qt::Key_F10, Qt::ShiftModifier);  // the root's second page
  key(Qt::Key_F8);                      // Dimensions
  EXPECT_FALSE(msg_get(691).empty());
  EXPECT_EQ(messageLine(), msg_get(691));
  backToRoot();
}

// The working file of a new drawing and the log beside it live in the
// temporary-files folder, not loose in the program folder.
TEST_F(WindowReadoutsGuiTest, ANewDrawingKeepsItsWorkingFilesOutOfTheProgramFolder) {
  namespace fs = std::filesystem;
  std::vector<std::string> loose;
  for (const fs::directory_entry& f : fs::directory_iterator(programDirNative())) {
    if (!f.is_regular_file()) continue;
    std::string ext = f.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".kvw" || ext == ".log") loose.push_back(f.path().filename().string());
  }
  EXPECT_TRUE(loose.empty()) << ::testing::PrintToString(loose);
}

}  // namespace
}  // namespace krvn::test
