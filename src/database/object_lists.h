// Small containers of drawing addresses used all over the program: ordered
// address lists with flags and values, the per-space registry of live object
// entities (with the space's private scratch space), and a string list that
// owns the objects attached to its strings.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/lgl_addr.h"

namespace krvn {

struct TKVAddrSpace;
class TKVEntityObj;  // the live object of an object entity, defined with the object entities

// ---- address lists -------------------------------------------------------------

struct TLyrAddrObj {
  lgl_addr Addr{-1, 0};
  uint8_t Flag1 = 0;  // visibility caches: shown in 2D views only
  uint8_t Flag2 = 0;  // visibility caches: shown in 3D views only
  uint8_t Flag3 = 0;  // visibility caches: a display range applies
  double Value1 = 0.0;  // lower bound of the display range
  double Value2 = 0.0;  // upper bound of the display range
};

// Ordered, unsorted, duplicates allowed; owns its entries. An index outside
// 0..Count-1 throws std::out_of_range.
class TObjectListAddr {
 public:
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  TLyrAddrObj* Items(int32_t index) const;
  void Add(std::unique_ptr<TLyrAddrObj> entry);
  void Insert(int32_t index, std::unique_ptr<TLyrAddrObj> entry);  // index Count appends
  void Delete(int32_t index);
  void Clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<TLyrAddrObj>> items_;
};

void LyrAddrList_Add(TObjectListAddr& list, lgl_addr addr, bool flag3, bool flag1, bool flag2,
                     double value1, double value2);
void LyrAddrList_Insert(TObjectListAddr& list, int32_t index, lgl_addr addr);
void LyrAddrList_GetAddr(const TObjectListAddr& list, int32_t index, lgl_addr& addr);
TLyrAddrObj* LyrAddrList_GetObj(const TObjectListAddr& list, int32_t index);
// First entry equal in page and offset, from index 0 up; -1 when none.
int32_t LyrAddrList_IndexOf(const TObjectListAddr& list, lgl_addr addr);
// Removes that first entry only; its former index, or -1.
int32_t LyrAddrList_Remove(TObjectListAddr& list, lgl_addr addr);

// ---- registry of live object entities ------------------------------------------

// One registry entry; it owns its object.
class TKVEntityIndex {
 public:
  TKVEntityIndex(lgl_addr addr, TKVEntityObj* obj) : Addr(addr), Obj(obj) {}
  ~TKVEntityIndex();
  TKVEntityIndex(const TKVEntityIndex&) = delete;
  TKVEntityIndex& operator=(const TKVEntityIndex&) = delete;

  lgl_addr Addr;
  TKVEntityObj* Obj;
};

// Entries sorted by address (page, then offset, as signed integers), at most
// one per address, never a nil address. Owned by its address space from the
// space's set-up to its close.
class TSmartEntityObjectList {
 public:
  TSmartEntityObjectList() = default;
  ~TSmartEntityObjectList();  // Destroy
  TSmartEntityObjectList(const TSmartEntityObjectList&) = delete;
  TSmartEntityObjectList& operator=(const TSmartEntityObjectList&) = delete;

  int32_t Count() const { return static_cast<int32_t>(objects_.size()); }
  // True when the address is registered, with its index; otherwise false with
  // the index at which it would be inserted.
  bool Find(lgl_addr addr, int32_t& index) const;
  // Registers the object (replacing and freeing an earlier one under the same
  // address) and gives its index; -1 for a nil address, the object then
  // staying the caller's.
  int32_t Add(lgl_addr addr, TKVEntityObj* obj);
  void Remove(lgl_addr addr);
  TKVEntityObj* ObjectOf(lgl_addr addr) const;
  TKVEntityObj* Items(int32_t index) const;  // std::out_of_range outside 0..Count-1
  const TKVEntityIndex& Entry(int32_t index) const;
  void InvalidateAddr(lgl_addr addr);
  // -1: every object clears its generated entities and the registry is
  // emptied; otherwise the one object clears them and stays registered.
  void Rebuild(int32_t index);
  // The private scratch space "o" on a memory stream, made on first use;
  // nullptr when it cannot be made (tried again next time).
  TKVAddrSpace* WorkSpace();
  bool HasWorkSpace() const { return workSpace_ != nullptr; }
  void SuspendRebuild() { ++RebuildLock; }
  void ResumeRebuild() {
    if (RebuildLock > 0) --RebuildLock;
  }
  bool RebuildAllowed() const { return RebuildLock == 0; }

  uint8_t InSymbolRegen = 0;
  uint16_t RebuildLock = 0;

 private:
  std::vector<std::unique_ptr<TKVEntityIndex>> objects_;
  TKVAddrSpace* workSpace_ = nullptr;
};

// ---- string list owning its objects --------------------------------------------

// Base of the objects a TStringObjectList may own.
class TOwnedObject {
 public:
  virtual ~TOwnedObject() = default;
};

// Strings in the order added, duplicates allowed; IndexOf ignores letter
// case. The list owns the objects attached to its strings.
class TStringObjectList {
 public:
  ~TStringObjectList() { Clear(); }
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  int32_t Add(const std::string& s) { return AddObject(s, nullptr); }
  int32_t AddObject(const std::string& s, std::unique_ptr<TOwnedObject> obj);
  int32_t IndexOf(const std::string& s) const;
  const std::string& Strings(int32_t index) const;  // std::out_of_range outside 0..Count-1
  TOwnedObject* Objects(int32_t index) const;
  void Delete(int32_t index);  // frees its object
  // Frees every attached object, then removes the strings.
  void Clear();

 private:
  struct Item {
    std::string text;
    std::unique_ptr<TOwnedObject> obj;
  };
  std::vector<Item> items_;
};

}  // namespace krvn
