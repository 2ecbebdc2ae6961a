// The Layers menu (menu 519) and the layer commands it enters: layers on
// and off (522), new layers (523), layer colour (524), rename (525),
// current layer (526) and clear layer (527); with the in-menu actions
// (this layer only, all layers on, lock and unlock, new layer by name, the
// layer-redraw switch) and the two layer switches other commands share.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/lgl_addr.h"
#include "core/text_files.h"

namespace krvn {

inline constexpr int32_t kMenuLayers = 519;
inline constexpr int32_t kMenuLayersOnOff = 522;
inline constexpr int32_t kMenuNewLayers = 523;
inline constexpr int32_t kMenuLayerColour = 524;
inline constexpr int32_t kMenuLayerRename = 525;
inline constexpr int32_t kMenuCurrentLayer = 526;
inline constexpr int32_t kMenuClearLayer = 527;

inline constexpr int32_t kMsgLayerTurnedOff = 299;
inline constexpr int32_t kMsgWasCurrent = 1479;
inline constexpr int32_t kMsgLayerTurnedOn = 298;
inline constexpr int32_t kMsgOnlyLayerOn = 297;
inline constexpr int32_t kMsgNameProposal = 304;
inline constexpr int32_t kMsgNewNamePrompt = 305;
inline constexpr int32_t kMsgLayerLimitHead = 4310;
inline constexpr int32_t kMsgLayerLimitTail = 4311;
inline constexpr int32_t kMsgLayersMadeHead = 307;
inline constexpr int32_t kMsgLayersMadeTail = 1294;
inline constexpr int32_t kMsgNewLayersPrompt = 1293;
inline constexpr int32_t kMsgLayerCleared = 302;
inline constexpr int32_t kMsgLayerLockedNow = 2470;
inline constexpr int32_t kMsgLayerUnlockedNow = 2471;
inline constexpr int32_t kMsgLayerRedrawOn = 1396;
inline constexpr int32_t kMsgLayerRedrawOff = 1397;

// Switches the layer off and says so on the error line (with message 1479
// when it was the current layer); its entities leave the window while the
// layer-redraw switch is on.
void LyrTurnOff(lgl_addr addr, bool wasCurrent);
// Makes the first layer that is on after the current one (wrapping round)
// current; the current layer stays when no other layer is on.
void LyrCurrToNextOn();
// Menu 523's work: up to `wanted` new layers after the last, each on, with
// the current layer's defaults and the next default name not in use; stops
// at the layer limit (message 4310, the limit, 4311) or when no layer can
// be made. One undo step.
void NewLayersNumbered(int32_t wanted);
// Draws (or erases) the entities of one layer in the window.
void DrawLayerEntities(lgl_addr layer, bool draw);

// The state record of menu 519.
struct LayersMenuRecord {
  int32_t sub;
  int32_t enter;                 // the menu a key enters
  EscapeRequest escape;
  LayerRequest layer;
  int32_t position;
  int32_t mode;
  AnswerRequest answer;
  FieldRequest field;
  uint8_t proposal[81];          // short string of 80
  uint8_t typed[133];            // short string of up to 132
  int32_t undoToken;
  // Layer sets (Shift+F5): all layers or only those that are on, with the
  // saved views, with the sheets; set each time the menu is entered.
  uint8_t setAll;
  uint8_t setViews;
  uint8_t setSheets;
  FileNameRequest setFile;
  uint8_t setName[256];          // short strings
  uint8_t setPath[256];
  // A set of the older format is read over several sub-states with its
  // control file open: its layer-file count, the file being read and the
  // layer it goes into.
  TFileCtlRec setControl;
  int32_t setCount;
  int32_t setCounter;
  lgl_addr setLayer;
  LayerFileRequest setLoad;
};
static_assert(std::is_trivially_copyable_v<LayersMenuRecord>);

// Layer sets from the Layers menu: the sub-menu, the options, writing,
// reading and deleting a set.
inline constexpr int32_t kLabelLayerSets = 1195;
inline constexpr int32_t kMsgLayerSetExt = 4315;
inline constexpr int32_t kMsgLayerSetFolderFailed = 1150;

// The state record shared by menus 522 to 527.
struct LayerCommandRecord {
  int32_t sub;
  int32_t position;
  int32_t mode;
  LayerRequest layer;
  lgl_addr chosen;
  AnswerRequest answer;
  FieldRequest field;
  IntRequest count_request;
  ClrRequest colour_request;
  int32_t count;
  int32_t colour;
  uint8_t text[133];
};
static_assert(std::is_trivially_copyable_v<LayerCommandRecord>);

int32_t LayersMenu(int32_t menu, uint8_t action, void** record, void** args);
int32_t LayerCommand(int32_t menu, uint8_t action, void** record, void** args);

void RegisterLayerMenuStates();

}  // namespace krvn
