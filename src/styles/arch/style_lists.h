// The named style lists of a drawing: one list of wall, door and window
// styles each, held by the drawing's address space; their storage inside the
// drawing as a chain of blocks naming one blob per style; the default and
// current styles; and the purge of unused styles.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/lgl_addr.h"
#include "database/address_space.h"
#include "styles/arch/style_objects.h"

namespace krvn {

inline constexpr int32_t kStyleSlotsPerBlock = 7;
inline constexpr int32_t kMsgPurgedWallStyles = 5209;
inline constexpr int32_t kMsgPurgedDoorStyles = 5210;
inline constexpr int32_t kMsgPurgedWindowStyles = 5211;

// Styles of one kind by name, in the order added; names compare without
// regard to case. The list owns its styles.
class TStyleStringList {
 public:
  TStyleStringList(TKVAddrSpace* space, uint8_t itemKind) : space_(space), kind_(itemKind) {}

  uint8_t ItemKind() const { return kind_; }
  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  const std::string& Name(int32_t index) const { return entries_.at(static_cast<size_t>(index)).name; }
  TStyleStringListObject* StyleAt(int32_t index) const { return entries_.at(static_cast<size_t>(index)).style.get(); }
  int32_t IndexOf(const std::string& name) const;

  void Clear() { entries_.clear(); }
  // Find or create: an empty name becomes the text of message 4799 (cut to
  // maxLength) and is handed back; a missing name gets a new style made from
  // the kind's default style file, added at the end.
  TStyleStringListObject* GetStyle(std::string& name, int32_t maxLength = 255);
  // A new style of the item kind from the default style file; not added.
  std::unique_ptr<TStyleStringListObject> NewStyle() const;
  // Adds the style under the name at the end; false for a style of another kind.
  bool Add(const std::string& name, std::unique_ptr<TStyleStringListObject> style);
  void Delete(int32_t index);
  // A style read from a blob of sourceSpace, added under its stored name.
  bool AddFromBuffer(TKVAddrSpace* sourceSpace, const uint8_t* data, size_t size);
  // Loads the style file of that name (types folder unless absolute) when
  // the list lacks it and makes it the drawing's current style of its kind.
  // Message 4801 with the path when the file is missing or unreadable.
  bool LoadStyleFile(const std::string& name, const std::string& extension);
  // Copies every style of a list of the same kind into this one.
  void MergeFrom(const TStyleStringList& source);

 private:
  struct Entry {
    std::string name;
    std::unique_ptr<TStyleStringListObject> style;
  };
  TKVAddrSpace* space_;
  uint8_t kind_;
  std::vector<Entry> entries_;
};

class TStyleListObject {
 public:
  explicit TStyleListObject(TKVAddrSpace* space);

  TKVAddrSpace* Space() const { return space_; }
  TStyleStringList& Walls() { return walls_; }
  TStyleStringList& Doors() { return doors_; }
  TStyleStringList& Windows() { return windows_; }
  // The list of a kind character; null for another character.
  TStyleStringList* List(uint8_t kind);

  // GetStyle with the drawing's current style name of the kind, the name
  // completed there when it was empty.
  TWallStyleObj* CurrentWallStyle();
  TDoorStyleObj* CurrentDoorStyle();
  TWindowStyleObj* CurrentWindowStyle();
  void EnsureDefaultStyles();

  // The stored chain: the lists are cleared and refilled from it.
  void LoadStyleLists(lgl_addr anchor);
  // Writes every style as a new chain, then frees the old one. When the new
  // chain cannot be had the old one stays and the anchor keeps naming it:
  // message box, false.
  bool StoreStyleLists(lgl_addr& anchor);

  // Every style of all three lists as blobs, in storage order, and back:
  // the undo step of a style change keeps these.
  std::vector<std::vector<uint8_t>> Snapshot() const;
  void Restore(const std::vector<std::vector<uint8_t>>& blobs);

 private:
  TKVAddrSpace* space_;
  TStyleStringList walls_;
  TStyleStringList doors_;
  TStyleStringList windows_;
};

// The space's style lists, made when missing (every set-up space has them).
TStyleListObject* SpaceStyleLists(TKVAddrSpace* space);
void CreateSpaceStyleLists(TKVAddrSpace& space);
void FreeSpaceStyleLists(TKVAddrSpace& space);

// The drawing-header seams: the anchor is the first field of the
// architectural settings record.
void StoreDrawingStyleLists(TKVAddrSpace& space, ObjEntDefaultsRecord& rec);
void LoadDrawingStyleLists(TKVAddrSpace& space, const ObjEntDefaultsRecord& rec);
// Drawings before the plan switches of window styles took their present
// meaning: every window style's four plan switches inverted once.
void InvertStoredPlanSwitches(TKVAddrSpace& space);

// ---- purging -------------------------------------------------------------------------------------

// Whether an object of the kind in the space names the style (ignoring case).
bool StyleInUse(const std::string& name, uint8_t kind, TKVAddrSpace* space);
// Whether a style of the kind other than the default is unused.
bool StyleHasUnused(TKVAddrSpace* space, uint8_t kind);
// Deletes the unused styles of the kind but the default; the count deleted,
// reported with message 5209, 5210 or 5211 when asked.
int32_t PurgeUnusedStyles(uint8_t kind, bool report, TKVAddrSpace* space);

// A dialog shown for a style list, or during macro playback the style name
// taken from the key queue and loaded.
void RunStyleDialog(const std::function<void()>& showModal, TStyleStringList& list, const std::string& extension);

}  // namespace krvn
