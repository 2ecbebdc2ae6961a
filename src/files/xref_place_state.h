// The reference placement command (menu 596): a drawing file is chosen (or
// the drawing itself, or a name comes with the command), bound once, and
// its outline box follows the cursor until a point places the instance with
// its attributes, clip box and nested references. Scale, centring,
// clip-on-place, nesting, repeat and the instance flags are function keys.
#pragma once

#include <cstdint>
#include <string>

#include "commands/dialog_commands.h"
#include "commands/request_functions.h"
#include "core/point.h"
#include "database/entity_record.h"

namespace krvn {

inline constexpr int32_t kMenuXrefPlace = 596;

// Message and label numbers.
inline constexpr int32_t kLevelXrefPlace = 1007;
inline constexpr int32_t kPromptXrefPlace = 3122;
inline constexpr int32_t kPromptXrefScale = 3121;
inline constexpr int32_t kLabelXrefAngle = 414;
inline constexpr int32_t kLabelXrefDynamic = 642;
inline constexpr int32_t kPromptXrefDynamic = 3123;
inline constexpr int32_t kMsgXrefZeroScale = 1620;
inline constexpr int32_t kMsgXrefKindWaits = 9482;
inline constexpr int32_t kLabelXrefAskName = 1304;
inline constexpr int32_t kPromptXrefName = 4907;

// The placement options. They are stored with the drawing (the fields of
// core/xref_place_settings.h) and follow the user from one placement to
// the next.
struct XrefPlaceOptions {
  double angle = 0;
  double scale = 1;
  bool dynamicRotation = false;
  bool centre = false;
  bool clipOnPlace = false;
  bool openManager = false;
  bool textFlag = false;
  bool repeat = false;
  bool askName = false;
  bool viewLink = false;
  bool flag1 = false;
  bool flag2 = false;
};
XrefPlaceOptions XrefPlacing();
void SetXrefPlacing(const XrefPlaceOptions& o);

// Placement kinds of the state record.
inline constexpr int32_t kPlaceAtPoint = 1;
inline constexpr int32_t kPlaceAtOrigin = 2;

struct XrefPlaceStateRec {
  int32_t step;
  int32_t kind;
  int32_t savedKey;
  int32_t returnStep;
  point insert;
  point base;
  point boxMin;
  point boxMax;
  double value;
  uint8_t self;
  uint8_t prepared;
  uint8_t fileName[256];
  uint8_t displayName[256];
  EntRecord inst;
  union {
    PointRequest pick;
    RealRequest real;
    DisRequest angle;
    ValueRequest escape;
    FieldRequest name;
  } request;
};

// The file dialog of references: drawing files from PATH_XREF. False when
// cancelled. Tests replace the dialog.
using ReferenceFilePicker = bool (*)(int32_t kind, std::string& file);
bool PickReferenceFile(int32_t kind, std::string& file);
void SetReferenceFilePicker(ReferenceFilePicker picker);

// A fresh instance record bound to the file (self: the drawing itself),
// not yet stored. False when it cannot be bound.
bool xref_prepare(EntRecord& e, const std::string& file, bool self);
// The reference attributes of a new instance.
void xref_new_attrs(EntRecord& e, const std::string& file, double scale, const std::string& displayName);
void xref_new_clip_attrs(EntRecord& e, point min, point max, bool on);
// Creates the prepared instance: the matrix from base point to insertion
// point with scale and angle, its attributes, clip box and nested
// references; one undo step. The stored instance's address.
// displayName is stored as "DISPNAME" when not empty and not the file's
// name; a placement picked in a parallel 3D view lies in the view's plane.
lgl_addr xref_place(EntRecord& e, const std::string& file, point base, point insert, double scale, double angle,
                    const std::string& displayName = std::string());

int32_t XrefPlaceState(int32_t menu, uint8_t action, void** record, void** args);
void RegisterXrefPlaceStates();

}  // namespace krvn
