// The macro language's view and screen built-ins: saved views read, added,
// changed, deleted and shown, projections set up, the zoom state and scales
// asked and set, views kept in view files; and what a macro shows on the
// screen: the message, error and level lines, function-key labels, lines
// drawn into the window, the grid, the reference points, key polls and
// waits. A macro holds a view in its 368-byte legacy form; built-ins that
// read it "with merge" lay it over the stored view at its own address, so
// what the legacy form lacks stays.
#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <thread>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "commands/drag_sets.h"
#include "commands/drag_shapes.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/rubber_band.h"
#include "commands/status_readouts.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/drawing_state.h"
#include "core/lgl_addr.h"
#include "core/text_files.h"
#include "database/export_registry.h"
#include "database/iteration_modes.h"
#include "database/plot_scale.h"
#include "display/grid.h"
#include "display/line_output.h"
#include "display/redraw.h"
#include "display/text_cells.h"
#include "database/views.h"
#include "geometry/view_pixel.h"
#include "commands/point3d_entry.h"
#include "views3d/view_projection.h"
#include "macro/api/view_exports.h"
#include "macro/builtins/builtin_dispatch.h"
#include "macro/builtins/builtin_operands.h"
#include "macro/builtins/macro_builtins.h"
#include "macro/builtins/view_files.h"
#include "macro/machine/host_bridge.h"
#include "macro/machine/macro_machine.h"
#include "macro/machine/record_transfers.h"
#include "platform/paths.h"

namespace krvn {

namespace {
namespace evm_views {

using namespace evm_operands;

constexpr int32_t kErrViewAdd = 1545;
constexpr int32_t kScaleNameWidth = 12;
// The name of the views the layer utilities keep for themselves.
constexpr const char* kLayerUtilityView = "LYRUTIL ";

ViewRecord ReadView(int32_t address, bool merge) {
  ViewRecord v;
  view_init(v);
  evm_rdview(v, address, merge);
  return v;
}

bool Marked(const ViewRecord& v) { return (v.isSheet & 1) != 0; }

void BuiltinViewInit(int32_t&) {
  const int32_t address = PopAddr();
  if (Failed()) return;
  ViewRecord v;
  view_init(v);
  evm_wrview(v, address);
}

void BuiltinViewFirst(int32_t&) { evm_pushaddr(view_first()); }
void BuiltinViewLast(int32_t&) { evm_pushaddr(view_last()); }

void BuiltinViewAdd(int32_t&) {
  const int32_t address = PopAddr();
  if (Failed()) return;
  ViewRecord v = ReadView(address, true);
  if (Failed()) return;
  if (!view_add(v)) return evm_error(kErrViewAdd);
  if (v.addrSpace == ActiveAddrSpaceId()) {
    SetCurrentSavedView(v.addr);
    wrtview();
  }
  evm_wrview(v, address);
}

void BuiltinViewDel(int32_t&) {
  const int32_t address = PopAddr();
  if (Failed()) return;
  ViewRecord v = ReadView(address, true);
  if (Failed() || isnil(v.addr)) return;
  if (eq_lgl_addr(v.addr, CurrentSavedView())) {
    SetCurrentSavedView(NilAddr());
    wrtview();
  }
  view_del(v);
}

// 1.127 answers for views of the user, op 236 for those batch plotting made.
template <bool kMarked>
void BuiltinViewGet(int32_t&) {
  const lgl_addr a = evm_popaddr();
  const int32_t address = PopAddr();
  if (Failed()) return;
  ViewRecord v;
  const bool read = !isnil(a) && view_get(v, a);
  if (read) evm_wrview(v, address);
  evm_pushbool(read && Marked(v) == kMarked);
}

void BuiltinViewUpdate(int32_t&) {
  const int32_t address = PopAddr();
  if (Failed()) return;
  ViewRecord v = ReadView(address, true);
  if (!Failed() && !isnil(v.addr)) view_update(v, false);
}

void BuiltinViewSetcurr(int32_t&) {
  const bool redraw = evm_popbool();
  const ViewRecord v = ReadView(PopAddr(), true);
  if (Failed() || ViewName(v) == kLayerUtilityView) return;
  view_setcurr(v, redraw, true);
}

void BuiltinViewGetcurr(int32_t&) {
  const int32_t address = PopAddr();
  if (Failed()) return;
  ViewRecord v = ReadView(address, true);
  view_getcurr(v);
  evm_wrview(v, address);
}

void BuiltinViewCalcorth(int32_t&) {
  const int32_t n = evm_popint();
  point centre = PopPnt();
  const int32_t address = PopAddr();
  if (Failed()) return;
  ViewRecord v = ReadView(address, true);
  view_calcorth(v, centre, n);
  evm_wrview(v, address);
}

void BuiltinViewCalcpara(int32_t&) {
  const int32_t n = evm_popint();
  const double tilt = evm_popreal();
  const double rotation = evm_popreal();
  point centre = PopPnt();
  const int32_t address = PopAddr();
  if (Failed()) return;
  ViewRecord v = ReadView(address, true);
  view_calcpara(v, centre, rotation, tilt, n);
  evm_wrview(v, address);
}

void BuiltinViewCalcoblq(int32_t&) {
  const int32_t n = evm_popint();
  const int32_t m = evm_popint();
  const double c = evm_popreal();
  const double b = evm_popreal();
  const double a = evm_popreal();
  point centre = PopPnt();
  const int32_t address = PopAddr();
  if (Failed()) return;
  ViewRecord v = ReadView(address, true);
  view_calcoblq(v, centre, a, b, c, m, n);
  evm_wrview(v, address);
}

void BuiltinViewCalcpers(int32_t&) {
  const int32_t n = evm_popint();
  point p = PopPnt();
  const double cone = evm_popreal();
  point centre = PopPnt();
  point eye = PopPnt();
  const int32_t address = PopAddr();
  if (Failed()) return;
  ViewRecord v = ReadView(address, true);
  view_calcpers(v, eye, centre, cone, p, n);
  evm_wrview(v, address);
}

void BuiltinViewDisplay(int32_t&) {
  const bool redraw = evm_popbool();
  const bool layers = evm_popbool();
  const ViewRecord v = ReadView(PopAddr(), true);
  if (!Failed()) view_display(v, layers, redraw);
}

void BuiltinViewModedisp(int32_t&) {
  const int32_t n = evm_popint();
  if (!Failed()) exports::view_modedisp(n);
}

void BuiltinViewSetmode(int32_t&) {
  const bool option = evm_popbool();
  const int32_t n = evm_popint();
  if (!Failed()) exports::view_setmode(n, option);
}

int16_t ViewCurrmode() { return static_cast<int16_t>(view_currmode()); }

void BuiltinPushview(int32_t&) { exports::pushview(); }
void BuiltinPopview(int32_t&) { exports::popview(); }

void BuiltinCurrwndw(int32_t&) {
  const int32_t hi = PopAddr();
  const int32_t lo = PopAddr();
  if (Failed()) return;
  point a{}, b{};
  exports::currwndw(a, b);
  evm_wrpnt(lo, a);
  evm_wrpnt(hi, b);
}

double Pixsize() { return pixsize(); }

void BuiltinInmatCurr(int32_t&) {
  const int32_t address = PopAddr();
  if (Failed()) return;
  mat4 m;
  inmat_curr(m);
  WriteMat(address, m);
}

void BuiltinScaleGet(int32_t&) {
  const EvmStringArg name = evm_popstrarg();
  const int32_t factor = PopAddr();
  const int32_t n = evm_popint();
  if (Failed() || n < 1 || n > kScaleEntries) return;
  evm_wrreal(factor, ScaleEntryPaperFactor(n));
  std::string text = ScaleEntryName(n).substr(0, kScaleNameWidth);
  const size_t b = text.find_first_not_of(' ');
  text = b == std::string::npos ? "" : text.substr(b, text.find_last_not_of(' ') - b + 1);
  EvmStoreString(name.address, text, name.capacity(), kScaleNameWidth);
}

void BuiltinScaleSet(int32_t&) {
  const int32_t n = evm_popint();
  if (!Failed() && n >= 1 && n <= kScaleEntries) scale_setcurr(n, true);
}

void BuiltinExtents(int32_t&) {
  const bool recalc = evm_popbool();
  const int32_t hi = PopAddr();
  const int32_t lo = PopAddr();
  if (Failed()) return;
  point a{}, b{};
  exports::extents(a, b, recalc);
  evm_wrpnt(lo, a);
  evm_wrpnt(hi, b);
}

int16_t ScaleCurr() { return static_cast<int16_t>(exports::scale_curr()); }

void BuiltinViewPersparam(int32_t&) {
  const int32_t address = PopAddr();
  if (!Failed()) evm_wrreal(address, SvPerspValue());
}

// ---- view files ----

// The macro's file record, when the macro opened it; any other record is
// refused with status -1, as the file built-ins refuse it.
template <typename Op>
void WithViewFile(int32_t fileAddress, Op op) {
  TFileCtlRec f{};
  evm_rdfile(fileAddress, &f);
  if (Failed()) return;
  if (EvmOwnsFile(f.handle)) {
    op(f);
  } else {
    f.status = -1;
  }
  evm_wrfile(fileAddress, &f);
}

void OpViewFlread(int32_t&) {
  const int32_t file = PopAddr();
  const int32_t address = PopAddr();
  if (Failed()) return;
  WithViewFile(file, [address](TFileCtlRec& f) {
    ViewRecord v;
    view_init(v);
    view_flread(v, f);
    // A refused text-mode record leaves the variable as it was.
    if (f.textMode == 0) evm_wrview(v, address);
  });
}

void OpViewFlwrite(int32_t&) {
  const int32_t file = PopAddr();
  const int32_t address = PopAddr();
  if (Failed()) return;
  const ViewRecord v = ReadView(address, true);
  WithViewFile(file, [&v](TFileCtlRec& f) { view_flwrite(v, f); });
}

// Every view file of the folder, then the folder; what cannot be deleted
// stays, without a word.
void OpViewPurgefolder(int32_t&) {
  const EvmStringArg s = evm_popstrarg();
  if (Failed()) return;
  const std::string folder = evm_rdstr(s.address, 255);
  if (folder.empty()) return;
  std::error_code ec;
  const std::filesystem::path dir = platform::ToNativePath(folder);
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& p = it->path();
    std::string ext = p.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".dlf" && it->is_regular_file(ec)) std::filesystem::remove(p, ec);
  }
  platform::RemoveFolder(folder);
}

void OpViewAddmark(int32_t&) {
  const int32_t n = evm_popint();
  const int32_t address = PopAddr();
  if (Failed()) return;
  ViewRecord v = ReadView(address, true);
  v.isSheet = static_cast<uint8_t>(v.isSheet + n);
  evm_wrview(v, address);
  if (!isnil(v.addr)) view_update(v, false);
}

void OpViewHasmark(int32_t&) {
  const int32_t n = evm_popint();
  const ViewRecord v = ReadView(PopAddr(), true);
  if (!Failed()) evm_pushbool(v.isSheet == static_cast<uint8_t>(n));
}

}  // namespace evm_views

namespace evm_screen {

using namespace evm_operands;

constexpr int kLabelWidth = 8;
constexpr int32_t kMacroPoints = 36;
constexpr int32_t kLabelKeys = 20;
// pause(t) waits t hundredths of a minute's 18.2 ticks a second: t x 1820 ms.
constexpr double kPauseMsPerUnit = 100 * 18.2;
constexpr int kPausePollMs = 50;

std::string PopText() {
  const EvmStringArg s = evm_popstrarg();
  return Failed() ? std::string() : evm_rdstr(s.address, 255);
}

std::string Padded8(std::string s) {
  if (s.size() < kLabelWidth) s.resize(kLabelWidth, ' ');
  return s;
}

void OpWrtmsg(int32_t&) {
  const std::string s = PopText();
  if (!Failed()) wrtmsg(s, true);
}
void OpWrterr(int32_t&) {
  const std::string s = PopText();
  if (!Failed()) wrterr(s, true);
}
void OpWrtlvl(int32_t&) {
  const std::string s = PopText();
  if (!Failed()) wrtlvl(Padded8(s), 0);
}

template <void (*Show)(int32_t, bool)>
void BuiltinMessageNumber(int32_t&) {
  const int16_t n = evm_popint();
  if (!Failed()) Show(n, true);
}
void BuiltinWrtlvli(int32_t&) {
  const int16_t n = evm_popint();
  if (!Failed()) wrtlvli(n);
}
void BuiltinWrtltype(int32_t&) { wrtltype(); }
void BuiltinWrtstat(int32_t&) { wrtstat(); }
void BuiltinWrtss(int32_t&) { wrtss(); }

void OpLblset(int32_t&) {
  const std::string text = PopText();
  const int16_t key = evm_popint();
  if (!Failed()) Lblset(key, Padded8(text), "");
}
void BuiltinLblsett(int32_t&) {
  const bool option = evm_popbool();
  const std::string text = PopText();
  const int16_t key = evm_popint();
  if (!Failed()) Lblsett(key, Padded8(text), option, "");
}
void BuiltinLblsettf(int32_t&) {
  const int16_t n = evm_popint();
  const std::string text = PopText();
  const int16_t key = evm_popint();
  if (!Failed()) lblsettf(key, Padded8(text), n, "");
}
void BuiltinLblseti(int32_t&) {
  const int16_t msg = evm_popint();
  const int16_t key = evm_popint();
  if (!Failed()) Lblseti(key, msg);
}
void BuiltinLblsetti(int32_t&) {
  const bool option = evm_popbool();
  const int16_t msg = evm_popint();
  const int16_t key = evm_popint();
  if (!Failed()) lblsetti(key, msg, option);
}
void BuiltinLblMsg(int32_t&) {
  const std::string text = PopText();
  const int16_t key = evm_popint();
  if (!Failed()) LblMsg(key, text);
}
void BuiltinLblGet(int32_t&) {
  const EvmStringArg s = evm_popstrarg();
  const int16_t key = evm_popint();
  if (Failed()) return;
  const std::string caption = key >= 1 && key <= kLabelKeys ? lbl_caption_get(key) : std::string();
  EvmStoreString(s.address, caption, s.capacity(), 255);
}
void BuiltinLblReset(int32_t&) {
  Lblsinit();
  lblson(true);
}

void BuiltinSetrefpnt(int32_t&) {
  const point p = PopPnt();
  if (!Failed()) setrefpnt(p);
}
void BuiltinGetrefpnt(int32_t&) {
  const int32_t p = PopAddr();
  if (!Failed()) evm_wrpnt(p, getrefpnt());
}
void BuiltinSetrubpnt(int32_t&) {
  const point p = PopPnt();
  if (!Failed()) setrubpnt(p);
}
void BuiltinGetrubpnt(int32_t&) {
  const int32_t p = PopAddr();
  if (!Failed()) evm_wrpnt(p, getrubpnt());
}

void BuiltinGridCalc(int32_t&) {
  const int32_t m2 = PopAddr();
  const int32_t m1 = PopAddr();
  const double angle = evm_popreal();
  const point origin = PopPnt();
  if (Failed()) return;
  mat4 a, b;
  gridCalc(origin, angle, a, b);
  WriteMat(m1, a);
  WriteMat(m2, b);
}
void BuiltinGridsnapto(int32_t&) {
  const int32_t m2 = PopAddr();
  const int32_t m1 = PopAddr();
  const point spacing = PopPnt();
  const int32_t p = PopAddr();
  if (Failed()) return;
  point at = evm_rdpnt(p);
  gridsnapto(at, spacing, ReadMat(m1), ReadMat(m2));
  evm_wrpnt(p, at);
}

void BuiltinDrawline(int32_t&) {
  const int16_t style = evm_popint();
  const int16_t colour = evm_popint();
  const double y2 = evm_popreal();
  const double x2 = evm_popreal();
  const double y1 = evm_popreal();
  const double x1 = evm_popreal();
  if (!Failed()) drawline(x1, y1, x2, y2, colour, style);
}

// The macro's array holds 36 points: an end beyond them draws nothing.
void BuiltinDrawlines(int32_t&) {
  const int16_t style = evm_popint();
  const int16_t colour = evm_popint();
  const int32_t pts = PopAddr();
  const bool closed = evm_popbool();
  const int16_t end = evm_popint();
  const int16_t start = evm_popint();
  if (Failed() || end > kMacroPoints) return;
  std::array<point, kMacroPoints> points{};
  evm_rdpnts36(pts, points.data());
  if (!Failed()) drawlines(start, end, closed, points.data(), colour, style);
}

void OpTopix(int32_t&) {
  const int32_t py = PopAddr();
  const int32_t px = PopAddr();
  const double y = evm_popreal();
  const double x = evm_popreal();
  if (Failed()) return;
  int32_t column = 0, row = 0;
  exports::topix(x, y, column, row);
  evm_wrint(px, static_cast<int16_t>(column));
  evm_wrint(py, static_cast<int16_t>(row));
}

void BuiltinRegen(int32_t&) { exports::regen(); }
void BuiltinRedraw(int32_t&) { exports::redraw(); }
void BuiltinRedrawView(int32_t&) { dwg_redraw_smart(); }

bool Keypress() { return keypress(); }
int16_t Brkprss() { return static_cast<int16_t>(brkprss() != 0 ? 1 : 0); }
int16_t FnKeyNumber(int16_t key) { return static_cast<int16_t>(FnKeyConv(key)); }
bool KeyEndsInput(int16_t key) { return keyForceExit(key); }

// The window keeps repainting while the macro waits.
void OpPause(int32_t&) {
  const double t = evm_popreal();
  if (Failed() || !(t > 0)) return;
  const auto total = std::chrono::milliseconds(std::llround(std::min(t * kPauseMsPerUnit, 3.6e6)));
  const auto until = std::chrono::steady_clock::now() + total;
  for (auto now = std::chrono::steady_clock::now(); now < until; now = std::chrono::steady_clock::now()) {
    brkpoll();
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
        until - now, std::chrono::milliseconds(kPausePollMs)));
  }
}

// ---- drags ----

// The drag keeps what it draws from; the macro's 36 points fill the first
// entries of the drag's table of 256.
std::array<point, kDrawlinesPoints> DragTable(int32_t address) {
  std::array<point, kDrawlinesPoints> table{};
  evm_rdpnts36(address, table.data());
  return table;
}

void BuiltinDragBoxMov(int32_t&) {
  const int16_t pen = evm_popint();
  const point c = PopPnt();
  const point b = PopPnt();
  const point a = PopPnt();
  if (!Failed()) dragBoxMov(a, b, c, pen, 1);
}

void BuiltinDrag2Pt(int32_t&) {
  const int16_t pen = evm_popint();
  const bool option = evm_popbool();
  const point p2 = PopPnt();
  const point p1 = PopPnt();
  if (!Failed()) drag2Pt(p1, p2, option ? 1 : 0, pen);
}

template <void (*Drag)(point, uint8_t, uint8_t, int32_t)>
void BuiltinDragCircle(int32_t&) {
  const int16_t pen = evm_popint();
  const bool o2 = evm_popbool();
  const bool o1 = evm_popbool();
  const point p = PopPnt();
  if (!Failed()) Drag(p, o1 ? 1 : 0, o2 ? 1 : 0, pen);
}

void BuiltinDragCrc3(int32_t&) {
  const int16_t pen = evm_popint();
  const bool o2 = evm_popbool();
  const bool o1 = evm_popbool();
  const point p2 = PopPnt();
  const point p1 = PopPnt();
  if (!Failed()) dragCrc3(p1, p2, o1 ? 1 : 0, o2 ? 1 : 0, pen);
}

void BuiltinDragPly(int32_t&) {
  const int16_t pen = evm_popint();
  const bool o2 = evm_popbool();
  const bool o1 = evm_popbool();
  const point q = PopPnt();
  const int16_t k2 = evm_popint();
  const int16_t k1 = evm_popint();
  const int32_t pts = PopAddr();
  if (Failed() || k1 < 1 || k2 > kMacroPoints) return;
  const auto table = DragTable(pts);
  if (!Failed()) dragPly(table.data(), k1, k2, q, o1 ? 1 : 0, o2 ? 1 : 0, pen);
}

void BuiltinDragPlyRot(int32_t&) {
  const int16_t pen = evm_popint();
  const bool o3 = evm_popbool();
  const bool o2 = evm_popbool();
  const bool o1 = evm_popbool();
  const point c = PopPnt();
  const point b = PopPnt();
  const point a = PopPnt();
  const int16_t k2 = evm_popint();
  const int16_t k1 = evm_popint();
  const int32_t pts = PopAddr();
  if (Failed() || k1 < 1 || k2 > kMacroPoints) return;
  const auto table = DragTable(pts);
  if (!Failed()) dragPlyRot(table.data(), k1, k2, a, b, c, o1 ? 1 : 0, o2 ? 1 : 0, o3 ? 1 : 0, pen, 0.0);
}

void BuiltinDragBar(int32_t&) {
  const int16_t pen = evm_popint();
  const bool option = evm_popbool();
  const double d = evm_popreal();
  const double c = evm_popreal();
  const double b = evm_popreal();
  const double a = evm_popreal();
  const point p = PopPnt();
  if (!Failed()) dragBar(p, a, b, c, d, option ? 1 : 0, pen);
}

void BuiltinDragModeMove(int32_t&) {
  const point base = PopPnt();
  const int32_t address = PopAddr();
  if (Failed()) return;
  ModeRecord m{};
  evm_rdmode(m, address);
  if (!Failed()) dragModeMove(m, base);
}

void BuiltinDragModeRot(int32_t&) {
  const point p3 = PopPnt();
  const point p2 = PopPnt();
  const point p1 = PopPnt();
  const int32_t address = PopAddr();
  if (Failed()) return;
  ModeRecord m{};
  evm_rdmode(m, address);
  if (!Failed()) dragModeRot(m, p1, p2, p3, 0.0);
}

void BuiltinDrawcursor(int32_t&) {
  const point p = PopPnt();
  if (!Failed()) cursor_toggle(p);
}

// ---- text buttons ----

constexpr int32_t kButtonText = 81;

template <int32_t kLimit>
void BuiltinTxtbutton(int32_t&) {
  const bool plain = evm_popbool();
  evm_popint();  // spare
  const int16_t colour = evm_popint();
  const int16_t y = evm_popint();
  const int16_t x = evm_popint();
  const std::string text = PopText();
  if (Failed()) return;
  textcell_draw(x, y, text.substr(0, kLimit), !plain, colour);
  EvmRegs.evm_tempdrawn = true;
}

void BuiltinTxtbuttonFocus(int32_t&) {
  const int16_t y = evm_popint();
  const int16_t x = evm_popint();
  if (Failed()) return;
  textcell_mark(x, y);
  EvmRegs.evm_tempdrawn = true;
}

void BuiltinTxtbuttonUnfocus(int32_t&) {
  const int32_t yAddress = PopAddr();
  const int32_t xAddress = PopAddr();
  if (Failed()) return;
  int32_t x = 0, y = 0;
  textcell_current(x, y);
  evm_wrint(xAddress, static_cast<int16_t>(x));
  evm_wrint(yAddress, static_cast<int16_t>(y));
  textcell_unmark(x, y);
  EvmRegs.evm_tempdrawn = true;
}

}  // namespace evm_screen
}  // namespace

void drawlines(int32_t start, int32_t end, bool closed, const point* points, int32_t colour, int32_t style) {
  if (!points || start < 1 || end > kDrawlinesPoints) return;
  for (int32_t i = start; i < end; ++i) {
    const point a = points[i - 1], b = points[i];
    drawline(a.x, a.y, b.x, b.y, colour, style);
  }
  if (closed) {
    const point a = points[end - 1], b = points[start - 1];
    drawline(a.x, a.y, b.x, b.y, colour, style);
  }
}

void RegisterScreenExports() {
  KRVN_REGISTER_EXPORT("drawcursor", &cursor_toggle, "void drawcursor(point p)");
  KRVN_REGISTER_EXPORT("drawlines", &drawlines,
                       "void drawlines(int32_t start, int32_t end, bool closed, const point* points, int32_t colour, "
                       "int32_t style)");
}

void RegisterScreenBuiltins() {
  using namespace evm_screen;
  RegisterEvmEntries({
      {kEvmOpcodeTable, 97, &OpWrtmsg},
      {kEvmOpcodeTable, 98, &OpWrterr},
      {kEvmOpcodeTable, 173, &OpWrtlvl},
      {1, 9, &BuiltinMessageNumber<&wrtmsgi>},
      {1, 8, &BuiltinMessageNumber<&wrterri>},
      {1, 7, &BuiltinWrtlvli},
      {1, 174, &BuiltinWrtltype},
      {1, 175, &BuiltinWrtstat},
      {1, 176, &BuiltinWrtss},
      {kEvmOpcodeTable, 127, &OpLblset},
      {1, 5, &BuiltinLblsett},
      {2, 121, &BuiltinLblsettf},
      {1, 4, &BuiltinLblseti},
      {1, 6, &BuiltinLblsetti},
      {1, 180, &BuiltinLblMsg},
      {1, 241, &BuiltinLblGet},
      {2, 151, &BuiltinLblReset},
      {1, 15, &BuiltinSetrefpnt},
      {1, 16, &BuiltinGetrefpnt},
      {1, 17, &BuiltinSetrubpnt},
      {1, 18, &BuiltinGetrubpnt},
      {1, 196, &BuiltinGridCalc},
      {1, 197, &BuiltinGridsnapto},
      {1, 159, &BuiltinDrawline},
      {1, 190, &BuiltinDrawlines},
      {kEvmOpcodeTable, 147, &OpTopix},
      {1, 77, &BuiltinRegen},
      {1, 78, &BuiltinRedraw},
      {1, 79, &BuiltinRedrawView},
      {kEvmOpcodeTable, 146, &ValueBuiltin<&Keypress>},
      {1, 72, &ValueBuiltin<&Brkprss>},
      {1, 40, &ValueBuiltin<&FnKeyNumber>},
      {1, 189, &ValueBuiltin<&KeyEndsInput>},
      {kEvmOpcodeTable, 148, &OpPause},
      {1, 165, &BuiltinDragBoxMov},
      {1, 186, &BuiltinDrag2Pt},
      {1, 191, &BuiltinDragCircle<&dragDia>},
      {1, 192, &BuiltinDragCircle<&dragRad>},
      {1, 193, &BuiltinDragCrc3},
      {1, 194, &BuiltinDragPly},
      {1, 195, &BuiltinDragPlyRot},
      {1, 217, &BuiltinDragBar},
      {1, 166, &BuiltinDragModeMove},
      {1, 168, &BuiltinDragModeRot},
      {1, 55, &BuiltinDrawcursor},
      {1, 80, &BuiltinTxtbutton<kButtonText>},
      {2, 158, &BuiltinTxtbutton<255>},
      {1, 172, &BuiltinTxtbuttonFocus},
      {1, 173, &BuiltinTxtbuttonUnfocus},
  });
}


void RegisterViewBuiltins() {
  using namespace evm_views;
  RegisterEvmEntries({
      {1, 151, &BuiltinViewInit},
      {1, 124, &BuiltinViewFirst},
      {1, 212, &BuiltinViewLast},
      {1, 125, &BuiltinViewAdd},
      {1, 126, &BuiltinViewDel},
      {1, 127, &BuiltinViewGet<false>},
      {kEvmOpcodeTable, 236, &BuiltinViewGet<true>},
      {1, 128, &BuiltinViewUpdate},
      {1, 129, &BuiltinViewSetcurr},
      {1, 130, &BuiltinViewGetcurr},
      {1, 131, &BuiltinViewCalcorth},
      {1, 132, &BuiltinViewCalcpara},
      {1, 133, &BuiltinViewCalcoblq},
      {1, 134, &BuiltinViewCalcpers},
      {1, 230, &BuiltinViewDisplay},
      {1, 135, &BuiltinViewModedisp},
      {1, 211, &BuiltinViewSetmode},
      {1, 152, &ValueBuiltin<&ViewCurrmode>},
      {1, 87, &BuiltinPushview},
      {1, 88, &BuiltinPopview},
      {1, 89, &BuiltinCurrwndw},
      {1, 153, &ValueBuiltin<&Pixsize>},
      {1, 228, &BuiltinInmatCurr},
      {1, 136, &BuiltinScaleGet},
      {2, 142, &BuiltinScaleSet},
      {1, 144, &BuiltinExtents},
      {1, 137, &ValueBuiltin<&ScaleCurr>},
      {3, 130, &BuiltinViewPersparam},
      {kEvmOpcodeTable, 238, &OpViewFlread},
      {kEvmOpcodeTable, 239, &OpViewFlwrite},
      {kEvmOpcodeTable, 242, &OpViewPurgefolder},
      {kEvmOpcodeTable, 243, &OpViewAddmark},
      {kEvmOpcodeTable, 244, &OpViewHasmark},
  });
}

}  // namespace krvn
