// The cut-wall command, menu 392: plain openings in walls drawn as lines.
// The user picks two points along a wall; the wall-cut engine (menu 391)
// breaks the wall's lines between them and closes the ends with jambs. The
// command repeats until the exit key, with keys for the wall-layer search,
// the two-point wall clean-up and the pick markers.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/point.h"

namespace krvn {

inline constexpr int32_t kMenuCutWall = 392;
inline constexpr int32_t kMsgCutNoWall = 1448;

// The steps the cut-wall and windows commands share around the wall
// search: the wall-layer chooser, the question when the wall layer is
// off, the two-point wall clean-up, and the keys for the all-layers search
// and the pick markers.
struct WallSearchSteps {
  LayerRequest layer;
  AnswerRequest answer;
  int32_t layerPosition;
  uint8_t cleanup[8];
};
// The layer chooser (prompt 1233); the chooser's answer goes to result.
int32_t AskWallLayer(WallSearchSteps& w, int32_t& result);
// The chooser came back: true when done, false when the chosen layer is
// off (it is not taken; the current layer serves until one is chosen).
bool WallLayerTaken(const WallSearchSteps& w);
// The question on the wall layer that is off, and its answer.
int32_t AskWallLayerOn(WallSearchSteps& w);
void WallLayerAnswered(const WallSearchSteps& w);
// The two-point wall clean-up (menu 584 with its first flag set).
int32_t EnterWallCleanup(WallSearchSteps& w);
// F6: flips the all-layers search while the wall-layer search is off.
void FlipAllLayersSearch();
// Shift+F9: flips the openings' pick markers and copies them into the
// pick markers.
void FlipOpeningPickMarkers();

struct CutWallState {
  int32_t subState;       // 0 end, 1 first point, 2 second, 3 cut, 4 wall layer, 5 question, 6 clean-up
  int32_t layerResult;
  uint8_t layerByte;
  uint8_t savedPickMarkers;
  uint8_t done;           // set by the engine when the cut was made
  uint8_t savedCutMode;   // CutCloseEnds at entry
  point points[5];        // first, second, side, and the far face's two corners
  uint8_t busy;
  PointRequest input;
  WallCutRequest cut;
  WallSearchSteps search;
};
static_assert(std::is_trivially_copyable_v<CutWallState>);

int32_t CutWallCommand(int32_t menu, uint8_t action, void** record, void** args);

void RegisterCutWallStates();

// F1 to F10 are 1 to 10, Shift+F1 to Shift+F10 11 to 20; 0 for other keys.
int32_t CutKeySlot(int32_t key);

}  // namespace krvn
