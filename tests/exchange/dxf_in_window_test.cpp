// Drawings of other programs, made by ezdxf, imported through File > Import
// of the real main window, look on the canvas as ezdxf's own picture of the
// same file: the same ink in the same places in the same colours.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QFileDialog>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <limits>
#include <map>
#include <string>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_store.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "exchange/dwg/dwg_exchange.h"
#include "exchange/dxf_in_picture.h"
#include "exchange/ezdxf_script.h"
#include "shell/drawform.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

namespace fs = std::filesystem;

class DxfInWindowTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    dxf::InstallDwgExchangeServices();
    folder = fs::path(drawingFile("x")).parent_path().string();
    fs::create_directories(folder);
  }
  // ezdxf writes name from the script's body (`doc`, `msp` given; the
  // drawing's content lies inside a frame of four lines from (0, 0) to
  // (W, H) on layer FRAME, in red); then File > Import, its assignment
  // dialog taken with Enter.
  void MakeAndImport(const std::string& name, double w, double h, const std::string& body,
                     const std::string& save = "") {
    frameW = w;
    frameH = h;
    const std::string script = "doc = ezdxf.new('" + version + "')\nmsp = doc.modelspace()\ndoc.layers.new('FRAME')\n"
                               "for a, b in [((0, 0), (" + std::to_string(w) + ", 0)), ((" + std::to_string(w) +
                               ", 0), (" + std::to_string(w) + ", " + std::to_string(h) + ")), ((" +
                               std::to_string(w) + ", " + std::to_string(h) + "), (0, " + std::to_string(h) +
                               ")), ((0, " + std::to_string(h) + "), (0, 0))]:\n"
                               "    msp.add_line(a, b, dxfattribs={'layer': 'FRAME', 'color': 1})\n" + body +
                               "\n" + (save.empty() ? "doc.saveas('" + name + "')" : save) + "\nprint('saved')\n";
    ASSERT_FALSE(RunEzdxf(folder, script).empty());
    whenModalShows([this, name](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dialog, nullptr) << "a file dialog was expected";
      whenModalShows([](QWidget* form) { QTest::keyClick(form, Qt::Key_Return); });
      dialog->selectFile(QString::fromStdString(drawingFile(name)));
      static_cast<QDialog*>(dialog)->accept();
    });
    menu("mImport");
    settle();
  }
  // The canvas rectangle of the frame: its lines' ends in the drawing.
  QRect FrameArea() const {
    point lo, hi;
    if (!FrameCorners(lo, hi)) return {};
    return QRect(pixelOf({lo.x, hi.y, 0}), pixelOf({hi.x, lo.y, 0}));
  }
  PictureMatch Compare(const std::string& name, int radius = 2, int tolerance = 40) {
    const QRect area = FrameArea();
    EXPECT_GT(area.width(), 50) << "the frame was not found on the canvas";
    if (area.width() <= 50) return {};
    const QImage ez = EzdxfPicture(folder, name, 0, 0, frameW, frameH, area.width(), area.height());
    return ComparePictures(ez, screen(), area, background(), radius, tolerance);
  }

  std::string folder;
  double frameW = 0, frameH = 0;
  std::string version = "R2010";  // of the files MakeAndImport writes
};

// A colour chart: lines of pen 7, BYLAYER on a layer of colour 7, every
// index 1 to 255 and true colours, on the shipped white canvas.
TEST_F(DxfInWindowTest, EveryColourShowsAsEzdxfDrawsIt) {
  ASSERT_NE(newDrawing("Colours.kvd"), nullptr);
  MakeAndImport("colours.dxf", 100, 80, R"(
doc.layers.new('SEVEN', dxfattribs={'color': 7})
doc.layers.new('ORANGE', dxfattribs={'color': 30})
for i in range(8):
    msp.add_line((2, 2 + i), (40, 2 + i), dxfattribs={'color': 7})
    msp.add_line((50, 2 + i), (90, 2 + i), dxfattribs={'layer': 'SEVEN'})
msp.add_line((2, 12), (40, 12), dxfattribs={'layer': 'ORANGE'})
for n in range(1, 256):
    row, col = divmod(n - 1, 16)
    x, y = 2 + col * 6, 16 + row * 4
    for k in range(2):
        msp.add_line((x, y + k * 0.5), (x + 4, y + k * 0.5), dxfattribs={'color': n})
for k, rgb in enumerate([(10, 200, 30), (200, 100, 50), (20, 40, 220)]):
    e = msp.add_line((50, 12 + k), (90, 12 + k), dxfattribs={'color': 3})
    e.rgb = rgb
)");
  const PictureMatch m = Compare("colours.dxf");
  ASSERT_GT(m.ezdxfInk, 500);
  EXPECT_GT(m.FoundShare(), 0.9) << m.found << " of " << m.ezdxfInk << " ezdxf pixels found";
  EXPECT_GT(m.ExpectedShare(), 0.9) << m.canvasExpected << " of " << m.canvasInk;
}

// The format's seven kinds of dimension in a millimetre drawing, in the
// model space and inside a block, with a style's sizes and the overrides
// of one dimension's own: each shows as its geometry block draws it.
TEST_F(DxfInWindowTest, DimensionsShowAsTheirGeometryBlocks) {
  ASSERT_NE(newDrawing("Dims.kvd"), nullptr);
  MakeAndImport("dims.dxf", 300, 200, R"(
doc.units = 4
doc.header['$INSUNITS'] = 4
doc.dimstyles.new('PLAN', dxfattribs={'dimasz': 2.5, 'dimexo': 1.25, 'dimexe': 2, 'dimgap': 1, 'dimtxt': 3.5,
                                      'dimscale': 1, 'dimtsz': 0, 'dimblk': ''})
def dims(space, y):
    space.add_linear_dim(base=(10, y + 15), p1=(10, y), p2=(90, y), dimstyle='PLAN').render()
    space.add_aligned_dim(p1=(110, y), p2=(170, y + 30), distance=8, dimstyle='PLAN').render()
    space.add_linear_dim(base=(190, y + 15), p1=(190, y), p2=(270, y), dimstyle='PLAN',
                         override={'dimtsz': 2, 'dimexe': 4}).render()
dims(msp, 10)
msp.add_radius_dim(center=(40, 80), radius=20, angle=45, dimstyle='PLAN').render()
msp.add_diameter_dim(center=(110, 80), radius=20, angle=30, dimstyle='PLAN').render()
msp.add_angular_dim_2l(base=(200, 95), line1=((170, 70), (230, 70)), line2=((170, 70), (220, 110)),
                       dimstyle='PLAN').render()
msp.add_ordinate_x_dim(feature_location=(260, 70), offset=(10, 20), origin=(250, 60), dimstyle='PLAN').render()
blk = doc.blocks.new('DIMS', base_point=(100, 20))
dims(blk, 0)
msp.add_blockref('DIMS', (100, 150))
msp.add_blockref('DIMS', (180, 140), dxfattribs={'xscale': 0.5, 'yscale': 0.5, 'rotation': 30})
)");
  // The measurements are written in the drawing's own format ("80.000 mm"
  // where the block has "80"): the canvas has more text ink than ezdxf.
  const PictureMatch m = Compare("dims.dxf", 3);
  ASSERT_GT(m.ezdxfInk, 500);
  EXPECT_GT(m.FoundShare(), 0.85) << m.found << " of " << m.ezdxfInk << " ezdxf pixels found";
  EXPECT_GT(m.ExpectedShare(), 0.7) << m.canvasExpected << " of " << m.canvasInk;
}

// Solid hatches whose boundaries are edge paths of lines, arcs, elliptic
// arcs and splines (one in colour 242), and one with a hole: each keeps its
// fill where ezdxf fills.
TEST_F(DxfInWindowTest, EdgePathHatchesKeepTheirFill) {
  ASSERT_NE(newDrawing("Hatches.kvd"), nullptr);
  MakeAndImport("hatches.dxf", 120, 60, R"(
def slot(hatch, x):
    p = hatch.paths.add_edge_path()
    p.add_line((x, 10), (x + 20, 10))
    p.add_arc((x + 20, 20), 10, -90, 90)
    p.add_line((x + 20, 30), (x, 30))
    p.add_arc((x, 20), 10, 90, 270)
h = msp.add_hatch(color=242)
slot(h, 15)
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
)");
  const PictureMatch m = Compare("hatches.dxf", 2, 60);
  ASSERT_GT(m.ezdxfInk, 3000);
  EXPECT_GT(m.FoundShare(), 0.85) << m.found << " of " << m.ezdxfInk << " ezdxf pixels found";
  EXPECT_GT(m.ExpectedShare(), 0.85) << m.canvasExpected << " of " << m.canvasInk;
}

// Polylines with widths: the strokes of a "45" of one width each (the
// "5" with an arc), a closed square ring and a segment that widens and
// narrows again, as R12 POLYLINEs (widths from the polyline's defaults or
// the vertices') and as LWPOLYLINEs: each is filled as the band of its
// widths where ezdxf fills it, not drawn as a thin line.
TEST_F(DxfInWindowTest, WidePolylinesAreFilledBandsOfTheirWidths) {
  const struct {
    const char* version;
    const char* name;
    const char* band;  // band(points, format, width, colour, close)
  } cases[] = {
      {"R12", "wide12.dxf",
       "def band(pts, fmt, w, colour, close=False):\n"
       "    a = {'color': colour}\n"
       "    if w: a.update(default_start_width=w, default_end_width=w)\n"
       "    msp.add_polyline2d(pts, format=fmt, close=close, dxfattribs=a)\n"},
      {"R2010", "wide2010.dxf",
       "def band(pts, fmt, w, colour, close=False):\n"
       "    a = {'color': colour}\n"
       "    if w: a.update(const_width=w)\n"
       "    msp.add_lwpolyline(pts, format=fmt, close=close, dxfattribs=a)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    version = c.version;
    ASSERT_NE(newDrawing(std::string(c.name) + ".kvd"), nullptr);
    MakeAndImport(c.name, 180, 60, std::string(c.band) + R"(
band([(22, 10), (22, 50), (6, 22), (30, 22)], 'xy', 3, 5)
band([(62, 50), (44, 50), (42, 33, -1), (42, 12)], 'xyb', 3, 5)
band([(80, 15), (110, 15), (110, 45), (80, 45)], 'xy', 4, 1, close=True)
band([(125, 10, 0, 10, 0), (145, 10, 10, 0, 0), (170, 40, 0, 0, 0)], 'xyseb', 0, 3)
)");
    const PictureMatch m = Compare(c.name, 2, 60);
    ASSERT_GT(m.ezdxfInk, 3000);
    EXPECT_GT(m.FoundShare(), 0.9) << m.found << " of " << m.ezdxfInk << " ezdxf pixels found";
    EXPECT_GT(m.ExpectedShare(), 0.9) << m.canvasExpected << " of " << m.canvasInk;
  }
}

// Texts: ALIGNED and FIT run along their baseline between their two
// points, multi-line texts break at their paragraph breaks and wrap at
// their widths, and one of twice the line spacing keeps its lines that far
// apart. Each text's ink covers the box ezdxf's covers (the
// fonts differ, the places not).
TEST_F(DxfInWindowTest, TextsCoverWhatEzdxfCovers) {
  ASSERT_NE(newDrawing("Texts.kvd"), nullptr);
  MakeAndImport("texts.dxf", 200, 100, R"(
from ezdxf.enums import TextEntityAlignment
msp.add_text('ALIGNED', height=4).set_placement((10, 80), (90, 95), align=TextEntityAlignment.ALIGNED)
msp.add_text('FIT', height=5).set_placement((110, 80), (190, 80), align=TextEntityAlignment.FIT)
msp.add_mtext('LIVING ROOM\\P20x12\\PKITCHEN', dxfattribs={'char_height': 4, 'insert': (10, 60)})
msp.add_mtext('one two three four five six seven eight nine ten',
              dxfattribs={'char_height': 4, 'insert': (110, 60), 'width': 40})
msp.add_mtext('alpha beta gamma delta epsilon zeta eta theta',
              dxfattribs={'char_height': 4, 'insert': (110, 20), 'width': 30})
msp.add_mtext('ONE\\PTWO\\PTHREE', dxfattribs={'char_height': 3, 'insert': (10, 27), 'line_spacing_factor': 2})
)");
  const QRect area = FrameArea();
  ASSERT_GT(area.width(), 50);
  const QImage ez = EzdxfPicture(folder, "texts.dxf", 0, 0, 200, 100, area.width(), area.height());
  ASSERT_FALSE(ez.isNull());
  const QImage canvasImage = screen().copy(area);
  if (const char* dump = std::getenv("KRVN_PICTURE_DUMP")) {
    ez.save(QString::fromUtf8(dump) + "/ezdxf.png");
    canvasImage.save(QString::fromUtf8(dump) + "/canvas.png");
  }
  const double px = area.width() / 200.0;  // pixels per file unit
  // The regions of the texts, in file units: x0, y0, x1, y1.
  const struct {
    const char* what;
    double x0, y0, x1, y1;
  } regions[] = {{"ALIGNED", 5, 75, 99, 99}, {"FIT", 105, 75, 195, 92}, {"breaks", 5, 30, 95, 66},
                 {"wrapped", 105, 22, 195, 66}, {"second wrapped", 105, 1, 195, 21}, {"spaced", 5, 1, 95, 29}};
  for (const auto& r : regions) {
    const QRect rect(QPoint(static_cast<int>(r.x0 * px), static_cast<int>((100 - r.y1) * px)),
                     QPoint(static_cast<int>(r.x1 * px), static_cast<int>((100 - r.y0) * px)));
    const QRect a = InkBox(ez, rect, qRgb(255, 255, 255));
    const QRect b = InkBox(canvasImage, rect.intersected(canvasImage.rect().adjusted(2, 2, -2, -2)), background());
    ASSERT_FALSE(a.isEmpty()) << r.what;
    ASSERT_FALSE(b.isEmpty()) << r.what << " shows nothing";
    const int tol = std::max(6, static_cast<int>(2.5 * px));
    EXPECT_NEAR(b.left(), a.left(), tol) << r.what;
    EXPECT_NEAR(b.top(), a.top(), tol) << r.what;
    if (std::string(r.what).find("wrapped") == std::string::npos) {
      EXPECT_NEAR(b.right(), a.right(), tol) << r.what;
      EXPECT_NEAR(b.bottom(), a.bottom(), tol) << r.what;
    } else {
      // Where the words break depends on the font's widths: the text stays
      // inside its column and takes several lines.
      EXPECT_LE(b.right(), a.right() + tol) << r.what;
      EXPECT_GT(b.height(), 3 * 4 * px) << r.what;
    }
  }
}


// Multi-line texts of no width at each of the nine attachments, and texts
// turned by their rotation alone (degrees, group 50) or by a direction
// vector that wins over it: each stands on its point as ezdxf draws it.
// The fonts' widths differ, so a text is judged by the edge or the middle
// its attachment names, a turned one by the middle and the size of its
// ink.
TEST_F(DxfInWindowTest, MultiLineTextsStandOnTheirAttachmentAndRotation) {
  ASSERT_NE(newDrawing("Attach.kvd"), nullptr);
  MakeAndImport("attach.dxf", 300, 200, R"(
for a in range(1, 10):
    row, col = divmod(a - 1, 3)
    msp.add_mtext('HALL 12', dxfattribs={'char_height': 5, 'insert': (50 + col * 100, 180 - row * 35),
                                         'attachment_point': a})
msp.add_mtext('WIDE HALL\\PX', dxfattribs={'char_height': 5, 'insert': (250, 75), 'attachment_point': 5})
for x, rotation, a in ((35, 45, 1), (100, 45, 5), (165, 90, 9), (230, 300, 5)):
    msp.add_mtext('HALL 12', dxfattribs={'char_height': 5, 'insert': (x, 35), 'attachment_point': a,
                                         'rotation': rotation})
t = msp.add_mtext('HALL 12', dxfattribs={'char_height': 5, 'insert': (150, 75), 'attachment_point': 5,
                                         'rotation': 10})
t.dxf.text_direction = (0, 1, 0)
)");
  const QRect area = FrameArea();
  ASSERT_GT(area.width(), 50);
  const QImage ez = EzdxfPicture(folder, "attach.dxf", 0, 0, 300, 200, area.width(), area.height());
  ASSERT_FALSE(ez.isNull());
  const QImage canvasImage = screen().copy(area);
  if (const char* dump = std::getenv("KRVN_PICTURE_DUMP")) {
    ez.save(QString::fromUtf8(dump) + "/ezdxf.png");
    canvasImage.save(QString::fromUtf8(dump) + "/canvas.png");
  }
  const double px = area.width() / 300.0;  // pixels per file unit
  const auto box = [&](const QImage& image, double x, double y, double rx, double ry, QRgb bg) {
    const QRect r(QPoint(static_cast<int>((x - rx) * px), static_cast<int>((200 - y - ry) * px)),
                  QPoint(static_cast<int>((x + rx) * px), static_cast<int>((200 - y + ry) * px)));
    return InkBox(image, r.intersected(image.rect().adjusted(2, 2, -2, -2)), bg);
  };
  const int tol = std::max(5, static_cast<int>(1.5 * px));
  // Column 0 judges the left edge, 1 the middle, 2 the right edge; row 0
  // the top, 1 the middle, 2 the bottom.
  const auto along = [](const QRect& b, int k, bool vertical) {
    const int lo = vertical ? b.top() : b.left(), hi = vertical ? b.bottom() : b.right();
    return k == 0 ? lo : k == 1 ? (lo + hi) / 2 : hi;
  };
  for (int a = 1; a <= 9; ++a) {
    const int row = (a - 1) / 3, col = (a - 1) % 3;
    const double x = 50 + col * 100, y = 180 - row * 35;
    const QRect e = box(ez, x, y, 40, 14, qRgb(255, 255, 255));
    const QRect c = box(canvasImage, x, y, 40, 14, background());
    ASSERT_FALSE(e.isEmpty()) << "attachment " << a;
    ASSERT_FALSE(c.isEmpty()) << "attachment " << a << " shows nothing";
    EXPECT_NEAR(along(c, col, false), along(e, col, false), tol) << "attachment " << a << " across";
    EXPECT_NEAR(along(c, row, true), along(e, row, true), tol) << "attachment " << a << " up and down";
  }
  const struct {
    const char* what;
    double x, y, r;  // the text's point and the half size of its region
  } turned[] = {{"two lines centred", 250, 75, 22},           {"45 degrees from its top left", 35, 35, 30},
                {"45 degrees about its middle", 100, 35, 30},  {"90 degrees from its bottom right", 165, 35, 30},
                {"300 degrees about its middle", 230, 35, 30}, {"by its direction vector", 150, 75, 22}};
  for (const auto& t : turned) {
    const QRect e = box(ez, t.x, t.y, t.r, t.r, qRgb(255, 255, 255));
    const QRect c = box(canvasImage, t.x, t.y, t.r, t.r, background());
    ASSERT_FALSE(e.isEmpty()) << t.what;
    ASSERT_FALSE(c.isEmpty()) << t.what << " shows nothing";
    EXPECT_NEAR(c.center().x(), e.center().x(), tol) << t.what;
    EXPECT_NEAR(c.center().y(), e.center().y(), tol) << t.what;
    EXPECT_NEAR(c.width(), e.width(), 2 * tol) << t.what;
    EXPECT_NEAR(c.height(), e.height(), 2 * tol) << t.what;
  }
}

// The colour most of a region's ink has: the fonts' shapes differ between
// the two pictures, their colours must not.
QRgb MainInk(const QImage& image, const QRect& area, QRgb background) {
  std::map<QRgb, int> counts;
  for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
    for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x) {
      const QRgb c = image.pixel(x, y);
      if (std::abs(qRed(c) - qRed(background)) + std::abs(qGreen(c) - qGreen(background)) +
              std::abs(qBlue(c) - qBlue(background)) > 60)
        ++counts[c & 0xffffff];
    }
  QRgb best = 0;
  int most = 0;
  for (const auto& [c, n] : counts)
    if (n > most) most = n, best = c;
  return best;
}

// Multi-line texts take their colour as lines do: an index above the
// palette's first ten, a true colour, and BYLAYER on a layer of colour 30.
TEST_F(DxfInWindowTest, MultiLineTextsShowInTheirOwnColours) {
  ASSERT_NE(newDrawing("TextColours.kvd"), nullptr);
  MakeAndImport("textcolours.dxf", 200, 100, R"(
doc.layers.new('ORANGE', dxfattribs={'color': 30})
msp.add_mtext('KITCHEN', dxfattribs={'char_height': 8, 'insert': (10, 90), 'color': 30})
msp.add_mtext('LIVING', dxfattribs={'char_height': 8, 'insert': (110, 90), 'color': 170})
t = msp.add_mtext('HALL', dxfattribs={'char_height': 8, 'insert': (10, 40)})
t.rgb = (10, 150, 90)
msp.add_mtext('STAIRS', dxfattribs={'char_height': 8, 'insert': (110, 40), 'layer': 'ORANGE'})
)");
  const QRect area = FrameArea();
  ASSERT_GT(area.width(), 50);
  const QImage ez = EzdxfPicture(folder, "textcolours.dxf", 0, 0, 200, 100, area.width(), area.height());
  ASSERT_FALSE(ez.isNull());
  const QImage canvasImage = screen().copy(area);
  const double px = area.width() / 200.0;
  const struct {
    const char* what;
    double x0, y0, x1, y1;
  } regions[] = {{"ACI 30", 5, 75, 95, 95}, {"ACI 170", 105, 75, 195, 95}, {"true colour", 5, 25, 95, 45},
                 {"BYLAYER 30", 105, 25, 195, 45}};
  for (const auto& r : regions) {
    const QRect rect(QPoint(static_cast<int>(r.x0 * px), static_cast<int>((100 - r.y1) * px)),
                     QPoint(static_cast<int>(r.x1 * px), static_cast<int>((100 - r.y0) * px)));
    const QRgb want = MainInk(ez, rect, qRgb(255, 255, 255));
    const QRgb got = MainInk(canvasImage, rect, background());
    EXPECT_NEAR(qRed(got), qRed(want), 40) << r.what;
    EXPECT_NEAR(qGreen(got), qGreen(want), 40) << r.what;
    EXPECT_NEAR(qBlue(got), qBlue(want), 40) << r.what;
  }
}

}  // namespace
}  // namespace krvn::test

namespace krvn::test {
namespace {

// The first view after an import frames the model's entities with a margin
// all round, as zoom to extents does, whatever their size and place: a
// small square, a drawing away from the origin, a sheet whose paper space
// reaches far beyond its model.
TEST_F(DxfInWindowTest, TheFirstViewFramesTheModelWithAMargin) {
  const struct {
    const char* name;
    double w, h;
    const char* body;
  } cases[] = {
      {"square10.dxf", 10, 10, "doc.header['$INSUNITS'] = 4"},
      {"square20.dxf", 20, 20, ""},
      {"wide.dxf", 400, 30, "msp.add_circle((200, 15), 5)"},
      {"sheet.dxf", 50, 40,
       "psp = doc.layout('Layout1')\npsp.add_line((-500, -500), (900, 700))\n"
       "psp.add_viewport(center=(200, 150), size=(300, 200), view_center_point=(25, 20), view_height=60)"},
  };
  for (const auto& c : cases) {
    ASSERT_NE(newDrawing(std::string(c.name) + ".kvd"), nullptr) << c.name;
    MakeAndImport(c.name, c.w, c.h, c.body);
    const QRect view = canvas()->rect();
    const QRect area = FrameArea();
    // A thirtieth of the view's smaller side is margin at least; the frame
    // fills the view along one of its sides to at least two thirds.
    const int margin = std::min(view.width(), view.height()) / 30;
    EXPECT_GE(area.left(), margin) << c.name << " " << area.left();
    EXPECT_GE(area.top(), margin) << c.name << " " << area.top();
    EXPECT_LE(area.right(), view.right() - margin) << c.name << " " << area.right() << " of " << view.right();
    EXPECT_LE(area.bottom(), view.bottom() - margin) << c.name << " " << area.bottom() << " of " << view.bottom();
    EXPECT_TRUE(area.width() > view.width() * 2 / 3 || area.height() > view.height() * 2 / 3)
        << c.name << " " << area.width() << "x" << area.height() << " in " << view.width() << "x" << view.height();
  }
}

}  // namespace
}  // namespace krvn::test

namespace krvn::test {
namespace {

// A multi-line text of many lines whose words change colour inline (by
// number, with and without the ";", and by true colour) shows every line,
// where ezdxf shows them.
TEST_F(DxfInWindowTest, MultiLineTextWithInlineColoursShowsEveryLine) {
  ASSERT_NE(newDrawing("InlineColours.kvd"), nullptr);
  MakeAndImport("inlinecolours.dxf", 120, 160, R"(
lines = []
for k in range(25):
    lines.append('ROW %d \\C1;RED\\C5 BLUE \\c65280;GREEN \\C256;PLAIN' % k)
msp.add_mtext('\\P'.join(lines), dxfattribs={'char_height': 4, 'insert': (5, 155), 'width': 110})
)");
  const QRect area = FrameArea();
  ASSERT_GT(area.width(), 50);
  const QImage ez = EzdxfPicture(folder, "inlinecolours.dxf", 0, 0, 120, 160, area.width(), area.height());
  ASSERT_FALSE(ez.isNull());
  // Each fifth of the text's height holds each of its four colours (the
  // text's own black, red, blue and green) on the canvas as in ezdxf's.
  const QImage canvasImage = screen().copy(area);
  const QRgb colours[] = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0)};
  auto count = [](const QImage& image, const QRect& r, QRgb c) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (x >= 0 && y >= 0 && x < image.width() && y < image.height() && PictureColoursClose(image.pixel(x, y), c, 60))
          ++n;
    return n;
  };
  for (int band = 0; band < 5; ++band) {
    const int y0 = area.height() * (1 + band * 6) / 32, y1 = area.height() * (1 + (band + 1) * 6) / 32;
    const QRect rect(QPoint(area.width() / 30, y0), QPoint(area.width() * 29 / 30, y1));
    for (const QRgb c : colours) {
      const int want = count(ez, rect, c), got = count(canvasImage, rect, c);
      EXPECT_GT(want, 100) << band;
      EXPECT_GT(got, want / 4) << "band " << band << " colour " << std::hex << c << ": " << std::dec << got << " of "
                               << want;
    }
  }
}

// Clipped block references: a rectangle in the block's coordinates (the
// form ezdxf writes), a polygon picked in the drawing round a turned and
// scaled reference with the reference's inverse (the form of the program
// that clipped it), and one whose boundary lies in a frame of its own. Each
// shows what its boundary leaves, where ezdxf draws it clipped to the
// picked polygon.
TEST_F(DxfInWindowTest, ClippedBlockReferencesShowWhatTheirBoundaryLeaves) {
  ASSERT_NE(newDrawing("Xclip.kvd"), nullptr);
  MakeAndImport("xclip.dxf", 120, 70, R"(
from ezdxf.math import Matrix44
blk = doc.blocks.new('GRID')
for k in range(21):
    blk.add_line((k, 0), (k, 20))
    blk.add_line((0, k), (20, k))
blk.add_circle((10, 10), 8)
filters, picks = [], []
def clipped(at, angle, sx, sy, wcs, form):
    ins = msp.add_blockref('GRID', at, dxfattribs={'rotation': angle, 'xscale': sx, 'yscale': sy, 'color': 5})
    inv = ins.matrix44()
    inv.inverse()
    t = Matrix44()
    if form == 'block':
        pts, a = list(inv.transform_vertices(wcs)), Matrix44()
        pts = [pts[0], pts[2]]
    elif form == 'drawing':
        pts, a = wcs, inv
    else:
        t = Matrix44.translate(-7, 3, 0)
        pts, a = list(t.transform_vertices(wcs)), inv
    ins.new_extension_dict().dictionary.add_new_dict('ACAD_FILTER', hard_owned=True).add_xrecord('SPATIAL').reset(
        [(1, 'KVCLIP%d' % len(filters))])
    filters.append((pts, a, t))
    picks.append(wcs)
clipped((10, 10), 0, 1, 1, [(14.5, 14.5), (25.5, 14.5), (25.5, 25.5), (14.5, 25.5)], 'block')
clipped((40, 10), 30, 1.5, 1.5, [(45, 15), (60, 12), (62, 35), (50, 30)], 'drawing')
clipped((70, 45), -20, 2, 1, [(78, 44), (104, 34), (100, 48), (84, 52)], 'frame')
)",
                R"(
# ezdxf has no spatial filter of its own: each reference's placeholder
# record becomes its filter, matrices as 4 x 3 rows for column vectors.
import io
out = io.StringIO()
doc.write(out)
lines = out.getvalue().split('\n')
tags = [(lines[i].strip(), lines[i + 1]) for i in range(0, len(lines) - 1, 2)]
res, k = [], 0
while k < len(tags):
    j = k + 1
    while j < len(tags) and tags[j][0] != '0':
        j += 1
    body = tags[k + 1:j]
    mark = [v for c, v in body if c == '1' and v.startswith('KVCLIP')]
    if tags[k] != ('0', 'XRECORD') or not mark:
        res += tags[k:j]
        k = j
        continue
    pts, a, t = filters[int(mark[0][6:])]
    res.append(('0', 'SPATIAL_FILTER'))
    res += [(c, v) for c, v in body if c in ('5', '102', '330')]
    res += [('100', 'AcDbFilter'), ('100', 'AcDbSpatialFilter'), ('70', str(len(pts)))]
    for p in pts:
        res += [('10', repr(p[0])), ('20', repr(p[1]))]
    res += [('210', '0.0'), ('220', '0.0'), ('230', '1.0'), ('11', '0.0'), ('21', '0.0'), ('31', '0.0')]
    res += [('71', '1'), ('72', '0'), ('73', '0')]
    for m in (a, t):
        res += [('40', repr(m[c, r])) for r in range(3) for c in range(4)]
    k = j
open('xclip.dxf', 'w').write(''.join('%3s\n%s\n' % tv for tv in res))
open('xclip_picks.txt', 'w').write(repr(picks))
)");
  const QRect area = FrameArea();
  ASSERT_GT(area.width(), 50);
  const QImage ez = EzdxfPicture(folder, "xclip.dxf", 0, 0, 120, 70, area.width(), area.height(), "msp",
                                 "xclip_picks.txt");
  ASSERT_FALSE(ez.isNull());
  // Inside the frame: ezdxf's picture holds only two of its sides.
  const QRect inner = area.adjusted(4, 4, -4, -4);
  const PictureMatch m = ComparePictures(ez.copy(4, 4, inner.width(), inner.height()), screen(), inner, background());
  ASSERT_GT(m.ezdxfInk, 3000);
  EXPECT_GT(m.FoundShare(), 0.85) << m.found << " of " << m.ezdxfInk << " ezdxf pixels found";
  EXPECT_GT(m.ExpectedShare(), 0.85) << m.canvasExpected << " of " << m.canvasInk;
}

// Multi-line texts in columns: static columns of a width and a gutter, in
// the embedded object newer files hold and as the linked texts of older
// ones, and a text of a width without columns whose column break starts
// its next column one width along. Each column's ink starts where ezdxf's
// does, and stays within its column.
TEST_F(DxfInWindowTest, MultiLineTextColumnsStandSideBySide) {
  for (const char* release : {"R2018", "R2010"}) {
    SCOPED_TRACE(release);
    version = release;
    ASSERT_NE(newDrawing(std::string("Columns") + release + ".kvd"), nullptr);
    MakeAndImport(std::string("columns") + release + ".dxf", 200, 100, R"(
msp.add_mtext_static_columns(['ALPHA ONE', 'BETA TWO', 'GAMMA THREE'], width=30, gutter_width=8, height=20,
                             dxfattribs={'char_height': 4, 'insert': (10, 90)})
msp.add_mtext('LEFT SIDE\\NRIGHT SIDE', dxfattribs={'char_height': 4, 'insert': (10, 40), 'width': 40})
)");
    const QRect area = FrameArea();
    ASSERT_GT(area.width(), 50);
    const QImage ez =
        EzdxfPicture(folder, std::string("columns") + release + ".dxf", 0, 0, 200, 100, area.width(), area.height());
    ASSERT_FALSE(ez.isNull());
    const QImage canvasImage = screen().copy(area);
    if (const char* dump = std::getenv("KRVN_PICTURE_DUMP")) {
      ez.save(QString::fromUtf8(dump) + "/ezdxf-" + release + ".png");
      canvasImage.save(QString::fromUtf8(dump) + "/canvas-" + release + ".png");
    }
    const double px = area.width() / 200.0;
    // The columns, in file units: x0, y0, x1, y1.
    const struct {
      double x0, y0, x1, y1;
    } columns[] = {{9, 70, 40, 95}, {47, 70, 78, 95}, {85, 70, 116, 95}, {9, 28, 49, 45}, {49, 28, 90, 45}};
    const int tol = std::max(6, static_cast<int>(2.5 * px));
    for (size_t k = 0; k < std::size(columns); ++k) {
      const auto& c = columns[k];
      const QRect rect(QPoint(static_cast<int>(c.x0 * px), static_cast<int>((100 - c.y1) * px)),
                       QPoint(static_cast<int>(c.x1 * px), static_cast<int>((100 - c.y0) * px)));
      const QRect a = InkBox(ez, rect, qRgb(255, 255, 255));
      const QRect b = InkBox(canvasImage, rect, background());
      ASSERT_FALSE(a.isEmpty()) << "column " << k;
      ASSERT_FALSE(b.isEmpty()) << "column " << k << " shows nothing";
      EXPECT_NEAR(b.left(), a.left(), tol) << "column " << k;
      EXPECT_NEAR(b.top(), a.top(), tol) << "column " << k;
      EXPECT_LE(b.right(), rect.right() - 2) << "column " << k << " runs into the next";
    }
  }
}

}  // namespace
}  // namespace krvn::test
