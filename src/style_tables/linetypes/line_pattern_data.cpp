#include "style_tables/linetypes/line_pattern_data.h"

#include <algorithm>
#include <cmath>

#include "core/ini_file.h"
#include "core/numbers.h"

namespace krvn {

TLinePatternData::TLinePatternData(const line_desc& desc, bool pending)
    : loadPending(pending), endCorrection(desc.endCorrection), factor(desc.factor) {}

TLinePatternData::TLinePatternData(const std::string& path, bool pending) : loadPending(pending) {
  const TKVIniFile ini(path);
  endCorrection = ini.ReadBool("Line Definition", "EndCorrection", true) ? 1 : 0;
  std::string text = ini.ReadString("Line Definition", "Factor", "0");
  std::replace(text.begin(), text.end(), ',', '.');
  const double f = cvstrlldef(text, 0.0);
  factor = std::isfinite(f) && f > 0.0 ? f : 12.0;
}

}  // namespace krvn
