#include "core/preferences.h"

#include <cctype>
#include <memory>
#include <string>

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/ini_file.h"
#include "core/settings.h"
#include "core/short_strings.h"

namespace krvn {

namespace {

// Reads the keys through one INI object; without one every key is missing.
struct PrefReader {
  const TKVIniFile* ini;
  bool Bool(const char* section, const char* key, bool def) const {
    if (!ini) return def;
    return IniStrToBool(ini->ReadString(section, key, ""), def);
  }
  int32_t Int(const char* section, const char* key, int32_t def) const {
    return ini ? ini->ReadInteger(section, key, def) : def;
  }
  double Real(const char* section, const char* key, double def) const {
    return ini ? ini->ReadFloat(section, key, def) : def;
  }
  std::string Text(const char* section, const char* key) const {
    return ini ? ini->ReadString(section, key, "") : std::string();
  }
};

Preferences ReadPreferences(const PrefReader& r, bool displayListOn) {
  Preferences p;
#define KRVN_PREF_BOOL(Name, Section, Key, Def) p.Name = r.Bool(Section, Key, Def);
#define KRVN_PREF_INT(Name, Section, Key, Def) p.Name = r.Int(Section, Key, Def);
#include "core/preference_keys.inc"
#undef KRVN_PREF_BOOL
#undef KRVN_PREF_INT
  p.WheelDirection = p.ReverseScrollWheelZoom ? -1 : 1;
  if (p.MaxVectors <= 0) p.MaxVectors = 15000;
  if (p.MaxEntities <= 0) p.MaxEntities = 1000;
  for (int32_t* delay : {&p.DynamicSnapDelay, &p.DynamicSnapHideDelay, &p.HintDelay, &p.HintHideDelay})
    if (*delay <= 0) *delay = 1;
  if (!p.AutoExtract2D && !p.AutoExtract3D) p.AutoExtract2D = true;
  p.DrawEllipseAsArcInverted = !p.DrawEllipseAsArcInverted;
  p.LeftRightMouseButtonPanningInverted = !p.LeftRightMouseButtonPanningInverted;
  p.SpacebarForDistanceInputInverted = !p.SpacebarForDistanceInputInverted;
  p.EntityContextMenuObeysLayerSearchInverted = !p.EntityContextMenuObeysLayerSearchInverted;
  p.ScrollKeyMode = p.NoScrollKeys ? 2 : 0;

  const std::string selectAll = r.Text("General", "Select All Character");
  p.SelectAllCharSet = !selectAll.empty();
  p.SelectAllChar = p.SelectAllCharSet ? AnsiUpper(selectAll[0]) : 0;
  p.MaxZoom = r.Real("General", "Max Zoom", 0.0);
  if (p.MaxZoom == 0.0) p.MaxZoom = displayListOn ? 500.0 : 5000.0;
  return p;
}

std::unique_ptr<TRememberKey>& RememberKeyInstance() {
  static std::unique_ptr<TRememberKey> instance;
  return instance;
}

void ResetPreferences() {
  Prefs = ReadPreferences(PrefReader{nullptr}, false);
  WindowScaleSwitch = false;
  RememberKeyInstance().reset();
}
KRVN_GLOBAL_RESET(&ResetPreferences);

}  // namespace

Preferences Prefs = ReadPreferences(PrefReader{nullptr}, false);
bool WindowScaleSwitch = false;

TRememberKey::TRememberKey()
    : RememberFreeZoom(Read_Ini_Bool("General", "PKeyRememberFreeZoom", false)),
      RememberPanScroll(Read_Ini_Bool("General", "PKeyRememberPanScroll", false)) {}

TRememberKey* RememberKey() { return RememberKeyInstance().get(); }
void CreateRememberKey() { RememberKeyInstance() = std::make_unique<TRememberKey>(); }

void LoadPreferences(bool displayListOn) {
  {
    const std::unique_ptr<TKVIniFile> ini = OpenMainIni();
    Prefs = ReadPreferences(PrefReader{ini.get()}, displayListOn);
  }
  Prefs.InHouseTesting = IsInHouseTesting();
}

void ReadStartupPreferences() {
  CreateRememberKey();
  LoadPreferences(false);
}

int32_t posdef(int32_t a, int32_t b) { return a > 0 ? a : b; }

namespace {
// Drawing units per inch: the value of the program constant inchunits, which
// lives in the geometry above this layer.
constexpr double kInchUnits = 32.0;
}  // namespace

double cvpaperdis(bool useWindowScale, bool toPaper, double v) {
  const int32_t index =
      !toPaper && (useWindowScale || WindowScaleSwitch) ? ScaleTable.currentIndex : SavevarPlotScaleIndex();
  const double f = ScaleEntryPaperFactor(index);
  // A scale without a paper factor (no scale list loaded, an index outside
  // the table) converts nothing rather than making sizes infinite.
  if (f == 0.0) return v;
  return toPaper ? v * kInchUnits / f : v / kInchUnits * f;
}

}  // namespace krvn
