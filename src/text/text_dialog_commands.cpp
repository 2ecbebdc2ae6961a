#include "text/text_dialog_commands.h"

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "commands/dialog_commands.h"
#include "commands/drag_objects.h"
#include "commands/function_labels.h"
#include "commands/menu_entries.h"
#include "commands/state_machine.h"
#include "core/dimension_settings.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "core/text_helpers.h"
#include "database/dimension_scale.h"
#include "database/entity_init.h"
#include "database/extents.h"
#include "database/entity_store.h"
#include "database/object_entities.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "display/drawing_surface.h"
#include "display/line_output.h"
#include "display/redraw.h"
#include "display/view_routines.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"
#include "platform/paths.h"
#include "text/dimensions/dim_commands.h"
#include "text/paragraph/para_text.h"

namespace krvn {

bool ReadPlainText(const std::string& file, std::string& text) {
  if (file.empty() || file.size() > 255) return false;
  std::string bytes;
  if (platform::ReadWholeFile(file, bytes) != 0) return false;
  text.clear();
  // A line ends at CR, LF or CR LF, as every text file the program reads:
  // a lone CR must not stay inside the text.
  for (const std::string& line : SplitTextLines(bytes)) {
    if (line.empty()) continue;
    text += line;
    text += "\\P";
  }
  return true;
}

bool ReadRichText(const std::string& file, std::string& text) {
  if (file.empty() || file.size() > 255) return false;
  std::ifstream in(platform::ToNativePath(file), std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

namespace {

constexpr int32_t kCmdTextAnew = 3004;
constexpr int32_t kCmdDimTextPlace = 3014;
constexpr int32_t kCmdRichTextFile = 5010;
constexpr int32_t kCmdPlainTextFile = 5012;
constexpr int32_t kCmdPlainTextPoint = 5015;

constexpr int32_t kPromptDimTextPlace = 5722;
constexpr int32_t kPromptPlainTextPoint = -1562;
constexpr int32_t kPromptPlacePoint = -1563;
constexpr int32_t kIoFileNotFound = 2;
// The setting kept by 3014 besides the associative switch; the command puts
// the dimension's own text orientation there while its line is placed.
constexpr size_t kAtDimSetting88 = 88;
constexpr int32_t kSelSetDimPlace = 14;

// What the text commands keep between their steps besides the shared
// entity of the record.
struct TextDialogPart {
  int32_t undoToken;      // of the nested transaction of 5012
  uint8_t undoOpen;       // that transaction is open
  uint8_t keptFrameOn;    // the text object's boundary flag before its drag
  uint8_t dragging;       // the object drag of 5012 runs
  // 3014: the dimension settings kept while menu 316 runs, the dimension's
  // three defining points and the request of menu 316.
  uint8_t keptAssociative;
  int32_t keptSetting88;
  point dimPoints[3];
  DimLinePosRequest linePos;
};

TextDialogPart& TextPart(DialogCommandRecord& r) { return DialogCommandPart<TextDialogPart>(r); }

void FinishTextCommand(DialogCommandRecord& r) { r.command = 0; }

int32_t AskDimensionText(DialogCommandRecord& r) {
  TextDialogPart& m = TextPart(r);
  if (isnil(pending_addr) || !ent_get(r.more.ent, pending_addr, false) || r.more.ent.kind != kEntDimension) {
    FinishTextCommand(r);
    return kResultDone;
  }
  const EntDimension d = r.more.ent.dim;  // copied: the record is packed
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

void RestoreDimensionSettings(DialogCommandRecord& r) {
  TextDialogPart& m = TextPart(r);
  ssClear(kSelSetDimPlace);
  SetSavevarDimAssociative(m.keptAssociative != 0);
  Savevar.Set<int32_t>(kAtDimSetting88, m.keptSetting88);
}

// The text's point (the placed text's own point, else the dimension-line
// point) moves as far as the picked point lies from the old one, both
// taken on the first extension line.
void PlaceDimensionText(DialogCommandRecord& r) {
  TextDialogPart& m = TextPart(r);
  RestoreDimensionSettings(r);
  EntRecord e;
  if (!ent_get(e, r.more.ent.addr, false) || e.kind != kEntDimension) return;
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

void EndNestedStep(DialogCommandRecord& r) {
  TextDialogPart& m = TextPart(r);
  if (!m.undoOpen) return;
  m.undoOpen = 0;
  UndoEndNested(GetCurrentUndoBuf(), m.undoToken);
}

void EndObjectDrag(DialogCommandRecord& r) {
  TextDialogPart& m = TextPart(r);
  if (m.dragging) drag_mode = 0;
  m.dragging = 0;
  if (TKVRTFText* obj = ParaTextOf(r.more.ent)) {
    obj->Block1.FrameOn = m.keptFrameOn;
    obj->ClearEntities(false, false);
  }
}

// The new object's entity in the drawing, its object loaded into the
// record; false (nothing added) when the drawing takes none.
bool AddPlainText(DialogCommandRecord& r, const std::string& text, int32_t kind) {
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
  return added && ent_get(r.more.ent, e.addr, true) && ParaTextOf(r.more.ent) != nullptr;
}

void DragPlainText(DialogCommandRecord& r) {
  TextDialogPart& m = TextPart(r);
  TKVRTFText* obj = ParaTextOf(r.more.ent);
  m.keptFrameOn = obj->Block1.FrameOn;
  if (Read_Ini_Bool("General", "Show PText/MText Boundary On Entry/Resize", true)) obj->Block1.FrameOn = 1;
  Lblsinit();
  lblson1();
  wrtmsgi(kPromptPlacePoint, true);
  drag_ent_start(r.more.ent, 1, kDragEntNext, 0, 0, 0);
  m.dragging = 1;
}

int32_t PlainTextFromFile(DialogCommandRecord& r) {
  TextDialogPart& m = TextPart(r);
  const bool rich = r.command == kCmdRichTextFile;
  std::string text;
  if (!(rich ? ReadRichText(pending_text, text) : ReadPlainText(pending_text, text))) {
    wrtioerr(kIoFileNotFound, pending_text);
    FinishTextCommand(r);
    return kResultDone;
  }
  UndoBeginNested(GetCurrentUndoBuf(), m.undoToken);
  m.undoOpen = 1;
  if (!AddPlainText(r, text, rich ? kEntRtfText : kEntPlainText)) {
    EndNestedStep(r);
    FinishTextCommand(r);
    return kResultDone;
  }
  DragPlainText(r);
  int32_t next = kResultDone;
  callGetpoint(0, &r.request.point, 0, &next);
  return next;
}

// A text object of the drawing placed anew: its own picture is taken off
// while it follows the cursor.
int32_t ReplaceTextObject(DialogCommandRecord& r) {
  if (isnil(pending_addr) || !ent_get(r.more.ent, pending_addr, true) || !ParaTextOf(r.more.ent)) {
    FinishTextCommand(r);
    return kResultDone;
  }
  ent_draw_dl(r.more.ent, 0, true);
  DragPlainText(r);
  int32_t next = kResultDone;
  callGetpoint(0, &r.request.point, 0, &next);
  return next;
}

// The answer to the placement: a point places the text; the exit key takes
// a new text away or draws an existing one again; another key is handled
// and the placement starts anew. Every way out closes the nested
// transaction the step of a new text opened.
int32_t PlacePlainText(DialogCommandRecord& r) {
  const bool isNew = r.command == kCmdPlainTextFile || r.command == kCmdRichTextFile;
  EndObjectDrag(r);
  const PointRequest answer = r.request.point;
  if (answer.kind != 0) {
    if (isNew) {
      ent_del(r.more.ent);
      EndNestedStep(r);
    } else if (answer.key == kKeyExit) {
      ent_draw_dl(r.more.ent, 1, true);
      MyBitBlast();
    }
    if (answer.key == kKeyExit) return 0;
    r.more.keyMemory = answer.key;
    r.more.resumeCommand = r.command;
    return kCmdPlaceKey;
  }
  TKVRTFText* obj = ParaTextOf(r.more.ent);
  if (obj) {
    mat4 inverse;
    const mat4 matrix = obj->header.matrix;
    mat_invert(matrix, inverse);
    point p{answer.point[0], answer.point[1], answer.point[2]}, q = p;
    pnt_xform_xy(p, q, inverse);
    obj->AddPoint(q);
    if ((r.more.ent.scaledep & 1) != 0) obj->WrapWidth = cvpaperdis(false, true, obj->WrapWidth);
    ent_update(r.more.ent);
    ent_draw_dl(r.more.ent, 1, true);
  }
  EndNestedStep(r);
  UndoSetStopPoint(GetCurrentUndoBuf());
  MyBitBlast();
  return 0;
}


int32_t TextCommandStep(DialogCommandRecord& r) {
  switch (r.command) {
    case kCmdDimTextPlace:
      return AskDimensionText(r);
    case kCmdPlainTextFile:
    case kCmdRichTextFile:
      return PlainTextFromFile(r);
    case kCmdTextAnew:
      return ReplaceTextObject(r);
    case kCmdPlainTextPoint: {
      lblsinit1();
      wrtmsgi(kPromptPlainTextPoint, true);
      int32_t next = kResultDone;
      callGetpoint(0, &r.request.point, 0, &next);
      return next;
    }
    default:
      FinishTextCommand(r);
      return kResultDone;
  }
}

int32_t TextCommandNext(DialogCommandRecord& r) {
  switch (r.command) {
    case kCmdDimTextPlace:
      PlaceDimensionText(r);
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
    default:
      return 0;
  }
}

void CancelTextCommand(DialogCommandRecord& r) {
  TextDialogPart& m = TextPart(r);
  if (r.command == kCmdDimTextPlace) {
    // Menu 316 was entered: the settings it ran under are put back.
    if (m.linePos.points) RestoreDimensionSettings(r);
    return;
  }
  if (r.command == kCmdTextAnew && m.dragging) {
    // The existing text is left as it was, and shown again.
    EndObjectDrag(r);
    ent_draw_dl(r.more.ent, 1, true);
    return;
  }
  if (r.command != kCmdPlainTextFile && r.command != kCmdRichTextFile) return;
  EndObjectDrag(r);
  if (m.undoOpen) ent_del(r.more.ent);
  EndNestedStep(r);
}


}  // namespace

void RegisterTextDialogCommands() {
  const DialogCommandRoutines text{&TextCommandStep, &TextCommandNext, &CancelTextCommand};
  AddDialogCommands(kCmdTextAnew, kCmdTextAnew, text);
  AddDialogCommands(kCmdDimTextPlace, kCmdDimTextPlace, text);
  AddDialogCommands(kCmdRichTextFile, kCmdRichTextFile, text);
  AddDialogCommands(kCmdPlainTextFile, kCmdPlainTextFile, text);
  AddDialogCommands(kCmdPlainTextPoint, kCmdPlainTextPoint, text);
}

}  // namespace krvn
