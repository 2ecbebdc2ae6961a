// The exporter plug-in's one export. The host handle is the program's
// KrvnHost record; nothing escapes it but its result.
#include <cstdint>
#include <iostream>

#include "skp_exporter.h"

#define SKP_EXPORT extern "C" __attribute__((visibility("default")))

SKP_EXPORT int32_t exportSketchUpFile(const void* host, int32_t layerScope, const char* path, int32_t version) {
  try {
    skp::HostHandle() = static_cast<const KrvnHost*>(host);
    skp::SkpExporter exporter;
    return exporter.RunExport(layerScope, path ? path : "", version);
  } catch (...) {
    std::cout << "\n An unexpected error occurred  while exporiting file. Aborting!" << std::flush;
    return 0;
  }
}
