#include "layers_symbols/symbol_files.h"

#include <cstring>
#include <memory>
#include <set>
#include <utility>

#include "core/folders.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/byte_fields.h"
#include "database/chain_repair.h"
#include "database/db_errors.h"
#include "database/entity_copy.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/stored_entity.h"
#include "database/undo_buffer.h"
#include "database/undo_scopes.h"
#include "database/upcalls.h"
#include "layers_symbols/symbol_file_load.h"
#include "database/symbol_undo.h"
#include "platform/dialogs.h"
#include "platform/paths.h"

namespace krvn {

namespace {

constexpr int32_t kExtrasBlocks = 2;
constexpr int32_t kSfFirstMaterialVersion = 1200;  // 12.00 brought the material table

struct FileSpace {
  TKVMemoryStream stream;
  TKVAddrSpace space;
};
std::unique_ptr<FileSpace> gFileSpace;

// A byte range of page 0 that lies inside one block.
uint8_t* HeaderAt(TKVAddrSpace* space, int32_t offset, bool forWrite) {
  return addrSpcPtr(space, lgl_addr{0, offset & ~(kBlockSize - 1)}, forWrite) + (offset & (kBlockSize - 1));
}
template <typename T>
void PutHdr(TKVAddrSpace* space, int32_t offset, T v) {
  Put(HeaderAt(space, offset, true), 0, v);
}
template <typename T>
T GetHdr(TKVAddrSpace* space, int32_t offset) {
  return Get<T>(HeaderAt(space, offset, false), 0);
}

// The symbol's entity chain whole: every record readable, its back link the
// entity before, the end where the header says and as many entities as it
// counts. A file cut short or damaged inside is refused whole rather than
// giving a symbol that lacks part of its entities.
bool SymbolChainWhole(TKVAddrSpace* space, lgl_addr first, lgl_addr last, int32_t count) {
  int32_t seen = 0;
  return EntityChainWhole(space, first, last, seen) && seen == count;
}

std::string ExtOf(int32_t msg) { return TrimBlanks(msg_get(msg)); }

std::string WithoutExt(const std::string& name) {
  const size_t slash = name.find_last_of("\\/");
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  return name.substr(0, dot);
}

bool IsAbsolutePath(const std::string& name) {
  return (name.size() > 2 && name.compare(1, 2, ":\\") == 0) || name.rfind("\\\\", 0) == 0 ||
         name.rfind('/', 0) == 0 || name.rfind('\\', 0) == 0;
}

// folder + name with its extension replaced by ext, then with ext appended.
bool TryFileWithExt(const std::string& folder, const std::string& name, const std::string& ext,
                    std::string& found) {
  const std::string replaced = folder + WithoutExt(name) + ext;
  if (platform::FileExists(replaced)) {
    found = replaced;
    return true;
  }
  const std::string appended = folder + name + ext;
  if (platform::FileExists(appended)) {
    found = appended;
    return true;
  }
  return false;
}

bool SearchSymbolFile(std::string& name, int32_t extMsg, bool keepExt) {
  const std::string ext = ExtOf(extMsg);
  std::string found;
  bool ok = TryFileWithExt("", name, ext, found);
  if (!ok && !IsAbsolutePath(name)) {
    for (int32_t folder : {INSTALL_DIR, PATH_SYMBOL, PATH_SYMBOLBASEPATH}) {
      std::string dir = GetPathFolder(folder, true);
      if (dir.empty()) continue;
      if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
      if ((ok = TryFileWithExt(dir, name, ext, found))) break;
    }
  }
  if (!ok) return false;
  // The extension found is the one just tried: cut exactly it, so that a
  // dot inside the base name stays.
  name = keepExt ? found : found.substr(0, found.size() - ext.size());
  return true;
}

bool HasTextObject(TKVAddrSpace* space, lgl_addr first) {
  ChainWalkGuard guard;
  EntRecord e;
  for (lgl_addr a = first; !isnil(a) && guard.Visit(a) && ent_getin(e, space, a, false); a = e.next)
    if (e.kind == kEntPlainText || e.kind == kEntPlainText + 1) return true;
  return false;
}


}  // namespace

// ---- the symbol-file space ------------------------------------------------------------------

TKVAddrSpace* SymFileSpace() { return gFileSpace ? &gFileSpace->space : nullptr; }

void SymFileSpaceClose(bool flush) {
  if (!gFileSpace) return;
  if (gFileSpace->space.isSetUp || gFileSpace->space.isOpen) addrSpcClose(&gFileSpace->space, flush, false);
  gFileSpace.reset();
}

namespace detail {
TKVAddrSpace* SymFileSpaceFresh() {
  SymFileSpaceClose(false);
  gFileSpace = std::make_unique<FileSpace>();
  return &gFileSpace->space;
}
TKVMemoryStream* SymFileSpaceStream() { return gFileSpace ? &gFileSpace->stream : nullptr; }
}  // namespace detail

// ---- names and signatures ------------------------------------------------------------------------

std::string SymFileExtNoDot() {
  std::string ext = ExtOf(kMsgSymFileWriteExt);
  if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
  return ext;
}

std::string SymFileNameWithExt(const std::string& name) { return WithoutExt(name) + ExtOf(kMsgSymFileWriteExt); }

bool SymFileSignature(uint8_t (&sig)[kSfSignatureLen], bool alternative, bool textObjects) {
  const std::string prefix = msg_get(alternative ? kMsgClipFileSignature : kMsgSymFileSignature);
  if (prefix.empty() || prefix.size() > kSfMaxPrefix) return false;
  const std::string text = prefix + (textObjects ? "15.00" : "11.00") + "." + '\x1a';
  std::memset(sig, 0, sizeof sig);
  std::memcpy(sig, text.data(), text.size());
  return true;
}

bool SymFileSignatureVersion(const uint8_t (&sig)[kSfSignatureLen], bool alternative, int32_t& version) {
  const std::string prefix = msg_get(alternative ? kMsgClipFileSignature : kMsgSymFileSignature);
  const std::string text(reinterpret_cast<const char*>(sig), kSfSignatureLen);
  const size_t at = prefix.empty() ? std::string::npos : text.find(prefix);
  if (at == std::string::npos) return false;
  int64_t v = 0;
  for (size_t i = at + prefix.size() - 1; i < text.size(); ++i) {
    const char c = text[i];
    // More digits than a version has cannot make a valid one bigger.
    if (c >= '0' && c <= '9' && v < 100000000) v = v * 10 + (c - '0');
  }
  version = static_cast<int32_t>(v);
  return true;
}

bool FindSymbolFile(std::string& name, bool keepExt) {
  if (name.empty()) return false;
  for (int32_t pass = 0; pass < 2; ++pass) {
    for (int32_t ext : {kMsgSymFileWriteExt, kMsgSymbolFileExt, kMsgSymFileExtAlt})
      if (SearchSymbolFile(name, ext, keepExt)) return true;
    const size_t slash = name.find_last_of("\\/");
    if (slash == std::string::npos) return false;
    name = name.substr(slash + 1);
  }
  return false;
}

// ---- the header -------------------------------------------------------------------------------------

void WriteSymFileHead(SymRec& w, const SymRec& source, bool alternative, bool scan) {
  TKVAddrSpace* space = SymFileSpace();
  if (!space) return;
  uint8_t* frame = nullptr;
  addrSpcLoadPage(space, 0, frame, true);
  for (int32_t slot = 1; slot <= 3; ++slot) addrSpcSlotMark(space, 0, slot, true);
  const bool textObjects =
      scan && !alternative && HasTextObject(AddrSpaceFromId(source.space), source.entfirst);
  uint8_t sig[kSfSignatureLen];
  // The prefix length is checked when the message files are built and by
  // the tests; a file is never written with a cut signature.
  if (!SymFileSignature(sig, alternative, textObjects)) std::memset(sig, 0, sizeof sig);
  std::memcpy(HeaderAt(space, kSfSignature, true), sig, sizeof sig);
  // One by one: a chained assignment would bind references to packed fields.
  w.nameblob = NilAddr();
  w.entfirst = NilAddr();
  w.entlast = NilAddr();
  w.atrfirst = NilAddr();
  w.atrlast = NilAddr();
  w.next = NilAddr();
  w.prev = NilAddr();
  w.resaddr = NilAddr();
}

void WriteSymFileInfo(SymRec& w) {
  TKVAddrSpace* space = SymFileSpace();
  if (!space) return;
  const SymAnchor anchor = SymAnchorOf(space);
  lgl_addr extras = NilAddr();
  if (blk_alloc(space, extras, kExtrasBlocks, true)) {
    uint8_t* b1 = addrSpcPtr(space, extras, true);
    const lgl_addr second = Get<lgl_addr>(b1, 0);
    // Line types travel by name with each entity copy; no stored chain.
    Put(b1, 8, NilAddr());
    Put(b1, 16, NilAddr());
    Put(b1, 24, lgl_addr{w.resaddr});
    Put(b1, 32, lgl_addr{space->hatchFirst});
    Put(b1, 40, lgl_addr{space->hatchLast});
    Put(b1, 48, lgl_addr{space->materialFirst});
    Put(b1, 56, lgl_addr{space->materialLast});
    uint8_t* b2 = addrSpcPtr(space, second, true);
    Put(b2, 0, NilAddr());
    Put(b2, 8, NilAddr());
    Put(b2, 16, NilAddr());
  }
  PutHdr(space, kSfEntFirst, lgl_addr{w.entfirst});
  PutHdr(space, kSfEntLast, lgl_addr{w.entlast});
  PutHdr(space, kSfAtrFirst, lgl_addr{w.atrfirst});
  PutHdr(space, kSfAtrLast, lgl_addr{w.atrlast});
  PutHdr(space, kSfSymFirst, anchor.first);
  PutHdr(space, kSfSymLast, anchor.last);
  PutHdr(space, kSfEntCount, int32_t{w.entcount});
  PutHdr(space, kSfType, uint8_t{w.symtype});
  PutHdr(space, kSfFlag, uint8_t{w.flag});
  PutHdr(space, kSfExtras, extras);
  PutHdr(space, kSfExtMin, point{w.extmin});
  PutHdr(space, kSfExtMax, point{w.extmax});
  PutHdr(space, kSfLayerFirst, anchor.firstLayer);
  PutHdr(space, kSfLayerLast, anchor.lastLayer);
}

bool ReadSymFileHead(SymRec& r, lgl_addr& firstLayer, lgl_addr& lastLayer, bool alternative) {
  TKVAddrSpace* space = SymFileSpace();
  if (!space || space->pagesMade < 1) return false;
  uint8_t sig[kSfSignatureLen];
  std::memcpy(sig, HeaderAt(space, kSfSignature, false), sizeof sig);
  int32_t version = 0;
  if (!SymFileSignatureVersion(sig, alternative, version) || version < kSfMinVersion) return false;

  const lgl_addr entFirst = GetHdr<lgl_addr>(space, kSfEntFirst), entLast = GetHdr<lgl_addr>(space, kSfEntLast);
  const lgl_addr atrFirst = GetHdr<lgl_addr>(space, kSfAtrFirst), atrLast = GetHdr<lgl_addr>(space, kSfAtrLast);
  const lgl_addr symFirst = GetHdr<lgl_addr>(space, kSfSymFirst), symLast = GetHdr<lgl_addr>(space, kSfSymLast);
  const lgl_addr extras = GetHdr<lgl_addr>(space, kSfExtras);
  const lgl_addr layFirst = GetHdr<lgl_addr>(space, kSfLayerFirst), layLast = GetHdr<lgl_addr>(space, kSfLayerLast);
  for (lgl_addr a : {entFirst, entLast, atrFirst, atrLast, symFirst, symLast, extras, layFirst, layLast})
    if (!AddrInSpace(space, a)) return false;

  sym_init(r);
  r.space = AddrSpaceIdOf(space);
  r.addr = NilAddr();
  r.entfirst = entFirst;
  r.entlast = entLast;
  r.atrfirst = atrFirst;
  r.atrlast = atrLast;
  r.next = symFirst;
  r.prev = symLast;
  r.entcount = GetHdr<int32_t>(space, kSfEntCount);
  if (!SymbolChainWhole(space, entFirst, entLast, r.entcount)) return false;
  r.symtype = GetHdr<uint8_t>(space, kSfType);
  r.flag = GetHdr<uint8_t>(space, kSfFlag) & 1;

  space->hatchFirst = space->hatchLast = space->materialFirst = space->materialLast = NilAddr();
  r.resaddr = NilAddr();
  if (!isnil(extras)) {
    uint8_t b1[kBlockSize];
    if (!StoredBlockRead(space, extras, b1)) return false;
    r.resaddr = Get<lgl_addr>(b1, 24);
    const lgl_addr hatches[2] = {Get<lgl_addr>(b1, 32), Get<lgl_addr>(b1, 40)};
    const lgl_addr materials[2] = {Get<lgl_addr>(b1, 48), Get<lgl_addr>(b1, 56)};
    for (lgl_addr a : {r.resaddr, hatches[0], hatches[1], materials[0], materials[1]})
      if (!AddrInSpace(space, a)) return false;
    space->hatchFirst = hatches[0];
    space->hatchLast = hatches[1];
    space->materialFirst = materials[0];
    space->materialLast = materials[1];
  }

  // The nested chain becomes the space's own symbol table; its count is
  // taken by walking it, so a damaged chain cannot claim more. The walk must
  // end at the chain's stored end and every definition's entities must be
  // all its count says: damage inside the file would otherwise place the
  // nested symbols without what was lost.
  SymAnchor anchor{symFirst, symLast, layFirst, layLast, 0};
  SetSymAnchor(space, anchor);
  int32_t count = 0;
  bool nestedWhole = true;
  lgl_addr lastDef = NilAddr();
  ForEachSymbolDef(space, symFirst, [&](const SymRec& s) {
    ++count;
    lastDef = s.addr;
    nestedWhole = (s.entcount == 0 && isnil(s.entfirst) && isnil(s.entlast)) ||
                  SymbolChainWhole(space, s.entfirst, s.entlast, s.entcount);
    return nestedWhole;
  });
  const bool endsAtLast = isnil(lastDef) ? isnil(symLast) : eq_lgl_addr(lastDef, symLast);
  if (!nestedWhole || !endsAtLast) return false;
  anchor.count = count;
  SetSymAnchor(space, anchor);
  if (isnil(space->hatchFirst)) Files().ConvertHatchDefs(*space);
  // Files before the material table kept materials in layer attributes.
  if (version < kSfFirstMaterialVersion) Materials().ConvertOldEntities(entFirst, space);

  r.extmin = GetHdr<point>(space, kSfExtMin);
  r.extmax = GetHdr<point>(space, kSfExtMax);
  firstLayer = layFirst;
  lastLayer = layLast;
  return true;
}

// ---- saving and inserting -------------------------------------------------------------------------

int32_t SaveSymbolFile(const SymRec& r, const std::string& fileName, bool alternative) {
  TKVAddrSpace* active = ActiveAddrSpace();
  if (!active || AddrSpaceFromId(r.space) != active) return kSymFileRefused;
  // A signature that would have to be cut makes a file no reader accepts.
  uint8_t sig[kSfSignatureLen];
  if (!SymFileSignature(sig, alternative, false)) {
    wrterr(msg_get(kMsgSymFileCannotCreate) + " " + fileName, true);
    return kSymFileCannotCreate;
  }
  NestedStep step;
  // Written beside the target and renamed over it only when complete.
  const std::string temp = fileName + ".~tmp";
  TKVAddrSpace* space = detail::SymFileSpaceFresh();
  if (!addrSpcCreate(temp, space, nullptr)) {
    SymFileSpaceClose(false);
    platform::DeleteFile(temp);
    wrterr(msg_get(kMsgSymFileCannotCreate) + " " + fileName, true);
    return kSymFileCannotCreate;
  }
  SymRec w = r;
  WriteSymFileHead(w, r, alternative, true);

  // The symbols it uses go first, so that its instances resolve against the
  // file's own chain.
  ModeRecord mode;
  mode_init(mode);
  mode_sym(mode, r);
  sym_clearRef();
  sym_ref(mode);
  bool ok = true;
  {
    QuietUndo quiet;
    ForEachSymbolDef(active, SymAnchorOf(active).first, [&](const SymRec& s) {
      if (!s.referenced) return true;
      SymRec d;
      ok = CopySymbolDefUnrecorded(s, d, space, true, false);
      return ok;
    });
    RelinkNilInstances(space);

    lgl_addr first = NilAddr(), last = NilAddr();
    int32_t count = 0;
    if (ok)
      ForEachChainEntity(active, r.entfirst,
                       [&](EntRecord& e) { return ok = CopyIntoDefinition(space, e, first, last, count); });
    w.entfirst = first;
    w.entlast = last;
    w.entcount = count;
  }
  lgl_addr af = NilAddr(), al = NilAddr();
  const bool attrs = atr_copychain5(r.atrfirst, af, al, false, false, space, active);
  w.atrfirst = af;
  w.atrlast = al;
  WriteSymFileInfo(w);
  SymFileSpaceClose(true);
  if (!ok) {
    platform::DeleteFile(temp);
    return kSymFileCannotCreate;
  }
  if (platform::RenameFile(temp, fileName) != 0) {
    platform::DeleteFile(temp);
    wrterr(msg_get(kMsgSymFileCannotCreate) + " " + fileName, true);
    return kSymFileCannotCreate;
  }
  return attrs ? kSymFileOk : kSymFileAttrsFailed;
}

int32_t InsertSymbolFile(SymRec& out, const std::string& fileName, const std::string& symName, bool replace,
                         int32_t clipMode) {
  TKVAddrSpace* active = ActiveAddrSpace();
  if (!active) return kSymFileRefused;
  if (active->symbolEditor) {
    // A symbol file is never inserted into itself.
    const std::string own = AnsiUpperCase(WithoutExt(fileName));
    const std::string editing = AnsiUpperCase(active->fileName);
    if (!own.empty() && editing.rfind(own, 0) == 0) {
      platform::ShowMessageDialog(msg_get(kMsgSymFileIntoItself), 1, 4);
      return kSymFileRefused;
    }
  }
  NestedStep step;
  SymRec s;
  bool opened = false;
  if (!LoadSymbolFile(fileName, s, opened, clipMode)) return kSymFileRefused;
  if (!symName.empty()) SetSymName(s, symName);
  int32_t result = kSymFileOk;
  if (!replace && FindSymbolByName(active, SymName(s), out)) {
    // Already there: nothing loaded.
  } else {
    bool success = true;
    ReloadNestedSymbols(s.next, AddrSpaceFromId(s.space), success);
    if (success) {
      const bool nested = replace && Read_Ini_Bool("General", "Reload Nested Symbols", false);
      SymRec existing;
      const bool isNew = !FindSymbolByName(active, SymName(s), existing);
      success = CopySymbolDef(s, out, active, true, nested);
      if (success && isNew) RecordSymAdd(out);
    }
    SymbolCacheForget(fileName);
    if (!success) {
      wrterri(kMsgSymFileCopyFailed, true);
      result = kSymFileCopyFailed;
    }
  }
  if (opened) SymFileSpaceClose(false);
  return result;
}

bool ClipToSymbolFile(const SymRec& r, const std::string& fileName) {
  const std::string store = SymName(r) + ".clipbook";
  if (platform::CopyFile(store, fileName) != 0) {
    wrterr(msg_get(kMsgSymFileCannotCreate) + " " + fileName, true);
    return false;
  }
  TKVAddrSpace* space = detail::SymFileSpaceFresh();
  if (addrSpcOpen(fileName, space, nullptr) != 0) {
    SymFileSpaceClose(false);
    return false;
  }
  uint8_t sig[kSfSignatureLen];
  const bool ok = SymFileSignature(sig, false, true);
  if (ok) std::memcpy(HeaderAt(space, kSfSignature, true), sig, sizeof sig);
  SymFileSpaceClose(true);
  return ok;
}

}  // namespace krvn
