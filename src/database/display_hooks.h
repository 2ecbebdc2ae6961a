// What the drawing database asks of the active drawing window's display:
// the display list, entity visibility and the busy cursor. The drawing
// window installs its own; until then every call does nothing and answers
// as an empty display would (nothing listed, everything visible, no busy
// cursor shown).
#pragma once

#include "core/lgl_addr.h"
#include "database/entity_record.h"

namespace krvn {

class DisplayHooks {
 public:
  virtual ~DisplayHooks() = default;

  // Removes the entity's entry from the display list, erasing its image
  // first when asked; true when the entity was listed.
  virtual bool DlEntDrop(lgl_addr /*addr*/, bool /*eraseFirst*/) { return false; }
  // Whether an entity is visible in the current view (its layer's display
  // flag among others).
  virtual bool EntVisCheck(const EntRecord& /*e*/) { return true; }
  // Draws (mode 1) or erases (mode 0) one entity.
  virtual void EntDrawDl(const EntRecord& /*e*/, int /*mode*/, bool /*displayList*/) {}
  // A layer was switched on or off: what it shows must be redrawn.
  virtual void LayerVisibilityChanged(lgl_addr /*layer*/, bool /*on*/) {}
  virtual void ShowBusyCursor(bool /*on*/) {}
  // True while no busy cursor is shown.
  virtual bool IsDefaultCursor() { return true; }
};

// The hooks in force (never null: the no-op ones while none are installed).
DisplayHooks& Display();
// Installs hooks (not owned; nullptr puts the no-op ones back) and returns
// the ones replaced. The global reset puts the no-op ones back.
DisplayHooks* SetDisplayHooks(DisplayHooks* hooks);

}  // namespace krvn
