// The actions of the entity popup's items on external references, the
// reference clips toggle of the popup without entity and the update or undo
// of every hidden-line symbol of the main menu.
//
// Every action works on the right-click entity, read again at its address,
// and does nothing but end the context for an entity that is no longer a
// reference. Each change of the drawing is one undo step named after the
// item's caption.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "database/entity_record.h"
#include "shell/menu_items.h"

namespace krvn {

// Dialog commands run on the reference: edit its clip, rename it.
inline constexpr int32_t kDialogXrefClip = 178;
inline constexpr int32_t kDialogXrefRename = 182;

// The reference flags the popup ticks and these actions toggle. Which byte
// holds which is the popup's layout: snap-off, wall-hatch-off and
// wall-fill-off are bits 3, 4 and 5 of `dispflags`; the hatch-on and fill-on
// overrides are `xrefopt2` and `xrefopt1` (1 on), the nesting byte
// `xrefopt3` (0: nested references shown).
bool XrefSnapOff(const EntRecord& e);
bool XrefWallHatchOff(const EntRecord& e);
bool XrefWallFillOff(const EntRecord& e);
bool XrefHatchOverride(const EntRecord& e);
bool XrefFillOverride(const EntRecord& e);

// Flips the reference clips switch. While the active window's display
// list is in use the drawing is regenerated inside one undo step (after a
// refresh of every reference when "XRefs Auto-Refresh on Regen" is on);
// otherwise only the switch changes.
void ToggleXrefClips();

// Messages of the hidden-line conversion refused on a locked layer: making
// the symbol, and updating it (on the instance).
inline constexpr int32_t kMsgHideLayerLocked = 5303;
inline constexpr int32_t kMsgUpdateHideLayerLocked = 5305;
// The message line while every hidden-line symbol is updated: this, the
// reference's name, then the second.
inline constexpr int32_t kMsgHideAllBefore = -1830;
inline constexpr int32_t kMsgHideAllAfter = -1831;

struct LabelSet;

// What a hidden-line conversion holds while it runs: the function keys'
// labels saved at its start and the busy cursor once asked for; both are
// given back on every way out, a database error included.
class ConversionScope {
 public:
  ConversionScope();
  ~ConversionScope();
  ConversionScope(const ConversionScope&) = delete;
  ConversionScope& operator=(const ConversionScope&) = delete;
  // The keys blanked: nothing may be started while the conversion runs.
  void Blank();
  void Busy();

 private:
  std::unique_ptr<LabelSet> labels_;
  bool busy_ = false;
};

// Converts the reference into a hidden-line symbol (the view as shown) and,
// when that worked, erases and deletes the reference. The conversion's
// result word, also left as its result state: 0 converted, -1 broken off,
// else failed (the reference stays). made receives the new instance.
int32_t ReferenceToHiddenSymbol(const EntRecord& ref, lgl_addr* made = nullptr);

// The handler of a popup or main-menu item by its component name; empty when
// the name is not one of these actions or the action cannot run in this
// program (the item then shows disabled).
MenuHandler XrefContextHandler(const std::string& name);

}  // namespace krvn
