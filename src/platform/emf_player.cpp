#include "platform/emf_player.h"

#include <QtGui/QImage>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTransform>

#include <vector>

#include "platform/emf_bitmap.h"
#include "platform/emf_records.h"

namespace krvn::platform {

namespace {

QColor EmfColour(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

struct PlayObject {
  int kind = 0;  // 0 none, 1 pen, 2 brush
  QPen pen;
  QBrush brush;
};

QPen PenOf(const EmfOp& op) {
  if ((op.style & 0xF) == kPsNull) return QPen(Qt::NoPen);
  QPen pen(EmfColour(op.colour));
  pen.setWidth(op.width > 1 ? op.width : 0);
  const uint32_t cap = op.style & 0xF00;
  pen.setCapStyle(cap == kPsEndcapFlat ? Qt::FlatCap : cap == kPsEndcapSquare ? Qt::SquareCap : Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  if ((op.style & 0xF) == kPsUserStyle && op.dashes.size() >= 2) {
    // Qt counts dashes in pen widths.
    const double unit = op.width > 1 ? op.width : 1;
    QList<qreal> pattern;
    for (uint32_t d : op.dashes) pattern.append(std::max(0.01, d / unit));
    if (pattern.size() % 2) pattern.append(pattern.back());
    pen.setDashPattern(pattern);
  }
  return pen;
}

}  // namespace

bool PlayEmf(std::string_view bytes, QPainter& painter) {
  EmfHeader header;
  std::vector<PlayObject> table;
  QPointF position(0, 0);
  QPainterPath path;
  bool inPath = false;
  painter.save();
  const QTransform base = painter.worldTransform();
  painter.setPen(QPen(Qt::black, 0));
  painter.setBrush(Qt::white);
  // Runs of single segments, what a plot mostly is, go to the raster engine
  // together: it strokes every line of a call as a sub-path of its own, so
  // the pixels are those of one call a line, without the pen set-up it
  // repeats for each call. Other engines and smoothed lines, where lines
  // drawn together may be stroked as one outline, and flat caps, whose
  // hairlines Qt ends on other pixels inside one call, get one call a line.
  const QPaintEngine* engine = painter.paintEngine();
  const bool together = engine && engine->type() == QPaintEngine::Raster &&
                        !painter.testRenderHint(QPainter::Antialiasing);
  constexpr size_t kRun = 256;
  std::vector<QLineF> run;
  const auto flush = [&] {
    if (run.empty()) return;
    painter.drawLines(run.data(), static_cast<int>(run.size()));
    run.clear();
  };
  const bool whole = WalkEmf(bytes, header, [&](const EmfOp& op) {
    if (op.type != kEmfLineTo && op.type != kEmfMoveToEx) flush();
    if (op.type == kEmfHeaderRec) {
      table.assign(std::max<uint32_t>(header.handles, 1), PlayObject{});
      return true;
    }
    const auto object = [&](uint32_t index) -> PlayObject* {
      return index < table.size() ? &table[index] : nullptr;
    };
    switch (op.type) {
      case kEmfSetWorldTransform: {
        const float* m = op.xform;
        painter.setWorldTransform(QTransform(m[0], m[1], m[2], m[3], m[4], m[5]) * base);
        break;
      }
      case kEmfCreatePen:
      case kEmfExtCreatePen:
        if (PlayObject* o = object(op.index)) *o = PlayObject{1, PenOf(op), QBrush()};
        break;
      case kEmfCreateBrushIndirect:
        if (PlayObject* o = object(op.index)) {
          QBrush b = op.style == kBsNull ? QBrush(Qt::NoBrush) : QBrush(EmfColour(op.colour));
          *o = PlayObject{2, QPen(), b};
        }
        break;
      case kEmfDeleteObject:
        if (PlayObject* o = object(op.index)) *o = PlayObject{};
        break;
      case kEmfSelectObject:
        if (op.index & 0x80000000u) {
          switch (op.index) {
            case kStockNullPen: painter.setPen(Qt::NoPen); break;
            case kStockBlackPen: painter.setPen(QPen(Qt::black, 0)); break;
            case kStockWhitePen: painter.setPen(QPen(Qt::white, 0)); break;
            case kStockNullBrush: painter.setBrush(Qt::NoBrush); break;
            case kStockBlackBrush: painter.setBrush(Qt::black); break;
            case kStockWhiteBrush: painter.setBrush(Qt::white); break;
            default: break;
          }
        } else if (PlayObject* o = object(op.index)) {
          if (o->kind == 1) painter.setPen(o->pen);
          else if (o->kind == 2) painter.setBrush(o->brush);
        }
        break;
      case kEmfMoveToEx:
        position = QPointF(op.points[0].x, op.points[0].y);
        if (inPath) path.moveTo(position);
        break;
      case kEmfLineTo: {
        const QPointF to(op.points[0].x, op.points[0].y);
        if (inPath) {
          path.lineTo(to);
        } else if (together && (!run.empty() || painter.pen().capStyle() != Qt::FlatCap)) {
          // An open run keeps the pen it was started with: every record
          // but moves and lines ends it first.
          run.emplace_back(position, to);
          if (run.size() == kRun) flush();
        } else {
          painter.drawLine(position, to);
        }
        position = to;
        break;
      }
      case kEmfPolyline:
      case kEmfPolyline16:
      case kEmfPolygon:
      case kEmfPolygon16: {
        QPolygonF poly;
        poly.reserve(static_cast<qsizetype>(op.points.size()));
        for (const EmfPt& p : op.points) poly.append(QPointF(p.x, p.y));
        const bool polygon = op.type == kEmfPolygon || op.type == kEmfPolygon16;
        if (inPath) {
          path.addPolygon(poly);
          if (polygon) path.closeSubpath();
        } else if (polygon) {
          painter.drawPolygon(poly, Qt::OddEvenFill);
        } else {
          painter.drawPolyline(poly);
        }
        break;
      }
      case kEmfPolyPolyline:
      case kEmfPolyPolyline16:
      case kEmfPolyPolygon:
      case kEmfPolyPolygon16: {
        const bool polygon = op.type == kEmfPolyPolygon || op.type == kEmfPolyPolygon16;
        QPainterPath area;
        area.setFillRule(Qt::OddEvenFill);
        size_t at = 0;
        for (uint32_t n : op.counts) {
          QPolygonF poly;
          for (uint32_t i = 0; i < n; ++i) poly.append(QPointF(op.points[at + i].x, op.points[at + i].y));
          at += n;
          if (polygon) {
            area.addPolygon(poly);
            area.closeSubpath();
          } else if (inPath) {
            path.addPolygon(poly);
          } else {
            painter.drawPolyline(poly);
          }
        }
        if (polygon) {
          if (inPath) path.addPath(area);
          else painter.drawPath(area);
        }
        break;
      }
      case kEmfBeginPath:
        path = QPainterPath();
        path.setFillRule(Qt::OddEvenFill);
        inPath = true;
        break;
      case kEmfEndPath:
        inPath = false;
        break;
      case kEmfSelectClipPath:
        painter.setClipPath(path, Qt::ReplaceClip);
        break;
      case kEmfExtSelectClipRgn:
        if (op.regionBytes == 0) painter.setClipping(false);
        break;
      case kEmfStretchDiBits: {
        QImage img;
        const std::string_view d(op.data);
        if (DibToImage(d.substr(0, op.bmiSize), d.substr(op.bmiSize), img) && op.dest[2] > 0 && op.dest[3] > 0)
          painter.drawImage(QRectF(op.dest[0], op.dest[1], op.dest[2], op.dest[3]), img,
                            QRectF(op.src[0], op.src[1], op.src[2], op.src[3]));
        break;
      }
      default:
        break;
    }
    return true;
  });
  flush();
  painter.restore();
  return whole;
}

}  // namespace krvn::platform
