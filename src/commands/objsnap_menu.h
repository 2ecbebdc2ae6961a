// Menu 515, the object-snap menu: two function-key pages that switch the
// object-snap modes and their settings, and three value requests (the
// division count, the aperture, the offset distance). Every change goes at
// once into the drawing settings, so it is saved with the drawing and used
// by the pick state's snapping.
#pragma once

#include <cstdint>

#include "commands/request_functions.h"

namespace krvn {

inline constexpr int32_t kMenuObjSnap = 515;

// Sub-states of the menu.
enum ObjSnapSubState : int32_t {
  kObjSnapDone = 0,
  kObjSnapPage1 = 1,
  kObjSnapCount = 3,
  kObjSnapAperture = 4,
  kObjSnapPage2 = 5,
  kObjSnapDistance = 6,
};

struct ObjSnapRecord {
  int32_t sub;
  int32_t count;     // the answer of the count request
  int32_t aperture;  // the answers of the aperture and distance requests,
  double distance;   // copied into the settings when they come back
  union {
    EscapeRequest key;
    IntRequest integer;
    DisRequest distance;
  } request;
};

int32_t objsnap_state(int32_t menu, uint8_t action, void** record, void** args);
void RegisterObjSnapMenu();

// lblsetti(key, label, the snap bit is set).
void snap_key_label(int32_t key, int32_t bit, int32_t label);
void snap_bit_flip(int32_t bit);
// The label's caption in double quotes and message 1311 (now set) or 1312
// (now clear) on the error line.
void snap_bit_msg(int32_t bit, int32_t label);
// Marks the hatch lines shown and draws every one of them on the layers
// that are on, until a break.
void pen1_redraw();
// The toggle keys of the page showing (page 1 when key 1 shows label 421,
// page 2 when it shows label 630); true when a page was showing.
bool objsnap_refresh_keys();

inline constexpr int32_t kMsgSnapBitOn = 1311;
inline constexpr int32_t kMsgSnapBitOff = 1312;

}  // namespace krvn
