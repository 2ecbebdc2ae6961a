#include "shell/multi_view.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMenu>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <map>

#include "commands/function_labels.h"
#include "commands/status_readouts.h"
#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/ini_file.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "database/undo_scopes.h"
#include "display/drawing_surface.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "platform/qt_text.h"
#include "shell/drawform.h"
#include "shell/toolbar_builtin.h"
#include "shell/toolbars.h"
#include "commands/key_input.h"
#include "controls/message_dialogs.h"
#include "views3d/view_steps.h"
#include "shading/glshade/shade_gl.h"

namespace krvn {

namespace {

constexpr int kWindows = kMultiViewCount;
constexpr const char* kIniSection = "MultiView Windows";
constexpr const char* kIniScale = "Scale Correction Percentage";

TMViewClass* g_views = nullptr;
// A window is being drawn: entities drawn meanwhile are its own.
bool g_rendering = false;
// Any visible following line window has a view (set before each event).
bool g_anyAuto = false;
int32_t g_updateMode = 0;
// Layers of entities drawn since the last automatic update.
std::vector<lgl_addr> g_changedLayers;

// The bitmaps of each drawing window, dropped with the window.
std::map<const QObject*, std::array<QImage, kWindows>> g_bitmaps;

void ResetMultiView() {
  g_rendering = false;
  g_anyAuto = false;
  g_updateMode = 0;
  g_changedLayers.clear();
}
KRVN_GLOBAL_RESET(&ResetMultiView);

bool ValidWindow(int n) { return n >= 0 && n < kWindows; }

std::array<QImage, kWindows>* BitmapsOfActive() {
  TDrawform* w = ActiveDrawingWindow();
  if (!w) return nullptr;
  auto it = g_bitmaps.find(w);
  if (it == g_bitmaps.end()) {
    it = g_bitmaps.emplace(w, std::array<QImage, kWindows>{}).first;
    QObject::connect(w, &QObject::destroyed, [w] { g_bitmaps.erase(w); });
  }
  return &it->second;
}

std::string ShortString(const uint8_t* s, size_t room) {
  const size_t n = std::min<size_t>(s[0], room - 1);
  return std::string(reinterpret_cast<const char*>(s + 1), n);
}

std::string Padded(const std::string& name) {
  const size_t width = static_cast<size_t>(kViewNameWidth);
  return name.size() < width ? name + std::string(width - name.size(), ' ') : name;
}

TKVAddrSpace* SpaceOfView(const ViewRecord& v) {
  TKVAddrSpace* s = AddrSpaceFromId(v.addrSpace);
  return s ? s : ActiveAddrSpace();
}

// The view's "MVW-Name", empty when it has none.
std::string DisplayName(const ViewRecord& v) {
  AtrRecord a;
  if (!atr_viewfind(v, kMultiViewAtrName, a) || (a.atrtype != kAtrString && a.atrtype != kAtrLongString)) return {};
  return AtrString(a);
}

void PutInteger(ViewRecord& v, const char* name, int32_t value) {
  AtrRecord a;
  if (atr_viewfind(v, name, a)) {
    if (a.atrtype == kAtrInteger) {
      a.value.intVal = value;
      atr_update(a);
      return;
    }
    view_delatr(a, v);
  }
  atr_init(a, kAtrInteger);
  SetAtrName(a, name);
  a.value.intVal = value;
  atr_link2view(a, v, SpaceOfView(v));
  view_update(v, false);
}

// Removes every "MVW-Name" of the view; with a name, adds it anew.
void SetDisplayName(ViewRecord& v, const std::string* name) {
  AtrRecord a;
  for (int guard = 0; guard < 64 && atr_viewfind(v, kMultiViewAtrName, a); ++guard) view_delatr(a, v);
  if (name) {
    atr_init(a, kAtrLongString);
    SetAtrName(a, kMultiViewAtrName);
    SetAtrString(a, TrimBlanks(*name).substr(0, 255));
    atr_link2view(a, v, SpaceOfView(v));
  }
  view_update(v, false);
}

bool ReadAuto(const ViewRecord& v) {
  AtrRecord a;
  return atr_viewfind(v, kMultiViewAtrAuto, a) && a.atrtype == kAtrInteger && a.value.intVal != 0;
}

// ---- the stored view as an undo step -----------------------------------------------------------

// Everything of a window's saved view that storing replaces.
struct ViewSnapshot {
  bool present = false;
  ViewRecord view{};
  std::vector<lgl_addr> layers;
  std::vector<AtrRecord> attributes;
};

ViewSnapshot TakeSnapshot(int n) {
  ViewSnapshot s;
  if (!MultiViewFindView(n, s.view)) return s;
  s.present = true;
  ListRecord node;
  int guard = 0;
  for (lgl_addr at = s.view.lyrFirst; !isnil(at) && guard < 10000 && list_get(node, at); ++guard, at = node.next) {
    lgl_addr entries[kListEntries];
    std::memcpy(entries, reinterpret_cast<const uint8_t*>(&node) + offsetof(ListRecord, entries), sizeof entries);
    for (const lgl_addr& e : entries)
      if (!isnil(e)) s.layers.push_back(e);
  }
  AtrRecord a;
  guard = 0;
  for (lgl_addr at = s.view.atrFirst; !isnil(at) && guard < 10000 && atr_get(a, at); ++guard) {
    // The name's tail is written with the view itself.
    if (!SameTextIgnoringCase(AtrName(a), kViewAtrNameRest)) s.attributes.push_back(a);
    atr_next(at, a);
  }
  return s;
}

// Window n's view becomes what the snapshot holds (none when absent).
void RestoreSnapshot(int n, const ViewSnapshot& s) {
  QuietUndo quiet;
  ViewRecord old;
  if (MultiViewFindView(n, old)) view_del(old);
  if (s.present) {
    TKVAddrSpace* space = ActiveAddrSpace();
    ViewRecord v = view_unlinked_copy(s.view);
    const lgl_addr nil = NilAddr();
    lgl_addr first = SvFirstView(), last = SvLastView();
    if (view_addin(space, v, first, false, last)) {
      SetSvFirstView(first);
      SetSvLastView(last);
      lgl_addr lf = nil, ll = nil;
      for (const lgl_addr& l : s.layers) list_add(lf, ll, true, l);
      v.lyrFirst = lf;
      v.lyrLast = ll;
      for (const AtrRecord& saved : s.attributes) {
        AtrRecord a = saved;
        a.addr = nil;
        a.next = nil;
        a.prev = nil;
        atr_link2view(a, v, space);
      }
      view_update(v, true);
    }
  }
  if (ValidWindow(n)) WinViews[n].current = 0;
  MultiViewDropBitmap(n);
  if (TMViewClass* mv = MultiViews()) mv->SetCaption(n);
}

class TKVUndoRecMultiView final : public TKVUndoRecBase {
 public:
  TKVUndoRecMultiView(TKVUndoBuf* owner, int n, ViewSnapshot before, ViewSnapshot after)
      : TKVUndoRecBase(owner), window_(n), before_(std::move(before)), after_(std::move(after)) {}
  void Apply(bool redo) override { RestoreSnapshot(window_, redo ? after_ : before_); }
  std::string Describe() const override { return "Multi-view window " + std::to_string(window_) + " view stored"; }
  const char* ClassName() const override { return "TKVUndoRecMultiView"; }

 private:
  int window_;
  ViewSnapshot before_;
  ViewSnapshot after_;
};

// Stores into window n with the step recorded as one undo step.
bool StoreAsStep(int n, const ViewRecord& view, bool checkNames) {
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  ViewSnapshot before = TakeSnapshot(n);
  bool ok = false;
  {
    QuietUndo quiet;
    ok = MultiViewStore(n, view, checkNames, nullptr, false);
  }
  if (ok && buf && buf->RecordingAllowed()) {
    buf->Offer(std::make_unique<TKVUndoRecMultiView>(buf, n, std::move(before), TakeSnapshot(n)));
    UndoSetStopPoint(buf);
  }
  if (ok) {
    WinViews[n].current = 0;
    MultiViewRender(n, -1, nullptr, false);
  }
  return ok;
}

void StoreCurrent(int n) {
  ViewRecord v;
  view_init(v);
  {
    QuietUndo quiet;
    view_getcurr(v);
  }
  StoreAsStep(n, v, true);
}

void GoToView(int n) {
  ViewRecord v;
  if (!MultiViewFindView(n, v)) {
    // The window lost its view (deleted, or another drawing): nothing moves.
    wrterri(kMsgMultiViewEmpty, true);
    if (TMViewClass* mv = MultiViews()) mv->SetCaption(n);
    return;
  }
  view_display(v, true, true);
  dwg_regen_all();
  MyBitBlast();
  // The view brings its own scale and projection: the readouts and the view
  // toolbar would otherwise still name the view the user left.
  wrtscl();
  if (TMainToolbars* toolbars = MainToolbars(); toolbars && toolbars->View()) {
    toolbars->View()->Rebuild();
    toolbars->View()->ClipCubeRefresh();
  }
}

// ---- drawing a window ----------------------------------------------------------------------------

// Everything the redraw of a window changes and puts back.
struct KeptDisplay {
  SvRecord sv;
  SavevarRecord savevar;
  ScaleTableRecord scale;
  mat4 viewMat, clipMat, curMat, invMat, auxMat;
  // The matrices the pipeline draws through, which applying a window's view
  // puts in force.
  mat4 pipeView, pipeView2, pipeProj;
  TangentSettings tangents;
  ViewWindowRec window;
  PixelWindowRec pixels;
  ViewTransform xform;
  DrawRects rects;
  ScreenBoxRec box;
  DrawingSurface* surface;
};

void Keep(KeptDisplay& k) {
  std::memcpy(&k.sv, &Sv, sizeof Sv);
  std::memcpy(&k.savevar, &Savevar, sizeof Savevar);
  std::memcpy(&k.scale, &ScaleTable, sizeof ScaleTable);
  k.viewMat = CurViewMat;
  k.clipMat = CurClipMat;
  k.curMat = CurMat;
  k.invMat = CurInvMat;
  k.auxMat = CurAuxMat;
  k.pipeView = view_matrix;
  k.pipeView2 = view_matrix2;
  k.pipeProj = proj_matrix;
  std::memcpy(&k.tangents, &ViewTangents, sizeof ViewTangents);
  k.window = view_window;
  k.pixels = pixel_window;
  k.xform = view_xform;
  k.rects = draw_rects;
  k.box = ScreenBox;
  k.surface = ActiveSurface();
}

void PutBack(const KeptDisplay& k) {
  SetActiveSurface(k.surface);
  std::memcpy(&Sv, &k.sv, sizeof Sv);
  std::memcpy(&Savevar, &k.savevar, sizeof Savevar);
  std::memcpy(&ScaleTable, &k.scale, sizeof ScaleTable);
  CurViewMat = k.viewMat;
  CurClipMat = k.clipMat;
  CurMat = k.curMat;
  CurInvMat = k.invMat;
  CurAuxMat = k.auxMat;
  view_matrix = k.pipeView;
  view_matrix2 = k.pipeView2;
  proj_matrix = k.pipeProj;
  std::memcpy(&ViewTangents, &k.tangents, sizeof ViewTangents);
  view_window = k.window;
  pixel_window = k.pixels;
  view_xform = k.xform;
  draw_rects = k.rects;
  ScreenBox = k.box;
}

// The view's layers on, the others off, for the time of the redraw; the
// layers' own states are returned.
std::vector<std::pair<lgl_addr, uint8_t>> ShowViewLayers(const ViewRecord& v) {
  std::vector<std::pair<lgl_addr, uint8_t>> kept;
  if (isnil(v.lyrFirst)) return kept;
  TKVAddrSpace* space = ActiveAddrSpace();
  int guard = 0;
  for (lgl_addr a = lyr_first(); !isnil(a) && guard < 100000; a = lyr_next(a), ++guard) {
    LyrRecord r;
    if (!ReadLayerRecord(space, a, r)) break;
    const uint8_t on = view_haslayer(v, a) != 0 ? 1 : 0;
    const uint8_t was = r.on;
    if (was == on) continue;
    kept.emplace_back(a, was);
    r.on = on;
    WriteLayerRecord(r, true);
  }
  return kept;
}

void PutBackLayers(const std::vector<std::pair<lgl_addr, uint8_t>>& kept) {
  TKVAddrSpace* space = ActiveAddrSpace();
  for (const auto& [a, on] : kept) {
    LyrRecord r;
    if (!ReadLayerRecord(space, a, r)) continue;
    r.on = on;
    WriteLayerRecord(r, true);
  }
}

QSize BitmapSize(int n) {
  QWidget* box = g_views ? reinterpret_cast<QWidget*>(g_views->PaintBox(n)) : nullptr;
  int w = box ? std::max(1, box->width()) : 1;
  int h = box ? std::max(1, box->height()) : 1;
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double sw = screen ? screen->geometry().width() : 4.0;
  const double sh = screen ? std::max(1, screen->geometry().height()) : 3.0;
  const double ratio = sw / sh;
  if (ratio > static_cast<double>(w) / h)
    w = static_cast<int>(std::lround(ratio * h));
  else
    h = static_cast<int>(std::lround(w / ratio));
  return QSize(std::max(1, w), std::max(1, h));
}

// Draws the window's view onto a surface of the bitmap's size: the whole
// drawing, or only the entity given onto the picture already there.
// The shaded picture of the view set up for the bitmap: scene mode 1, no
// edges, no subdivision, no shadows. A context that cannot be made leaves
// the bitmap as it was (the failure is on the error line).
void MultiViewShadePane(QImage& bitmap) {
  TShadeGL shade(bitmap.width(), 1, bitmap.height());
  if (shade.contextReady) {
    GLLights lights;
    GLShadeSettings settings;
    ReadGLShadeSettings(lights, settings);
    settings.edgeType = 0;
    ShadeSubdivision = 0;
    for (GLLightRec& l : lights) l.castsShadow = 0;
    shade.Gather(1);
    shade.Render(lights, settings);
    const QImage picture = shade.Image();
    if (!picture.isNull() && picture.size() == bitmap.size()) bitmap = picture.convertToFormat(bitmap.format());
  }
  shade.ReleaseContext();
}

void DrawIntoBitmap(int n, const ViewRecord& view, QImage& bitmap, const EntRecord* e, int32_t mode,
                    bool shaded = false) {
  g_rendering = true;
  KeptDisplay kept;
  Keep(kept);
  const double areaWidth = std::max(1, draw_rects.width);
  const double areaHeight = std::max(1, draw_rects.height);
  QuietUndo quiet;
  const auto layers = ShowViewLayers(view);
  {
    DrawingSurface surface(bitmap.width(), bitmap.height(), kept.surface ? kept.surface->Background()
                                                                          : window_background());
    SetActiveSurface(&surface);
    view_apply(view, false);
    // The view's window, fitted into the bitmap about its centre.
    const double s0 = ScaleTable.currentFactor > 0 ? ScaleTable.currentFactor : 1.0;
    const double cx = ScaleTable.cornerX + areaWidth / (2 * s0);
    const double cy = ScaleTable.cornerY + areaHeight / (2 * s0);
    const double s1 = s0 * bitmap.width() / areaWidth * MultiViewZoomFactor(n, areaWidth, areaHeight);
    ScaleTable.currentIndex = 0;
    ScaleTable.currentFactor = s1;
    ScaleTable.cornerX = cx - bitmap.width() / (2 * s1);
    ScaleTable.cornerY = cy - bitmap.height() / (2 * s1);
    ApplyScaleTableView();
    if (e) {
      surface.BackDevice().CopyImage(bitmap, 0, 0, bitmap.width(), bitmap.height(), 0, 0);
      ent_draw_dl(*e, mode, false);
    } else {
      FillViewRect(0, 0, bitmap.width(), bitmap.height());
      if (!shaded) dwg_redraw(1, false, false);
    }
    bitmap = surface.BackBuffer().copy();
    if (shaded) MultiViewShadePane(bitmap);
    PutBack(kept);
  }
  PutBackLayers(layers);
  g_rendering = false;
}

}  // namespace

// ---- views of the windows -------------------------------------------------------------------------

std::string MultiViewName(int n) {
  if (!ValidWindow(n)) return {};
  return ShortString(WinViews[n].viewName, sizeof WinViews[n].viewName);
}

bool MultiViewFindView(int n, ViewRecord& out) {
  if (!ValidWindow(n) || !ActiveAddrSpace()) return false;
  const std::string wanted = Padded(MultiViewName(n));
  TKVAddrSpace* space = ActiveAddrSpace();
  ViewRecord v;
  int guard = 0;
  for (lgl_addr at = SvFirstView(); !isnil(at) && guard < 100000 && view_getin(space, v, at); ++guard, at = v.next) {
    if (SameTextIgnoringCase(Padded(ViewName(v)), wanted)) {
      out = v;
      return true;
    }
  }
  return false;
}

bool MultiViewStore(int n, const ViewRecord& view, bool checkNames, ViewRecord* result, bool redraw) {
  if (!ValidWindow(n) || !ActiveAddrSpace()) return false;
  ViewRecord copy = view_unlinked_copy(view);
  ViewRecord old;
  if (MultiViewFindView(n, old)) view_del(old);
  copy.isSheet = 0;
  SetViewName(copy, MultiViewName(n));
  // The flag that marks views of the multi-view windows.
  copy.keepFlag = 1;
  if (checkNames) {
    if (!view_add(copy)) return false;
  } else {
    lgl_addr first = SvFirstView(), last = SvLastView();
    if (!view_addin(ActiveAddrSpace(), copy, first, false, last)) return false;
    SetSvFirstView(first);
    SetSvLastView(last);
    view_copylayers(view, copy);
    view_update(copy, true);
  }
  PutInteger(copy, kViewAtrPlotScale, SavevarPlotScaleIndex());
  if (Prefs.GTVRemembersTangents) {
    TangentSettings t;
    std::memcpy(&t, &ViewTangents, sizeof t);
    if (t.count < 1) t.count = 4;
    AtrRecord a;
    lgl_addr first = copy.atrFirst, last = copy.atrLast;
    atr_putstruct(first, last, kViewAtrTangents, a, copy.addr, kAtrOwnerView, static_cast<int32_t>(sizeof t), &t);
    copy.atrFirst = first;
    copy.atrLast = last;
    view_update(copy, false);
  }
  if (redraw) {
    WinViews[n].current = 0;
    MultiViewRender(n, -1, nullptr, false);
  }
  PutInteger(copy, kMultiViewAtrAuto, WinViews[n].autoUpdate ? 1 : 0);
  if (result) *result = copy;
  return true;
}

bool MultiViewCommand(int32_t code) {
  if (code < kMultiViewFirstCode || code > kMultiViewLastCode) return false;
  if (code == kMultiViewFirstCode) return true;
  const int n = (code - 6001) / 4;
  switch ((code - 6001) % 4) {
    case 0:
      StoreCurrent(n);
      break;
    case 1:
      GoToView(n);
      break;
    case 2:
      WinViews[n].current = 0;
      MultiViewRender(n, -1, nullptr, true);
      break;
    default:
      WinViews[n].current = 0;
      MultiViewRender(n, WinViews[n].shaded ? 1 : 0, nullptr, true);
      break;
  }
  return true;
}

// ---- bitmaps and drawing -------------------------------------------------------------------------

QImage* MultiViewBitmap(int n, const ViewRecord* view) {
  if (!ValidWindow(n)) return nullptr;
  auto* bitmaps = BitmapsOfActive();
  if (!bitmaps) return nullptr;
  QImage& slot = (*bitmaps)[static_cast<size_t>(n)];
  const QSize size = BitmapSize(n);
  if (!slot.isNull() && slot.size() != size) {
    slot = QImage();
    WinViews[n].current = 0;
  }
  if (!slot.isNull()) return &slot;
  if (!view) return nullptr;
  WinViews[n].autoUpdate = ReadAuto(*view) ? 1 : 0;
  slot = QImage(size, QImage::Format_RGB32);
  if (slot.isNull()) return nullptr;
  const DrawingSurface* s = ActiveSurface();
  const uint32_t bg = s ? s->Background() : window_background();
  slot.fill(QColor(bg & 0xFF, (bg >> 8) & 0xFF, (bg >> 16) & 0xFF));
  WinViews[n].current = 0;
  return &slot;
}

void MultiViewDropBitmap(int n) {
  if (!ValidWindow(n)) return;
  if (auto* bitmaps = BitmapsOfActive()) (*bitmaps)[static_cast<size_t>(n)] = QImage();
  WinViews[n].current = 0;
  if (g_views) g_views->PaintBox(n)->update();
}

bool MultiViewRender(int n, int32_t mode, const EntRecord* e, bool report) {
  if (!g_views || !ValidWindow(n) || !g_views->IsShown(n) || g_rendering) return false;
  ViewRecord view;
  if (!MultiViewFindView(n, view)) {
    g_views->SetCaption(n);
    return false;
  }
  if (!ActiveSurface()) return false;
  QImage* bitmap = MultiViewBitmap(n, &view);
  if (!bitmap) return false;
  TWinView& w = WinViews[n];
  if (e) {
    if (w.shaded || !w.autoUpdate || view_haslayer(view, e->layer) == 0) return false;
    w.current = 0;
    DrawIntoBitmap(n, view, *bitmap, e, mode);
    w.current = 1;
    g_views->PaintBox(n)->update();
    return true;
  }
  const bool wasCurrent = w.current != 0;
  if (!wasCurrent && report) {
    QDockWidget* dock = g_views->Window(n);
    wrterr(msg_get(kMsgMultiViewDrawing) + platform::QStringToCp1252(dock->windowTitle()) + "'.", true);
  }
  if (mode == 1) w.shaded = 0;
  else if (mode == 0) w.shaded = 1;
  if (w.shaded) {
    ShowBusyCursor(true);
    DrawIntoBitmap(n, view, *bitmap, nullptr, 0, true);
    ShowBusyCursor(false);
  } else if (!wasCurrent) {
    ShowBusyCursor(true);
    DrawIntoBitmap(n, view, *bitmap, nullptr, 1);
    ShowBusyCursor(false);
  }
  w.current = 1;
  g_views->PaintBox(n)->update();
  return true;
}

// ---- following the drawing ------------------------------------------------------------------------

void MultiViewAnyAuto() {
  g_anyAuto = false;
  if (!g_views || !ActiveDrawingWindow()) return;
  for (int n = 0; n < kWindows && !g_anyAuto; ++n) {
    if (!g_views->IsShown(n) || !WinViews[n].autoUpdate || WinViews[n].shaded) continue;
    ViewRecord v;
    g_anyAuto = MultiViewFindView(n, v);
  }
}

bool MultiViewAutoFlag() { return g_anyAuto; }
int32_t MultiViewUpdateMode() { return g_updateMode; }
void SetMultiViewUpdateMode(int32_t mode) { g_updateMode = mode; }

void MultiViewEntityChanged(const EntRecord& e, int32_t mode) {
  if (!g_anyAuto || g_rendering || !g_views) return;
  if (AddrSpaceFromId(e.space) != ActiveAddrSpace() && e.space != AddrSpaceIdOf(ActiveAddrSpace())) return;
  if (g_updateMode == 1) {
    for (int n = 0; n < kWindows; ++n) MultiViewRender(n, mode, &e, false);
    return;
  }
  const lgl_addr layer = e.layer;
  for (const lgl_addr& l : g_changedLayers)
    if (eq_lgl_addr(l, layer)) return;
  g_changedLayers.push_back(layer);
}

void MultiViewLayersUpdate() {
  if (g_changedLayers.empty() || g_rendering) return;
  const std::vector<lgl_addr> changed = std::move(g_changedLayers);
  g_changedLayers.clear();
  if (!g_views || !ActiveDrawingWindow()) return;
  for (int n = 0; n < kWindows; ++n) {
    if (!g_views->IsShown(n) || !WinViews[n].autoUpdate || WinViews[n].shaded) continue;
    ViewRecord v;
    if (!MultiViewFindView(n, v)) continue;
    const bool shows = std::any_of(changed.begin(), changed.end(),
                                   [&v](const lgl_addr& l) { return view_haslayer(v, l) != 0; });
    if (!shows) continue;
    WinViews[n].current = 0;
    MultiViewRender(n, -1, nullptr, false);
  }
}

// ---- scale correction ----------------------------------------------------------------------------

double MultiViewZoomFactor(int n, double areaWidth, double areaHeight) {
  double d = 1.0;
  double e = 1.0;
  if (areaWidth > 0 && areaHeight > 0) {
    const double r = areaWidth / areaHeight;
    const bool docked = g_views && ValidWindow(n) && !g_views->Window(n)->isFloating();
    if (r > 1.3333333333333333 && docked) d = r - 4.0 / 3.0 + 1.0;
    const QWidget* box = g_views && ValidWindow(n) ? reinterpret_cast<const QWidget*>(g_views->PaintBox(n)) : nullptr;
    const double bw = box ? std::max(1, box->width()) : 1.0;
    const double bh = box ? std::max(1, box->height()) : 1.0;
    e = (bh / bw) / (areaHeight / areaWidth) * 0.95;
    if (e < 0.92) e *= 1.1;
    else if (e > 1.0) e = (1.0 / e) * 0.95;
    else if (e > 0.98) e *= 0.95;
  }
  const int32_t percent = Read_Ini_Integer(kIniSection, kIniScale, 100);
  return std::max(1, percent) / 100.0 * e * d;
}

bool MultiViewScaleCmd() {
  std::string value = std::to_string(Read_Ini_Integer(kIniSection, kIniScale, 100));
  for (;;) {
    if (!InputQueryDialog(lbl_caption(1511), msg_get(kMsgMultiViewScalePrompt), value)) return false;
    int32_t percent = 0;
    if (IniTextToInteger(TrimBlanks(value), percent) && percent >= 1) {
      Write_Ini_Integer(kIniSection, kIniScale, percent);
      break;
    }
  }
  if (g_views) g_views->RedrawAll();
  return true;
}

// ---- the tool windows ------------------------------------------------------------------------------

MultiViewPaintBox::MultiViewPaintBox(TMViewClass& owner, int n, QWidget* parent)
    : QWidget(parent), owner_(owner), n_(n) {
  setObjectName(QStringLiteral("PaintBox%1").arg(n));
  setMinimumSize(32, 32);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void MultiViewPaintBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Button));
  bool shown = false;
  if (ActiveDrawingWindow() && !owner_.Docking(n_)) {
    QImage* bitmap = MultiViewBitmap(n_, nullptr);
    ViewRecord v;
    const bool hasView = MultiViewFindView(n_, v);
    if (bitmap && !hasView) {
      MultiViewDropBitmap(n_);
      owner_.SetCaption(n_);
      bitmap = nullptr;
    } else if (!bitmap && hasView && !g_rendering) {
      // Drawing lets paint events through: it runs after this paint, which
      // shows the picture once it is there.
      QTimer::singleShot(0, this, [this] {
        if (!MultiViewBitmap(n_, nullptr)) MultiViewRender(n_, -1, nullptr, false);
      });
    }
    if (bitmap && hasView) {
      // The bottom of the picture stays in sight when the window is shorter.
      const int top = std::max(0, bitmap->height() - height());
      p.drawImage(QPoint(0, 0), *bitmap, QRect(0, top, width(), height()));
      shown = true;
    }
  }
  if (!shown) {
    p.setPen(palette().color(QPalette::ButtonText));
    p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, platform::Cp1252ToQString(msg_get(kMsgMultiViewEmpty)));
  }
}

void MultiViewPaintBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    DispatchKey(6001 + 4 * n_ + (shift ? 0 : 1));
  } else if (event->button() == Qt::RightButton) {
    owner_.OpenPopup(n_, event->globalPosition().toPoint());
  }
}

void MultiViewPaintBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The next paint draws at the new size.
  if (ActiveDrawingWindow()) MultiViewDropBitmap(n_);
}

TMViewClass::TMViewClass(QMainWindow& main) : main_(main) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int sw = screen ? screen->geometry().width() : 1024;
  const int sh = screen ? screen->geometry().height() : 768;
  const QSize size(std::max(32, sw / 11), std::max(32, sh / 11));
  BuildPopup();
  ReadWindowOn();
  for (int n = 0; n < kWindows; ++n) {
    auto* dock = new QDockWidget(&main);
    const QString name = QStringLiteral("TBMView%1").arg(n);
    dock->setObjectName(name);
    dock->setProperty("tag", n);
    const QString caption = platform::Cp1252ToQString(TrimBlanks(MultiViewName(n)));
    dock->setWindowTitle(caption);
    dock->setToolTip(caption);
    dock->setAllowedAreas(Qt::AllDockWidgetAreas);
    auto* box = new MultiViewPaintBox(*this, n, dock);
    box->setToolTip(caption);
    box->SetDefaultSize(size);
    box->resize(size);
    dock->setWidget(box);
    main.addDockWidget(Qt::TopDockWidgetArea, dock);
    // Tool windows first show floating at their default size, two columns
    // of five along the screen's right edge, rather than squeezed into a
    // row of the top dock.
    dock->setFloating(true);
    const QSize outer =
        QSize(size.width(), size.height() + dock->fontMetrics().height() + 8).expandedTo(dock->minimumSizeHint());
    dock->resize(outer);
    dock->move(sw - 16 - (2 - n / 5) * (outer.width() + 8), sh / 10 + (n % 5) * (outer.height() + 8));
    dock->hide();
    QObject::connect(dock, &QDockWidget::topLevelChanged, dock, [this, n](bool) {
      docking_[static_cast<size_t>(n)] = false;
      ApplyToolWindowOptions();
      MultiViewDropBitmap(n);
    });
    QObject::connect(dock, &QDockWidget::dockLocationChanged, dock, [n](Qt::DockWidgetArea) { MultiViewDropBitmap(n); });
    windows_[static_cast<size_t>(n)] = dock;
    boxes_[static_cast<size_t>(n)] = box;
  }
  ApplyToolWindowOptions();
  if (auto* area = main.findChild<QMdiArea*>()) {
    QObject::connect(area, &QMdiArea::subWindowActivated, popup_, [this](QMdiSubWindow*) {
      for (int n = 0; n < kWindows; ++n) SetCaption(n);
      RefreshAll();
    });
  }
}

TMViewClass::~TMViewClass() {
  WriteWindowOn();
  for (QDockWidget* dock : windows_) delete dock;
  delete popup_;
}

QDockWidget* TMViewClass::Window(int n) const { return ValidWindow(n) ? windows_[static_cast<size_t>(n)] : nullptr; }
MultiViewPaintBox* TMViewClass::PaintBox(int n) const {
  return ValidWindow(n) ? boxes_[static_cast<size_t>(n)] : nullptr;
}

void TMViewClass::ReadWindowOn() {
  TKVIniFile gui(ToolbarsGuiFileName());
  for (int n = 0; n < kWindows; ++n)
    windowOn_[static_cast<size_t>(n)] = gui.ReadBool("TBMView" + std::to_string(n), "WindowOn", true);
}

void TMViewClass::WriteWindowOn() {
  TKVIniFile gui(ToolbarsGuiFileName());
  for (int n = 0; n < kWindows; ++n)
    gui.WriteBool("TBMView" + std::to_string(n), "WindowOn", windowOn_[static_cast<size_t>(n)]);
}

void TMViewClass::ApplyToolWindowOptions() {
  // Docked, the close button shows only when the toolbar settings want it;
  // hiding floating windows while the program is inactive is the toolbars'
  // own (they hide every floating dock).
  const bool dockedClose = Read_Ini_Bool("Toolbars", "DockedCloseButton", true);
  for (QDockWidget* dock : windows_) {
    if (!dock) continue;
    QDockWidget::DockWidgetFeatures f = QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable;
    if (dock->isFloating() || dockedClose) f |= QDockWidget::DockWidgetClosable;
    dock->setFeatures(f);
  }
}

void TMViewClass::RefreshAll() {
  for (MultiViewPaintBox* box : boxes_)
    if (box) box->update();
}

bool TMViewClass::IsShown(int n) const {
  QDockWidget* dock = Window(n);
  return dock && !dock->isHidden();
}

void TMViewClass::ShowWindow(int n, bool show) {
  QDockWidget* dock = Window(n);
  if (!dock) return;
  dock->setVisible(show);
  if (show) {
    SetCaption(n);
    boxes_[static_cast<size_t>(n)]->update();
  }
}

void TMViewClass::ShowAll(bool show) {
  for (int n = 0; n < kWindows; ++n) ShowWindow(n, show);
}

void TMViewClass::ToggleAll() {
  if (AnyVisible()) {
    for (int n = 0; n < kWindows; ++n) windowOn_[static_cast<size_t>(n)] = IsShown(n);
    remembered_ = true;
    ShowAll(false);
    return;
  }
  const bool any = std::any_of(windowOn_.begin(), windowOn_.end(), [](bool on) { return on; });
  for (int n = 0; n < kWindows; ++n) ShowWindow(n, !any || windowOn_[static_cast<size_t>(n)]);
}

bool TMViewClass::AnyVisible() const {
  for (int n = 0; n < kWindows; ++n)
    if (IsShown(n)) return true;
  return false;
}

void TMViewClass::SetCaption(int n) {
  QDockWidget* dock = Window(n);
  if (!dock) return;
  std::string caption = TrimBlanks(MultiViewName(n));
  ViewRecord v;
  if (ActiveDrawingWindow() && MultiViewFindView(n, v)) {
    const std::string shown = DisplayName(v);
    if (!shown.empty()) caption = shown;
  }
  dock->setWindowTitle(platform::Cp1252ToQString(caption));
}

void TMViewClass::BuildPopup() {
  popup_ = new QMenu(&main_);
  popup_->setObjectName(QStringLiteral("MultiViewPopup"));
  auto add = [this](QMenu* menu, int label, const char* name, auto fn) {
    QAction* a = menu->addAction(platform::Cp1252ToQString(lbl_caption(label)));
    a->setObjectName(QString::fromLatin1(name));
    QObject::connect(a, &QAction::triggered, popup_, [this, fn] { (this->*fn)(tag_); });
    return a;
  };
  add(popup_, 1114, "mvStoreRename", &TMViewClass::StoreAndRename);
  add(popup_, 1115, "mvGoTo", &TMViewClass::GoTo);
  add(popup_, 1223, "mvDelete", &TMViewClass::DeleteView);
  QAction* rename = popup_->addAction(platform::Cp1252ToQString(lbl_caption(1439)));
  rename->setObjectName(QStringLiteral("mvRename"));
  QObject::connect(rename, &QAction::triggered, popup_, [this] { Rename(tag_); });
  savedViews_ = popup_->addMenu(platform::Cp1252ToQString(lbl_caption(1116)));
  savedViews_->menuAction()->setObjectName(QStringLiteral("mvSavedViews"));
  add(popup_, 1117, "mvShaded", &TMViewClass::ToggleShaded)->setCheckable(true);
  popup_->addSeparator();
  add(popup_, 1347, "mvAuto", &TMViewClass::ToggleAuto)->setCheckable(true);
  popup_->addSeparator();
  add(popup_, 1118, "mvRedraw", &TMViewClass::Redraw);
  QAction* all = popup_->addAction(platform::Cp1252ToQString(lbl_caption(1119)));
  all->setObjectName(QStringLiteral("mvRedrawAll"));
  QObject::connect(all, &QAction::triggered, popup_, [this] { RedrawAll(); });
  add(popup_, 1348, "mvNewFromCurrent", &TMViewClass::NewFromCurrent);
  popup_->addSeparator();
  QAction* scale = popup_->addAction(platform::Cp1252ToQString(lbl_caption(1511)));
  scale->setObjectName(QStringLiteral("mvScale"));
  QObject::connect(scale, &QAction::triggered, popup_, [] { MultiViewScaleCmd(); });
  popup_->addSeparator();
  add(popup_, 1120, "mvHide", &TMViewClass::Hide);
}

void TMViewClass::PreparePopup(int n) {
  tag_ = n;
  ViewRecord v;
  const bool hasView = ActiveDrawingWindow() && MultiViewFindView(n, v);
  for (const char* name : {"mvGoTo", "mvDelete", "mvRename", "mvShaded", "mvAuto", "mvRedraw"}) {
    if (QAction* a = popup_->findChild<QAction*>(QString::fromLatin1(name))) a->setEnabled(hasView);
  }
  if (QAction* a = popup_->findChild<QAction*>(QStringLiteral("mvShaded"))) a->setChecked(WinViews[n].shaded != 0);
  if (QAction* a = popup_->findChild<QAction*>(QStringLiteral("mvAuto"))) a->setChecked(WinViews[n].autoUpdate != 0);
  savedViews_->clear();
  savedViewAddrs_.clear();
  if (TKVAddrSpace* space = ActiveDrawingWindow() ? ActiveAddrSpace() : nullptr) {
    ViewRecord s;
    int guard = 0;
    for (lgl_addr at = SvFirstView(); !isnil(at) && guard < 100000 && view_getin(space, s, at); ++guard, at = s.next) {
      // Views of the windows themselves and layout views are not offered.
      if (s.keepFlag || s.isSheet == 1) continue;
      const size_t index = savedViewAddrs_.size();
      savedViewAddrs_.push_back(s.addr);
      QAction* a = savedViews_->addAction(platform::Cp1252ToQString(TrimBlanks(ViewName(s))));
      QObject::connect(a, &QAction::triggered, popup_, [this, index] {
        if (index < savedViewAddrs_.size()) ChooseSavedView(tag_, savedViewAddrs_[index]);
      });
    }
  }
  savedViews_->setEnabled(!savedViewAddrs_.empty());
}

void TMViewClass::OpenPopup(int n, const QPoint& global) {
  PreparePopup(n);
  popup_->popup(global);
}

void TMViewClass::StoreAndRename(int n) {
  ViewRecord v;
  const std::string name = ActiveDrawingWindow() && MultiViewFindView(n, v) ? DisplayName(v) : std::string();
  DispatchKey(6001 + 4 * n);
  if (!name.empty() && MultiViewFindView(n, v)) {
    SetDisplayName(v, &name);
    Rename(n);
  }
  SetCaption(n);
}

void TMViewClass::GoTo(int n) { DispatchKey(6002 + 4 * n); }

void TMViewClass::DeleteView(int n) {
  ViewRecord v;
  if (MultiViewFindView(n, v)) view_del(v);
  MultiViewDropBitmap(n);
  SetCaption(n);
  boxes_[static_cast<size_t>(n)]->update();
}

bool TMViewClass::Rename(int n) {
  ViewRecord v;
  if (!MultiViewFindView(n, v)) return false;
  std::string value = DisplayName(v);
  for (;;) {
    if (!InputQueryDialog(TrimBlanks(MultiViewName(n)), msg_get(kMsgMultiViewRename), value)) {
      SetDisplayName(v, nullptr);
      SetCaption(n);
      return false;
    }
    std::string error;
    if (view_checkname(TrimBlanks(value), error, 255)) break;
    wrterri(kMsgMultiViewBadName, true);
  }
  SetDisplayName(v, &value);
  SetCaption(n);
  return true;
}

void TMViewClass::ChooseSavedView(int n, lgl_addr at) {
  ViewRecord chosen;
  if (!view_getin(ActiveAddrSpace(), chosen, at)) return;
  const std::string name = TrimBlanks(ViewName(chosen));
  if (!StoreAsStep(n, chosen, false)) return;
  ViewRecord v;
  if (MultiViewFindView(n, v)) SetDisplayName(v, &name);
  SetCaption(n);
}

void TMViewClass::ToggleShaded(int n) {
  WinViews[n].current = 0;
  DispatchKey(6004 + 4 * n);
}

void TMViewClass::ToggleAuto(int n) {
  WinViews[n].autoUpdate = WinViews[n].autoUpdate ? 0 : 1;
  ViewRecord v;
  if (MultiViewFindView(n, v)) PutInteger(v, kMultiViewAtrAuto, WinViews[n].autoUpdate);
}

void TMViewClass::Redraw(int n) {
  WinViews[n].current = 0;
  DispatchKey(6003 + 4 * n);
}

void TMViewClass::RedrawAll() {
  for (int n = 0; n < kWindows; ++n) {
    WinViews[n].current = 0;
    DispatchKey(6003 + 4 * n);
  }
}

void TMViewClass::NewFromCurrent(int n) {
  ViewRecord current;
  view_init(current);
  {
    QuietUndo quiet;
    view_getcurr(current);
  }
  ViewRecord v;
  std::string name;
  if (MultiViewFindView(n, v)) {
    name = DisplayName(v);
    DispatchKey(6002 + 4 * n);
    if (MultiViewFindView(n, v)) view_del(v);
  }
  StoreAsStep(n, current, true);
  if (!name.empty() && MultiViewFindView(n, v)) {
    SetDisplayName(v, &name);
    Rename(n);
  }
  SetCaption(n);
}

void TMViewClass::Hide(int n) { ShowWindow(n, false); }

TMViewClass* MultiViews() { return g_views; }

void CreateMultiViews(QMainWindow& main) {
  if (!g_views) g_views = new TMViewClass(main);
}

void DestroyMultiViews() {
  delete g_views;
  g_views = nullptr;
  g_changedLayers.clear();
  g_anyAuto = false;
}

bool MultiViewWindowOn() { return g_views && g_views->AnyVisible(); }

void SetMultiViewWindowOn(bool on) {
  if (!g_views || g_views->AnyVisible() == on) return;
  g_views->ToggleAll();
}

}  // namespace krvn
