// The shading set-up a drawing carries: seven lights, ambient and sun
// light, edges, highlights, output size, background and shadow options,
// all as attributes of the drawing header (so they are saved, referenced
// and undone with the drawing), plus the entity attribute that marks
// shadow receivers and two switches of the main INI file.
//
// Readers create a missing attribute with its default inside a nested undo
// group; the marker routine and ReadGLLightsOf never create anything.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "core/point.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/entity_record.h"
#include "geometry/matrix.h"

namespace krvn {

inline constexpr int32_t kGLLightCount = 7;
inline constexpr int32_t kGLLightNameWidth = 9;
inline constexpr int32_t kGLImagePathWidth = 80;
inline constexpr int32_t kGLDefaultLightColour = 8421504;  // grey 128
inline constexpr int32_t kGLMarkerColour = 240;

// Messages: the names of lights 1..7 are -1692..-1698.
inline constexpr int32_t kMsgGLLightNameFirst = -1692;
inline constexpr int32_t kMsgGLImagePathTooLong = -1248;

struct GLLightRec {
  point position;
  int32_t colour = kGLDefaultLightColour;  // Windows RGB, red in the low byte
  uint8_t on = 0;
  uint8_t name[kGLLightNameWidth + 1] = {};  // short string[9]
  uint8_t castsShadow = 0;
};
using GLLights = std::array<GLLightRec, kGLLightCount>;

std::string GLLightRecName(const GLLightRec& l);
void SetGLLightRecName(GLLightRec& l, const std::string& name);

struct GLShadeSettings {
  int16_t ambient = 25;     // glAmbInt
  int16_t zMode = 1;        // glZmode1
  int16_t edgeType = 0;     // glEdgTyp
  int16_t highlight = 0;    // glSmooth
  int16_t scale = 100;      // glScale
  uint8_t cursor3D = 0;     // glCursor3D
  uint8_t showLights = 0;   // glShowLts
  int16_t sunIntensity = 10;  // glSunInt
  uint8_t sunOn = 1;        // glSunOn
  uint8_t sunPos = 0;       // glSunPos
};

#pragma pack(push, 1)
struct GLMiscRec {
  int32_t background;    // Windows RGB
  float overshoot;       // drawing units
  int16_t edgeWidth;     // pixels
  int32_t edgeColour;    // -1: each edge in its entity's colour
  uint8_t bothFaces;
  uint8_t orientNormals;
  uint8_t shadows;
  uint8_t lockAspect;
  uint8_t version;
  uint8_t antiAlias;
};
#pragma pack(pop)
static_assert(sizeof(GLMiscRec) == 20 && std::is_trivially_copyable_v<GLMiscRec>);
static_assert(offsetof(GLMiscRec, overshoot) == 4 && offsetof(GLMiscRec, edgeWidth) == 8);
static_assert(offsetof(GLMiscRec, edgeColour) == 10 && offsetof(GLMiscRec, bothFaces) == 14);
static_assert(offsetof(GLMiscRec, orientNormals) == 15 && offsetof(GLMiscRec, shadows) == 16);
static_assert(offsetof(GLMiscRec, lockAspect) == 17 && offsetof(GLMiscRec, version) == 18);
static_assert(offsetof(GLMiscRec, antiAlias) == 19);

// The record a new drawing gets (background from the INI).
GLMiscRec GLMiscDefaults();

// An old light percentage as a grey colour: 0..100 scaled to 0..255,
// rounded half to even; other values are already colours.
int32_t GLLightPercentToColour(int32_t value);
// The grey of a percentage 0..100 (the caller checks the range).
int32_t GLLightGrey(double percent);

// ---- readers (create what is missing) ----
int32_t GetGLShadeInt(const std::string& name, int32_t def);
std::string GetGLLightName(int32_t n);
point GetGLLightPos(int32_t n);
int32_t GetGLLightColor(int32_t n);
bool GetGLLightOn(int32_t n);
bool GetGLLightShadow(int32_t n);
GLLightRec ReadGLLight(int32_t n);
void ReadGLShadeSettings(GLLights& lights, GLShadeSettings& settings);
void ReadGLMisc(GLMiscRec& rec);
void ReadGLMiscAttr(AtrRecord& attr, GLMiscRec& rec);
std::string GetGLImage();
bool EntReceivesShadows(const EntRecord& e);
bool GetShaderSavePrompt();

// The lights of any drawing (the active one or a reference's space),
// positions through the matrix; creates nothing. Also the lights of the
// O2C export.
void ReadGLLightsOf(TKVAddrSpace* space, const mat4& m, GLLights& lights);
inline void LightsOfDrawing(TKVAddrSpace* space, const mat4& m, GLLights& lights) { ReadGLLightsOf(space, m, lights); }

// The show-lights setting without creating it (missing reads as off).
bool GLShowLightsStored();

// ---- writers (the active drawing; nothing when the attribute is missing) ----
void SetGLShadeInt(const std::string& name, int32_t value);
void SetGLLightName(int32_t n, const std::string& name);
void SetGLLightColor(int32_t n, int32_t colour);
void SetGLLightShadow(int32_t n, bool flag);
// Light n's stored position and switch, which its marker shows
// (SetGLLightPos and SetGLLightOn of shading/settings/light_markers.h
// redraw it): whether the attribute is there, and its new value.
bool GLLightPosStored(int32_t n);
bool GLLightOnStored(int32_t n);
void StoreGLLightPos(int32_t n, point p);
void StoreGLLightOn(int32_t n, bool flag);
void WriteGLMisc(AtrRecord& attr, const GLMiscRec& rec);
// False (message -1248 shown, nothing changed) for a path over 80 characters.
bool SetGLImage(const std::string& path);
void SetEntReceivesShadows(EntRecord& e, bool flag);
void SetShaderSavePrompt(bool flag);

}  // namespace krvn
