// The host entries whose generated header gives no typed pointer, called
// through their registered forms; and the walks over host chains that the
// import repeats.
#pragma once

#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "display/pipeline.h"
#include "krvn_api.h"
#include "lumbrix/core/host_api.h"
#include "database/material_record.h"
#include "processing3d/tessellation/tess_contract.h"

namespace lumbrix::host {

using SmartEntityCallback = void (*)(krvn::EntRecord e, krvn::PipeCtx* pipe, uint8_t* context);

template <typename Fn>
Fn as(KrvnHostFn f) {
  return reinterpret_cast<Fn>(f);
}

inline void pipe_init(krvn::PipeCtx& c) { as<void (*)(krvn::PipeCtx&)>(hostApi().pipe_init)(c); }

inline void poly3_ent(krvn::PipeCtx& c, const krvn::EntRecord& e, const krvn::mat4& m, krvn::TessCallback cb,
                      uint8_t split) {
  using Fn = void (*)(krvn::PipeCtx&, const krvn::EntRecord&, const krvn::mat4&, krvn::TessCallback, uint8_t);
  as<Fn>(hostApi().poly3_ent)(c, e, m, cb, split);
}

inline void draw_ent(krvn::PipeCtx& c, const krvn::EntRecord& e, int32_t mode, bool list, const krvn::mat4& m,
                     krvn::PipeLineFn line, krvn::PipePointFn pt, bool force) {
  using Fn = void (*)(krvn::PipeCtx&, const krvn::EntRecord&, int32_t, bool, const krvn::mat4&, krvn::PipeLineFn,
                      krvn::PipePointFn, bool);
  as<Fn>(hostApi().draw_ent)(c, e, mode, list, m, line, pt, force);
}

inline void GetEntityMaterial(const krvn::EntRecord& e, bool own, bool byLayer, krvn::MaterialRec& m) {
  using Fn = void (*)(krvn::EntRecord, bool, bool, krvn::MaterialRec&);
  as<Fn>(hostApi().GetEntityMaterial)(e, own, byLayer, m);
}

inline void GetEntityTextureOrigin(const krvn::EntRecord& e, krvn::point& origin, const krvn::mat4& m,
                                   double factor) {
  using Fn = void (*)(krvn::EntRecord, krvn::point&, const krvn::mat4&, double);
  as<Fn>(hostApi().GetEntityTextureOrigin)(e, origin, m, factor);
}

inline bool GetTextureUV(krvn::point* points, int32_t count, double scale, krvn::point origin) {
  using Fn = bool (*)(krvn::point*, int32_t, double, krvn::point);
  return as<Fn>(hostApi().GetTextureUV)(points, count, scale, origin);
}

inline void SmartEntity2RegularEntities(const krvn::EntRecord& e, krvn::PipeCtx* pipe, const krvn::mat4* m,
                                        SmartEntityCallback cb, bool with2D, bool with3D) {
  using Fn = void (*)(krvn::EntRecord, krvn::PipeCtx*, const krvn::mat4*, SmartEntityCallback, bool, bool);
  as<Fn>(hostApi().SmartEntity2RegularEntities)(e, pipe, m, cb, with2D, with3D);
}

inline bool ent_explode(const krvn::EntRecord& e, krvn::lgl_addr layer, int32_t mode) {
  using Fn = bool (*)(krvn::EntRecord, krvn::lgl_addr, int32_t);
  return as<Fn>(hostApi().ent_explode)(e, layer, mode);
}

// A host text of at most 255 characters and its zero byte.
struct Text {
  char chars[256] = {};
  std::string str() const { return std::string(chars, strnlen(chars, 255)); }
};

// Every entity of a walk, read with its object; the visitor answers whether
// to go on. A read that fails ends the walk.
template <typename Visit>
void eachEntity(krvn::ModeRecord& mode, Visit visit) {
  const HostApi& api = hostApi();
  krvn::lgl_addr at{-1, 0}, first{-1, 0};
  api.ent_first_C(first, mode, &at);
  krvn::EntRecord e;
  while (!krvn::isnil(at) && api.ent_get(e, at, true)) {
    if (!visit(e)) return;
    api.ent_next_C(e, mode, &at);
  }
}

// A chain of records linked by address that a damaged drawing may close
// into a loop: each address is visited once.
class ChainGuard {
 public:
  bool visit(krvn::lgl_addr a) { return seen_.insert(krvn::lgl_addr_key(a)).second; }

 private:
  std::set<uint64_t> seen_;
};

}  // namespace lumbrix::host
