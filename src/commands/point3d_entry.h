// The 3D point entry (menu 1043): the input state through which the 3D
// commands and macros obtain one three-dimensional point. The user picks a
// point in the drawing window, or presses the space bar and types three
// values in one of six input styles: cartesian, cylindrical or spherical,
// each relative to the reference point or absolute from the drawing's fixed
// reference point. Insert steps through the styles. While the pick waits a
// tripod of the world axes follows the cursor and the coordinate toolbar
// reads the cursor in the current style.
//
// Only the relative cartesian style moves the reference point to its
// result; the other five leave it where it was.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <type_traits>

#include "commands/function_labels.h"
#include "commands/request_functions.h"
#include "core/point.h"
#include "display/pipeline.h"

namespace krvn {

inline constexpr int32_t kMenuPoint3D = 1043;
inline constexpr int32_t kDragAxisTripod = 34;
inline constexpr int32_t kInputStyles3D = 6;
// The pick mode the entry asks its points with.
inline constexpr int32_t kPoint3DPickMode = 4;
inline constexpr int kPoint3DLabelWidth = 81;

// Messages: the style's label is -(660 + style), the style switch reports
// -(640 + style).
inline constexpr int32_t kMsgStyleLabelBase = 660;
inline constexpr int32_t kMsgStyleChangedBase = 640;

// The keys the pick hands back that the entry handles itself.
inline constexpr int32_t kKeyNextStyle = 338;  // Insert
inline constexpr int32_t kKeyTypedEntry = 32;  // space

// The states of the entry: 0 done, 1 the pick waits, 2..19 the typed values
// of the six styles, three states a style.
inline constexpr int32_t kPoint3DDone = 0;
inline constexpr int32_t kPoint3DPick = 1;

// The state record; the arena zero-fills it.
struct Point3DRecord {
  int32_t state;
  double radius;
  double angle1;  // plan angle, radians
  double angle2;  // elevation of the spherical styles, radians
  double x, y, z;
  point base;     // the reference point when typing started
  uint8_t labels[kInputStyles3D][kPoint3DLabelWidth + 1];  // short strings
  uint8_t savedOrtho;
  PipeCtx drag;
  PointRequest pick;
  DisRequest value;  // the typed value's request
  // The typed state a code chosen during it left, and the field's text as
  // the user left it; asked again, holding that text, when the view
  // navigation that took the code comes back.
  int32_t resumeState;
  uint8_t resumeText[256];  // short string
  // The caller's keys and prompt as the space bar found them: the value
  // states label the keys and prompt their own, and a typed entry left
  // with Escape gives the pick back as the caller had asked for it.
  LabelSet callerKeys;
  uint8_t callerPrompt[256];  // short string
};
static_assert(std::is_trivially_copyable_v<Point3DRecord>);

int32_t Point3DState(int32_t menu, uint8_t action, void** record, void** args);
// The caller's record gets kind 0 and the key and event code of the last
// pick; the entry is done. The caller's point is written first.
void Point3DFinish(Point3DRecord& r, PointRequest& caller);

// A value of the typed entry is being asked.
bool Point3DTyping(const Point3DRecord& r);
// A code took over the typed value: the value states above the entry are
// gone. The entry keeps the state and the text, and asks for its point as
// at a plain prompt, with a pick that ends once the navigation comes back;
// the result is that pick's menu number.
int32_t Point3DTypingLeft(Point3DRecord& r, PointRequest* caller, const std::string& text);
// The pick handed the code on without the navigation: it reaches the
// caller as from a plain prompt, and the typed value is not given back.
void Point3DTypingDropped(Point3DRecord& r);

// Escape in a typed value: the value states above the entry are gone.
// Nothing typed is kept and the entry waits for its point again under the
// caller's keys and prompt; the result is that pick's menu number.
int32_t Point3DTypingEscaped(Point3DRecord& r, PointRequest* caller);

// The exported 3D point request: as menu3dPoint, then the flag becomes the
// request's input-flag byte.
uint8_t getpoint3(uint8_t flag, PointRequest* rec, int32_t* next);

// The entry is waiting for a pick: the readout, the style switch and the
// status toolbar behave as in 3D meanwhile.
bool Point3DEntryOn();
// The six labels of the running entry; null while none runs.
const uint8_t (*CoordLabels3D())[kPoint3DLabelWidth + 1];
// The window's last picked point in view coordinates.
point Point3DLastViewPoint();

// The reference point of relative input.
point getrefpnt();
void setrefpnt(point p);

// Sets the 3D input style and reports it on the error line.
void SetInputStyle3D(int32_t style);

// The four coordinate-toolbar texts for the cursor at (x, y) in the current
// 3D style: three captions with their values and one blank.
std::array<std::string, 4> Point3DReadoutFields(double cursorX, double cursorY);
// The cursor readout of the drawing window while the entry waits.
void Point3DReadout(double cursorX, double cursorY);

// The tripod drag of mode 34: the world axes from the cursor as the view
// shows them, x in colour 2, y in 4, z in 3, with their letters when the
// drawing asks for drag feedback.
void DrawAxisTripod(point cursor);
void TripodStroke(point a, point b, int32_t colour);
void TripodLetterX(point c, int32_t colour);
void TripodLetterY(point c, int32_t colour);
void TripodLetterZ(point c, int32_t colour);

// Binds menu 1043 and the tripod's drag mode.
void RegisterPoint3DEntry();

}  // namespace krvn
