// The Insert menu's commands on every reference of the drawing: refresh or
// reload them all, suppress them all (each instance unloaded, its loaded
// drawing released and its index set to "not loaded") and bring the
// suppressed ones back; the unload of one instance together with the
// references nested in it, which the context menus share; and the choice of
// drawing rectangle that the commands drawing into a split window make.
#pragma once

#include <cstdint>
#include <string>

#include "database/entity_record.h"
#include "shell/menu_items.h"

namespace krvn {

class TfTalvex;

// Only while the symbol template strip splits the window: selects drawing
// rectangle n keeping the drawing's scale and place.
void SelectViewRect(int32_t n);

// Releases the instance's loaded drawing, nested references first, and
// marks it not loaded (index -10); nothing for an instance whose drawing is
// not loaded.
void XrefUnload(EntRecord& instance);
// Unloads every reference instance inside the instance's loaded drawing,
// from the inside out.
void XrefUnloadNested(EntRecord& instance);

// Refresh all (refresh on) or reload all, as one undo step of that name.
void XrefReloadAllCommand(bool refresh, const std::string& stepName);
// Every reference unloaded; those on layers that are on are erased first.
void XrefSuppressAll(const std::string& stepName);
// Every reference marked not loaded on a layer that may be changed is
// attached again and drawn when its layer is on.
void XrefUnsuppressAll(const std::string& stepName);

// The handler of a reference item of the Insert menu; empty for others.
MenuHandler ReferenceCommandHandler(TfTalvex* owner, const std::string& name);

}  // namespace krvn
