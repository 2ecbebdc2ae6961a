#include "dialogs/xref_manager.h"

#include <algorithm>
#include <cstring>

#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_store.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/stored_entity.h"
#include "database/undo_buffer.h"
#include "database/undo_scopes.h"
#include "database/upcalls.h"
#include "database/views.h"
#include "display/redraw.h"
#include "files/drawing_names.h"
#include "files/xref_attributes.h"
#include "files/xref_bind.h"
#include "files/xref_instances.h"
#include "files/xref_layer_states.h"
#include "files/xref_spaces.h"
#include "files/xref_walk.h"

namespace krvn {

namespace {

constexpr double kDefaultSpacing = 384.0;
constexpr size_t kNameWidth = 81;

// Shown as a distance of the drawing's units, so that reading the text back
// gives the stored spacing.
std::string SpacingText(double v) { return cvdisst(v); }

std::string LineTypeText(int32_t n) {
  std::string name;
  if (n > 0 && Styles().LineTypeName(n, name)) return name;
  if (n > 0) return std::to_string(n);
  return msg_get(kMsgXrefMgrNoLineType);
}

int32_t LineTypeNumber(const std::string& name) {
  if (name.empty() || name == msg_get(kMsgXrefMgrNoLineType)) return 0;
  for (int32_t n = 1; n < 256; ++n) {
    std::string t;
    if (Styles().LineTypeName(n, t) && SameTextIgnoringCase(t, name)) return n;
  }
  // A type without a table shows its number.
  char* end = nullptr;
  const long v = std::strtol(name.c_str(), &end, 10);
  return end && *end == 0 && v > 0 && v < 256 ? static_cast<int32_t>(v) : 0;
}

lgl_addr AddrFromAtr(const AtrRecord& a) {
  lgl_addr v;
  const auto* p = reinterpret_cast<const uint8_t*>(&a) + offsetof(AtrRecord, value);
  std::memcpy(&v, p, sizeof v);
  return v;
}

bool AddAddrAtr(EntRecord& e, const char* name, lgl_addr v) {
  AtrRecord a;
  atr_init(a, kAtrPair);
  SetAtrName(a, name);
  auto* p = reinterpret_cast<uint8_t*>(&a) + offsetof(AtrRecord, value);
  std::memcpy(p, &v, sizeof v);
  return atr_add2ent(a, e);
}

void LoadHighlight(const EntRecord& e, TKVHiLite& h) {
  int32_t on = 0, colour = 0, ltype = 0;
  double spacing = 0;
  xref_hilite_get(e, on, colour, spacing, ltype);
  AtrRecord stored;
  h.editedOn = (on & 1) ? 1 : 0;
  h.editedColor = std::clamp(colour, 0, 255);
  h.editedLineType = LineTypeText(ltype);
  h.editedSpacing = XrefAtrFind(e, kXrefSpacingAtr, stored) ? SpacingText(spacing) : "1.0";
  h.Commit();
}

XrefItem MakeItem(const EntRecord& e, const std::string& listText, const std::string& unique,
                  const std::string& path, const std::string& display) {
  auto x = std::make_shared<TKVSymbXRef>();
  x->listText = listText;
  x->uniqueName = unique;
  x->referencePath = path;
  x->displayName = display;
  x->instance = e.addr;
  x->nesting = e.xref.xrefopt3;
  x->hatchShown = e.xref.xrefopt1;
  x->fillShown = e.xref.xrefopt2;
  x->viewLink = XrefViewLinked(e) ? 1 : 0;
  x->noClip = e.optbytes[6];
  LyrRecord own;
  const lgl_addr layer = e.layer;
  if (lyr_get(layer, own)) x->layerName = GetFullLayerName(own);
  LoadHighlight(e, *x);
  for (const LyrRecord& l : Layers(xref_space(e))) {
    TKVLayer t;
    t.layerName = LayerKey(l);
    t.displayName = TrimBlanks(GetFullLayerName(l));
    AtrRecord found;
    t.editedShown = xref_findlyr(e, t.layerName, found) ? 1 : 0;
    t.editedLineType = msg_get(kMsgXrefMgrNoLineType);
    XrefLayerHilite block;
    if (t.editedShown && xref_layer_hilite(found, block)) {
      t.editedOn = (block.on & 1) ? 1 : 0;
      t.editedColor = std::clamp(block.colour, 0, 255);
      t.editedLineType = LineTypeText(block.ltype);
      t.editedSpacing = SpacingText(block.spacing);
    }
    t.Commit();
    t.loadedShown = t.editedShown;
    x->layers.push_back(t);
  }
  AtrRecord last;
  if (XrefAtrFind(e, kXrefLastViewAtr, last)) x->lastView = AddrFromAtr(last);
  const TXRefAddrSpcList* list = CurrentXRefList();
  const TXRefAddrSpcObject* item = list ? list->Item(e.xref.xrefidx) : nullptr;
  if (item && item->header && item->space) {
    ChainWalkGuard guard;
    ViewRecord v;
    for (lgl_addr a = item->header->sv.Get<lgl_addr>(kSvFirstView);
         !isnil(a) && guard.Visit(a) && view_getin(item->space, v, a); a = v.next) {
      if (v.isSheet) continue;
      x->views.push_back(ViewRec{ViewName(v), v.lyrFirst, item->space, v.addr});
    }
  }
  return x;
}

void EraseOnce(const EntRecord& e, bool visible, bool& erased, bool& refresh) {
  if (erased || !visible) return;
  ent_draw_dl(e, 0, true);
  erased = true;
  refresh = true;
}

bool ReadInstance(const XrefItem& x, EntRecord& e) { return ent_get(e, x->instance, false) && e.kind == kEntXRef; }

bool Writable(const EntRecord& e) {
  const lgl_addr layer = e.layer;
  return lyr_writable(layer, ActiveAddrSpace());
}

double SpacingValue(const std::string& edited, const std::string& loaded, double otherwise) {
  double v = 0;
  if (todis(edited, v)) return v;
  if (todis(loaded, v)) return v;
  return otherwise;
}

void WriteLayerList(EntRecord& e, const TKVSymbXRef& x) {
  if (!x.viewChosen) XrefAtrDeleteAll(e, kXrefLastViewAtr);
  XrefAtrDeleteAll(e, kXrefLayerAtr);
  xref_store_ents(e);
  for (const TKVLayer& l : x.layers) {
    if (!l.editedShown) continue;
    std::string v = AnsiUpperCase(TrimBlanks(l.layerName));
    if (v.size() > kNameWidth) v.resize(kNameWidth);
    if (!XrefAtrAddText(e, kXrefLayerAtr, v, kAtrString)) continue;
    AtrRecord added;
    if (l.editedOn && xref_findlyr(e, v, added)) {
      XrefLayerHilite h;
      h.on = 1;
      h.colour = l.editedColor;
      h.ltype = LineTypeNumber(l.editedLineType);
      h.spacing = static_cast<float>(SpacingValue(l.editedSpacing, l.loadedSpacing, 0.0));
      xref_set_layer_hilite(added, h);
      atr_update(added);
    }
    xref_store_ents(e);
  }
}

void WriteHighlight(EntRecord& e, const TKVSymbXRef& x) {
  for (const char* n : {kXrefHiliteAtr, kXrefColorAtr, kXrefLtypeAtr, kXrefSpacingAtr}) XrefAtrDeleteAll(e, n);
  XrefAtrAddInt(e, kXrefHiliteAtr, x.editedOn) && XrefAtrAddInt(e, kXrefColorAtr, x.editedColor) &&
      XrefAtrAddInt(e, kXrefLtypeAtr, LineTypeNumber(x.editedLineType)) &&
      XrefAtrAddReal(e, kXrefSpacingAtr, SpacingValue(x.editedSpacing, x.loadedSpacing, kDefaultSpacing));
}

}  // namespace

bool TKVHiLite::Changed() const {
  return loadedOn != editedOn || loadedColor != editedColor || loadedLineType != editedLineType ||
         loadedSpacing != editedSpacing;
}

void TKVHiLite::Commit() {
  loadedOn = editedOn;
  loadedColor = editedColor;
  loadedLineType = editedLineType;
  loadedSpacing = editedSpacing;
}

void TKVHiLite::CopyEdited(const TKVHiLite& from) {
  editedOn = from.editedOn;
  editedColor = from.editedColor;
  editedLineType = from.editedLineType;
  editedSpacing = from.editedSpacing;
}

void TKVHiLite::ClearEdited() {
  editedOn = 0;
  editedColor = 0;
  editedLineType = msg_get(kMsgXrefMgrNoLineType);
  editedSpacing = "1.0";
}

std::string XrefListName(const std::string& path, std::vector<std::string>& used) {
  auto taken = [&](const std::string& n) {
    return std::any_of(used.begin(), used.end(), [&](const std::string& u) { return SameTextIgnoringCase(u, n); });
  };
  std::string name = path;
  if (taken(name)) {
    const std::string folder = FolderOf(path);
    const size_t dot = path.rfind('.');
    const bool hasExt = dot != std::string::npos && dot >= folder.size();
    const std::string stem = hasExt ? path.substr(0, dot) : path;
    const std::string ext = hasExt ? path.substr(dot) : std::string();
    for (int k = 1; k < 1000000 && taken(name); ++k) name = stem + "(" + std::to_string(k) + ")" + ext;
  }
  used.push_back(name);
  return name;
}

XrefManagerModel::NestedSettings XrefManagerModel::DrawingNestedSettings() {
  return NestedSettings{SavevarXrefOverrideNested(), SavevarXrefSwitchesNested(), SvNestedClipsMerge()};
}

void XrefManagerModel::FillLists() {
  // Shared objects: dropping the lists frees them, whichever list held them.
  for (auto& l : lists_) l.clear();
  currentIndex = -1;
  missingReported = false;
  bool missing = false;
  std::vector<std::string> used;
  const std::string separator = msg_get(kMsgXrefMgrSeparator);
  for (const EntRecord& e : XrefInstances()) {
    if (!OwnerDrawingOfEntity(e)) continue;
    std::string path;
    if (!xref_refname(e, path)) continue;
    std::string found = path;
    if (!xref_findfile(found, 255)) {
      // Listed nowhere and reported once; the drawing is not touched.
      missing = true;
      continue;
    }
    const std::string name = XrefListName(path, used);
    std::string display;
    XrefAtrText(e, kXrefDispNameAtr, display);
    const bool named = !display.empty();
    XrefItem x = MakeItem(e, named ? display + separator + name : name, named ? name : std::string(), path,
                          display);
    if (eq_lgl_addr(x->instance, preselected)) currentIndex = static_cast<int32_t>(lists_[kListInstances].size());
    lists_[kListInstances].push_back(std::move(x));
  }
  if (missing) {
    xref_msg_missing();
    missingReported = true;
  }
}

void XrefManagerModel::MoveSelected(XrefMgrList from, XrefMgrList to, std::vector<int32_t> indexes) {
  std::sort(indexes.begin(), indexes.end());
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  auto& src = lists_[from];
  std::vector<XrefItem> moving;
  for (int32_t i : indexes)
    if (i >= 0 && i < static_cast<int32_t>(src.size())) moving.push_back(src[static_cast<size_t>(i)]);
  for (auto it = indexes.rbegin(); it != indexes.rend(); ++it)
    if (*it >= 0 && *it < static_cast<int32_t>(src.size())) src.erase(src.begin() + *it);
  for (auto& x : moving) lists_[to].push_back(std::move(x));
  currentIndex = -1;
}

void XrefManagerModel::EndRename(int32_t index, const std::string& text, bool cancelled) {
  auto& l = lists_[kListInstances];
  if (cancelled || index < 0 || index >= static_cast<int32_t>(l.size())) return;
  EntRecord e;
  if (!ReadInstance(l[static_cast<size_t>(index)], e)) return;
  {
    NestedStep step;
    XrefAtrDeleteAll(e, kXrefDispNameAtr);
    if (!text.empty()) XrefAtrAddText(e, kXrefDispNameAtr, text, kAtrLongString);
  }
  if (TKVUndoBuf* undo = GetCurrentUndoBuf()) undo->AddStop();
  preselected = e.addr;
  FillLists();
}

void XrefManagerModel::ChooseView(int32_t index, int32_t view) {
  auto& l = lists_[kListInstances];
  if (index < 0 || index >= static_cast<int32_t>(l.size())) return;
  TKVSymbXRef& x = *l[static_cast<size_t>(index)];
  if (view < 0 || view >= static_cast<int32_t>(x.views.size())) return;
  const ViewRec& v = x.views[static_cast<size_t>(view)];
  x.viewChosen = 1;
  for (TKVLayer& t : x.layers) t.editedShown = 0;
  EntRecord e;
  if (ReadInstance(l[static_cast<size_t>(index)], e)) {
    XrefAtrDeleteAll(e, kXrefLastViewAtr);
    AddAddrAtr(e, kXrefLastViewAtr, v.addr);
    xref_store_ents(e);
    x.lastView = v.addr;
  }
  // The view's layer list: blocks of six addresses, nil entries free.
  ChainWalkGuard guard;
  ListRecord node;
  for (lgl_addr a = v.layers; !isnil(a) && guard.Visit(a) && list_getin(v.space, node, a); a = node.next) {
    for (int i = 0; i < kListEntries; ++i) {
      const lgl_addr entry = node.entries[i];
      LyrRecord layer;
      if (isnil(entry) || !ReadLayerRecord(v.space, entry, layer)) continue;
      const std::string name = TrimBlanks(GetFullLayerName(layer));
      for (TKVLayer& t : x.layers)
        if (SameTextIgnoringCase(t.displayName, name)) t.editedShown = 1;
    }
  }
}

void XrefManagerModel::ApplyChanges() {
  ShowBusyCursor(true);
  bool refresh = false;
  {
    NestedStep step;
    if (TKVUndoBuf* undo = GetCurrentUndoBuf()) undo->SetStepName(msg_get(kMsgXrefMgrCaption));
    for (const XrefItem& item : lists_[kListInstances]) {
      TKVSymbXRef& x = *item;
      EntRecord e;
      if (!ReadInstance(item, e) || !Writable(e)) continue;
      const lgl_addr layer = e.layer;
      const bool visible = lyr_ontestcur(layer);
      bool erased = false;
      if (x.hatchShown != e.xref.xrefopt1 || x.fillShown != e.xref.xrefopt2) {
        EraseOnce(e, visible, erased, refresh);
        e.xref.xrefopt1 = x.hatchShown;
        e.xref.xrefopt2 = x.fillShown;
        ent_update(e);
      }
      bool layersChanged = false;
      for (const TKVLayer& t : x.layers)
        if (t.editedShown != t.loadedShown || t.Changed()) layersChanged = true;
      if (layersChanged) EraseOnce(e, visible, erased, refresh);
      if (x.nesting != e.xref.xrefopt3) {
        EraseOnce(e, visible, erased, refresh);
        xref_attach(e, true, true, false, false, x.nesting != 0 ? 1 : 0);
        ReadInstance(item, e);
      }
      if (x.viewLink != (XrefViewLinked(e) ? 1 : 0)) {
        SetXrefViewLinked(e, x.viewLink != 0);
        ent_update(e);
      }
      if (x.noClip != e.optbytes[6]) {
        EraseOnce(e, visible, erased, refresh);
        e.optbytes[6] = x.noClip;
        ent_update(e);
      }
      if (layersChanged) {
        WriteLayerList(e, x);
        xref_extents(e, true);
      }
      if (x.Changed()) {
        EraseOnce(e, visible, erased, refresh);
        WriteHighlight(e, x);
      }
      if (erased && visible && ReadInstance(item, e)) ent_draw_dl(e, 1, true);
    }
    auto workOff = [&](XrefMgrList which, auto act) {
      auto& l = lists_[which];
      while (!l.empty()) {
        const XrefItem item = l.front();
        l.erase(l.begin());
        EntRecord e;
        if (ReadInstance(item, e) && OwnerDrawingOfEntity(e)) act(e);
      }
    };
    workOff(kListDelete, [&](EntRecord& e) {
      if (!Writable(e)) return;
      const lgl_addr layer = e.layer;
      if (lyr_ontestcur(layer)) {
        ent_draw_dl(e, 0, true);
        refresh = true;
      }
      ent_del(e);
    });
    auto reattach = [&](EntRecord& e, bool keepLayers) {
      const lgl_addr layer = e.layer;
      const bool visible = lyr_ontestcur(layer);
      if (visible) ent_draw_dl(e, 0, true);
      xref_attach(e, keepLayers, false, false, false, 0);
      if (visible) ent_draw_dl(e, 1, true);
    };
    workOff(kListRefresh, [&](EntRecord& e) { reattach(e, true); });
    workOff(kListReload, [&](EntRecord& e) {
      if (Writable(e)) reattach(e, false);
    });
    workOff(kListBind, [&](EntRecord& e) {
      if (!Writable(e)) return;
      XrefBindOptions o;
      o.listedLayersOnly = bindMode == kBindShownLayers;
      o.asSymbol = bindMode == kBindAsSymbol;
      o.replace = true;
      xref_bind(e, o);
      refresh = true;
    });
    if (!(nested == shownNested)) {
      // Each instance shows the change: drawn off with the old settings,
      // on with the new.
      for (const EntRecord& e : XrefInstances()) {
        const lgl_addr layer = e.layer;
        if (!lyr_ontestcur(layer)) continue;
        SetSavevarXrefOverrideNested(shownNested.inheritHilite);
        SetSavevarXrefSwitchesNested(shownNested.inheritHatchFill);
        ent_draw_dl(e, 0, true);
        SetSavevarXrefOverrideNested(nested.inheritHilite);
        SetSavevarXrefSwitchesNested(nested.inheritHatchFill);
        SetSvNestedClipsMerge(nested.mergeClips);
        ent_draw_dl(e, 1, true);
        refresh = true;
      }
      SetSavevarXrefOverrideNested(nested.inheritHilite);
      SetSavevarXrefSwitchesNested(nested.inheritHatchFill);
      SetSvNestedClipsMerge(nested.mergeClips);
      shownNested = nested;
    }
  }
  if (TKVUndoBuf* undo = GetCurrentUndoBuf()) undo->AddStop();
  if (refresh) Display().CopyBackBuffer();
  ShowBusyCursor(false);
}

}  // namespace krvn
