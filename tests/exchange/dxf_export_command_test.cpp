// The drawing export's command numbers through the dispatcher: 114 (DXF,
// all layers), 3017 and 3018 (DWG, all layers and layers that are on). The
// DWG numbers are refused with our message before any dialog shows.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "commands/dialog_commands.h"
#include "database/entity_init.h"
#include "database/export_registry.h"
#include "exchange/dwg/dwg_exchange.h"
#include "exchange/dwg/export_driver.h"
#include "exchange/dwg/export_settings.h"
#include "files/exchange_services.h"
#include "support/command_driver.h"

namespace krvn::dxf {
namespace {

class DxfExportCommandTest : public test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    if (HasFatalFailure()) return;
    InstallDwgExchangeServices();
  }
  void TearDown() override {
    SetExchangeServices(nullptr);
    CommandTest::TearDown();
  }
};

TEST_F(DxfExportCommandTest, DwgNumbersAreRefusedBeforeAnyDialog) {
  for (int32_t command : {114, 3017, 3018}) EXPECT_TRUE(DialogCommandBuilt(command)) << command;
  for (int32_t command : {3017, 3018}) {
    SCOPED_TRACE(command);
    sink.writes.clear();
    menu_cmd_run(command);
    EXPECT_TRUE(dialogs.empty());
    const std::vector<int> errors = sink.numbers(platform::Panel::Error);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), kMsgDwgNotWritten);
  }
}

// Macros reach the export through the registry with a short-string file
// name: a DXF name is written, a DWG name refused with our message.
TEST_F(DxfExportCommandTest, MacroExportWritesThroughTheRegistry) {
  using Run = bool (*)(const uint8_t*, int32_t, int32_t);
  const Run run = FindExportAs<Run>("DwgExportRun");
  ASSERT_NE(run, nullptr);
  EntRecord e;
  ent_init(e, kEntLine);
  e.line.p1 = point{0, 0, 0};
  e.line.p2 = point{320, 0, 0};
  AddEntity(e, UseLayer().addr);
  auto shortString = [](const std::string& text) {
    std::string s(1, static_cast<char>(text.size()));
    return s + text;
  };
  const std::string dxf = shortString(programDir() + "macro.dxf");
  EXPECT_TRUE(run(reinterpret_cast<const uint8_t*>(dxf.data()), kRelease12, kLayerScopeAll));
  EXPECT_TRUE(std::filesystem::exists(programDirNative() + "/macro.dxf"));

  sink.writes.clear();
  const std::string dwg = shortString(programDir() + "macro.dwg");
  EXPECT_FALSE(run(reinterpret_cast<const uint8_t*>(dwg.data()), kRelease2000, kLayerScopeAll));
  EXPECT_FALSE(std::filesystem::exists(programDirNative() + "/macro.dwg"));
  const std::vector<int> errors = sink.numbers(platform::Panel::Error);
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.back(), kMsgDwgNotWritten);
}

}  // namespace
}  // namespace krvn::dxf
