// The drawing window's entity popup: built afresh at every Ctrl+right click
// from the entity under the cursor, which stays the right-click entity until
// the next popup and which every context action works on.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "commands/right_click_entity.h"
#include "database/entity_record.h"
#include "database/context_entity_flags.h"
#include "shell/menu_items.h"

namespace krvn {

// Message numbers of the popup's texts.
inline constexpr int32_t kMsgLinkPlaceholder = -1801;
inline constexpr int32_t kMsgObjectPropertiesSuffix = 4798;
inline constexpr int32_t kMsgIdLayer = 4397;
inline constexpr int32_t kMsgIdColour = 4398;
inline constexpr int32_t kMsgXrefScaleUniform = 5150;
inline constexpr int32_t kMsgScaleX = 5151;
inline constexpr int32_t kMsgScaleY = 5152;
inline constexpr int32_t kMsgScaleZ = 5153;
inline constexpr int32_t kMsgLineTypeFactor = 5815;
// Key code of the view-link item: shows the linked saved view.
inline constexpr int32_t kKeyShowLinkedView = 406;

// What the entity popup is built from: the three link texts, the identify
// texts, the hatch lines and the nesting switch of a reference.
struct CrcEntityInfo {
  const EntRecord* entity = nullptr;
  std::string viewLink;
  std::string url;
  std::string file;
  int32_t kind = 0;
  std::string shape;
  std::string layer;
  std::string colour;
  std::array<std::string, 6> props;
  bool hatch = false;
  std::array<std::string, 7> hatchLines;
  bool nestingOn = false;
};

// The click handler of a popup item by its component name: the identify
// items and the clipboard items here, then the entity, symbol and reference
// actions; empty for an item whose action the program does not have (it
// shows disabled).
MenuHandler ContextItemHandler(const std::string& name);

// The parts of the popup's texts, from the entity.
void FillLinkTexts(const EntRecord& e, CrcEntityInfo& info);
void FillIdentifyTexts(const EntRecord& e, CrcEntityInfo& info);
void FillHatchLines(const EntRecord& e, CrcEntityInfo& info);

// The pitch, slope and grade captions of a line, 3D line, polygon, slab or
// 3D surface; false for other kinds and for polygons of fewer than three
// vertices.
struct SlopeCaptions {
  std::string pitch;
  std::string slope;
  std::string grade;
};
bool SlopeLines(const EntRecord& e, SlopeCaptions& out);

// The identify items' action on the right-click entity by the item's tag:
// 1 layer, 2 colour, 3-8 the six properties, 9 all of them, 11-18 the
// hatch definition, 0 nothing; then the entity is released. One undo step.
void IdentifyContextAction(int32_t tag);

// INI General/"No LockSize": no scale-dependence items in the popup.
bool PopupNoLockSize();

// ---- the entity flags the popup shows and its actions toggle ----
// Text-fixed, lock-text-angle, clip, line-feed, flip-normals, knock-out and
// scale dependence live where shell/context_entity_flags.h says; the flags
// only references and symbol instances have are decided here:
//   snap-off            bit 3 of `dispflags` (references)
//   wall-hatch-off      bit 4 of `dispflags` (references)
//   wall-fill-off       bit 5 of `dispflags` (references)
//   hidden-line source  bits 1 and 2 of a symbol instance's `dispflags`
//                       (`symopt2` is stored as 0 or 1 and cannot hold them)
//   hatch-on, fill-on   `xrefopt2`, `xrefopt1` of a reference (1 on)
//   nesting byte        `xrefopt3` (0: nested references shown)
inline bool EntDispBit(const EntRecord& e, int bit) { return ((e.dispflags >> bit) & 1u) != 0; }
inline void SetEntDispBit(EntRecord& e, int bit, bool on) {
  e.dispflags = static_cast<uint8_t>(on ? (e.dispflags | (1u << bit)) : (e.dispflags & ~(1u << bit)));
}
inline constexpr int kDispBitSnapOff = 3;
inline constexpr int kDispBitWallHatchOff = 4;
inline constexpr int kDispBitWallFillOff = 5;
inline uint8_t SymHiddenLineBits(const EntRecord& e) { return static_cast<uint8_t>(e.dispflags & 6u); }
// A hidden-line symbol made from a reference (bit 1) whose "KV-XREF" names
// a file that is there: it can be made again from that file.
bool HiddenSymbolFileFound(const EntRecord& e);
// The tags of the two update items of a hidden-line symbol.
inline constexpr int kHiddenFromFile = 1;
inline constexpr int kHiddenFromView = 2;
inline bool XrefHatchOn(const EntRecord& e) { return e.xref.xrefopt2 == 1; }
inline bool XrefFillOn(const EntRecord& e) { return e.xref.xrefopt1 == 1; }
inline bool XrefNestingOn(const EntRecord& e) { return e.xref.xrefopt3 == 0; }

}  // namespace krvn
