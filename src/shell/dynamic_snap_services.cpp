#include "shell/dynamic_snap_services.h"

#include "core/drawing_state.h"
#include "database/entity_store.h"
#include "database/snap_points.h"
#include "commands/entity_highlight.h"
#include "display/entity_extent.h"
#include "geometry/number_checks.h"
#include "shell/dynamic_snap.h"
#include "shell/main_window.h"

#include <QtGui/QCursor>
#include <QtWidgets/QMenu>

namespace krvn {

bool ShellPickServices::ObjSnapAt(point& pt, int32_t flag, int32_t /*mode*/) {
  return DynSnapAtPoint(pt, true, flag != 0);
}

bool ShellPickServices::PopupPoint(int32_t type, lgl_addr entity, const point& cursor, const point& /*ref*/,
                                   point& out) {
  EntRecord e;
  if (isnil(entity) || !ent_get(e, entity, false)) return false;
  const int32_t kind = e.kind;
  point p = cursor;
  switch (type) {
    case kSnapGetNearestPoint:
    case kSnapGetRadiusPoint:
      snap_nearest(e, cursor, p);
      break;
    case kSnapGetCenter: {
      point lo, hi;
      if (!ent_extent_calc(e, lo, hi, kExtentPlain, false)) return false;
      p = point{(lo.x + hi.x) / 2.0, (lo.y + hi.y) / 2.0, (lo.z + hi.z) / 2.0};
      break;
    }
    case kSnapGetQuadrantPoint:
      snap_quadrant(e, cursor, p);
      break;
    case kSnapGetCentroid:
      if (kind == kEntPolyline)
        pline_centroidpt(e, p);
      else if (kind == kEntPolygon)
        poly_centroid(e, p);
      else
        return false;
      break;
    case kSnapGetPerpendicularPoint:
      snap_perp(e, cursor, p);
      break;
    case kSnapGetTangentPoint:
      snap_tangent(e, cursor, p);
      break;
    default:
      return false;
  }
  if (!pnt_valid(p)) return false;
  out = p;
  return true;
}

void ShellPickServices::Highlight(const EntRecord& e, bool on) {
  EntRecord copy = e;
  hiliteEnt(on, copy, false, false, true, false);
}

void ShellPickServices::ShowPopup(int32_t which) {
  TfTalvex* main = MainWindow();
  if (!main) return;
  QMenu* menu = which == 1 ? main->PltMenu() : main->CrcMenu();
  // Not modal: the pick returns at once and the menu's choice acts later.
  if (menu) menu->popup(QCursor::pos());
}

ShellPickServices& TheShellPickServices() {
  static ShellPickServices services;
  return services;
}

void InstallShellPickServices() { SetPickServices(&TheShellPickServices()); }

}  // namespace krvn
