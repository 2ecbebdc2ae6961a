// The section pass and the model walk.
#include "processing3d/section/section_run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/global_state.h"
#include "core/key_queue.h"
#include "core/math_constants.h"
#include "core/message_lines.h"
#include "core/short_strings.h"
#include "database/layer_names.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/entity_attributes.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/object_entities.h"
#include "database/poly_vertices.h"
#include "database/xref_index.h"
#include "database/symbol_table.h"
#include "processing3d/section/section_cutter.h"
#include "processing3d/section/section_pieces.h"
#include "processing3d/section/section_update.h"
#include "processing3d/tessellation/poly3_ent.h"
#include "processing3d/tessellation/tess_contract.h"

namespace krvn {

namespace {

constexpr int32_t kMsgSectioning = -1086;
constexpr double kMillisecond = 0.001 / 86400.0;
// Days from 30 December 1899 (the stamps' origin) to 1 January 1970.
constexpr double kUnixEpochDays = 25569.0;

double g_lastStamp = 0;
void ResetSectionStamps() { g_lastStamp = 0; }
const GlobalResetRegistration kResetSectionStamps(&ResetSectionStamps);

// The pass whose entity poly3_ent is tessellating.
SectionPass* g_tessPass = nullptr;

void AddBlock(SectionPass& pass, const point* v, const uint8_t* edges, int32_t n) {
  std::unique_ptr<SectPolygon> b = pass.NewBlock();
  b->count = std::min(n, kSectPolyVerts);
  std::copy(v, v + b->count, b->v);
  std::copy(edges, edges + b->count, b->edges);
  pass.polygons.push_back(std::move(b));
}

// A polygon this far from a piece's line, all on one side, has no cut
// point: the cutter takes edge ends within about 0.032 of the line.
constexpr double kSideMargin = 0.05;

// The reach test of a polygon in its own coordinates under the affine M:
// its range along the frame's x and y and its distance from each piece's
// line are bounded from its box's centre and half sizes, without taking a
// single vertex through M. A polygon wholly on one side of every piece is
// cut nowhere; with the background on, its part beyond the cut is still
// wanted, and only the extents test applies.
void BoxTestFor(SectionPass& pass, const mat4& M) {
  SectionBoxTest& t = pass.boxTest;
  for (int k = 0; k < 3; ++k) {
    t.x[k] = M.m[k][0];
    t.y[k] = M.m[k][1];
    t.ax[k] = std::fabs(M.m[k][0]);
    t.ay[k] = std::fabs(M.m[k][1]);
  }
  t.x0 = M.m[3][0];
  t.y0 = M.m[3][1];
  t.sides = !pass.background.IsOpen();
  t.pieces.clear();
  for (const auto& [S, E] : pass.pieces) {
    SectionBoxTest::Piece q;
    q.minX = std::min(S.x, E.x);
    q.minY = std::min(S.y, E.y);
    q.maxY = std::max(S.y, E.y);
    const double lx = E.x - S.x, ly = E.y - S.y;
    q.d0 = lx * (M.m[3][1] - S.y) - ly * (M.m[3][0] - S.x);
    for (int k = 0; k < 3; ++k) {
      q.d[k] = lx * M.m[k][1] - ly * M.m[k][0];
      q.ad[k] = std::fabs(q.d[k]);
    }
    q.margin = kSideMargin * std::sqrt(lx * lx + ly * ly);
    t.pieces.push_back(q);
  }
}

bool BoxReaches(const SectionBoxTest& t, point lo, point hi) {
  const double c[3] = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
  const double h[3] = {(hi.x - lo.x) / 2, (hi.y - lo.y) / 2, (hi.z - lo.z) / 2};
  const double cx = t.x0 + c[0] * t.x[0] + c[1] * t.x[1] + c[2] * t.x[2];
  const double cy = t.y0 + c[0] * t.y[0] + c[1] * t.y[1] + c[2] * t.y[2];
  const double rx = h[0] * t.ax[0] + h[1] * t.ax[1] + h[2] * t.ax[2];
  const double ry = h[0] * t.ay[0] + h[1] * t.ay[1] + h[2] * t.ay[2];
  for (const SectionBoxTest::Piece& q : t.pieces) {
    if (cx + rx < q.minX || cy + ry < q.minY || cy - ry > q.maxY) continue;
    if (!t.sides) return true;
    const double cd = q.d0 + c[0] * q.d[0] + c[1] * q.d[1] + c[2] * q.d[2];
    const double rd = h[0] * q.ad[0] + h[1] * q.ad[1] + h[2] * q.ad[2];
    if (cd - rd > q.margin || cd + rd < -q.margin) continue;
    return true;
  }
  return false;
}

void SectionTessCb(PipeCtx& /*c*/, const EntRecord& poly, const EntRecord& /*normals*/, uint8_t /*solid*/,
                   uint8_t /*curved*/, uint8_t /*normalsPresent*/, const mat4* transform) {
  SectionPass* pass = g_tessPass;
  if (!pass) return;
  const int32_t role = PolyRole(poly);
  // The voids of tessellated faces are not cut: the face's own cut covers
  // the hole as the outline does.
  if (role == kPolyRoleCutOut) return;
  const bool open = role == kPolyRoleOutline && OpenChain(poly) != 0;
  const int32_t n = std::clamp(VertexCount(poly) + (open ? 1 : 0), 0, kPolyMaxVerts);
  if (n < 1) return;
  mat4 M;
  if (!transform) {
    M = pass->s.SectionMatrix;
    BoxTestFor(*pass, M);
  } else if (pass->tessCached && std::memcmp(&pass->tessTransform, transform, sizeof(mat4)) == 0) {
    M = pass->tessM;
  } else {
    matmmat(*transform, pass->s.SectionMatrix, M);
    pass->tessTransform = *transform;
    pass->tessM = M;
    pass->tessCached = true;
    BoxTestFor(*pass, M);
  }
  // Plan position first: a polygon that no piece can reach is not kept,
  // the cutter would turn it away by the same extents test.
  const bool affine = M.m[0][3] == 0 && M.m[1][3] == 0 && M.m[2][3] == 0 && M.m[3][3] == 1;
  if (affine) {
    point lo = poly.poly.verts[0], hi = lo;
    for (int32_t i = 1; i < n; ++i) {
      const point p = poly.poly.verts[i];
      lo.x = std::min(lo.x, p.x), lo.y = std::min(lo.y, p.y), lo.z = std::min(lo.z, p.z);
      hi.x = std::max(hi.x, p.x), hi.y = std::max(hi.y, p.y), hi.z = std::max(hi.z, p.z);
    }
    if (!BoxReaches(pass->boxTest, lo, hi)) return;
  }
  point v[kPolyMaxVerts];
  double maxX = -std::numeric_limits<double>::infinity();
  double minY = std::numeric_limits<double>::infinity(), maxY = -minY;
  for (int32_t i = 0; i < n; ++i) {
    const point p = poly.poly.verts[i];
    if (affine) {
      v[i].x = p.x * M.m[0][0] + p.y * M.m[1][0] + p.z * M.m[2][0] + M.m[3][0];
      v[i].y = p.x * M.m[0][1] + p.y * M.m[1][1] + p.z * M.m[2][1] + M.m[3][1];
    } else {
      pnt_xform(p, v[i], M);
    }
    maxX = std::max(maxX, v[i].x);
    minY = std::min(minY, v[i].y);
    maxY = std::max(maxY, v[i].y);
  }
  bool reached = false;
  for (const auto& [S, E] : pass->pieces)
    if (!(maxX < std::min(S.x, E.x) || maxY < std::min(S.y, E.y) || minY > std::max(S.y, E.y))) {
      reached = true;
      break;
    }
  if (!reached) return;
  uint8_t edges[kPolyMaxVerts];
  for (int32_t i = 0; i < n; ++i) {
    if (affine) {
      const point p = poly.poly.verts[i];
      v[i].z = p.x * M.m[0][2] + p.y * M.m[1][2] + p.z * M.m[2][2] + M.m[3][2];
    }
    edges[i] = poly.poly.edgeflags[i] != 0 ? 1 : 0;
  }
  const int32_t k = pass->kind;
  const bool curve = k == kEntPolyline || k == kEntSpline || k == kEntArc3D;
  if ((curve && n >= 5) || (open && n > 2)) {
    const uint8_t on[2] = {1, 1};
    for (int32_t i = 0; i + 1 < n; ++i) AddBlock(*pass, v + i, on, 2);
    return;
  }
  AddBlock(*pass, v, edges, n);
}

bool HasSectionMark(const EntRecord& e) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space) return false;
  ChainWalkGuard guard;
  AtrRecord a;
  for (lgl_addr x = e.atrfirst; !isnil(x) && guard.Visit(x) && ReadAttribRecord(a, space, x); x = a.next) {
    const std::string name = AtrName(a);
    if (SameTextIgnoringCase(name, "~|SectionNum")) return true;
    if (name.size() >= 7 && SameTextIgnoringCase(name.substr(0, 7), "~|Sectn")) return true;
  }
  return false;
}

void WalkSymbol(SectionPass& pass, const EntRecord& inst, const mat4& m, PipeCtx& ctx) {
  if (pass.depth + 1 > kSectionMaxNesting) return;
  TKVAddrSpace* space = AddrSpaceFromId(inst.space);
  SymRec def;
  if (!space || !sym_getin(space, def, inst.sym.symaddr, false)) return;
  TKVAddrSpace* defSpace = AddrSpaceFromId(def.space);
  if (!defSpace) defSpace = space;
  const mat4 im = inst.matrix;
  mat4 M;
  matmmat(im, m, M);
  ++pass.depth;
  ChainWalkGuard guard;
  EntRecord child;
  for (lgl_addr a = def.entfirst; !isnil(a) && !pass.stopped && guard.Visit(a) && ent_getin(child, defSpace, a, true);) {
    a = child.next;
    SectionEntity(pass, child, false, M, ctx);
  }
  --pass.depth;
}

void WalkXref(SectionPass& pass, const EntRecord& inst, const mat4& m, PipeCtx& ctx) {
  if (pass.depth + 1 > kSectionMaxNesting) return;
  const int32_t index = inst.xref.xrefidx;
  TKVAddrSpace* drawing = index == -2 ? nullptr : XrefIndexSpace(index);
  if (!drawing) return;
  const mat4 im = inst.matrix;
  mat4 M;
  matmmat(im, m, M);
  const std::vector<std::string> shown = XrefShownLayerNames(inst);
  const bool fromActive = AddrSpaceFromId(inst.space) == ActiveAddrSpace();
  const bool noNested = inst.xref.xrefopt3 != 0;
  ++pass.depth;
  ChainWalkGuard layers;
  LyrRecord l;
  for (lgl_addr la = drawing->firstLayer;
       !isnil(la) && !pass.stopped && layers.Visit(la) && ReadLayerRecord(drawing, la, l); la = l.next) {
    std::string name = AnsiUpperCase(TrimBlanks(LyrFullName(l)));
    if (std::find(shown.begin(), shown.end(), name) == shown.end()) continue;
    ChainWalkGuard ents;
    EntRecord child;
    for (lgl_addr a = l.entfirst; !isnil(a) && !pass.stopped && ents.Visit(a) && ent_getin(child, drawing, a, true);) {
      a = child.next;
      if (child.kind == kEntXRef && (noNested || (fromActive && child.xref.xrefidx == -2))) continue;
      child.space = drawing->id;
      SectionEntity(pass, child, false, M, ctx);
    }
  }
  --pass.depth;
}

void Tessellate(SectionPass& pass, const EntRecord& e, const mat4& inst, PipeCtx& ctx) {
  SectionPass* outer = g_tessPass;
  g_tessPass = &pass;
  pass.tessCached = false;  // the section frame may have changed since
  poly3_ent(ctx, e, inst, &SectionTessCb, 0);
  g_tessPass = outer;
}

void Walk(SectionPass& pass, const ModeRecord& mode) {
  ModeRecord m = mode;
  lgl_addr at;
  EntRecord e;
  for (ent_first(at, m); !isnil(at) && !pass.stopped;) {
    if (!ent_get(e, at, true)) break;
    ent_next(at, e, m);
    SectionTopEntity(pass, e);
  }
}

// The temporary folder the command found at its first run, while it is
// still there; found again otherwise.
std::string RunTempFolder(SectionStateRecord& s) {
  std::string temp(s.TempFolder, strnlen(s.TempFolder, sizeof s.TempFolder));
  std::error_code ec;
  if (!temp.empty() && std::filesystem::is_directory(temp, ec)) return temp;
  temp = SectionTempFolder();
  const size_t n = temp.size() < sizeof s.TempFolder ? temp.size() : 0;
  std::memcpy(s.TempFolder, temp.data(), n);
  s.TempFolder[n] = 0;
  return temp;
}

// The background's polygons widen the extents (x and y); a background-only
// run has nothing else and starts them from its first vertex.
void BackgroundExtents(SectionPass& pass) {
  SectionStateRecord& s = pass.s;
  SectionTempFile f;
  if (!f.OpenRead(kSecBgndFile, kSecBgndSize)) return;
  std::vector<uint8_t> buf(kSecBgndSize);
  auto r = std::make_unique<SectBgndPolygon>();
  bool started = pass.extentsSet && !s.BackgroundOnly;
  if (s.BackgroundOnly) s.HasOutput = 0;
  while (f.Read(buf.data())) {
    if (s.BackgroundOnly) s.HasOutput = 1;
    if (!DecodeSecBgnd(buf.data(), *r)) continue;
    for (int32_t i = 0; i < r->count; ++i) {
      const point p = r->verts[i];
      if (!started) {
        s.ExtMin = s.ExtMax = point{p.x, p.y, 0};
        started = true;
        continue;
      }
      point mn = s.ExtMin, mx = s.ExtMax;
      mn.x = std::min(mn.x, p.x), mn.y = std::min(mn.y, p.y);
      mx.x = std::max(mx.x, p.x), mx.y = std::max(mx.y, p.y);
      s.ExtMin = mn;
      s.ExtMax = mx;
    }
  }
}

}  // namespace

double SectionClockNow() {
  using namespace std::chrono;
  const double ms = static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
  return kUnixEpochDays + ms / 86400000.0;
}

double SectionNewRunStamp() {
  const double now = SectionClockNow();
  const double stamp = g_lastStamp > 0 ? std::max(now, g_lastStamp + kMillisecond) : now;
  g_lastStamp = stamp;
  return stamp;
}

double SectionNextEntityStamp(double runStamp, int32_t& stamped) {
  const double stamp = runStamp + (2 + stamped) * kMillisecond;
  ++stamped;
  g_lastStamp = std::max(g_lastStamp, stamp);
  return stamp;
}

bool SectionStampsEqual(double a, double b) {
  return b > 1.0 && std::llround(a * 86400000.0) == std::llround(b * 86400000.0);
}

double SectionEntityStamp(EntRecord& e, double proposed) {
  AtrRecord a{};
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (space && atr_findin(space, e.atrfirst, kSecEntIdAttribute, a) && a.atrtype == kAtrReal) return a.value.realVal;
  atr_init(a, kAtrReal);
  SetAtrName(a, kSecEntIdAttribute);
  a.value.realVal = proposed;
  atr_add2ent(a, e);
  g_lastStamp = std::max(g_lastStamp, proposed);
  return proposed;
}

bool SectionSkip(const SectionPass& pass, const EntRecord& e) {
  const EntRecord& cut = pass.s.CutLine;
  if (e.space == cut.space && eq_lgl_addr(e.addr, cut.addr)) return true;
  if (e.kind == kEntText || e.kind == kEntDimension || e.kind == kEntVoid) return true;
  const int32_t t = pass.topKind;
  if (t == kEntLine || t == kEntLine3D || t == kEntPolygon || t == kEntPolyline || t == kEntSymbol)
    return HasSectionMark(e);
  return false;
}

void SectionTopEntity(SectionPass& pass, EntRecord& e) {
  // In an update, mode 3 cuts only entities new to the section and mode 4
  // only those whose section entities it removed.
  if (const std::vector<lgl_addr>* listed = SectionUpdateList()) {
    const bool onList =
        std::any_of(listed->begin(), listed->end(), [&](lgl_addr a) { return eq_lgl_addr(a, e.addr); });
    if ((pass.s.UpdateMode == 3 && onList) || (pass.s.UpdateMode == 4 && !onList)) return;
  }
  pass.topKind = e.kind;
  pass.colour = e.color;
  AtrRecord a{};
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (space && atr_findin(space, e.atrfirst, kSecEntIdAttribute, a) && a.atrtype == kAtrReal)
    pass.sourceStamp = a.value.realVal;
  else
    pass.sourceStamp = SectionEntityStamp(e, SectionNextEntityStamp(pass.s.RunStamp, pass.stamped));
  PipeCtx ctx;
  pipe_init(ctx);
  mat4 I;
  setident(I);
  SectionEntity(pass, e, true, I, ctx);
  if (brkchk() != 0) pass.stopped = true;
}

void SectionEntity(SectionPass& pass, const EntRecord& e, bool /*top*/, const mat4& inst, PipeCtx& ctx) {
  pass.kind = e.kind;
  pass.colour = e.color;
  pass.closedPolyline = e.kind == kEntPolyline && e.pline.closed != 0;
  pass.entity = &e;
  if (e.kind == kEntSymbol) {
    if (!SectionSkip(pass, e)) WalkSymbol(pass, e, inst, ctx);
    return;
  }
  if (e.kind == kEntXRef) {
    WalkXref(pass, e, inst, ctx);
    return;
  }
  const bool object = e.kind >= kEntObject && e.kind <= kEntLastObject && ent_hasobj(e);
  const SecHtchPrm h = pass.s.Settings.hatch;
  if (object && !(e.kind == kEntWall && h.AutoHatch)) {
    TKVEntityObj* obj = ObjectFromId(e.obj.obj);
    if (!obj) return;
    ObjDrawContext oc;
    oc.matrix = inst;
    oc.callback = [&](const EntRecord& g, ObjDrawContext& at) {
      if (pass.stopped) return;
      const mat4 m = at.matrix;
      ++pass.depth;
      if (pass.depth <= kSectionMaxNesting) SectionEntity(pass, g, false, m, ctx);
      --pass.depth;
    };
    obj->EnumEntities(&e, oc);
    return;
  }
  if (SectionSkip(pass, e)) return;
  mat4 M;
  matmmat(inst, pass.s.SectionMatrix, M);
  if (e.kind == kEntLine3D) {
    point v[2];
    const point p1 = e.line.p1, p2 = e.line.p2;
    pnt_xform(p1, v[0], M);
    pnt_xform(p2, v[1], M);
    const uint8_t on[2] = {1, 1};
    AddBlock(pass, v, on, 2);
  } else if (e.kind == kEntPolygon || e.kind == kEntSlab) {
    SectionCutSolid(e, pass, M);
  } else {
    Tessellate(pass, e, inst, ctx);
  }
  SectionCutEntity(pass, e);
}

void SectionStraightMatrix(const SectionStateRecord& s, mat4& m) {
  const SectnParms p = s.Settings.parms;
  mat4 rot;
  setrotate(rot, -p.Direction, 2);
  matmmat(s.WorldToView, rot, m);
}

void SectionRun(SectionStateRecord& s, bool useMode, const ModeRecord* mode) {
  wrtmsgi(kMsgSectioning, false);
  if (!useMode || !mode) mode_init1(s.Mode);
  const ModeRecord walk = useMode && mode ? *mode : s.Mode;
  s.RunStamp = SectionNewRunStamp();
  s.HasOutput = 0;
  const SectnParms p = s.Settings.parms;
  SectionPass pass(s);
  const std::string temp = RunTempFolder(s);
  pass.lines.CreateIn(temp, kSectLnsFile, kSectLnsSize);
  pass.faces.CreateIn(temp, kSectPlnsFile, kSectPlnsSize);
  if (p.Unfold && p.DrawFoldLines) pass.folds.CreateIn(temp, kFoldsFile, kFoldSize);
  if (s.BackgroundOnly || p.Background) pass.background.CreateIn(temp, kSecBgndFile, kSecBgndSize);

  const bool polyline = s.CutLine.kind == kEntPolyline;
  if (!s.BackgroundOnly && p.Unfold && polyline) {
    point U{0, 0, 0};
    for (const auto& [P, Q] : SectionCutLinePieces(s.CutLine, p.SectLineBulgeDivs)) {
      if (pass.stopped) break;
      const double a = p.UnfoldFlip ? std::atan2(P.y - Q.y, P.x - Q.x) : std::atan2(Q.y - P.y, Q.x - P.x);
      mat4 m;
      setrotate(m, -(a + kHalfPi), 2);
      point r;
      pnt_xform(P, r, m);
      cattran(m, U.x - r.x, U.y - r.y, 0);
      s.SectionMatrix = m;
      point ps, qs;
      pnt_xform(P, ps, m);
      pnt_xform(Q, qs, m);
      U = point{qs.x, qs.y, 0};
      pass.pieces.assign(1, {ps, qs});
      Walk(pass, walk);
      if (p.DrawFoldLines && pass.folds.IsOpen()) {
        uint8_t buf[kFoldSize];
        EncodeFold(ps, buf);
        pass.folds.Write(buf);
      }
    }
  } else {
    SectionStraightMatrix(s, s.SectionMatrix);
    pass.pieces.clear();
    for (const auto& [P, Q] : SectionCutLinePieces(s.CutLine, p.SectLineBulgeDivs)) {
      point ps, qs;
      pnt_xform(P, ps, s.SectionMatrix);
      pnt_xform(Q, qs, s.SectionMatrix);
      pass.pieces.push_back({ps, qs});
    }
    Walk(pass, walk);
  }
  pass.lines.Close();
  pass.faces.Close();
  pass.folds.Close();
  const bool background = pass.background.IsOpen();
  pass.background.Close();
  if (background) BackgroundExtents(pass);
}

}  // namespace krvn
