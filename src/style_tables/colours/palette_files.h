// Palettes moved between the palette table, palette files of the palettes
// folder and the drawing: the current palette name, loading and writing
// palette files, the palette stored in the drawing, the "KV_RGB" attribute
// that names the drawing's palette file, the choice made when a drawing is
// opened or created, and the per-colour value tables drawings keep.
//
// A palette file has 256 lines, one per entry 0 to 255: red, green and blue
// right-aligned in 3 characters, each followed by a blank, then the name,
// then CR LF.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/lgl_addr.h"
#include "core/palette.h"

namespace krvn {

struct TKVAddrSpace;

inline constexpr const char* kAtrPaletteName = "KV_RGB";
inline constexpr int32_t kMsgDefaultPaletteFile = 2619;
// The palette stored in the drawing: 765 colour bytes, then 255 names with
// their zero bytes (at most 80 characters each).
inline constexpr int32_t kStoredPaletteColours = 765;
inline constexpr int32_t kStoredPaletteMax = kStoredPaletteColours + 255 * 81;
inline constexpr int32_t kClrIndexTableMax = 765;

using ClrIndexTable = std::array<uint16_t, kPaletteEntries>;

// The palette file in use (name with extension, no folder).
const std::string& CurrentPaletteName();
void SetCurrentPaletteName(const std::string& name);

// A name that may become a file of the palettes folder: not empty, without
// a path separator, a drive colon or "..".
bool PaletteFileNameSafe(const std::string& name);

// The lines of a palette file for the table, and the table read back from
// them (the first line that cannot be read ends the reading; later entries
// keep their contents).
std::string PaletteFileText(const PaletteTable& table);
void PaletteFileParse(const std::string& bytes, PaletteTable& table);

// False when the palette was not loaded: a name that is no safe file name,
// or a file that cannot be opened (message box "Error opening : " + path).
bool PaletteLoad(const std::string& name, bool writeIni, bool fromDrawingFirst, bool storeInDrawing,
                 bool adjustToBackground);
// Through a temporary file renamed over the old one; false (with the
// system's report) when it cannot be written.
bool PaletteWrite(const std::string& name, bool writeIni, bool storeInDrawing);
void PaletteStoreInDrawing();
bool PaletteReadFromDrawing(bool adjustToBackground);
void PaletteNameStore(const std::string& name);
void PaletteOnOpen(bool checkAttribute);

// 0 when no table is stored, else one more than the records read.
int32_t ReadClrIndexTable(TKVAddrSpace* space, lgl_addr addr, ClrIndexTable& table);
bool WriteClrIndexTable(TKVAddrSpace* space, lgl_addr& addr, const ClrIndexTable& table);

}  // namespace krvn
