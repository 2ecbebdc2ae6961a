#include "files/xref_hooks.h"

#include "commands/input_delivery.h"
#include "database/entity_store.h"
#include "display/entity_extent.h"
#include "files/drawing_audit.h"
#include "files/post_open_fixups.h"
#include "files/xref_attributes.h"
#include "files/xref_draw.h"
#include "files/xref_instances.h"
#include "files/xref_layer_states.h"
#include "geometry/matrix.h"
#include "layers_symbols/layer_views.h"

namespace krvn {

bool XrefFileHooks::XrefLoaded(const EntRecord& e) { return xref_loaded(e); }

void XrefFileHooks::XrefReleaseSpace(EntRecord& e) { xref_release(e); }

void XrefFileHooks::XrefRebind(EntRecord& e) { xref_repath(e, std::string(), true, false); }

bool XrefFileHooks::XrefExtent(const EntRecord& e, point& min, point& max) {
  point lo{0, 0, 0}, hi{0, 0, 0};
  if (!XrefAtrPoint(e, kXrefMinAtr, lo) || !XrefAtrPoint(e, kXrefMaxAtr, hi)) return FileHooks::XrefExtent(e, min, max);
  box_xform(lo, hi, mat4{e.matrix});
  min = lo;
  max = hi;
  return true;
}

void XrefFileHooks::XrefExtentsUpdate(const EntRecord& e, bool flag) {
  if (!xref_loaded(e)) return;
  EntRecord fresh;
  if (!ent_get(fresh, e.addr, false)) return;
  xref_extents(fresh, flag);
}

void XrefFileHooks::ForEachSelfXRef(const SelfXRefVisitor& visit) {
  for (const EntRecord& e : XrefInstances())
    if (e.xref.xrefidx == kXrefSelf) visit(ActiveAddrSpace(), e.atrfirst);
}

bool XrefFileHooks::PostOpenFixups(int32_t convertedFrom, bool full, bool isDrawing) {
  return krvn::PostOpenFixups(convertedFrom, full, isDrawing);
}

void XrefFileHooks::AuditQuestion() { DrawingAuditQuestion(); }

void XrefFileHooks::XrefAttributeFixup(EntRecord& e, int32_t mode) { xref_dedupe_attrs(e, mode != 0); }

void XrefFileHooks::XrefClipOutline(const EntRecord& inst, PipeCtx& c, const mat4& m, XrefOutlineLineFn line,
                                    XrefOutlinePointFn pt, int32_t mode) {
  if (!xref_clipon(inst, false)) return;
  const int32_t index = inst.xref.xrefidx;
  xref_draw_clip_outline(inst, index, c, true, m, line, pt, mode);
}

void XrefFileHooks::XrefViewRestore(const std::string& viewName) { xref_view_restore(viewName); }
void XrefFileHooks::XrefViewRename(const std::string& oldName, const std::string& newName) {
  xref_view_rename(oldName, newName);
}

void XrefFileHooks::XrefSymRefresh(const std::string& viewName) { xrefSymRefresh(viewName); }

}  // namespace krvn
