#include "platform/emf_dc_player.h"

#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTransform>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/cp1252.h"
#include "platform/qt_text.h"

namespace krvn::platform {

namespace {

constexpr uint32_t kDcSignature = 0x464D4520;  // " EMF"
constexpr size_t kDcHeaderBytes = 88;
// More objects than any picture needs; a larger count is a damaged header.
constexpr uint32_t kDcMaxHandles = 65535;
constexpr double kDcPi = std::numbers::pi;

// Little-endian words; callers have checked the bounds.
uint32_t DcU32(std::string_view b, size_t at) {
  if constexpr (std::endian::native == std::endian::little) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, sizeof v);
    return v;
  } else {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
    return v;
  }
}

QColor DcColour(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Stock objects by the low bits of an index with its high bit set.
bool DcStockObject(uint32_t index, EmfObject& o) {
  switch (index & 0x7FFFFFFF) {
    case 0: o.kind = EmfObjectKind::Brush, o.brush = {kBrushSolid, 0xFFFFFF, 0}; return true;
    case 1: o.kind = EmfObjectKind::Brush, o.brush = {kBrushSolid, 0xC0C0C0, 0}; return true;
    case 2: o.kind = EmfObjectKind::Brush, o.brush = {kBrushSolid, 0x808080, 0}; return true;
    case 3: o.kind = EmfObjectKind::Brush, o.brush = {kBrushSolid, 0x404040, 0}; return true;
    case 4: o.kind = EmfObjectKind::Brush, o.brush = {kBrushSolid, 0x000000, 0}; return true;
    case 5: o.kind = EmfObjectKind::Brush, o.brush = {kBrushNull, 0, 0}; return true;
    case 6: o.kind = EmfObjectKind::Pen, o.pen = {0, 0, 0xFFFFFF}; return true;
    case 7: o.kind = EmfObjectKind::Pen, o.pen = {0, 0, 0x000000}; return true;
    case 8: o.kind = EmfObjectKind::Pen, o.pen = {5, 0, 0}; return true;
    case 10: case 11: case 12: case 13: case 14: case 16: case 17:
      o.kind = EmfObjectKind::Font, o.font = EmfLogFont{};
      return true;
    case 18: o.kind = EmfObjectKind::Brush, o.brush = {kBrushSolid, 0xFFFFFF, 0}; return true;
    case 19: o.kind = EmfObjectKind::Pen, o.pen = {0, 0, 0}; return true;
    default: return false;
  }
}

bool DcIsPolyPoly(uint32_t t) { return t == 7 || t == 8 || t == 90 || t == 91; }
bool DcIs16(uint32_t t) { return t >= 85 && t <= 91; }

// The mapping from logical units to pixels of the reference device.
QTransform DcPageTransform(const EmfDcState& s, const EmfHeaderInfo& h) {
  const double pxPerMmX = h.deviceMillimetres[0] > 0 ? double(h.devicePixels[0]) / h.deviceMillimetres[0] : 96 / 25.4;
  const double pxPerMmY = h.deviceMillimetres[1] > 0 ? double(h.devicePixels[1]) / h.deviceMillimetres[1] : 96 / 25.4;
  double mm = 0;
  switch (s.mapMode) {
    case 2: mm = 0.1; break;        // MM_LOMETRIC
    case 3: mm = 0.01; break;       // MM_HIMETRIC
    case 4: mm = 0.254; break;      // MM_LOENGLISH
    case 5: mm = 0.0254; break;     // MM_HIENGLISH
    case 6: mm = 25.4 / 1440; break;  // MM_TWIPS
    default: break;
  }
  double sx = 1, sy = 1;
  if (mm > 0) {
    sx = mm * pxPerMmX;
    sy = -mm * pxPerMmY;
  } else if (s.mapMode == 7 || s.mapMode == 8) {
    sx = s.windowExt.x != 0 ? double(s.viewportExt.x) / s.windowExt.x : 1;
    sy = s.windowExt.y != 0 ? double(s.viewportExt.y) / s.windowExt.y : 1;
    if (s.mapMode == 7) {
      const double m = std::min(std::fabs(sx), std::fabs(sy));
      sx = std::copysign(m, sx);
      sy = std::copysign(m, sy);
    }
  }
  return QTransform(sx, 0, 0, sy, s.viewportOrg.x - s.windowOrg.x * sx, s.viewportOrg.y - s.windowOrg.y * sy);
}

QTransform DcWorldOf(const EmfXform& x) { return QTransform(x.m11, x.m12, x.m21, x.m22, x.dx, x.dy); }

class EmfStatePlayer {
 public:
  EmfStatePlayer(std::string_view bytes, QPainter* painter, const QRectF& target, const EmfVisitor& visitor)
      : bytes_(bytes), painter_(painter), target_(target), visitor_(visitor) {}

  EmfPlayResult Run();

 private:
  bool Apply(const EmfRecordView& r);
  bool SelectObject(uint32_t index);
  void Draw(const EmfRecordView& r);
  void UpdatePainter();
  QPen PenNow() const;
  QBrush BrushNow() const;
  QPointF P(EmfPoint32 p) const { return QPointF(p.x, p.y); }

  std::string_view bytes_;
  QPainter* painter_;
  QRectF target_;
  const EmfVisitor& visitor_;
  EmfHeaderInfo header_;
  std::vector<EmfObject> table_;
  std::vector<EmfDcState> saved_;
  EmfDcState s_;
  bool inPath_ = false;
  QPainterPath path_;
  QTransform deviceToTarget_;
  double pixelsPerLogical_ = 1;
  EmfPolyData poly_;
  EmfTextData text_;
};

EmfPlayResult EmfStatePlayer::Run() {
  EmfPlayResult result;
  if (!DecodeEmfHeaderInfo(bytes_, header_)) return result;
  result.metafile = true;
  table_.assign(std::max<uint32_t>(header_.handles, 1), EmfObject{});
  if (painter_) {
    // The frame (0.01 mm) in pixels of the reference device, stretched
    // onto the target.
    const double kx = header_.deviceMillimetres[0] > 0 ? header_.devicePixels[0] / (header_.deviceMillimetres[0] * 100.0)
                                                       : 96 / 2540.0;
    const double ky = header_.deviceMillimetres[1] > 0 ? header_.devicePixels[1] / (header_.deviceMillimetres[1] * 100.0)
                                                       : 96 / 2540.0;
    const double fl = header_.frame[0] * kx, ft = header_.frame[1] * ky;
    // In reals: the frame's corners are any 32-bit numbers a file holds, and
    // their difference may not fit in 32 bits.
    const double fw = std::max(1.0, (static_cast<double>(header_.frame[2]) - header_.frame[0]) * kx);
    const double fh = std::max(1.0, (static_cast<double>(header_.frame[3]) - header_.frame[1]) * ky);
    deviceToTarget_ = QTransform::fromTranslate(-fl, -ft) *
                      QTransform::fromScale(target_.width() / fw, target_.height() / fh) *
                      QTransform::fromTranslate(target_.left(), target_.top());
    painter_->save();
    painter_->setRenderHint(QPainter::Antialiasing, false);
    UpdatePainter();
  }
  size_t at = 0;
  bool whole = false;
  while (at + 8 <= bytes_.size()) {
    const uint32_t type = DcU32(bytes_, at);
    const uint32_t size = DcU32(bytes_, at + 4);
    if (size < 8 || size % 4 != 0 || size > bytes_.size() - at) break;
    const EmfRecordView r(type, bytes_.substr(at, size));
    if (!Apply(r)) break;
    ++result.records;
    if (visitor_ && !visitor_(r, s_)) {
      whole = true;
      break;
    }
    at += size;
    if (type == kEmrEofRec) {
      whole = true;
      break;
    }
  }
  if (painter_) painter_->restore();
  result.whole = whole;
  return result;
}

void EmfStatePlayer::UpdatePainter() {
  if (!painter_) return;
  const QTransform t = DcWorldOf(s_.world) * DcPageTransform(s_, header_) * deviceToTarget_;
  painter_->setTransform(t);
  pixelsPerLogical_ = std::sqrt(std::fabs(t.determinant()));
  painter_->setPen(PenNow());
  painter_->setBrush(BrushNow());
}

QPen EmfStatePlayer::PenNow() const {
  if ((s_.pen.style & 0xF) == 5) return QPen(Qt::NoPen);
  QPen pen(DcColour(s_.pen.colour));
  // Thinner than a pixel on the target: one pixel, as a device draws it.
  if (s_.pen.width <= 1 || s_.pen.width * pixelsPerLogical_ < 1) {
    pen.setWidth(0);
  } else {
    pen.setWidthF(s_.pen.width);
  }
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

QBrush EmfStatePlayer::BrushNow() const {
  if (s_.brush.style == kBrushNull) return QBrush(Qt::NoBrush);
  if (s_.brush.style == kBrushHatched) {
    static constexpr Qt::BrushStyle kHatch[6] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                 Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    return QBrush(DcColour(s_.brush.colour), kHatch[std::min<uint32_t>(s_.brush.hatch, 5)]);
  }
  return QBrush(DcColour(s_.brush.colour));
}

bool EmfStatePlayer::SelectObject(uint32_t index) {
  EmfObject o;
  s_.selected = EmfObjectKind::None;
  if (index & 0x80000000u) {
    if (!DcStockObject(index, o)) return true;
  } else {
    // Handles outside the table and empty slots change nothing.
    if (index >= table_.size() || table_[index].kind == EmfObjectKind::None) return true;
    o = table_[index];
  }
  s_.selected = o.kind;
  switch (o.kind) {
    case EmfObjectKind::Pen: s_.pen = o.pen; break;
    case EmfObjectKind::Brush: s_.brush = o.brush; break;
    case EmfObjectKind::Font: s_.font = o.font; break;
    default: break;
  }
  return true;
}

// Interprets one record; false for a damaged one.
bool EmfStatePlayer::Apply(const EmfRecordView& r) {
  const uint32_t t = r.Type();
  uint32_t u = 0;
  int32_t i = 0;
  EmfPoint32 p;
  switch (t) {
    case kEmrHeaderRec:
    case kEmrEofRec:
      return true;
    case kEmrSetWindowExtEx:
      if (!r.Point(8, p)) return false;
      s_.windowExt = p;
      UpdatePainter();
      return true;
    case kEmrSetWindowOrgEx:
      if (!r.Point(8, p)) return false;
      s_.windowOrg = p;
      UpdatePainter();
      return true;
    case kEmrSetViewportExtEx:
      if (!r.Point(8, p)) return false;
      s_.viewportExt = p;
      UpdatePainter();
      return true;
    case kEmrSetViewportOrgEx:
      if (!r.Point(8, p)) return false;
      s_.viewportOrg = p;
      UpdatePainter();
      return true;
    case kEmrSetMapModeRec:
      if (!r.U32(8, u)) return false;
      if (u >= 1 && u <= 8) s_.mapMode = u;
      UpdatePainter();
      return true;
    case kEmrSetBkMode:
      if (!r.U32(8, u)) return false;
      s_.bkMode = u;
      return true;
    case kEmrSetPolyFillMode:
      if (!r.U32(8, u)) return false;
      s_.polyFillMode = u;
      return true;
    case kEmrSetTextAlign:
      if (!r.U32(8, u)) return false;
      s_.textAlign = u;
      return true;
    case kEmrSetTextColor:
      if (!r.U32(8, u)) return false;
      s_.textColour = u & 0xFFFFFF;
      return true;
    case kEmrSetBkColor:
      if (!r.U32(8, u)) return false;
      s_.bkColour = u & 0xFFFFFF;
      return true;
    case kEmrSetArcDirection:
      if (!r.U32(8, u)) return false;
      s_.clockwise = u == 2;
      return true;
    case kEmrMoveToExRec:
      if (!r.Point(8, p)) return false;
      s_.position = p;
      if (inPath_) path_.moveTo(P(p));
      return true;
    case kEmrSaveDc:
      // Saves without end make the metafile damaged, not the program slow.
      if (saved_.size() >= kEmfMaxSavedStates) return false;
      saved_.push_back(s_);
      return true;
    case kEmrRestoreDc: {
      if (!r.I32(8, i)) return false;
      // Relative (negative) or absolute (positive) levels past the saved
      // states are ignored.
      const int64_t depth = static_cast<int64_t>(saved_.size());
      int64_t keep = -1;
      if (i < 0 && -int64_t{i} <= depth) keep = depth + i;
      else if (i > 0 && i <= depth) keep = i - 1;
      if (keep >= 0) {
        s_ = saved_[static_cast<size_t>(keep)];
        saved_.resize(static_cast<size_t>(keep));
        UpdatePainter();
      }
      return true;
    }
    case kEmrSetWorldTransform:
    case kEmrModifyWorldTransform: {
      EmfXform x;
      if (!r.F32(8, x.m11) || !r.F32(12, x.m12) || !r.F32(16, x.m21) || !r.F32(20, x.m22) || !r.F32(24, x.dx) ||
          !r.F32(28, x.dy))
        return false;
      EmfXform next = s_.world;
      if (t == kEmrSetWorldTransform) {
        next = x;
      } else {
        if (!r.U32(32, u)) return false;
        if (u == 1) next = EmfXform{};
        else if (u == 2) next = EmfXformThen(x, s_.world);
        else if (u == 3) next = EmfXformThen(s_.world, x);
      }
      // A transform that is not finite or not invertible is ignored.
      if (EmfXformUsable(next)) {
        s_.world = next;
        UpdatePainter();
      }
      return true;
    }
    case kEmrSelectObjectRec:
      if (!r.U32(8, u)) return false;
      SelectObject(u);
      if (painter_) {
        painter_->setPen(PenNow());
        painter_->setBrush(BrushNow());
      }
      return true;
    case kEmrDeleteObjectRec:
      if (!r.U32(8, u)) return false;
      if (u < table_.size()) table_[u] = EmfObject{};
      return true;
    case kEmrCreatePenRec: {
      EmfObject o;
      o.kind = EmfObjectKind::Pen;
      if (!r.U32(8, u) || !r.U32(12, o.pen.style) || !r.I32(16, o.pen.width) || !r.U32(24, o.pen.colour)) return false;
      o.pen.colour &= 0xFFFFFF;
      if (u < table_.size()) table_[u] = o;
      return true;
    }
    case kEmrExtCreatePenRec: {
      EmfObject o;
      o.kind = EmfObjectKind::Pen;
      uint32_t entries = 0;
      if (!r.U32(8, u) || !r.U32(28, o.pen.style) || !r.I32(32, o.pen.width) || !r.U32(40, o.pen.colour) ||
          !r.U32(48, entries))
        return false;
      if (entries > (r.Size() - 52) / 4) return false;
      o.pen.colour &= 0xFFFFFF;
      if (u < table_.size()) table_[u] = o;
      return true;
    }
    case kEmrCreateBrushIndirectRec: {
      EmfObject o;
      o.kind = EmfObjectKind::Brush;
      if (!r.U32(8, u) || !r.U32(12, o.brush.style) || !r.U32(16, o.brush.colour) || !r.U32(20, o.brush.hatch))
        return false;
      o.brush.colour &= 0xFFFFFF;
      if (u < table_.size()) table_[u] = o;
      return true;
    }
    case kEmrExtCreateFontIndirectW: {
      EmfObject o;
      o.kind = EmfObjectKind::Font;
      EmfLogFont& f = o.font;
      if (r.Size() < 104) return false;
      if (!r.U32(8, u) || !r.I32(12, f.height) || !r.I32(16, f.width) || !r.I32(20, f.escapement) ||
          !r.I32(24, f.orientation) || !r.I32(28, f.weight))
        return false;
      const std::string_view b = r.Bytes();
      f.italic = static_cast<uint8_t>(b[32]);
      f.underline = static_cast<uint8_t>(b[33]);
      f.strikeOut = static_cast<uint8_t>(b[34]);
      f.charSet = static_cast<uint8_t>(b[35]);
      f.face.clear();
      for (size_t k = 0; k < 32; ++k) {
        const uint16_t c = static_cast<uint16_t>(static_cast<uint8_t>(b[40 + 2 * k]) |
                                                 (static_cast<uint8_t>(b[41 + 2 * k]) << 8));
        if (c == 0) break;
        const int w = CodePointToCp1252(c);
        f.face.push_back(static_cast<char>(w >= 0 ? w : '?'));
      }
      if (u < table_.size()) table_[u] = o;
      return true;
    }
    case kEmrBeginPath:
      inPath_ = true;
      path_ = QPainterPath();
      path_.moveTo(P(s_.position));
      return true;
    case kEmrEndPath:
      inPath_ = false;
      return true;
    case kEmrCloseFigure:
      if (inPath_) path_.closeSubpath();
      return true;
    case kEmrFillPath:
    case kEmrStrokeAndFillPath:
    case kEmrStrokePath:
      if (painter_) {
        path_.setFillRule(s_.polyFillMode == 2 ? Qt::WindingFill : Qt::OddEvenFill);
        if (t == kEmrFillPath) painter_->fillPath(path_, BrushNow());
        else if (t == kEmrStrokePath) painter_->strokePath(path_, PenNow());
        else painter_->drawPath(path_);
      }
      path_ = QPainterPath();
      return true;
    default:
      break;
  }
  // Drawing records: decoded whole (so that a damaged one ends the play),
  // the position they leave kept, and drawn when there is a painter.
  if (IsEmfPolyType(t)) {
    const bool to = t == kEmrPolyBezierTo || t == kEmrPolylineTo || t == kEmrPolyBezierTo16 || t == kEmrPolylineTo16;
    if (painter_ || inPath_) {
      if (!DecodeEmfPoly(r, poly_)) return false;
      Draw(r);
      if (to && !poly_.points.empty()) s_.position = poly_.points.back();
    } else {
      // Nothing to draw: the record is only checked.
      EmfPoint32 last;
      bool any = false;
      if (!CheckEmfPoly(r, last, any)) return false;
      if (to && any) s_.position = last;
    }
    return true;
  }
  switch (t) {
    case kEmrLineToRec:
      if (!r.Point(8, p)) return false;
      if (inPath_) path_.lineTo(P(p));
      else if (painter_) painter_->drawLine(P(s_.position), P(p));
      s_.position = p;
      return true;
    case kEmrSetPixelVRec:
      if (!r.Point(8, p) || !r.U32(16, u)) return false;
      if (painter_) {
        painter_->save();
        painter_->setPen(QPen(DcColour(u), 0));
        painter_->drawPoint(P(p));
        painter_->restore();
      }
      return true;
    case kEmrEllipse:
    case kEmrRectangle: {
      int32_t b[4];
      if (!r.Rect(8, b)) return false;
      if (painter_) {
        const QRectF box(QPointF(b[0], b[1]), QPointF(b[2], b[3]));
        if (t == kEmrEllipse) painter_->drawEllipse(box);
        else painter_->drawRect(box);
      }
      return true;
    }
    case kEmrArc:
    case kEmrPie:
    case kEmrArcTo: {
      int32_t b[4];
      EmfPoint32 a, e;
      if (!DecodeEmfArc(r, b, a, e)) return false;
      const double cx = (b[0] + b[2]) / 2.0, cy = (b[1] + b[3]) / 2.0;
      const double rx = std::fabs(b[2] - b[0]) / 2.0, ry = std::fabs(b[3] - b[1]) / 2.0;
      double a1 = std::atan2(-(a.y - cy), a.x - cx) * 180 / kDcPi;
      double a2 = std::atan2(-(e.y - cy), e.x - cx) * 180 / kDcPi;
      double sweep = a2 - a1;
      // Counter-clockwise in logical units with y down is clockwise on the
      // angles Qt counts.
      if (s_.clockwise) {
        if (sweep > 0) sweep -= 360;
      } else if (sweep <= 0) {
        sweep += 360;
      }
      if (painter_ && rx > 0 && ry > 0) {
        const QRectF box(cx - rx, cy - ry, 2 * rx, 2 * ry);
        if (t == kEmrPie) painter_->drawPie(box, qRound(a1 * 16), qRound(sweep * 16));
        else painter_->drawArc(box, qRound(a1 * 16), qRound(sweep * 16));
      }
      if (t == kEmrArcTo && rx > 0 && ry > 0) {
        const double end = (a1 + sweep) * kDcPi / 180;
        s_.position = EmfPoint32{static_cast<int32_t>(std::lround(cx + rx * std::cos(end))),
                                 static_cast<int32_t>(std::lround(cy - ry * std::sin(end)))};
      }
      return true;
    }
    case kEmrAngleArc: {
      EmfPoint32 c;
      uint32_t radius = 0;
      double start = 0, sweep = 0;
      if (!r.Point(8, c) || !r.U32(16, radius) || !r.F32(20, start) || !r.F32(24, sweep)) return false;
      if (std::isfinite(start) && std::isfinite(sweep)) {
        const double end = (start + sweep) * kDcPi / 180;
        const double rr = static_cast<double>(radius);
        const double x = std::clamp(c.x + rr * std::cos(end), -2147483647.0, 2147483647.0);
        const double y = std::clamp(c.y - rr * std::sin(end), -2147483647.0, 2147483647.0);
        s_.position = EmfPoint32{static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y))};
      }
      return true;
    }
    case kEmrPolyDraw: {
      uint32_t n = 0;
      if (!r.U32(24, n)) return false;
      // Points, then one type byte each.
      if (n > (r.Size() - 28) / 9) return false;
      if (n > 0) r.Point(28 + 8 * size_t{n - 1}, s_.position);
      return true;
    }
    case kEmrBitBlt: {
      EmfBitBltData d;
      if (!DecodeEmfBitBlt(r, d)) return false;
      // Only the pattern fill without a source is drawn; bitmaps are not.
      if (painter_ && !d.hasSource && d.rop == kRopPatCopy)
        painter_->fillRect(QRectF(d.x, d.y, d.cx, d.cy), BrushNow());
      return true;
    }
    case kEmrExtTextOutA:
    case kEmrExtTextOutW: {
      if (!DecodeEmfText(r, text_, 4096)) return false;
      if (painter_ && !text_.chars.empty()) {
        std::string s;
        for (uint16_t c : text_.chars) s.push_back(static_cast<char>(c & 0xFF));
        QFont f(Cp1252ToQString(s_.font.face));
        f.setPixelSize(std::clamp(std::abs(s_.font.height), 1, 100000));
        f.setItalic(s_.font.italic != 0);
        f.setWeight(s_.font.weight >= 600 ? QFont::Bold : QFont::Normal);
        painter_->save();
        painter_->setFont(f);
        painter_->setPen(DcColour(s_.textColour));
        const QFontMetricsF fm(f);
        double y = text_.reference.y;
        const uint32_t v = s_.textAlign & kTaBaseline;
        if (v == kTaTop) y += fm.ascent();
        else if (v == kTaBottom) y -= fm.descent();
        painter_->drawText(QPointF(text_.reference.x, y), Cp1252ToQString(s));
        painter_->restore();
      }
      return true;
    }
    default:
      // Everything else (bitmaps with a source, regions, clipping, unknown
      // types) is skipped: never executed.
      return true;
  }
}

void EmfStatePlayer::Draw(const EmfRecordView& r) {
  const uint32_t t = r.Type();
  const bool bezier = t == kEmrPolyBezier || t == kEmrPolyBezierTo || t == kEmrPolyBezier16 || t == kEmrPolyBezierTo16;
  const bool closed = t == kEmrPolygonRec || t == kEmrPolyPolygonRec || t == kEmrPolygon16Rec || t == kEmrPolyPolygon16Rec;
  const bool to = t == kEmrPolyBezierTo || t == kEmrPolylineTo || t == kEmrPolyBezierTo16 || t == kEmrPolylineTo16;
  QPainterPath area;
  area.setFillRule(s_.polyFillMode == 2 ? Qt::WindingFill : Qt::OddEvenFill);
  size_t at = 0;
  for (uint32_t n : poly_.counts) {
    if (n == 0) continue;
    QPainterPath fig;
    size_t k = at;
    if (to) fig.moveTo(P(s_.position));
    else fig.moveTo(P(poly_.points[k++]));
    if (bezier) {
      for (; k + 2 < at + n; k += 3)
        fig.cubicTo(P(poly_.points[k]), P(poly_.points[k + 1]), P(poly_.points[k + 2]));
    } else {
      for (; k < at + n; ++k) fig.lineTo(P(poly_.points[k]));
    }
    if (closed) fig.closeSubpath();
    area.addPath(fig);
    at += n;
  }
  if (inPath_) {
    path_.addPath(area);
  } else if (painter_) {
    if (closed) painter_->drawPath(area);
    else painter_->strokePath(area, PenNow());
  }
}

}  // namespace

EmfXform EmfXformThen(const EmfXform& a, const EmfXform& b) {
  EmfXform r;
  r.m11 = a.m11 * b.m11 + a.m12 * b.m21;
  r.m12 = a.m11 * b.m12 + a.m12 * b.m22;
  r.m21 = a.m21 * b.m11 + a.m22 * b.m21;
  r.m22 = a.m21 * b.m12 + a.m22 * b.m22;
  r.dx = a.dx * b.m11 + a.dy * b.m21 + b.dx;
  r.dy = a.dx * b.m12 + a.dy * b.m22 + b.dy;
  return r;
}

bool EmfXformUsable(const EmfXform& x) {
  for (double v : {x.m11, x.m12, x.m21, x.m22, x.dx, x.dy})
    if (!std::isfinite(v)) return false;
  const double det = x.m11 * x.m22 - x.m12 * x.m21;
  return std::isfinite(det) && std::fabs(det) > 1e-12;
}

bool EmfXformIsIdentity(const EmfXform& x) {
  return x.m11 == 1 && x.m12 == 0 && x.m21 == 0 && x.m22 == 1 && x.dx == 0 && x.dy == 0;
}

bool EmfRecordView::U32(size_t at, uint32_t& v) const {
  if (at > bytes_.size() || bytes_.size() - at < 4) return false;
  v = DcU32(bytes_, at);
  return true;
}

bool EmfRecordView::I32(size_t at, int32_t& v) const {
  uint32_t u;
  if (!U32(at, u)) return false;
  v = static_cast<int32_t>(u);
  return true;
}

bool EmfRecordView::I16(size_t at, int16_t& v) const {
  if (at > bytes_.size() || bytes_.size() - at < 2) return false;
  v = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint8_t>(bytes_[at]) |
                                                 (static_cast<uint8_t>(bytes_[at + 1]) << 8)));
  return true;
}

bool EmfRecordView::F32(size_t at, double& v) const {
  uint32_t u;
  if (!U32(at, u)) return false;
  float f;
  std::memcpy(&f, &u, sizeof f);
  v = f;
  return true;
}

bool EmfRecordView::Point(size_t at, EmfPoint32& p) const { return I32(at, p.x) && I32(at + 4, p.y); }

bool EmfRecordView::Rect(size_t at, int32_t r[4]) const {
  return I32(at, r[0]) && I32(at + 4, r[1]) && I32(at + 8, r[2]) && I32(at + 12, r[3]);
}

bool IsEmfPolyType(uint32_t t) { return (t >= 2 && t <= 8) || (t >= 85 && t <= 91); }

bool DecodeEmfPoly(const EmfRecordView& r, EmfPolyData& out) {
  const uint32_t t = r.Type();
  out.points.clear();
  out.counts.clear();
  if (!IsEmfPolyType(t)) return false;
  const bool shorts = DcIs16(t);
  const size_t each = shorts ? 4 : 8;
  uint32_t total = 0;
  size_t at = 0;
  if (DcIsPolyPoly(t)) {
    uint32_t polys = 0;
    if (!r.U32(24, polys) || !r.U32(28, total)) return false;
    if (r.Size() < 32 || polys > (r.Size() - 32) / 4) return false;
    uint64_t sum = 0;
    out.counts.resize(polys);
    for (uint32_t k = 0; k < polys; ++k) {
      r.U32(32 + 4 * size_t{k}, out.counts[k]);
      sum += out.counts[k];
    }
    if (sum != total) return false;
    at = 32 + 4 * size_t{polys};
  } else {
    if (!r.U32(24, total)) return false;
    out.counts.assign(1, total);
    at = 28;
  }
  if (at > r.Size() || total > (r.Size() - at) / each) return false;
  out.points.resize(total);
  const std::string_view b = r.Bytes();
  for (uint32_t k = 0; k < total; ++k) {
    const size_t p = at + k * each;
    if (shorts) {
      const uint32_t xy = DcU32(b, p);
      out.points[k] = EmfPoint32{static_cast<int16_t>(xy & 0xFFFF), static_cast<int16_t>(xy >> 16)};
    } else {
      out.points[k] = EmfPoint32{static_cast<int32_t>(DcU32(b, p)), static_cast<int32_t>(DcU32(b, p + 4))};
    }
  }
  return true;
}

bool CheckEmfPoly(const EmfRecordView& r, EmfPoint32& last, bool& any) {
  const uint32_t t = r.Type();
  any = false;
  if (!IsEmfPolyType(t)) return false;
  const size_t each = DcIs16(t) ? 4 : 8;
  uint32_t total = 0;
  size_t at = 0;
  if (DcIsPolyPoly(t)) {
    uint32_t polys = 0;
    if (!r.U32(24, polys) || !r.U32(28, total)) return false;
    if (r.Size() < 32 || polys > (r.Size() - 32) / 4) return false;
    uint64_t sum = 0;
    for (uint32_t k = 0; k < polys; ++k) sum += DcU32(r.Bytes(), 32 + 4 * size_t{k});
    if (sum != total) return false;
    at = 32 + 4 * size_t{polys};
  } else {
    if (!r.U32(24, total)) return false;
    at = 28;
  }
  if (at > r.Size() || total > (r.Size() - at) / each) return false;
  if (total > 0) {
    const size_t p = at + (total - 1) * each;
    if (each == 4) {
      int16_t x, y;
      r.I16(p, x);
      r.I16(p + 2, y);
      last = EmfPoint32{x, y};
    } else {
      r.Point(p, last);
    }
    any = true;
  }
  return true;
}

bool DecodeEmfText(const EmfRecordView& r, EmfTextData& out, size_t maxChars) {
  out.chars.clear();
  const bool wide = r.Type() == kEmrExtTextOutW;
  if (!wide && r.Type() != kEmrExtTextOutA) return false;
  uint32_t n = 0, off = 0;
  if (!r.Point(36, out.reference) || !r.U32(44, n) || !r.U32(48, off)) return false;
  const size_t each = wide ? 2 : 1;
  if (off > r.Size() || n > (r.Size() - off) / each) return false;
  const size_t take = std::min<size_t>(n, maxChars);
  const std::string_view b = r.Bytes();
  out.chars.resize(take);
  for (size_t k = 0; k < take; ++k) {
    const size_t p = off + k * each;
    out.chars[k] = wide ? static_cast<uint16_t>(static_cast<uint8_t>(b[p]) | (static_cast<uint8_t>(b[p + 1]) << 8))
                        : static_cast<uint8_t>(b[p]);
  }
  return true;
}

bool DecodeEmfArc(const EmfRecordView& r, int32_t box[4], EmfPoint32& start, EmfPoint32& end) {
  return r.Rect(8, box) && r.Point(24, start) && r.Point(32, end);
}

bool DecodeEmfBitBlt(const EmfRecordView& r, EmfBitBltData& d) {
  uint32_t offBmi = 0, cbBmi = 0, offBits = 0, cbBits = 0;
  if (!r.I32(24, d.x) || !r.I32(28, d.y) || !r.I32(32, d.cx) || !r.I32(36, d.cy) || !r.U32(40, d.rop) ||
      !r.U32(84, offBmi) || !r.U32(88, cbBmi) || !r.U32(92, offBits) || !r.U32(96, cbBits))
    return false;
  d.hasSource = cbBmi != 0 || cbBits != 0;
  if (d.hasSource && (offBmi > r.Size() || cbBmi > r.Size() - offBmi || offBits > r.Size() ||
                      cbBits > r.Size() - offBits))
    return false;
  return true;
}

bool DecodeEmfHeaderInfo(std::string_view b, EmfHeaderInfo& h) {
  if (b.size() < kDcHeaderBytes || DcU32(b, 0) != kEmrHeaderRec || DcU32(b, 40) != kDcSignature) return false;
  const uint32_t size = DcU32(b, 4);
  if (size < kDcHeaderBytes || size % 4 != 0 || size > b.size()) return false;
  for (int i = 0; i < 4; ++i) h.bounds[i] = static_cast<int32_t>(DcU32(b, 8 + 4 * i));
  for (int i = 0; i < 4; ++i) h.frame[i] = static_cast<int32_t>(DcU32(b, 24 + 4 * i));
  h.bytes = DcU32(b, 48);
  h.records = DcU32(b, 52);
  h.handles = DcU32(b, 56) & 0xFFFF;
  if (h.handles > kDcMaxHandles) return false;
  h.devicePixels[0] = static_cast<int32_t>(DcU32(b, 72));
  h.devicePixels[1] = static_cast<int32_t>(DcU32(b, 76));
  h.deviceMillimetres[0] = static_cast<int32_t>(DcU32(b, 80));
  h.deviceMillimetres[1] = static_cast<int32_t>(DcU32(b, 84));
  return true;
}

EmfPlayResult PlayEmfWithState(std::string_view bytes, QPainter* painter, const QRectF& target,
                               const EmfVisitor& visitor) {
  EmfStatePlayer p(bytes, painter, target, visitor);
  return p.Run();
}

namespace {
QFont DcFontAtHeight(const EmfLogFont& font) {
  QFont f(Cp1252ToQString(font.face));
  f.setPixelSize(std::clamp(std::abs(font.height), 1, 100000));
  f.setItalic(font.italic != 0);
  f.setWeight(font.weight >= 600 ? QFont::Bold : QFont::Normal);
  return f;
}
}  // namespace

EmfFontMetrics EmfMeasureFont(const EmfLogFont& font) {
  const QFontMetricsF fm(DcFontAtHeight(font));
  return EmfFontMetrics{fm.height(), fm.ascent(), fm.descent()};
}

double EmfTextWidth(const EmfLogFont& font, const std::string& text) {
  const QFontMetricsF fm(DcFontAtHeight(font));
  return fm.horizontalAdvance(Cp1252ToQString(text));
}

}  // namespace krvn::platform
