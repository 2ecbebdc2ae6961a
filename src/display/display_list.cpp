#include "display/display_list.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "display/cached_drawing.h"
#include "display/drawing_surface.h"
#include "geometry/vectors.h"
#include "platform/dialogs.h"
#include "platform/threads.h"
#include "style_tables/fills/fill_attributes.h"
#include "style_tables/linetypes/line_type_table.h"

namespace krvn {

namespace {

// Segments of a run never exceed this many vertices.
constexpr int32_t kMaxRun = 100;
// Attribute chains longer than this are damaged.
constexpr int32_t kMaxAttributeWalk = 100000;

bool Finite2(double x1, double y1, double x2, double y2) {
  return std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2);
}

}  // namespace

// ---- the list ---------------------------------------------------------------------

void TStackState::SetActive(bool on) {
  state = on ? kDLActive : kDLOff;
  saved_state = state;
}

KVDispList::KVDispList(DrawingSurface* owner) : window(owner) {
  use_box_on_scroll = Read_Ini_Bool("Display List", "UseBoxOnScroll", true);
}

namespace {

// The slot the last entity opened in a list was given: closing it then
// needs no second look-up in the index. Only SlotFor gives an address a
// slot, and only clearing or destroying the list takes slots away, which
// forget it.
struct LastSlot {
  const KVDispList* list = nullptr;
  lgl_addr addr{-1, 0};
  int32_t slot = -1;
};
LastSlot g_lastSlot;

const GlobalResetRegistration kResetLastSlot([] { g_lastSlot = LastSlot{}; });

void ForgetLastSlot(const KVDispList& l) {
  if (g_lastSlot.list == &l) g_lastSlot = LastSlot{};
}

}  // namespace

KVDispList::~KVDispList() {
  ForgetLastSlot(*this);
  // Entities still open belong to the first level's entity.
  if (!idle && !levels.empty()) delete levels[0].entity;
  for (auto& s : saved)
    if (s && !s->idle && !s->levels.empty()) delete s->levels[0].entity;
  slot_list.Clear();
}

KVDispList* ActiveDispList() {
  DrawingSurface* s = ActiveSurface();
  return s ? s->display_list.get() : nullptr;
}

namespace {

bool HasBackBuffer(const KVDispList& l) { return l.window && l.window->has_back_buffer; }

// The slot of a listed address, listing it with a new empty slot when it
// is not yet.
int32_t SlotFor(KVDispList& l, lgl_addr a) {
  if (g_lastSlot.list == &l && eq_lgl_addr(g_lastSlot.addr, a) && g_lastSlot.slot < l.slot_list.Count())
    return g_lastSlot.slot;
  const int32_t slot = l.index.Deferring() ? l.slot_list.Add() : l.index.FindOrAdd(a, l.slot_list);
  g_lastSlot = LastSlot{&l, a, slot};
  return slot;
}

bool EntHasVisibleAttribute(const EntRecord& e) {
  const lgl_addr first = e.atrfirst;
  if (isnil(first)) return false;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  lgl_addr a = first;
  for (int32_t n = 0; n < kMaxAttributeWalk && !isnil(a); ++n) {
    AtrRecord r;
    if (!ReadAttribRecord(r, space, a)) return false;
    if (r.visible) return true;
    const lgl_addr next = r.next;
    if (eq_lgl_addr(next, a)) return false;
    a = next;
  }
  return false;
}

// The scale of entry i of the drawing's scale list.
double ScaleAt(int32_t i) { return ScaleEntryFactor(i); }

// Copies the layer's scale limits into d (see the scale-limits rules):
// cached per layer address.
void LayerScaleLimits(KVDispList& l, const EntRecord& e, DLEntity& d) {
  const lgl_addr layer = e.layer;
  const int32_t at = LyrAddrList_IndexOf(l.scale_cache, layer);
  if (at >= 0) {
    const TLyrAddrObj* o = l.scale_cache.Items(at);
    const uint16_t n = o->Flag3 != 0 ? dl_scale_limits_number(o->Value1, o->Value2) : 0;
    // A table full (ten thousands of scale lists in one run) shows the
    // entity at every scale rather than never.
    d.limits_on = n != 0;
    d.scale_limits = n;
    d.min_on = n != 0 && o->Value1 != 0.0;
    d.max_on = n != 0 && o->Value2 != 0.0;
    return;
  }
  LyrRecord r;
  if (!ReadLayerRecord(AddrSpaceFromId(e.space), layer, r)) return;
  bool hasMin = false;
  bool hasMax = false;
  AtrRecord minAtr;
  AtrRecord maxAtr;
  lyr_getminmaxscale(r, hasMin, hasMax, minAtr, maxAtr);
  // A damaged layer may name a scale the list does not have: that limit
  // does not apply.
  const int32_t count = std::min(SavevarScaleCount(), kScaleEntries);
  bool limited = false;
  double minScale = 0;
  double maxScale = 0;
  if (hasMin) {
    const int32_t i = minAtr.value.intVal;
    if (i >= 1 && i <= count) {
      limited = true;
      minScale = i == count ? ScaleAt(i) : (ScaleAt(i) + ScaleAt(i + 1)) / 2;
    }
  }
  if (hasMax) {
    const int32_t j = maxAtr.value.intVal;
    if (j >= 1 && j <= count) {
      limited = true;
      maxScale = j == 1 ? ScaleAt(j) : (ScaleAt(j) + ScaleAt(j - 1)) / 2;
    }
  }
  LyrAddrList_Add(l.scale_cache, layer, limited, false, false, minScale, maxScale);
  const uint16_t n = limited ? dl_scale_limits_number(minScale, maxScale) : 0;
  d.limits_on = n != 0;
  d.scale_limits = n;
  d.min_on = n != 0 && minScale != 0.0;
  d.max_on = n != 0 && maxScale != 0.0;
}

// The pen-table slot of the entity's user window style (28 and up) in its
// drawing's table: the pen made once per distinct pattern. 0 (the plain
// pen) for a style the drawing lacks or a full table.
int32_t UserPenSlot(KVDispList& l, const EntRecord& e) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  const WinLineStyle* w = WinLineStyleSlot(space ? space : ActiveAddrSpace(), e.winltype);
  if (!w || w->count <= 0) return 0;
  const int32_t count = std::min(w->count, static_cast<int32_t>(w->dashes.size()));
  const std::vector<int32_t> dashes(w->dashes.begin(), w->dashes.begin() + count);
  for (int32_t slot = kBuiltinPenStyles; slot < l.pens.Count(); ++slot) {
    const PenStyle* p = l.pens.Item(slot);
    if (p && p->flags == w->style && p->dashes == dashes) return slot;
  }
  if (l.pens.Count() > 255) return 0;
  l.user_pens.push_back(PenStyle{w->number, count, w->style, w->name, dashes});
  return l.pens.Add(&l.user_pens.back());
}

int32_t PatternLen(const EntRecord& e, const PipeCtx& c) {
  double f = e.factor;
  if (!std::isfinite(f)) f = 8.0;
  const double r = c.printing ? PrintResolution() : 100.0;
  const double v = std::trunc(r * f / 32);
  if (!std::isfinite(v) || v < 0) return 0;
  return v > 65535 ? 65535 : static_cast<int32_t>(v);
}

// The poly-polygon build: runs of 2 to 100 vertices joining segments whose
// start equals the previous end exactly.
template <typename T>
T* BuildRuns(uint8_t format, const std::vector<DLSeg>& segs) {
  const int32_t n = static_cast<int32_t>(segs.size());
  // One scratch for every build: closing an entity's record allocates
  // nothing but the record itself.
  static std::vector<int32_t> runs;
  runs.clear();
  int32_t vertices = 0;
  for (int32_t i = 0; i < n; ++i) {
    const DLSeg& s = segs[static_cast<size_t>(i)];
    if (i > 0 && runs.back() < kMaxRun && s.x1 == segs[static_cast<size_t>(i - 1)].x2 &&
        s.y1 == segs[static_cast<size_t>(i - 1)].y2) {
      ++runs.back();
      ++vertices;
    } else {
      runs.push_back(2);
      vertices += 2;
    }
  }
  T* pp = new T(format, vertices, static_cast<int32_t>(runs.size()));
  int32_t v = 0;
  // Vertices: walk the runs again, segment by segment.
  size_t seg = 0;
  for (size_t r = 0; r < runs.size(); ++r) {
    pp->SetRunLength(static_cast<int32_t>(r), runs[r]);
    const DLSeg& first = segs[seg];
    pp->SetVertex(v++, first.x1, first.y1);
    pp->SetVertex(v++, first.x2, first.y2);
    ++seg;
    for (int32_t j = 2; j < runs[r]; ++j) {
      const DLSeg& s = segs[seg++];
      pp->SetVertex(v++, s.x2, s.y2);
    }
  }
  return pp;
}

}  // namespace

namespace {

constexpr DLLineRow kRecordRow{std::numeric_limits<double>::quiet_NaN(), 0, 0, 0, 0, 0, 0, 0};

}  // namespace

DLLineRow dl_row_of(const DLEntity* d) {
  if (!d || d->kind == kEntConstLine || d->kind == kEntSymbol || !d->plain_line || d->children || d->limits_on ||
      (d->main && (d->main->Tag() != DLTag::Line || d->main->format != kDLDouble)))
    return kRecordRow;
  const int32_t pattern = d->pattern_len;
  if (pattern < std::numeric_limits<int16_t>::min() || pattern > std::numeric_limits<int16_t>::max())
    return kRecordRow;
  const TDLDoubleLine line = dl_plain_line_of(*d);
  const DLLineRow r{line.x1, line.y1, line.x2, line.y2, d->colour, d->width, d->pen_index,
                    static_cast<int16_t>(pattern)};
  if (!dl_same_bits(d->ext_min.x, std::min(r.x1, r.x2)) || !dl_same_bits(d->ext_min.y, std::min(r.y1, r.y2)) ||
      !dl_same_bits(d->ext_max.x, std::max(r.x1, r.x2)) || !dl_same_bits(d->ext_max.y, std::max(r.y1, r.y2)) || !r.Lean())
    return kRecordRow;
  return r;
}

namespace {

// Keeps a slot's row with its record, once the list has rows.
void SetRow(KVDispList& l, int32_t slot, const DLEntity* d) {
  // A walk with threads aside counts once, as it starts.
  if (!l.aside) ++l.changes;
  DLLargeVector<DLLineRow>& rows = l.line_rows;
  if (rows.empty() || slot < 0) return;
  const auto at = static_cast<size_t>(slot);
  if (at >= rows.size()) {
    // Grown by an eighth, as the slots are.
    if (at >= rows.capacity()) rows.reserve(std::max(at + 1, rows.size() + rows.size() / 8 + 1024));
    rows.resize(at + 1, kRecordRow);
  }
  rows[at] = dl_row_of(d);
}

}  // namespace

int32_t dl_ent_vis(KVDispList& l, const EntRecord& e) {
  const DrawingSurface* s = l.window;
  if ((s && s->preview_drawing) || l.state != kDLOff) return 2;
  const DLEntity* d = dl_entity_at(l, e.addr);
  return d ? dl_visibility(*d) : 2;
}

namespace {

// The entry of a piece inside an entity that is not kept: nothing reads it
// once the piece is drawn (the enclosing entry is dropped at its end
// without being shown), so the level's spare is made anew in place, as a
// new entry would be, instead of one taken from the pool per piece and
// handed to the enclosing entry to free.
DLEntity* SpareEntry(KVDispList& l, size_t level) {
  if (l.levels.size() < level + 1) l.levels.resize(level + 1);
  std::unique_ptr<DLEntity>& spare = l.levels[level].spare;
  if (!spare) {
    spare = std::make_unique<DLEntity>();
  } else {
    std::destroy_at(spare.get());
    std::construct_at(spare.get());
  }
  return spare.get();
}

}  // namespace

bool dl_ent_begin(KVDispList& l, const EntRecord& e, const mat4& /*m*/, const PipeCtx& c, bool to_window) {
  if (!l.idle && l.depth + 1 >= 250) return false;
  if (l.idle) l.index.Prefetch(e.addr);  // looked up below, once the record is made
  const bool piece = !l.idle && l.transient;
  DLEntity* d = piece ? SpareEntry(l, static_cast<size_t>(l.depth) + 1) : new DLEntity();
  d->kind = e.kind;
  d->address = lgl_addr{e.addr.page, e.addr.offset};  // the record is packed
  int32_t weight = e.weight;
  const int32_t colour = e.color;
  d->colour = colour;
  if (c.highlight) {
    d->colour = highlight_colour;
    weight = 1;
  }
  const int32_t kind = e.kind;
  d->width = (c.show_weights && weight > 1 && kind != 5 && kind != 10 && kind != 11 && kind != 12)
                 ? static_cast<uint8_t>(std::min(weight, 255))
                 : 1;
  if (kind == kEntText || kind == kEntAtrText) {
    const uint8_t k = e.text.knockout;
    d->knock_out = k != 0;
  }
  d->attrs_first = EntHasVisibleAttribute(e);

  if (l.idle) {
    l.depth = 0;
    const bool retained = to_window && l.state != kDLPaused && addrSpcValid(AddrSpaceFromId(e.space), e.addr) &&
                          dl_rect_listed(l);
    l.transient = retained ? 0 : 1;
    if (retained) {
      SlotFor(l, e.addr);
      if (l.built_proj == kDLNoProjection) l.built_proj = SvViewMode();
      if (!l.view_kept) {
        l.view_at_build = l.view_now;
        l.view_kept = 1;
      }
    }
  } else {
    DLEntity* top = l.levels[0].entity;
    ++l.depth;
    if (l.depth >= l.level_cap) {
      l.level_cap = static_cast<uint8_t>(l.level_cap + 5);
      l.levels.resize(l.level_cap);
    }
    if (top && (top->kind == kEntDimension || (top->kind >= 30 && top->kind <= 45))) d->address = NilAddr();
    if (c.nest_depth > 0) LayerScaleLimits(l, e, *d);
    DLEntity* parent = l.levels[static_cast<size_t>(l.depth - 1)].entity;
    if (parent && !piece) parent->AddChild(d);
  }
  if (l.levels.size() < static_cast<size_t>(l.depth) + 1) l.levels.resize(static_cast<size_t>(l.depth) + 1);
  DLLevel& lv = l.levels[l.depth];
  lv.entity = d;
  lv.pending.clear();
  lv.pen = nullptr;
  l.cur_fill = nullptr;
  d->pattern_len = 0;
  l.idle = 0;

  if (c.highlight) {
    d->pen_index = static_cast<uint8_t>(std::max(highlight_pen_style - 1, 0));
    d->pattern_len = 25;
    return true;
  }
  const int32_t s = e.winltype;
  if (s <= 1 || !c.show_ltypes) {
    d->pen_index = 0;
  } else if (s <= kBuiltinPenStyles) {
    d->pen_index = static_cast<uint8_t>(s - 1);
    d->pattern_len = PatternLen(e, c);
    if (l.transient) lv.pen = l.pens.Item(d->pen_index);
  } else if (const int32_t slot = UserPenSlot(l, e); slot > 0) {
    d->pen_index = static_cast<uint8_t>(slot);
    d->pattern_len = PatternLen(e, c);
    if (l.transient) lv.pen = l.pens.Item(d->pen_index);
  } else {
    d->pen_index = 0;
  }
  return true;
}

bool dl_takes_lines(const KVDispList& l) {
  return !l.idle && !l.replaying && l.levels[l.depth].entity != nullptr;
}

bool dl_add_line(KVDispList& l, point p1, point p2) {
  if (l.idle || l.replaying) return false;
  // Geometry without a position is taken and dropped: neither kept nor
  // drawn.
  if (!Finite2(p1.x, p1.y, p2.x, p2.y)) return true;
  DLLevel& lv = l.levels[l.depth];
  if (!lv.entity) return false;
  lv.entity->Grow(p1.x, p1.y);
  lv.entity->Grow(p2.x, p2.y);
  lv.pending.push_back(DLSeg{p1.x, p1.y, p2.x, p2.y});
  return true;
}

bool dl_add_point(KVDispList& l, point p, int32_t style) {
  if (l.idle || l.replaying || l.transient) return false;
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return true;
  DLEntity* d = l.levels[l.depth].entity;
  if (!d) return false;
  d->AddChild(dl_point_new(l.Format(), p.x, p.y, static_cast<uint8_t>(style)));
  d->Grow(p.x, p.y);
  return true;
}

void dl_add_text_box(KVDispList& l, const point corners[4], const PipeCtx& c, const mat4& m) {
  if (l.idle || l.replaying || l.state != kDLActive) return;
  DLEntity* d = l.levels[l.depth].entity;
  if (!d) return;
  auto box = std::make_unique<TDLTxtBoxInfo>(l.Format());
  const DLVertexFormat& f = dl_vertex_format(box->format);
  int32_t run = -1;
  bool open = false;
  Point2D last{0, 0};
  int32_t total = 0;
  auto add = [&](double x, double y) {
    f.write(box->vertices + static_cast<size_t>(total) * static_cast<size_t>(f.size), x, y);
    ++box->run_lengths[run];
    ++total;
    last = Point2D{x, y};
  };
  for (int32_t k = 1; k <= 4; ++k) {
    point a = corners[k - 1];
    point b = corners[k % 4];
    if (!pipe_seg_clip(c, a, b, false, m) || !Finite2(a.x, a.y, b.x, b.y)) {
      open = false;
      continue;
    }
    if (!open || !samepnt2(point{last.x, last.y, 0}, a, 1e-6)) {
      if (run >= 3) break;
      ++run;
      open = true;
      add(a.x, a.y);
    }
    add(b.x, b.y);
  }
  if (total < 2) return;
  point c0 = corners[0];
  point c3 = corners[3];
  box->box_height = static_cast<float>(std::hypot(c3.x - c0.x, c3.y - c0.y) * mat_scalefactor(m, false));
  d->AddChild(box.release());
}

void dl_add_ref_info(KVDispList& l, const PipeCtx& c, int32_t value1, int32_t value2, const mat4& m) {
  if (l.idle || l.replaying) return;
  DLEntity* d = l.levels[l.depth].entity;
  if (!d) return;
  auto* info = new DLXRefSymbInfo();
  info->matrix = m;
  info->value1 = value1;
  info->value2 = value2;
  info->clip_min = c.box_min;
  info->clip_max = c.box_max;
  info->xclip_on = c.xclip_on;
  info->clip_is_box = c.clip_is_box;
  d->AddChild(info);
}

void dl_hatch_close(KVDispList& l) {
  if (l.idle || l.replaying || l.transient) return;
  DLLevel& lv = l.levels[l.depth];
  if (!lv.entity || lv.pending.empty()) return;
  TDLHatchVectors* h = BuildRuns<TDLHatchVectors>(l.Format(), lv.pending);
  lv.entity->AddChild(h);
  std::rotate(lv.entity->children->begin(), lv.entity->children->end() - 1, lv.entity->children->end());
  lv.pending.clear();
}

namespace {

void FillBegin(KVDispList& l, std::unique_ptr<TDLSPBInfo> info) {
  if (l.idle) return;
  DLEntity* d = l.levels[l.depth].entity;
  if (!d) return;
  auto* f = new TDLRasterFillData(l.Format());
  f->fill = std::move(info);
  d->AddChild(f);
  l.cur_fill = f;
}

}  // namespace

void dl_fill_begin(KVDispList& l, const TKVFillData& fill, bool bitmapBrush) {
  auto info = std::make_unique<TDLFillInfo>();
  info->bitmap_brush = bitmapBrush;
  info->outline = 0;
  info->solid = 1;
  info->outline_colour = 1;
  info->colour = fill.fillColour;
  info->hatch_style = fill.patternStyle;
  info->hatch_colour = fill.patternColour;
  FillBegin(l, std::move(info));
}

void dl_fill_begin_colour(KVDispList& l, const DLColourFill& rec, bool bitmapBrush) {
  auto info = std::make_unique<TDLFillInfo>();
  const int32_t colour = rec.colour;
  const int32_t outline = rec.outline_colour;
  info->bitmap_brush = bitmapBrush;
  info->outline = 1;
  info->solid = rec.solid;
  info->outline_colour = rec.own_outline_colour ? outline : colour;
  info->colour = colour;
  info->hatch_style = 0;
  info->hatch_colour = colour;
  FillBegin(l, std::move(info));
}

void dl_fill_begin_image(KVDispList& l, const std::string& fileName, bool firstImage, double angle,
                         const point& axis, const point corners[4]) {
  auto info = std::make_unique<TDLBmpInfo>();
  info->first_image = firstImage;
  for (int i = 0; i < 4; ++i) info->corners[i] = corners[i];
  info->axis = axis;
  info->rotation = angle;
  info->file_name = fileName;
  FillBegin(l, std::move(info));
}

void dl_fill_contour(KVDispList& l, int32_t n, const Point2D* vertices) {
  TDLRasterFillData* f = l.cur_fill;
  if (!f || n < 3 || !vertices) return;
  for (int32_t i = 0; i < n; ++i)
    if (!std::isfinite(vertices[i].x) || !std::isfinite(vertices[i].y)) return;
  const DLVertexFormat& fmt = dl_vertex_format(f->format);
  TDLRasterFillData::Contour c{n, std::vector<uint8_t>(static_cast<size_t>(n) * static_cast<size_t>(fmt.size))};
  for (int32_t i = 0; i < n; ++i) {
    fmt.write(c.vertices.data() + static_cast<size_t>(i) * static_cast<size_t>(fmt.size), vertices[i].x,
              vertices[i].y);
    f->fill_min.x = std::min(f->fill_min.x, vertices[i].x);
    f->fill_min.y = std::min(f->fill_min.y, vertices[i].y);
    f->fill_max.x = std::max(f->fill_max.x, vertices[i].x);
    f->fill_max.y = std::max(f->fill_max.y, vertices[i].y);
  }
  f->contours.push_back(std::move(c));
  ++f->contour_count;
}

void dl_fill_end(KVDispList& l) {
  TDLRasterFillData* f = l.cur_fill;
  l.cur_fill = nullptr;
  if (!f || l.idle || f->contours.empty()) return;
  DLEntity* d = l.levels[l.depth].entity;
  if (!d) return;
  d->Grow(f->fill_min.x, f->fill_min.y);
  d->Grow(f->fill_max.x, f->fill_max.y);
}

namespace {

void PendingToMain(KVDispList& l, DLEntity& d, std::vector<DLSeg>& pending) {
  d.plain_line = 0;
  if (d.main) {
    delete d.main;
    d.main = nullptr;
  }
  const uint8_t fmt = l.Format();
  if (pending.empty()) {
    if (d.ChildCount() == 1 && d.Child(0)->Tag() == DLTag::Point) {
      d.main = static_cast<TDLVectorData*>(d.Child(0));
      d.children->clear();
    }
  } else if (pending.size() == 1) {
    const DLSeg& s = pending[0];
    if (s.x1 == s.x2 && s.y1 == s.y2) {
      d.main = dl_point_new(fmt, s.x1, s.y1, 4);
    } else if (fmt == kDLSingle) {
      d.main = new TDLSingleLine(s.x1, s.y1, s.x2, s.y2);
    } else {
      d.main = new TDLDoubleLine(s.x1, s.y1, s.x2, s.y2);
    }
  } else {
    d.main = BuildRuns<TDLPolyPolygon>(fmt, pending);
  }
  pending.clear();
  if (d.children && d.children->empty()) {
    delete d.children;
    d.children = nullptr;
  }
  // One segment drew the extents of an entity without children, so they
  // are its ends.
  d.plain_line = !d.children && d.main && d.main->Tag() == DLTag::Line && d.main->format == kDLDouble;
  if (d.plain_line) {
    const auto& line = static_cast<const TDLDoubleLine&>(*d.main);
    (void)dl_make_lean(d, line.x1, line.y1, line.x2, line.y2);
  }
}

// A finished entity of the first level takes its slot; the entry the slot
// held goes, into retired when given (a thread that draws may still come
// to it), else at once.
int32_t TakeSlot(KVDispList& l, DLEntity* d, std::vector<DLEntity*>* retired = nullptr) {
  const int32_t slot = SlotFor(l, d->address);
  if (!l.aside) ++l.changes;
  DLEntity*& at = l.slot_list.At(slot);
  dl_count_const_lines(l, at, d);
  // Recorded again: the older entry goes without erasing.
  if (at && retired)
    retired->push_back(at);
  else
    delete at;
  at = d;
  return slot;
}

// The entity in its slot takes its box and its row, and is drawn. Drawn
// while the list is off, its vectors go: at once, or, where the caller may
// not give blocks back (another thread takes the pool's meanwhile), by the
// caller, true then.
bool BoxDrawAndRow(KVDispList& l, int32_t slot, DLEntity* d, TDrawData& sink, int32_t mode, bool mayFree = true,
                   bool boxed = false) {
  if (!boxed) l.spatial.Set(slot, d->ext_min, d->ext_max, d);
  bool unvectored = false;
  // Listed out of sight (the idle listing), the entity's pixels would only
  // be put back: its vectors, kept, draw it when the list is replayed.
  if (HasBackBuffer(l) && !(l.window->quiet > 0 && l.state != kDLOff)) {
    // The entity joins the batch the one before left open; either way
    // the batch is now this entity's alone to draw.
    if (!dd_take_held(sink, &l)) dd_begin(sink, &l);
    dl_ent_draw(*d, l, dl_visibility(*d), mode);
    dd_hold(sink);
    unvectored = l.state == kDLOff;
    if (unvectored && mayFree) {
      d->FreeVectors();
      unvectored = false;
    }
  }
  // A record without vectors takes no row of its own.
  SetRow(l, slot, unvectored ? nullptr : d);
  return unvectored;
}

// A finished entity of the first level takes its slot, its box and its
// row, and is drawn.
void KeepTop(KVDispList& l, DLEntity* d, TDrawData& sink, int32_t mode) {
  BoxDrawAndRow(l, TakeSlot(l, d), d, sink, mode);
}

// The record of p.
DLEntity* PlainLineRecord(const DLAsideLine& p) {
  auto* d = new DLEntity();
  d->kind = p.kind;
  d->address = p.addr;
  d->colour = p.colour;
  d->width = p.width;
  d->Grow(p.x1, p.y1);
  d->Grow(p.x2, p.y2);
  d->plain_line = 1;
  if (!dl_make_lean(*d, p.x1, p.y1, p.x2, p.y2)) d->main = new TDLDoubleLine(p.x1, p.y1, p.x2, p.y2);
  return d;
}

// Makes the record of p, keeps it in its slot and draws it: dl_list_line's
// work once the line is taken (c null: a walk that is not printed).
void KeepPlainLine(KVDispList& l, const DLAsideLine& p, const PipeCtx* c, int32_t mode) {
  DLEntity* d = PlainLineRecord(p);
  TDrawData& sink = draw_data;
  dd_setup(sink, c);
  KeepTop(l, d, sink, mode);
}

}  // namespace

bool dl_list_line(KVDispList& l, const EntRecord& e, const PipeCtx& c, int32_t mode, point a, point b) {
  // Only where dl_ent_begin would keep the record (a first level, a list
  // on, the window's rectangle listed, a stored entity), where its one
  // segment becomes a line in doubles (not a point), where the back buffer
  // takes the drawing at the end, and where the record's pen and
  // attributes are the plain ones.
  if (!l.idle || l.replaying || l.state != kDLActive || !HasBackBuffer(l) || !dl_rect_listed(l) ||
      l.Format() != kDLDouble)
    return false;
  if (c.highlight || !isnil(e.atrfirst)) return false;
  const int32_t style = e.winltype;
  if (style > 1 && c.show_ltypes) return false;
  if (!Finite2(a.x, a.y, b.x, b.y) || (a.x == b.x && a.y == b.y)) return false;
  if (!addrSpcValid(AddrSpaceFromId(e.space), e.addr)) return false;
  const int32_t weight = e.weight;  // copies: the record is packed
  const int32_t colour = e.color;
  const DLAsideLine p{a.x,   a.y, b.x, b.y, lgl_addr{e.addr.page, e.addr.offset}, colour, e.kind,
                      static_cast<uint8_t>(c.show_weights && weight > 1 ? std::min(weight, 255) : 1)};
  // What dl_ent_begin leaves of an entity it opens and dl_ent_end closes.
  // Written only where they differ: the list's second thread reads fields
  // beside them for every line, and a store, even of the same value,
  // takes their cache line from it.
  if (l.depth != 0) l.depth = 0;
  if (l.transient != 0) l.transient = 0;
  if (l.built_proj == kDLNoProjection) l.built_proj = SvViewMode();
  if (!l.view_kept) {
    l.view_at_build = l.view_now;
    l.view_kept = 1;
  }
  if (l.levels.empty()) l.levels.resize(1);
  if (l.levels[0].pen) l.levels[0].pen = nullptr;
  if (l.cur_fill) l.cur_fill = nullptr;
  if (l.aside) {
    l.aside->Put(p, mode);
    return true;
  }
  l.index.Prefetch(p.addr);  // looked up below, once the record is made
  KeepPlainLine(l, p, &c, mode);
  return true;
}

// ---- a walk's lines kept on a second thread ----------------------------------------

int32_t dl_aside_from = 20000;

// The lines handed over are kept in steps, each on a thread of its own, for
// a walk of millions has more of them than one thread keeps as quickly as
// the walk hands them over: the keeper makes each record and gives it its
// slot; then, in the same order, the painter gives it its row and draws
// it, and the boxer gives it its box (on machines of four processors and
// more; the painter otherwise). They write apart: the records, the slots
// and the address index; the rows and the picture; the boxes.
struct DLListAside::Threaded {
  static constexpr int32_t kBatch = 512;
  // The threads run side by side with the walk's and the gather's, each
  // now and then taken off its processor for a while: batches enough for
  // a few milliseconds of lines let the others go on meanwhile, where with
  // four the whole listing waited for whichever was behind (a tenth to a
  // quarter longer at ten million lines).
  static constexpr uint64_t kBatches = 32;
  struct Batch {
    int32_t count = 0;
    int32_t mode = 1;
    DLAsideLine lines[kBatch];
  };
  // A batch's records in their slots, for the painter.
  struct Slotted {
    DLEntity* entity;
    int32_t slot;
  };
  struct Kept {
    int32_t count = 0;
    int32_t mode = 1;
    Slotted records[kBatch];
  };

  explicit Threaded(KVDispList& l) : list(l) {}
  Batch& Filling() { return batches[handed % kBatches]; }
  void Keep();
  // Runs step on each batch kept in turn, done counting those it ran on,
  // until the list stops.
  template <typename Step>
  void Follow(uint64_t& done, Step step);
  void Paint();
  void Box();
  // Batches that both steps after the keeper are done with.
  uint64_t Through() const { return boxing ? std::min(painted, boxed) : painted; }
  bool Done() const { return kept == handed && Through() == handed; }

  KVDispList& list;
  std::unique_ptr<Batch[]> batches = std::make_unique<Batch[]>(kBatches);
  std::unique_ptr<Kept[]> keeping = std::make_unique<Kept[]>(kBatches);
  std::mutex lock;
  // painted_one: a batch painted or boxed.
  std::condition_variable handed_one, kept_one, painted_one;
  // Batches handed over, kept, painted and boxed, counted from the start
  // (under lock); batch n lies at batches[n % kBatches] and, kept, at
  // keeping[n % kBatches]; the one being filled at handed.
  uint64_t handed = 0;
  uint64_t kept = 0;
  uint64_t painted = 0;
  uint64_t boxed = 0;
  bool boxing = false;  // a boxer runs
  bool stopping = false;
  std::exception_ptr error;
  // Entries a slot held before a record kept again took it, and records
  // the painter drew while the list was off: freed, or their vectors, once
  // both threads are done.
  std::vector<DLEntity*> retired;
  std::vector<DLEntity*> unvectored;
  // Set by the painter where it would have copied the back buffer to the
  // window: the copy is made on the walk's thread once the list is
  // settled.
  std::atomic<bool> copy_wanted{false};
  std::thread keeper;  // last: started when the rest is made
  std::thread painter;
  std::thread boxer;
};

void DLListAside::Threaded::Keep() {
  for (uint64_t next = 0;;) {
    bool failed = false;
    {
      std::unique_lock<std::mutex> hold(lock);
      // The batch is kept where the one kBatches back lay: it must be
      // painted first.
      handed_one.wait(hold, [&] { return stopping || next < handed; });
      if (next == handed) break;  // stopping, and everything kept
      painted_one.wait(hold, [&] { return next < Through() + kBatches; });
      failed = error != nullptr;
    }
    Kept& k = keeping[next % kBatches];
    k.count = 0;
    // After an error the batches are let go until the walk has raised it.
    if (!failed) {
      try {
        constexpr int32_t kAhead = 4;
        const Batch& b = batches[next % kBatches];
        k.mode = b.mode;
        for (int32_t i = 0; i < b.count; ++i) {
          // Entities of a layer lie far apart: the index entry keeping a
          // line looks up is rarely in the cache.
          if (i + kAhead < b.count) list.index.Prefetch(b.lines[i + kAhead].addr);
          DLEntity* d = PlainLineRecord(b.lines[i]);
          k.records[k.count++] = {d, TakeSlot(list, d, &retired)};
        }
      } catch (...) {
        const std::lock_guard<std::mutex> hold(lock);
        error = std::current_exception();
      }
    }
    {
      const std::lock_guard<std::mutex> hold(lock);
      kept = ++next;
    }
    kept_one.notify_all();
  }
}

template <typename Step>
void DLListAside::Threaded::Follow(uint64_t& done, Step step) {
  for (uint64_t next = 0;;) {
    bool failed = false;
    {
      std::unique_lock<std::mutex> hold(lock);
      kept_one.wait(hold, [&] { return stopping || next < kept; });
      if (next == kept) break;  // stopping, and every batch kept is done
      failed = error != nullptr;
    }
    if (!failed) {
      try {
        step(keeping[next % kBatches]);
      } catch (...) {
        const std::lock_guard<std::mutex> hold(lock);
        error = std::current_exception();
      }
    }
    {
      const std::lock_guard<std::mutex> hold(lock);
      done = ++next;
    }
    painted_one.notify_all();
  }
}

void DLListAside::Threaded::Paint() {
  set_copies_wanted_on_thread(&copy_wanted);
  Follow(painted, [this](const Kept& k) {
    TDrawData& sink = draw_data;
    // A batch of the plain mode, drawn onto the window while the list keeps
    // vectors, is drawn as a replay of its rows draws them: one entity at
    // a time, the sink's conditions asked again for each of millions of
    // lines, took the painter twice as long.
    if (k.mode == 1 && HasBackBuffer(list) && list.window->quiet <= 0 && list.state != kDLOff) {
      const DLEntity* records[kBatch];
      DLLineRow rows[kBatch];
      for (int32_t i = 0; i < k.count; ++i) {
        DLEntity* d = k.records[i].entity;
        if (!boxing) list.spatial.Set(k.records[i].slot, d->ext_min, d->ext_max, d);
        records[i] = d;
        rows[i] = dl_row_of(d);
      }
      dd_setup(sink, nullptr);
      if (!dd_take_held(sink, &list)) dd_begin(sink, &list);
      dl_draw_rows(list, rows, records, static_cast<size_t>(k.count));
      dd_hold(sink);
      // As BoxDrawAndRow: records drawn while the list went off keep no
      // vectors and take no row.
      const bool off = list.state == kDLOff;
      for (int32_t i = 0; i < k.count; ++i) {
        if (off) unvectored.push_back(k.records[i].entity);
        SetRow(list, k.records[i].slot, off ? nullptr : k.records[i].entity);
      }
      return;
    }
    for (int32_t i = 0; i < k.count; ++i) {
      dd_setup(sink, nullptr);
      DLEntity* d = k.records[i].entity;
      if (BoxDrawAndRow(list, k.records[i].slot, d, sink, k.mode, false, boxing)) unvectored.push_back(d);
    }
  });
  set_copies_wanted_on_thread(nullptr);
}

void DLListAside::Threaded::Box() {
  Follow(boxed, [this](const Kept& k) {
    for (int32_t i = 0; i < k.count; ++i) {
      const DLEntity* d = k.records[i].entity;
      list.spatial.Set(k.records[i].slot, d->ext_min, d->ext_max, d);
    }
  });
}

DLListAside::DLListAside(KVDispList& l) : list_(l) {
  ++l.changes;
  // The keeper looks addresses up on its own thread: a walk's slots left to
  // index are indexed here first.
  if (!l.index.Settle()) dl_set_incomplete(l);
  static const int processors = platform::ProcessorsAvailable();
  if (l.aside || processors < 2) return;
  auto t = std::make_unique<Threaded>(l);
  // Stops the threads started so far, none of which has been handed a batch.
  const auto stop = [&t] {
    {
      const std::lock_guard<std::mutex> hold(t->lock);
      t->stopping = true;
    }
    t->kept_one.notify_all();
    if (t->painter.joinable()) t->painter.join();
    if (t->boxer.joinable()) t->boxer.join();
  };
  try {
    if (processors >= 4) {
      t->boxer = std::thread([t = t.get()] { t->Box(); });
      t->boxing = true;
    }
  } catch (const std::system_error&) {
    // The painter boxes the lines too.
  }
  try {
    t->painter = std::thread([t = t.get()] { t->Paint(); });
    t->keeper = std::thread([t = t.get()] { t->Keep(); });
  } catch (const std::system_error&) {
    stop();  // no thread to be had: the walk keeps its lines itself
    return;
  }
  threaded_ = std::move(t);
  l.aside = this;
}

DLListAside::~DLListAside() {
  if (!threaded_) return;
  try {
    Settle();
  } catch (...) {
    // Raised already where the walk settled, or the walk is being left for
    // another error: whoever catches that drops the list.
  }
  {
    const std::lock_guard<std::mutex> hold(threaded_->lock);
    threaded_->stopping = true;
  }
  threaded_->handed_one.notify_one();
  threaded_->keeper.join();
  threaded_->kept_one.notify_all();
  threaded_->painter.join();
  if (threaded_->boxer.joinable()) threaded_->boxer.join();
  for (DLEntity* d : threaded_->retired) delete d;
  list_.aside = nullptr;
}

void DLListAside::Put(const DLAsideLine& p, int32_t mode) {
  Threaded& t = *threaded_;
  if (t.Filling().count > 0 && t.Filling().mode != mode) Hand();
  Threaded::Batch& b = t.Filling();
  b.mode = mode;
  b.lines[b.count++] = p;
  if (b.count == Threaded::kBatch) Hand();
}

void DLListAside::Hand() {
  Threaded& t = *threaded_;
  {
    std::unique_lock<std::mutex> hold(t.lock);
    ++t.handed;
    // The next batch is filled where the one kBatches back lay: it must be
    // kept first.
    t.kept_one.wait(hold, [&] { return t.handed - t.kept < Threaded::kBatches; });
    t.Filling().count = 0;
  }
  t.handed_one.notify_one();
  // The window is shown what is drawn so far as the walk of one thread
  // shows it, a copy every so often.
  if (t.copy_wanted.exchange(false, std::memory_order_relaxed)) {
    Settle();
    blast_touched();
  }
}

void DLListAside::Settle() {
  Threaded& t = *threaded_;
  {
    std::unique_lock<std::mutex> hold(t.lock);
    t.painted_one.wait(hold, [&] { return t.Done(); });
    for (DLEntity* d : std::exchange(t.unvectored, {})) d->FreeVectors();
    for (DLEntity* d : std::exchange(t.retired, {})) delete d;
    if (t.error) {
      // Lines were let go: the next redraw walks the drawing anew.
      t.Filling().count = 0;
      dl_set_incomplete(list_);
      std::rethrow_exception(std::exchange(t.error, nullptr));
    }
  }
  // The lines of the batch not yet handed over are kept here: a walk that
  // settles every few lines (lines between other kinds) would otherwise
  // wait for the other thread each time.
  Threaded::Batch& b = t.Filling();
  const int32_t n = std::exchange(b.count, 0);
  for (int32_t i = 0; i < n; ++i) KeepPlainLine(list_, b.lines[i], nullptr, b.mode);
}

void dl_aside_settle(KVDispList& l) {
  if (l.aside) l.aside->Settle();
}

void dl_ent_end(KVDispList& l, const PipeCtx& c, int32_t mode) {
  if (l.idle) return;
  TDrawData& sink = draw_data;
  dd_setup(sink, &c);
  DLLevel& lv = l.levels[l.depth];
  DLEntity* d = lv.entity;
  if (d) {
    if (l.transient) {
      dd_draw_pending(*d, lv.pending, lv.pen, c, mode, true);
    } else {
      if (!HasBackBuffer(l)) dd_draw_pending(*d, lv.pending, lv.pen, c, mode, false);
      PendingToMain(l, *d, lv.pending);
    }
  }
  lv.pending.clear();
  lv.entity = nullptr;

  if (l.depth == 0) {
    l.idle = 1;
    if (!d) return;
    if (l.transient) {
      delete d;
      return;
    }
    KeepTop(l, d, sink, mode);
    return;
  }
  --l.depth;
  DLEntity* parent = l.levels[l.depth].entity;
  if (d && parent && d->HasExtents()) {
    parent->Grow(d->ext_min.x, d->ext_min.y);
    parent->Grow(d->ext_max.x, d->ext_max.y);
  }
}

// ---- maintenance and use ------------------------------------------------------------

void dl_count_const_lines(KVDispList& l, const DLEntity* leaving, const DLEntity* coming) {
  if (leaving && leaving->kind == kEntConstLine) --l.const_lines;
  if (coming && coming->kind == kEntConstLine) ++l.const_lines;
}

int32_t dl_visibility(const DLEntity& d) {
  int32_t v = dd_box_test(draw_data, d.ext_min, d.ext_max);
  if (d.limits_on && Savevar.Flag(kSavevarLayer2D3DTags)) {
    const double scale = ScaleTable.currentFactor;
    const DLScaleLimits& limits = dl_scale_limits(d.scale_limits);
    if (d.min_on && v > 0 && scale < limits.min_scale) v = 0;
    if (d.max_on && v > 0 && scale > limits.max_scale) v = 0;
  }
  return v;
}

DLEntity* dl_entity_at(const KVDispList& l, lgl_addr addr) {
  int32_t slot = -1;
  if (!l.index.Find(addr, slot) || slot < 0 || slot >= l.slot_list.Count()) return nullptr;
  return l.slot_list[slot];
}

void dl_clear(KVDispList& l) {
  dl_aside_settle(l);  // nothing may be kept behind the clearing
  ForgetLastSlot(l);
  l.slot_list.Clear();
  l.line_rows = DLLargeVector<DLLineRow>();  // `= {}` would keep the room
  l.lay_out_due = false;
  l.lay_out_steps.reset();
  ++l.changes;
  l.index.Clear();
  l.spatial.Clear();
  l.scale_cache.Clear();
  l.built_proj = kDLNoProjection;
  l.too_sparse = 0;
  l.view_kept = 0;
  l.depth = 0;
  l.incomplete = 0;
  l.const_lines = 0;
  if (l.window && l.window->Owner()) l.window->Owner()->ViewInvalid();
}

namespace {

// Every listed entity takes an entry, and most of a large drawing's are
// lines, which keep their ends in it (dl_lean_line).
void ReserveEntries(int32_t entities) {
  dl_pool_reserve(static_cast<size_t>(entities) * dl_pool_block_bytes(sizeof(DLEntity)));
}

}  // namespace

void dl_reserve(KVDispList& l, int32_t entities) {
  dl_aside_settle(l);  // no block is taken on the other thread from here on
  if (entities <= 0 || l.slot_list.Count() != 0) return;
  l.slot_list.Reserve(entities);
  l.spatial.Reserve(entities);
  ReserveEntries(entities);
}

void dl_reserve_ahead(int32_t entities) {
  if (entities <= 0) return;
  ReserveEntries(entities);
  const std::array<size_t, 3> index = DLSpatialIndex::ReservedArrays(entities);
  const std::array<size_t, 4> arrays{TEntTList::ReservedBytes(entities), index[0], index[1], index[2]};
  dl_large_ahead(arrays);
}

bool dl_walked_layer_extents(const KVDispList& l, const TKVAddrSpace* space, uint64_t clock, lgl_addr layer,
                             point& min, point& max) {
  const DLWalkedExtents& w = l.walked_extents;
  if (!space || w.layers.empty() || w.space != space->id || !SameTimeStamp(w.stamp, space->stamp) ||
      w.clock != clock || w.paper_marking != PaperSpaceMarking() || SvClipCubeOn())
    return false;
  for (const DLLayerExtents& e : w.layers) {
    if (!eq_lgl_addr(e.layer, layer)) continue;
    min = e.min;
    max = e.max;
    return true;
  }
  return false;
}

void dl_walked_extents_moved(KVDispList& l, const TKVAddrSpace* space, uint64_t before, uint64_t after) {
  if (!space) return;
  DLWalkedExtents& w = l.walked_extents;
  if (w.space == space->id && SameTimeStamp(w.stamp, space->stamp) && w.clock == before) w.clock = after;
  auto& walk = l.measuring_walk;
  if (walk.running && walk.space == space->id && walk.clock == before) walk.clock = after;
}

void dl_set_incomplete(KVDispList& l) {
  // An empty list is marked too: the entities listed after an unlisted draw
  // would otherwise pass for the whole picture.
  l.incomplete = 1;
}

bool dl_ent_drop(KVDispList& l, lgl_addr addr, bool erase) {
  if (l.state != kDLActive) return false;
  int32_t slot = -1;
  if (!l.index.Find(addr, slot) || slot < 0 || slot >= l.slot_list.Count()) return false;
  DLEntity*& d = l.slot_list.At(slot);
  // An empty slot is an entity erased before, unless the window shows
  // entities drawn past the list: then the caller erases it by drawing.
  if (!d) return !l.incomplete;
  TDrawData& sink = draw_data;
  dd_setup(sink, nullptr);
  const int32_t v = dl_visibility(*d);
  if (erase && v > 0) {
    dd_begin(sink, &l);
    dl_ent_draw(*d, l, v, 0);
    dd_flush(sink);
  }
  dl_count_const_lines(l, d, nullptr);
  delete d;
  d = nullptr;
  l.spatial.Remove(slot);
  SetRow(l, slot, nullptr);
  return true;
}

bool dl_usable(const KVDispList& l, const ModeRecord& mode) {
  return l.state == kDLActive && mode.walk != kWalkChain && l.slot_list.Count() > 0 && !l.incomplete;
}

bool dl_is_on(const KVDispList& l) { return l.state == kDLActive; }

bool dl_ent_open(const KVDispList& l) { return l.idle == 0; }

uint8_t dl_item_flags_take(KVDispList& l) {
  const uint8_t old = l.state;
  l.state = kDLPaused;
  return old;
}

void dl_item_flags_set(KVDispList& l, uint8_t state) { l.state = state <= kDLPaused ? state : kDLActive; }

void dl_set_precision(KVDispList& l, bool doublePrecision) {
  const uint8_t flag = doublePrecision ? 1 : 0;
  if (flag == l.double_prec) return;
  dl_clear(l);
  l.double_prec = flag;
}

namespace {

void dl_reset_levels(TStackState& s) {
  s.cur_fill = nullptr;
  s.transient = 0;
  s.level_cap = 5;
  s.levels = std::vector<DLLevel>(5);
  s.depth = 0;
  s.idle = 1;
  s.state = s.saved_state;
}

void CopyState(TStackState& to, TStackState& from) {
  to.idle = from.idle;
  to.transient = from.transient;
  to.rect_set = from.rect_set;
  to.built_proj = from.built_proj;
  to.level_cap = from.level_cap;
  to.depth = from.depth;
  to.cur_fill = from.cur_fill;
  // The open entities and their pending segments move with the state.
  to.levels = std::move(from.levels);
  to.state = from.state;
  to.view_kept = from.view_kept;
  to.view_at_build = from.view_at_build;
  to.replaying = from.replaying;
  to.view_change = from.view_change;
  to.view_now = from.view_now;
  to.too_sparse = from.too_sparse;
}

}  // namespace

void dl_state_push(KVDispList& l) {
  auto s = std::make_unique<TStackState>();
  CopyState(*s, l);
  l.saved.push_back(std::move(s));
  dl_reset_levels(l);
}

void dl_state_pop(KVDispList& l) {
  if (l.saved.empty()) {
    platform::ShowMessageDialog("cannot pop from display list", platform::kMtError, platform::kMbOK);
    return;
  }
  // An entity left open by the pushed state's caller belongs to nobody
  // once the saved levels replace it.
  if (!l.idle && !l.levels.empty()) delete l.levels[0].entity;
  CopyState(l, *l.saved.back());
  l.saved.pop_back();
  if (l.levels.size() < static_cast<size_t>(l.level_cap)) l.levels.resize(l.level_cap);
}

DLRecordingOff::DLRecordingOff() : list_(ActiveDispList()) {
  if (!list_) return;
  if (!list_->idle) {
    dl_state_push(*list_);
    aside_ = true;
  }
  was_ = list_->state;
  list_->state = kDLOff;
}

DLRecordingOff::~DLRecordingOff() {
  if (!list_) return;
  list_->state = was_;
  if (aside_) dl_state_pop(*list_);
}

void dl_view_store(KVDispList& l, int32_t rect, const ViewTransform& xform) {
  if (rect >= 0 && rect < 32 && (l.rect_set & (1u << rect)) != 0) l.view_now = xform;
}

}  // namespace krvn
