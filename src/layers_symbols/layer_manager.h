// The layer manager's list, apart from its window: editable copies of every
// layer of the active drawing (TLyrDataObject), the operations the user runs
// on them (on/off, lock, colour, delete and erase marks, the active layer,
// new items, renaming, moving), and the one pass that writes the list back
// into the drawing as one undo step.
//
// Nothing reaches the drawing before Apply. Every address the apply uses is
// read fresh from the drawing at the moment it is used: a removal rewrites
// its neighbours' links, so a copy taken at load time no longer tells where
// a layer's neighbours are.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/lgl_addr.h"
#include "database/layer_names.h"

namespace krvn {

inline constexpr int32_t kMsgLayerManagerCaption = 3705;
inline constexpr int32_t kMsgNewLayersCaption = 3724;

// One list operation.
struct LayerOp {
  enum Scope : uint8_t { kSelected = 0, kAll = 2, kEmpty = 4 };
  enum Kind : uint8_t { kLock = 1, kOnOff = 2, kDelete = 3, kColour = 4, kErase = 5 };
  uint8_t Scope = kSelected;
  uint8_t Kind = kOnOff;
  bool Flag = true;
  int32_t Value = 1;
};

class TLyrMgrList {
 public:
  // The window draws and redraws through these; without them nothing is
  // drawn (the drawing is not changed by drawing).
  std::function<void(lgl_addr layer, bool draw)> DrawLayer;
  std::function<void()> RedrawAll;
  // Asked before the fast mode drops the undo history; true goes on.
  std::function<bool()> ConfirmClearUndo;

  // ---- the list ----
  void Load();
  void Clear();
  int32_t Count() const { return static_cast<int32_t>(items.size()); }
  TLyrDataObject& Item(int32_t i) { return *items[static_cast<size_t>(i)]; }
  bool Selected(int32_t i) const { return selected[static_cast<size_t>(i)]; }
  void Select(int32_t i, bool on) { selected[static_cast<size_t>(i)] = on; }
  void SelectOnly(int32_t i);
  int32_t SelectedCount() const;
  // The index of the item at the address; -1 when none.
  int32_t IndexOf(lgl_addr a) const;
  int32_t ActiveIndex() const { return IndexOf(ActiveAddress); }

  // ---- operations on the items ----
  // True when something changed.
  bool ApplyLayerOp(const LayerOp& op);
  void SetAllOn(bool on);
  void SetActiveFromSelection();
  void ActiveOnly();
  // count new items at index, taking the template's colour (and material
  // when withMaterial); the first new one is selected alone. Returns its index.
  int32_t InsertNewItems(int32_t index, int32_t count, int32_t templateIndex, bool withMaterial);
  // The layers that may still be made (LayerLimit less the layers and the
  // new items of the list).
  int32_t FreeLayerSlots() const;
  // 0 when the text may become item i's name; else the message to show
  // (1178 another row has it, any case; 1179 a character not allowed; 1180
  // empty). On 0 the item's display name becomes the text.
  int32_t RenameItem(int32_t i, const std::string& text);
  // Moves the selected items before item t (to the end for t = Count()).
  void MoveSelectedItems(int32_t target);
  // Orders the rows by a column (0 number, 1 on, 2 lock, 3 colour, 4 name,
  // 5 entity count): the number column reverses the present order; another
  // column sorts ascending when it differs from the last one sorted, else
  // the other way with ties reversed. The selection stays with its rows.
  void SortByColumn(int32_t column);
  // True when two neighbouring rows of existing layers stand in another
  // order than their layers' positions, or, with countNew, as soon as a new
  // row is in the list.
  bool LayerOrderChanged(bool countNew) const;
  bool SortAscending = true;
  int32_t LastSorted = -1;

  // Ticking line type or line spacing by layer acts on the drawing at
  // once: every layer without its "KV-LAYERTYPE" or "KV-LAYERFACT" gets one
  // holding the current line type or spacing, as one undo step. The rows
  // of those layers take the value written. The number of layers given one.
  int32_t AddMissingLineTypes();
  int32_t AddMissingSpacings();

  // ---- writing back ----
  // False only when the fast mode asked about the undo history and was
  // refused; the drawing is then unchanged.
  bool ApplyChanges(bool fastMode, bool keptOpen, bool saveOrder);

  std::vector<std::unique_ptr<TLyrDataObject>> items;
  std::vector<bool> selected;
  std::vector<std::unique_ptr<TLyrDataObject>> Snapshot;
  std::vector<std::unique_ptr<TLyrDataObject>> DeletedLayers;
  lgl_addr ActiveAddress{-1, 0};
  lgl_addr AppliedActiveAddress{-1, 0};
  int32_t EraseCount = 0;
  bool Moved = false;
  bool Inserted = false;
  bool ActiveOnlyRunning = false;
  bool ZByLayer = false, LineTypeByLayer = false, SpacingByLayer = false;

 private:
  bool Unchanged(const TLyrDataObject& item, const std::unordered_map<uint64_t, size_t>& snapshot) const;
  bool Unchanged(const TLyrDataObject& item, const TLyrDataObject& twin) const;
};

// Relinks the active drawing's layer chain in the given order, as one undo
// record; the position numbers stay as they were.
void SaveLayerOrder(const std::vector<lgl_addr>& order);
// Takes one layer out of the drawing. Fast mode only unlinks it, leaving its
// record, attributes and entities unreachable in the store.
void RemoveLayer(lgl_addr addr, bool fastMode, bool hasEntities, const std::function<void(lgl_addr, bool)>& draw);

}  // namespace krvn
