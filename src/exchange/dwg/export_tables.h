// The tables the DXF export writes before and around its entities: the
// layer list with its naming rules, the header, the line types with the
// shape file that draws the program's own patterns, and one block per
// symbol definition.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/lgl_addr.h"
#include "exchange/dwg/dxf_writer.h"

namespace krvn {
struct LyrRecord;
struct SymRec;
struct TKVAddrSpace;
}  // namespace krvn

namespace krvn::dxf {

inline constexpr int32_t kMsgExportBlocks = 1907;
inline constexpr int32_t kMsgExportBlocksProgress = 1908;
inline constexpr int32_t kMsgExportProgressTail = 957;
inline constexpr int32_t kMsgShapeFileFailed = 2839;

// ---- layers ----
// The name rule for a full layer name and suffix under a release code.
std::string ExportLayerNameOf(std::string_view fullName, std::string_view suffix, int32_t releaseCode);
std::string ExportLayerName(const LyrRecord& layer, std::string_view suffix);
// Builds the layer list of the drawing for the scope; returns the current
// layer's address.
lgl_addr ExportLayerList(TKVAddrSpace* space, int32_t layerScope);
void ExportLayerListFree();
std::vector<ExportLayerNode>& ExportLayers();
// The lineweight a layer was read with ("KV_LWEIGHT"); -3, the default,
// for a layer without one.
int32_t ExportLayerLineWeight(TKVAddrSpace* space, const LyrRecord& l);
// The line type the layer's node is written with ("CONTINUOUS" for a
// layer not in the list).
std::string ExportLayerLineTypeOf(lgl_addr layer);
// The line type an entity of the layer is written with: "BYLAYER" for the
// layer's own, else its name (defined with the writer the first time).
std::string ExportEntityLinetypeName(int32_t number, lgl_addr layer);
// The layer's name in the list ("0" when it has no node); marks it used.
std::string ExportLayerOf(lgl_addr layer);

// ---- header ----
ExportHeaderRec ExportHeader(TKVAddrSpace* space);

// ---- line types and shape file ----
// One element of a pattern in shape units (-100..100).
struct ShapeElement {
  int32_t x = 0;
  int32_t y = 0;
  bool penDown = true;
};
// Clears the table: entry 1 defined, entry 0 (everything CONTINUOUS) as given.
void ExportShapeTableReset(bool allContinuous, const std::string& shapeFileName);
// The line type's name; defines it with the writer the first time. A line
// type of the program that a layer read from a file keeps the file's line
// type for is named and drawn as the file's.
std::string ExportLinetypeName(int32_t number);
// The elements a pattern type gives; the pattern length through length.
std::vector<ShapeElement> ExportShapeElements(const std::vector<std::pair<double, double>>& segments,
                                              int32_t& length);
// The shape file's bytes for the defined pattern types (empty: no shape).
std::string ExportShapeFileBytes();
// Writes the shape file into folder (an older one is deleted first).
void ExportShapeFile(const std::string& folder);
const std::string& ExportShapeFileName();

// ---- blocks ----
// The block name a symbol name gives, unique among the blocks written.
std::string ExportBlockName(std::string_view symbolName);
// The block written for the symbol name; "" when none.
std::string ExportBlockNameOf(std::string_view symbolName);
// A symbol the import wrapped an entity in is no block, unless evenWrapped.
bool ExportSymbolBlock(TKVAddrSpace* space, const SymRec& symbol, int32_t layerScope, bool evenWrapped = false);
// Every symbol's block; false when the End key stopped it.
bool ExportBlocks(TKVAddrSpace* space, int32_t layerScope);
void ExportBlockListFree();

}  // namespace krvn::dxf
