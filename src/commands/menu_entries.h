// Menu entries: the small routines with which a state starts another state.
// Each stores a fixed menu number into the caller's result variable; the
// ones whose state takes arguments also fill the caller's request record and
// make it the next state's argument record (next_args). The state returns
// the number and the machine enters that state.
//
// As with the request functions, records are packed, pointers in them are
// native, a nil record is not written and a nil result variable is not
// written. Texts are cut at their caps: 81 for prompts, 9 for the short
// name, 255 for names and paste names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/lgl_addr.h"
#include "commands/request_functions.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"

namespace krvn {

struct TKVAddrSpace;
struct EntFilter;

#pragma pack(push, 1)

// ---- requests of the selection, layer and other states ------------------------------------

// Menu 503: selection with a prompt message.
struct SelEntsMsgRec {
  int32_t prompt;          // message number
  void* entity;            // the caller's result record (its mode record)
  void* mode;              // the caller's selection mode (its fence points)
  uint8_t result;          // out: 0 selected, 2 a key ended the selection
  int32_t key;             // out
  double point[3];         // out: the last point given
  uint8_t escapeAllowed;   // the filter flag: 1
  EntFilter* mask;         // the active entity filter, or nil
  uint8_t lockedAllowed;   // 0
  uint8_t kindFilterOn;    // 0
  uint8_t kindFlags[45];   // kinds 1 to 45 a pick finds while the kind filter is on
};
static_assert(offsetof(SelEntsMsgRec, result) == 4 + 2 * sizeof(void*));
static_assert(offsetof(SelEntsMsgRec, escapeAllowed) == 33 + 2 * sizeof(void*));
static_assert(sizeof(SelEntsMsgRec) == 81 + 3 * sizeof(void*));

// Menu 502: selection with a prompt text.
struct SelEntsRec {
  PackedShortString<81> prompt;
  void* entity;
  void* mode;
  uint8_t result;
  int32_t key;
  double point[3];
  uint8_t escapeAllowed;   // 1, or 0 without the filter
  EntFilter* mask;
  uint8_t lockedAllowed;
  uint8_t kindFilterOn;
  uint8_t kindFlags[45];
};
static_assert(offsetof(SelEntsRec, entity) == 82 && offsetof(SelEntsRec, escapeAllowed) == 111 + 2 * sizeof(void*));

// Menu 604: the full selection.
struct SelEntsExRec {
  PackedShortString<81> prompt;
  void* entity;
  void* mode;
  uint8_t result;
  int32_t key;
  double point[3];
  uint8_t escapeAllowed;
  EntFilter* mask;
  int32_t option;          // the initial step
  void* extra;
  void* p1;
  void* p2;
  void* p3;
  uint8_t lockedAllowed;
  uint8_t kindFilterOn;
  uint8_t kindFlags[45];
};
static_assert(offsetof(SelEntsExRec, option) == 112 + 3 * sizeof(void*));
static_assert(sizeof(SelEntsExRec) == 163 + 7 * sizeof(void*));

// Menu 521: a layer. The position cell may be the drawing's shared cell,
// which is not aligned: read and write it with memcpy.
struct LayerRequest {
  uint8_t result;          // out: 0 chosen, 1 empty entry, 2 a key
  int32_t key;             // out
  int32_t prompt;          // message number; 0 keeps the message line
  lgl_addr layer;          // out: the chosen layer
  void* position;          // int32 cell of the layer list's position
  int32_t* modeCell;       // the caller's result cell
  uint8_t allowEmpty;      // 0
  int32_t filterKind;      // 2, any layer
  int32_t filterMessage;   // 0
  uint8_t returnShiftF6;   // 0
};
static_assert(offsetof(LayerRequest, position) == 17);
static_assert(sizeof(LayerRequest) == 27 + 2 * sizeof(void*));

// Menu 520: a layer with a prompt text.
struct LayerTextRequest {
  PackedShortString<81> prompt;
  uint8_t option;          // the prompt is a message text
  void* position;
  int32_t* modeCell;
  uint8_t allowEmpty;
  int32_t filterKind;
  int32_t filterMessage;
  uint8_t returnShiftF6;
  lgl_addr layer;          // out
  uint8_t result;          // out
  int32_t key;             // out
};
static_assert(offsetof(LayerTextRequest, position) == 83);

// Menu 606: the entity mask editor.
struct MaskRequest {
  uint8_t useSet;          // out: the active selection set was chosen
  EntFilter* mask;
  uint8_t useList;         // out: the window's entity list was chosen
  uint8_t offer;           // 1: offer keys 5, 8 and 10
};
static_assert(sizeof(MaskRequest) == 3 + sizeof(void*));

// The request of the Curves menu (360) and of its arc and circle commands.
// The two flags point to bytes of the caller (in practice the drawing's
// settings), so a toggle made during a command stays; nil leaves the option
// out. The pick mode goes unchanged into every point request.
struct CurveReqRec {
  uint8_t mode;            // 0 arcs and circles, non-zero polylines
  uint8_t* filled;         // solid fill of a closed polyline, or nil
  uint8_t* closed;         // an arc polyline is closed, or nil
  int32_t pickMode;        // 0 from the Curves menu
};
static_assert(sizeof(CurveReqRec) == 5 + 2 * sizeof(void*));
struct SelSetRequest {     // menu 561
  uint8_t set;
  uint8_t zero;
};
struct MovedragArgs {   // menu 567
  uint8_t mode;
  int32_t first;
  int32_t second;
};
static_assert(sizeof(MovedragArgs) == 9);
struct LayerFileRequest {  // menu 578
  int32_t result;          // out: the result code
  lgl_addr layer;
  uint8_t flag1;
  uint8_t flag2;
  PackedShortString<255> name;
};
static_assert(offsetof(LayerFileRequest, name) == 14 && sizeof(LayerFileRequest) == 270);
struct SymReloadRequest {  // menu 579
  int32_t result;          // out: the result code
  lgl_addr layer;
  PackedShortString<255> name;
};
static_assert(sizeof(SymReloadRequest) == 268);
struct PasteRequest {      // menu 597
  uint8_t flag;
  uint8_t value;
  uint8_t nothingPasted;   // out: 1 when there was nothing to paste
  PackedShortString<255> name;
  uint8_t zero;
};
static_assert(offsetof(PasteRequest, name) == 3 && sizeof(PasteRequest) == 260);
struct ClipRequest {       // menu 602
  uint8_t flag1;
  lgl_addr addr;
  int32_t value;
  uint8_t flag2;
};
static_assert(sizeof(ClipRequest) == 14);
struct MaterialRequest {   // menu 610
  int32_t* result;
  int16_t material;        // out: the material number
  int32_t prompt;
};
struct Menu0ValuesRequest {
  int32_t first;
  int32_t second;
  lgl_addr addr;
};
struct Menu0NameRequest {
  int32_t value;
  PackedShortString<9> name;
  char ch;
};
static_assert(sizeof(Menu0NameRequest) == 15);

// ---- requests of the 3D and sub-state entries ----------------------------------------------

struct View3dRequest {     // menu 1007
  uint8_t flag;
  lgl_addr addr;
};
struct Hide1034Request {   // menu 1034
  lgl_addr addr;
  ModeRecord mode;
  uint8_t b1;
  uint8_t b2;
  uint8_t reserved;
  uint8_t b3;
  uint8_t zero;
};
static_assert(offsetof(Hide1034Request, b1) == 232 && sizeof(Hide1034Request) == 237);
struct CircleRequest {      // menu 1037, the circle or arc in plan
  uint8_t result;          // out: 0 a circle or arc, 2 a key handed back
  int32_t key;             // out, with result 2
  int32_t prompt;          // the caller's prompt, message -N; 0: the text
  uint8_t* reset;          // the caller's byte: set on entry starts the method anew; nil reads as clear
  int32_t resume;          // the step a request without reset continues at
  point p1;
  point p2;
  point p3;
  point centre;            // out
  double startang;         // out, radians in plan
  double endang;
  double radius;
  PackedShortString<81> text;
};
static_assert(offsetof(CircleRequest, reset) == 9);
static_assert(offsetof(CircleRequest, resume) == 13 + kPtrExtra);
static_assert(offsetof(CircleRequest, centre) == 89 + kPtrExtra);
static_assert(offsetof(CircleRequest, radius) == 129 + kPtrExtra);
static_assert(offsetof(CircleRequest, text) == 137 + kPtrExtra && sizeof(CircleRequest) == 219 + kPtrExtra);
struct Fence1058Request {  // menu 1058, the fence polygon
  uint8_t result;          // out: 0 a closed polygon, 2 a key ended the input
  uint8_t* restart;        // the caller's byte: not 0 on entry starts a new polygon
  int32_t key;             // out, with result 2
  int32_t prompt;          // the caller's prompt part, message -N; 0: the text
  PackedShortString<81> text;
  int32_t count;           // points entered, 0 to 256; kept between entries
  point points[256];
};
static_assert(offsetof(Fence1058Request, prompt) == 5 + sizeof(void*));
static_assert(offsetof(Fence1058Request, points) == 95 + sizeof(void*));
struct Sub1074Request {    // menu 1074
  lgl_addr addr;
  ModeRecord mode;
  int32_t k1;
  int32_t k2;
  uint8_t b1;
  uint8_t b2;
};
static_assert(sizeof(Sub1074Request) == 242);
struct Sub409Request {     // menu 409
  void* q;
  void* p;
  point pt;
  PackedShortString<255> name;
  uint8_t b1;
  uint8_t b3;
  uint8_t b2;
  uint8_t reserved[8];
  uint8_t b4;
  uint8_t b5;
};
static_assert(offsetof(Sub409Request, name) == 24 + 2 * sizeof(void*));
struct SymPlaceRequest {   // menu 416
  void* p;
  uint8_t reserved[4];
  point pt;
  uint8_t zero1;
  uint8_t reserved2[2];
  uint8_t zero2;
};
struct Sym411Request {     // menu 411
  void* p;
  PackedShortString<255> name;
  uint8_t zero;
  uint8_t reserved[259];
  uint8_t flag;
};
static_assert(offsetof(Sym411Request, flag) == 516 + sizeof(void*));
struct Sub415Request {     // menu 415
  point pt;
  uint8_t reserved[4];
  uint8_t placed;          // 0; 1 after a placement from the symbol browser
  uint8_t option;          // 1: placed isometric
  uint8_t zero;
};
static_assert(sizeof(Sub415Request) == 31);
struct Sub414Request {     // menu 414
  void* p;
  int32_t k1;
  int32_t k2;
};
struct Sym410Request {     // menu 410
  void* p;
  PackedShortString<255> name;
};
struct Sub337Request {     // menu 337
  int32_t k2;
  int32_t k1;
  uint8_t b1;
  uint8_t b2;
};
struct Sub346Request {     // menu 346
  int32_t k2;
  int32_t k1;
  uint8_t b1;
  uint8_t b2;
  lgl_addr addr;
  int32_t k3;
  uint8_t zero;
  int32_t k4;
  lgl_addr nil;
};
static_assert(sizeof(Sub346Request) == 35);
struct Sub342Request {     // menu 342
  int32_t k;
  point pts[5];
  int32_t k2;
  int32_t k1;
  uint8_t reserved[4];
  int32_t zero;
};
static_assert(sizeof(Sub342Request) == 140);
struct WallCutRequest {    // menu 391
  void* p1;
  void* p2;
  void* p3;
  void* p4;
  void* p5;
  void* p6;
  uint8_t p7;
  void* p8;
  uint8_t reserved[48];    // out: the cut-out's two result points
  uint8_t p9;
  int32_t p12;
  int32_t p11;
  uint8_t zero;
  uint8_t p10;
};
static_assert(offsetof(WallCutRequest, p9) == 49 + 7 * sizeof(void*));

#pragma pack(pop)

// ---- exported menu entries ----------------------------------------------------------------

void menuArrayRect(int32_t* next);
void menuArrayCirc(int32_t* next);
void menuMovedrag(uint8_t mode, int32_t first, int32_t second, MovedragArgs* rec, int32_t* next);
void menuToscale(int32_t* next);
void menuGotoview(int32_t* next);
void menuWindowin(int32_t* next);
void menuFillets(int32_t* next);
void menuChamfer(int32_t* next);
void menu2LnTrim(int32_t* next);
void menu1LnTrim(int32_t* next);
void menuWeldLine(int32_t* next);
void menuTintsct(int32_t* next);
void menuLintsct(int32_t* next);
void menuDmension(int32_t* next);
void menuDisplay(int32_t* next);
void menuMeasures(int32_t* next);
void menuSettings(int32_t* next);
void menuDirectry(int32_t* next);
void menuLinkline(int32_t* next);
void menuErase(int32_t* next);
void menuTemplate(int32_t* next);
void menuChange(int32_t* next);
void menuStretch(int32_t* next);
void menuTangents(int32_t* next);
void menuHatch(int32_t* next);
void menuPlotter(int32_t* next);
void menuGeom(int32_t* next);
void menuSS(int32_t set, SelSetRequest* rec, int32_t* next);
void menuFreehand(int32_t* next);
void menuLinetype(int32_t* next);
void menumove(int32_t* next);
void menuCopy(int32_t* next);
void menuGrids(int32_t* next);
void menuObjsnap(int32_t* next);
void menuRotate(int32_t* next);
void menuEnlarge(int32_t* next);
void menuMirror(int32_t* next);
void menuLayers(int32_t* next);
void menuCurves(int32_t* next, CurveReqRec* rec, uint8_t mode, uint8_t* filled, uint8_t* closed);
void menuGoodies(int32_t* next);
void menuIdentify(int32_t* next);
void menuPolygons(int32_t* next);
void menuCleanup(int32_t* next);
void callgetlayer1(int32_t prompt, int32_t* position, int32_t* modeCell, LayerRequest* rec, int32_t* next);

// ---- the program's own entries --------------------------------------------------------------

void callMenu581(int32_t* next);
void callMenu584(uint8_t first, uint8_t second, void* rec, int32_t* next);
void callMenu201(int32_t* next);
void callMenu202(int32_t* next);
void callMenu582(int32_t* next);
void callMenu589(int32_t* next);
void callMenu101(int32_t* next);
void callMenu102(int32_t* next);
void callMenu103(int32_t* next);
void callMenu106(int32_t* next);
void callMenu1000(int32_t* next);
void callMenu552(int32_t* next);
void callMenu555(int32_t* next);
void callMask(EntFilter* mask, MaskRequest* rec, int32_t* next);
void callMenu105(int32_t* next);
void callMenu425(int32_t* next);
void callMenu585(int32_t* next);
void callMenu1092(int32_t* next);
void callMenu1098(int32_t* next);
void callMenu104(int32_t value, void* rec, int32_t* next);
void callSelEntsMsg(int32_t prompt, void* entity, void* mode, SelEntsMsgRec* rec, int32_t* next);
void callSelEnts(const std::string& prompt, void* entity, void* mode, SelEntsRec* rec, int32_t* next);
void callSelEntsNoFilter(const std::string& prompt, void* entity, void* mode, SelEntsRec* rec, int32_t* next);
// The selection request of a macro's second selection call: the same request
// as callSelEnts.
void callSelEnts2(const std::string& prompt, void* entity, void* mode, SelEntsRec* rec, int32_t* next);
void callSelEntsEx(const std::string& prompt, void* entity, void* mode, int32_t option, void* extra, void* p1,
                   void* p2, void* p3, SelEntsExRec* rec, int32_t* next);
void callGetLyr(int32_t prompt, int32_t* position, int32_t* modeCell, LayerRequest* rec, int32_t* next);
void callGetLyrOpt(int32_t prompt, int32_t* position, int32_t* modeCell, int32_t filterKind, int32_t filterMessage,
                   LayerRequest* rec, int32_t* next);
uint8_t callGetLyrFlag(int32_t prompt, int32_t* position, int32_t* modeCell, int32_t filterKind,
                       int32_t filterMessage, uint8_t flag, LayerRequest* rec, int32_t* next);
void callGetLyrText(const std::string& prompt, int32_t* position, uint8_t option, int32_t* modeCell,
                    LayerTextRequest* rec, int32_t* next);
void callGetLyrTextOpt(const std::string& prompt, int32_t* position, uint8_t option, int32_t* modeCell,
                       int32_t filterKind, int32_t filterMessage, LayerTextRequest* rec, int32_t* next);
void callSymReload(lgl_addr layer, const std::string& name, SymReloadRequest* rec, int32_t* next);
void callMenu578(lgl_addr layer, const std::string& name, uint8_t flag1, uint8_t flag2, LayerFileRequest* rec,
                 int32_t* next);
inline constexpr int32_t kMenuLoadLayerFile = 578;
inline constexpr int32_t kMenuSaveLayerFile = 579;
// Enters menu 579 for the layer and file name (its extension is replaced).
void callLayerFileWrite(lgl_addr layer, const std::string& name, SymReloadRequest* rec, int32_t* next);
void callMenu538(int32_t* next);
void callMenuCmd(int32_t command, void* rec, int32_t* next);
void callMenu596(uint8_t first, uint8_t second, void* rec, int32_t* next);
void callMenu596Zero(uint8_t first, void* rec, int32_t* next);
void callPaste(uint8_t flag, uint8_t value, const std::string& name, PasteRequest* rec, int32_t* next);
void callMenu598(uint8_t flag, void* rec, int32_t* next);
void callMenu0(int32_t* next);
void callMenu0Values(int32_t first, int32_t second, lgl_addr addr, Menu0ValuesRequest* rec, int32_t* next);
void callMenu0Name(int32_t value, const std::string& name, char ch, Menu0NameRequest* rec, int32_t* next);
void callMenu600(int32_t* next);
void callMenu601(int32_t* next);
void callMenu1114(int32_t* next);
void callMenu602(uint8_t flag1, lgl_addr addr, int32_t value, uint8_t flag2, ClipRequest* rec, int32_t* next);
void callMenu0Flag(uint8_t flag, void* rec, int32_t* next);
void callMenu609(void* p, void* rec, int32_t* next);
void callMenu610(int32_t prompt, int32_t* result, MaterialRequest* rec, int32_t* next);

// ---- 3D and sub-state entries (all exported ones are marked in the registry) ----------------

void menuViewer(int32_t* next);
void menu3d1002(int32_t* next);
void menu3d1003(int32_t* next);
void menu3d1004(int32_t* next);
void menuSetObliq(int32_t* next);
void menuGotoView3d(int32_t* next);
void menuClipCube(int32_t* next);
void menuElevation(int32_t* next);
void menuErase3d(int32_t* next);
void menuMove3d(int32_t* next);
void menuCopy3d(int32_t* next);
void menuRotate3d(int32_t* next);
void menuEnlarge3d(int32_t* next);
void menuChange3d(int32_t* next);
void menuExplode3d(int32_t* next);
void menuSetPersp(int32_t* next);
void menuControls(int32_t* next);
void menuEditPlane(int32_t* next);
void menuPlaneSnap(int32_t* next);
void menu3d1012(int32_t* next);
void menu3d1010(int32_t* next);
void menu3d1011(int32_t* next);
void menu3d1015(int32_t* next);
void menuVoids(int32_t* next);
void menuEdit3d(int32_t* next);
void menuKorvane3(int32_t* next);
void menu3d1062(int32_t* next);
void menu3d1128(int32_t* next);
void menu426(int32_t* next);
void menu427(int32_t* next);
void menu428(int32_t* next);
void menu4200(int32_t* next);
void menuHide(int32_t* next);
void menu3d1105(int32_t* next);
void menuSettings3d(int32_t* next);
void menuEntity3d(int32_t* next);
void menu3d1044(int32_t* next);
void menuStretch3d(int32_t* next);
void menuPartial(int32_t* next);
void menu3d1075(int32_t* next);
void menu3dLine(int32_t* next);
void menuBlocks(int32_t* next);
void menuCylnHori(int32_t* next);
void menuCylnVert(int32_t* next);
void menuCone(int32_t* next);
void menuTruncCone(int32_t* next);
void menuTorus(int32_t* next);
void menuDome(int32_t* next);
void menuMeshSurf(int32_t* next);
void menu3d1041(int32_t* next);
void menu3d1013(int32_t* next);
void menuMarker(int32_t* next);
void menuRevSurf(int32_t* next);
void menu3d1120(int32_t* next);
void menu3d1121(int32_t* next);
void menu3d1122(int32_t* next);
void menu3d1123(int32_t* next);
void menu3d1124(int32_t* next);
void menu3d1125(int32_t* next);
void menu3d1126(int32_t* next);
void menu3d1127(int32_t* next);
void menuSlab(int32_t* next);
void menu3d1100(int32_t* next);
void menuWalkThru(int32_t* next);
void menu5011(int32_t* next);
void menu401(int32_t* next);
void menu402(int32_t* next);
void menu417(int32_t* next);
void menuCutWall(int32_t* next);
void menuWindows(int32_t* next);
void menuDoorSwng(int32_t* next);

void menu3dPoint(PointRequest* rec, int32_t* next);
void menu3dView(uint8_t flag, lgl_addr addr, View3dRequest* rec, int32_t* next);
void menuSub1034(lgl_addr addr, const ModeRecord& mode, uint8_t b1, uint8_t b2, uint8_t b3, Hide1034Request* rec,
                 int32_t* next);
void menuSub1037(uint8_t* reset, int32_t prompt, const std::string& text, CircleRequest* rec, int32_t* next);
void menuSub1052(uint8_t value, void* rec, int32_t* next);
void menuSub1058(uint8_t* restart, int32_t prompt, const std::string& text, Fence1058Request* rec, int32_t* next);
void menu3d1066(int32_t value, void* rec, int32_t* next);
void menuSub1074(lgl_addr addr, const ModeRecord& mode, int32_t k1, int32_t k2, uint8_t b1, uint8_t b2,
                 Sub1074Request* rec, int32_t* next);
void menuSub1077(int32_t k1, int32_t k2, void* rec, int32_t* next);
void menuSub409(void* p, void* q, point pt, const std::string& name, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4,
                uint8_t b5, Sub409Request* rec, int32_t* next);
void menuSub408(void* p, void* rec, int32_t* next);
void menuSymPlace(void* p, point pt, SymPlaceRequest* rec, int32_t* next);
void menuSym411(void* p, const std::string& name, uint8_t flag, Sym411Request* rec, int32_t* next);
// The result of menu 411 in its request.
int32_t SymLoadResult(const Sym411Request& r);
void menuSub415(point pt, Sub415Request* rec, int32_t* next);
// Places the symbol waiting in the symbol browser; with no browser open the
// caller continues at once (506) and the record stays as it was.
void menuSub415Browse(Sub415Request* rec, int32_t* next);
void menuSub414(void* p, int32_t k1, int32_t k2, Sub414Request* rec, int32_t* next);
void menuSym410(void* p, const std::string& name, Sym410Request* rec, int32_t* next);
void menuSub403(void* p, void* rec, int32_t* next);
void menuSub331(void* p, void* rec, int32_t* next);
void menuSub337(uint8_t b1, uint8_t b2, Sub337Request* rec, int32_t k1, int32_t k2, int32_t* next);
void menuSub346(uint8_t b1, uint8_t b2, lgl_addr addr, int32_t k1, int32_t k2, int32_t k3, int32_t k4,
                Sub346Request* rec, int32_t* next);
void menuSub342(int32_t k, point p1, point p2, point p3, point p4, point p5, int32_t k1, int32_t k2,
                Sub342Request* rec, int32_t* next);
void menuWallCut(void* p1, void* p2, void* p3, void* p4, void* p5, void* p6, uint8_t p7, void* p8, uint8_t p9,
                 uint8_t p10, int32_t p11, int32_t p12, WallCutRequest* rec, int32_t* next);
void menuSub4032(int32_t value, void* rec, int32_t* next);

inline constexpr int32_t kMenuTextSettings = 253;
// The argument of menu 253: the caller's mode (1 dimension text, 2 the
// third font, else text), and what ended the menu: a point (kind 0) or a
// key (kind 2) with the point under the cursor.
struct TextSettingsArg {
  uint8_t mode;
  uint8_t resultKind;
  int32_t key;
  point pt;
};
// Enters menu 253 for a caller: the parameter becomes the record's mode
// and the record the menu's argument.
void menuText253(int32_t param, TextSettingsArg* rec, int32_t* next);

// Widens min and max by the extent of every entity of the chain that starts
// at first in the space, skipping points (kind 5) and entities hidden in the
// current view. The walk stops at a link that cannot be read or loops back.
void chain_extents(TKVAddrSpace* space, lgl_addr first, point& min, point& max);

// Registers the exported request functions, menu entries and label
// functions of the command machine. Called once at start-up.
void RegisterCommandExports();

}  // namespace krvn
