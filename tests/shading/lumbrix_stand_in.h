// The stand-in module of the sun-shading plug-in put where the program's
// delegate loads it from, and held loaded by the test so that what it
// recorded outlives the delegate's unload. A step given to Install runs
// inside the stand-in's launch, as the plug-in's window runs there.
#pragma once

#include <dlfcn.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/folders.h"
#include "platform/paths.h"
#include "shading/lumbrix_nx/lumbrix_delegate.h"

namespace krvn::test {

class LumbrixStandIn {
 public:
  // The plug-in folder's "NX", made when missing.
  static std::filesystem::path Folder() {
    const std::filesystem::path nx =
        std::filesystem::path(platform::ToNativePath(GetPathFolder(PATH_LUMBRIX, true))) / "NX";
    std::filesystem::create_directories(nx);
    return nx;
  }
  static std::filesystem::path Module() { return Folder() / kLumbrixLibraryFile; }
  static void Remove() {
    std::error_code ec;
    std::filesystem::remove(Module(), ec);
  }

  // Copies the built variant in place and loads it.
  void Install(const char* built, std::function<void()> during = {}) {
    std::filesystem::copy_file(built, Module(), std::filesystem::copy_options::overwrite_existing);
    handle_ = dlopen(Module().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    During() = std::move(during);
    using Reset = void (*)(void (*)());
    reinterpret_cast<Reset>(dlsym(handle_, "standInReset"))([] {
      if (During()) During()();
    });
  }
  ~LumbrixStandIn() {
    During() = {};
    if (handle_) dlclose(handle_);
  }

  std::vector<std::string> Calls() const {
    using CallsFn = const char* (*)();
    std::istringstream in(reinterpret_cast<CallsFn>(dlsym(handle_, "standInCalls"))());
    std::vector<std::string> got;
    for (std::string line; std::getline(in, line);) got.push_back(line);
    return got;
  }

  static std::vector<std::string> LogLines() {
    std::ifstream in(Folder().parent_path() / kLumbrixLogFile);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  static std::function<void()>& During() {
    static std::function<void()> step;
    return step;
  }
  void* handle_ = nullptr;
};

}  // namespace krvn::test
