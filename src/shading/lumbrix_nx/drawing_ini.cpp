// The file holds the plug-in's own texts; a value that does not read takes
// the row's fallback and a missing key its default, so no setting of the
// drawing is lost to a damaged file.
#include "shading/lumbrix_nx/drawing_ini.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/ini_file.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "shading/settings/light_markers.h"
#include "database/shade_settings.h"

namespace krvn {

namespace {

constexpr int32_t kLmxCustomLights = 5;
constexpr size_t kLmxTextMax = 255;  // a long string attribute's width

std::vector<LmxIniKey> MakeKeys() {
  std::vector<LmxIniKey> k;
  auto add = [&k](const char* s, const char* key, const char* atr, int32_t type, std::string def,
                  std::string fallback) { k.push_back({s, key, atr, type, std::move(def), std::move(fallback)}); };
  auto i = [&add](const char* s, const char* key, const char* atr, const char* def) {
    add(s, key, atr, kAtrInteger, def, def);
  };
  auto r = [&add](const char* s, const char* key, const char* atr, const char* def, const char* fb) {
    add(s, key, atr, kAtrReal, def, fb);
  };
  auto t = [&add](const char* s, const char* key, const char* atr, std::string def) {
    add(s, key, atr, kAtrLongString, def, def);
  };
  const char* G = "BACKGROUND GRADIENT";
  i(G, "ON", "LMXBkGradOn", "1");
  i(G, "TOP R", "LMXTopBkColR", "255");
  i(G, "TOP G", "LMXTopBkColG", "255");
  i(G, "TOP B", "LMXTopBkColB", "255");
  i(G, "TOP A", "LMXTopBkColA", "255");
  i(G, "BOTTOM R", "LMXBotBkColR", "0");
  i(G, "BOTTOM G", "LMXBotBkColG", "0");
  i(G, "BOTTOM B", "LMXBotBkColB", "100");
  i(G, "BOTTOM A", "LMXBotBkColA", "255");
  const char* C = "BACKGROUND COLOR";
  i(C, "ON", "LMXBkColOn", "0");
  i(C, "R", "LMXBkColR", "0");
  i(C, "G", "LMXBkColG", "0");
  i(C, "B", "LMXBkColB", "0");
  i(C, "A", "LMXBkColA", "255");
  t("BACKGROUND IMAGE", "PATH", "LMXBkImPth", GetPathFolder(INSTALL_DIR, false) + "Textures\\Backgrounds\\BlueSkyWide.bmp");
  i("BACKGROUND IMAGE", "ON", "LMXBkImOn", "0");
  t("LOCATION", "COUNTRY", "LMXCountry", "USA");
  t("LOCATION", "CITY", "LMXCity", "Washington");
  const char* D = "DISPLAY SETTINGS";
  i(D, "SUNRISE TO SUNSET", "LMXRise2Set", "1");
  i(D, "DISPLAY SUN TRAJECTORY", "LMXSunTraj", "1");
  r(D, "SYM SUN RADIUS", "LMXSunRad", "960.0", "960");
  r(D, "DISTANCE TO SYM SUN", "LMXSunDist", "38400.0", "38400");
  r(D, "MINIMUM ALTITUDE TO CAST SHADOW", "LMXMinAlt", "5.0", "5");
  i(D, "DISPLAY COMPASS", "LMXCompass", "1");
  i(D, "USE KRVN NORTH", "LMXUseKVNor", "1");
  r(D, "LMX NORTH ANG", "LMXNorAng", "0", "0");
  i(D, "APPARENT", "LMXAprntTrue", "1");
  i(D, "USE SHADOW TINT", "LMXUseShTint", "0");
  i(D, "SHADOW_TINT_R", "LMXShdwTintR", "0");
  i(D, "SHADOW_TINT_G", "LMXShdwTintG", "0");
  i(D, "SHADOW_TINT_B", "LMXShdwTintB", "0");
  i(D, "SHADOW_CONTRAST", "LMXShdwCtrst", "100");
  const char* T = "TIME AND FREQUENCY";
  t(T, "DATE", "LMXDate", "");
  i(T, "FREQUENCY", "LMXFrequency", "24");
  t(T, "TIME", "LMXSpTm", "");
  t(T, "START TIME", "LMXStartTm", "");
  t(T, "END TIME", "LMXEndTm", "");
  i("ANIMATION SPEED", "CODE", "LMXAniSpeed", "0");
  i("ANIMATION SPEED", "DELAY BETWEEN FRAMES", "LMXDelay", "100");
  i("DAY LIGHT SAVING", "ON", "LMXDSTOn", "0");
  t("DAY LIGHT SAVING", "TIME", "LMXDSTTime", "01:00");
  const char* V = "VIEW";
  i(V, "ORTHOGRAPHIC ON", "LMXOrtho", "1");
  i(V, "FIXED DISTANCE", "LMXFixedDist", "0");
  r(V, "CAMERA MODEL DIST", "LMXCam2Model", "1500.0", "1500");
  for (int n = 0; n < 16; ++n) {
    const bool diagonal = n % 5 == 0;
    const std::string idx = "(" + std::to_string(n) + ")";
    add(V, ("MODEL_VIEW_MATRIX" + idx).c_str(), ("LMXMVMAT" + idx).c_str(), kAtrReal, diagonal ? "1.0" : "0.0",
        diagonal ? "1" : "0");
  }
  r(V, "LEFT_VVC", "LMXLeftVVC", "0.0", "-1");
  r(V, "RIGHT_VVC", "LMXRightVVC", "0.0", "1");
  r(V, "BOTTOM_VVC", "LMXBottomVVC", "0.0", "-1");
  r(V, "TOP_VVC", "LMXTopVVC", "0.0", "1");
  r(V, "NEAR_VVC", "LMXNearVVC", "0.0", "1");
  r(V, "FAR_VVC", "LMXFarVVC", "0.0", "100");
  const char* E = "EDGE PROPERTIES";
  i(E, "EDGE_COL_MATCH_ENT_COL", "LMXEdInEnCol", "1");
  i(E, "EDGE_COL_R", "LMXEdgeColR", "0");
  i(E, "EDGE_COL_G", "LMXEdgeColG", "0");
  i(E, "EDGE_COL_B", "LMXEdgeColB", "0");
  i(E, "EDGE_WEIGHT", "LMXEdgeWt", "1");
  const char* P = "GROUND PLANE SETTINGS";
  i(P, "ON", "LMXGPON", "1");
  r(P, "ENLARGEMENT FACTOR", "LMXGPEnl", "5.0", "5");
  i(P, "IS AT BASE", "LMXGPAtBase", "1");
  r(P, "ELAVATION", "LMXGPEla", "5.0", "5");
  t(P, "MATERIAL", "LMXGPMat", "default.ini");
  const char* L = "LIGHT SETTINGS";
  i(L, "SUNLIGHT_ON", "LMXSunLtOn", "1");
  i("SHADOW STUDY SETTINGS", "CAST_SHADOWS", "LMXSunCastSh", "1");
  i(L, "SUNLIGHT_INTENSITY", "LMXSunLtInt", "80");
  i(L, "KEY_LIGHT_ON", "LMXkeyLtOn", "1");
  i(L, "KEY_LIGHT_INTENSITY", "LMXKeyLtInt", "80");
  i(L, "KEY_LIGHT_PRESET_POS", "LMXKeyLtPos", "1");
  i(L, "GLOBAL_AMBIENT_LIGHT_INTENSITY", "LMXAmbLtInt", "20");
  i(L, "FILLER_LIGHT_INTENSITY", "LMXFillLtInt", "20");
  i("PERFORMANCE", "PZR_RENDER_MODE", "LMXPZRRenMod", "0");
  return k;
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

const LmxIniKey* KeyOfAttribute(const std::string& name) {
  for (const LmxIniKey& k : LmxIniKeys())
    if (k.attribute == name) return &k;
  return nullptr;
}

bool FindHeader(const std::string& name, AtrRecord& r) {
  TKVAddrSpace* space = ActiveAddrSpace();
  return space && atr_findin(space, SavevarHeaderAtrFirst(), name, r);
}

void Log(std::string* logLine, const char* text) {
  if (logLine) *logLine = text;
}

std::string Section(int32_t n) { return "CUSTOM_LIGHT_" + std::to_string(n); }

int32_t IntOrFallback(const std::string& text, const std::string& fallback) {
  int32_t v = 0;
  if (IniTextToInteger(text, v)) return v;
  return IniTextToInteger(fallback, v) ? v : 0;
}

double RealOrFallback(const std::string& text, const std::string& fallback) {
  double v = 0;
  if (LmxTextToReal(text, v)) return v;
  return LmxTextToReal(fallback, v) ? v : 0.0;
}

}  // namespace

const std::vector<LmxIniKey>& LmxIniKeys() {
  static const std::vector<LmxIniKey> keys = MakeKeys();
  return keys;
}

std::string LmxRealText(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  std::string s = buf;
  // The C library follows the locale's separator; the file's is ".".
  for (char& c : s)
    if (c == ',') c = '.';
  return s;
}

bool LmxTextToReal(const std::string& text, double& v) {
  std::string s = text;
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  while (!s.empty() && s.back() == ' ') s.pop_back();
  if (s.empty()) return false;
  for (char& c : s)
    if (c == ',') c = '.';
  const char* first = s.data();
  if (*first == '+') ++first;
  double r = 0;
  const auto [end, ec] = std::from_chars(first, s.data() + s.size(), r);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(r)) return false;
  v = r;
  return true;
}

std::string DrawingIniPath(const std::string& drawingFile) {
  if (drawingFile.size() < 3) return drawingFile + "tmp";
  return drawingFile.substr(0, drawingFile.size() - 3) + "tmp";
}

bool WriteDrawingIni(const std::string& path, std::string* logLine) {
  if (FileExists(path)) return true;
  try {
    TKVIniFile ini(path);
    TKVAddrSpace* space = ActiveAddrSpace();
    AtrRecord a;
    int guard = 0;
    for (lgl_addr at = SavevarHeaderAtrFirst(); space && !isnil(at) && guard < 100000 && ReadAttribRecord(a, space, at);
         ++guard) {
      const lgl_addr next = a.next;
      if (const LmxIniKey* k = KeyOfAttribute(AtrName(a))) {
        if (k->type == kAtrInteger && a.atrtype == kAtrInteger) {
          ini.WriteString(k->section, k->key, std::to_string(a.value.intVal));
        } else if (k->type == kAtrReal && a.atrtype == kAtrReal) {
          const double v = a.value.realVal;
          ini.WriteString(k->section, k->key, LmxRealText(v));
        } else if (k->type == kAtrLongString && (a.atrtype == kAtrLongString || a.atrtype == kAtrString)) {
          ini.WriteString(k->section, k->key, AtrString(a));
        }
      }
      at = next;
    }
    for (int32_t n = 1; n <= kLmxCustomLights; ++n) {
      const std::string s = Section(n);
      const point p = GetGLLightPos(n);
      const int32_t c = GetGLLightColor(n);
      ini.WriteString(s, "NAME", GetGLLightName(n));
      ini.WriteString(s, "ON", GetGLLightOn(n) ? "1" : "0");
      ini.WriteString(s, "X", LmxRealText(p.x));
      ini.WriteString(s, "Y", LmxRealText(p.y));
      ini.WriteString(s, "Z", LmxRealText(p.z));
      ini.WriteString(s, "R", std::to_string(c & 0xff));
      ini.WriteString(s, "G", std::to_string((c >> 8) & 0xff));
      ini.WriteString(s, "B", std::to_string((c >> 16) & 0xff));
    }
    ini.WriteString("DISPLAY SETTINGS", "KRVN NORTH ANG", LmxRealText(SavevarBaseAngle() - M_PI / 2));
    return true;
  } catch (const std::exception&) {
    Log(logLine, "Unable to write Lumbrix saved attributes");
    return false;
  }
}

void IniValueToAttr(const TKVIniFile& ini, const std::string& name, int32_t type, const std::string& section,
                    const std::string& key, const std::string& defaultText, const std::string& fallback) {
  const std::string text = ini.ReadString(section, key, defaultText);
  AtrRecord r;
  const bool found = FindHeader(name, r) && r.atrtype == type;
  if (!found) {
    atr_init(r, type);
    SetAtrName(r, name);
  }
  switch (type) {
    case kAtrInteger: r.value.intVal = IntOrFallback(text, fallback); break;
    case kAtrReal: r.value.realVal = RealOrFallback(text, fallback); break;
    default: SetAtrString(r, text.substr(0, kLmxTextMax)); break;
  }
  if (found)
    atr_update(r);
  else
    atr_link2sys(r);
}

bool ReadDrawingIni(const std::string& path, std::string* logLine) {
  try {
    const TKVIniFile ini(path);
    for (const LmxIniKey& k : LmxIniKeys())
      IniValueToAttr(ini, k.attribute, k.type, k.section, k.key, k.defaultText, k.fallback);
    return true;
  } catch (const std::exception&) {
    Log(logLine, "Unable to update attributes modified in LumbrixNX");
    return false;
  }
}

bool ReadCustomLights(const std::string& path, std::string* logLine) {
  try {
    const TKVIniFile ini(path);
    GLLights lights;
    GLShadeSettings settings;
    ReadGLShadeSettings(lights, settings);
    const bool show = settings.showLights != 0;
    for (int32_t n = 1; n <= kLmxCustomLights; ++n) {
      const std::string s = Section(n);
      SetGLLightName(n, ini.ReadString(s, "NAME", "Light" + std::to_string(n)).substr(0, 9));
      SetGLLightOn(n, IntOrFallback(ini.ReadString(s, "ON", "0"), "0") != 0, show);
      const point p{RealOrFallback(ini.ReadString(s, "X", "0"), "0"), RealOrFallback(ini.ReadString(s, "Y", "0"), "0"),
                    RealOrFallback(ini.ReadString(s, "Z", "0"), "0")};
      SetGLLightPos(n, p, show);
      const int32_t red = IntOrFallback(ini.ReadString(s, "R", "0"), "0") & 0xff;
      const int32_t green = IntOrFallback(ini.ReadString(s, "G", "0"), "0") & 0xff;
      const int32_t blue = IntOrFallback(ini.ReadString(s, "B", "0"), "0") & 0xff;
      SetGLLightColor(n, red + 256 * green + 65536 * blue);
    }
    return true;
  } catch (const std::exception&) {
    Log(logLine, "Unable to update attributes modified in Lumbrix");
    return false;
  }
}

}  // namespace krvn
