#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exchange/dwg/dxf_reader.h"

namespace krvn::dxf {
namespace {

std::string FixtureBytes(const std::string& name) {
  std::ifstream in(std::string(KRVN_TEST_FIXTURES_DIR) + "/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// What the import is handed record by record equals what the whole reading
// keeps, for both spaces of both fixtures and a file whose section ends in
// a carriage return and a blank.
TEST(DxfEntityStream, DeliversTheRecordsOfTheWholeReading) {
  for (const char* name : {"dxf/r12_kinds.dxf", "dxf/v2000_kinds.dxf", "repro/dxf-endsec-carriage-return-blank.dxf"}) {
    const std::string bytes = FixtureBytes(name);
    DxfDrawing whole, deferred;
    ASSERT_FALSE(DxfRead(bytes, whole)) << name;
    ASSERT_FALSE(DxfRead(bytes, deferred, true)) << name;
    EXPECT_TRUE(deferred.modelSpace.empty());
    for (int space = 0; space < 2; ++space) {
      const std::vector<DxfEntity>& list = space ? whole.paperSpace : whole.modelSpace;
      EXPECT_EQ(space ? deferred.paperCount : deferred.modelCount, static_cast<int32_t>(list.size())) << name;
      DxfEntityStream stream(bytes, deferred, space == 1, 1.0);
      size_t i = 0;
      while (const DxfEntity* e = stream.Next()) {
        ASSERT_LT(i, list.size()) << name;
        EXPECT_EQ(e->kind, list[i].kind) << name << " " << i;
        EXPECT_EQ(e->colour, list[i].colour) << name << " " << i;
        EXPECT_EQ(e->attribs.size(), list[i].attribs.size()) << name << " " << i;
        EXPECT_DOUBLE_EQ(e->p[0].x, list[i].p[0].x) << name << " " << i;  // unit factor applied alike
        EXPECT_EQ(e->clip.size(), list[i].clip.size()) << name << " " << i;
        ++i;
      }
      EXPECT_EQ(i, list.size()) << name;
      EXPECT_FALSE(stream.damage());
    }
  }
}

}  // namespace
}  // namespace krvn::dxf
