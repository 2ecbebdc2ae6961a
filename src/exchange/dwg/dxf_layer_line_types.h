// The line type a layer of a DXF or DWG file has, kept with the layer the
// import makes of it, so that the export writes the layer with that line
// type again: the file's name and pattern, whichever line type of the
// program the assignment made of it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/layers.h"
#include "exchange/dwg/dxf_records.h"

namespace krvn {
struct TKVAddrSpace;
}

namespace krvn::dxf {

// The layer attribute that holds it.
inline constexpr std::string_view kLayerFileLineTypeAtr = "LYR_LTYPE";

struct FileLineType {
  int32_t number = 1;          // the program's line type the file's became
  std::string name;            // as the file names it
  std::vector<double> dashes;  // dashes positive, gaps negative, dots 0; drawing units
};

// Text of the attribute: the number, the name and the dashes, each
// followed by ";"; dashes that do not fit width characters are left off.
std::string EncodeFileLineType(const FileLineType& t, size_t width);
bool DecodeFileLineType(std::string_view text, FileLineType& t);

// The import: the file layer's line type (unless continuous or by layer or
// block) onto the new layer r, with the pattern of the file's line type
// of that name at the drawing's size.
void KeepFileLayerLineType(LyrRecord& r, const DxfLayer& layer);

// The export: the line type kept with the layer, when there is one.
bool FileLayerLineTypeOf(TKVAddrSpace* space, const LyrRecord& layer, FileLineType& t);

}  // namespace krvn::dxf
