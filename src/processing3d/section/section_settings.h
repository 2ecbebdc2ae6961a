// The section settings: the two fixed records that shape every section
// (`SectnParms`, `SecHtchPrm`), kept whole in the drawing header as the
// attributes "hqSectnParms" and "hqSecHtchPrm" and, for a drawing without
// them, read from "Section.ini" in the support folder, whose missing keys
// are written back with their defaults on first use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "core/drawing_state.h"
#include "core/lgl_addr.h"
#include "core/record_fields.h"
#include "core/point.h"
#include "geometry/matrix.h"
#include "processing3d/support_settings.h"

namespace krvn {

// The hatch pattern of cut faces, a text of the drawing settings. No Part
// gives its offset: it takes the 255-character text field 8 of the extended
// text block (Savevar 4200), which no other setting holds, so it travels
// with the drawing. It never moves.
KRVN_RECORD_STRING(Savevar, SectionHatchName, 4200, 255)

#pragma pack(push, 1)
struct SectnParms {
  uint8_t SectionColour;
  uint8_t BackgroundColour;
  double Direction;
  uint8_t CutLineType;
  double CutLineSpacing;
  lgl_addr CutLineAddr;
  uint8_t OrigColours;
  uint8_t PointType;
  double PointCircRadius;
  uint8_t Unfold;
  uint8_t ReservedFlag;
  int16_t SectionNumber;
  uint8_t AddArrows;
  uint8_t SymbolArrows;
  double SymbolSize;
  double ArrowSize;
  int32_t ArrowClr;
  uint8_t LimitZ;
  double Zmin;
  double Zmax;
  uint8_t SectLineBulgeDivs;
  uint8_t DrawFoldLines;
  uint8_t FoldLineType;
  uint8_t FoldLineColour;
  double FoldLineSpacing;
  uint8_t FoldLineWeight;
  uint8_t UnfoldFlip;
  double FoldLineOvershoot;
  uint8_t CutLineColour;
  uint8_t Background;
  uint8_t BackgroundOrigColours;
  uint8_t ArrowSymbolFile[82];  // length byte + 81
};

struct SecHtchPrm {
  uint8_t AutoHatch;
  uint8_t HatchOutline;  // 0 none, 1 outline, 2 separate outline
  uint8_t HatchClr;
  uint8_t reserved[10];
  double HatchScale;
  double HatchAngle;
  uint8_t SolidFill;
  int32_t FillColour;
  uint8_t FillPattern;
  int32_t PatternClr;
  point HatchOrigin;
};
#pragma pack(pop)

static_assert(sizeof(SectnParms) == 187 && std::is_trivially_copyable_v<SectnParms>);
static_assert(offsetof(SectnParms, Direction) == 2 && offsetof(SectnParms, CutLineType) == 10);
static_assert(offsetof(SectnParms, CutLineSpacing) == 11 && offsetof(SectnParms, CutLineAddr) == 19);
static_assert(offsetof(SectnParms, OrigColours) == 27 && offsetof(SectnParms, PointType) == 28);
static_assert(offsetof(SectnParms, PointCircRadius) == 29 && offsetof(SectnParms, Unfold) == 37);
static_assert(offsetof(SectnParms, ReservedFlag) == 38 && offsetof(SectnParms, SectionNumber) == 39);
static_assert(offsetof(SectnParms, AddArrows) == 41 && offsetof(SectnParms, SymbolArrows) == 42);
static_assert(offsetof(SectnParms, SymbolSize) == 43 && offsetof(SectnParms, ArrowSize) == 51);
static_assert(offsetof(SectnParms, ArrowClr) == 59 && offsetof(SectnParms, LimitZ) == 63);
static_assert(offsetof(SectnParms, Zmin) == 64 && offsetof(SectnParms, Zmax) == 72);
static_assert(offsetof(SectnParms, SectLineBulgeDivs) == 80 && offsetof(SectnParms, DrawFoldLines) == 81);
static_assert(offsetof(SectnParms, FoldLineType) == 82 && offsetof(SectnParms, FoldLineColour) == 83);
static_assert(offsetof(SectnParms, FoldLineSpacing) == 84 && offsetof(SectnParms, FoldLineWeight) == 92);
static_assert(offsetof(SectnParms, UnfoldFlip) == 93 && offsetof(SectnParms, FoldLineOvershoot) == 94);
static_assert(offsetof(SectnParms, CutLineColour) == 102 && offsetof(SectnParms, Background) == 103);
static_assert(offsetof(SectnParms, BackgroundOrigColours) == 104 && offsetof(SectnParms, ArrowSymbolFile) == 105);

static_assert(sizeof(SecHtchPrm) == 63 && std::is_trivially_copyable_v<SecHtchPrm>);
static_assert(offsetof(SecHtchPrm, HatchClr) == 2 && offsetof(SecHtchPrm, HatchScale) == 13);
static_assert(offsetof(SecHtchPrm, HatchAngle) == 21 && offsetof(SecHtchPrm, SolidFill) == 29);
static_assert(offsetof(SecHtchPrm, FillColour) == 30 && offsetof(SecHtchPrm, FillPattern) == 34);
static_assert(offsetof(SecHtchPrm, PatternClr) == 35 && offsetof(SecHtchPrm, HatchOrigin) == 39);

inline constexpr char kSectnParmsAttribute[] = "hqSectnParms";
inline constexpr char kSecHtchPrmAttribute[] = "hqSecHtchPrm";
inline constexpr char kSectionIniName[] = "Section.ini";
inline constexpr char kSectionIniSection[] = "Section";

// The two records as the command holds them.
struct SectionSettings {
  SectnParms parms;
  SecHtchPrm hatch;
};

// The path of "Section.ini" (the support folder is made when missing).
std::string SectionIniPath();

// "Section.ini", section "Section", opened once for a run of reads.
class SectionIni : public SupportSettings {
 public:
  SectionIni() : SupportSettings(kSectionIniSection, SectionIniPath()) {}
};

// Value readers over one open file; each writes its key back with the
// default text when the text read equals it. Reals are written with 8
// decimals, trailing zeros cut to one after the point (640.0); a text that
// is not wholly a number gives what its leading part spells.
bool SectionIniBool(SectionIni& f, const char* key, bool def);
int32_t SectionIniInt(SectionIni& f, const char* key, int32_t def);
double SectionIniReal(SectionIni& f, const char* key, double def);

// Fills every keyed field of the settings record; the symbol file, the cut
// line and the section number are cleared (nil, -1).
void SectionIniRead(SectnParms& p);
// The hatch fields, the drawing's section hatch name; the origin is cleared.
void SectionHatchIniRead(SecHtchPrm& h);

// Each record from its header attribute when that holds exactly the
// record's length, else from the file (then stored at once); normalised.
void SectionSettingsLoad(SectionSettings& s);
// Both records into the header, replacing what was there.
bool SectionSettingsStore(const SectionSettings& s);
// The values a run cannot use put right (zero point type, sizes).
void SectionSettingsNormalise(SectnParms& p);

// "SnVmat" + N, "SnUmat" + N, "SnHtch" + N: the names of the per-section
// header attributes, cut to 12 characters.
std::string SectionNumberedName(const char* stem, int32_t number);

}  // namespace krvn
