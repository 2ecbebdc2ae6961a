// The macro language's attribute, symbol and article built-ins. A macro
// holds an attribute in its 170-byte legacy form and a symbol in its
// 130-byte form; each built-in reads the variable over the stored record,
// works through the drawing store, and writes "var" records back so the
// macro sees the addresses and anchors the store gave. Attributes of
// entities and layers on locked layers are left alone without an error.
#include <cstdint>
#include <string>
#include <vector>

#include "attributes/symfields/symbol_fields.h"
#include "core/drawing_state.h"
#include "core/lgl_addr.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/entity_attributes.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/stored_entity.h"
#include "database/symbol_table.h"
#include "macro/builtins/builtin_dispatch.h"
#include "macro/builtins/builtin_operands.h"
#include "macro/builtins/macro_builtins.h"
#include "macro/machine/host_bridge.h"
#include "macro/machine/record_transfers.h"

namespace krvn {

namespace {
namespace evm_attributes {

using namespace evm_operands;

constexpr int32_t kErrAtrLinkOwner = 1423;
constexpr int32_t kErrAtrLinkSymbol = 1386;
// String results of attributes reach the macro cut to this.
constexpr int32_t kAtrTextResult = 81;
// Names are compared on this many characters, as the exports do.
constexpr size_t kAtrSearchName = 13;
constexpr int32_t kArticleCodeWidth = 8;

AtrRecord ReadAtr(int32_t address) {
  AtrRecord a;
  atr_init(a, kAtrInteger);
  evm_rdatr(a, address);
  return a;
}

SymRec ReadSym(int32_t address) {
  SymRec s;
  sym_init(s);
  evm_rdsym(s, address);
  return s;
}

// Reads the attribute variable, lets change work on it and writes it back.
template <typename F>
void ChangeAtr(int32_t address, F change) {
  if (Failed()) return;
  AtrRecord a = ReadAtr(address);
  if (Failed()) return;
  change(a);
  evm_wratr(a, address);
}

std::string AtrSearchName(const EvmStringArg& s) { return evm_rdstr(s.address, 255).substr(0, kAtrSearchName); }

// ---- one attribute ----

void BuiltinAtrInit(int32_t&) {
  const int32_t type = evm_popint();
  const int32_t address = PopAddr();
  if (Failed()) return;
  AtrRecord a;
  atr_init(a, type >= kAtrInteger && type <= kAtrLongString ? type : kAtrInteger);
  evm_wratr(a, address);
}

void BuiltinAtrGet(int32_t&) {
  const lgl_addr p = evm_popaddr();
  const int32_t address = PopAddr();
  if (Failed()) return;
  AtrRecord a;
  const bool found = !isnil(p) && atr_get(a, p);
  if (found) evm_wratr(a, address);
  evm_pushbool(found);
}

void BuiltinAtrNext(int32_t&) {
  const AtrRecord a = ReadAtr(PopAddr());
  if (Failed()) return;
  lgl_addr next = NilAddr();
  atr_next(next, a);
  evm_pushaddr(next);
}

void BuiltinAtrUpdate(int32_t&) {
  AtrRecord a = ReadAtr(PopAddr());
  if (!Failed() && !isnil(a.addr)) atr_update(a);
}

void BuiltinAtrGettype(int32_t&) {
  const AtrRecord a = ReadAtr(PopAddr());
  if (!Failed()) evm_pushint(static_cast<int16_t>(a.atrtype));
}

void BuiltinAtrGetname(int32_t&) {
  const EvmStringArg s = evm_popstrarg();
  const AtrRecord a = ReadAtr(PopAddr());
  if (!Failed()) EvmStoreString(s.address, AtrName(a), s.capacity(), kAtrNameWidth);
}

void BuiltinAtrSetname(int32_t&) {
  const EvmStringArg s = evm_popstrarg();
  const int32_t address = PopAddr();
  const std::string name = Failed() ? "" : evm_rdstr(s.address, 255);
  ChangeAtr(address, [&](AtrRecord& a) { SetAtrName(a, name.substr(0, kAtrNameWidth)); });
}

void BuiltinAtrGetint(int32_t&) {
  const AtrRecord a = ReadAtr(PopAddr());
  if (!Failed()) evm_pushint(static_cast<int16_t>(a.value.intVal));
}

void BuiltinAtrSetint(int32_t&) {
  const int16_t v = evm_popint();
  ChangeAtr(PopAddr(), [v](AtrRecord& a) { a.value.intVal = v; });
}

// Reals, distances and angles share one field.
void BuiltinAtrGetreal(int32_t&) {
  const AtrRecord a = ReadAtr(PopAddr());
  if (!Failed()) evm_pushreal(a.value.realVal);
}

void BuiltinAtrSetreal(int32_t&) {
  const double v = evm_popreal();
  ChangeAtr(PopAddr(), [v](AtrRecord& a) { a.value.realVal = v; });
}

void BuiltinAtrGetstr(int32_t&) {
  const EvmStringArg s = evm_popstrarg();
  const AtrRecord a = ReadAtr(PopAddr());
  if (!Failed()) EvmStoreString(s.address, AtrString(a), s.capacity(), kAtrTextResult);
}

void BuiltinAtrSetstr(int32_t&) {
  const EvmStringArg s = evm_popstrarg();
  const int32_t address = PopAddr();
  const std::string text = Failed() ? "" : evm_rdstr(s.address, 255).substr(0, kAtrTextResult);
  ChangeAtr(address, [&](AtrRecord& a) { SetAtrString(a, text); });
}

void BuiltinAtrGetpnt(int32_t&) {
  const int32_t p = PopAddr();
  const AtrRecord a = ReadAtr(PopAddr());
  if (Failed()) return;
  const point v = a.value.pntVal;
  evm_wrpnt(p, v);
}

void BuiltinAtrSetpnt(int32_t&) {
  const point v = PopPnt();
  ChangeAtr(PopAddr(), [v](AtrRecord& a) { a.value.pntVal = v; });
}

void BuiltinAtr2str(int32_t&) {
  const EvmStringArg s = evm_popstrarg();
  const AtrRecord a = ReadAtr(PopAddr());
  if (Failed()) return;
  std::string text;
  atr_2str(a, text, kAtrTextResult);
  EvmStoreString(s.address, text, s.capacity(), kAtrTextResult);
}

// ---- owners: entities and layers ----

bool EntLayerWritable(const EntRecord& e) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  return space && lyr_writable(e.layer, space);
}

void BuiltinAtrAdd2ent(int32_t&) {
  const int32_t atrAddress = PopAddr();
  const int32_t entAddress = PopAddr();
  if (Failed()) return;
  EntRecord e = ReadEnt(entAddress);
  AtrRecord a = ReadAtr(atrAddress);
  if (Failed() || !EntLayerWritable(e)) return;
  if (!atr_add2ent(a, e)) return evm_error(kErrAtrLinkOwner);
  evm_wrent(e, entAddress);
  evm_wratr(a, atrAddress);
}

void BuiltinAtrDelent(int32_t&) {
  const AtrRecord a0 = ReadAtr(PopAddr());
  const int32_t entAddress = PopAddr();
  if (Failed()) return;
  EntRecord e = ReadEnt(entAddress);
  if (Failed() || !EntLayerWritable(e)) return;
  AtrRecord a = a0;
  atr_delent(a, e);
  if (!isnil(e.addr)) ent_writehdr_undo(e);
  evm_wrent(e, entAddress);
}

void BuiltinAtrEntfirst(int32_t&) {
  const EntRecord e = ReadEnt(PopAddr());
  if (!Failed()) evm_pushaddr(e.atrfirst);
}

void BuiltinAtrEntfind(int32_t&) {
  const int32_t atrAddress = PopAddr();
  const EvmStringArg name = evm_popstrarg();
  const EntRecord e = ReadEnt(PopAddr());
  if (Failed()) return;
  AtrRecord a;
  const bool found = atr_findin(AddrSpaceFromId(e.space), e.atrfirst, AtrSearchName(name), a);
  if (found) evm_wratr(a, atrAddress);
  evm_pushbool(found);
}

// The layer when it may be changed and can be read.
bool WritableLayer(lgl_addr layer, LyrRecord& r) {
  TKVAddrSpace* space = ActiveAddrSpace();
  return space && addrSpcValid(space, layer) && lyr_writable(layer, space) && lyr_get(layer, r);
}

void BuiltinAtrAdd2lyr(int32_t&) {
  const int32_t atrAddress = PopAddr();
  const lgl_addr layer = evm_popaddr();
  if (Failed()) return;
  AtrRecord a = ReadAtr(atrAddress);
  LyrRecord r;
  if (Failed() || !WritableLayer(layer, r)) return;
  if (!atr_add2lyr(a, r)) return evm_error(kErrAtrLinkOwner);
  lyr_put(r);
  evm_wratr(a, atrAddress);
}

void BuiltinAtrDellyr(int32_t&) {
  AtrRecord a = ReadAtr(PopAddr());
  const lgl_addr layer = evm_popaddr();
  LyrRecord r;
  if (Failed() || !WritableLayer(layer, r)) return;
  atr_dellyr(a, r);
  lyr_put(r);
}

void BuiltinAtrLyrfirst(int32_t&) {
  const lgl_addr layer = evm_popaddr();
  if (Failed()) return;
  LyrRecord r;
  evm_pushaddr(addrSpcValid(ActiveAddrSpace(), layer) && lyr_get(layer, r) ? lgl_addr{r.atrfirst} : NilAddr());
}

void BuiltinAtrLyrfind(int32_t&) {
  const int32_t atrAddress = PopAddr();
  const EvmStringArg name = evm_popstrarg();
  const lgl_addr layer = evm_popaddr();
  if (Failed()) return;
  LyrRecord r;
  AtrRecord a;
  const bool found = addrSpcValid(ActiveAddrSpace(), layer) && lyr_get(layer, r) &&
                     atr_findin(ActiveAddrSpace(), r.atrfirst, AtrSearchName(name), a);
  if (found) evm_wratr(a, atrAddress);
  evm_pushbool(found);
}

// ---- owners: symbols and the drawing ----

void BuiltinAtrAdd2sym(int32_t&) {
  const int32_t atrAddress = PopAddr();
  const int32_t symAddress = PopAddr();
  if (Failed()) return;
  SymRec s = ReadSym(symAddress);
  AtrRecord a = ReadAtr(atrAddress);
  if (Failed()) return;
  if (!atr_add2sym(a, s)) return evm_error(kErrAtrLinkSymbol);
  evm_wrsym(s, symAddress);
  evm_wratr(a, atrAddress);
}

void BuiltinAtrDelsym(int32_t&) {
  AtrRecord a = ReadAtr(PopAddr());
  const int32_t symAddress = PopAddr();
  if (Failed()) return;
  SymRec s = ReadSym(symAddress);
  if (Failed() || isnil(s.addr)) return;
  atr_delsym(a, s);
  sym_update(s);
  evm_wrsym(s, symAddress);
}

void BuiltinAtrSymfirst(int32_t&) {
  const SymRec s = ReadSym(PopAddr());
  if (!Failed()) evm_pushaddr(s.atrfirst);
}

void BuiltinAtrSymfind(int32_t&) {
  const int32_t atrAddress = PopAddr();
  const EvmStringArg name = evm_popstrarg();
  const SymRec s = ReadSym(PopAddr());
  if (Failed()) return;
  AtrRecord a;
  const bool found = atr_findin(AddrSpaceFromId(s.space), s.atrfirst, AtrSearchName(name), a);
  if (found) evm_wratr(a, atrAddress);
  evm_pushbool(found);
}

void BuiltinAtrAdd2sys(int32_t&) {
  const int32_t atrAddress = PopAddr();
  if (Failed()) return;
  AtrRecord a = ReadAtr(atrAddress);
  if (Failed()) return;
  if (!atr_add2sys(a)) return evm_error(kErrAtrLinkSymbol);
  evm_wratr(a, atrAddress);
}

void BuiltinAtrDelsys(int32_t&) {
  AtrRecord a = ReadAtr(PopAddr());
  if (!Failed() && !isnil(a.addr)) atr_delsys(a);
}

void BuiltinAtrSysfirst(int32_t&) { evm_pushaddr(SavevarHeaderAtrFirst()); }

void BuiltinAtrSysfind(int32_t&) {
  const int32_t atrAddress = PopAddr();
  const EvmStringArg name = evm_popstrarg();
  if (Failed()) return;
  AtrRecord a;
  const bool found = atr_findin(ActiveAddrSpace(), SavevarHeaderAtrFirst(), AtrSearchName(name), a);
  if (found) evm_wratr(a, atrAddress);
  evm_pushbool(found);
}

// ---- symbols ----

// The stored symbol as a macro sees it: a definition whose entities the
// macro may not walk hands out nil chain addresses.
void WriteSymForMacro(SymRec s, int32_t address) {
  if (s.legacy) {
    s.entfirst = NilAddr();
    s.entlast = NilAddr();
  }
  evm_wrsym(s, address);
}

void BuiltinSymFirst(int32_t&) {
  lgl_addr a = NilAddr();
  sym_first(a);
  evm_pushaddr(a);
}

void BuiltinSymGet(int32_t&) {
  const lgl_addr p = evm_popaddr();
  const int32_t address = PopAddr();
  if (Failed()) return;
  SymRec s;
  const bool found = !isnil(p) && sym_get(s, p);
  if (found) WriteSymForMacro(s, address);
  evm_pushbool(found);
}

void BuiltinSymNext(int32_t&) {
  const SymRec s = ReadSym(PopAddr());
  if (Failed()) return;
  lgl_addr next = NilAddr();
  sym_next(next, s);
  evm_pushaddr(next);
}

// The macro's record holds a shortened name: the stored one is whole.
void BuiltinSymName(int32_t&) {
  const EvmStringArg out = evm_popstrarg();
  const SymRec s = ReadSym(PopAddr());
  if (Failed()) return;
  SymRec stored;
  const std::string name = !isnil(s.addr) && sym_get(stored, s.addr) ? SymName(stored) : SymName(s);
  EvmStoreString(out.address, name, out.capacity(), 255);
}

void BuiltinSymAdr(int32_t&) {
  const SymRec s = ReadSym(PopAddr());
  if (!Failed()) evm_pushaddr(s.addr);
}

void BuiltinSymUpdate(int32_t&) {
  SymRec s = ReadSym(PopAddr());
  if (!Failed() && !isnil(s.addr)) sym_update(s);
}

void BuiltinSymFind(int32_t&) {
  const int32_t address = PopAddr();
  const EvmStringArg name = evm_popstrarg();
  if (Failed()) return;
  SymRec s;
  const bool found = FindSymbolByName(ActiveAddrSpace(), evm_rdstr(name.address, 255), s);
  if (found) WriteSymForMacro(s, address);
  evm_pushbool(found);
}

void BuiltinSymFindatr(int32_t&) {
  const int32_t atrAddress = PopAddr();
  const EvmStringArg nameArg = evm_popstrarg();
  const lgl_addr from = evm_popaddr();
  const int32_t symAddress = PopAddr();
  if (Failed()) return;
  const std::string name = AtrSearchName(nameArg);
  TKVAddrSpace* space = ActiveAddrSpace();
  ChainWalkGuard guard;
  SymRec s;
  for (lgl_addr a = from; !isnil(a) && guard.Visit(a) && sym_get(s, a); sym_next(a, s)) {
    AtrRecord atr;
    if (atr_findin(space, s.atrfirst, name, atr)) {
      WriteSymForMacro(s, symAddress);
      evm_wratr(atr, atrAddress);
      evm_pushbool(true);
      return;
    }
  }
  evm_pushbool(false);
}

ModeRecord PopMode() {
  ModeRecord m{};
  const int32_t address = PopAddr();
  if (!Failed()) evm_rdmode(m, address);
  return m;
}

void BuiltinSymCount(int32_t&) {
  ModeRecord m = PopMode();
  if (!Failed()) sym_count(m);
}

void BuiltinSymGetcount(int32_t&) {
  const SymRec s = ReadSym(PopAddr());
  if (!Failed()) evm_pushint(static_cast<int16_t>(s.instcount));
}

void BuiltinSymClearRef(int32_t&) { sym_clearRef(); }

void BuiltinSymRef(int32_t&) {
  ModeRecord m = PopMode();
  if (!Failed()) sym_ref(m);
}

void BuiltinSymIsref(int32_t&) {
  const SymRec s = ReadSym(PopAddr());
  if (!Failed()) evm_pushbool(s.referenced != 0);
}

// Symbols used only inside other used symbols count as used: the export's
// routine.
void OpSymPurge(int32_t&) { PurgeSymbols(false); }

// ---- articles ----

struct ArticleOut {
  int32_t code1, code2, desc;
};

ArticleOut PopArticleOut() {
  ArticleOut o{};
  o.desc = PopAddr();
  o.code2 = PopAddr();
  o.code1 = PopAddr();
  return o;
}

void StoreArticle(const ArticleOut& o, const std::string& code1, const std::string& code2, const std::string& desc) {
  evm_wrstr(o.code1, code1, kArticleCodeWidth);
  evm_wrstr(o.code2, code2, kArticleCodeWidth);
  evm_wrstr(o.desc, desc, kArticleTextWidth);
}

// The article's number is pushed under the result.
void BuiltinGetActArticle(int32_t&) {
  const bool current = evm_popbool();
  int32_t n = evm_popint();
  const ArticleOut o = PopArticleOut();
  const int32_t nameAddress = PopAddr();
  if (Failed()) return;
  std::string code1, code2, desc;
  const bool found = GetActArticle(evm_rdstr(nameAddress, kArticleCodeWidth), code1, code2, desc, n, current);
  if (found) StoreArticle(o, code1, code2, desc);
  evm_pushint(static_cast<int16_t>(n));
  evm_pushbool(found);
}

void BuiltinArticleExists(int32_t&) {
  const bool current = evm_popbool();
  int32_t n = evm_popint();
  PopArticleOut();
  const int32_t nameAddress = PopAddr();
  if (Failed()) return;
  std::string code1, code2, desc;
  evm_pushbool(GetActArticle(evm_rdstr(nameAddress, kArticleCodeWidth), code1, code2, desc, n, current));
}

void BuiltinGetEntArticle(int32_t&) {
  int32_t n = evm_popint();
  const ArticleOut o = PopArticleOut();
  const EntRecord e = ReadEnt(PopAddr());
  if (Failed()) return;
  std::string code1, code2, desc;
  const bool found = GetEntArticle(e, code1, code2, desc, n);
  if (found) StoreArticle(o, code1, code2, desc);
  evm_pushint(static_cast<int16_t>(n));
  evm_pushbool(found);
}

void BuiltinSetEntArticle(int32_t&) {
  const int32_t n = evm_popint();
  const int32_t desc = PopAddr();
  const int32_t code2 = PopAddr();
  const int32_t code1 = PopAddr();
  const int32_t entAddress = PopAddr();
  if (Failed()) return;
  EntRecord e = ReadEnt(entAddress);
  if (Failed()) return;
  const bool stored = SetEntArticle(e, evm_rdstr(code1, kArticleCodeWidth), evm_rdstr(code2, kArticleCodeWidth),
                                    evm_rdstr(desc, kArticleTextWidth), n);
  if (stored) evm_wrent(e, entAddress);
  evm_pushbool(stored);
}

}  // namespace evm_attributes
}  // namespace

void RegisterAttributeBuiltins() {
  using namespace evm_attributes;
  RegisterEvmEntries({
      {2, 43, &BuiltinAtrInit},       {2, 18, &BuiltinAtrGet},        {2, 19, &BuiltinAtrNext},
      {2, 29, &BuiltinAtrUpdate},     {2, 22, &BuiltinAtrGettype},    {2, 20, &BuiltinAtrGetname},
      {2, 30, &BuiltinAtrSetname},    {2, 26, &BuiltinAtrGetint},     {2, 23, &BuiltinAtrSetint},
      {2, 27, &BuiltinAtrGetreal},    {2, 32, &BuiltinAtrGetreal},    {2, 33, &BuiltinAtrGetreal},
      {2, 24, &BuiltinAtrSetreal},    {2, 35, &BuiltinAtrSetreal},    {2, 36, &BuiltinAtrSetreal},
      {2, 28, &BuiltinAtrGetstr},     {2, 25, &BuiltinAtrSetstr},     {2, 34, &BuiltinAtrGetpnt},
      {2, 37, &BuiltinAtrSetpnt},     {2, 31, &BuiltinAtr2str},       {2, 38, &BuiltinAtrAdd2ent},
      {2, 40, &BuiltinAtrDelent},     {2, 41, &BuiltinAtrEntfirst},   {2, 42, &BuiltinAtrEntfind},
      {2, 48, &BuiltinAtrAdd2lyr},    {2, 51, &BuiltinAtrDellyr},     {2, 49, &BuiltinAtrLyrfirst},
      {2, 50, &BuiltinAtrLyrfind},    {2, 16, &BuiltinAtrAdd2sym},    {2, 39, &BuiltinAtrDelsym},
      {2, 17, &BuiltinAtrSymfirst},   {2, 21, &BuiltinAtrSymfind},    {2, 44, &BuiltinAtrAdd2sys},
      {2, 47, &BuiltinAtrDelsys},     {2, 45, &BuiltinAtrSysfirst},   {2, 46, &BuiltinAtrSysfind},
      {2, 0, &BuiltinSymFirst},       {2, 1, &BuiltinSymGet},         {2, 2, &BuiltinSymNext},
      {2, 3, &BuiltinSymName},        {2, 4, &BuiltinSymAdr},         {2, 52, &BuiltinSymUpdate},
      {2, 5, &BuiltinSymFind},        {2, 15, &BuiltinSymFindatr},    {2, 6, &BuiltinSymCount},
      {2, 7, &BuiltinSymGetcount},    {2, 9, &BuiltinSymClearRef},    {2, 10, &BuiltinSymRef},
      {2, 11, &BuiltinSymIsref},      {kEvmOpcodeTable, 240, &OpSymPurge},
      {3, 140, &BuiltinGetActArticle}, {3, 141, &BuiltinArticleExists},
      {3, 142, &BuiltinGetEntArticle}, {3, 143, &BuiltinSetEntArticle},
  });
}

}  // namespace krvn
