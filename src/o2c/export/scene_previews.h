// The small live previews of the dialogs: a sample object with a material
// (the material editor's shapes, the style dialogs' wall, door or window)
// written as a scene in the temporary folder and shown by a player in a
// panel of the dialog, and the panel's player itself.
#pragma once

#include <cstdint>
#include <string>

#include "database/entity_record.h"
#include "o2c/materials/material_record.h"

class QWidget;

namespace krvn {

class TO2CPlayer;

inline constexpr const char* kPreviewSceneName = "Preview.o2c";

// The player of the panel: found, or made filling the panel. The scene it
// showed is unloaded and its file deleted first; with remove the player
// goes too and null is the answer. Null when no player can draw here.
TO2CPlayer* PanelPlayer(QWidget* panel, bool remove);
// The entity with the material as a scene in the panel's player; false
// when nothing could be shown.
bool EntityPreview(QWidget* panel, const EntRecord& entity, const MaterialRec& material);
// A sample entity of the kind (8 and 4 feet in size) with the material.
bool PrimitivePreview(QWidget* panel, int32_t kind, const MaterialRec& material);
// The sample entity PrimitivePreview shows; false for a kind it has none of.
bool PrimitiveSample(int32_t kind, EntRecord& e);

}  // namespace krvn
