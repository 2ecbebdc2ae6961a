#include "commands/layer_preview.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <functional>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/layer_preview_settings.h"
#include "commands/layer_request.h"
#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "commands/state_machine.h"
#include "commands/symbol_preview.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/layer_names.h"
#include "display/line_output.h"
#include "core/message_lines.h"
#include "database/address_space.h"
#include "database/blocks.h"
#include "database/db_errors.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/streams.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "layers_symbols/layer_files.h"

namespace krvn {

namespace {

constexpr uint32_t kPreviewBackground = 0xFFFFFF;

// The box made the view of the whole image, keeping its shape.
bool FitView(point lo, point hi, int32_t width, int32_t height) {
  double w = hi.x - lo.x, h = hi.y - lo.y;
  if (!std::isfinite(w) || !std::isfinite(h) || w < 0 || h < 0 || (w == 0 && h == 0) || width <= 0 || height <= 0)
    return false;
  const double aspect = static_cast<double>(width) / height;
  if (w == 0 || (h > 0 && w / h < aspect)) w = h * aspect;
  else h = w / aspect;
  const double mx = (lo.x + hi.x) / 2, my = (lo.y + hi.y) / 2;
  view_pixwin_set(0, 0, width, height);
  view_window_set(mx - w / 2, my - h / 2, mx + w / 2, my + h / 2);
  return true;
}

// Draws the entities the walk yields onto a surface of their own.
void Draw(point lo, point hi, double q, int32_t width, int32_t height, QImage& image,
          const std::function<void(PipeCtx&)>& walk) {
  WidenForFill(lo, hi, q);
  PreviewTarget target(width, height, kPreviewBackground);
  if (FitView(lo, hi, width, height)) {
    PipeCtx c;
    pipe_ctx_draw(c);
    walk(c);
  }
  image = target.Image().copy();
}

// The same walk onto the drawing window, its view put back afterwards.
void DrawInWindow(point lo, point hi, bool zoom, bool erase, double q, const std::function<void(PipeCtx&)>& walk) {
  WidenForFill(lo, hi, q);
  if (erase) draw_clip_rect();
  SavedViewValues saved;
  int32_t index = 0;
  if (zoom && !ZoomToBox(lo, hi, saved, index)) zoom = false;
  PipeCtx c;
  pipe_ctx_draw(c);
  walk(c);
  if (zoom) RestoreViewValues(saved);
}

void WalkLayer(TKVAddrSpace* space, lgl_addr first, PipeCtx& c) {
  ChainWalkGuard guard;
  EntRecord e;
  for (lgl_addr a = first; !isnil(a) && guard.Visit(a) && ent_getin(e, space, a, false); a = e.next)
    draw_ent_pipe(c, e, 1, false);
}

void WalkFile(TKVAddrSpace& file, lgl_addr first, PipeCtx& c) {
  ChainWalkGuard guard;
  EntRecord e;
  // A link that leads out of the file ends the walk; what was drawn stays.
  try {
    for (lgl_addr a = first; !isnil(a) && guard.Visit(a) && LayerFileBlockValid(file, a) &&
                             ent_getin(e, &file, a, false);
         a = e.next)
      draw_ent_pipe(c, e, 1, false);
  } catch (const EKorvaneInvalidOperation&) {
  }
}

}  // namespace

bool ZoomToBox(point lo, point hi, SavedViewValues& saved, int32_t& scaleIndex) {
  saved.scaleIndex = ScaleTable.currentIndex;
  saved.scale = ScaleTable.currentFactor;
  saved.pixels = pixel_window;
  saved.window = view_window;
  const double w = pixel_window.x2 - pixel_window.x1;
  const double h = std::fabs(pixel_window.y2 - pixel_window.y1);
  if (SvFreeZoom()) {
    scaleIndex = 0;
    const bool fitted = FitView(lo, hi, static_cast<int32_t>(std::lround(w)), static_cast<int32_t>(std::lround(h)));
    view_xform_update();
    return fitted;
  }
  // The first (largest) scale of the list at which the box fits.
  const double dx = std::fabs(hi.x - lo.x), dy = std::fabs(hi.y - lo.y);
  const int32_t count = std::clamp(SavevarScaleCount(), 0, kScaleEntries);
  int32_t found = 0;
  double s = 0;
  for (int32_t i = 1; i <= count && found == 0 && w > 0 && h > 0; ++i) {
    s = ScaleEntryFactor(i);
    if (std::isfinite(s) && s > 0 && w / s >= dx && h / s >= dy) found = i;
  }
  if (found == 0) {
    wrterri(kMsgNoScaleFits, true);
    return false;
  }
  const double mx = (lo.x + hi.x) / 2, my = (lo.y + hi.y) / 2;
  ScaleTable.currentIndex = found;
  ScaleTable.currentFactor = s;
  view_window_set(mx - w / 2 / s, my - h / 2 / s, mx + w / 2 / s, my + h / 2 / s);
  view_xform_update();
  scaleIndex = found;
  return true;
}

void RestoreViewValues(const SavedViewValues& saved) {
  ScaleTable.currentIndex = saved.scaleIndex;
  ScaleTable.currentFactor = saved.scale;
  pixel_window = saved.pixels;
  view_window = saved.window;
  view_xform_update();
}

void WidenForFill(point& lo, point& hi, double q) {
  if (q < 1) return;
  const double f = 1 - q / 100;
  const double dx = (hi.x - lo.x) * f, dy = (hi.y - lo.y) * f;
  lo.x -= dx;
  hi.x += dx;
  lo.y -= dy;
  hi.y += dy;
}

int32_t LyrPreview(lgl_addr layer, double q, int32_t width, int32_t height, QImage& image) {
  TKVAddrSpace* space = ActiveAddrSpace();
  LyrRecord l;
  if (!space || !ReadLayerRecord(space, layer, l) || isnil(l.entfirst)) {
    wrterri(kMsgPreviewEmptyLayer, true);
    return kMsgPreviewEmptyLayer;
  }
  const lgl_addr first = l.entfirst;
  Draw(l.extmin, l.extmax, q, width, height, image, [&](PipeCtx& c) { WalkLayer(space, first, c); });
  return 0;
}

int32_t LyrFilePreview(const std::string& fileName, double q, int32_t width, int32_t height, QImage& image) {
  TKVMemoryStream stream;
  TKVAddrSpace file;
  LayerFileHead head;
  if (!OpenLayerFile(fileName, file, stream, head)) {
    wrterri(kMsgPreviewNotOpened, true);
    return kMsgPreviewNotOpened;
  }
  if (isnil(head.entFirst)) {
    addrSpcClose(&file, false, false);
    wrterri(kMsgPreviewEmptyFile, true);
    return kMsgPreviewEmptyFile;
  }
  Draw(head.extmin, head.extmax, q, width, height, image, [&](PipeCtx& c) { WalkFile(file, head.entFirst, c); });
  addrSpcClose(&file, false, false);
  return 0;
}

int32_t LyrPreviewInWindow(lgl_addr layer, bool zoom, bool erase, double q) {
  TKVAddrSpace* space = ActiveAddrSpace();
  LyrRecord l;
  if (!space || !ReadLayerRecord(space, layer, l) || isnil(l.entfirst)) {
    wrterri(kMsgPreviewEmptyLayer, true);
    return kMsgPreviewEmptyLayer;
  }
  const lgl_addr first = l.entfirst;
  DrawInWindow(l.extmin, l.extmax, zoom, erase, q, [&](PipeCtx& c) { WalkLayer(space, first, c); });
  return 0;
}

int32_t LyrFilePreviewInWindow(const std::string& fileName, bool zoom, bool erase, double q) {
  TKVMemoryStream stream;
  TKVAddrSpace file;
  LayerFileHead head;
  if (!OpenLayerFile(fileName, file, stream, head)) {
    wrterri(kMsgPreviewNotOpened, true);
    return kMsgPreviewNotOpened;
  }
  int32_t result = 0;
  if (isnil(head.entFirst)) {
    wrterri(kMsgPreviewEmptyFile, true);
    result = kMsgPreviewEmptyFile;
  } else {
    DrawInWindow(head.extmin, head.extmax, zoom, erase, q, [&](PipeCtx& c) { WalkFile(file, head.entFirst, c); });
  }
  addrSpcClose(&file, false, false);
  return result;
}

// ---- the show commands ------------------------------------------------------------------------

namespace {

struct ShowLayerRecord {
  int32_t state;  // 1 options, 2 the layer or file, 3 the fill percentage
  int32_t position;
  int32_t mode;
  lgl_addr nextLayer;
  uint8_t shown;
  EscapeRequest escape;
  LayerRequest layer;
  FieldRequest field;
  FileNameRequest file;
  double value;
  uint8_t name[256];
  uint8_t fullPath[256];
};

constexpr int32_t kMsgPercentPrompt = -631;
constexpr int32_t kMsgShowLayerHead = 1581, kMsgShowFileHead = 1211, kMsgShowTail = 278;

double Fill() { return SvLyrPreviewUseFill() ? SvLyrPreviewFill() : 100.0; }

void Show(lgl_addr layer, ShowLayerRecord& r) {
  std::string text;
  strcati(text, kShortMax, kMsgShowLayerHead);
  text += GetLayerNameAt(layer, true);
  strcati(text, kShortMax, kMsgShowTail);
  wrterr(text, true);
  const lgl_addr next = lyr_next(layer);
  r.nextLayer = isnil(next) ? lyr_first() : next;
  r.shown = 1;
  LyrPreviewInWindow(layer, SvLyrPreviewZoom(), SvLyrPreviewErase(), Fill());
}

int32_t Options(int32_t menu, ShowLayerRecord& r) {
  int32_t next = kResultWait;
  wrtlvli(menu == kMenuShowLayer ? 632 : 648);
  Lblsinit();
  Lblseti(1, -50);
  lblsetti(3, 444, SvLyrPreviewZoom());
  lblsetti(4, 562, SvLyrPreviewErase());
  lblsetti(6, -278, SvLyrPreviewUseFill());
  if (SvLyrPreviewUseFill()) Lblseti(7, -279);
  lblson1();
  wrtmsgi(menu == kMenuShowLayer ? -749 : -276, true);
  callGetesc(0, &r.escape, &next);
  return next;
}

void Toggle(bool on, void (*set)(bool), int32_t onMsg, int32_t offMsg) {
  on = !on;
  set(on);
  wrterri(on ? onMsg : offMsg, true);
}

}  // namespace

int32_t ShowLayerState(int32_t menu, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = menu == kMenuShowLayerFileMacro ? 4 : static_cast<int32_t>(sizeof(ShowLayerRecord));
    return kResultDone;
  }
  if (menu == kMenuShowLayerFileMacro) {
    if (action == kActionEnter && args && *args) {
      const auto* q = static_cast<const ShowLayerFileRequest*>(*args);
      const std::string name(q->fileName, strnlen(q->fileName, sizeof q->fileName));
      LyrFilePreviewInWindow(name, q->zoom != 0, q->erase != 0, q->fill);
    }
    return kResultDone;
  }
  auto& r = *static_cast<ShowLayerRecord*>(*record);
  if (action == kActionCancel) return kResultDone;
  if (action == kActionEnter) {
    r.state = 1;
    r.position = 0;
    r.mode = 0;
    r.shown = 0;
    if (std::fabs(SvLyrPreviewFill()) < 1e-12) SetSvLyrPreviewFill(100.0);
  } else if (r.state == 1) {
    const EscapeRequest e = r.escape;
    switch (FnKeyConv(e.KeyCode)) {
      case 1: r.state = 2; break;
      case 3: Toggle(SvLyrPreviewZoom(), &SetSvLyrPreviewZoom, 1212, 1316); break;
      case 4: Toggle(SvLyrPreviewErase(), &SetSvLyrPreviewErase, -738, -739); break;
      case 6: Toggle(SvLyrPreviewUseFill(), &SetSvLyrPreviewUseFill, -740, -741); break;
      case 7:
        if (SvLyrPreviewUseFill()) {
          r.value = SvLyrPreviewFill();
          r.state = 3;
        }
        break;
      case kExitKey: return kResultDone;
      default: break;
    }
  } else if (r.state == 3) {
    const FieldRequest f = r.field;
    if (f.answerKind == 0 && r.value >= 1 && r.value <= 100) SetSvLyrPreviewFill(r.value);
    r.state = 1;
  } else if (menu == kMenuShowLayer) {
    const LayerRequest q = r.layer;
    if (q.result == kLayerChosen) {
      const lgl_addr chosen = q.layer;  // copied: the request is packed
      Show(chosen, r);
    } else if (q.result == kLayerEmptyEntry) {
      if (r.shown) Show(r.nextLayer, r);
    } else {
      r.state = 1;
    }
  } else {
    r.state = 1;
    if (r.file.ResultKind == 0) {
      const std::string given(reinterpret_cast<const char*>(r.name + 1), r.name[0]);
      const std::string full = LayerFileName(given);
      std::string text;
      strcati(text, kShortMax, kMsgShowFileHead);
      text += AnsiUpperCase(given);
      strcati(text, kShortMax, kMsgShowTail);
      wrterr(text, true);
      LyrFilePreviewInWindow(full, SvLyrPreviewZoom(), SvLyrPreviewErase(), Fill());
    }
  }

  int32_t next = kResultWait;
  switch (r.state) {
    case 2:
      wrtlvli(menu == kMenuShowLayer ? 632 : 648);
      if (menu == kMenuShowLayer) {
        callGetLyr(275, &r.position, &r.mode, &r.layer, &next);
        r.layer.allowEmpty = 1;
      } else {
        r.name[0] = 0;
        SetFileDialogMode(1);
        callGetflname255(r.name, -1, kMsgLayerFileExt, 1149, r.fullPath, 1, 0, 0, &r.file, &next);
      }
      return next;
    case 3:
      wrtmsgi(kMsgPercentPrompt, true);
      callDGetReal(&r.value, 15, &r.field, &next);
      return next;
    default:
      return Options(menu, r);
  }
}

void RegisterLayerPreviewStates() {
  for (int32_t menu : {kMenuShowLayer, kMenuShowLayerFile, kMenuShowLayerFileMacro})
    RegisterStateProc(menu, &ShowLayerState);
}

}  // namespace krvn
