// The render material as every drawing stores and every caller copies it:
// one packed record whose layout outside callers (macros, plug-ins) read
// through the material exports, the option bytes and their packed word, and
// the settings a material takes when nobody set them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/lgl_addr.h"

namespace krvn {

#pragma pack(push, 1)
struct MaterialRec {
  int32_t diffuseColor;    // Windows RGB value
  int32_t reflectColor;
  int32_t ambientPct;
  int32_t diffusePct;
  int32_t specularPct;
  int32_t opacityPct;      // 100 = opaque
  int32_t refraction;
  int32_t highlightSize;
  int32_t options;         // bit 0 texture, 1 mask, 2 self-lit, 3 mixed, 4 both faces, 5 reflection
  double textureScale;
  uint8_t smoothing;
  uint8_t reserved;
  int16_t number;          // 0 = none
  uint8_t textureOn;
  uint8_t selfIllum;
  uint8_t bothFaces;
  uint8_t textureMask;
  uint8_t textureMixed;
  uint8_t textureReflect;
  uint8_t texture[256];    // short string[255]: the texture file, full path
  uint8_t name[256];
  uint8_t folder[256];     // of the material's file; empty when none
  lgl_addr own;            // this material's block; nil when not stored
  lgl_addr next;
  lgl_addr prev;
};
#pragma pack(pop)

static_assert(sizeof(MaterialRec) == 846 && std::is_trivially_copyable_v<MaterialRec>);
static_assert(offsetof(MaterialRec, options) == 32 && offsetof(MaterialRec, textureScale) == 36);
static_assert(offsetof(MaterialRec, smoothing) == 44 && offsetof(MaterialRec, number) == 46);
static_assert(offsetof(MaterialRec, textureOn) == 48 && offsetof(MaterialRec, textureReflect) == 53);
static_assert(offsetof(MaterialRec, texture) == 54 && offsetof(MaterialRec, name) == 310);
static_assert(offsetof(MaterialRec, folder) == 566 && offsetof(MaterialRec, own) == 822);
static_assert(offsetof(MaterialRec, next) == 830 && offsetof(MaterialRec, prev) == 838);

// The bytes 0..47 the drawing keeps as a material's parameter blob.
inline constexpr int32_t kMatParamBytes = 48;

std::string MatName(const MaterialRec& m);
void SetMatName(MaterialRec& m, std::string_view name);
std::string MatFolder(const MaterialRec& m);
void SetMatFolder(MaterialRec& m, std::string_view folder);
std::string MatTexture(const MaterialRec& m);
void SetMatTexture(MaterialRec& m, std::string_view texture);

// The option word from the six option bytes, and the bytes from a word.
void MatOptionsToWord(MaterialRec& m);
void MatWordToOptions(int32_t word, MaterialRec& m);

// A record with no material: 846 zero bytes, the addresses nil.
MaterialRec MatZero();

// ---- defaults -------------------------------------------------------------------------

// Reads the "MatNone" keys of the main INI's "o2cViewer" section into the
// default record; the program runs it once at start.
void MatNoneLoad();
// The default record as last loaded (built-in values before the first load).
const MaterialRec& MatNoneDefaults();
// The default material of a colour number: the defaults with the colour's
// display colour, the name prefix followed by the number.
void MatDefaultOfColour(std::string_view prefix, int32_t colour, MaterialRec& m);

// Reals of material files: "." or "," as decimal separator, whatever the
// locale; false for text that is no number.
bool MatTextToReal(std::string_view text, double& value);
// A real in general format with up to 15 significant digits and ".".
std::string MatRealText(double value);
// A path that names its place without a folder to start from: a drive
// (":\" at its second character), a network share (a leading "\\"), or a
// root of this system's disks (a leading "\" whose first folder exists
// there). A leading "\" before anything else is a name inside a base folder.
bool MatPathAbsolute(const std::string& path);
// Halves to even, as every conversion to an integer percentage here.
int32_t MatRound(double value);

}  // namespace krvn
