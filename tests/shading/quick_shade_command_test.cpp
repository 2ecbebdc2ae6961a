// Menu 1075 through the command driver, reached by command code 6051: the
// settings keys write the drawing's settings, F1 shades the view over the
// chosen scope on the background colour of the main INI file and reports
// the time, and a scope without a selection set refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>

#include "core/palette.h"
#include "core/settings.h"
#include "database/entity_init.h"
#include "database/layers.h"
#include "display/drawing_surface.h"
#include "display/view_window.h"
#include "platform/draw_device.h"
#include "processing3d/tessellation/tess_contract.h"
#include "shading/quick/qs_command.h"
#include "shading/quick/qs_settings.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

constexpr int32_t kQuickShadeKey = 6051;

class QuickShadeCommandTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    if (HasFatalFailure()) return;
    view_window_set(-500, -400, 500, 400);
    view_setup();
    for (int32_t n = 1; n <= 16; ++n) PaletteSetRGB(n, static_cast<uint32_t>(0x101010 * n));
  }
  void Enter() {
    Key(kQuickShadeKey);
    ASSERT_TRUE(StateOnStack(kMenuQuickShade));
  }
  void Square(double half, int32_t colour) {
    EntRecord e;
    ent_init(e, kEntPolygon);
    EntPolygon p = e.poly;
    const point v[4] = {{-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}};
    p.nverts = 4;
    for (int k = 0; k < 4; ++k) {
      p.verts[k] = v[k];
      p.edgeflags[k] = 1;
    }
    p.top = v[0];
    e.poly = p;
    e.color = colour;
    AddEntity(e, layer.addr);
  }
  uint32_t At(double x, double y) {
    double px = 0, py = 0;
    view_dwg_to_dev(px, py, x, y);
    return platform::DevicePixel(surface->WindowImage(), static_cast<int32_t>(std::lround(px)),
                                 static_cast<int32_t>(std::lround(py))) &
           0xffffff;
  }
  // Message -776 followed by the elapsed time on the error line.
  bool TimeShown() const {
    return std::any_of(sink.writes.begin(), sink.writes.end(), [](const auto& w) {
      return w.panel == platform::Panel::Error &&
             std::regex_match(w.text, std::regex(" *Shaded in [0-9][0-9]:[0-9][0-9]:[0-9][0-9]"));
    });
  }
  bool Shown(int message) const {
    const std::vector<int> e = Errors();
    return std::find(e.begin(), e.end(), message) != e.end();
  }
};

TEST_F(QuickShadeCommandTest, SettingKeysWriteTheDrawingSettingsWithTheirMessages) {
  struct Case {
    int fn;
    int32_t (*read)();
    int32_t value;
    int message;
  } cases[] = {{7, &SvQuickShadeLight, 1, -783},  {8, &SvQuickShadeLight, 2, -784},
               {6, &SvQuickShadeLight, 0, -782},  {10, &SvQuickShadeEdges, 1, -778},
               {11, &SvQuickShadeEdges, 2, -780}, {12, &SvQuickShadeEdges, 3, -781},
               {9, &SvQuickShadeEdges, 0, -779},  {15, &SvQuickShadeScope, 1, -773},
               {16, &SvQuickShadeScope, 2, -774}, {14, &SvQuickShadeScope, 0, -772}};
  Enter();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fn);
    FnKey(c.fn);
    EXPECT_EQ(c.read(), c.value);
    EXPECT_EQ(Errors().back(), c.message);
  }
  // The cull switch is the hidden-line settings' own.
  const bool cull = CullBackFaces();
  FnKey(5);
  EXPECT_EQ(CullBackFaces(), !cull);
  EXPECT_EQ(Errors().back(), cull ? -763 : -762);
  FnKey(5);
  EXPECT_EQ(CullBackFaces(), cull);
  FnKey(20);
  EXPECT_FALSE(StateOnStack(kMenuQuickShade));
}

TEST_F(QuickShadeCommandTest, AmbientLevelIsClampedToOneToTen) {
  for (auto [typed, stored] : {std::pair{"15", 10}, std::pair{"0", 1}, std::pair{"7", 7}}) {
    SCOPED_TRACE(typed);
    Enter();
    FnKey(4);
    TypeInField(typed);
    EXPECT_EQ(SvQuickShadeAmbient(), stored);
    ASSERT_TRUE(StateOnStack(kMenuQuickShade));
    FnKey(20);
  }
}

TEST_F(QuickShadeCommandTest, SelectionScopeWithoutAMarkedSetRefusesTheRun) {
  SetSvQuickShadeScope(2);
  SetSavevarSelSetBits(0);
  Square(100, 3);
  const int32_t layers = numlayer();
  Enter();
  FnKey(1);
  EXPECT_TRUE(Shown(1380));
  EXPECT_FALSE(TimeShown());
  EXPECT_TRUE(StateOnStack(kMenuQuickShade));
  EXPECT_EQ(numlayer(), layers);
  EXPECT_EQ(At(0, 0), surface->Background()) << "nothing is shaded";
  FnKey(20);
}

TEST_F(QuickShadeCommandTest, F1ShadesOnTheIniBackgroundAndReportsTheTime) {
  setMessageTexts("KrvnWin3.Msg", {{776, "Shaded in "}});
  Square(100, 3);
  for (const char* ini : {"", "255 0 0"}) {
    SCOPED_TRACE(ini);
    Write_Ini_String("BackGroundColor", "QuickShaderColor", ini);
    const uint32_t background = *ini ? 0x0000ffu : 0u;
    const int32_t layers = numlayer();
    Enter();
    FnKey(1);
    EXPECT_TRUE(TimeShown());
    EXPECT_TRUE(StateOnStack(kMenuQuickShade)) << "back in the settings menu";
    EXPECT_EQ(At(300, 300), background);
    EXPECT_NE(At(0, 0), background) << "the square is shaded";
    EXPECT_NE(At(0, 0), surface->Background());
    EXPECT_EQ(numlayer(), layers) << "the scratch layer is gone";
    FnKey(20);
  }
  // The colour chosen is what the next run reads.
  QsWriteBackColour(0x00ff00);
  EXPECT_EQ(QsReadBackColour(), 0x00ff00u);
}

}  // namespace
}  // namespace krvn::test
