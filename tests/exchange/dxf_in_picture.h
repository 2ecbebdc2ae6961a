// ezdxf's own picture of a DXF file (its drawing add-on over matplotlib, on
// a white canvas, without smoothing) at given extents and size in pixels,
// and its comparison with what the canvas shows of the imported drawing:
// every ezdxf ink pixel must find ink of its colour near the same place on
// the canvas, and the canvas's ink must lie where ezdxf drew.
#pragma once

#include <QtGui/QColor>
#include <QtGui/QImage>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "database/address_space.h"
#include "database/entity_store.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "exchange/ezdxf_script.h"

namespace krvn::test {

// The corners of the frame the tests draw round a file's content: the ends
// of the lines on layer FRAME of the active drawing; false without them.
inline bool FrameCorners(point& lowerLeft, point& upperRight) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return false;
  double x0 = std::numeric_limits<double>::max(), y0 = x0, x1 = -x0, y1 = -x0;
  LyrRecord l;
  for (lgl_addr la = space->firstLayer; !isnil(la) && ReadLayerRecord(space, la, l); la = l.next) {
    std::string layerName = GetFullLayerName(l);
    for (char& c : layerName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (layerName != "FRAME") continue;
    EntRecord e;
    int guard = 0;
    for (lgl_addr a = l.entfirst; !isnil(a) && guard++ < 100 && ent_getin(e, space, a, false); a = e.next) {
      if (e.kind != kEntLine) continue;
      for (const point& p : {e.line.p1, e.line.p2}) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
      }
    }
  }
  if (x1 < x0) return false;
  lowerLeft = point{x0, y0, 0};
  upperRight = point{x1, y1, 0};
  return true;
}

// The file's picture of the window (x0, y0)..(x1, y1) in file units as an
// image of width by height pixels; a null image when ezdxf fails. layout is
// "msp" or the name of a paper-space layout. ezdxf's add-on draws a block
// reference whole: given insertClips, a file in the folder holding a Python
// list of polygons (file units), the layout's block references are drawn
// one by one, each clipped to its polygon by matplotlib.
inline QImage EzdxfPicture(const std::string& folder, const std::string& file, double x0, double y0, double x1,
                           double y1, int width, int height, const std::string& layout = "msp",
                           const std::string& insertClips = "") {
  const std::string layoutExpr = layout == "msp" ? "doc.modelspace()" : "doc.layouts.get('" + layout + "')";
  const std::string script = R"(
import matplotlib
matplotlib.use('Agg')
matplotlib.rcParams['lines.antialiased'] = False
matplotlib.rcParams['patch.antialiased'] = False
matplotlib.rcParams['lines.linewidth'] = 1
import matplotlib.pyplot as plt
from ezdxf.addons.drawing import RenderContext, Frontend
from ezdxf.addons.drawing.matplotlib import MatplotlibBackend
from ezdxf.addons.drawing.properties import LayoutProperties
name = ')" + file + R"('
doc = ezdxf.readfile(name)
layout = )" + layoutExpr + R"(
fig = plt.figure(figsize=()" + std::to_string(width) + "/100, " + std::to_string(height) + R"(/100), dpi=100)
ax = fig.add_axes([0, 0, 1, 1])
ctx = RenderContext(doc)
props = LayoutProperties.from_layout(layout)
props.set_colors('#FFFFFF')
backend = MatplotlibBackend(ax, adjust_figure=False)
frontend = Frontend(ctx, backend)
clips = ')" + insertClips + R"('
if not clips:
    frontend.draw_layout(layout, finalize=True, layout_properties=props)
else:
    import ast
    from matplotlib.patches import Polygon
    polygons = ast.literal_eval(open(clips).read())
    frontend.draw_layout(layout, finalize=False, filter_func=lambda e: e.dxftype() != 'INSERT', layout_properties=props)
    for insert, polygon in zip(layout.query('INSERT'), polygons):
        before = set(ax.get_children())
        frontend.draw_entities([insert])
        for artist in set(ax.get_children()) - before:
            artist.set_clip_path(Polygon(polygon, closed=True, transform=ax.transData))
    backend.finalize()
ax.set_xlim()" + std::to_string(x0) + ", " + std::to_string(x1) + R"()
ax.set_ylim()" + std::to_string(y0) + ", " + std::to_string(y1) + R"()
ax.axis('off')
fig.savefig('ezdxf_picture.png', dpi=100, facecolor='#FFFFFF')
print('drawn')
)";
  if (RunEzdxf(folder, script).empty()) return {};
  QImage image(QString::fromStdString(folder + "/ezdxf_picture.png"));
  return image.convertToFormat(QImage::Format_RGB32);
}

struct PictureMatch {
  int ezdxfInk = 0;       // ink pixels of ezdxf's picture
  int found = 0;          // of them, with canvas ink of their colour near
  int canvasInk = 0;      // ink pixels of the canvas inside the area
  int canvasExpected = 0; // of them, with ezdxf ink near
  double FoundShare() const { return ezdxfInk ? double(found) / ezdxfInk : 0; }
  double ExpectedShare() const { return canvasInk ? double(canvasExpected) / canvasInk : 0; }
};

inline bool PictureColoursClose(QRgb a, QRgb b, int tolerance) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// ezdxf's picture laid over the area of the canvas image (scaled to it
// when the sizes differ); ink is any pixel not within 8 of the background.
inline PictureMatch ComparePictures(const QImage& ezdxf, const QImage& canvas, const QRect& area, QRgb background,
                                    int radius = 2, int tolerance = 40) {
  PictureMatch m;
  if (ezdxf.isNull() || canvas.isNull() || area.width() < 2 || area.height() < 2) return m;
  const QImage ez = ezdxf.size() == area.size() ? ezdxf : ezdxf.scaled(area.size());
  // KRVN_PICTURE_DUMP=folder keeps both pictures for a look.
  if (const char* dump = std::getenv("KRVN_PICTURE_DUMP")) {
    ez.save(QString::fromUtf8(dump) + "/ezdxf.png");
    canvas.copy(area).save(QString::fromUtf8(dump) + "/canvas.png");
  }
  auto ink = [](QRgb c, QRgb bg) { return !PictureColoursClose(c, bg, 8); };
  auto canvasAt = [&](int x, int y) -> QRgb {
    x = std::clamp(x, 0, canvas.width() - 1);
    y = std::clamp(y, 0, canvas.height() - 1);
    return canvas.pixel(x, y);
  };
  for (int y = 0; y < ez.height(); ++y)
    for (int x = 0; x < ez.width(); ++x) {
      const QRgb c = ez.pixel(x, y);
      if (!ink(c, qRgb(255, 255, 255))) continue;
      ++m.ezdxfInk;
      bool hit = false;
      for (int dy = -radius; dy <= radius && !hit; ++dy)
        for (int dx = -radius; dx <= radius && !hit; ++dx)
          hit = PictureColoursClose(canvasAt(area.left() + x + dx, area.top() + y + dy), c, tolerance);
      if (hit) ++m.found;
    }
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      if (x < 0 || y < 0 || x >= canvas.width() || y >= canvas.height()) continue;
      if (!ink(canvas.pixel(x, y), background)) continue;
      ++m.canvasInk;
      bool hit = false;
      for (int dy = -radius; dy <= radius && !hit; ++dy)
        for (int dx = -radius; dx <= radius && !hit; ++dx) {
          const int ex = x - area.left() + dx, ey = y - area.top() + dy;
          if (ex >= 0 && ey >= 0 && ex < ez.width() && ey < ez.height())
            hit = ink(ez.pixel(ex, ey), qRgb(255, 255, 255));
        }
      if (hit) ++m.canvasExpected;
    }
  return m;
}

// The bounding box of the ink inside area (an empty rectangle without).
inline QRect InkBox(const QImage& image, const QRect& area, QRgb background) {
  int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
  for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
    for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x) {
      if (PictureColoursClose(image.pixel(x, y), background, 8)) continue;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

}  // namespace krvn::test
