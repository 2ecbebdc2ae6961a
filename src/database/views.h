// Saved views: how the drawing is looked at (view mode, view matrices, clip
// cube, window corner and scale, perspective camera, the layers that were on
// and the current layer, a name), stored as ten chained blocks per view.
//
// Saved views form a doubly linked chain per drawing anchored in Sv
// (FirstView, LastView). Four more views outside the chain, the view slots
// (Sv at 685, one per view mode 0..3), keep the last state of each mode so
// that switching modes returns to where the user was; a fifth standalone view
// sits at Sv 741.
//
// The current view is not a record: it is spread over Sv, the scale table and
// the four current view matrices below; the operations here move it between
// those globals and view records. Records are handled by value.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "geometry/matrix.h"

namespace krvn {

inline constexpr int32_t kViewBlocks = 10;
inline constexpr int kViewNameWidth = 80;
inline constexpr int kViewShortNameWidth = 8;
inline constexpr int32_t kListEntries = 6;

// View modes.
inline constexpr int32_t kViewPlan = 0;
inline constexpr int32_t kViewParallel = 1;
inline constexpr int32_t kViewOblique = 2;
inline constexpr int32_t kViewPerspective = 3;
// 5..8 are the four elevations: parallel projections sharing mode 1's slot
// and per-mode flag.
inline bool view_validmode(int32_t mode) { return (mode >= 0 && mode <= 3) || (mode >= 5 && mode <= 8); }

// Attributes of views.
inline constexpr const char* kViewAtrNameRest = "*KVVIEWNAMEX";   // name characters 9 onward
inline constexpr const char* kViewAtrPlotScale = "KV-PLOTSCL";
inline constexpr const char* kViewAtrTangents = "*KVVTANGENTS";
inline constexpr const char* kViewAtrSheet = "ACAD_SHEET";
inline constexpr const char* kViewAtrSheetViewport = "PSPC_VP";

// Message numbers.
inline constexpr int32_t kMsgViewNameTooLong = 5251;
inline constexpr int32_t kMsgViewNameEmpty = 5252;
inline constexpr int32_t kMsgViewNameBadChar = 5253;
inline constexpr int32_t kMsgNoSuchView = 23;         // second message file (ShowErrorMsgNo)
inline constexpr int32_t kMsgViewShownBefore = -691;  // "view" ... name ... "shown"
inline constexpr int32_t kMsgViewShownAfter = -692;

#pragma pack(push, 1)

struct ViewRecord {
  lgl_addr addr;          // first of the view's blocks
  AddrSpaceId addrSpace;  // the space that holds it
  lgl_addr next;          // neighbours in the view chain; nil at the ends and for slot views
  lgl_addr prev;
  int32_t mode;
  mat4 viewMat;           // without the clip cube
  mat4 clipMat;           // with the clip cube
  mat4 curMat;            // clipMat when clipOn, else viewMat
  mat4 invMat;            // inverse of curMat
  uint8_t reserved1;
  uint8_t clipOn;
  uint8_t shortName[9];   // short string[8]: the first 8 characters of name, blank-padded
  uint8_t reserved2;
  point clipMin;
  point clipMax;
  double winX;            // lower-left corner of the drawing window
  double winY;
  double scaleFactor;     // the window's factor when scaleIndex is below 1
  int32_t scaleIndex;     // scale-table entry, 0 for a free scale
  point eyePnt;           // perspective eye (mode 3), else the viewing point
  point targetPnt;
  double persValue;
  uint8_t keepFlag;
  lgl_addr lyrFirst;      // the view's layer list
  lgl_addr lyrLast;
  lgl_addr curLayer;      // the layer that was current
  uint8_t isSheet;        // name searches and numbering skip sheet views
  uint8_t sheetFlag;
  double lens;            // perspective lens angle, radians
  lgl_addr atrFirst;
  lgl_addr atrLast;
  uint8_t dispFlag;
  uint8_t name[81];       // short string[80]
  uint8_t reserved3;
  uint8_t zoomExtents;    // zoom to the drawing's extents when displayed
};

// One node of a layer list: six layer addresses, nil marking a free entry.
// Stored as one block: link (next), prev, the six entries.
struct ListRecord {
  AddrSpaceId addrSpace;
  lgl_addr addr;
  lgl_addr next;
  lgl_addr prev;
  lgl_addr entries[kListEntries];
};

// The tangent settings a view may carry in "*KVVTANGENTS".
struct TangentSettings {
  uint8_t flag;
  double value;
  int32_t count;
};

#pragma pack(pop)

static_assert(sizeof(ViewRecord) == 823 && std::is_trivially_copyable_v<ViewRecord>);
static_assert(offsetof(ViewRecord, addrSpace) == 8 && offsetof(ViewRecord, mode) == 28);
static_assert(offsetof(ViewRecord, viewMat) == 32 && offsetof(ViewRecord, invMat) == 416);
static_assert(offsetof(ViewRecord, clipOn) == 545 && offsetof(ViewRecord, shortName) == 546);
static_assert(offsetof(ViewRecord, clipMin) == 556 && offsetof(ViewRecord, winX) == 604);
static_assert(offsetof(ViewRecord, scaleIndex) == 628 && offsetof(ViewRecord, eyePnt) == 632);
static_assert(offsetof(ViewRecord, persValue) == 680 && offsetof(ViewRecord, keepFlag) == 688);
static_assert(offsetof(ViewRecord, lyrFirst) == 689 && offsetof(ViewRecord, isSheet) == 713);
static_assert(offsetof(ViewRecord, lens) == 715 && offsetof(ViewRecord, atrFirst) == 723);
static_assert(offsetof(ViewRecord, dispFlag) == 739 && offsetof(ViewRecord, name) == 740);
static_assert(offsetof(ViewRecord, zoomExtents) == 822);
static_assert(sizeof(ListRecord) == 76 && std::is_trivially_copyable_v<ListRecord>);
static_assert(sizeof(TangentSettings) == 13);

// Names: the getters never read past the field; the setters cut at its width.
std::string ViewName(const ViewRecord& v);
void SetViewName(ViewRecord& v, std::string_view name);
std::string ViewShortName(const ViewRecord& v);

// ---- The current view ---------------------------------------------------------------------

// The four current view matrices: view matrix, clip matrix, the matrix in
// force (world to view) and its inverse (view to world). Identity at start.
extern mat4 CurViewMat;
extern mat4 CurClipMat;
extern mat4 CurMat;
extern mat4 CurInvMat;
// A further current matrix that applying a view resets to identity.
extern mat4 CurAuxMat;
// Export: copies out the inverse of the matrix in force.
void inmat_curr(mat4& m);
// All five back to identity: the plan, as a drawing window starts.
void view_reset_current();

// The tangent settings of the session and the switches that decide what
// applying a view brings along. All off (zero) at start.
extern TangentSettings ViewTangents;
extern bool ViewTangentSwitch;    // a view's "*KVVTANGENTS" becomes the tangent settings
extern bool ViewPlotScaleSwitch;  // a view's "KV-PLOTSCL" becomes the plot scale
extern bool ViewSheetAware;       // view_issheet looks at the sheet attributes

// The previous view (with its own layer list) and its state: 0 idle, 2
// temporarily switched.
extern ViewRecord LastView;
extern uint8_t LastViewState;
// The view that view_gotonth showed last.
extern lgl_addr LastShownView;

// ---- Reading and writing ---------------------------------------------------------------------

void view_init(ViewRecord& v);
// A copy of v linked to nothing, for the caller to give a place and lists
// of its own: no address, no chain neighbours, no layer list and no
// attributes; every other field as in v, its space and current layer too.
// Packed fields are set one at a time (a chained assignment would bind a
// reference to one).
ViewRecord view_unlinked_copy(const ViewRecord& v);
// False for an invalid address or a chain of fewer than ten readable blocks.
bool view_getin(TKVAddrSpace* space, ViewRecord& v, lgl_addr addr);
bool view_get(ViewRecord& v, lgl_addr addr);
// view_get or database error 820.
void view_fetch(ViewRecord& v, lgl_addr addr);
// Writes the view into its own space; false (nothing written) when its ten
// blocks cannot be read back. notify refreshes the view lists.
bool view_update(ViewRecord& v, bool notify);
// A lens below 1e-12, above pi - 1e-12 or not a number becomes pi/3 (true).
bool view_checklens(double& lens);
// False with errorText set (messages 5251, 5252, 5253) when the name is
// unusable; maxLen cuts the error text.
bool view_checkname(std::string_view name, std::string& errorText, int maxLen);

// ---- The chain ---------------------------------------------------------------------------------

bool view_addin(TKVAddrSpace* space, ViewRecord& v, lgl_addr& first, bool storeLayers, lgl_addr& last);
bool view_new(ViewRecord& v, lgl_addr& first, lgl_addr& last, bool storeLayers);
bool view_insert(ViewRecord& v, lgl_addr before, lgl_addr& first);
bool view_delete(ViewRecord& v, lgl_addr& first, lgl_addr& last, bool notify, bool withLayers);
bool view_find(std::string_view name, lgl_addr& addr);
bool view_findtrim(std::string_view name, lgl_addr& addr);
bool view_findbyname(std::string_view name, ViewRecord& v);
bool view_getnth(int32_t n, ViewRecord& v);
void view_gotonth(int32_t n);
void view_copy(const ViewRecord& source, ViewRecord& target, bool withLayers);
bool view_issheet(const ViewRecord& v, bool force);
void view_linksheets(const ViewRecord& v);

// Exports over the active drawing's chain (anchors in Sv).
bool view_add(ViewRecord& v);
bool view_del(ViewRecord& v);
lgl_addr view_first();
lgl_addr view_last();
int32_t view_currmode();
void view_setmode(int32_t mode);

// ---- Attributes of views -------------------------------------------------------------------------

bool atr_link2view(AtrRecord& a, ViewRecord& v, TKVAddrSpace* space);
void view_delatr(AtrRecord& a, ViewRecord& v);
bool view_copyatrs(ViewRecord& target, const ViewRecord& source, bool skipHidden, bool replace);
bool atr_viewfind(const ViewRecord& v, std::string_view name, AtrRecord& a);
lgl_addr atr_viewfirst(const ViewRecord& v);

// ---- The current view and the slots -------------------------------------------------------------

// The slot of a mode: modes 0..3 their own, 5..8 slot 1, any other slot 0.
void view_slotaddr(const std::array<lgl_addr, 4>& slotAddrs, int32_t mode, lgl_addr& addr);
std::array<lgl_addr, 4> view_slots();  // the four slot addresses of Sv

void view_fromcurr(ViewRecord& v);
void view_apply(const ViewRecord& v, bool applyPlotScale);
void view_saveat(lgl_addr addr);
void view_savecurrslot();
void view_applyat(lgl_addr addr);
bool view_readslot(ViewRecord& v, int32_t mode);
void view_syncslot(ViewRecord& v);
void view_setmatrix(ViewRecord& v, const mat4& matrix);
void view_setcurr(const ViewRecord& v, bool regen, bool showAngles);
void view_getcurr(ViewRecord& v);
void view_store(ViewRecord& v, int32_t mode, bool regen);
void view_setmodein(int32_t mode, bool clearFlag);
void view_elevation(int32_t mode);
void view_display(const ViewRecord& v, bool setLayers, bool redraw);
// A standalone view of the current state (the view slots); false when its
// blocks cannot be had.
bool view_newslot(ViewRecord& v);

void view_savelast();
void view_swaplast();
void view_lasttemp();
void view_lastrestore();

// ---- Layers ----------------------------------------------------------------------------------------

void view_storelayers(ViewRecord& v);
void view_setlayers(const ViewRecord& v, bool showStatus, bool refreshManager);
// 0 absent, 1 present, 2 present and the view's current layer.
int32_t view_haslayer(const ViewRecord& v, lgl_addr layer);
void view_copylayers(const ViewRecord& source, ViewRecord& target);
bool view_fixcurlayer(ViewRecord& v);

void list_init(ListRecord& node);
bool list_getin(TKVAddrSpace* space, ListRecord& node, lgl_addr addr);
bool list_get(ListRecord& node, lgl_addr addr);
void list_put(const ListRecord& node);
bool list_addin(TKVAddrSpace* space, lgl_addr& first, lgl_addr& last, bool atEnd, lgl_addr addr);
bool list_add(lgl_addr& first, lgl_addr& last, bool atEnd, lgl_addr addr);
void list_remove(lgl_addr& first, lgl_addr& last, lgl_addr addr);
void list_removein(TKVAddrSpace* space, lgl_addr& first, lgl_addr& last, lgl_addr addr);
void list_clear(lgl_addr& first, lgl_addr& last);
void list_clearin(TKVAddrSpace* space, lgl_addr& first, lgl_addr& last);

}  // namespace krvn
