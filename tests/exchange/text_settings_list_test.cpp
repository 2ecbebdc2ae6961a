// The saved text settings (menu 256) through the command driver: the file is
// made on request; a set saved in a TrueType font is marked and loads by its
// name typed in any case; a set loads at another plot scale in proportion; a
// confirmed replacement keeps one set whatever the case typed; all 60 names
// are offered and a 61st set is refused; deleting and showing; a damaged set
// keeps the values before the fault.
#include <gtest/gtest.h>

#include <filesystem>

#include "commands/settings_list_file.h"
#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/entity_text.h"
#include "exchange/clipboard/text_settings_list.h"
#include "platform/paths.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

namespace ts = text_settings;
constexpr int kYes = 5, kNo = 6;

class TextSettingsListTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    if (HasFatalFailure()) return;
    MessageTexts({{1697, "TEXTSETS.LST"}, {628, "TEXTSETS.$$$"}, {1681, "main"}, {1682, "load"}, {1683, "save"},
                  {1684, "delete"}, {1685, "show"}, {1688, "make"}, {1694, "replace"}});
    scale_setentry(ScaleTable, 1, 48.0);
    scale_setentry(ScaleTable, 2, 96.0);
    SetSavevarPlotScaleIndex(1);
    Current(10, false);
  }
  static std::string File() {
    std::string data;
    platform::ReadWholeFile(text_sets::TextSetsPath(), data);
    return data;
  }
  static void Current(double size, bool trueTypeFont) {
    Savevar.Set<double>(ts::kTextSize, size);
    Savevar.Set<double>(ts::kTextAngle, 0.5);
    Savevar.Set<int32_t>(ts::kTextWeight, 3);
    Savevar.Set<double>(ts::kTextSlant, 0.25);
    Savevar.Set<double>(ts::kTextAspect, 0.8);
    SetSavevarTextLineSpacing(1.5);
    SetSavevarFontName(trueTypeFont ? "Arial" : "ROMANS");
    Savevar.Set<uint8_t>(ts::kTextFontKind, trueTypeFont ? 1 : 0);
    SetSavevarTextScale(trueTypeFont);
  }
  int LastPrompt() const {
    const std::vector<int> p = Prompts();
    for (auto it = p.rbegin(); it != p.rend(); ++it)
      if (*it != 546 && *it != 866) return *it;
    return 0;
  }
  static int Sets() {
    const std::string f = File();
    int n = 0;
    for (size_t i = 0; i < f.size(); ++i) n += (f[i] == '*' || f[i] == '>') && (i == 0 || f[i - 1] == '\n');
    return n;
  }
  void SaveAs(const std::string& name) {
    FnKey(2);
    TypeInField(name);
  }
  void Load(const std::string& name) {
    FnKey(1);
    TypeInField(name);
  }
  static void EmptyFile() { platform::WriteWholeFile(text_sets::TextSetsPath(), ""); }
};

TEST_F(TextSettingsListTest, AMissingFileIsMadeOnlyWhenTheUserSaysYes) {
  mstate_result(kMenuTextSettingsList);
  EXPECT_EQ(Errors().back(), 1687);
  EXPECT_EQ(LastPrompt(), 1688);
  FnKey(kNo);
  EXPECT_NE(Menu(), kMenuTextSettingsList);
  EXPECT_FALSE(platform::FileExists(text_sets::TextSetsPath()));

  mstate_result(kMenuTextSettingsList);
  FnKey(kYes);
  EXPECT_EQ(Errors().back(), 1689);
  EXPECT_TRUE(platform::FileExists(text_sets::TextSetsPath()));
  EXPECT_EQ(File(), "");
  EXPECT_TRUE(StateOnStack(kMenuTextSettingsList));
}

TEST_F(TextSettingsListTest, ASetInATrueTypeFontIsMarkedAndLoadsByItsNameInCapitals) {
  EmptyFile();
  Current(12, true);
  mstate_result(kMenuTextSettingsList);
  SaveAs("walls");
  EXPECT_EQ(LastPrompt(), 1681);
  const std::string expected = ">walls\r\n12\r\n0.5\r\n3\r\n0.25\r\n0.8\r\n1.5\r\nArial\r\n1\r\n";
  EXPECT_EQ(File().substr(0, expected.size()), expected);

  Current(4, false);
  Load("WALLS");
  EXPECT_DOUBLE_EQ(Savevar.Get<double>(ts::kTextSize), 12.0);
  EXPECT_EQ(Savevar.Get<uint8_t>(ts::kTextFontKind), 1);
  EXPECT_EQ(SavevarFontName(), "Arial");
  EXPECT_TRUE(SavevarTextScale());
  EXPECT_EQ(LastPrompt(), 1681) << "back at the main keys";

  // An unknown name leaves the settings and the names offered.
  Current(4, false);
  Load("nosuch");
  EXPECT_EQ(LastPrompt(), 1682);
  EXPECT_DOUBLE_EQ(Savevar.Get<double>(ts::kTextSize), 4.0);
  Exit();
  Exit();
  EXPECT_NE(Menu(), kMenuTextSettingsList);
}

// The temporary file goes beside the list, never into the current folder
// (which another program, or another run, may share): a folder of its name
// there does not stop the save.
TEST_F(TextSettingsListTest, TheTemporaryFileIsMadeBesideTheListNotInTheCurrentFolder) {
  namespace fs = std::filesystem;
  const fs::path before = fs::current_path();
  const fs::path elsewhere = fs::path(programDirNative()) / "elsewhere";
  fs::create_directories(elsewhere / "TEXTSETS.$$$");
  fs::current_path(elsewhere);
  EmptyFile();
  mstate_result(kMenuTextSettingsList);
  SaveAs("walls");
  fs::current_path(before);
  EXPECT_EQ(Sets(), 1);
  EXPECT_TRUE(fs::is_directory(elsewhere / "TEXTSETS.$$$"));
}

TEST_F(TextSettingsListTest, ASetLoadsAtAnotherPlotScaleInProportion) {
  EmptyFile();
  mstate_result(kMenuTextSettingsList);
  SaveAs("plan");
  SetSavevarPlotScaleIndex(2);
  Current(1, false);
  Load("plan");
  EXPECT_NEAR(Savevar.Get<double>(ts::kTextSize), 20.0, 1e-9) << "saved at 48, loaded at 96";
  EXPECT_DOUBLE_EQ(Savevar.Get<double>(ts::kTextAngle), 0.5);
}

TEST_F(TextSettingsListTest, ADamagedSetKeepsTheValuesBeforeTheFaultAndIsNotScaled) {
  platform::WriteWholeFile(text_sets::TextSetsPath(),
                           "a stray line\r\n*bad\r\n7\r\n0.125\r\nheavy\r\n0\r\n1\r\n1\r\nX\r\n0\r\n1\r\n");
  SetSavevarPlotScaleIndex(2);
  mstate_result(kMenuTextSettingsList);
  Load("bad");
  EXPECT_DOUBLE_EQ(Savevar.Get<double>(ts::kTextSize), 7.0);
  EXPECT_DOUBLE_EQ(Savevar.Get<double>(ts::kTextAngle), 0.125);
  EXPECT_EQ(Savevar.Get<int32_t>(ts::kTextWeight), 3) << "the weight does not read";
  EXPECT_DOUBLE_EQ(Savevar.Get<double>(ts::kTextSlant), 0.25);
}

TEST_F(TextSettingsListTest, AConfirmedReplacementKeepsOneSetWhateverTheCaseTyped) {
  EmptyFile();
  mstate_result(kMenuTextSettingsList);
  SaveAs("walls");
  Current(20, true);
  SaveAs("WALLS");
  EXPECT_EQ(LastPrompt(), 1694);
  FnKey(kNo);
  EXPECT_EQ(LastPrompt(), 1683) << "the name is asked again";
  TypeInField("WALLS");
  FnKey(kYes);
  EXPECT_EQ(Sets(), 1);
  EXPECT_EQ(File().substr(0, 8), ">WALLS\r\n");
  // By key, same case and font kind: still one set, the new values.
  Current(30, true);
  FnKey(2);
  FnKey(1);
  EXPECT_EQ(LastPrompt(), 1694);
  FnKey(kYes);
  EXPECT_EQ(Sets(), 1);
  EXPECT_EQ(File().substr(0, 11), ">WALLS\r\n30\r");
  // Names are cut to 8 characters.
  SaveAs("abcdefghijk");
  EXPECT_NE(File().find(">abcdefgh\r\n"), std::string::npos) << File();
}

TEST_F(TextSettingsListTest, AllSixtyNamesAreOfferedAndASixtyFirstSetIsRefused) {
  const std::string factor = SettingsListReal(ScaleEntryFactor(1));
  std::string data;
  for (int i = 0; i < 60; ++i)
    data += "*s" + std::to_string(100 + i) + "\r\n" + std::to_string(i + 1) + "\r\n0\r\n1\r\n0\r\n1\r\n1\r\nROMANS\r\n0\r\n" +
            factor + "\r\n";
  platform::WriteWholeFile(text_sets::TextSetsPath(), data);
  mstate_result(kMenuTextSettingsList);
  FnKey(1);
  FnKey(17);
  FnKey(17);
  FnKey(17);
  FnKey(15);  // the 60th name on the fourth page
  EXPECT_DOUBLE_EQ(Savevar.Get<double>(ts::kTextSize), 60.0);

  SaveAs("new");
  EXPECT_EQ(Errors().back(), 1686);
  EXPECT_EQ(Sets(), 60);
  EXPECT_EQ(File(), data);
}

TEST_F(TextSettingsListTest, DeletingRemovesOneSetAndShowingChangesNothing) {
  platform::WriteWholeFile(text_sets::TextSetsPath(),
                           "note\r\n*a\r\n5\r\n0\r\n1\r\n0\r\n1\r\n1\r\nROMANS\r\n0\r\n48\r\n"
                           "*b\r\n6\r\n0\r\n1\r\n0\r\n1\r\n1\r\nROMANS\r\n0\r\n48\r\n");
  mstate_result(kMenuTextSettingsList);
  FnKey(4);
  EXPECT_EQ(LastPrompt(), 1685);
  TypeInField("b");
  EXPECT_DOUBLE_EQ(Savevar.Get<double>(ts::kTextSize), 10.0);
  Exit();
  FnKey(3);
  FnKey(1);  // a
  EXPECT_EQ(File(), "note\r\n*b\r\n6\r\n0\r\n1\r\n0\r\n1\r\n1\r\nROMANS\r\n0\r\n48\r\n");
  EXPECT_EQ(LastPrompt(), 1684) << "the names are offered again";
}

// A set cut short before a whole one: the whole one is offered, loads its
// own values and, after a save of a third, both stand as they were.
TEST_F(TextSettingsListTest, ASetCutShortLeavesTheNextOneWhole) {
  const std::string whole = "*whole\r\n5\r\n0\r\n1\r\n0\r\n1\r\n1\r\nROMANS\r\n0\r\n" +
                            SettingsListReal(ScaleEntryFactor(1)) + "\r\n";
  platform::WriteWholeFile(text_sets::TextSetsPath(), "*short\r\n12\r\n" + whole);
  mstate_result(kMenuTextSettingsList);
  FnKey(1);
  FnKey(2);  // the second name, "whole"
  EXPECT_DOUBLE_EQ(Savevar.Get<double>(ts::kTextSize), 5.0);
  Current(10, false);
  SaveAs("new");
  EXPECT_EQ(Sets(), 3);
  EXPECT_NE(File().find("*short\r\n12\r\n"), std::string::npos) << File();
  EXPECT_NE(File().find(whole), std::string::npos) << File();
  Load("whole");
  EXPECT_DOUBLE_EQ(Savevar.Get<double>(ts::kTextSize), 5.0);
}

}  // namespace
}  // namespace krvn::test
