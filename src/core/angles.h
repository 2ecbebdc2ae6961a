// Angles and bearings as text in the drawing's angle type, their parsers,
// the normalisation into one turn and the roof-pitch texts. Angles are
// doubles in radians, counter-clockwise from the positive x axis.
#pragma once

#include <cstdint>
#include <string>

namespace krvn {

enum : int32_t {
  kAngleDms = 0,
  kAngleBearing = 1,
  kAngleAzimuthDms = 2,
  kAngleDecimalDegrees = 3,
  kAngleRadians = 4,
  kAngleGradians = 5,
};

inline constexpr int32_t kMsgNorth = 50;  // 51 south, 52 east, 53 west
inline constexpr int32_t kMsgMinutesTooLarge = 104;
inline constexpr int32_t kMsgSecondsTooLarge = 1018;
inline constexpr int32_t kMsgDegreeSignCode = 1318;
inline constexpr int32_t kMsgRadiansSign = 4609;
inline constexpr int32_t kMsgGradiansSign = 4610;
inline constexpr int32_t kMsgSlopeVertical = 5094;

// Into [0, 2 pi). A NaN or infinite angle becomes 0.
void angnorm2pi(double& a);

// Display text: absolute angles are measured from the base angle, clockwise
// when the drawing says so; unitSign adds the degree (radian, gradian) sign.
void cvangstx(std::string& dest, int max, bool relative, bool unitSign, double angle);
std::string cvangstx(bool relative, bool unitSign, double angle);
void cvangst(double angle, std::string& dest, int max);

// Editable text of the angle, normalised first.
void ang2str(double angle, std::string& dest, int max, bool relative, bool fixed);
std::string ang2str(double angle, bool relative, bool fixed = false);

// true when the text is an angle in the drawing's angle type. Types 0 to 2
// are normalised into [0, 2 pi) when asked; 3 stays in degrees, 4 radians,
// 5 is converted from gradians.
bool Str2Ang(const std::string& text, bool relative, double& value, bool normalise = true);
// An expression or a typed angle; in decimal degrees the result is turned
// into radians. The text comes back with the marker of an expression error.
bool Str2ParserAng(std::string& text, bool relative, double& value, bool& isExpression);

// Roof pitch: rise per 12 (or decimal degrees in metric and decimal units),
// ratio and percent; each with its prefix message.
void cvslopest(std::string& prefix, int prefixMax, std::string& value, bool roofForm, double angle, int valueMax);
void cvslopeRatio(std::string& prefix, int prefixMax, std::string& value, bool roofForm, bool isSigned,
                  double angle, int valueMax);
void cvslopePercent(std::string& prefix, int prefixMax, std::string& value, bool roofForm, double angle,
                    int valueMax);
void strcat_pitch(std::string& dest, int max, bool isSigned, double angle);

}  // namespace krvn
