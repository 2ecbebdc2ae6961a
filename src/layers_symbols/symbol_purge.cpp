#include "layers_symbols/symbol_purge.h"

#include <algorithm>
#include <vector>

#include "database/address_space.h"
#include "database/blocks.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "database/symbol_table.h"

namespace krvn {

int32_t PurgeSymbols(bool ask) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return 0;
  sym_clearRef();
  ModeRecord all;
  mode_init(all);
  mode_lyr(all, kWalkAllLayers);
  sym_ref(all);

  std::vector<lgl_addr> unusedLayers;
  {
    ChainWalkGuard guard;
    LyrRecord l;
    for (lgl_addr a = SymAnchorOf(space).firstLayer; !isnil(a) && guard.Visit(a) && ReadLayerRecord(space, a, l);
         a = l.next)
      unusedLayers.push_back(a);
  }
  auto keepLayer = [&](lgl_addr a) {
    unusedLayers.erase(std::remove_if(unusedLayers.begin(), unusedLayers.end(),
                                      [&](lgl_addr x) { return lgl_addr_key(x) == lgl_addr_key(a); }),
                       unusedLayers.end());
  };

  // The definitions are read first: deleting one relinks its neighbours.
  std::vector<SymRec> symbols;
  {
    ChainWalkGuard guard;
    SymRec r;
    for (lgl_addr a = SymAnchorOf(space).first; !isnil(a) && guard.Visit(a) && sym_getin(space, r, a, false);
         a = lgl_addr{r.next.page, r.next.offset})
      symbols.push_back(r);
  }
  int32_t deleted = 0;
  for (SymRec& r : symbols) {
    if (r.referenced) {
      ChainWalkGuard guard;
      EntRecord e;
      for (lgl_addr a = r.entfirst; !isnil(a) && guard.Visit(a) && ent_getin(e, space, a, false); a = e.next)
        keepLayer(e.layer);
      continue;
    }
    if (ask && deleted == 0) {
      TKVUndoBuf* buf = GetCurrentUndoBuf();
      if (buf && !buf->ConfirmClear(kMsgPurgeCaption, false)) return 0;
    }
    SymRec fresh;
    if (!sym_getin(space, fresh, r.addr, false)) continue;
    sym_delete(fresh);
    ++deleted;
  }

  TKVUndoBuf* buf = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(buf, token);
  for (lgl_addr a : unusedLayers) {
    LyrRecord l;
    if (!ReadLayerRecord(space, a, l)) continue;
    SymAnchor anchor = SymAnchorOf(space);
    const lgl_addr prev = l.prev, next = l.next;
    LyrRecord n;
    if (isnil(prev)) anchor.firstLayer = next;
    else if (ReadLayerRecord(space, prev, n)) {
      n.next = next;
      WriteLayerRecord(n, false);
    }
    if (isnil(next)) anchor.lastLayer = prev;
    else if (ReadLayerRecord(space, next, n)) {
      n.prev = prev;
      WriteLayerRecord(n, false);
    }
    SetSymAnchor(space, anchor);
  }
  UndoEndNested(buf, token);
  return deleted;
}

}  // namespace krvn
