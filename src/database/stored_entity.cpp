#include "database/stored_entity.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/global_state.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/byte_fields.h"
#include "database/db_errors.h"
#include "database/entity_layout.h"
#include "database/entity_valid.h"
#include "database/entity_extents.h"
#include "database/layers.h"
#include "database/object_entities.h"
#include "database/object_lists.h"
#include "database/poly_vertices.h"
#include "database/undo_hooks.h"
#include "geometry/constants.h"
#include "geometry/matrix.h"
#include "database/symbol_records.h"
#include "fonts/font_cache.h"
#include "database/font_properties.h"

namespace krvn {

bool NoEntRepair = false;

namespace {

KRVN_GLOBAL_RESET([] { NoEntRepair = false; });


lgl_addr LinkOf(const uint8_t* b) { return Get<lgl_addr>(b, 0); }

constexpr int32_t kTextMax = 255;

// ---- the format switch --------------------------------------------------------------

// Spaces written in the older format leave out the newer entity properties.
void ApplySaveFormat(EntRecord& e, const TKVAddrSpace* space) {
  if (!space || space->saveFormat != 1) return;
  e.material = 0;
  e.winltype = 0;
  e.factor = 0.0;
  e.dispflags = 0;
  e.aux1 = 0;
  e.aux2 = 0;
  if (e.kind == kEntText) {
    e.text.underline = 0;
    e.text.overline = 0;
  }
}

void AccumulateExtents(const EntRecord& e, EntExtents* ext, int32_t count) {
  if (!ext) return;
  point mn = ext->min, mx = ext->max;
  ent_extentacc(e, mn, mx, count == 0);
  ext->min = mn;
  ext->max = mx;
}

// Whether the record passes ent_valid as it would be written. Only a space
// of the older format changes the record on the way, so only there is a
// copy of the record (6,724 bytes) made to be judged.
bool ValidAsStored(const EntRecord& e, const TKVAddrSpace* space) {
  if (!space || space->saveFormat != 1) return ent_valid(e, true, true);
  EntRecord check = e;
  ApplySaveFormat(check, space);
  return ent_valid(check, true, true);
}

// ent_write for a record whose validity as stored is known already: the
// caller has just judged the same record.
bool WriteEntity(EntRecord& e, bool withExtents, EntExtents* extents, bool undo, int32_t count,
                 EntExtents* extents2, bool knownValid) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space) return false;
  ApplySaveFormat(e, space);
  if (!knownValid && !ent_valid(e, true, true)) return false;
  if (!HasStoredLayout(e.kind)) raise_dberr(kDbErrEntityKindLayout);
  const bool differs = undo ? UndoHooks().EntChanged(e) : true;

  lgl_addr k1;
  ent_writehdr(e, false, k1);
  ChainWriter w(space, k1);
  WriteKindBlocks(e, w, undo);
  if (ent_isobject(e)) {
    objent_attachrec(e, false, 0, false);
    if (differs) objent_rebuildrec(e);
  }
  if (withExtents) {
    AccumulateExtents(e, extents, count);
    AccumulateExtents(e, extents2, count);
  }
  return true;
}

}  // namespace


// ---- block counts ------------------------------------------------------------------------

int32_t txt_blockcount(std::string_view text) {
  return static_cast<int32_t>((text.size() + kBlockPayload - 1) / kBlockPayload);
}

int32_t ent_blockcount(const EntRecord& e) {
  if (!HasStoredLayout(e.kind)) raise_dberr(kDbErrEntityKindSize);
  return kEntHeaderBlocks + KindBlockCount(e);
}

// ---- texts and reals ---------------------------------------------------------------------

void blk_putstr(TKVAddrSpace* space, lgl_addr& start, int32_t length, std::string_view text) {
  const int32_t n = std::clamp<int32_t>(length, 0, static_cast<int32_t>(text.size()));
  int32_t done = 0;
  while (done < n && addrSpcValid(space, start)) {
    uint8_t* p = addrSpcPtr(space, start, true);
    const int32_t k = std::min(kBlockPayload, n - done);
    std::memcpy(p + 8, text.data() + done, static_cast<size_t>(k));
    done += k;
    start = LinkOf(p);
  }
}

bool blk_getstr(TKVAddrSpace* space, lgl_addr& start, int32_t length, std::string& text, int32_t maxLen) {
  text.clear();
  if (length <= 0 || isnil(start)) return true;
  const size_t want = static_cast<size_t>(std::min(length, std::clamp(maxLen, 0, kTextMax)));
  if (want == 0) return true;
  uint8_t b[kBlockSize];
  ChainWalkGuard guard;
  if (!guard.Visit(start) || !StoredBlockRead(space, start, b)) return false;
  std::string got;
  for (;;) {
    const size_t k = std::min<size_t>(kBlockPayload, want - got.size());
    got.append(reinterpret_cast<const char*>(b + 8), k);
    start = LinkOf(b);
    if (got.size() >= want) break;
    if (isnil(start)) return true;  // cut short by a nil link: an empty text
    if (!guard.Visit(start) || !StoredBlockRead(space, start, b)) {
      while (!got.empty() && got.back() == ' ') got.pop_back();
      text = got;
      return false;
    }
  }
  while (!got.empty() && got.back() == ' ') got.pop_back();
  text = got;
  return true;
}

namespace {

// A stored elevation: none below 1e-24 and none not finite.
double ElevationAt(const uint8_t* b) {
  const double v = Get<double>(b, 0);
  if (!std::isfinite(v) || std::fabs(v) < 1e-24) return 0.0;
  return v;
}

}  // namespace

double blk_getreal(const uint8_t* block, int32_t index) { return ElevationAt(block + 8 * static_cast<size_t>(index)); }

void txt_fixalign(KnockOutRecord& k) {
  if (k.halign == 4 && k.valign == 0) {
    k.halign = 1;
    k.valign = 2;
  }
}

// ---- font names ----------------------------------------------------------------------------

void ent_getfontnames(const EntRecord& e, std::string& fontName, uint8_t& fontKind, TTFFillRec& fill) {
  ReadTextFont(e, fontName, fontKind, fill);
}

void ent_setfontnames(EntRecord& e, uint8_t fontKind, std::string_view fontName, bool undo,
                      const TTFFillRec& fill) {
  const lgl_addr first = e.atrfirst, last = e.atrlast;
  WriteTextFont(e, fontName.substr(0, kFontNameMax), fontKind, fill);
  if (!eq_lgl_addr(first, e.atrfirst) || !eq_lgl_addr(last, e.atrlast)) {
    lgl_addr next;
    ent_writehdr(e, undo, next);
  }
}

// ---- reading -------------------------------------------------------------------------------

namespace {

// The header's blocks as every record's reading takes them: the first
// (links, colour, pen and the switches), the second (layer, attributes and
// the option bytes) and the two of the matrix.
void ReadHeadFirst(EntRecord& e, const uint8_t* b) {
  e.next = Get<lgl_addr>(b, 8);
  e.prev = Get<lgl_addr>(b, 16);
  e.color = StoredColour(Get<int32_t>(b, 24));
  e.ssbits = Get<int32_t>(b, 28);
  e.ltype = b[33];
  e.weight = b[34];
  e.pen = b[35];
  e.options = b[36];
  e.dispflags = b[37];
  e.material = Get<int16_t>(b, 38);
  e.overshoot = Get<double>(b, 40);
  e.spacing = Get<double>(b, 48);
  const int32_t flags = Get<int32_t>(b, 60);
  e.grpend = flags & 1;
  e.hatched = (flags >> 2) & 1;
  if (b[32] == kEntConstLine) {
    e.ssbits = 0;
    e.ltype = 1;
    e.weight = 1;
    e.material = 0;
    e.overshoot = 0.0;
    e.spacing = 1.0;
  }
  std::memset(e.work3, 0, sizeof e.work3);
  e.work = 0;
  e.grpcount = 0;
  e.work2 = 0;
}

void ReadHeadSecond(EntRecord& e, const uint8_t* b) {
  e.layer = Get<lgl_addr>(b, 8);
  for (int i = 0; i < 4; ++i) e.extra[i] = Get<int32_t>(b, 16 + 4 * static_cast<size_t>(i));
  e.atrfirst = Get<lgl_addr>(b, 32);
  e.atrlast = Get<lgl_addr>(b, 40);
  e.readable = b[48];
  e.hatchopts = b[49];
  e.winltype = static_cast<uint8_t>(b[50] + 1);
  e.aux1 = b[51];
  e.aux2 = b[52];
  e.scaledep = b[53];
  std::memcpy(e.optbytes, b + 54, 8);
  if (e.optbytes[7] > 1) e.optbytes[7] = 0;
  e.aux3 = b[62];
  e.grpno = 0;
}

// The matrix's first two rows and the factor; the last two rows.
void ReadMatrixFirst(EntRecord& e, mat4& m, const uint8_t* b) {
  for (int c = 0; c < 3; ++c) {
    m.m[0][c] = Get<double>(b, 8 + 8 * static_cast<size_t>(c));
    m.m[1][c] = Get<double>(b, 32 + 8 * static_cast<size_t>(c));
  }
  const double factor = Get<double>(b, 56);
  e.factor = factor >= 1e-6 ? factor : 8.0;
}

void ReadMatrixSecond(EntRecord& e, mat4& m, const uint8_t* b) {
  for (int c = 0; c < 3; ++c) {
    m.m[2][c] = Get<double>(b, 8 + 8 * static_cast<size_t>(c));
    m.m[3][c] = Get<double>(b, 32 + 8 * static_cast<size_t>(c));
  }
  e.matrix = m;
  e.aux4 = b[56];
}

// A line whose five blocks were read ahead (RecordGather), read straight
// from them: through the chain reader and the table of kinds each line
// took about a hundred nanoseconds, most of the time a gathering thread
// spends on a line of a large plan. It reads what those read, and declines
// (false, e as it came) wherever the chain would not read whole: a nil or
// repeated link, which the general reading then meets.
bool ReadGivenLine(EntRecord& e, lgl_addr addr, const uint8_t* given) {
  if (!GivenLineLinksHold(addr, given)) return false;
  const uint8_t* b[kEntHeaderBlocks + 1];
  for (int32_t i = 0; i <= kEntHeaderBlocks; ++i) b[i] = given + static_cast<size_t>(i) * kBlockSize;
  ReadHeadFirst(e, b[0]);
  ReadHeadSecond(e, b[1]);
  mat4 m = identmat;
  ReadMatrixFirst(e, m, b[2]);
  ReadMatrixSecond(e, m, b[3]);
  // The line's kind block: its ends, each z an elevation.
  e.kind = kEntLine;
  std::memcpy(&e.line.p1, b[4] + 8, 2 * sizeof(double));
  e.line.p1.z = ElevationAt(b[4] + 24);
  std::memcpy(&e.line.p2, b[4] + 32, 2 * sizeof(double));
  e.line.p2.z = ElevationAt(b[4] + 48);
  return true;
}

}  // namespace

bool ReadLineFromBlocks(EntRecord& e, lgl_addr addr, AddrSpaceId space, const uint8_t* given) {
  if (given[32] != kEntLine) return false;
  e.kind = kEntNone;
  e.next = NilAddr();
  e.prev = NilAddr();
  e.matrix = identmat;
  e.addr = addr;
  e.space = space;
  return ReadGivenLine(e, addr, given);
}

bool ReadEntityRecord(EntRecord& e, lgl_addr addr, TKVAddrSpace* space, bool loadObject, const uint8_t* given,
                      int32_t givenCount) {
  e.kind = kEntNone;
  e.next = NilAddr();
  e.prev = NilAddr();
  e.matrix = identmat;
  if (!space || !addrSpcValid(space, addr)) return false;
  e.addr = addr;
  e.space = AddrSpaceIdOf(space);
  if (given && givenCount >= kEntHeaderBlocks + 1 && ReadLineFromBlocks(e, addr, e.space, given)) return true;

  ChainReader r(space, addr, given, givenCount);
  if (!r.Step()) return false;
  const uint8_t* b = r.b();
  e.next = Get<lgl_addr>(b, 8);
  e.prev = Get<lgl_addr>(b, 16);
  const uint8_t kind = b[32];
  if (!HasStoredLayout(kind)) return false;
  ReadHeadFirst(e, b);

  if (!r.Step()) return false;
  ReadHeadSecond(e, r.b());

  mat4 m = identmat;
  if (!r.Step()) return false;
  ReadMatrixFirst(e, m, r.b());
  if (!r.Step()) {
    e.matrix = m;
    return false;
  }
  ReadMatrixSecond(e, m, r.b());

  if (!r.Step()) return false;
  e.kind = kind;
  const bool ok = ReadKindBlocks(e, r, loadObject);
  if (!ok) return false;

  bool rewrite = false;
  switch (e.kind) {
    case kEntLine:
    case kEntBezier:
    case kEntPoint:
    case kEntLine3D:
    case kEntBSpline:
    case kEntDimension:
    case kEntConstLine:
      break;
    default:
      if (!NoEntRepair) {
        mat4 mm = e.matrix;
        if (!mat_valid(mm, 40, false)) {
          e.matrix = mm;
          rewrite = true;
        }
      }
      break;
  }
  if (e.kind == kEntEllipse) {
    mat4 mm = e.matrix;
    mat_fixdiag(mm);
    if (std::memcmp(&mm, &m, sizeof mm) != 0) rewrite = true;
    e.matrix = mm;
  }
  if (rewrite) {
    lgl_addr next;
    ent_writehdr(e, false, next);
  }
  return true;
}

// ---- writing -------------------------------------------------------------------------------

void ent_writehdr(EntRecord& e, bool undo, lgl_addr& next) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (undo) UndoHooks().EntHdrChanged(e);
  if (e.kind == kEntPolyline) {
    const mat4 m = e.matrix;
    if (std::memcmp(&m, &identmat, sizeof m) != 0 && !ent_hasmatrix(e)) pline_bakematrix(e);
  }
  // The record takes what is stored, so that it equals what reads back.
  if (e.kind == kEntLine && e.pen == 0) e.pen = 5;
  if (e.kind == kEntConstLine) {
    e.ssbits = 0;
    e.ltype = 1;
    e.weight = 1;
    e.material = 0;
    e.overshoot = 0.0;
    e.spacing = 1.0;
  }
  if (e.scaledep == 1) e.hatchopts = static_cast<uint8_t>(e.hatchopts & ~8);
  if (e.optbytes[7] > 1) e.optbytes[7] = 0;
  const mat4 m = e.matrix;

  ChainWriter w(space, e.addr);
  uint8_t* b = w.Next();
  Put(b, 8, e.next);
  Put(b, 16, e.prev);
  Put(b, 24, e.color);
  Put(b, 28, e.ssbits);
  b[32] = e.kind;
  b[33] = static_cast<uint8_t>(e.ltype & 0xFF);
  b[34] = e.weight;
  b[35] = e.pen;
  b[36] = e.options;
  b[37] = e.dispflags;
  Put(b, 38, e.material);
  Put(b, 40, e.overshoot);
  Put(b, 48, e.spacing);
  Put(b, 56, int32_t{0});
  // Bits 0 and 1 belong to the group and not-in-use operations.
  const int32_t flags = (Get<int32_t>(b, 60) & ~4) | (e.hatched ? 4 : 0);
  Put(b, 60, flags);

  b = w.Next();
  Put(b, 8, e.layer);
  for (int i = 0; i < 4; ++i) Put(b, 16 + 4 * static_cast<size_t>(i), e.extra[i]);
  Put(b, 32, e.atrfirst);
  Put(b, 40, e.atrlast);
  b[48] = e.readable;
  b[49] = e.hatchopts;
  b[50] = static_cast<uint8_t>(e.winltype - 1);
  b[51] = e.aux1;
  b[52] = e.aux2;
  b[53] = e.scaledep;
  std::memcpy(b + 54, e.optbytes, 8);
  b[62] = e.aux3;
  b[63] = 0;

  b = w.Next();
  for (int c = 0; c < 3; ++c) {
    Put(b, 8 + 8 * static_cast<size_t>(c), m.m[0][c]);
    Put(b, 32 + 8 * static_cast<size_t>(c), m.m[1][c]);
  }
  Put(b, 56, e.factor);

  b = w.Next();
  for (int c = 0; c < 3; ++c) {
    Put(b, 8 + 8 * static_cast<size_t>(c), m.m[2][c]);
    Put(b, 32 + 8 * static_cast<size_t>(c), m.m[3][c]);
  }
  b[56] = e.aux4;
  std::memset(b + 57, 0, 7);
  next = w.next();
}

void ent_writehdr_undo(EntRecord& e) {
  lgl_addr next;
  ent_writehdr(e, true, next);
}

bool ent_write(EntRecord& e, bool withExtents, EntExtents* extents, bool undo, int32_t count,
               EntExtents* extents2) {
  return WriteEntity(e, withExtents, extents, undo, count, extents2, false);
}

bool ent_write_checked(EntRecord& e, bool withExtents, EntExtents* extents, bool undo, int32_t count,
                       EntExtents* extents2, bool knownValid) {
  return WriteEntity(e, withExtents, extents, undo, count, extents2, knownValid);
}

bool ent_storable(const EntRecord& e) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space || !HasStoredLayout(e.kind)) return false;
  return ValidAsStored(e, space);
}

bool ent_write_undo(EntRecord& e, bool withExtents, EntExtents* extents, int32_t count, EntExtents* extents2) {
  // While an undo record is applied the extents are restored with it.
  return ent_write(e, withExtents && !UndoHooks().IsApplying(), extents, true, count, extents2);
}

bool WriteNewEntity(TKVAddrSpace* space, EntRecord& e, const EntProps& props, lgl_addr layerAddr, lgl_addr& addr,
                    int32_t& count, EntExtents* extents2, EntExtents* extents, bool withExtents,
                    lgl_addr& layerLast, lgl_addr& layerFirst, bool append) {
  return WriteNewEntityIn(space, e, props, layerAddr, addr, count, extents2, extents, withExtents, layerLast,
                          layerFirst, append, false);
}

bool WriteNewEntityIn(TKVAddrSpace* space, EntRecord& e, const EntProps& props, lgl_addr layerAddr, lgl_addr& addr,
                      int32_t& count, EntExtents* extents2, EntExtents* extents, bool withExtents,
                      lgl_addr& layerLast, lgl_addr& layerFirst, bool append, bool layerWritable,
                      bool knownValid) {
  if (!space || !(layerWritable || lyr_writable(layerAddr, space))) return false;
  // A slab may turn into a polygon below and a space of the older format
  // judges the record as it is written: those are judged here still.
  const bool judged = knownValid && e.kind != kEntSlab && space->saveFormat != 1;

  for (int i = 0; i < 4; ++i) e.extra[i] = 0;
  e.ssbits = 0;
  e.space = AddrSpaceIdOf(space);
  e.addr = NilAddr();
  e.atrfirst = NilAddr();
  e.atrlast = NilAddr();
  e.prev = NilAddr();
  e.next = NilAddr();
  ent_setprops(props, e);
  switch (e.kind) {
    case kEntSymbol:
      e.sym.nameblob = NilAddr();
      e.sym.symdata = NilAddr();
      break;
    case kEntXRef:
      e.xref.pathblob = NilAddr();
      break;
    case kEntAtrText:
      e.atext.atown = NilAddr();
      e.atext.atblob2 = NilAddr();
      e.atext.atshared = NilAddr();
      break;
    case kEntSlab: {
      const point top = e.poly.top;
      point v0;  // copied as bytes: the vertices of the packed record are not aligned
      std::memcpy(&v0, reinterpret_cast<const uint8_t*>(&e) + offsetof(EntRecord, poly.verts), sizeof v0);
      if (std::fabs(top.x - v0.x) < 1e-12 && std::fabs(top.y - v0.y) < 1e-12 && std::fabs(top.z - v0.z) < 1e-12) {
        e.poly.top = point{0, 0, 0};
        e.poly.isslab = 0;
        e.kind = kEntPolygon;
      }
      break;
    }
    default:
      if (ent_isobject(e)) {
        e.obj.objblob = NilAddr();
        const TTimeStamp s = TimeStampTracker().CurrentStamp();
        e.obj.objstamp[0] = s.date;
        e.obj.objstamp[1] = s.counter;
      }
      break;
  }

  // A record that cannot be stored is refused before anything is allocated
  // or linked; ent_write would leave its blocks zero-filled in the chain.
  // Object entities are checked once their object is attached.
  const bool object = ent_isobject(e);
  if (!object && !judged && !ValidAsStored(e, space)) return false;
  const int32_t blocks = ent_blockcount(e);

  lgl_addr head = NilAddr();
  if (!blk_alloc(space, head, blocks, true)) return false;
  e.layer = layerAddr;
  e.addr = head;
  addr = head;

  const lgl_addr first0 = layerFirst, last0 = layerLast;
  bool linkedBehind = false;
  lgl_addr oldNext = NilAddr();
  // Takes the new entity out again: anchors and the old last entity's link
  // as before, its live object dropped, its blocks released.
  auto rollBack = [&]() {
    if (linkedBehind) Put(addrSpcPtr(space, last0, true), 8, oldNext);
    layerFirst = first0;
    layerLast = last0;
    if (space->objects) space->objects->Remove(head);
    blk_free(space, head);
    e.addr = NilAddr();
    setnil(addr);
  };

  try {
    if (append) {
      e.next = NilAddr();
      e.prev = last0;
      if (isnil(first0)) {
        layerFirst = head;
      } else {
        uint8_t* p = addrSpcPtr(space, last0, true);
        oldNext = Get<lgl_addr>(p, 8);
        Put(p, 8, head);
        linkedBehind = true;
      }
      layerLast = head;
    }
    // Only an object's record changes from the check above to here (its
    // object is attached): the links and the layer are no part of
    // ent_valid's judgement, so a plain entity is not judged again, neither
    // here nor by the write.
    if (object) objent_attachrec(e, false, e.obj.obj, true);
    if (!HasStoredLayout(e.kind) || (object && !ValidAsStored(e, space))) {
      rollBack();
      return false;
    }
    UndoHooks().EntAdded(e);
    if (!WriteEntity(e, withExtents, extents, true, count, extents2, !object)) {
      rollBack();
      return false;
    }
  } catch (...) {
    rollBack();
    throw;
  }
  ++count;

  if (e.kind == kEntSymbol) {
    bool scaleDependent = false;
    lgl_addr a = NilAddr();
    SymFindForEntityStore(space, e.sym.symname.str(), a, scaleDependent);
    if (scaleDependent) {
      e.scaledep = 1;
      lgl_addr next;
      ent_writehdr(e, true, next);
    }
  }
  return true;
}

}  // namespace krvn
