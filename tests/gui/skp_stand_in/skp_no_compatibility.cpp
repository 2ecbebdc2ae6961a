// An importer plug-in built before it could tell whether it reads a file:
// it has no compatibility export, and its import is the real plug-in's
// (the library the test names when it builds this one).
#include <dlfcn.h>

#include <cstdint>

#include "exchange/sketchup/skp_records.h"

extern "C" __attribute__((visibility("default"))) int32_t importSketchUpFile(const void* host, const char* path,
                                                                          krvn::SkpImportOptionsRec options,
                                                                          krvn::SymRec* result) {
  void* real = dlopen(KRVN_SKP_IMPORTER, RTLD_NOW | RTLD_LOCAL);
  if (!real) return 0;
  auto import = reinterpret_cast<krvn::SkpImportFn>(dlsym(real, "importSketchUpFile"));
  const int32_t r = import ? import(host, path, options, result) : 0;
  dlclose(real);
  return r;
}
