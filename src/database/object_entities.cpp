#include "database/object_entities.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include "database/blocks.h"
#include "database/entity_init.h"
#include "database/entity_valid.h"
#include "database/layers.h"
#include "database/object_lists.h"
#include "database/object_registry.h"
#include "database/stored_entity.h"
#include "geometry/constants.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

constexpr const char* kTexOriginAtr = "KV_TEXORIGIN";

// ---- handles of live objects -----------------------------------------------------

struct ObjectIds {
  std::unordered_map<ObjectId, TKVEntityObj*> live;
  ObjectId next = 1;
};

// Never destroyed: objects freed while the program ends still unregister.
ObjectIds& Ids() {
  static auto* ids = new ObjectIds();
  return *ids;
}

ObjectId RegisterObject(TKVEntityObj* obj) {
  ObjectIds& ids = Ids();
  for (;;) {
    const ObjectId id = ids.next++;
    if (ids.next == 0) ids.next = 1;
    if (id != 0 && ids.live.emplace(id, obj).second) return id;
  }
}

void UnregisterObject(ObjectId id) { Ids().live.erase(id); }

// While above 0, reading an owning record does not attach objects: the
// object reads its owner's header fields without side effects on the
// registry of live objects.
int gNoAttach = 0;

struct NoAttach {
  NoAttach() { ++gNoAttach; }
  ~NoAttach() { --gNoAttach; }
};

bool ReadOwner(AddrSpaceId spaceId, lgl_addr addr, EntRecord& e) {
  TKVAddrSpace* space = AddrSpaceFromId(spaceId);
  if (!space || isnil(addr)) return false;
  NoAttach guard;
  return ReadEntityRecord(e, addr, space, false);
}

// Frees an attribute chain of the scratch space.
void FreeAttributeChain(TKVAddrSpace* ws, lgl_addr first) {
  ChainWalkGuard guard;
  lgl_addr a = first;
  while (!isnil(a) && guard.Visit(a)) {
    AtrRecord r;
    if (!ReadAttribRecord(r, ws, a)) break;
    const lgl_addr next = r.next;
    blk_free(ws, a);
    a = next;
  }
}

// Walks the generated entities of a layer of the scratch space in order.
template <typename Fn>
void ForEachLayerEntity(TKVAddrSpace* ws, lgl_addr layer, Fn&& fn) {
  LyrRecord lyr;
  if (!ReadLayerRecord(ws, layer, lyr)) return;
  ChainWalkGuard guard;
  lgl_addr a = lyr.entfirst;
  while (!isnil(a) && guard.Visit(a)) {
    EntRecord e;
    if (!ReadEntityRecord(e, a, ws, false)) break;
    const lgl_addr next = e.next;
    fn(e);
    a = next;
  }
}

// Deletes every entity of a layer of the scratch space, with its attributes.
void ClearLayerEntities(TKVAddrSpace* ws, lgl_addr layer) {
  ForEachLayerEntity(ws, layer, [&](const EntRecord& e) {
    FreeAttributeChain(ws, e.atrfirst);
    blk_free(ws, e.addr);
  });
  LyrRecord lyr;
  if (!ReadLayerRecord(ws, layer, lyr)) return;
  lyr.entfirst = NilAddr();
  lyr.entlast = NilAddr();
  lyr.entcount = 0;
  WriteLayerRecord(lyr, true);
}

void PropsOf(const EntRecord& e, EntProps& p) {
  p.color = e.color;
  p.ltype = e.ltype;
  p.weight = e.weight;
  p.pen = e.pen;
  p.spacing = e.spacing;
  p.overshoot = e.overshoot;
  p.winltype = e.winltype;
  p.factor = e.factor;
  p.material = e.material;
}

// Reads a blob of a drawing that may be damaged, without raising: false
// when its first block is not a stored block; a chain that ends early or
// loops gives the bytes it holds. The buffer grows with the blocks actually
// read, whatever length the blob claims.
bool ReadBlobSafely(TKVAddrSpace* space, lgl_addr head, std::vector<uint8_t>& out) {
  out.clear();
  uint8_t block[kBlockSize];
  if (isnil(head) || !StoredBlockRead(space, head, block)) return false;
  uint32_t stored;
  std::memcpy(&stored, block + 8, 4);
  const int64_t want = stored > 4 ? int64_t{stored} - 4 : 0;
  auto take = [&](const uint8_t* from, int64_t avail) {
    const int64_t n = std::min<int64_t>(avail, want - static_cast<int64_t>(out.size()));
    if (n > 0) out.insert(out.end(), from, from + n);
  };
  take(block + 12, kBlockPayload - 4);
  ChainWalkGuard guard;
  guard.Visit(head);
  lgl_addr next;
  std::memcpy(&next, block, sizeof next);
  while (static_cast<int64_t>(out.size()) < want && !isnil(next) && guard.Visit(next) &&
         StoredBlockRead(space, next, block)) {
    take(block + 8, kBlockPayload);
    std::memcpy(&next, block, sizeof next);
  }
  return true;
}

// A blob address that does not name a stored block is treated as none, so
// that writing makes a new chain instead of following damage.
lgl_addr UsableBlob(TKVAddrSpace* space, lgl_addr a) {
  uint8_t block[kBlockSize];
  return !isnil(a) && StoredBlockRead(space, a, block) ? a : NilAddr();
}

void SetObjHandle(EntRecord& e, ObjectId id) {
  EntObjectPart part = e.obj;
  part.obj = id;
  e.obj = part;
}

}  // namespace

// ---- what the stored-entity reader and writer do with the live object ----------------

void objent_attachrec(EntRecord& e, bool load, ObjectId source, bool isNew) {
  if (gNoAttach > 0) return;
  TKVEntityObj* obj = objent_attach(e, e.kind, true, load);
  if (!obj) return;
  if (source != 0 && source != obj->Id())
    if (TKVEntityObj* src = ObjectFromId(source)) obj->AssignFrom(*src);
  if (isNew) {
    obj->entAddr = e.addr;
    obj->entSpace = e.space;
    obj->entLayer = e.layer;
    const EntObjectPart part = e.obj;
    obj->stamp[0] = part.objstamp[0];
    obj->stamp[1] = part.objstamp[1];
  }
}

void objent_saverec(EntRecord& e) {
  if (TKVEntityObj* obj = ObjectFromId(e.obj.obj)) obj->SaveToEntity(e);
}

void objent_rebuildrec(EntRecord& e) {
  if (TKVEntityObj* obj = ObjectFromId(e.obj.obj)) obj->RebuildIfNeeded(e, false);
}

bool objent_check(const EntRecord& e, bool passed, bool numbers) {
  if (e.kind < kEntWall || e.kind > kEntCutOut) return passed;
  const TKVEntityObj* obj = ObjectFromId(e.obj.obj);
  if (!obj || obj->points.Count() < 2) return passed;
  point p0, p1;
  obj->points.GetPoint(0, p0);
  obj->points.GetPoint(1, p1);
  if (samepnt2(p0, p1, fuzz)) return false;
  if (numbers && (!pnt_valid(p0) || !pnt_valid(p1))) return false;
  return passed;
}

// ---- handles ------------------------------------------------------------------------

TKVEntityObj* ObjectFromId(ObjectId id) {
  if (id == 0) return nullptr;
  const auto it = Ids().live.find(id);
  return it == Ids().live.end() ? nullptr : it->second;
}

void objent_free(TKVEntityObj* obj) {
  if (!obj) return;
  try {
    obj->ClearEntities(true, true);
  } catch (...) {
    // A damaged scratch space: its blocks go with the space.
  }
  delete obj;
}

// ---- the object ---------------------------------------------------------------------

TKVEntityObj::TKVEntityObj(const EntRecord* e, int32_t kind)
    : points(1, 1, kind >= kEntWall && kind <= kEntWindow ? &PointDataClassWall : nullptr) {
  std::memset(&header, 0, sizeof header);
  header.kind = static_cast<int16_t>(kind);
  int16_t format = 0;
  FormatForKind(kind, format);
  header.format = format;
  ResetMatrix();
  header.streamBlob = NilAddr();
  std::memset(&texOrigin, 0, sizeof texOrigin);
  streamList.Add(&points);

  TKVAddrSpace* space;
  if (e) {
    entAddr = e->addr;
    entSpace = e->space;
    const EntObjectPart part = e->obj;
    stamp[0] = part.objstamp[0];
    stamp[1] = part.objstamp[1];
    hatchOpt = e->optbytes[4];
    scaleDep = e->optbytes[7] == 1 ? 1 : 0;
    entLayer = e->layer;
    space = AddrSpaceFromId(e->space);
  } else {
    space = ActiveAddrSpace();
    entSpace = AddrSpaceIdOf(space);
  }
  if (space && space->objects) {
    if (TKVAddrSpace* ws = space->objects->WorkSpace()) {
      workSpace = AddrSpaceIdOf(ws);
      LyrRecord lyr;
      std::memset(&lyr, 0, sizeof lyr);
      if (lyr_allocin(lyr, ws)) privLayer = lyr.addr;
    }
  }
  state = 2;
  id_ = RegisterObject(this);
}

TKVEntityObj::~TKVEntityObj() {
  try {
    ClearEntities(true, false);
    TKVAddrSpace* ws = WorkSpace();
    if (ws && addrSpcValid(ws, privLayer)) blk_free(ws, privLayer);
  } catch (...) {
    // A damaged scratch space: its blocks go with the space.
  }
  setnil(privLayer);
  UnregisterObject(id_);
}

std::unique_ptr<TKVEntityObj> TKVEntityObj::NewObject(const EntRecord* e, int32_t kind) {
  return std::make_unique<TKVEntityObj>(e, kind);
}

TKVAddrSpace* TKVEntityObj::WorkSpace() const { return AddrSpaceFromId(workSpace); }

bool TKVEntityObj::Notify(int32_t /*code*/) { return true; }

void TKVEntityObj::Build(ObjDrawContext* /*ctx*/) {
  if (typeid(*this) != typeid(TKVEntityObj)) return;
  TKVAddrSpace* ws = WorkSpace();
  if (!ws) return;
  point origin;
  TransformPoint(point{0, 0, 0}, origin);
  EntRecord e;
  EntInitIn(ws, e, kEntPolygon, 0);
  MakeBoxPolygon(origin, e, 0.0, 192.0, 384.0);
  EntProps props;
  GetOwnerProps(true, props);
  AddEntity(e, props);
}

void TKVEntityObj::AfterClear(bool /*flag*/) {}
void TKVEntityObj::Reserved() {}
void TKVEntityObj::Rebuild(const EntRecord& /*e*/) { ClearEntities(false, true); }
bool TKVEntityObj::HasParts() { return true; }
bool TKVEntityObj::CanCopy() { return true; }
bool TKVEntityObj::CanConvert() { return true; }
bool TKVEntityObj::IsArch() { return false; }

void TKVEntityObj::LoadFromEntity(const EntRecord& e) {
  if (isnil(e.addr) || inList) return;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space) return;
  const lgl_addr objblob = e.obj.objblob;
  std::vector<uint8_t> buf;
  if (ReadBlobSafely(space, objblob, buf)) {
    if (!buf.empty()) {
      std::memcpy(&header, buf.data(), std::min(buf.size(), sizeof header));
      int32_t kind = header.kind;
      if (kind < kEntObject) kind += kEntObject;
      // A kind that is no object kind even so is damage: the record knows.
      if (kind < kEntObject || kind > kEntLastObject) kind = e.kind;
      header.kind = static_cast<int16_t>(kind);
    }
  }
  if (ReadBlobSafely(space, header.streamBlob, buf)) {
    TKVStream s(buf.data(), static_cast<int64_t>(buf.size()));
    StreamListRead(streamList, s);
  }
}

void TKVEntityObj::SaveToEntity(EntRecord& e) {
  if (isnil(e.addr)) return;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space) return;
  lgl_addr objblob = UsableBlob(space, e.obj.objblob);
  // A record without a header blob writes both blobs anew: a stream blob
  // named by the header would belong to the entity it was copied from.
  if (isnil(objblob)) header.streamBlob = NilAddr();
  if (!SaveStream(space)) return;
  if (!blob_write(space, objblob, &header, false, static_cast<int32_t>(sizeof header))) objblob = NilAddr();
  EntObjectPart part = e.obj;
  part.objblob = objblob;
  e.obj = part;
}

void TKVEntityObj::AddPropertyItems(TPropertyItemList* /*items*/) {}

void TKVEntityObj::Transform(const mat4& m) {
  mat4 r;
  const mat4 cur = header.matrix;
  matmmat(cur, m, r);
  header.matrix = r;
}

bool TKVEntityObj::StretchPoints(point boxMin, point boxMax, bool testOnly, point offset) {
  bool any = false;
  for (int32_t i = 0; i < points.Count(); ++i) {
    point p, t;
    points.GetPoint(i, p);
    TransformPoint(p, t);
    if (t.x > boxMin.x && t.x < boxMax.x && t.y > boxMin.y && t.y < boxMax.y) {
      any = true;
      if (testOnly) break;
      pnt_add(p, offset, p);
      points.SetPoint(i, p);
    }
  }
  return any;
}

void TKVEntityObj::Draw(const EntRecord& e, ObjDrawContext& ctx, int32_t regen) {
  EnumEntities(&e, ctx);
  if (regen == 0 || regen == 1) state = regen ? 0 : 1;
}

bool TKVEntityObj::AssignFrom(const TKVEntityObj& other) {
  if (typeid(other) != typeid(*this)) return false;
  TKVStream s;
  s.Write(&other.header, sizeof other.header);
  StreamListWrite(other.streamList, s);
  s.Seek(0);
  const lgl_addr keep = header.streamBlob;
  s.Read(&header, sizeof header);
  header.streamBlob = keep;
  StreamListRead(streamList, s);
  return true;
}

void TKVEntityObj::AddPoint(point p) { points.AddPoint(p); }

void TKVEntityObj::ReportSymbols(const std::function<void(const std::string&)>& /*report*/) {}

void TKVEntityObj::UpdateEntity(EntRecord& e) {
  int16_t format = header.format;
  FormatForKind(header.kind, format);
  header.format = format;
  SaveToEntity(e);
}

void TKVEntityObj::ClearEntities(bool flag, bool callAfter) {
  TKVAddrSpace* ws = WorkSpace();
  if (ws && addrSpcValid(ws, privLayer)) ClearLayerEntities(ws, privLayer);
  generated = 0;
  if (state == 0) state = 1;
  if (callAfter) AfterClear(flag);
}

void TKVEntityObj::RebuildIfNeeded(const EntRecord& e, bool force) {
  TKVAddrSpace* space = AddrSpaceFromId(entSpace);
  const bool allowed = !space || !space->objects || space->objects->RebuildAllowed();
  if (force || allowed) {
    const EntRecord copy = e;
    Rebuild(copy);
  }
}

bool TKVEntityObj::AddEntity(EntRecord& e, const EntProps& props) {
  TKVAddrSpace* ws = WorkSpace();
  if (!ws || !addrSpcValid(ws, privLayer)) return false;
  LyrRecord lyr;
  if (!ReadLayerRecord(ws, privLayer, lyr)) return false;
  e.options = props.options;
  // The scratch space shares the drawing's material numbers.
  lgl_addr addr = NilAddr(), first = lyr.entfirst, last = lyr.entlast;
  int32_t count = lyr.entcount;
  if (!WriteNewEntity(ws, e, props, privLayer, addr, count, nullptr, nullptr, false, last, first, true))
    return false;
  lyr.entfirst = first;
  lyr.entlast = last;
  lyr.entcount = count;
  if (props.options == 1 && hasTexOrigin) {
    AtrRecord a = texOrigin;
    lgl_addr af = e.atrfirst, al = e.atrlast;
    if (atr_linkto(a, ws, af, al)) {
      e.atrfirst = af;
      e.atrlast = al;
      lgl_addr next;
      ent_writehdr(e, false, next);
    }
  }
  WriteLayerRecord(lyr, true);
  generated = 1;
  return true;
}

void TKVEntityObj::GetOwnerProps(bool fromEntity, EntProps& props) const {
  props = CurrentState()->props;
  EntRecord e;
  if (fromEntity && ReadOwner(entSpace, entAddr, e)) PropsOf(e, props);
  props.options = 0;
}

void TKVEntityObj::SetZBase(double z) {
  const double dz = z - objent_basez(this);
  for (int32_t i = 0; i < points.Count(); ++i) {
    point p;
    points.GetPoint(i, p);
    p.z += dz;
    points.SetPoint(i, p);
  }
}

bool TKVEntityObj::SameAs(const TKVEntityObj& other) const {
  if (std::memcmp(&header, &other.header, sizeof header) != 0) return false;
  if (streamList.Count() != other.streamList.Count() || points.Count() != other.points.Count()) return false;
  TKVStream a, b;
  StreamListWrite(streamList, a);
  StreamListWrite(other.streamList, b);
  return a.Bytes() == b.Bytes();
}

bool TKVEntityObj::NeedsFormatUpdate() const {
  int16_t format = header.format;
  FormatForKind(header.kind, format);
  return format != header.format;
}

void TKVEntityObj::InvalidateStamp() {
  stamp[0] = -1;
  stamp[1] = 0;
}

void TKVEntityObj::ResetMatrix() {
  mat4 m;
  setident(m);
  header.matrix = m;
}

void TKVEntityObj::TransformPoint(point p, point& out) const {
  const mat4 m = header.matrix;
  pnt_xform(p, out, m);
}

std::vector<uint8_t> TKVEntityObj::StreamToBuffer() const {
  TKVStream s;
  StreamListWrite(streamList, s);
  return s.Bytes();
}

bool TKVEntityObj::SaveStream(TKVAddrSpace* space) {
  const std::vector<uint8_t> buf = StreamToBuffer();
  lgl_addr blob = UsableBlob(space, header.streamBlob);
  const bool ok = blob_write(space, blob, buf.data(), false, static_cast<int32_t>(buf.size()));
  header.streamBlob = ok ? blob : NilAddr();
  return ok;
}

void TKVEntityObj::EnumEntities(const EntRecord* owner, ObjDrawContext& ctx) {
  hasTexOrigin = 0;
  if (owner) {
    AtrRecord a;
    if (atr_findin(AddrSpaceFromId(owner->space), owner->atrfirst, kTexOriginAtr, a)) {
      hasTexOrigin = 1;
      texOrigin = a;
    }
  }
  if (header.kind == kEntCutOut && ctx.suppressCutOuts) return;

  struct Restore {
    ObjDrawContext& ctx;
    mat4 saved;
    ~Restore() {
      ctx.matrix = saved;
      --ctx.nesting;
    }
  } restore{ctx, ctx.matrix};
  ++ctx.nesting;
  mat4 start;
  if (ctx.clipFree)
    setident(start);
  else
    start = ctx.matrix;
  const mat4 own = header.matrix;
  matmmat(own, start, ctx.matrix);

  if ((header.kind == kEntPlainText || header.kind == kEntRtfText) && ctx.regenText) ClearEntities(false, true);
  if (!generated) Build(&ctx);
  if (!ctx.wantEntities || !generated || !ctx.callback) return;
  TKVAddrSpace* ws = WorkSpace();
  if (!ws || !addrSpcValid(ws, privLayer)) return;
  ForEachLayerEntity(ws, privLayer, [&](const EntRecord& e) {
    if (e.options == 1 && !ctx.alternate) return;
    if (e.options == 2 && ctx.alternate) return;
    // Class 3: stored with the object (a marker to snap to) but drawn nowhere.
    if (e.options == 3) return;
    ctx.callback(e, ctx);
  });
}

// ---- attaching ---------------------------------------------------------------------------

TKVEntityObj* objent_attach(EntRecord& e, int32_t kind, bool useCache, bool forceLoad) {
  // Other kinds keep their own data where an object entity keeps its
  // handle, so their records are left alone.
  if (!ent_isobject(e)) return nullptr;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  TSmartEntityObjectList* cache =
      useCache && space && space->objects && !isnil(e.addr) ? space->objects : nullptr;
  TKVEntityObj* obj = cache ? cache->ObjectOf(e.addr) : nullptr;
  bool made = false;
  if (!obj) {
    const TKVEntClassRegObj* row = EntClassForKind(EntClassRegistry(), kind);
    std::unique_ptr<TKVEntityObj> o = row ? EntClassCreate(*row, &e) : TKVEntityObj::NewObject(&e, kind);
    obj = o.release();
    if (cache) cache->Add(e.addr, obj);
    made = true;
  }
  if (made || forceLoad) obj->LoadFromEntity(e);
  SetObjHandle(e, obj->Id());
  return obj;
}

// ---- shared operations ----------------------------------------------------------------

void FormatForKind(int32_t kind, int16_t& format) {
  switch (kind) {
    case kEntObject:
    case kEntSpreadsheet:
    case kEntWall:
    case kEntWindow:
    case kEntCutOut:
      format = 1;
      break;
    case kEntPlainText:
    case kEntRtfText:
      format = 4;
      break;
    case kEntDoor:
      format = 2;
      break;
    default:
      break;
  }
}

bool ent_istext(const EntRecord& e) { return e.kind == kEntPlainText || e.kind == kEntRtfText; }

bool ent_hasobj(const EntRecord& e) { return ent_isobject(e) && ObjectFromId(e.obj.obj) != nullptr; }

std::unique_ptr<TKVStream> MemStreamFromBuffer(const void* buffer, int32_t count, bool withCount, int32_t unit) {
  auto s = std::make_unique<TKVStream>();
  if (withCount) s->WriteInt32(unit != 0 ? count / unit : 0);
  if (buffer && count > 0) s->Write(buffer, count);
  s->Seek(0);
  return s;
}

void FreeObjBlobs(TKVEntityObj* obj, EntRecord& e) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space) return;
  if (obj) {
    const lgl_addr sb = UsableBlob(space, obj->header.streamBlob);
    if (!isnil(sb)) blk_free(space, sb);
    obj->header.streamBlob = NilAddr();
  }
  EntObjectPart part = e.obj;
  const lgl_addr ob = UsableBlob(space, part.objblob);
  if (!isnil(ob)) blk_free(space, ob);
  part.objblob = NilAddr();
  e.obj = part;
}

void MakeBoxPolygon(point origin, EntRecord& e, double angle, double width, double length) {
  e.kind = kEntPolygon;
  EntPolygon p = e.poly;
  p.nverts = 4;
  point v = origin;
  p.verts[0] = v;
  const double turns[3][2] = {{angle - halfpi, width}, {angle, length}, {angle + halfpi, width}};
  for (int i = 0; i < 3; ++i) {
    double x, y;
    pnt_polar(v, turns[i][1], turns[i][0], x, y);
    v = point{x, y, origin.z};
    p.verts[i + 1] = v;
  }
  e.poly = p;
}

void objent_explode(TKVEntityObj* obj, const EntRecord& e, ObjDrawContext& ctx, int32_t mode,
                    const ObjEntityCallback& callback, const mat4& matrix) {
  if (!obj) return;
  ctx.callback = callback;
  ctx.matrix = matrix;
  ctx.exploding = mode == 1;
  obj->EnumEntities(&e, ctx);
}

double objent_basez(const TKVEntityObj* obj) {
  point p;
  if (obj && obj->points.Count() > 0 && obj->points.GetPoint(0, p)) return p.z;
  return SavevarZBase();
}

void CopyStyleBlock(const uint8_t (&source)[64], uint8_t (&target)[64]) {
  std::memcpy(target, source, 64);
  target[43] = 2;
}

void CopyStyleBlockAlt(const uint8_t (&source)[64], uint8_t (&target)[64]) {
  std::memcpy(target, source, 64);
  target[43] = 1;
}

// ---- entity records held in a list -------------------------------------------------------

TKRVNEntityList::~TKRVNEntityList() {
  try {
    Clear();
  } catch (...) {
    // Reloading an object from a damaged drawing: the object keeps its data.
  }
}

void TKRVNEntityList::AddEntity(const EntRecord& e) {
  auto item = std::make_unique<TKRVNEntity>();
  item->ent = e;
  if (marksObjects && ent_isobject(e))
    if (TKVEntityObj* obj = ObjectFromId(e.obj.obj)) obj->inList = 1;
  items_.push_back(std::move(item));
}

void TKRVNEntityList::Clear() {
  if (marksObjects) {
    for (const auto& item : items_) {
      if (!ent_isobject(item->ent)) continue;
      TKVEntityObj* obj = ObjectFromId(item->ent.obj.obj);
      if (!obj) continue;
      obj->inList = 0;
      TKVAddrSpace* space = AddrSpaceFromId(item->ent.space);
      if (space && !isnil(item->ent.addr)) {
        EntRecord e;
        ReadEntityRecord(e, item->ent.addr, space, true);
      }
    }
  }
  items_.clear();
  cursor = -1;
}

TKRVNEntity* TKRVNEntityList::GetItem(int32_t index) const {
  return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].get() : nullptr;
}

TKRVNEntity* TKRVNEntityList::Current() {
  if (cursor >= Count()) cursor = -1;
  return GetItem(cursor);
}

}  // namespace krvn
