#include "database/entity_attributes.h"

#include <cstring>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/stored_entity.h"
#include "database/undo_hooks.h"

namespace krvn {

namespace {

TKVAddrSpace* SpaceOf(const EntRecord& e) { return AddrSpaceFromId(e.space); }

// Runs fn on copies of the entity's anchors and puts them back, as packed
// fields are never bound by reference.
template <typename Fn>
auto OnEntityChain(EntRecord& e, Fn fn) {
  lgl_addr first = e.atrfirst, last = e.atrlast;
  struct Restore {
    EntRecord& e;
    lgl_addr& first;
    lgl_addr& last;
    ~Restore() {
      e.atrfirst = first;
      e.atrlast = last;
    }
  } restore{e, first, last};
  return fn(first, last);
}

// Stores the anchors: they live in the entity's second header block.
void StoreHeader(EntRecord& e) {
  if (!isnil(e.addr) && SpaceOf(e) != nullptr) ent_writehdr_undo(e);
}

std::string ActiveArticleAtrName() { return ArticleAtrName(SavevarArticleKey()); }

}  // namespace

bool atr_link2entin(AtrRecord& a, EntRecord& e, TKVAddrSpace* space) {
  const bool ok =
      OnEntityChain(e, [&](lgl_addr& first, lgl_addr& last) { return atr_linkto(a, space, first, last); });
  if (ok) UndoHooks().AtrAdded(a, kAtrOwnerEntity, e.addr);
  return ok;
}

bool atr_link2ent(AtrRecord& a, EntRecord& e) { return atr_link2entin(a, e, ActiveAddrSpace()); }

bool atr_add2ent(AtrRecord& a, EntRecord& e) {
  if (!atr_link2ent(a, e)) return false;
  StoreHeader(e);
  return true;
}

void atr_unlinkent(AtrRecord& a, EntRecord& e) {
  UndoHooks().AtrDeleted(a, kAtrOwnerEntity, e.addr);
  OnEntityChain(e, [&](lgl_addr& first, lgl_addr& last) { atr_unlink(a, first, last); });
}

void atr_delent(AtrRecord& a, EntRecord& e) { atr_unlinkent(a, e); }

void atr_delentall(EntRecord& e) {
  const lgl_addr owner = e.addr;
  OnEntityChain(e, [&](lgl_addr& first, lgl_addr& last) {
    atr_delchain(SpaceOf(e), first, last, owner, kAtrOwnerEntity);
  });
}

bool ent_copyatrs(EntRecord& target, const EntRecord& source, bool skipHidden, bool replace) {
  const lgl_addr owner = target.addr;
  TKVAddrSpace* targetSpace = SpaceOf(target);
  return OnEntityChain(target, [&](lgl_addr& first, lgl_addr& last) {
    return atr_copychain(source.atrfirst, first, last, skipHidden, replace, kAtrOwnerEntity, owner, targetSpace,
                         SpaceOf(source));
  });
}

bool ent_addintatr(std::string_view name, int32_t value, EntRecord& e) {
  AtrRecord a;
  atr_init(a, kAtrInteger);
  SetAtrName(a, name.substr(0, kAtrNameWidth));
  a.value.intVal = value;
  return atr_link2entin(a, e, SpaceOf(e));
}

bool ent_putstruct(EntRecord& e, std::string_view name, const void* data, AtrRecord& r, bool storeEntity,
                   int32_t length) {
  const lgl_addr owner = e.addr;
  const bool ok = OnEntityChain(e, [&](lgl_addr& first, lgl_addr& last) {
    return atr_putstruct(first, last, name, r, owner, kAtrOwnerEntity, length, data);
  });
  if (ok && storeEntity) StoreHeader(e);
  return ok;
}

void atr2text(const AtrRecord& a, EntRecord& e) {
  if (!a.visible) return;
  ent_init(e, kEntText);
  e.weight = 1;
  e.color = a.color;
  EntText t = e.text;
  const point p = a.dispPnt;
  double geom[4];
  std::memcpy(geom, reinterpret_cast<const uint8_t*>(&a) + offsetof(AtrRecord, dispGeom), sizeof geom);
  t.p1 = p;
  t.size = geom[0];
  t.angle = geom[1];
  t.slant = geom[2];
  t.aspect = geom[3];
  t.z1 = p.z;
  t.z2 = p.z;
  std::string text;
  atr_2str(a, text, 255);
  t.text.set(text);
  e.text = t;
}

bool SetEntArticle(EntRecord& e, std::string_view name, std::string_view ext, std::string_view text,
                   int32_t number) {
  AtrRecord r;
  const std::string atrName = ActiveArticleAtrName();
  TKVAddrSpace* space = SpaceOf(e) ? SpaceOf(e) : ActiveAddrSpace();
  if (atr_findin(space, e.atrfirst, atrName, r)) {
    SetArtName(r, name);
    SetArtExt(r, ext);
    SetArtText(r, text);
    r.value.art.artNum = number;
    return atr_update(r);
  }
  atr_init(r, kAtrArticle);
  SetAtrName(r, atrName);
  SetArtName(r, name);
  SetArtExt(r, ext);
  SetArtText(r, text);
  r.value.art.artNum = number;
  r.value.art.artFlag = 0;
  if (!atr_link2ent(r, e)) return false;
  StoreHeader(e);
  return true;
}

void SetEntCurrArticle(EntRecord& e) {
  std::string name, ext, text;
  int32_t number = 0;
  if (GetActArticle("", name, ext, text, number, true)) SetEntArticle(e, name, ext, text, number);
}

bool GetEntArticle(const EntRecord& e, std::string& name, std::string& ext, std::string& text, int32_t& number) {
  AtrRecord r;
  TKVAddrSpace* space = SpaceOf(e) ? SpaceOf(e) : ActiveAddrSpace();
  if (!atr_findin(space, e.atrfirst, ActiveArticleAtrName(), r)) return false;
  name = ArtName(r);
  ext = ArtExt(r);
  text = ArtText(r);
  number = r.value.art.artNum;
  return true;
}

}  // namespace krvn
