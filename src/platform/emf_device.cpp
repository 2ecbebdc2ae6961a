#include "platform/emf_device.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace krvn::platform {

namespace {

constexpr uint32_t kDevNullPen = 0x80000008;
constexpr uint32_t kDevNullBrush = 0x80000005;
constexpr uint32_t kDevBlackPen = 0x80000007;
constexpr uint32_t kDevSolid = 0;
constexpr uint32_t kDevRoundEnds = 0;

int32_t DevClamp16(int32_t v) { return std::clamp(v, -32767, 32767); }
EmfPoint DevP16(DevPoint p) { return EmfPoint{DevClamp16(p.x), DevClamp16(p.y)}; }

}  // namespace

EmfDevice::EmfDevice(int32_t width, int32_t height)
    : emf_(EmfWriter::Himetric(width, height)), width_(width), height_(height) {
  emf_.SetMapMode(kMmHimetric);
}

std::string EmfDevice::Finish() {
  finished_ = true;
  return emf_.Finish();
}

void EmfDevice::SetPen(uint32_t rgb, int32_t width, PenCap, const std::vector<int32_t>&) {
  penRgb_ = rgb & 0xFFFFFF;
  penWidth_ = std::max(width, 0);
}

void EmfDevice::SetBrush(uint32_t rgb) { brushRgb_ = rgb & 0xFFFFFF; }

void EmfDevice::EnsurePen() {
  if (penHandle_ != 0 && penWrittenRgb_ == penRgb_ && penWrittenWidth_ == penWidth_) return;
  // Wide pens are geometric with round ends, so that wide lines join.
  const uint32_t h = penWidth_ > 1 ? emf_.CreateExtPen(kDevSolid | kDevRoundEnds, penWidth_, penRgb_)
                                   : emf_.CreatePen(kDevSolid, penWidth_, penRgb_);
  emf_.SelectObject(h);
  if (penHandle_ != 0) emf_.DeleteObject(penHandle_);
  penHandle_ = h;
  penWrittenRgb_ = penRgb_;
  penWrittenWidth_ = penWidth_;
}

void EmfDevice::EnsureBrush(uint32_t rgb) {
  if (brushHandle_ != 0 && brushWrittenRgb_ == rgb) return;
  const uint32_t h = emf_.CreateBrush(0, rgb, 0);
  emf_.SelectObject(h);
  if (brushHandle_ != 0) emf_.DeleteObject(brushHandle_);
  brushHandle_ = h;
  brushWrittenRgb_ = rgb;
}

void EmfDevice::PolylineTo(const DevPoint* pts, int32_t n) {
  if (finished_ || n <= 0) return;
  EnsurePen();
  if (!positionKnown_ || emitted_.x != current_.x || emitted_.y != current_.y) emf_.MoveTo(current_.x, current_.y);
  for (int32_t i = 0; i < n; ++i) emf_.LineTo(pts[i].x, pts[i].y);
  current_ = emitted_ = pts[n - 1];
  positionKnown_ = true;
}

void EmfDevice::PolyPolyline(const DevPoint* pts, const int32_t* counts, int32_t runs) {
  int32_t at = 0;
  for (int32_t r = 0; r < runs; ++r) {
    if (counts[r] <= 0) continue;
    MoveTo(pts[at]);
    PolylineTo(pts + at + 1, counts[r] - 1);
    at += counts[r];
  }
}

void EmfDevice::SetPixel(DevPoint p, uint32_t rgb) {
  if (!finished_) emf_.SetPixel(p.x, p.y, rgb & 0xFFFFFF);
}

void EmfDevice::Polygons(const std::vector<EmfPoint>& pts, const std::vector<uint32_t>& counts, bool fill,
                         bool outline) {
  if (finished_ || pts.empty()) return;
  // A missing part is drawn with the stock null object; the object it
  // replaces is deleted, and made again when next needed.
  if (fill) {
    EnsureBrush(brushRgb_);
  } else {
    emf_.SelectObject(kDevNullBrush);
    emf_.DeleteObject(brushHandle_);
    brushHandle_ = 0;
  }
  if (outline) {
    EnsurePen();
  } else {
    emf_.SelectObject(kDevNullPen);
    emf_.DeleteObject(penHandle_);
    penHandle_ = 0;
  }
  if (counts.size() == 1) emf_.Polygon16(pts);
  else emf_.PolyPolygon16(pts, counts);
  if (!outline) emf_.SelectObject(kDevBlackPen);
}

void EmfDevice::FillCircle(DevPoint centre, int32_t radius) {
  constexpr int kSteps = 32;
  std::vector<EmfPoint> pts;
  for (int i = 0; i < kSteps; ++i) {
    const double a = 2 * std::numbers::pi * i / kSteps;
    pts.push_back(DevP16(DevPoint{static_cast<int32_t>(std::lround(centre.x + radius * std::cos(a))),
                               static_cast<int32_t>(std::lround(centre.y + radius * std::sin(a)))}));
  }
  Polygons(pts, {kSteps}, true, false);
}

void EmfDevice::FillRect(int32_t left, int32_t bottom, int32_t right, int32_t top, uint32_t rgb) {
  const uint32_t keep = brushRgb_;
  brushRgb_ = rgb & 0xFFFFFF;
  Polygons({DevP16({left, bottom}), DevP16({right, bottom}), DevP16({right, top}), DevP16({left, top})}, {4}, true, false);
  brushRgb_ = keep;
}

void EmfDevice::FillPolyPolygon(const DevPoint* pts, const int32_t* counts, int32_t polys, bool fill, bool outline) {
  std::vector<EmfPoint> all;
  std::vector<uint32_t> n;
  int32_t at = 0;
  for (int32_t i = 0; i < polys; ++i) {
    if (counts[i] <= 0) continue;
    for (int32_t k = 0; k < counts[i]; ++k) all.push_back(DevP16(pts[at + k]));
    n.push_back(static_cast<uint32_t>(counts[i]));
    at += counts[i];
  }
  if (!n.empty() && (fill || outline)) Polygons(all, n, fill, outline);
}

bool EmfDevice::PixelsToLogical(int32_t pixels, double& logical) const {
  // Pixels of the 96 dpi reference device.
  logical = pixels * 2540.0 / 96.0;
  return true;
}

}  // namespace krvn::platform
