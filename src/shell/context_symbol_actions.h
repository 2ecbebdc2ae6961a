// The actions of the entity popup's items on symbol instances, the symbol
// clips toggle and the save of the instanced symbols of the popup without
// entity. Each works on the right-click entity and its address, and every
// one that changes the drawing does so as one undo step named after its
// item.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/drawing_state.h"
#include "core/record_fields.h"
#include "database/entity_record.h"
#include "shell/menu_items.h"

namespace krvn {

// Message numbers.
inline constexpr int32_t kMsgExplodeLayerLocked = 5017;
inline constexpr int32_t kMsgSymbolSaveTitle = 4478;
inline constexpr int32_t kMsgSymbolSaveFilter = 4479;
inline constexpr int32_t kMsgSymbolSaveFailed = 4480;
inline constexpr int32_t kMsgSavedSymbolsIn = 5717;     // count, this, folder, then 5718
inline constexpr int32_t kMsgSavedSymbolsTail = 5718;
inline constexpr int32_t kMsgSaveSymbolsTitle = 5719;   // the folder browser's title
inline constexpr int32_t kMsgSaveSymbolsPrompt = 5720;  // and prompt
inline constexpr int32_t kMsgDrawingFileExt = 15;
// The symbol written as a drawing and referenced: the save dialog's title
// and filter, the numbered name's parts.
inline constexpr int32_t kMsgXrefFileTitle = 2681;
inline constexpr int32_t kMsgXrefFileFilter = 4810;
inline constexpr int32_t kMsgNumberedPrefix = 4109;
inline constexpr int32_t kMsgNumberedSuffix = 4110;
inline constexpr int32_t kMsgDrawingExtNoDot = 4068;
// A hidden-line symbol on a locked layer is not turned back.
inline constexpr int32_t kMsgUnhideLayerLocked = 5304;

// Dialog commands the items start.
inline constexpr int32_t kDialogCmdSymbolClip = 180;
inline constexpr int32_t kDialogCmdSymbolRedefine = 5000;
inline constexpr int32_t kDialogCmdSymbolFields = 161;
inline constexpr int32_t kDialogCmdSymbolReports = 167;
inline constexpr int32_t kDialogCmdSymbolReplace = 164;

// The attribute that marks the instances whose symbol reloads itself.
inline constexpr const char* kAutoReloadAttr = "*AutoReload*";

// The explode options of the symbol popup live with the drawing's settings
// (core/drawing_state.h).
// Explode copies only what the instance shows of its symbol layers.
inline bool ExplodeLayersOnOnly() { return !SavevarExplodeHiddenLayersToo(); }

// A hidden-line symbol instance turned back into the reference it was made
// from, its symbol deleted when nothing uses it any more; e then holds the
// reference. False, nothing changed, when it cannot be.
bool HiddenSymbolToReference(EntRecord& e);

// The handler of a popup item by its component name; empty when the name is
// not one of these actions or its command is not in the program.
MenuHandler SymbolContextHandler(const std::string& name);

// The save dialog of a symbol file; tests answer it here (an empty answer
// is Cancel; nullptr restores the dialog).
using SymbolSaveRequest = std::function<std::string(const std::string& startFile)>;
void SetSymbolSaveRequest(SymbolSaveRequest request);

}  // namespace krvn
