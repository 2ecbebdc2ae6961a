// Choosing layers by name: the rules every place that names a layer keeps,
// the request filter a chosen layer must pass, and the layer mask with which
// the layer list narrows its keys to the layers whose short names match.
//
// A mask is 8 characters, one per character of a layer's blank-padded short
// name; '?' stands for any character. The mask text lasts for the program
// run; whether it is in force is the drawing's (Savevar byte 1552).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/lgl_addr.h"
#include "database/layers.h"

namespace krvn {

// Results of LayerNameCheck.
inline constexpr int32_t kLayerNameFree = 0;
inline constexpr int32_t kLayerNameBadChar = 1;
inline constexpr int32_t kLayerNameInUse = 2;
inline constexpr int32_t kLayerNameEmpty = 3;

inline constexpr int32_t kMsgLayerNameBadChar = 1179;
inline constexpr int32_t kMsgLayerNameInUse = 1178;
inline constexpr int32_t kMsgLayerNameEmpty = 1180;
inline constexpr int32_t kMsgMaskShown = 2377;
inline constexpr int32_t kMsgNoMask = 5179;

inline constexpr const char* kAllWildMask = "????????";

// 3 empty after trimming; 1 a character below 32, '*' or '?'; 2 the trimmed
// full name of a layer equals it ignoring case; 0 otherwise.
int32_t LayerNameCheck(std::string_view name);
// The same; for 2 the address of the layer that matched, else nil.
int32_t LayerNameCheckAddr(std::string_view name, lgl_addr& addr);
bool LayerNameExists(std::string_view name);
// The first 8 characters, blank-padded to 8.
void LayerShortName(std::string_view text, std::string& out);
// Message 102 followed by count written with at least three digits.
std::string LayerDefaultName(int32_t count);

// Whether the layer passes a request's filter kind: 0 only the current
// layer; 1 on or current; 10 current and locked; 11 on and locked; 12
// locked; 20 current and unlocked; 21 on and unlocked; 22 unlocked; any
// other kind every layer. A refusal writes the message (when above 0).
bool lyr_filter(lgl_addr addr, int32_t kind, int32_t message);

// Every layer of the active drawing from the first, in chain order, until
// fn returns false. A chain that loops ends the walk.
void ForEachLayer(const std::function<bool(const LyrRecord&)>& fn);

// The trimmed full name of the layer at the record's address; "" when it
// cannot be read.
std::string LyrFullNameAt(const LyrRecord& r);

// ---- the layer mask ---------------------------------------------------------------------

std::string LyrMaskText();
void SetLyrMaskText(std::string_view mask);
bool LyrMaskActive();
void SetLyrMaskActive(bool on);
// The mask the layer list uses: the text while active, else all '?'.
std::string LyrMaskInForce();
// The starting fix of the layer list: a mask without any '?' becomes all
// '?', a flag above 1 becomes 1.
void LyrMaskNormalise();

bool LyrMaskSet(std::string_view text);
void LyrMaskShow();
bool LyrMaskMatch(std::string_view shortName, std::string_view mask);
std::string LyrMaskGroupKey(std::string_view shortName, std::string_view mask);
// The next layer at or after the cell's address whose short name matches;
// the cell moves past every layer read (nil at the end).
bool LyrMaskNext(lgl_addr& cell, LyrRecord& r, std::string_view mask);
bool LyrMaskGroupStep(std::string& mask, bool forward);

}  // namespace krvn
