// The drawing export's command numbers through the dispatcher: 114 (DXF,
// all layers), 3017 and 3018 (DWG, all layers and layers that are on). The
// DWG numbers are refused with our message before any dialog shows.
#include <gtest/gtest.h>

#include "commands/dialog_commands.h"
#include "exchange/dwg/dwg_exchange.h"
#include "exchange/dwg/export_driver.h"
#include "shell/exchange_services.h"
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

}  // namespace
}  // namespace krvn::dxf
