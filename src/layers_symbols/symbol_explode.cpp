#include "layers_symbols/symbol_explode.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/preferences.h"
#include "database/blocks.h"
#include "database/entity_copy.h"
#include "database/entity_store.h"
#include "database/entity_transform.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/paper_scale.h"
#include "database/upcalls.h"
#include "database/stored_texts.h"
#include "layers_symbols/symbol_layers.h"
#include "database/symbol_table.h"

namespace krvn {

namespace {

constexpr double kDefaultSpacing = 384.0;

// The addresses of a definition's entities in chain order; the walk ends at
// an unreadable entity and where the chain loops.
std::vector<lgl_addr> DefinitionEntities(TKVAddrSpace* space, const SymRec& def) {
  std::vector<lgl_addr> out;
  ChainWalkGuard guard;
  EntRecord e;
  for (lgl_addr a = def.entfirst; !isnil(a) && guard.Visit(a) && ent_getin(e, space, a, false); a = e.next)
    out.push_back(a);
  return out;
}

// Whether the definition at addr reaches itself through the instances it
// holds. Depth-first with the definitions in progress marked; each
// definition is visited once, so the search ends on any drawing.
bool ReachesItself(TKVAddrSpace* space, lgl_addr addr, std::unordered_map<uint64_t, int>& state) {
  int& s = state[lgl_addr_key(addr)];
  if (s == 1) return true;
  if (s == 2) return false;
  s = 1;
  SymRec def;
  if (sym_getin(space, def, addr, false)) {
    EntRecord e;
    for (const lgl_addr& a : DefinitionEntities(space, def)) {
      if (!ent_getin(e, space, a, false) || e.kind != kEntSymbol || isnil(e.sym.symaddr)) continue;
      if (ReachesItself(space, e.sym.symaddr, state)) return true;
    }
  }
  state[lgl_addr_key(addr)] = 2;
  return false;
}

// Whether an entity whose layer is lyr is left out by the 2D and 3D flags
// (only while the drawing's layer tags are in use).
bool SkipByTags(const LyrRecord& lyr, bool visible, bool f2, bool f3, bool variant) {
  if (!SavevarLayer2D3DTags()) return false;
  bool s2 = false, s3 = false;
  lyr_show2d3d(lyr, s2, s3);
  if (!visible) return true;
  if (f2 && f3) return variant ? false : (!s2 && !s3);
  if (f2) return s3 && !s2;
  if (f3) return variant ? !s3 : (s2 && !s3);
  return false;
}

bool Explode(const EntRecord& inst, const mat4& X, int32_t mode, bool f2, bool f3, bool variant, bool filter) {
  TKVAddrSpace* space = AddrSpaceFromId(inst.space);
  TKVAddrSpace* active = ActiveAddrSpace();
  if (!space || !active || inst.kind != kEntSymbol) return false;
  SymRec def;
  if (!sym_getin(space, def, inst.sym.symaddr, false)) return false;
  std::unordered_map<uint64_t, int> state;
  if (ReachesItself(space, inst.sym.symaddr, state)) {
    wrterri(kMsgExplodeSelfNested, true);
    return false;
  }

  const lgl_addr current = SavevarCurrentLayer();
  LyrRecord target;
  const bool haveTarget = ReadLayerRecord(active, mode == kExplodeToCurrentLayer ? current : inst.layer, target);
  Display().EntDrawDl(inst, 0, true);

  mat4 M;
  const mat4 im = inst.matrix;
  matmmat(im, X, M);
  const bool paper = !variant && inst.scaledep == 1;
  if (paper) matpaperscale(M, false, false);
  const bool grouping = !variant && mode == kExplodeToCurrentLayer;
  if (grouping) lyr_endgroup(current);
  Display().ShowBusyCursor(true);

  bool ok = true;
  for (const lgl_addr& a : DefinitionEntities(space, def)) {
    EntRecord e;
    if (!ent_getin(e, space, a, false)) break;
    // What the instance hides on screen is not exploded either.
    if (filter && SavevarSymbolLayerFilter() && !SymLayerShown(inst, space, e.layer, true)) continue;
    LyrRecord lyr;
    const bool haveLayer = ReadLayerRecord(space, e.layer, lyr);
    if (haveLayer && SkipByTags(lyr, lyr_visibleatscale(lyr), f2, f3, variant)) continue;

    EntRecord copy;
    if (!ent_copy(e, copy, false, true)) {
      ok = false;
      if (isnil(copy.addr)) break;
    }
    // Line type.
    if (variant) {
      if (e.spacing > 1e-12) copy.spacing = copy.spacing * inst.spacing;
    } else {
      if (paper) copy.spacing = copy.spacing * cvpaperdis(false, false, 1.0);
      copy.spacing = copy.spacing * (inst.spacing / kDefaultSpacing);
      copy.overshoot = copy.overshoot * (inst.spacing / kDefaultSpacing);
    }
    copy.readable = e.readable;

    // Layer.
    bool shown = haveTarget && target.on;
    if (variant) {
      std::string name = haveLayer ? LyrFullName(lyr) : std::string();
      bool s2 = false, s3 = false;
      if (haveLayer) lyr_show2d3d(lyr, s2, s3);
      if (s3 && f3) name = "3d_" + name;
      else if (s2 && f2) name = "2d_" + name;
      lgl_addr found;
      LyrRecord to;
      bool have = lyr_findbyname(active, name, found) && ReadLayerRecord(active, found, to);
      if (!have) {
        MatchDwgLayer(e, to);
        SetFullLayerName(to, true, name, false);
        WriteLayerRecord(to, false);
        have = true;
      }
      if (to.lock == -1) copy.layer = to.addr;
      shown = to.lock != -1 || to.on;
    } else if (mode == kExplodeToCurrentLayer) {
      copy.layer = current;
    } else if (mode == kExplodeToInstanceLayer) {
      copy.layer = inst.layer;
    } else {
      LyrRecord to;
      MatchDwgLayer(e, to);
      if (to.lock == -1) {
        copy.layer = to.addr;
        shown = to.on;
      } else {
        shown = true;
      }
    }

    // Placement.
    if (ent_transable(copy.kind)) {
      if (!ent_tranmat(copy, M, true, false, true, true, true, false)) ok = false;
      if (inst.optbytes[3] & 1) copy.optbytes[3] = inst.optbytes[3];
      if (!variant) ent_store(copy);
      // A polyline's voids follow its outline when the matrix is folded into
      // the vertices (pline_bakematrix).
    } else {
      mat4 ident;
      setident(ident);
      copy.matrix = ident;
      if (!ent_tranany(copy, M, true, inst.readable != 0, inst.optbytes[3])) ok = false;
      copy.optbytes[1] = 0;
      ent_update(copy);
    }

    // An attribute text keeps the value it showed for the instance.
    if (copy.kind == kEntAtrText && !SavevarExplodeKeepsAttrTexts()) {
      EntRecord shownAs = e;
      shownAs.atext.linked = 1;
      shownAs.atext.linkaddr = inst.sym.symdata;
      lgl_addr own = copy.atext.atown;
      if (WriteStoredStr(active, own, GetAttTextShown(shownAs))) {
        copy.atext.atown = own;
        ent_update(copy);
      }
    }

    if (shown) Display().EntDrawDl(copy, 1, true);
    if (!variant && SavevarExplodeGroupEnds() && ent_isgrpend(space, e.addr)) ent_setgrpend(copy, true);
    if (!ok) break;
  }
  Display().ShowBusyCursor(false);
  if (grouping) lyr_endgroup(current);
  return ok;
}

}  // namespace

bool sym_explode(const EntRecord& instance, const mat4& X, int32_t mode, bool flag2d, bool flag3d,
                 bool filter) {
  return Explode(instance, X, mode, flag2d, flag3d, false, filter);
}

bool sym_explode2d3d(const EntRecord& instance, const mat4& X, bool flag2d, bool flag3d) {
  return Explode(instance, X, kExplodeToMatchingLayer, flag2d, flag3d, true, false);
}

}  // namespace krvn
