// Flattening a view into 2D lines (menu 1007): what the current view shows
// becomes plain lines at z 0, drawn through the pipeline, or a layer of such
// lines the hidden-line command made is taken over; the user then puts the
// result into the current layer, a new layer, a layer file or the clipboard,
// optionally moved by a picked offset first.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/layers.h"
#include "views3d/zoom_window.h"

namespace krvn {

inline constexpr int32_t kMenuFlattenView = 1007;

inline constexpr int32_t kLabelFlattenLevel = -6;
inline constexpr int32_t kLabelFlatToCurrentLayer = -66;
inline constexpr int32_t kLabelFlatToNewLayer = -67;
inline constexpr int32_t kLabelFlatToLayerFile = -36;
inline constexpr int32_t kLabelFlatToClipboard = -530;
inline constexpr int32_t kLabelFlatMoveFirst = -501;
inline constexpr int32_t kLabelFlatNewLayerAlone = -542;
inline constexpr int32_t kMsgFlattenPrompt = -192;
inline constexpr int32_t kMsgFlattening = -189;
inline constexpr int32_t kMsgFlatLayerNamePrompt = -585;
inline constexpr int32_t kMsgFlatShowLayerQuestion = -352;
inline constexpr int32_t kMsgFlatBasePoint = -193;
inline constexpr int32_t kMsgFlatSecondPoint = -194;
inline constexpr int32_t kMsgFlatEntitiesMoved = -63;
inline constexpr int32_t kMsgFlatNewLayerMade = -342;
inline constexpr int32_t kMsgFlatNewLayerShown = -343;
inline constexpr int32_t kMsgFlatCancelling = -83;
inline constexpr int32_t kMsgFlatCancelled = -52;
inline constexpr int32_t kMsgFlatLayerFileWritten = -462;
inline constexpr int32_t kMsgFlatLayerFileWrittenEnd = -463;
inline constexpr int32_t kMsgFlatNewLayerName = 102;
inline constexpr int32_t kMsgFlatLinesCounted = 133;
inline constexpr int32_t kMsgFlatLinesCountedEnd = 134;
inline constexpr int32_t kMsgFlatLayerFileFilter = 4146;
inline constexpr int32_t kMsgFlatLayerFileTitle = 1411;
inline constexpr int32_t kMsgFlatFileExists = 401;
inline constexpr int32_t kMsgFlatFileExistsEnd = 96;
inline constexpr int32_t kMsgFlatOverwritePrompt = 1370;
inline constexpr int32_t kMsgFlatWritingLayer = 311;
inline constexpr int32_t kMsgFlatWritingLayerEnd = 312;
inline constexpr int32_t kMsgFlatLayerNameUsed = 1178;
// Some lines could not be moved out of the result layer: it stays, with
// them, as a layer of the drawing.
inline constexpr int32_t kMsgFlattenLeftOnLayer = -1902;

inline constexpr int32_t kLayerFileFolder = 8;
inline constexpr int32_t kFlattenClipboardSet = 10;

struct FlattenRecord {
  int32_t state;
  int32_t returnState;
  uint8_t resultExists;  // the result layer is real and goes when cancelled
  uint8_t makeFromView;  // mode 1: the lines are made on demand
  point offset;
  uint8_t moveOn;
  LyrRecord result;
  uint8_t defaultName[256];
  uint8_t fullPath[256];
  uint8_t chosenPath[256];
  uint8_t baseName[256];
  uint8_t enteredName[89];
  point basePoint;
  point secondPoint;
  int32_t key;
  union {
    PointRequest pick;
    FieldRequest field;
    AnswerRequest answer;
    FileNameRequest file;
    SymReloadRequest layerFile;
    ZoomRectArgs zoom;
    uint8_t clip[8];
  } request;
};
static_assert(std::is_trivially_copyable_v<FlattenRecord>);

// Draws every visible entity of the layers that are on through the current
// view into lines on the result layer; false when the user interrupted it
// or a line could not be stored. count: the entities drawn.
bool view_flatten(lgl_addr resultLayer, point offset, bool move, int32_t& count);

// The layer's name; with the long name its "*KVLYRNAMEX" text follows.
// Trimmed of blanks, cut to maxLen.
std::string layer_fullname(lgl_addr layer, bool withLongName, int maxLen);

// The entities of one layer into another, drawn; count grows by every
// entity met. The answer is the number that could not be moved.
int32_t lyr_moveents(lgl_addr source, lgl_addr target, int32_t& count, bool byAttribute, bool draw);

int32_t FlattenViewCommand(int32_t menu, uint8_t action, void** record, void** args);
void RegisterFlattenView();

}  // namespace krvn
