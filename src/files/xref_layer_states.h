// Layer states of references kept under keys: a saved view remembers, per
// reference, the layers it showed and its clip and highlight settings, and
// plot layouts and the status toolbar keep the live state under a
// temporary key while they change it. Each state is a set of keyed copies
// of the live attributes on the instance itself:
//
//   "XREF-LAYER" list   named crc16str(view) for a view, the key itself for a
//                       temporary key (same value and extra block)
//   settings            named crc16str(key + " " + live name) for
//                       KV-XCLIP_ON/_MIN/_MAX/_NOZ, KV-XNOCLIP (the no-clip
//                       flag set), XREF-HILITE/-COLOR/-LTYPE/-SPACING,
//                       XREF-WHATCH/-WFILL and the numbered KV-XCLIPnnn
//
// The view-link flag of a reference is its record's `aux2` byte (1 linked),
// as for symbol instances; the no-clip flag is the clip-cube exemption bit.
#pragma once

#include <cstdint>
#include <string>

#include "database/entity_record.h"

namespace krvn {

inline constexpr int32_t kMsgXrefGtvOneSkipped = 5706;
inline constexpr int32_t kMsgXrefGtvOneSkippedHint = 5707;
inline constexpr int32_t kMsgXrefGtvSkipped = 5708;
inline constexpr int32_t kMsgXrefGtvSkippedHint = 5709;
inline constexpr const char* kXrefTempKeyLayout = "**TEMP4MSP**";
inline constexpr const char* kXrefTempKeyInsertPoint = "*TEMP4INSPT*";

// Layer scopes of the walks.
inline constexpr int32_t kScopeCurrentLayer = 0;
inline constexpr int32_t kScopeLayersOn = 1;
inline constexpr int32_t kScopeAllLayers = 2;

inline bool XrefViewLinked(const EntRecord& e) { return e.aux2 == 1; }
inline void SetXrefViewLinked(EntRecord& e, bool on) { e.aux2 = on ? 1 : 0; }
inline bool XrefNoClip(const EntRecord& e) { return (e.optbytes[6] & 1) != 0; }
inline void SetXrefNoClip(EntRecord& e, bool on) {
  e.optbytes[6] = static_cast<uint8_t>((e.optbytes[6] & ~1) | (on ? 1 : 0));
}

void xref_view_save(const std::string& view);
void xref_view_restore(const std::string& view);
void xref_view_forget(const std::string& view);
void xref_view_rename(const std::string& oldName, const std::string& newName);
void xref_keyed_delete(EntRecord& instance, const std::string& key);
void xref_keyed_clear(EntRecord& instance, const std::string& key);
void xref_live_delete(EntRecord& instance);
void xref_keyed_copy(const EntRecord& oldInstance, EntRecord& newInstance);
void xref_lyrstate_save(int32_t scope, const std::string& key);
void xref_lyrstate_restore(bool restore, int32_t scope, const std::string& key);
void xref_lyrstate_clean(int32_t scope, const std::string& key);
void xref_lyrstate_to_view(const std::string& view, const std::string& key);

}  // namespace krvn
