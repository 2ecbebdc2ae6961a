// The drawing's global settings records and the session's current values.
//
// `Savevar` and `Sv` describe the drawing; the first 2,880 bytes of `Savevar`
// and all of `Sv` are stored byte for byte in page 0 of the drawing file, so
// their offsets are a file format. Both are byte arrays read and written
// through typed accessors at fixed offsets (memcpy, never a pointer into the
// array). Fields with a known role have named accessors below; code outside
// the drawing store uses those, never raw offsets. A subsystem that comes to own
// a field adds its accessor here.
//
// The state record begins with the current entity properties `EntProps`,
// which every new entity takes. Beside these live the scale table, the three
// value lists, the selection-set table, the erase layer and a few small
// records of other subsystems that a new drawing sets up.
//
// All of them are plain globals, zero when the program starts; the global
// reset puts them back to that. They live this low because the formatters
// of core and the geometry read them; what a new drawing puts into them
// (support lists, erase layer, view slots) is database/drawing_init.h.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/lgl_addr.h"
#include "core/point.h"
#include "core/record_fields.h"

namespace krvn {

inline constexpr size_t kSavevarSize = 7734;
inline constexpr size_t kSavevarStoredSize = 2880;  // 45 blocks of 64
inline constexpr size_t kSvSize = 1600;             // 25 blocks of 64
inline constexpr int32_t kDrawingFormatVersion = 210308;

// ---- Records addressed by offset ---------------------------------------------

// A fixed-size byte record whose fields are named by their offsets. Reads and
// writes copy the bytes; an offset that does not fit the record throws
// std::out_of_range (a fault of the caller, never of the data).
template <size_t N>
struct OffsetRecord {
  static constexpr size_t kSize = N;
  uint8_t bytes[N];

  static void CheckRange(size_t offset, size_t size) {
    if (offset > N || size > N - offset) throw std::out_of_range("settings record offset outside the record");
  }
  template <typename T>
  T Get(size_t offset) const {
    static_assert(std::is_trivially_copyable_v<T> && !std::is_same_v<T, bool>);
    CheckRange(offset, sizeof(T));
    T v;
    std::memcpy(&v, bytes + offset, sizeof(T));
    return v;
  }
  template <typename T>
  void Set(size_t offset, T v) {
    static_assert(std::is_trivially_copyable_v<T> && !std::is_same_v<T, bool>);
    CheckRange(offset, sizeof(T));
    std::memcpy(bytes + offset, &v, sizeof(T));
  }
  // Flag bytes: any non-zero byte reads as true; true is written as 1.
  bool Flag(size_t offset) const { return Get<uint8_t>(offset) != 0; }
  void SetFlag(size_t offset, bool on) { Set<uint8_t>(offset, on ? 1 : 0); }

  // A stored short string: a length byte and `width` characters. Reading
  // never goes past the field, whatever its length byte says; writing cuts at
  // the width and clears the unused rest of the field.
  std::string ShortString(size_t offset, int width) const {
    CheckRange(offset, static_cast<size_t>(width) + 1);
    const size_t len = std::min<size_t>(bytes[offset], static_cast<size_t>(width));
    return std::string(reinterpret_cast<const char*>(bytes + offset + 1), len);
  }
  void SetShortString(size_t offset, int width, std::string_view text) {
    CheckRange(offset, static_cast<size_t>(width) + 1);
    const size_t len = std::min<size_t>({text.size(), static_cast<size_t>(width), 255});
    bytes[offset] = static_cast<uint8_t>(len);
    std::memcpy(bytes + offset + 1, text.data(), len);
    std::memset(bytes + offset + 1 + len, 0, static_cast<size_t>(width) - len);
  }
};

struct SavevarRecord : OffsetRecord<kSavevarSize> {};
struct SvRecord : OffsetRecord<kSvSize> {};
static_assert(sizeof(SavevarRecord) == 7734 && std::is_trivially_copyable_v<SavevarRecord>);
static_assert(sizeof(SvRecord) == 1600 && std::is_trivially_copyable_v<SvRecord>);

#pragma pack(push, 1)

// ---- Current entity properties ------------------------------------------------

struct EntProps {
  int32_t color;
  int32_t ltype;
  int32_t weight;
  int32_t pen;         // only its low byte reaches an entity
  double spacing;      // line-type spacing
  double overshoot;    // line-type overshoot
  uint8_t winltype;    // Windows line-style number
  double factor;
  int16_t material;
  uint8_t options;     // for entities that object entities generate only
  uint8_t reserved[20];
};
static_assert(sizeof(EntProps) == 64);
static_assert(offsetof(EntProps, color) == 0 && offsetof(EntProps, ltype) == 4);
static_assert(offsetof(EntProps, weight) == 8 && offsetof(EntProps, pen) == 12);
static_assert(offsetof(EntProps, spacing) == 16 && offsetof(EntProps, overshoot) == 24);
static_assert(offsetof(EntProps, winltype) == 32 && offsetof(EntProps, factor) == 33);
static_assert(offsetof(EntProps, material) == 41 && offsetof(EntProps, options) == 43);
static_assert(offsetof(EntProps, reserved) == 44);

// ---- State record ---------------------------------------------------------------

// The running session's current values. Only `props` is stored (in the
// drawing header); the rest lives as long as the session.
struct StateRecord {
  EntProps props;
  // Entity additions and updates skip reading and writing their layer record
  // and its lock test.
  uint8_t lyrSkipLayer;
  // Only the lock test of layers is off.
  uint8_t lyrSkipLockTest;
  uint8_t reserved66[2];
  int32_t startStamp;      // date-time stamps set to now by a new drawing
  int32_t activeStamp;
  int32_t pausedMinutes;   // minutes the drawing was not the active one
  int32_t pauseStamp;
  uint8_t paused;
  uint8_t reserved85[3];
  // The display record: the drawing window's size in pixels.
  int32_t windowWidth;
  int32_t windowHeight;
  uint8_t reserved96[160];
};
static_assert(sizeof(StateRecord) == 256 && std::is_trivially_copyable_v<StateRecord>);
static_assert(offsetof(StateRecord, props) == 0);
static_assert(offsetof(StateRecord, lyrSkipLayer) == 64 && offsetof(StateRecord, lyrSkipLockTest) == 65);
static_assert(offsetof(StateRecord, startStamp) == 68 && offsetof(StateRecord, activeStamp) == 72);
static_assert(offsetof(StateRecord, pausedMinutes) == 76 && offsetof(StateRecord, pauseStamp) == 80);
static_assert(offsetof(StateRecord, paused) == 84);

// ---- View slots of Savevar ------------------------------------------------------

inline constexpr int32_t kViewSlotCount = 10;
inline constexpr int kViewSlotNameWidth = 11;

struct ViewSlot {
  double x;              // lower-left corner of the window
  double y;
  int32_t scaleIndex;
  uint8_t name[12];      // short string[11]
  int32_t layerPos;      // the current layer's position in the layer chain; -1 none
};
static_assert(sizeof(ViewSlot) == 36);
static_assert(offsetof(ViewSlot, x) == 0 && offsetof(ViewSlot, y) == 8);
static_assert(offsetof(ViewSlot, scaleIndex) == 16 && offsetof(ViewSlot, name) == 20);
static_assert(offsetof(ViewSlot, layerPos) == 32);

std::string ViewSlotName(const ViewSlot& slot);
void SetViewSlotName(ViewSlot& slot, std::string_view name);

// ---- Scale table ------------------------------------------------------------------

inline constexpr int32_t kScaleEntries = 18;
inline constexpr int kScaleNameWidth = 12;

struct ScaleTableRecord {
  int32_t historyCount;    // views in the drawing window's view history (0..25)
  double cornerX;          // lower-left corner of the drawing window
  double cornerY;
  double currentFactor;    // factor of the current entry
  int32_t currentIndex;    // 1..18
  double factors[kScaleEntries];          // entry n at factors[n - 1]
  char names[kScaleEntries][kScaleNameWidth];  // blank-padded, no length byte
  double paperFactors[kScaleEntries];     // 32 / the entry's scale value
};
static_assert(sizeof(ScaleTableRecord) == 536 && std::is_trivially_copyable_v<ScaleTableRecord>);
static_assert(offsetof(ScaleTableRecord, cornerX) == 4 && offsetof(ScaleTableRecord, cornerY) == 12);
static_assert(offsetof(ScaleTableRecord, currentFactor) == 20);
static_assert(offsetof(ScaleTableRecord, currentIndex) == 28);
static_assert(offsetof(ScaleTableRecord, factors) == 24 + 8 * 1);
static_assert(offsetof(ScaleTableRecord, names) == 164 + 12 * 1);
static_assert(offsetof(ScaleTableRecord, paperFactors) == 384 + 8 * 1);

// ---- Value lists -------------------------------------------------------------------

inline constexpr int32_t kValueListEntries = 18;

struct ValueListRecord {
  double values[kValueListEntries];
  int32_t count;
};
static_assert(sizeof(ValueListRecord) == 148 && offsetof(ValueListRecord, count) == 144);

// ---- Selection-set table -------------------------------------------------------------

inline constexpr int32_t kSelSetCount = 16;

struct SelSetEntry {
  lgl_addr first;   // first set block, nil when empty
  int32_t length;   // entities in the set
  lgl_addr last;    // last set block, nil when empty
  int32_t fill;     // used slots of the last block, 1..7; 7 in an empty set
};
static_assert(sizeof(SelSetEntry) == 24);
static_assert(offsetof(SelSetEntry, length) == 8 && offsetof(SelSetEntry, last) == 12);
static_assert(offsetof(SelSetEntry, fill) == 20);

struct SelSetTableRecord {
  SelSetEntry sets[kSelSetCount];
};
static_assert(sizeof(SelSetTableRecord) == 384);

// ---- Small records of neighbouring subsystems set up with a new drawing --------

// Text knock-out options.
struct KnockOutRecord {
  uint8_t knockout;
  uint8_t knockborder;
  uint8_t halign;
  uint8_t valign;
};
static_assert(sizeof(KnockOutRecord) == 4);

// TrueType fill and outline of text.
struct TTFFillRec {
  uint8_t flag1;
  uint8_t flag2;
  int32_t fillColor;
  int32_t outlineColor;
};
static_assert(sizeof(TTFFillRec) == 10 && offsetof(TTFFillRec, fillColor) == 2);
static_assert(offsetof(TTFFillRec, outlineColor) == 6);

struct FillOptionsRecord {
  uint8_t options[8];
};
static_assert(sizeof(FillOptionsRecord) == 8);

// The defaults that the object-entity commands start from (also the
// architectural settings record of the drawing header).
struct ObjEntDefaultsRecord {
  lgl_addr styleChain;      // chain of the drawing's stored wall, door and window styles
  uint8_t flags[9];
  uint8_t kept;             // left as it is by the defaults
  KnockOutRecord knockOut;
  double length;            // one inch
  double scale;
  uint8_t option;
  double value;
  EntProps props;
  double angle;             // one degree
  uint8_t lastOption;
};
static_assert(sizeof(ObjEntDefaultsRecord) == 120 && std::is_trivially_copyable_v<ObjEntDefaultsRecord>);
static_assert(offsetof(ObjEntDefaultsRecord, flags) == 8 && offsetof(ObjEntDefaultsRecord, kept) == 17);
static_assert(offsetof(ObjEntDefaultsRecord, knockOut) == 18 && offsetof(ObjEntDefaultsRecord, length) == 22);
static_assert(offsetof(ObjEntDefaultsRecord, scale) == 30 && offsetof(ObjEntDefaultsRecord, option) == 38);
static_assert(offsetof(ObjEntDefaultsRecord, value) == 39 && offsetof(ObjEntDefaultsRecord, props) == 47);
static_assert(offsetof(ObjEntDefaultsRecord, angle) == 111 && offsetof(ObjEntDefaultsRecord, lastOption) == 119);

// Colour-to-pen assignments of colours 1 to 255.
struct ColorPenTableRecord {
  int32_t pens[255];
};
static_assert(sizeof(ColorPenTableRecord) == 1020);

#pragma pack(pop)

// ---- Where page 0 of a drawing file keeps the stored records ------------------------------

inline constexpr size_t kHdrSavevar = 512;      // Savevar bytes 0..2,879
inline constexpr size_t kHdrSv = 3392;
inline constexpr size_t kHdrSelSets = 4992;
inline constexpr size_t kHdrEntProps = 5504;
inline constexpr size_t kHdrScaleTable = 6144;  // its first int32 is stored as 0
inline constexpr size_t kHdrValueList1 = 7232;
inline constexpr size_t kHdrValueList2 = 7424;
inline constexpr size_t kHdrValueList3 = 7616;
static_assert(kHdrSavevar + kSavevarStoredSize == kHdrSv);
static_assert(kHdrSv + kSvSize == kHdrSelSets);
static_assert(kHdrSelSets + sizeof(SelSetTableRecord) <= kHdrEntProps);
static_assert(kHdrEntProps + sizeof(EntProps) <= 5568);  // the symbol anchor follows
static_assert(kHdrScaleTable + sizeof(ScaleTableRecord) <= kHdrValueList1);
static_assert(kHdrValueList1 + sizeof(ValueListRecord) <= kHdrValueList2);
static_assert(kHdrValueList2 + sizeof(ValueListRecord) <= kHdrValueList3);
static_assert(kHdrValueList3 + sizeof(ValueListRecord) <= 8192);

// ---- The globals ------------------------------------------------------------------------

extern SavevarRecord Savevar;
extern SvRecord Sv;
extern StateRecord StateRec;
extern ScaleTableRecord ScaleTable;
extern ValueListRecord ValueList1;  // angles in radians, at most 17
extern ValueListRecord ValueList2;
extern ValueListRecord ValueList3;
extern SelSetTableRecord SelSetTable;
// A layer record outside the layer chain that keeps erased entities for
// unerasing; its address is stored in the drawing header.
extern lgl_addr EraseLayer;
extern ObjEntDefaultsRecord ObjEntDefaults;
extern ColorPenTableRecord ColorPens;
extern TTFFillRec TextFontProps;
extern FillOptionsRecord FillOptions;

// The exported addresses of the records.
SavevarRecord* PGSavevar();
SvRecord* PGSv();
StateRecord* CurrentState();

// ---- Named fields -------------------------------------------------------------------------

// Savevar, stored part.
KRVN_RECORD_VALUE(Savevar, Version, int32_t, 0)
KRVN_RECORD_FLAG(Savevar, StackedFractions, 15)
KRVN_RECORD_FLAG(Savevar, LayerSearch, 108)
KRVN_RECORD_VALUE(Savevar, ZBase, double, 352)
KRVN_RECORD_VALUE(Savevar, ZHeight, double, 360)
KRVN_RECORD_VALUE(Savevar, TangentCount, int32_t, 414)
KRVN_RECORD_VALUE(Savevar, PickBoxHalfSize, int32_t, 568)
KRVN_RECORD_VALUE(Savevar, UnitSystem, int32_t, 572)
KRVN_RECORD_VALUE(Savevar, AutosaveInterval, int32_t, 618)
KRVN_RECORD_FLAG(Savevar, ViewByNumberSwitchesLayers, 622)
KRVN_RECORD_VALUE(Savevar, ScaleCount, int32_t, 624)
// Walls mode (walls_on): 1 the curves and the line input draw walls, 0 plain
// lines. The key codes, the menus' ticks, the status letter, the walls menu
// and the curve commands all read and set this one field.
KRVN_RECORD_VALUE(Savevar, WallsOn, int32_t, 628)
inline constexpr size_t kSavevarViewSlots = 640;
KRVN_RECORD_VALUE(Savevar, AngleType, int32_t, 1016)
KRVN_RECORD_FLAG(Savevar, NoUnitMarks, 1020)
KRVN_RECORD_FLAG(Savevar, DimensionsShown, 1056)
KRVN_RECORD_VALUE(Savevar, PlotScaleIndex, int32_t, 1082)
KRVN_RECORD_VALUE(Savevar, CurrentLayer, lgl_addr, 1118)
KRVN_RECORD_VALUE(Savevar, CreatedStamp, int32_t, 1138)
KRVN_RECORD_VALUE(Savevar, CreatedStamp2, int32_t, 1142)
KRVN_RECORD_FLAG(Savevar, PickMarker, 1190)
KRVN_RECORD_VALUE(Savevar, SelSetBits, int32_t, 1274)
KRVN_RECORD_FLAG(Savevar, SymbolInsertPoints, 1278)
KRVN_RECORD_VALUE(Savevar, HeaderAtrFirst, lgl_addr, 1326)
KRVN_RECORD_VALUE(Savevar, HeaderAtrLast, lgl_addr, 1334)
KRVN_RECORD_FLAG(Savevar, FixedDecimals, 1353)
KRVN_RECORD_VALUE(Savevar, DecimalPlaces, int32_t, 1354)
KRVN_RECORD_FLAG(Savevar, PaperSizes, 1367)
KRVN_RECORD_VALUE(Savevar, PerspOptions, uint8_t, 1402)
KRVN_RECORD_VALUE(Savevar, BaseAngle, double, 1443)
KRVN_RECORD_FLAG(Savevar, AnglesClockwise, 1451)
KRVN_RECORD_VALUE(Savevar, TextSearchOptions, uint8_t, 1538)
KRVN_RECORD_VALUE(Savevar, TextSearchFontKind, uint8_t, 1540)
KRVN_RECORD_VALUE(Savevar, TextSearchSize, double, 1541)
KRVN_RECORD_FLAG(Savevar, ExplodeKeepsAttrTexts, 1650)
KRVN_RECORD_FLAG(Savevar, LayerZ, 1655)
KRVN_RECORD_FLAG(Savevar, NoNestingInXRefs, 1678)
KRVN_RECORD_FLAG(Savevar, SessionOvershoot, 1679)
inline constexpr size_t kSavevarLineTypeSpacings = 1696;  // four doubles
KRVN_RECORD_VALUE(Savevar, FractionFactor, double, 1733)
// What a new dimension takes over (its dimint2 .. dimint3).
KRVN_RECORD_VALUE(Savevar, DimInt2, int32_t, 1795)
KRVN_RECORD_VALUE(Savevar, DimFlag4, uint8_t, 1799)
KRVN_RECORD_VALUE(Savevar, DimFlag5, uint8_t, 1800)
KRVN_RECORD_VALUE(Savevar, DimReal, double, 1801)
KRVN_RECORD_VALUE(Savevar, DimFlag6, uint8_t, 1809)
KRVN_RECORD_VALUE(Savevar, DimInt3, int32_t, 1810)
KRVN_RECORD_FLAG(Savevar, PaperUnitSwitch, 1815)
KRVN_RECORD_VALUE(Savevar, PaperUnit, double, 1816)
KRVN_RECORD_FLAG(Savevar, SymbolAttrAllCaps, 1890)
// The cursor follows Shift and Ctrl in the cursor modes that depend on them.
KRVN_RECORD_FLAG(Savevar, ModifierCursor, 1891)
KRVN_RECORD_FLAG(Savevar, CursorAxisLetters, 1901)
KRVN_RECORD_FLAG(Savevar, CursorTurnArrow, 1902)
KRVN_RECORD_VALUE(Savevar, ViewerMaterials, lgl_addr, 1904)
KRVN_RECORD_FLAG(Savevar, ExplodeGroupEnds, 1912)
KRVN_RECORD_FLAG(Savevar, SymbolBrowserAutoDivisions, 1916)
KRVN_RECORD_FLAG(Savevar, Layer2D3DTags, 1921)
KRVN_RECORD_FLAG(Savevar, SheetViewsFollowLayers, 1929)
KRVN_RECORD_FLAG(Savevar, NewViewZoomExtents, 2017)
KRVN_RECORD_FLAG(Savevar, LineTypeByLayer, 2033)
KRVN_RECORD_FLAG(Savevar, LineSpacingByLayer, 2034)
KRVN_RECORD_FLAG(Savevar, ZReadoutRelative, 2051)
KRVN_RECORD_VALUE(Savevar, ZStep, double, 2052)
KRVN_RECORD_FLAG(Savevar, ThousandsComma, 2069)
KRVN_RECORD_FLAG(Savevar, NestingInSelfXRefs, 2070)
KRVN_RECORD_FLAG(Savevar, SymbolLayerFilter, 2117)
KRVN_RECORD_VALUE(Savevar, PdfImageResolutionCode, uint8_t, 2118)
KRVN_RECORD_VALUE(Savevar, PdfImageType, uint8_t, 2119)
KRVN_RECORD_VALUE(Savevar, PdfImageResolution, int32_t, 2124)

// Savevar, session part (not stored with it).
KRVN_RECORD_STRING(Savevar, Text3648, 3648, 255)
KRVN_RECORD_STRING(Savevar, Text3904, 3904, 255)
inline constexpr size_t kSavevarSelSetNames = 4456;  // sets 0..7, 9 bytes apart
inline constexpr int kSelSetNameWidth = 8;
KRVN_RECORD_STRING(Savevar, FontName, 4528, 80)
KRVN_RECORD_STRING(Savevar, FontName2, 4609, 80)
KRVN_RECORD_STRING(Savevar, FontName3, 4690, 80)
KRVN_RECORD_STRING(Savevar, TextSearchFont, 4771, 80)
KRVN_RECORD_STRING(Savevar, Text4852, 4852, 80)
KRVN_RECORD_STRING(Savevar, SymbolFolderPath, 4933, 81)
KRVN_RECORD_STRING(Savevar, Text5025, 5025, 81)
KRVN_RECORD_STRING(Savevar, ArticleKey, 5198, 8)
KRVN_RECORD_STRING(Savevar, ArticleText, 5208, 16)
KRVN_RECORD_STRING(Savevar, ArticleFile, 5226, 16)
KRVN_RECORD_STRING(Savevar, ArticleDescription, 5244, 8)
KRVN_RECORD_STRING(Savevar, WallStyle, 5254, 255)
KRVN_RECORD_STRING(Savevar, DoorStyle, 5510, 255)
KRVN_RECORD_STRING(Savevar, WindowStyle, 5766, 255)
KRVN_RECORD_STRING(Savevar, ViewerGroundMaterialFile, 6022, 255)
KRVN_RECORD_STRING(Savevar, ViewerBackgroundBitmap, 6278, 255)
KRVN_RECORD_STRING(Savevar, SymbolBrowserFolder, 6534, 255)
KRVN_RECORD_STRING(Savevar, SymbolBrowserTemplate, 6790, 255)
KRVN_RECORD_STRING(Savevar, Text7046, 7046, 255)

// Sv.
KRVN_RECORD_VALUE(Sv, ViewMode, int32_t, 2)
inline constexpr size_t kSvViewModeFlags = 28;  // one byte per view mode 0..3
KRVN_RECORD_VALUE(Sv, PerspValue, double, 298)
KRVN_RECORD_VALUE(Sv, EyePoint, point, 370)
KRVN_RECORD_VALUE(Sv, TargetPoint, point, 394)
KRVN_RECORD_FLAG(Sv, ClipCubeOn, 465)
KRVN_RECORD_VALUE(Sv, ClipCubeMin, point, 466)
KRVN_RECORD_VALUE(Sv, ClipCubeMax, point, 490)
KRVN_RECORD_VALUE(Sv, FirstView, lgl_addr, 514)
KRVN_RECORD_VALUE(Sv, LastView, lgl_addr, 522)
KRVN_RECORD_VALUE(Sv, ViewingPoint, point, 575)
// Typed characters are upper-cased while a command asks for text.
KRVN_RECORD_FLAG(Sv, CapitalLetters, 627)
KRVN_RECORD_VALUE(Sv, LensAngle, double, 629)
inline constexpr size_t kSvViewSlotAddrs = 685;  // one address per view mode 0..3
KRVN_RECORD_VALUE(Sv, FifthView, lgl_addr, 741)
KRVN_RECORD_VALUE(Sv, RoundOffIncrement, double, 1002)
KRVN_RECORD_FLAG(Sv, RoundOff, 1010)
KRVN_RECORD_VALUE(Sv, RoundOffMode, int32_t, 1012)
KRVN_RECORD_VALUE(Sv, AreaUnitSystem, int32_t, 1020)
KRVN_RECORD_FLAG(Sv, ViewDisplay, 1073)
KRVN_RECORD_VALUE(Sv, ViewerObjectsBy, uint8_t, 1075)  // 0 by layer, 1 by entity
KRVN_RECORD_FLAG(Sv, ViewerUseXRefLights, 1076)
KRVN_RECORD_FLAG(Sv, ViewerGroundPlane, 1077)
KRVN_RECORD_FLAG(Sv, ViewerGroundPlaneAtBase, 1078)
KRVN_RECORD_FLAG(Sv, ViewerRememberLastView, 1079)
KRVN_RECORD_VALUE(Sv, ViewerGroundPlaneHeight, double, 1080)
KRVN_RECORD_VALUE(Sv, ViewerGroundPlaneEnlarge, double, 1088)
KRVN_RECORD_VALUE(Sv, ViewerSmoothAngle, double, 1096)
KRVN_RECORD_VALUE(Sv, ViewerSmoothDistance, double, 1104)
KRVN_RECORD_VALUE(Sv, ViewerBackgroundColor, int32_t, 1112)
KRVN_RECORD_VALUE(Sv, ViewerLights, int32_t, 1116)
KRVN_RECORD_VALUE(Sv, SymbolLayerMode, uint8_t, 1127)  // 0, 1 by definition, 2 by instance

// ---- Fields of the unit, angle, area and colour formatters ----
KRVN_RECORD_FLAG(Savevar, AreaInAcres, 1287)
KRVN_RECORD_VALUE(Savevar, AreaDecimalPlaces, int32_t, 1644)
KRVN_RECORD_FLAG(Savevar, AreaFixedDecimals, 1939)
// ---- end of the formatter fields ----

// ---- Fields of the drawing pipeline and the line output ----
KRVN_RECORD_VALUE(Savevar, SmallTextColour, int32_t, 24)   // boxes drawn for texts too small
KRVN_RECORD_VALUE(Savevar, MinTextPixels, int32_t, 28)
KRVN_RECORD_FLAG(Savevar, OvershootsShown, 190)
KRVN_RECORD_FLAG(Savevar, LineTypesShown, 412)             // switch U
KRVN_RECORD_FLAG(Savevar, TextShown, 492)                  // switch T; off draws text as boxes
KRVN_RECORD_FLAG(Savevar, LineWeightsShown, 494)           // switch L
KRVN_RECORD_VALUE(Savevar, TextAspect, double, 588)
KRVN_RECORD_FLAG(Savevar, HatchShown, 1137)                // switch H
KRVN_RECORD_VALUE(Savevar, MinSymbolPixels, int32_t, 1182)
KRVN_RECORD_VALUE(Savevar, CurveQuality, double, 1279)
KRVN_RECORD_FLAG(Savevar, AttributesShown, 1324)
KRVN_RECORD_VALUE(Savevar, Switch1366, uint8_t, 1366)      // copied into pipeline contexts only
KRVN_RECORD_VALUE(Savevar, Switch1452, uint8_t, 1452)      // passed on by the curve routines
KRVN_RECORD_VALUE(Savevar, Switch1732, uint8_t, 1732)      // copied into screen contexts only
KRVN_RECORD_FLAG(Savevar, OvershootPlotUnits, 1889)        // overshoots given in plotted length
KRVN_RECORD_FLAG(Savevar, LineWidthOn, 2111)
KRVN_RECORD_VALUE(Savevar, LineWidth, int32_t, 2112)
KRVN_RECORD_VALUE(Sv, SegCount, int32_t, 6)                // fixed segments of curved 3D primitives
KRVN_RECORD_VALUE(Sv, SegCount2, int32_t, 10)
KRVN_RECORD_VALUE(Sv, Switch15, uint8_t, 15)               // the point walkers' selection switch
KRVN_RECORD_FLAG(Sv, RefPoints, 17)
KRVN_RECORD_FLAG(Sv, SegOverride, 18)
KRVN_RECORD_FLAG(Sv, ControlNet, 19)
KRVN_RECORD_FLAG(Sv, ControlPoints, 20)
KRVN_RECORD_VALUE(Sv, SegMin, int32_t, 24)
KRVN_RECORD_FLAG(Sv, VertexMarkers, 280)
KRVN_RECORD_VALUE(Sv, Switch427, uint8_t, 427)
KRVN_RECORD_VALUE(Sv, Switch429, uint8_t, 429)
KRVN_RECORD_VALUE(Sv, EyeDistance, double, 729)            // the near plane z = -d of perspective views
// ---- end of the pipeline fields ----

// ---- Fields of the redraw and the grids ----
KRVN_RECORD_VALUE(Savevar, Grid1Colour, int32_t, 114)       // grid 1 dots
KRVN_RECORD_VALUE(Savevar, Grid2Colour, int32_t, 118)       // grid 2 crosses and the absolute-zero marker
KRVN_RECORD_VALUE(Savevar, Grid2CrossHalf, int32_t, 122)    // pixels; the zero marker's radius is twice this
KRVN_RECORD_VALUE(Savevar, GridMinPixels, int32_t, 314)
KRVN_RECORD_VALUE(Savevar, CurrentLayerOrder, int32_t, 1453)  // 0 first, 1 last, else in layer order
KRVN_RECORD_FLAG(Savevar, KnockOutsOn, 1952)
KRVN_RECORD_FLAG(Savevar, ConstLinesHidden, 2045)
KRVN_RECORD_FLAG(Savevar, ConstLinesFirst, 2050)
KRVN_RECORD_VALUE(Savevar, RectSelector, uint8_t, 7573)
KRVN_RECORD_FLAG(Savevar, XRefLightsShown, 7733)            // from the drawing attribute "glShowLts"
KRVN_RECORD_FLAG(Sv, ViewMarkerShown, 22)
KRVN_RECORD_VALUE(Sv, LastFlatViewMode, int32_t, 555)       // the last plan or parallel mode
// ---- end of the redraw fields ----

// ---- Fields of the construction-line sub-menu ----
// With the hidden and draw-first flags above, the settings construction
// lines are drawn with. The line type and spacing are a window line type
// and its spacing; they sit at 2060 and 2061, where new drawings have
// written 1 and 8.0 all along.
KRVN_RECORD_VALUE(Savevar, ConstLinesColour, int32_t, 2046)
KRVN_RECORD_VALUE(Savevar, ConstLinesWinLType, uint8_t, 2060)
KRVN_RECORD_VALUE(Savevar, ConstLinesSpacing, double, 2061)
// ---- end of the construction-line fields ----

// ---- Fields of the display switches and the 3D point entry ----
// The switches the pipeline already reads keep their names above: text 492
// (TextShown), dimensions 1056, hatch 1137, weights 494, line types 412,
// line parameters 190 (OvershootsShown), attributes 1324, the second
// dimension switch 1366, curves 1452, symbol insert points 1278, kind-27
// lines 2045 (ConstLinesHidden).
KRVN_RECORD_FLAG(Savevar, FillsShown, 495)                 // solid fills
KRVN_RECORD_FLAG(Savevar, ImageFillsShown, 543)            // image fills
KRVN_RECORD_FLAG(Savevar, WallCavityHatchShown, 1950)
KRVN_RECORD_FLAG(Savevar, WallCavityFillShown, 1951)
KRVN_RECORD_VALUE(Savevar, DisplayListSinglePrecision, uint8_t, 1888)
// Bytes that no default row or accessor held; they are stored with the
// drawing from here on and never move.
KRVN_RECORD_VALUE(Savevar, DisplayLevel, int32_t, 2820)   // 0..10
KRVN_RECORD_VALUE(Savevar, DisplayFactor, double, 2824)   // above 0
KRVN_RECORD_VALUE(Savevar, DisplayChoice, uint8_t, 2832)  // 0, 1 or 2
KRVN_RECORD_FLAG(Savevar, HatchShown2, 2833)               // offered while HatchShown
KRVN_RECORD_FLAG(Savevar, OnTopShown, 2834)
KRVN_RECORD_FLAG(Savevar, OnTopShown2, 2835)
KRVN_RECORD_FLAG(Savevar, FixedRefOn, 2838)
KRVN_RECORD_FLAG(Savevar, SignedReadout, 2839)
KRVN_RECORD_VALUE(Savevar, FixedRefPoint, point, 2840)
KRVN_RECORD_VALUE(Sv, InputStyle3D, int32_t, 900)          // 0..5
KRVN_RECORD_VALUE(Sv, Entry3DActive, int32_t, 717)
KRVN_RECORD_FLAG(Sv, DragFeedback, 984)
// ---- end of the display-switch and 3D-entry fields ----
// ---- Fields of the zoom window ----
// Free zoom: a zoomed rectangle takes the scale that fits it rather than the
// nearest list scale. The defaults table's byte 982 (on in new drawings).
KRVN_RECORD_FLAG(Sv, FreeZoom, 982)
// ---- end of the zoom-window fields ----
// ---- Fields of the perspective set-up, the 3D view menu and its compass ----
// Settings named without an offset; their accessors are in
// views3d/view_settings.h. Rows of the new-drawing defaults that fit their
// name, default and users:
//
//   record   offset  type    name
//   Sv       899     byte    perscone: the cone angle fixes the perspective distance (default 1; 538 is ChainLines)
//   Sv       559     double  eyeheight: the height of a picked eye (default 1920.0)
//   Sv       567     double  centreheight: the height of a picked centre (default 1920.0)
//   Sv       1128    double  conelength: the length of the drawn view cone (default 384.0)
//   Sv       282     double  RotateStepAngle: one step of the view-rotation controls (default 5 degrees)
//
// and stored bytes no row or accessor held (new drawings leave them 0):
//
//   Sv       1200    double  viewtilt: the tilt of the last perspective compass pick
//   Sv       1208    int32   DragCircleSegments: chords of the rubber-band circle (out of 3..720 reads as 16)
//
// These offsets are part of the drawing file and never move.
// ---- end of the perspective and compass fields ----
// ---- Fields of the quick 2D views ----
// Recalling a quick view also switches the layers as they were stored. No
// row of the new-drawing defaults names it: a stored byte no row or accessor
// held (new drawings leave it 0). Part of the drawing file, never moves.
//
//   record   offset  type    name
//   Savevar  2879    byte    ViewsRestoreLayers
KRVN_RECORD_FLAG(Savevar, ViewsRestoreLayers, 2879)
// ---- end of the quick 2D view fields ----
// ---- Fields of the symbol popup's explode options ----
// Only what shows in plan views, only what shows in 3D views, and explode of
// hidden symbol layers too (the inverse of "layers that are on only", so that
// a new drawing's zero means on). No row of the new-drawing defaults names
// them: stored bytes no row or accessor held (new drawings leave them 0).
// Drawings saved before kept them at 1771..1773, inside the first-material
// anchor, where every save overwrote them. Part of the drawing file, never
// move.
//
//   record   offset  type    name
//   Savevar  2876    byte    Explode2DOnly
//   Savevar  2877    byte    Explode3DOnly
//   Savevar  2878    byte    ExplodeHiddenLayersToo
KRVN_RECORD_FLAG(Savevar, Explode2DOnly, 2876)
KRVN_RECORD_FLAG(Savevar, Explode3DOnly, 2877)
KRVN_RECORD_FLAG(Savevar, ExplodeHiddenLayersToo, 2878)
// ---- end of the explode option fields ----
// ---- Fields of the line types and fills ----
// New fill attributes carry the entity's outline flag when this is on. No
// default row names it; a byte no Part names, stored from here on.
KRVN_RECORD_FLAG(Sv, FillOutline, 1280)
// ---- end of the line-type and fill fields ----

// ---- Fields of the 2D drawing commands ----
// The curve commands' settings (arcs, circles and the arc store). No row of
// the new-drawing defaults matched one of them beyond doubt, so they take
// stored bytes no row or accessor held; new drawings leave them 0. These
// offsets are part of the drawing file and never move.
//
//   record   offset  type        name
//   Savevar  2600    byte        drag_arcs: arcs and circles follow the cursor
//   Savevar  2601    byte        pline_closed: an arc stored as a polyline is closed
//   Savevar  2602    byte        pline_filled: a closed one is solid-filled
//   Savevar  2603    byte        knockout_new: new curves mask what lies below
//   Savevar  2604    byte        knockout_border: ... with an outline
//   Savevar  2605    byte        smart_walls: curves become wall objects
//   Savevar  2606    byte        face_override: one side takes face_props
//   Savevar  2607    byte        face_override_side
//   Savevar  2608    byte        mark_points
//   Savevar  2609    int32       unused: walls_on is the walls mode at 628
//   Savevar  2613    int32       wall_side: 0 to 3
//   Savevar  2617    int32       wall_lineset: 1 two lines, 2 and a centre line, 3 four lines
//   Savevar  2621    double      wall_width
//   Savevar  2629    3 doubles   wall_bands: first, second, middle band
//   Savevar  2653    3 int32     face_props: colour, weight, line type
//   Savevar  2665    3 int32     centre_props: colour, weight, line type
//   Savevar  2677    3 int32     band_props: colour, weight, line type
//   Sv       1144    byte        auto_article: new curves take the current article
//   Sv       1145    int32       WallLineMode
//   Sv       1149    int32       facets: of vertical 3D arcs
//   Sv       1153    double      centre_spacing: line-type spacing of centre lines
//   Sv       1161    double      band_spacing: line-type spacing of band lines
// The polyline input and its voids take the next bytes the same way:
//   Savevar  2689    byte        pline_inmode: 0 vertices, 1 rectangle, 2 boundary
//   Savevar  2690    byte        ortho_mode: rubber-band points keep to the snap angles
//   Savevar  2691    byte        ortho_second_pt: ortho forced for a resumable input's second point
//   Savevar  2692    byte        voids_draw: the voids command draws new voids
//   Savevar  2693    int32       hatch_bnd_method
//   Sv       1169    int32       void_mode: 0 add voids, 1 delete one, 2 release one
// Savevar 2697-2699 and Sv 1173-1199 stay free for the other curve commands.
KRVN_RECORD_FLAG(Savevar, DragArcs, 2600)
KRVN_RECORD_FLAG(Savevar, PlineClosed, 2601)
KRVN_RECORD_FLAG(Savevar, PlineFilled, 2602)
KRVN_RECORD_FLAG(Savevar, KnockoutNew, 2603)
KRVN_RECORD_FLAG(Savevar, KnockoutBorder, 2604)
KRVN_RECORD_FLAG(Savevar, SmartWalls, 2605)
KRVN_RECORD_FLAG(Savevar, FaceOverride, 2606)
KRVN_RECORD_VALUE(Savevar, FaceOverrideSide, uint8_t, 2607)
KRVN_RECORD_FLAG(Savevar, MarkPoints, 2608)
KRVN_RECORD_VALUE(Savevar, WallSide, int32_t, 2613)
KRVN_RECORD_VALUE(Savevar, WallLineset, int32_t, 2617)
KRVN_RECORD_VALUE(Savevar, WallWidth, double, 2621)
KRVN_RECORD_VALUE(Savevar, WallBandFirst, double, 2629)
KRVN_RECORD_VALUE(Savevar, WallBandSecond, double, 2637)
KRVN_RECORD_VALUE(Savevar, WallBandMiddle, double, 2645)
KRVN_RECORD_VALUE(Savevar, FaceColour, int32_t, 2653)
KRVN_RECORD_VALUE(Savevar, FaceWeight, int32_t, 2657)
KRVN_RECORD_VALUE(Savevar, FaceLineType, int32_t, 2661)
KRVN_RECORD_VALUE(Savevar, CentreColour, int32_t, 2665)
KRVN_RECORD_VALUE(Savevar, CentreWeight, int32_t, 2669)
KRVN_RECORD_VALUE(Savevar, CentreLineType, int32_t, 2673)
KRVN_RECORD_VALUE(Savevar, BandColour, int32_t, 2677)
KRVN_RECORD_VALUE(Savevar, BandWeight, int32_t, 2681)
KRVN_RECORD_VALUE(Savevar, BandLineType, int32_t, 2685)
KRVN_RECORD_FLAG(Sv, AutoArticle, 1144)
KRVN_RECORD_VALUE(Sv, WallLineMode, int32_t, 1145)
KRVN_RECORD_VALUE(Sv, Facets, int32_t, 1149)
KRVN_RECORD_VALUE(Sv, CentreSpacing, double, 1153)
KRVN_RECORD_VALUE(Sv, BandSpacing, double, 1161)
KRVN_RECORD_VALUE(Savevar, PlineInMode, uint8_t, 2689)
KRVN_RECORD_FLAG(Savevar, OrthoMode, 2690)
KRVN_RECORD_FLAG(Savevar, OrthoSecondPt, 2691)
KRVN_RECORD_FLAG(Savevar, VoidsDraw, 2692)
KRVN_RECORD_VALUE(Savevar, HatchBndMethod, int32_t, 2693)
KRVN_RECORD_VALUE(Sv, VoidMode, int32_t, 1169)
// ---- end of the 2D drawing command fields ----
// A context-menu operation on the entity of selection set 14 is under way;
// the open's fix-ups clear it.
KRVN_RECORD_FLAG(Savevar, ContextEntityActive, 437)
// ---- Fields of the layer menus ----
// The layer list shows only the layers matching the mask while this is set
// (values above 1 read as 1).
KRVN_RECORD_VALUE(Savevar, LayerMaskActive, uint8_t, 1552)
// The layer list's page position shared by every layer request while INI
// General "Layer Menu Remembers Position" is on.
KRVN_RECORD_VALUE(Savevar, LayerMenuPosition, int32_t, 1839)
// Switching a layer on or off draws or erases its entities at once.
KRVN_RECORD_FLAG(Sv, LayerRedraw, 669)
// The palette stored in the drawing (a stored byte string).
KRVN_RECORD_VALUE(Savevar, PaletteAddr, lgl_addr, 2780)
// ---- end of the layer-menu fields ----

// ---- Fields of the selection commands ----
// lyr_search is LayerSearch (108), act_selsets the low byte of SelSetBits
// (1274) and pick_aperture PickBoxHalfSize (568).
KRVN_RECORD_VALUE(Savevar, SelMode, int32_t, 2700)    // 0 group, 1 entity, 2 area, 3 fence
KRVN_RECORD_FLAG(Savevar, SelCrossing, 2704)
KRVN_RECORD_FLAG(Savevar, SelAreaRotated, 2705)
KRVN_RECORD_FLAG(Savevar, MultiSelect, 2706)
// ---- end of the selection-command fields ----
// ---- Fields of the copy and move commands ----
// No default row fits these; they take stored bytes no row or accessor
// held, and never move. Their users read them as the zero-filled values an
// older drawing brings in: no offset, groups not kept, nothing spread.
// last_offset is LastOffset, copy_keeps_groups CopyKeepsGroups,
// copy_distribute CopyDistribute, array_progress ArrayProgress, order_regen
// OrderRegen, drag_box_threshold DragBoxThreshold and and_copy AndCopy.
KRVN_RECORD_VALUE(Savevar, LastOffset, point, 2740)       // the last displacement
KRVN_RECORD_FLAG(Savevar, CopyKeepsGroups, 2764)
KRVN_RECORD_FLAG(Savevar, CopyDistribute, 2765)           // multiple copies spread over the offset
KRVN_RECORD_FLAG(Savevar, ArrayProgress, 2766)            // cell readout while an array grows
KRVN_RECORD_FLAG(Savevar, OrderRegen, 2767)               // regenerate after a drawing-order change
KRVN_RECORD_VALUE(Savevar, DragBoxThreshold, int32_t, 2768)  // 0 always the entities, < 0 always the box
KRVN_RECORD_FLAG(Sv, AndCopy, 1230)                       // move makes moved copies
// ---- end of the copy and move fields ----
// ---- Fields of the mirror command ----
// No default row fits these either; stored bytes no row or accessor held.
// keep_text_readable is KeepTextReadable, mirror_by_entity MirrorByEntity
// and copy_mode CopyMode.
KRVN_RECORD_FLAG(Savevar, KeepTextReadable, 2707)         // mirrored text stays readable
KRVN_RECORD_FLAG(Savevar, MirrorByEntity, 2708)           // the mirror line starts from a picked entity
KRVN_RECORD_FLAG(Sv, CopyMode, 1231)                      // mirror makes mirrored copies
// ---- end of the mirror fields ----
// ---- Fields of the enlarge command ----
// Stored bytes no row or accessor held, as the copy's. Factors of 0 (an
// older drawing's zero bytes) count as 1. enl_fx..enl_fz are EnlargeFx..Fz,
// enl_fspacing EnlargeFspacing, enl_base EnlargeBase, enl_own_centre
// EnlargeOwnCentre, enl_ref_points EnlargeRefPoints, enl_and_copy
// EnlargeAndCopy.
KRVN_RECORD_VALUE(Savevar, EnlargeBase, point, 2709)
KRVN_RECORD_FLAG(Savevar, EnlargeOwnCentre, 2733)         // each entity about its own middle
KRVN_RECORD_FLAG(Savevar, EnlargeRefPoints, 2734)         // the new length by two points
KRVN_RECORD_VALUE(Savevar, EnlargeFx, double, 2788)
KRVN_RECORD_VALUE(Savevar, EnlargeFy, double, 2796)
KRVN_RECORD_VALUE(Savevar, EnlargeFz, double, 2804)
KRVN_RECORD_VALUE(Savevar, EnlargeFspacing, double, 2812)
KRVN_RECORD_FLAG(Sv, EnlargeAndCopy, 1232)
// ---- end of the enlarge fields ----
// ---- Fields of the rotate, stretch and to-layer commands ----
// Stored bytes no row or accessor held. The stored part of Savevar has no
// room left for the rotation centre and the to-layer spacing: they live in
// Sv, which is stored whole. ltype_by_layer and ltfactor_by_layer are
// LineTypeByLayer and LineSpacingByLayer (above).
KRVN_RECORD_FLAG(Savevar, RotPick, 2735)                  // rot_pick
KRVN_RECORD_FLAG(Savevar, RotOwnCentre, 2736)             // rot_own_centre
KRVN_RECORD_FLAG(Savevar, RotAbsolute, 2737)              // rot_absolute
KRVN_RECORD_FLAG(Savevar, AngleClockwise, 2738)           // angle_clockwise
KRVN_RECORD_FLAG(Savevar, EntOptFlag, 2739)               // ent_opt_flag
KRVN_RECORD_VALUE(Savevar, RotAngle, double, 2772)        // rot_angle, radians
KRVN_RECORD_FLAG(Savevar, ToLayerColour, 2836)            // tolayer_colour
KRVN_RECORD_FLAG(Savevar, ToLayerLtypeOn, 2837)           // tolayer_ltype_on
KRVN_RECORD_VALUE(Savevar, StretchMode, int32_t, 2864)    // 0 point box, 1 window, 2 fence
KRVN_RECORD_FLAG(Savevar, ToLayerSpacingOn, 2868)         // tolayer_spacing_on
KRVN_RECORD_VALUE(Savevar, ToLayerLtype, int32_t, 2869)   // tolayer_ltype
KRVN_RECORD_VALUE(Sv, RotCentre, point, 1233)             // rot_centre
KRVN_RECORD_VALUE(Sv, ToLayerSpacing, double, 1257)       // tolayer_spacing
KRVN_RECORD_FLAG(Sv, RotAndCopy, 1265)                    // rot_and_copy
KRVN_RECORD_FLAG(Sv, RotateDrag, 1266)                    // rotate_drag
KRVN_RECORD_FLAG(Sv, StretchCopy, 1267)                   // stretch_copy
// The polygons command's centre mark and its wall-style switch take the
// rows of the new-drawing defaults that name them (the mark on, walls off);
// commands 12 and 172 switch the wall style through its byte.
KRVN_RECORD_FLAG(Savevar, PolyCentre, 1189)               // poly_centre (default on)
KRVN_RECORD_FLAG(Savevar, PolyWallstyle, 1212)            // poly_wallstyle, commands 12 and 172
// ---- end of the rotate, stretch and to-layer fields ----
// ---- Fields of the fillet, chamfer and trim commands ----
// The fillet radius, the chamfer distances and the trim switch take the
// rows of the new-drawing defaults that only the 2D editing reads (the
// polyline corner fillet shares them); trim1ln_by_entity takes a stored
// byte no row or accessor held. They never move.
//   Savevar  152   byte    FilletTrim: fillets and chamfers trim (default 1)
//   Savevar  368   double  ChamferDist1: along the first entity (default 2.0)
//   Savevar  376   double  ChamferDist2: along the second entity (default 2.0)
//   Savevar  384   double  FilletRadius (default 1.0)
//   Savevar  2875  byte    trim1ln_by_entity: the trim line is a picked entity
// lyr_search is LayerSearch (108).
KRVN_RECORD_FLAG(Savevar, FilletTrim, 152)
KRVN_RECORD_VALUE(Savevar, ChamferDist1, double, 368)
KRVN_RECORD_VALUE(Savevar, ChamferDist2, double, 376)
KRVN_RECORD_VALUE(Savevar, FilletRadius, double, 384)
KRVN_RECORD_FLAG(Savevar, Trim1lnByEntity, 2875)
// ---- end of the fillet, chamfer and trim fields ----
// ---- Fields of the hatch command ----
// Origin, mode, scale and angle take the new-drawing default rows whose
// defaults and users fit them (126, 330, 334, 342), the plot-scale switch
// the hatching row 1729 and the associative boundary-visible option the Sv
// row 983. The pattern name, the follow bits and the boundary-input option
// have no row: they take stored bytes no row or accessor held (an older
// drawing reads them as 0: no pattern, nothing follows). They never move.
//   record   offset  type               name
//   Savevar  126     point              hatch origin
//   Savevar  330     int32              hatch mode: 1..3 plain, 11..13 associative
//   Savevar  334     double             hatch scale
//   Savevar  342     double             hatch angle (radians)
//   Savevar  1729    byte               hatch scale in paper units
//   Savevar  2344    byte               hatch follow bits (2 origin, 4 angle, 8 scale)
//   Savevar  2345    byte               boundary-input option of drawn boundaries
//   Sv       983     byte               associative boundary visible
//   Sv       1300    short string[255]  current hatch pattern
KRVN_RECORD_VALUE(Savevar, HatchOrigin, point, 126)
KRVN_RECORD_VALUE(Savevar, HatchMode, int32_t, 330)
KRVN_RECORD_VALUE(Savevar, HatchScale, double, 334)
KRVN_RECORD_VALUE(Savevar, HatchAngle, double, 342)
KRVN_RECORD_FLAG(Savevar, HatchPlotRelative, 1729)
KRVN_RECORD_VALUE(Savevar, HatchFollow, uint8_t, 2344)
KRVN_RECORD_FLAG(Savevar, HatchBndInput, 2345)
KRVN_RECORD_FLAG(Sv, HatchBndVisible, 983)
KRVN_RECORD_STRING(Sv, HatchPattern, 1300, 255)
// ---- end of the hatch command fields ----
// ---- Fields of the polyline editor ----
// The editor's remembered mode (the key code of its last mode; 0 none). No
// default row fits it and the stored part of Savevar has no room left: it
// takes four bytes at the end of the Sv range kept for the curve commands,
// which is stored whole. It never moves.
KRVN_RECORD_VALUE(Sv, PolyEditMode, int32_t, 1195)
// ---- end of the polyline editor fields ----
// ---- Fields of the text command ----
// No Part gives offsets for these text settings. The lock-size switch takes
// a byte that "No Text Scale" clears beside the paper-size switch (1367);
// the others take stored bytes no row or accessor held (new drawings leave
// them 0). Part of the drawing file from here on; they never move.
// The text-scale switch first shared 1924 with the symbol placement's
// mirror flag, which that byte is named for: toggling one toggled the
// other. It lives at 2250 now; drawings saved with the shared byte open
// with text scaling off.
//
//   record   offset  type        name
//   Savevar  1927    byte        text_lock_size: their size is a paper size
//   Savevar  2200    double      text_line_spacing: line feed = size x this
//   Savevar  2208    byte        text_backwards: the justification, in
//   Savevar  2209    byte        text_upside_down: TextJustifyRec's order
//   Savevar  2210    byte        text_halign
//   Savevar  2211    byte        text_valign
//   Savevar  2212    byte        text_knockout
//   Savevar  2213    byte        text_knockborder
//   Savevar  2214    double      text_knockout_enl_x
//   Savevar  2222    double      text_knockout_enl_y
//   Savevar  2230    byte        text_underline
//   Savevar  2231    byte        text_overline
//   Savevar  2232    byte        text_type_in: typing goes into the drawing
//   Savevar  2233    byte        text_editing: a text is being edited in
//                                the input field (the Change command's
//                                one-at-a-time edit)
//   Savevar  2234    double      dim_knockout_enl_x: a dimension's first
//   Savevar  2242    double      dim_knockout_enl_y  knock-out margins
//   Savevar  2250    byte        text_scale: new texts are scale-dependent
// Savevar 2251-2263 stay free for the other text settings.
KRVN_RECORD_FLAG(Savevar, TextScale, 2250)
KRVN_RECORD_FLAG(Savevar, TextLockSize, 1927)
KRVN_RECORD_VALUE(Savevar, TextLineSpacing, double, 2200)
KRVN_RECORD_VALUE(Savevar, TextBackwards, uint8_t, 2208)
KRVN_RECORD_VALUE(Savevar, TextUpsideDown, uint8_t, 2209)
KRVN_RECORD_VALUE(Savevar, TextHAlign, uint8_t, 2210)
KRVN_RECORD_VALUE(Savevar, TextVAlign, uint8_t, 2211)
KRVN_RECORD_FLAG(Savevar, TextKnockOut, 2212)
KRVN_RECORD_FLAG(Savevar, TextKnockBorder, 2213)
KRVN_RECORD_VALUE(Savevar, TextKnockOutEnlX, double, 2214)
KRVN_RECORD_VALUE(Savevar, TextKnockOutEnlY, double, 2222)
KRVN_RECORD_VALUE(Savevar, TextUnderline, uint8_t, 2230)
KRVN_RECORD_VALUE(Savevar, TextOverline, uint8_t, 2231)
KRVN_RECORD_FLAG(Savevar, TextTypeIn, 2232)
KRVN_RECORD_FLAG(Savevar, TextEditing, 2233)
KRVN_RECORD_VALUE(Savevar, DimKnockOutEnlX, double, 2234)
KRVN_RECORD_VALUE(Savevar, DimKnockOutEnlY, double, 2242)
// ---- end of the text-command fields ----
// ---- Fields of the macros' dimension scale ----
// The dimension scale value and the dimension-scaling switch read by macros
// (dodimscale) had no place of their own: they take the Sv default rows
// whose only users are the macros, the int32 at 947 and the byte at 951
// (both 0 in a new drawing). They never move.
KRVN_RECORD_VALUE(Sv, DimScaleValue, int32_t, 947)
KRVN_RECORD_FLAG(Sv, DimScaling, 951)
// ---- end of the macros' dimension scale fields ----
// ---- Fields of the drawing information ----
// No default row names these; they take stored bytes no row or accessor
// held, and never move. An older drawing reads them as zero: no project,
// no time counted yet.
//   Savevar  2300  short string[9]  project
//   Savevar  2310  short string[7]  employee
//   Savevar  2320  int32            department (0..32000)
//   Savevar  2324  int32            phase
//   Savevar  2328  int32            billing
//   Savevar  2332  int32            service
//   Savevar  2336  int32            total editing minutes
//   Savevar  2340  int32            timer minutes
KRVN_RECORD_STRING(Savevar, InfoProject, 2300, 9)
KRVN_RECORD_STRING(Savevar, InfoEmployee, 2310, 7)
KRVN_RECORD_VALUE(Savevar, InfoDepartment, int32_t, 2320)
KRVN_RECORD_VALUE(Savevar, InfoPhase, int32_t, 2324)
KRVN_RECORD_VALUE(Savevar, InfoBilling, int32_t, 2328)
KRVN_RECORD_VALUE(Savevar, InfoService, int32_t, 2332)
KRVN_RECORD_VALUE(Savevar, InfoTotalMinutes, int32_t, 2336)
KRVN_RECORD_VALUE(Savevar, InfoTimerMinutes, int32_t, 2340)
// ---- end of the drawing information fields ----

// ---- Fields of the instance drawing, symbol placement and explode ----
// Bytes that already have an accessor under the name of their first user
// are used through it: SymScaleFlag is PaperUnitSwitch (1815),
// SymScaleFactor PaperUnit (1816), SymMirrorKeys ModifierCursor (1891),
// SymSkipForeignLayers SymbolLayerFilter
// (2117), ExplodeNoAttText ExplodeKeepsAttrTexts (1650) and
// ExplodeKeepsGroups ExplodeGroupEnds (1912).
// Instance drawing: nested references keep the outer overrides and switches;
// instance clips ignored by kind.
KRVN_RECORD_FLAG(Savevar, XrefOverrideNested, 1837)
KRVN_RECORD_FLAG(Savevar, XrefSwitchesNested, 1954)
KRVN_RECORD_FLAG(Savevar, XrefClipIgnored, 2005)
KRVN_RECORD_FLAG(Savevar, SymbolClipIgnored, 2006)
KRVN_RECORD_FLAG(Savevar, SymMirrorText, 151)
// Set: placed instances keep their mirror flag and the mirror keys leave
// them alone.
KRVN_RECORD_FLAG(Savevar, SymMirrorFlag, 1924)
KRVN_RECORD_VALUE(Savevar, BaseElevation, double, 154)
KRVN_RECORD_FLAG(Savevar, PasteOwnLayers, 313)
KRVN_RECORD_VALUE(Savevar, SymFixedAngle, double, 396)
KRVN_RECORD_VALUE(Savevar, SymScaleX, double, 462)
KRVN_RECORD_VALUE(Savevar, SymScaleY, double, 470)
KRVN_RECORD_VALUE(Savevar, SymScaleZ, double, 478)
KRVN_RECORD_FLAG(Savevar, SymTiltToSurface, 1117)
KRVN_RECORD_FLAG(Savevar, SymExplode, 1126)
KRVN_RECORD_FLAG(Savevar, SymOnSurface, 1127)
KRVN_RECORD_VALUE(Savevar, SymDragLimit, int32_t, 1178)
KRVN_RECORD_VALUE(Savevar, SymLineTypeScale, double, 1316)
KRVN_RECORD_FLAG(Savevar, SymRotate, 1351)
KRVN_RECORD_VALUE(Savevar, SymExplodeLayers, uint8_t, 1649)
KRVN_RECORD_VALUE(Savevar, SymZSource, int32_t, 1657)
KRVN_RECORD_FLAG(Savevar, Sym3DPoint, 1824)
KRVN_RECORD_FLAG(Savevar, KeepLayerMaterial, 1843)
KRVN_RECORD_FLAG(Savevar, PasteRotate, 1845)
KRVN_RECORD_FLAG(Savevar, PasteLayersOn, 1857)
KRVN_RECORD_FLAG(Savevar, PasteKeepsGroups, 1913)
KRVN_RECORD_FLAG(Savevar, SymInsertAtCentre, 1925)
KRVN_RECORD_FLAG(Savevar, SymScaleLinked, 1943)
KRVN_RECORD_FLAG(Savevar, SymLayerMgrAfter, 2071)
KRVN_RECORD_FLAG(Savevar, SymGtvLink, 2110)
KRVN_RECORD_VALUE(Sv, SymElevation1, double, 174)
KRVN_RECORD_VALUE(Sv, SymElevation2, double, 182)
KRVN_RECORD_VALUE(Savevar, ExplodeLayers, uint8_t, 1768)     // bit 0 current, 1 instance's, 2 own-name layer
KRVN_RECORD_FLAG(Savevar, ExplodeKeepMaterial, 1860)
KRVN_RECORD_VALUE(Sv, ExplodeMode, int32_t, 274)
KRVN_RECORD_FLAG(Sv, ExplodeQuadSplit, 1126)
KRVN_RECORD_FLAG(Sv, PasteAtOrigin, 1011)
KRVN_RECORD_FLAG(Sv, NestedClipsMerge, 1074)
// ---- end of the instance, placement and explode fields ----

// ---- Fields of the object snap ----
// The aperture is PickBoxHalfSize (568) and the aperture switch PickMarker
// (1190); the layer scope is LayerSearch (108), the selection-set word
// SelSetBits (1274), the hiding of construction lines ConstLinesHidden
// (2045).
KRVN_RECORD_VALUE(Savevar, SnapModes, int32_t, 632)    // one bit per snap mode
KRVN_RECORD_VALUE(Savevar, SnapCount, int32_t, 636)    // division count of bit 11
KRVN_RECORD_FLAG(Savevar, SnapHatchLines, 350)         // hatch lines offer snap points
KRVN_RECORD_FLAG(Savevar, SnapSwitch1315, 1315)
KRVN_RECORD_FLAG(Savevar, SnapOffsetOn, 1846)
KRVN_RECORD_VALUE(Savevar, SnapOffset, double, 1847)
KRVN_RECORD_FLAG(Savevar, SnapOnScreen, 1856)          // points outside the window are refused
// ---- end of the object-snap fields ----


// Indexed fields. Numbers out of range read as zero and write nothing.
ViewSlot SavevarViewSlot(int32_t n);                 // n = 1..10
void SetSavevarViewSlot(int32_t n, const ViewSlot& slot);
double SavevarLineTypeSpacing(int32_t i);            // i = 0..3
void SetSavevarLineTypeSpacing(int32_t i, double v);
std::string SavevarSelSetName(int32_t n);            // n = 0..7
void SetSavevarSelSetName(int32_t n, std::string_view name);
bool SvViewModeFlag(int32_t mode);                   // modes 5..8 share mode 1's byte
void SetSvViewModeFlag(int32_t mode, bool on);
lgl_addr SvViewSlotAddr(int32_t mode);               // mode = 0..3; nil outside
void SetSvViewSlotAddr(int32_t mode, lgl_addr addr);

// Scale-table entries, n = 1..18. Names read back without their padding.
double ScaleEntryFactor(int32_t n);
double ScaleEntryPaperFactor(int32_t n);
std::string ScaleEntryName(int32_t n);
void SetScaleEntryName(ScaleTableRecord& table, int32_t n, std::string_view name);
// The entry's factor := v / the screen's pixel size, its paper factor := 32 / v.
void scale_setentry(ScaleTableRecord& table, int32_t index, double v);

// Pens of colours 1..255; other colours read 0 and write nothing.
int32_t ColorPen(int32_t color);
void SetColorPen(int32_t color, int32_t pen);

// ---- Session values kept for the neighbouring subsystems -------------------------------

// The size of one screen unit in drawing units (default 0.4725) until the
// screen configuration sets it from its calibration.
double ScreenPixelSize();
void SetScreenPixelSize(double size);
// The drawing background colour of the session; negative when unset.
int32_t SessionBackgroundColor();
void SetSessionBackgroundColor(int32_t color);

// ---- Operations -----------------------------------------------------------------------------

void entprops_init(EntProps& props);
void InitKnockOut(KnockOutRecord& rec);
void FillOptionsInit(FillOptionsRecord& rec);
// The drawing's text-font property record: 1, 1, 0, 0, with the colour fields
// not above 0 taking the negated colour of the current entity properties.
void TextFontPropsInit();
// Every set empty: nil blocks, length 0, fill 7.
void ss_resetall(SelSetTableRecord& table);

}  // namespace krvn
// ---- Fields of the walk-through, the clip cube and the oblique set-up ----
// Settings named without an offset; their accessors are in
// views3d/walk_through.h, views3d/clip_cube.h and draw2d/oblique_setup.h.
// Rows of the new-drawing defaults that fit their name, default and users:
//
//   record   offset  type    name
//   Sv       772     double  WalkStep: forward and back (default 1152.0, three feet)
//   Sv       780     double  WalkTurnAngle: turning left and right (default 5 degrees)
//   Sv       922     double  WalkRiseStep: up, down and sideways (default 384.0, one foot)
//   Sv       930     double  WalkTiltAngle: tilting the line of sight (default 5 degrees)
//   Sv       1065    double  PanWalkStep: walk per pixel of mouse panning (default 192.0)
//   Sv       985     byte    ClipRedraw: switching the clip cube redraws (default 0)
//   Sv       986     double  ClipStepPlan: clip cube move step in plan (default 384.0)
//   Sv       994     double  ClipStep3D: clip cube move step in the other views (default 384.0)
//   Sv       330     double  oblique_angle (default 30 degrees)
//   Sv       338     double  oblique_factor (default 1.0)
//   Sv       350     int32   oblique_mode: 0 whole drawing, 1 by line (default 0)
//
// The clip cube's no-height flag is the view's display flag, Sv 1073.
// These offsets are part of the drawing file and never move.
// ---- end of the walk-through, clip cube and oblique fields ----
// ---- Fields of the plotter, the exchange and the macro values ----
// Settings named without an offset and without a row of the new-drawing
// defaults that fits them: stored bytes no row or accessor held. Their
// accessors are in plotting/plotter/plotter_settings.h,
// exchange/dwg/export_settings.h and macro/machine/system_variables.h.
//
//   record   offset  type    name
//   Savevar  2288    double  ExchangeUnitScale: drawing units per DWG/DXF unit (default 32)
//   Savevar  2380    int32   PlotPenWidth (default 1)
//   Savevar  2384    byte    PlotLayerOrder: the single pass goes layer by layer
//   Savevar  2385    byte    InPlotter: 1 while the plotter command runs
//   Savevar  2386    int32   PlottingTime: cumulative plotting time in seconds
//   Sv       788     byte    HideMenuSwitch: macro value V7
//   Sv       789     double  HideMenuDistance: V8
//   Sv       797     int32   HideMenuInteger: V9 (default 3)
//   Sv       801     int32   HideMenuColour: V10 (default 6)
//   Sv       805     int32   MacroInteger: V11 (default 1)
//   Sv       809     double  PerspDistance: V12
//   Sv       817     int32   Choice3D: V28
//
// These offsets are part of the drawing file and never move.
// ---- end of the plotter, exchange and macro value fields ----
// ---- Fields of the inclined polygons, the hide command and the sections ----
// Their accessors and reasons are in core/incline_settings.h,
// core/hide_command_settings.h and processing3d/section/section_settings.h.
// Rows of the new-drawing defaults where one fits, else stored bytes no row
// or accessor held:
//
//   record   offset  type     name
//   Savevar  2072    double   slope_rise (row)
//   Savevar  2080    double   slope_angle (row)
//   Savevar  2088    byte     slope_by_rise (row)
//   Savevar  2089    byte     slope_by_angle
//   Savevar  2090    double   slope_pct (row)
//   Savevar  2098    byte     slope_by_pct
//   Savevar  2099    byte     SlopeKeepHigh
//   Savevar  2102    double   slope_run (row)
//   Sv       162     int32    incl_shape (row)
//   Sv       539     int32    slab_normal (row)
//   Sv       665     int32    blk_zmode (row)
//   Sv       918     int32    blk_mode (row)
//   Sv       32      int32    hide_scope
//   Savevar  1651    int32    hide_seconds
//   Savevar  4200    string   SectionHatchName: text field 8 of the header's
//                             extended text block
//   Sv       1271    byte     CleanupActive (moved from 1125, which is 3D
//                             Stretch's and-copy switch)
//
// These offsets are part of the drawing file and never move.
// ---- end of the inclined polygon, hide command and section fields ----
