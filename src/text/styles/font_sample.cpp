#include "text/styles/font_sample.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include "core/palette.h"
#include "display/glyph.h"
#include "display/pipeline.h"
#include "display/drawing_surface.h"
#include "geometry/matrix.h"
#include "platform/qt_colour.h"
#include "fonts/font_cache.h"
#include "database/font_properties.h"
#include "fonts/ttf_fonts.h"

namespace krvn {

namespace {

constexpr double kItalicSlant = 0.2618;

struct Strokes {
  std::vector<std::pair<point, point>> lines;
};

void CollectLine(PipeCtx& ctx, point p1, point p2, const mat4& /*m*/, const PipePen& /*pen*/, int32_t /*mode*/,
                 TKVAddrSpace* /*space*/) {
  static_cast<Strokes*>(ctx.owner)->lines.emplace_back(p1, p2);
}

QColor Rgb(uint32_t rgb) { return platform::ToQColor(rgb); }

QColor ColourOf(int32_t colour) {
  if (colour < 0) colour = -colour;
  if (colour == 0) colour = 1;
  return Rgb(ClrDisplayRGB(colour));
}

void DrawTrueType(QPainter& p, QSize panel, const std::string& text, const std::string& family,
                  const TTFFillRec& fill, bool bold, bool italic) {
  TTFTransform t;
  if (!TTFPrepareFont(family, bold ? 3 : 1, t, 0, italic ? kItalicSlant : 0, 1, 1) || !t.info) return;
  Point2D extent{};
  TTFTextExtent(*t.info, text, extent);
  if (!(extent.x > 0) || !(extent.y > 0)) return;
  // The height grows from 8 pixels while the text stays inside 90 %.
  double size = 8;
  while (extent.x * (size + 1) / extent.y < 0.9 * panel.width() && size + 1 < 0.9 * panel.height() && size < 4096)
    size += 1;
  if (!TTFPrepareFont(family, bold ? 3 : 1, t, 0, italic ? kItalicSlant : 0, 1, size)) return;
  QPainterPath path;
  path.setFillRule(Qt::OddEvenFill);
  point pen{0, 0, 0};
  for (const char ch : text) {
    const auto code = static_cast<uint8_t>(ch);
    mat4 tm = t.m;
    tm[3][0] += pen.x;
    tm[3][1] += pen.y;
    std::unique_ptr<Tgpc_polygon> once;
    if (const Tgpc_polygon* g = TTFGlyphPolygons(*t.info, code, once)) {
      for (int32_t i = 0; i < g->ContourCount(); ++i) {
        for (int32_t j = 0; j < g->VertexCount(i); ++j) {
          point q;
          g->GetPoint(i, j, q, 0);
          pnt_xform(q, q, tm);
          const QPointF at(q.x, -q.y);
          if (j == 0)
            path.moveTo(at);
          else
            path.lineTo(at);
        }
        path.closeSubpath();
      }
    }
    point next;
    pnt_xform(point{static_cast<double>(t.info->advances[code]), 0, 0}, next, tm);
    pen = next;
  }
  const QRectF box = path.boundingRect();
  p.translate(panel.width() / 2.0 - box.center().x(), panel.height() / 2.0 - box.center().y());
  const bool outline = TTFOutlineFlag(fill) != 0;
  const bool filled = TTFFillFlag(fill) != 0 || !outline;
  p.setPen(outline ? QPen(ColourOf(TTFOutlineColour(fill)), 1) : Qt::NoPen);
  p.setBrush(filled ? QBrush(ColourOf(TTFFillColour(fill))) : Qt::NoBrush);
  p.drawPath(path);
}

void DrawVector(QPainter& p, QSize panel, const std::string& text, const std::string& name) {
  int32_t font = 0;
  if (!GetFontIndexOk(name, kFontKindVector, font)) return;
  const FontEntry* entry = FontCacheEntry(font);
  if (!entry || !entry->loaded) return;
  int32_t cell = 1, space = 1;
  GetFontCellSize(font, cell, space);
  const int32_t units = ShxTextUnits(font, text);
  double height = units == 0 ? 32.0 : cell * 0.9 * panel.width() / units;
  height = std::min(std::fabs(height), static_cast<double>(panel.height()));
  Strokes strokes;
  PipeCtx ctx{};
  ctx.owner = &strokes;
  GlyphFrame frame;
  BuildGlyphFrame(font, frame, 1, 0, height * 0.8, 0);
  GlyphOutput out{&CollectLine, PipePen{}, mat4{}, 1, nullptr};
  setident(out.matrix);
  point pt{panel.width() * 0.05, height * 0.2, 0};
  for (const char ch : text) DrawShxChar(ctx, static_cast<uint8_t>(ch), pt, frame, out, GlyphDrawingFont(font));
  p.setPen(QPen(ColourOf(1), 1));
  for (const auto& [a, b] : strokes.lines)
    p.drawLine(QPointF(a.x, panel.height() - a.y), QPointF(b.x, panel.height() - b.y));
}

}  // namespace

QImage DrawFontSample(QSize panel, const std::string& text, const std::string& fontName, const TTFFillRec& fill,
                      bool bold, bool italic, uint8_t kind) {
  QImage image(panel.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  image.fill(Rgb(window_background()));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  if (kind == kFontKindTrueType)
    DrawTrueType(p, panel, text, fontName, fill, bold, italic);
  else
    DrawVector(p, panel, text, fontName);
  return image;
}

}  // namespace krvn
