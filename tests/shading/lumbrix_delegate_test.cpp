// The sun-shading plug-in's delegate with a stand-in module that records
// its calls: what a missing or incomplete module gives, the order and
// arguments of the calls, the symbol-file launch, and the references bound
// as temporary symbols for a run, gone afterwards even when the plug-in
// fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/settings.h"
#include "files/xref_bind.h"
#include "files/xref_fixture.h"
#include "database/symbol_table.h"
#include "shading/lumbrix_nx/lumbrix_delegate.h"
#include "shading/lumbrix_nx/rendering_settings_dialog.h"
#include "shading/lumbrix_stand_in.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

const std::string kOk = "        : Successful";

// The binding lines of a module that has every entry point but the one
// named, which logs its failure.
std::vector<std::string> BindingLines(const std::string& missing = "") {
  std::vector<std::string> lines;
  for (const char* name : {" setKorvaneRootDir", " setKorvaneINIFilePath", "setKorvaneScaleType",
                           "setKorvaneAngleType", "launchLumbrixNX", "closeLumbrixNX",
                           "exposeShadowDiagramInterface", "setLaunchMode", "setSymbolFileName", "setNXParameters"}) {
    lines.push_back(std::string("Getting process address of ") + name);
    if (missing == name) {
      lines.push_back("        : Failed");
      lines.push_back("System Error Code: 127");
    } else {
      lines.push_back(kOk);
    }
  }
  return lines;
}

std::vector<std::string> Tail(const std::vector<std::string>& lines, size_t from) {
  return from <= lines.size() ? std::vector<std::string>(lines.begin() + static_cast<long>(from), lines.end())
                              : std::vector<std::string>{};
}

class LumbrixDelegateTest : public XrefTest {
 protected:
  void SetUp() override {
    XrefTest::SetUp();
    if (HasFatalFailure()) return;
    EnsureApplication();
    NewDrawing(path("A.kvd"));
    LumbrixStandIn::Remove();
  }
  void TearDown() override {
    LumbrixStandIn::Remove();
    XrefTest::TearDown();
  }
  // The calls every launch makes before its mode.
  std::vector<std::string> SetterCalls() const {
    return {"root " + platform::ToNativePath(GetPathFolder(INSTALL_DIR, true)),
            "ini " + platform::ToNativePath(GetKrvnwinIniFileName()), "scale 3", "angle 2",
            "diagram 0", "symbol "};
  }
  LumbrixStandIn standIn;
};

TEST_F(LumbrixDelegateTest, AMissingModuleFailsSilentlyAndLeavesNothingLoaded) {
  EXPECT_FALSE(LaunchLumbrixNX(kLumbrixModeDrawing, ""));
  EXPECT_TRUE(dialogs.empty());
  EXPECT_FALSE(LumbrixNXLoaded());
  const std::vector<std::string> log = LumbrixStandIn::LogLines();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0], std::string(55, '#'));
  EXPECT_EQ(log[1], "              Lumbrix - LogA" + std::string(27, ' '));
  EXPECT_EQ(log[2], log[0]);
  EXPECT_EQ(log[3], "Loading LumbrixNX.dll");
  EXPECT_FALSE(UseOldLumbrix());
  EXPECT_FALSE(OldLumbrixLoaded());
}

// Without its launch the module is bound, told the setters, closed and
// unloaded, and the run counts as done.
TEST_F(LumbrixDelegateTest, AModuleWithoutItsLaunchIsBoundClosedAndCountsAsARun) {
  standIn.Install(KRVN_TEST_LUMBRIX_NO_LAUNCH);
  SetSavevarUnitSystem(3);
  SetSavevarAngleType(2);
  EXPECT_TRUE(LaunchLumbrixNX(kLumbrixModeDrawing, ""));
  std::vector<std::string> calls = SetterCalls();
  calls.push_back("close");
  EXPECT_EQ(standIn.Calls(), calls);
  std::vector<std::string> log = BindingLines("launchLumbrixNX");
  log.insert(log.begin(), "Loading LumbrixNX.dll");
  log.push_back("Closing Lumbrix");
  log.push_back(kOk);
  EXPECT_EQ(Tail(LumbrixStandIn::LogLines(), 3), log);
  EXPECT_FALSE(LumbrixNXLoaded());
  EXPECT_TRUE(dialogs.empty());
}

// A setter the binding calls is missing: the message, the module unloaded,
// nothing further called, and the loaded flag cleared.
TEST_F(LumbrixDelegateTest, AMissingSetterEndsTheRunWithTheBindingMessage) {
  standIn.Install(KRVN_TEST_LUMBRIX_NO_SCALE_TYPE);
  SetSavevarUnitSystem(3);
  EXPECT_FALSE(LaunchLumbrixNX(kLumbrixModeDrawing, ""));
  const std::vector<std::string> calls = SetterCalls();
  EXPECT_EQ(standIn.Calls(), std::vector<std::string>(calls.begin(), calls.begin() + 2));
  const std::string text = "*Unexpected error encountered in LumbrixNX while getting process address*";
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, text);
  const std::vector<std::string> log = LumbrixStandIn::LogLines();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), text);
  EXPECT_EQ(log[log.size() - 3], "        : Failed");
  EXPECT_FALSE(LumbrixNXLoaded());
}

// The modes: 1 opens the symbol file (the path then ".ksf") after naming
// it; 2 and anything else open the drawing. A second request while the
// plug-in runs is refused and leaves the log alone.
TEST_F(LumbrixDelegateTest, TheModeChoosesTheFileAndASecondRequestIsRefused) {
  bool inside = false, second = true;
  size_t logDuring = 0;
  standIn.Install(KRVN_TEST_LUMBRIX_WHOLE, [&] {
    inside = LumbrixNXLoaded();
    logDuring = LumbrixStandIn::LogLines().size();
    second = LaunchLumbrixNX(kLumbrixModeDrawing, "");
    EXPECT_EQ(LumbrixStandIn::LogLines().size(), logDuring);
  });
  SetSavevarUnitSystem(3);
  SetSavevarAngleType(2);
  const std::string symbolPath = "/symbols/Trees/OAK";
  EXPECT_TRUE(LaunchLumbrixNX(kLumbrixModeSymbol, symbolPath));
  EXPECT_TRUE(inside);
  EXPECT_FALSE(second);
  EXPECT_FALSE(LumbrixNXLoaded());
  std::vector<std::string> calls = SetterCalls();
  // The record as the rendering settings give it, by value.
  const TLumbrixNXParameters& p = RenderingSettingsDialog().GetParameters();
  char record[160];
  std::snprintf(record, sizeof record, "parameters materials=%d bind=%d kinds=%d:null smaller=%d:%g",
                p.MaterialAssignment, p.XRefHandling, p.EntityTypeFilterOn, p.SmallerThanFilterOn, p.SmallerThanSize());
  calls.insert(calls.end(), {"symbol " + symbolPath, "mode 1", record, "launch " + symbolPath + ".ksf host", "close"});
  EXPECT_EQ(standIn.Calls(), calls);
  std::vector<std::string> log = BindingLines();
  log.insert(log.begin(), "Loading LumbrixNX.dll");
  log.push_back("Closing Lumbrix");
  log.push_back(kOk);
  EXPECT_EQ(Tail(LumbrixStandIn::LogLines(), 3), log);

  for (const int32_t mode : {kLumbrixModeContext, 7}) {
    const size_t before = standIn.Calls().size();
    ASSERT_TRUE(LaunchLumbrixNX(mode, "ignored"));
    const std::vector<std::string> got = Tail(standIn.Calls(), before);
    ASSERT_EQ(got.size(), 10u);
    EXPECT_EQ(got[6], mode == kLumbrixModeContext ? "mode 2" : "mode 0");
    EXPECT_EQ(got[8].rfind("launch ", 0), 0u);
    EXPECT_EQ(got[8].find("ignored"), std::string::npos) << "the drawing's name, not the text";
  }
}

// With references bound to symbols, the run binds each reference on a layer
// that is on as a temporary symbol, which the plug-in sees, and removes
// them after the run; also when the plug-in fails.
TEST_F(LumbrixDelegateTest, ReferencesBoundForTheRunAreGoneAfterItAlsoAfterAFailure) {
  SavedDrawing(path("B.kvd"), 2);
  NewDrawing(path("A.kvd"));
  AddInstance(path("B.kvd"));
  RenderingSettingsDialog().LoadControls();
  ASSERT_EQ(RenderingSettingsDialog().GetParameters().XRefHandling, 1);
  auto symbolInstances = [] {
    int n = 0;
    for (const EntRecord& e : StoredEntities()) n += e.kind == kEntSymbol;
    return n;
  };
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "the plug-in fails" : "a whole run");
    int during = -1;
    LumbrixStandIn standInHere;
    standInHere.Install(KRVN_TEST_LUMBRIX_WHOLE, [&] {
      during = symbolInstances();
      if (fails) throw std::runtime_error("plug-in failure");
    });
    dialogs.clear();
    EXPECT_EQ(LaunchLumbrixNX(kLumbrixModeDrawing, ""), !fails);
    EXPECT_EQ(during, 1) << "one temporary instance beside the reference";
    EXPECT_EQ(symbolInstances(), 0);
    SymRec r;
    EXPECT_FALSE(FindSymbolByName(ActiveAddrSpace(), "B", r)) << "the bound symbol goes with its instance";
    EXPECT_EQ(XrefInstances().size(), 1u);
    EXPECT_FALSE(LumbrixNXLoaded());
    const std::vector<std::string> calls = standInHere.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "close") << "the plug-in is closed after a failure too";
    if (fails) {
      ASSERT_EQ(dialogs.size(), 1u);
      EXPECT_EQ(dialogs[0].text, "Unexpected error encountered in Lumbrix");
      EXPECT_EQ(LumbrixStandIn::LogLines().back(), "Unexpected error encountered in Lumbrix");
    }
  }
}

}  // namespace
}  // namespace krvn::test
