// The address-change log of an undo buffer. An undo or redo that re-creates
// a deleted entity, void, attribute, layer or vertex gets a new address for
// it from the database; undo records made earlier still hold the old one.
// The log keeps, for every re-created object, which old addresses stand for
// it over which range of record indices (a record's index in the undo list
// is its time), and maps an address seen at index i to the object's current
// address.
//
// The first/last list corrects the first and last vertex of a polyline whose
// vertices come back after the polyline itself was restored.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/lgl_addr.h"

namespace krvn {

class TAddressChanges;

// One life of an address: oldAddr stood for the object up to endIndex.
struct TSubLife {
  lgl_addr oldAddr;
  uint32_t endIndex;
};

// One object's address history.
class TAddressChange {
 public:
  TAddressChange(TAddressChanges* owner, lgl_addr oldAddr, lgl_addr newAddr, bool redo, uint32_t a,
                 uint32_t b);
  ~TAddressChange();
  TAddressChange(const TAddressChange&) = delete;
  TAddressChange& operator=(const TAddressChange&) = delete;

  uint32_t LastEnd() const { return lives.empty() ? startIndex : lives.back().endIndex; }
  bool Covers(uint32_t i) const { return !lives.empty() && startIndex <= i && i <= LastEnd(); }
  // The first index of life k.
  uint32_t LifeStart(size_t k) const { return k == 0 ? startIndex : lives[k - 1].endIndex + 1; }
  // Keeps the owner's count of shortened changes.
  void SetShortened(bool on);
  // Takes over c when both stand for the same object; false otherwise.
  bool Merge(const TAddressChange& c);
  // Cuts the lives back to end at i.
  void TrimAfter(uint32_t i);
  // The change's lines, numbered n.
  void ShowIn(std::vector<std::string>& lines, int n) const;

  bool madeByRedo;
  TAddressChanges* owner;
  bool shortened = false;
  std::vector<TSubLife> lives;
  lgl_addr newAddr;
  lgl_addr deadAddr;
  uint32_t startIndex;
};

class TAddressChanges {
 public:
  TAddressChanges() = default;
  TAddressChanges(const TAddressChanges&) = delete;
  TAddressChanges& operator=(const TAddressChanges&) = delete;

  // Logs that the object once at oldAddr now lives at newAddr, for the
  // indices between a and b.
  void Add(lgl_addr oldAddr, lgl_addr newAddr, bool redo, uint32_t a, uint32_t b);
  // addr as seen at index i; unchanged when no change covers it, nil when
  // the object was removed again.
  lgl_addr Resolve(lgl_addr addr, uint32_t i) const;
  // A deletion of the object at addr was recorded at index i.
  void NoteDeleted(lgl_addr addr, uint32_t i);
  // An undo (redo false) or a redo removed the object at addr again.
  void NoteRemoved(lgl_addr addr, uint32_t i, bool redo);
  // The redo tail beyond i was discarded.
  void TrimAfter(uint32_t i);
  void Clear();
  // The address-change window's lines.
  std::vector<std::string> ShowIn() const;

  size_t Count() const { return changes.size(); }
  const TAddressChange& At(size_t i) const { return *changes[i]; }

  std::vector<std::unique_ptr<TAddressChange>> changes;  // oldest first
  int32_t shortenedCount = 0;

 private:
  void EndLife(lgl_addr addr, uint32_t i, bool recording, bool b);
};

// One polyline whose first or last vertex must follow a re-added vertex.
struct TFirstLastChange {
  lgl_addr entAddr;
  bool firstChanged;
  bool lastChanged;
  lgl_addr newFirst;
  lgl_addr newLast;
  bool isVoid = false;  // a polyline's void, read and written as one
};

class TFirstLastChanges {
 public:
  // The undo records compare the polyline's first and last vertex fields
  // (kind 25: first and last vertex; kind 26: first and last address)
  // between the two images and call this when either differs: the list then
  // holds this entry only.
  void Note(lgl_addr entAddr, bool firstChanged, bool lastChanged, lgl_addr newFirst, lgl_addr newLast,
            bool isVoid = false);
  // A vertex once at oldAddr came back at newAddr: the newest polyline that
  // still names oldAddr as its first or last vertex is written back naming
  // newAddr. Its entry stays until both ends that changed have come back: a
  // whole chain returns one vertex at a time, its last end first.
  void Patch(lgl_addr oldAddr, lgl_addr newAddr);
  // Before the entity at addr is deleted by an undo or redo.
  void Forget(lgl_addr addr);
  void Clear() { entries.clear(); }

  std::vector<TFirstLastChange> entries;
};

}  // namespace krvn
