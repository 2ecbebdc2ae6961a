#include "text/paragraph/para_command.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "commands/cursor_snap.h"
#include "commands/drag_text_mode.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "commands/status_readouts.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "database/attributes.h"
#include "database/entity_copy.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/entity_text.h"
#include "database/entity_transform.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "display/entity_flags.h"
#include "display/entity_pick.h"
#include "display/line_output.h"
#include "display/redraw.h"
#include "geometry/matrix.h"
#include "text/commands/text_command.h"
#include "text/paragraph/para_settings.h"
#include "text/paragraph/para_text.h"
#include "display/text_attr.h"

namespace krvn {

namespace {

enum : int32_t {
  kParaCommandEnd = 0,
  kParaCommandMain = 1,
  kPickWiden = 2,
  kMargin = 3,
  kSpacing = 4,
  kDragWidth = 5,
  kAlign = 6,
  kParaCommandAngle = 7,
  kFrameProps = 8,
  kPlotScale = 9,
  kOtherKey = 10,
  kTextSettings = 11,
  kParaCommandExplode = 12,
  kKnockOut = 13,
  kKnockOutCmd = 14,
};

enum : int32_t {
  kMsgPlain = 1342,
  kMsgRich = 1343,
  kMsgOrigin = -1562,
  kMsgWidth = -1563,
  kMsgMargin = -1564,
  kMsgPickWiden = 4715,
  kMsgSpacing = 1213,
  kMsgAlign = 4350,
  kParaCommandMsgAngle = 217,
  kMsgPlotScale = 295,
  kMsgScaleNow = 171,
  kMsgExplodePick = 5540,
  kParaCommandMsgLocked = 2468,
  kParaCommandMsgScaleOn = 1679,
  kParaCommandMsgScaleOff = 1680,
  kParaCommandMsgCapsOn = 3148,
  kParaCommandMsgCapsOff = 3149,
  kMsgPaperOn = 5311,
  kMsgPaperOff = 5312,
  kMsgCursorOn = 5530,
  kMsgCursorOff = 5531,
  kMsgKnockOn = 5639,
  kMsgKnockOff = 5640,
  kLevelAlign = 1183,
  kLevelAngle = 89,
  kLevelExplode = 1497,
  // The text settings keys on the way of another command.
  kMenuTextSettingsMenu = kMenuTextSettings,
};

constexpr const char* kKnockOutAtr = "KnockOut_ENL";

namespace tsParaCommand = text_settings;

bool NoTextScaleParaCommand() { return Read_Ini_Bool("General", "No Text Scale", false); }
bool NoLockSizeParaCommand() { return Read_Ini_Bool("General", "No LockSize", false); }
bool MarginObeysScale() { return Read_Ini_Bool("Smart Text", "Smart Text Margin Obeys TextScale", true); }

TKVRTFText* ObjOf(const ParaCommandState& s) { return dynamic_cast<TKVRTFText*>(ObjectFromId(s.ent.obj.obj)); }

void SetObj(ParaCommandState& s, ObjectId id) {
  EntObjectPart part = s.ent.obj;
  part.obj = id;
  s.ent.obj = part;
}

void NewObjectParaCommand(ParaCommandState& s) {
  auto made = TKVRTFText::NewObject(nullptr, s.plain ? kEntPlainText : kEntRtfText);
  TKVEntityObj* obj = made.release();
  EntInitDefault(s.ent, s.plain ? kEntPlainText : kEntRtfText, obj->Id());
  SetObj(s, obj->Id());
}

void FreeObject(ParaCommandState& s) {
  if (TKVEntityObj* o = ObjectFromId(s.ent.obj.obj)) objent_free(o);
  SetObj(s, 0);
}

uint8_t KnockOutMode() { return SavevarTextKnockOut() ? (SavevarTextKnockBorder() ? 2 : 1) : 0; }

void EntityFlags(ParaCommandState& s) {
  ent_set_knockout(s.ent, KnockOutMode());
  SetParaLineFeedIsHeight(s.ent, Read_Ini_Bool("Paragraph Text", "Line Feed Distance Equals Text Height", true));
}

// ---- the width preview ----------------------------------------------------------------------

struct WidthPreview {
  EntRecord ent{};
  bool inverse = false;  // the cursor goes through the inverse of the object's matrix
};

WidthPreview& ThePreview() {
  static WidthPreview p;
  return p;
}

void StartPreview(const EntRecord& e, bool inverse) {
  ThePreview().ent = e;
  ThePreview().inverse = inverse;
  drag_mode = kDragParaWidth;
  SetParaWidthDragging(true);
}

void EndPreview(ParaCommandState& s) {
  if (s.dragging) drag_mode = 0;
  s.dragging = 0;
  SetParaWidthDragging(false);
  ThePreview().ent.obj.obj = 0;
}

point ObjectPoint(const TKVRTFText& obj, point p, bool inverse) {
  if (!inverse) return p;
  mat4 inv;
  const mat4 m = obj.header.matrix;
  mat_invert(m, inv);
  point q;
  pnt_xform(p, q, inv);
  return point{q.x, q.y, p.z};
}

void DrawWidthPreview(const point& pt, uint8_t draw) {
  WidthPreview& p = ThePreview();
  auto* obj = dynamic_cast<TKVRTFText*>(ObjectFromId(p.ent.obj.obj));
  if (!obj || !draw) return;
  const double keep = obj->WrapWidth;
  obj->AddPoint(ObjectPoint(*obj, pt, p.inverse));
  obj->ClearEntities(false, false);
  EntRecord e = p.ent;
  ent_draw_dl(e, 1, false);
  obj->WrapWidth = keep;
  obj->ClearEntities(false, false);
}

// ---- placing ---------------------------------------------------------------------------------

template <typename F>
void AsOneStepParaCommand(F work) {
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);
  work();
  UndoEndNested(undo, token);
  UndoSetStopPoint(undo);
}

void AttachKnockOut(EntRecord& e) {
  AtrRecord a;
  atr_init(a, kAtrPoint);
  SetAtrName(a, kKnockOutAtr);
  a.value.pntVal = point{SavevarTextKnockOutEnlX(), SavevarTextKnockOutEnlY(), 0};
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  lgl_addr first = e.atrfirst, last = e.atrlast;
  if (!space || !atr_linkto(a, space, first, last)) return;
  e.atrfirst = first;
  e.atrlast = last;
  ent_update(e);
}

void Place(ParaCommandState& s) {
  TKVRTFText* obj = ObjOf(s);
  if (!obj || obj->points.Count() != 1) return;
  if (s.dragging) obj->Block1.FrameOn = s.savedFrameOn;
  EndPreview(s);
  const bool paper = SavevarTextScale() && SavevarParaPaperSize() && !NoLockSizeParaCommand();
  s.ent.scaledep = paper ? 1 : 0;
  lyr_endgroup(SavevarCurrentLayer());
  if (!obj->Block1.WrapOn) obj->WrapWidth = 0;
  if (paper) {
    obj->WrapWidth = cvpaperdis(false, true, obj->WrapWidth);
    obj->Block2.TextHeight = cvpaperdis(false, true, obj->Block2.TextHeight);
    if (MarginObeysScale()) obj->Block1.Margin = cvpaperdis(false, true, obj->Block1.Margin);
  }
  EntityFlags(s);
  AsOneStepParaCommand([&] {
    EntRecord e = s.ent;
    ent_setprops(StateRec.props, e);
    if (!ent_add2lyr(e, StateRec.props, SavevarCurrentLayer())) return;
    if (SavevarTextKnockOut()) AttachKnockOut(e);
    ent_draw_dl(e, 1, false);
  });
  FreeObject(s);
  NewObjectParaCommand(s);
  lyr_endgroup(SavevarCurrentLayer());
}

// ---- entering states --------------------------------------------------------------------------

void MainLabelsParaCommand(const ParaCommandState& s, const TKVRTFText& obj) {
  Lblsinit();
  if (s.plain) Lblseti(1, 609);
  if (obj.HasOrigin()) Lblseti(2, 1337);
  Lblseti(3, 1338);
  lblsetti(4, 1339, obj.Block1.FrameOn != 0);
  if (obj.Block1.FrameOn) Lblseti(5, 1382);
  lblsetti(6, 1340, obj.Block1.WrapOn != 0);
  Lblseti(7, 1341);
  Lblseti(8, 1183);
  Lblseti(9, 89);
  if (!NoTextScaleParaCommand()) lblsetti(10, 495, SavevarTextScale());
  lblsetti(11, 1014, TextAllCaps());
  Lblseti(12, 91);
  if (SavevarTextScale() && s.scaleByMenu) Lblseti(13, 943);
  Lblseti(15, 1355);
  if (SavevarTextScale() && !NoLockSizeParaCommand()) lblsetti(16, 1467, SavevarParaPaperSize());
  Lblseti(17, 1497);
  lblsetti(18, 1495, !SavevarParaCursorOff());
  lblsetti(19, 1506, SavevarTextKnockOut());
  lblson1();
}

int32_t AskMainParaCommand(ParaCommandState& s) {
  TKVRTFText* obj = ObjOf(s);
  if (!obj) {
    s.sub = kParaCommandEnd;
    return kResultDone;
  }
  EntityFlags(s);
  MainLabelsParaCommand(s, *obj);
  wrtmsgi(s.plain ? kMsgPlain : kMsgRich, true);
  MState().call_flag = 0;
  int32_t next = kResultWait;
  if (obj->HasOrigin()) {
    if (obj->Block1.WrapOn) {
      s.savedFrameOn = obj->Block1.FrameOn;
      s.dragging = 1;
      wrtmsgi(kMsgWidth, true);
      StartPreview(s.ent, false);
      callGetpoint(0, &s.pick, 0, &next);
    } else {
      s.pick.kind = 3;
      callNone(&next);
    }
    return next;
  }
  SetSavevarTextAlignWord(ParaAlignWord(ParaTextDefaults));
  drag_text_mode = SavevarParaCursorOff() ? 0 : 2;
  obj->SetText("");
  obj->LoadDefaults();
  wrtmsgi(kMsgOrigin, true);
  callGetpoint(0, &s.pick, 0, &next);
  return next;
}

int32_t AskAlign(ParaCommandState& s) {
  wrtlvli(kLevelAlign);
  Lblsinit();
  const uint8_t h = ParaTextDefaults.HAlign, v = ParaTextDefaults.VAlign;
  lblsetti(1, 1184, h == 0);
  lblsetti(2, 1185, h == 1);
  lblsetti(3, 1186, h == 2);
  lblsetti(5, 1187, v == 3);
  lblsetti(6, 1188, v == 2);
  lblsetti(7, 1189, v == 1);
  lblson1();
  wrtmsgi(kMsgAlign, true);
  int32_t next = kResultWait;
  callGetpoint(0, &s.pick, 0, &next);
  return next;
}

int32_t AskParaCommand(ParaCommandState& s) {
  int32_t next = kResultWait;
  switch (s.sub) {
    case kParaCommandEnd:
      return kResultDone;
    case kParaCommandMain:
      return AskMainParaCommand(s);
    case kPickWiden:
      Lblsinit();
      lblson1();
      wrtmsgi(kMsgPickWiden, true);
      callGetpoint(0, &s.pick, 0, &next);
      return next;
    case kMargin:
      wrtmsgi(kMsgMargin, true);
      s.real = ParaTextDefaults.Margin;
      callGetTxtSiz(kMsgMargin, &s.real, SavevarTextScale() && MarginObeysScale() ? 1 : 0, &s.txtReq, &next);
      return next;
    case kSpacing: {
      TKVRTFText* obj = ObjOf(s);
      s.real = obj ? obj->Block1.LineSpacing : 1.0;
      callGetReal(kMsgSpacing, 5, &s.real, 1, &s.realReq, &next);
      return next;
    }
    case kDragWidth:
      Lblsinit();
      lblson1();
      wrtmsgi(kMsgWidth, true);
      s.dragging = 1;
      StartPreview(s.picked, true);
      callGetpoint(0, &s.pick, 0, &next);
      return next;
    case kAlign:
      return AskAlign(s);
    case kParaCommandAngle:
      wrtlvli(kLevelAngle);
      s.angle = ParaTextDefaults.Angle;
      callGetang(kParaCommandMsgAngle, &s.angle, 0, &s.disReq, &next);
      return next;
    case kFrameProps: {
      Lblsinit();
      TKVRTFText* obj = ObjOf(s);
      lblsetti(12, 1353, obj && obj->Block1.FrameVisible);
      lblson1();
      // The frame's properties are edited in the defaults; the exit key
      // copies them into the object.
      auto* props = reinterpret_cast<EntProps*>(reinterpret_cast<uint8_t*>(&ParaTextDefaults) +
                                                offsetof(ParaBlock1, FrameProps));
      callEntPropsMenu(props, &s.frameProps, &next);
      return next;
    }
    case kPlotScale:
      wrtmsgi(kMsgPlotScale, true);
      s.pick.kind = 3;
      callNone(&next);
      return next;
    case kOtherKey:
      callGlobalesc(s.key, &s.escape, &next);
      return next;
    case kTextSettings:
      return kMenuTextSettingsMenu;
    case kParaCommandExplode:
      wrtlvli(kLevelExplode);
      Lblsinit();
      lblson1();
      mode_init(s.mode);
      callSelEntsMsg(kMsgExplodePick, &s.mode, s.fence, &s.sel, &next);
      return next;
    case kKnockOut: {
      bool border = SavevarTextKnockBorder();
      TxtScaleLabels(true, true, SavevarTextKnockOut(), border);
      callGetpoint(0, &s.pick, 0, &next);
      return next;
    }
    case kKnockOutCmd:
      callMenuCmd(s.key, s.subRec, &next);
      return next;
    default:
      return kResultDone;
  }
}

// ---- continuing states -----------------------------------------------------------------------

void ToggleParaCommand(bool on, void (*set)(bool), int32_t msgOn, int32_t msgOff) {
  set(!on);
  wrterri(!on ? msgOn : msgOff, false);
}

void MainPoint(ParaCommandState& s, point p) {
  TKVRTFText* obj = ObjOf(s);
  if (!obj) return;
  if (!lyr_writablecur()) {
    wrterri(kParaCommandMsgLocked, true);
    return;
  }
  const bool origin = !obj->HasOrigin();
  obj->AddPoint(p);
  if (!origin) {
    Place(s);
    return;
  }
  drag_text_mode = 0;
  if (!obj->Edit(true, false, 0)) {
    obj->points.Clear();
    return;
  }
  if (!obj->Block1.WrapOn) Place(s);
}

void MainKeyParaCommand(ParaCommandState& s, int32_t key) {
  TKVRTFText* obj = ObjOf(s);
  if (!obj) return;
  const int32_t f = FnKeyConv(key);
  switch (f) {
    case 1:
      if (!s.plain) break;
      obj->FontDialog();
      obj->Block1.HAlign = ParaTextDefaults.HAlign;
      obj->Block1.VAlign = ParaTextDefaults.VAlign;
      ShowTextSettings(false);
      break;
    case 2:
      if (obj->HasOrigin()) obj->EditFromItem(false);
      break;
    case 3: s.sub = kMargin; break;
    case 4: obj->Block1.FrameOn = obj->Block1.FrameOn ? 0 : 1; break;
    case 5:
      if (obj->Block1.FrameOn) s.sub = kFrameProps;
      break;
    case 6: {
      const bool was = obj->Block1.WrapOn != 0;
      obj->Block1.WrapOn = was ? 0 : 1;
      if (was && obj->HasOrigin()) {
        obj->WrapWidth = 0;
        Place(s);
      }
      break;
    }
    case 7: s.sub = kSpacing; break;
    case 8: s.sub = kAlign; break;
    case 9: s.sub = kParaCommandAngle; break;
    case 10:
      if (!NoTextScaleParaCommand()) ToggleParaCommand(SavevarTextScale(), &SetSavevarTextScale, kParaCommandMsgScaleOn, kParaCommandMsgScaleOff);
      break;
    case 11:
      SetTextAllCaps(!TextAllCaps());
      wrterri(TextAllCaps() ? kParaCommandMsgCapsOn : kParaCommandMsgCapsOff, false);
      break;
    case 12: s.sub = kTextSettings; break;
    case 13:
      if (SavevarTextScale() && s.scaleByMenu) s.sub = kPlotScale;
      break;
    case 15: s.sub = kPickWiden; break;
    case 16:
      if (SavevarTextScale()) ToggleParaCommand(SavevarParaPaperSize(), &SetSavevarParaPaperSize, kMsgPaperOn, kMsgPaperOff);
      break;
    case 17: s.sub = kParaCommandExplode; break;
    case 18: ToggleParaCommand(SavevarParaCursorOff(), &SetSavevarParaCursorOff, kMsgCursorOn, kMsgCursorOff); break;
    case 19: s.sub = kKnockOut; break;
    case kExitKey: s.sub = kParaCommandEnd; break;
    default:
      if (key == kKeyPageUp || key == kKeyPageDown) {
        if (SavevarTextScale() && !s.scaleByMenu) {
          const int32_t i = SavevarPlotScaleIndex();
          if (key == kKeyPageUp && i < SavevarScaleCount()) SetSavevarPlotScaleIndex(i + 1);
          if (key == kKeyPageDown && i > 1) SetSavevarPlotScaleIndex(i - 1);
          ShowTextScale(SavevarPlotScaleIndex());
        }
        break;
      }
      s.key = key;
      s.sub = kOtherKey;
      break;
  }
  // The last settings serve the next paragraph.
  if (ObjOf(s)) ParaTextDefaults = ObjOf(s)->Block1;
}

void PickWiden(ParaCommandState& s, point p) {
  ModeRecord m;
  mode_init(m);
  EntRecord e;
  if (!ent_pick_near(e, p, m, 0, false) || !ent_istext(e)) return;
  TKVRTFText* obj = ParaTextOf(e);
  if (!obj) return;
  ent_draw_dl(e, 0, false);
  s.savedWrap = obj->Block1.WrapOn;
  s.savedWidth = obj->WrapWidth;
  obj->Block1.WrapOn = 1;
  s.picked = e;
  s.sub = kDragWidth;
}

void DragWidthInput(ParaCommandState& s) {
  const PointRequest req = s.pick;
  EntRecord e = s.picked;
  TKVRTFText* obj = ParaTextOf(e);
  EndPreview(s);
  if (!obj) {
    s.sub = kParaCommandEnd;
    return;
  }
  obj->Block1.WrapOn = s.savedWrap;
  obj->WrapWidth = s.savedWidth;
  obj->ClearEntities(false, true);
  if (req.kind != 0) {
    if (FnKeyConv(req.key) == kExitKey) {
      ent_draw_dl(e, 1, false);
      s.sub = kPickWiden;
    }
    return;
  }
  obj->Block1.WrapOn = 1;
  obj->AddPoint(ObjectPoint(*obj, point{req.point[0], req.point[1], req.point[2]}, true));
  if ((e.scaledep & 1) != 0) obj->WrapWidth = cvpaperdis(false, true, obj->WrapWidth);
  AsOneStepParaCommand([&] { ent_update(e); });
  obj->ClearEntities(false, true);
  ent_draw_dl(e, 1, false);
  s.sub = kPickWiden;
}

void AlignKey(ParaCommandState& s, int32_t key) {
  switch (FnKeyConv(key)) {
    case 1: ParaTextDefaults.HAlign = 0; break;
    case 2: ParaTextDefaults.HAlign = 1; break;
    case 3: ParaTextDefaults.HAlign = 2; break;
    case 5: ParaTextDefaults.VAlign = 3; break;
    case 6: ParaTextDefaults.VAlign = 2; break;
    case 7: ParaTextDefaults.VAlign = 1; break;
    case kExitKey: s.sub = kParaCommandMain; break;
    default: break;
  }
  if (TKVRTFText* obj = ObjOf(s)) SetParaAlignWord(obj->Block1, ParaAlignWord(ParaTextDefaults));
}

void ExplodeSelected(ParaCommandState& s) {
  std::vector<lgl_addr> sources;
  lgl_addr a;
  EntRecord e;
  mode_lyrlocked(s.mode, false);
  for (ent_first(a, s.mode); ent_get(e, a, false);) {
    ent_next(a, e, s.mode);
    if (e.kind == kEntRtfText || e.kind == kEntPlainText) sources.push_back(e.addr);
  }
  int32_t count = 0;
  AsOneStepParaCommand([&] {
    lyr_endgroup(SavevarCurrentLayer());
    for (const lgl_addr& at : sources) {
      EntRecord p;
      if (!ent_get(p, at, true)) continue;
      ent_draw_dl(p, 0, false);
      if (!ParaTextExplode(p)) {
        ent_draw_dl(p, 1, false);
        continue;
      }
      if (ent_get(p, at, false) && ent_del(p)) ++count;
    }
  });
  wrterr(std::to_string(count) + msg_get(kMsgParaExploded), true);
}

void ContinueParaCommand(ParaCommandState& s) {
  switch (s.sub) {
    case kParaCommandMain: {
      const PointRequest req = s.pick;
      if (req.kind == 0) {
        const point p{req.point[0], req.point[1], req.point[2]};
        if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) MainPoint(s, p);
      } else if (req.kind == 2) {
        MainKeyParaCommand(s, req.key);
      }
      return;
    }
    case kPickWiden: {
      const PointRequest req = s.pick;
      if (req.kind == 0) PickWiden(s, point{req.point[0], req.point[1], req.point[2]});
      else if (FnKeyConv(req.key) == kExitKey) s.sub = kParaCommandMain;
      return;
    }
    case kMargin: {
      const double m = s.real;
      if (std::isfinite(m) && m >= 0) ParaTextDefaults.Margin = m;
      if (TKVRTFText* obj = ObjOf(s)) obj->Block1.Margin = ParaTextDefaults.Margin;
      s.sub = kParaCommandMain;
      return;
    }
    case kSpacing: {
      const double v = s.real;
      if (TKVRTFText* obj = ObjOf(s); obj && std::isfinite(v) && v > 0 && v <= 100) obj->Block1.LineSpacing = v;
      if (TKVRTFText* obj = ObjOf(s)) ParaTextDefaults.LineSpacing = obj->Block1.LineSpacing;
      s.sub = kParaCommandMain;
      return;
    }
    case kDragWidth:
      DragWidthInput(s);
      return;
    case kAlign: {
      const PointRequest req = s.pick;
      if (req.kind == 2) AlignKey(s, req.key);
      return;
    }
    case kParaCommandAngle: {
      const double a = s.angle;
      if (std::isfinite(a)) {
        ParaTextDefaults.Angle = a;
        if (TKVRTFText* obj = ObjOf(s)) obj->Block1.Angle = a;
        Savevar.Set<double>(tsParaCommand::kTextAngle, a);
      }
      s.sub = kParaCommandMain;
      return;
    }
    case kFrameProps: {
      if (TKVRTFText* obj = ObjOf(s)) obj->Block1.FrameProps = ParaTextDefaults.FrameProps;
      s.sub = kParaCommandMain;
      return;
    }
    case kPlotScale: {
      std::string name = ScaleEntryName(SavevarPlotScaleIndex());
      while (!name.empty() && name.back() == ' ') name.pop_back();
      wrterr(msg_get(kMsgScaleNow) + name, true);
      s.sub = kParaCommandMain;
      return;
    }
    case kOtherKey:
    case kTextSettings:
      s.sub = kParaCommandMain;
      return;
    case kParaCommandExplode: {
      const SelEntsMsgRec r = s.sel;
      if (r.result == 0) ExplodeSelected(s);
      else if (FnKeyConv(r.key) == kExitKey) s.sub = kParaCommandMain;
      return;
    }
    case kKnockOut: {
      const PointRequest req = s.pick;
      if (req.kind != 2) return;
      bool on = SavevarTextKnockOut(), border = SavevarTextKnockBorder();
      const int32_t r = TxtScaleKey(FnKeyConv(req.key), kMsgKnockOn, kMsgKnockOff, border, on, true, false, true);
      SetSavevarTextKnockOut(on);
      SetSavevarTextKnockBorder(border);
      if (r == 1) {
        s.sub = kParaCommandMain;
      } else if (r > 1) {
        s.key = r;
        s.sub = kKnockOutCmd;
      }
      return;
    }
    case kKnockOutCmd:
      s.sub = kKnockOut;
      return;
    default:
      s.sub = kParaCommandEnd;
      return;
  }
}

void LeaveParaCommand(ParaCommandState& s) {
  EndPreview(s);
  Savevar.Set<double>(tsParaCommand::kTextAngle, s.savedAngle);
  SetSavevarTextAlignWord(s.savedAlign);
  MState().call_flag = s.savedCallFlag;
  drag_text_mode = 0;
  FreeObject(s);
}

}  // namespace

bool ParaTextExplode(const EntRecord& e) {
  TKVRTFText* obj = ParaTextOf(e);
  LyrRecord target;
  if (!obj || !lyr_get(e.layer, target)) return false;
  obj->ClearEntities(false, true);
  bool ok = true;
  int32_t made = 0;
  ObjDrawContext ctx;
  mat4 identity;
  setident(identity);
  objent_explode(obj, e, ctx, 1,
                 [&](const EntRecord& produced, ObjDrawContext& c) {
                   EntRecord out;
                   if (!ent_copyto(ActiveAddrSpace(), produced, out, false, false, true, target)) {
                     ok = false;
                     return;
                   }
                   ++made;
                   if (!mat_isident(c.matrix)) ent_tran(out, c.matrix, false, true);
                 },
                 identity);
  lyr_put(target);
  lyr_endgroup(e.layer);
  return ok && made > 0;
}

int32_t ParaTextCommand(int32_t menu, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(ParaCommandState));
    return kResultDone;
  }
  auto& s = *static_cast<ParaCommandState*>(*record);
  switch (action) {
    case kActionEnter: {
      std::memset(&s, 0, sizeof s);
      s.plain = menu == kMenuPlainPara ? 1 : 0;
      s.sub = kParaCommandMain;
      NewObjectParaCommand(s);
      std::string free = Read_Ini_String("General", "TxtScale");
      for (char& c : free) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      s.scaleByMenu = free == "FALSE" ? 1 : 0;
      s.savedCallFlag = MState().call_flag;
      ShowTextSettings(false);
      s.savedAngle = Savevar.Get<double>(tsParaCommand::kTextAngle);
      s.savedAlign = SavevarTextAlignWord();
      Savevar.Set<double>(tsParaCommand::kTextAngle, ParaTextDefaults.Angle);
      SetSavevarTextAlignWord(ParaAlignWord(ParaTextDefaults));
      break;
    }
    case kActionCancel:
      LeaveParaCommand(s);
      s.sub = kParaCommandEnd;
      return kResultDone;
    default:
      ContinueParaCommand(s);
      break;
  }
  if (s.sub == kParaCommandEnd) {
    LeaveParaCommand(s);
    return kResultDone;
  }
  const int32_t next = AskParaCommand(s);
  if (s.sub == kParaCommandEnd) {
    LeaveParaCommand(s);
    return kResultDone;
  }
  return next;
}

void RegisterParagraphStates() {
  RegisterStateProc(kMenuPlainPara, &ParaTextCommand);
  RegisterStateProc(kMenuRichPara, &ParaTextCommand);
  set_drag_routine(kDragParaWidth, &DrawWidthPreview);
  InstallParagraphText();
}

}  // namespace krvn
