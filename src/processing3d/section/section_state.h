// The section command's state record (menu 1127) and the engine's view of
// it. The record lives in the command-state arena: plain data only, the
// working lists of a pass live in the pass (section_run.h).
#pragma once

#include <cstdint>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "geometry/matrix.h"
#include "processing3d/section/section_settings.h"

namespace krvn {

inline constexpr int32_t kMenuSection = 1127;

// The command's states.
enum SectionStep : int32_t {
  kSecDone = 0,
  kSecMenu = 1,
  kSecMenuEmpty = 4,
  kSecPlace = 5,
  kSecTargetLayer = 8,
  kSecNewLayer = 9,
  kSecChooseLine = 10,
  kSecDrawPolyline = 11,
  kSecSideFirst = 15,
  kSecSideSecond = 16,
  kSecTypeDirection = 17,
  kSecDraw3DFirst = 18,
  kSecDraw3DSecond = 19,
  kSecViewingSide = 26,
  kSecTypeDirection2 = 27,
  kSecUpdateFirst = 90,
  kSecUpdateFromLine = 91,
  kSecUpdateSelect = 95,
  kSecUpdateSelectFromLine = 96,
  kSecUpdateLast = 99,
  kSecEscape = 100,
  kSecBackground = 200,
  kSecBackgroundUpdate = 201,
  kSecBackgroundUpdateFromLine = 202,
};

// Room for the fence of the update menu's selection.
inline constexpr int32_t kSectionFenceRoom = 515;

// The section an update works on, found when one of its entities is
// picked in the update menu (modes 2 to 5).
struct SectionFound {
  uint8_t name[13];  // the section-data attribute's name: length byte + 12
  point placement;   // where the section lies now
  SectionSettings settings;
  lgl_addr target;
  EntRecord cutLine;
  mat4 viewToWorld, worldToView;
  int32_t number;
};

struct SectionStateRecord {
  int32_t ReturnState;  // the state to resume after the global escape
  int32_t Substate;
  int32_t ErrorMsg;
  int32_t ExitState;  // where the exit key of state 10 goes (0 ends the command)
  ModeRecord Mode;
  ModeRecord UpdMode;
  SectionSettings Settings;
  point PickPoint;
  EntRecord CutLine;
  point LineStart, LineEnd;
  uint8_t CutSegmentArc;  // the chosen polyline segment: 0 straight, 1 arc counter-clockwise, 2 clockwise
  point ExtMin, ExtMax, ExtCentre;
  EntRecord Arrow[2];
  uint8_t ArrowsShown;
  lgl_addr TargetLayer;
  uint8_t NewLayerName[133];
  uint8_t CutLineNumbered;
  uint8_t HasOutput;
  mat4 SectionMatrix;
  double RunStamp;
  EntRecord WorkEntity;
  mat4 ViewToWorld;
  mat4 WorldToView;
  // The native path of the temporary folder, found at the command's first
  // run and kept while it exists: finding it reads the program's settings
  // and every folder on the way. Empty until then, or when too long.
  char TempFolder[1024];
  uint8_t UpdateMode;
  int32_t UpdateNumber;
  uint8_t BackgroundOnly;
  double SavedHatchScale;
  double SavedHatchAngle;
  int32_t UndoToken;
  uint8_t NestedUndo;
  uint8_t SuspendDuringSection;
  double Angle;  // the typed direction (aligned for the angle input)
  int32_t LayerPosition;
  int32_t LayerModeCell;
  // The polyline input's chain while a cut line is drawn.
  uint8_t PlStart, PlClosed, PlFilled, PlMode;
  lgl_addr PlFirst, PlLast;
  SectionFound Found;
  // The background step: its temporary layer and the offset the section
  // was placed with.
  lgl_addr BgLayer;
  point BgOffset;
  point Fence[kSectionFenceRoom];
  union {
    PointRequest point;
    DisRequest angle;
    LayerRequest layer;
    FieldRequest field;
    ValueRequest value;
    PlineRequest pline;
    SelEntsMsgRec select;
    Hide1034Request hide;
  } Request;
};

// The section settings record as a field of the state: copies, never
// references (the records are packed).
inline SectnParms& Parms(SectionStateRecord& s) { return s.Settings.parms; }

}  // namespace krvn
