#include "platform/emf_file.h"

#include <fcntl.h>

#include <cerrno>
#include <cmath>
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

}  // namespace

EmfWriter::EmfWriter(int32_t width, int32_t height) : width_(width), height_(height) {}

void EmfWriter::Record(uint32_t type, std::initializer_list<uint32_t> words) {
  PutWord(body_, type);
  PutWord(body_, static_cast<uint32_t>(8 + 4 * words.size()));
  for (uint32_t w : words) PutWord(body_, w);
  ++records_;
}

void EmfWriter::SelectPen(int32_t width, uint32_t colour) {
  const uint32_t handle = handles_++;
  // Style 0 is a solid pen; the width's y is not used.
  Record(kEmrCreatePen, {handle, 0u, static_cast<uint32_t>(width), 0u, colour});
  Record(kEmrSelectObject, {handle});
}

void EmfWriter::MoveTo(int32_t x, int32_t y) { Record(kEmrMoveToEx, {static_cast<uint32_t>(x), static_cast<uint32_t>(y)}); }

void EmfWriter::LineTo(int32_t x, int32_t y) { Record(kEmrLineTo, {static_cast<uint32_t>(x), static_cast<uint32_t>(y)}); }

std::string EmfWriter::Finish() const {
  std::string tail;
  uint32_t tailRecords = 0;
  // The pens go before the end; the stock pen is back in the context first.
  if (handles_ > 1) {
    constexpr uint32_t kStockBlackPen = 0x80000007;
    PutWord(tail, kEmrSelectObject);
    PutWord(tail, 12);
    PutWord(tail, kStockBlackPen);
    ++tailRecords;
    for (uint32_t h = 1; h < handles_; ++h) {
      PutWord(tail, kEmrDeleteObject);
      PutWord(tail, 12);
      PutWord(tail, h);
      ++tailRecords;
    }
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
  for (int32_t v : {0, 0, width_, height_}) PutWord(out, static_cast<uint32_t>(v));
  for (int32_t v : {0, 0, width_, height_}) PutWord(out, Hundredths(v));
  PutWord(out, kEmfSignature);
  PutWord(out, 0x00010000);
  PutWord(out, total);
  PutWord(out, records_ + tailRecords + 1);
  PutWord(out, handles_);  // handles (16 bits) and the reserved 16 bits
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
