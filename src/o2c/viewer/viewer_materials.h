// The object viewer's model of the shown object's materials: the record of
// one material as the viewer edits it, the part of the material clipboard
// that goes through the editing check boxes, the scheme file's name, and
// the colour and image steps of the filters and effects menus.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include <QtGui/QImage>

namespace krvn {

// One material of the object; copied byte for byte into undo entries.
struct ViewerMaterialRec {
  int32_t index = 0;     // the material's position, set when pushed for undo
  int32_t diffuse = 0;   // 0x00BBGGRR
  int32_t specular = 0;  // 0x00BBGGRR
  int32_t opacity = 0;   // per cent, 100 opaque
  int32_t flags = 0;     // the player's material bits; bits 10..15 refraction - 1
  float diffuseCoef = 0;
  float ambientCoef = 0;
  float specularCoef = 0;
  float refraction = 0;  // refraction / 100; travels with the record only
  int32_t texture = -1;  // index into the texture list, -1 none
};
static_assert(std::is_trivially_copyable_v<ViewerMaterialRec> && sizeof(ViewerMaterialRec) == 40);

// Material flag bits as the editing check boxes name them.
inline constexpr int32_t kVmTextured = 0, kVmMask = 1, kVmSelfLit = 2, kVmMix = 3, kVmBothFace = 4,
                         kVmTexRefl = 5, kVmRefIdeal = 6;
inline constexpr int32_t kVmRefractionMask = 0xFC00;

// What Paste takes through the check boxes.
struct TCopyPaste {
  bool selfLit = false;
  bool backFace = false;
  bool texMask = false;
  bool texMix = false;
  bool texRefl = false;
  int32_t refraction = 0;  // the flags word masked with 0xFC00
  std::string texture;
};

struct ViewerMatClip {
  ViewerMaterialRec rec;
  TCopyPaste paste;
};

// The scheme file of an object: "C:\M\house.o2c" and "Wood" give
// "C:\M\house.Wood.msc".
std::string SchemeFileName(const std::string& objectFile, const std::string& scheme);
// The scheme name of a file of the object's folder, empty when the file is
// no scheme of that object.
std::string SchemeNameOfFile(const std::string& objectFile, const std::string& file);

// ---- filters ------------------------------------------------------------------------------

// One entry of the filters table; the key is the menu item's name without
// its menu prefix ("Blurry" for mFilterBlurry, mpFilterBlurry and
// pmMatFilterBlurry; "Rotate90CW" for pmMatRotate90CW).
struct ViewerFilterRow {
  const char* key;
  int32_t scope;      // 0 colours, 1 images, 2 both
  int32_t titleMsg;   // 0 no parameter; -1 the literal texts below
  int32_t promptMsg;
  int32_t lo, hi;
  int32_t suffixMsg;  // 0 no image result
};
// The row of a key, null when none.
const ViewerFilterRow* FindViewerFilter(const std::string& key);
// The key of a filter menu item's name, empty for another item.
std::string ViewerFilterKey(const std::string& itemName);

// The colour step: Greyscale, Invert, Mix (with white), Sepia change the
// colour (0x00BBGGRR), every other filter leaves it.
uint32_t FilterColour(const std::string& key, uint32_t colour);
// The image step on a 24-bit working image: false when the filter has no
// image operation. value is the answer to the filter's question; text and
// textColour serve the Text filter.
bool FilterWorkImage(const std::string& key, QImage& image, int32_t value, const std::string& text = {},
                     uint32_t textColour = 0xFFFFFF);
// The whole image step on a file: loads it (false for a file that cannot
// be read or holds 1 or 4 bits per pixel), filters it and writes it into
// folder as the source's name, the suffix and the extension in lower case,
// at 8 bits when the source had 8, else 24. Paths are native, as the player
// holds textures. The written file, empty on failure.
std::string FilterImageFile(const std::string& file, const std::string& key, int32_t value, const std::string& text,
                            uint32_t textColour, const std::string& folder);

}  // namespace krvn
