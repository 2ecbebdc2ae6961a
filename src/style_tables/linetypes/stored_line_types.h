// The user line types and window line styles a drawing file carries, so that
// it shows the same way on a machine without the line-type files. Line types
// are a doubly linked chain of records in 64-byte blocks (one block of
// header, then three segments per block); window styles are one blob holding
// a zlib stream of a text, one line per style. The drawing header keeps the
// three anchors (Savevar 1662 and 1670: first and last record; 1787: the
// window-style text).
//
// Everything read here comes from a file: counts, blob lengths, links and
// the decompressed size are bounded before use, and a damaged chain is
// rebuilt from the drawing's entities and the older list file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/lgl_addr.h"
#include "style_tables/linetypes/line_type_table.h"

namespace krvn {

// The drawing's chains of stored line types in the Savevar record: the
// first and last block of the definitions and the chain of their
// descriptions.
inline constexpr size_t kSvrLineTypeFirst = 1662;
inline constexpr size_t kSvrLineTypeLast = 1670;
inline constexpr size_t kSvrLineTypeDescs = 1787;

struct TKVAddrSpace;

// A type left out of a saved drawing: message 9240 and its name on the
// error line.
inline constexpr int32_t kMsgLineTypeNotStored = 9240;
// The largest window-style text a drawing may unpack to.
inline constexpr int64_t kMaxWinStyleText = int64_t{1} << 20;

// The in-memory image of one stored line type.
struct MemLine_Desc {
  lgl_addr own{-1, 0};       // the record's first block
  lgl_addr next{-1, 0};      // the next record of the chain
  lgl_addr prev{-1, 0};
  lgl_addr nameText{-1, 0};  // the name blob
  line_desc def;
};

// Blocks a stored record of n segments takes.
inline int32_t StoredLineTypeBlocks(int32_t segments) { return (segments + 2) / 3 + 1; }

// 0 read, 1 invalid or damaged, 2 nil (end of chain).
int32_t ReadMemLineDesc(TKVAddrSpace* space, lgl_addr addr, MemLine_Desc& rec);
void WriteMemLineDesc(TKVAddrSpace* space, MemLine_Desc& rec, bool clearAfterwards);

// Replaces what is stored by the space's current tables. The names of the
// types that could not be stored (no room for their blocks) are returned and
// reported on the error line.
std::vector<std::string> StoreLineTypes(TKVAddrSpace* space, lgl_addr& first, lgl_addr& last, lgl_addr& winText);
void DeleteStoredLineTypes(TKVAddrSpace* space, lgl_addr& first, lgl_addr& last);

// What a load changed: stored types whose number was taken by another type
// in the table, moved to a free slot (old number, new number). A type that
// found no free slot maps to 1.
using LineTypeRenumbering = std::vector<std::pair<int32_t, int32_t>>;

// Fills the tables of a newly opened space from the stored chain, or, when
// the chain is missing or damaged, rebuilds them from the older list file for
// the numbers its entities (layer chains, symbol chains, the extra chain) and
// the extra numbers use.
LineTypeRenumbering LoadStoredLineTypes(TKVAddrSpace* space, lgl_addr firstLayer, lgl_addr firstSymbol,
                                        const std::vector<int32_t>& extraNumbers, lgl_addr& winText,
                                        lgl_addr& last, lgl_addr& first, bool discard, lgl_addr extraChain);

void StoreWinLineStyles(TKVAddrSpace* space, lgl_addr& winText);
void LoadWinLineStyles(TKVAddrSpace* space, lgl_addr winText);
// The text of the space's user window styles, and the styles of a text; the
// codec of the stored blob without its compression.
std::string WinLineStylesText(const TKVAddrSpace* space);
std::vector<WinLineStyle> ParseWinLineStyles(const std::string& text);

// The drawing-file path: the active drawing's anchors in Savevar around a
// save and after an open (the three line-type settings as extra numbers).
void StoreDrawingLineTypes(TKVAddrSpace& space);
void LoadDrawingLineTypes(TKVAddrSpace& space, int32_t set1, int32_t set2, int32_t set3);

}  // namespace krvn
