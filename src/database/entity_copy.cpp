#include "database/entity_copy.h"

#include <cstring>

#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/entity_store.h"
#include "database/entity_voids.h"
#include "database/poly_vertices.h"
#include "database/polyline_voids.h"
#include "database/selection_sets.h"
#include "database/stored_entity.h"
#include "database/upcalls.h"
#include "database/stored_texts.h"

namespace krvn {

bool ent_copyto(TKVAddrSpace* target, const EntRecord& source, EntRecord& out, bool keepSelection,
                bool /*referenceCopy*/, bool keepAttributes, LyrRecord& layer) {
  if (!target) return false;
  TKVAddrSpace* from = AddrSpaceFromId(source.space);
  out = source;
  out.addr = NilAddr();
  // Line types, line styles and materials are numbers of each drawing's own
  // tables: the style and material services map them by name.
  if (from && from != target) {
    int32_t lineType = out.ltype;
    uint8_t winStyle = out.winltype;
    Styles().MapEntLineTypes(from, target, lineType, winStyle);
    out.ltype = lineType;
    out.winltype = winStyle;
    int16_t material = out.material;
    if (Materials().Remap(from, target, material)) out.material = material;
  }
  EntProps props;
  VoidOwnerProps(props, out);

  // Owned records of the source must not be named by the copy before they
  // are copied into the target.
  switch (out.kind) {
    case kEntPolyline:
      out.pline.vfirst = NilAddr();
      out.pline.vlast = NilAddr();
      out.pline.voidfirst = NilAddr();
      out.pline.voidlast = NilAddr();
      break;
    case kEntRevolution:
      out.rev.vfirst = NilAddr();
      out.rev.vlast = NilAddr();
      break;
    case kEntPolygon:
    case kEntSlab:
      out.poly.voidfirst = NilAddr();
      out.poly.voidlast = NilAddr();
      break;
    default:
      if (ent_isobject(out)) out.space = AddrSpaceIdOf(target);
      break;
  }
  out.grpend = 0;
  out.matrix = mat4{source.matrix};

  // The writer checks a polyline's or revolution's outline, so that chain
  // is copied first and released again when the entity cannot be written.
  bool ok = true;
  const bool ownsChain = out.kind == kEntPolyline || out.kind == kEntRevolution;
  lgl_addr vf = NilAddr(), vl = NilAddr();
  if (ownsChain) {
    const lgl_addr sourceFirst = out.kind == kEntPolyline ? lgl_addr{source.pline.vfirst} : lgl_addr{source.rev.vfirst};
    ok = polyvert_copychain(sourceFirst, vf, vl, target, from);
    if (out.kind == kEntPolyline) {
      out.pline.vfirst = vf;
      out.pline.vlast = vl;
    } else {
      out.rev.vfirst = vf;
      out.rev.vlast = vl;
    }
  }

  lgl_addr addr;
  int32_t count = layer.entcount;
  lgl_addr first = layer.entfirst, last = layer.entlast;
  EntExtents ext{layer.extmin, layer.extmax};
  if (!WriteNewEntity(target, out, props, layer.addr, addr, count, nullptr, &ext, true, last, first, true)) {
    if (ownsChain) polyvert_delall(target, vf, vl);
    return false;
  }
  layer.entfirst = first;
  layer.entlast = last;
  layer.entcount = count;
  layer.extmin = ext.min;
  layer.extmax = ext.max;

  switch (out.kind) {
    case kEntPolyline: {
      if (ok && !isnil(source.pline.voidfirst)) {
        lgl_addr df = NilAddr(), dl = NilAddr();
        ok = plvoid_copyall(source.pline.voidfirst, df, out.addr, dl, target, from);
        out.pline.voidfirst = df;
        out.pline.voidlast = dl;
      }
      break;
    }
    case kEntPolygon:
    case kEntSlab:
      if (!isnil(source.poly.voidfirst)) {
        lgl_addr df = NilAddr(), dl = NilAddr();
        ok = void_copyall(source.poly.voidfirst, df, dl, out.addr, target, from);
        out.poly.voidfirst = df;
        out.poly.voidlast = dl;
      }
      break;
    case kEntSymbol:
      if (!isnil(source.sym.symdata)) {
        lgl_addr d = NilAddr();
        ok = WriteStoredStr(target, d, ReadStoredStr(from, source.sym.symdata));
        out.sym.symdata = d;
      }
      break;
    case kEntAtrText: {
      lgl_addr own = NilAddr(), b2 = NilAddr(), shared = NilAddr();
      ok = WriteStoredStr(target, own, ReadStoredStr(from, source.atext.atown)) &&
           WriteStoredStr(target, b2, ReadStoredStr(from, source.atext.atblob2)) &&
           WriteStoredStr(target, shared, ReadStoredStr(from, source.atext.atshared));
      out.atext.atown = own;
      out.atext.atblob2 = b2;
      out.atext.atshared = shared;
      break;
    }
    default:
      break;
  }

  if (!isnil(source.atrfirst) && keepAttributes && from) {
    lgl_addr af = NilAddr(), al = NilAddr();
    const bool copied = atr_copychain(source.atrfirst, af, al, false, false, kAtrOwnerEntity, out.addr, target, from);
    out.atrfirst = af;
    out.atrlast = al;
    ok = ok && copied;
  }
  for (int i = 0; i < 4; ++i) out.extra[i] = source.extra[i];
  out.options = source.options;
  out.pen = source.pen;
  if (keepSelection) {
    const int32_t bits = source.ssbits & 0xFF;
    if (target == ActiveAddrSpace()) {
      for (int32_t n = 0; n < 8; ++n)
        if ((bits >> n) & 1) ssAdd(n, out);
    } else {
      out.ssbits = out.ssbits | bits;
    }
  }
  ent_write_undo(out, false, nullptr, 0, nullptr);
  return ok;
}

bool ent_copy(const EntRecord& source, EntRecord& out, bool toCurrentLayer, bool keepSelection) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return false;
  lgl_addr layerAddr = SavevarCurrentLayer();
  if (!toCurrentLayer && source.space == AddrSpaceIdOf(space)) {
    const lgl_addr own = source.layer;  // copied: the record is packed
    layerAddr = own;
  }
  LyrRecord layer;
  if (!ReadLayerRecord(space, layerAddr, layer)) return false;
  const bool ok = ent_copyto(space, source, out, keepSelection, false, true, layer);
  if (!isnil(out.addr)) WriteLayerRecord(layer, false);
  return ok;
}

}  // namespace krvn
