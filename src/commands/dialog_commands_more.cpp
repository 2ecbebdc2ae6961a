#include "commands/dialog_commands_more.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "commands/command_state.h"
#include "commands/dialog_commands.h"
#include "commands/drag_objects.h"
#include "commands/function_labels.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "core/dimension_settings.h"
#include "database/attributes.h"
#include "database/dimension_scale.h"
#include "database/extents.h"
#include "database/selection_sets.h"
#include "database/entity_filter.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/object_entities.h"
#include "database/undo_buffer.h"
#include "database/undo_scopes.h"
#include "commands/entity_highlight.h"
#include "display/drawing_surface.h"
#include "display/line_output.h"
#include "display/redraw.h"
#include "layers_symbols/symbol_files.h"
#include "display/view_routines.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"
#include "platform/paths.h"
#include "commands/active_drawing.h"
#include "database/upcalls.h"

namespace krvn {

namespace {

// Commands of this file.
constexpr int32_t kCmdMarkChanged = 3025;
constexpr int32_t kCmdImageFile = 138;
constexpr int32_t kCmdImageAsk = 140;
constexpr int32_t kCmdStampFields = 144;
constexpr uint8_t kTextInStampFields = 3;
constexpr int32_t kLabelStampFields = 1103;
constexpr int32_t kCmdImageFileAlt = 5014;
constexpr int32_t kCmdFilterReset = 3021;
constexpr int32_t kCmdSave = 3022;
constexpr int32_t kCmdSaveAs = 3023;
constexpr int32_t kCmdSymbolFile = 3027;
constexpr int32_t kCmdSymbolMenu413 = 3028;
constexpr int32_t kCmdSymbolByName = 5004;
constexpr int32_t kCmdReferenceFile = 5008;
constexpr int32_t kCmdReferenceFile2 = 5009;
constexpr int32_t kCmdReferenceFile1 = 5011;
constexpr int32_t kCmdPickAperture = 5017;
constexpr int32_t kCmdSnapCount = 5018;
constexpr int32_t kCmdSnapDistance = 5019;
constexpr int32_t kCmdLayerFileCurrent = 5020;
constexpr int32_t kCmdLayerFileCurrentKeep = 5021;
constexpr int32_t kCmdLayerFileNew = 5022;
constexpr int32_t kCmdLayerFileLoad = 5023;

// The knock-out margins: four drawing settings (3006 to 3009) and the two
// values of an entity's "KnockOut_ENL" (3010 to 3013).
constexpr size_t kAtMarginX1 = 1957;
constexpr size_t kAtMarginY1 = 1965;
constexpr size_t kAtMarginX2 = 1973;
constexpr size_t kAtMarginY2 = 1981;
constexpr const char* kAtrKnockOutMargins = "KnockOut_ENL";
constexpr int32_t kPromptMarginX = 5694;
constexpr int32_t kPromptMarginY = 5695;
constexpr int32_t kMarginDecimals = 6;
// Smaller margins than this are taken for zero and refused.
constexpr double kMarginMinimum = 1e-12;


constexpr int32_t kCaptionObjSnap = 433;
constexpr int32_t kPromptPickAperture = 188;
constexpr int32_t kPromptSnapCount = 1001;
constexpr int32_t kPromptSnapDistance = 4992;
constexpr size_t kAtPickAperture = 568;
constexpr size_t kAtSnapCount = 636;
constexpr size_t kAtSnapDistance = 1847;
constexpr int32_t kIntDigits = 5;

constexpr uint16_t kChangedMarked = 64;
constexpr int32_t kMsgLayerName = 102;
constexpr int32_t kMsgSymbolFileExt = 4145;
constexpr int32_t kMsgSymbolFileExtAlt = 15;

bool IsMargin(int32_t command) { return command >= 3006 && command <= 3013; }
bool MarginOfEntity(int32_t command) { return command >= 3010; }
// 3006, 3008, 3010 and 3012 take the x margin, the others the y margin.
bool MarginIsY(int32_t command) { return (command - 3006) % 2 == 1; }
size_t MarginSetting(int32_t command) {
  switch (command) {
    case 3006: return kAtMarginX1;
    case 3007: return kAtMarginY1;
    case 3008: return kAtMarginX2;
    default: return kAtMarginY2;
  }
}

void Finish(DialogCommandRecord& r) { r.command = 0; }

// ---- values with checks ------------------------------------------------------------------

int32_t AskMargin(DialogCommandRecord& r) {
  const int32_t command = r.command;
  DialogCommandMore& m = r.more;
  if (MarginOfEntity(command)) {
    // An entity that cannot be read ends the command without a word.
    if (isnil(pending_addr) || !ent_get(m.ent, pending_addr, false)) {
      Finish(r);
      return kResultDone;
    }
    r.value = 1.0;
    AtrRecord a;
    m.margins = 0;
    if (atr_findin(AddrSpaceFromId(m.ent.space), m.ent.atrfirst, kAtrKnockOutMargins, a) &&
        a.atrtype == kAtrPoint) {
      const point p = a.value.pntVal;
      r.value = MarginIsY(command) ? p.y : p.x;
      m.margins = 1;
    }
  } else {
    r.value = Savevar.Get<double>(MarginSetting(command));
  }
  int32_t next = kResultDone;
  callGetReal(MarginIsY(command) ? kPromptMarginY : kPromptMarginX, kMarginDecimals, &r.value, 0, &m.realReq,
              &next);
  return next;
}

// A margin is stored only when it is a finite number away from zero: a
// value handed in by a macro or an expression may be infinite or not a
// number, which would leave the knock-out without a size.
void TakeMargin(DialogCommandRecord& r) {
  const int32_t command = r.command;
  DialogCommandMore& m = r.more;
  const double v = r.value;
  if (!std::isfinite(v) || std::fabs(v) <= kMarginMinimum) {
    wrterri(kMsgMarginZero, true);
    return;
  }
  if (!MarginOfEntity(command)) {
    Savevar.Set<double>(MarginSetting(command), v);
    return;
  }
  EntRecord e;
  if (!ent_get(e, m.ent.addr, false)) return;
  AtrRecord a;
  if (m.margins && atr_findin(AddrSpaceFromId(e.space), e.atrfirst, kAtrKnockOutMargins, a) &&
      a.atrtype == kAtrPoint) {
    point p = a.value.pntVal;
    (MarginIsY(command) ? p.y : p.x) = v;
    a.value.pntVal = p;
    atr_update(a);
  }
  hiliteEnt(false, e, false, false, false, false);
  ent_draw_dl(e, 1, true);
  MyBitBlast();
}

// ---- images ----------------------------------------------------------------------------------

// The image named by the pending text, its first corner at the pending
// point; a name that is empty or too long for the image's short string
// enters nothing.
int32_t PlaceImageFile(DialogCommandMore& m) {
  const std::string name = pending_text;
  if (name.empty() || name.size() > 255) return kResultDone;
  int32_t next = kResultDone;
  callMenu5013(name, &m.image, &next);
  m.image.firstCornerGiven = 1;
  m.image.corner = pending_point;
  return next;
}

// ---- symbols ---------------------------------------------------------------------------------

// The symbol the pending text names (a symbol file's path without its
// extension): the drawing's own definition of that name, else the symbol
// file inserted; its placement starts when there is one. The placement
// parameters are the plain ones the import options start with.
int32_t PlaceSymbolByName(DialogCommandMore& m) {
  const std::string base = pending_text;
  if (base.empty() || base.size() > 255) return kResultDone;
  const size_t slash = base.find_last_of("\\/");
  const std::string name = base.substr(slash == std::string::npos ? 0 : slash + 1);
  bool found = !name.empty() && FindSymbolByName(ActiveAddrSpace(), name, m.symbol);
  for (const int32_t ext : {kMsgSymbolFileExt, kMsgSymbolFileExtAlt}) {
    if (found || name.empty()) break;
    const std::string file = base + msg_get(ext);
    if (msg_get(ext).empty() || !platform::FileExists(file)) continue;
    found = InsertSymbolFile(m.symbol, file, name, false) == kSymFileOk;
  }
  if (!found) return kResultDone;
  int32_t next = kResultDone;
  menuSymPlace(&m.symbol, point{0, 0, 0}, &m.place, &next);
  return next;
}

// ---- layer files -----------------------------------------------------------------------------

std::string NewLayerName(int32_t number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", number);
  return msg_get(kMsgLayerName) + digits;
}

// A new layer with the current layer's settings, on, named by its number;
// false when the drawing takes none.
bool NewNumberedLayer(lgl_addr& addr) {
  const int32_t number = numlayer() + 1;
  LyrRecord l;
  std::memset(&l, 0, sizeof l);
  if (lyr_new(l) != 0) return false;
  lyr_setdefaults(l);
  l.on = 1;
  SetLyrName(l, NewLayerName(number));
  WriteLayerRecord(l, false);
  addr = l.addr;
  return true;
}

void ReportLayerFile(int32_t code) {
  switch (code) {
    case 0: return;
    case -5: wrterri(kMsgLayerFileEmptySet, true); return;
    case -98: wrterri(kMsgLayerFileOld, true); return;
    case -97: wrterri(kMsgLayerFileWork, true); return;
    default: wrtioerr(code, pending_text); return;
  }
}

}  // namespace

int32_t MoreDialogStep(DialogCommandRecord& r) {
  DialogCommandMore& m = r.more;
  const int32_t command = r.command;
  int32_t next = kResultDone;
  if (IsMargin(command)) return AskMargin(r);
  switch (command) {
    case kCmdImageFile:
    case kCmdImageFileAlt:
      Finish(r);
      return PlaceImageFile(m);
    case kCmdImageAsk:
      Finish(r);
      callMenu5013(std::string(), &m.image, &next);
      return next;
    case kCmdStampFields:
      // The picked plot stamp goes into the drawing as text.
      Finish(r);
      callMenu599(kTextInStampFields, std::string(), 0, kLabelStampFields, m.textIn, &next);
      return next;
    case kCmdMarkChanged:
      Finish(r);
      SetDrawingChanged(kChangedMarked, false);
      return kResultDone;
    case kCmdPlaceKey: {
      ValueRequest* forward = &m.escape;
      callGlobalesc(m.keyMemory, forward, &next);
      return next;
    }
    case kCmdFilterReset:
      return kResultAgain;
    case kCmdSave:
      Finish(r);
      Shell().SaveDrawing(false);
      return kResultDone;
    case kCmdSaveAs:
      Finish(r);
      Shell().SaveDrawingAs(false, false);
      return kResultDone;
    case kCmdSymbolFile:
    case kCmdSymbolMenu413:
      Finish(r);
      MState().next_args = &r.request;
      return command == kCmdSymbolFile ? 425 : 413;
    case kCmdSymbolByName:
      Finish(r);
      return PlaceSymbolByName(m);
    case kCmdReferenceFile:
    case kCmdReferenceFile2:
    case kCmdReferenceFile1: {
      Finish(r);
      const uint8_t option = command == kCmdReferenceFile2 ? 2 : command == kCmdReferenceFile1 ? 1 : 0;
      callMenu596(0, option, &r.xref, &next);
      r.xref.nameFlag = 1;
      r.xref.name.set(pending_text.substr(0, 255));
      return next;
    }
    case kCmdPickAperture:
      wrtlvli(kCaptionObjSnap);
      m.intValue = Savevar.Get<int32_t>(kAtPickAperture);
      callGetint(kPromptPickAperture, &m.intValue, kIntDigits, 0, &m.intReq, &next);
      return next;
    case kCmdSnapCount:
      wrtlvli(kCaptionObjSnap);
      m.intValue = Savevar.Get<int32_t>(kAtSnapCount);
      callGetint(kPromptSnapCount, &m.intValue, kIntDigits, 0, &m.intReq, &next);
      return next;
    case kCmdSnapDistance:
      wrtlvli(kCaptionObjSnap);
      r.value = Savevar.Get<double>(kAtSnapDistance);
      callGetDis(kPromptSnapDistance, &r.value, 0, &m.disReq, &next);
      return next;
    case kCmdLayerFileCurrent:
    case kCmdLayerFileCurrentKeep:
    case kCmdLayerFileNew:
      return kResultAgain;
    case kCmdLayerFileLoad:
      callMenu578(m.layer, pending_text, m.layerFlag, 1, &m.layerFile, &next);
      return next;
    default:
      Finish(r);
      return kResultDone;
  }
}

int32_t MoreDialogContinue(DialogCommandRecord& r) {
  DialogCommandMore& m = r.more;
  const int32_t command = r.command;
  if (IsMargin(command)) {
    TakeMargin(r);
    return 0;
  }
  switch (command) {
    case kCmdPlaceKey:
      return m.resumeCommand;
    case kCmdFilterReset:
      FilterInit(ProgramFilter());
      return 0;
    case kCmdPickAperture:
      Savevar.Set<int32_t>(kAtPickAperture, std::max(m.intValue, 1));
      return 0;
    case kCmdSnapCount:
      // A count of no snaps is asked again.
      if (m.intValue <= 0) return kCmdSnapCount;
      Savevar.Set<int32_t>(kAtSnapCount, m.intValue);
      return 0;
    case kCmdSnapDistance:
      if (std::isfinite(r.value)) Savevar.Set<double>(kAtSnapDistance, r.value);
      return 0;
    case kCmdLayerFileCurrent:
    case kCmdLayerFileCurrentKeep:
      m.layer = SavevarCurrentLayer();
      m.layerFlag = command == kCmdLayerFileCurrent ? 1 : 0;
      return kCmdLayerFileLoad;
    case kCmdLayerFileNew:
      if (!NewNumberedLayer(m.layer)) return 0;
      m.layerFlag = 0;
      return kCmdLayerFileLoad;
    case kCmdLayerFileLoad: {
      const LayerFileRequest answer = m.layerFile;
      ReportLayerFile(answer.result);
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace krvn
