// Areas and volumes as text in the drawing's area unit, with square or cubic
// labels, acres on request, thousands grouping and superscript unit signs.
#pragma once

#include <string>

namespace krvn {

inline constexpr int32_t kMsgSquarePrefix = 4611;
inline constexpr int32_t kMsgCubicPrefix = 4612;
inline constexpr int32_t kMsgSquareFeet = 4359;
inline constexpr int32_t kMsgCubicFeet = 89;
inline constexpr int32_t kMsgSquareInches = 90;
inline constexpr int32_t kMsgCubicInches = 4360;
inline constexpr int32_t kMsgAcres = 1097;
inline constexpr int32_t kMsgSquareMetres = 1331;
inline constexpr int32_t kMsgSquareCentimetres = 1332;
inline constexpr int32_t kMsgSquareMillimetres = 1333;
inline constexpr int32_t kMsgCubicMetres = 1517;
inline constexpr int32_t kMsgCubicCentimetres = 1518;
inline constexpr int32_t kMsgCubicMillimetres = 1519;

// The number alone, in the area places setting, with thousands separators.
void AreaToText(std::string& dest, int max, double value);
// An area in square drawing units, a volume in cubic drawing units.
void AreaToStr(std::string& dest, int max, double area);
void VolumeToStr(std::string& dest, int max, double volume);
std::string AreaToStr(double area);
std::string VolumeToStr(double volume);

// Replaces the square or cubic sign characters of a text by their
// superscript characters when superscript unit signs are on.
void UnitSuperscripts(std::string& text, int max, bool cube, bool second);

}  // namespace krvn
