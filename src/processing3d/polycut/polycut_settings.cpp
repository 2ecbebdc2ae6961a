// The polygon cut's settings record, its attribute and its file defaults.
#include "processing3d/polycut/polycut_settings.h"

#include <cstring>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "processing3d/support_settings.h"

namespace krvn {

namespace {

// Drawing units are 1/32 inch.
constexpr double kUnitsPerMm = 1.0 / 0.79375;
constexpr double kUnitsPerFoot = 384.0;

SupportSettings PolyCutFile() { return SupportSettings(kPlyCutSection); }

}  // namespace

bool PlyCutIniBool(const char* key, bool def) { return PolyCutFile().ReadBool(key, def); }
int32_t PlyCutIniInt(const char* key, int32_t def) { return PolyCutFile().ReadInt(key, def); }
char PlyCutIniChar(const char* key, char def) { return PolyCutFile().ReadChar(key, def); }
double PlyCutIniReal(const char* key, double def) { return PolyCutFile().ReadReal(key, def, RealText::Shortest); }

bool PlyCutMetricDrawing() {
  const int32_t u = SavevarUnitSystem();
  return u == 3 || (u >= 6 && u <= 9);
}

void PlyCutLoadDefaults(PlyCutSettings& s) {
  const bool metric = PlyCutMetricDrawing();
  const double width = metric ? 2400 * kUnitsPerMm : 8 * kUnitsPerFoot;
  const double height = metric ? 1000 * kUnitsPerMm : 3 * kUnitsPerFoot;
  const int32_t colour = StateRec.props.color;
  // One file object for the thirteen keys: it reads the file once.
  SupportSettings f = PolyCutFile();
  s.CutFromEntity = f.ReadBool("CutFromEntity", false) ? 1 : 0;
  s.EditType = static_cast<uint8_t>(f.ReadInt("EditType", 1));
  s.PathType = static_cast<uint8_t>(f.ReadInt("PathType", 1));
  s.PathWidth = f.ReadReal("PathWidth", width, RealText::Shortest);
  s.CutColour = f.ReadInt("CutColour", colour);
  s.SideColour = f.ReadInt("SideColour", colour);
  s.UpliftHeight = f.ReadReal("UpliftHeight", height, RealText::Shortest);
  s.IndentDepth = f.ReadReal("IndentDepth", height, RealText::Shortest);
  s.PlineArcDivs = f.ReadInt("PlineArcDivs", 36);
  s.MaxCordLen = f.ReadReal("MaxCordLen", 0, RealText::Shortest);
  s.HideEdge = f.ReadBool("HideEdge", true) ? 1 : 0;
  s.LevelType = f.ReadChar("LevelType", 'a');
  s.FillUnits = f.ReadChar("FillUnits", metric ? 'm' : 'y');
}

bool PlyCutStoreSettings(const PlyCutSettings& s) {
  AtrRecord r{};
  return Hdr_AddPut_AtrStruct(r, kPlyCutAttribute, &s, static_cast<int32_t>(sizeof s));
}

void PlyCutLoadSettings(PlyCutSettings& s) {
  AtrRecord r{};
  if (atr_findin(ActiveAddrSpace(), SavevarHeaderAtrFirst(), kPlyCutAttribute, r)) {
    uint8_t value[256];
    std::memcpy(value, reinterpret_cast<const uint8_t*>(&r) + offsetof(AtrRecord, value), sizeof value);
    // An attribute of another length is not this record: the defaults
    // replace it.
    if (value[0] == sizeof s) {
      std::memcpy(&s, value + 1, sizeof s);
      return;
    }
  }
  PlyCutLoadDefaults(s);
  PlyCutStoreSettings(s);
}

}  // namespace krvn
