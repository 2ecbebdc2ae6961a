#include "lumbrix_plugin.h"

#include <dlfcn.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>

#include "database/export_registry.h"
#include "lumbrix/core/host_api.h"
#include "lumbrix/core/plugin_state.h"
#include "macro/api/api_exports.h"
#include "shading/lumbrix_parameters.h"
#include "real_window.h"

namespace krvn::test {

std::unique_ptr<lumbrix::PluginConfig> MakeLumbrixConfig(const std::string& programDir) {
  namespace fs = std::filesystem;
  const fs::path support = fs::path(programDir) / "Lumbrix/NX/Support Files";
  fs::create_directories(support / "Images");
  fs::copy_file(std::string(KRVN_TEST_FIXTURES_DIR) + "/lumbrix/messages.txt", support / "messages.txt",
                fs::copy_options::overwrite_existing);
  auto config = std::make_unique<lumbrix::PluginConfig>(QString::fromStdString(programDir));
  lumbrix::state().config = config.get();
  return config;
}

namespace {

template <typename Fn>
Fn pluginEntry(void* module, const char* name) {
  return reinterpret_cast<Fn>(::dlsym(module, name));
}

QMainWindow* pluginMainWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QStringLiteral("LumbrixMainWindow") && w->isVisible())
      return qobject_cast<QMainWindow*>(w);
  return nullptr;
}

void pendingExportStandIn() {}

}  // namespace

void LumbrixPluginTest::SetUp() {
  KrvnTest::SetUp();
  EnsureApplication();
  RegisterProgramExports();  // the program's API, as the running program has it
  // Entries the plug-in calls that the program does not export yet get a
  // stand-in, so that a run gets past the plug-in's check of its host; the
  // runs here import nothing that calls them.
  for (const std::string& name : lumbrix::calledExportNames())
    if (!TheKrvnHost()->lookup(name.c_str()))
      RegisterExport(name, reinterpret_cast<ExportFn>(&pendingExportStandIn), "void pending()");
  namespace fs = std::filesystem;
  fs::create_directories(supportPath("Images"));
  fs::copy_file(fixturePath("lumbrix/messages.txt"), supportPath("messages.txt"));
  // Kept mapped after its dlclose: the plug-in registers Qt meta types,
  // which Qt keeps for the process, and a later case's widgets would read
  // them from an unmapped module. GCC's unique symbols keep it mapped as it
  // is; clang makes none.
  module_ = ::dlopen(KRVN_LUMBRIX_MODULE, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  ASSERT_NE(module_, nullptr) << ::dlerror();
}

void LumbrixPluginTest::TearDown() {
  if (module_) ::dlclose(module_);
  module_ = nullptr;
  KrvnTest::TearDown();
}

int32_t LumbrixPluginTest::launch(const LaunchSetup& setup, std::vector<Step> steps) {
  using TextFn = void (*)(const char*);
  using IntFn = void (*)(int32_t);
  pluginEntry<TextFn>(module_, "setKorvaneRootDir")(programDirNative().c_str());
  pluginEntry<TextFn>(module_, "setKorvaneINIFilePath")(nativePath("KRVNWIN.Ini").c_str());
  pluginEntry<IntFn>(module_, "setKorvaneScaleType")(setup.scaleType);
  pluginEntry<IntFn>(module_, "setKorvaneAngleType")(setup.angleType);
  pluginEntry<void (*)(uint8_t)>(module_, "exposeShadowDiagramInterface")(0);
  pluginEntry<TextFn>(module_, "setSymbolFileName")("");
  pluginEntry<IntFn>(module_, "setLaunchMode")(setup.launchMode);
  const lumbrix::ILumbrixNXParameters parameters;
  pluginEntry<void (*)(lumbrix::ILumbrixNXParameters)>(module_, "setNXParameters")(parameters);

  // Boxes are answered OK as they come; the steps run once the window shows.
  QTimer driver;
  driver.setInterval(5);
  size_t next = 0;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      boxes.push_back({box->windowTitle().toStdString(), box->text().toStdString()});
      box->done(QMessageBox::Ok);
      return;
    }
    QMainWindow* window = pluginMainWindow();
    if (!window) return;
    if (!windowShown) {
      windowShown = true;
      windowMaximized = window->isMaximized();
      windowTitle = window->windowTitle();
    }
    if (next < steps.size()) {
      steps[next++](window);
      return;
    }
    window->close();
  });
  driver.start();
  const KrvnHost* host = setup.host ? setup.host : (setup.useHost ? TheKrvnHost() : nullptr);
  const int32_t code =
      pluginEntry<int32_t (*)(const KrvnHost*, const char*)>(module_, "launchLumbrixNX")(host, setup.fileName.c_str());
  driver.stop();
  return code;
}

void LumbrixPluginTest::closeAgain() { pluginEntry<void (*)()>(module_, "closeLumbrixNX")(); }

}  // namespace krvn::test
