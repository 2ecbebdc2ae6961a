#include "commands/status_readouts.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <string>

#include "commands/command_state.h"
#include "commands/cursor_ink.h"
#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/status_displays.h"
#include "commands/yes_no.h"
#include "core/bits_dates.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/preferences.h"
#include "core/short_strings.h"
#include "database/drawing_texts.h"
#include "database/export_registry.h"
#include "database/layers.h"
#include "database/views.h"
#include "display/display_list.h"
#include "display/drawing_surface.h"
#include "display/line_output.h"
#include "display/view_window.h"
#include "platform/message_sink.h"

namespace krvn {

namespace {

constexpr int32_t kMsgNoSelSet = 3765;
constexpr int kSelSetTextWidth = 9;
constexpr int kScaleTextWidth = 13;
constexpr int32_t kMsgSecondLower = 6285;
constexpr int32_t kMsgSecondUpper = 6286;
constexpr int32_t kMsgSecondHidden = 6287;

struct Session {
  lgl_addr savedView{-1, 0};
};
Session g_session;
KRVN_GLOBAL_RESET([] { g_session = Session{}; });

// The name of entry n of the scale table, or false when n is no entry: the
// count and the index of a damaged drawing never reach past the table.
bool ScaleEntryNameStatusReadouts(int32_t n, std::string& name) {
  const int32_t count = std::clamp(SavevarScaleCount(), 0, kScaleEntries);
  if (n < 1 || n > count) return false;
  name.assign(ScaleTable.names[n - 1], kScaleNameWidth);
  return true;
}

// The distance formatter writes magnitudes; the sign goes in front.
std::string SignedDistance(double v) { return (v < 0 ? "-" : "") + cvdisst(v); }

}  // namespace

namespace {

// The scale list's entry whose factor the view's scale is, 0 for none: a
// zoom that comes back to a listed scale shows that scale by its name.
int32_t ScaleEntryOfFactor(double factor) {
  const int32_t count = std::clamp(SavevarScaleCount(), 0, kScaleEntries);
  for (int32_t i = 1; i <= count; ++i) {
    const double f = ScaleEntryFactor(i);
    if (std::isfinite(f) && f > 0 && std::fabs(factor - f) <= 1e-6 * f) return i;
  }
  return 0;
}

bool MetricUnits() {
  const int32_t u = SavevarUnitSystem();
  return u == 3 || (u >= 6 && u <= 10);
}

// A scale as a metric drawing names it: paper length to drawing length,
// the larger side a whole number from 100 on ("1:23649", "1:2.5", "2:1");
// empty for a value that is no scale.
std::string RatioText(double v) {
  if (!std::isfinite(v) || v <= 0) return {};
  const double n = v < 1 ? 1 / v : v;
  const double shown = n >= 100 ? std::nearbyint(n) : std::nearbyint(n * 10) / 10;
  const std::string t = shown == std::floor(shown) && shown < 1e15 ? std::to_string(static_cast<int64_t>(shown)) : cvrllst(shown);
  return v < 1 ? "1:" + t : t + ":1";
}

}  // namespace

void wrtscl() {
  std::string text;
  int32_t index = ScaleTable.currentIndex;
  if (index < 1) index = ScaleEntryOfFactor(ScaleTable.currentFactor);
  if (!ScaleEntryNameStatusReadouts(index, text)) {
    const double factor = ScaleTable.currentFactor;
    // An architect reads a metric drawing's scale as a ratio, not as the
    // raw paper-per-drawing value.
    if (MetricUnits()) text = RatioText(factor * ScreenPixelSize());
    if (text.empty()) text = cvrllst(factor * ScreenPixelSize());
    strcut(text, kScaleTextWidth);
  }
  Displays().StatusViewScale(text);
  Displays().ClassicScale(text);
}

void wrtplotscl() {
  std::string text;
  ScaleEntryNameStatusReadouts(SavevarPlotScaleIndex(), text);
  Displays().StatusPlotScale(text);
}

void wrtss() {
  std::string text = msg_get(kMsgNoSelSet);
  strcut(text, kSelSetTextWidth);
  int32_t bits = SavevarSelSetBits();
  // Only one set can be the active one: several bits mean none is.
  if (std::popcount(static_cast<uint32_t>(bits) & 0x7fffu) > 1) {
    bits = 0;
    SetSavevarSelSetBits(0);
  }
  if ((bits & 0xff) != 0) {
    const int32_t n = bitfirst(bits);
    if (n >= 0 && n <= 7) text = Savevar.ShortString(kSavevarSelSetNames + 9 * n, kSelSetNameWidth);
  }
  Displays().StatusSelSet(text);
  Displays().ClassicSelSet(text);
}

void wrtstat() {
  Displays().ToggleToolbarsRefresh();
  Displays().ClassicToggles();
}

void wrtltype() {
  const EntProps props = StateRec.props;
  std::string text;
  strcat_ltype(text, 255, props.ltype);
  Displays().StatusLineType(text);
  Displays().ClassicLineType(text);
}

void wrtlyr() {
  lgl_addr addr;
  getlyrcurr(addr);
  LyrRecord layer;
  if (isnil(addr) || !lyr_get(addr, layer)) return;
  wrtlyrrec(layer);
}

void wrtlyrrec(const LyrRecord& layer) {
  Displays().StatusLayer(layer);
  Displays().ClassicLayer(layer);
}

void wrtview() {
  std::string text;
  ViewRecord v;
  if (!isnil(g_session.savedView) && view_get(v, g_session.savedView)) text = ViewName(v);
  Displays().StatusViewName(text);
}

void wrtzreadout() {
  const double base = SavevarZBase();
  const double height = SavevarZHeight();
  const bool relative = SavevarZReadoutRelative();
  const double step = SavevarZStep();
  std::string lowerTail, upperTail;
  if (SvClipCubeOn()) {
    // The clip cube's bottom and top follow the two heights.
    std::string lower, upper;
    if (SvViewDisplay()) {
      lower = upper = msg_get(kMsgSecondHidden);
    } else {
      lower = SignedDistance(Sv.Get<double>(482));
      upper = SignedDistance(Sv.Get<double>(506));
    }
    lowerTail = "  /  " + msg_get(kMsgSecondLower) + lower;
    upperTail = "  /  " + msg_get(kMsgSecondUpper) + upper;
  }
  const std::string x = SignedDistance(base) + lowerTail;
  const std::string y = SignedDistance(height) + upperTail;
  if (relative) {
    Displays().CoordinateFieldPair(5, x, SignedDistance(base - step) + lowerTail);
    Displays().CoordinateFieldPair(6, y, SignedDistance(height - step) + upperTail);
  } else {
    Displays().CoordinateField(5, x);
    Displays().CoordinateField(6, y);
  }
}

void wrtcoords() {
  wrtzreadout();
  clrerr();
}

void TypesToolbarRefresh(int32_t entry) {
  if (entry == -1) {
    for (int32_t n : {34, 35, 36}) Displays().TypesEntryRefresh(n);
    return;
  }
  Displays().TypesEntryRefresh(entry);
}

void display_clear_all() {
  Lblsinit();
  lblson(true);
  CurrentLabelSink().setLevelCaption("");
  platform::MessageSink& sink = platform::CurrentMessageSink();
  sink.setPanelText(platform::Panel::Message, "", 0);
  sink.setPanelText(platform::Panel::Error, "", 0);
  Displays().ClearAll();
  TypesToolbarRefresh(-1);
}

void wrtall() {
  if (!Displays().DrawingWindowOpen()) return;
  wrtlyr();
  wrtstat();
  wrtltype();
  wrtscl();
  wrtss();
  wrtview();
  wrtcoords();
  lbl_refresh_toggles();
  TypesToolbarRefresh(-1);
  wrtplotscl();
}

lgl_addr CurrentSavedView() { return g_session.savedView; }
void SetCurrentSavedView(lgl_addr view) { g_session.savedView = view; }

// ---- the cursor ----------------------------------------------------------------------

namespace {

constexpr int32_t kCursorMode = 2;  // XOR onto the window image

// The display list records nothing the cursor draws.
using ListOff = DLRecordingOff;

int32_t CursorColour() {
  const EntProps props = StateRec.props;
  return props.color;
}

void XorLine(double x1, double y1, double x2, double y2, int32_t colour) {
  ent_pipe_line(colour, 1, kCursorMode, x1, y1, x2, y2);
}

// Menus that show no cross-hair: typed values, the point-free states and the
// commands that draw their own cursor.
bool CrossHairHidden(int32_t menu) {
  switch (menu) {
    case 12:
    case 34:
    case 111:
    case 114:
    case 1000:
    case -56:
    case 116:
      return true;
    case 1003:
    case -1003:
      return Savevar.Flag(1824);
    default:
      return false;
  }
}

// The cross-hair's strokes as they went onto the window image, in drawing
// units and the colour of that moment: taking it off, or drawing it again
// where a copy of the clean image wiped it, repeats exactly these, whatever
// the cursor's settings, the current colour or the menu have become since.
// An XOR of any other shape would leave bits of the cross-hair behind and
// take bits of the drawing away.
constexpr int kCursorInkStrokes = 16;
struct CursorInk {
  bool shown = false;  // the window's cross-hair is on (drawn unless its menu hides it)
  bool drawn = false;  // its strokes are on the window image
  int32_t colour = 0;
  int count = 0;
  double strokes[kCursorInkStrokes][4] = {};
  void add(double x1, double y1, double x2, double y2) {
    if (count >= kCursorInkStrokes) return;
    double* s = strokes[count++];
    s[0] = x1;
    s[1] = y1;
    s[2] = x2;
    s[3] = y2;
  }
};
// Each window keeps its own, so that one window's strokes are never taken
// off, or drawn again, on another window's image.
std::map<const DrawingSurface*, CursorInk> g_cursorInks;
const GlobalResetRegistration kResetCursorInks([] { g_cursorInks.clear(); });

// The letter strokes of X and Y beside the cursor, along the view's axes
// turned by the angle; size is the letters' height.
void AxisLetters(CursorInk& ink, const point& at, double angle, double size) {
  const double c = std::cos(angle), s = std::sin(angle);
  auto put = [&](double ox, double oy, double ax, double ay, double bx, double by) {
    // (ox, oy) is the letter's place, (a) and (b) one stroke, in the turned frame.
    auto turn = [&](double u, double v, double& x, double& y) {
      x = at.x + (ox + u) * c - (oy + v) * s;
      y = at.y + (ox + u) * s + (oy + v) * c;
    };
    double x1, y1, x2, y2;
    turn(ax, ay, x1, y1);
    turn(bx, by, x2, y2);
    ink.add(x1, y1, x2, y2);
  };
  const double h = size, w = size * 0.6, off = size * 1.5;
  // X to the right of the cursor.
  put(off, -h / 2, 0, 0, w, h);
  put(off, -h / 2, 0, h, w, 0);
  // Y above it.
  put(-w / 2, off, 0, h, w / 2, h / 2);
  put(-w / 2, off, w, h, w / 2, h / 2);
  put(-w / 2, off, w / 2, h / 2, w / 2, 0);
}

}  // namespace

bool CursorShown() {
  const DrawingSurface* surface = ActiveSurface();
  const auto it = g_cursorInks.find(surface);
  return surface && it != g_cursorInks.end() && it->second.shown;
}

namespace {

// The strokes of the cross-hair at the point with the settings of now;
// none in the menus that show no cross-hair.
CursorInk CursorShape(point at) {
  CursorInk ink;
  ink.colour = CursorColour();
  if (CrossHairHidden(MState().cur_menu)) return ink;
  const point arm = Cursor().cross_hair.arm1;
  const double a = arm.x, b = arm.y;
  ink.add(at.x - a, at.y - b, at.x + a, at.y + b);
  ink.add(at.x - b, at.y + a, at.x + b, at.y - a);
  const double width = ScreenBox.right - ScreenBox.left;
  const bool plan = SvViewMode() == 0;
  const double turn = std::atan2(b, a);
  if (Savevar.Flag(kSavevarCursorAxisLetters) && plan) AxisLetters(ink, at, turn, width * 0.01);
  const double base = SavevarBaseAngle();
  if (Savevar.Flag(kSavevarCursorTurnArrow) && plan && turn + base != 0.0) {
    // An arrow beside the cursor along the base angle.
    const double d = turn + base, len = width * 0.03, head = len * 0.3;
    const point tail{at.x + width * 0.02, at.y - width * 0.02, 0.0};
    const point tip{tail.x + len * std::cos(d), tail.y + len * std::sin(d), 0.0};
    ink.add(tip.x, tip.y, tip.x - head * std::cos(d - 0.5), tip.y - head * std::sin(d - 0.5));
    ink.add(tip.x, tip.y, tip.x - head * std::cos(d + 0.5), tip.y - head * std::sin(d + 0.5));
  }
  if (SavevarPickMarker()) {
    const double h = SavevarPickBoxHalfSize() * ScreenBox.pixel;
    ink.add(at.x - h, at.y - h, at.x + h, at.y - h);
    ink.add(at.x + h, at.y - h, at.x + h, at.y + h);
    ink.add(at.x + h, at.y + h, at.x - h, at.y + h);
    ink.add(at.x - h, at.y + h, at.x - h, at.y - h);
  }
  return ink;
}

void XorInk(const CursorInk& ink) {
  const ListOff listOff;
  for (int i = 0; i < ink.count; ++i)
    XorLine(ink.strokes[i][0], ink.strokes[i][1], ink.strokes[i][2], ink.strokes[i][3], ink.colour);
}

}  // namespace

void cursor_toggle(point at) {
  DrawingSurface* surface = ActiveSurface();
  if (!surface || surface->ready_state != 2) return;
  CursorInk& ink = g_cursorInks[surface];
  const bool show = !ink.shown;
  if (ink.drawn) XorInk(ink);
  ink = show ? CursorShape(at) : CursorInk{};
  ink.shown = show;
  if (show && ink.count > 0) {
    ink.drawn = true;
    XorInk(ink);
  }
  // A click or a key toggles the cross-hair with no mouse move to show it:
  // without this the screen kept the old picture until the next copy.
  if (SurfaceOwner* owner = surface->Owner()) owner->ShowLater();
}

void cursor_restored(point /*at*/) {
  DrawingSurface* surface = ActiveSurface();
  if (!surface || surface->ready_state != 2) return;
  const auto it = g_cursorInks.find(surface);
  if (it != g_cursorInks.end() && it->second.drawn) XorInk(it->second);
}

void cursor_forget(const DrawingSurface* surface) { g_cursorInks.erase(surface); }

namespace {

constexpr int32_t kMenuTypedDistance = 12;
constexpr double kSnapMarkerPixels = 5.0;

void SnapHintText(std::string text) {
  if (!Prefs.DynamicSnapHint || text.empty()) return;
  strcut(text, 80);
  Displays().SnapHint(text);
}

}  // namespace

void ShowSnapHint(point at, int32_t snapKind) {
  if (MState().cur_menu == kMenuTypedDistance || !ActiveSurface()) return;
  {
    const ListOff listOff;
    const double h = kSnapMarkerPixels * ScreenBox.pixel;
    const int32_t colour = CursorColour();
    XorLine(at.x - h, at.y - h, at.x + h, at.y - h, colour);
    XorLine(at.x + h, at.y - h, at.x + h, at.y + h, colour);
    XorLine(at.x + h, at.y + h, at.x - h, at.y + h, colour);
    XorLine(at.x - h, at.y + h, at.x - h, at.y - h, colour);
  }
  if (snapKind != 0) SnapHintText(msg_get(snapKind));
}

void ShowSnapOutline(const point corners[4], const char* hint) {
  if (MState().cur_menu == kMenuTypedDistance || !ActiveSurface()) return;
  {
    const ListOff listOff;
    const int32_t colour = CursorColour();
    for (int i = 0; i < 4; ++i) {
      const point a = corners[i], b = corners[(i + 1) % 4];
      XorLine(a.x, a.y, b.x, b.y, colour);
    }
  }
  if (hint) SnapHintText(hint);
}

void DrawCrossMark(double x, double y) {
  if (!ActiveSurface()) return;
  const ListOff listOff;
  const double d = 2.0 * ScreenBox.pixel;
  const int32_t colour = CursorColour();
  XorLine(x - d, y - d, x + d, y + d, colour);
  XorLine(x - d, y + d, x + d, y - d, colour);
}

// ---- the text-scale toggle pair ------------------------------------------------------

namespace {

constexpr int32_t kLevelTextScale = 1503;
constexpr int32_t kMsgTextScalePrompt = 5648;
constexpr int32_t kLabelFirst = 459;
constexpr int32_t kLabelSecond = 460;
constexpr int32_t kLabelSecondFlag = 1504;
constexpr int32_t kLabelOptionA = 1519;
constexpr int32_t kLabelOptionB = 1520;
constexpr int32_t kMsgSecondOn = 5649;
constexpr int32_t kMsgSecondOff = 5650;

// Where the second flag's key and the two option keys are (0: not shown).
struct TxtScaleKeys {
  int32_t first = 0;
  int32_t second = 0;
  int32_t secondFlag = 0;
  int32_t optionA = 0;
  int32_t optionB = 0;
};

TxtScaleKeys TxtScaleLayout(bool optionsShown, bool secondShown, bool flag) {
  TxtScaleKeys k;
  yesno_keys_get(k.first, k.second);
  if (Displays().TwentyKeyLayout() && k.second == kExitKey) {
    k.secondFlag = 12;
    k.optionA = 13;
    k.optionB = 14;
    return k;
  }
  if (!flag) return k;
  const bool high = k.second > 14;
  if (secondShown) k.secondFlag = high ? 10 : k.second + 2;
  if (optionsShown) {
    k.optionA = high ? 12 : k.second + 3;
    k.optionB = high ? 13 : k.second + 4;
  }
  return k;
}

}  // namespace

void TxtScaleLabels(bool optionsShown, bool secondShown, bool flag, bool secondFlag) {
  const TxtScaleKeys k = TxtScaleLayout(optionsShown, secondShown, flag);
  Lblsinit();
  lblsetti(k.first, kLabelFirst, flag);
  lblsetti(k.second, kLabelSecond, !flag);
  if (k.secondFlag) lblsetti(k.secondFlag, kLabelSecondFlag, secondFlag);
  if (k.optionA) Lblseti(k.optionA, kLabelOptionA);
  if (k.optionB) Lblseti(k.optionB, kLabelOptionB);
  lblson1();
  wrtlvli(kLevelTextScale);
  wrtmsgi(kMsgTextScalePrompt, false);
}

int32_t TxtScaleKey(int32_t key, int32_t msgOn, int32_t msgOff, bool& secondFlag, bool& flag, bool secondShown,
                    bool alternative, bool optionsShown) {
  const TxtScaleKeys k = TxtScaleLayout(optionsShown, secondShown, flag);
  if (key == k.first) {
    if (!flag) wrterri(msgOn, false);
    flag = true;
    return 0;
  }
  if (key == k.second) {
    if (flag) wrterri(msgOff, false);
    flag = false;
    return 0;
  }
  if (flag) {
    if (k.secondFlag && key == k.secondFlag) {
      msgtoggle(secondFlag, kMsgSecondOn, kMsgSecondOff);
      return 0;
    }
    if (optionsShown && k.optionA && key == k.optionA) return alternative ? 3007 : 3006;
    if (optionsShown && k.optionB && key == k.optionB) return alternative ? 3009 : 3008;
  }
  return key == kExitKey ? 1 : 0;
}

void RegisterStatusExports() {
  KRVN_REGISTER_EXPORT("wrtscl", &wrtscl, "void wrtscl()");
  KRVN_REGISTER_EXPORT("wrtss", &wrtss, "void wrtss()");
  KRVN_REGISTER_EXPORT("wrtstat", &wrtstat, "void wrtstat()");
  KRVN_REGISTER_EXPORT("wrtltype", &wrtltype, "void wrtltype()");
  KRVN_REGISTER_EXPORT("wrtlyr", &wrtlyr, "void wrtlyr()");
}

}  // namespace krvn
