#include "platform/emf_recorder.h"

#include <QtGui/QImage>

#include <algorithm>
#include <cmath>

#include "platform/emf_bitmap.h"

namespace krvn::platform {

namespace {

constexpr uint32_t kHandles = 6;  // 0 unused, pens 1-2, brushes 3-4, a fill colour 5
constexpr uint32_t kColourSlot = 5;
constexpr uint32_t kRgnCopy = 5;
constexpr uint32_t kSrcCopy = 0x00CC0020;

bool Fits16(const std::vector<EmfPt>& pts) {
  return std::all_of(pts.begin(), pts.end(), [](EmfPt p) {
    return p.x >= -32768 && p.x <= 32767 && p.y >= -32768 && p.y <= 32767;
  });
}

EmfOp Op(uint32_t type, uint32_t index = 0) {
  EmfOp op;
  op.type = type;
  op.index = index;
  return op;
}

}  // namespace

EmfRecorder::EmfRecorder(int32_t width, int32_t height, double dpiX, double dpiY)
    : width_(width), height_(height), dpiX_(dpiX), dpiY_(dpiY),
      builder_(std::make_unique<EmfBuilder>(width, height, dpiX, dpiY)) {}

EmfRecorder::~EmfRecorder() = default;

void EmfRecorder::Select(uint32_t index) { Emit(Op(kEmfSelectObject, index)); }

void EmfRecorder::SetPen(uint32_t rgb, int32_t width, PenCap cap, const std::vector<int32_t>& dashes) {
  if (penWritten_ && pen_.rgb == rgb && pen_.width == width && pen_.cap == cap && pen_.dashes == dashes) return;
  pen_ = PenState{rgb, width, cap, dashes};
  penWritten_ = false;
}

void EmfRecorder::SetBrush(uint32_t rgb) {
  if (brushWritten_ && brush_ == rgb) return;
  brush_ = rgb;
  brushWritten_ = false;
}

void EmfRecorder::EnsurePen() {
  if (penWritten_) return;
  const uint32_t slot = penSlot_ == 1 ? 2 : 1;
  EmfOp op;
  op.index = slot;
  op.width = std::max(0, pen_.width);
  op.colour = pen_.rgb & 0xFFFFFF;
  if (pen_.dashes.empty() && pen_.cap == PenCap::Round) {
    op.type = kEmfCreatePen;
    op.style = 0;
  } else {
    op.type = kEmfExtCreatePen;
    op.style = kPsGeometric | (pen_.dashes.empty() ? 0 : kPsUserStyle) |
               (pen_.cap == PenCap::Flat ? kPsEndcapFlat : pen_.cap == PenCap::Square ? kPsEndcapSquare : 0);
    for (int32_t d : pen_.dashes) op.dashes.push_back(static_cast<uint32_t>(std::max(0, d)));
    if (op.dashes.size() % 2) op.dashes.push_back(0);
  }
  Emit(op);
  Select(slot);
  // The pen it replaces may go now that it is no longer selected.
  Emit(Op(kEmfDeleteObject, penSlot_));
  penSlot_ = slot;
  penWritten_ = true;
}

void EmfRecorder::EnsureBrush() {
  if (brushWritten_) return;
  const uint32_t slot = brushSlot_ == 3 ? 4 : 3;
  EmfOp op = Op(kEmfCreateBrushIndirect, slot);
  op.style = kBsSolid;
  op.colour = brush_ & 0xFFFFFF;
  Emit(op);
  Select(slot);
  Emit(Op(kEmfDeleteObject, brushSlot_));
  brushSlot_ = slot;
  brushWritten_ = true;
}

void EmfRecorder::Poly(uint32_t type16, uint32_t type32, std::vector<EmfPt>&& pts, std::vector<uint32_t>&& counts) {
  scratch_.type = Fits16(pts) ? type16 : type32;
  scratch_.points = std::move(pts);
  scratch_.counts = std::move(counts);
  Emit(scratch_);
  positionKnown_ = false;
}

void EmfRecorder::PolylineTo(const DevPoint* pts, int32_t n) {
  if (n <= 0) return;
  EnsurePen();
  if (n == 1) {
    // Runs of single segments, the commonest drawing, go as moves and lines.
    if (!positionKnown_ || emitted_.x != current_.x || emitted_.y != current_.y) {
      scratch_.type = kEmfMoveToEx;
      scratch_.points.assign(1, Pt(current_));
      Emit(scratch_);
    }
    scratch_.type = kEmfLineTo;
    scratch_.points.assign(1, Pt(pts[0]));
    Emit(scratch_);
    current_ = emitted_ = pts[0];
    positionKnown_ = true;
    return;
  }
  std::vector<EmfPt> p;
  p.reserve(static_cast<size_t>(n) + 1);
  p.push_back(Pt(current_));
  for (int32_t i = 0; i < n; ++i) p.push_back(Pt(pts[i]));
  Poly(kEmfPolyline16, kEmfPolyline, std::move(p), {});
  current_ = pts[n - 1];
}

void EmfRecorder::PolyPolyline(const DevPoint* pts, const int32_t* counts, int32_t runs) {
  std::vector<EmfPt> p;
  std::vector<uint32_t> c;
  int32_t at = 0;
  for (int32_t r = 0; r < runs; ++r) {
    const int32_t n = std::max(0, counts[r]);
    if (n >= 2) {
      c.push_back(static_cast<uint32_t>(n));
      for (int32_t i = 0; i < n; ++i) p.push_back(Pt(pts[at + i]));
    }
    at += n;
  }
  if (c.empty()) return;
  EnsurePen();
  Poly(kEmfPolyPolyline16, kEmfPolyPolyline, std::move(p), std::move(c));
}

void EmfRecorder::FillArea(std::vector<EmfPt>&& pts, bool ownColour, uint32_t rgb) {
  if (ownColour) {
    EmfOp op = Op(kEmfCreateBrushIndirect, kColourSlot);
    op.style = kBsSolid;
    op.colour = rgb & 0xFFFFFF;
    Emit(op);
    Select(kColourSlot);
  } else {
    EnsureBrush();
  }
  Select(kStockNullPen);
  Poly(kEmfPolygon16, kEmfPolygon, std::move(pts), {});
  // Back to the pen and brush the drawing chose.
  if (penWritten_) Select(penSlot_);
  if (ownColour) {
    if (brushWritten_) Select(brushSlot_);
    else Select(kStockWhiteBrush);
    Emit(Op(kEmfDeleteObject, kColourSlot));
  }
}

void EmfRecorder::SetPixel(DevPoint p, uint32_t rgb) { FillRect(p.x, p.y, p.x, p.y, rgb); }

void EmfRecorder::FillRect(int32_t left, int32_t bottom, int32_t right, int32_t top, uint32_t rgb) {
  if (right < left) std::swap(left, right);
  if (top < bottom) std::swap(top, bottom);
  // The pixels' outer edges: a polygon's right and bottom edges are not painted.
  const int32_t x0 = left, x1 = right + 1, y0 = height_ - 1 - top, y1 = height_ - bottom;
  FillArea({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true, rgb);
}

void EmfRecorder::FillCircle(DevPoint centre, int32_t radius) {
  if (radius <= 0) {
    FillRect(centre.x, centre.y, centre.x, centre.y, brush_);
    return;
  }
  const int32_t n = std::clamp(radius * 4, 12, 720);
  std::vector<EmfPt> pts;
  pts.reserve(static_cast<size_t>(n));
  const EmfPt c = Pt(centre);
  for (int32_t i = 0; i < n; ++i) {
    const double a = 2.0 * M_PI * i / n;
    pts.push_back({c.x + static_cast<int32_t>(std::lround(radius * std::cos(a))),
                   c.y - static_cast<int32_t>(std::lround(radius * std::sin(a)))});
  }
  FillArea(std::move(pts), false, 0);
}

void EmfRecorder::FillPolyPolygon(const DevPoint* pts, const int32_t* counts, int32_t polys, bool fill, bool outline) {
  if (!fill && !outline) return;
  std::vector<EmfPt> p;
  std::vector<uint32_t> c;
  int32_t at = 0;
  for (int32_t i = 0; i < polys; ++i) {
    const int32_t n = std::max(0, counts[i]);
    if (n >= 2) {
      c.push_back(static_cast<uint32_t>(n));
      for (int32_t k = 0; k < n; ++k) p.push_back(Pt(pts[at + k]));
    }
    at += n;
  }
  if (c.empty()) return;
  if (outline) EnsurePen();
  else Select(kStockNullPen);
  if (fill) EnsureBrush();
  else Select(kStockNullBrush);
  if (c.size() == 1) Poly(kEmfPolygon16, kEmfPolygon, std::move(p), {});
  else Poly(kEmfPolyPolygon16, kEmfPolyPolygon, std::move(p), std::move(c));
  if (!outline && penWritten_) Select(penSlot_);
  if (!fill) Select(brushWritten_ ? brushSlot_ : kStockWhiteBrush);
}

void EmfRecorder::CopyImage(const QImage& src, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy) {
  if (w <= 0 || h <= 0) return;
  const QImage part = src.copy(sx, src.height() - sy - h, w, h);
  if (part.isNull()) return;
  EmfOp op;
  op.type = kEmfStretchDiBits;
  ImageToDib(part, op.data, op.bmiSize);
  op.dest[0] = dx;
  op.dest[1] = height_ - dy - h;
  op.dest[2] = w;
  op.dest[3] = h;
  op.src[2] = w;
  op.src[3] = h;
  op.rop = kSrcCopy;
  Emit(op);
  const int64_t bytes = static_cast<int64_t>(op.data.size() - op.bmiSize);
  if (imageHook_) imageHook_(bytes);
}

void EmfRecorder::WriteClip() {
  const int32_t x0 = clip_[0], x1 = clip_[2] + 1, y0 = height_ - 1 - clip_[3], y1 = height_ - clip_[1];
  Emit(Op(kEmfBeginPath));
  scratch_.type = kEmfPolygon16;
  scratch_.points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  scratch_.counts.clear();
  if (!Fits16(scratch_.points)) scratch_.type = kEmfPolygon;
  Emit(scratch_);
  Emit(Op(kEmfEndPath));
  EmfOp sel = Op(kEmfSelectClipPath);
  sel.mode = kRgnCopy;
  Emit(sel);
  positionKnown_ = false;
}

void EmfRecorder::LiftClip() {
  EmfOp op = Op(kEmfExtSelectClipRgn);
  op.mode = kRgnCopy;
  Emit(op);
}

void EmfRecorder::SetClip(int32_t left, int32_t bottom, int32_t right, int32_t top) {
  // One clip at a time: each clip path pairs with the lifting that ends it.
  if (clipped_) LiftClip();
  clip_[0] = std::min(left, right), clip_[1] = std::min(bottom, top);
  clip_[2] = std::max(left, right), clip_[3] = std::max(bottom, top);
  clipped_ = true;
  WriteClip();
}

void EmfRecorder::NoClip() {
  if (!clipped_) return;
  LiftClip();
  clipped_ = false;
}

bool EmfRecorder::PixelsToLogical(int32_t pixels, double& logical) const {
  logical = pixels;
  return true;
}

void EmfRecorder::Comment(std::string_view data) {
  EmfOp op = Op(kEmfGdiComment);
  op.data.assign(data);
  Emit(op);
}

void EmfRecorder::Close() {
  if (clipped_) LiftClip();
  if (penWritten_ || brushWritten_) {
    Select(kStockBlackPen);
    Select(kStockWhiteBrush);
    if (penWritten_) Emit(Op(kEmfDeleteObject, penSlot_));
    if (brushWritten_) Emit(Op(kEmfDeleteObject, brushSlot_));
  }
  done_.push_back(builder_->Finish(kHandles));
  builder_ = std::make_unique<EmfBuilder>(width_, height_, dpiX_, dpiY_);
  penWritten_ = brushWritten_ = false;
  positionKnown_ = false;
}

void EmfRecorder::NextMetafile() {
  Close();
  // Pen and brush come back with the next drawing, the position with the
  // next line; the clip at once.
  if (clipped_) WriteClip();
}

std::vector<std::string> EmfRecorder::TakeMetafiles() {
  Close();
  clipped_ = false;
  std::vector<std::string> all = std::move(done_);
  done_.clear();
  return all;
}

}  // namespace krvn::platform
