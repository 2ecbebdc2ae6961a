#include "display/entity_visibility.h"

#include <algorithm>
#include <map>

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/entity_text.h"
#include "database/object_lists.h"
#include "display/drawing_surface.h"

namespace krvn {

bool plot_output = false;
bool view_filter_on = false;

namespace {

struct WindowCaches {
  TObjectListAddr order;  // ent_vis_check: the layer's two view flags
  TObjectListAddr scale;  // ent_vis_scale: view flags, thresholds, has-scale
  bool show2d = true;
  bool show3d = true;
};

std::map<const DrawingSurface*, WindowCaches>& AllCaches() {
  static std::map<const DrawingSurface*, WindowCaches> caches;
  return caches;
}

WindowCaches& Caches() { return AllCaches()[ActiveSurface()]; }

KRVN_GLOBAL_RESET([] {
  AllCaches().clear();
  plot_output = false;
  view_filter_on = false;
});

bool TagsOn() { return Savevar.Flag(kSavevarLayer2D3DTags); }

// The layer facts the tests need.
struct LayerFacts {
  bool show2d = false;
  bool show3d = false;
  bool hasMin = false;
  bool hasMax = false;
  int32_t minIndex = 0;
  int32_t maxIndex = 0;
};

// False when the entity's layer cannot be read. A layer tagged both 2D-only
// and 3D-only is repaired: it loses both tags (with undo) and is shown in
// every view.
bool ReadFacts(const EntRecord& e, LayerFacts& f) {
  LyrRecord r;
  if (!ReadLayerRecord(AddrSpaceFromId(e.space), e.layer, r)) return false;
  lyr_show2d3d(r, f.show2d, f.show3d);
  if (f.show2d && f.show3d) {
    lyr_setshow2d3d(r, false, false);
    f.show2d = f.show3d = false;
  }
  AtrRecord minAtr;
  AtrRecord maxAtr;
  lyr_getminmaxscale(r, f.hasMin, f.hasMax, minAtr, maxAtr);
  f.minIndex = minAtr.value.intVal;
  f.maxIndex = maxAtr.value.intVal;
  return true;
}

bool ViewRule(bool show2d, bool show3d, int32_t viewMode, int32_t extra) {
  if (show2d) return viewMode == 0 && extra == 0;
  if (show3d) return viewMode != 0 || extra != 0;
  return true;
}

int32_t ScaleCount() { return std::clamp(SavevarScaleCount(), 0, kScaleEntries); }

// A scale index the list does not have sets no limit.
bool IndexValid(int32_t i) { return i >= 1 && i <= ScaleCount(); }

// The display-scale thresholds; 0 when there is none. The neighbour of the
// first or last scale is that scale itself.
double MinThreshold(const LayerFacts& f) {
  if (!f.hasMin || !IndexValid(f.minIndex)) return 0;
  const int32_t i = f.minIndex;
  if (ScaleTable.currentIndex == i) return ScaleEntryFactor(i);
  return (ScaleEntryFactor(i) + ScaleEntryFactor(std::min(i + 1, ScaleCount()))) / 2;
}
double MaxThreshold(const LayerFacts& f, bool currentCounts) {
  if (!f.hasMax || !IndexValid(f.maxIndex)) return 0;
  const int32_t j = f.maxIndex;
  if (currentCounts ? ScaleTable.currentIndex == j : j == 1) return ScaleEntryFactor(j);
  return (ScaleEntryFactor(j) + ScaleEntryFactor(std::max(j - 1, 1))) / 2;
}

bool ScreenScaleRule(double minThr, double maxThr) {
  const double s = ScaleTable.currentFactor;
  if (minThr != 0 && !(s >= minThr)) return false;
  if (maxThr != 0 && !(s <= maxThr)) return false;
  return true;
}

// The printed rule: the current scale index lies between the two limits.
bool PrintScaleRule(const LayerFacts& f) {
  const int32_t cur = ScaleTable.currentIndex;
  if (f.hasMin && IndexValid(f.minIndex) && !(f.minIndex >= cur)) return false;
  if (f.hasMax && IndexValid(f.maxIndex) && !(cur >= f.maxIndex)) return false;
  return true;
}

}  // namespace

void lyr_vis_toggles_set(DrawingSurface* window, bool show2d, bool show3d) {
  WindowCaches& w = AllCaches()[window];
  w.show2d = show2d;
  w.show3d = show3d;
}

bool lyr_vis_view(const LyrRecord& r) {
  if (!TagsOn() && !view_filter_on) return true;
  const WindowCaches& w = Caches();
  if (w.show2d && w.show3d) return true;
  bool show2d = false;
  bool show3d = false;
  lyr_show2d3d(r, show2d, show3d);
  if (!show2d && !show3d) return true;
  if (show2d && w.show2d) return true;
  return show3d && w.show3d;
}

bool ent_vis_check(const EntRecord& e, int32_t viewMode, int32_t extra, bool noList, bool print) {
  if (!TagsOn()) return true;
  const bool cacheable = !print && !plot_output && !noList;
  WindowCaches& w = Caches();
  const lgl_addr layer = e.layer;
  if (cacheable) {
    const int32_t at = LyrAddrList_IndexOf(w.order, layer);
    if (at >= 0) {
      const TLyrAddrObj* o = w.order.Items(at);
      return ViewRule(o->Flag1 != 0, o->Flag2 != 0, viewMode, extra);
    }
  }
  LayerFacts f;
  if (!ReadFacts(e, f)) return true;
  if (cacheable)
    LyrAddrList_Add(w.order, layer, false, f.show2d, f.show3d, f.hasMax ? f.maxIndex : 0,
                    f.hasMin ? f.minIndex : 0);
  if (!ViewRule(f.show2d, f.show3d, viewMode, extra)) return false;
  return !(print || plot_output) || PrintScaleRule(f);
}

bool ent_vis_attr(const EntRecord& e, int32_t viewMode) {
  if (!TagsOn()) return true;
  LayerFacts f;
  if (!ReadFacts(e, f)) return true;
  if (!ViewRule(f.show2d, f.show3d, viewMode, 0)) return false;
  if (plot_output) return PrintScaleRule(f);
  return ScreenScaleRule(MinThreshold(f), MaxThreshold(f, true));
}

bool ent_vis_kind(const EntRecord& e, int32_t viewMode) {
  if (!TagsOn()) return true;
  LayerFacts f;
  if (!ReadFacts(e, f)) return true;
  return ViewRule(f.show2d, f.show3d, viewMode, 0);
}

bool ent_vis_scale(const EntRecord& e, int32_t viewMode) {
  if (!TagsOn()) return true;
  WindowCaches& w = Caches();
  const lgl_addr layer = e.layer;
  bool show2d = false;
  bool show3d = false;
  double minThr = 0;
  double maxThr = 0;
  const int32_t at = LyrAddrList_IndexOf(w.scale, layer);
  if (at >= 0) {
    const TLyrAddrObj* o = w.scale.Items(at);
    show2d = o->Flag1 != 0;
    show3d = o->Flag2 != 0;
    if (o->Flag3) {
      minThr = o->Value1;
      maxThr = o->Value2;
    }
  } else {
    LayerFacts f;
    if (!ReadFacts(e, f)) return true;
    show2d = f.show2d;
    show3d = f.show3d;
    minThr = MinThreshold(f);
    maxThr = MaxThreshold(f, false);
    LyrAddrList_Add(w.scale, layer, minThr != 0 || maxThr != 0, show2d, show3d, minThr, maxThr);
  }
  if (!view_filter_on && !ViewRule(show2d, show3d, viewMode, 0)) return false;
  return ScreenScaleRule(minThr, maxThr);
}

void ent_vis_cache_drop(lgl_addr layer) {
  WindowCaches& w = Caches();
  while (LyrAddrList_Remove(w.order, layer) >= 0) {
  }
  while (LyrAddrList_Remove(w.scale, layer) >= 0) {
  }
}

void ent_vis_cache_clear(const DrawingSurface* window) {
  const auto it = AllCaches().find(window);
  if (it == AllCaches().end()) return;
  it->second.order.Clear();
  it->second.scale.Clear();
}

void ent_vis_window_gone(const DrawingSurface* window) { AllCaches().erase(window); }

bool ent_printable(const EntRecord& e, bool colourSwitch) {
  const int32_t kind = e.kind;
  if (kind == kEntDimension || kind == kEntSymbol || kind == kEntXRef) return true;
  return ArrowHasHead(e) || ent_is_boxed_obj(e) || colourSwitch;
}

bool ent_penadmits(const EntRecord& e, int32_t pen) {
  const int32_t kind = e.kind;
  return pen != 0 || kind == kEntDimension || kind == kEntSymbol || kind == kEntXRef || ArrowHasHead(e) ||
         ent_is_boxed_obj(e) || kind == kEntCutOut;
}

bool ent_is_boxed_obj(const EntRecord& e) {
  const int32_t kind = e.kind;
  return kind == kEntPlainText || kind == kEntRtfText || kind == kEntWall || kind == kEntDoor ||
         kind == kEntWindow;
}

bool ent_is_text_like(const EntRecord& e, bool withDimensions) {
  const int32_t kind = e.kind;
  return kind == kEntText || kind == kEntPlainText || kind == kEntRtfText || (kind == kEntDimension && withDimensions);
}

}  // namespace krvn
