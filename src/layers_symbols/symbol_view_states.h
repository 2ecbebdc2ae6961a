// Symbol-instance view and temporary states. A symbol instance shows or
// hides its symbol's layers by its own "SYM-LAYER+" and "SYM-LAYER-"
// attributes and may carry clip attributes; saved views remember these per
// instance, and plot layouts, the status toolbar and the symbol table keep
// the live state under a temporary key while they change it. Each state is
// a set of keyed copies of those attributes on the instance itself:
//
//   layer switches  named crc16str(view) for a view, the key itself for a
//                   temporary key; type 2, the layer name, the copy's flag
//                   byte (`marked`) 1 for "SYM-LAYER+" and 0 for "-"
//   clip settings   named crc16str(key + " KV-XCLIP_ON"), _MIN, _MAX, _NOZ,
//                   and crc16str(key + " KV-XCLIPnnn") for the outline
//
// Saving and restoring act only while the drawing's symbol-layer mode is 2;
// renaming and forgetting always. Every attribute added or deleted is
// recorded for undo and the instance stored after each change.
#pragma once

#include <cstdint>
#include <string>

#include "database/entity_record.h"

namespace krvn {

// Message numbers.
inline constexpr int32_t kMsgGtvOneSkipped = 5706;
inline constexpr int32_t kMsgGtvOneSkippedHint = 5707;
inline constexpr int32_t kMsgGtvSkipped = 5708;
inline constexpr int32_t kMsgGtvSkippedHint = 5709;

// Temporary keys of the callers.
inline constexpr const char* kSymTempKeyLayout = "**TEMP4MSP**";
inline constexpr const char* kSymTempKeyInsertPoint = "*TEMP4INSPT*";
inline constexpr const char* kSymTempKeyTable = "**TEMP4SLC**";

// The view-link flag of a symbol instance: whether it takes part in saved
// views. It is kept in the record's `aux2` byte (1 linked).
inline bool SymInstViewLinked(const EntRecord& e) { return e.aux2 == 1; }
inline void SetSymInstViewLinked(EntRecord& e, bool on) { e.aux2 = on ? 1 : 0; }

void sym_view_save(const std::string& view);
void sym_view_save_one(EntRecord& instance, const std::string& view, int32_t& skipped);
void sym_view_restore(const std::string& view);
void sym_view_restore_one(EntRecord& instance, const std::string& view);
void sym_view_forget(const std::string& view, bool onlyUnlinked);
void sym_view_forget_one(EntRecord& instance, const std::string& view);
void sym_view_rename(const std::string& oldName, const std::string& newName);

// Layer scope: 0 the current layer, 1 the layers that are on, 2 all.
void sym_state_save(int32_t scope, const std::string& key);
void sym_state_restore(bool restoreLayerSwitches, int32_t scope, const std::string& key);
// The same under the names the reference commands and the toolbars call.
inline void xrefSymAtrCopy(int32_t scope, const std::string& key) { sym_state_save(scope, key); }
inline void xrefSymLayersSet(bool replace, int32_t scope, const std::string& key) {
  sym_state_restore(replace, scope, key);
}

// The clip settings a reference keeps for a view, copied to a symbol
// instance under the same names (each only when the reference has it; the
// outline chunks up to the first missing one).
void sym_view_clip_copy(const EntRecord& from, EntRecord& to, const std::string& view);
void sym_keyed_clip_delete(EntRecord& instance, const std::string& key);
void sym_live_clip_delete(EntRecord& instance);
void sym_temp_clean(EntRecord& instance);

}  // namespace krvn
