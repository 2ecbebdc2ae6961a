// A DXF file opened the way a user opens a drawing (dropped on the main
// window, as a file named on the command line goes) looks on the canvas as
// the same file brought in with File > Import: the solid hatches whose
// boundaries are edge paths (arcs, elliptic arcs, splines) are filled
// where ezdxf's own picture fills them.
#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDropEvent>
#include <QtTest/QTest>
#include <QtWidgets/QFileDialog>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <limits>
#include <string>

#include "database/address_space.h"
#include "database/entity_store.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "exchange/dwg/dwg_exchange.h"
#include "exchange/dxf_in_picture.h"
#include "exchange/dxf_window_fixture.h"
#include "exchange/ezdxf_script.h"
#include "shell/drawform.h"
#include "shell/drawing_windows.h"
#include "shell/main_window.h"

namespace krvn::test {
namespace {

namespace fs = std::filesystem;

// Solid hatches of edge paths: a slot of lines and half circles in colour
// 242, a half ellipse closed by a line, a spline closed by a line, and a
// rectangle with a round hole; inside a red frame from (0, 0) to (120, 60).
constexpr const char* kHatches = R"(
doc = ezdxf.new('R2010')
msp = doc.modelspace()
doc.layers.new('FRAME')
for a, b in [((0, 0), (120, 0)), ((120, 0), (120, 60)), ((120, 60), (0, 60)), ((0, 60), (0, 0))]:
    msp.add_line(a, b, dxfattribs={'layer': 'FRAME', 'color': 1})
h = msp.add_hatch(color=242)
p = h.paths.add_edge_path()
p.add_line((15, 10), (35, 10))
p.add_arc((35, 20), 10, -90, 90)
p.add_line((35, 30), (15, 30))
p.add_arc((15, 20), 10, 90, 270)
h = msp.add_hatch(color=5)
p = h.paths.add_edge_path()
p.add_ellipse((70, 20), major_axis=(12, 0), ratio=0.6, start_angle=0, end_angle=180)
p.add_line((58, 20), (82, 20))
h = msp.add_hatch(color=1)
p = h.paths.add_edge_path()
p.add_spline(control_points=[(90, 10), (100, 30), (110, 0), (115, 25)], knot_values=[0, 0, 0, 0, 1, 1, 1, 1])
p.add_line((115, 25), (90, 10))
h = msp.add_hatch(color=3)
outer = h.paths.add_edge_path(flags=1)
outer.add_line((10, 40), (50, 40)); outer.add_line((50, 40), (50, 55)); outer.add_line((50, 55), (10, 55))
outer.add_line((10, 55), (10, 40))
hole = h.paths.add_edge_path(flags=16)
hole.add_arc((30, 47.5), 4, 0, 360)
doc.saveas('hatches.dxf')
print('saved')
)";

class DxfOpenRouteTest : public DxfWindowFixture {
 protected:
  void SetUp() override {
    DxfWindowFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_FALSE(RunEzdxf(folder, kHatches).empty());
  }
  // Drags the file over the main window and drops it there; the import's
  // assignment dialog is taken with Enter.
  void Drop(const std::string& nativeFile) {
    whenModalShows([](QWidget* form) { QTest::keyClick(form, Qt::Key_Return); });
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(nativeFile))});
    const QPoint at(40, 80);
    // Handed to the window itself: the application routes a drop only to
    // the target of a drag the platform runs, which a test cannot start.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject&>(mainWindow()).event(&enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject&>(mainWindow()).event(&drop);
    settle();
  }
  // The canvas rectangle of the red frame.
  QRect FrameArea() const {
    point lo, hi;
    if (!FrameCorners(lo, hi)) return {};
    return QRect(pixelOf({lo.x, hi.y, 0}), pixelOf({hi.x, lo.y, 0}));
  }
  PictureMatch Compare() {
    const QRect area = FrameArea();
    EXPECT_GT(area.width(), 50) << "the frame was not found on the canvas";
    if (area.width() <= 50) return {};
    const QImage ez = EzdxfPicture(folder, "hatches.dxf", 0, 0, 120, 60, area.width(), area.height());
    return ComparePictures(ez, screen(), area, background(), 2, 60);
  }
  static void ExpectFilled(const PictureMatch& m, const char* route) {
    ASSERT_GT(m.ezdxfInk, 3000) << route;
    EXPECT_GT(m.FoundShare(), 0.85) << route << ": " << m.found << " of " << m.ezdxfInk << " ezdxf pixels found";
    EXPECT_GT(m.ExpectedShare(), 0.85) << route << ": " << m.canvasExpected << " of " << m.canvasInk;
  }

};

// The file dropped on the main window opens as a drawing of its own whose
// hatches are filled as ezdxf fills them, as after File > Import of the
// same file into a drawing: dropped with no drawing open, and again with
// the imported drawing open.
TEST_F(DxfOpenRouteTest, ADroppedDxfShowsTheFillsOfItsEdgePathHatches) {
  Drop(drawingFile("hatches.dxf"));
  TDrawform* dropped = ActiveDrawingWindow();
  ASSERT_NE(dropped, nullptr) << "the dropped file opened no drawing";
  ExpectFilled(Compare(), "dropped");
  const std::string caption = dropped->Caption();
  CloseDrawingWindow(dropped, false);
  settle();
  ASSERT_EQ(ActiveDrawingWindow(), nullptr);

  TDrawform* imported = newDrawing("Imported.kvd");
  ASSERT_NE(imported, nullptr);
  importFile(drawingFile("hatches.dxf"));
  ExpectFilled(Compare(), "imported");

  Drop(drawingFile("hatches.dxf"));
  ASSERT_NE(ActiveDrawingWindow(), imported) << "the dropped file opens a drawing of its own";
  EXPECT_EQ(ActiveDrawingWindow()->Caption(), caption);
  ExpectFilled(Compare(), "dropped beside a drawing");
}

}  // namespace
}  // namespace krvn::test
