// Export forms of the drawing window, saved views, scales and the values of
// the running session: read or set where they live, nothing kept here.
#include <string>

#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/root_menu.h"
#include "commands/rubber_band.h"
#include "commands/state_machine.h"
#include "commands/status_readouts.h"
#include "core/drawing_state.h"
#include "database/extents.h"
#include "database/views.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "geometry/view_pixel.h"
#include "layers_symbols/layer_files.h"
#include "macro/api/api_exports.h"
#include "database/export_form.h"
#include "macro/api/view_exports.h"
#include "commands/active_drawing.h"
#include "views3d/global_keys.h"
#include "commands/point3d_entry.h"
#include "views3d/view_steps.h"
#include "views3d/zoom_window.h"

namespace krvn::exports {

using api::ShortOut;

namespace {
// Change bits of the drawing: redraw everything, regenerate the display list.
constexpr uint16_t kViewExportRedrawBit = 64;
constexpr uint16_t kViewExportRegenBit = 128;
}  // namespace

// The drawing points of the window's corner pixels, in plan.
void currwndw(point& first, point& second) {
  double x = 0, y = 0;
  view_pix_to_dwg(x, y, 0, 0);
  first = point{x, y, 0};
  view_pix_to_dwg(x, y, draw_rects.width, draw_rects.height);
  second = point{x, y, 0};
}

// Rounded to the nearest pixel, halves to the even one.
void topix(double x, double y, int32_t& column, int32_t& row) {
  double px = 0, py = 0;
  view_dwg_to_dev(px, py, x, y);
  column = round_dev32(px);
  row = round_dev32(py);
}

// The drawing area; while no layout paper is shown the paper rectangles are
// the window's own.
void ScreenSize(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) {
  const DevRect r = draw_rects.rect[1];
  left = r.left;
  top = r.top;
  right = r.right;
  bottom = r.bottom;
}

void pushview() {
  ViewHistoryPush(ScaleTable.currentIndex, ScaleTable.cornerY, ScaleTable.cornerX, ScaleTable.currentFactor);
}

// The newest view of the history becomes the current one; no redraw.
void popview() {
  int32_t index = 0;
  double scale = 0, x = 0, y = 0;
  if (!ViewHistoryPop(index, scale, x, y)) return;
  ScaleTable.currentIndex = index;
  ScaleTable.currentFactor = scale;
  ScaleTable.cornerX = x;
  ScaleTable.cornerY = y;
  wrtscl();
  ApplyScaleTableView();
}

void extents(point& min, point& max, bool recompute) {
  point centre{};
  dwg_extents(min, max, centre, recompute);
}

// One routine under two names.
void redraw() { SetDrawingChanged(kViewExportRedrawBit, false); }
void regen() { SetDrawingChanged(kViewExportRegenBit, false); }

void view_setmode(int32_t mode, bool /*flag*/) {
  if (mode >= 0 && mode <= 3) krvn::view_setmode(mode);
}

// Entries 1 to 18: the trimmed name and the paper factor (32 over the
// entry's scale value); other numbers leave both as the caller had them.
void scale_get(int32_t n, double& factor, uint8_t* out, int32_t max) {
  if (n < 1 || n > kScaleEntries) return;
  factor = ScaleEntryPaperFactor(n);
  ShortOut(out, max, ScaleEntryName(n));
}

double zbase() { return SavevarZBase(); }
double zhite() { return SavevarZHeight(); }
int32_t getlinecolor() { return StateRec.props.color; }
void setlinecolor(int32_t colour) { StateRec.props.color = colour; }

void getrefpnt(point& p) { p = krvn::getrefpnt(); }
void getrubpnt(point& p) { p = krvn::getrubpnt(); }

// The record becomes the argument the text command's entry state receives.
void menuText(uint8_t value, uint8_t* record, int32_t& next) {
  if (record) {
    record[0] = value;
    SetArgs(record);
  }
  krvn::menuText(value, &next);
}

// The view block's entry, or the entry nearest the current view scale.
int32_t scale_curr() { return ScaleTable.currentIndex > 0 ? ScaleTable.currentIndex : NearestZoomStep(); }

// The live switches of the rubber-band box and line, read and written in
// place by the caller.
uint8_t* GetSetRubbx() { return &Cursor().rubber_box; }
uint8_t* GetSetRubln() { return &Cursor().rubber_line; }

// A saved view that is a detail (sheet) view.
bool detail_get(ViewRecord& v, lgl_addr addr) { return view_get(v, addr) && v.isSheet == 1; }

// Saved views 1 to 10, counted without the detail views.
void toview(int32_t n) {
  if (n >= 1 && n <= 10) view_gotonth(n);
}

// Every entity of the mode through a fresh pipeline; with set-up the view
// is set up and the display list cleared first. True when the drawing was
// interrupted.
bool draw_mode(ModeRecord* mode, bool setup, bool list, bool count, int32_t drawMode) {
  if (!mode) return false;
  PipeCtx c;
  pipe_draw(c);
  return ent_pipe_scan(c, *mode, setup, drawMode, list, count) != 0;
}

bool ent_drawmode(ModeRecord mode, int32_t drawMode, int32_t /*unused*/, bool setup) {
  return draw_mode(&mode, setup, true, true, drawMode);
}

void windowin(point first, point second) { ZoomWindow(first, second, false, true); }

// Into the window with its display list, and on to the multi-view windows.
void ent_draw(const EntRecord& e, int32_t mode) { ent_draw_dl(e, mode, true); }

void view_modedisp(int32_t mode) {
  if (mode >= 0 && mode <= 4) view_mode_set(mode);
}

// The caption of function key 1 to 20; empty for a hidden button and for
// other numbers.
void GetCurrLbl(int32_t key, uint8_t* out, int32_t max) {
  ShortOut(out, max, key >= 1 && key <= 20 ? lbl_caption_get(key) : std::string());
}

// The drawing pipeline clips to the clip cube while the session's switch is
// on; the commands read the same byte.
void setclipactive(bool on, bool& previous) {
  previous = SvClipCubeOn();
  SetSvClipCubeOn(on);
}

bool dodimscale(int32_t& value) {
  value = SvDimScaleValue();
  return SvDimScaling();
}

void dwgname(uint8_t* out) { api::ShortOut255(out, DwgFileTitle()); }
void dwgpath(uint8_t* out) { api::ShortOut255(out, DwgFolder()); }

}  // namespace krvn::exports

namespace krvn {

void RegisterViewSessionExports() {
#define KRVN_FORM(name, sig) KRVN_REGISTER_EXPORT_FORM(#name, &exports::name, sig)
#define KRVN_SAME(name, sig) KRVN_REGISTER_EXPORT_FORM(#name, &krvn::name, sig)
  KRVN_FORM(currwndw, "void currwndw(point& first, point& second)");
  KRVN_FORM(topix, "void topix(double x, double y, int32_t& column, int32_t& row)");
  KRVN_FORM(ScreenSize, "void ScreenSize(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom)");
  for (const char* name : {"PaperSize", "PaperWorkSize", "PaperSymbolSize"})
    RegisterExportForm(name, reinterpret_cast<ExportFn>(GuardedExport<&exports::ScreenSize>),
                       std::string("void ") + name + "(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom)",
                       ExportTypeName<decltype(GuardedExport<&exports::ScreenSize>)>());
  KRVN_FORM(pushview, "void pushview()");
  KRVN_FORM(popview, "void popview()");
  KRVN_FORM(extents, "void extents(point& min, point& max, bool recompute)");
  KRVN_SAME(pixsize, "double pixsize()");
  KRVN_FORM(redraw, "void redraw()");
  KRVN_REGISTER_EXPORT_FORM("redrawall", &exports::redraw, "void redrawall()");
  KRVN_FORM(regen, "void regen()");
  KRVN_SAME(view_add, "bool view_add(ViewRecord& v)");
  KRVN_SAME(view_del, "bool view_del(ViewRecord& v)");
  KRVN_SAME(view_first, "lgl_addr view_first()");
  KRVN_SAME(view_last, "lgl_addr view_last()");
  KRVN_SAME(view_currmode, "int32_t view_currmode()");
  KRVN_SAME(inmat_curr, "void inmat_curr(mat4& m)");
  KRVN_FORM(view_setmode, "void view_setmode(int32_t mode, bool flag)");
  KRVN_FORM(scale_get, "void scale_get(int32_t n, double& factor, uint8_t* out, int32_t max)");
  KRVN_FORM(zbase, "double zbase()");
  KRVN_FORM(zhite, "double zhite()");
  KRVN_FORM(getlinecolor, "int32_t getlinecolor()");
  KRVN_FORM(setlinecolor, "void setlinecolor(int32_t colour)");
  KRVN_SAME(CurrentState, "StateRecord* CurrentState()");
  KRVN_SAME(setworklyr, "void setworklyr(int32_t value)");
  KRVN_SAME(setgesclvl, "void setgesclvl(int32_t level)");
  KRVN_FORM(setclipactive, "void setclipactive(bool on, bool& previous)");
  KRVN_FORM(dodimscale, "bool dodimscale(int32_t& value)");
  KRVN_FORM(getrefpnt, "void getrefpnt(point& p)");
  KRVN_SAME(setrefpnt, "void setrefpnt(point p)");
  KRVN_FORM(getrubpnt, "void getrubpnt(point& p)");
  KRVN_SAME(setrubpnt, "void setrubpnt(point p)");
  KRVN_SAME(isFnKey, "bool isFnKey(int32_t code)");
  KRVN_SAME(FnKeyConv, "int32_t FnKeyConv(int32_t code)");
  KRVN_FORM(menuText, "void menuText(uint8_t value, uint8_t* record, int32_t& next)");
  KRVN_FORM(scale_curr, "int32_t scale_curr()");
  KRVN_FORM(GetSetRubbx, "uint8_t* GetSetRubbx()");
  KRVN_FORM(GetSetRubln, "uint8_t* GetSetRubln()");
  KRVN_FORM(draw_mode, "bool draw_mode(ModeRecord* mode, bool setup, bool list, bool count, int32_t drawMode)");
  KRVN_FORM(ent_drawmode, "bool ent_drawmode(ModeRecord mode, int32_t drawMode, int32_t unused, bool setup)");
  KRVN_FORM(windowin, "void windowin(point first, point second)");
  KRVN_FORM(detail_get, "bool detail_get(ViewRecord& v, lgl_addr addr)");
  KRVN_FORM(toview, "void toview(int32_t n)");
  KRVN_FORM(ent_draw, "void ent_draw(const EntRecord& e, int32_t mode)");
  KRVN_FORM(view_modedisp, "void view_modedisp(int32_t mode)");
  KRVN_FORM(GetCurrLbl, "void GetCurrLbl(int32_t key, uint8_t* out, int32_t max)");
  KRVN_FORM(dwgname, "void dwgname(uint8_t* out /* 256 bytes */)");
  KRVN_FORM(dwgpath, "void dwgpath(uint8_t* out /* 256 bytes */)");
#undef KRVN_SAME
#undef KRVN_FORM
}

}  // namespace krvn
