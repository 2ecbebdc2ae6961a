// The settings of one line type as the line-type manager keeps them on its
// list items until Apply: the factor and end correction, and whether they
// were edited, loaded from a file or replace an item of the same name.
#pragma once

#include <cstdint>
#include <string>

#include "style_tables/linetypes/line_type_table.h"

namespace krvn {

class TLinePatternData {
 public:
  TLinePatternData(const line_desc& desc, bool loadPending);
  // From a line-type file: "EndCorrection" (default on) and "Factor"
  // (default 0, and 12 when not above 0) of "Line Definition".
  TLinePatternData(const std::string& path, bool loadPending);

  bool modified = false;
  bool loadPending = false;
  bool replaces = false;
  uint16_t endCorrection = 1;
  double factor = 12.0;
};

}  // namespace krvn
