#include "style_tables/linetypes/entity_chains.h"

#include "database/address_space.h"
#include "database/blocks.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/symbol_table.h"

namespace krvn {

bool VisitEntityChain(TKVAddrSpace* space, lgl_addr first, const EntityVisitor& visit) {
  ChainWalkGuard guard;
  EntRecord e;
  for (lgl_addr a = first; !isnil(a) && addrSpcValid(space, a) && guard.Visit(a);) {
    if (!ent_getin(e, space, a, false)) break;
    if (!visit(e)) return false;
    a = e.next;
  }
  return true;
}

bool VisitSymbolEntities(TKVAddrSpace* space, lgl_addr firstSymbol, const EntityVisitor& visit) {
  if (!space) return true;
  lgl_addr a = firstSymbol;
  if (isnil(a)) a = SymAnchorOf(space).first;
  ChainWalkGuard guard;
  SymRec sym;
  while (!isnil(a) && addrSpcValid(space, a) && guard.Visit(a)) {
    if (!sym_getin(space, sym, a, false)) break;
    if (!VisitEntityChain(space, sym.entfirst, visit)) return false;
    const lgl_addr next = sym.next;
    a = next;
  }
  return true;
}

bool VisitLayerEntities(TKVAddrSpace* space, lgl_addr firstLayer, const EntityVisitor& visit) {
  if (!space) return true;
  lgl_addr a = firstLayer;
  if (isnil(a)) a = space->firstLayer;
  ChainWalkGuard guard;
  LyrRecord layer;
  while (!isnil(a) && addrSpcValid(space, a) && guard.Visit(a)) {
    if (!ReadLayerRecord(space, a, layer)) break;
    if (!VisitEntityChain(space, layer.entfirst, visit)) return false;
    const lgl_addr next = layer.next;
    a = next;
  }
  return true;
}

bool VisitSpaceEntities(TKVAddrSpace* space, const EntityVisitor& visit) {
  return VisitLayerEntities(space, NilAddr(), visit) && VisitSymbolEntities(space, NilAddr(), visit);
}

}  // namespace krvn
