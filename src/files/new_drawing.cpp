#include "files/new_drawing.h"

#include <cstdio>
#include <cstring>

#include "core/bits_dates.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/palette.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/upcalls.h"
#include "database/views.h"
#include "files/lock_file.h"

namespace krvn {

namespace {
// The general tolerance of the geometry, of which Sv keeps a hundredth.
constexpr double kGeneralTolerance = 1e-12;
}  // namespace

bool NewDrawingSpace() {
  TKVAddrSpace* space = new (std::nothrow) TKVAddrSpace();
  if (!space) return false;
  // Registered at once, so that it is the active drawing's from here on; the
  // file that it gets later sets it up anew.
  addrSpcInit(space, "");
  SetActiveAddrSpace(space);
  PaletteInit(Palette);
  Views().ViewSetup();
  ResetNewDrawingState();
  return true;
}

void ResetNewDrawingState() {
  ValueList1 = ValueListRecord{};
  ValueList2 = ValueListRecord{};
  ValueList3 = ValueListRecord{};

  Savevar.Set<int32_t>(618, 0);
  Savevar.Set<uint8_t>(617, 0);
  Savevar.Set<uint8_t>(1116, 1);
  Savevar.Set<double>(250, 0.0);
  Savevar.Set<uint8_t>(1190, 0);
  Savevar.Set<int32_t>(162, 15);
  Savevar.Set<uint8_t>(492, 1);
  Savevar.Set<int32_t>(608, 0);

  Sv.Set<int32_t>(2, 0);
  Sv.Set<int32_t>(6, 16);
  Sv.Set<int32_t>(10, 16);
  const uint8_t flags[9] = {0, 1, 0, 1, 0, 1, 1, 0, 0};
  std::memcpy(Sv.bytes + 14, flags, sizeof flags);
  Sv.Set<int32_t>(24, 4);
  Sv.Set<int32_t>(32, 0);
  Sv.Set<double>(36, kGeneralTolerance / 100.0);
  Sv.Set<uint8_t>(66, 1);
  Sv.Set<int32_t>(760, 0);
  ViewModeFlagSet(Sv.bytes + kSvViewModeFlags, 0, 0);
  for (int32_t mode : {1, 2, 3}) ViewModeFlagSet(Sv.bytes + kSvViewModeFlags, mode, 1);

  ScaleTable.historyCount = 0;
  ScaleTable.cornerX = 0.0;
  ScaleTable.cornerY = 0.0;
  ScaleTable.currentFactor = 1.0;

  if (TKVAddrSpace* space = ActiveAddrSpace()) {
    const lgl_addr nil = NilAddr();
    std::memcpy(space->symAnchor, &nil, 8);
    std::memcpy(space->symAnchor + 8, &nil, 8);
    std::memset(space->symAnchor + 32, 0, 4);
    space->firstLayer = space->lastLayer = nil;
  }
  StateRec.props.color = 1;
  StateRec.props.pen = 0;
  Views().ViewSetup();
}

int32_t CreateDrawingFile(const std::string& workFile) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return -1;
  const bool created = addrSpcCreate(workFile, space, nullptr);
  SetActiveAddrSpace(space);  // set up anew under another handle
  if (!created) return -1;
  // A working file belongs to one window: the lock keeps other windows off it.
  if (space->fileHandle > 0) LockDescriptor(space->fileHandle);
  ReserveHeaderPage(space);
  return 0;
}

void ReserveHeaderPage(TKVAddrSpace* space) {
  uint8_t* frame = nullptr;
  addrSpcLoadPage(space, 0, frame, false);
  uint32_t bitmap[4];
  std::memcpy(bitmap, frame, sizeof bitmap);
  for (int32_t slot = 1; slot < kSlotsPerPage; ++slot)
    if ((bitmap[slot / 32] & (1u << (slot % 32))) == 0) addrSpcSlotMark(space, 0, slot, true);
}

bool CreateFirstLayer() {
  LyrRecord r;
  if (lyr_new(r) != 0) return false;
  r.on = 1;
  r.ordinal = 0;
  r.color = 1;
  char num[8];
  std::snprintf(num, sizeof num, "%.3d", numlayer() % 1000);
  SetLyrName(r, msg_get(kMsgNewLayerName) + num);
  r.settingA = point{0.0, 0.0, r.settingA.z};
  r.settingB = point{1536.0, 1536.0, 0.0};
  r.settingC = point{6144.0, 6144.0, 0.0};
  r.settingD = point{128.0, 128.0, 0.0};
  r.sflag1 = r.sflag2 = r.sflag3 = 1;
  r.sint = 8;
  r.sreal = 0.0;
  r.sword = 0;
  SetSavevarCurrentLayer(r.addr);
  lyr_put(r);
  return true;
}

void FreeDrawingSpace() {
  // A macro of the drawing would go on running against a freed drawing.
  Macros().MacroCloseAll();
  TKVAddrSpace* space = ActiveAddrSpace();
  SetActiveAddrSpace(nullptr);
  delete space;
}

bool HasPaperSpaceEntities() {
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, 2);
  EntRecord e;
  lgl_addr a;
  for (ent_first(a, m); ent_get(e, a, false);) {
    ent_next(a, e, m);
    if (ent_ispspace(e, true)) return true;
  }
  return false;
}

bool HasPaperSpaceViews() {
  TKVAddrSpace* space = ActiveAddrSpace();
  ChainWalkGuard guard;
  ViewRecord v;
  AtrRecord atr;
  for (lgl_addr a = SvFirstView(); !isnil(a) && guard.Visit(a) && view_getin(space, v, a); a = v.next) {
    const lgl_addr first = v.atrFirst;
    if (atr_findin(space, first, "ACAD_SHEET", atr) || atr_findin(space, first, "PSPC_VP", atr)) return true;
  }
  return false;
}

}  // namespace krvn
