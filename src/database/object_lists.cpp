#include "database/object_lists.h"

#include <new>
#include <stdexcept>
#include <utility>

#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/object_entities.h"
#include "platform/dialogs.h"

namespace krvn {

namespace {

[[noreturn]] void IndexError(int32_t index) {
  throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}

// -1 when the entry sorts before the key, 1 after, 0 equal.
int CompareAddr(lgl_addr entry, lgl_addr key) {
  if (entry.page != key.page) return entry.page < key.page ? -1 : 1;
  if (entry.offset != key.offset) return entry.offset < key.offset ? -1 : 1;
  return 0;
}

void ClearEntitiesOf(TKVEntityObj* obj, bool hookFlag, bool callHook) {
  if (obj) obj->ClearEntities(hookFlag, callHook);
}

}  // namespace

// ---- address lists -------------------------------------------------------------

TLyrAddrObj* TObjectListAddr::Items(int32_t index) const {
  if (index < 0 || index >= Count()) IndexError(index);
  return items_[static_cast<size_t>(index)].get();
}

void TObjectListAddr::Add(std::unique_ptr<TLyrAddrObj> entry) { items_.push_back(std::move(entry)); }

void TObjectListAddr::Insert(int32_t index, std::unique_ptr<TLyrAddrObj> entry) {
  if (index < 0 || index > Count()) IndexError(index);
  items_.insert(items_.begin() + index, std::move(entry));
}

void TObjectListAddr::Delete(int32_t index) {
  if (index < 0 || index >= Count()) IndexError(index);
  items_.erase(items_.begin() + index);
}

void LyrAddrList_Add(TObjectListAddr& list, lgl_addr addr, bool flag3, bool flag1, bool flag2,
                     double value1, double value2) {
  auto e = std::make_unique<TLyrAddrObj>();
  e->Addr = addr;
  e->Flag1 = flag1 ? 1 : 0;
  e->Flag2 = flag2 ? 1 : 0;
  e->Flag3 = flag3 ? 1 : 0;
  e->Value1 = value1;
  e->Value2 = value2;
  list.Add(std::move(e));
}

void LyrAddrList_Insert(TObjectListAddr& list, int32_t index, lgl_addr addr) {
  auto e = std::make_unique<TLyrAddrObj>();
  e->Addr = addr;
  list.Insert(index, std::move(e));
}

void LyrAddrList_GetAddr(const TObjectListAddr& list, int32_t index, lgl_addr& addr) {
  addr = list.Items(index)->Addr;
}

TLyrAddrObj* LyrAddrList_GetObj(const TObjectListAddr& list, int32_t index) { return list.Items(index); }

int32_t LyrAddrList_IndexOf(const TObjectListAddr& list, lgl_addr addr) {
  for (int32_t i = 0; i < list.Count(); ++i)
    if (eq_lgl_addr(list.Items(i)->Addr, addr)) return i;
  return -1;
}

int32_t LyrAddrList_Remove(TObjectListAddr& list, lgl_addr addr) {
  const int32_t i = LyrAddrList_IndexOf(list, addr);
  if (i >= 0) list.Delete(i);
  return i;
}

// ---- registry of live object entities ------------------------------------------

TKVEntityIndex::~TKVEntityIndex() {
  if (Obj) objent_free(Obj);
}

TSmartEntityObjectList* NewSpaceObjectList() { return new TSmartEntityObjectList(); }

void FreeSpaceObjectList(TSmartEntityObjectList* list) { delete list; }

TSmartEntityObjectList::~TSmartEntityObjectList() {
  Rebuild(-1);
  if (workSpace_) {
    addrSpcClose(workSpace_, false, true);
    delete workSpace_;
    workSpace_ = nullptr;
  }
}

bool TSmartEntityObjectList::Find(lgl_addr addr, int32_t& index) const {
  int32_t lo = 0;
  int32_t hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    const int32_t mid =
        static_cast<int32_t>((static_cast<uint32_t>(lo) + static_cast<uint32_t>(hi)) >> 1);
    const int c = CompareAddr(objects_[static_cast<size_t>(mid)]->Addr, addr);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

int32_t TSmartEntityObjectList::Add(lgl_addr addr, TKVEntityObj* obj) {
  if (isnil(addr)) {
    platform::ShowMessageDialog("Cannot Add null addr smart entity", platform::kMtInformation, platform::kMbOK);
    return -1;
  }
  int32_t index = 0;
  if (Find(addr, index)) {
    // Registering the object already held must not free it under its caller.
    if (objects_[static_cast<size_t>(index)]->Obj == obj) return index;
    objects_.erase(objects_.begin() + index);
  }
  objects_.insert(objects_.begin() + index, std::make_unique<TKVEntityIndex>(addr, obj));
  return index;
}

void TSmartEntityObjectList::Remove(lgl_addr addr) {
  int32_t index = 0;
  if (Find(addr, index)) objects_.erase(objects_.begin() + index);
}

TKVEntityObj* TSmartEntityObjectList::ObjectOf(lgl_addr addr) const {
  int32_t index = 0;
  return Find(addr, index) ? objects_[static_cast<size_t>(index)]->Obj : nullptr;
}

TKVEntityObj* TSmartEntityObjectList::Items(int32_t index) const { return Entry(index).Obj; }

const TKVEntityIndex& TSmartEntityObjectList::Entry(int32_t index) const {
  if (index < 0 || index >= Count()) IndexError(index);
  return *objects_[static_cast<size_t>(index)];
}

void TSmartEntityObjectList::InvalidateAddr(lgl_addr addr) {
  int32_t index = 0;
  if (Find(addr, index)) ClearEntitiesOf(objects_[static_cast<size_t>(index)]->Obj, false, false);
}

void TSmartEntityObjectList::Rebuild(int32_t index) {
  if (index == -1) {
    // The hooks may reach back into this list; walk by index with the count
    // read afresh, and free the entries only once every hook has run.
    for (int32_t i = 0; i < Count(); ++i) ClearEntitiesOf(objects_[static_cast<size_t>(i)]->Obj, true, true);
    std::vector<std::unique_ptr<TKVEntityIndex>> gone;
    gone.swap(objects_);
    return;
  }
  ClearEntitiesOf(Entry(index).Obj, false, true);
}

TKVAddrSpace* TSmartEntityObjectList::WorkSpace() {
  if (!workSpace_) {
    auto* ws = new (std::nothrow) TKVAddrSpace();
    if (ws) {
      addrSpcCreate("o", ws, new TKVMemoryStream());
      workSpace_ = ws;
    }
  }
  return workSpace_;
}

// ---- string list owning its objects --------------------------------------------

int32_t TStringObjectList::AddObject(const std::string& s, std::unique_ptr<TOwnedObject> obj) {
  items_.push_back(Item{s, std::move(obj)});
  return Count() - 1;
}

int32_t TStringObjectList::IndexOf(const std::string& s) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (SameTextIgnoringCase(items_[static_cast<size_t>(i)].text, s)) return i;
  return -1;
}

const std::string& TStringObjectList::Strings(int32_t index) const {
  if (index < 0 || index >= Count()) IndexError(index);
  return items_[static_cast<size_t>(index)].text;
}

TOwnedObject* TStringObjectList::Objects(int32_t index) const {
  if (index < 0 || index >= Count()) IndexError(index);
  return items_[static_cast<size_t>(index)].obj.get();
}

void TStringObjectList::Delete(int32_t index) {
  if (index < 0 || index >= Count()) IndexError(index);
  items_.erase(items_.begin() + index);
}

void TStringObjectList::Clear() {
  for (Item& item : items_) item.obj.reset();
  items_.clear();
}

}  // namespace krvn
