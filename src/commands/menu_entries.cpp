#include "commands/menu_entries.h"

#include <cstring>

#include "commands/function_labels.h"
#include "commands/request_functions.h"
#include "commands/symbol_pick_sources.h"
#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/blocks.h"
#include "database/entity_filter.h"
#include "database/entity_store.h"
#include "database/export_registry.h"
#include "database/extents.h"
#include "display/entity_extent.h"

namespace krvn {

namespace {

static_assert(kSavevarLayerMenuPosition + sizeof(int32_t) <= kSavevarStoredSize);

// The position cell a layer request hands on: the drawing's shared cell
// while the layer list remembers its position, else the caller's.
void* LayerPosition(int32_t* callers) {
  if (Read_Ini_Bool("General", "Layer Menu Remembers Position", true))
    return Savevar.bytes + kSavevarLayerMenuPosition;
  return callers;
}

}  // namespace

// ---- menu numbers only ----------------------------------------------------------------------

void menuArrayRect(int32_t* next) { SetNextMenu(513, next); }
void menuArrayCirc(int32_t* next) { SetNextMenu(514, next); }
void menuToscale(int32_t* next) { SetNextMenu(535, next); }
void menuGotoview(int32_t* next) { SetNextMenu(1006, next); }
void menuWindowin(int32_t* next) { SetNextMenu(512, next); }
void menuFillets(int32_t* next) { SetNextMenu(541, next); }
void menuChamfer(int32_t* next) { SetNextMenu(542, next); }
void menu2LnTrim(int32_t* next) { SetNextMenu(543, next); }
void menu1LnTrim(int32_t* next) { SetNextMenu(546, next); }
void menuWeldLine(int32_t* next) { SetNextMenu(544, next); }
void menuTintsct(int32_t* next) { SetNextMenu(547, next); }
void menuLintsct(int32_t* next) { SetNextMenu(548, next); }
void menuDmension(int32_t* next) { SetNextMenu(300, next); }
void menuDisplay(int32_t* next) { SetNextMenu(549, next); }
void menuMeasures(int32_t* next) { SetNextMenu(200, next); }
void menuSettings(int32_t* next) { SetNextMenu(100, next); }
void menuDirectry(int32_t* next) { SetNextMenu(564, next); }
void menuLinkline(int32_t* next) { SetNextMenu(565, next); }
void menuErase(int32_t* next) { SetNextMenu(566, next); }
void menuTemplate(int32_t* next) { SetNextMenu(400, next); }
void menuChange(int32_t* next) { SetNextMenu(562, next); }
void menuStretch(int32_t* next) { SetNextMenu(563, next); }
void menuTangents(int32_t* next) { SetNextMenu(569, next); }
void menuHatch(int32_t* next) { SetNextMenu(351, next); }
void menuPlotter(int32_t* next) { SetNextMenu(330, next); }
void menuGeom(int32_t* next) { SetNextMenu(560, next); }
void menuFreehand(int32_t* next) { SetNextMenu(550, next); }
void menuLinetype(int32_t* next) { SetNextMenu(510, next); }
void menumove(int32_t* next) { SetNextMenu(500, next); }
void menuCopy(int32_t* next) { SetNextMenu(501, next); }
void menuGrids(int32_t* next) { SetNextMenu(507, next); }
void menuObjsnap(int32_t* next) { SetNextMenu(515, next); }
void menuRotate(int32_t* next) { SetNextMenu(516, next); }
void menuEnlarge(int32_t* next) { SetNextMenu(517, next); }
void menuMirror(int32_t* next) { SetNextMenu(518, next); }
void menuLayers(int32_t* next) { SetNextMenu(519, next); }
void menuGoodies(int32_t* next) { SetNextMenu(390, next); }
void menuIdentify(int32_t* next) { SetNextMenu(533, next); }
void menuPolygons(int32_t* next) { SetNextMenu(539, next); }
void menuCleanup(int32_t* next) { SetNextMenu(540, next); }
void callMenu581(int32_t* next) { SetNextMenu(581, next); }
void callMenu201(int32_t* next) { SetNextMenu(201, next); }
void callMenu202(int32_t* next) { SetNextMenu(202, next); }
void callMenu582(int32_t* next) { SetNextMenu(582, next); }
void callMenu589(int32_t* next) { SetNextMenu(589, next); }
void callMenu101(int32_t* next) { SetNextMenu(101, next); }
void callMenu102(int32_t* next) { SetNextMenu(102, next); }
void callMenu103(int32_t* next) { SetNextMenu(103, next); }
void callMenu106(int32_t* next) { SetNextMenu(106, next); }
void callMenu1000(int32_t* next) { SetNextMenu(1000, next); }
void callMenu552(int32_t* next) { SetNextMenu(552, next); }
void callMenu555(int32_t* next) { SetNextMenu(555, next); }
void callMenu105(int32_t* next) { SetNextMenu(105, next); }
void callMenu425(int32_t* next) { SetNextMenu(425, next); }
void callMenu585(int32_t* next) { SetNextMenu(585, next); }
void callMenu1092(int32_t* next) { SetNextMenu(1092, next); }
void callMenu1098(int32_t* next) { SetNextMenu(1098, next); }
void callMenu538(int32_t* next) { SetNextMenu(538, next); }
void callMenu0(int32_t* next) { SetNextMenu(0, next); }
void callMenu600(int32_t* next) { SetNextMenu(600, next); }
void callMenu601(int32_t* next) { SetNextMenu(601, next); }
void callMenu1114(int32_t* next) { SetNextMenu(1114, next); }
void menuViewer(int32_t* next) { SetNextMenu(1001, next); }
void menu3d1002(int32_t* next) { SetNextMenu(1002, next); }
void menu3d1003(int32_t* next) { SetNextMenu(1003, next); }
void menu3d1004(int32_t* next) { SetNextMenu(1004, next); }
void menuSetObliq(int32_t* next) { SetNextMenu(1005, next); }
void menuGotoView3d(int32_t* next) { SetNextMenu(1006, next); }
void menuClipCube(int32_t* next) { SetNextMenu(1042, next); }
void menuElevation(int32_t* next) { SetNextMenu(1018, next); }
void menuErase3d(int32_t* next) { SetNextMenu(1026, next); }
void menuMove3d(int32_t* next) { SetNextMenu(1027, next); }
void menuCopy3d(int32_t* next) { SetNextMenu(1028, next); }
void menuRotate3d(int32_t* next) { SetNextMenu(1029, next); }
void menuEnlarge3d(int32_t* next) { SetNextMenu(1030, next); }
void menuChange3d(int32_t* next) { SetNextMenu(1031, next); }
void menuExplode3d(int32_t* next) { SetNextMenu(1032, next); }
void menuSetPersp(int32_t* next) { SetNextMenu(1073, next); }
void menuControls(int32_t* next) { SetNextMenu(1060, next); }
void menuEditPlane(int32_t* next) { SetNextMenu(1061, next); }
void menuPlaneSnap(int32_t* next) { SetNextMenu(1059, next); }
void menu3d1012(int32_t* next) { SetNextMenu(1012, next); }
void menu3d1010(int32_t* next) { SetNextMenu(1010, next); }
void menu3d1011(int32_t* next) { SetNextMenu(1011, next); }
void menu3d1015(int32_t* next) { SetNextMenu(1015, next); }
void menuVoids(int32_t* next) { SetNextMenu(1023, next); }
void menuEdit3d(int32_t* next) { SetNextMenu(1063, next); }
void menuKorvane3(int32_t* next) { SetNextMenu(1063, next); }
void menu3d1062(int32_t* next) { SetNextMenu(1062, next); }
void menu3d1128(int32_t* next) { SetNextMenu(1128, next); }
void menu426(int32_t* next) { SetNextMenu(426, next); }
void menu427(int32_t* next) { SetNextMenu(427, next); }
void menu428(int32_t* next) { SetNextMenu(428, next); }
void menu4200(int32_t* next) { SetNextMenu(4200, next); }
void menuHide(int32_t* next) { SetNextMenu(1033, next); }
void menu3d1105(int32_t* next) { SetNextMenu(1105, next); }
void menuSettings3d(int32_t* next) { SetNextMenu(1024, next); }
void menuEntity3d(int32_t* next) { SetNextMenu(1008, next); }
void menu3d1044(int32_t* next) { SetNextMenu(1044, next); }
void menuStretch3d(int32_t* next) { SetNextMenu(1045, next); }
void menuPartial(int32_t* next) { SetNextMenu(1051, next); }
void menu3d1075(int32_t* next) { SetNextMenu(1075, next); }
void menu3dLine(int32_t* next) { SetNextMenu(1009, next); }
void menuBlocks(int32_t* next) { SetNextMenu(1014, next); }
void menuCylnHori(int32_t* next) { SetNextMenu(1017, next); }
void menuCylnVert(int32_t* next) { SetNextMenu(1016, next); }
void menuCone(int32_t* next) { SetNextMenu(1036, next); }
void menuTruncCone(int32_t* next) { SetNextMenu(1019, next); }
void menuTorus(int32_t* next) { SetNextMenu(1020, next); }
void menuDome(int32_t* next) { SetNextMenu(1021, next); }
void menuMeshSurf(int32_t* next) { SetNextMenu(1022, next); }
void menu3d1041(int32_t* next) { SetNextMenu(1041, next); }
void menu3d1013(int32_t* next) { SetNextMenu(1013, next); }
void menuMarker(int32_t* next) { SetNextMenu(1064, next); }
void menuRevSurf(int32_t* next) { SetNextMenu(1072, next); }
void menu3d1120(int32_t* next) { SetNextMenu(1120, next); }
void menu3d1121(int32_t* next) { SetNextMenu(1121, next); }
void menu3d1122(int32_t* next) { SetNextMenu(1122, next); }
void menu3d1123(int32_t* next) { SetNextMenu(1123, next); }
void menu3d1124(int32_t* next) { SetNextMenu(1124, next); }
void menu3d1125(int32_t* next) { SetNextMenu(1125, next); }
void menu3d1126(int32_t* next) { SetNextMenu(1126, next); }
void menu3d1127(int32_t* next) { SetNextMenu(1127, next); }
void menuSlab(int32_t* next) { SetNextMenu(1067, next); }
void menu3d1100(int32_t* next) { SetNextMenu(1100, next); }
void menuWalkThru(int32_t* next) { SetNextMenu(1065, next); }
void menu5011(int32_t* next) { SetNextMenu(5011, next); }
void menu401(int32_t* next) { SetNextMenu(401, next); }
void menu402(int32_t* next) { SetNextMenu(402, next); }
void menu417(int32_t* next) { SetNextMenu(417, next); }
void menuCutWall(int32_t* next) { SetNextMenu(392, next); }
void menuWindows(int32_t* next) { SetNextMenu(393, next); }
void menuDoorSwng(int32_t* next) { SetNextMenu(394, next); }

// ---- entries with a record --------------------------------------------------------------------

void menuMovedrag(uint8_t mode, int32_t first, int32_t second, MovedragArgs* rec, int32_t* next) {
  if (MovedragArgs* r = BeginRequest(567, rec, next)) {
    r->mode = mode;
    r->first = first;
    r->second = second;
  }
}

void menuSS(int32_t set, SelSetRequest* rec, int32_t* next) {
  if (SelSetRequest* r = BeginRequest(561, rec, next)) {
    r->set = static_cast<uint8_t>(set & 0xFF);
    r->zero = 0;
  }
}

void menuCurves(int32_t* next, CurveReqRec* rec, uint8_t mode, uint8_t* filled, uint8_t* closed) {
  if (CurveReqRec* r = BeginRequest(360, rec, next)) {
    r->mode = mode;
    r->filled = filled;
    r->closed = closed;
    r->pickMode = 0;
  }
}

void callgetlayer1(int32_t prompt, int32_t* position, int32_t* modeCell, LayerRequest* rec, int32_t* next) {
  callGetLyr(prompt, position, modeCell, rec, next);
}

void callMenu584(uint8_t first, uint8_t second, void* rec, int32_t* next) {
  if (auto* r = static_cast<uint8_t*>(BeginRequest(584, rec, next))) {
    r[0] = first;
    r[1] = second;
  }
}

void callMask(EntFilter* mask, MaskRequest* rec, int32_t* next) {
  if (MaskRequest* r = BeginRequest(606, rec, next)) {
    r->useSet = 0;
    r->mask = mask;
    r->useList = 0;
    r->offer = 1;
  }
}

void callMenu104(int32_t value, void* rec, int32_t* next) {
  if (BeginRequest(104, rec, next)) std::memcpy(rec, &value, sizeof value);
}

void callSelEntsMsg(int32_t prompt, void* entity, void* mode, SelEntsMsgRec* rec, int32_t* next) {
  SelEntsMsgRec* r = BeginRequest(503, rec, next);
  if (!r) return;
  r->prompt = prompt;
  r->entity = entity;
  r->mode = mode;
  r->escapeAllowed = 1;
  r->mask = FilterActive();
  r->lockedAllowed = 0;
  r->kindFilterOn = 0;
}

void callSelEnts(const std::string& prompt, void* entity, void* mode, SelEntsRec* rec, int32_t* next) {
  SelEntsRec* r = BeginRequest(502, rec, next);
  if (!r) return;
  r->prompt.set(prompt);
  r->entity = entity;
  r->mode = mode;
  r->escapeAllowed = 1;
  r->mask = FilterActive();
  r->lockedAllowed = 0;
  r->kindFilterOn = 0;
}

void callSelEnts2(const std::string& prompt, void* entity, void* mode, SelEntsRec* rec, int32_t* next) {
  callSelEnts(prompt, entity, mode, rec, next);
}

void callSelEntsNoFilter(const std::string& prompt, void* entity, void* mode, SelEntsRec* rec, int32_t* next) {
  SelEntsRec* r = BeginRequest(502, rec, next);
  if (!r) return;
  r->prompt.set(prompt);
  r->entity = entity;
  r->mode = mode;
  r->escapeAllowed = 0;
}

void callSelEntsEx(const std::string& prompt, void* entity, void* mode, int32_t option, void* extra, void* p1,
                   void* p2, void* p3, SelEntsExRec* rec, int32_t* next) {
  SelEntsExRec* r = BeginRequest(604, rec, next);
  if (!r) return;
  r->prompt.set(prompt);
  r->entity = entity;
  r->mode = mode;
  r->escapeAllowed = 1;
  r->mask = FilterActive();
  r->option = option;
  r->extra = extra;
  r->p1 = p1;
  r->p2 = p2;
  r->p3 = p3;
  r->lockedAllowed = 0;
  r->kindFilterOn = 0;
}

uint8_t callGetLyrFlag(int32_t prompt, int32_t* position, int32_t* modeCell, int32_t filterKind,
                       int32_t filterMessage, uint8_t flag, LayerRequest* rec, int32_t* next) {
  LayerRequest* r = BeginRequest(521, rec, next);
  if (!r) return flag;
  r->prompt = prompt;
  r->position = LayerPosition(position);
  r->modeCell = modeCell;
  r->allowEmpty = 0;
  r->filterKind = filterKind;
  r->filterMessage = filterMessage;
  r->returnShiftF6 = flag;
  return flag;
}

void callGetLyrOpt(int32_t prompt, int32_t* position, int32_t* modeCell, int32_t filterKind, int32_t filterMessage,
                   LayerRequest* rec, int32_t* next) {
  callGetLyrFlag(prompt, position, modeCell, filterKind, filterMessage, 0, rec, next);
}

void callGetLyr(int32_t prompt, int32_t* position, int32_t* modeCell, LayerRequest* rec, int32_t* next) {
  callGetLyrFlag(prompt, position, modeCell, 2, 0, 0, rec, next);
}

void callGetLyrTextOpt(const std::string& prompt, int32_t* position, uint8_t option, int32_t* modeCell,
                       int32_t filterKind, int32_t filterMessage, LayerTextRequest* rec, int32_t* next) {
  LayerTextRequest* r = BeginRequest(520, rec, next);
  if (!r) return;
  r->prompt.set(prompt);
  r->option = option;
  r->position = LayerPosition(position);
  r->modeCell = modeCell;
  r->allowEmpty = 0;
  r->filterKind = filterKind;
  r->filterMessage = filterMessage;
  r->returnShiftF6 = 0;
}

void callGetLyrText(const std::string& prompt, int32_t* position, uint8_t option, int32_t* modeCell,
                    LayerTextRequest* rec, int32_t* next) {
  callGetLyrTextOpt(prompt, position, option, modeCell, 2, 0, rec, next);
}

void callSymReload(lgl_addr layer, const std::string& name, SymReloadRequest* rec, int32_t* next) {
  if (SymReloadRequest* r = BeginRequest(579, rec, next)) {
    r->layer = layer;
    r->name.set(name);
  }
}

void callMenu578(lgl_addr layer, const std::string& name, uint8_t flag1, uint8_t flag2, LayerFileRequest* rec,
                 int32_t* next) {
  if (LayerFileRequest* r = BeginRequest(578, rec, next)) {
    r->layer = layer;
    r->flag1 = flag1;
    r->flag2 = flag2;
    r->name.set(name);
  }
}

void callLayerFileWrite(lgl_addr layer, const std::string& name, SymReloadRequest* rec, int32_t* next) {
  if (SymReloadRequest* r = BeginRequest(kMenuSaveLayerFile, rec, next)) {
    r->result = 0;
    r->layer = layer;
    r->name.set(name);
  }
}

void callMenuCmd(int32_t command, void* rec, int32_t* next) {
  if (BeginRequest(3003, rec, next)) std::memcpy(rec, &command, sizeof command);
}

void callMenu596(uint8_t first, uint8_t second, void* rec, int32_t* next) {
  if (auto* r = static_cast<uint8_t*>(BeginRequest(596, rec, next))) {
    r[0] = first;
    r[1] = second;
    r[2] = 0;
    r[3] = 0;
  }
}

void callMenu596Zero(uint8_t first, void* rec, int32_t* next) { callMenu596(first, 0, rec, next); }

void callPaste(uint8_t flag, uint8_t value, const std::string& name, PasteRequest* rec, int32_t* next) {
  if (PasteRequest* r = BeginRequest(597, rec, next)) {
    r->flag = flag;
    r->value = value;
    r->nothingPasted = 0;
    r->name.set(name);
    r->zero = 0;
  }
}

void callMenu598(uint8_t flag, void* rec, int32_t* next) {
  if (auto* r = static_cast<uint8_t*>(BeginRequest(598, rec, next))) r[0] = flag;
}

void callMenu0Values(int32_t first, int32_t second, lgl_addr addr, Menu0ValuesRequest* rec, int32_t* next) {
  if (Menu0ValuesRequest* r = BeginRequest(0, rec, next)) {
    r->first = first;
    r->second = second;
    r->addr = addr;
  }
}

void callMenu0Name(int32_t value, const std::string& name, char ch, Menu0NameRequest* rec, int32_t* next) {
  if (Menu0NameRequest* r = BeginRequest(0, rec, next)) {
    r->value = value;
    r->name.set(name);
    r->ch = ch;
  }
}

void callMenu602(uint8_t flag1, lgl_addr addr, int32_t value, uint8_t flag2, ClipRequest* rec, int32_t* next) {
  if (ClipRequest* r = BeginRequest(602, rec, next)) {
    r->flag1 = flag1;
    r->addr = addr;
    r->value = value;
    r->flag2 = flag2;
  }
}

void callMenu0Flag(uint8_t flag, void* rec, int32_t* next) {
  if (auto* r = static_cast<uint8_t*>(BeginRequest(0, rec, next))) r[0] = flag;
}

void callMenu609(void* p, void* rec, int32_t* next) {
  if (BeginRequest(609, rec, next)) std::memcpy(rec, &p, sizeof p);
}

void callMenu610(int32_t prompt, int32_t* result, MaterialRequest* rec, int32_t* next) {
  if (MaterialRequest* r = BeginRequest(610, rec, next)) {
    r->result = result;
    r->prompt = prompt;
  }
}

// ---- 3D and sub-state requests ----------------------------------------------------------------

void menu3dPoint(PointRequest* rec, int32_t* next) {
  if (PointRequest* r = BeginRequest(1043, rec, next)) {
    r->directKeys = 0;
    r->viewMode = 4;
    r->callFlag = in_flag_get();
  }
}

void menu3dView(uint8_t flag, lgl_addr addr, View3dRequest* rec, int32_t* next) {
  if (View3dRequest* r = BeginRequest(1007, rec, next)) {
    r->flag = flag;
    r->addr = addr;
  }
}

void menuSub1034(lgl_addr addr, const ModeRecord& mode, uint8_t b1, uint8_t b2, uint8_t b3, Hide1034Request* rec,
                 int32_t* next) {
  if (Hide1034Request* r = BeginRequest(1034, rec, next)) {
    r->addr = addr;
    std::memcpy(&r->mode, &mode, sizeof mode);
    r->b1 = b1;
    r->b2 = b2;
    r->b3 = b3;
    r->zero = 0;
  }
}

void menuSub1037(uint8_t* reset, int32_t prompt, const std::string& text, CircleRequest* rec, int32_t* next) {
  if (CircleRequest* r = BeginRequest(1037, rec, next)) {
    r->reset = reset;
    r->prompt = prompt;
    r->text.set(text);
  }
}

void menuSub1052(uint8_t value, void* rec, int32_t* next) {
  if (auto* r = static_cast<uint8_t*>(BeginRequest(1052, rec, next))) r[0] = value;
}

void menuSub1058(uint8_t* restart, int32_t prompt, const std::string& text, Fence1058Request* rec, int32_t* next) {
  // The count and the points stay: a caller that does not ask for a new
  // polygon continues the one it holds.
  if (Fence1058Request* r = BeginRequest(1058, rec, next)) {
    r->restart = restart;
    r->prompt = prompt;
    r->text.set(text);
  }
}

void menu3d1066(int32_t value, void* rec, int32_t* next) {
  if (BeginRequest(1066, rec, next)) std::memcpy(rec, &value, sizeof value);
}

void menuSub1074(lgl_addr addr, const ModeRecord& mode, int32_t k1, int32_t k2, uint8_t b1, uint8_t b2,
                 Sub1074Request* rec, int32_t* next) {
  if (Sub1074Request* r = BeginRequest(1074, rec, next)) {
    r->addr = addr;
    std::memcpy(&r->mode, &mode, sizeof mode);
    r->k1 = k1;
    r->k2 = k2;
    r->b1 = b1;
    r->b2 = b2;
  }
}

void menuSub1077(int32_t k1, int32_t k2, void* rec, int32_t* next) {
  if (auto* r = static_cast<uint8_t*>(BeginRequest(1077, rec, next))) {
    std::memcpy(r, &k1, sizeof k1);
    std::memcpy(r + 4, &k2, sizeof k2);
  }
}

void menuSub409(void* p, void* q, point pt, const std::string& name, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4,
                uint8_t b5, Sub409Request* rec, int32_t* next) {
  if (Sub409Request* r = BeginRequest(409, rec, next)) {
    r->q = q;
    r->p = p;
    r->pt = pt;
    r->name.set(name);
    r->b1 = b1;
    r->b3 = b3;
    r->b2 = b2;
    r->b4 = b4;
    r->b5 = b5;
  }
}

void menuSub408(void* p, void* rec, int32_t* next) {
  if (BeginRequest(408, rec, next)) std::memcpy(rec, &p, sizeof p);
}

void menuSymPlace(void* p, point pt, SymPlaceRequest* rec, int32_t* next) {
  if (SymPlaceRequest* r = BeginRequest(416, rec, next)) {
    r->p = p;
    r->pt = pt;
    r->zero1 = 0;
    r->zero2 = 0;
  }
}

void menuSym411(void* p, const std::string& name, uint8_t flag, Sym411Request* rec, int32_t* next) {
  if (Sym411Request* r = BeginRequest(411, rec, next)) {
    r->p = p;
    r->name.set(name);
    r->zero = 0;
    r->flag = flag;
  }
}

int32_t SymLoadResult(const Sym411Request& r) {
  int32_t v = 0;
  std::memcpy(&v, r.reserved, sizeof v);
  return v;
}

void menuSub415(point pt, Sub415Request* rec, int32_t* next) {
  if (Sub415Request* r = BeginRequest(415, rec, next)) {
    r->pt = pt;
    r->placed = 0;
    // Placed isometric as the template window shows its symbols; the
    // symbol browser sets its own preview's choice afterwards.
    r->option = Read_Ini_Bool("TemplateWindow", "IsometricOn", false) ? 1 : 0;
    r->zero = 0;
  }
}

void menuSub415Browse(Sub415Request* rec, int32_t* next) {
  SymbolPickSources& browser = PickSources();
  if (!browser.BrowserOpen()) {
    SetNextMenu(kResultAgain, next);
    return;
  }
  lyr_endgroup(SavevarCurrentLayer());
  menuSub415(browser.BrowserDropPoint(), rec, next);
  if (rec) {
    rec->placed = 1;
    rec->option = browser.BrowserIsometric() ? 1 : 0;
  }
}

void menuSub414(void* p, int32_t k1, int32_t k2, Sub414Request* rec, int32_t* next) {
  if (Sub414Request* r = BeginRequest(414, rec, next)) {
    r->p = p;
    r->k1 = k1;
    r->k2 = k2;
  }
}

void menuSym410(void* p, const std::string& name, Sym410Request* rec, int32_t* next) {
  if (Sym410Request* r = BeginRequest(410, rec, next)) {
    r->p = p;
    r->name.set(name);
  }
}

void menuSub403(void* p, void* rec, int32_t* next) {
  if (BeginRequest(403, rec, next)) std::memcpy(rec, &p, sizeof p);
}

void menuSub331(void* p, void* rec, int32_t* next) {
  if (BeginRequest(331, rec, next)) std::memcpy(rec, &p, sizeof p);
}

void menuSub337(uint8_t b1, uint8_t b2, Sub337Request* rec, int32_t k1, int32_t k2, int32_t* next) {
  if (Sub337Request* r = BeginRequest(337, rec, next)) {
    r->k2 = k2;
    r->k1 = k1;
    r->b1 = b1;
    r->b2 = b2;
  }
}

void menuSub346(uint8_t b1, uint8_t b2, lgl_addr addr, int32_t k1, int32_t k2, int32_t k3, int32_t k4,
                Sub346Request* rec, int32_t* next) {
  if (Sub346Request* r = BeginRequest(346, rec, next)) {
    r->k2 = k2;
    r->k1 = k1;
    r->b1 = b1;
    r->b2 = b2;
    r->addr = addr;
    r->k3 = k3;
    r->zero = 0;
    r->k4 = k4;
    r->nil = NilAddr();
  }
}

void menuSub342(int32_t k, point p1, point p2, point p3, point p4, point p5, int32_t k1, int32_t k2,
                Sub342Request* rec, int32_t* next) {
  if (Sub342Request* r = BeginRequest(342, rec, next)) {
    r->k = k;
    const point pts[5] = {p1, p2, p3, p4, p5};
    std::memcpy(r->pts, pts, sizeof pts);
    r->k2 = k2;
    r->k1 = k1;
    r->zero = 0;
  }
  Sv.Set<uint8_t>(1, 0);
}

void menuWallCut(void* p1, void* p2, void* p3, void* p4, void* p5, void* p6, uint8_t p7, void* p8, uint8_t p9,
                 uint8_t p10, int32_t p11, int32_t p12, WallCutRequest* rec, int32_t* next) {
  if (WallCutRequest* r = BeginRequest(391, rec, next)) {
    r->p1 = p1;
    r->p2 = p2;
    r->p3 = p3;
    r->p4 = p4;
    r->p5 = p5;
    r->p6 = p6;
    r->p7 = p7;
    r->p8 = p8;
    r->p9 = p9;
    r->p12 = p12;
    r->p11 = p11;
    r->zero = 0;
    r->p10 = p10;
  }
}

void menuText253(int32_t param, TextSettingsArg* rec, int32_t* next) {
  rec->mode = static_cast<uint8_t>(param);
  MState().next_args = rec;
  *next = kMenuTextSettings;
}

void menuSub4032(int32_t value, void* rec, int32_t* next) {
  if (BeginRequest(4032, rec, next)) std::memcpy(rec, &value, sizeof value);
}

void chain_extents(TKVAddrSpace* space, lgl_addr first, point& min, point& max) {
  if (!space) return;
  ChainWalkGuard guard;
  EntRecord e;
  for (lgl_addr a = first; !isnil(a) && guard.Visit(a) && ent_getin(e, space, a, true);) {
    const lgl_addr next = e.next;
    point lo, hi;
    if (e.kind != 5 && ent_extent(e, lo, hi, false) && ext_finite(lo, hi)) {
      pnt_min(lo, min);
      pnt_max(hi, max);
    }
    a = next;
  }
}

// ---- the registry -----------------------------------------------------------------------------

namespace {

template <auto F>
void Put(const char* name, const char* signature) {
  KRVN_REGISTER_EXPORT(name, F, signature);
}

template <void (*F)(int32_t*)>
void Entry(const char* name) {
  Put<F>(name, "void (int32_t* next)");
}

}  // namespace

void RegisterCommandExports() {
  Entry<&menuArrayRect>("menuArrayRect");
  Entry<&menuArrayCirc>("menuArrayCirc");
  Entry<&menuToscale>("menuToscale");
  Entry<&menuGotoview>("menuGotoview");
  Entry<&menuWindowin>("menuWindowin");
  Entry<&menuFillets>("menuFillets");
  Entry<&menuChamfer>("menuChamfer");
  Entry<&menu2LnTrim>("menu2LnTrim");
  Entry<&menu1LnTrim>("menu1LnTrim");
  Entry<&menuWeldLine>("menuWeldLine");
  Entry<&menuTintsct>("menuTintsct");
  Entry<&menuLintsct>("menuLintsct");
  Entry<&menuDmension>("menuDmension");
  Entry<&menuDisplay>("menuDisplay");
  Entry<&menuMeasures>("menuMeasures");
  Entry<&menuSettings>("menuSettings");
  Entry<&menuDirectry>("menuDirectry");
  Entry<&menuLinkline>("menuLinkline");
  Entry<&menuErase>("menuErase");
  Entry<&menuTemplate>("menuTemplate");
  Entry<&menuChange>("menuChange");
  Entry<&menuStretch>("menuStretch");
  Entry<&menuTangents>("menuTangents");
  Entry<&menuHatch>("menuHatch");
  Entry<&menuPlotter>("menuPlotter");
  Entry<&menuGeom>("menuGeom");
  Entry<&menuFreehand>("menuFreehand");
  Entry<&menuLinetype>("menuLinetype");
  Entry<&menumove>("menumove");
  Entry<&menuCopy>("menuCopy");
  Entry<&menuGrids>("menuGrids");
  Entry<&menuObjsnap>("menuObjsnap");
  Entry<&menuRotate>("menuRotate");
  Entry<&menuEnlarge>("menuEnlarge");
  Entry<&menuMirror>("menuMirror");
  Entry<&menuLayers>("menuLayers");
  Entry<&menuGoodies>("menuGoodies");
  Entry<&menuIdentify>("menuIdentify");
  Entry<&menuPolygons>("menuPolygons");
  Entry<&menuCleanup>("menuCleanup");
  Entry<&menuViewer>("menuViewer");
  Entry<&menuSetPersp>("menuSetPersp");
  Entry<&menuControls>("menuControls");
  Entry<&menuEditPlane>("menuEditPlane");
  Entry<&menuPlaneSnap>("menuPlaneSnap");
  Entry<&menuVoids>("menuVoids");
  Entry<&menuEdit3d>("menuEdit3d");
  Entry<&menuEdit3d>("menuKorvane3");  // one routine, two names
  Entry<&menuSetObliq>("menuSetObliq");
  Entry<&menuGotoView3d>("menuGotoView3d");
  Entry<&menuClipCube>("menuClipCube");
  Entry<&menuElevation>("menuElevation");
  Entry<&menuErase3d>("menuErase3d");
  Entry<&menuMove3d>("menuMove3d");
  Entry<&menuCopy3d>("menuCopy3d");
  Entry<&menuRotate3d>("menuRotate3d");
  Entry<&menuEnlarge3d>("menuEnlarge3d");
  Entry<&menuChange3d>("menuChange3d");
  Entry<&menuExplode3d>("menuExplode3d");
  Entry<&menuHide>("menuHide");
  Entry<&menuSettings3d>("menuSettings3d");
  Entry<&menuEntity3d>("menuEntity3d");
  Entry<&menuStretch3d>("menuStretch3d");
  Entry<&menuPartial>("menuPartial");
  Entry<&menu3dLine>("menu3dLine");
  Entry<&menuBlocks>("menuBlocks");
  Entry<&menuCylnHori>("menuCylnHori");
  Entry<&menuCylnVert>("menuCylnVert");
  Entry<&menuCone>("menuCone");
  Entry<&menuTruncCone>("menuTruncCone");
  Entry<&menuTorus>("menuTorus");
  Entry<&menuDome>("menuDome");
  Entry<&menuMeshSurf>("menuMeshSurf");
  Entry<&menuMarker>("menuMarker");
  Entry<&menuRevSurf>("menuRevSurf");
  Entry<&menuSlab>("menuSlab");
  Entry<&menuWalkThru>("menuWalkThru");
  Entry<&menuCutWall>("menuCutWall");
  Entry<&menuWindows>("menuWindows");
  Entry<&menuDoorSwng>("menuDoorSwng");
  Put<&menuMovedrag>("menuMovedrag",
      "void menuMovedrag(uint8_t mode, int32_t first, int32_t second, MovedragArgs* rec, int32_t* next)");
  Put<&menuSS>("menuSS", "void menuSS(int32_t set, SelSetRequest* rec, int32_t* next)");
  Put<&menuCurves>("menuCurves",
      "void menuCurves(int32_t* next, CurveReqRec* rec, uint8_t mode, uint8_t* filled, uint8_t* closed)");
  Put<&callgetlayer1>("callgetlayer1",
      "void callgetlayer1(int32_t prompt, int32_t* position, int32_t* modeCell, LayerRequest* rec, int32_t* next)");
  RegisterRequestExports();
  RegisterLabelExports();
}

}  // namespace krvn
