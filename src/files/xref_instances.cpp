#include "files/xref_instances.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/folders.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "geometry/vectors.h"
#include "database/blocks.h"
#include "database/entity_attributes.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "database/layers.h"
#include "database/stored_entity.h"
#include "database/undo_hooks.h"
#include "database/undo_scopes.h"
#include "display/entity_extent.h"
#include "display/redraw.h"
#include "files/drawing_names.h"
#include "files/xref_attributes.h"
#include "files/xref_walk.h"
#include "geometry/matrix.h"
#include "platform/dialogs.h"

namespace krvn {

namespace {

constexpr double kFar = 3.4e38;

bool SameText(const std::string& a, const std::string& b) { return SameTextIgnoringCase(a, b); }

const std::string& ActiveDrawingName() {
  static const std::string none;
  const TXRefAddrSpcList* list = CurrentXRefList();
  return list ? list->DrawingName() : none;
}

// Writes an instance of a referenced drawing: that drawing is never the
// user's, so nothing is recorded for undo.
void WriteForeign(EntRecord& n) { ent_write(n, false, nullptr, false, 0, nullptr); }

void BindingRecorded(const EntRecord& e) {
  if (e.space == ActiveAddrSpaceId()) UndoHooks().XrefDataAdded(e);
}

}  // namespace

XrefOptions& XrefSettings() {
  static XrefOptions o = [] {
    XrefOptions r;
    r.displayNesting = Read_Ini_Bool("XREFS", "Display Nesting", false);
    r.warnOnNestedOrphans = Read_Ini_Bool("XREFS", "Warn On Nested Orphans", true);
    r.cleanTemporaryMsp = Read_Ini_Bool("XRefs", "Clean Temporary MSP Attributes", true);
    return r;
  }();
  return o;
}

// ---- duplicate attributes ----------------------------------------------------------------------

namespace {

bool SameValue(const AtrRecord& a, const AtrRecord& b) {
  if (a.atrtype != b.atrtype) return false;
  switch (a.atrtype) {
    case kAtrString:
    case kAtrLongString:
      return AtrString(a) == AtrString(b);
    case kAtrPoint:
      return samepnt3(point{a.value.pntVal}, point{b.value.pntVal}, 1e-12);
    case kAtrInteger:
      return a.value.intVal == b.value.intVal;
    case kAtrReal:
    case kAtrDistance:
    case kAtrAngle:
      return samereal(a.value.realVal, b.value.realVal, Sv.Get<double>(36));
    default:
      return false;
  }
}

bool Temporary(const std::string& name) {
  const std::string n = AnsiUpperCase(name);
  return n.find("**TEMP4MSP**") != std::string::npos || n.find("*TEMP4INSPT*") != std::string::npos;
}

}  // namespace

bool xref_dedupe_attrs(EntRecord& e, bool allTypes) {
  bool changed = false;
  // Each deletion relinks the chain: it is read afresh and walked again.
  for (int rounds = 0; rounds < 100000; ++rounds) {
    const std::vector<AtrRecord> chain = XrefAtrChain(e);
    bool removed = false;
    for (size_t i = 0; i < chain.size() && !removed; ++i) {
      if (!allTypes && chain[i].atrtype != kAtrString) continue;
      for (size_t j = i + 1; j < chain.size() && !removed; ++j) {
        if (AtrName(chain[j]) != AtrName(chain[i]) || !SameValue(chain[i], chain[j])) continue;
        AtrRecord dup = chain[j];
        atr_delent(dup, e);
        removed = true;
      }
    }
    if (!removed) break;
    changed = true;
    EntRecord fresh;
    if (!ent_get(fresh, e.addr, false)) return changed;
    e = fresh;
  }
  for (const AtrRecord& a : XrefAtrChain(e)) {
    if (!Temporary(AtrName(a))) continue;
    AtrRecord t;
    if (!ReadAttribRecord(t, AddrSpaceFromId(e.space), a.addr)) continue;
    atr_delent(t, e);
    changed = true;
  }
  if (changed) ent_writehdr_undo(e);
  return changed;
}

// ---- names and files -------------------------------------------------------------------------

bool xref_refname(const EntRecord& e, std::string& name) {
  std::string stored;
  if (!XrefAtrText(e, kXrefPathAtr, stored)) return false;
  wrtxreflog("{reference_name} Stored Reference Name: " + stored);
  // A drive, a leading backslash or a network name: absolute already.
  const bool absolute = !stored.empty() && (stored[0] == '\\' || stored[0] == '/' || (stored.size() >= 2 && stored[1] == ':'));
  name = absolute || stored.empty() ? stored : GetPathFolder(PATH_XREFBASEPATH, false) + stored;
  if (name.size() > 255) name.resize(255);
  wrtxreflog("{reference_name} Reference_Name Result: " + name);
  return !name.empty();
}

std::string xref_storedpath(const std::string& full) { return PathRelToFolder(PATH_XREFBASEPATH, full); }

bool xref_refself(const std::string& name) {
  std::string found = name;
  return xref_findfile(found, 255) && !ActiveDrawingName().empty() && SameText(found, ActiveDrawingName());
}

bool xref_isself(const EntRecord& e) {
  std::string name;
  return e.kind == kEntXRef && xref_refname(e, name) && xref_refself(name);
}

TKVAddrSpace* xref_space(const EntRecord& e) {
  if (e.kind != kEntXRef) return nullptr;
  const int32_t index = e.xref.xrefidx;
  if (index == kXrefSelf) return ActiveAddrSpace();
  const TXRefAddrSpcList* list = CurrentXRefList();
  return list ? list->AddrSpc(index) : nullptr;
}

bool xref_loaded(const EntRecord& e) { return xref_space(e) != nullptr; }

// ---- layer lists -----------------------------------------------------------------------------

std::string xref_layername(const LyrRecord& l) { return TrimBlanks(LyrFullName(l)); }

namespace {

constexpr size_t kHiliteBlockAt = offsetof(AtrRecord, dispGeom);
constexpr size_t kHiliteBlockSize = 1 + 4 * 4;
static_assert(kHiliteBlockSize <= sizeof(AtrRecord::dispGeom));

}  // namespace

bool xref_layer_hilite(const AtrRecord& a, XrefLayerHilite& h) {
  h = XrefLayerHilite{};
  uint8_t block[kHiliteBlockSize];
  std::memcpy(block, reinterpret_cast<const uint8_t*>(&a) + kHiliteBlockAt, sizeof block);
  if (block[0] != 1) return false;
  std::memcpy(&h.on, block + 1, 4);
  std::memcpy(&h.colour, block + 5, 4);
  std::memcpy(&h.ltype, block + 9, 4);
  std::memcpy(&h.spacing, block + 13, 4);
  return true;
}

void xref_set_layer_hilite(AtrRecord& a, const XrefLayerHilite& h) {
  uint8_t block[kHiliteBlockSize];
  block[0] = 1;
  std::memcpy(block + 1, &h.on, 4);
  std::memcpy(block + 5, &h.colour, 4);
  std::memcpy(block + 9, &h.ltype, 4);
  std::memcpy(block + 13, &h.spacing, 4);
  std::memcpy(reinterpret_cast<uint8_t*>(&a) + kHiliteBlockAt, block, sizeof block);
  // The store keeps an attribute's display area only for a placed one; a
  // layer entry is never shown (not visible), so placing it changes no
  // picture.
  a.positioned = 1;
}

bool xref_hilite_get(const EntRecord& e, int32_t& on, int32_t& colour, double& spacing, int32_t& ltype) {
  on = 0;
  colour = 0;
  ltype = 0;
  spacing = kXrefDefaultSpacing;
  int32_t v = 0;
  if (!XrefAtrInt(e, "XREF-HILITE", v)) return false;
  on = v & 1;
  XrefAtrInt(e, "XREF-COLOR", colour);
  XrefAtrInt(e, "XREF-LTYPE", ltype);
  AtrRecord a;
  if (XrefAtrFind(e, "XREF-SPACING", a)) spacing = double{a.value.realVal};
  return ltype >= 1 && ltype <= 179;
}

bool xref_hilite_ltype(const EntRecord& e, int32_t& ltype) {
  int32_t on = 0, colour = 0;
  double spacing = 0;
  return xref_hilite_get(e, on, colour, spacing, ltype);
}

void xref_store_ents(EntRecord& e) {
  EntRecord stored;
  if (!ent_get(stored, e.addr, false)) return;
  // Only the header's chain ends and spacing are taken from the caller's
  // copy: the rest of the stored record stays as it is.
  stored.atrfirst = e.atrfirst;
  stored.atrlast = e.atrlast;
  stored.spacing = e.spacing;
  ent_writehdr_undo(stored);
  e = stored;
}

bool xref_findlyr(const EntRecord& e, const std::string& layerName, AtrRecord& found) {
  std::string key = AnsiUpperCase(TrimBlanks(layerName));
  if (key.size() > kRefLayerWidth) key.resize(kRefLayerWidth);
  for (const AtrRecord& a : XrefAtrChain(e))
    if (XrefAtrNameIs(a, kXrefLayerAtr) && SameText(AtrString(a), key)) {
      found = a;
      return true;
    }
  return false;
}

void xref_default_layers(EntRecord& e) {
  TKVAddrSpace* space = xref_space(e);
  if (!space) return;
  for (const LyrRecord& l : Layers(space))
    if (l.on) XrefAtrAddText(e, kXrefLayerAtr, LayerKey(l), kAtrString);
}

void xref_drop_vanished_layers(EntRecord& e) {
  TKVAddrSpace* space = xref_space(e);
  if (!space) return;
  std::vector<std::string> names;
  for (const LyrRecord& l : Layers(space)) names.push_back(LayerKey(l).substr(0, 8));
  const size_t bound = XrefAtrChain(e).size();
  for (size_t i = 0; i < bound; ++i) {
    bool dropped = false;
    for (AtrRecord a : XrefAtrChain(e)) {
      if (!XrefAtrNameIs(a, kXrefLayerAtr)) continue;
      const std::string v = AnsiUpperCase(AtrString(a)).substr(0, 8);
      if (std::find(names.begin(), names.end(), v) != names.end()) continue;
      atr_delent(a, e);
      ent_writehdr_undo(e);
      dropped = true;
      break;
    }
    if (!dropped) return;
  }
}

bool xref_content_box(const EntRecord& e, point& min, point& max) {
  TKVAddrSpace* space = xref_space(e);
  min = point{kFar, kFar, kFar};
  max = point{-kFar, -kFar, -kFar};
  if (!space) return false;
  const bool self = e.xref.xrefidx == kXrefSelf;
  const bool nested = e.xref.xrefopt3 == 0 && XrefSettings().displayNesting;
  // The shown layers in chain order: the key of the entry's cache. The
  // drawing itself (a self reference) changes under the user and is
  // always walked.
  std::vector<LyrRecord> shown;
  std::string key = nested ? "N" : "-";
  for (const LyrRecord& l : Layers(space)) {
    AtrRecord found;
    if (isnil(l.entfirst) || !xref_findlyr(e, LyrFullName(l), found)) continue;
    shown.push_back(l);
    key += "|" + LayerKey(l);
  }
  TXRefAddrSpcList* list = CurrentXRefList();
  TXRefAddrSpcObject* item = !self && list ? list->Item(e.xref.xrefidx) : nullptr;
  if (item && item->space == space) {
    if (const auto at = item->contentBoxes.find(key); at != item->contentBoxes.end()) {
      min = at->second.first;
      max = at->second.second;
      return max.x >= min.x;
    }
  }
  bool any = false;
  for (const LyrRecord& l : shown) {
    ForEachEntity(space, l, [&](EntRecord& child) {
      // The instance itself would measure itself.
      if (self && eq_lgl_addr(child.addr, e.addr)) return true;
      if (child.kind == kEntXRef && (!nested || child.xref.xrefidx == kXrefSelf)) return true;
      point lo, hi;
      if (ent_extent(child, lo, hi, false) && ext_finite(lo, hi)) {
        pnt_min(lo, min);
        pnt_max(hi, max);
        any = true;
      }
      return true;
    });
  }
  // Nested instances' boxes depend on their own loads: only a walk without
  // them is kept.
  if (item && item->space == space && !nested) item->contentBoxes.emplace(key, std::pair{min, max});
  return any;
}

void xref_extents(EntRecord& e, bool store) {
  (void)store;
  point lo, hi;
  if (xref_content_box(e, lo, hi)) {
    // Stored in the referenced drawing's coordinates: the reader applies
    // the instance's matrix.
  } else {
    // Nothing shown: both corners are the referenced drawing's origin where
    // the instance places it, as the stored extents have always held it.
    const mat4 m = e.matrix;
    pnt_xform(point{0, 0, 0}, lo, m);
    hi = lo;
  }
  XrefAtrDeleteAll(e, kXrefMinAtr);
  XrefAtrDeleteAll(e, kXrefMaxAtr);
  XrefAtrAddPoint(e, kXrefMinAtr, lo);
  XrefAtrAddPoint(e, kXrefMaxAtr, hi);
}

bool xref_content_extents(const EntRecord& e, point& min, point& max) {
  if (xref_clipbox(e, min, max)) return true;
  if (xref_content_box(e, min, max)) return true;
  min = max = point{0, 0, 0};
  return false;
}

std::vector<EntRecord> XrefInstances() {
  std::vector<EntRecord> out;
  TKVAddrSpace* space = ActiveAddrSpace();
  for (const LyrRecord& l : Layers(space))
    ForEachEntity(space, l, [&](EntRecord& e) {
      if (e.kind == kEntXRef) out.push_back(e);
      return true;
    });
  return out;
}

std::string xref_name(lgl_addr addr) {
  std::vector<std::string> taken;
  for (const EntRecord& e : XrefInstances()) {
    std::string path;
    xref_refname(e, path);
    std::string name = path;
    auto isTaken = [&](const std::string& n) {
      return std::any_of(taken.begin(), taken.end(), [&](const std::string& t) { return SameText(t, n); });
    };
    if (isTaken(name)) {
      const std::string folder = FolderOf(path);
      const size_t dot = path.rfind('.');
      const bool hasExt = dot != std::string::npos && dot >= folder.size();
      const std::string stem = hasExt ? path.substr(0, dot) : path;
      const std::string ext = hasExt ? path.substr(dot) : std::string();
      for (int n = 1; n < 1000000; ++n) {
        name = stem + "(" + std::to_string(n) + ")" + ext;
        if (!isTaken(name)) break;
      }
    }
    taken.push_back(name);
    if (eq_lgl_addr(e.addr, addr)) return name;
  }
  return {};
}

bool xref_name_C(lgl_addr addr, char* out, size_t size) {
  if (!out || size == 0) return false;
  const std::string name = xref_name(addr);
  const size_t n = std::min(name.size(), size - 1);
  std::memcpy(out, name.data(), n);
  out[n] = 0;
  return !name.empty();
}

int32_t DeleteDuplicateXrefAttributes(bool /*flag*/) { return 0; }

// ---- binding ---------------------------------------------------------------------------------

void xref_refresh(EntRecord& e) {
  if (e.space == ActiveAddrSpaceId()) {
    ent_store(e);
  } else {
    WriteForeign(e);
  }
}

namespace {

// Unloads the nested instances of a referenced drawing that a mode-0
// instance loaded, deepest first. The depth bound keeps a damaged drawing
// whose nested records point back up from recursing without end.
void ReleaseNested(TKVAddrSpace* space, int32_t depth) {
  TXRefAddrSpcList* list = CurrentXRefList();
  if (!space || !list || depth > kXrefMaxNesting) return;
  for (const LyrRecord& l : Layers(space))
    ForEachEntity(space, l, [&](EntRecord& n) {
      if (n.kind != kEntXRef || n.xref.xrefidx < 1) return true;
      if (n.xref.xrefopt3 == 0) ReleaseNested(list->AddrSpc(n.xref.xrefidx), depth + 1);
      list->Unload(n.xref.xrefidx);
      n.xref.xrefidx = 0;
      WriteForeign(n);
      return true;
    });
}

}  // namespace

void xref_release(EntRecord& e) {
  TXRefAddrSpcList* list = CurrentXRefList();
  const int32_t index = e.xref.xrefidx;
  if (!list || index < 1) return;
  if (e.xref.xrefopt3 == 0) ReleaseNested(list->AddrSpc(index), 1);
  list->Unload(index);
}

void xref_attach(EntRecord& e, bool keepLayers, bool setMode, bool allowSelf, bool noReload, int32_t newMode) {
  TXRefAddrSpcList* list = CurrentXRefList();
  if (!list || e.kind != kEntXRef) return;
  if (!(xref_loaded(e) || (e.xref.xrefidx == kXrefDeferred && allowSelf))) return;
  // Keeping the list writes on a layer the user locked: unlocked for it.
  LyrRecord layer;
  const lgl_addr layerAddr = e.layer;
  const bool relock = keepLayers && lyr_get(layerAddr, layer) && layer.lock == 1;
  if (relock) {
    layer.lock = -1;
    lyr_put(layer);
  }
  NestedStep step;
  std::string path;
  const bool hasRef = xref_refname(e, path);
  if (allowSelf && hasRef && xref_refself(path)) {
    e.xref.xrefidx = kXrefSelf;
    xref_refresh(e);
  }
  if (hasRef && e.xref.xrefidx != kXrefSelf && !noReload) {
    UndoHooks().XrefDataDeleted(e);
    xref_release(e);
    xref_findfile(path, 255);
    if (setMode) e.xref.xrefopt3 = static_cast<uint8_t>(newMode);
    e.xref.xrefidx = list->LoadAddrSpc(path, e.xref.xrefopt3);
    xref_refresh(e);
    if (e.xref.xrefidx >= 1) {
      if (keepLayers) {
        xref_drop_vanished_layers(e);
      } else {
        XrefAtrDeleteAll(e, kXrefLayerAtr);
        xref_default_layers(e);
      }
      xref_extents(e, true);
      BindingRecorded(e);
      std::vector<std::string> chain{ActiveDrawingName()};
      int32_t depth = 0;
      xref_load_nested(e, chain, depth);
    }
  } else {
    if (keepLayers) {
      xref_drop_vanished_layers(e);
    } else {
      XrefAtrDeleteAll(e, kXrefLayerAtr);
      xref_default_layers(e);
      xref_extents(e, true);
    }
    if (setMode) {
      e.xref.xrefopt3 = static_cast<uint8_t>(newMode);
      xref_refresh(e);
    }
  }
  if (relock && lyr_get(layerAddr, layer)) {
    layer.lock = 1;
    lyr_put(layer);
  }
}

bool xref_nested_one(bool sameFile, EntRecord& nested) {
  wrtxreflog("BEGIN NESTED_XREFS_LOAD");
  TXRefAddrSpcList* list = CurrentXRefList();
  nested.xref.xrefidx = 0;
  std::string path;
  bool loaded = false;
  if (list && xref_refname(nested, path) && xref_findfile(path, 255)) {
    if (xref_refself(path)) {
      nested.xref.xrefidx = kXrefSelf;
    } else {
      const int32_t mode = nested.xref.xrefopt3 | (sameFile ? 1 : 0);
      nested.xref.xrefidx = list->LoadAddrSpc(path, mode);
    }
    loaded = nested.xref.xrefidx != 0;
  }
  xref_refresh(nested);
  if (loaded) BindingRecorded(nested);
  wrtxreflog("END NESTED_XREFS_LOAD");
  return loaded;
}

int32_t xref_load_nested(const EntRecord& e, std::vector<std::string>& chain, int32_t& depth) {
  if (e.xref.xrefopt3 == 1 || !XrefSettings().displayNesting) return kNestedNone;
  if (e.xref.xrefidx == kXrefSelf) return kNestedSelf;
  const TXRefAddrSpcList* list = CurrentXRefList();
  TKVAddrSpace* space = list ? list->AddrSpc(e.xref.xrefidx) : nullptr;
  if (!space) return kNestedMissing;
  // The chain stops every cycle it sees; the fixed limit stops what it
  // cannot see (a chain of distinct copies of files that keep changing).
  if (depth >= kXrefMaxNesting) return kNestedCircular;
  ++depth;
  std::string parent;
  xref_refname(e, parent);
  xref_findfile(parent, 255);
  int32_t result = kNestedNone;
  for (const LyrRecord& l : Layers(space)) {
    std::vector<EntRecord> nestedOnes;
    ForEachEntity(space, l, [&](EntRecord& n) {
      if (n.kind == kEntXRef) nestedOnes.push_back(n);
      return true;
    });
    for (EntRecord& n : nestedOnes) {
      std::string path;
      if (!xref_refname(n, path)) {
        n.xref.xrefidx = kXrefNoReference;
        WriteForeign(n);
        result = kNestedMissing;
        continue;
      }
      if (!xref_findfile(path, 255)) {
        n.xref.xrefidx = 0;
        WriteForeign(n);
        result = kNestedMissing;
        continue;
      }
      const bool inChain = std::any_of(chain.begin(), chain.end(), [&](const std::string& c) { return SameText(c, path); });
      if ((inChain && depth > 1) || SameText(path, ActiveDrawingName())) {
        n.xref.xrefidx = kXrefCircular;
        WriteForeign(n);
        result = kNestedCircular;
        continue;
      }
      const bool pushParent = depth > 1;
      if (pushParent) chain.push_back(parent);
      result = kNestedMissing;
      const bool same = SameText(path, parent);
      if (xref_nested_one(same, n)) {
        if (same) chain.push_back(path);
        result = xref_load_nested(n, chain, depth);
        if (same) chain.pop_back();
      }
      if (pushParent) chain.pop_back();
    }
  }
  --depth;
  return result;
}

bool xref_load_all(bool defer, bool clean, const std::vector<EntRecord>* instances) {
  TXRefAddrSpcList* list = CurrentXRefList();
  if (!list) return true;
  if (ActiveDrawingLogs()) ActiveDrawingLogs()->xrefActive = true;
  wrtxreflog("BEGIN XREFS_LOAD");
  bool result = true;
  bool missingShown = false;
  std::vector<std::string> nestedReported;
  std::vector<std::string> circular;
  const std::vector<EntRecord> found = instances ? std::vector<EntRecord>{} : XrefInstances();
  for (EntRecord e : instances ? *instances : found) {
    e.xref.xrefidx = 0;
    std::string path;
    const bool hasRef = xref_refname(e, path);
    if (defer) {
      e.xref.xrefidx = kXrefDeferred;
      xref_refresh(e);
      continue;
    }
    if (hasRef) {
      if (xref_refself(path)) {
        e.xref.xrefidx = kXrefSelf;
        list->holdsSelfReference = true;
      } else {
        e.xref.xrefidx = list->LoadAddrSpc(path, e.xref.xrefopt3);
      }
    }
    xref_refresh(e);
    if (e.xref.xrefidx >= 1) {
      if (clean && xref_clipon(e, true)) XrefAtrDeleteAll(e, "**TEMP4MSP**");
      xref_drop_vanished_layers(e);
      xref_extents(e, true);
      std::vector<std::string> chain{ActiveDrawingName()};
      int32_t depth = 0;
      const int32_t nested = xref_load_nested(e, chain, depth);
      if (nested == kNestedMissing) {
        if (XrefSettings().warnOnNestedOrphans) {
          if (std::none_of(nestedReported.begin(), nestedReported.end(),
                           [&](const std::string& p) { return SameText(p, path); })) {
            nestedReported.push_back(path);
            xref_msg_nested_missing(path);
          }
        } else if (!missingShown) {
          missingShown = true;
          xref_msg_missing();
        }
      } else if (nested == kNestedCircular) {
        if (std::none_of(circular.begin(), circular.end(), [&](const std::string& p) { return SameText(p, path); }))
          circular.push_back(path);
      }
      BindingRecorded(e);
      XrefAtrDeleteAll(e, kXrefFileAtr);
      XrefAtrAddText(e, kXrefFileAtr, path, kAtrLongString);
    } else if (e.xref.xrefidx == kXrefSelf) {
      // Drawn from the drawing itself; nothing to load.
    } else if (hasRef) {
      if (!missingShown) {
        wrtxreflog("*** ORPHANED XREF: " + path);
        missingShown = true;
        xref_msg_missing();
      }
    } else {
      result = false;
    }
  }
  std::sort(circular.begin(), circular.end());
  if (!circular.empty()) xref_msg_circular_list(circular);
  wrtxreflog("END XREFS_LOAD");
  return result;
}

void xref_reload_all(bool refresh, const std::string& stepName, bool onlySelf, bool redraw) {
  (void)stepName;
  wrtxreflog(std::string("BEGIN XREFS_RELOAD_ALL Refreshing=") + (refresh ? "TRUE" : "FALSE"));
  ShowBusyCursor(true);
  {
    NestedStep step;
    for (EntRecord e : XrefInstances()) {
      if (onlySelf && !xref_isself(e)) continue;
      LyrRecord l;
      const lgl_addr layer = e.layer;
      if (!refresh && lyr_get(layer, l) && l.lock == 1) continue;
      const bool visible = redraw && lyr_ontestcur(layer);
      if (visible) ent_draw_dl(e, 0, true);
      xref_attach(e, refresh, false, false, false, 0);
      if (visible) ent_draw_dl(e, 1, true);
    }
  }
  ShowBusyCursor(false);
  wrtxreflog("END XREFS_RELOAD_ALL");
}

void xref_repath(EntRecord& e, const std::string& folder, bool reloadInPlace, bool forceSelf) {
  TXRefAddrSpcList* list = CurrentXRefList();
  std::string stored;
  if (!list || xref_loaded(e) || e.xref.xrefidx < 0 || !xref_refname(e, stored)) return;
  NestedStep step;
  const std::string path = reloadInPlace ? stored : folder + FileNameOf(stored);
  if (forceSelf || xref_refself(path)) {
    e.xref.xrefidx = kXrefSelf;
  } else {
    e.xref.xrefidx = list->LoadAddrSpc(path, e.xref.xrefopt3);
  }
  xref_refresh(e);
  if (e.xref.xrefidx == 0) return;
  if (!reloadInPlace) {
    XrefAtrDeleteAll(e, kXrefPathAtr);
    XrefAtrAddText(e, kXrefPathAtr, xref_storedpath(path), kAtrLongString);
    if (XrefAtrDeleteAll(e, kXrefFileAtr) > 0) XrefAtrAddText(e, kXrefFileAtr, path, kAtrLongString);
    e.xref.xrefpath.set(FileNameOf(path));
    xref_refresh(e);
  }
  std::vector<std::string> chain{ActiveDrawingName()};
  int32_t depth = 0;
  if (xref_load_nested(e, chain, depth) == kNestedCircular) xref_msg_circular(path);
  BindingRecorded(e);
}

bool xref_redefine(EntRecord& e, const std::string& newFile, const std::string& oldName, bool keepLayers,
                   int32_t& question, bool report, bool keepQuietly) {
  TXRefAddrSpcList* list = CurrentXRefList();
  if (!list || e.kind != kEntXRef) return false;
  const size_t dot = newFile.rfind('.');
  const bool sheet = dot != std::string::npos && SameText(newFile.substr(dot + 1), msg_get(kMsgXrefSheetExt));
  bool keep = keepLayers || keepQuietly;
  if (!keep && !sheet) {
    if (question == -1) {
      keep = true;
    } else if (question != -2) {
      const int buttons = question < 2 ? platform::kMbYesNo
                                       : platform::kMbYesNo | platform::kMbYesToAll | platform::kMbNoToAll;
      const int answer =
          platform::ShowMessageDialog(msg_get(kMsgXrefKeepLayers) + "\n" + oldName, platform::kMtConfirmation, buttons);
      keep = answer == platform::kMrYes || answer == platform::kMrYesToAll;
      if (answer == platform::kMrYesToAll) question = -1;
      else if (answer == platform::kMrNoToAll) question = -2;
      else --question;
    }
  }
  std::string found = newFile;
  if (!xref_findfile(found, 255)) return false;

  const lgl_addr layer = e.layer;
  const bool visible = lyr_ontestcur(layer);
  if (visible) ent_draw_dl(e, 0, true);
  NestedStep step;
  // Recorded so that Undo binds the old file again once its path is back.
  if (xref_loaded(e) && e.space == ActiveAddrSpaceId()) UndoHooks().XrefDataDeleted(e);
  xref_release(e);
  e.xref.xrefidx = xref_refself(found) ? kXrefSelf : list->LoadAddrSpc(found, e.xref.xrefopt3);
  e.xref.xrefpath.set(FileNameOf(found));
  xref_refresh(e);
  XrefAtrDeleteAll(e, kXrefPathAtr);
  XrefAtrAddText(e, kXrefPathAtr, xref_storedpath(found), kAtrLongString);
  if (XrefAtrDeleteAll(e, kXrefFileAtr) > 0) XrefAtrAddText(e, kXrefFileAtr, found, kAtrLongString);
  if (keep) xref_drop_vanished_layers(e);
  AtrRecord any;
  if (!keep || !XrefAtrFind(e, kXrefLayerAtr, any)) {
    XrefAtrDeleteAll(e, kXrefLayerAtr);
    xref_default_layers(e);
  }
  xref_extents(e, true);
  if (e.xref.xrefidx != 0) {
    std::vector<std::string> chain{ActiveDrawingName()};
    int32_t depth = 0;
    const int32_t nested = xref_load_nested(e, chain, depth);
    if (report && nested == kNestedMissing) xref_msg_missing();
    if (report && !keepQuietly && nested == kNestedCircular) xref_msg_circular(found);
    BindingRecorded(e);
  }
  EntRecord fresh;
  if (visible && ent_get(fresh, e.addr, false)) ent_draw_dl(fresh, 1, true);
  return e.xref.xrefidx != 0;
}

void xref_rename_refs(TKVAddrSpace* space, const std::string& newPath, const std::string& oldPath) {
  if (!space) return;
  for (const LyrRecord& l : Layers(space)) {
    std::vector<EntRecord> found;
    ForEachEntity(space, l, [&](EntRecord& e) {
      std::string ref;
      if (e.kind == kEntXRef && xref_refname(e, ref) && SameText(ref, oldPath)) found.push_back(e);
      return true;
    });
    for (EntRecord& e : found) {
      AtrRecord a;
      if (XrefAtrFind(e, kXrefPathAtr, a)) {
        SetAtrString(a, xref_storedpath(newPath));
        atr_update(a);
      }
      e.xref.xrefpath.set(FileNameOf(newPath));
      e.xref.xrefidx = kXrefSelf;
      WriteForeign(e);
    }
  }
}

// ---- clips -----------------------------------------------------------------------------------

bool xref_clipon(const EntRecord& e, bool force) {
  if (!force) {
    if (e.kind == kEntXRef && SavevarXrefClipIgnored()) return false;
    if (e.kind == kEntSymbol && SavevarSymbolClipIgnored()) return false;
    if (e.kind != kEntXRef && e.kind != kEntSymbol) return false;
  }
  int32_t on = 0;
  return XrefAtrInt(e, "KV-XCLIP_ON", on) && (on & 1) != 0;
}

bool xref_clipbox(const EntRecord& e, point& min, point& max) {
  int32_t on = 0;
  return XrefAtrInt(e, "KV-XCLIP_ON", on) && (on & 1) != 0 && XrefAtrPoint(e, "KV-XCLIP_MIN", min) &&
         XrefAtrPoint(e, "KV-XCLIP_MAX", max);
}

// ---- messages --------------------------------------------------------------------------------

void xref_msg_missing() { platform::ShowMessageDialog(msg_get(kMsgXrefMissing), platform::kMtWarning, platform::kMbOK); }

void xref_msg_nested_missing(const std::string& path) {
  platform::ShowMessageDialog(msg_get(kMsgXrefNestedMissingA) + path + msg_get(kMsgXrefNestedMissingB),
                              platform::kMtWarning, platform::kMbOK);
}

void xref_msg_circular(const std::string& path) {
  platform::ShowMessageDialog(msg_get(kMsgXrefCircularA) + path + msg_get(kMsgXrefCircularB), platform::kMtWarning,
                              platform::kMbOK);
}

void xref_msg_circular_list(const std::vector<std::string>& paths) {
  std::string text = msg_get(kMsgXrefCircularList) + "\r\n\r\n";
  for (size_t i = 0; i < paths.size(); ++i) text += (i ? "\r\n" : "") + paths[i];
  if (text.size() > 255) text.resize(255);
  platform::ShowMessageDialog(text, platform::kMtWarning, platform::kMbOK);
}

}  // namespace krvn
