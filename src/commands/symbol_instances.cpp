#include "commands/symbol_instances.h"

#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/upcalls.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "layers_symbols/symbol_files.h"
#include "layers_symbols/symbol_templates.h"

namespace krvn {

namespace {

// A damaged definition chain that loops ends the walk of its entities.
constexpr int32_t kNestedWalkLimit = 1000000;

}  // namespace

void SymbolInstanceMode(ModeRecord& m, bool unlockedOnly) {
  mode_init(m);
  mode_lyr(m, kWalkLayersOn);
  mode_enttype(m, kEntSymbol);
  if (unlockedOnly) mode_lyrlocked(m, false);
}

std::string InstanceSymbolName(const EntRecord& e) { return EntSymbol{e.sym}.symname.str(); }

std::string SymbolNameOfEntry(const std::string& entry) {
  const size_t slash = entry.find_last_of("\\/");
  std::string name = entry.substr(slash == std::string::npos ? 0 : slash + 1);
  SymNameStripExt(name);
  return name;
}

void RedrawSymbolInstances(const std::string& name, int32_t mode) {
  SymRec def;
  if (!FindSymbolByName(ActiveAddrSpace(), SymbolNameOfEntry(name), def)) return;
  ModeRecord m;
  SymbolInstanceMode(m, true);
  const lgl_addr target = def.addr;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); ent_get(e, a, false);) {
    ent_next(a, e, m);
    if (e.kind != kEntSymbol) continue;
    const lgl_addr uses = e.sym.symaddr;
    if (eq_lgl_addr(uses, target)) Display().EntDrawDl(e, mode, true);
    if (brkchk()) break;
  }
}

bool SymbolUsedIn(const std::string& name, ModeRecord& mode) {
  SymRec def;
  if (!FindSymbolByName(ActiveAddrSpace(), SymbolNameOfEntry(name), def)) return false;
  sym_clearRef();
  sym_ref(mode);
  sym_mustget(def, def.addr);
  return def.referenced != 0;
}

void RedrawAllInstances(int32_t mode) {
  PipeCtx c;
  pipe_draw(c);
  ModeRecord m;
  SymbolInstanceMode(m, false);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); ent_get(e, a, false);) {
    ent_next(a, e, m);
    if (e.kind == kEntSymbol) draw_ent_pipe(c, e, mode, true);
  }
}

bool LookupSymbolNamed(const std::string& name, SymRec& r) {
  if (FindSymbolByName(ActiveAddrSpace(), SymbolNameOfEntry(name), r)) return true;
  wrterr(msg_get(kMsgSymbolLead) + name + msg_get(kMsgSymbolNotInDrawing), true);
  return false;
}

namespace {

bool NameListed(const std::vector<std::string>& list, const std::string& name) {
  for (const std::string& n : list)
    if (SymbolNameMatch(n, name)) return true;
  return false;
}

void AddSymbolWithNested(const std::string& name, std::vector<std::string>& list, bool nested) {
  if (name.empty() || NameListed(list, name)) return;
  list.push_back(name);
  if (nested) CollectNestedSymbols(name, list);
}

}  // namespace

void CollectNestedSymbols(const std::string& name, std::vector<std::string>& list) {
  SymRec def;
  if (!FindSymbolByName(ActiveAddrSpace(), SymbolNameOfEntry(name), def)) return;
  TKVAddrSpace* space = AddrSpaceFromId(def.space);
  if (!space) space = ActiveAddrSpace();
  EntRecord e;
  int32_t guard = 0;
  for (lgl_addr a = def.entfirst; !isnil(a) && ++guard < kNestedWalkLimit && ent_getin(e, space, a, false);
       a = e.next) {
    if (e.kind != kEntSymbol) continue;
    const std::string inner = InstanceSymbolName(e);
    if (inner.empty() || NameListed(list, inner)) continue;
    list.push_back(inner);
    CollectNestedSymbols(inner, list);
  }
}

bool SaveSymbolToItsFile(const std::string& name) {
  SymRec r;
  std::string file = name;
  if (!FindSymbolByName(ActiveAddrSpace(), SymbolNameOfEntry(name), r) || !FindSymbolFile(file, true)) return false;
  return SaveSymbolFile(r, file, false) == kSymFileOk;
}

int32_t ReloadSymbolsByName(const std::vector<std::string>& names) {
  int32_t failed = 0;
  for (const std::string& name : names) {
    SymRec r;
    const std::string symbol = SymbolNameOfEntry(name);
    if (!FindSymbolByName(ActiveAddrSpace(), symbol, r)) continue;
    if (InsertSymbolFile(r, name, symbol, true) != 0) ++failed;
  }
  return failed;
}

int32_t ReloadSymbolAndNested(const std::string& name) {
  RedrawSymbolInstances(name, 0);
  std::vector<std::string> names;
  AddSymbolWithNested(name, names, Read_Ini_Bool("General", "Reload Nested Symbols", false));
  const int32_t failed = ReloadSymbolsByName(names);
  LayerSymbolWindows().SymbolBrowserRefresh();
  RedrawSymbolInstances(name, 1);
  return failed;
}

int32_t ReloadAllSymbols(bool allLayers) {
  const bool nested = Read_Ini_Bool("General", "Reload Nested Symbols", false);
  PipeCtx c;
  pipe_draw(c);
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, allLayers ? kWalkAllLayers : kWalkLayersOn);
  mode_enttype(m, kEntSymbol);
  mode_lyrlocked(m, false);
  std::vector<std::string> names;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); ent_get(e, a, false);) {
    ent_next(a, e, m);
    if (e.kind != kEntSymbol) continue;
    if (lyr_ison(e.layer)) draw_ent_pipe(c, e, 0, true);
    AddSymbolWithNested(InstanceSymbolName(e), names, nested);
  }
  const int32_t failed = ReloadSymbolsByName(names);
  ModeRecord on;
  SymbolInstanceMode(on, true);
  for (ent_first(a, on); ent_get(e, a, false);) {
    ent_next(a, e, on);
    if (e.kind == kEntSymbol) draw_ent_pipe(c, e, 1, true);
  }
  LayerSymbolWindows().SymbolBrowserRefresh();
  return failed;
}

}  // namespace krvn
