// A drawing with line types, a small material table and the message texts
// the wall, door and window styles use.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "platform/paths.h"
#include "database/upcalls.h"
#include "styles/arch/style_lists.h"
#include "styles/line_type_fixture.h"

namespace krvn::test {

// Materials 3 "Brick" and 5 "Oak" in every drawing; the material lists
// offer those named in loaded.
class FakeMaterials : public MaterialHooks {
 public:
  std::vector<std::string> LoadedMaterials() override { return loaded; }
  std::vector<std::string> loaded;
  bool MaterialName(TKVAddrSpace* /*space*/, int32_t n, std::string& name) override {
    static const std::map<int32_t, std::string> table = {{3, "Brick"}, {5, "Oak"}};
    const auto it = table.find(n);
    if (it == table.end()) return false;
    name = it->second;
    return true;
  }
};

class ArchStyleTest : public LineTypeTest {
 protected:
  void SetUp() override {
    LineTypeTest::SetUp();
    if (HasFatalFailure()) return;
    SetMaterialHooks(&materials);
    setMessageTexts("KrvnWin.Msg", {{4716, "Name refused"},
                                    {4734, "Standard Wall"},
                                    {4735, "Standard Door"},
                                    {4736, "Standard Window"},
                                    {4799, "Standard"},
                                    {4801, "Cannot read "},
                                    {5209, " walls purged"},
                                    {5210, " doors purged"},
                                    {5211, " windows purged"}});
    setMessageTexts("KrvnWin3.Msg", {{1537, "Replace?"},
                                     {1538, ".kdr"},
                                     {1541, ".kwd"},
                                     {1544, "Not writable"},
                                     {1548, ".kwl"},
                                     {1551, "Bad wall file"},
                                     {1552, "Bad door file"},
                                     {1553, "Bad window file"}});
  }
  void TearDown() override {
    SetMaterialHooks(nullptr);
    LineTypeTest::TearDown();
  }

  TStyleListObject& Lists() { return *SpaceStyleLists(&space); }
  // A style file in the types folder; its program path.
  static std::string StyleFile(const std::string& name, const std::string& text) {
    const std::string file = TypesPath(name);
    EXPECT_EQ(platform::WriteWholeFile(file, text), 0);
    return file;
  }
  static std::string TypesPath(const std::string& name) { return PathInFolder(PATH_TYPESBASEPATH, name); }
  static std::string FileBytes(const std::string& file) {
    std::string bytes;
    platform::ReadWholeFile(file, bytes);
    return bytes;
  }
  std::string LastDialog() const { return dialogs.empty() ? std::string() : dialogs.back().text; }

  FakeMaterials materials;
};

}  // namespace krvn::test
