// STL files: the 3D faces of the active drawing written as a binary STL
// file in metres, and binary or ASCII STL files read into a new symbol of
// the active drawing, one three-vertex polygon per facet.
//
// Binary layout (little-endian): an 80-byte header, the uint32 facet count
// at 80, then 50 bytes per facet: normal and three vertices as float32
// triples and two attribute bytes. A file is binary when its size is
// exactly 84 + 50 x count; any other file is read as ASCII.
//
// The writer never leaves a partial file: it writes beside the target and
// renames over it only once the file is complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/point.h"

namespace krvn {

struct SymRec;

// Drawing units (1/32 inch) to metres and back.
inline constexpr double kStlExportScale = 0.00079375;
inline constexpr double kStlImportScale = 1259.8425196850394;

inline constexpr size_t kStlHeaderBytes = 80;
inline constexpr size_t kStlFacetBytes = 50;
inline constexpr const char* kStlHeaderText = "STL file created using Korvane.";
// The error line of an export that found nothing solid.
inline constexpr int32_t kMsgStlNothingSolid = 4036;
// The error line of an import whose file gave no facet, before its name.
inline constexpr int32_t kMsgStlNoFacets = 14200;

// The drawing's faces on the layers that are on, as facets; false when no
// facet was written (the file then holds the header and a count of 0) or
// the file could not be written (the target is left as it was).
bool StlExportFile(const std::string& fileName);

// Whether the file's size is exactly that of a binary file of the count it
// holds at offset 80.
bool StlFileIsBinary(const std::string& fileName);
// The same test on bytes in memory.
bool StlBytesAreBinary(std::string_view bytes);

// One facet read: its vertices already scaled (count is 3 for a binary
// facet; an ASCII loop of 3 to 256 vertices comes whole). Longer ASCII
// loops come as a fan of triangles.
using StlFacetSink = std::function<void(const point* vertices, int32_t count)>;

// The facets of STL bytes, binary or ASCII as the size says. Facets with a
// coordinate that is not finite are dropped; words that are no number read
// as 0. The number of facets handed on.
int64_t StlReadFacets(std::string_view bytes, double scale, const StlFacetSink& sink);
// The binary reader on its own: the count at 80 bounded by what the bytes
// hold.
int64_t StlReadBinary(std::string_view bytes, double scale, const StlFacetSink& sink);
int64_t StlReadAscii(std::string_view bytes, double scale, const StlFacetSink& sink);

// The file as a symbol of the active drawing named after the file's title,
// "_" and the current colour number: an existing symbol of that name is
// the result as it is. False, with the reason on the error line, when the
// file cannot be read or gives no facet, or when no symbol could be made.
bool StlImportFile(const std::string& fileName, SymRec& symbol, double scale);
// The import of the dialog command, as one undo step when
// Undo/"Disable During Import" is on.
bool StlImportCommand(const std::string& fileName, SymRec& symbol);

}  // namespace krvn
