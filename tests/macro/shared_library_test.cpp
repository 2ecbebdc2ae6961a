// The loading of a shared library, with the macro tests' library as the one
// loaded: whether it is still in the process is asked of the loader itself.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <stdexcept>
#include <string>
#include <utility>

#include "platform/shared_library.h"

namespace krvn::test {
namespace {

using platform::SharedLibrary;

bool TestLibraryLoaded() {
  void* handle = ::dlopen(KRVN_TEST_MACRO_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
  if (handle) ::dlclose(handle);
  return handle != nullptr;
}

TEST(SharedLibraryTest, LooksUpSymbolsAndUnloadsWhenItsOwnerEnds) {
  ASSERT_FALSE(TestLibraryLoaded()) << "an earlier case left the library loaded";
  {
    SharedLibrary library(KRVN_TEST_MACRO_LIBRARY);
    ASSERT_TRUE(library.IsOpen());
    EXPECT_NE(library.Symbol("Main"), nullptr);
    SharedLibrary::LastError();
    EXPECT_EQ(library.Symbol("NoSuchEntry"), nullptr);
    EXPECT_NE(SharedLibrary::LastError().find("NoSuchEntry"), std::string::npos);
    EXPECT_EQ(SharedLibrary::LastError(), "") << "reading the error clears it";
    SharedLibrary owner = std::move(library);
    EXPECT_FALSE(library.IsOpen());
    EXPECT_EQ(library.Symbol("Main"), nullptr);
    EXPECT_TRUE(TestLibraryLoaded());
  }
  EXPECT_FALSE(TestLibraryLoaded());

  SharedLibrary library(KRVN_TEST_MACRO_LIBRARY);
  EXPECT_TRUE(library.Close());
  EXPECT_FALSE(TestLibraryLoaded());
  EXPECT_FALSE(library.Close()) << "nothing left to close";
}

TEST(SharedLibraryTest, AMissingFileIsNotOpenAndTheLoaderSaysWhy) {
  SharedLibrary::LastError();
  SharedLibrary library("/nonexistent/krvn_no_such_library.so");
  EXPECT_FALSE(library);
  EXPECT_NE(SharedLibrary::LastError().find("krvn_no_such_library.so"), std::string::npos);
  EXPECT_EQ(library.Symbol("Main"), nullptr);
  EXPECT_EQ(SharedLibrary::SymbolIn(nullptr, "Main"), nullptr) << "no search of the whole process";
}

TEST(SharedLibraryTest, AReleasedHandleStaysLoadedUntilItIsAdoptedAndClosed) {
  void* handle = SharedLibrary(KRVN_TEST_MACRO_LIBRARY).Release();
  ASSERT_NE(handle, nullptr);
  EXPECT_TRUE(TestLibraryLoaded());
  EXPECT_NE(SharedLibrary::SymbolIn(handle, "InitDMX"), nullptr);
  EXPECT_TRUE(SharedLibrary::Adopt(handle).Close());
  EXPECT_FALSE(TestLibraryLoaded());
}

// An exception may be the library's own: unloading the library under it
// would take the code its handling still runs.
TEST(SharedLibraryTest, AnExceptionPassingItsOwnerLeavesItLoaded) {
  try {
    SharedLibrary library(KRVN_TEST_MACRO_LIBRARY);
    ASSERT_TRUE(library.IsOpen());
    throw std::runtime_error("out of the library");
  } catch (const std::runtime_error&) {
    EXPECT_TRUE(TestLibraryLoaded());
  }
  EXPECT_TRUE(TestLibraryLoaded());
  // The load the exception left behind, so that later cases start clean.
  void* handle = ::dlopen(KRVN_TEST_MACRO_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(handle, nullptr);
  ::dlclose(handle);
  ::dlclose(handle);
  EXPECT_FALSE(TestLibraryLoaded());
}

}  // namespace
}  // namespace krvn::test
