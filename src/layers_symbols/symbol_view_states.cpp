#include "layers_symbols/symbol_view_states.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/entity_attributes.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/stored_entity.h"
#include "database/views.h"
#include "layers_symbols/symbol_layers.h"
#include "platform/dialogs.h"

namespace krvn {

namespace {

constexpr const char* kClipOn = "KV-XCLIP_ON";
constexpr const char* kClipMin = "KV-XCLIP_MIN";
constexpr const char* kClipMax = "KV-XCLIP_MAX";
constexpr const char* kClipNoZ = "KV-XCLIP_NOZ";
constexpr const char* kClipSingles[] = {kClipOn, kClipMin, kClipMax, kClipNoZ};
// Layer names in the switches are cut to this.
constexpr size_t kSwitchWidth = 81;
// An outline has at most this many chunks: a longer run is damaged data.
constexpr int32_t kMaxChunks = 1000;

bool ModeTwo() { return SvSymbolLayerMode() == 2; }
bool Blank(const std::string& s) { return TrimBlanks(s).empty(); }

std::string ChunkName(int32_t n) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "KV-XCLIP%.3d", static_cast<int>(n));
  return buf;
}
// The keyed name of a clip attribute: the key, a blank and the live name.
std::string Keyed(const std::string& key, std::string_view live) {
  return crc16str(TrimBlanks(key) + " " + std::string(live));
}

bool NameIs(const AtrRecord& a, std::string_view name) { return SameTextIgnoringCase(AtrName(a), name); }

// The instance's attribute chain as records (bounded; a loop ends it).
std::vector<AtrRecord> Chain(const EntRecord& e) {
  std::vector<AtrRecord> out;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  ChainWalkGuard guard;
  AtrRecord a;
  for (lgl_addr x = e.atrfirst; !isnil(x) && guard.Visit(x) && ReadAttribRecord(a, space, x); x = a.next)
    out.push_back(a);
  return out;
}

bool Has(const EntRecord& e, std::string_view name) {
  for (const AtrRecord& a : Chain(e))
    if (NameIs(a, name)) return true;
  return false;
}

// Deletes every attribute of the name. The number of deletions is bounded
// by the length of the chain as it was: an attribute that cannot be
// unlinked is not found again and again.
void DeleteAll(EntRecord& e, std::string_view name) {
  const size_t bound = Chain(e).size();
  for (size_t i = 0; i < bound; ++i) {
    AtrRecord found;
    bool any = false;
    for (const AtrRecord& a : Chain(e))
      if (NameIs(a, name)) {
        found = a;
        any = true;
        break;
      }
    if (!any) return;
    atr_delent(found, e);
    ent_writehdr_undo(e);
  }
}

// A copy of a under another name (and flag byte), appended to the chain.
void AddCopy(EntRecord& e, const AtrRecord& a, std::string_view name, uint8_t flag) {
  AtrRecord c = a;
  c.addr = NilAddr();
  c.next = NilAddr();
  c.prev = NilAddr();
  SetAtrName(c, name);
  c.marked = flag;
  atr_add2ent(c, e);
}

void RenameInPlace(AtrRecord& a, std::string_view name, uint8_t flag) {
  SetAtrName(a, name);
  a.marked = flag;
  atr_update(a);
}

bool IsSwitch(const AtrRecord& a) { return NameIs(a, kSymLayerShownAtr) || NameIs(a, kSymLayerHiddenAtr); }

// The layer switches copied under name.
void CopySwitches(EntRecord& e, const std::string& name) {
  for (const AtrRecord& a : Chain(e))
    if (IsSwitch(a)) {
      AtrRecord c = a;
      c.atrtype = kAtrString;
      AddCopy(e, c, name, NameIs(a, kSymLayerShownAtr) ? 1 : 0);
    }
}

// The live clip attributes copied under the key.
void CopyClip(EntRecord& e, const std::string& key) {
  for (const char* live : kClipSingles)
    for (const AtrRecord& a : Chain(e))
      if (NameIs(a, live)) {
        AtrRecord c = a;
        if (std::string_view(live) == kClipNoZ) SetAtrString(c, "");
        AddCopy(e, c, Keyed(key, live), 0);
      }
  for (int32_t n = 0; n < kMaxChunks; ++n) {
    const std::string chunk = ChunkName(n);
    bool any = false;
    for (const AtrRecord& a : Chain(e))
      if (NameIs(a, chunk)) {
        AddCopy(e, a, Keyed(key, chunk), 0);
        any = true;
        break;
      }
    if (!any) break;
  }
}

}  // namespace

void sym_view_clip_copy(const EntRecord& from, EntRecord& to, const std::string& view) {
  const std::vector<AtrRecord> source = Chain(from);
  auto copyNamed = [&](const std::string& name) {
    for (const AtrRecord& a : source)
      if (NameIs(a, name)) {
        AddCopy(to, a, name, 0);
        return true;
      }
    return false;
  };
  for (const char* live : kClipSingles) copyNamed(Keyed(view, live));
  for (int32_t n = 0; n < kMaxChunks && copyNamed(Keyed(view, ChunkName(n))); ++n) {
  }
}

namespace {

// Deletes the clip attributes named by nameOf(live name).
template <typename NameOf>
void DeleteClip(EntRecord& e, NameOf nameOf) {
  for (const char* live : kClipSingles) DeleteAll(e, nameOf(std::string(live)));
  for (int32_t n = 0; n < kMaxChunks; ++n) {
    const std::string name = nameOf(ChunkName(n));
    if (!Has(e, name)) break;
    DeleteAll(e, name);
  }
}

// Each instance of the scope (0 current layer, 1 layers on, 2 all); the
// walk moves on before the visit.
template <typename Fn>
void EachInstance(int32_t scope, Fn visit) {
  ModeRecord m;
  mode_init(m);
  if (scope != 0) mode_lyr(m, scope);
  mode_enttype(m, kEntSymbol);
  lgl_addr a = NilAddr();
  ent_first(a, m);
  EntRecord e;
  while (!isnil(a)) {
    if (!ent_get(e, a, false)) return;
    ent_next(a, e, m);
    if (e.kind == kEntSymbol) visit(e);
  }
}

bool LayerLocked(const EntRecord& e) {
  LyrRecord l;
  return ReadLayerRecord(AddrSpaceFromId(e.space), e.layer, l) && l.lock == 1;
}

}  // namespace

void sym_keyed_clip_delete(EntRecord& instance, const std::string& key) {
  DeleteClip(instance, [&](const std::string& live) { return Keyed(key, live); });
}

void sym_live_clip_delete(EntRecord& instance) {
  DeleteClip(instance, [](const std::string& live) { return live; });
}

void sym_temp_clean(EntRecord& instance) {
  const size_t bound = Chain(instance).size();
  for (size_t i = 0; i < bound; ++i) {
    bool any = false;
    for (AtrRecord& a : Chain(instance)) {
      const std::string n = AnsiUpperCase(AtrName(a));
      if (n.find(kSymTempKeyLayout) != std::string::npos || n.find(kSymTempKeyInsertPoint) != std::string::npos) {
        atr_delent(a, instance);
        ent_writehdr_undo(instance);
        any = true;
        break;
      }
    }
    if (!any) return;
  }
}

void sym_view_save_one(EntRecord& instance, const std::string& view, int32_t& skipped) {
  if (Blank(view) || !SymInstViewLinked(instance)) return;
  // Attribute writes do not test the layer's lock, so "unlocking" for the
  // change is only a matter of not skipping the instance.
  if (!Read_Ini_Bool("XREFS", "Always Update GTV Links", false) && LayerLocked(instance)) {
    ++skipped;
    return;
  }
  const std::string key = crc16str(view);
  DeleteAll(instance, key);
  sym_keyed_clip_delete(instance, view);
  CopySwitches(instance, key);
  CopyClip(instance, view);
}

void sym_view_save(const std::string& view) {
  if (!ModeTwo() || Blank(view)) return;
  int32_t skipped = 0;
  EachInstance(kWalkLayersOn, [&](EntRecord& e) { sym_view_save_one(e, view, skipped); });
  if (skipped == 0) return;
  if (skipped == 1)
    platform::ShowMessageDialog(msg_get(kMsgGtvOneSkipped) + "\n\n" + msg_get(kMsgGtvOneSkippedHint), 1, 4);
  else
    platform::ShowMessageDialog(msg_get(kMsgGtvSkipped) + "\n\n" + msg_get(kMsgGtvSkippedHint), 1, 4);
}

void sym_view_restore_one(EntRecord& instance, const std::string& view) {
  if (Blank(view) || !SymInstViewLinked(instance)) return;
  const std::string key = crc16str(view);
  if (!Has(instance, key)) return;
  DeleteAll(instance, kSymLayerShownAtr);
  DeleteAll(instance, kSymLayerHiddenAtr);
  sym_live_clip_delete(instance);
  for (const AtrRecord& a : Chain(instance))
    if (NameIs(a, key)) {
      AtrRecord c = a;
      c.atrtype = kAtrString;
      const std::string value = AtrString(a);
      SetAtrString(c, std::string_view(value).substr(0, std::min(value.size(), kSwitchWidth)));
      const bool shown = a.marked == 1;
      AddCopy(instance, c, shown ? kSymLayerShownAtr : kSymLayerHiddenAtr, shown ? 1 : 0);
    }
  for (const char* live : kClipSingles) {
    const std::string name = Keyed(view, live);
    for (const AtrRecord& a : Chain(instance))
      if (NameIs(a, name)) AddCopy(instance, a, live, 0);
  }
  for (int32_t n = 0; n < kMaxChunks; ++n) {
    const std::string chunk = ChunkName(n), name = Keyed(view, chunk);
    bool any = false;
    for (const AtrRecord& a : Chain(instance))
      if (NameIs(a, name)) {
        AddCopy(instance, a, chunk, 0);
        any = true;
        break;
      }
    if (!any) break;
  }
}

void sym_view_restore(const std::string& view) {
  if (!ModeTwo() || Blank(view)) return;
  lgl_addr found;
  if (!view_findtrim(TrimBlanks(view), found)) return;
  EachInstance(kWalkAllLayers, [&](EntRecord& e) {
    if (SymInstViewLinked(e)) sym_view_restore_one(e, view);
  });
}

void sym_view_forget_one(EntRecord& instance, const std::string& view) {
  if (Blank(view)) return;
  DeleteAll(instance, crc16str(view));
  sym_keyed_clip_delete(instance, view);
}

void sym_view_forget(const std::string& view, bool onlyUnlinked) {
  EachInstance(kWalkAllLayers, [&](EntRecord& e) {
    if (!onlyUnlinked || !SymInstViewLinked(e)) sym_view_forget_one(e, view);
  });
}

void sym_view_rename(const std::string& oldName, const std::string& newName) {
  const std::string from = crc16str(oldName), to = crc16str(newName);
  if (from == to) return;
  EachInstance(kWalkAllLayers, [&](EntRecord& e) {
    auto renameAll = [&](const std::string& a, const std::string& b) {
      bool any = false;
      for (AtrRecord& x : Chain(e))
        if (NameIs(x, a)) {
          RenameInPlace(x, b, x.marked);
          any = true;
        }
      return any;
    };
    renameAll(from, to);
    for (const char* live : kClipSingles) renameAll(Keyed(oldName, live), Keyed(newName, live));
    for (int32_t n = 0; n < kMaxChunks; ++n)
      if (!renameAll(Keyed(oldName, ChunkName(n)), Keyed(newName, ChunkName(n)))) break;
  });
}

void sym_state_save(int32_t scope, const std::string& key) {
  if (!ModeTwo() || Blank(key)) return;
  EachInstance(scope, [&](EntRecord& e) {
    CopySwitches(e, key);
    CopyClip(e, key);
  });
}

void sym_state_restore(bool restoreLayerSwitches, int32_t scope, const std::string& key) {
  if (!ModeTwo() || Blank(key)) return;
  EachInstance(scope, [&](EntRecord& e) {
    if (!Has(e, key)) return;
    if (restoreLayerSwitches) {
      DeleteAll(e, kSymLayerShownAtr);
      DeleteAll(e, kSymLayerHiddenAtr);
      for (AtrRecord& a : Chain(e))
        if (NameIs(a, key)) {
          const bool shown = a.marked == 1;
          RenameInPlace(a, shown ? kSymLayerShownAtr : kSymLayerHiddenAtr, shown ? 1 : 0);
        }
    }
    sym_live_clip_delete(e);
    for (const char* live : kClipSingles)
      for (AtrRecord& a : Chain(e))
        if (NameIs(a, Keyed(key, live))) RenameInPlace(a, live, a.marked);
    for (int32_t n = 0; n < kMaxChunks; ++n) {
      bool any = false;
      for (AtrRecord& a : Chain(e))
        if (NameIs(a, Keyed(key, ChunkName(n)))) {
          RenameInPlace(a, ChunkName(n), a.marked);
          any = true;
        }
      if (!any) break;
    }
  });
}

}  // namespace krvn
