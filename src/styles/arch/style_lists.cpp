// Style lists, their stored chain, default and current styles, purging.
#include "styles/arch/style_lists.h"

#include <cstring>
#include <vector>

#include "core/folders.h"
#include "core/key_queue.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "core/text_composers.h"
#include "database/block_chains.h"
#include "database/blocks.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/upcalls.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "style_tables/linetypes/line_type_table.h"

namespace krvn {

namespace {

constexpr const char* kStoreFailedText = "Unable to store smart list data";

void WriteSlot(TKVAddrSpace* space, lgl_addr block, int32_t slot, lgl_addr value) {
  uint8_t* p = addrSpcPtr(space, block, true);
  std::memcpy(p + 8 * slot, &value, sizeof value);
}

lgl_addr ReadLink(const uint8_t* block, int32_t slot) {
  lgl_addr a;
  std::memcpy(&a, block + 8 * slot, sizeof a);
  return a;
}

static_assert(kStyleSlotsPerBlock == kStyleChainSlots, "the open's check walks the chain the lists store");

// Frees a stored chain and the blobs its slots name, each block once. A
// chain whose blobs run into blocks of the chain, of one another or into
// blocks not stored is left where it lies: freeing it would free a block
// twice, or one that other records may hold. The drawing keeps those blocks
// unused, which costs space and nothing else.
void FreeChain(TKVAddrSpace* space, lgl_addr anchor) {
  std::vector<lgl_addr> blocks;
  if (!StyleChainBlocks(space, anchor, blocks)) return;
  for (lgl_addr b : blocks) blk_freen(space, b, 1);
}

}  // namespace

// ---- TStyleStringList -------------------------------------------------------------------------------

int32_t TStyleStringList::IndexOf(const std::string& name) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (SameTextIgnoringCase(entries_[i].name, name)) return static_cast<int32_t>(i);
  return -1;
}

TStyleStringListObject* TStyleStringList::GetStyle(std::string& name, int32_t maxLength) {
  if (name.empty()) {
    name = msg_get(kMsgEmptyStyleName);
    strcut(name, maxLength);
  }
  const int32_t i = IndexOf(name);
  if (i >= 0) return StyleAt(i);
  auto style = NewStyle();
  if (!style) return nullptr;
  TStyleStringListObject* s = style.get();
  entries_.push_back({name, std::move(style)});
  return s;
}

std::unique_ptr<TStyleStringListObject> TStyleStringList::NewStyle() const {
  return NewStyleObject(kind_, space_, true);
}

bool TStyleStringList::Add(const std::string& name, std::unique_ptr<TStyleStringListObject> style) {
  if (!style || StyleKindIndex(style->Kind()) != StyleKindIndex(kind_)) return false;
  entries_.push_back({name, std::move(style)});
  return true;
}

void TStyleStringList::Delete(int32_t index) {
  if (index < 0 || index >= Count()) return;
  entries_.erase(entries_.begin() + index);
}

bool TStyleStringList::AddFromBuffer(TKVAddrSpace* sourceSpace, const uint8_t* data, size_t size) {
  std::string name;
  auto style = CreateFromBuffer(space_, name, data, size, sourceSpace);
  return Add(name, std::move(style));
}

bool TStyleStringList::LoadStyleFile(const std::string& name, const std::string& extension) {
  const std::string styleName = StyleFileStem(name);
  if (IndexOf(styleName) < 0) {
    const bool absolute = name.find(":\\") == 1 || name.rfind("\\\\", 0) == 0 || name.rfind('\\', 0) == 0;
    const std::string path = WithStyleExtension(absolute ? name : PathInFolder(PATH_TYPESBASEPATH, name), extension);
    auto style = NewStyleObject(kind_, space_, false);
    if (!style || !platform::FileExists(path) || !style->LoadFromFile(path, nullptr)) {
      platform::ShowMessageDialog(msg_get(kMsgStyleFileMissing) + path, platform::kMtError, platform::kMbOK);
      return false;
    }
    entries_.push_back({styleName, std::move(style)});
  }
  std::string current = styleName;
  strcut(current, 255);
  switch (StyleKindIndex(kind_)) {
    case 0: SetSavevarWallStyle(current); break;
    case 1: SetSavevarDoorStyle(current); break;
    default: SetSavevarWindowStyle(current); break;
  }
  return true;
}

void TStyleStringList::MergeFrom(const TStyleStringList& source) {
  if (&source == this || StyleKindIndex(source.kind_) != StyleKindIndex(kind_)) return;
  for (const Entry& e : source.entries_) {
    std::string name = e.name;
    if (TStyleStringListObject* s = GetStyle(name)) s->Assign(*e.style);
  }
}

// ---- TStyleListObject --------------------------------------------------------------------------------

TStyleListObject::TStyleListObject(TKVAddrSpace* space)
    : space_(space), walls_(space, kStyleWall), doors_(space, kStyleDoor), windows_(space, kStyleWindow) {}

TStyleStringList* TStyleListObject::List(uint8_t kind) {
  switch (StyleKindIndex(kind)) {
    case 0: return &walls_;
    case 1: return &doors_;
    case 2: return &windows_;
    default: return nullptr;
  }
}

TWallStyleObj* TStyleListObject::CurrentWallStyle() {
  std::string name = SavevarWallStyle();
  auto* s = walls_.GetStyle(name);
  SetSavevarWallStyle(name);
  return dynamic_cast<TWallStyleObj*>(s);
}

TDoorStyleObj* TStyleListObject::CurrentDoorStyle() {
  std::string name = SavevarDoorStyle();
  auto* s = doors_.GetStyle(name);
  SetSavevarDoorStyle(name);
  return dynamic_cast<TDoorStyleObj*>(s);
}

TWindowStyleObj* TStyleListObject::CurrentWindowStyle() {
  std::string name = SavevarWindowStyle();
  auto* s = windows_.GetStyle(name);
  SetSavevarWindowStyle(name);
  return dynamic_cast<TWindowStyleObj*>(s);
}

void TStyleListObject::EnsureDefaultStyles() {
  CurrentWallStyle();
  CurrentDoorStyle();
  CurrentWindowStyle();
}

void TStyleListObject::LoadStyleLists(lgl_addr anchor) {
  walls_.Clear();
  doors_.Clear();
  windows_.Clear();
  ChainWalkGuard guard;
  for (lgl_addr a = anchor; !isnil(a) && addrSpcValid(space_, a) && guard.Visit(a);) {
    uint8_t block[kBlockSize];
    if (!StoredBlockRead(space_, a, block)) break;
    for (int32_t k = 1; k <= kStyleSlotsPerBlock; ++k) {
      const lgl_addr slot = ReadLink(block, k);
      if (isnil(slot) || !addrSpcValid(space_, slot)) continue;
      std::string bytes;
      if (!blob_readsafe(space_, slot, bytes) || bytes.empty()) continue;
      const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
      if (TStyleStringList* list = List(data[0])) list->AddFromBuffer(space_, data, bytes.size());
    }
    a = ReadLink(block, 0);
  }
}

std::vector<std::vector<uint8_t>> TStyleListObject::Snapshot() const {
  std::vector<std::vector<uint8_t>> out;
  for (const TStyleStringList* list : {&walls_, &doors_, &windows_})
    for (int32_t i = 0; i < list->Count(); ++i) out.push_back(list->StyleAt(i)->SaveToBuffer(list->Name(i)));
  return out;
}

void TStyleListObject::Restore(const std::vector<std::vector<uint8_t>>& blobs) {
  walls_.Clear();
  doors_.Clear();
  windows_.Clear();
  for (const auto& b : blobs)
    if (!b.empty())
      if (TStyleStringList* list = List(b[0])) list->AddFromBuffer(space_, b.data(), b.size());
}

bool TStyleListObject::StoreStyleLists(lgl_addr& anchor) {
  const std::vector<std::vector<uint8_t>> blobs = Snapshot();
  if (blobs.empty()) {
    FreeChain(space_, anchor);
    anchor = NilAddr();
    return true;
  }
  const int32_t blocks = (static_cast<int32_t>(blobs.size()) + kStyleSlotsPerBlock - 1) / kStyleSlotsPerBlock;
  // The new chain is complete before the old one goes: a drawing that runs
  // out of blocks keeps naming the styles it had.
  lgl_addr head = NilAddr();
  bool ok = blk_alloc(space_, head, blocks, true);
  std::vector<lgl_addr> written;
  if (ok) {
    lgl_addr block = head;
    size_t next = 0;
    for (int32_t b = 0; b < blocks && ok; ++b) {
      for (int32_t k = 1; k <= kStyleSlotsPerBlock; ++k) {
        lgl_addr blob = NilAddr();
        if (next < blobs.size()) {
          const auto& bytes = blobs[next++];
          if (!blob_write(space_, blob, bytes.data(), true, static_cast<int32_t>(bytes.size()))) {
            ok = false;
            break;
          }
          written.push_back(blob);
        }
        WriteSlot(space_, block, k, blob);
      }
      block = ReadLink(addrSpcPtr(space_, block, false), 0);
    }
  }
  if (!ok) {
    for (lgl_addr w : written) blk_freenil(space_, w);
    if (!isnil(head)) blk_free(space_, head);
    platform::ShowMessageDialog(kStoreFailedText, platform::kMtError, platform::kMbOK);
    return false;
  }
  FreeChain(space_, anchor);
  anchor = head;
  return true;
}

// ---- the space's lists ---------------------------------------------------------------------------------

TStyleListObject* SpaceStyleLists(TKVAddrSpace* space) {
  if (!space) return nullptr;
  if (!space->styles) CreateSpaceStyleLists(*space);
  return space->styles;
}

void CreateSpaceStyleLists(TKVAddrSpace& space) {
  if (!space.styles) space.styles = new TStyleListObject(&space);
  space.releaseStyles = &FreeSpaceStyleLists;
}

void FreeSpaceStyleLists(TKVAddrSpace& space) {
  delete space.styles;
  space.styles = nullptr;
}

// The header's reader and writer use the lists the space was set up with.
// A space without them (set up before the style services, or already
// released) keeps its stored chain as it is: lists made here would outlive
// the space.
void StoreDrawingStyleLists(TKVAddrSpace& space, ObjEntDefaultsRecord& rec) {
  if (!space.styles) return;
  lgl_addr anchor = rec.styleChain;
  space.styles->StoreStyleLists(anchor);
  rec.styleChain = anchor;
}

void LoadDrawingStyleLists(TKVAddrSpace& space, const ObjEntDefaultsRecord& rec) {
  if (!space.styles) return;
  const lgl_addr anchor = rec.styleChain;
  space.styles->LoadStyleLists(anchor);
}

void InvertStoredPlanSwitches(TKVAddrSpace& space) {
  if (!space.styles) return;
  TStyleStringList& windows = space.styles->Windows();
  for (int32_t i = 0; i < windows.Count(); ++i)
    if (auto* w = dynamic_cast<TWindowStyleObj*>(windows.StyleAt(i))) w->InvertPlanSwitches();
}

// ---- purging ----------------------------------------------------------------------------------------------

bool StyleInUse(const std::string& name, uint8_t kind, TKVAddrSpace* space) {
  // The walk reads the active drawing: the space is made active for it and
  // the active one put back however the walk ends.
  struct ActiveSpaceScope {
    TKVAddrSpace* active = ActiveAddrSpace();
    explicit ActiveSpaceScope(TKVAddrSpace* s) {
      if (s) SetActiveAddrSpace(s);
    }
    ~ActiveSpaceScope() { SetActiveAddrSpace(active); }
  } scope(space);
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkAllLayers);
  mode_enttype(m, StyleKindIndex(kind) + kStyleWall);
  bool used = false;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); !used && ent_get(e, a, false);) {
    ent_next(a, e, m);
    std::string style;
    used = Arch().StyleName(e, style) && SameTextIgnoringCase(style, name);
  }
  return used;
}

bool StyleHasUnused(TKVAddrSpace* space, uint8_t kind) {
  TStyleListObject* lists = SpaceStyleLists(space);
  TStyleStringList* list = lists ? lists->List(kind) : nullptr;
  if (!list) return false;
  const std::string def = GetDefaultStyleFile(kind, false);
  for (int32_t i = list->Count(); i-- > 0;) {
    if (SameTextIgnoringCase(list->Name(i), def)) continue;
    if (!StyleInUse(list->Name(i), kind, space)) return true;
  }
  return false;
}

int32_t PurgeUnusedStyles(uint8_t kind, bool report, TKVAddrSpace* space) {
  TStyleListObject* lists = SpaceStyleLists(space);
  TStyleStringList* list = lists ? lists->List(kind) : nullptr;
  if (!list) return 0;
  const std::string def = GetDefaultStyleFile(kind, false);
  int32_t count = 0;
  bool defaultPurged = false;
  for (int32_t i = list->Count(); i-- > 0;) {
    const std::string name = list->Name(i);
    if (StyleInUse(name, kind, space)) continue;
    if (SameTextIgnoringCase(name, def)) defaultPurged = true;
    list->Delete(i);
    ++count;
  }
  if (defaultPurged) {
    std::string name = def;
    list->Add(name, list->NewStyle());
    --count;
  }
  if (report) {
    const int32_t message = StyleKindIndex(kind) == 0   ? kMsgPurgedWallStyles
                            : StyleKindIndex(kind) == 1 ? kMsgPurgedDoorStyles
                                                        : kMsgPurgedWindowStyles;
    platform::ShowMessageDialog(std::to_string(count) + msg_get(message), platform::kMtInformation,
                                platform::kMbOK);
  }
  return count;
}

// ---- dialogs and macros ----------------------------------------------------------------------------------

void RunStyleDialog(const std::function<void()>& showModal, TStyleStringList& list, const std::string& extension) {
  uint8_t comment = 0;
  keyqueue_showcomment(comment);
  if (comment || keyqueue_empty()) {
    showModal();
  } else {
    std::string name;
    while (!keyqueue_empty()) {
      const int32_t key = keyqueue_get();
      if (key == 13 || key == kKeyExit) break;
      name += static_cast<char>(key);
    }
    // A name from a macro becomes a file name: one that leaves the types
    // folder is refused.
    if (!StyleNameIsFileSafe(name))
      platform::ShowMessageDialog(msg_get(kMsgStyleNameRefused), platform::kMtError, platform::kMbOK);
    else
      list.LoadStyleFile(name, extension);
  }
  keyqueue_endcomment(comment);
}

}  // namespace krvn
