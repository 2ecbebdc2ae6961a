#include "fonts/shx_image.h"

#include <cstring>
#include <string>

namespace krvn {

namespace {

constexpr size_t kSignatureFirstRead = 24;
constexpr size_t kSignatureMax = 41;
constexpr uint8_t kSignatureEnd = 0x1A;

uint16_t U16(std::string_view b, size_t pos) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[pos]) |
                               (static_cast<uint8_t>(b[pos + 1]) << 8));
}

// The signature's length, or 0 when the file ends inside it. The first 24
// bytes are always taken; after that one byte at a time until the byte just
// taken ends the signature or 41 bytes are in.
size_t SignatureLength(std::string_view b) {
  if (b.size() < kSignatureFirstRead) return 0;
  size_t n = kSignatureFirstRead;
  while (static_cast<uint8_t>(b[n - 1]) != kSignatureEnd && n < kSignatureMax) {
    if (n >= b.size()) return 0;
    ++n;
  }
  return n;
}

uint8_t FormatFromSignature(std::string_view sig) {
  // The signature is text up to its first 0 byte.
  std::string text(sig.substr(0, ::strnlen(sig.data(), sig.size())));
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (text.find("bigfont") != std::string::npos) return kShxUnrecognised;
  if (text.find("unifont 1.0") != std::string::npos) return kShxUnifont;
  if (text.find("1.0") != std::string::npos) return kShxShapes10;
  if (text.find("1.1") != std::string::npos) return kShxShapes11;
  return kShxUnrecognised;
}

// Shapes files: first and last shape number, count, then the index of
// (number, length) pairs; the definitions follow back to back.
ShxReadStatus ReadShapesIndex(std::string_view b, size_t pos, ShxImage& img,
                              int64_t& fontInfo) {
  if (b.size() - pos < 6) return ShxReadStatus::kTruncatedIndex;
  img.firstShape = static_cast<int16_t>(U16(b, pos));
  img.lastShape = static_cast<int16_t>(U16(b, pos + 2));
  const uint16_t count = U16(b, pos + 4);
  img.shapeCount = count;
  pos += 6;
  if ((b.size() - pos) / 4 < count) return ShxReadStatus::kTruncatedIndex;

  uint64_t offset = pos + uint64_t{count} * 4;
  int special = 0;
  img.index.reserve(count);
  for (uint16_t i = 0; i < count; ++i) {
    const uint16_t number = U16(b, pos + size_t{i} * 4);
    const int16_t length = static_cast<int16_t>(U16(b, pos + size_t{i} * 4 + 2));
    if (length < 0) return ShxReadStatus::kBadDefinitionLength;
    // A definition cut short by the end of the file ends the index: the
    // complete ones before it are the font.
    if (offset + static_cast<uint64_t>(length) > b.size()) break;
    img.index.push_back({number, static_cast<uint32_t>(offset)});
    img.entriesRead = static_cast<uint16_t>(img.index.size());
    if (number == 0 && fontInfo < 0) fontInfo = static_cast<int64_t>(offset);
    if (number == 127 || number == 248) ++special;
    offset += static_cast<uint64_t>(length);
  }
  if (special == 2) img.formatKind = kShxShapesExtended;
  return ShxReadStatus::kOk;
}

// Unifont files: a 32-bit record count whose low half is taken, then
// records of (number, length, definition); the font information is the
// first record, numbered by the count's high half. Reading stops at the
// first record that does not fit in the file.
ShxReadStatus ReadUnifontIndex(std::string_view b, size_t pos, ShxImage& img,
                               int64_t& fontInfo) {
  if (b.size() - pos < 2) return ShxReadStatus::kTruncatedIndex;
  const uint16_t count = U16(b, pos);
  img.shapeCount = count;
  pos += 2;
  img.index.reserve(count);
  for (uint16_t i = 0; i < count; ++i) {
    if (b.size() - pos < 4) break;
    const uint16_t number = U16(b, pos);
    const uint16_t length = U16(b, pos + 2);
    if (b.size() - pos - 4 < length) break;
    img.index.push_back({number, static_cast<uint32_t>(pos + 4)});
    pos += 4 + size_t{length};
  }
  img.entriesRead = static_cast<uint16_t>(img.index.size());
  if (!img.index.empty() && img.index[0].number == 0) fontInfo = img.index[0].offset;
  return ShxReadStatus::kOk;
}

}  // namespace

ShxReadStatus ReadShxImage(std::string_view b, ShxImage& img) {
  img = ShxImage();
  // Offsets are 32-bit in the index entries; the platform's reader already
  // refuses files anywhere near that size.
  if (b.size() > INT32_MAX) return ShxReadStatus::kTruncatedIndex;
  img.fileSize = static_cast<int32_t>(b.size());

  const size_t sigLen = SignatureLength(b);
  if (sigLen == 0) return ShxReadStatus::kTruncatedSignature;
  img.formatKind = FormatFromSignature(b.substr(0, sigLen));
  if (img.formatKind == kShxUnrecognised) return ShxReadStatus::kUnrecognised;

  int64_t fontInfo = -1;
  const ShxReadStatus st = img.formatKind == kShxUnifont
                               ? ReadUnifontIndex(b, sigLen, img, fontInfo)
                               : ReadShapesIndex(b, sigLen, img, fontInfo);
  if (st != ShxReadStatus::kOk) return st;

  img.file.assign(b.begin(), b.end());

  if (fontInfo < 0 || fontInfo >= static_cast<int64_t>(b.size()))
    return ShxReadStatus::kNoFontInformation;
  // The font's name ends at a 0 byte; a name that runs to the end of the
  // file leaves no font information to read.
  size_t pos = static_cast<size_t>(fontInfo);
  const void* nul = std::memchr(b.data() + pos, 0, b.size() - pos);
  if (nul == nullptr) return ShxReadStatus::kTruncatedFontInformation;
  pos = static_cast<size_t>(static_cast<const char*>(nul) - b.data()) + 1;
  if (b.size() - pos < 5) return ShxReadStatus::kTruncatedFontInformation;
  img.above = static_cast<uint8_t>(b[pos]);
  img.below = static_cast<uint8_t>(b[pos + 1]);
  img.modes = static_cast<int8_t>(b[pos + 2]);
  return ShxReadStatus::kOk;
}

const char* ShxReadStatusText(ShxReadStatus status) {
  switch (status) {
    case ShxReadStatus::kOk: return "read";
    case ShxReadStatus::kUnreadableFile: return "the file is missing, empty or cannot be read";
    case ShxReadStatus::kTruncatedSignature: return "the file ends inside its signature";
    case ShxReadStatus::kUnrecognised: return "not a shapes or unifont file (big fonts are not supported)";
    case ShxReadStatus::kTruncatedIndex: return "the shape index runs past the end of the file";
    case ShxReadStatus::kBadDefinitionLength: return "a shape has a negative length";
    case ShxReadStatus::kNoFontInformation: return "the file has no font information shape";
    case ShxReadStatus::kTruncatedFontInformation: return "the font information runs past the end of the file";
  }
  return "unknown";
}

}  // namespace krvn
