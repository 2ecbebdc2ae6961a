#include "files/xref_layer_states.h"

#include <cstdio>
#include <vector>

#include "core/settings.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/stored_entity.h"
#include "database/views.h"
#include "core/messages.h"
#include "files/xref_attributes.h"
#include "files/xref_instances.h"
#include "files/xref_walk.h"
#include "platform/dialogs.h"

namespace krvn {

namespace {

// A walk over numbered clip attributes stops at the first one missing; no
// boundary has more chunks than this.
constexpr int32_t kMaxClipChunks = 10000;

const char* const kSettingRows[] = {"KV-XCLIP_ON", "KV-XCLIP_MIN", "KV-XCLIP_MAX", "KV-XCLIP_NOZ",
                                    "XREF-HILITE", "XREF-COLOR",   "XREF-LTYPE",   "XREF-SPACING"};
const char* const kHatchFillRows[] = {"XREF-WHATCH", "XREF-WFILL"};
constexpr const char* kNoClipRow = "KV-XNOCLIP";

bool HatchFillRows() {
  static const bool on = Read_Ini_Bool("XREFS", "GTV-Link Remembers Smart Wall Hatch/Fill", true);
  return on;
}

std::string ChunkName(int32_t n) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "KV-XCLIP%.3d", static_cast<int>(n));
  return buf;
}

std::string Keyed(const std::string& key, const std::string& live) {
  return crc16str(TrimBlanks(key) + " " + live);
}

bool IsView(const std::string& key) { return key != kXrefTempKeyLayout && key != kXrefTempKeyInsertPoint; }
std::string LayerKeyName(const std::string& key) { return IsView(key) ? crc16str(TrimBlanks(key)) : key; }

std::vector<std::string> SettingRows() {
  std::vector<std::string> rows(std::begin(kSettingRows), std::end(kSettingRows));
  if (HatchFillRows()) rows.insert(rows.end(), std::begin(kHatchFillRows), std::end(kHatchFillRows));
  return rows;
}

bool Has(const EntRecord& e, const std::string& name) {
  AtrRecord a;
  return XrefAtrFind(e, name, a);
}

// Adds a copy of a (value and extra block) under another name.
void AddCopy(EntRecord& e, AtrRecord a, const std::string& name) {
  SetAtrName(a, name);
  a.next = NilAddr();
  a.prev = NilAddr();
  atr_add2ent(a, e);
}

void CopyAll(EntRecord& e, const std::string& from, const std::string& to) {
  for (const AtrRecord& a : XrefAtrChain(e))
    if (XrefAtrNameIs(a, from)) AddCopy(e, a, to);
}

void RenameAll(EntRecord& e, const std::string& from, const std::string& to) {
  for (AtrRecord a : XrefAtrChain(e))
    if (XrefAtrNameIs(a, from)) {
      SetAtrName(a, to);
      atr_update(a);
    }
}

void Reread(EntRecord& e) {
  EntRecord fresh;
  if (ent_get(fresh, e.addr, false)) e = fresh;
}

// Unlocks the instance's layer for its lifetime.
class LayerUnlock {
 public:
  explicit LayerUnlock(const EntRecord& e) : layer_(e.layer) {
    LyrRecord l;
    locked_ = lyr_get(layer_, l) && l.lock == 1;
    if (locked_) lyr_lock(layer_, false);
  }
  ~LayerUnlock() {
    if (locked_) lyr_lock(layer_, true);
  }

 private:
  lgl_addr layer_;
  bool locked_ = false;
};

// The loaded instances of the scope.
std::vector<EntRecord> InScope(int32_t scope) {
  std::vector<EntRecord> out;
  const lgl_addr current = SavevarCurrentLayer();
  for (const EntRecord& e : XrefInstances()) {
    const lgl_addr layer = e.layer;
    if (scope == kScopeCurrentLayer && !eq_lgl_addr(layer, current)) continue;
    if (scope == kScopeLayersOn && !lyr_ontestcur(layer)) continue;
    if (!xref_loaded(e)) continue;
    out.push_back(e);
  }
  return out;
}

// The live settings copied under the key.
void SaveSettings(EntRecord& e, const std::string& key) {
  const bool highlight = Has(e, "XREF-HILITE");
  for (const std::string& row : SettingRows()) {
    const bool highlightRow = row == "XREF-COLOR" || row == "XREF-LTYPE" || row == "XREF-SPACING";
    if (highlightRow && !highlight) continue;
    CopyAll(e, row, Keyed(key, row));
  }
  if (XrefNoClip(e)) XrefAtrAddText(e, Keyed(key, kNoClipRow), "", kAtrString);
  for (int32_t n = 0; n < kMaxClipChunks && Has(e, ChunkName(n)); ++n) CopyAll(e, ChunkName(n), Keyed(key, ChunkName(n)));
}

}  // namespace

void xref_keyed_delete(EntRecord& e, const std::string& key) {
  for (const std::string& row : SettingRows()) XrefAtrDeleteAll(e, Keyed(key, row));
  XrefAtrDeleteAll(e, Keyed(key, kNoClipRow));
  for (int32_t n = 0; n < kMaxClipChunks && XrefAtrDeleteAll(e, Keyed(key, ChunkName(n))) > 0; ++n) {
  }
}

void xref_keyed_clear(EntRecord& e, const std::string& key) {
  XrefAtrDeleteAll(e, LayerKeyName(key));
  xref_keyed_delete(e, key);
}

void xref_live_delete(EntRecord& e) {
  for (const std::string& row : SettingRows()) XrefAtrDeleteAll(e, row);
  for (int32_t n = 0; n < kMaxClipChunks && XrefAtrDeleteAll(e, ChunkName(n)) > 0; ++n) {
  }
}

void xref_view_save(const std::string& view) {
  if (TrimBlanks(view).empty()) return;
  const bool always = Read_Ini_Bool("XREFS", "Always Update GTV Links", false);
  int32_t skipped = 0;
  for (EntRecord e : InScope(kScopeLayersOn)) {
    LyrRecord l;
    const lgl_addr layer = e.layer;
    const bool locked = lyr_get(layer, l) && l.lock == 1;
    if (locked && !always && XrefViewLinked(e)) {
      ++skipped;
      continue;
    }
    LayerUnlock unlock(e);
    xref_keyed_clear(e, view);
    CopyAll(e, kXrefLayerAtr, LayerKeyName(view));
    SaveSettings(e, view);
  }
  if (skipped > 0 && !always) {
    const std::string text = skipped == 1 ? msg_get(kMsgXrefGtvOneSkipped) + "\n\n" + msg_get(kMsgXrefGtvOneSkippedHint)
                                          : msg_get(kMsgXrefGtvSkipped) + "\n\n" + msg_get(kMsgXrefGtvSkippedHint);
    platform::ShowMessageDialog(text, platform::kMtWarning, platform::kMbOK);
  }
}

void xref_view_restore(const std::string& view) {
  lgl_addr found;
  if (TrimBlanks(view).empty() || !view_findtrim(view, found)) return;
  const std::string layerKey = LayerKeyName(view);
  for (EntRecord e : InScope(kScopeAllLayers)) {
    if (!XrefViewLinked(e) || !Has(e, layerKey)) continue;
    LayerUnlock unlock(e);
    XrefAtrDeleteAll(e, kXrefLayerAtr);
    xref_live_delete(e);
    CopyAll(e, layerKey, kXrefLayerAtr);
    for (const std::string& row : SettingRows()) CopyAll(e, Keyed(view, row), row);
    for (int32_t n = 0; n < kMaxClipChunks && Has(e, Keyed(view, ChunkName(n))); ++n)
      CopyAll(e, Keyed(view, ChunkName(n)), ChunkName(n));
    Reread(e);
    SetXrefNoClip(e, Has(e, Keyed(view, kNoClipRow)));
    ent_writehdr_undo(e);
    xref_extents(e, false);
  }
}

void xref_view_forget(const std::string& view) {
  for (EntRecord e : InScope(kScopeAllLayers)) {
    LayerUnlock unlock(e);
    xref_keyed_clear(e, view);
  }
}

void xref_view_rename(const std::string& oldName, const std::string& newName) {
  for (EntRecord e : InScope(kScopeAllLayers)) {
    RenameAll(e, LayerKeyName(oldName), LayerKeyName(newName));
    for (const std::string& row : SettingRows()) RenameAll(e, Keyed(oldName, row), Keyed(newName, row));
    RenameAll(e, Keyed(oldName, kNoClipRow), Keyed(newName, kNoClipRow));
    for (int32_t n = 0; n < kMaxClipChunks && Has(e, Keyed(oldName, ChunkName(n))); ++n)
      RenameAll(e, Keyed(oldName, ChunkName(n)), Keyed(newName, ChunkName(n)));
  }
}

void xref_keyed_copy(const EntRecord& oldInstance, EntRecord& newInstance) {
  ChainWalkGuard guard;
  ViewRecord v;
  for (lgl_addr a = view_first(); !isnil(a) && guard.Visit(a) && view_get(v, a); a = v.next) {
    const std::string view = ViewName(v);
    xref_keyed_clear(newInstance, view);
    for (const AtrRecord& at : XrefAtrChain(oldInstance)) {
      const std::string name = AtrName(at);
      bool keyed = SameTextIgnoringCase(name, LayerKeyName(view)) ||
                   SameTextIgnoringCase(name, Keyed(view, kNoClipRow));
      for (const std::string& row : SettingRows()) keyed = keyed || SameTextIgnoringCase(name, Keyed(view, row));
      for (int32_t n = 0; !keyed && n < kMaxClipChunks && Has(oldInstance, Keyed(view, ChunkName(n))); ++n)
        keyed = SameTextIgnoringCase(name, Keyed(view, ChunkName(n)));
      if (keyed) AddCopy(newInstance, at, name);
    }
  }
}

void xref_lyrstate_save(int32_t scope, const std::string& key) {
  if (XrefSettings().cleanTemporaryMsp) xref_lyrstate_clean(scope, key);
  for (EntRecord e : InScope(scope)) {
    LayerUnlock unlock(e);
    CopyAll(e, kXrefLayerAtr, key);
    SaveSettings(e, key);
  }
}

void xref_lyrstate_restore(bool restore, int32_t scope, const std::string& key) {
  for (EntRecord e : InScope(scope)) {
    if (!Has(e, key)) continue;
    LayerUnlock unlock(e);
    if (!restore) continue;
    XrefAtrDeleteAll(e, kXrefLayerAtr);
    RenameAll(e, key, kXrefLayerAtr);
    xref_live_delete(e);
    for (const std::string& row : SettingRows()) RenameAll(e, Keyed(key, row), row);
    for (int32_t n = 0; n < kMaxClipChunks && Has(e, Keyed(key, ChunkName(n))); ++n)
      RenameAll(e, Keyed(key, ChunkName(n)), ChunkName(n));
    const bool noClip = XrefAtrDeleteAll(e, Keyed(key, kNoClipRow)) > 0;
    Reread(e);
    SetXrefNoClip(e, noClip);
    ent_writehdr_undo(e);
  }
}

void xref_lyrstate_clean(int32_t scope, const std::string& key) {
  for (const EntRecord& found : XrefInstances()) {
    EntRecord e = found;
    const lgl_addr layer = e.layer;
    if (scope == kScopeCurrentLayer && !eq_lgl_addr(layer, SavevarCurrentLayer())) continue;
    if (scope == kScopeLayersOn && !lyr_ontestcur(layer)) continue;
    if (!xref_clipon(e, false)) continue;
    XrefAtrDeleteAll(e, key);
    xref_keyed_delete(e, key);
  }
}

void xref_lyrstate_to_view(const std::string& view, const std::string& key) {
  for (EntRecord e : InScope(kScopeLayersOn)) {
    std::vector<std::string> values;
    for (const AtrRecord& a : XrefAtrChain(e))
      if (XrefAtrNameIs(a, key)) values.push_back(AtrString(a));
    if (values.empty()) continue;
    const std::string name = crc16str(TrimBlanks(view));
    XrefAtrDeleteAll(e, name);
    for (const std::string& v : values) XrefAtrAddText(e, name, v, kAtrString);
  }
}

}  // namespace krvn
