// The run shares the hidden-line engine's counters and abort flag, so only
// one of the two runs at a time. Every way out of a run puts the two
// tessellation switches back.
#include "shading/quick/qs_run.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/message_lines.h"
#include "core/messages.h"
#include "core/palette.h"
#include "database/entity_store.h"
#include "display/view_routines.h"
#include "display/view_window.h"
#include "processing3d/hidden_line/hide_settings.h"
#include "processing3d/tessellation/poly3_ent.h"
#include "processing3d/tessellation/tess_contract.h"
#include "shading/quick/qs_settings.h"
#include "display/view_state_matrices.h"

namespace krvn {

QsState* QsCurrentState = nullptr;
uint8_t QsCanSmooth = 1;
uint8_t QsCanSmoothB = 1;

namespace {

constexpr int32_t kMsgMeasuring = -3;
constexpr int32_t kMsgDrawing = -4;
constexpr int32_t kMsgProgress = -6;
constexpr int32_t kMsgNothingVisible = -775;
constexpr double kNearSame = 1e-24;
constexpr double kClipSlack = 0.12;

point Sub(point a, point b) { return point{a.x - b.x, a.y - b.y, a.z - b.z}; }
point Cross(point a, point b) { return point{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(point a, point b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
point Unit(point a) {
  const double l = std::sqrt(Dot(a, a));
  return l > 0 ? point{a.x / l, a.y / l, a.z / l} : point{0, 0, 0};
}

bool FlatKind(int32_t kind) { return kind == 0 || kind == 1 || kind == 2 || (kind >= 5 && kind <= 8); }

mat4 TessMatrix() {
  const ViewStateRec vs = CurrentViewState();
  const bool flat = FlatKind(SvViewMode());
  if (SvClipCubeOn()) return flat ? vs.ViewMatrixCube : vs.ViewMatrix;
  return flat ? vs.ViewMatrixFlat : vs.ViewMatrix;
}

bool Singular(const mat4& m) {
  mat4 inverse;
  double det = 0;
  bool singular = false;
  mat_invert_det(m, inverse, det, singular);
  return singular;
}

// A colour as one byte of the packet: palette colours stay, true colours
// take their nearest palette entry.
int32_t ColourByte(int32_t c) {
  if (c >= 0 && c <= 255) return c;
  return ColorToPaletteIndex(ClrDisplayRGB(c), false) & 0xff;
}

// The nearest of colours 1 to 16 by display colour.
int32_t RampColour(int32_t c) {
  if (c >= 1 && c <= 16) return c;
  const uint32_t rgb = ClrDisplayRGB(c);
  int32_t best = 1;
  int64_t bestDist = INT64_MAX;
  for (int32_t k = 1; k <= 16; ++k) {
    const uint32_t o = ClrDisplayRGB(k);
    int64_t d = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const int64_t diff = static_cast<int64_t>((rgb >> shift) & 0xff) - static_cast<int64_t>((o >> shift) & 0xff);
      d += diff * diff;
    }
    if (d < bestDist) {
      bestDist = d;
      best = k;
    }
  }
  return best;
}

// ---- progress ----

struct Progress {
  double perStep = 0;    // entities per step
  double percentStep = 0;
  double counter = 0, threshold = 0, percent = 0;
  std::string text;
  size_t at = 0;
};
Progress g_progress;

void ProgressStart() {
  Progress& p = g_progress;
  const int32_t total = SvHideEntTotal();
  p.perStep = total > 0 ? total / 100.0 : 0;
  p.percentStep = total <= 0 ? 0 : total <= 100 ? 100.0 / total : 1;
  if (total > 100) p.perStep = static_cast<double>(total / 100);
  p.counter = p.threshold = p.percent = 0;
}

void ProgressStep() {
  Progress& p = g_progress;
  p.counter += 1;
  if (p.counter < p.threshold) return;
  p.threshold += p.perStep;
  const int32_t pct = std::min(static_cast<int32_t>(p.percent), 100);
  std::string digits = std::to_string(pct);
  digits.insert(0, 3 - std::min<size_t>(digits.size(), 3), ' ');
  if (p.text.size() < p.at + 3) p.text.resize(p.at + 3, ' ');
  p.text.replace(p.at, 3, digits);
  wrterr(p.text, false);
  p.percent += p.percentStep;
}

void PollBreak() {
  if (SvHideAbort() == 0 && HideBreakPoll() != 0) SetSvHideAbort(1);
}

void PrepareContext(QsState& st) {
  pipe_init(st.ctx);
  st.ctx.view_mode = SvViewMode();
}

void InitFlags(QsState& st) {
  const int32_t f[10] = {1, 1, 0, 0, 0, 0, 0, 1, 0, 1};
  std::memcpy(st.f, f, sizeof f);
}

void ResetState(QsState& st) {
  std::memset(static_cast<void*>(&st), 0, sizeof st);
  st.voidBoxEmpty = true;
  InitFlags(st);
}

// The quadrilateral of the void box, unmarked.
void UnmarkVoidBox(QsState& st, int32_t colour) {
  QsPixels q;
  q.n = 4;
  const double xs[4] = {st.voidMin.x, st.voidMax.x, st.voidMax.x, st.voidMin.x};
  const double ys[4] = {st.voidMin.y, st.voidMin.y, st.voidMax.y, st.voidMax.y};
  const double zs[4] = {st.voidMin.z, st.voidMin.z, st.voidMax.z, st.voidMin.z};
  for (int32_t k = 0; k < 4; ++k) {
    q.x[k] = xs[k];
    q.y[k] = ys[k];
    q.z[k] = zs[k];
    q.edge[k] = 1;
    q.normal[k] = point{0, 0, 0};
  }
  const uint8_t saved = st.passCode;
  st.passCode = kQsUnmarkVoids;
  QsEmitPolygon(st, q, 1, 1, nullptr, colour, 0);
  st.voidBoxEmpty = true;
  st.passCode = saved;
}

void Outline(QsState& st, const EntRecord& poly, const mat4& T) {
  const int32_t n = std::clamp(VertexCount(poly), 0, kPolyMaxVerts);
  const bool open = OpenChain(poly) != 0;
  const int32_t segs = open ? std::min(n, kPolyMaxVerts - 1) : n;
  for (int32_t k = 0; k < segs && SvHideAbort() == 0; ++k) {
    point p = poly.poly.verts[k];
    point q = poly.poly.verts[open ? k + 1 : (k + 1) % std::max(n, 1)];
    if (!pipe_seg_clip(st.ctx, p, q, true, T)) continue;
    HideItem& s = st.seg;
    s.count = 4;
    s.verts[0] = p;
    s.verts[1] = q;
    s.verts[2] = q;
    s.verts[3] = p;
    for (int32_t i = 0; i < 4; ++i) s.edges[i] = 1;
    s.convex = 1;
    QsPixels px;
    QsToPixels(st, s, false, px);
    if (st.passCode == kQsMeasure || px.n == 0) continue;
    const int32_t style = st.renderStyle;
    st.renderStyle = 2;
    QsEmitPolygon(st, px, 0, 1, nullptr, st.currentColour, st.currentColour);
    st.renderStyle = style;
  }
}

void Face(QsState& st, const EntRecord& poly, const EntRecord& normals, bool normalsPresent, const mat4& T) {
  if (st.passCode == kQsMarkVoids) st.passCode = kQsDraw;
  const int32_t colour = ColourByte(poly.color);
  HideItem& f = st.face;
  if (QsProjectPolygon(st, f, poly, T, normalsPresent, normals)) {
    QsPixels px;
    QsToPixels(st, f, normalsPresent, px);
    if (px.n > 0) {
      int32_t values[kQsPacketVerts] = {};
      int32_t shade = colour, edge = colour;
      bool shadeIndex = false;
      bool send = true;
      if (!st.depthOn) {
        shade = colour;
        edge = st.currentColour;
      } else if (st.passCode != kQsMeasure) {
        point N = QsFaceNormal(f);
        if (N.x == 0 && N.y == 0 && N.z == 0) return;
        N = Unit(N);
        if (N.z < 0) N = point{-N.x, -N.y, -N.z};
        if (st.f[3] == 0) {
          shade = QsShadeIndex(st, N, poly.color);
          shadeIndex = true;
        } else {
          for (int32_t k = 0; k < px.n; ++k)
            values[k] = 64 * QsShadeIndex(st, normalsPresent ? Unit(px.normal[k]) : N, poly.color);
        }
      }
      if (send) QsEmitPolygon(st, px, 0, f.convex, values, edge, shade, shadeIndex);
    }
  }
  if (!st.voidBoxEmpty) UnmarkVoidBox(st, colour);
}

void Void(QsState& st, const EntRecord& poly, const EntRecord& normals, bool normalsPresent, const mat4& T) {
  if (st.passCode == kQsDraw) st.passCode = kQsMarkVoids;
  HideItem& c = st.cut;
  if (!QsProjectPolygon(st, c, poly, T, normalsPresent, normals)) return;
  QsPixels px;
  QsToPixels(st, c, normalsPresent, px);
  QsEmitPolygon(st, px, 1, c.convex, nullptr, ColourByte(poly.color), 0);
  if (st.passCode == kQsMeasure || px.n == 0) return;
  double mnx = px.x[0], mxx = px.x[0], mny = px.y[0], mxy = px.y[0];
  for (int32_t k = 1; k < px.n; ++k) {
    mnx = std::min(mnx, px.x[k]);
    mxx = std::max(mxx, px.x[k]);
    mny = std::min(mny, px.y[k]);
    mxy = std::max(mxy, px.y[k]);
  }
  if (st.voidBoxEmpty) {
    st.voidMin = point{mnx, mny, px.z[0]};
    st.voidMax = point{mxx, mxy, px.z[0]};
    st.voidBoxEmpty = false;
  } else {
    st.voidMin = point{std::min(st.voidMin.x, mnx), std::min(st.voidMin.y, mny), px.z[0]};
    st.voidMax = point{std::max(st.voidMax.x, mxx), std::max(st.voidMax.y, mxy), px.z[0]};
  }
}

// The tessellation switches as a run found them, put back however it ends.
class SwitchGuard {
 public:
  explicit SwitchGuard(uint8_t cull) : cull_(Sv.Get<uint8_t>(kSvCullBackFaces)) {
    Sv.Set<uint8_t>(kSvCullBackFaces, cull);
    ViewDependentTess = 1;
  }
  ~SwitchGuard() {
    ViewDependentTess = 0;
    Sv.Set<uint8_t>(kSvCullBackFaces, cull_);
    QsCurrentState = nullptr;
  }
  SwitchGuard(const SwitchGuard&) = delete;
  SwitchGuard& operator=(const SwitchGuard&) = delete;

 private:
  uint8_t cull_;
};

}  // namespace

point QsLightDirection(int32_t selector) {
  switch (selector) {
    case 1: return Unit(point{0, -0.5, -1});
    case 2: return Unit(point{-1, -0.5, -1});
    default: return Unit(point{1, -0.5, -1});
  }
}

void QsViewSetup(QsState& st) {
  st.light = QsLightDirection(st.lightSelector);
  if (st.passCode == kQsMeasure || !st.depthOn) {
    st.depthScale = 1000;
    st.depthOffset = 0;
  } else if (!st.rangeKnown) {
    wrterri(kMsgNothingVisible, false);
    SetSvHideAbort(1);
    st.depthScale = 1000;
    st.depthOffset = 0;
  } else {
    if (st.zmin + 0.1 > st.zmax) st.zmax = st.zmin + 10;
    st.depthScale = 32766.0 / (st.zmax - st.zmin) * 1000.0;
    st.depthOffset = 32766.0 * st.zmin / (st.zmin - st.zmax);
  }
  st.left = draw_rects.left;
  st.right = draw_rects.right;
  st.top = draw_rects.top;
  st.bottom = draw_rects.bottom;
}

point QsFaceNormal(const HideItem& item) {
  point sum{0, 0, 0};
  const int32_t n = std::min(item.count, kHideMaxVerts);
  for (int32_t k = 1; k + 1 < n; ++k) {
    const point c = Cross(Sub(item.verts[k], item.verts[0]), Sub(item.verts[k + 1], item.verts[k]));
    sum = point{sum.x + 0.001 * c.x, sum.y + 0.001 * c.y, sum.z + 0.001 * c.z};
  }
  return Unit(sum);
}

int32_t QsShadeIndex(const QsState& st, point n, int32_t colour) {
  const double a = SvQuickShadeAmbient();
  const double l = a * a * a / 100.0;
  const double m = std::clamp((l - Dot(n, st.light)) / (l + 1.0), 0.0, 1.0);
  const int32_t c = RampColour(colour);
  const double index = 14.0 * m + 16.0 + 15.0 * (c - 1);
  return std::clamp(static_cast<int32_t>(index), 0, 255);
}

bool QsNearClipPolygon(QsState& st, HideItem& item, const EntRecord& poly, const mat4& T, bool normalsPresent,
                       const EntRecord& normals) {
  const PipeCtx& c = st.ctx;
  int32_t count = 0;
  auto append = [&](point p, double w, uint8_t flag, point normal) {
    point q;
    double wq = 1;
    pnt4_xform(c.proj_matrix, p, q, wq, w);
    if (wq != 0) {
      q.x /= wq;
      q.y /= wq;
      q.z /= wq;
    }
    if (count > 0) {
      const point d = Sub(q, item.verts[count - 1]);
      if (Dot(d, d) <= kNearSame) return true;
    }
    if (count >= kHideMaxVerts) return false;
    item.verts[count] = q;
    item.edges[count] = flag;
    st.normals[count] = normal;
    ++count;
    return true;
  };
  const int32_t n = std::clamp(VertexCount(poly), 0, kPolyMaxVerts);
  for (int32_t k = 0; k < n; ++k) {
    point a, b;
    double wa = 1, wb = 1;
    pnt4_xform(T, poly.poly.verts[k], a, wa, 1.0);
    pnt4_xform(T, poly.poly.verts[(k + 1) % n], b, wb, 1.0);
    const int32_t r = seg_clipz(a, b, wa, c.eye_dist, wb);
    if (r == -1) continue;
    const point na = normalsPresent ? point(normals.poly.verts[k]) : point{0, 0, 0};
    const point nb = normalsPresent ? point(normals.poly.verts[(k + 1) % n]) : point{0, 0, 0};
    if (!append(a, wa, poly.poly.edgeflags[k], na)) return false;
    if (r == 2 && !append(b, wb, 1, nb)) return false;
  }
  item.count = count;
  return count >= 3;
}

bool QsProjectPolygon(QsState& st, HideItem& item, const EntRecord& poly, const mat4& T, bool normalsPresent,
                      const EntRecord& normals) {
  const int32_t n = std::clamp(VertexCount(poly), 0, kPolyMaxVerts);
  if (st.ctx.view_mode == 3) {
    if (!QsNearClipPolygon(st, item, poly, T, normalsPresent, normals)) return false;
  } else {
    for (int32_t k = 0; k < n; ++k) {
      pnt_xform(poly.poly.verts[k], item.verts[k], T);
      item.edges[k] = poly.poly.edgeflags[k];
      st.normals[k] = normalsPresent ? point(normals.poly.verts[k]) : point{0, 0, 0};
    }
    item.count = n;
  }
  if (normalsPresent) {
    point origin;
    pnt_xform(point{0, 0, 0}, origin, T);
    for (int32_t k = 0; k < item.count; ++k) {
      point m;
      pnt_xform(st.normals[k], m, T);
      st.normals[k] = Sub(m, origin);
    }
  }
  const lgl_addr source = poly.addr;  // by value: the record is packed
  item.source = source;
  const int32_t m = item.count;
  if (m == 3) {
    item.convex = 1;
  } else {
    bool pos = false, other = false;
    for (int32_t k = 0; k < m; ++k) {
      const point prev = item.verts[(k + m - 1) % std::max(m, 1)];
      const point cur = item.verts[k];
      const point next = item.verts[(k + 1) % std::max(m, 1)];
      const double z = Cross(Sub(cur, prev), Sub(next, cur)).z;
      (z > 0 ? pos : other) = true;
    }
    item.convex = pos && other ? 0 : 1;
  }
  return true;
}

void QsToPixels(QsState& st, const HideItem& item, bool normalsPresent, QsPixels& out) {
  view_setup();
  // Working loop in pixels, with its normals and edge flags.
  int32_t n = std::clamp(item.count, 0, kHideMaxVerts);
  static double X[2][kHideMaxVerts], Y[2][kHideMaxVerts], Z[2][kHideMaxVerts];
  static point Nm[2][kHideMaxVerts];
  static uint8_t E[2][kHideMaxVerts];
  const bool viaPix = draw_rects.active < 4;
  for (int32_t k = 0; k < n; ++k) {
    double px = 0, py = 0;
    const point v = item.verts[k];
    if (viaPix) {
      view_dwg_to_pix(px, py, v.x, v.y);
      px += st.left;
      py += st.top;
    } else {
      view_dwg_to_dev(px, py, v.x, v.y);
    }
    X[0][k] = std::nearbyint(std::clamp(px, -2147483647.0, 2147483647.0));
    Y[0][k] = std::nearbyint(std::clamp(py, -2147483647.0, 2147483647.0));
    Z[0][k] = v.z;
    E[0][k] = item.edges[k];
    Nm[0][k] = normalsPresent ? st.normals[k] : point{0, 0, 0};
  }
  // Four passes against the rectangle: x >= left, x <= right, y >= top,
  // y <= bottom; each keeps at most 36 points.
  int32_t src = 0;
  for (int32_t pass = 0; pass < 4 && n > 0; ++pass) {
    const int32_t dst = 1 - src;
    const bool alongX = pass < 2;
    const double bound = pass == 0 ? st.left : pass == 1 ? st.right : pass == 2 ? st.top : st.bottom;
    const bool upper = pass == 1 || pass == 3;
    int32_t m = 0;
    for (int32_t k = 0; k < n && m < kQsMaxSendVerts; ++k) {
      const int32_t q = (k + 1) % n;
      const double pa = alongX ? X[src][k] : Y[src][k];
      const double qa = alongX ? X[src][q] : Y[src][q];
      const bool inside = upper ? pa <= bound : pa >= bound;
      if (inside) {
        X[dst][m] = X[src][k];
        Y[dst][m] = Y[src][k];
        Z[dst][m] = Z[src][k];
        Nm[dst][m] = Nm[src][k];
        E[dst][m] = E[src][k];
        ++m;
      }
      if (std::fabs(qa - pa) > kClipSlack && m < kQsMaxSendVerts) {
        const double t = (bound - pa) / (qa - pa);
        if (t > 0 && t < 1) {
          X[dst][m] = X[src][k] + (X[src][q] - X[src][k]) * t;
          Y[dst][m] = Y[src][k] + (Y[src][q] - Y[src][k]) * t;
          Z[dst][m] = Z[src][k] + (Z[src][q] - Z[src][k]) * t;
          const point a = Nm[src][k], b = Nm[src][q];
          Nm[dst][m] = point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
          E[dst][m] = inside && E[src][k] ? 1 : 0;
          ++m;
        }
      }
    }
    n = m;
    src = dst;
  }
  out.n = n;
  for (int32_t k = 0; k < n; ++k) {
    // Device units already count y upwards, as the rasteriser's scanlines
    // do: no turn of the axis is needed here.
    out.x[k] = X[src][k];
    out.y[k] = Y[src][k];
    out.z[k] = st.depthOn ? st.depthScale * Z[src][k] / 1000.0 + st.depthOffset : 32767.0;
    out.normal[k] = Nm[src][k];
    out.edge[k] = E[src][k];
  }
}

void QsEmitPolygon(QsState& st, QsPixels& px, int32_t flag, int32_t convex, const int32_t* perVertex,
                   int32_t edgeColour, int32_t shadeColour, bool shadeIndex) {
  if (st.passCode == kQsMeasure) {
    for (int32_t k = 0; k < px.n; ++k) {
      if (!st.rangeKnown) {
        st.zmin = st.zmax = px.z[k];
        st.rangeKnown = true;
      }
      st.zmin = std::min(st.zmin, px.z[k]);
      st.zmax = std::max(st.zmax, px.z[k]);
    }
    return;
  }
  if ((st.passCode == kQsMarkVoids || st.passCode == kQsUnmarkVoids) && flag == 0) return;
  if (px.n == 0) return;
  st.f[5] = st.passCode == kQsMarkVoids ? 1 : 0;
  st.f[6] = st.passCode == kQsUnmarkVoids ? 1 : 0;
  st.f[2] = convex;
  switch (st.renderStyle) {
    case 0:
      st.f[7] = 1;
      edgeColour = 0;
      break;
    case 1:
      st.f[7] = 0;
      st.f[0] = 1;
      break;
    case 2:
      st.f[7] = 1;
      break;
    case 3:
      st.f[7] = 1;
      st.f[3] = 0;
      shadeColour = 0;
      shadeIndex = false;
      break;
    default:
      edgeColour = 0;
  }
  QsStyle style = QsStyleBytes(st.f, shadeColour, edgeColour);
  if (shadeIndex) style.bytes[3] |= kQsStyleShadeIndex;
  QsPixelPolygon poly;
  poly.n = px.n;
  for (int32_t k = 0; k < px.n; ++k) {
    poly.x[k] = px.x[k];
    poly.y[k] = px.y[k];
    poly.z[k] = px.z[k];
  }
  QsSendPolygon(poly, px.edge, style, perVertex);
}

void QsTessCallback(PipeCtx& /*c*/, const EntRecord& poly, const EntRecord& normals, uint8_t /*solid*/,
                    uint8_t /*curved*/, uint8_t normalsPresent, const mat4* transform) {
  QsState* st = QsCurrentState;
  if (!st) return;
  PollBreak();
  if (SvHideAbort() != 0) return;
  mat4 T;
  if (transform)
    T = *transform;
  else
    setident(T);
  switch (PolyRole(poly)) {
    case kPolyRoleOutline: Outline(*st, poly, T); break;
    case kPolyRoleFace: Face(*st, poly, normals, normalsPresent != 0, T); break;
    case kPolyRoleCutOut: Void(*st, poly, normals, normalsPresent != 0, T); break;
    default: break;
  }
}

void QuickShadeRun(ModeRecord& mode, int32_t lightSelector, int32_t renderStyle, uint8_t smooth, uint8_t cull) {
  static QsState st;
  ResetState(st);
  SetSvHideAbort(0);
  st.renderStyle = renderStyle;
  st.lightSelector = lightSelector;
  st.depthOn = true;
  st.f[3] = smooth && QsCanSmooth && renderStyle != 3 ? 1 : 0;
  st.f[4] = QsCanSmoothB ? st.f[3] : 0;
  SwitchGuard guard(cull);
  QsCurrentState = &st;
  st.matrix = TessMatrix();
  st.matrixSingular = Singular(st.matrix);

  int32_t total = 0;
  {
    ModeRecord walk = mode;
    lgl_addr at;
    EntRecord e;
    for (ent_first(at, walk); ent_get(e, at, false);) {
      ent_next(at, e, walk);
      if (isEntType3d(e.kind) && !ent_ispspace(e, false)) ++total;
    }
  }
  SetSvHideEntTotal(total);

  bool frameBegun = false;
  for (int32_t pass = 1; pass <= 2 && SvHideAbort() == 0 && !st.matrixSingular;) {
    ProgressStart();
    PrepareContext(st);
    SetSvHideFaceGroups(NilAddr());
    SetSvHideEdgeGroups(NilAddr());
    st.passCode = pass == 1 ? kQsMeasure : kQsDraw;
    QsViewSetup(st);
    g_progress.text = msg_get(pass == 1 ? kMsgMeasuring : kMsgDrawing);
    if (pass == 2) frameBegun = true;
    if (pass == 2 && SvHideAbort() == 0) {
      if (!QsDriverBeginFrame() || !QsDriverPackOff() || !QsDriverSync()) {
        SetSvHideAbort(1);
        break;
      }
    }
    if (SvHideAbort() == 0) {
      g_progress.at = g_progress.text.size();
      g_progress.text += msg_get(kMsgProgress);
      SetSvHideItemTotal(0);
      SetSvHideEntDone(0);
      SetSvHideWriteFailed(0);
      SetSvHideAbort(0);
      lyr_endgroup(SavevarCurrentLayer());
      ModeRecord walk = mode;
      lgl_addr at;
      EntRecord e;
      ent_first(at, walk);
      ProgressStep();
      while (SvHideAbort() == 0 && ent_get(e, at, true)) {
        ent_next(at, e, walk);
        if (!isEntType3d(e.kind) || ent_ispspace(e, false)) continue;
        SetSvHideEntDone(SvHideEntDone() + 1);
        if (pass == 1) {
          poly3_ent(st.ctx, e, st.matrix, &QsTessCallback, 0);
        } else {
          st.currentColour = ColourByte(e.color);
          st.passCode = kQsDraw;
          poly3_ent(st.ctx, e, st.matrix, &QsTessCallback, static_cast<uint8_t>(st.f[3]));
          if (!st.voidBoxEmpty) {
            st.passCode = kQsUnmarkVoids;
            poly3_ent(st.ctx, e, st.matrix, &QsTessCallback, 0);
          }
        }
        ProgressStep();
        PollBreak();
      }
    }
    st.passCode = kQsDraw;
    if (SvHideAbort() == 0) ++pass;
  }
  if (frameBegun && !QsDriverClose()) SetSvHideAbort(1);
  if (SvHideAbort() == 0 && !st.matrixSingular) ProgressStep();
}

void QuickShadeEntity(const EntRecord& e, int32_t fillColour, int32_t edgeColour) {
  static QsState st;
  ResetState(st);
  st.passCode = kQsDraw;
  st.lightSelector = 2;
  st.depthOn = false;
  static EntRecord copy;
  copy = e;
  copy.color = fillColour;
  st.currentColour = ColourByte(edgeColour);
  st.matrix = TessMatrix();
  st.matrixSingular = Singular(st.matrix);
  PrepareContext(st);
  QsViewSetup(st);
  SetSvHideWriteFailed(0);
  SetSvHideAbort(0);
  if (!isEntType3d(copy.kind)) return;
  // The run closes its frame before it returns: the entity is drawn into a
  // frame of its own over the active drawing rectangle.
  QsDriverOpen();
  if (!QsDriverBeginFrame()) {
    QsDriverClose();
    return;
  }
  QsCurrentState = &st;
  st.renderStyle = 2;
  poly3_ent(st.ctx, copy, st.matrix, &QsTessCallback, 0);
  if (!st.voidBoxEmpty) {
    st.passCode = kQsUnmarkVoids;
    poly3_ent(st.ctx, copy, st.matrix, &QsTessCallback, 0);
  }
  QsCurrentState = nullptr;
  QsDriverClose();
}

}  // namespace krvn
