// Copying symbol definitions, with their entities, layers and nested
// symbols, between address spaces: the active drawing, a symbol file's
// space, the scratch space of an undo record.
#pragma once

#include <cstdint>

#include "core/lgl_addr.h"
#include "database/address_space.h"
#include "database/blocks.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/symbol_table.h"

namespace krvn {

inline constexpr int32_t kMsgSymbolHoldsItself = 7996;

// A space's symbol chain is walked at most this far: a longer one loops.
inline constexpr int32_t kMaxSymbolChainWalk = 1 << 20;

// Calls visit with each entity of the chain from first in space; the next
// address is taken before the visit. Stops when visit returns false, an
// entity cannot be read or the chain loops.
template <typename Fn>
void ForEachChainEntity(TKVAddrSpace* space, lgl_addr first, Fn visit) {
  ChainWalkGuard guard;
  EntRecord e;
  for (lgl_addr a = first; !isnil(a) && guard.Visit(a);) {
    if (!ent_getin(e, space, a, false)) return;
    const lgl_addr next = e.next;
    if (!visit(e)) return;
    a = next;
  }
}

// Each definition of the chain from first (bounded, cycles end it).
template <typename Fn>
void ForEachSymbolDef(TKVAddrSpace* space, lgl_addr first, Fn visit) {
  ChainWalkGuard guard;
  SymRec r;
  int32_t n = 0;
  for (lgl_addr a = first; !isnil(a) && n < kMaxSymbolChainWalk && guard.Visit(a) && sym_getin(space, r, a, false);
       ++n) {
    const lgl_addr next = r.next;
    if (!visit(r)) return;
    a = next;
  }
}

// Copies one entity onto the symbol layer matching its own, at the end of
// the definition's chain.
bool CopyIntoDefinition(TKVAddrSpace* target, const EntRecord& e, lgl_addr& first, lgl_addr& last, int32_t& count);

// Copies the definition source into the target space under its name,
// refilling a definition of that name in place when there is one. With
// nested, the symbols its instances use that the target lacks are copied
// first. False when blocks run out or a nested symbol holds itself: a
// definition made by this copy is then removed again.
bool CopySymbolDef(const SymRec& source, SymRec& out, TKVAddrSpace* target, bool clearAttributes, bool nested);
// CopySymbolDef without an undo bracket and without recording: for the undo
// records themselves.
bool CopySymbolDefUnrecorded(const SymRec& source, SymRec& out, TKVAddrSpace* target, bool clearAttributes,
                             bool nested);
// Copies into the active drawing every symbol of the source chain it lacks,
// each tagged "*KV_NESTED*", and points their instances at them. success
// false after a failed copy; the result says whether any was copied.
bool ReloadNestedSymbols(lgl_addr first, TKVAddrSpace* source, bool& success);
// Every instance inside the space's definitions whose definition address is
// nil is rewritten, so that the writer resolves it by name.
bool RelinkNilInstances(TKVAddrSpace* space);

bool CopyModeSymbols(ModeRecord& mode, TKVAddrSpace* target, bool replace);
bool CopyReferencedFromDrawing(TKVAddrSpace* target, bool replace);
bool CopyReferencedSymbols(lgl_addr first, TKVAddrSpace* source, TKVAddrSpace* target, bool scan, bool replace);
void CopyNestedForMode(ModeRecord& mode, TKVAddrSpace* target, TKVAddrSpace* source);

}  // namespace krvn
