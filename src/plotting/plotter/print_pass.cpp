#include "plotting/plotter/print_pass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "commands/command_state.h"
#include "commands/menu_entries.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/settings.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/entity_text.h"
#include "database/layers.h"
#include "display/cached_drawing.h"
#include "display/entity_draw.h"
#include "display/entity_flags.h"
#include "display/entity_visibility.h"
#include "display/fill_draw.h"
#include "display/line_marker_output.h"
#include "display/pipeline.h"
#include "display/view_window.h"
#include "plotting/plotter/plotter_settings.h"
#include "plotting/preview/krvn_printer.h"
#include "plotting/setup/pen_table.h"
#include "plotting/setup/print_setup.h"
#include "plotting/setup/printer_attrs.h"
#include "plotting/setup/printer_routines.h"

namespace krvn {

const char* const kPrintOptionKeys[10] = {
    "Print Text",  "Print Hatch",   "Print Line Types", "Print Line Weight",      "Print Associative Dimensions",
    "Print Fills", "Print Bitmaps", "Print KnockOuts",  "Print Smart Wall Hatch", "Print Smart Wall Fill"};

namespace {

constexpr char kPassIniSection[] = "Printer";

// Narrows a walk to the kinds listed (within the kinds it already takes).
void PassRestrictKinds(ModeRecord& m, std::initializer_list<int32_t> kinds, bool objects) {
  uint8_t wanted[kEntKindMax] = {};
  for (int32_t k : kinds) wanted[k - 1] = 1;
  if (objects)
    for (int32_t k = kEntObject; k <= kEntLastObject; ++k) wanted[k - 1] = 1;
  for (int32_t k = 0; k < kEntKindMax; ++k) m.kinds[k] = (m.kindOn ? m.kinds[k] : 1) & wanted[k];
  m.kindOn = 1;
}

std::vector<ModeRecord*>& PassSelections() {
  static std::vector<ModeRecord*> list;
  return list;
}

// The ten display switches in the order of kPrintOptionKeys.
struct PassDisplaySwitch {
  bool (*get)();
  void (*set)(bool);
};
const PassDisplaySwitch kPassSwitches[10] = {
    {&SavevarTextShown, &SetSavevarTextShown},
    {&SavevarHatchShown, &SetSavevarHatchShown},
    {&SavevarLineTypesShown, &SetSavevarLineTypesShown},
    {&SavevarLineWeightsShown, &SetSavevarLineWeightsShown},
    {&SavevarDimensionsShown, &SetSavevarDimensionsShown},
    {&SavevarFillsShown, &SetSavevarFillsShown},
    {&SavevarImageFillsShown, &SetSavevarImageFillsShown},
    {&SavevarKnockOutsOn, &SetSavevarKnockOutsOn},
    {&SavevarWallCavityHatchShown, &SetSavevarWallCavityHatchShown},
    {&SavevarWallCavityFillShown, &SetSavevarWallCavityFillShown},
};

// The pipeline reads the printed pen scale from the sixth double of the
// context's owner.
struct PassPenSink {
  double reserved[5] = {0, 0, 0, 0, 0};
  double dotsPerUnit = 1.0;
};

// What the entity drawing reaches the printer through while the pass runs.
class PassPort final : public PrintJobPort {
 public:
  mat4 device{};
  point areaMin{0, 0, 0};
  point areaMax{0, 0, 0};
  double dotsPerUnit = 1.0;
  int32_t resolution = 100;

  platform::DrawDevice* Device() override { return KRVNPrinter().CurrentContext(); }
  void Area(point& min, point& max) override {
    min = areaMin;
    max = areaMax;
  }
  // The display's printer path takes the device y first.
  mat4 PlotMatrix() override {
    mat4 swapped = device;
    for (int r = 0; r < 4; ++r) std::swap(swapped[r][0], swapped[r][1]);
    return swapped;
  }
  double PenWidthFactor() override { return dotsPerUnit; }
  int32_t Resolution() override { return resolution; }
  void PenSetup(int32_t colour, int32_t width, const PenStyle*, int32_t patternLen) override {
    SelectPlotPen(colour, width, {}, patternLen);
  }
  void Segment(platform::DevPoint a, platform::DevPoint b) override {
    if (platform::DrawDevice* dc = Device()) PlotterLineTo(*dc, a, b);
  }
};

uint8_t PrintLineSink(void* /*owner*/, point p1, point p2, int32_t /*mode*/, int32_t width, int32_t colour) {
  PrintJobPort* job = PrintJob();
  if (!job) return 0;
  if (!std::isfinite(p1.x) || !std::isfinite(p1.y) || !std::isfinite(p2.x) || !std::isfinite(p2.y)) return 0;
  job->PenSetup(colour, width < 1 ? 1 : width, nullptr, 0);
  job->Segment(platform::DevPoint{round_dev32(p1.x), round_dev32(p1.y)},
               platform::DevPoint{round_dev32(p2.x), round_dev32(p2.y)});
  return 1;
}

bool PassIsObjectKind(int32_t kind) { return kind >= kEntObject && kind <= kEntLastObject; }

// An entity that prints in the fill passes.
bool PassIsFillEntity(const EntRecord& e) {
  if (dl_fill_test2(e) || ArrowHasHead(e)) return true;
  return e.kind == kEntWall && (SavevarWallCavityFillShown() || SavevarWallCavityHatchShown());
}

int32_t PassPenOfColour(int32_t colour) {
  if (colour < 1 || colour > kColourCount) return 0;
  return ColorPens.pens[colour - 1];
}

// An entity of the pen-by-pen walk and the pen whose pass prints it.
struct PenVisit {
  lgl_addr addr;
  int32_t pen;
};
constexpr int32_t kEveryPen = -1;
constexpr int32_t kPollEvery = 256;

// One pass over the plot: the walk, the pipeline context and the break word.
struct Pass {
  Pass(PrintPassRecord& rec, Sub342Request& request) : r(rec), q(request) {}
  PrintPassRecord& r;
  Sub342Request& q;
  PipeCtx c{};
  PassPenSink sink;
  int32_t order = 0;
  bool knockOutLast = false;

  bool Broken() {
    if (q.zero == 0) q.zero = brkpoll();
    if (q.zero != 0) {
      wrterri(kMsgPrintBreak, true);
      return true;
    }
    return false;
  }

  void Print(const EntRecord& e, int32_t mode) {
    const lgl_addr layer = e.layer;
    KRVNPrinter().MarkLayer(layer);
    draw_ent(c, e, mode, false, r.plotMatrix, &pipe_line_cb, &pipe_poly_cb);
    ++LastPrintPassStats().printed;
  }

  // The fill-entity rule of the fill passes.
  void FillRule(const EntRecord& e) {
    if (ent_no_print(e)) return;
    if (PassIsFillEntity(e)) {
      if (PassPenOfColour(e.color) != 0 || e.kind == kEntWall) Print(e, 1);
    } else if (e.kind == kEntSymbol || e.kind == kEntXRef || ent_arrowstyle5(e)) {
      Print(e, kDrawInnerFills);
    }
  }

  void FillPass() {
    c.colour_filter = 0;
    ModeRecord m = r.walk;
    PassRestrictKinds(m, {kEntPolyline, kEntPolygon, kEntXRef, kEntSymbol, kEntArc, kEntCircle, kEntEllipse}, true);
    ++LastPrintPassStats().fillWalks;
    lgl_addr a{-1, 0};
    EntRecord e;
    for (ent_first(a, m); ent_get(e, a, false);) {
      ent_next(a, e, m);
      FillRule(e);
      if (Broken()) break;
    }
    c.colour_filter = 1;
  }

  bool HeldBack(const EntRecord& e) const { return knockOutLast && ent_knockout(e) != 0 && ent_canfill(e); }

  // The in-order rule; false once the user broke off.
  bool InOrder(const EntRecord& e) {
    if ((!PassIsFillEntity(e) || order == 2) && !HeldBack(e)) Print(e, 1);
    return !Broken();
  }

  // In every walk: entities marked non-printing, and those of pen 0 that
  // are not let through anyway.
  bool Skipped(const EntRecord& e) const {
    return ent_no_print(e) || !ent_penadmits(e, PassPenOfColour(e.color));
  }

  void WalkInOrder(ModeRecord& m, lgl_addr onlyLayer) {
    ++LastPrintPassStats().walks;
    lgl_addr a{-1, 0};
    EntRecord e;
    for (ent_first(a, m); ent_get(e, a, false);) {
      ent_next(a, e, m);
      if (!isnil(onlyLayer) && !eq_lgl_addr(e.layer, onlyLayer)) continue;
      if (Skipped(e)) continue;
      if (!InOrder(e)) return;
    }
  }

  void LayerByLayer() {
    c.colour_filter = 0;
    const lgl_addr current = SavevarCurrentLayer();
    const int32_t position = SavevarCurrentLayerOrder();
    const auto layerPass = [&](lgl_addr layer) {
      ModeRecord m = r.walk;
      WalkInOrder(m, layer);
      return !Broken();
    };
    if (position == 0 && q.zero == 0 && !layerPass(current)) return;
    LyrRecord l;
    int32_t guard = 0;
    for (lgl_addr at = lyr_first(); !isnil(at) && lyr_get(at, l) && guard < 1'000'000; at = l.next, ++guard) {
      if (!l.on || (eq_lgl_addr(at, current) && position != 2)) continue;
      if (q.zero != 0 || !layerPass(at)) return;
    }
    if (position == 1 && q.zero == 0) layerPass(current);
  }

  void PenByPen() {
    // Only the pens some colour uses are walked, and only within 0..255:
    // an assignment out of range neither indexes past the markers nor
    // stretches the loop.
    bool used[256] = {};
    for (int32_t colour = 1; colour <= kColourCount; ++colour) {
      const int32_t pen = ColorPens.pens[colour - 1];
      if (pen >= 0 && pen <= 255) used[pen] = true;
    }
    const int32_t low = std::clamp(r.lowPen, 0, 255);
    const int32_t high = std::clamp(r.highPen, 0, 255);
    // One walk of the selection marks every entity with the pen whose pass
    // prints it; the passes then go through the marks in walk order
    // instead of reading every entity once per pen.
    std::vector<PenVisit> visits;
    {
      ModeRecord m = r.walk;
      lgl_addr a{-1, 0};
      EntRecord e;
      for (ent_first(a, m); ent_get(e, a, false);) {
        ent_next(a, e, m);
        if (Skipped(e)) continue;
        const int32_t kind = e.kind;
        const bool everyPass = kind == kEntSymbol || kind == kEntXRef || kind == kEntDimension ||
                               PassIsObjectKind(kind) || ArrowHasHead(e) || ent_arrowstyle5(e) || ent_hasvisatr(e);
        const int32_t colour = e.color;
        const int32_t pen = colour >= 1 && colour <= kColourCount ? ColorPens.pens[colour - 1] : -2;
        visits.push_back(PenVisit{e.addr, everyPass ? kEveryPen : pen});
      }
    }
    for (int32_t p = low; p <= high && q.zero == 0; ++p) {
      if (!used[p]) continue;
      r.pen = p;
      std::memset(c.colour_set, 0, sizeof c.colour_set);
      for (int32_t colour = 1; colour <= kColourCount; ++colour)
        if (ColorPens.pens[colour - 1] == p) pipe_colour_set_add(c, colour);
      LastPrintPassStats().pens += std::to_string(p) + ",";
      ++LastPrintPassStats().walks;
      int32_t sincePoll = 0;
      EntRecord e;
      for (const PenVisit& v : visits) {
        if (v.pen != p && v.pen != kEveryPen) {
          // The entities of other pens cost a look at their mark only.
          if (++sincePoll >= kPollEvery) {
            sincePoll = 0;
            if (Broken()) return;
          }
          continue;
        }
        if (!ent_get(e, v.addr, false)) continue;
        const int32_t kind = e.kind;
        const bool allColours = order == 2 && PassIsObjectKind(kind) && kind != kEntPlainText && kind != kEntRtfText;
        if (allColours) c.colour_filter = 0;
        const bool go = InOrder(e);
        c.colour_filter = 1;
        if (!go) return;
      }
    }
  }

  void KnockOutPass() {
    c.colour_filter = 0;
    ModeRecord m = r.walk;
    PassRestrictKinds(m, {kEntSlab, kEntPolygon, kEntArc, kEntCircle, kEntEllipse, kEntPolyline, kEntText,
                      kEntDimension, kEntAtrText, kEntPlainText, kEntRtfText, kEntSymbol, kEntXRef}, false);
    ++LastPrintPassStats().fillWalks;
    lgl_addr a{-1, 0};
    EntRecord e;
    for (ent_first(a, m); ent_get(e, a, false);) {
      ent_next(a, e, m);
      if (!ent_no_print(e) && ent_knockout(e) != 0 && ent_canfill(e)) Print(e, 1);
      if (Broken()) return;
    }
  }
};

void PassEnter(PrintPassRecord& r, Sub342Request& q) {
  point pts[5];
  std::memcpy(pts, q.pts, sizeof pts);
  pts[4].z = 0;
  const double res = PrinterResolution > 0 ? PrinterResolution : 100;
  r.devOrigin = point{pts[0].x / 32 * res, pts[0].y / 32 * res, 0};
  r.devExtent = point{pts[1].x / 32 * res, pts[1].y / 32 * res, 0};
  const double width = pts[3].x - pts[2].x;
  const double height = pts[3].y - pts[2].y;
  const double devWidth = r.devExtent.x - r.devOrigin.x;
  const double devHeight = r.devExtent.y - r.devOrigin.y;
  r.noArea = !(std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0) ||
             !(std::isfinite(devWidth) && std::isfinite(devHeight) && devWidth > 0 && devHeight > 0) ||
             !std::isfinite(pts[2].x) || !std::isfinite(pts[2].y);
  settran(r.device, -pts[2].x, -pts[2].y, 0);
  if (IsRotated() != (PrintSetup.layoutRotated != 0))
    pts[4] = point{(pts[2].x + pts[3].x) / 2, (pts[2].y + pts[3].y) / 2, 0};
  if (!r.noArea) catscale(r.device, (r.devExtent.x - r.devOrigin.x) / width, (r.devExtent.y - r.devOrigin.y) / height, 1);
  double f = 1.0;
  int32_t mode = 0;
  int32_t factor = 0;
  // A factor of 0 or below would fold the plot into a point: it is taken
  // as no check-plot scaling.
  if (atr_sys_getint("KV-Scale", mode) && mode != 0 && atr_sys_getint("KV-Factor", factor) && factor > 0) {
    f = factor / 100.0;
    catscale(r.device, f, f, 1);
  }
  cattran(r.device, r.devOrigin.x, r.devOrigin.y, 0);
  r.devExtent.x *= f;
  r.devExtent.y *= f;
  r.lowPen = 0;
  r.highPen = 0;
  for (int32_t colour = 1; colour <= kColourCount; ++colour) {
    const int32_t pen = ColorPens.pens[colour - 1];
    if (pen > 0 && (r.lowPen == 0 || pen < r.lowPen)) r.lowPen = pen;
    if (pen > r.highPen) r.highPen = pen;
  }
  std::memcpy(q.pts, pts, sizeof pts);
  r.phase = 1;
  for (const char* key : kPrintOptionKeys)
    if (!Ini_KeyExists(kPassIniSection, key)) Write_Ini_String(kPassIniSection, key, "");
}

void PassRun(PrintPassRecord& r, Sub342Request& q) {
  r.phase = 0;
  LastPrintPassStats() = PrintPassStats();
  if (r.noArea) {
    wrterri(kMsgPlotWindowEmpty, true);
    return;
  }
  // 1. The print options in place of the display switches.
  bool saved[10];
  for (int i = 0; i < 10; ++i) {
    saved[i] = kPassSwitches[i].get();
    const std::string v = Read_Ini_String(kPassIniSection, kPrintOptionKeys[i]);
    if (v.find_first_not_of(' ') != std::string::npos)
      kPassSwitches[i].set(Read_Ini_Bool(kPassIniSection, kPrintOptionKeys[i], saved[i]));
  }

  point pts[5];
  std::memcpy(pts, q.pts, sizeof pts);
  const double res = PrinterResolution > 0 ? PrinterResolution : 100;
  mat4 inverse;
  mat_invert(r.device, inverse);
  point o{0, 0, 0}, one{1, 0, 0};
  pnt_xform_xy(o, o, inverse);
  pnt_xform_xy(one, one, inverse);
  const double s = std::hypot(one.x - o.x, one.y - o.y);
  r.plotMatrix = PlotMatrixInForce();

  PassPort port;
  port.device = r.device;
  port.areaMin = point{pts[2].x, pts[2].y, 0};
  port.areaMax = point{pts[3].x, pts[3].y, 0};
  port.dotsPerUnit = s > 0 ? 1.0 / s : 1.0;
  port.resolution = static_cast<int32_t>(res);
  PrintJobPort* previousJob = SetPrintJob(&port);
  const mat4 previousOutput = output_matrix;
  const mat4 previousInverse = output_inverse;
  output_matrix = r.device;
  output_inverse = inverse;

  Pass pass(r, q);
  pipe_ctx_print(pass.c);
  pass.c.line_out = &PrintLineSink;
  pass.c.owner = &pass.sink;
  pass.sink.dotsPerUnit = port.dotsPerUnit;
  pass.c.box_min = port.areaMin;
  pass.c.box_max = port.areaMax;
  pass.c.pixel = s;
  const int32_t penWidth = std::max(SavevarPlotPenWidth(), 1);
  pass.c.stroke_step = penWidth * 32.0 / 100.0 * s * res / 1016.0;
  pass.c.poll_break = 1;
  pass.order = PenTable.order;
  pass.knockOutLast = SavevarKnockOutsOn();

  r.pen = r.lowPen;
  pass.c.colour_filter = 1;
  if (pass.order == 0) pass.FillPass();
  if (q.zero == 0) {
    if (PlotterSinglePass()) {
      if (PlotterLayerOrder()) {
        pass.LayerByLayer();
      } else {
        pass.c.colour_filter = 0;
        ModeRecord m = r.walk;
        pass.WalkInOrder(m, lgl_addr{-1, 0});
      }
    } else {
      pass.PenByPen();
    }
  }
  if (pass.order == 1 && q.zero == 0) pass.FillPass();
  if (pass.knockOutLast && q.zero == 0) pass.KnockOutPass();

  output_matrix = previousOutput;
  output_inverse = previousInverse;
  SetPrintJob(previousJob);
  view_setup();
  for (int i = 0; i < 10; ++i) kPassSwitches[i].set(saved[i]);
}

}  // namespace

mat4& PlotMatrixInForce() {
  static mat4 m = [] {
    mat4 id;
    setident(id);
    return id;
  }();
  return m;
}

int32_t PlotSelectionHandle(ModeRecord* selection) {
  if (!selection) return 0;
  std::vector<ModeRecord*>& list = PassSelections();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == selection) return static_cast<int32_t>(i + 1);
  list.push_back(selection);
  return static_cast<int32_t>(list.size());
}

PrintPassStats& LastPrintPassStats() {
  static PrintPassStats stats;
  return stats;
}

int32_t PrintPassState(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(PrintPassRecord);
    return kResultDone;
  }
  auto& r = *static_cast<PrintPassRecord*>(*record);
  auto* q = args && *args ? static_cast<Sub342Request*>(*args) : nullptr;
  if (action == kActionCancel || !q) {
    r.phase = 0;
    view_setup();
    return kResultDone;
  }
  if (action == kActionEnter) {
    const int32_t handle = q->k;
    const std::vector<ModeRecord*>& list = PassSelections();
    if (handle > 0 && static_cast<size_t>(handle) <= list.size()) {
      r.walk = *list[static_cast<size_t>(handle - 1)];
    } else {
      mode_init(r.walk);
      mode_lyr(r.walk, kWalkLayersOn);
    }
    PassEnter(r, *q);
    return kResultAgain;
  }
  if (r.phase == 1) PassRun(r, *q);
  return kResultDone;
}

void RegisterPrintPassState() { RegisterStateProc(kMenuPrintPass, &PrintPassState); }

}  // namespace krvn
