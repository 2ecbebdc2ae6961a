// The shading attributes of the drawing header, their defaults and records.
#include "database/shade_settings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/text_helpers.h"
#include "database/entity_attributes.h"
#include "database/entity_store.h"
#include "database/undo_buffer.h"
#include "platform/dialogs.h"

namespace krvn {

namespace {

constexpr int32_t kGLMiscSize = static_cast<int32_t>(sizeof(GLMiscRec));

std::string LightAttr(const char* base, int32_t n) { return base + std::to_string(n); }

bool FindHeader(const std::string& name, AtrRecord& r) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return false;
  return atr_findin(space, SavevarHeaderAtrFirst(), name, r);
}

// A missing attribute made with its default, in a nested undo group.
template <typename Fill>
void CreateHeader(const std::string& name, int32_t type, Fill fill) {
  if (!ActiveAddrSpace()) return;
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);
  AtrRecord r;
  atr_init(r, type);
  SetAtrName(r, name);
  fill(r);
  atr_link2sys(r);
  UndoEndNested(undo, token);
}

bool FiniteP(const point& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The integer of an attribute; wrong types read as missing.
bool IntOf(const AtrRecord& r, int32_t& v) {
  if (r.atrtype != kAtrInteger) return false;
  v = r.value.intVal;
  return true;
}

bool StringType(const AtrRecord& r) { return r.atrtype == kAtrString || r.atrtype == kAtrLongString; }

std::string DefaultLightName(int32_t n) { return msg_get(kMsgGLLightNameFirst - (n - 1)).substr(0, 8); }

// Reads the name in a chain of any space; the fallback when absent.
std::string NameIn(TKVAddrSpace* space, lgl_addr first, int32_t n, bool& found) {
  AtrRecord r;
  found = atr_findin(space, first, LightAttr("LtName", n), r) && StringType(r);
  return found ? AtrString(r).substr(0, kGLLightNameWidth) : std::string();
}

void UpdateInt(const std::string& name, int32_t value) {
  AtrRecord r;
  if (!FindHeader(name, r) || r.atrtype != kAtrInteger) return;
  r.value.intVal = value;
  atr_update(r);
}

}  // namespace

std::string GLLightRecName(const GLLightRec& l) {
  const int len = std::min<int>(l.name[0], kGLLightNameWidth);
  return std::string(reinterpret_cast<const char*>(l.name + 1), static_cast<size_t>(len));
}

void SetGLLightRecName(GLLightRec& l, const std::string& name) {
  const size_t len = std::min<size_t>(name.size(), kGLLightNameWidth);
  std::memset(l.name, 0, sizeof l.name);
  l.name[0] = static_cast<uint8_t>(len);
  std::memcpy(l.name + 1, name.data(), len);
}

GLMiscRec GLMiscDefaults() {
  GLMiscRec m{};
  const uint32_t fallback = 153u | (204u << 8) | (204u << 16);
  m.background = static_cast<int32_t>(str2rgb(Read_Ini_String("BackGroundColor", "QuickShaderColor"), fallback));
  m.overshoot = 0;
  m.edgeWidth = 1;
  m.edgeColour = -1;
  m.bothFaces = 1;
  m.orientNormals = 1;
  m.shadows = 0;
  m.lockAspect = 1;
  m.version = 2;
  m.antiAlias = 0;
  return m;
}

int32_t GLLightGrey(double percent) {
  // Half to even, as every rounding of the program: 30 percent is 76.
  const int32_t g = static_cast<int32_t>(std::nearbyint(percent / 100.0 * 255.0));
  return g * 65793;
}

int32_t GLLightPercentToColour(int32_t value) { return value < 0 || value > 100 ? value : GLLightGrey(value); }

// ---- readers ----

int32_t GetGLShadeInt(const std::string& name, int32_t def) {
  AtrRecord r;
  if (FindHeader(name, r)) {
    int32_t v = def;
    return IntOf(r, v) ? v : def;
  }
  CreateHeader(name, kAtrInteger, [def](AtrRecord& a) { a.value.intVal = def; });
  return def;
}

std::string GetGLLightName(int32_t n) {
  const std::string name = LightAttr("LtName", n);
  AtrRecord r;
  if (FindHeader(name, r)) return StringType(r) ? AtrString(r).substr(0, kGLLightNameWidth) : DefaultLightName(n);
  const std::string def = DefaultLightName(n);
  CreateHeader(name, kAtrString, [&def](AtrRecord& a) { SetAtrString(a, def); });
  return def;
}

point GetGLLightPos(int32_t n) {
  const std::string name = LightAttr("glLtPos", n);
  AtrRecord r;
  if (FindHeader(name, r)) {
    if (r.atrtype != kAtrPoint) return point{0, 0, 0};
    const point p = r.value.pntVal;  // by value: the record is packed
    return FiniteP(p) ? p : point{0, 0, 0};
  }
  CreateHeader(name, kAtrPoint, [](AtrRecord& a) { a.value.pntVal = point{0, 0, 0}; });
  return point{0, 0, 0};
}

int32_t GetGLLightColor(int32_t n) { return GetGLShadeInt(LightAttr("glLtIntsty", n), kGLDefaultLightColour); }
bool GetGLLightOn(int32_t n) { return GetGLShadeInt(LightAttr("glLtOn", n), 0) != 0; }
bool GetGLLightShadow(int32_t n) { return GetGLShadeInt(LightAttr("glLtShadow", n), 0) > 0; }

GLLightRec ReadGLLight(int32_t n) {
  GLLightRec l;
  SetGLLightRecName(l, GetGLLightName(n));
  l.position = GetGLLightPos(n);
  l.colour = GetGLLightColor(n);
  l.on = GetGLLightOn(n) ? 1 : 0;
  l.castsShadow = GetGLLightShadow(n) ? 1 : 0;
  return l;
}

void ReadGLShadeSettings(GLLights& lights, GLShadeSettings& s) {
  for (int32_t n = 1; n <= kGLLightCount; ++n) lights[static_cast<size_t>(n - 1)] = ReadGLLight(n);
  auto small = [](int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); };
  s.ambient = small(GetGLShadeInt("glAmbInt", 25));
  const int32_t z = GetGLShadeInt("glZmode1", 1);
  s.zMode = static_cast<int16_t>(z >= 1 && z <= 4 ? z : 1);
  s.edgeType = small(GetGLShadeInt("glEdgTyp", 0));
  s.highlight = small(GetGLShadeInt("glSmooth", 0));
  // An output size outside the dialog's range would ask for an image of
  // absurd size (or none): it is held to 10..1000 percent.
  s.scale = static_cast<int16_t>(std::clamp(GetGLShadeInt("glScale", 100), 10, 1000));
  s.cursor3D = GetGLShadeInt("glCursor3D", 0) != 0 ? 1 : 0;
  s.showLights = GetGLShadeInt("glShowLts", 0) != 0 ? 1 : 0;
  s.sunIntensity = small(GetGLShadeInt("glSunInt", 10));
  s.sunOn = GetGLShadeInt("glSunOn", 1) == 1 ? 1 : 0;
  const int32_t pos = GetGLShadeInt("glSunPos", 0);
  s.sunPos = static_cast<uint8_t>(pos >= 1 && pos <= 7 ? pos : 0);
}

void ReadGLMiscAttr(AtrRecord& attr, GLMiscRec& rec) {
  rec = GLMiscDefaults();
  // Without a drawing the record stays unusable for WriteGLMisc.
  attr = AtrRecord{};
  attr.atrtype = -1;
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);
  if (FindHeader("glMisc", attr)) {
    if (StringType(attr)) {
      const std::string v = AtrString(attr);
      const size_t len = std::min<size_t>(v.size(), kGLMiscSize);
      std::memcpy(&rec, v.data(), len);
      if (len < static_cast<size_t>(kGLMiscSize)) {
        // An older, shorter record: what it lacks keeps the defaults.
        if (len <= offsetof(GLMiscRec, version) || rec.version < 2) rec.antiAlias = 0;
        rec.version = 2;
        SetAtrString(attr, std::string(reinterpret_cast<const char*>(&rec), kGLMiscSize));
        atr_update(attr);
      }
    }
  } else if (ActiveAddrSpace()) {
    atr_init(attr, kAtrString);
    SetAtrName(attr, "glMisc");
    SetAtrString(attr, std::string(reinterpret_cast<const char*>(&rec), kGLMiscSize));
    atr_link2sys(attr);
  }
  UndoEndNested(undo, token);
  if (!std::isfinite(rec.overshoot)) rec.overshoot = 0;
}

void ReadGLMisc(GLMiscRec& rec) {
  AtrRecord a;
  ReadGLMiscAttr(a, rec);
}

std::string GetGLImage() {
  AtrRecord r;
  if (!FindHeader("glImage", r) || !StringType(r)) return std::string();
  return AtrString(r).substr(0, kGLImagePathWidth);
}

bool EntReceivesShadows(const EntRecord& e) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space) space = ActiveAddrSpace();
  if (!space) return false;
  AtrRecord r;
  return atr_findin(space, e.atrfirst, "glShadow", r);
}

bool GetShaderSavePrompt() { return Read_Ini_Bool("General", "SHADER_SAVE_PROMPT", false); }

bool GLShowLightsStored() {
  AtrRecord r;
  int32_t v = 0;
  return FindHeader("glShowLts", r) && IntOf(r, v) && v != 0;
}

void ReadGLLightsOf(TKVAddrSpace* space, const mat4& m, GLLights& lights) {
  lights = GLLights{};
  if (!space) return;
  lgl_addr first = NilAddr();
  const bool active = space == ActiveAddrSpace();
  if (active) {
    first = SavevarHeaderAtrFirst();
  } else {
    uint8_t* frame = nullptr;
    addrSpcLoadPage(space, 0, frame, false);
    if (!frame) return;
    uint8_t block[kSavevarStoredSize];
    std::memcpy(block, frame + kHdrSavevar, sizeof block);
    std::memcpy(&first, block + kSavevarHeaderAtrFirst, sizeof first);
  }
  AtrRecord r;
  const bool convert = !active && !atr_findin(space, first, "KV_GlLtCvAtr", r);
  for (int32_t n = 1; n <= kGLLightCount; ++n) {
    GLLightRec& l = lights[static_cast<size_t>(n - 1)];
    bool found = false;
    const std::string name = NameIn(space, first, n, found);
    SetGLLightRecName(l, found ? name : LightAttr("LtName", n));
    point p{0, 0, 0};
    if (atr_findin(space, first, LightAttr("glLtPos", n), r) && r.atrtype == kAtrPoint) {
      const point stored = r.value.pntVal;  // by value: the record is packed
      if (FiniteP(stored)) p = stored;
    }
    pnt_xform(p, l.position, m);
    int32_t v = 0;
    l.colour = kGLDefaultLightColour;
    if (atr_findin(space, first, LightAttr("glLtIntsty", n), r) && IntOf(r, v))
      l.colour = convert ? GLLightPercentToColour(v) : v;
    l.on = atr_findin(space, first, LightAttr("glLtOn", n), r) && IntOf(r, v) && v != 0 ? 1 : 0;
    l.castsShadow = atr_findin(space, first, LightAttr("glLtShadow", n), r) && IntOf(r, v) && v > 0 ? 1 : 0;
  }
}

// ---- writers ----

void SetGLShadeInt(const std::string& name, int32_t value) { UpdateInt(name, value); }

void SetGLLightName(int32_t n, const std::string& name) {
  AtrRecord r;
  if (!FindHeader(LightAttr("LtName", n), r) || !StringType(r)) return;
  SetAtrString(r, name.substr(0, kGLLightNameWidth));
  atr_update(r);
}

void SetGLLightColor(int32_t n, int32_t colour) { UpdateInt(LightAttr("glLtIntsty", n), colour); }
void SetGLLightShadow(int32_t n, bool flag) { UpdateInt(LightAttr("glLtShadow", n), flag ? 1 : 0); }

bool GLLightPosStored(int32_t n) {
  AtrRecord r;
  return FindHeader(LightAttr("glLtPos", n), r) && r.atrtype == kAtrPoint;
}

bool GLLightOnStored(int32_t n) {
  AtrRecord r;
  return FindHeader(LightAttr("glLtOn", n), r) && r.atrtype == kAtrInteger;
}

void StoreGLLightPos(int32_t n, point p) {
  AtrRecord r;
  if (!FindHeader(LightAttr("glLtPos", n), r) || r.atrtype != kAtrPoint) return;
  r.value.pntVal = p;
  atr_update(r);
}

void StoreGLLightOn(int32_t n, bool flag) { UpdateInt(LightAttr("glLtOn", n), flag ? 1 : 0); }

void WriteGLMisc(AtrRecord& attr, const GLMiscRec& rec) {
  if (!StringType(attr)) return;
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);
  SetAtrString(attr, std::string(reinterpret_cast<const char*>(&rec), kGLMiscSize));
  atr_update(attr);
  UndoEndNested(undo, token);
}

bool SetGLImage(const std::string& path) {
  if (path.size() > static_cast<size_t>(kGLImagePathWidth)) {
    platform::ShowMessageDialog(msg_get(kMsgGLImagePathTooLong), platform::kMtError, platform::kMbOK);
    return false;
  }
  if (!ActiveAddrSpace()) return false;
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);
  AtrRecord r;
  if (FindHeader("glImage", r) && StringType(r)) {
    SetAtrString(r, path);
    atr_update(r);
  } else {
    atr_init(r, kAtrString);
    SetAtrName(r, "glImage");
    SetAtrString(r, path);
    atr_link2sys(r);
  }
  UndoEndNested(undo, token);
  return true;
}

void SetEntReceivesShadows(EntRecord& e, bool flag) {
  if (EntReceivesShadows(e) == flag) return;
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space) space = ActiveAddrSpace();
  AtrRecord r;
  if (flag) {
    atr_init(r, kAtrString);
    SetAtrName(r, "glShadow");
    SetAtrString(r, std::string(1, '\x01'));
    if (atr_link2entin(r, e, space)) ent_update(e);
  } else if (atr_findin(space, e.atrfirst, "glShadow", r)) {
    atr_unlinkent(r, e);
    ent_update(e);
  }
  UndoEndNested(undo, token);
}

void SetShaderSavePrompt(bool flag) { Write_Ini_Bool("General", "SHADER_SAVE_PROMPT", flag); }

}  // namespace krvn
