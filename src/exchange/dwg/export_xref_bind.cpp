// The temporary bind of references around one exported file.
#include "exchange/dwg/export_xref_bind.h"

#include <algorithm>

#include "core/message_lines.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/blocks.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "exchange/dwg/export_settings.h"
#include "exchange/dwg/export_tables.h"
#include "files/xref_bind.h"
#include "files/xref_instances.h"
#include "database/symbol_table.h"

namespace krvn::dxf {

namespace {

// The references bound for the file being written, by address in the
// active drawing.
std::vector<lgl_addr>& BoundXrefs() {
  static std::vector<lgl_addr> bound;
  return bound;
}

// Loaded, in model space and showing something: a reference the bind can
// give an instance.
bool BindableXref(const EntRecord& e) {
  return e.kind == kEntXRef && xref_loaded(e) && !ent_ispspace(e, false) && xref_has_content(e);
}

}  // namespace

ExportXrefBind BindXrefsTemporarily(int32_t layerScope, const TempXrefFilter& filter, uint8_t mark,
                                    const TempXrefStep& step) {
  ExportXrefBind bind;
  bind.active = true;
  bind.layerScope = layerScope;
  SymNameList(bind.symbolsBefore);
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return bind;
  std::vector<EntRecord> found;
  {
    ChainWalkGuard layers;
    LyrRecord l;
    for (lgl_addr a = space->firstLayer; !isnil(a) && layers.Visit(a) && ReadLayerRecord(space, a, l); a = l.next) {
      if (layerScope == kLayerScopeOn && l.on == 0) continue;
      ChainWalkGuard entities;
      EntRecord e;
      for (lgl_addr at = l.entfirst; !isnil(at) && entities.Visit(at) && ent_getin(e, space, at, false); at = e.next)
        if (BindableXref(e) && (!filter || filter(e))) found.push_back(e);
    }
  }
  const auto count = static_cast<int64_t>(found.size());
  int64_t done = 0;
  for (const EntRecord& inst : found) {
    const lgl_addr layer = inst.layer;
    LyrRecord l;
    if (!ReadLayerRecord(space, layer, l)) continue;
    if (std::none_of(bind.layersBefore.begin(), bind.layersBefore.end(),
                     [&](const ExportXrefBind::LayerBefore& k) { return eq_lgl_addr(k.layer, layer); })) {
      const point lo = l.extmin, hi = l.extmax;
      const lgl_addr last = l.entlast;
      EntRecord lastEnt;
      const bool ends = !isnil(last) && ent_getin(lastEnt, space, last, false) && lastEnt.grpend != 0;
      bind.layersBefore.push_back({layer, lo, hi, last, ends});
    }
    const int32_t lock = l.lock;
    l.lock = -1;
    WriteLayerRecord(l, false);
    XrefBindOptions o;
    o.asSymbol = true;
    o.keep = true;
    // The instance is placed whatever the bind's own settings say; a
    // referenced drawing's password is still asked for.
    o.symbolMode = 1;
    o.tempMark = mark;
    const bool bound = xref_bind(inst, o);
    if (ReadLayerRecord(space, layer, l)) {
      l.lock = lock;
      WriteLayerRecord(l, false);
    }
    ++done;
    if (step) step(inst, bound, done, count);
  }
  return bind;
}

void UnbindTemporaryXrefs(ExportXrefBind& bind) {
  if (!bind.active) return;
  bind.active = false;
  DeleteTempSymbols(bind.layerScope);
  TKVAddrSpace* space = ActiveAddrSpace();
  for (const ExportXrefBind::LayerBefore& k : bind.layersBefore) {
    LyrRecord l;
    if (!space || !ReadLayerRecord(space, k.layer, l)) continue;
    l.extmin = k.min;
    l.extmax = k.max;
    WriteLayerRecord(l, false);
    EntRecord last;
    if (!isnil(k.last) && ent_getin(last, space, k.last, false) && (last.grpend != 0) != k.lastEndsGroup)
      ent_setgrpendin(space, k.last, k.lastEndsGroup);
  }
  // The bind also brought in the symbols the referenced drawings use.
  std::vector<std::string> now;
  SymNameList(now);
  std::vector<std::string> added;
  for (const std::string& n : now)
    if (std::none_of(bind.symbolsBefore.begin(), bind.symbolsBefore.end(),
                     [&](const std::string& b) { return AnsiUpperCase(b) == AnsiUpperCase(n); }))
      added.push_back(n);
  if (!added.empty()) PurgeNamedSymbols(added);
}

ExportXrefBind BindXrefsForExport(int32_t layerScope) {
  BoundXrefs().clear();
  wrtmsgi(kMsgExportBindingXrefs, false);
  const bool selfOnly = DwgExportSettings().selfXrefsOnly;
  int32_t shown = -1;
  return BindXrefsTemporarily(
      layerScope, [selfOnly](const EntRecord& e) { return xref_isself(e) || !selfOnly; }, kExportBindMark,
      [&shown](const EntRecord& xref, bool bound, int64_t done, int64_t count) {
        if (bound) {
          const lgl_addr at = xref.addr;
          BoundXrefs().push_back(at);
        }
        const auto percent = static_cast<int32_t>(done * 100 / count);
        if (percent != shown) {
          shown = percent;
          wrtmsg(msg_get(kMsgExportBindProgress) + " " + std::to_string(percent) + " " +
                     msg_get(kMsgExportProgressTail),
                 false);
        }
      });
}

void UnbindXrefsAfterExport(ExportXrefBind& bind) {
  BoundXrefs().clear();
  UnbindTemporaryXrefs(bind);
}

bool ExportXrefWasBound(const EntRecord& e) {
  const lgl_addr at = e.addr;
  return std::any_of(BoundXrefs().begin(), BoundXrefs().end(), [&](lgl_addr b) { return eq_lgl_addr(b, at); });
}

}  // namespace krvn::dxf
