#include "files/layer_file_load.h"

#include <cstring>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/db_errors.h"
#include "database/byte_fields.h"
#include "database/chain_repair.h"
#include "database/entity_copy.h"
#include "database/entity_store.h"
#include "database/layer_erase.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "database/upcalls.h"
#include "files/version_probe.h"
#include "layers_symbols/symbol_files.h"
#include "database/symbol_table.h"
#include "platform/paths.h"

namespace krvn {

namespace detail {
TKVAddrSpace* SymFileSpaceFresh();
TKVMemoryStream* SymFileSpaceStream();
}  // namespace detail

namespace {

inline constexpr int32_t kMsgLayerFileSignature = 2172;
inline constexpr int32_t kVersionWithMaterials = 1200;

// Every layer counts as changeable while a layer file is loaded.
class LockOverride {
 public:
  LockOverride() : old_(StateRec.lyrSkipLockTest) { StateRec.lyrSkipLockTest = 1; }
  ~LockOverride() { StateRec.lyrSkipLockTest = old_; }
  LockOverride(const LockOverride&) = delete;
  LockOverride& operator=(const LockOverride&) = delete;

 private:
  uint8_t old_;
};

class NestedUndo {
 public:
  NestedUndo() : buf_(GetCurrentUndoBuf()) { UndoBeginNested(buf_, token_); }
  ~NestedUndo() { UndoEndNested(buf_, token_); }
  NestedUndo(const NestedUndo&) = delete;
  NestedUndo& operator=(const NestedUndo&) = delete;

 private:
  TKVUndoBuf* buf_;
  int32_t token_ = 0;
};

class FileSpaceCloser {
 public:
  ~FileSpaceCloser() { SymFileSpaceClose(false); }
};

template <typename T>
T At(const uint8_t* page0, int32_t offset) {
  return Get<T>(page0, static_cast<size_t>(offset));
}

}  // namespace

void LoadLayerFile(const std::string& fileName, lgl_addr target, bool replace, int32_t& code, bool /*redraw*/) {
  code = kLayerFileNoVersion;
  TKVAddrSpace* active = ActiveAddrSpace();
  if (!active) return;
  if (!platform::FileExists(fileName)) {
    code = kLayerFileMissing;
    return;
  }
  int32_t version = 0;
  const int32_t n = static_cast<int32_t>(msg_get(kMsgLayerFileSignature).size());
  if (!ProbeDrawingVersion(fileName, version, n)) return;
  if (version < kSfMinVersion) {
    // Older layer files need the maker's loader library.
    code = kLayerFileOlderFailed;
    return;
  }
  LockOverride unlocked;
  TKVAddrSpace* file = detail::SymFileSpaceFresh();
  FileSpaceCloser closer;
  const int32_t opened = addrSpcOpen(fileName, file, detail::SymFileSpaceStream());
  if (opened != 0) {
    code = opened == -1 ? kLayerFileMissing : kLayerFileNoVersion;
    return;
  }
  uint8_t page0[512];
  for (int32_t off = 0; off < 512; off += kBlockSize)
    std::memcpy(page0 + off, addrSpcPtr(file, lgl_addr{0, off}, false), kBlockSize);
  // The version alone is not enough: the file must say it is a layer file.
  const std::string prefix = msg_get(kMsgLayerFileSignature);
  if (prefix.empty() || prefix.size() > 32 || std::memcmp(page0 + 64, prefix.data(), prefix.size()) != 0) return;
  const lgl_addr entFirst = At<lgl_addr>(page0, kLfEntFirst);
  const lgl_addr symFirst = At<lgl_addr>(page0, kLfSymFirst), symLast = At<lgl_addr>(page0, kLfSymLast);
  const lgl_addr atrFirst = At<lgl_addr>(page0, kLfAtrFirst);
  const lgl_addr entLast = At<lgl_addr>(page0, kLfEntLast);
  for (lgl_addr a : {entFirst, entLast, symFirst, symLast, atrFirst})
    if (!AddrInSpace(file, a)) return;
  int32_t entities = 0;
  if (!EntityChainWhole(file, entFirst, entLast, entities)) {
    code = kLayerFileDamaged;
    return;
  }

  NestedUndo step;
  lgl_addr previous;
  getlyrcurr(previous);
  LyrRecord r;
  if (!ReadLayerRecord(active, target, r)) return;
  lyr_setcurr(target, false, false);
  if (replace) lyr_clearin(r, active, false);
  if (!ReadLayerRecord(active, target, r)) return;

  r.color = At<int32_t>(page0, kLfColour);
  r.sint = At<int32_t>(page0, kLfSint);
  r.sword = At<int32_t>(page0, kLfSword);
  const int32_t lockWord = At<int32_t>(page0, kLfLock);
  r.sflag1 = page0[kLfFlags] & 1;
  r.sflag2 = page0[kLfFlags + 1] & 1;
  r.sflag3 = page0[kLfFlags + 2] & 1;
  r.settingA = At<point>(page0, kLfSettingA);
  r.settingB = At<point>(page0, kLfSettingA + 24);
  r.settingC = At<point>(page0, kLfSettingA + 48);
  r.settingD = At<point>(page0, kLfSettingA + 72);
  r.sreal = At<double>(page0, kLfSreal);
  r.spnt = At<point>(page0, kLfSpnt);
  r.grpcounter = At<int32_t>(page0, kLfGroupCounter);
  // Files before the material table carry no material for the layer.
  const int16_t material = version >= kVersionWithMaterials ? At<int16_t>(page0, kLfMaterial) : int16_t{0};

  // The layer's attributes; the writer's closing mark is not kept.
  lgl_addr af = r.atrfirst, al = r.atrlast;
  atr_copychain(atrFirst, af, al, false, true, kAtrOwnerLayer, r.addr, active, file);
  r.atrfirst = af;
  r.atrlast = al;
  AtrRecord mark;
  if (atr_findin(active, r.atrfirst, "KV_INIT_RP6", mark)) atr_dellyr(mark, r);
  WriteLayerRecord(r, false);

  // The symbols the entities use, then the entities.
  SymAnchor anchor{symFirst, symLast, NilAddr(), NilAddr(), 0};
  SetSymAnchor(file, anchor);
  bool success = true;
  ReloadNestedSymbols(symFirst, file, success);
  code = kLayerFileOk;
  if (!ReadLayerRecord(active, target, r)) return;
  ChainWalkGuard guard;
  EntRecord e, copy;
  for (lgl_addr a = entFirst; !isnil(a) && guard.Visit(a) && ent_getin(e, file, a, false); a = e.next) {
    if (!ent_copyto(active, e, copy, true, false, true, r)) {
      code = kLayerFileCopyFailed;
      break;
    }
    if (e.grpend) ent_setgrpendin(active, copy.addr, true);
  }
  r.material = material;
  r.lock = lockWord == 1 ? 1 : -1;
  WriteLayerRecord(r, false);
  // Layers of older files kept their material in attributes.
  if (version < kVersionWithMaterials && ReadLayerRecord(active, target, r)) Materials().ConvertOldEntities(r.entfirst, active);
  lyr_setcurr(previous, false, false);
}

}  // namespace krvn
