// A stand-in for the sun-shading plug-in's module: it records every call
// it gets, in order, and runs the test's step inside its launch (as the
// plug-in runs its window there). Built three times: whole, without its
// launch, and without one of the setters the program calls while binding.
#include <cstdint>
#include <cstdio>
#include <string>

#include "database/krvn_host.h"
#include "shading/lumbrix_parameters.h"

#define STAND_IN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string g_calls;
void (*g_during)() = nullptr;

void Record(const std::string& call) { g_calls += call + "\n"; }

}  // namespace

STAND_IN_EXPORT const char* standInCalls() { return g_calls.c_str(); }
STAND_IN_EXPORT void standInReset(void (*during)()) {
  g_calls.clear();
  g_during = during;
}

STAND_IN_EXPORT void setKorvaneRootDir(const char* folder) { Record(std::string("root ") + folder); }
STAND_IN_EXPORT void setKorvaneINIFilePath(const char* path) { Record(std::string("ini ") + path); }
#ifndef STAND_IN_NO_SCALE_TYPE
STAND_IN_EXPORT void setKorvaneScaleType(int32_t type) { Record("scale " + std::to_string(type)); }
#endif
STAND_IN_EXPORT void setKorvaneAngleType(int32_t type) { Record("angle " + std::to_string(type)); }
STAND_IN_EXPORT void exposeShadowDiagramInterface(uint8_t show) { Record("diagram " + std::to_string(show)); }
STAND_IN_EXPORT void setLaunchMode(int32_t mode) { Record("mode " + std::to_string(mode)); }
STAND_IN_EXPORT void setSymbolFileName(const char* name) { Record(std::string("symbol ") + name); }
STAND_IN_EXPORT void setNXParameters(lumbrix::ILumbrixNXParameters p) {
  char text[160];
  std::snprintf(text, sizeof text, "parameters materials=%d bind=%d kinds=%d:%s smaller=%d:%g",
                p.materialsByLayer, p.bindXRefs, p.typeFilterOn, p.excludedTypes ? "set" : "null", p.sizeFilterOn,
                p.minimumSize);
  Record(text);
}
#ifndef STAND_IN_NO_LAUNCH
STAND_IN_EXPORT int32_t launchLumbrixNX(const KrvnHost* host, const char* fileName) {
  const bool bound = host && host->size == sizeof(KrvnHost) && host->lookup;
  Record(std::string("launch ") + fileName + (bound ? " host" : " no host"));
  if (g_during) g_during();
  return 7;
}
#endif
STAND_IN_EXPORT void closeLumbrixNX() { Record("close"); }
