#include "core/file_names.h"

#include <filesystem>
#include <string>
#include <vector>

#include "support/krvn_test.h"

namespace krvn {
namespace {

using Names = std::vector<std::string>;

class FileNamesTest : public test::KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    for (const char* f : {"Pat/b.khp", "Pat/A.KHP", "Pat/c.khp", "Pat/notes.txt", "Pat/d.khp.bak"})
      writeFile(f, "x");
    std::filesystem::create_directories(nativePath("Pat/sub.khp"));
  }
  std::string mask(const std::string& m) const { return programDir() + "Pat\\" + m; }
};

TEST_F(FileNamesTest, MasksMatchWithoutRegardToCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.khp", "a.KHP", true},   {"*.khp", "a.khp.bak", false}, {"*", "", true},
      {"a?c", "abc", true},       {"a?c", "ac", false},          {"*b*", "xxbyy", true},
      {"*.*", "noext", false},    {"**x", "x", true},            {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FileMaskMatches(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

TEST_F(FileNamesTest, SortedListsTakeNamesWithoutExtensionOnce) {
  Names list;
  FindFileNames(list, mask("*.khp"), true, false, true);
  // A folder whose name matches is an entry as well.
  EXPECT_EQ(list, (Names{"A", "b", "c", "sub"}));

  // A second call without clearing adds nothing it already holds.
  FindFileNames(list, mask("*.KHP"), true, false, false);
  EXPECT_EQ(list, (Names{"A", "b", "c", "sub"}));

  // Names already there keep their place; new ones go to theirs.
  list = {"B", "zz"};
  FindFileNames(list, mask("*.khp"), true, false, false);
  EXPECT_EQ(list, (Names{"A", "B", "c", "sub", "zz"}));
}

TEST_F(FileNamesTest, ExtensionsAreKeptOnAskAndUnsortedNamesAppended) {
  Names list{"first"};
  FindFileNames(list, mask("*.txt"), false, true, false);
  EXPECT_EQ(list, (Names{"first", "notes.txt"}));

  FindFileNames(list, mask("*.khp"), false, true, true);
  EXPECT_EQ(list, (Names{"A.KHP", "b.khp", "c.khp", "sub.khp"}));

  // A folder that does not exist lists nothing and clears on ask.
  FindFileNames(list, programDir() + "Missing\\*.khp", true, false, true);
  EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace krvn
