#include "plotting/preview/layer_objects.h"

#include "database/layers.h"
#include "database/views.h"

namespace krvn {

int32_t TLayerObjectsList::IndexOfAddress(lgl_addr addr) const {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].addr.page == addr.page && items[i].addr.offset == addr.offset) return static_cast<int32_t>(i);
  return -1;
}

int32_t TLayerObjectsList::MarkUsed(lgl_addr addr) {
  const int32_t i = IndexOfAddress(addr);
  if (i >= 0) items[static_cast<size_t>(i)].used = true;
  return i;
}

TLayerObjectsList BuildLayerList() {
  TLayerObjectsList list;
  // A damaged chain must not hold the preview: at most as many layers as
  // a drawing's address space can hold.
  int32_t guard = 0;
  for (lgl_addr a = lyr_first(); !isnil(a) && guard < 1'000'000; a = lyr_next(a), ++guard) {
    LyrRecord r;
    if (!lyr_get(a, r)) break;
    list.Add(a, LyrFullName(r), 1);
  }
  ViewRecord v;
  for (int32_t n = 1; n < 100'000 && view_getnth(n, v); ++n) {
    const lgl_addr addr = v.addr;
    if (v.isSheet != 1) continue;
    list.Add(addr, ViewName(v), 2);
  }
  return list;
}

}  // namespace krvn
