// A plug-in built only against krvn_api.h: it keeps the host record it is
// handed, binds the walk over the drawing and the message line by name,
// counts the drawing's entities and writes the count on the message line.
// It also names the function type of every typed name as the header gives it.
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "krvn_api.h"

namespace {

const KrvnHost* g_host = nullptr;

}  // namespace

extern "C" __attribute__((visibility("default"))) void InitDMX(const KrvnHost* host) {
  if (host && host->size >= krvn_api::kKrvnHostSize) g_host = host;
}

// The number of entities on all layers; -1 when a name did not bind, -2 when
// a name the program does not export bound all the same.
extern "C" __attribute__((visibility("default"))) int32_t TestApiPluginCount() {
  if (!g_host) return -1;
  auto mode_init = KRVN_BIND(g_host, mode_init);
  auto mode_lyr = KRVN_BIND(g_host, mode_lyr);
  auto ent_first = KRVN_BIND(g_host, ent_first);
  auto ent_next = KRVN_BIND(g_host, ent_next);
  auto ent_get = KRVN_BIND(g_host, ent_get);
  auto wrtmsg = KRVN_BIND(g_host, wrtmsg);
  if (!mode_init || !mode_lyr || !ent_first || !ent_next || !ent_get || !wrtmsg) return -1;
  if (g_host->lookup("no_such_export") != nullptr) return -2;

  static krvn_api::ModeRecord mode;
  static krvn_api::EntRecord ent;
  mode_init(mode);
  mode_lyr(mode, 2);  // all layers
  krvn_api::lgl_addr addr{};
  int32_t count = 0;
  for (ent_first(addr, mode); ent_get(ent, addr, false);) {
    ++count;
    ent_next(addr, ent, mode);
  }
  uint8_t text[256];
  const int n = std::snprintf(reinterpret_cast<char*>(text + 1), sizeof text - 1, "%d entities", count);
  text[0] = static_cast<uint8_t>(n);
  wrtmsg(text, true);
  return count;
}

// Makes a layer of the given name through the zero-terminated entries, finds
// it again, checks its name, makes it current and adds one line there.
// 0 on success; a negative step number where a step failed.
extern "C" __attribute__((visibility("default"))) int32_t TestApiPluginLayerLine(const char* name) {
  if (!g_host) return -1;
  auto lyr_create_C = KRVN_BIND(g_host, lyr_create_C);
  auto lyr_find_C = KRVN_BIND(g_host, lyr_find_C);
  auto getlyrname_C = KRVN_BIND(g_host, getlyrname_C);
  auto lyr_set = KRVN_BIND(g_host, lyr_set);
  auto ent_init = KRVN_BIND(g_host, ent_init);
  auto ent_add = KRVN_BIND(g_host, ent_add);
  if (!lyr_create_C || !lyr_find_C || !getlyrname_C || !lyr_set || !ent_init || !ent_add) return -2;

  krvn_api::lgl_addr made{}, found{};
  if (!lyr_create_C(name, made)) return -3;
  if (!lyr_find_C(name, found) || found.page != made.page || found.offset != made.offset) return -4;
  char back[256];
  getlyrname_C(found, back);
  if (std::strcmp(back, name) != 0) return -5;

  lyr_set(found);
  static krvn_api::EntRecord line;
  ent_init(line, 1);  // a line
  line.line.p2.x = 4.0;
  if (!ent_add(line)) return -6;
  return 0;
}

// "name type" a line for every typed name of the header: the mangled name of
// the function type a plug-in calls the entry through.
extern "C" __attribute__((visibility("default"))) const char* TestApiPluginTypes() {
  static const std::string lines = [] {
    std::string out;
#define KRVN_API_TYPED(n) \
  out += std::string(#n) + " " + typeid(std::remove_pointer_t<krvn_api::n##_fn>).name() + "\n";
#include "krvn_api_typed.inc"
#undef KRVN_API_TYPED
    return out;
  }();
  return lines.c_str();
}
