// The library's whole outward face: plain C entry points the host calls in
// order, setters first, then the run, then the close.
#include <cstdio>
#include <cstring>

#include "lumbrix/core/plugin_state.h"

#define LUMBRIX_EXPORT extern "C" __attribute__((visibility("default")))

using lumbrix::state;

LUMBRIX_EXPORT void setKorvaneRootDir(const char* folder) {
  state().rootFolder = QString::fromLatin1(folder ? folder : "");
}

LUMBRIX_EXPORT void setKorvaneINIFilePath(const char* path) {
  state().hostIniPath = QString::fromLatin1(path ? path : "");
}

LUMBRIX_EXPORT void setKorvaneScaleType(int32_t type) { state().hostScaleType = type; }

LUMBRIX_EXPORT void setKorvaneAngleType(int32_t type) { state().hostAngleType = type; }

LUMBRIX_EXPORT void exposeShadowDiagramInterface(uint8_t show) { state().showShadowDiagram = show != 0; }

LUMBRIX_EXPORT void setLaunchMode(int32_t mode) {
  std::printf("\n setLaunchMode: %d", mode);
  std::fflush(stdout);
  state().launchMode = mode;
}

LUMBRIX_EXPORT void setSymbolFileName(const char* name) { state().symbolFileName = name ? name : ""; }

LUMBRIX_EXPORT void setNXParameters(lumbrix::ILumbrixNXParameters parameters) {
  state().nxParameters = parameters;
}

LUMBRIX_EXPORT int32_t launchLumbrixNX(const KrvnHost* host, const char* fileName) {
  return lumbrix::launchLumbrix(host, fileName);
}

LUMBRIX_EXPORT void closeLumbrixNX() { lumbrix::closeLumbrix(); }
