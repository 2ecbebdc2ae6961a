// The hidden-line store: its address space, the tolerance taken when it is
// opened, the writers and readers of its records, the progress display and
// the group hooks the tessellators call while the collection pass runs.
#include "processing3d/hidden_line/hide_store.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/folders.h"
#include "core/global_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "database/blocks.h"
#include "database/entity_store.h"
#include "display/pipeline.h"
#include "display/point_walk_3d.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "processing3d/hidden_line/hide_settings.h"

namespace krvn {

uint8_t HideUseClipCube = 0;
HideState* HideCurrentState = nullptr;

namespace {

// The store's file name when the message file gives none.
constexpr const char* kHideStoreFallbackName = "KVHIDDEN.TMP";

std::unique_ptr<TKVAddrSpace> g_hideStore;
int32_t g_hideBlockLimit = 0;
int32_t g_hideBlocksUsed = 0;

// ---- plan extent of the mode, for the tolerance ----

struct HideExtent {
  bool any = false;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

void hide_extent_cb(PipeCtx& c, point& p, const mat4& m, int32_t /*extra*/) {
  auto* ext = static_cast<HideExtent*>(c.owner_aux);
  point q;
  pnt_xform(p, q, m);
  if (!ext->any) {
    ext->any = true;
    ext->minX = ext->maxX = q.x;
    ext->minY = ext->maxY = q.y;
    return;
  }
  ext->minX = std::min(ext->minX, q.x);
  ext->maxX = std::max(ext->maxX, q.x);
  ext->minY = std::min(ext->minY, q.y);
  ext->maxY = std::max(ext->maxY, q.y);
}

// ---- the store's file ----

// A file of its own in the folder, named after the message's name with a
// unique part before its extension, so that two runs on one machine (two
// program instances, two test runs side by side) never share a store. The
// file exists when this returns, so no other run can take the name; empty
// when none can be made within the 255 characters of a file name.
std::string MakeUniqueStoreFile(const std::string& folder, const std::string& name) {
  constexpr size_t kMaxName = 255;
  constexpr const char* kUnique = "_XXXXXX";
  const size_t dot = name.find_last_of('.');
  std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
  const size_t fixed = folder.size() + std::strlen(kUnique) + ext.size();
  if (fixed > kMaxName) return {};
  if (fixed + stem.size() > kMaxName) stem.resize(kMaxName - fixed);
  std::string path = folder + stem + kUnique + ext;
  std::string native = platform::ToNativePath(path);
  if (!platform::CreateUniqueFile(native, static_cast<int>(ext.size())).valid()) return {};
  // Only the unique part changed: the same six characters in the path.
  const size_t at = native.size() - ext.size() - 6;
  path.replace(path.size() - ext.size() - 6, 6, native.substr(at, 6));
  return path;
}

// ---- vertex blocks ----

// Writes the item's vertices into the chain of vertex blocks from first.
// A fresh block of the store in its page frame, marked written, so that a
// writer fills it where it lies (its link as allocated) instead of copying
// it out and back; valid until the next call that may load a page.
uint8_t* FreshBlock(lgl_addr addr) {
  TKVAddrSpace* s = HideStore();
  if (!s || isnil(addr)) return nullptr;
  return addrSpcPtr(s, addr, true);
}

bool WriteVertexBlocks(lgl_addr first, const HideItem& item) {
  lgl_addr at = first;
  for (int32_t k = 0; k < item.blocks; ++k) {
    HideVertexBlock b{};
    uint8_t* p = FreshBlock(at);
    if (!p) return false;
    std::memcpy(&b, p, sizeof b);
    const int32_t i = 2 * k;
    b.v1 = item.verts[i];
    b.edge1 = item.edges[i] & 1;
    if (i + 1 < item.count) {
      b.v2 = item.verts[i + 1];
      b.edge2 = item.edges[i + 1] & 1;
    }
    std::memcpy(p, &b, sizeof b);
    at = lgl_addr{b.next};
  }
  return true;
}

bool ReadVertexBlocks(lgl_addr first, HideItem& item) {
  lgl_addr at = first;
  for (int32_t k = 0; k < item.blocks; ++k) {
    HideVertexBlock b;
    if (!HideReadBlock(at, &b)) return false;
    const int32_t i = 2 * k;
    item.verts[i] = b.v1;
    item.edges[i] = b.edge1 & 1;
    if (i + 1 < item.count) {
      item.verts[i + 1] = b.v2;
      item.edges[i + 1] = b.edge2 & 1;
    }
    at = lgl_addr{b.next};
  }
  return true;
}

int32_t VertexBlocksFor(int32_t count) { return (count + 1) / 2; }

// ---- progress ----

std::string g_progressText;
size_t g_progressLength = 0;
int32_t g_progressLast = -1;

// ---- the hooks ----

void GroupBegin(HideGroupBuild& g, const EntRecord& e) {
  g.items = NilAddr();
  g.faceless = true;
  ent_getprops(g.props, e);
  g.holds = false;
  g.boxEmpty = true;
  g.boxMin = g.boxMax = point{0, 0, 0};
}

void GroupEnd(const HideGroupBuild& g, bool faces) {
  if (!g.holds) return;
  lgl_addr head = faces ? SvHideFaceGroups() : SvHideEdgeGroups();
  if (StorePolygonHead(g, head)) {
    if (faces)
      SetSvHideFaceGroups(head);
    else
      SetSvHideEdgeGroups(head);
    return;
  }
  SetSvHideWriteFailed(1);
  SetSvHideAbort(1);
}

class HideStoreHooks final : public TessHideHooks {
 public:
  void hide_face_begin(const EntRecord& e) override {
    if (!HideCurrentState) return;
    HideCurrentState->pendingCuts = NilAddr();
    GroupBegin(HideCurrentState->face, e);
  }
  void hide_face_end() override {
    if (HideCurrentState) GroupEnd(HideCurrentState->face, true);
  }
  void hide_edge_begin(const EntRecord& e) override {
    if (HideCurrentState) GroupBegin(HideCurrentState->edge, e);
  }
  void hide_edge_end() override {
    if (HideCurrentState) GroupEnd(HideCurrentState->edge, false);
  }
  void hide_face_reset() override {
    if (HideCurrentState) HideCurrentState->pendingCuts = NilAddr();
  }
};

HideStoreHooks g_hideHooks;

}  // namespace

// ---- the store ----

TKVAddrSpace* HideStore() { return g_hideStore.get(); }

void SetHideStoreBlockLimit(int32_t blocks) { g_hideBlockLimit = std::max(0, blocks); }

void HideSetTolerance(bool any, double width, double height) {
  const double size = std::max(width, height);
  const double divisor = SvHideTolDivisor();
  double tol = 0.01;
  if (any && size > 0 && std::isfinite(size) && divisor > 0 && std::isfinite(divisor)) tol = size / divisor;
  SetSvHideTolerance(tol);
  SetSvHideTolSquared(tol * tol);
}

bool hide_tmp_open(const ModeRecord& mode) {
  hide_tmp_close();
  std::string name = msg_get(-341);
  if (name.empty()) name = kHideStoreFallbackName;
  const std::string file = MakeUniqueStoreFile(GetPathFolder(PATH_SWAP, true), name);
  if (file.empty()) return false;
  auto space = std::make_unique<TKVAddrSpace>();
  if (!addrSpcCreate(file, space.get(), nullptr)) {
    platform::RemoveNativeFile(platform::ToNativePath(file));
    return false;
  }
  g_hideStore = std::move(space);
  g_hideBlocksUsed = 0;

  SetSvHideEntTotal(0);
  PipeCtx c;
  pipe_ctx_init(c);
  HideExtent ext;
  c.owner_aux = &ext;
  mat4 I;
  setident(I);
  ModeRecord m = mode;
  lgl_addr at;
  EntRecord e;
  int32_t total = 0;
  for (ent_first(at, m); !isnil(at);) {
    if (!ent_get(e, at, true)) break;
    if (isEntType3d(e.kind)) {
      ent_draw_3d(c, e, 0, &hide_extent_cb, I);
      ++total;
    }
    ent_next(at, e, m);
  }
  SetSvHideEntTotal(total);
  HideSetTolerance(ext.any, ext.maxX - ext.minX, ext.maxY - ext.minY);
  return true;
}

void hide_tmp_close() {
  if (!g_hideStore) return;
  addrSpcClose(g_hideStore.get(), false, true);
  g_hideStore.reset();
}

bool HideAllocBlocks(lgl_addr& first, int32_t n) {
  TKVAddrSpace* s = HideStore();
  if (!s || n < 1) return false;
  if (g_hideBlockLimit > 0 && g_hideBlocksUsed + n > g_hideBlockLimit) {
    wrterri(4584, false);
    return false;
  }
  first = NilAddr();
  if (!blk_alloc(s, first, n, true)) return false;
  g_hideBlocksUsed += n;
  return true;
}

bool HideReadBlock(lgl_addr addr, void* block64) {
  TKVAddrSpace* s = HideStore();
  if (!s || isnil(addr)) return false;
  const uint8_t* p = addrSpcPtr(s, addr, false);
  if (!p) return false;
  std::memcpy(block64, p, kBlockSize);
  return true;
}

bool HideWriteBlock(lgl_addr addr, const void* block64) {
  TKVAddrSpace* s = HideStore();
  if (!s || isnil(addr)) return false;
  uint8_t* p = addrSpcPtr(s, addr, true);
  if (!p) return false;
  std::memcpy(p, block64, kBlockSize);
  return true;
}

// ---- writers ----

bool StoreFace(HideItem& item, lgl_addr& head) {
  if (item.kind == kHideItemSegment) {
    lgl_addr at;
    if (!HideAllocBlocks(at, 1)) return false;
    HideSegRec r{};
    r.next = head;
    r.p1 = item.verts[0];
    r.p2 = item.verts[1];
    r.kind = kHideItemSegment;
    if (!HideWriteBlock(at, &r)) return false;
    item.next = head;
    item.own = at;
    head = at;
    return true;
  }
  if (item.kind != kHideItemFace || item.count < 1 || item.count > kHideMaxVerts) return false;
  item.blocks = VertexBlocksFor(item.count);
  lgl_addr at;
  if (!HideAllocBlocks(at, 2 + item.blocks)) return false;
  // Each block is filled where it lies, one after the other (a block's
  // place holds only until the next one is fetched).
  HideFaceHeader h;
  uint8_t* hp = FreshBlock(at);
  if (!hp) return false;
  std::memcpy(&h, hp, sizeof h);
  const lgl_addr planeAt = h.next;
  h.next = head;
  h.plane = planeAt;
  h.cuts = item.cuts;
  h.minX = item.boxMin.x;
  h.maxX = item.boxMax.x;
  h.minY = item.boxMin.y;
  h.maxY = item.boxMax.y;
  h.kind = kHideItemFace;
  h.count = static_cast<uint8_t>(item.count & 0xFF);
  h.blocks = static_cast<uint8_t>(item.blocks);
  h.convex = item.convex;
  std::memcpy(hp, &h, sizeof h);
  HideFacePlane pl;
  uint8_t* pp = FreshBlock(planeAt);
  if (!pp) return false;
  std::memcpy(&pl, pp, sizeof pl);
  pl.a = item.plane[0];
  pl.b = item.plane[1];
  pl.c = item.plane[2];
  pl.d = item.plane[3];
  pl.facing = item.facing;
  pl.count = item.count;
  pl.source = item.source;
  std::memcpy(pp, &pl, sizeof pl);
  if (!WriteVertexBlocks(pl.firstVertex, item)) return false;
  item.firstVertex = pl.firstVertex;
  item.next = head;
  item.own = at;
  head = at;
  return true;
}

bool StoreFaceList(HideItem& item, lgl_addr& head) {
  if (item.count < 1 || item.count > kHideMaxVerts) return false;
  item.blocks = VertexBlocksFor(item.count);
  lgl_addr at;
  if (!HideAllocBlocks(at, 1 + item.blocks)) return false;
  HideCutRec r;
  if (!HideReadBlock(at, &r)) return false;
  const lgl_addr first = r.next;
  r.next = head;
  r.firstVertex = first;
  r.source = item.source;
  r.count = static_cast<uint8_t>(item.count & 0xFF);
  r.blocks = static_cast<uint8_t>(item.blocks);
  r.convex = item.convex;
  r.unused = 0;
  r.wideCount = item.count;
  r.minX = item.boxMin.x;
  r.minY = item.boxMin.y;
  r.maxX = item.boxMax.x;
  r.maxY = item.boxMax.y;
  if (!HideWriteBlock(at, &r) || !WriteVertexBlocks(first, item)) return false;
  item.firstVertex = first;
  item.next = head;
  item.own = at;
  head = at;
  return true;
}

bool StorePolygonHead(const HideGroupBuild& g, lgl_addr& head) {
  lgl_addr at;
  if (!HideAllocBlocks(at, 2)) return false;
  HideGroupHead h;
  HideGroupTail t;
  if (!HideReadBlock(at, &h) || !HideReadBlock(h.link, &t)) return false;
  h.firstItem = g.items;
  h.colour = g.faceless ? g.props.color : -g.props.color;
  h.ltype = g.props.ltype;
  h.weight = g.props.weight;
  h.pen = g.props.pen;
  h.minX = g.boxMin.x;
  h.minY = g.boxMin.y;
  h.maxX = g.boxMax.x;
  h.maxY = g.boxMax.y;
  t.next = head;
  t.spacing = g.props.spacing;
  t.overshoot = g.props.overshoot;
  t.factor = g.props.factor;
  t.display = g.props.winltype;
  if (!HideWriteBlock(at, &h) || !HideWriteBlock(h.link, &t)) return false;
  head = at;
  return true;
}

bool StorePiece(point a, point b, lgl_addr item, lgl_addr face, lgl_addr group, lgl_addr& head) {
  lgl_addr at;
  if (!HideAllocBlocks(at, 2)) return false;
  HidePieceHead h;
  uint8_t* hp = FreshBlock(at);
  if (!hp) return false;
  std::memcpy(&h, hp, sizeof h);
  h.p1 = a;
  h.p2 = b;
  std::memset(h.zero, 0, sizeof h.zero);
  std::memcpy(hp, &h, sizeof h);
  HidePieceTail t;
  uint8_t* tp = FreshBlock(h.link);
  if (!tp) return false;
  std::memcpy(&t, tp, sizeof t);
  t.next = head;
  t.item = item;
  t.face = face;
  t.group = group;
  std::memset(t.zero, 0, sizeof t.zero);
  std::memcpy(tp, &t, sizeof t);
  head = at;
  return true;
}

// ---- readers ----

bool HideReadGroup(lgl_addr addr, HideGroupView& g) {
  HideGroupHead h;
  HideGroupTail t;
  if (!HideReadBlock(addr, &h) || !HideReadBlock(h.link, &t)) return false;
  g.own = addr;
  g.next = lgl_addr{t.next};
  g.firstItem = h.firstItem;
  // A colour of 0 reads as faceless: a face group is never stored so.
  g.faceless = h.colour >= 0;
  g.props = EntProps{};
  g.props.color = h.colour < 0 ? -h.colour : h.colour;
  g.props.ltype = h.ltype;
  g.props.weight = h.weight;
  g.props.pen = h.pen;
  g.props.spacing = t.spacing;
  g.props.overshoot = t.overshoot;
  g.props.factor = t.factor;
  g.props.winltype = t.display;
  g.boxMin = point{h.minX, h.minY, 0};
  g.boxMax = point{h.maxX, h.maxY, 0};
  return true;
}

bool HideReadItem(lgl_addr addr, HideItem& item, bool vertices) {
  uint8_t raw[kBlockSize];
  if (!HideReadBlock(addr, raw)) return false;
  item.own = addr;
  if (raw[56] == kHideItemSegment) {
    HideSegRec r;
    std::memcpy(&r, raw, sizeof r);
    item.kind = kHideItemSegment;
    item.next = lgl_addr{r.next};
    item.count = 2;
    item.verts[0] = r.p1;
    item.verts[1] = r.p2;
    item.source = NilAddr();
    item.cuts = NilAddr();
    item.facing = 0;
    return true;
  }
  if (raw[56] != kHideItemFace) return false;
  HideFaceHeader h;
  std::memcpy(&h, raw, sizeof h);
  HideFacePlane pl;
  if (!HideReadBlock(h.plane, &pl)) return false;
  if (pl.count < 1 || pl.count > kHideMaxVerts) return false;
  item.kind = kHideItemFace;
  item.next = lgl_addr{h.next};
  item.cuts = h.cuts;
  item.boxMin = point{h.minX, h.minY, 0};
  item.boxMax = point{h.maxX, h.maxY, 0};
  item.convex = h.convex;
  item.count = pl.count;
  item.blocks = VertexBlocksFor(pl.count);
  item.firstVertex = pl.firstVertex;
  item.plane[0] = pl.a;
  item.plane[1] = pl.b;
  item.plane[2] = pl.c;
  item.plane[3] = pl.d;
  item.facing = pl.facing;
  item.source = pl.source;
  return !vertices || ReadVertexBlocks(pl.firstVertex, item);
}

bool HideReadItemVertices(HideItem& item) {
  return item.kind == kHideItemFace && ReadVertexBlocks(item.firstVertex, item);
}

bool HideReadCut(lgl_addr addr, HideItem& cut) {
  HideCutRec r;
  if (!HideReadBlock(addr, &r)) return false;
  if (r.wideCount < 1 || r.wideCount > kHideMaxVerts) return false;
  cut.kind = 0;
  cut.own = addr;
  cut.next = lgl_addr{r.next};
  cut.firstVertex = r.firstVertex;
  cut.source = r.source;
  cut.convex = r.convex;
  cut.count = r.wideCount;
  cut.blocks = VertexBlocksFor(r.wideCount);
  cut.boxMin = point{r.minX, r.minY, 0};
  cut.boxMax = point{r.maxX, r.maxY, 0};
  return ReadVertexBlocks(r.firstVertex, cut);
}

// ---- break polling ----

namespace {

HideBreakPollFn g_hideBreakPoll = nullptr;

void ResetHiddenLineState() {
  hide_tmp_close();
  HideUseClipCube = 0;
  HideCurrentState = nullptr;
  g_hideBreakPoll = nullptr;
  g_hideBlockLimit = 0;
  g_hideBlocksUsed = 0;
}
const GlobalResetRegistration kResetHiddenLineState(ResetHiddenLineState);

}  // namespace

void SetHideBreakPoll(HideBreakPollFn fn) { g_hideBreakPoll = fn; }
int32_t HideBreakPoll() { return g_hideBreakPoll ? g_hideBreakPoll() : brkpoll(); }

// ---- progress ----

void HideProgressBegin(const std::string& text, const std::string& tail) {
  g_progressText = text + tail;
  g_progressLength = text.size();
  if (g_progressText.size() < g_progressLength + 3) g_progressText.resize(g_progressLength + 3, ' ');
  if (g_progressText.size() > 255) g_progressText.resize(255);
  g_progressLast = -1;
}

std::string HideProgressText() { return g_progressText; }

void HideProgressShow(int32_t done, int32_t total, bool quiet) {
  if (quiet || total <= 0) return;
  const int32_t pct = static_cast<int32_t>(static_cast<int64_t>(done) * 100 / total);
  if (pct == g_progressLast && pct != 0) return;
  g_progressLast = pct;
  std::string digits = std::to_string(pct);
  if (digits.size() > 3) digits = digits.substr(digits.size() - 3);
  if (g_progressLength + 3 > g_progressText.size()) return;
  std::string field(3 - digits.size(), ' ');
  field += digits;
  g_progressText.replace(g_progressLength, 3, field);
  wrterr(g_progressText, true);
}

TessHideHooks& HideGroupHooks() { return g_hideHooks; }

bool isEntType3d(int32_t kind) {
  switch (kind) {
    case 5: case 7: case 10: case 15: case 27: case 29:
      return false;
    default:
      return (kind >= 1 && kind <= 28) || (kind >= 30 && kind <= 45);
  }
}

}  // namespace krvn
