// The fixture of the drawing-file tests: the program folder with the shipped
// support lists and palette, the drawing windows' names as the shell would
// report them, and the spaces the case made, closed at the end.
#pragma once

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/folders.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/upcalls.h"
#include "files/file_compressor.h"
#include "platform/paths.h"
#include "support/krvn_test.h"

namespace krvn::test {

class OpenDrawingNames : public FileHooks {
 public:
  bool FindOpenDrawing(const std::string& name, bool) override {
    for (const std::string& n : names)
      if (platform::ToNativePath(n) == platform::ToNativePath(name)) return true;
    return false;
  }
  std::vector<std::string> names;
};

class FilesTest : public KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    if (HasFatalFailure()) return;
    writeDrawingDefaults();
    SetFileHooks(&windows);
  }
  void TearDown() override {
    // Every space the case made, the active one last.
    TKVAddrSpace* active = ActiveAddrSpace();
    for (TKVAddrSpace* s : spaces)
      if (s != active) Release(s);
    if (active) Release(active);
    SetActiveAddrSpace(nullptr);
    SetFileHooks(nullptr);
    FreeFileCompressor();
    KrvnTest::TearDown();
  }

  // Keeps the active space for the clean-up.
  void keepActive() {
    if (TKVAddrSpace* s = ActiveAddrSpace()) spaces.insert(s);
  }

  OpenDrawingNames windows;
  std::set<TKVAddrSpace*> spaces;

 private:
  static void Release(TKVAddrSpace* s) {
    if (s->isSetUp) addrSpcClose(s, false, false);
    delete s;
  }
};

}  // namespace krvn::test
