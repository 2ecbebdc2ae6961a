// The per-drawing sun-shading settings file: what a drawing writes before
// the plug-in runs, and what it takes back, with the defaults and fallbacks
// of damaged or missing values.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include "core/drawing_state.h"
#include "core/ini_file.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "shading/lumbrix_nx/drawing_ini.h"
#include "database/shade_settings.h"
#include "support/drawing_test.h"

namespace krvn::test {
namespace {

namespace fs = std::filesystem;

class DrawingIniTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseUndo();
    dir = fs::temp_directory_path() / ("lmx_ini_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    path = DrawingIniPath((dir / "HOUSE.kvd").string());
    fs::remove(path);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
    DrawingTest::TearDown();
  }
  static bool Header(const std::string& name, AtrRecord& r) {
    return atr_findin(ActiveAddrSpace(), SavevarHeaderAtrFirst(), name, r);
  }
  static double Real(const std::string& name) {
    AtrRecord r;
    EXPECT_TRUE(Header(name, r)) << name;
    return r.value.realVal;
  }
  static int32_t Int(const std::string& name) {
    AtrRecord r;
    EXPECT_TRUE(Header(name, r)) << name;
    return r.value.intVal;
  }
  fs::path dir;
  std::string path;
};

TEST_F(DrawingIniTest, TheKeyTableHoldsEightyFiveDistinctAttributes) {
  const auto& keys = LmxIniKeys();
  ASSERT_EQ(keys.size(), 85u);
  std::set<std::string> names;
  for (const LmxIniKey& k : keys) {
    names.insert(k.attribute);
    EXPECT_LE(k.attribute.size(), 12u) << k.attribute;
  }
  EXPECT_EQ(names.size(), 85u);
  EXPECT_EQ(names.count("LMXkeyLtOn"), 1u);
  EXPECT_EQ(names.count("LMXMVMAT(10)"), 1u);
}

TEST_F(DrawingIniTest, AFirstRunWritesOnlyLightsAndNorthThenTheDrawingHoldsEveryAttribute) {
  EXPECT_EQ(DrawingIniPath("/d/HOUSE.kvd"), "/d/HOUSE.tmp");
  SetSavevarBaseAngle(M_PI / 2);
  ASSERT_TRUE(WriteDrawingIni(path));
  {
    const TKVIniFile ini(path);
    std::vector<std::string> sections = ini.ReadSections();
    std::set<std::string> got(sections.begin(), sections.end());
    EXPECT_EQ(got, (std::set<std::string>{"CUSTOM_LIGHT_1", "CUSTOM_LIGHT_2", "CUSTOM_LIGHT_3", "CUSTOM_LIGHT_4",
                                          "CUSTOM_LIGHT_5", "DISPLAY SETTINGS"}));
    EXPECT_EQ(ini.ReadSection("DISPLAY SETTINGS"), std::vector<std::string>{"KRVN NORTH ANG"});
    double north = 1;
    ASSERT_TRUE(LmxTextToReal(ini.ReadString("DISPLAY SETTINGS", "KRVN NORTH ANG", ""), north));
    EXPECT_NEAR(north, 0.0, 1e-12);
    EXPECT_EQ(ini.ReadSection("CUSTOM_LIGHT_3"),
              (std::vector<std::string>{"NAME", "ON", "X", "Y", "Z", "R", "G", "B"}));
  }
  ASSERT_TRUE(ReadDrawingIni(path));
  for (const LmxIniKey& k : LmxIniKeys()) {
    AtrRecord r;
    ASSERT_TRUE(Header(k.attribute, r)) << k.attribute;
    EXPECT_EQ(r.atrtype, k.type) << k.attribute;
  }
  EXPECT_EQ(Int("LMXBotBkColB"), 100);
  EXPECT_DOUBLE_EQ(Real("LMXMVMAT(5)"), 1.0);
  EXPECT_DOUBLE_EQ(Real("LMXLeftVVC"), 0.0) << "a missing key reads its default text";
  // Written again, the file holds the drawing's values, reals with ".".
  fs::remove(path);
  ASSERT_TRUE(WriteDrawingIni(path));
  const TKVIniFile again(path);
  EXPECT_EQ(again.ReadString("DISPLAY SETTINGS", "SYM SUN RADIUS", ""), "960");
  EXPECT_EQ(again.ReadString("BACKGROUND GRADIENT", "BOTTOM B", ""), "100");
}

TEST_F(DrawingIniTest, UnreadableValuesTakeTheirFallbackAndCommasRead) {
  {
    TKVIniFile ini(path);
    ini.WriteString("VIEW", "LEFT_VVC", "left");
    ini.WriteString("VIEW", "FAR_VVC", "12,5");
    ini.WriteString("VIEW", "CAMERA MODEL DIST", "12.5");
    ini.WriteString("ANIMATION SPEED", "DELAY BETWEEN FRAMES", "fast");
    ini.WriteString("LOCATION", "CITY", std::string(1000, 'x'));
    ini.WriteString("CUSTOM_LIGHT_2", "NAME", "Floodlight over the door");
    ini.WriteString("CUSTOM_LIGHT_2", "ON", "1");
    ini.WriteString("CUSTOM_LIGHT_2", "R", "255");
    ini.WriteString("CUSTOM_LIGHT_2", "B", "1");
    ini.WriteString("CUSTOM_LIGHT_2", "X", "oops");
  }
  ASSERT_TRUE(ReadDrawingIni(path));
  ASSERT_TRUE(ReadCustomLights(path));
  EXPECT_DOUBLE_EQ(Real("LMXLeftVVC"), -1.0);
  EXPECT_DOUBLE_EQ(Real("LMXFarVVC"), 12.5);
  EXPECT_DOUBLE_EQ(Real("LMXCam2Model"), 12.5);
  EXPECT_EQ(Int("LMXDelay"), 100);
  AtrRecord city;
  ASSERT_TRUE(Header("LMXCity", city));
  EXPECT_EQ(AtrString(city), std::string(255, 'x')) << "a huge text is cut to the attribute";
  EXPECT_EQ(GetGLLightName(2), "Floodligh") << "cut as the light's name is";
  EXPECT_TRUE(GetGLLightOn(2));
  EXPECT_EQ(GetGLLightColor(2), 255 + 65536);
  EXPECT_DOUBLE_EQ(GetGLLightPos(2).x, 0.0);
}

TEST_F(DrawingIniTest, AnExistingFileIsNotOverwritten) {
  {
    TKVIniFile ini(path);
    ini.WriteString("LOCATION", "CITY", "Oslo");
  }
  ASSERT_TRUE(WriteDrawingIni(path));
  const TKVIniFile ini(path);
  EXPECT_EQ(ini.ReadSections(), std::vector<std::string>{"LOCATION"});
}

}  // namespace
}  // namespace krvn::test
