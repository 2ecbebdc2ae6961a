// The hatch command in the real main window: reached from the root menu's
// second page, a rectangle boundary clicked on the canvas with the
// command's boundary key, finished with the exit key; then the stored
// hatch and the hatch lines on the canvas checked.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>
#include <cmath>

#include "core/drawing_state.h"
#include "database/entity_record.h"
#include "core/messages.h"
#include "core/settings.h"
#include "database/entity_store.h"
#include "database/poly_vertices.h"
#include "display/drawing_surface.h"
#include "display/redraw.h"
#include "platform/message_sink.h"
#include "platform/paths.h"
#include "shell/drawform.h"
#include "styles/hatch/hatch_command.h"
#include "display/hatch_patterns.h"
#include "display/hatch_records.h"
#include "styles/line_type_commands/style_preview.h"
#include "core/short_strings.h"
#include "shell/function_key_column.h"
#include "shell/main_window.h"
#include "core/drawing_state.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class HatchGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Hatch.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
    setMessageTexts("KrvnWin.Msg", {{kMsgPatternExtension, ".khp"}});
    writeFile("Support Files/Hatch Patterns/Lines.khp",
              "[Header]\r\nScale=1\r\nAngle=0\r\nSegments=1\r\n[Segments]\r\n001=0,0,0,0,0,0,1\r\n");
  }
  void Exit() { key(Qt::Key_F10, Qt::ShiftModifier); }
};

TEST_F(HatchGuiTest, AClickedRectangleIsHatchedAssociativelyAndShowsItsLines) {
  const QPoint a(150, 320), b(450, 320), c(450, 120), d(150, 120);
  // Lines 20 pixels apart, one of them on pixel row 310.
  const double spacing = std::fabs(drawingAt(QPoint(150, 300)).y - drawingAt(QPoint(150, 320)).y);
  SetSvHatchPattern("Lines");
  SetSavevarHatchScale(spacing);
  SetSavevarHatchAngle(0.0);
  SetSavevarHatchOrigin(drawingAt(QPoint(150, 310)));
  SetSavevarHatchMode(11);

  Exit();              // the root menu's second page
  key(Qt::Key_F5);     // hatch
  key(Qt::Key_F8);     // draw a boundary
  click(a);
  click(b);
  click(c);
  click(d);
  Exit();              // the boundary is finished and hatched at once

  const std::vector<EntRecord> stored = StoredEntities();
  ASSERT_EQ(stored.size(), 1u);
  ASSERT_EQ(Copy(stored[0].kind), kEntPolyline);
  EXPECT_EQ(Copy(stored[0].hatched), 1);
  HatchRec h;
  ASSERT_TRUE(GetEntHatchDef(stored[0], h));
  EXPECT_EQ(HatchRecName(h), "Lines");
  EXPECT_TRUE(HatchPatternExists(ActiveAddrSpace(), "Lines"));

  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage shown = screen();
  EXPECT_GT(inkAlong(shown, QPoint(160, 310), QPoint(440, 310)), 0.9) << "a hatch line";
  EXPECT_GT(inkAlong(shown, QPoint(160, 190), QPoint(440, 190)), 0.9) << "another";
  EXPECT_LT(inkAlong(shown, QPoint(160, 300), QPoint(440, 300), 0), 0.1) << "between the lines";
  EXPECT_LT(inkAlong(shown, QPoint(500, 310), QPoint(600, 310)), 0.05) << "outside the boundary";
  Exit();
  Exit();
}

// Without single-click hatching, a picked entity waits in the hatch set
// shown in the highlight colour until the set is hatched or cleared.
TEST_F(HatchGuiTest, PickedEntitiesShowHighlightedUntilTheSetIsCleared) {
  Write_Ini_Bool("HatchPatterns", "SingleClick", false);
  const QPoint a(150, 320), b(450, 320), c(450, 120), d(150, 120);
  lgl_addr first = NilAddr(), last = NilAddr();
  for (QPoint q : {a, b, c, d}) {
    PvertRecord v;
    polyvert_init(v);
    v.pnt = drawingAt(q);
    ASSERT_TRUE(polyvert_add(v, first, last));
  }
  EntRecord pl = DrawnBoundaryPolyline(first, last, true);
  ASSERT_TRUE(ent_add2lyr(pl, StateRec.props, SavevarCurrentLayer()));
  dwg_redraw(1, false, false);
  MyBitBlast();  // the back buffer reaches the window as after a command step
  settle();
  const QPoint edge(300, 320);
  auto colourAt = [&](const QImage& img) {
    for (int dy = -1; dy <= 1; ++dy)
      if (img.pixel(edge.x(), edge.y() + dy) != background()) return img.pixel(edge.x(), edge.y() + dy);
    return background();
  };
  auto rest = [&] {
    moveTo(QPoint(2, canvas()->height() - 3));
    return screen();
  };
  const QRgb normal = colourAt(rest());
  ASSERT_NE(normal, background());

  Exit();           // the root menu's second page
  key(Qt::Key_F5);  // hatch
  click(edge);
  EXPECT_NE(colourAt(rest()), normal) << "shown picked";
  key(Qt::Key_F9, Qt::ShiftModifier);  // clear the set
  EXPECT_EQ(colourAt(rest()), normal) << "shown as before";
  click(edge);
  EXPECT_NE(colourAt(rest()), normal);
  Exit();  // leaving lets the set go
  EXPECT_EQ(colourAt(rest()), normal);
  EntRecord now;
  ASSERT_TRUE(ent_get(now, lgl_addr{pl.addr}, false));
  EXPECT_EQ(Copy(now.hatched), 0) << "nothing was hatched";
  Exit();
}

TEST_F(HatchGuiTest, TheOriginMarkerShowsWhileTheCommandPromptsAndMovesWithTheOrigin) {
  const QPoint first(200, 200), second(320, 140);
  SetSavevarHatchOrigin(drawingAt(first));
  auto inkAt = [&](QPoint at) {
    moveTo(QPoint(2, canvas()->height() - 3));
    const QImage img = screen();
    int n = 0;
    for (int dy = -4; dy <= 4; ++dy)
      for (int dx = -4; dx <= 4; ++dx) n += img.pixel(at.x() + dx, at.y() + dy) != background();
    return n;
  };
  ASSERT_EQ(inkAt(first), 0);
  Exit();           // the root menu's second page
  key(Qt::Key_F5);  // hatch
  EXPECT_GT(inkAt(first), 0);
  Exit();  // leaving takes it away
  EXPECT_EQ(inkAt(first), 0);

  key(Qt::Key_F5);  // hatch again
  EXPECT_GT(inkAt(first), 0);
  key(Qt::Key_F4, Qt::ShiftModifier);  // the origin
  click(second);
  EXPECT_GT(inkAt(second), 0) << "drawn at the new origin";
  EXPECT_EQ(inkAt(first), 0) << "taken off the old one";
  EXPECT_EQ(SavevarHatchOrigin().x, drawingAt(second).x);
  Exit();
  Exit();
}

// On the way into the boundary input and at a zoom the picture is drawn
// anew: the marker goes over it again.
TEST_F(HatchGuiTest, TheOriginMarkerStaysWhileABoundaryIsDrawnAndAfterAZoom) {
  SetSavevarHatchOrigin(drawingAt(QPoint(200, 200)));
  auto inkAtOrigin = [&] {
    moveTo(QPoint(2, canvas()->height() - 3));
    const QImage img = screen();
    const QPoint at = pixelOf(SavevarHatchOrigin());
    int n = 0;
    for (int dy = -4; dy <= 4; ++dy)
      for (int dx = -4; dx <= 4; ++dx) n += img.pixel(at.x() + dx, at.y() + dy) != background();
    return n;
  };
  Exit();           // the root menu's second page
  key(Qt::Key_F5);  // hatch
  ASSERT_GT(inkAtOrigin(), 0);
  key(Qt::Key_F8);  // draw a boundary
  EXPECT_GT(inkAtOrigin(), 0) << "still shown while the boundary is drawn";
  const QPoint before = pixelOf(SavevarHatchOrigin());
  wheel(QPoint(300, 150), 1);  // the picture is drawn anew at another scale
  ASSERT_NE(pixelOf(SavevarHatchOrigin()), before);
  EXPECT_GT(inkAtOrigin(), 0);
  Exit();  // no boundary
  Exit();
  Exit();
}

// A new drawing as a user starts one: the shipped patterns, none named yet.
class HatchFirstUseGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("FirstHatch.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
    // As the program starts: no pattern named (an earlier case of this
    // program may have left one).
    SetSvHatchPattern("");
  }
  void Exit() { key(Qt::Key_F10, Qt::ShiftModifier); }
  // A closed square polyline between the two pixels.
  void Square(QPoint lowLeft, QPoint upRight) {
    lgl_addr first = NilAddr(), last = NilAddr();
    for (QPoint q : {lowLeft, QPoint(upRight.x(), lowLeft.y()), upRight, QPoint(lowLeft.x(), upRight.y())}) {
      PvertRecord v;
      polyvert_init(v);
      v.pnt = drawingAt(q);
      ASSERT_TRUE(polyvert_add(v, first, last));
    }
    EntRecord pl = DrawnBoundaryPolyline(first, last, true);
    ASSERT_TRUE(ent_add2lyr(pl, StateRec.props, SavevarCurrentLayer()));
    dwg_redraw(1, false, false);
    MyBitBlast();
    settle();
  }
  // The preview tool window of the pattern and line-type choosers.
  static QWidget* PreviewWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QLatin1String("TBPreviewWin")) return w;
    return nullptr;
  }
  // Pixels of the preview's picture other than its corner's (background).
  static int PreviewInk() {
    const QImage* img = preview_window_image();
    if (!img || img->isNull()) return 0;
    int n = 0;
    for (int y = 0; y < img->height(); ++y)
      for (int x = 0; x < img->width(); ++x) n += img->pixel(x, y) != img->pixel(0, 0);
    return n;
  }
  // The preview floats beside the function keys, below the menus.
  void ExpectPreviewBesideTheKeys() {
    QWidget* w = PreviewWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    const QWidget* keys = mainWindow().FunctionKeys();
    ASSERT_NE(keys, nullptr);
    const int keysRight = mainWindow().mapToGlobal(QPoint(keys->geometry().right(), 0)).x();
    EXPECT_GT(w->x(), keysRight) << "right of the key column";
    EXPECT_GT(w->y(), mainWindow().mapToGlobal(QPoint(0, 0)).y()) << "below the main window's top";
  }
};

// Create > Hatch on a new drawing: the first pick hatches with a shipped
// pattern at that pattern's scale, lines a user can tell apart at the new
// drawing's scale rather than a solid area.
TEST_F(HatchFirstUseGuiTest, TheFirstPickHatchesWithAShippedPatternInOpenLines) {
  const QPoint lowLeft(200, 380), upRight(460, 120);
  Square(lowLeft, upRight);
  menu("mHatch");
  EXPECT_FALSE(TrimBlanks(SvHatchPattern()).empty()) << "a pattern is current";
  click(QPoint(330, 380));  // the square's lower edge: hatched at once
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage shown = screen();
  const QRect inside(lowLeft.x() + 10, upRight.y() + 10, upRight.x() - lowLeft.x() - 20,
                     lowLeft.y() - upRight.y() - 20);
  const double share = double(inkCount(shown, inside)) / (inside.width() * inside.height());
  EXPECT_GT(share, 0.01) << "hatched";
  EXPECT_LT(share, 0.4) << "lines apart, not a solid area";
  Exit();
  Exit();
}

// One hatch after another in the same run of the command: each square
// picked on its edge is hatched at once, the second as the first.
TEST_F(HatchFirstUseGuiTest, EachPickedSquareIsHatchedInTurn) {
  const QRect squares[] = {QRect(QPoint(120, 120), QPoint(300, 300)), QRect(QPoint(380, 120), QPoint(560, 300))};
  for (const QRect& q : squares) {
    menu("mPolyline");
    if (&q == squares) key(Qt::Key_F1);  // rectangles, remembered for the next polyline
    click(q.bottomLeft());
    click(q.topRight());
    Exit();
    Exit();  // the curves menu the polyline was chosen from
  }
  ASSERT_EQ(StoredEntities().size(), 2u);
  menu("mHatch");
  auto inside = [&](const QRect& q) {
    moveTo(QPoint(2, canvas()->height() - 3));
    return inkCount(screen(), q.adjusted(10, 10, -10, -10));
  };
  for (const QRect& q : squares) {
    SCOPED_TRACE(q.left());
    ASSERT_EQ(inside(q), 0);
    click(QPoint(q.center().x(), q.bottom()));  // the lower edge
    EXPECT_GT(inside(q), 50) << "hatched";
    EXPECT_EQ(platform::CurrentMessageSink().panelText(platform::Panel::Error).find(msg_get(101)), std::string::npos)
        << "no entity found";
  }
  Exit();
  Exit();
  SetSavevarPlineInMode(0);
}

// The pattern pick (Shift+F1 of the hatch command) shows its preview window
// beside the keys with the current pattern drawn, before any key is pointed
// at.
TEST_F(HatchFirstUseGuiTest, ThePatternChooserShowsTheCurrentPatternBesideTheKeys) {
  menu("mHatch");
  key(Qt::Key_F1, Qt::ShiftModifier);
  ExpectPreviewBesideTheKeys();
  EXPECT_GT(PreviewInk(), 50) << "the current pattern is drawn";
  Exit();
  Exit();
  Exit();
}

// The line-type chooser of Change (F10 of the root, then its line-type key
// F8) shows the current line type the same way.
TEST_F(HatchFirstUseGuiTest, ChangesLineTypeChooserShowsTheCurrentTypeBesideTheKeys) {
  key(Qt::Key_F10);
  key(Qt::Key_F8);
  ExpectPreviewBesideTheKeys();
  EXPECT_GT(PreviewInk(), 50) << "the current line type is drawn";
  Exit();
}

// The pattern manager reached from the hatch command's key, its Extract
// button given a combined pattern file whose pattern name is too long for a
// file name (the fuzzed input; byte 0 is the harness's). The write of that
// file used to throw out of the button into the event loop, whose handler
// closed the drawing window without saving: the user's edits were gone.
TEST_F(HatchGuiTest, ExtractingAPatternNamedTooLongForAFileKeepsTheDrawingAndWritesAShortenedFile) {
  lgl_addr first = NilAddr(), last = NilAddr();
  for (QPoint q : {QPoint(150, 320), QPoint(450, 320), QPoint(450, 120)}) {
    PvertRecord v;
    polyvert_init(v);
    v.pnt = drawingAt(q);
    ASSERT_TRUE(polyvert_add(v, first, last));
  }
  EntRecord edit = DrawnBoundaryPolyline(first, last, true);
  ASSERT_TRUE(ent_add2lyr(edit, StateRec.props, SavevarCurrentLayer()));  // not saved
  std::string repro;
  ASSERT_EQ(platform::ReadWholeFile(fixturePath("repro/styles-combined-pattern-long-name.bin"), repro), 0);
  writeFile("Drawings/Old patterns.pat", repro.substr(1));
  TDrawform* drawing = window();
  dialogs.clear();

  bool extracted = false;
  whenModalShows([&](QWidget* w) {
    auto* manager = qobject_cast<QDialog*>(w);
    ASSERT_NE(manager, nullptr);
    // Closed however the button ends, as its Close button would.
    struct CloseAfter {
      QDialog* d;
      ~CloseAfter() { d->reject(); }
    } close{manager};
    auto* extract = manager->findChild<QPushButton*>("BtnExtract");
    ASSERT_NE(extract, nullptr);
    answerFileDialog(drawingFile("Old patterns.pat"));
    extract->click();
    extracted = true;
  });
  Exit();           // the root menu's second page
  key(Qt::Key_F5);  // hatch
  key(Qt::Key_F7);  // the pattern manager
  settle();
  EXPECT_TRUE(extracted);
  ASSERT_EQ(DrawingWindows().size(), 1u);
  EXPECT_EQ(window(), drawing);
  EntRecord still;
  EXPECT_TRUE(ent_get(still, lgl_addr{edit.addr}, false));
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text.rfind(msg_get(kMsgPatternNameShortened), 0), 0u) << dialogs[0].text;
  const std::string file = dialogs[0].text.substr(msg_get(kMsgPatternNameShortened).size());
  EXPECT_TRUE(platform::FileExists(HatchPatternFolder() + file)) << file;
  Exit();
  Exit();
}

}  // namespace
}  // namespace krvn::test
