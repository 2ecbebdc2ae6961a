// The instance walkers of poly3_ent: a symbol instance's definition and an
// external reference's shown layers are tessellated member by member with
// the instance's matrix in front of the caller's, under the same nesting
// limit and symbol-layer rules as the drawing walkers; an object entity
// hands over the entities it generates. A definition or a drawing met again
// inside itself is not walked a second time, so a damaged drawing whose
// instances hold each other ends instead of multiplying.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/preferences.h"
#include "core/short_strings.h"
#include "database/layer_names.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/object_entities.h"
#include "database/paper_scale.h"
#include "database/xref_index.h"
#include "display/entity_visibility.h"
#include "display/open_walks.h"
#include "layers_symbols/symbol_layers.h"
#include "database/symbol_table.h"
#include "processing3d/tessellation/poly3_ent.h"
#include "processing3d/tessellation/tessellators.h"

namespace krvn {

uint8_t TessLayerMaterials = 0;

namespace {

constexpr int32_t kTessMaxNesting = 50;

OpenWalks g_tessOpenWalks;

void TessLayerMaterial(TKVAddrSpace* space, EntRecord& child) {
  if (!TessLayerMaterials || child.material != 0 || !space) return;
  LyrRecord l;
  if (ReadLayerRecord(space, child.layer, l)) child.material = l.material;
}

}  // namespace

void sym_tess(PipeCtx& c, const EntRecord& inst, const mat4& m, TessCallback cb, uint8_t normals) {
  mat4 im = inst.matrix;
  const bool paperInst = inst.scaledep == 1;
  if (!c.in_symbol && paperInst) matpaperscale(im, false, false);
  ++c.nest_depth;
  if (c.nest_depth == 1 || c.nest_depth == c.xref_nesting + 1) c.top_instance = inst;
  TKVAddrSpace* space = AddrSpaceFromId(inst.space);
  SymRec def;
  const lgl_addr defAddr = inst.sym.symaddr;
  const uint64_t defKey = lgl_addr_key(defAddr);
  if (c.nest_depth <= kTessMaxNesting && space && !g_tessOpenWalks.IsOpen(inst.space, defKey) &&
      sym_getin(space, def, defAddr, false)) {
    OpenWalks::Scope walking(g_tessOpenWalks, inst.space, defKey);
    TKVAddrSpace* defSpace = AddrSpaceFromId(def.space);
    if (!defSpace) defSpace = space;
    // The members of an enclosing symbol that follow this instance are
    // still inside that symbol.
    const uint8_t outerInSymbol = c.in_symbol;
    c.in_symbol = 1;
    mat4 M;
    matmmat(im, m, M);
    ++c.xform_depth;
    c.last_layer = NilAddr();
    const int32_t layerMode = SvSymbolLayerMode();
    const double paperFactor = paperInst ? cvpaperdis(false, false, 1.0) : 1.0;
    bool layerShown = true;
    ChainWalkGuard guard;
    EntRecord child;
    for (lgl_addr a = def.entfirst;
         !isnil(a) && Interrupted(c) == 0 && guard.Visit(a) && ent_getin(child, defSpace, a, true);) {
      a = child.next;
      if (layerMode != 0) {
        const lgl_addr layer = child.layer;
        if (!eq_lgl_addr(layer, c.last_layer)) {
          c.last_layer = layer;
          const EntRecord top = c.top_instance;
          layerShown = SymLayerShown(top, defSpace, layer, layerMode == 2 && !c.no_sym_layers);
        }
        if (!layerShown) continue;
      }
      if (!ent_vis_check(child, c.view_mode, 0, c.no_sym_layers, false)) continue;
      if (child.kind == kEntAtrText) child.addr = inst.addr;
      TessLayerMaterial(defSpace, child);
      if (paperInst) child.spacing = child.spacing * paperFactor;
      poly3_ent(c, child, M, cb, normals);
      TessPollBreak(c);
    }
    --c.xform_depth;
    c.in_symbol = outerInSymbol;
  }
  --c.nest_depth;
}

void xref_tess(PipeCtx& c, const EntRecord& inst, const mat4& m, TessCallback cb, uint8_t normals) {
  mat4 M;
  const mat4 im = inst.matrix;
  matmmat(im, m, M);
  ++c.nest_depth;
  ++c.xform_depth;
  const int32_t index = inst.xref.xrefidx;
  TKVAddrSpace* drawing = index == -2 ? ActiveAddrSpace() : XrefIndexSpace(index);
  const uint64_t drawingKey = 0;
  if (drawing && c.nest_depth <= kTessMaxNesting && !g_tessOpenWalks.IsOpen(drawing->id, drawingKey)) {
    OpenWalks::Scope walking(g_tessOpenWalks, drawing->id, drawingKey);
    c.in_xref = 1;
    const std::vector<std::string> shown = XrefShownLayerNames(inst);
    const bool fromActive = AddrSpaceFromId(inst.space) == ActiveAddrSpace();
    const bool noNested = inst.xref.xrefopt3 != 0;
    ChainWalkGuard layers;
    LyrRecord l;
    for (lgl_addr la = drawing->firstLayer;
         !isnil(la) && Interrupted(c) == 0 && layers.Visit(la) && ReadLayerRecord(drawing, la, l); la = l.next) {
      std::string name = AnsiUpperCase(TrimBlanks(LyrFullName(l)));
      if (name.size() > 80) name.resize(80);
      if (std::find(shown.begin(), shown.end(), name) == shown.end()) continue;
      ChainWalkGuard ents;
      EntRecord child;
      for (lgl_addr a = l.entfirst;
           !isnil(a) && Interrupted(c) == 0 && ents.Visit(a) && ent_getin(child, drawing, a, true);) {
        a = child.next;
        if (child.kind == kEntXRef && (noNested || (fromActive && child.xref.xrefidx == -2))) continue;
        child.space = drawing->id;
        TessLayerMaterial(drawing, child);
        poly3_ent(c, child, M, cb, normals);
      }
    }
    c.in_xref = 0;
  }
  --c.xform_depth;
  --c.nest_depth;
}

void obj_tess(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals) {
  if (!ent_hasobj(e)) return;
  TKVEntityObj* obj = ObjectFromId(e.obj.obj);
  if (!obj) return;
  ObjDrawContext ctx;
  ctx.matrix = m;
  ctx.callback = [&](const EntRecord& g, ObjDrawContext& oc) {
    if (Interrupted(c) != 0) return;
    ++c.nest_depth;
    poly3_ent(c, g, oc.matrix, cb, normals);
    --c.nest_depth;
  };
  obj->EnumEntities(&e, ctx);
}

}  // namespace krvn
