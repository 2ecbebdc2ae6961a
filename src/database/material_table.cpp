#include "database/material_table.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/blocks.h"
#include "database/object_lists.h"
#include "database/upcalls.h"

namespace krvn {

namespace {

constexpr int32_t kLinkPrev = 8;
constexpr int32_t kLinkNext = 16;
constexpr int32_t kParamBlob = 24;
constexpr int32_t kFileBlob = 32;
constexpr int32_t kTextureBlob = 40;
constexpr int32_t kZeroField = 48;

lgl_addr AddrAt(const uint8_t* b, int32_t at) {
  lgl_addr a;
  std::memcpy(&a, b + at, sizeof a);
  return a;
}

void PutAddr(uint8_t* b, int32_t at, lgl_addr a) { std::memcpy(b + at, &a, sizeof a); }

// Writes one link field of a stored block; nothing for an invalid address.
void SetBlockAddr(TKVAddrSpace* space, lgl_addr block, int32_t at, lgl_addr value) {
  if (!addrSpcValid(space, block)) return;
  PutAddr(addrSpcPtr(space, block, true), at, value);
}

// Per-space count of changes that may alter which name a number stands for
// (deletions and renames); appends never do. The remap's number map of a
// run stays good while neither space's count moves.
std::unordered_map<AddrSpaceId, uint64_t>& Generations() {
  static std::unordered_map<AddrSpaceId, uint64_t> g;
  return g;
}
void Touch(TKVAddrSpace* space) {
  if (space) ++Generations()[AddrSpaceIdOf(space)];
}
uint64_t GenerationOf(TKVAddrSpace* space) {
  const auto it = Generations().find(AddrSpaceIdOf(space));
  return it == Generations().end() ? 0 : it->second;
}

struct RemapRun {
  TKVAddrSpace* source = nullptr;
  TKVAddrSpace* target = nullptr;
  AddrSpaceId sourceId = 0;
  AddrSpaceId targetId = 0;
  uint64_t sourceGen = 0;
  uint64_t targetGen = 0;
  // A table whose first material changed under other hands (a header read
  // back) is not the table the numbers were mapped for.
  lgl_addr sourceFirst{-1, 0};
  lgl_addr targetFirst{-1, 0};
  // Materials appended by others move the last anchors.
  lgl_addr sourceLast{-1, 0};
  lgl_addr targetLast{-1, 0};
  std::unordered_map<int16_t, int16_t> numbers;
  // Built once per run, so that carrying a material over walks neither
  // chain again: the source's materials by number, the target's numbers by
  // upper-cased name, and the target's last number.
  bool indexed = false;
  std::unordered_map<int16_t, lgl_addr> sourceByNumber;
  std::unordered_map<std::string, int16_t> targetByName;
  int16_t targetLastNumber = 0;
};
RemapRun& LastRun() {
  static RemapRun run;
  return run;
}

bool SameRun(const RemapRun& r, TKVAddrSpace* source, TKVAddrSpace* target) {
  return r.source == source && r.target == target && r.sourceId == AddrSpaceIdOf(source) &&
         r.targetId == AddrSpaceIdOf(target) && r.sourceGen == GenerationOf(source) &&
         r.targetGen == GenerationOf(target) && eq_lgl_addr(r.sourceFirst, source->materialFirst) &&
         eq_lgl_addr(r.targetFirst, target->materialFirst) && eq_lgl_addr(r.sourceLast, source->materialLast) &&
         eq_lgl_addr(r.targetLast, target->materialLast);
}

void ResetMaterialTableState() {
  LastRun() = RemapRun{};
  Generations().clear();
}
KRVN_GLOBAL_RESET(&ResetMaterialTableState);

std::string TextureBase() { return GetPathFolder(PATH_O2CTEXTUREBASEPATH, false); }

bool IsAbsoluteTexture(const std::string& t) { return MatPathAbsolute(t); }

std::string TextureStored(const std::string& texture) {
  const std::string base = TextureBase();
  if (!base.empty() && StartsWithIgnoringCase(texture, base)) return texture.substr(base.size());
  return texture;
}

std::string TextureRead(const std::string& stored) {
  if (stored.empty() || IsAbsoluteTexture(stored)) return stored;
  return TextureBase() + stored;
}

// Frees the old chain and writes the text afresh; an empty text leaves nil.
void RewriteBlob(TKVAddrSpace* space, lgl_addr& head, const void* data, int32_t length) {
  if (!isnil(head) && addrSpcValid(space, head)) blk_free(space, head);
  head = NilAddr();
  if (length <= 0) return;
  if (!blob_write(space, head, data, true, length)) head = NilAddr();
}

TKVAddrSpace* ScratchOf(TKVAddrSpace* space) {
  if (!space || space != ActiveAddrSpace() || !space->objects || space->objects->Count() == 0) return nullptr;
  TKVAddrSpace* scratch = space->objects->WorkSpace();
  return scratch != space ? scratch : nullptr;
}

int16_t LastNumber(TKVAddrSpace* space) {
  MaterialRec last;
  lgl_addr next;
  if (!space || isnil(space->materialLast) || !matRead(space, space->materialLast, next, last)) return 0;
  return last.number;
}

}  // namespace

// ---- reading and writing --------------------------------------------------------------

namespace {

// The record of the block at addr, whose bytes b and parameter blob params
// are read already.
bool DecodeMaterial(TKVAddrSpace* space, lgl_addr addr, const uint8_t* b, const std::string& params, lgl_addr& next,
                    MaterialRec& m, bool names = true) {
  m.own = addr;
  m.prev = AddrAt(b, kLinkPrev);
  m.next = AddrAt(b, kLinkNext);
  const lgl_addr following = m.next;
  next = following;
  const lgl_addr file = AddrAt(b, kFileBlob), texture = AddrAt(b, kTextureBlob);
  std::memset(&m, 0, kMatParamBytes);
  std::memcpy(&m, params.data(), std::min<size_t>(params.size(), kMatParamBytes));
  if (names) {
    std::string path;
    blob_readsafe(space, file, path);
    if (path.size() > 255) path.resize(255);
    const size_t cut = path.rfind('\\');
    SetMatFolder(m, cut == std::string::npos ? std::string() : path.substr(0, cut + 1));
    SetMatName(m, cut == std::string::npos ? path : path.substr(cut + 1));
  } else {
    std::memset(m.folder, 0, sizeof m.folder);
    std::memset(m.name, 0, sizeof m.name);
  }
  std::string tex;
  blob_readsafe(space, texture, tex);
  if (tex.size() > 255) tex.resize(255);
  SetMatTexture(m, TextureRead(tex));
  MatWordToOptions(m.options, m);
  return true;
}

}  // namespace

bool matRead(TKVAddrSpace* space, lgl_addr addr, lgl_addr& next, MaterialRec& m) {
  uint8_t b[kBlockSize];
  if (!space || isnil(addr) || !StoredBlockRead(space, addr, b)) {
    next = NilAddr();
    m.own = NilAddr();
    m.next = NilAddr();
    m.prev = NilAddr();
    return false;
  }
  std::string bytes;
  blob_readsafe(space, AddrAt(b, kParamBlob), bytes);
  return DecodeMaterial(space, addr, b, bytes, next, m);
}

bool matWrite(TKVAddrSpace* space, MaterialRec& m) {
  uint8_t b[kBlockSize];
  const lgl_addr own = m.own;
  if (!space || isnil(own) || !StoredBlockRead(space, own, b)) return false;
  lgl_addr params = AddrAt(b, kParamBlob), file = AddrAt(b, kFileBlob), texture = AddrAt(b, kTextureBlob);
  std::string oldPath;
  blob_readsafe(space, file, oldPath);
  const size_t cut = oldPath.rfind('\\');
  const std::string oldName = cut == std::string::npos ? oldPath : oldPath.substr(cut + 1);

  MatOptionsToWord(m);
  RewriteBlob(space, params, &m, kMatParamBytes);
  std::string path = MatFolder(m) + MatName(m);
  if (path.size() > 255) path.resize(255);
  RewriteBlob(space, file, path.data(), static_cast<int32_t>(path.size()));
  const std::string tex = TextureStored(MatTexture(m));
  RewriteBlob(space, texture, tex.data(), static_cast<int32_t>(tex.size()));

  uint8_t* w = addrSpcPtr(space, own, true);
  PutAddr(w, 0, NilAddr());
  PutAddr(w, kParamBlob, params);
  PutAddr(w, kFileBlob, file);
  PutAddr(w, kTextureBlob, texture);
  PutAddr(w, kZeroField, lgl_addr{0, 0});
  // A fresh block has no old name: appending renames nothing.
  if (!oldPath.empty() && !SameTextIgnoringCase(oldName, MatName(m))) Touch(space);

  if (TKVAddrSpace* scratch = ScratchOf(space)) {
    MaterialRec copy;
    if (matFindName(scratch, oldName, copy)) {
      MaterialRec data = m;
      data.own = copy.own;
      data.next = copy.next;
      data.prev = copy.prev;
      matWrite(scratch, data);
    }
  }
  return true;
}

void matAppend(TKVAddrSpace* space, MaterialRec& m) {
  lgl_addr block = NilAddr();
  if (!space || !blk_alloc(space, block, 1, true)) {
    m.number = 0;
    return;
  }
  const lgl_addr last = space->materialLast;
  if (!isnil(last) && addrSpcValid(space, last))
    SetBlockAddr(space, last, kLinkNext, block);
  else
    space->materialFirst = block;
  uint8_t* w = addrSpcPtr(space, block, true);
  PutAddr(w, kLinkPrev, isnil(last) ? NilAddr() : last);
  PutAddr(w, kLinkNext, NilAddr());
  PutAddr(w, kParamBlob, NilAddr());
  PutAddr(w, kFileBlob, NilAddr());
  PutAddr(w, kTextureBlob, NilAddr());
  space->materialLast = block;
  m.own = block;
  m.prev = isnil(last) ? NilAddr() : last;
  m.next = NilAddr();
  matWrite(space, m);
}

void matDelete(TKVAddrSpace* space, MaterialRec& m) {
  uint8_t b[kBlockSize];
  if (!space || isnil(m.own) || !StoredBlockRead(space, m.own, b)) return;
  const std::string name = MatName(m);
  const lgl_addr own = m.own;
  const lgl_addr prev = AddrAt(b, kLinkPrev), next = AddrAt(b, kLinkNext);
  for (int32_t at : {kParamBlob, kFileBlob, kTextureBlob}) {
    const lgl_addr blob = AddrAt(b, at);
    if (!isnil(blob) && addrSpcValid(space, blob)) blk_free(space, blob);
  }
  uint8_t* w = addrSpcPtr(space, own, true);
  PutAddr(w, kLinkPrev, NilAddr());
  PutAddr(w, kLinkNext, NilAddr());
  if (!isnil(prev) && addrSpcValid(space, prev))
    SetBlockAddr(space, prev, kLinkNext, next);
  else
    space->materialFirst = isnil(next) ? NilAddr() : next;
  if (!isnil(next) && addrSpcValid(space, next))
    SetBlockAddr(space, next, kLinkPrev, prev);
  else
    space->materialLast = isnil(prev) ? NilAddr() : prev;
  PutAddr(addrSpcPtr(space, own, true), 0, NilAddr());
  blk_free(space, own);
  m.own = NilAddr();
  m.next = NilAddr();
  m.prev = NilAddr();
  m.number = 0;
  Touch(space);
  if (TKVAddrSpace* scratch = ScratchOf(space)) {
    MaterialRec copy;
    if (matFindName(scratch, name, copy)) matDelete(scratch, copy);
  }
}

void matDeleteAll(TKVAddrSpace* space) {
  if (!space) return;
  // Each pass removes the first material; a first block that cannot be
  // read (a damaged table) ends the table instead of looping.
  for (int32_t guard = 0; !isnil(space->materialFirst) && guard < 1 << 20; ++guard) {
    MaterialRec m;
    lgl_addr next;
    if (!matRead(space, space->materialFirst, next, m)) break;
    matDelete(space, m);
  }
  space->materialFirst = space->materialLast = NilAddr();
  Touch(space);
}

void matDeleteNamed(const std::vector<std::string>& names) {
  TKVAddrSpace* space = ActiveAddrSpace();
  for (const std::string& n : names) {
    MaterialRec m;
    if (matFindName(space, n, m)) matDelete(space, m);
  }
}

// ---- lookups --------------------------------------------------------------------------

std::vector<MaterialRec> matList(TKVAddrSpace* space) {
  std::vector<MaterialRec> out;
  if (!space) return out;
  ChainWalkGuard guard;
  MaterialRec m;
  lgl_addr next;
  for (lgl_addr a = space->materialFirst; !isnil(a) && guard.Visit(a) && matRead(space, a, next, m); a = next)
    out.push_back(m);
  return out;
}

namespace {

// Walks the chain reading of each material only the blob the test needs;
// the material that passes is read whole. A damaged or looping link ends
// the walk.
template <typename Test>
bool FindMaterial(TKVAddrSpace* space, int32_t blobAt, Test&& test, MaterialRec& m) {
  if (!space) return false;
  ChainWalkGuard guard;
  uint8_t b[kBlockSize];
  std::string blob;
  for (lgl_addr a = space->materialFirst; !isnil(a) && guard.Visit(a) && StoredBlockRead(space, a, b);
       a = AddrAt(b, kLinkNext)) {
    blob_readsafe(space, AddrAt(b, blobAt), blob);
    if (!test(blob)) continue;
    lgl_addr next;
    return matRead(space, a, next, m);
  }
  return false;
}

}  // namespace

namespace {

// The number a material's parameter blob holds, as the lookup by number
// reads it: none from a blob too short to hold one.
int16_t NumberOfParams(const std::string& params) {
  int16_t n = 0;
  if (params.size() >= 48) std::memcpy(&n, params.data() + 46, sizeof n);
  return n;
}

}  // namespace

bool matFindNum(TKVAddrSpace* space, int32_t number, MaterialRec& m) {
  return FindMaterial(
      space, kParamBlob, [number](const std::string& params) { return NumberOfParams(params) == number; }, m);
}

bool MaterialIndex::Find(TKVAddrSpace* space, int32_t number, MaterialRec& m) {
  const MaterialRec* found = Find(space, number);
  if (!found) return false;
  m = *found;
  return true;
}

const MaterialRec* MaterialIndex::Find(TKVAddrSpace* space, int32_t number) {
  if (!space) return nullptr;
  const AddrSpaceId id = AddrSpaceIdOf(space);
  auto [it, fresh] = tables_.try_emplace(space);
  Table& table = it->second;
  // A space closed and another made at the same place is another table.
  if (fresh || table.id != id) {
    table = Table{};
    table.id = id;
    // Each material is read as the walk comes to it, from the block and
    // the parameters the walk read for its number: read again at the
    // first question for it, they cost as much as the walk.
    ChainWalkGuard guard;
    uint8_t b[kBlockSize];
    std::string blob;
    for (lgl_addr a = space->materialFirst; !isnil(a) && guard.Visit(a) && StoredBlockRead(space, a, b);
         a = AddrAt(b, kLinkNext)) {
      blob_readsafe(space, AddrAt(b, kParamBlob), blob);
      const int32_t n = NumberOfParams(blob);
      // The first of a number, as the walk finds it.
      int32_t* slot = nullptr;
      if (n >= 0) {
        if (static_cast<size_t>(n) >= table.byNumber.size()) table.byNumber.resize(static_cast<size_t>(n) + 1, -1);
        slot = &table.byNumber[static_cast<size_t>(n)];
      } else {
        slot = &table.byNegative.try_emplace(n, -1).first->second;
      }
      if (*slot >= 0) continue;
      *slot = static_cast<int32_t>(table.count);
      if (table.count % kPart == 0) table.records.emplace_back().reserve(kPart);
      ++table.count;
      lgl_addr next;
      DecodeMaterial(space, a, b, blob, next, table.records.back().emplace_back().record, withNames_);
    }
  }
  int32_t at = -1;
  if (number >= 0) {
    if (static_cast<size_t>(number) < table.byNumber.size()) at = table.byNumber[static_cast<size_t>(number)];
  } else if (const auto hit = table.byNegative.find(number); hit != table.byNegative.end()) {
    at = hit->second;
  }
  if (at < 0) return nullptr;
  return &table.records[static_cast<size_t>(at) / kPart][static_cast<size_t>(at) % kPart].record;
}

bool matFindName(TKVAddrSpace* space, const std::string& name, MaterialRec& m) {
  return FindMaterial(
      space, kFileBlob,
      [&name](const std::string& path) {
        const std::string cut = path.substr(0, 255);
        const size_t slash = cut.rfind('\\');
        return SameTextIgnoringCase(slash == std::string::npos ? cut : cut.substr(slash + 1), name);
      },
      m);
}

int16_t matTableGet(TKVAddrSpace* space, MaterialRec& m, bool replace) {
  MaterialRec stored;
  if (!matFindName(space, MatName(m), stored)) {
    m.number = static_cast<int16_t>(LastNumber(space) + 1);
    matAppend(space, m);
  } else if (replace) {
    m.number = stored.number;
    std::memcpy(m.folder, stored.folder, sizeof m.folder);
    std::memcpy(m.name, stored.name, sizeof m.name);
    m.own = lgl_addr{stored.own.page, stored.own.offset};
    m.next = lgl_addr{stored.next.page, stored.next.offset};
    m.prev = lgl_addr{stored.prev.page, stored.prev.offset};
    matWrite(space, m);
  } else {
    m = stored;
  }
  return m.number;
}

int16_t matStoreNum(TKVAddrSpace* space, MaterialRec& m, int32_t number) {
  MaterialRec stored;
  if (number != 0 && matFindNum(space, number, stored)) {
    m.number = stored.number;
    m.own = lgl_addr{stored.own.page, stored.own.offset};
    m.next = lgl_addr{stored.next.page, stored.next.offset};
    m.prev = lgl_addr{stored.prev.page, stored.prev.offset};
    matWrite(space, m);
  } else {
    m.number = static_cast<int16_t>(LastNumber(space) + 1);
    matAppend(space, m);
  }
  return m.number;
}

std::vector<std::string> GetLoadedMaterials(bool sorted, bool withNone) {
  std::vector<std::string> names;
  for (const MaterialRec& m : matList(ActiveAddrSpace())) names.push_back(MatName(m));
  if (sorted)
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return AnsiUpperCase(a) < AnsiUpperCase(b); });
  if (withNone) names.insert(names.begin(), msg_get(kMsgNoMaterial));
  return names;
}

// ---- between drawings -----------------------------------------------------------------

namespace {

void IndexRun(RemapRun& run) {
  run.indexed = true;
  uint8_t b[kBlockSize];
  std::string blob;
  ChainWalkGuard sourceGuard;
  for (lgl_addr a = run.source->materialFirst; !isnil(a) && sourceGuard.Visit(a) && StoredBlockRead(run.source, a, b);
       a = AddrAt(b, kLinkNext)) {
    blob_readsafe(run.source, AddrAt(b, kParamBlob), blob);
    run.sourceByNumber.emplace(NumberOfParams(blob), a);  // the first of a number wins, as the lookup's walk
  }
  for (const MaterialRec& m : matList(run.target)) {
    run.targetByName.emplace(AnsiUpperCase(MatName(m)), int16_t{m.number});
    run.targetLastNumber = m.number;
  }
}

// matTableGet without replace, from the run's index; the index learns the
// material it adds.
int16_t CarryOver(RemapRun& run, int16_t number) {
  if (!run.indexed) IndexRun(run);
  const auto from = run.sourceByNumber.find(number);
  MaterialRec m;
  lgl_addr next;
  if (from == run.sourceByNumber.end() || !matRead(run.source, from->second, next, m)) return 0;
  const std::string key = AnsiUpperCase(MatName(m));
  const auto there = run.targetByName.find(key);
  if (there != run.targetByName.end()) return there->second;
  m.number = static_cast<int16_t>(run.targetLastNumber + 1);
  matAppend(run.target, m);
  if (m.number != 0) {
    run.targetByName.emplace(key, int16_t{m.number});
    run.targetLastNumber = m.number;
  }
  return m.number;
}

}  // namespace

void matRemap(TKVAddrSpace* source, TKVAddrSpace* target, int16_t& number, bool replace) {
  if (number == 0 || source == target || !source || !target) return;
  // The 11.00 format and layer set files keep no material table.
  const uint8_t format = target->saveFormat;
  if (format != 0 && format != 2 && format != 3 && format != 4) {
    number = 0;
    return;
  }
  RemapRun& run = LastRun();
  if (!replace) {
    if (!SameRun(run, source, target)) {
      run = RemapRun{};
      run.source = source;
      run.target = target;
      run.sourceId = AddrSpaceIdOf(source);
      run.targetId = AddrSpaceIdOf(target);
      run.sourceGen = GenerationOf(source);
      run.targetGen = GenerationOf(target);
      run.sourceFirst = source->materialFirst;
      run.targetFirst = target->materialFirst;
      run.sourceLast = source->materialLast;
      run.targetLast = target->materialLast;
    }
    const auto hit = run.numbers.find(number);
    if (hit != run.numbers.end()) {
      number = hit->second;
      return;
    }
  }
  if (replace) {
    MaterialRec m;
    number = matFindNum(source, number, m) ? matTableGet(target, m, true) : int16_t{0};
    return;
  }
  const int16_t from = number;
  number = CarryOver(run, number);
  // A material this run added moves the target's anchors.
  run.targetFirst = target->materialFirst;
  run.targetLast = target->materialLast;
  if (SameRun(run, source, target)) run.numbers[from] = number;
}

void matRemapAll(TKVAddrSpace* source, TKVAddrSpace* target) {
  for (const MaterialRec& m : matList(source)) {
    int16_t n = m.number;
    matRemap(source, target, n, true);
  }
}

void matNumIn(TKVAddrSpace* source, TKVAddrSpace* target, int32_t number, int32_t& out) {
  MaterialRec m, there;
  if (matFindNum(source, number, m) && matFindName(target, MatName(m), there)) out = there.number;
}

// ---- what an object renders with -------------------------------------------------------

namespace {

bool MaterialOf(int16_t number, AddrSpaceId space, int32_t colour, MaterialRec& m, bool withDefault,
                MaterialIndex* index) {
  TKVAddrSpace* own = AddrSpaceFromId(space);
  if (number != 0 && (index ? index->Find(own, number, m) : matFindNum(own, number, m))) return true;
  if (withDefault) MatDefaultOfColour("", colour, m);
  return false;
}

}  // namespace

bool matOfEntity(const EntRecord& e, MaterialRec& m, bool withDefault, MaterialIndex* index) {
  return MaterialOf(e.material, e.space, e.color, m, withDefault, index);
}

bool matOfLayer(const LyrRecord& l, MaterialRec& m, bool withDefault, MaterialIndex* index) {
  return MaterialOf(l.material, l.space, l.color, m, withDefault, index);
}

void matGetOrClear(int32_t number, MaterialRec& m) {
  if (!matFindNum(ActiveAddrSpace(), number, m)) m = MatZero();
}

int32_t matUsedMsg(int32_t colour, lgl_addr layer) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (SvViewerObjectsBy() == 1) {
    if (Styles().ColourTableEntry(space, SavevarViewerMaterials(), colour) != 0) return kMsgMaterialByColourUsed;
  } else {
    LyrRecord l;
    if (ReadLayerRecord(space, layer, l) && l.material != 0) return kMsgMaterialByLayerUsed;
  }
  return kMsgNoMaterial;
}

}  // namespace krvn
