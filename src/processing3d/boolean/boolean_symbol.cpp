// The Boolean solid written into a new symbol definition of the active
// drawing: coplanar neighbouring faces of one source merged into polygons
// of up to 256 vertices, the rest as triangles, every polygon with the
// colour, material and layer of the entity its faces came from, the whole
// centred on the plan origin and named by the time it was made.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/entity_transform.h"
#include "database/extents.h"
#include "database/stored_entity.h"
#include "database/undo_buffer.h"
#include "database/undo_scopes.h"
#include "database/symbol_undo.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"
#include "database/symbol_table.h"
#include "database/material_table.h"
#include "processing3d/boolean/boolean_object.h"

namespace krvn {

namespace {

// What a source gave the writer the first time its tag came up: the
// merging pass starts every polygon with no current tag, and matching the
// symbol layer again for each would find the very layer it made or found
// the first time (the layer chain only grows behind it) at the cost of a
// walk of the symbol layers and a layer write, and for a source without a
// layer of a stand-in layer made and freed.
struct SourceProps {
  bool known = false;
  int32_t colour = 0;
  int16_t material = 0;
  lgl_addr sourceLayer{-1, 0};
  lgl_addr layer{-1, 0};
};

// What the writer carries from face to face: the polygon record, the
// properties of the current source and the symbol layer it matched.
struct BoolPolygonWriter {
  const TPolyInfoList& list;
  SymRec& sym;
  EntRecord poly;
  EntProps props;
  lgl_addr layer{-1, 0};
  int32_t currentTag = -1;
  int32_t written = 0;
  std::vector<SourceProps> sources;
};

void LoadFacePolygon(BoolPolygonWriter& w, const TKVFace& f) {
  w.poly.poly.nverts = 3;
  w.poly.poly.verts[0] = f.c1->position;
  w.poly.poly.verts[1] = f.c2->position;
  w.poly.poly.verts[2] = f.c3->position;
  const int32_t tag = f.c1->tag;
  if (tag == w.currentTag) return;
  w.currentTag = tag;
  const TPolyInfo* info = w.list.Items(tag);
  if (!info) return;
  if (w.sources.size() <= static_cast<size_t>(tag)) w.sources.resize(static_cast<size_t>(tag) + 1);
  SourceProps& known = w.sources[static_cast<size_t>(tag)];
  if (known.known) {
    w.props.color = known.colour;
    w.props.material = known.material;
    w.poly.layer = known.sourceLayer;
    w.layer = known.layer;
    return;
  }
  w.props.color = info->colour;
  int16_t material = info->material;
  // Every source lies in the active drawing, where the mapping leaves the
  // number as it is; a source from elsewhere finds its material by name.
  if (info->space && info->space != ActiveAddrSpace()) matRemap(info->space, ActiveAddrSpace(), material, false);
  w.props.material = material;
  w.poly.layer = info->layer;
  LyrRecord lyr;
  w.layer = MatchEntLayer(ActiveAddrSpace(), w.poly, lyr, false) ? lyr.addr : NilAddr();
  // A layer that could not be had is asked for again the next time.
  if (!isnil(w.layer)) known = SourceProps{true, w.props.color, material, info->layer, w.layer};
}

// 1-based positions; false (nothing changed) unless a and b are neighbours
// or the closing pair.
bool InsertPolygonVertex(EntRecord& poly, int32_t a, int32_t b, point p) {
  const int32_t lo = std::min(a, b), hi = std::max(a, b);
  const int32_t n = poly.poly.nverts;
  if (n >= kBoolMaxPolygon) return false;
  if (lo == 1 && hi == n) {
    poly.poly.verts[n] = p;
    poly.poly.nverts = n + 1;
    return true;
  }
  if (hi - lo != 1) return false;
  for (int32_t k = n; k >= hi; --k) {
    const point moved = poly.poly.verts[k - 1];
    poly.poly.verts[k] = moved;
  }
  poly.poly.verts[hi - 1] = p;
  poly.poly.nverts = n + 1;
  return true;
}

void WritePolygonEntity(BoolPolygonWriter& w) {
  if (isnil(w.layer)) return;
  EntRecord e = w.poly;
  const int32_t n = e.poly.nverts;
  for (int32_t k = 0; k < n; ++k) e.poly.edgeflags[k] = 1;
  lgl_addr first = w.sym.entfirst, last = w.sym.entlast, at = NilAddr();
  int32_t count = w.sym.entcount;
  EntExtents ext{w.sym.extmin, w.sym.extmax};
  if (count == 0) {
    ext.min = point{3.4e38, 3.4e38, 3.4e38};
    ext.max = point{-3.4e38, -3.4e38, -3.4e38};
  }
  if (!WriteNewEntity(ActiveAddrSpace(), e, w.props, w.layer, at, count, nullptr, &ext, true, last, first, true))
    return;
  w.sym.entfirst = first;
  w.sym.entlast = last;
  w.sym.entcount = count;
  w.sym.extmin = ext.min;
  w.sym.extmax = ext.max;
  ++w.written;
}

void CentreSymbolEntities(SymRec& sym, point reference) {
  point mn{3.4e38, 3.4e38, 3.4e38}, mx{-3.4e38, -3.4e38, -3.4e38};
  const point a = sym.extmin, b = sym.extmax;
  const point c{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
  mat4 M;
  settran(M, -c.x, -c.y, reference.z);
  TKVAddrSpace* space = ActiveAddrSpace();
  lgl_addr at = sym.entfirst;
  EntRecord e;
  // The chain was just written by this run; the count bounds the walk all
  // the same.
  for (int32_t k = 0; k < sym.entcount && !isnil(at) && ReadEntityRecord(e, at, space, false); ++k) {
    const lgl_addr next = e.next;
    ent_tranmat(e, M, true, false, false, false, false, false);
    ent_extentacc(e, mn, mx, false);
    at = next;
  }
  sym.extmin = mn;
  sym.extmax = mx;
}

// The time-stamp name, made unique: two results within one second would
// otherwise share a name and the second would shadow the first. The chain
// is read once for all the names tried, as FindSymbolByName would read it
// for each (to its first unreadable definition).
std::string UniqueSymbolName(const std::string& stamp) {
  TKVAddrSpace* space = ActiveAddrSpace();
  std::vector<std::string> names;
  SymRec s;
  WalkSymbolChain(space, SymAnchorOf(space).first, [&](lgl_addr a) {
    if (!sym_getin(space, s, a, false)) return false;
    std::string name = s.name.str();
    // Only names that begin with the stamp (the symbol file extension
    // aside) can match a name tried below.
    if (name.size() >= stamp.size() && AsciiTextSame(std::string_view(name).substr(0, stamp.size()), stamp))
      names.push_back(std::move(name));
    return true;
  });
  auto taken = [&](const std::string& candidate) {
    for (const std::string& n : names)
      if (SymbolNameMatch(n, candidate)) return true;
    return false;
  };
  if (!taken(stamp)) return stamp;
  for (int n = 1;; ++n) {
    const std::string name = stamp + "(" + std::to_string(n) + ")";
    if (!taken(name)) return name;
  }
}

std::string CurrentTimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return BooleanTimeStamp(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

}  // namespace

bool TKVObject3D::WriteToSymbol(const TPolyInfoList& list, SymRec& symbol) {
  if (FaceCount() == 0 || !ActiveAddrSpace()) return false;
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);
  const std::string stamp = CurrentTimeStamp();
  // The definition is built quietly and recorded whole when it is done:
  // undo then takes it away as one piece, and a definition deleted again
  // leaves no record.
  std::optional<QuietUndo> quiet(std::in_place);
  BoolPolygonWriter w{list, symbol, EntRecord{}, EntProps{}, NilAddr(), -1, 0, {}};
  EntInitDefault(w.poly, kEntPolygon, 0);
  w.poly.poly.nverts = 3;
  entprops_init(w.props);
  lgl_addr addr;
  if (!sym_appendCur(addr) || !sym_getin(ActiveAddrSpace(), symbol, addr, false)) {
    quiet.reset();
    UndoEndNested(undo, token);
    return false;
  }
  // Merging pass: from the last face down, each grows a polygon from the
  // earlier faces of its source and plane that share an edge with it, the
  // nearest first. Only faces of the same tag and a normal within 1e-5 in
  // each component take part: the faces ordered by tag and the normal's x
  // give each face the few that may, so that the pass does not look at
  // every earlier face for every face.
  // Merged faces are only marked while the pass runs (indexes stay put, so
  // each face keeps its place in the walk) and taken out of the object
  // together at its end.
  struct MergeKey {
    uint16_t tag;
    bool gone;
    point normal;
  };
  std::vector<MergeKey> keys;
  keys.reserve(static_cast<size_t>(FaceCount()));
  for (int32_t i = 0; i < FaceCount(); ++i) keys.push_back({GetFace(i)->c1->tag, false, GetFace(i)->normal});
  auto agrees = [&keys](int32_t j, const MergeKey& kb) {
    const MergeKey& kj = keys[static_cast<size_t>(j)];
    // Written as the rejection, so that a NaN component (a degenerate
    // face) agrees with everything, as it always has.
    return !(kj.tag != kb.tag || std::fabs(kj.normal.x - kb.normal.x) >= 1e-5 ||
             std::fabs(kj.normal.y - kb.normal.y) >= 1e-5 || std::fabs(kj.normal.z - kb.normal.z) >= 1e-5);
  };
  // A NaN x has no place in the order: those faces are asked one by one.
  std::vector<int32_t> byNormal, noOrder;
  for (int32_t i = 0; i < FaceCount(); ++i) (std::isnan(keys[static_cast<size_t>(i)].normal.x) ? noOrder : byNormal).push_back(i);
  auto before = [&keys](int32_t i, int32_t j) {
    const MergeKey &a = keys[static_cast<size_t>(i)], &b = keys[static_cast<size_t>(j)];
    return a.tag != b.tag ? a.tag < b.tag : a.normal.x < b.normal.x;
  };
  std::sort(byNormal.begin(), byNormal.end(), before);
  std::vector<int32_t> candidates;
  for (int32_t b = FaceCount() - 1; b >= 0; --b) {
    if (keys[static_cast<size_t>(b)].gone) continue;
    w.currentTag = -1;
    LoadFacePolygon(w, *GetFace(b));
    const MergeKey kb = keys[static_cast<size_t>(b)];
    candidates.clear();
    if (!std::isfinite(kb.normal.x)) {
      for (int32_t j = 0; j < b; ++j)
        if (agrees(j, kb)) candidates.push_back(j);
    } else {
      // Wider than the tolerance, so that no rounding of the bounds leaves
      // out a face that agrees; agrees() decides.
      const double margin = 2e-5 + 1e-12 * std::fabs(kb.normal.x);
      auto it = std::lower_bound(byNormal.begin(), byNormal.end(), kb.normal.x - margin,
                                 [&keys, &kb](int32_t i, double x) {
                                   const MergeKey& k = keys[static_cast<size_t>(i)];
                                   return k.tag != kb.tag ? k.tag < kb.tag : k.normal.x < x;
                                 });
      for (; it != byNormal.end(); ++it) {
        const MergeKey& k = keys[static_cast<size_t>(*it)];
        if (k.tag != kb.tag || k.normal.x > kb.normal.x + margin) break;
        if (*it < b && agrees(*it, kb)) candidates.push_back(*it);
      }
      for (const int32_t j : noOrder)
        if (j < b && agrees(j, kb)) candidates.push_back(j);
    }
    std::sort(candidates.begin(), candidates.end(), std::greater<int32_t>());
    for (const int32_t j : candidates) {
      if (w.poly.poly.nverts >= kBoolMaxPolygon) break;
      if (keys[static_cast<size_t>(j)].gone) continue;
      const TKVFace* fj = GetFace(j);
      const TKVVertex* corners[3] = {fj->c1, fj->c2, fj->c3};
      int32_t at[3] = {0, 0, 0};
      int32_t matched = 0;
      const int32_t n = w.poly.poly.nverts;
      for (int32_t k = 1; k <= n; ++k) {
        const point pv = w.poly.poly.verts[k - 1];
        for (int c = 0; c < 3; ++c) {
          if (samepnt3(pv, corners[c]->position, 1e-10)) {
            if (at[c] == 0) {
              at[c] = k;
              ++matched;
            }
            break;
          }
        }
      }
      if (matched != 2) continue;
      int32_t a = 0, bb = 0, free = 0;
      for (int c = 0; c < 3; ++c) {
        if (at[c] == 0)
          free = c;
        else if (a == 0)
          a = at[c];
        else
          bb = at[c];
      }
      if (!InsertPolygonVertex(w.poly, a, bb, corners[free]->position)) continue;
      keys[static_cast<size_t>(j)].gone = true;
    }
    if (w.poly.poly.nverts > 3) {
      WritePolygonEntity(w);
      keys[static_cast<size_t>(b)].gone = true;
    }
  }
  for (int32_t i = FaceCount() - 1; i >= 0; --i)
    if (keys[static_cast<size_t>(i)].gone) faces_[static_cast<size_t>(i)].reset();
  faces_.erase(std::remove(faces_.begin(), faces_.end(), nullptr), faces_.end());
  w.currentTag = -1;
  for (int32_t i = 0; i < FaceCount(); ++i) {
    LoadFacePolygon(w, *GetFace(i));
    WritePolygonEntity(w);
  }
  bool made = false;
  if (symbol.entcount < 1) {
    sym_delete(symbol);
  } else {
    SetSymName(symbol, UniqueSymbolName(stamp));
    // The record's two header bytes: the referenced mark (the result is
    // about to be placed) and the in-memory legacy byte.
    symbol.referenced = 1;
    symbol.legacy = 0;
    CentreSymbolEntities(symbol, list.reference);
    sym_update(symbol);
    made = true;
  }
  quiet.reset();
  if (made) RecordSymAdd(symbol);
  UndoEndNested(undo, token);
  return made;
}

}  // namespace krvn
