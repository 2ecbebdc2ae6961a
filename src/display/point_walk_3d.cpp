// The dispatch of the point streams and their two instance walkers. A
// definition or a referenced drawing met again inside itself is not walked
// a second time, so instances of a damaged drawing that hold each other end
// instead of recursing.
#include "display/point_walk_3d.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/short_strings.h"
#include "database/layer_names.h"
#include "database/attributes.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/object_entities.h"
#include "database/xref_index.h"
#include "display/entity_flags.h"
#include "display/instance_draw.h"
#include "display/open_walks.h"
#include "database/symbol_table.h"

namespace krvn {

namespace {

constexpr int32_t kPointWalkMaxNesting = 50;
// Savevar byte that keeps a clipped instance's contents walked in window
// selections.
constexpr size_t kSavevarWalkClippedContents = 1549;

OpenWalks g_pointWalksOpen;

uint8_t* OwnerFlags(const PipeCtx& c) { return static_cast<uint8_t*>(c.owner); }

// The window test of a clipped instance: when the selection is a window of
// the same kind as the walk asks for and the clip cube selects, the cube's
// corners stand for the instance. True when the instance counts as inside
// and its contents need no walk.
bool PointWalkCubeInside(PipeCtx& c, int32_t extra, PipePtStreamFn fn) {
  uint8_t* o = OwnerFlags(c);
  if (!o || (o[2] != 0) != (o[1] != 0) || !c.clip_cube || Savevar.Flag(kSavevarWalkClippedContents) ||
      !c.select_pass)
    return false;
  const uint8_t allInside = o[1];
  c.clip_is_box = 1;
  mat4 I;
  setident(I);
  point p = c.cube_min;
  fn(c, p, I, extra);
  if (o[1] && o[3]) {
    p = c.cube_max;
    fn(c, p, I, extra);
  }
  if (o[1] && o[3]) return true;
  o[1] = allInside;
  return false;
}

void ObjectPoints(PipeCtx& c, const EntRecord& e, int32_t extra, PipePtStreamFn fn, const mat4& m) {
  if (!ent_hasobj(e)) return;
  TKVEntityObj* obj = ObjectFromId(e.obj.obj);
  if (!obj) return;
  ObjDrawContext ctx;
  ctx.matrix = m;
  ctx.callback = [&](const EntRecord& g, ObjDrawContext& oc) {
    if (c.break_code != 0) return;
    ++c.nest_depth;
    ent_draw_3d(c, g, extra, fn, oc.matrix);
    --c.nest_depth;
  };
  obj->EnumEntities(&e, ctx);
}

}  // namespace

void ent_draw_3d(PipeCtx& c, const EntRecord& e, int32_t extra, PipePtStreamFn fn, const mat4& m) {
  if (ent_ispspace(e, false)) return;
  const uint8_t cube = c.clip_cube;
  if (ent_cube_exempt_byte(e) == 1) c.clip_cube = 0;
  const int32_t k = e.kind;
  if (k == kEntLine) {
    if (c.show_hatch || e.pen != 1) ent_draw_pts(c, e, extra, m, fn);
  } else if ((k >= 2 && k <= 10) || (k >= 13 && k <= 27)) {
    ent_draw_pts(c, e, extra, m, fn);
  } else if (k == kEntSymbol) {
    sym_points(c, e, extra, fn, m);
  } else if (k == kEntXRef) {
    xref_points(c, e, extra, fn, m);
  } else if (k >= 30 && k <= 45) {
    ObjectPoints(c, e, extra, fn, m);
  }
  c.clip_cube = cube;
}

void xref_points(PipeCtx& c, const EntRecord& inst, int32_t extra, PipePtStreamFn fn, const mat4& m) {
  const uint8_t* o = OwnerFlags(c);
  if (c.first_only && o && o[3] && o[1]) return;
  PipeCtx saved;
  if (inst_clip_setup(saved, c, inst, m)) {
    ++c.nest_depth;
    ++c.xform_depth;
    mat4 M;
    const mat4 im = inst.matrix;
    matmmat(im, m, M);
    if (PointWalkCubeInside(c, extra, fn)) {
      --c.xform_depth;
      --c.nest_depth;
      delete c.clip_poly;
      c.clip_poly = nullptr;
      c = saved;
      return;
    }
    const int32_t index = inst.xref.xrefidx;
    TKVAddrSpace* drawing = index == -2 ? ActiveAddrSpace() : XrefIndexSpace(index);
    if (drawing && c.nest_depth <= kPointWalkMaxNesting && !g_pointWalksOpen.IsOpen(drawing->id, 0)) {
      OpenWalks::Scope walking(g_pointWalksOpen, drawing->id, 0);
      const std::vector<std::string> shown = XrefShownLayerNames(inst);
      const bool fromActive = AddrSpaceFromId(inst.space) == ActiveAddrSpace();
      const bool noNested = inst.xref.xrefopt3 != 0;
      bool stop = false;
      ChainWalkGuard layers;
      LyrRecord l;
      for (lgl_addr la = drawing->firstLayer; !stop && !isnil(la) && layers.Visit(la) && ReadLayerRecord(drawing, la, l);
           la = l.next) {
        std::string name = AnsiUpperCase(TrimBlanks(LyrFullName(l)));
        if (name.size() > 80) name.resize(80);
        if (std::find(shown.begin(), shown.end(), name) == shown.end()) continue;
        ChainWalkGuard ents;
        EntRecord child;
        for (lgl_addr a = l.entfirst; !isnil(a) && ents.Visit(a) && ent_getin(child, drawing, a, true);) {
          a = child.next;
          if (child.kind == kEntXRef && (noNested || (fromActive && child.xref.xrefidx == -2))) continue;
          child.space = drawing->id;
          ent_draw_3d(c, child, extra, fn, M);
          const uint8_t* f = OwnerFlags(c);
          if (c.first_only && f && f[3]) {
            stop = true;
            break;
          }
        }
      }
    }
    --c.xform_depth;
    --c.nest_depth;
  }
  delete c.clip_poly;
  const int32_t brk = c.break_code;
  c = saved;
  c.break_code = brk;
}

void sym_points(PipeCtx& c, const EntRecord& inst, int32_t extra, PipePtStreamFn fn, const mat4& m) {
  PipeCtx saved;
  if (inst_clip_setup(saved, c, inst, m)) {
    ++c.nest_depth;
    ++c.xform_depth;
    if (c.nest_depth <= kPointWalkMaxNesting) {
      if (PointWalkCubeInside(c, extra, fn)) {
        --c.xform_depth;
        --c.nest_depth;
        delete c.clip_poly;
        c.clip_poly = nullptr;
        c = saved;
        return;
      }
      TKVAddrSpace* space = AddrSpaceFromId(inst.space);
      SymRec def;
      const lgl_addr defAddr = inst.sym.symaddr;
      const uint64_t defKey = lgl_addr_key(defAddr);
      if (space && !g_pointWalksOpen.IsOpen(inst.space, defKey) && sym_getin(space, def, defAddr, false)) {
        OpenWalks::Scope walking(g_pointWalksOpen, inst.space, defKey);
        TKVAddrSpace* defSpace = AddrSpaceFromId(def.space);
        if (!defSpace) defSpace = space;
        mat4 M;
        const mat4 im = inst.matrix;
        matmmat(im, m, M);
        if (c.insert_points) {
          point origin{0, 0, 0};
          fn(c, origin, M, extra);
        }
        if (c.draw_edges && c.symbol_contents) {
          const uint8_t outer = c.in_symbol;
          c.in_symbol = 1;
          ChainWalkGuard guard;
          EntRecord child;
          for (lgl_addr a = def.entfirst;
               !isnil(a) && c.break_code == 0 && guard.Visit(a) && ent_getin(child, defSpace, a, true);) {
            a = child.next;
            if (child.kind == kEntAtrText) child.addr = inst.addr;
            ent_draw_3d(c, child, extra, fn, M);
            if (c.poll_break && c.break_code == 0) c.break_code = brkpoll();
          }
          c.in_symbol = outer;
        }
      }
    }
  }
  delete c.clip_poly;
  const int32_t brk = c.break_code;
  c = saved;
  c.break_code = brk;
}

}  // namespace krvn
