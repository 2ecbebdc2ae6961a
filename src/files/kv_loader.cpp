#include "files/kv_loader.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "files/version_probe.h"
#include "platform/paths.h"

namespace krvn {

namespace {

constexpr int64_t kMaxFileBytes = 256ll << 20;

struct Reader {
  bool open = false;
  KvLoaderErrorProc onError = nullptr;
  std::vector<uint8_t> bytes;
  LegacyDrawingRecord drawing{};
  // Records passed by all walks of this read. Every record takes 8 bytes or
  // more and a whole read passes each a few times at most, so a walk past
  // the file's size in steps can only be a chain that loops.
  int64_t steps = 0;
};

Reader& R() {
  static Reader r;
  return r;
}

[[noreturn]] void Damaged(int32_t code = kLegacyDamaged) {
  if (R().onError) R().onError(code);
  // An error procedure that returns would let the read go on over damage.
  throw std::runtime_error("older drawing damaged");
}

template <typename T>
T ReadAt(LegacyKey key) {
  const Reader& r = R();
  if (!r.open) Damaged(kLegacyNotOpen);
  const int64_t at = LegacyPosition(key);
  if (at < kLegacyDrawingRecordAt || at % kLegacyPageSize == 0 || at + static_cast<int64_t>(sizeof(T)) > static_cast<int64_t>(r.bytes.size()))
    Damaged();
  T v;
  std::memcpy(&v, r.bytes.data() + at, sizeof(T));
  return v;
}

// One step of a chain walk: the record at cursor, the cursor moved on to its
// next key (0 at the end). Start value 1 begins at head.
template <typename T>
bool Step(LegacyKey& cursor, LegacyKey head, T& out) {
  if (cursor == 1) cursor = head;
  if (LegacyKeyNil(cursor)) return false;
  if (++R().steps > static_cast<int64_t>(R().bytes.size())) Damaged();
  out = ReadAt<T>(cursor);
  LegacyKey next;
  std::memcpy(&next, &out, sizeof next);
  cursor = LegacyKeyNil(next) ? 0 : next;
  return true;
}

template <typename T>
bool Walk(LegacyKey& cursor, T& out) {
  return Step(cursor, cursor, out);
}

}  // namespace

bool LegacyKeyNil(LegacyKey k) { return k == 0 || static_cast<int16_t>(k & 0xFFFF) == -1; }

LegacyKey LegacyKeyAt(int64_t position) {
  const uint32_t page = static_cast<uint32_t>(position / kLegacyPageSize) & 0xFFFF;
  const uint32_t offset = static_cast<uint32_t>(position % kLegacyPageSize);
  return static_cast<LegacyKey>(page | (offset << 16));
}

int64_t LegacyPosition(LegacyKey k) {
  const int64_t page = static_cast<int16_t>(k & 0xFFFF);
  const int64_t offset = (static_cast<uint32_t>(k) >> 16) & 0xFFFF;
  if (page < 0 || offset >= kLegacyPageSize) return -1;
  return page * kLegacyPageSize + offset;
}

std::string LegacyText(const uint8_t* field, size_t room) {
  const size_t n = std::min<size_t>(field[0], room - 1);
  return std::string(reinterpret_cast<const char*>(field + 1), n);
}

std::string LegacyName(const char* field, size_t room) {
  size_t n = 0;
  while (n < room && field[n] != 0) ++n;
  return std::string(field, n);
}

void InitFile2Open(bool /*virtualSnap*/, KvLoaderErrorProc onError) {
  CloseFile();
  R().onError = onError;
}

bool LoadFile(const std::string& path, LegacyDrawingRecord& drawing) {
  Reader& r = R();
  int32_t version = 0;
  if (!ProbeDrawingVersion(path, version, kDrawingSignatureOffset) || version > 1099) return false;
  std::ifstream in(platform::ToNativePath(path), std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < kLegacyDrawingRecordAt + static_cast<std::streamoff>(sizeof(LegacyDrawingRecord)) || size > kMaxFileBytes)
    return false;
  in.seekg(0);
  r.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (static_cast<std::streamoff>(r.bytes.size()) != size) return false;
  r.open = true;
  std::memcpy(&r.drawing, r.bytes.data() + kLegacyDrawingRecordAt, sizeof r.drawing);
  drawing = r.drawing;
  return true;
}

const LegacyDrawingRecord& LoadedLegacyDrawing() { return R().drawing; }

int32_t LoadLayer(const std::string& /*path*/, int32_t /*signatureLength*/) { return 1; }
bool LoadSymbol(const std::string& /*path*/) { return false; }

void CloseFile() {
  Reader& r = R();
  r.open = false;
  r.bytes.clear();
  r.bytes.shrink_to_fit();
  r.steps = 0;
  r.drawing = LegacyDrawingRecord{};
  r.onError = nullptr;
}

bool GetDBLayer(LegacyKey& cursor, LegacyLayerRecord& out) { return Step(cursor, R().drawing.layers, out); }
bool GetDBSymbol(LegacyKey& cursor, LegacySymbolRecord& out) { return Step(cursor, R().drawing.symbols, out); }

bool GetDBEntity(LegacyKey& cursor, LegacyKey layer, LegacyEntityRecord& out) {
  if (cursor == 1) {
    const LegacyLayerRecord l = ReadAt<LegacyLayerRecord>(layer);
    return Step(cursor, l.entities, out);
  }
  return Step(cursor, cursor, out);
}

bool GetDBSymbolLayerEntity(LegacyKey& cursor, LegacyEntityRecord& out, int32_t /*mode*/) { return Walk(cursor, out); }

bool GetDBPolylineVertices(LegacyKey& cursor, LegacyKey& second, LegacyVertexRecord& out) {
  const bool got = Walk(cursor, out);
  second = cursor;
  return got;
}

bool GetDBPolygonVoids(LegacyKey& cursor, LegacyEntityRecord& out) { return Walk(cursor, out); }
bool GetDBPolylineVoids(LegacyKey& cursor, LegacyEntityRecord& out) { return Walk(cursor, out); }
bool GetAttribute(LegacyKey& cursor, LegacyAttributeRecord& out) { return Walk(cursor, out); }

bool FindAttribute(LegacyKey chain, const std::string& name, LegacyAttributeRecord& out) {
  bool found = false;
  for (LegacyKey c = chain; !found && GetAttribute(c, out);) found = LegacyText(out.name, sizeof out.name) == name;
  return found;
}

bool GetView(LegacyKey& cursor, LegacyViewRecord& out) { return Walk(cursor, out); }

bool GetViewLayerAddr(LegacyKey& cursor, LegacyKey out[6]) {
  LegacyViewLayers block;
  if (!Walk(cursor, block)) return false;
  std::copy(std::begin(block.layers), std::end(block.layers), out);
  return true;
}

}  // namespace krvn
