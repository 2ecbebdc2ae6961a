// The polyline editor (menu 18): one command state in which the user chooses
// an editing mode with a function key, picks a polyline (kind 25) and then
// the segment, vertex or point the mode needs. The operations themselves
// live beside it: vertex and segment edits (polyline_vertex_edits.h), join,
// explode, break, close and the solid flag (polyline_join.h). After each
// change the editor writes the polyline's perimeter, areas and volume on the
// error line.
//
// Entered with a restricted flag (the first byte of its argument record) the
// editor works on the drawing's last polyline only, offers the vertex and
// segment modes, and hands every other key back to its caller: the key code
// goes into the argument record after the flag byte and the state ends.
//
// The measuring command the editor offers on Shift+F8 (state 202) and PDF
// page bitmaps have not landed: Shift+F8 reports that the state does not
// exist, and no polyline counts as a page bitmap.
#pragma once

#include <cstdint>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "database/poly_vertices.h"
#include "commands/selection.h"

namespace krvn {

inline constexpr int32_t kMenuPolyEdit = 18;

// Sub-states.
enum : int32_t {
  kPeEnd = 0,
  kPeMain = 1,
  kPeInsert = 2,
  kPeDelete = 3,
  kPeMoveVertex = 4,
  kPeMoveSegment = 5,
  kPeBulge = 6,
  kPeReshape = 7,
  kPeMoveCorner = 8,
  kPeExplodeRefused = 9,
  kPeJoin = 10,
  kPeBreak = 11,
  kPeClose = 12,
  kPeSolidFlag = 13,
  kPeMeasureBack = 25,
  kPeExplodeSelect = 26,
  kPeElevation = 28,
};

// Messages of the editor and its operations.
inline constexpr int32_t kMsgPePicked = 482;
inline constexpr int32_t kMsgPePerimeter = 483;
inline constexpr int32_t kMsgPePerimeterVoids = 3569;
inline constexpr int32_t kMsgPeNetArea = 3570;
inline constexpr int32_t kMsgPeVolumeVoids = 3571;
inline constexpr int32_t kMsgPeArea = 3572;
inline constexpr int32_t kMsgPeVolume = 3573;
inline constexpr int32_t kMsgPeNoPolyline = 3593;
inline constexpr int32_t kMsgPeKeyCancels = 3595;
inline constexpr int32_t kMsgPeExplodeRestricted = 3603;
inline constexpr int32_t kMsgPeLayerLocked = 4585;
inline constexpr int32_t kMsgPeWrongPlane = 5306;
inline constexpr int32_t kMsgPeCaption = 1058;
inline constexpr int32_t kMsgNoSuchState = 5;  // second message file

// The argument record of menu 18.
struct PolyEditArgs {
  uint8_t restricted;
  int32_t key;  // restricted: the key handed back
};

// The editor's state record (zero-filled on entry).
struct PolyEditState {
  uint8_t cornerKind;      // 1 fillet, 0 chamfer
  uint8_t liveReadout;     // rubber-band previews show the live area
  int32_t readoutKind;     // 0 none, 1 outline area, 2 outline and voids
  uint8_t previewClosing;
  uint8_t hasVoids;
  uint8_t keepJoined;      // join leaves the joined entities in the drawing
  uint8_t success;
  uint8_t cornerFlags[2];
  ModeRecord selMode;
  int32_t readoutMsg;      // the message that opens the readout text
  double area;             // outline only, absolute
  double netArea;          // outline less voids, absolute
  double perimeter;        // outline and voids
  double volume;
  uint8_t closed;
  int32_t returnStep;
  int32_t step;            // the sub-state
  int32_t pickCount;
  int32_t mode;            // the key code of the current mode
  int32_t prevMode;
  PvertRecord corner1, corner2, prevVert, nextVert, nextNextVert, joinVert, picked;
  point pick1;
  point pick2;
  point segStart, segEnd;
  EntRecord breakResult;
  EntRecord pline;         // the polyline being edited
  EntRecord joinEnt;       // the entity the join or corner modes picked
  EntRecord cornerPline;
  EntRecord voidRec;       // the void of the picked segment
  uint8_t arcDir;
  uint8_t showSettings;
  SelEntsMsgRec selRequest;
  point fence[kFenceRoom];  // the explode selection's fence
  uint8_t inVoid;
  uint8_t savedFlag;
  double savedZ1, savedZ2;
  EntRecord piece1, piece2;
  uint8_t atTop;
  mat4 savedMatrix;
  uint8_t restricted;
  uint8_t highlighted;
  PointRequest request;
  PolyEditArgs* args;      // the caller's argument record
  double cornerValue;      // the radius or distance being typed
  DisRequest disRequest;
};

// Enters the restricted editor on the drawing's last polyline: the caller
// returns *next as its result and reads rec->key (-1: no key came back)
// when the editor returns.
void callPolyEditRestricted(PolyEditArgs* rec, int32_t* next);

int32_t polyedit_state(int32_t menu, uint8_t action, void** record, void** args);
void RegisterPolyEditStates();

// Sets the sub-state for a mode key and writes its prompt; any other key
// gives the main sub-state and no prompt, the exit key the end. keep: only
// the prompt changes; otherwise the previous mode becomes the mode.
void polyedit_setmode(PolyEditState& s, int32_t key, bool keep);
// Picks the polyline to edit at the first pick point: 1 picked, 0 nothing
// found, -1 a polyline of the wrong plane.
int32_t polyedit_pick(PolyEditState& s);
// Measures the polyline again, draws it (erased first unless keepDrawn)
// and writes the readout.
void polyedit_readout(PolyEditState& s, bool keepDrawn);
void polyedit_readtext(const PolyEditState& s);
// Hatches and image fills show as outlines while the editor runs.
void polyedit_fills(bool entering);

// The polyline the restricted editor edits and the break and corner
// operations leave behind, one per drawing (nil when none).
lgl_addr LastPline();
void SetLastPline(lgl_addr a);

// A polyline that frames a PDF page placed as a bitmap: it carries the
// page's name and scale attributes.
bool IsPdfBitmapEnt(const EntRecord& e);
// Frames such a polyline anew: its four corners the page's paper size at
// the drawing's plot scale about its insertion point, stored, and the frame
// no longer drawn from the page's size. Without finish only a page that
// follows its page size is framed; with finish any is, and the page keeps
// its frame as an ordinary image ("PDF2BMPSCL", "PDF2BMPINSPT",
// "PDF2BMPPGHT" and "PDF2BMPPGWD" removed). True when it was framed; e is
// then as stored.
bool UpdatePdfBitmapFrame(EntRecord& e, bool finish);

}  // namespace krvn
