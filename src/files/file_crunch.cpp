#include "files/file_crunch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <unordered_set>

#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/db_errors.h"
#include "database/entity_copy.h"
#include "database/entity_store.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "database/undo_scopes.h"
#include "database/upcalls.h"
#include "database/views.h"
#include "display/drawing_surface.h"
#include "display/redraw.h"
#include "commands/selection.h"
#include "files/drawing_header.h"
#include "files/drawing_names.h"
#include "files/file_compressor.h"
#include "files/layer_file_load.h"
#include "files/lock_file.h"
#include "files/save_drawing.h"
#include "layers_symbols/layer_files.h"
#include "layers_symbols/symbol_files.h"
#include "database/symbol_table.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "styles/arch/style_lists.h"
#include "style_tables/colours/palette_files.h"
#include "display/hatch_patterns.h"
#include "style_tables/linetypes/line_type_table.h"
#include "style_tables/linetypes/stored_line_types.h"

namespace krvn {

namespace {

// Fields of packed records are misaligned: they are copied through a value,
// never bound to the reference an assignment takes.
template <class T>
T Value(T v) {
  return v;
}

constexpr const char* kPurgeSection = "Purge";
constexpr int32_t kMsgLayerFileExtension = 4146;

// A walk along a chain never visits more records than the space has slots.
int64_t WalkBound(const TKVAddrSpace* space) {
  return space ? static_cast<int64_t>(space->pageCount) * kSlotsPerPage + 1 : 0;
}

std::string Upper(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

// The layers of a space in chain order.
std::vector<LyrRecord> ChainLayers(TKVAddrSpace* space) {
  std::vector<LyrRecord> out;
  if (!space) return out;
  lgl_addr a = space->firstLayer;
  std::set<std::pair<int32_t, int32_t>> seen;
  for (int64_t guard = WalkBound(space); !isnil(a) && guard-- > 0;) {
    if (!seen.insert({a.page, a.offset}).second) break;
    LyrRecord r;
    if (!ReadLayerRecord(space, a, r)) break;
    out.push_back(r);
    a = lgl_addr{r.next};
  }
  return out;
}

// Calls visit with every entity of the layer's chain, forward.
template <typename Visit>
void WalkLayerEntities(TKVAddrSpace* space, const LyrRecord& layer, Visit&& visit) {
  lgl_addr a = layer.entfirst;
  std::set<std::pair<int32_t, int32_t>> seen;
  for (int64_t guard = WalkBound(space); !isnil(a) && guard-- > 0;) {
    if (!seen.insert({a.page, a.offset}).second) break;
    EntRecord e;
    if (!ent_getin(e, space, a, true)) break;
    visit(e);
    a = lgl_addr{e.next};
  }
}

// The saved views of a chain.
std::vector<ViewRecord> ChainViews(TKVAddrSpace* space, lgl_addr first) {
  std::vector<ViewRecord> out;
  std::set<std::pair<int32_t, int32_t>> seen;
  lgl_addr a = first;
  for (int64_t guard = WalkBound(space); !isnil(a) && guard-- > 0;) {
    if (!seen.insert({a.page, a.offset}).second) break;
    ViewRecord v;
    if (!view_getin(space, v, a)) break;
    out.push_back(v);
    a = lgl_addr{v.next};
  }
  return out;
}

// The layer addresses of a view's layer list.
std::vector<lgl_addr> ViewLayerList(TKVAddrSpace* space, const ViewRecord& v) {
  std::vector<lgl_addr> out;
  std::set<std::pair<int32_t, int32_t>> seen;
  lgl_addr a = v.lyrFirst;
  for (int64_t guard = WalkBound(space); !isnil(a) && guard-- > 0;) {
    if (!seen.insert({a.page, a.offset}).second) break;
    ListRecord n;
    if (!list_getin(space, n, a)) break;
    for (int i = 0; i < kListEntries; ++i) {
      const lgl_addr e = n.entries[i];
      if (!isnil(e)) out.push_back(e);
    }
    a = lgl_addr{n.next};
  }
  return out;
}

bool IsSheetView(const ViewRecord& v) { return v.isSheet == 1; }

// The symbols of a space in chain order.
std::vector<SymRec> ChainSymbols(TKVAddrSpace* space) {
  std::vector<SymRec> out;
  if (!space) return out;
  std::set<std::pair<int32_t, int32_t>> seen;
  lgl_addr a = SymAnchorOf(space).first;
  for (int64_t guard = WalkBound(space); !isnil(a) && guard-- > 0;) {
    if (!seen.insert({a.page, a.offset}).second) break;
    SymRec r;
    if (!sym_getin(space, r, a, false)) break;
    out.push_back(r);
    a = lgl_addr{r.next};
  }
  return out;
}

// Makes another space the active one for a call that works only on the
// active drawing, and puts the previous one back however the call ends.
class ActiveSpaceScope {
 public:
  explicit ActiveSpaceScope(TKVAddrSpace* space) : kept_(ActiveAddrSpace()) {
    if (space != kept_) SetActiveAddrSpace(space);
  }
  ~ActiveSpaceScope() {
    if (ActiveAddrSpace() != kept_) SetActiveAddrSpace(kept_);
  }
  ActiveSpaceScope(const ActiveSpaceScope&) = delete;
  ActiveSpaceScope& operator=(const ActiveSpaceScope&) = delete;

 private:
  TKVAddrSpace* kept_;
};

// The drawing settings a target's header is written from, put back on every
// path (also when the write raises a database error).
class SettingsKeeper {
 public:
  SettingsKeeper()
      : savevar_(Savevar), sv_(Sv), sets_(SelSetTable), arch_(ObjEntDefaults) {}
  ~SettingsKeeper() {
    if (kept_) return;
    Savevar = savevar_;
    Sv = sv_;
    SelSetTable = sets_;
    ObjEntDefaults = arch_;
  }
  SettingsKeeper(const SettingsKeeper&) = delete;
  SettingsKeeper& operator=(const SettingsKeeper&) = delete;
  // The adjusted settings stay: they describe the drawing now in force.
  void Keep() { kept_ = true; }

 private:
  bool kept_ = false;
  SavevarRecord savevar_;
  SvRecord sv_;
  SelSetTableRecord sets_;
  ObjEntDefaultsRecord arch_;
};

// A nested undo transaction, closed on every path, on the buffer it was
// opened on: a purge in place makes another space the active drawing's
// before the transaction ends.
class NestedUndo {
 public:
  NestedUndo() : buf_(GetCurrentUndoBuf()) { UndoBeginNested(buf_, token_); }
  ~NestedUndo() { End(); }
  NestedUndo(const NestedUndo&) = delete;
  NestedUndo& operator=(const NestedUndo&) = delete;
  void End() {
    if (buf_) UndoEndNested(buf_, token_);
    buf_ = nullptr;
  }

 private:
  TKVUndoBuf* buf_;
  int32_t token_ = 0;
};

// The exchange of the drawing's working file with the copy's, in an order
// that keeps a whole file under the working file's name at every instant,
// since that name is all the next start looks for after a kill: the old
// content first takes a second name as well (a hard link of the open file),
// the copy is renamed over the working file in one step, and the second
// name becomes the copy's former one. A kill between two steps leaves that
// second name beside a whole working file, which the next start removes.
// Where the file system has no hard links the old content is renamed aside
// instead, and the start puts a second name that stands alone back.
// Unless the exchange is committed (also when a step raises) every step is
// taken back in the same order-keeping way.
class WorkFileExchange {
 public:
  WorkFileExchange(int oldFd, int copyFd, std::string work, std::string copyWork, std::string aside)
      : oldFd_(oldFd),
        copyFd_(copyFd),
        work_(std::move(work)),
        copyWork_(std::move(copyWork)),
        aside_(std::move(aside)) {}
  ~WorkFileExchange() {
    if (!committed_) TakeBack();
  }
  WorkFileExchange(const WorkFileExchange&) = delete;
  WorkFileExchange& operator=(const WorkFileExchange&) = delete;

  bool Run() {
    if (!TfFileCrunch::InPlaceStep(TfFileCrunch::kStepAside)) return false;
    linked_ = oldFd_ > 0 && platform::LinkOpenFile(oldFd_, platform::ToNativePath(aside_)) == 0;
    if (!linked_ && platform::RenameFile(work_, aside_) != 0) return false;
    done_ = 1;
    if (!TfFileCrunch::InPlaceStep(TfFileCrunch::kStepCopyIn) || platform::RenameFile(copyWork_, work_) != 0)
      return false;
    done_ = 2;
    if (!TfFileCrunch::InPlaceStep(TfFileCrunch::kStepOldOut) || platform::RenameFile(aside_, copyWork_) != 0)
      return false;
    done_ = 3;
    return true;
  }
  void Commit() { committed_ = true; }

 private:
  void TakeBack() {
    if (done_ >= 3) platform::RenameFile(copyWork_, aside_);
    if (done_ >= 2) {
      // The copy gets its own name back before the old content replaces it
      // under the working file's.
      if (copyFd_ <= 0 || platform::LinkOpenFile(copyFd_, platform::ToNativePath(copyWork_)) != 0)
        platform::RenameFile(work_, copyWork_);
      platform::RenameFile(aside_, work_);
    } else if (done_ == 1) {
      if (linked_)
        platform::DeleteFile(aside_);
      else
        platform::RenameFile(aside_, work_);
    }
  }

  int oldFd_;
  int copyFd_;
  std::string work_, copyWork_, aside_;
  int done_ = 0;
  bool linked_ = false;
  bool committed_ = false;
};

constexpr int32_t kUnlocked = -1;

}  // namespace

// ---- purge switches ----------------------------------------------------------------------------

CrunchPurge ReadPurgeSwitches(const std::string& suffix, bool def) {
  CrunchPurge p;
  p.lineTypes = Read_Ini_Bool(kPurgeSection, "LineTypes" + suffix, def);
  p.symbols = Read_Ini_Bool(kPurgeSection, "Symbols" + suffix, def);
  p.layers = Read_Ini_Bool(kPurgeSection, "Layers" + suffix, def);
  p.hatchPatterns = Read_Ini_Bool(kPurgeSection, "HatchPatterns" + suffix, def);
  p.styles = Read_Ini_Bool(kPurgeSection, "Styles" + suffix, def);
  p.materials = Read_Ini_Bool(kPurgeSection, "Materials" + suffix, def);
  return p;
}

void WritePurgeSwitches(const std::string& suffix, const CrunchPurge& p) {
  Write_Ini_Bool(kPurgeSection, "LineTypes" + suffix, p.lineTypes);
  Write_Ini_Bool(kPurgeSection, "Symbols" + suffix, p.symbols);
  Write_Ini_Bool(kPurgeSection, "Layers" + suffix, p.layers);
  Write_Ini_Bool(kPurgeSection, "HatchPatterns" + suffix, p.hatchPatterns);
  Write_Ini_Bool(kPurgeSection, "Styles" + suffix, p.styles);
  Write_Ini_Bool(kPurgeSection, "Materials" + suffix, p.materials);
}

// ---- engine ---------------------------------------------------------------------------------------

bool TfFileCrunch::SourceIsActive() const { return source_ && source_ == ActiveAddrSpace(); }

lgl_addr TfFileCrunch::SourceViewFirst() const {
  if (srcSv_) return srcSv_->Get<lgl_addr>(514);
  return SvFirstView();
}

lgl_addr TfFileCrunch::SourceAtrFirst() const {
  if (srcSavevar_) return srcSavevar_->Get<lgl_addr>(1326);
  return SavevarHeaderAtrFirst();
}

lgl_addr TfFileCrunch::LookupPair(lgl_addr source) const {
  if (isnil(source)) return NilAddr();
  for (const TLyrObj& p : pairs)
    if (eq_lgl_addr(p.source, source)) return p.target;
  return NilAddr();
}

void TfFileCrunch::CloseTemporarySpaces() {
  TKVAddrSpace* active = ActiveAddrSpace();
  if (target_ && ownsTarget_ && target_ != active) {
    ReleaseSpaceUndoBuffer(*target_);
    if (target_->isSetUp) addrSpcClose(target_, false, true);
    delete target_;
  }
  target_ = nullptr;
  ownsTarget_ = false;
  // The active drawing as source stays the source of the lists.
  if (source_ && ownsSource_ && source_ != active) CloseImportSource();
  tSelSets_.reset();
}

bool TfFileCrunch::CreateTarget(bool skipTables) {
  CloseTemporarySpaces();
  pairs.clear();
  source_ = ActiveAddrSpace();
  importMode_ = false;
  tAtrFirst_ = tAtrLast_ = tViewFirst_ = tViewLast_ = NilAddr();
  tViewCount_ = tSheetCount_ = 0;
  tSelSets_ = std::make_unique<SelSetTableRecord>();
  std::memset(tSelSets_.get(), 0, sizeof(SelSetTableRecord));
  for (SelSetEntry& e : tSelSets_->sets) {
    e.first = NilAddr();
    e.last = NilAddr();
  }
  auto fail = [] {
    wrterr(msg_get(kMsgCrunchNoTarget1) + " " + msg_get(kMsgCrunchNoTarget2), true);
    return false;
  };
  if (!source_) return fail();
  // The target's working file beside the source's: the extension ".$wp",
  // numbered when that name is taken.
  std::string work = ChangeFileExt(source_->fileName, kCopyWorkExt);
  for (int32_t n = 1; platform::PathExists(work) && n < 10000; ++n) {
    const std::string base = ChangeFileExt(source_->fileName, "");
    work = base + "(" + std::to_string(n) + ")" + kCopyWorkExt;
  }
  auto* space = new (std::nothrow) TKVAddrSpace();
  if (!space) return fail();
  addrSpcInit(space, "");
  if (!addrSpcCreate(work, space, nullptr)) {
    if (space->isSetUp) addrSpcClose(space, false, true);
    delete space;
    platform::DeleteFile(work);
    return fail();
  }
  // Held as a drawing's working file is: a start of the program while the
  // copy is being made leaves it alone, and one after a kill removes it.
  LockDescriptor(space->fileHandle);
  target_ = space;
  ownsTarget_ = true;
  target_->saveFormat = static_cast<uint8_t>(saveFormat);
  uint8_t* frame = nullptr;
  addrSpcLoadPage(target_, 0, frame, true);
  for (int32_t slot = 1; slot < kSlotsPerPage; ++slot) addrSpcSlotMark(target_, 0, slot, true);
  wrtmsg(msg_get(kMsgCrunchMaking), true);
  if (!skipTables) CopyTables(true, true);
  return true;
}

void TfFileCrunch::CopyLineTypes(bool copyAll) {
  for (int32_t n = 5; n < 180; ++n) {
    const line_desc* src = LineTypeSlot(source_, n);
    if (!src) continue;
    if (copyAll) {
      if (target_->lineTypes[n]) FreeLineTypeSlot(target_, n);
      target_->lineTypes[n] = NewLineDesc(*src, n);
      continue;
    }
    int32_t found = 0;
    if (FindLineType(target_, src->name, found)) continue;
    // Each type the target lacks takes a free slot of its own; the entities
    // copied later find it by name.
    for (int32_t m = 5; m < 180; ++m)
      if (!target_->lineTypes[m]) {
        target_->lineTypes[m] = NewLineDesc(*src, m);
        break;
      }
  }
}

void TfFileCrunch::CopySymbols(bool copyAll) {
  std::vector<SymRec> all = ChainSymbols(source_);
  if (all.empty()) return;
  std::unordered_set<std::string> used;
  if (!purge.symbols) {
    for (const SymRec& s : all) used.insert(Upper(SymName(s)));
  } else {
    // The symbols that entities on the ticked layers use, nested ones too.
    ActiveSpaceScope scope(source_);
    sym_clearRef();
    for (const TLyrInfo& info : layers) {
      if (!info.Ticked()) continue;
      LyrRecord l;
      if (!ReadLayerRecord(source_, info.addr, l)) continue;
      WalkLayerEntities(source_, l, [&](const EntRecord& e) {
        if (e.kind == kEntSymbol || ent_isobject(e) || e.kind == kEntPolyline)
          sym_markUsed(e, [&](const SymRec& s) { used.insert(Upper(SymName(s))); });
      });
    }
    sym_clearRef();
  }
  std::unordered_set<std::string> held;
  for (const SymRec& s : ChainSymbols(target_)) held.insert(Upper(SymName(s)));
  for (const SymRec& s : all) {
    if (!used.count(Upper(SymName(s)))) continue;
    SymRec existing;
    if (FindSymbolByName(target_, SymName(s), existing)) {
      // The target's own definition stays unless everything is copied; one
      // this loop copied already as a nested symbol is not copied again (an
      // 11.00 copy would count its lost entities twice).
      if (!copyAll || !held.count(Upper(SymName(s)))) continue;
    }
    SymRec out;
    CopyTargetSymbolDef(s, out);
  }
}

void TfFileCrunch::CopyStyles() {
  TStyleListObject* from = SpaceStyleLists(source_);
  TStyleListObject* to = SpaceStyleLists(target_);
  if (!from || !to || from == to) return;
  to->Walls().MergeFrom(from->Walls());
  to->Doors().MergeFrom(from->Doors());
  to->Windows().MergeFrom(from->Windows());
  if (purge.styles && saveFormat == 0)
    for (TStyleStringList* list : {&to->Walls(), &to->Doors(), &to->Windows()})
      PurgeUnusedStyles(list->ItemKind(), false, target_);
}

void TfFileCrunch::CopyTables(bool copyAll, bool withHeaderAttributes) {
  if (!source_ || !target_) return;
  const bool targetActive = target_ == ActiveAddrSpace();
  if (withHeaderAttributes) {
    lgl_addr first = targetActive ? SavevarHeaderAtrFirst() : tAtrFirst_;
    lgl_addr last = targetActive ? SavevarHeaderAtrLast() : tAtrLast_;
    atr_delchain(target_, first, last, NilAddr(), 0);
    atr_copychain5(SourceAtrFirst(), first, last, false, false, target_, source_);
    if (targetActive) {
      SetSavevarHeaderAtrFirst(first);
      SetSavevarHeaderAtrLast(last);
    } else {
      tAtrFirst_ = first;
      tAtrLast_ = last;
    }
  }
  if (saveFormat == 5) return;
  if (!purge.hatchPatterns) {
    THatchHeader h;
    std::set<std::pair<int32_t, int32_t>> seen;
    lgl_addr a = source_->hatchFirst;
    for (int64_t guard = WalkBound(source_); !isnil(a) && guard-- > 0 && ReadHatchHeader(source_, a, h);) {
      if (!seen.insert({a.page, a.offset}).second) break;
      if (copyAll || !HatchPatternExists(target_, h.name)) CopyHatchPattern(h, target_);
      a = h.next;
    }
  }
  if (!purge.lineTypes) CopyLineTypes(copyAll);
  CopySymbols(copyAll);
  if (saveFormat != 1) CopyStyles();
}

bool TfFileCrunch::CopyLayers(bool withNames, const std::string& layerFileBase) {
  if (!source_ || !target_) return false;
  std::vector<std::string> taken;
  for (const LyrRecord& r : ChainLayers(ActiveAddrSpace())) taken.push_back(Upper(TrimBlanks(GetFullLayerName(r))));
  auto isTaken = [&](const std::string& name) {
    return std::find(taken.begin(), taken.end(), Upper(name)) != taken.end();
  };
  std::vector<TLyrObj> made;
  int64_t expected = 0;
  bool any = false;
  for (const TLyrInfo& info : layers) {
    if (!info.Ticked()) continue;
    LyrRecord src;
    if (!ReadLayerRecord(source_, info.addr, src)) continue;
    if (purge.layers && saveFormat != 5 && src.entcount <= 0) continue;
    any = true;
    std::string name = GetFullLayerName(src);
    if (withNames && layerOption == 0 && isTaken(name)) {
      const std::string base = name;
      for (int32_t n = 1;; ++n) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, n < 10 ? " (0%d)" : " (%d)", n);
        name = base + suffix;
        if (!isTaken(name) || n > 100000) break;
      }
    }
    if (withNames) taken.push_back(Upper(name));
    LyrRecord dst;
    bool reused = false;
    if (layerOption != 0 && withNames) {
      for (const LyrRecord& t : ChainLayers(target_))
        if (Upper(TrimBlanks(GetFullLayerName(t))) == Upper(TrimBlanks(name))) {
          dst = t;
          reused = true;
          break;
        }
      if (reused && layerOption == 2) {
        const int32_t lock = dst.lock;
        dst.lock = kUnlocked;
        lyr_put(dst);
        // Its own entities go first; the source's settings and attributes
        // replace its own.
        std::vector<EntRecord> old;
        WalkLayerEntities(target_, dst, [&](const EntRecord& e) { old.push_back(e); });
        for (EntRecord& e : old) ent_del(e);
        ReadLayerRecord(target_, dst.addr, dst);
        // The source layer's settings over the emptied layer; its place in
        // the chain, its name and its own blocks stay.
        const LyrRecord keep = dst;
        dst = src;
        dst.addr = Value(keep.addr);
        dst.space = Value(keep.space);
        dst.next = Value(keep.next);
        dst.prev = Value(keep.prev);
        dst.atrfirst = Value(keep.atrfirst);
        dst.atrlast = Value(keep.atrlast);
        dst.entfirst = Value(keep.entfirst);
        dst.entlast = Value(keep.entlast);
        dst.entcount = keep.entcount;
        dst.extmin = Value(keep.extmin);
        dst.extmax = Value(keep.extmax);
        std::memcpy(dst.name, keep.name, sizeof dst.name);
        int16_t material = src.material;
        if (!Materials().Remap(source_, target_, material)) material = 0;
        dst.material = material;
        dst.lock = kUnlocked;
        lyr_put(dst);
        lyr_copyatrs(dst, src, false, true);
        ReadLayerRecord(target_, dst.addr, dst);
        dst.lock = lock;
        lyr_put(dst);
      }
    }
    if (!reused) {
      if (!lyr_addcopy(dst, target_, src, true, true)) continue;
      lgl_addr first = target_->firstLayer, last = target_->lastLayer;
      lyr_append(dst, target_, first, last);
      target_->firstLayer = first;
      target_->lastLayer = last;
      if (withNames) {
        if (saveFormat == 5)
          keptNames_.push_back(name);
        else
          SetFullLayerName(dst, true, name, false);
      }
    }
    pairs.push_back({info.addr, dst.addr});
    made.push_back({info.addr, dst.addr});
    expected += src.entcount;
  }
  if (saveFormat == 5) {
    // Layer sets: one layer file per layer, numbered from 000. Saving writes
    // the drawing's layers; loading reads each file into its new layer,
    // which then takes its kept name.
    const bool saving = SourceIsActive() && target_ != ActiveAddrSpace();
    for (size_t n = 0; n < made.size(); ++n) {
      char num[16];
      std::snprintf(num, sizeof num, "%03d", static_cast<int>(n));
      const std::string file = layerFileBase + num + msg_get(kMsgLayerFileExtension);
      if (saving) {
        // A work layer is not written (by the writer's own rule); any other
        // refusal fails the set, so that an earlier set is not replaced.
        const int32_t code = WriteLayerFile(made[n].source, file);
        if (code != 0 && code != kLayerFileWorkLayer) layerFilesFailed_ = true;
      } else {
        int32_t code = 0;
        LoadLayerFile(file, made[n].target, false, code, false);
        if (n < keptNames_.size()) SetFullLayerNameAt(made[n].target, true, keptNames_[n], false);
      }
    }
    return true;
  }
  int64_t copied = 0;
  for (const TLyrObj& p : made) copied += CopyLayerEntities(p.source, p.target);
  if (copied != expected && saveFormat == 0)
    wrterr(msg_get(kMsgCrunchShortfall) + std::to_string(expected - copied), true);
  return any;
}

int32_t TfFileCrunch::CopyLayerEntities(lgl_addr sourceLayer, lgl_addr targetLayer) {
  LyrRecord src, dst;
  if (!ReadLayerRecord(source_, sourceLayer, src) || !ReadLayerRecord(target_, targetLayer, dst)) return 0;
  wrtmsg(msg_get(kMsgCrunchCopyingLayer) + GetFullLayerName(src), false);
  // A locked target layer is unlocked (stored) for the copy and gets its
  // lock word back afterwards.
  const int32_t lock = dst.lock;
  const bool targetActive = target_ == ActiveAddrSpace();
  if (lock != kUnlocked) {
    dst.lock = kUnlocked;
    WriteLayerRecord(dst, !targetActive);
  }
  int32_t written = 0;
  lgl_addr reached = NilAddr();
  WalkLayerEntities(source_, src, [&](const EntRecord& e) {
    reached = e.addr;
    if (WriteCrunchEntity(e, dst)) {
      ++written;
      if (e.grpend) ent_setgrpendin(target_, dst.entlast, true);
    }
  });
  // A forward chain that broke off: the rest from the back, as far as the
  // entity where the forward walk ended.
  if (!eq_lgl_addr(reached, src.entlast) && !isnil(src.entlast)) {
    std::vector<EntRecord> tail;
    std::set<std::pair<int32_t, int32_t>> seen;
    lgl_addr a = src.entlast;
    for (int64_t guard = WalkBound(source_); !isnil(a) && !eq_lgl_addr(a, reached) && guard-- > 0;) {
      if (!seen.insert({a.page, a.offset}).second) break;
      EntRecord e;
      if (!ent_getin(e, source_, a, true)) break;
      if (eq_lgl_addr(e.layer, sourceLayer)) tail.push_back(e);
      a = lgl_addr{e.prev};
    }
    for (auto it = tail.rbegin(); it != tail.rend(); ++it)
      if (WriteCrunchEntity(*it, dst)) {
        ++written;
        if (it->grpend) ent_setgrpendin(target_, dst.entlast, true);
      }
  }
  if (!isnil(dst.entlast)) ent_setgrpendin(target_, dst.entlast, true);
  dst.lock = lock;
  WriteLayerRecord(dst, !targetActive);
  return written;
}

bool TfFileCrunch::CopyEntityToTarget(const EntRecord& source, LyrRecord& targetLayer, int32_t selectionBits) {
  EntRecord e = source;
  if (e.kind == kEntSymbol) {
    // The instance names the target's definition of its symbol; one the
    // target lacks is copied first.
    const std::string name = e.sym.symname.str();
    SymRec def;
    if (!FindSymbolByName(target_, name, def)) {
      SymRec src;
      TKVAddrSpace* from = AddrSpaceFromId(e.space);
      if (from && FindSymbolByName(from, name, src)) CopyTargetSymbolDef(src, def);
    }
    if (FindSymbolByName(target_, name, def)) e.sym.symaddr = def.addr;
  }
  if (e.hatched) CopyEntHatchPattern(e, target_);
  EntRecord out;
  const bool ok = ent_copyto(target_, e, out, false, false, true, targetLayer);
  if (isnil(out.addr)) return false;
  const int32_t bits = selectionBits & 0xFFFF;
  if (bits != 0 && target_ == ActiveAddrSpace()) {
    for (int32_t n = 0; n < 16; ++n)
      if ((bits >> n) & 1) ssAddIn(n, out, true, SelSetTable);
  } else if (bits != 0) {
    // The sets live in the target's own table; the target is made active for
    // the set code, and nothing of it is recorded for the drawing's undo.
    ActiveSpaceScope scope(target_);
    QuietUndo quiet;
    for (int32_t n = 0; n < 16; ++n)
      if ((bits >> n) & 1) ssAddIn(n, out, true, *tSelSets_);
  }
  return ok || !isnil(out.addr);
}

// A view record's copy for the target, linked to nothing yet. Its current
// layer is an address in the source: the caller maps it.
namespace {
ViewRecord TargetViewCopy(const ViewRecord& src, lgl_addr at, AddrSpaceId space) {
  ViewRecord v = view_unlinked_copy(src);
  v.addr = at;
  v.addrSpace = space;
  v.curLayer = NilAddr();
  return v;
}
}  // namespace

bool TfFileCrunch::CopyOneView(lgl_addr sourceView, lgl_addr& first, lgl_addr& last) {
  ViewRecord src;
  if (!view_getin(source_, src, sourceView)) return true;
  ViewRecord v = TargetViewCopy(src, NilAddr(), AddrSpaceIdOf(target_));
  if (!view_addin(target_, v, first, false, last)) return false;
  lgl_addr lastMapped = NilAddr();
  for (const lgl_addr& l : ViewLayerList(source_, src)) {
    const lgl_addr t = LookupPair(l);
    if (isnil(t)) continue;
    lgl_addr lf = v.lyrFirst, ll = v.lyrLast;
    list_addin(target_, lf, ll, true, t);
    v.lyrFirst = lf;
    v.lyrLast = ll;
    lastMapped = t;
  }
  lgl_addr cur = LookupPair(src.curLayer);
  if (isnil(cur)) cur = lastMapped;
  v.curLayer = cur;
  lgl_addr af = NilAddr(), al = NilAddr();
  atr_copychain5(src.atrFirst, af, al, false, true, target_, source_);
  v.atrFirst = af;
  v.atrLast = al;
  view_update(v, false);
  pairs.push_back({sourceView, v.addr});
  return true;
}

bool TfFileCrunch::CopySlotView(lgl_addr sourceView) {
  ViewRecord src;
  if (isnil(sourceView) || !isnil(LookupPair(sourceView)) || !view_getin(source_, src, sourceView)) return true;
  lgl_addr head = NilAddr();
  if (!blk_alloc(target_, head, kViewBlocks, true)) return false;
  ViewRecord v = TargetViewCopy(src, head, AddrSpaceIdOf(target_));
  for (const lgl_addr l : ViewLayerList(source_, src)) {
    const lgl_addr t = LookupPair(l);
    if (isnil(t)) continue;
    lgl_addr lf = v.lyrFirst, ll = v.lyrLast;
    list_addin(target_, lf, ll, true, t);
    v.lyrFirst = lf;
    v.lyrLast = ll;
  }
  v.curLayer = LookupPair(lgl_addr{src.curLayer.page, src.curLayer.offset});
  lgl_addr af = NilAddr(), al = NilAddr();
  atr_copychain5(src.atrFirst, af, al, false, true, target_, source_);
  v.atrFirst = af;
  v.atrLast = al;
  if (!view_update(v, false)) return false;
  pairs.push_back({sourceView, head});
  return true;
}

bool TfFileCrunch::CopyViews(bool withSavedViews) {
  if (!source_ || !target_) return false;
  wrtmsg(msg_get(kMsgCrunchViews), false);
  const bool targetActive = target_ == ActiveAddrSpace();
  lgl_addr first = targetActive ? SvFirstView() : tViewFirst_;
  lgl_addr last = targetActive ? SvLastView() : tViewLast_;
  bool ok = true;
  // The views of the four projections and the extra one (records outside
  // the chain that keep where each projection was looked at) go with every
  // copy of the active drawing.
  if (SourceIsActive() && !targetActive) {
    for (int32_t mode = 0; mode < 4; ++mode) CopySlotView(SvViewSlotAddr(mode));
    CopySlotView(SvFifthView());
  }
  if (withSavedViews) {
    for (const TViewInfo& info : views) {
      if (!info.ticked) continue;
      ViewRecord v;
      if (!view_getin(source_, v, info.addr) || IsSheetView(v)) continue;
      wrtmsg(msg_get(6512) + info.name, false);
      if (!CopyOneView(info.addr, first, last)) {
        ok = false;
        break;
      }
      ++tViewCount_;
    }
    if (ok) {
      wrtmsg(msg_get(kMsgCrunchSheets), false);
      for (const ViewRecord& v : ChainViews(source_, SourceViewFirst())) {
        if (!IsSheetView(v)) continue;
        const auto sheet = std::find_if(sheets.begin(), sheets.end(),
                                        [&](const TSheetInfo& s) { return s.number == v.sheetFlag; });
        if (sheet == sheets.end() || !sheet->ticked) continue;
        wrtmsg(msg_get(6513) + sheet->name + msg_get(6514) + ViewName(v), false);
        if (!CopyOneView(v.addr, first, last)) {
          ok = false;
          break;
        }
        ++tSheetCount_;
      }
    }
  }
  if (targetActive) {
    SetSvFirstView(first);
    SetSvLastView(last);
  } else {
    tViewFirst_ = first;
    tViewLast_ = last;
  }
  return ok;
}

bool TfFileCrunch::FinishTarget(const std::string& fileName, bool fullWrite, int32_t layerIndex, bool chooseLayer) {
  if (!source_ || !target_ || target_ == ActiveAddrSpace()) return false;
  // Purging in place puts the copy where the active drawing's working file
  // is: only a drawing on a working file of its own can be replaced.
  const bool inPlace = fileName.empty();
  // The working file it replaces must be whole under its name.
  if (inPlace && source_->pending && !addrSpcSettle(source_)) return false;
  if (inPlace && (!SourceIsActive() || source_->onStream || source_->fileHandle <= 0 || source_->fileReadOnly ||
                  target_->onStream || target_->fileHandle <= 0))
    return false;
  wrtmsg(msg_get(kMsgCrunchWriting), false);
  bool written = false;
  {
    SettingsKeeper kept;
    // The target's current layer: the drawing's when it was copied, else the
    // first listed layer that was, else the target's first layer.
    lgl_addr current = LookupPair(SavevarCurrentLayer());
    for (size_t i = 0; isnil(current) && i < layers.size(); ++i) current = LookupPair(layers[i].addr);
    if (isnil(current)) current = target_->firstLayer;
    if (chooseLayer) {
      const std::vector<LyrRecord> chain = ChainLayers(target_);
      if (Read_Ini_Integer("Symbols", "Default Layer Control", 0) != 0)
        for (const LyrRecord& r : chain)
          if (r.on) {
            current = r.addr;
            break;
          }
      if (layerIndex >= 1 && layerIndex <= static_cast<int32_t>(chain.size()))
        current = chain[static_cast<size_t>(layerIndex - 1)].addr;
    }
    SetSavevarCurrentLayer(current);
    SetSavevarHeaderAtrFirst(tAtrFirst_);
    SetSavevarHeaderAtrLast(tAtrLast_);
    // The target's own line-type chain, stored from its table.
    Savevar.Set<lgl_addr>(kSvrLineTypeFirst, NilAddr());
    Savevar.Set<lgl_addr>(kSvrLineTypeLast, NilAddr());
    Savevar.Set<lgl_addr>(kSvrLineTypeDescs, NilAddr());
    Files().StoreLineTypes(*target_);
    SetSvFirstView(tViewFirst_);
    SetSvLastView(tViewLast_);
    for (int32_t mode = 0; mode < 4; ++mode) SetSvViewSlotAddr(mode, LookupPair(SvViewSlotAddr(mode)));
    SetSvFifthView(LookupPair(SvFifthView()));
    SelSetTable = *tSelSets_;
    ObjEntDefaults.styleChain = NilAddr();
    // The settings name chains of the source: written at those addresses in
    // the target they would overwrite whatever the target keeps there (its
    // entities). The header's records and the stored palette take fresh
    // chains of the target's own.
    Savevar.Set<lgl_addr>(kSvrArchRecord, NilAddr());
    Savevar.Set<lgl_addr>(kSvrExtTextBlock, NilAddr());
    const bool storedPalette = !isnil(SavevarPaletteAddr());
    SetSavevarPaletteAddr(NilAddr());
    if (storedPalette) {
      ActiveSpaceScope scope(target_);
      QuietUndo quiet;
      PaletteStoreInDrawing();
    }
    // The layer that keeps erased entities for unerasing lies outside the
    // chain and is not copied: a drawing purged in place gets an empty one.
    lgl_addr eraseLayer = NilAddr();
    if (inPlace && !isnil(EraseLayer)) {
      LyrRecord erase;
      if (lyr_allocin(erase, target_)) eraseLayer = erase.addr;
    }
    // Savevar 2128..2878 and Sv 1144..1599 are kept: this program stores
    // settings of the drawing there (the settings page, the door swing),
    // and none of them names a record of the source.
    // The editing-time counters are stored as a save stores them; in memory
    // they go on counting from the window's stamps.
    const int32_t minutes1 = Savevar.Get<int32_t>(kSvrEditMinutes1);
    const int32_t minutes2 = Savevar.Get<int32_t>(kSvrEditMinutes2);
    int32_t now1 = 0, now2 = 0;
    EditingMinutesNow(now1, now2);
    Savevar.Set<int32_t>(kSvrEditMinutes1, now1);
    Savevar.Set<int32_t>(kSvrEditMinutes2, now2);
    if (!PutVars(target_)) return false;
    addrSpcFlush(target_);
    Savevar.Set<int32_t>(kSvrEditMinutes1, minutes1);
    Savevar.Set<int32_t>(kSvrEditMinutes2, minutes2);
    if (inPlace) {
      if (!InPlaceStep(kStepHeaderWritten) || !ExchangeWithSource(eraseLayer)) return false;
      // The settings now describe the reduced copy, which is the drawing.
      kept.Keep();
      return true;
    }
  }
  // The file is written from the flushed working file; the target itself is
  // written through a scratch name renamed over it.
  if (fullWrite) {
    written = GetFileCompressor().Compress(target_->fileName, fileName, saveFormat);
    if (!written) platform::ShowMessageDialog(msg_get(kMsgCrunchWriteFailed), platform::kMtError, platform::kMbOK);
  } else {
    written = CopyFileReport(target_->fileName, fileName, 0);
  }
  return written;
}

bool TfFileCrunch::InPlaceStep(int32_t step) {
  const auto& hook = InPlaceStepHook();
  return !hook || hook(step);
}

std::function<bool(int32_t step)>& TfFileCrunch::InPlaceStepHook() {
  static std::function<bool(int32_t)> hook;
  return hook;
}

bool TfFileCrunch::ExchangeWithSource(lgl_addr eraseLayer) {
  TKVAddrSpace* drawing = source_;
  TKVAddrSpace* copy = target_;
  const std::string work = drawing->fileName;
  const std::string copyWork = copy->fileName;
  // The copy's working file takes the drawing's name, and the old content
  // the copy's former name. The open handles follow their files, so nothing
  // is reopened.
  std::string aside = ChangeFileExt(work, kAsideExt);
  for (int32_t n = 1; platform::PathExists(aside) && n < 10000; ++n)
    aside = ChangeFileExt(work, "") + "(" + std::to_string(n) + ")" + kAsideExt;
  {
    WorkFileExchange exchange(drawing->fileHandle, copy->fileHandle, work, copyWork, aside);
    if (!exchange.Run()) return false;
    exchange.Commit();
  }
  // Nothing below fails the purge: the records change places. The copy becomes the
  // active drawing's record (its window takes it); the form closes the old
  // one with its file.
  drawing->fileName = copyWork;
  copy->fileName = work;
  // The old content's journal keeps images of it under the name the copy
  // now has: it goes (a kill before this finds it naming another file, and
  // leaves it unused). The copy, flushed whole, gets its own, committed at
  // once, so that a crash from here on gives back the purged drawing and
  // every edit committed after it. The journal's head says it differs from
  // the drawing file: the purge, and what the old content held unsaved, are
  // in it.
  std::string drawingName;
  if (drawing->journal) {
    drawingName = drawing->journal->DrawingName();
    drawing->journal->Remove();
    drawing->journal.reset();
  }
  if (addrSpcStartJournal(copy, drawingName)) {
    bool committed = false;
    try {
      committed = addrSpcCommit(copy, true);
    } catch (const EKorvaneInvalidOperation&) {
      committed = false;  // reported by the database
    }
    // A journal whose first commit did not stand would give back the copy
    // as holding nothing unsaved: without one a crash still offers it.
    if (!committed) {
      copy->journal->Remove();
      copy->journal.reset();
    }
  }
  copy->symbolEditor = drawing->symbolEditor;
  copy->openedFlag = drawing->openedFlag;
  // A working file belongs to one window.
  LockDescriptor(copy->fileHandle);
  SetActiveAddrSpace(copy);
  Shell().AdoptActiveSpace(drawing);
  source_ = copy;
  target_ = drawing;
  ownsSource_ = false;
  ownsTarget_ = true;
  EraseLayer = eraseLayer;
  exchanged_ = true;
  return true;
}

int32_t TfFileCrunch::WriteReducedCopy(const std::string& fileName) {
  NestedUndo undo;
  int32_t result = 2;
  exchanged_ = false;
  try {
    if (CreateTarget(false) && CopyLayers(false, "") && CopyViews(true)) {
      for (const TLyrInfo& info : layers) {
        const lgl_addr t = LookupPair(info.addr);
        LyrRecord r;
        if (isnil(t) || !ReadLayerRecord(target_, t, r)) continue;
        r.lock = info.lock;
        WriteLayerRecord(r, true);
      }
      // An older format that could not take every entity: the file is kept
      // only when the user agrees to lose them.
      const bool lossAccepted =
          lostEntities == 0 || saveFormat < 1 || saveFormat > 4 ||
          platform::ShowMessageDialog(msg_get(kMsgOlderLost1) + " " + std::to_string(lostEntities) + " " +
                                          msg_get(kMsgOlderLost2),
                                      platform::kMtWarning, platform::kMbYesNo) == platform::kMrYes;
      if (lossAccepted && (!fileName.empty() || InPlaceStep(kStepCopied)) && FinishTarget(fileName, true, 0, false))
        result = 1;
    } else if (target_ && pairs.empty()) {
      // Nothing to write: no layer was left to copy.
      wrterri(kMsgCrunchNoLayer, true);
    }
  } catch (const EKorvaneInvalidOperation& e) {
    if (!e.Shown()) platform::ShowMessageDialog(e.Text(), platform::kMtError, platform::kMbOK);
    result = 2;
  } catch (const std::exception&) {
    result = 2;
  }
  // The transaction ends on the buffer it began on, before a purge in place
  // closes the old drawing's record (and its buffer) with the target.
  undo.End();
  CloseTemporarySpaces();
  if (exchanged_) AfterExchange();
  return result;
}

void TfFileCrunch::AfterExchange() {
  // Every address that the undo steps, the previous selection and the
  // display list hold named a record of the old content: the history of a
  // drawing purged in place starts again (the window's buffer belongs to
  // the new record and is empty; a buffer made current by someone else is
  // emptied), and the window is drawn from the new content.
  try {
    if (TKVUndoBuf* buf = GetCurrentUndoBuf()) buf->Clear(false);
    PrevSelClear();
    if (ActiveSurface()) {
      dwg_regen_all();
      MyBitBlast();
    }
    Shell().RedrawMain();
  } catch (const EKorvaneInvalidOperation& e) {
    // Reported by the database; the drawing itself is whole.
    wrterr(e.Text(), true);
  }
}

bool TfFileCrunch::NewTargetLayer(const std::string& name, lgl_addr& layer) {
  layer = NilAddr();
  if (!target_) return false;
  LyrRecord r;
  if (!lyr_allocin(r, target_)) return false;
  lgl_addr first = target_->firstLayer, last = target_->lastLayer;
  lyr_append(r, target_, first, last);
  target_->firstLayer = first;
  target_->lastLayer = last;
  SetFullLayerName(r, true, name, false);
  layer = r.addr;
  return true;
}

bool TfFileCrunch::ReadTargetLayer(lgl_addr layer, LyrRecord& r) const {
  return target_ && ReadLayerRecord(target_, layer, r);
}

bool TfFileCrunch::WriteSymbolAsDrawing(const SymRec& symbol, const std::string& fileName) {
  // Without a name the copy would take the drawing's place.
  if (fileName.empty()) return false;
  NestedUndo undo;
  bool ok = false;
  try {
    if (CreateTarget(true)) {
      const bool sourceOn = Read_Ini_Integer("Symbols", "Default Layer Control", 0) != 0;
      ok = true;
      ChainWalkGuard guard;
      EntRecord e;
      for (lgl_addr a = symbol.entfirst; ok && !isnil(a) && guard.Visit(a) && ent_getin(e, source_, a, false);
           a = e.next) {
        // Each entity's layer is copied once, on and unlocked (or with its
        // own on state under the default layer control).
        lgl_addr to = LookupPair(e.layer);
        if (isnil(to)) {
          LyrRecord src, dst;
          if (!ReadLayerRecord(source_, e.layer, src) || !lyr_addcopy(dst, target_, src, true, true)) {
            ok = false;
            break;
          }
          lgl_addr first = target_->firstLayer, last = target_->lastLayer;
          lyr_append(dst, target_, first, last);
          target_->firstLayer = first;
          target_->lastLayer = last;
          dst.on = static_cast<uint8_t>(sourceOn ? src.on : (src.on | 1));
          dst.lock = kUnlocked;
          WriteLayerRecord(dst, true);
          pairs.push_back({src.addr, dst.addr});
          to = dst.addr;
        }
        LyrRecord layer;
        if (!ReadLayerRecord(target_, to, layer) || !CopyEntityToTarget(e, layer, 0)) {
          ok = false;
          break;
        }
        WriteLayerRecord(layer, true);
      }
      int32_t index = 0;
      AtrRecord at;
      // Symbols store it as a pair, older ones as an integer: the first value either way.
      if (atr_findin(source_, symbol.atrfirst, "*currlayer", at) && (at.atrtype == kAtrInteger || at.atrtype == kAtrPair))
        index = at.value.intVal;
      ok = ok && !pairs.empty() && CopyViews(false) && FinishTarget(fileName, false, index, true);
    }
  } catch (const EKorvaneInvalidOperation& e) {
    if (!e.Shown()) platform::ShowMessageDialog(e.Text(), platform::kMtError, platform::kMbOK);
    ok = false;
  } catch (const std::exception&) {
    ok = false;
  }
  CloseTemporarySpaces();
  return ok;
}

int32_t AutoCrunch(const std::string& fileName, int32_t format) {
  TfFileCrunch form;
  form.saveFormat = format;
  form.purge = ReadPurgeSwitches("(Automatic)", false);
  form.FillLists();
  form.TickAllLayers(true);
  form.TickAllViews(true);
  form.TickAllSheets(true);
  const int32_t result = form.WriteReducedCopy(fileName);
  wrtmsg(msg_get(kMsgCrunchPurged), true);
  return result;
}

}  // namespace krvn
