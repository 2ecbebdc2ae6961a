#include "layers_symbols/layer_files.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/byte_fields.h"
#include "database/db_errors.h"
#include "database/entity_attributes.h"
#include "database/entity_copy.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "layers_symbols/layer_select.h"
#include "layers_symbols/symbol_files.h"
#include "database/symbol_table.h"
#include "platform/paths.h"

namespace krvn {

namespace detail {
TKVAddrSpace* SymFileSpaceFresh();
}  // namespace detail

int32_t WorkLayerSwitch = 0;
void setworklyr(int32_t value) { WorkLayerSwitch = value; }

namespace {

constexpr int32_t kHeadBytes = 512;
constexpr int32_t kSignatureWidth = 32;
constexpr const char* kVersionText = "15.00";
constexpr const char* kNameContinuation = "*KVLYRNAMEX";

// Every layer counts as changeable while a layer file is written.
class LockOverride {
 public:
  LockOverride() : old_(StateRec.lyrSkipLockTest) { StateRec.lyrSkipLockTest = 1; }
  ~LockOverride() { StateRec.lyrSkipLockTest = old_; }
  LockOverride(const LockOverride&) = delete;
  LockOverride& operator=(const LockOverride&) = delete;

 private:
  uint8_t old_;
};

uint8_t* HeadAt(TKVAddrSpace* space, int32_t offset) {
  return addrSpcPtr(space, lgl_addr{0, offset & ~(kBlockSize - 1)}, true) + (offset & (kBlockSize - 1));
}
template <typename T>
void PutHead(TKVAddrSpace* space, int32_t offset, T v) {
  Put(HeadAt(space, offset), 0, v);
}

std::string WithoutExtension(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  return name.substr(0, dot);
}

bool IsWorkLayer(TKVAddrSpace* space, lgl_addr first) {
  ChainWalkGuard guard;
  AtrRecord a;
  for (lgl_addr cur = first; !isnil(cur) && guard.Visit(cur) && ReadAttribRecord(a, space, cur); cur = a.next)
    if (AnsiUpperCase(AtrName(a)).find("WORKSPACE") != std::string::npos) return true;
  return false;
}

// The mark is given for the copy and taken away again afterwards.
void MarkCircular(EntRecord& e) {
  AtrRecord a;
  atr_init(a, kAtrString);
  SetAtrName(a, kCircularXrefMark);
  SetAtrString(a, "");
  if (atr_link2ent(a, e)) ent_store(e);
}

void UnmarkCircular(EntRecord& e) {
  AtrRecord a;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  for (int guard = 0; guard < 1000 && atr_findin(space, e.atrfirst, kCircularXrefMark, a); ++guard) {
    atr_unlinkent(a, e);
    ent_store(e);
  }
}

void WriteSignature(TKVAddrSpace* space) {
  std::string text = msg_get(kMsgLayerFileSig) + kVersionText + "." + '\x1a';
  if (text.size() > 81) text.resize(81);
  while (text.size() < 33) text.push_back('\0');
  std::memcpy(HeadAt(space, kLfhSignature), text.data(), kSignatureWidth);
}

void WriteHead(TKVAddrSpace* space, const LyrRecord& l, lgl_addr entFirst, lgl_addr entLast, lgl_addr atrFirst,
               lgl_addr atrLast) {
  const SymAnchor anchor = SymAnchorOf(space);
  for (int32_t off = 448; off < kHeadBytes; off += kBlockSize) std::memset(HeadAt(space, off), 0, kBlockSize);
  std::memcpy(HeadAt(space, kLfhName), l.name + 1, kLayerNameWidth);
  PutHead(space, kLfhColour, int32_t{l.color});
  PutHead(space, 148, int32_t{l.sint});
  PutHead(space, 152, int32_t{l.sword});
  PutHead(space, 156, int32_t{l.lock});
  PutHead(space, 160, uint8_t{l.sflag1});
  PutHead(space, 161, uint8_t{l.sflag2});
  PutHead(space, 162, uint8_t{l.sflag3});
  PutHead(space, 163, uint8_t{1});
  PutHead(space, 168, point{l.settingA});
  PutHead(space, 192, point{l.settingB});
  PutHead(space, 216, point{l.settingC});
  PutHead(space, 240, point{l.settingD});
  PutHead(space, kLfhExtMin, point{l.extmin});
  PutHead(space, kLfhExtMax, point{l.extmax});
  PutHead(space, 312, double{l.sreal});
  PutHead(space, 320, point{l.spnt});
  PutHead(space, kLfhEntFirst, entFirst);
  PutHead(space, kLfhEntLast, entLast);
  PutHead(space, kLfhSymFirst, lgl_addr{anchor.first});
  PutHead(space, kLfhSymLast, lgl_addr{anchor.last});
  PutHead(space, 376, int32_t{l.grpcounter});
  PutHead(space, kLfhAtrFirst, atrFirst);
  PutHead(space, kLfhAtrLast, atrLast);
  // Line types travel by name with each entity, as in symbol files: the
  // stored line-type and hatch chains stay nil.
  for (int32_t off = 400; off <= 424; off += 8) PutHead(space, off, NilAddr());
  PutHead(space, kLfhMaterial, int16_t{l.material});
  PutHead(space, 434, int16_t{0});
  PutHead(space, 436, int32_t{0});
  for (int32_t off = 456; off <= 480; off += 8) PutHead(space, off, NilAddr());
}

bool BlockInFile(const TKVAddrSpace& space, lgl_addr a) {
  if (isnil(a)) return true;
  if (a.page < 0 || a.page >= space.pagesMade || a.offset < kBlockSize || a.offset >= kPageSize ||
      a.offset % kBlockSize != 0)
    return false;
  return a.page != 0 || a.offset >= kHeadBytes;
}

// The version the signature carries after the prefix; 0 without the prefix.
int32_t SignatureVersion(const uint8_t* sig) {
  const std::string prefix = msg_get(kMsgLayerFileSig);
  if (prefix.empty() || prefix.size() >= static_cast<size_t>(kSignatureWidth)) return 0;
  if (std::memcmp(sig, prefix.data(), prefix.size()) != 0) return 0;
  int32_t v = 0;
  for (size_t i = prefix.size(); i < static_cast<size_t>(kSignatureWidth); ++i) {
    const char c = static_cast<char>(sig[i]);
    if (c == '\x1a' || c == '\0') break;
    if (c >= '0' && c <= '9' && v < 100000) v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace

bool LayerFileBlockValid(const TKVAddrSpace& space, lgl_addr a) { return BlockInFile(space, a); }

std::string LayerFileName(const std::string& name) { return WithoutExtension(name) + msg_get(kMsgLayerFileExt); }

int32_t WriteLayerFile(lgl_addr addr, const std::string& fileName, const SelfReferenceTest& selfReference) {
  TKVAddrSpace* active = ActiveAddrSpace();
  if (!active) return kLayerFileNotCreated;
  LockOverride unlocked;
  LyrRecord l;
  if (!ReadLayerRecord(active, addr, l)) return kLayerFileNotCreated;
  if ((WorkLayerSwitch & 1) == 0 && !isnil(l.atrfirst) && IsWorkLayer(active, l.atrfirst)) return kLayerFileWorkLayer;

  const std::string target = LayerFileName(fileName);
  const std::string temp = target + ".~tmp";
  TKVAddrSpace* file = detail::SymFileSpaceFresh();
  if (!addrSpcCreate(temp, file, nullptr)) {
    SymFileSpaceClose(false);
    platform::DeleteFile(temp);
    return kLayerFileNotCreated;
  }
  uint8_t* frame = nullptr;
  addrSpcLoadPage(file, 0, frame, true);
  for (int32_t slot = 1; slot <= 7; ++slot) addrSpcSlotMark(file, 0, slot, true);

  ModeRecord mode;
  mode_init(mode);
  mode_1lyr(mode, addr);
  CopyModeSymbols(mode, file, false);

  // The copies hang in a chain of the file that no layer record anchors.
  LyrRecord chain{};
  chain.addr = NilAddr();
  chain.space = AddrSpaceIdOf(file);
  chain.entfirst = NilAddr();
  chain.entlast = NilAddr();
  bool copied = true;
  lgl_addr a;
  EntRecord e, copy;
  mode_init(mode);
  mode_1lyr(mode, addr);
  for (ent_first(a, mode); copied && ent_get(e, a, false);) {
    ent_next(a, e, mode);
    const bool circular = e.kind == kEntXRef && selfReference && selfReference(e);
    if (circular) MarkCircular(e);
    copied = ent_copyto(file, e, copy, true, false, true, chain);
    if (circular) UnmarkCircular(e);
    if (copied && e.grpend) ent_setgrpendin(file, copy.addr, true);
  }

  // The chain mark is written whatever the layer holds: a file of a layer
  // without attributes carries it alone.
  lgl_addr af = NilAddr(), al = NilAddr();
  if (!isnil(l.atrfirst)) atr_copychain5(l.atrfirst, af, al, false, false, file, active);
  AtrRecord mark;
  atr_init(mark, kAtrInteger);
  SetAtrName(mark, kLayerFileChainMark);
  mark.value.intVal = 0;
  atr_linkin(file, mark, af, al);

  WriteSignature(file);
  WriteHead(file, l, chain.entfirst, chain.entlast, af, al);
  SymFileSpaceClose(true);
  if (platform::RenameFile(temp, target) != 0) {
    platform::DeleteFile(temp);
    return kLayerFileNotCreated;
  }
  return copied ? kLayerFileWritten : kLayerFileCopyBroke;
}

bool OpenLayerFile(const std::string& fileName, TKVAddrSpace& space, TKVMemoryStream& stream, LayerFileHead& head) {
  if (fileName.empty() || !platform::FileExists(fileName)) return false;
  if (addrSpcOpen(fileName, &space, &stream) != 0) {
    addrSpcClose(&space, false, false);
    return false;
  }
  try {
    uint8_t page0[kHeadBytes];
    for (int32_t off = 0; off < kHeadBytes; off += kBlockSize)
      std::memcpy(page0 + off, addrSpcPtr(&space, lgl_addr{0, off}, false), kBlockSize);
    head.version = SignatureVersion(page0 + kLfhSignature);
    const lgl_addr entFirst = Get<lgl_addr>(page0, kLfhEntFirst);
    const lgl_addr atrFirst = Get<lgl_addr>(page0, kLfhAtrFirst);
    bool ok = head.version >= kLayerFilePagedVersion;
    for (lgl_addr x : {entFirst, Get<lgl_addr>(page0, kLfhEntLast), Get<lgl_addr>(page0, kLfhSymFirst),
                       Get<lgl_addr>(page0, kLfhSymLast), atrFirst, Get<lgl_addr>(page0, kLfhAtrLast)})
      ok = ok && BlockInFile(space, x);
    if (ok) {
      head.entFirst = entFirst;
      head.extmin = Get<point>(page0, kLfhExtMin);
      head.extmax = Get<point>(page0, kLfhExtMax);
      std::string name(reinterpret_cast<const char*>(page0 + kLfhName), kLayerNameWidth);
      name.erase(std::find(name.begin(), name.end(), '\0'), name.end());
      AtrRecord rest;
      if (!isnil(atrFirst) && atr_findin(&space, atrFirst, kNameContinuation, rest)) {
        std::string tail;
        atr_2str(rest, tail, 255);
        if (!TrimBlanks(tail).empty()) name += tail;
      }
      head.fullName = TrimBlanks(name);
      return true;
    }
  } catch (const EKorvaneInvalidOperation&) {
  }
  addrSpcClose(&space, false, false);
  return false;
}

bool ReadLayerFileHead(const std::string& fileName, LayerFileHead& head) {
  TKVMemoryStream stream;
  TKVAddrSpace space;
  if (!OpenLayerFile(fileName, space, stream, head)) return false;
  addrSpcClose(&space, false, false);
  return true;
}

std::vector<std::string> LayerNameListUpper() {
  std::vector<std::string> out;
  ForEachLayer([&](const LyrRecord& l) {
    out.push_back(AnsiUpperCase(TrimBlanks(GetFullLayerName(l))));
    return true;
  });
  return out;
}

std::string MakeLayerNameUnique(const std::string& name, const std::vector<std::string>& upperList) {
  const std::string trimmed = TrimBlanks(name);
  auto taken = [&](const std::string& s) {
    return std::find(upperList.begin(), upperList.end(), AnsiUpperCase(s)) != upperList.end();
  };
  if (!taken(trimmed)) return trimmed;
  // The list is finite, so a free number comes within its length + 1 tries.
  for (size_t n = 1; n <= upperList.size() + 1; ++n) {
    const std::string candidate = trimmed + (n < 10 ? " (0" : " (") + std::to_string(n) + ")";
    if (!taken(candidate)) return candidate;
  }
  return trimmed;
}

}  // namespace krvn
