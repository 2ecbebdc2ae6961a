// The polyline editor's state; see the header.
#include "draw2d/polyline_edit.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/short_strings.h"
#include "core/text_composers.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_measures.h"
#include "database/entity_planes.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/poly_vertices.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "commands/entity_highlight.h"
#include "core/key_queue.h"
#include "core/preferences.h"
#include "display/drawing_surface.h"
#include "display/entity_pick.h"
#include "display/hatch_draw.h"
#include "display/redraw.h"
#include "draw2d/polyline_corner.h"
#include "draw2d/polyline_drags.h"
#include "draw2d/polyline_join.h"
#include "draw2d/polyline_pick.h"
#include "draw2d/polyline_vertex_edits.h"
#include "style_tables/fills/fill_attributes.h"
#include "display/hatch_records.h"

namespace krvn {

namespace {

constexpr int32_t kKeyF4 = kKeyF1 + 3;
constexpr int32_t kKeyShiftF2 = kKeyShiftF1 + 1;
constexpr int32_t kKeyShiftF3 = kKeyShiftF1 + 2;
constexpr int32_t kKeyShiftF4 = kKeyShiftF1 + 3;
constexpr int32_t kKeyShiftF5 = kKeyShiftF1 + 4;
constexpr int32_t kKeyShiftF6 = kKeyShiftF1 + 5;
constexpr int32_t kKeyShiftF7 = kKeyShiftF1 + 6;
constexpr int32_t kKeyShiftF8 = kKeyShiftF1 + 7;
constexpr int32_t kKeyShiftF9 = kKeyShiftF1 + 8;

constexpr int32_t kPolylineEditSetEdited = 12;
constexpr int32_t kPolylineEditSetSkipped = 13;
constexpr int32_t kMenuMeasure = 202;
constexpr int32_t kPolylineEditViewModePick = 4;

// One row of the mode table: key, label, sub-state, prompt.
struct ModeRow {
  int32_t key;
  int32_t label;
  int32_t step;
  int32_t prompt;
};
constexpr ModeRow kModes[] = {
    {kKeyF1, 1059, kPeInsert, 3580},          {kKeyF1 + 1, 1060, kPeDelete, 3581},
    {kKeyF1 + 2, 1061, kPeMoveVertex, 3582},  {kKeyF1 + 4, 1062, kPeMoveCorner, 3582},
    {kKeyF1 + 5, 1063, kPeMoveSegment, 3587}, {kKeyF1 + 6, 1064, kPeBreak, 3588},
    {kKeyF1 + 7, 1465, kPeElevation, 5524},   {kKeyF1 + 8, 1065, kPeBulge, 3583},
    {kKeyF1 + 9, 1066, kPeReshape, 3584},     {kKeyShiftF1, 1067, kPeClose, 3589},
    {kKeyShiftF2, 1068, kPeExplodeSelect, 3585}, {kKeyShiftF3, 1069, kPeJoin, 3586},
    {kKeyShiftF5, 1104, kPeSolidFlag, 3912},
};

const ModeRow* FindMode(int32_t key) {
  for (const ModeRow& m : kModes)
    if (m.key == key) return &m;
  return nullptr;
}

// The modes the restricted editor offers.
bool RestrictedMode(int32_t key) {
  switch (key) {
    case kKeyF1:
    case kKeyF1 + 1:
    case kKeyF1 + 2:
    case kKeyF1 + 4:
    case kKeyF1 + 5:
    case kKeyF1 + 8:
    case kKeyF1 + 9: return true;
    default: return false;
  }
}

// The modes whose picked polyline is highlighted while it is edited.
bool HighlightMode(int32_t key) {
  switch (key) {
    case kKeyF1:
    case kKeyF1 + 2:
    case kKeyF1 + 4:
    case kKeyF1 + 5:
    case kKeyF1 + 8:
    case kKeyF1 + 9: return true;
    default: return false;
  }
}

std::map<int32_t, lgl_addr>& LastPlines() {
  static std::map<int32_t, lgl_addr> last;
  return last;
}

// The argument record of the one restricted entry under way: only a caller
// that asked for the restricted editor through callPolyEditRestricted is
// taken as one. An entry from a menu, a key or a toolbar finds whatever
// argument pointer the previous request left behind, which must not be
// read as a restricted flag.
PolyEditArgs* g_restrictedArgs = nullptr;

int32_t SpaceKey() { return static_cast<int32_t>(ActiveAddrSpaceId()); }

void LabelsPolylineEdit(const PolyEditState& s) {
  Lblsinit();
  wrtlvli(kMsgPeCaption);
  for (const ModeRow& m : kModes) {
    if (s.restricted && !RestrictedMode(m.key)) continue;
    const int32_t n = m.key < kKeyShiftF1 ? m.key - kKeyF1 + 1 : m.key - kKeyShiftF1 + 11;
    lblsetti(n, m.label, s.mode == m.key);
  }
  if (!s.restricted && (s.mode == kKeyShiftF3 || s.mode == kKeyShiftF4)) lblsetti(14, 1070, s.keepJoined != 0);
  Lblseti(16, 45);
  Lblseti(17, 396);
  Lblseti(18, 68);
  switch (s.mode) {
    case kKeyF1:
    case kKeyF1 + 2:
    case kKeyF1 + 4:
    case kKeyF1 + 5:
    case kKeyF1 + 8:
    case kKeyF1 + 9: lblsetti(19, 1071, s.liveReadout != 0); break;
    default: break;
  }
  Lblseti(20, 233);
  lblson1();
}

// The picked polyline back to normal and, unless restricted, no longer
// passed by.
void ReleasePick(PolyEditState& s) {
  if (s.highlighted) {
    unhilite_all(true, true, false);
    s.highlighted = 0;
  }
  if (s.restricted) return;
  if (s.pickCount > 0 && s.pline.kind == kEntPolyline) {
    EntRecord e;
    const lgl_addr a = s.pline.addr;
    if (ent_get(e, a, false)) ent_setunused(e, false);
  }
  ss_clearunused();
}

// A key during an edit: the edit is dropped and the polyline passed by at
// the next pick, so that the one beneath can be had.
void CancelEdit(PolyEditState& s, int32_t key) {
  pline_preview_stop();
  wrterri(kMsgPeKeyCancels, true);
  if (key == kKeyShiftF9) s.liveReadout = s.liveReadout ? 0 : 1;
  if (s.highlighted) {
    unhilite_all(true, true, false);
    s.highlighted = 0;
  }
  if (!s.restricted && s.pickCount > 0) {
    EntRecord e;
    const lgl_addr a = s.pline.addr;
    if (ent_get(e, a, false)) {
      ssAdd(kPolylineEditSetSkipped, e);
      ent_setunused(e, true);
    }
  }
  polyedit_setmode(s, s.mode, true);
  s.step = kPeMain;
}

// The first pick of the mode, made with the point that picked the polyline.
void FirstPick(PolyEditState& s) {
  switch (s.step) {
    case kPeDelete:
      pline_delete_at(s);
      s.step = kPeMain;
      break;
    case kPeBreak:
      pline_break_at(s);
      s.step = kPeMain;
      break;
    case kPeClose:
      pline_close(s);
      s.step = kPeMain;
      break;
    case kPeSolidFlag:
      pline_solidflip(s);
      s.step = kPeMain;
      break;
    case kPeJoin: pline_join_at(s); break;
    case kPeInsert:
    case kPeMoveVertex:
    case kPeBulge:
    case kPeReshape:
    case kPeMoveCorner:
    case kPeMoveSegment:
    case kPeElevation:
      if (!pline_firstpick(s)) s.step = kPeMain;
      break;
    case kPeExplodeSelect:
      // Explode works on a selection, not on the picked polyline.
      s.step = kPeMain;
      break;
    default: s.step = kPeMain; break;
  }
  if (s.step == kPeMain) ReleasePick(s);
}

void OnMainPoint(PolyEditState& s) {
  if (s.mode == 0) return;
  ++s.pickCount;
  s.pick1 = point{s.request.point[0], s.request.point[1], s.request.point[2]};
  const int32_t picked = polyedit_pick(s);
  const bool joining = s.mode == kKeyShiftF3;
  if (picked != 1) {
    if (!s.restricted) {
      if (s.pickCount > 0 && !joining && s.pline.kind == kEntPolyline) {
        EntRecord e;
        const lgl_addr a = s.pline.addr;
        if (ent_get(e, a, false)) ent_setunused(e, false);
      }
      ss_clearunused();
    }
    s.pickCount = 0;
    s.step = kPeMain;
    if (joining) {
      s.step = kPeJoin;
      pline_join_at(s);
      return;
    }
    wrterri(picked == 0 ? kMsgPeNoPolyline : kMsgPeWrongPlane, true);
    return;
  }
  s.readoutMsg = kMsgPePicked;
  polyedit_readout(s, false);
  if (!s.restricted && HighlightMode(s.mode)) {
    hi_lite(true, s.pline, true, true);
    s.highlighted = 1;
  }
  const lgl_addr layer = s.pline.layer;
  if (!lyr_writable(layer, ActiveAddrSpace())) {
    wrterri(kMsgPeLayerLocked, true);
    s.pickCount = 0;
    s.step = joining ? kPeJoin : kPeMain;
    return;
  }
  s.hasVoids = pline_voidcount(s.pline) > 0 ? 1 : 0;
  s.readoutKind = !s.liveReadout ? 0 : (s.hasVoids ? 2 : 1);
  polyedit_setmode(s, s.mode, false);
  FirstPick(s);
}

void OnMainKey(PolyEditState& s, int32_t key) {
  if (s.highlighted) {
    unhilite_all(true, true, false);
    s.highlighted = 0;
  }
  if (!s.restricted) {
    if (s.pickCount > 0 && s.pline.kind == kEntPolyline) {
      EntRecord e;
      const lgl_addr a = s.pline.addr;
      if (ent_get(e, a, false)) ent_setunused(e, false);
    }
    ss_clearunused();
  }
  switch (key) {
    case kKeyShiftF2:
      if (s.restricted) {
        s.step = kPeExplodeRefused;
      } else {
        s.step = kPeExplodeSelect;
        s.pickCount = 0;
      }
      return;
    case kKeyShiftF4:
      if (!s.restricted) s.keepJoined = s.keepJoined ? 0 : 1;
      return;
    case kKeyShiftF6:
    case kKeyShiftF7:
      if (s.restricted) break;
      pline_corner_start(s, key == kKeyShiftF6);
      return;
    case kKeyShiftF8: s.step = kPeMeasureBack; return;
    case kKeyShiftF9: s.liveReadout = s.liveReadout ? 0 : 1; return;
    case kKeyExitCode: s.step = kPeEnd; return;
    default: break;
  }
  if (s.restricted) {
    if (RestrictedMode(key)) {
      s.mode = key;
      SetSvPolyEditMode(key);
      polyedit_setmode(s, key, true);
      s.step = kPeMain;
    } else {
      if (s.args) s.args->key = key;
      s.step = kPeEnd;
    }
    return;
  }
  s.mode = key;
  SetSvPolyEditMode(key);
  polyedit_setmode(s, key, true);
  s.step = kPeMain;
}

// Waits in the current sub-state: its labels and the point request.
int32_t ShowPolylineEdit(PolyEditState& s) {
  int32_t next = kResultDone;
  switch (s.step) {
    case kPeEnd:
      ReleasePick(s);
      polyedit_fills(false);
      return kResultDone;
    case kPeExplodeRefused:
      wrterri(kMsgPeExplodeRestricted, true);
      wrtmsgi(3585, true);
      s.step = kPeMain;
      break;
    case kPeMeasureBack:
      // The measuring command runs as its own state; the editor resumes
      // in its main sub-state when it returns.
      s.step = kPeMain;
      return kMenuMeasure;
    case kPeExplodeSelect:
      return pline_explode_select(s);
    case kPeCornerFirst:
    case kPeCornerSecond:
    case kPeCornerRadius:
    case kPeCornerDist1:
    case kPeCornerDist2:
    case kPeCornerArcs:
      return pline_corner_show(s);
    default: break;
  }
  if (s.step == kPeJoin) {
    Lblsinit();
    Lblseti(20, 233);
    lblson1();
    wrtmsgi(3617, true);
  } else {
    LabelsPolylineEdit(s);
  }
  s.request.directKeys = s.restricted ? 1 : 0;
  callGetpoint(kPolylineEditViewModePick, &s.request, 0, &next);
  return next;
}

}  // namespace

lgl_addr LastPline() {
  auto& m = LastPlines();
  const auto it = m.find(SpaceKey());
  return it == m.end() ? NilAddr() : it->second;
}

void SetLastPline(lgl_addr a) { LastPlines()[SpaceKey()] = a; }

bool IsPdfBitmapEnt(const EntRecord& e) {
  if (e.kind != kEntPolyline) return false;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  AtrRecord a;
  const lgl_addr first = e.atrfirst;
  return space != nullptr && atr_findin(space, first, "PDF2BMPNAME", a) && atr_findin(space, first, "PDF2BMPSCL", a);
}

bool UpdatePdfBitmapFrame(EntRecord& e, bool finish) {
  // A page that follows its page size has a frame of its own: the page's
  // size in paper units, about its insertion point, at the drawing's plot
  // scale. Finishing fixes that frame on any page of its kind.
  if (!IsPdfBitmapEnt(e) || (!finish && (e.scaledep & 1) == 0)) return false;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  AtrRecord h, w, at;
  const lgl_addr first = e.atrfirst;
  if (!atr_findin(space, first, "PDF2BMPPGHT", h) || !atr_findin(space, first, "PDF2BMPPGWD", w) ||
      !atr_findin(space, first, "PDF2BMPINSPT", at))
    return false;
  const double height = cvpaperdis(false, false, h.value.realVal * 32);
  const double width = cvpaperdis(false, false, w.value.realVal * 32);
  const point c = at.value.pntVal;
  if (!std::isfinite(height) || !std::isfinite(width) || !(height > 0.0) || !(width > 0.0) || !std::isfinite(c.x) ||
      !std::isfinite(c.y))
    return false;
  std::vector<PvertRecord> chain;
  const lgl_addr vf = e.pline.vfirst;
  if (!pline_readbound(vf, chain) || chain.size() != 4) return false;
  // Each corner keeps its side of the frame's own middle, so the frame
  // keeps its turning sense wherever it lay.
  double mx = 0.0, my = 0.0;
  for (const PvertRecord& v : chain) {
    mx += v.pnt.x / 4.0;
    my += v.pnt.y / 4.0;
  }
  for (PvertRecord& v : chain) {
    const point p = v.pnt;
    const point q{c.x + (p.x < mx ? -width : width) / 2.0, c.y + (p.y < my ? -height : height) / 2.0, p.z};
    if (q.x == p.x && q.y == p.y) continue;
    v.pnt = q;
    polyvert_update(v);
  }
  // Finished, the page keeps its frame as an ordinary image: what it
  // followed its page size by goes; its file, page, resolution and image
  // type stay, for rendering it again.
  if (finish) {
    for (const char* name : {"PDF2BMPSCL", "PDF2BMPINSPT", "PDF2BMPPGHT", "PDF2BMPPGWD"}) {
      AtrRecord a;
      while (atr_findin(space, e.atrfirst, name, a)) atr_unlinkent(a, e);
    }
  }
  // The frame is the vertices' from now on.
  e.scaledep = static_cast<uint8_t>(e.scaledep & ~1);
  ent_update(e);
  return true;
}

void polyedit_setmode(PolyEditState& s, int32_t key, bool keep) {
  const int32_t saved = s.step;
  const ModeRow* m = FindMode(key);
  if (key == kKeyExitCode) {
    s.step = kPeEnd;
  } else if (m) {
    s.step = s.restricted && m->step == kPeExplodeSelect ? kPeExplodeRefused : m->step;
    wrtmsgi(m->prompt, true);
  } else {
    s.step = kPeMain;
  }
  if (keep)
    s.step = saved;
  else
    s.prevMode = key;
}

int32_t polyedit_pick(PolyEditState& s) {
  EntRecord e;
  const bool elevation = s.mode == kKeyF1 + 7;
  if (s.restricted) {
    if (!ent_get(e, LastPline(), false) || e.kind != kEntPolyline) return 0;
  } else {
    ModeRecord m;
    mode_init1(m);
    mode_enttype(m, kEntPolyline);
    mode_ignore(m);
    const bool fills = SavevarFillsShown();
    SetSavevarFillsShown(false);
    const bool found = ent_pick_near(e, s.pick1, m, 0, false);
    SetSavevarFillsShown(fills);
    if (!found || e.kind != kEntPolyline) return 0;
    if (UpdatePdfBitmapFrame(e, false)) ent_get(e, lgl_addr{e.addr}, false);
  }
  // The elevation mode needs a polyline seen edge-on, the others one seen
  // face-on.
  if (pline_viewplane(e) == elevation) return -1;
  s.pline = e;
  ssAdd(kPolylineEditSetEdited, s.pline);
  return 1;
}

void polyedit_readout(PolyEditState& s, bool keepDrawn) {
  EntRecord e;
  const lgl_addr a = s.pline.addr;
  if (!ent_get(e, a, false) || e.kind != kEntPolyline) return;
  double area = 0.0, net = 0.0, perim = 0.0, volume = 0.0;
  pline_netarea(e, area, false);
  pline_netarea(e, net, true);
  pline_perimall(e, perim, true);
  pline_volume(e, volume, true);
  s.area = std::fabs(area);
  s.netArea = std::fabs(net);
  s.perimeter = std::fabs(perim);
  s.volume = std::fabs(volume);
  s.closed = e.pline.closed;
  s.hasVoids = pline_voidcount(e) > 0 ? 1 : 0;
  s.pline = e;
  if (!keepDrawn) ent_draw_dl(e, 0, true);
  ent_draw_dl(e, 1, true);
  polyedit_readtext(s);
}

void polyedit_readtext(const PolyEditState& s) {
  constexpr int kMax = 81;
  std::string t;
  if (s.readoutMsg > 0) strcpyi(t, kMax, s.readoutMsg);
  strcati(t, kMax, s.hasVoids ? kMsgPePerimeterVoids : kMsgPePerimeter);
  strcat_dis(t, kMax, s.perimeter);
  if (s.closed) {
    if (s.hasVoids) {
      strcati(t, kMax, kMsgPeNetArea);
      strcat_area(t, kMax, s.netArea);
    }
    strcati(t, kMax, kMsgPeArea);
    strcat_area(t, kMax, s.area);
    strcati(t, kMax, s.hasVoids ? kMsgPeVolumeVoids : kMsgPeVolume);
    strcat_volume(t, kMax, s.volume);
  }
  wrterr(t, true);
}

void polyedit_fills(bool entering) {
  // While the editor runs, hatched and image-filled entities show their
  // outlines, so that a boundary drawn invisible can still be seen and
  // picked; on the way out they are drawn as the drawing shows them.
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  if (undo) UndoBeginNested(undo, token);
  if (entering) force_outline = true;
  bool redrawn = false;
  ModeRecord m;
  mode_init1(m);
  EntRecord e;
  lgl_addr a;
  for (ent_first(a, m); !isnil(a) && ent_get(e, a, false);) {
    const EntRecord current = e;
    ent_next(a, current, m);
    HatchRec def;
    if (!(e.hatched && GetEntHatchDef(e, def)) && !EntityHasImageFill(e)) continue;
    if (entering) {
      ent_draw_dl(e, 1, true);
    } else {
      force_outline = true;
      ent_draw_dl(e, 0, true);
      force_outline = false;
      ent_draw_dl(e, 1, true);
    }
    redrawn = true;
    if (brkchk() != 0) break;
  }
  if (!entering) {
    force_outline = false;
    if (redrawn) MyBitBlast();
  }
  if (undo) UndoEndNested(undo, token);
}

int32_t polyedit_state(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(PolyEditState));
    return kResultDone;
  }
  PolyEditState& s = *static_cast<PolyEditState*>(*record);
  if (action == kActionCancel) {
    pline_preview_stop();
    s.step = kPeEnd;
    wrtmsgi(kMsgPePicked, true);
    polyedit_fills(false);
    ReleasePick(s);
    return kResultDone;
  }
  if (action == kActionEnter) {
    std::memset(&s, 0, sizeof s);
    void* given = args ? *args : nullptr;
    s.args = given && given == g_restrictedArgs ? g_restrictedArgs : nullptr;
    g_restrictedArgs = nullptr;
    ssClear(kPolylineEditSetEdited);
    s.step = kPeMain;
    s.restricted = s.args && s.args->restricted ? 1 : 0;
    s.mode = SvPolyEditMode();
    if (s.restricted && !RestrictedMode(s.mode)) s.mode = kKeyF1;
    polyedit_setmode(s, s.mode, true);
    s.prevMode = -1;
    s.liveReadout = 1;
    s.showSettings = 1;
    s.cornerKind = 1;
    s.pline.kind = 0;
    polyedit_fills(true);
    return ShowPolylineEdit(s);
  }
  // Continue: what the request brought back.
  switch (s.step) {
    case kPeMain:
      if (s.request.kind == 0)
        OnMainPoint(s);
      else
        OnMainKey(s, s.request.key);
      break;
    case kPeJoin:
      if (s.request.kind == 0) {
        s.pick1 = point{s.request.point[0], s.request.point[1], s.request.point[2]};
        pline_join_at(s);
      } else {
        pline_join_end(s);
        s.step = kPeMain;
      }
      break;
    case kPeExplodeSelect:
      pline_explode_selected(s);
      s.step = kPeMain;
      break;
    case kPeCornerFirst:
    case kPeCornerSecond:
    case kPeCornerRadius:
    case kPeCornerDist1:
    case kPeCornerDist2:
    case kPeCornerArcs:
      pline_corner_input(s);
      break;
    case kPeInsert:
    case kPeMoveVertex:
    case kPeBulge:
    case kPeReshape:
    case kPeMoveCorner:
    case kPeMoveSegment:
    case kPeElevation:
      if (s.request.kind == 0) {
        s.pick2 = point{s.request.point[0], s.request.point[1], s.request.point[2]};
        // The highlight goes before the edit, so that nothing of the pick
        // is left to form an undo step of its own.
        ReleasePick(s);
        pline_secondpick(s);
        s.step = kPeMain;
      } else {
        CancelEdit(s, s.request.key);
      }
      break;
    default: s.step = kPeMain; break;
  }
  return ShowPolylineEdit(s);
}

void callPolyEditRestricted(PolyEditArgs* rec, int32_t* next) {
  if (!rec || !next) return;
  rec->restricted = 1;
  rec->key = -1;
  g_restrictedArgs = rec;
  SetArgs(rec);
  *next = kMenuPolyEdit;
}

void RegisterPolyEditStates() {
  RegisterStateProc(kMenuPolyEdit, &polyedit_state);
  RegisterPolylineDrags();
}

}  // namespace krvn
