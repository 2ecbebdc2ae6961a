#include "display/surface_list_port.h"

#include "core/point.h"
#include "display/display_list.h"
#include "display/display_list_port.h"

namespace krvn {

namespace {

class ListPort final : public DisplayListPort {
 public:
  bool Active() override {
    const KVDispList* l = ActiveDispList();
    return l && dl_is_on(*l);
  }
  bool Recording() override {
    const KVDispList* l = ActiveDispList();
    return l && dl_ent_open(*l);
  }
  bool AddLine(int32_t /*colour*/, int32_t /*width*/, int32_t /*mode*/, double x1, double y1, double x2,
               double y2) override {
    KVDispList* l = ActiveDispList();
    return l && dl_add_line(*l, point{x1, y1, 0}, point{x2, y2, 0});
  }
  bool AddMarker(point at, int32_t kind, int32_t /*mode*/, int32_t /*colour*/) override {
    KVDispList* l = ActiveDispList();
    return l && dl_add_point(*l, at, kind);
  }
  void ViewStore(const ViewTransform& xform, int32_t rect) override {
    if (KVDispList* l = ActiveDispList()) dl_view_store(*l, rect, xform);
  }
};

ListPort g_surfacePort;

}  // namespace

DisplayListPort& SurfaceListPort() { return g_surfacePort; }

bool DisplayListPortIsList() { return &DisplayList() == &g_surfacePort; }

}  // namespace krvn
