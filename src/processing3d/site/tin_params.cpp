// The triangulation's settings record, its attribute, its file defaults and
// its summary line.
#include "processing3d/site/tin_params.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/short_strings.h"
#include "core/text_composers.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "processing3d/support_settings.h"

namespace krvn {

namespace {

// Drawing units are 1/32 inch.
constexpr double kTinUnitsPerMm = 1.0 / 0.79375;

bool TinMetricDrawing() {
  const int32_t u = SavevarUnitSystem();
  return u == 3 || (u >= 6 && u <= 9);
}

}  // namespace

int32_t ClampSliceColours(int32_t n) { return std::clamp(n, 1, kMaxSliceColours); }

void LoadTinDefaults(TinParams& p) {
  const bool metric = TinMetricDrawing();
  const double dup = metric ? kTinUnitsPerMm : 1.0;
  const double div = metric ? 1000 * kTinUnitsPerMm : 1152.0;
  SupportSettings f(kTinSection);
  p.DupMissDist = f.ReadReal("DupMissDist", dup, RealText::Scientific23);
  p.DivFlag = static_cast<uint8_t>(f.ReadInt("DivFlag", 0));
  p.NumDivs = f.ReadInt("NumDivs", 4);
  p.EdgeFactor = f.ReadInt("EdgeFactor", 15);
  p.ElimDups = f.ReadBool("ElimDups", false) ? 1 : 0;
  // A count of 0 would divide the band range by zero, one above 16 would
  // read past the colours.
  p.NumSliceClrs = ClampSliceColours(f.ReadInt("NumSliceClrs", 8));
  for (int i = 0; i < kMaxSliceColours; ++i)
    p.SliceColours[i] = static_cast<uint8_t>(f.ReadInt("ColourSlice" + std::to_string(i + 1), i + 1));
  p.DivSize = f.ReadReal("DivSize", div, RealText::Scientific23);
  p.SliceSize = f.ReadReal("SliceSize", div, RealText::Scientific23);
}

bool StoreTinParams(const TinParams& p) {
  AtrRecord r{};
  const bool ok = Hdr_AddPut_AtrStruct(r, kTinAttribute, &p, static_cast<int32_t>(sizeof p));
  ShowTinStatus(p);
  return ok;
}

void LoadTinParams(TinParams& p) {
  AtrRecord r{};
  if (atr_findin(ActiveAddrSpace(), SavevarHeaderAtrFirst(), kTinAttribute, r)) {
    uint8_t value[256];
    std::memcpy(value, reinterpret_cast<const uint8_t*>(&r) + offsetof(AtrRecord, value), sizeof value);
    // An attribute of another length is not this record: the defaults
    // replace it.
    if (value[0] == sizeof p) {
      std::memcpy(&p, value + 1, sizeof p);
      return;
    }
  }
  p = TinParams{};
  LoadTinDefaults(p);
  AtrRecord w{};
  Hdr_AddPut_AtrStruct(w, kTinAttribute, &p, static_cast<int32_t>(sizeof p));
}

std::string TinStatusText(const TinParams& p) {
  std::string s;
  if (p.ColourSliceOn) {
    if (p.AutoCalc) {
      std::string m = msg_get(-1100);
      const std::string count = std::to_string(int32_t{p.NumSliceClrs});
      const size_t at = m.find('4');
      if (at != std::string::npos)
        m.replace(at, 1, count);
      else
        m += " " + count;
      s += m;
    } else {
      strcati(s, 255, -1009);
      strcat_dis(s, 255, p.SliceBase);
      strcati(s, 255, -1010);
      strcat_dis(s, 255, p.SliceSize);
    }
    s += "   ";
  }
  strcati(s, 255, -1011);
  strcat_real(s, 255, p.EdgeFactor);
  if (p.ElimDups) {
    s += "   ";
    strcati(s, 255, -1012);
  }
  if (s.size() > 255) s.resize(255);
  return s;
}

void ShowTinStatus(const TinParams& p) { wrterr(TinStatusText(p), false); }

}  // namespace krvn
