// Walks over the entities of a drawing that may not be the active one: every
// layer's chain, every symbol definition's chain, or one chain from its
// first entity. Links come from files, so a walk stops at the first entity
// that cannot be read and never visits one twice.
#pragma once

#include <functional>

#include "core/lgl_addr.h"
#include "database/entity_record.h"

namespace krvn {

struct TKVAddrSpace;

// visit returns false to end the walk; the result is false when it did.
using EntityVisitor = std::function<bool(const EntRecord& e)>;

bool VisitEntityChain(TKVAddrSpace* space, lgl_addr first, const EntityVisitor& visit);
// Every symbol definition's chain from the first symbol along the symbol
// chain; nil first takes the space's own anchor.
bool VisitSymbolEntities(TKVAddrSpace* space, lgl_addr firstSymbol, const EntityVisitor& visit);
// Every layer's chain from the first layer; nil first takes the space's own.
bool VisitLayerEntities(TKVAddrSpace* space, lgl_addr firstLayer, const EntityVisitor& visit);
// The layers, then the symbol definitions, of the space.
bool VisitSpaceEntities(TKVAddrSpace* space, const EntityVisitor& visit);

}  // namespace krvn
