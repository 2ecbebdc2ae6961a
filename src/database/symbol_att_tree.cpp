#include "database/symbol_att_tree.h"

#include "database/entity_store.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/stored_texts.h"
#include "database/symbol_table.h"

namespace krvn {

bool SymAttTextBranch(const EntRecord& instance, TSymAttTree& tree) {
  TKVAddrSpace* space = AddrSpaceFromId(instance.space);
  SymRec def;
  if (instance.kind != kEntSymbol || !space || !sym_getin(space, def, instance.sym.symaddr, false)) return false;
  tree.push_back({def.name.str(), false, {}});
  ChainWalkGuard guard;
  EntRecord e;
  for (lgl_addr a = def.entfirst; !isnil(a) && guard.Visit(a) && ent_getin(e, space, a, false); a = e.next) {
    if (e.kind != kEntAtrText) continue;
    std::string name, value, prompt;
    AttTextFields(e, instance, name, value, prompt);
    TSymAttTreeItem& item = tree.back();
    item.hasList = true;
    item.list.push_back(name);
    item.list.push_back(value);
  }
  return true;
}

void SymAttTextTree(ModeRecord& mode, TSymAttTree& tree, bool withLayer) {
  TKVAddrSpace* space = AddrSpaceFromId(mode.space);
  if (!space) return;
  mode_enttype(mode, kEntSymbol);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, mode); !isnil(a) && ent_getin(e, space, a, false);) {
    ent_next(a, e, mode);
    if (e.kind != kEntSymbol || !SymAttTextBranch(e, tree) || !tree.back().hasList || !withLayer) continue;
    LyrRecord layer;
    if (ReadLayerRecord(space, e.layer, layer)) tree.back().list.push_back(GetFullLayerName(layer));
  }
}

}  // namespace krvn
