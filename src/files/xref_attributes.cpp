#include "files/xref_attributes.h"

#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/blocks.h"
#include "database/entity_attributes.h"
#include "database/stored_entity.h"

namespace krvn {

std::vector<AtrRecord> XrefAtrChain(const EntRecord& e) {
  std::vector<AtrRecord> out;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space) return out;
  ChainWalkGuard guard;
  AtrRecord a;
  for (lgl_addr x = e.atrfirst; !isnil(x) && guard.Visit(x) && ReadAttribRecord(a, space, x); x = a.next)
    out.push_back(a);
  return out;
}

bool XrefAtrNameIs(const AtrRecord& a, std::string_view name) { return SameTextIgnoringCase(AtrName(a), name); }

bool XrefAtrFind(const EntRecord& e, std::string_view name, AtrRecord& out) {
  for (const AtrRecord& a : XrefAtrChain(e))
    if (XrefAtrNameIs(a, name)) {
      out = a;
      return true;
    }
  return false;
}

bool XrefAtrInt(const EntRecord& e, std::string_view name, int32_t& value) {
  AtrRecord a;
  if (!XrefAtrFind(e, name, a)) return false;
  value = a.value.intVal;
  return true;
}

bool XrefAtrPoint(const EntRecord& e, std::string_view name, point& value) {
  AtrRecord a;
  if (!XrefAtrFind(e, name, a)) return false;
  value = point{a.value.pntVal};
  return true;
}

bool XrefAtrText(const EntRecord& e, std::string_view name, std::string& value) {
  AtrRecord a;
  if (!XrefAtrFind(e, name, a)) return false;
  value = AtrString(a);
  return true;
}

int32_t XrefAtrDeleteAll(EntRecord& e, std::string_view name) {
  // Bounded by the chain as it was: an attribute that cannot be unlinked
  // is not met again and again.
  const size_t bound = XrefAtrChain(e).size();
  int32_t deleted = 0;
  for (size_t i = 0; i < bound; ++i) {
    AtrRecord found;
    if (!XrefAtrFind(e, name, found)) break;
    atr_delent(found, e);
    ent_writehdr_undo(e);
    ++deleted;
  }
  return deleted;
}

namespace {

AtrRecord Fresh(std::string_view name, int32_t type) {
  AtrRecord a;
  atr_init(a, type);
  SetAtrName(a, name.substr(0, std::min<size_t>(name.size(), kAtrNameWidth)));
  return a;
}

}  // namespace

bool XrefAtrAddText(EntRecord& e, std::string_view name, std::string_view value, int32_t type) {
  AtrRecord a = Fresh(name, type);
  const size_t width = type == kAtrString ? kAtrStringWidth : kAtrLongStringWidth;
  SetAtrString(a, value.substr(0, std::min(value.size(), width)));
  return atr_add2ent(a, e);
}

bool XrefAtrAddInt(EntRecord& e, std::string_view name, int32_t value) {
  AtrRecord a = Fresh(name, kAtrInteger);
  a.value.intVal = value;
  return atr_add2ent(a, e);
}

bool XrefAtrAddReal(EntRecord& e, std::string_view name, double value) {
  AtrRecord a = Fresh(name, kAtrReal);
  a.value.realVal = value;
  return atr_add2ent(a, e);
}

bool XrefAtrAddPoint(EntRecord& e, std::string_view name, point value) {
  AtrRecord a = Fresh(name, kAtrPoint);
  a.value.pntVal = value;
  return atr_add2ent(a, e);
}

bool XrefAtrSetPoint(EntRecord& e, std::string_view name, point value) {
  AtrRecord a;
  if (!XrefAtrFind(e, name, a)) return XrefAtrAddPoint(e, name, value);
  a.value.pntVal = value;
  return atr_update(a);
}

bool XrefAtrSetInt(EntRecord& e, std::string_view name, int32_t value) {
  AtrRecord a;
  if (!XrefAtrFind(e, name, a)) return XrefAtrAddInt(e, name, value);
  a.value.intVal = value;
  return atr_update(a);
}

}  // namespace krvn
