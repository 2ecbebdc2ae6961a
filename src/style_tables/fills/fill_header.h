// The current fill settings kept with the drawing: "KV_FILL" in the drawing
// header's attribute chain holds the first 14 bytes of the settings record
// (colours, pattern style and the four switches), "KV_IMG" the image file
// name. A drawing saved and opened again fills as it did.
#pragma once

namespace krvn {

inline constexpr const char* kHeaderImageAtrName = "KV_IMG";
inline constexpr int kFillHeaderBytes = 14;

// Writes the current settings into the header's two attributes, adding
// them when missing; unchanged values are not written again.
void fill_attrs_save();
// Takes the current settings back from whichever of the two attributes the
// active drawing has. A settings value shorter than 14 bytes is ignored; an
// unknown pattern style reads as solid.
void fill_attrs_load();

}  // namespace krvn
