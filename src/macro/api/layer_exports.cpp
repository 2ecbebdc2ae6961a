// Export forms of the layer, symbol, attribute and entity routines of the
// drawing store: short strings in and out, records by value, and the lock
// checks, defaults and brackets the callers outside the program rely on.
#include <array>
#include <string>

#include "commands/layer_preview.h"
#include "core/bits_dates.h"
#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_measures.h"
#include "database/entity_store.h"
#include "database/entity_voids.h"
#include "database/extents.h"
#include "database/iteration_modes.h"
#include "database/layer_erase.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/poly_vertices.h"
#include "database/selection_sets.h"
#include "database/views.h"
#include "display/entity_pick.h"
#include "files/layer_file_load.h"
#include "layers_symbols/layer_delete.h"
#include "layers_symbols/layer_files.h"
#include "layers_symbols/symbol_files.h"
#include "database/symbol_table.h"
#include "attributes/symfields/symbol_fields.h"
#include "macro/api/api_exports.h"
#include "database/export_form.h"
#include "macro/builtins/entity_explode.h"

namespace krvn::exports {

using api::ShortIn;
using api::ShortOut;

namespace {

// The search compares at most this many characters of an attribute name.
constexpr size_t kAtrSearchName = 13;

std::string LyrExportAtrName(const uint8_t* s) { return ShortIn(s).substr(0, kAtrSearchName); }

// The lock test of the attribute wrappers: the layer's lock word, unless a
// program-wide switch has lock checks off.
bool LyrExportWritable(lgl_addr layer, TKVAddrSpace* space) { return space && lyr_writable(layer, space); }

// Every change of a layer-file operation counts as one update of the
// drawing's time stamps.
class LyrExportStampBracket {
 public:
  LyrExportStampBracket() { TimeStampTracker().Push(1, TimeStampTracker().CurrentStamp()); }
  ~LyrExportStampBracket() { TimeStampTracker().Pop(); }
  LyrExportStampBracket(const LyrExportStampBracket&) = delete;
  LyrExportStampBracket& operator=(const LyrExportStampBracket&) = delete;
};

}  // namespace

// ---- layers ------------------------------------------------------------------------------

void getlyrname(lgl_addr addr, uint8_t* out, int32_t max) {
  std::string t;
  krvn::getlyrname(addr, t, max < 0 ? 0 : (max > 255 ? 255 : max));
  ShortOut(out, max, t);
}

bool lyr_create(const uint8_t* name, lgl_addr& addr) {
  if (!krvn::lyr_create(ShortIn(name))) return false;
  // A made layer is appended to the chain.
  lyr_lastadr(addr);
  return true;
}

void lyr_init(lgl_addr& addr) { krvn::lyr_init(addr); }

void lyr_term(lgl_addr addr) {
  LyrRecord r;
  if (lyr_get(addr, r)) krvn::lyr_term(addr);
}

void lyr_del(lgl_addr addr) {
  if (eq_lgl_addr(addr, SavevarCurrentLayer())) return;
  lyr_delete(addr);
}

bool lyr_find(const uint8_t* name, lgl_addr& addr) { return krvn::lyr_find(ShortIn(name), addr); }

void lyr_lock(lgl_addr addr, bool locked) { krvn::lyr_lock(addr, locked); }

void lyr_set(lgl_addr addr) {
  if (addrSpcValid(ActiveAddrSpace(), addr)) krvn::lyr_set(addr);
}

int32_t lyr_read(lgl_addr addr, const uint8_t* fileName, bool replace, bool redraw) {
  LyrExportStampBracket bracket;
  int32_t code = 0;
  LoadLayerFile(ShortIn(fileName), addr, replace, code, redraw);
  return code;
}

int32_t lyr_write(lgl_addr addr, const uint8_t* fileName) {
  LyrExportStampBracket bracket;
  return WriteLayerFile(addr, ShortIn(fileName));
}

// Shows the layer file in the drawing window; the drawing is not changed.
void lyr_viewfile(const uint8_t* fileName, bool erase, bool zoom, double q) {
  LyrFilePreviewInWindow(ShortIn(fileName), zoom, erase, q);
}

void setlayername(lgl_addr addr, const uint8_t* name) { SetFullLayerNameAt(addr, true, ShortIn(name), true); }

void lyr_extents(lgl_addr addr, point& min, point& max) {
  point a{}, b{};
  if (!krvn::lyr_extents(addr, a, b)) return;
  min = a;
  max = b;
}

// ---- symbols -------------------------------------------------------------------------------

bool sym_find(const uint8_t* name, lgl_addr& addr) {
  sym_findadr(ActiveAddrSpace(), ShortIn(name), addr);
  return !isnil(addr);
}

// The given symbol and every one after it in the chain.
bool sym_get_atr(SymRec& sym, lgl_addr addr, const uint8_t* name, AtrRecord& atr) {
  const std::string n = LyrExportAtrName(name);
  TKVAddrSpace* space = ActiveAddrSpace();
  int32_t guard = 0;
  for (lgl_addr a = addr; sym_get(sym, a); a = sym.next) {
    if (atr_findin(space, sym.atrfirst, n, atr)) return true;
    // A chain that loops back is damaged: stop rather than walk forever.
    if (++guard > 1000000) return false;
  }
  return false;
}

int32_t sym_purge() { return PurgeSymbols(false); }

int32_t sym_read(const uint8_t* fileName, const uint8_t* symName, lgl_addr& addr) {
  SymRec r;
  const int32_t code = InsertSymbolFile(r, ShortIn(fileName), ShortIn(symName), false);
  if (code == 0) addr = r.addr;
  return code;
}

int32_t sym_write(SymRec sym, const uint8_t* fileName) { return SaveSymbolFile(sym, ShortIn(fileName), false); }

// ---- attributes ----------------------------------------------------------------------------

bool atr_add2ent(EntRecord& e, AtrRecord a) {
  if (!LyrExportWritable(e.layer, AddrSpaceFromId(e.space))) return false;
  return krvn::atr_add2ent(a, e);
}

void atr_delent(EntRecord& e, AtrRecord a) {
  if (LyrExportWritable(e.layer, AddrSpaceFromId(e.space))) krvn::atr_delent(a, e);
}

void atr_add2lyr(const lgl_addr& layer, AtrRecord a) {
  LyrRecord r;
  if (!LyrExportWritable(layer, ActiveAddrSpace()) || !lyr_get(layer, r)) return;
  if (krvn::atr_add2lyr(a, r)) lyr_put(r);
}

void atr_dellyr(const lgl_addr& layer, AtrRecord a) {
  LyrRecord r;
  if (!LyrExportWritable(layer, ActiveAddrSpace()) || !lyr_get(layer, r)) return;
  krvn::atr_dellyr(a, r);
  lyr_put(r);
}

bool atr_add2sym(SymRec& sym, AtrRecord a) { return krvn::atr_add2sym(a, sym); }

bool atr_delsym(SymRec& sym, AtrRecord a) {
  krvn::atr_delsym(a, sym);
  sym_update(sym);
  return true;
}

bool atr_add2sys(AtrRecord a) { return krvn::atr_add2sys(a); }
void atr_delsys(AtrRecord a) { krvn::atr_delsys(a); }

bool atr_entfind(EntRecord e, const uint8_t* name, AtrRecord& a) {
  return atr_findin(AddrSpaceFromId(e.space), e.atrfirst, LyrExportAtrName(name), a);
}

bool atr_lyrfind(lgl_addr layer, const uint8_t* name, AtrRecord& a) {
  LyrRecord r;
  return lyr_get(layer, r) && atr_findin(ActiveAddrSpace(), r.atrfirst, LyrExportAtrName(name), a);
}

bool atr_viewfind(const ViewRecord& v, const uint8_t* name, AtrRecord& a) {
  return krvn::atr_viewfind(v, LyrExportAtrName(name), a);
}

bool atr_symfind(SymRec sym, const uint8_t* name, AtrRecord& a) {
  return atr_findin(AddrSpaceFromId(sym.space), sym.atrfirst, LyrExportAtrName(name), a);
}

bool atr_sysfind(const uint8_t* name, AtrRecord& a) {
  return atr_findin(ActiveAddrSpace(), SavevarHeaderAtrFirst(), LyrExportAtrName(name), a);
}

lgl_addr atr_entfirst(EntRecord e) { return e.atrfirst; }

void atr_lyrfirst(lgl_addr& first, lgl_addr layer) {
  LyrRecord r;
  first = lyr_get(layer, r) ? lgl_addr{r.atrfirst} : NilAddr();
}

lgl_addr atr_viewfirst(const ViewRecord& v) { return krvn::atr_viewfirst(v); }
lgl_addr atr_symfirst(SymRec sym) { return sym.atrfirst; }
void atr_sysfirst(lgl_addr& first) { first = SavevarHeaderAtrFirst(); }

// ---- entities, selection-set names, modes, voids, polylines ----------------------------------

bool ent_near(EntRecord& e, double x, double y, ModeRecord mode, bool report) {
  return ent_pick_near(e, point{x, y, SavevarZBase()}, mode, 0, report);
}

void txtbox(EntRecord e, point& p1, point& p2, point& p3, point& p4) {
  if (e.kind != kEntText) return;
  std::array<point, 4> c{};
  txt_extent(e, c);
  p1 = c[0];
  p2 = c[1];
  p3 = c[2];
  p4 = c[3];
}

void ssGetName(int32_t n, uint8_t* out, int32_t max) {
  std::string t;
  krvn::ssGetName(n, t, max < 0 ? 0 : (max > 255 ? 255 : max));
  ShortOut(out, max, t);
}

void ssSetName(int32_t n, const uint8_t* name) { krvn::ssSetName(n, ShortIn(name)); }

void mode_ents(ModeRecord& m, EntRecord e) { krvn::mode_ents(m, e); }

bool void_get_di(EntRecord& v, lgl_addr addr) {
  krvn::void_get_di(v, addr);
  return true;
}

void void_init(EntRecord owner, EntRecord& v) { krvn::void_init(owner, v); }

bool polyvert_copy(lgl_addr& sourceFirst, lgl_addr, lgl_addr& targetFirst, lgl_addr& targetLast) {
  TKVAddrSpace* space = ActiveAddrSpace();
  return krvn::polyvert_copy(sourceFirst, targetFirst, targetLast, space, space);
}

}  // namespace krvn::exports

namespace krvn {

void RegisterLayerEntityExports() {
#define KRVN_FORM(name, sig) KRVN_REGISTER_EXPORT_FORM(#name, &exports::name, sig)
#define KRVN_SAME(name, sig) KRVN_REGISTER_EXPORT_FORM(#name, &krvn::name, sig)
  KRVN_SAME(getlyrcurr, "void getlyrcurr(lgl_addr& addr)");
  KRVN_FORM(getlyrname, "void getlyrname(lgl_addr addr, uint8_t* out, int32_t max)");
  KRVN_REGISTER_EXPORT_FORM("getLongLayerName", &exports::getlyrname,
                            "void getLongLayerName(lgl_addr addr, uint8_t* out, int32_t max)");
  KRVN_FORM(lyr_create, "bool lyr_create(const uint8_t* name, lgl_addr& addr)");
  KRVN_FORM(lyr_init, "void lyr_init(lgl_addr& addr)");
  KRVN_FORM(lyr_term, "void lyr_term(lgl_addr addr)");
  KRVN_FORM(lyr_del, "void lyr_del(lgl_addr addr)");
  KRVN_FORM(lyr_find, "bool lyr_find(const uint8_t* name, lgl_addr& addr)");
  KRVN_REGISTER_EXPORT_FORM("lyr_first", static_cast<lgl_addr (*)()>(&krvn::lyr_first), "lgl_addr lyr_first()");
  KRVN_SAME(lyr_next, "lgl_addr lyr_next(lgl_addr addr)");
  KRVN_SAME(lyr_nil, "bool lyr_nil(lgl_addr addr)");
  KRVN_SAME(lyr_ison, "bool lyr_ison(lgl_addr addr)");
  KRVN_SAME(lyr_islocked, "bool lyr_islocked(lgl_addr addr)");
  KRVN_FORM(lyr_lock, "void lyr_lock(lgl_addr addr, bool locked)");
  KRVN_FORM(lyr_set, "void lyr_set(lgl_addr addr)");
  KRVN_SAME(lyr_seton, "void lyr_seton(lgl_addr addr, bool on, bool redraw)");
  KRVN_FORM(lyr_read, "int32_t lyr_read(lgl_addr addr, const uint8_t* fileName, bool replace, bool redraw)");
  KRVN_FORM(lyr_write, "int32_t lyr_write(lgl_addr addr, const uint8_t* fileName)");
  KRVN_FORM(lyr_viewfile, "void lyr_viewfile(const uint8_t* fileName, bool erase, bool zoom, double q)");
  KRVN_FORM(setlayername, "void setlayername(lgl_addr addr, const uint8_t* name)");
  KRVN_FORM(lyr_extents, "void lyr_extents(lgl_addr addr, point& min, point& max)");

  KRVN_FORM(sym_find, "bool sym_find(const uint8_t* name, lgl_addr& addr)");
  KRVN_FORM(sym_get_atr, "bool sym_get_atr(SymRec& sym, lgl_addr addr, const uint8_t* name, AtrRecord& atr)");
  KRVN_FORM(sym_purge, "int32_t sym_purge()");
  KRVN_FORM(sym_read, "int32_t sym_read(const uint8_t* fileName, const uint8_t* symName, lgl_addr& addr)");
  KRVN_FORM(sym_write, "int32_t sym_write(SymRec sym, const uint8_t* fileName)");

  KRVN_FORM(atr_add2ent, "bool atr_add2ent(EntRecord& e, AtrRecord a)");
  KRVN_FORM(atr_delent, "void atr_delent(EntRecord& e, AtrRecord a)");
  KRVN_FORM(atr_add2lyr, "void atr_add2lyr(const lgl_addr& layer, AtrRecord a)");
  KRVN_FORM(atr_dellyr, "void atr_dellyr(const lgl_addr& layer, AtrRecord a)");
  KRVN_FORM(atr_add2sym, "bool atr_add2sym(SymRec& sym, AtrRecord a)");
  KRVN_FORM(atr_delsym, "bool atr_delsym(SymRec& sym, AtrRecord a)");
  KRVN_FORM(atr_add2sys, "bool atr_add2sys(AtrRecord a)");
  KRVN_FORM(atr_delsys, "void atr_delsys(AtrRecord a)");
  KRVN_FORM(atr_entfind, "bool atr_entfind(EntRecord e, const uint8_t* name, AtrRecord& a)");
  KRVN_FORM(atr_lyrfind, "bool atr_lyrfind(lgl_addr layer, const uint8_t* name, AtrRecord& a)");
  KRVN_FORM(atr_viewfind, "bool atr_viewfind(const ViewRecord& v, const uint8_t* name, AtrRecord& a)");
  KRVN_FORM(atr_symfind, "bool atr_symfind(SymRec sym, const uint8_t* name, AtrRecord& a)");
  KRVN_FORM(atr_sysfind, "bool atr_sysfind(const uint8_t* name, AtrRecord& a)");
  KRVN_FORM(atr_entfirst, "lgl_addr atr_entfirst(EntRecord e)");
  KRVN_FORM(atr_lyrfirst, "void atr_lyrfirst(lgl_addr& first, lgl_addr layer)");
  KRVN_FORM(atr_viewfirst, "lgl_addr atr_viewfirst(const ViewRecord& v)");
  KRVN_FORM(atr_symfirst, "lgl_addr atr_symfirst(SymRec sym)");
  KRVN_FORM(atr_sysfirst, "void atr_sysfirst(lgl_addr& first)");

  KRVN_SAME(ent_add, "bool ent_add(EntRecord& e)");
  KRVN_SAME(ent_updates, "bool ent_updates(EntRecord& e)");
  KRVN_SAME(ent_explode, "bool ent_explode(EntRecord e, lgl_addr layer, int32_t mode)");
  KRVN_FORM(ent_near, "bool ent_near(EntRecord& e, double x, double y, ModeRecord mode, bool report)");
  KRVN_REGISTER_EXPORT_FORM("stopgroup", static_cast<void (*)()>(&krvn::stopgroup), "void stopgroup()");
  KRVN_FORM(txtbox, "void txtbox(EntRecord e, point& p1, point& p2, point& p3, point& p4)");
  KRVN_FORM(ssGetName, "void ssGetName(int32_t n, uint8_t* out, int32_t max)");
  KRVN_FORM(ssSetName, "void ssSetName(int32_t n, const uint8_t* name)");
  KRVN_SAME(mode_box, "void mode_box(ModeRecord& m, double x1, double y1, double x2, double y2)");
  KRVN_FORM(mode_ents, "void mode_ents(ModeRecord& m, EntRecord e)");
  KRVN_SAME(mode_sym, "void mode_sym(ModeRecord& m, const SymRec& sym)");
  KRVN_FORM(void_init, "void void_init(EntRecord owner, EntRecord& v)");
  KRVN_SAME(void_get, "bool void_get(EntRecord& v, lgl_addr addr)");
  KRVN_FORM(void_get_di, "bool void_get_di(EntRecord& v, lgl_addr addr)");
  KRVN_REGISTER_EXPORT_FORM("pline_area", &krvn::polyvert_area, "double pline_area(lgl_addr first, lgl_addr last)");
  KRVN_REGISTER_EXPORT_FORM("pline_perim", &krvn::polyvert_perim,
                            "double pline_perim(lgl_addr first, lgl_addr last)");
  KRVN_FORM(polyvert_copy, "bool polyvert_copy(lgl_addr& sourceFirst, lgl_addr unused, lgl_addr& targetFirst, "
                           "lgl_addr& targetLast)");
#undef KRVN_SAME
#undef KRVN_FORM
}

}  // namespace krvn
