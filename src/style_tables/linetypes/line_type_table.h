// Line types and window line styles of a drawing: the definitions, the two
// tables every address space keeps (line types 5 to 179, window styles 1 to
// 179), the one-definition-per-file line-type files, looking types up by name
// and number, loading a file into a free slot, carrying numbers from one
// drawing to another, finding types no entity uses, and the exported
// functions that list and copy definitions.
//
// Numbers are local to a drawing: 1 to 4 are the built-in line types (1 the
// solid line and the fallback of every failed lookup), window styles 1 to 27
// the pen list's built-in styles, shared by every drawing and never freed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "core/point.h"

namespace krvn {

struct TKVAddrSpace;

inline constexpr int32_t kFirstUserLineType = 5;
inline constexpr int32_t kLastLineType = 179;
inline constexpr int32_t kFirstUserWinStyle = 28;
inline constexpr int32_t kLastWinStyle = 179;
inline constexpr int32_t kBuiltinWinStyles = 27;
inline constexpr int32_t kLineTypeFolder = 49;  // folder slot of the line-type files
inline constexpr int32_t kMsgLineTypeExt = 4370;
inline constexpr int32_t kMsgPurgedLineTypes = 5213;

// One line type. Segments are in units of the line's spacing, x along the
// line and y across it; a segment whose x exceeds 50 is a pen-up move by
// (x - 100, y).
struct line_desc {
  int32_t number = 1;
  uint16_t count = 0;          // segments
  uint16_t endCorrection = 0;  // 1: a whole number of repeats fills the line
  double factor = 0.0;         // the type's own spacing
  std::string name;            // at most 255 characters
  std::vector<Point2D> segments;
};

// One window line style: a dash pattern drawn with the device's pens.
struct WinLineStyle {
  int32_t number = 1;
  int32_t count = 0;           // dash lengths
  int32_t style = 0;           // pen style code of the pen list
  std::string name;            // at most 255 characters
  std::vector<int32_t> dashes; // count values; a copy owns its own
};

// The record of the exported functions, as plug-ins and macros see it.
#pragma pack(push, 1)
struct ExportedLineDesc {
  int32_t number;
  uint16_t count;
  uint16_t endCorrection;
  double factor;
  uint8_t name[256];  // length byte, then up to 255 characters
  double segments[256][2];
};
#pragma pack(pop)
static_assert(sizeof(ExportedLineDesc) == 4368 && std::is_trivially_copyable_v<ExportedLineDesc>);
static_assert(offsetof(ExportedLineDesc, count) == 4 && offsetof(ExportedLineDesc, endCorrection) == 6);
static_assert(offsetof(ExportedLineDesc, factor) == 8 && offsetof(ExportedLineDesc, name) == 16);
static_assert(offsetof(ExportedLineDesc, segments) == 272);

// ---- definitions ------------------------------------------------------------------------

// Empties a definition: no segments, count 0, empty name, number 1.
void ClearLineDesc(line_desc& desc);
// A new owned copy with that number; the count never claims more segments
// than the copy holds.
line_desc* NewLineDesc(const line_desc& desc, int32_t number);
// The name of a built-in type 1..4 (messages 135, 137, 136, 138).
std::string BuiltinLineTypeName(int32_t number);

// ---- lookups ------------------------------------------------------------------------------

// The loaded definition of user type n of the space; null for an empty slot
// or a number outside 5..179.
const line_desc* LineTypeSlot(const TKVAddrSpace* space, int32_t n);
bool FindLineType(const TKVAddrSpace* space, const std::string& name, int32_t& number);
bool GetLineTypeDesc(int32_t number, line_desc& desc);
bool GetLineTypeDescIn(const TKVAddrSpace* space, int32_t number, line_desc& desc);
bool GetLineTypeNum(const std::string& name, int32_t& number);

// ---- files -----------------------------------------------------------------------------------

std::string LineTypeFileExt();
// Folder slot 49, created when missing.
std::string LineTypeFolder();
// Whether a type name may become a file name: no path separator, no drive
// colon and no "..". A name that may not reads as a missing file and is
// never written.
bool LineTypeNameIsFileSafe(const std::string& name);
void ReadLineTypeFile(const std::string& name, bool withSegments, line_desc& desc);
// False when nothing was written (declined, an unsafe name, a write error).
bool WriteLineTypeFile(const std::string& folder, const std::string& name, const line_desc& desc, bool confirm);
bool SaveLineTypeToFile(const std::string& name, const std::string& path);
// The text of a real in a line-type file: "." as separator whatever the
// locale, 15 significant digits.
std::string LineTypeRealText(double x);

// ---- the table --------------------------------------------------------------------------------

int32_t LoadLineType(TKVAddrSpace* space, const std::string& name, bool reload);
void FreeLineTypeSlot(TKVAddrSpace* space, int32_t number);
void ClearLineTypeTables(TKVAddrSpace* space, bool lineTypes, bool winStyles);

// ---- window line styles ------------------------------------------------------------------------

// The built-in style 1..27 of the pen list; null for other numbers.
const WinLineStyle* BuiltinWinLineStyle(int32_t number);
// The record in slot n of the space (1..27 are the built-in records even
// before the space's table is set up); null when empty.
const WinLineStyle* WinLineStyleSlot(const TKVAddrSpace* space, int32_t n);
bool FindWinLineStyle(const TKVAddrSpace* space, const std::string& name, int32_t& number);
bool GetWinLineTypeDesc(int32_t number, WinLineStyle& rec);
bool GetWinLineTypeDescIn(const TKVAddrSpace* space, int32_t number, WinLineStyle& rec);
WinLineStyle* NewWinLineStyle(const WinLineStyle& rec, int32_t number);
void FreeWinLineStyle(WinLineStyle* rec);
void FreeWinLineStyleSlot(int32_t number);
// Slots 1..27 point at the built-in records.
void InstallBuiltinWinLineStyles(TKVAddrSpace* space);

// ---- between drawings -------------------------------------------------------------------------

void MapLineType(TKVAddrSpace* from, TKVAddrSpace* to, int32_t& number);
void MapWinLineStyle(TKVAddrSpace* from, TKVAddrSpace* to, uint8_t& style);
void MapEntLineTypes(TKVAddrSpace* from, TKVAddrSpace* to, int32_t& lineType, uint8_t& winStyle);

// ---- use ------------------------------------------------------------------------------------------

bool LineTypeInUse(int32_t number, TKVAddrSpace* space);
bool HasPurgeableLineTypes(TKVAddrSpace* space);
// The number of types freed.
int32_t PurgeLineTypes(TKVAddrSpace* space, bool report);

// ---- exported functions ----------------------------------------------------------------------

void GetLoadedLines(std::vector<std::string>* strings, bool sorted, bool withFiles);
void GetLoadedWinLines(std::vector<std::string>* strings, bool sorted, bool ignored);
void get_lineType_definition(int32_t number, ExportedLineDesc* out);
void get_loaded_lineType_definitions(ExportedLineDesc* out, int32_t* count);

// The line-type and fill services in the store's seams (the space's tables
// set up and released, entity properties mapped between drawings, the
// chains kept in drawing files) and the exports in the name registry.
void InstallLineTypeHooks();
void RegisterLineTypeExports();

}  // namespace krvn
