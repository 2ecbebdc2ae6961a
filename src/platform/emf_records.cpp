#include "platform/emf_records.h"

#include <QtGui/QImage>
#include <QtGui/QTransform>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "platform/emf_bitmap.h"

namespace krvn::platform {

namespace {

constexpr uint32_t kSignature = 0x464D4520;  // " EMF"
constexpr size_t kHeaderBytes = 88;

uint32_t Word(std::string_view b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
  return v;
}
int32_t Int(std::string_view b, size_t at) { return static_cast<int32_t>(Word(b, at)); }
int16_t Short(std::string_view b, size_t at) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8)));
}

void Put(std::string& out, uint32_t v) {
  char w[4];
  for (int i = 0; i < 4; ++i) w[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  out.append(w, 4);
}
void PutShort(std::string& out, int32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

bool Is16(uint32_t t) {
  return t == kEmfPolygon16 || t == kEmfPolyline16 || t == kEmfPolyPolyline16 || t == kEmfPolyPolygon16;
}
bool IsPolyPoly(uint32_t t) {
  return t == kEmfPolyPolyline || t == kEmfPolyPolygon || t == kEmfPolyPolyline16 || t == kEmfPolyPolygon16;
}
bool IsPoly(uint32_t t) {
  return IsPolyPoly(t) || t == kEmfPolygon || t == kEmfPolyline || t == kEmfPolygon16 || t == kEmfPolyline16;
}

bool DecodePoints(std::string_view r, size_t at, uint64_t n, bool shorts, std::vector<EmfPt>& pts) {
  const uint64_t each = shorts ? 4 : 8;
  if (at > r.size() || n > (r.size() - at) / each) return false;
  pts.resize(static_cast<size_t>(n));
  for (size_t i = 0; i < n; ++i) {
    const size_t p = at + i * each;
    pts[i] = shorts ? EmfPt{Short(r, p), Short(r, p + 2)} : EmfPt{Int(r, p), Int(r, p + 4)};
  }
  return true;
}

}  // namespace

bool DecodeEmfHeader(std::string_view b, EmfHeader& h) {
  if (b.size() < kHeaderBytes || Word(b, 0) != kEmfHeaderRec || Word(b, 40) != kSignature) return false;
  const uint32_t size = Word(b, 4);
  if (size < kHeaderBytes || size > b.size()) return false;
  for (int i = 0; i < 4; ++i) h.bounds[i] = Int(b, 8 + 4 * i);
  h.handles = Word(b, 56) & 0xFFFF;
  h.deviceWidth = Int(b, 72);
  h.deviceHeight = Int(b, 76);
  h.mmWidth = Int(b, 80);
  h.mmHeight = Int(b, 84);
  return true;
}

bool DecodeEmfRecord(std::string_view bytes, size_t at, uint32_t& size, EmfOp& op) {
  if (at + 8 > bytes.size()) return false;
  const uint32_t type = Word(bytes, at);
  size = Word(bytes, at + 4);
  if (size < 8 || size % 4 != 0 || size > bytes.size() - at) return false;
  const std::string_view r = bytes.substr(at, size);
  op.type = type;
  op.points.clear();
  op.counts.clear();
  op.dashes.clear();
  op.data.clear();
  const auto need = [&](size_t n) { return r.size() >= n; };
  switch (type) {
    case kEmfMoveToEx:
    case kEmfLineTo:
      if (!need(16)) return false;
      op.points = {EmfPt{Int(r, 8), Int(r, 12)}};
      return true;
    case kEmfSetWorldTransform:
      if (!need(32)) return false;
      for (int i = 0; i < 6; ++i) op.xform[i] = std::bit_cast<float>(Word(r, 8 + 4 * i));
      return true;
    case kEmfSelectObject:
    case kEmfDeleteObject:
      if (!need(12)) return false;
      op.index = Word(r, 8);
      return true;
    case kEmfCreatePen:
      if (!need(28)) return false;
      op.index = Word(r, 8);
      op.style = Word(r, 12);
      op.width = Int(r, 16);
      op.colour = Word(r, 24);
      return true;
    case kEmfExtCreatePen: {
      if (!need(52)) return false;
      op.index = Word(r, 8);
      op.style = Word(r, 28);
      op.width = Int(r, 32);
      op.colour = Word(r, 40);
      op.hatch = Word(r, 44);
      const uint32_t n = Word(r, 48);
      if (n > (r.size() - 52) / 4) return false;
      for (uint32_t i = 0; i < n; ++i) op.dashes.push_back(Word(r, 52 + 4 * i));
      return true;
    }
    case kEmfCreateBrushIndirect:
      if (!need(24)) return false;
      op.index = Word(r, 8);
      op.style = Word(r, 12);
      op.colour = Word(r, 16);
      op.hatch = Word(r, 20);
      return true;
    case kEmfGdiComment: {
      if (!need(12)) return false;
      const uint32_t n = Word(r, 8);
      if (n > r.size() - 12) return false;
      op.data.assign(r.substr(12, n));
      return true;
    }
    case kEmfExtSelectClipRgn: {
      if (!need(16)) return false;
      op.regionBytes = Word(r, 8);
      op.mode = Word(r, 12);
      if (op.regionBytes > r.size() - 16) return false;
      return true;
    }
    case kEmfSelectClipPath:
      if (!need(12)) return false;
      op.mode = Word(r, 8);
      return true;
    case kEmfStretchDiBits: {
      if (!need(80)) return false;
      op.dest[0] = Int(r, 24);
      op.dest[1] = Int(r, 28);
      for (int i = 0; i < 4; ++i) op.src[i] = Int(r, 32 + 4 * i);
      const uint32_t offBmi = Word(r, 48), cbBmi = Word(r, 52), offBits = Word(r, 56), cbBits = Word(r, 60);
      op.rop = Word(r, 68);
      op.dest[2] = Int(r, 72);
      op.dest[3] = Int(r, 76);
      // Both parts inside the record, the info first and the bits behind it.
      if (offBmi < 80 || cbBmi > r.size() || offBmi > r.size() - cbBmi) return false;
      if (cbBits > r.size() || offBits > r.size() - cbBits || offBits < offBmi + cbBmi) return false;
      op.bmiSize = cbBmi;
      op.data.assign(r.substr(offBmi, cbBmi));
      op.data.append(r.substr(offBits, cbBits));
      return true;
    }
    default:
      break;
  }
  if (IsPoly(type)) {
    const bool shorts = Is16(type);
    if (IsPolyPoly(type)) {
      if (!need(32)) return false;
      const uint32_t polys = Word(r, 24), total = Word(r, 28);
      if (polys > (r.size() - 32) / 4) return false;
      uint64_t sum = 0;
      for (uint32_t i = 0; i < polys; ++i) {
        op.counts.push_back(Word(r, 32 + 4 * i));
        sum += op.counts.back();
      }
      if (sum != total) return false;
      return DecodePoints(r, 32 + 4 * size_t{polys}, total, shorts, op.points);
    }
    if (!need(28)) return false;
    return DecodePoints(r, 28, Word(r, 24), shorts, op.points);
  }
  return true;  // header, end, paths and types nobody reads: the type is all
}

EmfBuilder::EmfBuilder(int32_t width, int32_t height, double dpiX, double dpiY)
    : width_(width), height_(height), dpiX_(dpiX > 0 ? dpiX : 96), dpiY_(dpiY > 0 ? dpiY : 96) {}

void EmfBuilder::Add(const EmfOp& op) {
  std::string& o = body_;
  const size_t start = o.size();
  Put(o, op.type);
  Put(o, 0);  // size, set below
  const auto bounds = [&]() {
    int32_t l = 0, t = 0, rt = -1, b = -1;
    const float* m = xform_;
    // The bounds are in device units: the points as the world transform
    // puts them.
    const auto device = [m](const EmfPt& p) {
      return EmfPt{static_cast<int32_t>(std::lround(p.x * double{m[0]} + p.y * double{m[2]} + m[4])),
                   static_cast<int32_t>(std::lround(p.x * double{m[1]} + p.y * double{m[3]} + m[5]))};
    };
    if (!op.points.empty()) {
      const EmfPt d0 = device(op.points[0]);
      l = rt = d0.x;
      t = b = d0.y;
      for (const EmfPt& q : op.points) {
        const EmfPt p = device(q);
        l = std::min(l, p.x), rt = std::max(rt, p.x);
        t = std::min(t, p.y), b = std::max(b, p.y);
      }
    }
    for (int32_t v : {l, t, rt, b}) Put(o, static_cast<uint32_t>(v));
  };
  switch (op.type) {
    case kEmfMoveToEx:
    case kEmfLineTo:
      Put(o, static_cast<uint32_t>(op.points.at(0).x));
      Put(o, static_cast<uint32_t>(op.points.at(0).y));
      break;
    case kEmfSetWorldTransform:
      for (int i = 0; i < 6; ++i) {
        Put(o, std::bit_cast<uint32_t>(op.xform[i]));
        xform_[i] = op.xform[i];
      }
      break;
    case kEmfSelectObject:
    case kEmfDeleteObject:
      Put(o, op.index);
      break;
    case kEmfCreatePen:
      for (uint32_t v : {op.index, op.style, static_cast<uint32_t>(op.width), 0u, op.colour}) Put(o, v);
      break;
    case kEmfExtCreatePen:
      for (uint32_t v : {op.index, 0u, 0u, 0u, 0u, op.style, static_cast<uint32_t>(op.width), kBsSolid, op.colour,
                         op.hatch, static_cast<uint32_t>(op.dashes.size())})
        Put(o, v);
      for (uint32_t d : op.dashes) Put(o, d);
      break;
    case kEmfCreateBrushIndirect:
      for (uint32_t v : {op.index, op.style, op.colour, op.hatch}) Put(o, v);
      break;
    case kEmfGdiComment:
      Put(o, static_cast<uint32_t>(op.data.size()));
      o += op.data;
      while ((o.size() - start) % 4) o.push_back('\0');
      break;
    case kEmfExtSelectClipRgn:
      Put(o, 0);  // no region data: clipping is lifted
      Put(o, op.mode);
      break;
    case kEmfSelectClipPath:
      Put(o, op.mode);
      break;
    case kEmfStretchDiBits: {
      const int32_t x = op.dest[0], y = op.dest[1], w = op.dest[2], h = op.dest[3];
      for (int32_t v : {x, y, x + w - 1, y + h - 1, x, y}) Put(o, static_cast<uint32_t>(v));
      for (int i = 0; i < 4; ++i) Put(o, static_cast<uint32_t>(op.src[i]));
      const uint32_t bits = static_cast<uint32_t>(op.data.size() - op.bmiSize);
      for (uint32_t v : {80u, op.bmiSize, 80u + op.bmiSize, bits, 0u, op.rop, static_cast<uint32_t>(w),
                         static_cast<uint32_t>(h)})
        Put(o, v);
      o += op.data;
      while ((o.size() - start) % 4) o.push_back('\0');
      break;
    }
    default:
      if (IsPoly(op.type)) {
        bounds();
        if (IsPolyPoly(op.type)) Put(o, static_cast<uint32_t>(op.counts.size()));
        Put(o, static_cast<uint32_t>(op.points.size()));
        for (uint32_t c : op.counts) Put(o, c);
        const bool shorts = Is16(op.type);
        for (const EmfPt& p : op.points) {
          if (shorts) {
            PutShort(o, p.x);
            PutShort(o, p.y);
          } else {
            Put(o, static_cast<uint32_t>(p.x));
            Put(o, static_cast<uint32_t>(p.y));
          }
        }
      }
      break;  // paths: type and size only
  }
  const uint32_t size = static_cast<uint32_t>(o.size() - start);
  for (int i = 0; i < 4; ++i) o[start + 4 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  ++records_;
}

std::string EmfBuilder::Finish(uint32_t handles) const {
  const uint32_t total = static_cast<uint32_t>(kHeaderBytes + body_.size() + 20);
  std::string out;
  out.reserve(total);
  Put(out, kEmfHeaderRec);
  Put(out, kHeaderBytes);
  for (int32_t v : {0, 0, width_ - 1, height_ - 1}) Put(out, static_cast<uint32_t>(v));
  // The frame in hundredths of a millimetre.
  const auto mm100 = [](int32_t units, double dpi) { return static_cast<uint32_t>(std::lround(units * 2540.0 / dpi)); };
  for (uint32_t v : {0u, 0u, mm100(width_, dpiX_), mm100(height_, dpiY_)}) Put(out, v);
  Put(out, kSignature);
  Put(out, 0x00010000);
  Put(out, total);
  Put(out, records_ + 2);
  Put(out, handles & 0xFFFF);
  Put(out, 0);
  Put(out, 0);
  Put(out, 0);
  Put(out, static_cast<uint32_t>(width_));
  Put(out, static_cast<uint32_t>(height_));
  Put(out, static_cast<uint32_t>(std::lround(width_ * 25.4 / dpiX_)));
  Put(out, static_cast<uint32_t>(std::lround(height_ * 25.4 / dpiY_)));
  out += body_;
  for (uint32_t v : {static_cast<uint32_t>(kEmfEof), 20u, 0u, 16u, 20u}) Put(out, v);
  return out;
}

bool TurnEmfQuarter(std::string_view bytes, int32_t k, std::string& out) {
  EmfHeader h;
  if (!DecodeEmfHeader(bytes, h)) return false;
  const int32_t w = h.deviceWidth, ht = h.deviceHeight;
  const double dpiX = h.mmWidth > 0 ? w * 25.4 / h.mmWidth : 96, dpiY = h.mmHeight > 0 ? ht * 25.4 / h.mmHeight : 96;
  EmfBuilder b(ht, w, dpiY, dpiX);
  const auto turn = [k](EmfPt p) { return EmfPt{p.y, static_cast<int32_t>(int64_t{k} - p.x)}; };
  const bool whole = WalkEmf(bytes, h, [&](const EmfOp& in) {
    if (in.type == kEmfHeaderRec || in.type == kEmfEof) return true;
    EmfOp op = in;
    for (EmfPt& p : op.points) p = turn(p);
    if (Is16(op.type)) {
      // A turned point beyond 16 bits needs the record's 32-bit form.
      const bool fits = std::all_of(op.points.begin(), op.points.end(), [](EmfPt p) {
        return p.x >= -32768 && p.x <= 32767 && p.y >= -32768 && p.y <= 32767;
      });
      if (!fits) {
        op.type = op.type == kEmfPolygon16       ? kEmfPolygon
                  : op.type == kEmfPolyline16    ? kEmfPolyline
                  : op.type == kEmfPolyPolyline16 ? kEmfPolyPolyline
                                                  : kEmfPolyPolygon;
      }
    }
    if (op.type == kEmfCreateBrushIndirect && op.style == kBsHatched) {
      // Horizontal and vertical hatches trade places, so do the diagonals.
      static constexpr uint32_t kTurnedHatch[6] = {1, 0, 3, 2, 4, 5};
      if (op.hatch < 6) op.hatch = kTurnedHatch[op.hatch];
    }
    if (op.type == kEmfStretchDiBits) {
      QImage img;
      if (!DibToImage(std::string_view(op.data).substr(0, op.bmiSize), std::string_view(op.data).substr(op.bmiSize),
                      img))
        return true;  // a bitmap we cannot read is left out
      // Only the part of the bitmap that exists, whatever the record claims.
      const QRect part = QRect(op.src[0], op.src[1], op.src[2], op.src[3]).intersected(img.rect());
      if (part.isEmpty()) return true;
      img = img.copy(part).transformed(QTransform().rotate(270));
      const int32_t x = op.dest[0], y = op.dest[1], dw = op.dest[2], dh = op.dest[3];
      op.dest[0] = y;
      op.dest[1] = static_cast<int32_t>(int64_t{k} - x - dw);
      op.dest[2] = dh;
      op.dest[3] = dw;
      op.src[0] = op.src[1] = 0;
      op.src[2] = img.width();
      op.src[3] = img.height();
      ImageToDib(img, op.data, op.bmiSize);
    }
    b.Add(op);
    return true;
  });
  out = b.Finish(h.handles);
  return whole;
}

}  // namespace krvn::platform
