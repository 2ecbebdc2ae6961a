// A stand-in for the outside layout library: it records every call it gets
// and can call back into its host while it is loaded.
#include <cstdint>
#include <string>

namespace {

std::string g_calls;
void (*g_during)() = nullptr;

void Record(const std::string& call) { g_calls += call + "\n"; }

}  // namespace

extern "C" {

__attribute__((visibility("default"))) const char* standInCalls() { return g_calls.c_str(); }
__attribute__((visibility("default"))) void standInReset(void (*during)()) {
  g_calls.clear();
  g_during = during;
}

__attribute__((visibility("default"))) void setKorvaneRootDir(const char* folder) {
  Record(std::string("root ") + folder);
  if (g_during) g_during();
}
__attribute__((visibility("default"))) void setKorvaneINIFilePath(const char* file) { Record(std::string("ini ") + file); }
__attribute__((visibility("default"))) void setKorvaneScaleType(int32_t type) { Record("scale " + std::to_string(type)); }
__attribute__((visibility("default"))) void setKorvaneAngleType(int32_t type) { Record("angle " + std::to_string(type)); }
__attribute__((visibility("default"))) void launchKorvaneLayout(void*, const char* drawing, double scale) {
  Record(std::string("launch ") + drawing + " " + std::to_string(scale));
}
__attribute__((visibility("default"))) void closeKorvaneLayout() { Record("close"); }
}
