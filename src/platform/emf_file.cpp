#include "platform/emf_file.h"

#include <fcntl.h>

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <utility>
#include <initializer_list>

#include "platform/file_io.h"

namespace krvn::platform {

namespace {

// The reference device: a 1920 x 1080 screen at 96 dpi (508 x 286 mm).
constexpr int32_t kDevicePixelsX = 1920;
constexpr int32_t kDevicePixelsY = 1080;
constexpr int32_t kDeviceMillimetresX = 508;
constexpr int32_t kDeviceMillimetresY = 286;

void PutWord(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint32_t GetWord(std::string_view bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
  return v;
}

// Device units to hundredths of a millimetre on the reference device.
uint32_t Hundredths(int32_t pixels) { return static_cast<uint32_t>(std::lround(pixels * 2540.0 / 96.0)); }
// And back.
int32_t Pixels(int32_t hundredths) { return static_cast<int32_t>(std::lround(hundredths * 96.0 / 2540.0)); }

}  // namespace

EmfWriter::EmfWriter(int32_t width, int32_t height) : width_(width), height_(height) {}

EmfWriter EmfWriter::Himetric(int32_t width, int32_t height) {
  EmfWriter w(width, height);
  w.himetric_ = true;
  return w;
}

uint32_t EmfWriter::NewHandle(uint8_t kind) {
  uint32_t h = 1;
  while (h < live_.size() && live_[h] != 0) ++h;
  if (h == live_.size()) live_.push_back(0);
  live_[h] = kind;
  return h;
}

uint32_t EmfWriter::CreatePen(uint32_t style, int32_t width, uint32_t colour) {
  const uint32_t h = NewHandle(1);
  Record(kEmrCreatePen, {h, style, static_cast<uint32_t>(width), 0u, colour});
  return h;
}

uint32_t EmfWriter::CreateExtPen(uint32_t style, int32_t width, uint32_t colour) {
  const uint32_t h = NewHandle(1);
  constexpr uint32_t kGeometric = 0x10000;
  // No bitmap: the four offsets and sizes are 0; the brush is solid.
  Record(kEmrExtCreatePen, {h, 0u, 0u, 0u, 0u, style | kGeometric, static_cast<uint32_t>(width), 0u, colour, 0u, 0u});
  return h;
}

uint32_t EmfWriter::CreateBrush(uint32_t style, uint32_t colour, uint32_t hatch) {
  const uint32_t h = NewHandle(2);
  Record(kEmrCreateBrushIndirect, {h, style, colour, hatch});
  return h;
}

void EmfWriter::SelectObject(uint32_t handle) { Record(kEmrSelectObject, {handle}); }

void EmfWriter::DeleteObject(uint32_t handle) {
  if (handle == 0 || handle >= live_.size() || live_[handle] == 0) return;
  live_[handle] = 0;
  Record(kEmrDeleteObject, {handle});
}

void EmfWriter::SetMapMode(uint32_t mode) { Record(kEmrSetMapMode, {mode}); }

void EmfWriter::SetPixel(int32_t x, int32_t y, uint32_t colour) {
  Record(kEmrSetPixelV, {static_cast<uint32_t>(x), static_cast<uint32_t>(y), colour});
}

void EmfWriter::PutPoly16(uint32_t type, const std::vector<EmfPoint>& pts, const std::vector<uint32_t>* counts) {
  const size_t start = body_.size();
  PutWord(body_, type);
  PutWord(body_, 0);
  int32_t l = 0, t = 0, r = -1, b = -1;
  if (!pts.empty()) {
    l = r = pts[0].x;
    t = b = pts[0].y;
    for (const EmfPoint& p : pts) {
      l = std::min(l, p.x), r = std::max(r, p.x);
      t = std::min(t, p.y), b = std::max(b, p.y);
    }
  }
  for (int32_t v : {l, t, r, b}) PutWord(body_, static_cast<uint32_t>(v));
  if (counts) PutWord(body_, static_cast<uint32_t>(counts->size()));
  PutWord(body_, static_cast<uint32_t>(pts.size()));
  if (counts)
    for (uint32_t n : *counts) PutWord(body_, n);
  for (const EmfPoint& p : pts) {
    const uint32_t xy = (static_cast<uint32_t>(p.x) & 0xFFFF) | ((static_cast<uint32_t>(p.y) & 0xFFFF) << 16);
    PutWord(body_, xy);
  }
  const uint32_t size = static_cast<uint32_t>(body_.size() - start);
  for (int i = 0; i < 4; ++i) body_[start + 4 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  ++records_;
}

void EmfWriter::Polygon16(const std::vector<EmfPoint>& pts) { PutPoly16(kEmrPolygon16, pts, nullptr); }

void EmfWriter::PolyPolygon16(const std::vector<EmfPoint>& pts, const std::vector<uint32_t>& counts) {
  PutPoly16(kEmrPolyPolygon16, pts, &counts);
}

void EmfWriter::Record(uint32_t type, std::initializer_list<uint32_t> words) {
  PutWord(body_, type);
  PutWord(body_, static_cast<uint32_t>(8 + 4 * words.size()));
  for (uint32_t w : words) PutWord(body_, w);
  ++records_;
}

void EmfWriter::SelectPen(int32_t width, uint32_t colour) {
  // Style 0 is a solid pen; the width's y is not used.
  SelectObject(CreatePen(0, width, colour));
}

void EmfWriter::MoveTo(int32_t x, int32_t y) { Record(kEmrMoveToEx, {static_cast<uint32_t>(x), static_cast<uint32_t>(y)}); }

void EmfWriter::LineTo(int32_t x, int32_t y) { Record(kEmrLineTo, {static_cast<uint32_t>(x), static_cast<uint32_t>(y)}); }

std::string EmfWriter::Finish() const {
  std::string tail;
  uint32_t tailRecords = 0;
  // The live objects go before the end; the stock objects are back in the
  // context first, so that none is deleted while selected.
  const auto anyLive = [&](uint8_t kind) { return std::find(live_.begin(), live_.end(), kind) != live_.end(); };
  constexpr uint32_t kStockBlackPen = 0x80000007;
  constexpr uint32_t kStockWhiteBrush = 0x80000000;
  for (const auto& [kind, stock] : {std::pair<uint8_t, uint32_t>{1, kStockBlackPen}, {2, kStockWhiteBrush}}) {
    if (!anyLive(kind)) continue;
    PutWord(tail, kEmrSelectObject);
    PutWord(tail, 12);
    PutWord(tail, stock);
    ++tailRecords;
  }
  for (uint32_t h = 1; h < live_.size(); ++h) {
    if (live_[h] == 0) continue;
    PutWord(tail, kEmrDeleteObject);
    PutWord(tail, 12);
    PutWord(tail, h);
    ++tailRecords;
  }
  // The end record: no palette, its own size last.
  PutWord(tail, kEmrEof);
  PutWord(tail, 20);
  PutWord(tail, 0);
  PutWord(tail, 16);
  PutWord(tail, 20);
  ++tailRecords;

  const uint32_t total = static_cast<uint32_t>(kEmfHeaderSize + body_.size() + tail.size());
  std::string out;
  out.reserve(total);
  PutWord(out, kEmrHeader);
  PutWord(out, static_cast<uint32_t>(kEmfHeaderSize));
  // Bounds (inclusive device units), then the frame in 0.01 mm.
  if (himetric_) {
    for (int32_t v : {0, 0, Pixels(width_), Pixels(height_)}) PutWord(out, static_cast<uint32_t>(v));
    for (int32_t v : {0, 0, width_, height_}) PutWord(out, static_cast<uint32_t>(v));
  } else {
    for (int32_t v : {0, 0, width_, height_}) PutWord(out, static_cast<uint32_t>(v));
    for (int32_t v : {0, 0, width_, height_}) PutWord(out, Hundredths(v));
  }
  PutWord(out, kEmfSignature);
  PutWord(out, 0x00010000);
  PutWord(out, total);
  PutWord(out, records_ + tailRecords + 1);
  PutWord(out, static_cast<uint32_t>(live_.size()) & 0xFFFF);  // handles and the reserved 16 bits
  PutWord(out, 0);         // no description
  PutWord(out, 0);
  PutWord(out, 0);         // no palette
  for (int32_t v : {kDevicePixelsX, kDevicePixelsY, kDeviceMillimetresX, kDeviceMillimetresY})
    PutWord(out, static_cast<uint32_t>(v));
  out += body_;
  out += tail;
  return out;
}

int WriteEmfFile(const std::string& nativePath, std::string_view bytes) {
  FileDescriptor fd = OpenFile(nativePath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC);
  if (!fd.valid()) return errno;
  const IoResult r = WriteFull(fd.get(), bytes.data(), bytes.size());
  if (r.bytes != static_cast<int64_t>(bytes.size())) return r.error != 0 ? r.error : EIO;
  return fd.close();
}

bool ReadEmfRecords(std::string_view bytes, std::vector<EmfRecord>& records) {
  records.clear();
  if (bytes.size() < kEmfHeaderSize || GetWord(bytes, 0) != kEmrHeader || GetWord(bytes, 40) != kEmfSignature)
    return false;
  size_t at = 0;
  while (at + 8 <= bytes.size()) {
    const uint32_t type = GetWord(bytes, at);
    const uint32_t size = GetWord(bytes, at + 4);
    if (size < 8 || size % 4 != 0 || size > bytes.size() - at) return false;
    EmfRecord r;
    r.type = type;
    for (size_t w = at + 8; w < at + size; w += 4) r.words.push_back(GetWord(bytes, w));
    records.push_back(std::move(r));
    at += size;
    if (type == kEmrEof) return at == bytes.size();
  }
  return false;
}

}  // namespace krvn::platform
