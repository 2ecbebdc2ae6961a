#include "files/settings_trailer.h"

#include <climits>
#include <cstring>
#include <vector>

#include "core/drawing_state.h"
#include "core/palette.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "files/drawing_header.h"
#include "files/drawing_palette.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace krvn {

namespace {

void Put32(std::string& out, int32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }

class Reader {
 public:
  explicit Reader(const std::string& bytes, size_t pos) : b_(bytes), pos_(pos) {}
  bool Int(int32_t& v) { return Bytes(&v, 4); }
  bool Bytes(void* out, size_t n) {
    if (pos_ > b_.size() || n > b_.size() - pos_) return false;
    std::memcpy(out, b_.data() + pos_, n);
    pos_ += n;
    return true;
  }

 private:
  const std::string& b_;
  size_t pos_;
};

}  // namespace

bool WriteSettingsTrailer(const std::string& fileName) {
  const int64_t size = platform::FileSize(fileName);
  if (size < 0 || size > INT32_MAX) return false;
  std::vector<AtrRecord> atrs;
  TKVAddrSpace* space = ActiveAddrSpace();
  ChainWalkGuard guard;
  AtrRecord r;
  for (lgl_addr a = SavevarHeaderAtrFirst(); !isnil(a) && guard.Visit(a) && ReadAttribRecord(r, space, a); a = r.next)
    atrs.push_back(r);
  std::string out;
  Put32(out, static_cast<int32_t>(size));
  Put32(out, kTrailerSavevarLength);
  out.append(reinterpret_cast<const char*>(Savevar.bytes), kSavevarSize);
  Put32(out, kTrailerSvLength);
  out.append(reinterpret_cast<const char*>(Sv.bytes), kSvSize);
  Put32(out, static_cast<int32_t>(atrs.size()));
  for (const AtrRecord& a : atrs) {
    Put32(out, kTrailerAttributeLength);
    out.append(reinterpret_cast<const char*>(&a), sizeof a);
  }
  Put32(out, kTrailerPaletteLength);
  out.append(reinterpret_cast<const char*>(Palette.data()), static_cast<size_t>(kTrailerPaletteLength));
  const platform::FileDescriptor fd = platform::OpenFile(platform::ToNativePath(fileName), platform::FileAccess::Write);
  if (!fd.valid()) return false;
  const platform::IoResult w = platform::WriteFullAt(fd.get(), out.data(), out.size(), size);
  return w.error == 0 && platform::FlushToDisk(fd.get()) == 0;
}

bool ReadSettingsTrailer(const std::string& fileName, int64_t offset) {
  std::string bytes;
  if (offset < 0 || platform::ReadWholeFile(fileName, bytes, int64_t{256} << 20) != 0 ||
      offset > static_cast<int64_t>(bytes.size()))
    return false;
  // Everything is read and checked first; only a whole, sound trailer is
  // taken over.
  Reader in(bytes, static_cast<size_t>(offset));
  int32_t start = 0, length = 0, count = 0;
  SavevarRecord savevar;
  SvRecord sv;
  if (!in.Int(start) || !in.Int(length) || length != kTrailerSavevarLength || !in.Bytes(savevar.bytes, kSavevarSize) ||
      !in.Int(length) || length != kTrailerSvLength || !in.Bytes(sv.bytes, kSvSize) || !in.Int(count) || count < 0 ||
      count > kTrailerMaxAttributes)
    return false;
  std::vector<AtrRecord> atrs(static_cast<size_t>(count));
  for (AtrRecord& a : atrs) {
    if (!in.Int(length) || length != kTrailerAttributeLength || !in.Bytes(&a, sizeof a)) return false;
    // The header chain refuses a type it cannot size, but only after Savevar
    // and Sv are taken over: such a record is damage found here instead.
    const int32_t type = a.atrtype;
    if (type < kAtrInteger || type > kAtrLongString) return false;
  }
  std::vector<uint8_t> palette(static_cast<size_t>(kTrailerPaletteLength));
  if (!in.Int(length) || length != kTrailerPaletteLength || !in.Bytes(palette.data(), palette.size())) return false;

  HeaderAnchors anchors;
  SaveHeaderAnchors(anchors);
  const lgl_addr keep1 = Savevar.Get<lgl_addr>(1733), keep2 = Savevar.Get<lgl_addr>(1737);
  Savevar = savevar;
  Sv = sv;
  RestoreHeaderAnchors(anchors);
  for (AtrRecord& a : atrs) {
    a.addr = NilAddr();
    a.next = NilAddr();
    a.prev = NilAddr();
    a.addrSpace = ActiveAddrSpaceId();
    const std::string name = AtrName(a);
    AtrRecord old;
    for (int guard = 0; guard < kTrailerMaxAttributes && atr_find(SavevarHeaderAtrFirst(), name, old); ++guard)
      atr_delsys(old);
    atr_add2sys(a);
  }
  ApplyPaletteTable(palette.data(), kTrailerPaletteLength);
  Savevar.Set<lgl_addr>(1733, keep1);
  Savevar.Set<lgl_addr>(1737, keep2);
  return true;
}

}  // namespace krvn
