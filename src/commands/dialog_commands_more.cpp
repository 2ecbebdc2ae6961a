#include "commands/dialog_commands_more.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "attributes/drawinfo/drawing_info_dialog.h"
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
#include "files/xref_instances.h"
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
#include "shell/exchange_services.h"
#include "shell/multi_view.h"
#include "text/paragraph/para_text.h"

namespace krvn {

namespace {

// Commands of this file.
constexpr int32_t kCmdDrawingInfo = 34;
constexpr int32_t kCmdTextAnew = 3004;
constexpr int32_t kCmdMultiViewScale = 3005;
constexpr int32_t kCmdDimTextPlace = 3014;
constexpr int32_t kCmdMarkChanged = 3025;
constexpr int32_t kCmdImageFile = 138;
constexpr int32_t kCmdImageAsk = 140;
constexpr int32_t kCmdStampFields = 144;
constexpr uint8_t kTextInStampFields = 3;
constexpr int32_t kLabelStampFields = 1103;
constexpr int32_t kCmdImageFileAlt = 5014;
constexpr int32_t kCmdPlaceKey = 3016;
constexpr int32_t kCmdFilterReset = 3021;
constexpr int32_t kCmdSave = 3022;
constexpr int32_t kCmdSaveAs = 3023;
constexpr int32_t kCmdRegenReferences = 3026;
constexpr int32_t kCmdSymbolFile = 3027;
constexpr int32_t kCmdSymbolMenu413 = 3028;
constexpr int32_t kCmdSymbolByName = 5004;
constexpr int32_t kCmdModelSymbol = 5005;
constexpr int32_t kCmdObjectSymbol = 5006;
constexpr int32_t kCmdExchangeSymbol = 5007;
constexpr int32_t kCmdReferenceFile = 5008;
constexpr int32_t kCmdReferenceFile2 = 5009;
constexpr int32_t kCmdReferenceFile1 = 5011;
constexpr int32_t kCmdRichTextFile = 5010;
constexpr int32_t kCmdPlainTextFile = 5012;
constexpr int32_t kCmdPlainTextPoint = 5015;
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

constexpr int32_t kPromptPlainTextPoint = -1562;
constexpr int32_t kPromptPlacePoint = -1563;
constexpr int32_t kKeyExit = 349;

constexpr int32_t kCaptionObjSnap = 433;
constexpr int32_t kPromptPickAperture = 188;
constexpr int32_t kPromptSnapCount = 1001;
constexpr int32_t kPromptSnapDistance = 4992;
constexpr size_t kAtPickAperture = 568;
constexpr size_t kAtSnapCount = 636;
constexpr size_t kAtSnapDistance = 1847;
constexpr int32_t kIntDigits = 5;

constexpr const char* kStepRegenReferences = "Refresh XRefs with DL Regen";
constexpr uint16_t kChangedRegenReferences = 144;
constexpr uint16_t kChangedMarked = 64;
// The setting kept by 3014 besides the associative switch; the command puts
// the dimension's own text orientation there while its line is placed.
constexpr size_t kAtDimSetting88 = 88;
constexpr int32_t kSelSetDimPlace = 14;
constexpr int32_t kMsgLayerName = 102;
constexpr int32_t kMsgSymbolFileExt = 4145;
constexpr int32_t kMsgSymbolFileExtAlt = 15;
constexpr int32_t kPromptMultiViewScale = 5667;
constexpr int32_t kIoFileNotFound = 2;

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

// ---- a dimension's text placed anew --------------------------------------------------------

int32_t AskDimensionText(DialogCommandRecord& r) {
  DialogCommandMore& m = r.more;
  if (isnil(pending_addr) || !ent_get(m.ent, pending_addr, false) || m.ent.kind != kEntDimension) {
    Finish(r);
    return kResultDone;
  }
  const EntDimension d = m.ent.dim;  // copied: the record is packed
  m.keptAssociative = SavevarDimAssociative() ? 1 : 0;
  m.keptSetting88 = Savevar.Get<int32_t>(kAtDimSetting88);
  SetSavevarDimAssociative(false);
  const int32_t orientation = d.txtmode;  // copied: the record is packed
  Savevar.Set<int32_t>(kAtDimSetting88, orientation);
  m.dimPoints[0] = d.p1;
  m.dimPoints[1] = d.p2;
  m.dimPoints[2] = d.p3;
  Lblsinit();
  lblson1();
  wrtmsgi(kPromptDimTextPlace, true);
  m.linePos = DimLinePosRequest{};
  m.linePos.points = m.dimPoints;
  MState().next_args = &m.linePos;
  return kMenuDimLinePos;
}

void RestoreDimensionSettings(DialogCommandMore& m) {
  ssClear(kSelSetDimPlace);
  SetSavevarDimAssociative(m.keptAssociative != 0);
  Savevar.Set<int32_t>(kAtDimSetting88, m.keptSetting88);
}

// The text's point (the placed text's own point, else the dimension-line
// point) moves as far as the picked point lies from the old one, both
// taken on the first extension line.
void PlaceDimensionText(DialogCommandRecord& r) {
  DialogCommandMore& m = r.more;
  RestoreDimensionSettings(m);
  EntRecord e;
  if (!ent_get(e, m.ent.addr, false) || e.kind != kEntDimension) return;
  const DimLinePosRequest answer = m.linePos;
  if (answer.result == 0) {
    const bool paper = (e.scaledep & 1) != 0;
    if (paper) ent_scaledep(e, false, true);
    std::array<point, 10> box;
    txt_box_pts(e, box, false, false);
    EntDimension d = e.dim;
    point from = d.p3, to = answer.pick;
    project(box[0], box[2], from);
    project(box[0], box[2], to);
    const double distance = std::hypot(to.x - from.x, to.y - from.y);
    const double direction = angle(from, to);
    // Copied: the record is packed.
    point moved;
    if (d.txtplaced) moved = d.p4;
    else moved = d.p3;
    pnt_polar(moved, distance, direction, moved.x, moved.y);
    if (d.txtplaced) d.p4 = moved;
    else d.p3 = moved;
    e.dim = d;
    if (paper) ent_scaledep(e, true, true);
    ent_update(e);
  }
  ent_draw_dl(e, 1, true);
  MyBitBlast();
}

// ---- plain text from a file -------------------------------------------------------------

// The lines of a text file, each non-empty one followed by the paragraph
// mark; false when the file cannot be read.
bool ReadPlainText(const std::string& file, std::string& text) {
  if (file.empty() || file.size() > 255) return false;
  std::ifstream in(platform::ToNativePath(file), std::ios::binary);
  if (!in) return false;
  text.clear();
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    text += line;
    text += "\\P";
  }
  return !in.bad();
}

void EndNestedStep(DialogCommandMore& m) {
  if (!m.undoOpen) return;
  m.undoOpen = 0;
  UndoEndNested(GetCurrentUndoBuf(), m.undoToken);
}

void EndObjectDrag(DialogCommandMore& m) {
  if (m.dragging) drag_mode = 0;
  m.dragging = 0;
  if (TKVRTFText* obj = ParaTextOf(m.ent)) {
    obj->Block1.FrameOn = m.keptFrameOn;
    obj->ClearEntities(false, false);
  }
}

// The new object's entity in the drawing, its object loaded into the
// record; false (nothing added) when the drawing takes none.
bool AddPlainText(DialogCommandMore& m, const std::string& text, int32_t kind) {
  std::unique_ptr<TKVEntityObj> made = TKVRTFText::NewObject(nullptr, kind);
  auto* obj = dynamic_cast<TKVRTFText*>(made.get());
  if (!obj) return false;
  obj->LoadDefaults();
  obj->SetText(text);
  obj->AddPoint(pending_point);
  EntRecord e;
  EntInitDefault(e, kind, obj->Id());
  EntObjectPart part = e.obj;
  part.obj = obj->Id();
  e.obj = part;
  ent_setprops(StateRec.props, e);
  const bool added = ent_add2lyr(e, StateRec.props, SavevarCurrentLayer());
  // The store keeps the object's data; the command works on the stored
  // entity's own object from here on.
  objent_free(made.release());
  return added && ent_get(m.ent, e.addr, true) && ParaTextOf(m.ent) != nullptr;
}

void DragPlainText(DialogCommandMore& m) {
  TKVRTFText* obj = ParaTextOf(m.ent);
  m.keptFrameOn = obj->Block1.FrameOn;
  if (Read_Ini_Bool("General", "Show PText/MText Boundary On Entry/Resize", true)) obj->Block1.FrameOn = 1;
  Lblsinit();
  lblson1();
  wrtmsgi(kPromptPlacePoint, true);
  drag_ent_start(m.ent, 1, kDragEntNext, 0, 0, 0);
  m.dragging = 1;
}

// The whole of a file, as the rich-text content it holds; false when it
// cannot be read.
bool ReadRichText(const std::string& file, std::string& text) {
  if (file.empty() || file.size() > 255) return false;
  std::ifstream in(platform::ToNativePath(file), std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

int32_t PlainTextFromFile(DialogCommandRecord& r) {
  DialogCommandMore& m = r.more;
  const bool rich = r.command == kCmdRichTextFile;
  std::string text;
  if (!(rich ? ReadRichText(pending_text, text) : ReadPlainText(pending_text, text))) {
    wrtioerr(kIoFileNotFound, pending_text);
    Finish(r);
    return kResultDone;
  }
  UndoBeginNested(GetCurrentUndoBuf(), m.undoToken);
  m.undoOpen = 1;
  if (!AddPlainText(m, text, rich ? kEntRtfText : kEntPlainText)) {
    EndNestedStep(m);
    Finish(r);
    return kResultDone;
  }
  DragPlainText(m);
  int32_t next = kResultDone;
  callGetpoint(0, &r.request.point, 0, &next);
  return next;
}

// A text object of the drawing placed anew: its own picture is taken off
// while it follows the cursor.
int32_t ReplaceTextObject(DialogCommandRecord& r) {
  DialogCommandMore& m = r.more;
  if (isnil(pending_addr) || !ent_get(m.ent, pending_addr, true) || !ParaTextOf(m.ent)) {
    Finish(r);
    return kResultDone;
  }
  ent_draw_dl(m.ent, 0, true);
  DragPlainText(m);
  int32_t next = kResultDone;
  callGetpoint(0, &r.request.point, 0, &next);
  return next;
}

// The answer to the placement: a point places the text; the exit key takes
// a new text away or draws an existing one again; another key is handled
// and the placement starts anew. Every way out closes the nested
// transaction the step of a new text opened.
int32_t PlacePlainText(DialogCommandRecord& r) {
  DialogCommandMore& m = r.more;
  const bool isNew = r.command == kCmdPlainTextFile || r.command == kCmdRichTextFile;
  EndObjectDrag(m);
  const PointRequest answer = r.request.point;
  if (answer.kind != 0) {
    if (isNew) {
      ent_del(m.ent);
      EndNestedStep(m);
    } else if (answer.key == kKeyExit) {
      ent_draw_dl(m.ent, 1, true);
      MyBitBlast();
    }
    if (answer.key == kKeyExit) return 0;
    m.keyMemory = answer.key;
    m.resumeCommand = r.command;
    return kCmdPlaceKey;
  }
  TKVRTFText* obj = ParaTextOf(m.ent);
  if (obj) {
    mat4 inverse;
    const mat4 matrix = obj->header.matrix;
    mat_invert(matrix, inverse);
    point p{answer.point[0], answer.point[1], answer.point[2]}, q = p;
    pnt_xform_xy(p, q, inverse);
    obj->AddPoint(q);
    if ((m.ent.scaledep & 1) != 0) obj->WrapWidth = cvpaperdis(false, true, obj->WrapWidth);
    ent_update(m.ent);
    ent_draw_dl(m.ent, 1, true);
  }
  EndNestedStep(m);
  UndoSetStopPoint(GetCurrentUndoBuf());
  MyBitBlast();
  return 0;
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

// A 3D model file named by the pending text, imported as a symbol and
// placed; nothing to place when the import gave no symbol.
int32_t PlaceModelSymbol(DialogCommandMore& m) {
  const std::string file = pending_text;
  if (file.empty() || file.size() > 255) return kResultDone;
  if (!Exchange().ImportModelSymbol(file, m.symbol)) return kResultDone;
  int32_t next = kResultDone;
  menuSymPlace(&m.symbol, point{0, 0, 0}, &m.place, &next);
  return next;
}

// A scene or 3DS file named by the pending text, imported as a symbol by
// the object import and placed; nothing to place without a symbol.
int32_t PlaceObjectSymbol(DialogCommandMore& m) {
  const std::string file = pending_text;
  if (file.empty() || file.size() > 255) return kResultDone;
  if (!Exchange().ImportObjectSymbol(file, m.symbol)) return kResultDone;
  int32_t next = kResultDone;
  menuSymPlace(&m.symbol, point{0, 0, 0}, &m.place, &next);
  return next;
}

// A file of the exchange import (an STL model) named by the pending text,
// imported as a symbol and placed; nothing to place without a symbol.
int32_t PlaceExchangeSymbol(DialogCommandMore& m) {
  const std::string file = pending_text;
  if (file.empty() || file.size() > 255) return kResultDone;
  if (!Exchange().ImportSymbolFile(file, m.symbol)) return kResultDone;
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
  if (IsPdfDialogCommand(command)) return PdfDialogStep(r);
  if (IsMargin(command)) return AskMargin(r);
  switch (command) {
    case kCmdDrawingInfo: {
      Finish(r);
      if (!ActiveAddrSpace()) return kResultDone;
      TfMemo memo;
      memo.Execute();
      return kResultDone;
    }
    case kCmdImageFile:
    case kCmdImageFileAlt:
      Finish(r);
      return PlaceImageFile(m);
    case kCmdMultiViewScale:
      m.intValue = Prefs.ScaleCorrectionPercentage;
      callGetint(kPromptMultiViewScale, &m.intValue, 3, 0, &m.intReq, &next);
      return next;
    case kCmdImageAsk:
      Finish(r);
      callMenu5013(std::string(), &m.image, &next);
      return next;
    case kCmdStampFields:
      // The picked plot stamp goes into the drawing as text.
      Finish(r);
      callMenu599(kTextInStampFields, std::string(), 0, kLabelStampFields, m.textIn, &next);
      return next;
    case kCmdDimTextPlace:
      return AskDimensionText(r);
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
    case kCmdRegenReferences: {
      Finish(r);
      // The reload and the change mark undo as one step.
      NestedStep step;
      if (Prefs.XRefsAutoRefreshOnRegen) xref_reload_all(true, kStepRegenReferences, false, false);
      SetDrawingChanged(kChangedRegenReferences, false);
      return kResultDone;
    }
    case kCmdSymbolFile:
    case kCmdSymbolMenu413:
      Finish(r);
      MState().next_args = &r.request;
      return command == kCmdSymbolFile ? 425 : 413;
    case kCmdSymbolByName:
      Finish(r);
      return PlaceSymbolByName(m);
    case kCmdModelSymbol:
      Finish(r);
      return PlaceModelSymbol(m);
    case kCmdObjectSymbol:
      Finish(r);
      return PlaceObjectSymbol(m);
    case kCmdExchangeSymbol:
      Finish(r);
      return PlaceExchangeSymbol(m);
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
    case kCmdPlainTextFile:
    case kCmdRichTextFile:
      return PlainTextFromFile(r);
    case kCmdTextAnew:
      return ReplaceTextObject(r);
    case kCmdPlainTextPoint:
      lblsinit1();
      wrtmsgi(kPromptPlainTextPoint, true);
      callGetpoint(0, &r.request.point, 0, &next);
      return next;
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
  if (IsPdfDialogCommand(command)) return PdfDialogContinue(r);
  if (IsMargin(command)) {
    TakeMargin(r);
    return 0;
  }
  switch (command) {
    case kCmdMultiViewScale:
      // A scale of no percent is asked again.
      if (m.intValue < 1) return kCmdMultiViewScale;
      Prefs.ScaleCorrectionPercentage = m.intValue;
      Write_Ini_Integer("MultiView Windows", "Scale Correction Percentage", m.intValue);
      if (TMViewClass* views = MultiViews()) views->RedrawAll();
      return 0;
    case kCmdPlaceKey:
      return m.resumeCommand;
    case kCmdDimTextPlace:
      PlaceDimensionText(r);
      return 0;
    case kCmdFilterReset:
      FilterInit(ProgramFilter());
      return 0;
    case kCmdPlainTextFile:
    case kCmdRichTextFile:
    case kCmdTextAnew:
      return PlacePlainText(r);
    case kCmdPlainTextPoint: {
      const PointRequest answer = r.request.point;
      if (answer.kind != 0) return 0;
      pending_point = point{answer.point[0], answer.point[1], answer.point[2]};
      return kCmdPlainTextFile;
    }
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

void MoreDialogCancel(DialogCommandRecord& r) {
  DialogCommandMore& m = r.more;
  if (r.command == kCmdDimTextPlace) {
    // Menu 316 was entered: the settings it ran under are put back.
    if (m.linePos.points) RestoreDimensionSettings(m);
    return;
  }
  if (r.command == kCmdTextAnew && m.dragging) {
    // The existing text is left as it was, and shown again.
    EndObjectDrag(m);
    ent_draw_dl(m.ent, 1, true);
    return;
  }
  if (r.command != kCmdPlainTextFile && r.command != kCmdRichTextFile) return;
  EndObjectDrag(m);
  if (m.undoOpen) ent_del(m.ent);
  EndNestedStep(m);
}

}  // namespace krvn
