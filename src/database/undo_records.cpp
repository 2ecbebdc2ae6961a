#include "database/undo_records.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/entity_voids.h"
#include "database/layers.h"
#include "database/object_entities.h"
#include "core/global_state.h"
#include "database/object_lists.h"
#include "database/object_registry.h"
#include "database/polyline_voids.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "database/upcalls.h"
#include "database/stored_texts.h"

namespace krvn {

bool UndoReAdding = false;

namespace {
const GlobalResetRegistration kResetReAdding([] { UndoReAdding = false; });
}  // namespace

namespace {

// The header part runs from kind up to and including aux4; the run-time
// bytes after it (work3) are not part of any image.
constexpr int32_t kHeaderPart = static_cast<int32_t>(offsetof(EntRecord, work3));
static_assert(kHeaderPart == 270);

TEntityInfo MakeEntityInfo() {
  TEntityInfo info;
  info.headerSize = kHeaderPart;
  auto set = [&](std::initializer_list<int> kinds, size_t size) {
    for (int k : kinds) info.dataSize[k] = static_cast<int32_t>(size);
  };
  set({1, 8, 27}, sizeof(EntLine));
  set({2, 4}, sizeof(EntCircle));
  set({3, 9}, sizeof(EntCurve));
  set({5}, sizeof(EntMarker));
  set({6}, sizeof(EntEllipse));
  set({7}, sizeof(EntText));
  set({10}, sizeof(EntDimension));
  set({11}, sizeof(EntSymbol));
  set({12}, sizeof(EntXRef));
  set({13}, sizeof(EntArc3D));
  // Polygons, slabs and voids use the whole rest of the record.
  set({14, 23, 28}, kEntKindPartSize);
  set({15}, sizeof(EntAtrText));
  set({16}, sizeof(EntCylinder));
  set({17}, sizeof(EntCone));
  set({18}, sizeof(EntSpline));
  set({19}, sizeof(EntTorus));
  set({20}, sizeof(EntSphere));
  set({21}, sizeof(EntPatch));
  set({22}, sizeof(EntBox));
  set({24}, sizeof(EntTruncCone));
  set({25}, sizeof(EntPolyline));
  set({26}, sizeof(EntRevolution));
  for (int k = kEntObject; k <= kEntLastObject; ++k) info.dataSize[k] = sizeof(EntObjectPart);
  return info;
}

uint8_t* BytesUndoRecords(EntRecord& e) { return reinterpret_cast<uint8_t*>(&e); }
const uint8_t* BytesUndoRecords(const EntRecord& e) { return reinterpret_cast<const uint8_t*>(&e); }

template <typename T>
T GetAtUndoRecords(const std::vector<uint8_t>& v, size_t off) {
  T t{};
  if (off + sizeof(T) <= v.size()) std::memcpy(&t, v.data() + off, sizeof(T));
  return t;
}


lgl_addr MapUndoRecords(const TKVUndoBuf* buf, lgl_addr a) { return buf ? buf->MapAddr(a) : a; }

bool IsObjectKind(int32_t k) { return k >= kEntObject && k <= kEntLastObject; }

bool SameAddrUndoRecords(lgl_addr a, lgl_addr b) { return (isnil(a) && isnil(b)) || eq_lgl_addr(a, b); }

TKVAddrSpace* Active() { return ActiveAddrSpace(); }

bool LayerReadable(lgl_addr layer) {
  LyrRecord l;
  return !isnil(layer) && ReadLayerRecord(Active(), layer, l);
}

// The stored link words of an entity's first block.
constexpr size_t kLinkNext = 8;
constexpr size_t kLinkPrev = 16;

void PutLinkUndoRecords(TKVAddrSpace* space, lgl_addr at, size_t off, lgl_addr value) {
  uint8_t* p = addrSpcPtr(space, at, true);
  std::memcpy(p + off, &value, sizeof value);
}

lgl_addr GetLink(TKVAddrSpace* space, lgl_addr at, size_t off) {
  lgl_addr a;
  const uint8_t* p = addrSpcPtr(space, at, false);
  std::memcpy(&a, p + off, sizeof a);
  return a;
}

bool EntReadable(lgl_addr a, EntRecord& e) { return !isnil(a) && ent_get(e, a, false); }

}  // namespace

const TEntityInfo& EntityInfo() {
  static const TEntityInfo info = MakeEntityInfo();
  return info;
}

// ---- images -------------------------------------------------------------------------------

lgl_addr TEntChangeData::ImagePrev() const {
  return header.empty() ? NilAddr() : GetAtUndoRecords<lgl_addr>(header, offsetof(EntRecord, prev));
}
lgl_addr TEntChangeData::ImageLayer() const {
  return header.empty() ? NilAddr() : GetAtUndoRecords<lgl_addr>(header, offsetof(EntRecord, layer));
}
bool TEntChangeData::ImageGroupEnd() const {
  return !header.empty() && GetAtUndoRecords<uint8_t>(header, offsetof(EntRecord, grpend)) != 0;
}

void TEntChangeData::Capture(const EntRecord& e, int parts, const TKVUndoBuf* buf) {
  const TEntityInfo& info = EntityInfo();
  if (parts & kImageHeader) {
    EntRecord h;
    std::memcpy(&h, &e, static_cast<size_t>(info.headerSize));
    if (buf) h.ssbits = static_cast<int32_t>(static_cast<uint32_t>(h.ssbits) & buf->trackedSets);
    h.atrfirst = NilAddr();
    h.atrlast = NilAddr();
    header.assign(BytesUndoRecords(h), BytesUndoRecords(h) + info.headerSize);
    headerSize = static_cast<uint16_t>(info.headerSize);
  }
  if (parts & kImageBody) {
    const int32_t n = info.DataSize(e.kind);
    bodyKind = e.kind;
    body.assign(BytesUndoRecords(e) + kEntHeaderSize, BytesUndoRecords(e) + kEntHeaderSize + n);
    bodySize = static_cast<uint16_t>(n);
    TKVAddrSpace* space = AddrSpaceFromId(e.space);
    if (e.kind == kEntSymbol) {
      const std::string t = ReadStoredStr(space, e.sym.symdata);
      if (!t.empty()) {
        if (!texts) texts = std::make_unique<std::vector<std::string>>();
        texts->push_back(t);
      }
    } else if (e.kind == kEntAtrText) {
      if (!texts) texts = std::make_unique<std::vector<std::string>>();
      AttTextList(e, *texts);
    } else if (IsObjectKind(e.kind)) {
      if (TKVEntityObj* obj = ObjectFromId(e.obj.obj)) {
        objectStream = std::make_unique<TKVStream>();
        objectStream->Write(&obj->header, sizeof obj->header);
        StreamListWrite(obj->streamList, *objectStream);
      }
    }
  }
}

void TEntChangeData::Restore(EntRecord& e, int parts, const TKVUndoBuf* buf, lgl_addr* next,
                             lgl_addr* prev) const {
  if (next) *next = NilAddr();
  if (prev) *prev = NilAddr();
  const int vclass = owner ? owner->VoidClass() : 0;
  if ((parts & kImageHeader) && HasHeader()) {
    const EntRecord keep = e;
    std::memcpy(&e, header.data(), header.size());
    if (e.kind != kEntXRef) e.options = keep.options;
    e.addr = keep.addr;
    e.space = keep.space;
    e.next = keep.next;
    e.prev = keep.prev;
    e.atrfirst = keep.atrfirst;
    e.atrlast = keep.atrlast;
    e.grpno = keep.grpno;
    e.work = keep.work;
    e.grpcount = keep.grpcount;
    e.layer = keep.layer;
    if (buf && vclass == 0) {
      const lgl_addr mapped = buf->MapAddr(ImageLayer());
      if (LayerReadable(mapped)) e.layer = mapped;
    }
    // Memberships of the sets the image does not speak for stay as they are.
    const uint32_t tracked = buf ? buf->trackedSets : 0xFFFFFFFFu;
    const uint32_t imageBits = static_cast<uint32_t>(GetAtUndoRecords<int32_t>(header, offsetof(EntRecord, ssbits)));
    e.ssbits = static_cast<int32_t>((static_cast<uint32_t>(keep.ssbits) & ~tracked) | (imageBits & tracked));
    if (next) *next = GetAtUndoRecords<lgl_addr>(header, offsetof(EntRecord, next));
    if (prev) *prev = GetAtUndoRecords<lgl_addr>(header, offsetof(EntRecord, prev));
  }
  if ((parts & kImageBody) && bodySize > 0) {
    const EntRecord keep = e;
    // A body of another kind than the record's is copied only as far as
    // the record's kind part reaches.
    std::memcpy(BytesUndoRecords(e) + kEntHeaderSize, body.data(), std::min<size_t>(body.size(), kEntKindPartSize));
    switch (bodyKind) {
      case kEntSymbol:
        e.sym.nameblob = lgl_addr{keep.sym.nameblob};
        e.sym.symdata = lgl_addr{keep.sym.symdata};
        if (texts && texts->size() == 1) {
          lgl_addr a = e.sym.symdata;
          if (WriteStoredStr(AddrSpaceFromId(e.space), a, (*texts)[0])) e.sym.symdata = a;
        }
        break;
      case kEntXRef:
        e.xref.pathblob = lgl_addr{keep.xref.pathblob};
        e.xref.xrefidx = keep.xref.xrefidx;
        break;
      case kEntAtrText: {
        e.atext.atown = lgl_addr{keep.atext.atown};
        e.atext.atblob2 = lgl_addr{keep.atext.atblob2};
        e.atext.atshared = lgl_addr{keep.atext.atshared};
        if (texts && texts->size() == 3) {
          TKVAddrSpace* space = AddrSpaceFromId(e.space);
          lgl_addr a = e.atext.atown;
          if (WriteStoredStr(space, a, (*texts)[0])) e.atext.atown = a;
          a = lgl_addr{e.atext.atblob2};
          if (WriteStoredStr(space, a, (*texts)[1])) e.atext.atblob2 = a;
          a = lgl_addr{e.atext.atshared};
          if (WriteStoredStr(space, a, (*texts)[2])) e.atext.atshared = a;
        }
        break;
      }
      case kEntPolygon:
      case kEntSlab:
        if (buf) {
          e.poly.voidfirst = lgl_addr{keep.poly.voidfirst};
          e.poly.voidlast = lgl_addr{keep.poly.voidlast};
        }
        break;
      case kEntPolyline:
        if (buf) {
          e.pline.vfirst = buf->MapAddr(e.pline.vfirst);
          e.pline.vlast = buf->MapAddr(e.pline.vlast);
          e.pline.voidfirst = lgl_addr{keep.pline.voidfirst};
          e.pline.voidlast = lgl_addr{keep.pline.voidlast};
        }
        break;
      case kEntRevolution:
        if (buf) {
          e.rev.vfirst = buf->MapAddr(e.rev.vfirst);
          e.rev.vlast = buf->MapAddr(e.rev.vlast);
        }
        break;
      default:
        break;
    }
    if (IsObjectKind(bodyKind)) {
      e.obj.objblob = lgl_addr{keep.obj.objblob};
      e.obj.obj = keep.obj.obj;
    }
  }
  if ((parts & kImageBody) && objectStream) {
    if (TKVEntityObj* obj = ObjectFromId(e.obj.obj)) {
      // The object keeps the blob its items are stored in.
      const lgl_addr blob = obj->header.streamBlob;
      objectStream->Seek(0);
      if (objectStream->Read(&obj->header, sizeof obj->header) == static_cast<int64_t>(sizeof obj->header)) {
        obj->header.streamBlob = blob;
        StreamListRead(obj->streamList, *objectStream);
      }
      obj->header.streamBlob = blob;
    }
  }
}

// ---- comparisons ---------------------------------------------------------------------------

bool UndoHeaderEqual(const EntRecord& old, const EntRecord& nw, uint32_t tracked) {
  const int32_t n = EntityInfo().headerSize;
  EntRecord a, b;
  std::memcpy(&a, &old, static_cast<size_t>(n));
  std::memcpy(&b, &nw, static_cast<size_t>(n));
  a.ssbits = static_cast<int32_t>(static_cast<uint32_t>(a.ssbits) & tracked);
  b.ssbits = static_cast<int32_t>(static_cast<uint32_t>(b.ssbits) & tracked);
  a.grpend = b.grpend;
  a.atrfirst = b.atrfirst;
  a.atrlast = b.atrlast;
  return std::memcmp(&a, &b, static_cast<size_t>(n)) == 0;
}

namespace {

void ClearUndoRecords(EntRecord& e, size_t start, size_t length) {
  if (start >= kEntKindPartSize) return;
  length = std::min(length, kEntKindPartSize - start);
  std::memset(BytesUndoRecords(e) + kEntHeaderSize + start, 0, length);
}

// Clears, in both records, the bytes beyond the used length of the kind's
// variable-length fields; false for kinds that have none.
bool ClearUnused(EntRecord& a, EntRecord& b) {
  auto both = [&](size_t start, size_t length) {
    ClearUndoRecords(a, start, length);
    ClearUndoRecords(b, start, length);
  };
  switch (a.kind) {
    case kEntBezier:
    case kEntBSpline: {
      if (a.kind == kEntBezier) both(offsetof(EntCurve, order), sizeof(int32_t));
      const int32_t n = a.curve.npts;
      if (n == b.curve.npts && n >= 0 && n < kCurveMaxPoints)
        both(offsetof(EntCurve, pts) + sizeof(point) * static_cast<size_t>(n),
             sizeof(point) * static_cast<size_t>(kCurveMaxPoints - n));
      return true;
    }
    case kEntText: {
      const uint8_t tl = a.text.text.len, fl = a.text.font.len;
      if (tl == b.text.text.len && fl == b.text.font.len) {
        if (tl < 255) both(offsetof(EntText, text) + 1 + tl, 255u - tl);
        if (fl < 80) both(offsetof(EntText, font) + 1 + fl, 80u - fl);
      }
      return true;
    }
    case kEntDimension: {
      both(offsetof(EntDimension, dimint1), sizeof(int32_t));
      const bool fa = a.dim.hasextra != 0, fb = b.dim.hasextra != 0;
      if (fa == fb && (!fa || a.dim.nextra == b.dim.nextra)) {
        const int32_t n = fa ? a.dim.nextra : 0;
        if (n >= 0 && n < kDimMaxExtra)
          both(offsetof(EntDimension, extrapts) + sizeof(point) * static_cast<size_t>(n),
               sizeof(point) * static_cast<size_t>(kDimMaxExtra - n));
      }
      const uint8_t fl = a.dim.dimfont.len;
      if (fl == b.dim.dimfont.len && fl < 80) both(offsetof(EntDimension, dimfont) + 1 + fl, 80u - fl);
      return true;
    }
    case kEntSymbol:
    case kEntXRef: {
      // The name fields of both kinds sit at the start of the part.
      const uint8_t l = a.sym.symname.len;
      if (l == b.sym.symname.len && l < 255) both(1u + l, 255u - l);
      if (a.kind == kEntXRef) both(offsetof(EntXRef, xrefidx), sizeof(int32_t));
      return true;
    }
    case kEntPolygon:
    case kEntSlab:
    case kEntVoid: {
      const int32_t n = a.poly.nverts;
      if (n == b.poly.nverts && n >= 0 && n <= 255) {
        const size_t rest = static_cast<size_t>(kPolyMaxVerts - n);
        both(offsetof(EntPolygon, verts) + sizeof(point) * static_cast<size_t>(n), sizeof(point) * rest);
        both(offsetof(EntPolygon, edgeflags) + static_cast<size_t>(n), rest);
      }
      return true;
    }
    case kEntSpline: {
      const int32_t n = a.spline.npts;
      if (n == b.spline.npts && n >= 0 && n <= 255)
        both(offsetof(EntSpline, pts) + sizeof(point) * static_cast<size_t>(n),
             sizeof(point) * static_cast<size_t>(kSplineMaxPoints - n));
      return true;
    }
    default:
      // The polyline's part is packed without the filler byte after
      // `closed`, so nothing of it can differ unseen.
      return false;
  }
}

std::string Joined(const EntRecord& e) {
  std::vector<std::string> list;
  AttTextList(e, list);
  std::string s;
  for (const std::string& t : list) s += t;
  return s;
}

}  // namespace

bool UndoBodyEqual(const EntRecord& old, const EntRecord& nw) {
  if (old.kind != nw.kind) return false;
  const size_t n = static_cast<size_t>(EntityInfo().DataSize(old.kind));
  if (std::memcmp(BytesUndoRecords(old) + kEntHeaderSize, BytesUndoRecords(nw) + kEntHeaderSize, n) == 0) {
    if (old.kind == kEntAtrText) return Joined(old) == Joined(nw);
    if (IsObjectKind(old.kind)) {
      const TKVEntityObj* a = ObjectFromId(old.obj.obj);
      const TKVEntityObj* b = ObjectFromId(nw.obj.obj);
      if (!a || !b) return a == b;
      return a->SameAs(*b);
    }
    return true;
  }
  EntRecord a = old, b = nw;
  if (!ClearUnused(a, b)) return false;
  return std::memcmp(BytesUndoRecords(a) + kEntHeaderSize, BytesUndoRecords(b) + kEntHeaderSize, n) == 0;
}

// ---- chain position and selection sets -----------------------------------------------------

void UndoRepositionAfter(int voidClass, lgl_addr p, lgl_addr addr) {
  if (voidClass != 0) return;
  TKVAddrSpace* space = Active();
  EntRecord e;
  if (!EntReadable(addr, e)) return;
  // An entity cannot follow itself: that would close the chain into a loop.
  if (SameAddrUndoRecords(e.prev, p) || eq_lgl_addr(p, addr)) return;
  EntRecord pe;
  const bool hasP = !isnil(p);
  if (hasP) {
    if (!ent_get(pe, p, false) || pe.kind == kEntVoid || !eq_lgl_addr(pe.layer, e.layer)) return;
  }
  LyrRecord lyr;
  if (!ReadLayerRecord(space, e.layer, lyr)) return;
  if (eq_lgl_addr(lyr.entfirst, e.addr) && eq_lgl_addr(lyr.entlast, e.addr)) return;

  EntRecord t;
  // Out of the chain.
  if (EntReadable(e.next, t))
    PutLinkUndoRecords(space, e.next, kLinkPrev, e.prev);
  else
    lyr.entlast = e.prev;
  if (EntReadable(e.prev, t))
    PutLinkUndoRecords(space, e.prev, kLinkNext, e.next);
  else
    lyr.entfirst = e.next;
  // In after p.
  lgl_addr newNext;
  if (hasP && EntReadable(p, t)) {
    newNext = GetLink(space, p, kLinkNext);
    PutLinkUndoRecords(space, p, kLinkNext, e.addr);
  } else {
    newNext = lgl_addr{lyr.entfirst};
    lyr.entfirst = lgl_addr{e.addr};
  }
  if (EntReadable(newNext, t))
    PutLinkUndoRecords(space, newNext, kLinkPrev, e.addr);
  else
    lyr.entlast = e.addr;
  PutLinkUndoRecords(space, e.addr, kLinkPrev, hasP ? p : NilAddr());
  PutLinkUndoRecords(space, e.addr, kLinkNext, newNext);
  lyr_put(lyr);
}

void UndoSyncSets(const TKVUndoBuf* buf, EntRecord& e, int32_t bits) {
  if (bits == e.ssbits) return;
  for (int n = 0; n < 16; ++n) {
    if (buf && !buf->TracksSet(n)) continue;
    const bool want = ((bits >> n) & 1) != 0;
    const bool has = ((e.ssbits >> n) & 1) != 0;
    if (want && !has)
      ssAdd(n, e);
    else if (!want && has)
      ssDel(n, e);
  }
}

namespace {

// The first and last vertex fields of a polyline (25) or a surface of
// revolution (26) as the images give them: when they differ the buffer
// corrects the entity once its vertices come back.
void NoteFirstLast(TKVUndoBuf* buf, const TKVUndoRecEnt& rec, lgl_addr entAddr, const TEntChangeData* from,
                   const TEntChangeData& to, bool isVoid = false) {
  if (!buf || (rec.kind != kEntPolyline && rec.kind != kEntRevolution) || to.bodySize == 0) return;
  EntRecord a, b;
  std::memset(&a, 0, sizeof a);
  std::memset(&b, 0, sizeof b);
  a.kind = b.kind = rec.kind;
  if (from) from->Restore(a, kImageBody, nullptr);
  to.Restore(b, kImageBody, nullptr);
  lgl_addr af, al, bf, bl;
  if (rec.kind == kEntPolyline) {
    af = lgl_addr{a.pline.vfirst}, al = lgl_addr{a.pline.vlast};
    bf = lgl_addr{b.pline.vfirst}, bl = lgl_addr{b.pline.vlast};
  } else {
    af = lgl_addr{a.rev.vfirst}, al = lgl_addr{a.rev.vlast};
    bf = lgl_addr{b.rev.vfirst}, bl = lgl_addr{b.rev.vlast};
  }
  const bool firstChanged = !eq_lgl_addr(af, bf);
  const bool lastChanged = !eq_lgl_addr(al, bl);
  if (firstChanged || lastChanged) buf->firstLastChanges.Note(entAddr, firstChanged, lastChanged, bf, bl, isVoid);
}

bool ReadVoidClass(int vclass, EntRecord& e, lgl_addr a) {
  if (vclass == 1) return void_read(e, a, Active());
  if (vclass == 2) return plvoid_read(e, a, Active());
  return ent_get(e, a, true);
}

}  // namespace

// ---- recording a change --------------------------------------------------------------------

bool UndoRecordEntChange(TKVUndoBuf& buf, const EntRecord& image, int cls) {
  if (!buf.RecordingAllowed() || image.space != ActiveAddrSpaceId() || !Active()) return true;
  EntRecord stored;
  bool ok;
  if (image.kind == kEntVoid)
    ok = void_read(stored, image.addr, Active());
  else if (cls == kChangePlineVoid)
    ok = plvoid_read(stored, image.addr, Active());
  else
    ok = ent_get(stored, image.addr, false);
  if (!ok || !eq_lgl_addr(stored.addr, image.addr)) return true;

  const bool headerChanged = !UndoHeaderEqual(stored, image, buf.trackedSets);
  TKVEntityObj* fresh = nullptr;
  if (ent_isobject(stored)) {
    // The stored version gets an object of its own, loaded from the stored
    // data, so the comparison sees what is stored and not the live object.
    stored.obj.obj = 0;
    fresh = objent_attach(stored, stored.kind, false, true);
  }
  const bool bodyChanged = cls != kChangeHeader && !UndoBodyEqual(stored, image);

  std::unique_ptr<TKVUndoRecChangeEnt> rec;
  if (cls == kChangePlineVoid)
    rec = std::make_unique<TKVUndoRecChangePlineVoid>(&buf, image);
  else if (bodyChanged)
    rec = std::make_unique<TKVUndoRecChangeEnt>(&buf, image);
  else
    rec = std::make_unique<TKVUndoRecChangeEntHdr>(&buf, image);
  if (headerChanged) {
    rec->oldState.Capture(stored, kImageHeader, &buf);
    rec->newState.Capture(image, kImageHeader, &buf);
  }
  if (bodyChanged) {
    rec->oldState.Capture(stored, kImageBody, &buf);
    rec->newState.Capture(image, kImageBody, &buf);
  }
  if (fresh) objent_free(fresh);
  buf.Offer(std::move(rec));
  return headerChanged || bodyChanged;
}

// ---- change records ------------------------------------------------------------------------

int TKVUndoRecChangeEnt::CheckAppend(TKVUndoRecBase*) { return newState.Empty() ? kUndoDrop : kUndoAppend; }

void TKVUndoRecChangeEnt::Apply(bool redo) {
  const TEntChangeData& to = redo ? newState : oldState;
  const TEntChangeData& from = redo ? oldState : newState;
  EntRecord e;
  if (!FetchEnt(e)) return;
  const int vclass = VoidClass();
  const int32_t kept = e.ssbits;
  lgl_addr next, prev;
  to.Restore(e, kImageBoth, buf, &next, &prev);
  const int32_t restored = vclass == 0 ? e.ssbits : 0;
  e.ssbits = kept;
  if (vclass == 1)
    void_update(e);
  else if (vclass == 2)
    plvoid_update(e);
  else if (to.bodySize == 0 && e.kind != kEntText)
    ent_store(e);
  else
    ent_update(e);
  if (to.HasHeader()) UndoRepositionAfter(vclass, MapUndoRecords(buf, prev), e.addr);
  // Voids are in no selection set.
  if (vclass == 0) UndoSyncSets(buf, e, restored);
  NoteFirstLast(buf, *this, e.addr, &from, to);
}

std::string TKVUndoRecChangeEnt::Describe() const {
  std::string s = "Change Entity" + DescribeTail();
  if (oldState.HasHeader()) s += "Header ";
  if (oldState.HasBody()) s += "Geometry ";
  return s;
}

// ---- additions and deletions ---------------------------------------------------------------

TKVUndoRecAddDelEnt::TKVUndoRecAddDelEnt(TKVUndoBuf* owner, const EntRecord& e)
    : TKVUndoRecEnt(owner, e), image(this) {
  image.Capture(e, kImageBoth, owner);
}

lgl_addr TKVUndoRecAddDelEnt::Master() const { return NilAddr(); }

void TKVUndoRecAddDelEnt::Apply(bool redo) {
  if (redo == IsAdd())
    AddBack(redo);
  else
    Remove(redo);
}

void TKVUndoRecAddDelEnt::AddBack(bool redo) {
  const int vclass = VoidClass();
  const lgl_addr master = Master();
  if (!isnil(master)) {
    EntRecord m;
    if (!ReadVoidClass(0, m, MapUndoRecords(buf, master))) return;
    EntRecord v;
    std::memset(&v, 0, sizeof v);
    v.addr = NilAddr();
    v.next = NilAddr();
    v.prev = NilAddr();
    v.kind = kind;
    image.Restore(v, kImageBoth, nullptr);
    v.atrfirst = NilAddr();
    v.atrlast = NilAddr();
    bool ok;
    if (vclass == 2) {
      // Joining the owner starts the void chain-free; it comes back naming
      // the ends of its old chain, whose vertices follow it.
      const lgl_addr chainFirst = v.pline.vfirst, chainLast = v.pline.vlast;
      plvoid_init(m, v);
      ok = plvoid_add(m, v);
      if (ok && !isnil(chainFirst)) {
        v.pline.vfirst = chainFirst;
        v.pline.vlast = chainLast;
        plvoid_write(v, true);
      }
    } else {
      void_make(m, v, false);
      ok = void_add(m, v);
    }
    if (ok) {
      buf->LogAddrChange(addr, v.addr, redo);
      // A polyline's void gets its vertices back after itself.
      if (vclass == 2) NoteFirstLast(buf, *this, v.addr, nullptr, image, true);
    }
    return;
  }

  // Objects of object entities: one for the record added, one for the
  // image read to find the layer.
  std::unique_ptr<TKVEntityObj> obj1, obj2;
  if (IsObjectKind(kind)) {
    if (TKVEntClassRegObj* row = EntClassForKind(EntClassRegistry(), kind)) {
      obj1 = EntClassCreate(*row, nullptr);
      obj2 = EntClassCreate(*row, nullptr);
    }
  }
  EntRecord r;
  EntInitDefault(r, kind, ObjectIdOf(obj1.get()));
  lgl_addr target = SavevarCurrentLayer();
  if (vclass == 0) {
    EntRecord probe;
    EntInitDefault(probe, kind, ObjectIdOf(obj2.get()));
    image.Restore(probe, kImageHeader, buf);
    if (LayerReadable(probe.layer)) target = probe.layer;
  }
  // The record is given its geometry before it is added, so that it is
  // stored with the blocks and the validity of the entity it was.
  image.Restore(r, kImageBoth, buf);
  r.ssbits = 0;
  r.grpend = 0;
  UndoReAdding = true;
  const bool added = ent_add2lyr(r, StateRec.props, target);
  if (!added) {
    UndoReAdding = false;
    return;
  }
  NoteFirstLast(buf, *this, r.addr, nullptr, image);
  image.Restore(r, kImageBoth, buf);
  r.layer = target;
  ent_setgrpendin(Active(), r.addr, image.ImageGroupEnd());
  r.grpend = image.ImageGroupEnd() ? 1 : 0;
  const int32_t saved = r.ssbits;
  r.ssbits = 0;
  ent_update(r);
  UndoReAdding = false;
  UndoSyncSets(buf, r, saved);
  UndoRepositionAfter(vclass, MapUndoRecords(buf, image.ImagePrev()), r.addr);
  buf->LogAddrChange(addr, r.addr, redo);
  if (r.kind == kEntRtfText && Active() && Active()->objects) Active()->objects->InvalidateAddr(r.addr);
}

void TKVUndoRecAddDelEnt::Remove(bool redo) {
  EntRecord r;
  if (!FetchEnt(r)) return;
  buf->addrChanges.NoteRemoved(r.addr, static_cast<uint32_t>(buf->position), redo);
  const lgl_addr master = Master();
  if (isnil(master)) {
    buf->firstLastChanges.Forget(r.addr);
    ent_del(r);
    return;
  }
  EntRecord m;
  if (!ReadVoidClass(0, m, MapUndoRecords(buf, master))) return;
  if (VoidClass() == 2)
    plvoid_del(m, r);
  else
    void_del(m, r);
  ent_update(m);
}

std::string TKVUndoRecAddDelEnt::Describe() const {
  return std::string(IsAdd() ? "Add" : "Delete") + (VoidClass() == 1 ? " PolygonVoid" : " Entity") + " " +
         DescribeTail();
}

std::string TKVUndoRecSubEntity::Describe() const {
  return TKVUndoRecAddDelEnt::Describe() + ", Master Entity address:" + AddrText(master);
}

// ---- other entity records ------------------------------------------------------------------

void TKVUndoChangeEntLayer::Apply(bool redo) {
  EntRecord e;
  if (!FetchEnt(e)) return;
  ent_movelyr(e, MapUndoRecords(buf, redo ? newLayer : oldLayer));
  UndoRepositionAfter(VoidClass(), MapUndoRecords(buf, redo ? newPrev : oldPrev), e.addr);
}

std::string TKVUndoChangeEntLayer::Describe() const {
  return "Change layer of Entity " + DescribeTail() + " from " + AddrText(oldLayer) + " to " + AddrText(newLayer);
}

TKVUndoRecLinkEnts::TKVUndoRecLinkEnts(TKVUndoBuf* owner, const EntRecord& movedEnt, const EntRecord& anchor)
    : TKVUndoRecEnt(owner, anchor),
      movedPrev(movedEnt.prev),
      movedLayer(movedEnt.layer),
      moved(std::make_unique<TKVUndoRecEnt>(owner, movedEnt)) {}

void TKVUndoRecLinkEnts::Apply(bool redo) {
  EntRecord a, m;
  if (!FetchEnt(a) || !moved->FetchEnt(m)) return;
  if (redo) {
    if (!eq_lgl_addr(m.layer, a.layer)) ent_movelyr(m, a.layer);
    UndoRepositionAfter(VoidClass(), a.addr, m.addr);
  } else {
    const lgl_addr layer = MapUndoRecords(buf, movedLayer);
    if (!eq_lgl_addr(m.layer, layer)) ent_movelyr(m, layer);
    UndoRepositionAfter(VoidClass(), MapUndoRecords(buf, movedPrev), m.addr);
  }
}

std::string TKVUndoRecLinkEnts::Describe() const {
  return "Link Entities " + DescribeTail() + " and " + moved->DescribeTail();
}

void TKVUndoEntStopLinkRec::Apply(bool redo) {
  EntRecord e;
  if (!FetchEnt(e)) return;
  ent_setgrpendin(Active(), e.addr, redo ? newFlag : !newFlag);
}

std::string TKVUndoEntStopLinkRec::Describe() const {
  return std::string("Group ") + (newFlag ? "Mark" : "Un-Mark") + " Entity " + DescribeTail();
}

int TKVUndoRecDrawEnt::CheckAppend(TKVUndoRecBase* prev) {
  auto* p = dynamic_cast<TKVUndoRecDrawEnt*>(prev);
  if (!p || !eq_lgl_addr(p->addr, addr)) return kUndoAppend;
  if (p->mode == mode) return kUndoDrop;
  const bool macro = Macros().MacroRunning();
  return (mode != 0 || macro) ? kUndoCancelOut : kUndoAppend;
}

void TKVUndoRecDrawEnt::Apply(bool redo) {
  EntRecord e;
  if (!FetchEnt(e)) return;
  int32_t m = mode;
  if (!redo && (m == 0 || m == 1)) m = 1 - m;
  Display().EntDrawDl(e, m, toDisplayList);
}

std::string TKVUndoRecDrawEnt::Describe() const {
  return std::string("Draw in ") + (mode == 1 ? "White" : "Black") + " " + DescribeTail() + " " +
         (toDisplayList ? "" : "NOT ") + "to Display List";
}

void TKVUndoRecHighlightEnt::Apply(bool redo) {
  EntRecord e;
  if (!FetchEnt(e)) return;
  const bool blackPass = redo ? black : white;
  const bool whitePass = redo ? white : black;
  // Highlighting draws the entity over itself; without the highlight
  // routine of the windows the passes are drawn directly.
  if (blackPass) Display().EntDrawDl(e, 0, false);
  if (whitePass) Display().EntDrawDl(e, 1, false);
}

std::string TKVUndoRecHighlightEnt::Describe() const {
  const char* passes = black && white ? "Black,White" : black ? "Black" : white ? "White" : "";
  return std::string(on ? "Highlight" : "Un-Highlight") + " " + DescribeTail() + " (" + passes + ")";
}

void TKVUndoRecEditSymAttributes::Apply(bool redo) {
  EntRecord e;
  if (!FetchEnt(e) || e.kind != kEntSymbol) return;
  lgl_addr a = e.sym.symdata;
  if (WriteStoredStrCur(a, redo ? newText : oldText)) {
    e.sym.symdata = a;
    ent_update(e);
  }
}

std::string TKVUndoRecEditSymAttributes::Describe() const {
  return "Change symbol attributes of " + DescribeTail();
}

// The index of a reference instance whose drawing is not loaded.
constexpr int32_t kXrefIndexNotLoaded = -10;

void TKVUndoRecAddDelXREFData::Apply(bool redo) {
  EntRecord e;
  if (!FetchEnt(e) || e.kind != kEntXRef) return;
  if (redo == IsAdd()) {
    // The index stored with the instance names a space that Undo gave
    // back; the drawing is loaded again from the instance's stored path.
    e.xref.xrefidx = 0;
    ent_store(e);
    Files().XrefRebind(e);
  } else {
    // Released, the instance is marked not loaded (as a suppressed one is)
    // instead of keeping the number of an entry the list gave back.
    const bool loaded = e.xref.xrefidx >= 1;
    Files().XrefReleaseSpace(e);
    if (loaded) {
      e.xref.xrefidx = kXrefIndexNotLoaded;
      ent_store(e);
    }
  }
}

std::string TKVUndoRecAddDelXREFData::Describe() const {
  std::string s = IsAdd() ? "Create" : "Delete";
  s += "  XREF Data Space for";
  s += DescribeTail();
  return s;
}

}  // namespace krvn
