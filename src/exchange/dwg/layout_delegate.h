// The hand-over of an imported drawing to the outside layout tool: the
// library "KorvaneLayout" is loaded from the layout folder for one launch,
// given the program's settings, launched for the active drawing and freed
// again, every step written to a log. No layout tool exists for this
// platform; the shipped program ends at "*Layout DLL failed to load*".
#pragma once

#include <fstream>
#include <string>

namespace krvn::dxf {

// The module's file name in the layout folder.
inline constexpr const char* kLayoutLibraryFile = "libKorvaneLayout.so";
inline constexpr const char* kLayoutLogFile = "Layout_LogA.log";

class TLayoutDelegate {
 public:
  // The shared instance, one reference more; Release drops it and the last
  // release closes the log and frees the instance.
  static TLayoutDelegate* Create();
  void Release();

  // The launch for the active drawing; false when the library is already
  // loaded or any step fails (its message box shown and logged).
  bool Launch();

 private:
  TLayoutDelegate() = default;
  void Log(const std::string& line);
  void LogResult(bool ok, const std::string& error);
  void Restore();

  int references_ = 0;
  std::ofstream log_;
};

// Set while the library is loaded.
bool LayoutRunning();
// The scale of the last import, passed to the layout tool; 1.0 until an
// import sets it.
double& LayoutLastImportScale();

// The command: one nested undo step around a launch.
bool LayoutLaunch();

}  // namespace krvn::dxf
