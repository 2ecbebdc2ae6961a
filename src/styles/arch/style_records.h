// The stored records of wall, door and window styles. Their bytes go
// unchanged into a drawing's style blobs, so every offset here is a stored
// format: the static_asserts hold them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/drawing_state.h"
#include "database/entity_record.h"

namespace krvn {

#pragma pack(push, 1)

// ---- walls ----------------------------------------------------------------------------------------

struct WallStyleSettings {
  uint16_t nLines;          // 2, 3 or 4
  int8_t wallSide;          // -2, -1 or a line index; kept in range by RefLine
  uint8_t coversInheritOutside;
  uint8_t capsInheritOutside;
  uint8_t openingsInheritOutside;
  uint8_t coversInheritInside;
  uint8_t capsInheritInside;
  uint8_t openingsInheritInside;
  uint8_t reserved9;
};
static_assert(sizeof(WallStyleSettings) == 10 && std::is_trivially_copyable_v<WallStyleSettings>);
static_assert(offsetof(WallStyleSettings, wallSide) == 2 && offsetof(WallStyleSettings, coversInheritOutside) == 3);
static_assert(offsetof(WallStyleSettings, coversInheritInside) == 6 && offsetof(WallStyleSettings, reserved9) == 9);

// One line of a wall; the cavity fields of line k describe cavity k.
struct WallLineRecord {
  uint8_t inheritFromEntity;
  uint8_t reserved1[7];
  double offsetDistance;    // from the previous line; 0 for line 1
  EntProps props;
  uint8_t doFill;
  uint8_t reserved81[3];
  int32_t fillColor;
  int32_t fillPattern;      // 0 solid .. 6 cross diagonal
  int32_t patternColor;
  uint8_t doEntFillClr;
  uint8_t doEntPatternClr;
  uint8_t reserved98[6];
  uint8_t doHatch;
  uint8_t reserved105[7];
  double hatchScale;
  double hatchAngle;
  uint8_t matchWallAngle;
  uint8_t fixedOrigin;
  uint8_t reserved130[2];
  int32_t hatchColor;
  uint8_t doEntHatchClr;
  PackedShortString<31> patternName;
  uint8_t reserved169[7];
  int16_t coverMaterial;
  int16_t capMaterial;
  int16_t openingMaterial;
  uint8_t reserved182[2];
};
static_assert(sizeof(WallLineRecord) == 184 && std::is_trivially_copyable_v<WallLineRecord>);
static_assert(offsetof(WallLineRecord, offsetDistance) == 8 && offsetof(WallLineRecord, props) == 16);
static_assert(offsetof(WallLineRecord, doFill) == 80 && offsetof(WallLineRecord, fillColor) == 84);
static_assert(offsetof(WallLineRecord, patternColor) == 92 && offsetof(WallLineRecord, doEntPatternClr) == 97);
static_assert(offsetof(WallLineRecord, doHatch) == 104 && offsetof(WallLineRecord, hatchScale) == 112);
static_assert(offsetof(WallLineRecord, hatchAngle) == 120 && offsetof(WallLineRecord, matchWallAngle) == 128);
static_assert(offsetof(WallLineRecord, hatchColor) == 132 && offsetof(WallLineRecord, doEntHatchClr) == 136);
static_assert(offsetof(WallLineRecord, patternName) == 137 && offsetof(WallLineRecord, coverMaterial) == 176);
static_assert(offsetof(WallLineRecord, capMaterial) == 178 && offsetof(WallLineRecord, openingMaterial) == 180);
// The line properties as the record text places them from the line's start.
static_assert(offsetof(WallLineRecord, props) + offsetof(EntProps, winltype) == 48);
static_assert(offsetof(WallLineRecord, props) + offsetof(EntProps, factor) == 49);
static_assert(offsetof(WallLineRecord, props) + offsetof(EntProps, material) == 57);

// ---- doors ----------------------------------------------------------------------------------------

struct DoorStyleRecord {
  int32_t doorType;             // 0..6
  int32_t percentOpen3D;
  double doorHeight;
  double headHeight;
  double sillHeight;
  uint8_t doCasingAtHead;
  EntProps casing;
  uint8_t reserved97[7];
  double casingHeadThickness;
  double casingHeadWidth;
  double casingHeadExtension;
  uint8_t doCasingAtJamb;
  uint8_t reserved129[7];
  double casingJambThickness;
  double casingJambWidth;
  uint8_t doTrimAtHead;
  EntProps trim;
  uint8_t reserved217[7];
  double trimHeadThickness;
  double trimHeadWidth;
  double trimHeadExtension;
  uint8_t doTrimAtJamb;
  uint8_t reserved249[7];
  double trimJambThickness;
  double trimJambWidth;
  uint8_t doHeader;
  EntProps header;
  uint8_t reserved337[7];
  double headerThickness;
  uint8_t doJamb;
  EntProps jamb;
  uint8_t reserved417[7];
  double jambThickness;
  uint8_t doJambIn;
  uint8_t doSill;
  EntProps sill;
  uint8_t reserved498[6];
  double sillThickness;
  double sillValue;             // not kept in style files
  double sillExtensionIn;
  double sillExtensionOut;
  double sillExtensionSide;
  uint8_t doStop;
  EntProps stop;
  uint8_t reserved609[7];
  double stopThickness;
  double stopWidth;
  uint8_t doDoor;
  EntProps door;
  uint8_t reserved697[7];
  double doorThickness;
  uint8_t doDoorFlush;
  uint8_t reserved713[7];
  double doorOffset;
  uint8_t doKnob;
  EntProps knob;
  uint8_t reserved793[7];
  double knobExtension;
  double knobDiameter;
  double knobOffset;
  double knobHeight;
  uint8_t doKnobInside;
  uint8_t doKnobOutside;
  uint8_t reserved834[2];
  int32_t panelCount;
  double panelSpacing;
  uint8_t doFixedWidth;
  uint8_t reserved849[7];
  double fixedWidth;
  PackedShortString<255> doorSymbol3D;
  uint8_t doorUserDefined;
  PackedShortString<255> knobSymbol3D;
  uint8_t knobUserDefined;
  uint8_t doSwing;
  uint8_t reserved1379;
  int32_t swingType;            // 0 arc, 1 line
  uint8_t swingMatchesDoor;
  uint8_t reserved1385[3];
  int32_t swingColor;
  uint8_t jambFlush;
  uint8_t jambCentered;
  uint8_t reserved1394[6];
  double jambDepth;
  double jambOffset;
  uint8_t headerFlush;
  uint8_t headerCentered;
  uint8_t reserved1418[6];
  double headerDepth;
  double headerOffset;
  int32_t percentOpen2D;
  uint8_t jambOffsetInside;
  uint8_t headerOffsetInside;
  PackedShortString<255> doorSymbol2D;
  uint8_t doorUserDefined2D;
  uint8_t doDoor2D;
  uint8_t tail[40];             // never stored
};
inline constexpr int32_t kDoorStoredSize = 1704;
static_assert(sizeof(DoorStyleRecord) == 1744 && std::is_trivially_copyable_v<DoorStyleRecord>);
static_assert(offsetof(DoorStyleRecord, casing) == 33 && offsetof(DoorStyleRecord, casingHeadThickness) == 104);
static_assert(offsetof(DoorStyleRecord, doCasingAtJamb) == 128 && offsetof(DoorStyleRecord, trim) == 153);
static_assert(offsetof(DoorStyleRecord, doTrimAtJamb) == 248 && offsetof(DoorStyleRecord, header) == 273);
static_assert(offsetof(DoorStyleRecord, jamb) == 353 && offsetof(DoorStyleRecord, doJambIn) == 432);
static_assert(offsetof(DoorStyleRecord, sill) == 434 && offsetof(DoorStyleRecord, sillThickness) == 504);
static_assert(offsetof(DoorStyleRecord, sillExtensionSide) == 536 && offsetof(DoorStyleRecord, stop) == 545);
static_assert(offsetof(DoorStyleRecord, stopWidth) == 624 && offsetof(DoorStyleRecord, door) == 633);
static_assert(offsetof(DoorStyleRecord, doorOffset) == 720 && offsetof(DoorStyleRecord, knob) == 729);
static_assert(offsetof(DoorStyleRecord, knobHeight) == 824 && offsetof(DoorStyleRecord, panelCount) == 836);
static_assert(offsetof(DoorStyleRecord, fixedWidth) == 856 && offsetof(DoorStyleRecord, doorSymbol3D) == 864);
static_assert(offsetof(DoorStyleRecord, doorUserDefined) == 1120 && offsetof(DoorStyleRecord, knobSymbol3D) == 1121);
static_assert(offsetof(DoorStyleRecord, knobUserDefined) == 1377 && offsetof(DoorStyleRecord, swingType) == 1380);
static_assert(offsetof(DoorStyleRecord, swingColor) == 1388 && offsetof(DoorStyleRecord, jambDepth) == 1400);
static_assert(offsetof(DoorStyleRecord, headerDepth) == 1424 && offsetof(DoorStyleRecord, percentOpen2D) == 1440);
static_assert(offsetof(DoorStyleRecord, doorSymbol2D) == 1446 && offsetof(DoorStyleRecord, doDoor2D) == 1703);
static_assert(offsetof(DoorStyleRecord, tail) == kDoorStoredSize);

// ---- windows --------------------------------------------------------------------------------------

struct WindowStyleRecord {
  int32_t windowType;           // 0..5
  int32_t percentOpen3D;
  double windowHeight;
  double headHeight;
  double sillHeight;
  uint8_t doCasingAtHead;
  EntProps casing;
  uint8_t reserved97[7];
  double casingHeadThickness;
  double casingHeadWidth;
  double casingHeadExtension;
  uint8_t doCasingAtJamb;
  uint8_t reserved129[7];
  double casingJambThickness;
  double casingJambWidth;
  uint8_t doCasingAtSill;
  uint8_t reserved153[7];
  double casingSillThickness;
  double casingSillWidth;
  double casingSillExtension;
  uint8_t doTrimAtHead;
  EntProps trim;
  uint8_t reserved249[7];
  double trimHeadThickness;
  double trimHeadWidth;
  double trimHeadExtension;
  uint8_t doTrimAtJamb;
  uint8_t reserved281[7];
  double trimJambThickness;
  double trimJambWidth;
  uint8_t doTrimAtSill;
  uint8_t reserved305[7];
  double trimSillThickness;
  double trimSillWidth;
  double trimSillExtension;
  uint8_t doHeader;
  EntProps header;
  uint8_t reserved401[7];
  double headerThickness;
  uint8_t doJamb;
  EntProps jamb;
  uint8_t reserved481[7];
  double jambThickness;
  uint8_t doJambIn;
  uint8_t doSill;
  EntProps sill;
  uint8_t reserved562[6];
  double sillThickness;
  double sillExtensionIn;
  double sillExtensionOut;
  double sillExtensionSide;
  uint8_t doSash;
  EntProps sash;
  uint8_t reserved665[7];
  double sashThickness;
  double sashWidth;
  uint8_t doSashCentered;
  uint8_t reserved689[7];
  double sashOffset;
  uint8_t doMuntins;
  EntProps muntins;
  uint8_t reserved769[7];
  double muntinsThickness;
  double muntinsWidth;
  uint8_t doMuntinsCentered;
  uint8_t reserved793[7];
  double muntinsOffset;
  uint8_t doMuntinsSlabs;
  uint8_t reserved809[3];
  int32_t muntinsEdge;          // 0 full, 1 half, 2 none
  uint8_t doGlass;
  EntProps glass;
  uint8_t reserved881[7];
  double glassThickness;
  uint8_t doGlassCentered;
  uint8_t reserved897[7];
  double glassOffset;
  int32_t paneVert;
  int32_t paneHorz;
  uint8_t doFixedWidth;
  uint8_t reserved921[7];
  double fixedWidth;
  int32_t percentOpen2D;
  PackedShortString<255> sashSymbol3D;
  uint8_t sashUserDefined;
  uint8_t jambFlush;
  uint8_t jambCentered;
  uint8_t reserved1199;
  double jambDepth;
  double jambOffset;
  uint8_t headerFlush;
  uint8_t headerCentered;
  uint8_t reserved1218[6];
  double headerDepth;
  double headerOffset;
  uint8_t opensIn;
  uint8_t reserved1241[3];
  int32_t quantity;
  int32_t paneVertLower;
  int32_t paneHorzLower;
  uint8_t jambOffsetInside;
  uint8_t headerOffsetInside;
  PackedShortString<255> sashSymbol2D;
  uint8_t sashUserDefined2D;
  uint8_t doJamb2d;             // the four plan switches
  uint8_t doSill2d;
  uint8_t doSash2d;
  uint8_t doGlass2d;
  uint8_t reverseOpening;
  uint8_t generation[32];       // one window's generation fields; never stored
  double planElevation;         // never stored
};
inline constexpr int32_t kWindowStoredSize = 1520;
static_assert(sizeof(WindowStyleRecord) == 1560 && std::is_trivially_copyable_v<WindowStyleRecord>);
static_assert(offsetof(WindowStyleRecord, casing) == 33 && offsetof(WindowStyleRecord, doCasingAtSill) == 152);
static_assert(offsetof(WindowStyleRecord, casingSillExtension) == 176 && offsetof(WindowStyleRecord, trim) == 185);
static_assert(offsetof(WindowStyleRecord, doTrimAtSill) == 304 && offsetof(WindowStyleRecord, header) == 337);
static_assert(offsetof(WindowStyleRecord, jamb) == 417 && offsetof(WindowStyleRecord, doJambIn) == 496);
static_assert(offsetof(WindowStyleRecord, sill) == 498 && offsetof(WindowStyleRecord, sillThickness) == 568);
static_assert(offsetof(WindowStyleRecord, sash) == 601 && offsetof(WindowStyleRecord, sashOffset) == 696);
static_assert(offsetof(WindowStyleRecord, muntins) == 705 && offsetof(WindowStyleRecord, muntinsEdge) == 812);
static_assert(offsetof(WindowStyleRecord, glass) == 817 && offsetof(WindowStyleRecord, glassOffset) == 904);
static_assert(offsetof(WindowStyleRecord, paneVert) == 912 && offsetof(WindowStyleRecord, fixedWidth) == 928);
static_assert(offsetof(WindowStyleRecord, percentOpen2D) == 936 && offsetof(WindowStyleRecord, sashSymbol3D) == 940);
static_assert(offsetof(WindowStyleRecord, sashUserDefined) == 1196 && offsetof(WindowStyleRecord, jambDepth) == 1200);
static_assert(offsetof(WindowStyleRecord, headerDepth) == 1224 && offsetof(WindowStyleRecord, opensIn) == 1240);
static_assert(offsetof(WindowStyleRecord, quantity) == 1244 && offsetof(WindowStyleRecord, paneHorzLower) == 1252);
static_assert(offsetof(WindowStyleRecord, sashSymbol2D) == 1258 && offsetof(WindowStyleRecord, doJamb2d) == 1515);
static_assert(offsetof(WindowStyleRecord, reverseOpening) == 1519 && offsetof(WindowStyleRecord, generation) == 1520);
static_assert(offsetof(WindowStyleRecord, planElevation) == 1552 && offsetof(WindowStyleRecord, generation) == kWindowStoredSize);

#pragma pack(pop)

}  // namespace krvn
