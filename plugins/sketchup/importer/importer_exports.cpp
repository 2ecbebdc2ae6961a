// The importer plug-in's two exports. The host handle is the program's
// KrvnHost record; nothing escapes them but their result.
#include <cstdint>
#include <iostream>

#include "skp_importer.h"

#define SKP_EXPORT extern "C" __attribute__((visibility("default")))

SKP_EXPORT uint8_t isSketchUpFileCompatibleWith32BitSDK(const void* host, const char* path) {
  try {
    skp::HostHandle() = static_cast<const KrvnHost*>(host);
    skp::SkpImporter importer;
    return importer.CheckCompatibility(path ? path : "");
  } catch (...) {
    std::cout << "\n An unexpected error occurred while checking model version. Aborting!" << std::flush;
    return 0;
  }
}

SKP_EXPORT int32_t importSketchUpFile(const void* host, const char* path, krvn::SkpImportOptionsRec options,
                                      krvn::SymRec* result) {
  try {
    skp::HostHandle() = static_cast<const KrvnHost*>(host);
    skp::SkpImporter importer;
    return importer.RunImport(path ? path : "", options, result);
  } catch (...) {
    std::cout << "\n An unexpected error occurred during loading of file. Aborting!" << std::flush;
    return 0;
  }
}
