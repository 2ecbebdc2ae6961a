// Repair of the doubly linked chains of a damaged drawing: the layer chain,
// the entity chain of every layer and the symbol chain. Each repair follows
// the links of one direction, rebuilds the links of the other direction
// from them and corrects the anchors and the entity counts. A link that
// leads back to a record already visited, or to a record that cannot be
// read, ends the chain there: the record that holds it becomes the last one
// reached and the link is cut, so a damaged file is repaired and never
// walked forever. All of them work on the active drawing.
#pragma once

#include <cstdint>

#include "core/lgl_addr.h"

namespace krvn {

struct TKVAddrSpace;

// The layer chain, following the next links; lastLayer ends at the last
// layer reached.
void lyr_repairfwd();
// The mirror image, following the prev links; firstLayer ends at the last
// layer reached.
void lyr_repairback();
// lastLayer becomes the end of the chain reached from addr along next.
void lyr_findlast(lgl_addr addr);
// The entity chain, anchors and count of every layer (layers walked forward
// or backward, each layer's entities from entfirst or from entlast). Every
// entity reached is given the layer whose chain it lies in.
void ent_repairchains(bool layersForward, bool entitiesForward);
// The symbol chain: next links rebuilt from the prev links walked back from
// the anchor's last symbol; the symbol reached without prev becomes first.
void sym_repairback();
// Walks forward from the anchor's first symbol until the anchor's last (its
// next link cut) or a symbol without next (which becomes the last).
void sym_repairlast();
// The instance fix-ups of the audit and of the fix-ups after opening, over
// every symbol and external-reference instance on every layer: each
// reference gets the reference attribute fix-up with mode, each symbol
// instance loses its temporary placement attributes (names containing
// "**TEMP4MSP**" or "*TEMP4INSPT*", in any case).
void audit_instances(int32_t mode);
// c is "0".."9".
bool IsDigitChar(char c);

// ---- checking the chains of a file before it is used ----------------------

// An address a reader of a damaged file may follow: nil, or a block of a
// page the space has.
bool AddrInSpace(const TKVAddrSpace* space, lgl_addr a);
// Walks the entity chain from first without raising: every record readable
// and of a known kind, its back link the record before. seen counts the
// records read; true when the chain ends, after its last record, at last.
// A file that would give only part of its entities is refused on it.
bool EntityChainWhole(TKVAddrSpace* space, lgl_addr first, lgl_addr last, int32_t& seen);

// ---- repeated vertices --------------------------------------------------------

// polyvert_dedupchain (database/poly_vertices.h) over every polyline of the
// active drawing, each polyline stored afterwards.
void polyvert_dedup();

}  // namespace krvn
