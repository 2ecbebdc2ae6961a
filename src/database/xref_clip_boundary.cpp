#include "database/xref_clip_boundary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/message_lines.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/entity_attributes.h"
#include "database/entity_store.h"
#include "database/stored_entity.h"

namespace krvn {

namespace {

constexpr double kFar = 3.4e38;
constexpr size_t kPointBytes = 16;

// The instance's chunk attributes by number, read once: a boundary of
// thousands of chunks must not walk the chain once per chunk.
std::vector<AtrRecord> Chunks(const EntRecord& e) {
  std::vector<AtrRecord> byNumber;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space) return byNumber;
  std::vector<AtrRecord> all;
  ChainWalkGuard guard;
  AtrRecord a;
  for (lgl_addr x = e.atrfirst; !isnil(x) && guard.Visit(x) && ReadAttribRecord(a, space, x); x = a.next) {
    const std::string name = AtrName(a);
    if (name.size() < 9 || !SameTextIgnoringCase(name.substr(0, 8), "KV-XCLIP")) continue;
    const std::string digits = name.substr(8);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    const int32_t k = std::stoi(digits);
    // Only the name the writer gives a number counts (no "KV-XCLIP0001").
    if (k >= kClipMaxChunks || xclipAttrName(k) != name) continue;
    if (byNumber.size() <= static_cast<size_t>(k)) byNumber.resize(static_cast<size_t>(k) + 1);
    if (byNumber[static_cast<size_t>(k)].atrtype == 0 && isnil(byNumber[static_cast<size_t>(k)].addr))
      byNumber[static_cast<size_t>(k)] = a;
  }
  return byNumber;
}

bool Present(const std::vector<AtrRecord>& chunks, int32_t k) {
  return static_cast<size_t>(k) < chunks.size() && !isnil(chunks[static_cast<size_t>(k)].addr);
}

// The attribute as stored now: writes before it may have changed its links.
bool Fresh(const EntRecord& e, const AtrRecord& was, AtrRecord& now) {
  return ReadAttribRecord(now, AddrSpaceFromId(e.space), was.addr);
}

void Order(point& lo, point& hi) {
  if (lo.x > hi.x) std::swap(lo.x, hi.x);
  if (lo.y > hi.y) std::swap(lo.y, hi.y);
}

}  // namespace

std::string xclipAttrName(int32_t k) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "KV-XCLIP%.3d", static_cast<int>(k));
  std::string s(buf);
  if (s.size() > 12) s.resize(12);
  return s;
}

void xclipPolyGet(point& lo, point& hi, const EntRecord& e, bool keep, Tgpc_polygon& poly, const mat4& m) {
  poly.Clear();
  poly.NewContour();
  point wlo{kFar, kFar, lo.z}, whi{-kFar, -kFar, hi.z};
  const std::vector<AtrRecord> chunks = Chunks(e);
  for (int32_t k = 0; k < kClipMaxChunks && Present(chunks, k); ++k) {
    const AtrRecord& a = chunks[static_cast<size_t>(k)];
    const uint8_t* v = a.value.lstrVal;
    const int32_t n = v[1];
    if (a.atrtype != kAtrLongString || n < 1 || n > kClipPointsPerChunk || v[0] < 1 + kPointBytes * n) break;
    for (int32_t i = 0; i < n; ++i) {
      double xy[2];
      std::memcpy(xy, v + 2 + kPointBytes * static_cast<size_t>(i), sizeof xy);
      if (!std::isfinite(xy[0]) || !std::isfinite(xy[1])) break;
      wlo.x = std::min(wlo.x, xy[0]);
      wlo.y = std::min(wlo.y, xy[1]);
      whi.x = std::max(whi.x, xy[0]);
      whi.y = std::max(whi.y, xy[1]);
      point p{xy[0], xy[1], 0};
      if (!keep) pnt_xform_xy(point{xy[0], xy[1], 0}, p, m);
      poly.AddVertex(p.x, p.y);
    }
    lo = wlo;
    hi = whi;
  }
  poly.CloseContour(true, 3);
  if (keep) return;
  point a = lo, b = hi;
  pnt_xform_xy(point{lo.x, lo.y, lo.z}, a, m);
  pnt_xform_xy(point{hi.x, hi.y, hi.z}, b, m);
  lo.x = a.x;
  lo.y = a.y;
  hi.x = b.x;
  hi.y = b.y;
  Order(lo, hi);
  if (poly.ContourCount() == 0) {
    poly.NewContour();
    poly.AddVertex(lo.x, lo.y);
    poly.AddVertex(hi.x, lo.y);
    poly.AddVertex(hi.x, hi.y);
    poly.AddVertex(lo.x, hi.y);
    poly.CloseContour(true, 3);
  }
}

bool xclipPolyPut(EntRecord& e, const Tgpc_polygon& poly) {
  if (poly.ContourCount() == 0) return false;
  const int32_t n = poly.VertexCount(0);
  // Numbers from 10000 on would be cut to the name of an earlier chunk
  // and overwrite it.
  if (n > kClipMaxPoints) {
    wrterri(kMsgClipBoundaryTooLong, true);
    return false;
  }
  std::vector<AtrRecord> chunks = Chunks(e);
  int32_t k = 0;
  for (int32_t first = 0; first < n; first += kClipPointsPerChunk, ++k) {
    const int32_t count = std::min(kClipPointsPerChunk, n - first);
    uint8_t value[256] = {};
    value[0] = static_cast<uint8_t>(1 + kPointBytes * static_cast<size_t>(count));
    value[1] = static_cast<uint8_t>(count);
    for (int32_t i = 0; i < count; ++i) {
      Point2D p;
      poly.GetVertex(0, first + i, p);
      const double xy[2] = {p.x, p.y};
      std::memcpy(value + 2 + kPointBytes * static_cast<size_t>(i), xy, sizeof xy);
    }
    AtrRecord a;
    if (Present(chunks, k) && Fresh(e, chunks[static_cast<size_t>(k)], a)) {
      a.atrtype = kAtrLongString;
      std::memcpy(a.value.lstrVal, value, sizeof value);
      atr_update(a);
    } else {
      atr_init(a, kAtrLongString);
      SetAtrName(a, xclipAttrName(k));
      std::memcpy(a.value.lstrVal, value, sizeof value);
      if (!atr_add2ent(a, e)) return false;
    }
  }
  for (; Present(chunks, k); ++k) {
    AtrRecord a;
    if (!Fresh(e, chunks[static_cast<size_t>(k)], a)) break;
    atr_delent(a, e);
    ent_writehdr_undo(e);
  }
  ent_writebare(e);
  return true;
}

bool xclipIsChunkName(const std::string& name) {
  if (name.size() < 11 || !SameTextIgnoringCase(name.substr(0, 8), "KV-XCLIP")) return false;
  const std::string digits = name.substr(8);
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  return xclipAttrName(std::stoi(digits)) == name;
}

bool xclipChunkTransform(AtrRecord& a, const mat4& m) {
  uint8_t* v = a.value.lstrVal;
  const int32_t n = v[1];
  if (a.atrtype != kAtrLongString || n < 1 || n > kClipPointsPerChunk || v[0] < 1 + kPointBytes * n) return false;
  std::vector<double> xy(static_cast<size_t>(2 * n));
  std::memcpy(xy.data(), v + 2, kPointBytes * static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    point p{xy[2 * i], xy[2 * i + 1], 0};
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    point q = p;
    pnt_xform_xy(p, q, m);
    xy[2 * i] = q.x;
    xy[2 * i + 1] = q.y;
  }
  std::memcpy(v + 2, xy.data(), kPointBytes * static_cast<size_t>(n));
  return true;
}

}  // namespace krvn
