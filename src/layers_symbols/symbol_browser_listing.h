// What the symbol browser lists and where its cells lie, apart from any
// window: the entries of a folder of symbol files, the automatic grid for a
// number of entries, and the hit test of a cell. The browser window draws
// what these return; its tests and the benchmark use them without one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace krvn {

enum class BrowseSource { Folder = 1, Drawing = 2, Template = 3 };

// The folder (a "\" appended when missing) followed by the name without its
// extension of every symbol file in it, each name once (without regard to
// case) whatever symbol-file extensions it is stored under, sorted without
// regard to case. Names of
// 256 characters or more are passed over. folder takes the trailing "\".
std::vector<std::string> SymbolFolderListing(std::string& folder);

// The folder a browser shows while the user has chosen none: the symbol
// insertion folder of the folder table, or, when that holds no symbol file
// itself (a library of sub-folders, as shipped), its first sub-folder in
// sorted order that holds one. Ends with "\".
std::string DefaultSymbolFolder();

// Sorts without regard to case (ties in byte order, so the order is fixed).
void SortIgnoringCase(std::vector<std::string>& list);

// The automatic grid for n entries.
void AutoDivisions(BrowseSource source, int32_t n, int32_t maxX, int32_t maxY, int32_t& x, int32_t& y);

// The cell and 0-based listing index under a panel point, the grid given by
// the right edges of its columns and the lower edges of its rows (pixels,
// y down). False for a point on no listed entry: past the listing, or
// outside the panel.
bool BrowserCellAt(double x, double y, const std::vector<double>& columnRight, const std::vector<double>& rowEdge,
                   int32_t firstIndex, int32_t listingCount, int32_t& cell, int32_t& index);

}  // namespace krvn
