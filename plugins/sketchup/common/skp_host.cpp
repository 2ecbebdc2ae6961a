#include "skp_host.h"

namespace skp {

HostApi& Host() {
  static HostApi api;
  return api;
}

const KrvnHost*& HostHandle() {
  static const KrvnHost* handle = nullptr;
  return handle;
}

namespace {
template <typename F>
void Bind(const KrvnHost* host, F& slot, const char* name) {
  slot = host && host->lookup ? reinterpret_cast<F>(host->lookup(name)) : nullptr;
}
}  // namespace

#define SKP_BIND(name) Bind(host, api.name, #name)

void BindHostApi(const KrvnHost* host) {
  if (host && host->size < krvn_api::kKrvnHostSize) host = nullptr;
  HostApi& api = Host();
  SKP_BIND(wrtmsg_C);
  SKP_BIND(getpath_C);
  SKP_BIND(getNearestColorPalleteIndex);
  SKP_BIND(lyr_init);
  SKP_BIND(lyr_get);
  SKP_BIND(lyr_put);
  SKP_BIND(setlayername_C);
  SKP_BIND(ent_init);
  SKP_BIND(ent_add);
  SKP_BIND(ent_update);
  SKP_BIND(ent_tran);
  SKP_BIND(setident);
  SKP_BIND(void_add);
  SKP_BIND(ssAdd);
  SKP_BIND(ssClear);
  SKP_BIND(mode_init);
  SKP_BIND(mode_ss);
  SKP_BIND(sym_create_C);
  SKP_BIND(ent_first);
  SKP_BIND(ent_next);
  SKP_BIND(ent_get);
  SKP_BIND(lyr_new);
}

void BindAddSkpMaterial(const KrvnHost* host) {
  if (host && host->size < krvn_api::kKrvnHostSize) host = nullptr;
  Bind(host, Host().addSkpMaterial, "_addSkpMaterial");
}

#undef SKP_BIND

std::string FirstUnboundName() {
  const HostApi& a = Host();
#define SKP_CHECK(field, name) \
  if (!a.field) return name;
  SKP_CHECK(wrtmsg_C, "wrtmsg_C")
  SKP_CHECK(getpath_C, "getpath_C")
  SKP_CHECK(getNearestColorPalleteIndex, "getNearestColorPalleteIndex")
  SKP_CHECK(lyr_init, "lyr_init")
  SKP_CHECK(lyr_get, "lyr_get")
  SKP_CHECK(lyr_put, "lyr_put")
  SKP_CHECK(setlayername_C, "setlayername_C")
  SKP_CHECK(ent_init, "ent_init")
  SKP_CHECK(ent_add, "ent_add")
  SKP_CHECK(ent_update, "ent_update")
  SKP_CHECK(ent_tran, "ent_tran")
  SKP_CHECK(setident, "setident")
  SKP_CHECK(void_add, "void_add")
  SKP_CHECK(ssAdd, "ssAdd")
  SKP_CHECK(ssClear, "ssClear")
  SKP_CHECK(mode_init, "mode_init")
  SKP_CHECK(mode_ss, "mode_ss")
  SKP_CHECK(sym_create_C, "sym_create_C")
  SKP_CHECK(ent_first, "ent_first")
  SKP_CHECK(ent_next, "ent_next")
  SKP_CHECK(ent_get, "ent_get")
  SKP_CHECK(lyr_new, "lyr_new")
  SKP_CHECK(addSkpMaterial, "_addSkpMaterial")
#undef SKP_CHECK
  return {};
}

}  // namespace skp
