#include "styles/line_type_commands/line_type_command.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "commands/status_readouts.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/palette.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "commands/entity_highlight.h"
#include "display/drawing_surface.h"
#include "display/entity_draw.h"
#include "display/entity_extent.h"
#include "display/line_output.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "geometry/matrix.h"

namespace krvn {

namespace {

// The function key (1..20) of a key code; the exit code is key 20.
int32_t FunctionKeyLineTypeCommand(int32_t code) { return code == kKeyExitCode ? 20 : FnKeyConv(code); }

enum Step : int32_t {
  kEnd = 0,
  kMain = 1,
  kWeight = 2,
  kLayerColour = 3,
  kSpacing = 4,
  kOvershootOptions = 5,
  kStart = 8,
  kSelect = 9,
  kEndPoint = 10,
  kName = 11,
  kNewSpacing = 12,
  kOvershoot = 13,
  kWinStyle = 14,
};

constexpr int32_t kLineTypeCommandCaptionLineTypes = 31;
constexpr int32_t kCaptionWeight = 96;
constexpr int32_t kLineTypeCommandCaptionSpacing = 98;
constexpr int32_t kCaptionOvershoot = 410;
constexpr int32_t kCaptionDefine = 1210;
constexpr int32_t kLabelDefine = 1210;
constexpr int32_t kLabelWinStyle = 1349;
constexpr int32_t kLabelSpacing = 98;
constexpr int32_t kLabelWeight = 96;
constexpr int32_t kLabelLayerColour = 97;
constexpr int32_t kLabelOvershoot = 410;
constexpr int32_t kLineTypeCommandLabelExit = 233;
constexpr int32_t kLabelEndCorrection = 1211;
constexpr int32_t kLabelNewSpacing = 1212;
constexpr int32_t kLabelWriteFile = 1213;
constexpr int32_t kLabelSelectDone = 1214;
constexpr int32_t kLabelEachOwn = 1216;
constexpr int32_t kLabelAllCurrent = 1217;
constexpr int32_t kLabelPlotted = 1405;
constexpr int32_t kLabelOvershootValue = 1218;
constexpr int32_t kLabelShowOvershoot = 1229;
constexpr int32_t kPromptChoose = 224;
constexpr int32_t kPromptWeight = 225;
constexpr int32_t kPromptSpacing = 227;
constexpr int32_t kMsgLayerColour = 617;
constexpr int32_t kPromptOptions = 4452;
constexpr int32_t kPromptStart = 4376;
constexpr int32_t kPromptSelect = 4377;
constexpr int32_t kPromptEnd = 4378;
constexpr int32_t kPromptName = 4379;
constexpr int32_t kPromptNewSpacing = 4380;
constexpr int32_t kPromptOvershoot = 962;
constexpr int32_t kMsgPlottedOn = 5042;
constexpr int32_t kMsgPlottedOff = 5043;
constexpr int32_t kMsgShownOn = 4586;
constexpr int32_t kMsgShownOff = 4587;
constexpr int32_t kMsgSpacingStatus = 902;
constexpr int32_t kMsgWinStyleStatus = 3428;
constexpr int32_t kMsgWinSpacingStatus = 3429;
constexpr int32_t kLineTypeCommandExitKey = 20;
constexpr int32_t kMenuColourInput = 508;

LineTypeSpanDrag* g_spanDrag = nullptr;

EntProps& PropsLineTypeCommand() { return StateRec.props; }

bool LineTypeLoaded(int32_t n) { return n >= 1 && n <= 4 ? true : LineTypeSlot(ActiveAddrSpace(), n) != nullptr; }

// The layer's line type follows the current one while line types go by layer.
void LayerFollows(int32_t type) {
  if (!SavevarLineTypeByLayer()) return;
  LyrRecord layer;
  lyr_fetchcurr(layer);
  if (isnil(layer.addr)) return;
  lyr_putltype(layer, type, true);
}

void SetCurrentType(int32_t type) {
  PropsLineTypeCommand().ltype = type;
  LayerFollows(type);
}

std::string LineTypeNameLineTypeCommand(int32_t n) {
  if (n >= 1 && n <= 4) return BuiltinLineTypeName(n);
  const line_desc* d = LineTypeSlot(ActiveAddrSpace(), n);
  return d ? d->name : std::string();
}

// ---- picking a pattern off the drawing ---------------------------------------------------------

struct Collector {
  point min;
  point max;
  LinePieces* pieces;
};

void Collect(Collector& c, point a, point b) {
  a.z = 0.0;
  b.z = 0.0;
  box_extend2d(c.min, c.max, a);
  box_extend2d(c.min, c.max, b);
  if (c.pieces) c.pieces->push_back(std::make_unique<TLineObject>(TLineObject{a, b}));
}

void CollectLine(PipeCtx& ctx, point p1, point p2, const mat4&, const PipePen&, int32_t, TKVAddrSpace*) {
  Collect(*static_cast<Collector*>(ctx.owner), p1, p2);
}

void CollectPoint(PipeCtx& ctx, point p, int32_t, const mat4&, const PipePen&, int32_t) {
  Collect(*static_cast<Collector*>(ctx.owner), p, p);
}

bool SamePoint(double dx, double dy) { return dx == 0.0 && dy == 0.0; }

// ---- the command ---------------------------------------------------------------------------------

void ClearSet() {
  ssClear(kSelSetLineType);
  unhilite_all(true, true, false);
}

void MainLabels(const LineTypeMenuState& s) {
  Lblsinit();
  if (s.page <= 0) {
    Lblseti(13, kLabelDefine);
    Lblseti(14, kLabelWinStyle);
    Lblseti(15, kLabelSpacing);
    Lblseti(16, kLabelWeight);
    Lblseti(17, kLabelLayerColour);
    Lblseti(19, kLabelOvershoot);
  }
  Lblseti(kLineTypeCommandExitKey, kLineTypeCommandLabelExit);
}

void ExitOnlyLabels(int32_t caption) {
  Lblsinit();
  Lblseti(kLineTypeCommandExitKey, kLineTypeCommandLabelExit);
  lblson1();
  if (caption != 0) wrtlvli(caption);
}

void OptionLabels() {
  Lblsinit();
  const bool global = SavevarSessionOvershoot();
  lblsetti(1, kLabelEachOwn, !global);
  lblsetti(2, kLabelAllCurrent, global);
  lblsetti(3, kLabelPlotted, SavevarOvershootPlotUnits());
  Lblseti(4, kLabelOvershootValue);
  if (global) lblsetti(6, kLabelShowOvershoot, SavevarOvershootsShown());
  Lblseti(kLineTypeCommandExitKey, kLineTypeCommandLabelExit);
  lblson1();
  wrtlvli(kCaptionOvershoot);
}

void SelectLabelsLineTypeCommand(const LineTypeMenuState& s) {
  Lblsinit();
  lblsetti(9, kLabelEndCorrection, s.endCorrection != 0);
  Lblseti(10, kLabelNewSpacing);
  lblsetti(11, kLabelWriteFile, s.writeFile != 0);
  Lblseti(18, kLabelSelectDone);
  Lblseti(kLineTypeCommandExitKey, kLineTypeCommandLabelExit);
  lblson1();
  wrtlvli(kCaptionDefine);
}

// Every entity of the layers that are on, in draw (1) or erase (0) mode.
void RedrawOvershootEntities(int32_t mode) {
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkLayersOn);
  EntRecord e;
  lgl_addr a;
  for (ent_first(a, m); !isnil(a) && ent_get(e, a, false);) {
    const EntRecord current = e;
    ent_next(a, current, m);
    if (e.pen == 1 || e.overshoot != 0.0) ent_draw_dl(e, mode, true);
    if (brkchk() != 0) break;
  }
  draw25(false);
}

void OptionKey(LineTypeMenuState& s, int32_t key) {
  switch (FunctionKeyLineTypeCommand(key)) {
    case 1: SetSavevarSessionOvershoot(false); break;
    case 2: SetSavevarSessionOvershoot(true); break;
    case 3:
      SetSavevarOvershootPlotUnits(!SavevarOvershootPlotUnits());
      wrterri(SavevarOvershootPlotUnits() ? kMsgPlottedOn : kMsgPlottedOff, true);
      break;
    case 4: s.step = kOvershoot; break;
    case 6:
      if (!SavevarSessionOvershoot()) break;
      RedrawOvershootEntities(0);
      SetSavevarOvershootsShown(!SavevarOvershootsShown());
      wrterri(SavevarOvershootsShown() ? kMsgShownOn : kMsgShownOff, true);
      RedrawOvershootEntities(1);
      break;
    case kLineTypeCommandExitKey: s.step = kMain; break;
    default: break;
  }
}

void MainAnswer(LineTypeMenuState& s) {
  const LineTypeChooserRequest r = s.request.chooser;
  if (r.answerKind == kChooserPage) return;
  if (r.answerKind == kChooserTaken) {
    if (s.answer >= 1 && s.answer <= kLastLineType) {
      SetCurrentType(s.answer);
      ShowLineTypeStatus();
    }
    return;
  }
  const int32_t key = s.answer;
  if (s.page > 0) {
    if (key == kLineTypeCommandExitKey) s.step = kEnd;
    return;
  }
  switch (key) {
    case 13: s.step = kName; break;
    case 14: s.step = kWinStyle; break;
    case 15: s.step = kSpacing; break;
    case 16: s.step = kWeight; break;
    case 17: s.step = kLayerColour; break;
    case 19: s.step = kOvershootOptions; break;
    case kLineTypeCommandExitKey: s.step = kEnd; break;
    default: break;  // no key, or one the command has no use for
  }
}

void SpacingTaken(double v) {
  PropsLineTypeCommand().spacing = v;
  const int32_t t = PropsLineTypeCommand().ltype;
  if (t >= 1 && t <= 4) {
    SetSavevarLineTypeSpacing(t - 1, v);
    return;
  }
  TKVAddrSpace* space = ActiveAddrSpace();
  if (space && t >= kFirstUserLineType && t <= kLastLineType && space->lineTypes[t]) space->lineTypes[t]->factor = v;
}

void StartTaken(LineTypeMenuState& s) {
  const PointRequest r = s.request.point;
  if (r.kind != 0) {
    s.step = kMain;
    return;
  }
  s.start = point{r.point[0], r.point[1], r.point[2]};
  s.writeFile = 1;
  s.endCorrection = 1;
  s.newSpacing = kDefaultLineTypeSpacing;
  mode_init(s.mode);
  mode_lyr(s.mode, kWalkLayersOn);
  ssClear(kSelSetLineType);
  s.step = kSelect;
}

void SelectAnswer(LineTypeMenuState& s) {
  const SelEntsMsgRec r = s.request.select;
  if (r.result == 0) {
    EntRecord e;
    lgl_addr a;
    for (ent_first(a, s.mode); !isnil(a) && ent_get(e, a, false);) {
      const EntRecord current = e;
      ent_next(a, current, s.mode);
      if (!ssAdd(kSelSetLineType, e)) break;
      hi_lite(true, e, true, false);
    }
    return;
  }
  if (r.result != 2) return;
  switch (FunctionKeyLineTypeCommand(r.key)) {
    case 9: s.endCorrection = s.endCorrection ? 0 : 1; break;
    case 10: s.step = kNewSpacing; break;
    case 11: s.writeFile = s.writeFile ? 0 : 1; break;
    case 18: {
      point lo{}, hi{};
      CollectSelectionLines(s.start, s.start, nullptr, lo, hi);
      s.drag.start = s.start;
      s.drag.end = point{hi.x, s.start.y, s.start.z};
      point& ref = Cursor().ref_point;
      ref.x = s.drag.end.x;
      ref.y = s.drag.end.y;
      pipe_ctx_reset(s.ctx);
      s.step = kEndPoint;
      break;
    }
    case kLineTypeCommandExitKey:
      ClearSet();
      s.step = kMain;
      break;
    default: break;
  }
}

void EndTaken(LineTypeMenuState& s) {
  const PointRequest r = s.request.point;
  point end = s.drag.end;
  if (r.kind == 0) end = point{r.point[0], r.point[1], r.point[2]};
  else if (FunctionKeyLineTypeCommand(r.key) != kLineTypeCommandExitKey && r.key != kKeyExitCode) return;
  g_spanDrag = nullptr;
  drag_mode = 0;
  const std::string name(reinterpret_cast<const char*>(s.name + 1), s.name[0]);
  DefineLineTypeFromLines(s.start, end, name, s.newSpacing, s.endCorrection != 0, s.writeFile != 0);
  ClearSet();
  s.step = kMain;
}

void NameTaken(LineTypeMenuState& s) {
  const FieldRequest r = s.request.field;
  if (r.answerKind != 0) {
    s.step = kMain;
    return;
  }
  const std::string name = TrimBlanks(std::string(reinterpret_cast<const char*>(s.name + 1), s.name[0]));
  PutShortString(s.name, sizeof s.name, name, 255);
  if (name.empty()) return;
  if (name.find_first_of("\"*/<>?|") != std::string::npos) {
    wrterri(kMsgLineTypeNameBad, true);
    return;
  }
  int32_t n = 0;
  if (FindLineType(ActiveAddrSpace(), name, n)) {
    wrterri(kMsgLineTypeNameTaken, true);
    return;
  }
  s.step = kStart;
}

int32_t ShowLineTypeCommand(LineTypeMenuState& s) {
  int32_t next = kResultWait;
  switch (s.step) {
    case kMain: {
      ShowLineTypeStatus();
      MainLabels(s);
      // An answer left from the last request is never read as this one's.
      s.answer = 0;
      s.request.chooser.answerKind = kChooserKey;
      const int32_t keys = Read_Ini_Bool("General", "No Scroll Keys", false) ? 12 : 10;
      callMenu595(&s.answer, &s.page, kPromptChoose, keys, &s.request, &next);
      return next;
    }
    case kWeight:
      ExitOnlyLabels(kCaptionWeight);
      s.weight = PropsLineTypeCommand().weight;
      callGetint_r(kPromptWeight, &s.weight, 4, 0, &next, &s.request.integer);
      return next;
    case kLayerColour: {
      Lblsinit();
      lblson1();
      std::string name;
      getlyrname(SavevarCurrentLayer(), name, 80);
      wrtmsg(msg_get(kMsgLayerColour) + TrimBlanks(name) + ".", true);
      s.colour = PropsLineTypeCommand().color;
      // Until the colour input is there, the number is typed.
      if (RegisteredStateProc(kMenuColourInput)) callGetclr_r(0, &s.colour, &next, &s.request.clr);
      else callGetint_r(0, &s.colour, 4, 1, &next, &s.request.integer);
      return next;
    }
    case kSpacing:
      ExitOnlyLabels(kLineTypeCommandCaptionSpacing);
      s.spacing = PropsLineTypeCommand().spacing;
      callGetDis_r(kPromptSpacing, &s.spacing, 1, &next, &s.request.dis);
      return next;
    case kOvershootOptions:
      OptionLabels();
      wrtmsgi(kPromptOptions, true);
      callGetesc(0, &s.request.escape, &next);
      return next;
    case kStart:
      ExitOnlyLabels(kCaptionDefine);
      wrtmsgi(kPromptStart, true);
      callGetpoint(0, &s.request.point, 0, &next);
      return next;
    case kSelect:
      SelectLabelsLineTypeCommand(s);
      callSelEntsMsg(kPromptSelect, &s.mode, s.fence, &s.request.select, &next);
      return next;
    case kEndPoint:
      ExitOnlyLabels(kCaptionDefine);
      wrtmsgi(kPromptEnd, true);
      g_spanDrag = &s.drag;
      drag_mode = -kDragLineTypeSpan;
      callGetpoint(0, &s.request.point, 0, &next);
      return next;
    case kName:
      ExitOnlyLabels(kCaptionDefine);
      wrtmsgi(kPromptName, true);
      s.name[0] = 0;
      callDGetstr255(s.name, 255, &s.request.field, &next);
      return next;
    case kNewSpacing:
      ExitOnlyLabels(kCaptionDefine);
      callGetDis_r(kPromptNewSpacing, &s.newSpacing, 1, &next, &s.request.dis);
      return next;
    case kOvershoot:
      Lblsinit();
      lblson1();
      wrtlvli(kCaptionOvershoot);
      s.overshoot = PropsLineTypeCommand().overshoot;
      callGetDis_r(kPromptOvershoot, &s.overshoot, 0, &next, &s.request.dis);
      return next;
    case kWinStyle:
      s.winStyle = PropsLineTypeCommand().winltype;
      s.winSpacing = PropsLineTypeCommand().factor;
      callMenu608(&s.winStyle, &s.winSpacing, &s.request, &next);
      return next;
    default:
      g_spanDrag = nullptr;
      return kResultDone;
  }
}

void ContinueLineTypeCommand(LineTypeMenuState& s) {
  switch (s.step) {
    case kMain: MainAnswer(s); return;
    case kWeight:
      if (s.weight < 1) {
        wrterri(kMsgWeightTooSmall, true);
        return;
      }
      PropsLineTypeCommand().weight = s.weight;
      s.step = kMain;
      return;
    case kLayerColour: {
      if (s.colour < 0 || (s.colour > 255 && s.colour < kTrueColorBase)) {
        s.step = kMain;
        return;
      }
      PropsLineTypeCommand().color = s.colour;
      LyrRecord layer;
      lyr_fetchcurr(layer);
      if (!isnil(layer.addr)) {
        layer.color = s.colour;
        lyr_put(layer);
        wrtlyr();
      }
      s.step = kMain;
      return;
    }
    case kSpacing:
      SpacingTaken(s.spacing);
      s.step = kMain;
      return;
    case kOvershootOptions: OptionKey(s, s.request.escape.KeyCode); return;
    case kStart: StartTaken(s); return;
    case kSelect: SelectAnswer(s); return;
    case kEndPoint: EndTaken(s); return;
    case kName: NameTaken(s); return;
    case kNewSpacing: s.step = kSelect; return;
    case kOvershoot:
      PropsLineTypeCommand().overshoot = s.overshoot;
      s.step = kOvershootOptions;
      return;
    case kWinStyle:
      if (s.request.winChooser.answerKind == kChooserTaken) PropsLineTypeCommand().winltype = s.winStyle;
      PropsLineTypeCommand().factor = s.winSpacing;
      s.step = kMain;
      return;
    default: s.step = kEnd; return;
  }
}

}  // namespace

// ---- picking a pattern ---------------------------------------------------------------------------

void CollectSelectionLines(const point& start, const point& end, LinePieces* pieces, point& minCorner,
                           point& maxCorner) {
  Collector c{start, start, pieces};
  c.min.z = c.max.z = 0.0;
  box_extend2d(c.min, c.max, end);
  PipeCtx ctx;
  pipe_ctx_reset(ctx);
  ctx.owner = &c;
  mat4 ident;
  setident(ident);
  ModeRecord m;
  mode_init(m);
  mode_ss(m, kSelSetLineType);
  EntRecord e;
  lgl_addr a;
  for (ent_first(a, m); !isnil(a) && ent_get(e, a, false);) {
    const EntRecord current = e;
    ent_next(a, current, m);
    draw_ent(ctx, e, -2, false, ident, CollectLine, CollectPoint, true);
  }
  minCorner = c.min;
  maxCorner = c.max;
}

bool LineTypeFromPieces(const LinePieces& pieces, const point& boxMin, const point& boxMax, line_desc& desc) {
  const double w = boxMax.x - boxMin.x;
  if (!(w > 0.0) || pieces.size() < 3) return false;
  auto rel = [&](const point& p) { return Point2D{(p.x - boxMin.x) / w, (p.y - boxMin.y) / w}; };
  desc.segments.clear();
  Point2D pen = rel(pieces.front()->start);
  for (size_t i = 1; i < pieces.size(); ++i) {
    const Point2D a = rel(pieces[i]->start);
    const Point2D b = rel(pieces[i]->end);
    if (!SamePoint(a.x - pen.x, a.y - pen.y)) {
      desc.segments.push_back(Point2D{a.x - pen.x + 100.0, a.y - pen.y});
      pen = a;
    }
    if (!SamePoint(b.x - pen.x, b.y - pen.y)) {
      desc.segments.push_back(Point2D{b.x - pen.x, b.y - pen.y});
      pen = b;
    }
  }
  // The file and the drawing's table hold at most 256 segments a type.
  if (desc.segments.size() > 256) desc.segments.resize(256);
  desc.count = static_cast<uint16_t>(desc.segments.size());
  return desc.count > 0;
}

int32_t DefineLineTypeFromLines(const point& start, point end, const std::string& name, double spacing,
                                bool endCorrection, bool writeFile) {
  end.y = start.y;
  LinePieces pieces;
  pieces.push_back(std::make_unique<TLineObject>(TLineObject{point{start.x, start.y, 0}, point{start.x, start.y, 0}}));
  point lo{}, hi{};
  CollectSelectionLines(start, end, &pieces, lo, hi);
  pieces.push_back(std::make_unique<TLineObject>(TLineObject{point{end.x, end.y, 0}, point{end.x, end.y, 0}}));
  line_desc desc;
  int32_t number = 0;
  if (LineTypeFromPieces(pieces, lo, hi, desc)) {
    desc.endCorrection = endCorrection ? 1 : 0;
    desc.factor = spacing;
    desc.name = name.substr(0, 255);
    if (writeFile) WriteLineTypeFile(LineTypeFolder(), desc.name, desc, true);
    TKVAddrSpace* space = ActiveAddrSpace();
    for (int32_t n = kFirstUserLineType; space && n <= kLastLineType; ++n) {
      if (space->lineTypes[n]) continue;
      space->lineTypes[n] = NewLineDesc(desc, n);
      number = n;
      break;
    }
  }
  ssClear(kSelSetLineType);
  return number;
}

void DragLineTypeSpan(const point& cursor, uint8_t /*draw*/) {
  const LineTypeSpanDrag* d = g_spanDrag;
  if (!d || !std::isfinite(cursor.x)) return;
  const double x = std::max(cursor.x, d->end.x);
  const double y = d->start.y;
  const int32_t colour = PropsLineTypeCommand().color;
  ent_pipe_line(colour, 1, 2, d->end.x, y, x, y);
  const double len = 5.0 * ScreenBox.pixel;
  const double dir = x >= d->end.x ? 1.0 : -1.0;
  ent_pipe_line(colour, 1, 2, x, y, x - dir * len, y + len);
  ent_pipe_line(colour, 1, 2, x, y, x - dir * len, y - len);
}

// ---- status and hot keys -------------------------------------------------------------------------

void ShowLineTypeStatus() {
  int32_t t = PropsLineTypeCommand().ltype;
  if (t < 1 || t > kLastLineType) {
    t = 1;
    SetCurrentType(t);
  }
  if (t <= 4) {
    PropsLineTypeCommand().spacing = SavevarLineTypeSpacing(t - 1);
  } else if (const line_desc* d = LineTypeSlot(ActiveAddrSpace(), t)) {
    PropsLineTypeCommand().spacing = d->factor;
  }
  const WinLineStyle* style = WinLineStyleSlot(ActiveAddrSpace(), PropsLineTypeCommand().winltype);
  std::string text = msg_get(kMsgLineTypeStatus) + LineTypeNameLineTypeCommand(t) + ". " + msg_get(kMsgSpacingStatus) +
                     cvdisst(PropsLineTypeCommand().spacing) + ". " + msg_get(kMsgWinStyleStatus) +
                     (style ? style->name : std::string()) + ". " + msg_get(kMsgWinSpacingStatus) +
                     cvdisst(PropsLineTypeCommand().factor) + ". ";
  wrterr(text, true);
  wrtltype();
}

void StepLineType(bool forward) {
  int32_t n = PropsLineTypeCommand().ltype;
  if (n < 1 || n > kLastLineType) n = 1;
  for (int32_t i = 0; i < kLastLineType; ++i) {
    n = forward ? (n >= kLastLineType ? 1 : n + 1) : (n <= 1 ? kLastLineType : n - 1);
    if (LineTypeLoaded(n)) break;
  }
  SetCurrentType(n);
  ShowLineTypeStatus();
}

void StepLineWeight(bool heavier) {
  if (Read_Ini_Bool("General", "Disable Line Weight Hot Key", false)) return;
  const int32_t w = std::max(1, PropsLineTypeCommand().weight + (heavier ? 1 : -1));
  PropsLineTypeCommand().weight = w;
  wrterr(msg_get(kMsgWeightStatus) + std::to_string(w) + ".", true);
}

int32_t LineTypeMenu(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(LineTypeMenuState));
    return kResultDone;
  }
  auto& s = *static_cast<LineTypeMenuState*>(*record);
  switch (action) {
    case kActionEnter:
      s.step = kMain;
      s.page = 0;
      break;
    case kActionCancel:
      g_spanDrag = nullptr;
      s.step = kEnd;
      return kResultDone;
    default: ContinueLineTypeCommand(s); break;
  }
  return ShowLineTypeCommand(s);
}

void RegisterLineTypeStates() {
  RegisterStateProc(kMenuLineType, &LineTypeMenu);
  RegisterLineTypeChoosers();
  set_drag_routine(kDragLineTypeSpan, &DragLineTypeSpan);
}

}  // namespace krvn
