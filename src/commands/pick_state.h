// Menu 3, the standard pick state: how nearly every command obtains a point.
// A command fills a PointRequest with callGetpoint and returns 3; the pick
// waits on its own record and ends with a point or a key in the request.
// Meanwhile it offers object snap (by click option, Shift or middle click,
// Ctrl+Shift, snap letters, the snap popup), typed coordinates through the
// distance and angle states (menus 13 and 15), the snap popup's follow-ups,
// linking an entity to a saved view, the selection-set menu (561) and the
// hand-off of navigation keys to the view-navigation state (6000).
//
// The calling command's preview is saved on entry and put back each time the
// pick waits, so rubber bands keep following the cursor while a point is
// asked for; typed entry and sub-states clear it.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/escape_input_state.h"
#include "commands/function_labels.h"
#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "geometry/matrix.h"

namespace krvn {

inline constexpr int32_t kMenuPick = 3;
inline constexpr int32_t kMenuSelSets = 561;
inline constexpr int32_t kMenuViewNavigation = 6000;

// Prompts of typed coordinates and of the snap-popup follow-ups.
inline constexpr int32_t kMsgTypedDistanceAnchor = 970;
inline constexpr int32_t kMsgTypedAngleAnchor = 971;
inline constexpr int32_t kMsgTypedDistanceOrigin = 972;
inline constexpr int32_t kMsgTypedAngleOrigin = 973;
inline constexpr int32_t kMsgTypedXOffset = 974;
inline constexpr int32_t kMsgTypedYOffset = 975;
inline constexpr int32_t kMsgTypedX = 976;
inline constexpr int32_t kMsgTypedY = 977;
inline constexpr int32_t kMsgSnapXOffset = 5865;
inline constexpr int32_t kMsgSnapYOffset = 5866;
inline constexpr int32_t kMsgSnapDistance = 6448;
inline constexpr int32_t kMsgSnapLetters1 = 1140;
inline constexpr int32_t kMsgSnapLetters2 = 1141;
inline constexpr int32_t kMsgNoNavigationInPlan = 1593;
inline constexpr int32_t kMsgLinkViewPrompt = -882;
inline constexpr int32_t kLabelLinkViewLevel = 36;
inline constexpr int32_t kLabelLinkViewExit = 233;

// The attribute that links an entity to a saved view by the view's name.
inline constexpr const char* kLinkViewAtr = "KV-LVIEW";

// Codes the pick reads beyond input_delivery.h's.
inline constexpr int32_t kKeySelSetMenu = 5000;
inline constexpr int32_t kKeyEndsWhenAsked = 552;
inline constexpr int32_t kKeyPlanNavigation = 384;
inline constexpr int32_t kKeyNotNavigation = 10000;
inline constexpr int32_t kKeySnapLetterBase = 511;  // letter at position p gives p + 511
inline constexpr int32_t kKeyCharCodeBase = 15000;

// Sub-modes of the pick.
enum PickSubMode : int32_t {
  kPickFinished = 0,
  kPickWaiting = 1,
  kPickPolarAnchorDistance = 2,
  kPickPolarAnchorAngle = 3,
  kPickPolarOriginDistance = 4,
  kPickPolarOriginAngle = 5,
  kPickOffsetX = 6,
  kPickOffsetY = 7,
  kPickAbsoluteX = 8,
  kPickAbsoluteY = 9,
  kPickNavigation = 10,
  kPickLinkView = 11,
  kPickCursorDistance = 12,
  kPickSnapDistance = 13,
  kPickSnapX = 14,
  kPickSnapY = 15,
  kPickSnapAngle = 16,
  kPickSnapAngleDistance = 17,
  kPickSelSets = 18,
  kPickSnapXY_X = 19,
  kPickSnapXY_Y = 20,
  kPickSnapFromPoint = 21,
};

// Snap-popup types the drawing window's popup sets before it delivers code 50.
enum SnapPopupType : int32_t {
  kSnapGetX = 1,
  kSnapGetY = 2,
  kSnapGetAngle = 3,
  kSnapGetXDistance = 4,
  kSnapGetYDistance = 5,
  kSnapGetAngleAngle = 6,
  kSnapGetNearestPoint = 7,
  kSnapGetRadiusPoint = 8,
  kSnapGetCenter = 9,
  kSnapGetQuadrantPoint = 10,
  kSnapGetCentroid = 11,
  kSnapGetPerpendicularPoint = 12,
  kSnapGetTangentPoint = 13,
  kSnapGetXYDistance = 14,
  kSnapGetAngleDistance = 15,
  kSnapGetMidpoint = 16,
  kSnapMarkerShown = 100,
};

// Direct-key mode of the pick that runs: digits, space and Insert come back
// as keys instead of starting typed entry.
extern uint8_t direct_keys;

// The drawing options the pick obeys. Their places in the drawing settings
// are not known yet: until they are, they live here, all off but the digits
// (pick_state.cpp's starting options).
struct PickOptions {
  uint8_t snap_on_click = 0;        // a plain click snaps ...
  uint8_t snap_on_click_ends = 0;   // ... when one of these two is on too
  uint8_t snap_on_click_near = 0;
  uint8_t comma_as_key = 0;         // ",", "-" and "." go through the letter lookup
  uint8_t minus_as_key = 0;
  uint8_t point_as_key = 0;
  uint8_t digits_start_entry = 0;   // typed digits start typed coordinates
  uint8_t chars_as_codes = 0;       // typed characters come back as 15000 + code
  uint8_t coords_shown = 0;         // picked points go to the coordinate readout
  uint8_t snap_relative = 0;        // typed angles follow the layer's snap angle
  int32_t typed_entry_mode = 0;     // 0 polar/anchor, 1 polar/origin, 2 offset, 3 absolute, 4 along the cursor
};
PickOptions& PickOpts();

// What the pick reads and keeps of the drawing window beyond the surface's
// input part.
struct PickWindowState {
  int32_t snap_type = 0;          // the snap popup's choice (SnapPopupType)
  lgl_addr popup_entity{};        // the entity under the snap popup
  double cursor_direction = 0.0;  // radians
  uint8_t keys_11_12_reserved = 0;  // an Alt-click option keeps keys 11 and 12 for itself
  uint8_t keep_5000 = 0;          // key 5000 is not the selection-set menu
  uint8_t navigation_key = 0;     // a key went to the view-navigation state
  uint8_t last_pick_snapped = 0;
  uint8_t symbol_browser_clicks = 1;  // the symbol browser takes clicks
  // On while the plotter shows its layout sheet and waits in one of its
  // layout menus: a Ctrl+right click then opens the plot-layout popup. The
  // plotter keeps it as its layout hover mode.
  bool plot_layout_mode = false;
};
PickWindowState& PickWindow();

// What the pick needs of subsystems that find entities and snap points. The
// defaults find nothing, so every snap falls back as a failed snap does.
class PickServices {
 public:
  virtual ~PickServices() = default;
  // Object snap at the point within the aperture; true with the point.
  virtual bool ObjSnapAt(point& /*pt*/, int32_t /*flag*/, int32_t /*mode*/) { return false; }
  // The same in the second view, by its own routine.
  virtual bool SecondViewSnap(point& /*pt*/) { return false; }
  virtual bool CursorInSecondView() { return false; }
  // The entity nearest the point within the aperture.
  virtual bool EntNearCursor(const point& pt, EntRecord& e);
  // The point of a snap-popup type 7 to 13 on the entity, from the cursor
  // and the reference point.
  virtual bool PopupPoint(int32_t /*type*/, lgl_addr /*entity*/, const point& /*cursor*/, const point& /*ref*/,
                          point& /*out*/) {
    return false;
  }
  virtual void Highlight(const EntRecord& /*e*/, bool /*on*/) {}
  // 0 the entity popup, 1 the plot popup, at the mouse position.
  virtual void ShowPopup(int32_t /*which*/) {}
  virtual void ShowCoords(const point& /*pt*/) {}
};
PickServices& ThePickServices();
// Installs the services (null puts the defaults back). The caller keeps them alive.
void SetPickServices(PickServices* services);

// The calling command's preview, kept while the pick runs.
struct PreviewState {
  uint8_t rubber_box;
  uint8_t rubber_line;
  int32_t drag_mode;
  point ref_point;
  uint8_t font1;
  uint8_t font2;
};
void preview_save(PreviewState& out);
void preview_restore(const PreviewState& saved);
// Ends every preview and erases what it drew.
void preview_clear();
// As preview_clear, but the drag modes 108, -109, 112 and 1003 keep running.
void preview_clear_keep();
bool preview_running();

// origin + distance along angle, the angle turned by the snap angle in force.
point polar_pt(const point& origin, double angle, double distance);

// The pick's own record; the arena zero-fills it.
union PickSubRequest {
  DisRequest dis;
  FieldRequest field;
  ValueRequest value;
  SelSetRequest selSet;
};

struct PickStateRecord {
  SelfRequest Request;  // the next event lands here
  uint8_t Snapped;      // an object snap gave the point during this pick
  int32_t SubMode;
  double Distance;      // typed values: distance, x offset or x
  double Angle;         // angle, y offset or y
  point Origin;
  LabelSet Labels;      // the caller's labels while sub-states run
  uint8_t SavedDirectKeys;
  EntRecord Entity;     // the entity under an Alt-click
  uint8_t ViewName[134];  // short string
  lgl_addr ViewListPos;   // first saved view on the keys
  uint8_t ViewPrevPage;
  uint8_t ViewNextPage;
  lgl_addr ViewKeys[10];
  mat4 SnapMat;           // turns the snap frame into the drawing
  mat4 SnapInv;
  uint8_t Comment;
  uint8_t SavedSymbolClicks;
  PickSubRequest Sub;
  PreviewState Preview;
  uint8_t LabelsSaved;
  // The typed value a code chosen during it left, and the field's text as
  // the user left it; asked again, holding that text, when the code started
  // no other command.
  int32_t ResumeSubMode;
  uint8_t ResumeText[256];  // short string
  uint8_t SavedPrompt[256];  // short string: the caller's prompt while sub-states run
};
static_assert(std::is_trivially_copyable_v<PickStateRecord>);

int32_t pick_state(int32_t menu, uint8_t action, void** record, void** args);

// A code chosen from a menu, a toolbar or an alias while the pick's typed
// value is open, and not one the entry takes (its function keys, the keys of
// the field, the refresh codes): the entry is cancelled and the code reaches
// the pick as it does at a plain point prompt. The 3D point entry's typed
// values are taken over the same way, the entry asking for its point again
// for the code. True when it was taken so.
bool pick_typed_entry_takeover(int32_t code);
// Escape in the pick's typed value: the entry is cancelled, nothing placed,
// and the point prompt waits again. The 3D point entry's typed values are
// left the same way, the entry asking for its point again. True when a
// typed value was open.
bool pick_typed_entry_escape();

// Binds menu 3.
void RegisterPickState();

}  // namespace krvn
