// The 3D Boolean command, menu 1128.
#include "processing3d/boolean/boolean_command.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/message_lines.h"
#include "database/address_space.h"
#include "database/entity_store.h"
#include "database/selection_sets.h"
#include "commands/entity_highlight.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "processing3d/tessellation/poly_info_mesh.h"
#include "geometry/matrix.h"
#include "processing3d/boolean/boolean_modeller.h"
#include "processing3d/tessellation/poly3_ent.h"
#include "processing3d/tessellation/tess_contract.h"

namespace krvn {

namespace {

constexpr int32_t kKeyF8 = 322;
constexpr int32_t kKeyF9 = 323;
constexpr int32_t kKeyF10 = 324;
constexpr int32_t kKeyShiftF2 = 341;
constexpr int32_t kKeyExit = 349;
constexpr int32_t kLabelExitKey = 233;
// Symbols nested deeper than this are taken for a loop of definitions.
constexpr int32_t kMaxSymbolDepth = 32;

BooleanStateRecord& Own(void** record) { return *static_cast<BooleanStateRecord*>(*record); }

// ---- extents while picking ------------------------------------------------------------

BooleanExtents* g_foldExtents = nullptr;

void FoldPolygonCb(PipeCtx&, const EntRecord& poly, const EntRecord&, uint8_t, uint8_t, uint8_t,
                   const mat4* transform) {
  if (!g_foldExtents || PolyRole(poly) == kPolyRoleCutOut) return;
  const int32_t n = VertexCount(poly);
  if (n < 3 || n > kPolyMaxVerts) return;
  BooleanExtents& x = *g_foldExtents;
  for (int32_t i = 0; i < n; ++i) {
    point p = poly.poly.verts[i];
    if (transform) pnt_xform(point{p}, p, *transform);
    x.min = point{std::min(x.min.x, p.x), std::min(x.min.y, p.y), std::min(x.min.z, p.z)};
    x.max = point{std::max(x.max.x, p.x), std::max(x.max.y, p.y), std::max(x.max.z, p.z)};
    x.empty = 0;
  }
  x.seen = 1;
}

void ResetExtents(BooleanExtents& x) {
  x.empty = 1;
  x.seen = 0;
  x.min = point{3.4e38, 3.4e38, 3.4e38};
  x.max = point{-3.4e38, -3.4e38, -3.4e38};
}

void ClearGroupHilite(int32_t set) {
  ModeRecord m;
  mode_init(m);
  mode_ss(m, set);
  lgl_addr at;
  EntRecord e;
  for (ent_first(at, m); ent_get(e, at, false);) {
    ent_next(at, e, m);
    hiliteEnt(false, e, false, true, true, true);
  }
  ssClear(set);
}

// ---- solids from entities ------------------------------------------------------------

struct BoolBuildTarget {
  TKVObject3D* solid = nullptr;
  TPolyInfoList* list = nullptr;
  bool meshing = false;
};
BoolBuildTarget g_build;

void AddTriangles(const point* v, int32_t n, uint16_t tag) {
  g_build.solid->AddTriangle(v[0], v[1], v[2], tag);
  if (n == 4) g_build.solid->AddTriangle(v[2], v[3], v[0], tag);
}

void BooleanPolygon(PipeCtx& c, const EntRecord& poly, const EntRecord&, uint8_t, uint8_t, uint8_t,
                    const mat4* transform) {
  if (!g_build.solid || PolyRole(poly) == kPolyRoleCutOut) return;
  if (PolyRole(poly) == kPolyRoleOutline && OpenChain(poly) != 0) return;
  const int32_t n = VertexCount(poly);
  if (n < 3 || n > kPolyMaxVerts) return;
  const lgl_addr voidFirst = poly.poly.voidfirst;
  if (n <= 4 && isnil(voidFirst)) {
    point v[4];
    for (int32_t i = 0; i < n; ++i) {
      const point p = poly.poly.verts[i];
      if (transform)
        pnt_xform(p, v[i], *transform);
      else
        v[i] = p;
    }
    const lgl_addr entity = g_build.list->currentEntity;
    const int32_t tag = g_build.list->Find(AddrSpaceFromId(poly.space), static_cast<int16_t>(poly.color),
                                           static_cast<int16_t>(poly.material), entity);
    AddTriangles(v, n, static_cast<uint16_t>(tag));
    return;
  }
  // The mesher hands its pieces back here; a piece it cannot cut further
  // is not handed on again.
  if (g_build.meshing) return;
  g_build.meshing = true;
  mat4 ident;
  setident(ident);
  PolyInfoMesh(poly, false, &BooleanPolygon, false, transform ? *transform : ident, c);
  g_build.meshing = false;
}

void BooleanAddEntity(const EntRecord& e, const mat4& M, TKVObject3D& solid, TPolyInfoList& list, int32_t depth) {
  if (!BooleanKindAccepted(e.kind)) return;
  if (e.kind == kEntSymbol) {
    if (depth >= kMaxSymbolDepth) return;
    TKVAddrSpace* space = AddrSpaceFromId(e.space);
    if (!space) space = ActiveAddrSpace();
    SymRec sym;
    if (!FindSymbolByName(space, e.sym.symname.str(), sym)) return;
    const mat4 inst = e.matrix;
    mat4 both;
    matmmat(inst, M, both);
    lgl_addr at = sym.entfirst;
    EntRecord child;
    for (int32_t k = 0; k < sym.entcount && !isnil(at) && ent_getin(child, space, at, false); ++k) {
      at = child.next;
      BooleanAddEntity(child, both, solid, list, depth + 1);
    }
    return;
  }
  list.currentEntity = e.addr;
  list.currentLayer = e.layer;
  const BoolBuildTarget outer = g_build;
  g_build = BoolBuildTarget{&solid, &list, false};
  PipeCtx c;
  pipe_ctx_init(c);
  poly3_ent(c, e, M, &BooleanPolygon, 0);
  g_build = outer;
  list.currentEntity = NilAddr();
}

std::unique_ptr<TKVObject3D> BooleanGroupSolid(int32_t set, TPolyInfoList& list) {
  mat4 M;
  settran(M, -list.reference.x, -list.reference.y, -list.reference.z);
  std::unique_ptr<TKVObject3D> acc;
  ModeRecord m;
  mode_init(m);
  mode_ss(m, set);
  lgl_addr at;
  EntRecord e;
  for (ent_first(at, m); ent_get(e, at, false);) {
    ent_next(at, e, m);
    auto one = std::make_unique<TKVObject3D>();
    BooleanAddEntity(e, M, *one, list, 0);
    acc = BooleanSolids(kBoolUnion, std::move(one), std::move(acc));
  }
  return acc;
}

// ---- the states ----------------------------------------------------------------------

void Selected(BooleanStateRecord& s, int32_t set) {
  const SelEntsMsgRec r = s.request.select;
  int32_t& count = set == kSetBooleanA ? s.countA : s.countB;
  if (r.result == 2) {
    switch (r.key) {
      case kKeyShiftF2:
        if (count > 0) s.state = set == kSetBooleanA ? kBoolStepSelectB : kBoolStepCompute;
        break;
      case kKeyExit: s.state = kBoolStepEnd; break;
      case kKeyF8:
        if (set == kSetBooleanB) s.operation = kBoolUnion;
        break;
      case kKeyF9:
        if (set == kSetBooleanB) s.operation = kBoolIntersection;
        break;
      case kKeyF10:
        if (set == kSetBooleanB) s.operation = kBoolDifference;
        break;
      default: break;
    }
    return;
  }
  ModeRecord m = s.selection;
  lgl_addr at;
  EntRecord e;
  for (ent_first(at, m); ent_get(e, at, false);) {
    ent_next(at, e, m);
    BooleanToggle(e, set, s.extents, count);
  }
}

void Compute(BooleanStateRecord& s) {
  LoadBusyCursor();
  ShowBusyCursor(true);
  const bool made = BooleanBuild(s.operation, s.result, s.extents);
  ShowBusyCursor(false);
  s.state = made ? kBoolStepPlace : kBoolStepSelectA;
  BooleanReset(s.extents);
  s.countA = s.countB = 0;
}

int32_t Show(BooleanStateRecord& s) {
  int32_t next = kResultDone;
  switch (s.state) {
    case kBoolStepSelectA:
    case kBoolStepSelectB: {
      const bool a = s.state == kBoolStepSelectA;
      wrtlvli(kLabelBooleanCaption);
      Lblsinit();
      if (!a) {
        lblsetti(8, kLabelBooleanUnion, s.operation == kBoolUnion);
        lblsetti(9, kLabelBooleanIntersection, s.operation == kBoolIntersection);
        lblsetti(10, kLabelBooleanDifference, s.operation == kBoolDifference);
      }
      if ((a ? s.countA : s.countB) > 0) Lblseti(12, a ? kLabelBooleanNext : kLabelBooleanCompute);
      Lblseti(20, kLabelExitKey);
      lblson1();
      mode_init(s.selection);
      callSelEntsMsg(a ? kPromptBooleanGroupA : kPromptBooleanGroupA - s.operation, &s.selection, s.fence,
                     &s.request.select, &next);
      return next;
    }
    case kBoolStepCompute:
      Compute(s);
      return Show(s);
    case kBoolStepPlace:
      menuSymPlace(&s.result, point{0, 0, 0}, &s.request.place, &next);
      return next;
    default:
      BooleanReset(s.extents);
      return kResultDone;
  }
}

}  // namespace

bool BooleanKindAccepted(int32_t kind) {
  switch (kind) {
    case 1: case 2: case 3: case 4: case 6: case 9: case 11: case 13: case 14:
      return true;
    default:
      return kind >= 16 && kind <= 29;
  }
}

void BooleanReset(BooleanExtents& ext) {
  ClearGroupHilite(kSetBooleanA);
  ClearGroupHilite(kSetBooleanB);
  ResetExtents(ext);
}

bool BooleanToggle(EntRecord& e, int32_t set, BooleanExtents& ext, int32_t& count) {
  if (!BooleanKindAccepted(e.kind)) return false;
  if (set == kSetBooleanB && ssMember(kSetBooleanA, e)) return false;
  if (ssMember(set, e)) {
    ssDel(set, e);
    hiliteEnt(false, e, false, true, true, true);
    --count;
    return true;
  }
  ext.seen = 0;
  mat4 ident;
  setident(ident);
  BooleanExtents* outer = g_foldExtents;
  g_foldExtents = &ext;
  PipeCtx c;
  pipe_ctx_init(c);
  poly3_ent(c, e, ident, &FoldPolygonCb, 0);
  g_foldExtents = outer;
  if (!ext.seen) return false;
  if (!ssAdd(set, e)) return false;
  hiliteEnt(true, e, false, true, true, true);
  ++count;
  return true;
}

bool BooleanBuild(int32_t operation, SymRec& result, const BooleanExtents& ext) {
  TPolyInfoList list;
  list.reference = ext.min;
  auto a = BooleanGroupSolid(kSetBooleanA, list);
  auto b = BooleanGroupSolid(kSetBooleanB, list);
  auto r = BooleanSolids(operation, std::move(a), std::move(b));
  return r && r->WriteToSymbol(list, result);
}

int32_t BooleanMenu(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(BooleanStateRecord));
    return kResultDone;
  }
  BooleanStateRecord& s = Own(record);
  switch (action) {
    case kActionEnter:
      s.state = kBoolStepSelectA;
      s.operation = kBoolDifference;
      s.countA = s.countB = 0;
      BooleanReset(s.extents);
      break;
    case kActionCancel:
      s.state = kBoolStepEnd;
      break;
    default:
      switch (s.state) {
        case kBoolStepSelectA: Selected(s, kSetBooleanA); break;
        case kBoolStepSelectB: Selected(s, kSetBooleanB); break;
        case kBoolStepPlace: s.state = kBoolStepSelectA; break;
        default: break;
      }
  }
  return Show(s);
}

void RegisterBooleanStates() { RegisterStateProc(kMenuBoolean, &BooleanMenu); }

}  // namespace krvn
