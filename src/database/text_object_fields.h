// The stored fields of plain and rich paragraph text objects (kinds 31 and
// 32) that code below the text objects reads or scales: the object's
// stream items in their fixed order and the offsets of the values inside
// its two setting blocks. The objects themselves (text/paragraph) register
// their items in this order and check these offsets against their blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "database/entity_record.h"

namespace krvn {

class TKVEntityObj;

namespace para_fields {
inline constexpr int32_t kItemPoints = 0;
inline constexpr int32_t kItemBlock1 = 1;  // 97 bytes: frame, wrap, alignment, margin, spacing, angle, frame props
inline constexpr int32_t kItemBlock2 = 2;  // 40 bytes: height, slant, aspect, weight, font kind, fill
inline constexpr int32_t kItemText = 3;
inline constexpr int32_t kItemFontName = 4;
inline constexpr int32_t kItemWrapWidth = 5;
inline constexpr int32_t kItemCount = 6;

inline constexpr size_t kBlock1Size = 97;
inline constexpr size_t kBlock2Size = 40;
inline constexpr size_t kMarginOffset = 8;      // block 1, double
inline constexpr size_t kTextHeightOffset = 0;  // block 2, double
inline constexpr size_t kFontKindOffset = 28;   // block 2, byte
}  // namespace para_fields

// The text, font name, font kind (0 or 1) and base height of a live
// paragraph text object; false for any other object or one whose items are
// not all there.
bool ParaObjectFields(const TKVEntityObj& obj, std::string& text, std::string& fontName, uint8_t& fontKind,
                      double& height);
// The object's text height and wrap width (and, with margin, its margin)
// each become convert(value); false when the object is no paragraph text.
bool ParaObjectConvertSizes(TKVEntityObj& obj, bool margin, const std::function<double(double)>& convert);

}  // namespace krvn
