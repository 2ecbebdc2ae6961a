// The Identify command (menu 533): the user picks any entity and sees what
// it is and its properties, on the error line, the coordinate toolbar and
// the function keys; each key that shows a property also makes it current.
// Repeated picks at one place step through overlapping entities: each
// entity found joins set 13 and is marked unused, so the next pick there
// finds the one below it, and a pick that finds nothing starts over.
// Shift+F8 matches everything, after which Shift+F7 ends Identify and
// queues the keys that start drawing another entity of the same kind.
#pragma once

#include <cstdint>
#include <type_traits>

#include "attributes/identify/identify_reports.h"
#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "database/entity_record.h"
#include "database/symbol_table.h"
#include "display/hatch_records.h"

namespace krvn {

inline constexpr int32_t kMenuIdentify = 533;

// Sub-states.
enum IdentifySub : int32_t {
  kIdEnd = 0,
  kIdPick = 1,
  kIdViewer = 2,
  kIdHatch = 3,
  kIdHatchKeys = 4,
  kIdWallLine = 5,
  kIdWallLineKeys = 6,
  kIdWallWidth = 7,
  kIdWallWidthKeys = 8,
  kIdWallSide = 9,
  kIdWallSideKeys = 10,
  kIdArticles = 11,
  kIdPlaceSymbol = 12,
  kIdEscapeMenus = 1001,
};

// At most this many articles of one entity are offered, one a key.
inline constexpr int kIdentifyArticles = 19;

// Messages and labels of the command.
inline constexpr int32_t kLabelIdentify = 240;
inline constexpr int32_t kMsgIdentifyPick = 580;
inline constexpr int32_t kMsgIdentifyPickNext = 581;
inline constexpr int32_t kMsgLayersSearchedOn = 542;
inline constexpr int32_t kMsgLayersSearchedOff = 543;
inline constexpr int32_t kLabelLayersSearched = 1282;
inline constexpr int32_t kLabelMatchAll = 1143;
inline constexpr int32_t kLabelDrawAnother = 1572;
inline constexpr int32_t kMsgWallLinesMatched = 2311;
inline constexpr int32_t kMsgWallWidthMatched = 2312;
inline constexpr int32_t kMsgWallSideMatched = 2313;
inline constexpr int32_t kMsgWallSideAll = 2124;
inline constexpr int32_t kMsgWallWidth = 517;
inline constexpr int32_t kMsgHatchScaleShown = 2084;
inline constexpr int32_t kMsgHatchAngleShown = 2085;
inline constexpr int32_t kMsgNoHatch = 2086;
inline constexpr int32_t kMsgArticleChosen = 2219;
inline constexpr int32_t kMsgArticleNumber = 2349;

struct IdentifyState {
  int32_t sub;
  uint8_t highlighted;
  uint8_t hasVoids;
  uint8_t identified;
  uint8_t first;
  uint8_t isDimension;
  uint8_t isText;
  uint8_t isAtrText;
  uint8_t hasFill;
  EntPropMapRec map;
  EntRecord ent;
  uint8_t wallSidesDiffer;
  double wallWidth;
  int32_t otherColour;
  int32_t otherWeight;
  uint8_t layersSearched;  // 1 the layers that are on, 0 the active layer
  int32_t undoToken;
  uint8_t editAfterwards;
  uint8_t matched;
  uint8_t hasHatch;
  HatchRec hatch;
  uint8_t hasArticles;
  int32_t articleCount;
  lgl_addr articles[kIdentifyArticles];
  int32_t article;         // the chosen one, 1-based; 0 none
  int32_t escapeReturn;    // the sub-state the escape menus return to
  int32_t escapeKey;
  SymRec sym;              // the picked instance's symbol, placed again
  PointRequest pick;
  EscapeRequest esc;
  ValueRequest value;
  SymPlaceRequest place;
};
static_assert(std::is_trivially_copyable_v<IdentifyState>);

int32_t IdentifyMenu(int32_t menu, uint8_t action, void** record, void** args);

// Queues the keys that start drawing another entity like e, to be read in
// order.
void IdentifyEditKeys(const EntRecord& e);

// Walks the picked wall-side line's group for a member on the other side;
// true when its colour or weight differs, which it then remembers.
bool WallSidesDiffer(IdentifyState& s);

// Identify is running (from entering it to its end).
bool IdentifyActive();
// The running Identify's record (the command arena never moves), null while
// none runs.
const IdentifyState* RunningIdentify();

void RegisterIdentifyStates();

}  // namespace krvn
