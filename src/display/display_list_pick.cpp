#include "display/display_list_pick.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/messages.h"
#include "database/attributes.h"
#include "database/entity_store.h"
#include "display/cached_drawing.h"
#include "display/drawing_surface.h"
#include "display/entity_pick.h"
#include "display/line_marker_output.h"
#include "display/line_output.h"
#include "display/view_window.h"
#include "geometry/constants.h"
#include "geometry/polygon_set.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

HoverHighlighter g_defaultHover;
HoverHighlighter* g_hover = nullptr;

KRVN_GLOBAL_RESET([] { g_hover = nullptr; });

// A walk stops once the hover has made this many highlight outputs.
constexpr int32_t kMaxHoverOutputs = 100;

point P3(const Point2D& p) { return point{p.x, p.y, 0}; }

bool Near(const DLEntity& d, const point& p, double r) {
  return p.x >= d.ext_min.x - r && p.x <= d.ext_max.x + r && p.y >= d.ext_min.y - r && p.y <= d.ext_max.y + r;
}

// Hands every segment of a vector object to fn; true when fn ended the
// walk.
template <typename Fn>
bool VectorSegments(const TDLVectorData& v, Fn&& fn) {
  switch (v.Tag()) {
    case DLTag::Point: {
      const point p = P3(static_cast<const TDLPoint&>(v).At());
      return fn(p, p);
    }
    case DLTag::Line: {
      Point2D a;
      Point2D b;
      static_cast<const TDLLine&>(v).Ends(a, b);
      return fn(P3(a), P3(b));
    }
    case DLTag::PolyPolygon:
    case DLTag::Hatch: {
      const auto& pp = static_cast<const TDLPolyPolygon&>(v);
      int32_t at = 0;
      for (int32_t r = 0; r < pp.run_count; ++r) {
        const int32_t n = std::min(pp.RunLength(r), pp.vertex_count - at);
        if (n <= 0) break;
        for (int32_t i = 1; i < n; ++i)
          if (fn(P3(pp.Vertex(at + i - 1)), P3(pp.Vertex(at + i)))) return true;
        at += n;
      }
      return false;
    }
    default: return false;
  }
}

struct Walk {
  DLWalkFn callback;
  DLPickReq& req;
  double r;
  const DLEntity* top = nullptr;

  bool Seg(const point& a, const point& b) { return callback(2, top, a, b, req) != 0; }

  // Tests the fill for holding the point; only the first fill counts.
  void FillHit(const TDLRasterFillData& f) {
    const DrawingSurface* s = ActiveSurface();
    if (!req.want_fill || (s && s->fill_pick_off)) return;
    Tgpc_polygon set;
    for (int32_t k = 0; k < static_cast<int32_t>(f.contours.size()); ++k) {
      set.NewContour();
      for (int32_t i = 0; i < f.contours[static_cast<size_t>(k)].count; ++i) {
        const Point2D v = f.Vertex(k, i);
        set.AddVertex(v.x, v.y);
      }
    }
    if (!set.PointInside(req.cursor.x, req.cursor.y, fuzz, true)) return;
    EntRecord e;
    const lgl_addr a = top->address;
    if (isnil(a) || !ent_get(e, a, false) || !mode_pick_accepts(e, req.mode)) return;
    req.fill_hit = a;
    req.want_fill = 0;
  }

  bool Fill(const TDLRasterFillData& f) {
    for (int32_t k = 0; k < static_cast<int32_t>(f.contours.size()); ++k) {
      const int32_t n = f.contours[static_cast<size_t>(k)].count;
      if (n <= 0) continue;
      for (int32_t i = 1; i < n; ++i)
        if (Seg(P3(f.Vertex(k, i - 1)), P3(f.Vertex(k, i)))) return true;
      const point first = P3(f.Vertex(k, 0));
      const point last = P3(f.Vertex(k, n - 1));
      if (!samepnt2(first, last, fuzz) && Seg(last, first)) return true;
    }
    FillHit(f);
    return false;
  }

  bool TextBox(const TDLTxtBoxInfo& t) {
    int32_t at = 0;
    for (int32_t r = 0; r < 4; ++r) {
      const int32_t n = t.run_lengths[r];
      for (int32_t i = 1; i < n; ++i)
        if (Seg(P3(t.Vertex(at + i - 1)), P3(t.Vertex(at + i)))) return true;
      at += n;
    }
    return false;
  }

  bool Entity(const DLEntity& d) {
    const auto seg = [&](const point& a, const point& b) { return Seg(a, b); };
    if (d.main && VectorSegments(*d.main, seg)) return true;
    if (dl_lean_line(d) && VectorSegments(dl_plain_line_of(d), seg)) return true;
    for (int32_t i = 0; i < d.ChildCount(); ++i) {
      const TDLObject* o = d.Child(i);
      bool stop = false;
      switch (o->Tag()) {
        case DLTag::Entity: {
          const auto& child = *static_cast<const DLEntity*>(o);
          if (Near(child, req.cursor, r)) stop = Entity(child);
          break;
        }
        case DLTag::Point:
        case DLTag::Line:
        case DLTag::PolyPolygon:
        case DLTag::Hatch:
          stop = VectorSegments(*static_cast<const TDLVectorData*>(o),
                                [&](const point& a, const point& b) { return Seg(a, b); });
          break;
        case DLTag::TextBox: stop = TextBox(*static_cast<const TDLTxtBoxInfo*>(o)); break;
        case DLTag::Fill: stop = Fill(*static_cast<const TDLRasterFillData*>(o)); break;
        case DLTag::RefInfo: break;
      }
      if (stop) return true;
    }
    return false;
  }
};

double SegDist(const point& a, const point& b, const point& p) { return std::sqrt(dis_from_seg(a, b, p)); }

int32_t NearestCb(int32_t type, const DLEntity* d, const point& a, const point& b, DLPickReq& req) {
  if (type == 1) {
    req.best_dist = req.aperture;
    req.hit = 0;
    req.half_pixel = std::fabs(ScreenBox.pixel * 0.5);
    req.best = NilAddr();
    req.fill_hit = NilAddr();
    return 0;
  }
  if (type != 2 || !d) return 0;
  const double dist = SegDist(a, b, req.cursor);
  // Point markers win against lines through them: two pixels of bonus.
  const double test = d->kind == kEntPoint ? dist - 4 * req.half_pixel : dist;
  if (!(test < req.best_dist)) return 0;
  const lgl_addr addr = d->address;
  const lgl_addr best = req.best;
  bool ok = req.hit && eq_lgl_addr(addr, best);
  if (!ok && !isnil(addr)) {
    EntRecord e;
    ok = ent_get(e, addr, false) && mode_pick_accepts(e, req.mode);
  }
  if (ok) {
    req.best = addr;
    req.hit = 1;
    req.best_dist = dist;
  }
  return 0;
}

// The hint text of a 3D entity: its view, link and file attributes.
std::string HintText(const EntRecord& e) {
  static const struct {
    const char* name;
    int32_t label;
  } kLines[] = {{"KV-LVIEW", 4902}, {"KV_URL", 4903}, {"KV_FILE", 4904}};
  std::string text;
  for (const auto& l : kLines) {
    AtrRecord r;
    if (!atr_findin(AddrSpaceFromId(e.space), e.atrfirst, l.name, r)) continue;
    std::string value;
    atr_2str(r, value, 255);
    text += "\r" + msg_get(l.label) + value;
  }
  return text;
}

// The base height of the kinds whose fill outline is highlighted.
double BaseHeight(const EntRecord& e) {
  switch (e.kind) {
    case kEntCircle:
    case kEntArc: return e.circle.z1;
    case kEntEllipse: return e.ellipse.z1;
    case kEntPolygon:
    case kEntSlab: return e.poly.verts[0].z;
    case kEntPolyline: return e.pline.z1;
    default: return 0;
  }
}

void FillOutline(const DLEntity& d, const EntRecord& e, DLPickReq& req) {
  if (SvViewMode() != 0 || !Savevar.Flag(350)) return;
  const int32_t k = d.kind;
  if (!(k == 2 || k == 4 || k == 6 || k == 14 || k == 23 || k == 25)) return;
  if (d.ChildCount() == 0) return;
  const TDLObject* first = d.Child(0);
  if (first->Tag() != DLTag::PolyPolygon && first->Tag() != DLTag::Hatch) return;
  const double z = BaseHeight(e);
  VectorSegments(*static_cast<const TDLVectorData*>(first), [&](const point& a, const point& b) {
    Hover().Segment(a, b, z, req.drawn, req.aperture, req.context);
    return false;
  });
}

int32_t HoverCb(int32_t type, const DLEntity* d, const point& a, const point& b, DLPickReq& req) {
  if (type == 1) {
    req.hit = 0;
    req.best = NilAddr();
    req.fill_hit = NilAddr();
    return 0;
  }
  if (type != 2 || !d) return 0;
  if (!(SegDist(a, b, req.cursor) < req.aperture)) return 0;
  const lgl_addr addr = d->address;
  const lgl_addr best = req.best;
  if (eq_lgl_addr(addr, best)) return 1;
  req.best = addr;
  EntRecord e;
  if (isnil(addr) || !ent_get(e, addr, false) || !mode_pick_accepts(e, req.mode)) return 1;
  HoverHighlighter& h = Hover();
  const int32_t kind = e.kind;
  const bool plan = SvViewMode() == 0;
  if (kind == kEntXRef || kind == kEntSymbol) {
    const bool dragShown = (std::abs(drag_mode) == 112 || std::abs(drag_mode) == 113 || std::abs(drag_mode) == 1003) &&
                           SavevarModifierCursor();
    if (h.InferenceOn() && !dragShown && h.DynamicSnapOn() && (kind == kEntSymbol || h.DynamicSnapIntoRefs()) &&
        h.ShiftHeld()) {
      h.HideHint();
      req.hit = 0;
      req.best = NilAddr();
      req.fill_hit = NilAddr();
      return 0;
    }
    if (h.InstanceClipped(e) && plan) h.Highlight(HoverFamily::Clip, e, *d, req.context, req, req.drawn);
    if (kind == kEntSymbol) {
      h.Highlight(HoverFamily::Symbol, e, *d, req.context, req, req.drawn);
    } else if (!(req.xref_check && !h.DynamicSnapIntoRefs())) {
      h.Highlight(HoverFamily::XRef, e, *d, req.context, req, req.drawn);
    }
  } else if (kind == kEntPolyline && !ent_hasarrow(e)) {
    const mat4 m = e.matrix;
    h.Highlight(mat_isident(m) ? HoverFamily::Polyline : HoverFamily::Entity, e, *d, req.context, req, req.drawn);
    FillOutline(*d, e, req);
  } else if (ent_isobject(e)) {
    h.Highlight(HoverFamily::Object, e, *d, req.context, req, req.drawn);
  } else if ((kind >= 1 && kind <= 5) || (kind >= 8 && kind <= 10) || kind == kEntEllipse || !plan) {
    h.Highlight(HoverFamily::Entity, e, *d, req.context, req, req.drawn);
    FillOutline(*d, e, req);
  } else {
    h.Hint(HintText(e), e, *d, req.context, req, req.drawn);
    FillOutline(*d, e, req);
  }
  req.hit = 1;
  return 1;
}

// The default highlight: the cached segments in XOR through the pipeline,
// one output each.
void XorSegment(PipeCtx& c, point a, point b, int32_t& drawn) {
  PipeCtx x;
  std::memcpy(static_cast<void*>(&x), &c, sizeof x);
  x.view_mode = 0;
  x.xform_depth = 0;
  if (!x.line_out) x.line_out = pipe_default_sink;
  PipePen pen{};
  pen.colour = highlight_colour;
  pen.ltype = 1;
  pen.weight = 1;
  mat4 m;
  setident(m);
  pipe_line(x, a, b, m, pen, 2, nullptr);
  ++drawn;
}

void XorEntity(const DLEntity& d, PipeCtx& c, int32_t& drawn) {
  auto draw = [&](const point& a, const point& b) {
    XorSegment(c, a, b, drawn);
    return false;
  };
  if (d.main) VectorSegments(*d.main, draw);
  if (dl_lean_line(d)) VectorSegments(dl_plain_line_of(d), draw);
  for (int32_t i = 0; i < d.ChildCount(); ++i) {
    const TDLObject* o = d.Child(i);
    switch (o->Tag()) {
      case DLTag::Entity: XorEntity(*static_cast<const DLEntity*>(o), c, drawn); break;
      case DLTag::Point:
      case DLTag::Line:
      case DLTag::PolyPolygon:
      case DLTag::Hatch: VectorSegments(*static_cast<const TDLVectorData*>(o), draw); break;
      default: break;
    }
  }
}

}  // namespace

void HoverHighlighter::Highlight(HoverFamily /*family*/, const EntRecord& /*e*/, const DLEntity& cached,
                                 PipeCtx& c, DLPickReq& /*req*/, int32_t& drawn) {
  XorEntity(cached, c, drawn);
}

void HoverHighlighter::Segment(point a, point b, double z, int32_t& drawn, double /*aperture*/, PipeCtx& c) {
  a.z = z;
  b.z = z;
  XorSegment(c, a, b, drawn);
}

void HoverHighlighter::Hint(const std::string& /*text*/, const EntRecord& e, const DLEntity& cached, PipeCtx& c,
                            DLPickReq& req, int32_t& drawn) {
  Highlight(HoverFamily::Entity, e, cached, c, req, drawn);
}

HoverHighlighter& Hover() { return g_hover ? *g_hover : g_defaultHover; }

HoverHighlighter* SetHoverHighlighter(HoverHighlighter* h) {
  HoverHighlighter* old = g_hover ? g_hover : &g_defaultHover;
  g_hover = h;
  return old;
}

void dl_walk(KVDispList& l, DLWalkFn callback, DLPickReq& req) {
  dd_setup(draw_data, &req.context);
  callback(1, nullptr, req.cursor, req.cursor, req);
  Walk w{callback, req, 2.1 * req.aperture};
  const point p = req.cursor;
  // True when the walk ends at this slot.
  const auto visit = [&](int32_t i) {
    const DLEntity* d = l.slot_list[i];
    if (!d || !Near(*d, p, w.r) || dl_visibility(*d) <= 0) return false;
    w.top = d;
    return w.Entity(*d);
  };
  // Only the slots whose boxes meet the widened cursor can pass Near; they
  // come in ascending order, so ties go to the same entity as a walk of
  // every slot. The area is a little wider than Near's so that rounding
  // never loses one; Near still decides.
  const double reach = w.r + 1e-9 * (w.r + std::fabs(p.x) + std::fabs(p.y));
  const Point2D lo{p.x - reach, p.y - reach};
  const Point2D hi{p.x + reach, p.y + reach};
  if (!std::isfinite(reach) || l.spatial.Covers(lo, hi)) {
    for (int32_t i = 0; i < l.slot_list.Count() && req.drawn <= kMaxHoverOutputs; ++i)
      if (visit(i)) break;
  } else {
    std::vector<int32_t> near;
    l.spatial.Query(lo, hi, near);
    for (const int32_t i : near) {
      if (req.drawn > kMaxHoverOutputs) break;
      if (i >= 0 && i < l.slot_list.Count() && visit(i)) break;
    }
  }
  callback(3, nullptr, req.cursor, req.cursor, req);
}

bool dl_pick_near(KVDispList& l, const ModeRecord& mode, point p, double aperture, lgl_addr& addr) {
  DLPickReq req;
  std::memset(static_cast<void*>(&req), 0, sizeof req);
  req.cursor = p;
  req.mode = mode;
  req.aperture = aperture;
  req.want_fill = 1;
  pipe_init(req.context);
  dl_walk(l, NearestCb, req);
  if (req.hit) {
    addr = req.best;
    return true;
  }
  const lgl_addr fill = req.fill_hit;
  if (!isnil(fill)) {
    addr = fill;
    return true;
  }
  addr = NilAddr();
  return false;
}

bool dl_hover(KVDispList& l, const ModeRecord& mode, point p, double aperture, int32_t& drawn, const PipeCtx& c,
              bool xrefCheck) {
  DLPickReq req;
  std::memset(static_cast<void*>(&req), 0, sizeof req);
  req.cursor = p;
  req.mode = mode;
  req.aperture = aperture;
  req.want_fill = 1;
  std::memcpy(static_cast<void*>(&req.context), &c, sizeof req.context);
  req.drawn = drawn;
  req.xref_check = xrefCheck;
  dl_walk(l, HoverCb, req);
  drawn = req.drawn;
  return req.hit != 0;
}

}  // namespace krvn
