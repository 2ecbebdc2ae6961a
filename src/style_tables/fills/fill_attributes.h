// Fills of closed entities. A fill is not part of the entity record but an
// attribute with a fixed name on it: "KV_FILL" for a solid or hatch-pattern
// fill (a 16-byte text of TKVFillData), "KV_IMG_1" or "KV_IMG_2" for an image
// drawn inside the entity (with and without its aspect ratio kept). This
// unit builds, attaches, removes and reads those attributes and turns a
// solid or pattern fill into a brush for the screen, the plotter or the
// clipboard. The attribute's third flag byte (marked) is the fill's outline
// flag.
#pragma once

#include <QBrush>
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "database/attributes.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"

namespace krvn {

inline constexpr const char* kFillAtrName = "KV_FILL";
inline constexpr const char* kImageAspectAtrName = "KV_IMG_1";
inline constexpr const char* kImageStretchAtrName = "KV_IMG_2";

#pragma pack(push, 1)
struct FillSettings {
  int32_t fillColour;
  int32_t patternColour;
  int16_t patternStyle;     // 0 solid, 1..6 hatch patterns
  uint8_t bitmapFill;       // the settings describe an image fill
  uint8_t fillInEntityColour;
  uint8_t patternInEntityColour;
  uint8_t keepAspect;
  uint8_t imageName[256];   // short string of up to 255 characters
};
#pragma pack(pop)
static_assert(sizeof(FillSettings) == 270 && std::is_trivially_copyable_v<FillSettings>);
static_assert(offsetof(FillSettings, patternColour) == 4 && offsetof(FillSettings, patternStyle) == 8);
static_assert(offsetof(FillSettings, bitmapFill) == 10 && offsetof(FillSettings, keepAspect) == 13);
static_assert(offsetof(FillSettings, imageName) == 14);

std::string FillImageName(const FillSettings& s);
void SetFillImageName(FillSettings& s, const std::string& name);

// One solid or pattern fill; colours are colour numbers, -1 the entity's.
class TKVFillData {
 public:
  int16_t format = 1;
  int16_t reserved = 0;
  int32_t fillColour = 0;
  int32_t patternStyle = 0;
  int32_t patternColour = 0;

  // The 16 bytes of the attribute's value, little-endian in field order.
  std::string ToText() const;
  // The first 16 bytes of a text; a shorter text leaves the rest 0.
  static TKVFillData FromText(const std::string& text);
};

// The program's current fill settings (the fill commands use them, the fill
// dialog edits them), at their defaults when the program starts.
FillSettings& CurFillSettings();
void FillSettingsDefaults(FillSettings& s);

// ---- the exported functions ------------------------------------------------------------------

void InitSolidFillAttribute(AtrRecord& rec, int32_t fillColour, int32_t patternStyle, int32_t patternColour);
void InitBitmapAttribute(AtrRecord& rec, FillSettings settings);

// ---- conversions ------------------------------------------------------------------------------

void FillSettingsToAttr(const FillSettings& s, AtrRecord& atr);
void CurFillToAttr(AtrRecord& atr);
void AttrToFillSettings(const AtrRecord& atr, FillSettings& s);
// The space of the entity's fill attributes: its own, or without one the
// active drawing's.
TKVAddrSpace* FillSpaceOf(const EntRecord& e);
// The entity's first fill attribute ("KV_FILL", "KV_IMG_1", "KV_IMG_2").
bool FindFillAttribute(const EntRecord& e, AtrRecord& atr);
bool EntityHasImageFill(const EntRecord& e);
// Kinds that can carry a fill: circle, arc, ellipse, polyline, polygon, slab.
bool EntityKindCanFill(int32_t kind);

// ---- brushes -----------------------------------------------------------------------------------

// GDI hatch style 0..5 for a pattern style 1..6; -1 for a solid fill.
int32_t PatternHatchStyle(int32_t patternStyle);
int32_t SwapHatchForPlot(int32_t hatchStyle);
// While a copy to the program's clipboard is drawn, fills take the
// clipboard's colours (inColour: the copy-in-colour option).
void SetFillClipboardCopy(bool active, bool inColour);
// fillColour and patternColour hold colour numbers on entry and the
// device's colour values (0x00BBGGRR) on return.
QBrush MakeFillBrush(bool zeroIsColour, int32_t patternStyle, int32_t& fillColour, int32_t& patternColour,
                     bool forPlot, bool checkerboard, bool backgroundTest);
const QImage& MakeCheckerBitmap();
QBrush CheckerBrush();

}  // namespace krvn
