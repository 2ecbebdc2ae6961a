// The sun-shading plug-in as the program's delegate meets it: the built
// module loaded with dlopen from a temporary program folder, its setters
// called in the program's order with this test program's host record, and
// given steps run inside the plug-in's own event loop before its main window
// is closed. Message boxes the plug-in shows are recorded and answered OK.
#pragma once

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "krvn_test.h"
#include "lumbrix/core/plugin_config.h"
#include "database/krvn_host.h"

namespace krvn::test {

// The plug-in's folder below programDir holding its frozen message file (and
// an empty picture folder), and the plug-in's configuration over that
// program folder, handed to the plug-in's state. The caller keeps it and
// clears the state's pointer before it goes.
std::unique_ptr<lumbrix::PluginConfig> MakeLumbrixConfig(const std::string& programDir);

struct PluginBox {
  std::string title;
  std::string text;
};

class LumbrixPluginTest : public KrvnTest {
 protected:
  using Step = std::function<void(QMainWindow* window)>;

  struct LaunchSetup {
    int32_t scaleType = 0;
    int32_t angleType = 3;
    int32_t launchMode = 0;
    std::string fileName = "/drawings/house.kvd";
    const KrvnHost* host = nullptr;  // this program's record when null and useHost
    bool useHost = true;
  };

  void SetUp() override;
  void TearDown() override;

  // The plug-in's folder below the program folder, and a path below it.
  std::string pluginDir() const { return nativePath("Lumbrix/NX"); }
  std::string supportPath(const std::string& relative) const {
    return pluginDir() + "/Support Files/" + relative;
  }
  // Runs one launch to its end; the steps run once the main window shows,
  // then the window is closed as its title bar's button closes it.
  int32_t launch(const LaunchSetup& setup, std::vector<Step> steps = {});
  void closeAgain();  // the program's own closeLumbrixNX after the run

  std::string logText() const { return readFile("Lumbrix/NX/Lumbrix_LogB.log"); }

  std::vector<PluginBox> boxes;
  bool windowShown = false;
  bool windowMaximized = false;
  QString windowTitle;

 private:
  void* module_ = nullptr;
};

}  // namespace krvn::test
