#include "commands/function_labels.h"

#include <cstdio>
#include <cstring>

#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/settings.h"
#include "database/upcalls.h"
#include "platform/dialogs.h"
#include "support/krvn_test.h"

namespace krvn {
namespace {

const std::string kLabels = "Support Files/Messages and Labels/";

class FunctionLabelsTest : public test::KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    SetLabelSink(&keys);
  }

  // A state's usual labelling: the keys, the exit key, every key shown.
  void Label(std::initializer_list<std::pair<int32_t, int32_t>> keyLabels) {
    Lblsinit();
    for (auto [key, label] : keyLabels) Lblseti(key, label);
    lblson1();
  }

  RecordingLabelSink keys;
};

TEST_F(FunctionLabelsTest, CaptionsComeFromTheColumnsOfTheSecondLine) {
  // Field 1 of line 421, trimmed, unless short labels are asked for.
  Label({{3, 421}});
  EXPECT_EQ(keys.shownCaption(3), "End point");
  EXPECT_EQ(keys.button(3).hint, "Snap to the nearest end point");
  EXPECT_EQ(keys.shownCaption(20), "Exit");
  EXPECT_EQ(lbl_key_code(3), 421);

  Write_Ini_Bool("MenuBtn", "ShortLabels", true);
  lbl_files_load();
  Label({{3, 421}});
  EXPECT_EQ(keys.shownCaption(3), "EndPt");

  // Negative numbers read the second file.
  EXPECT_EQ(lbl_caption(-5), "Done");
  EXPECT_EQ(lbl_caption(-567), kMissingLabel);  // a second file of 566 lines
  EXPECT_EQ(lbl_hint(1601), kMissingLabel);
  EXPECT_EQ(lbl_caption(0), kMissingLabel);
  // Each number the files lack is noted once, for the check of the files.
  EXPECT_EQ(lbl_missing(), (std::vector<int32_t>{-567, 1601, 0}));
  EXPECT_FALSE(lbl_exists(-567));
  lbl_missing_clear();
  EXPECT_EQ(lbl_missing(), std::vector<int32_t>{});
}

TEST_F(FunctionLabelsTest, EveryLineIsCutByTheColumnsOfLineTwo) {
  writeFile(kLabels + "KRVNWIN.LBL",
            "ab|cdef|first hint\r\n"
            "xy|zzzz|\r\n"
            "  Long caption beyond the columns\r\n");
  writeFile(kLabels + "KRVNWIN3.LBL", "s1|long one|h1\r\ns2|long two|h2\r\ns3|long 3|h3\r\ns4|long four|h4\r\n");
  lbl_files_load();
  EXPECT_EQ(lbl_field(1, 0), "ab");
  EXPECT_EQ(lbl_field(1, 1), "cdef");
  EXPECT_EQ(lbl_field(1, 2), "first hint");
  // Line 3 has no separators of its own: the columns cut it all the same,
  // and the characters in the separators' columns belong to no field.
  EXPECT_EQ(lbl_field(3, 0), "");
  EXPECT_EQ(lbl_field(3, 1), "ong");
  EXPECT_EQ(lbl_field(3, 2), "aption beyond the columns");
  EXPECT_EQ(lbl_field(-2, 1), "long");
  EXPECT_EQ(lbl_caption(-5), kMissingLabel);  // a second file of four lines
}

TEST_F(FunctionLabelsTest, AMissingOrShortFirstFileLabelsEveryKeyWithStars) {
  for (const std::string& content : {std::string(), std::string("only one line|x|y\r\n"), std::string("a\r\nno bar\r\n")}) {
    SCOPED_TRACE(content);
    if (content.empty())
      std::remove(nativePath(kLabels + "KRVNWIN.LBL").c_str());
    else
      writeFile(kLabels + "KRVNWIN.LBL", content);
    lbl_files_load();
    Label({{1, 22}, {2, -1}});
    EXPECT_EQ(keys.shownCaption(1), kMissingLabel);
    EXPECT_EQ(keys.shownCaption(2), kMissingLabel);
    EXPECT_EQ(keys.button(1).hint, kMissingLabel);
    EXPECT_FALSE(lbl_exists(22));
    EXPECT_EQ(lbl_missing(), (std::vector<int32_t>{22, -1, kExitLabel}));
    // The second file's 566 lines and what the first one holds.
    EXPECT_EQ(lbl_list_fill(false).size(), content.empty() ? 566u : content == "a\r\nno bar\r\n" ? 568u : 567u);
  }
}

TEST_F(FunctionLabelsTest, KeysShowTheirStateAfterLblson) {
  Label({{1, 22}, {2, 24}});
  lblsetti(4, 441, true);
  lblsettf(5, "Fifth", 12, "hint five");
  lblsettf(6, "Sixth", 13, "hint six");
  lbl_title_set(7, "Title", "");
  lblsettf(8, "Eighth", 7, "only the hint");
  lblson(true);

  struct Case {
    int key;
    uint8_t state;
    uint8_t style;
    std::string caption;
  };
  const Case cases[] = {
      {1, kLblPlain, kLblPlain, "Move"},
      {2, kLblPlain, kLblPlain, "Copy"},
      {4, kLblOn, kLblOn, "Show dimensions"},
      {5, kLblOff | kLblUnderline, kLblOff, "Fifth"},
      {6, kLblSpecial | kLblUnderline, kLblSpecial, "Sixth"},
      {7, kLblTitle, kLblTitle, "Title"},
      {8, kLblUnlabelled, kLblUnlabelled, ""},
      {20, kLblPlain, kLblPlain, "Exit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(keys.button(c.key).state, c.state);
    EXPECT_EQ(LabelStyle(keys.button(c.key).state), c.style);
    EXPECT_EQ(keys.shownCaption(c.key), c.caption);
    EXPECT_EQ(keys.button(c.key).keyNameVisible, c.state != 0);
  }
  EXPECT_EQ(keys.button(5).hint, "hint five");
  EXPECT_EQ(lbl_hint_get(8), "only the hint");
  EXPECT_TRUE(lbl_key_on(4));
  EXPECT_FALSE(lbl_key_on(5));
  EXPECT_EQ(keys.repaints, 1);

  // Key names can be suppressed; the buttons still show.
  Write_Ini_Bool("MenuBtn", "SuppressLabels", true);
  lblson(false);
  EXPECT_TRUE(keys.button(1).visible);
  EXPECT_FALSE(keys.button(1).keyNameVisible);

  lbl_key_hide(2);
  EXPECT_FALSE(keys.button(2).visible);
  EXPECT_EQ(lbl_caption_get(2), "");
}

TEST_F(FunctionLabelsTest, ABlankCaptionClearsTheKeyWhateverItsStyle) {
  Label({{3, 22}});
  Lblsinit();
  lblson(false);
  for (int key = 1; key <= kLabelKeyCount; ++key) EXPECT_FALSE(keys.button(key).visible) << key;
  EXPECT_EQ(lbl_caption_get(3), "");
  EXPECT_EQ(lbl_key_code(3), 0);

  // A menu labels with a blank caption the keys a menu before it labelled:
  // none may show the earlier caption, hint or style.
  std::string file = readFile(kLabels + "KRVNWIN.LBL");
  file.replace(0, file.find("\r\n"), "        |                        |");  // label 1 blank
  writeFile(kLabels + "KRVNWIN.LBL", file);
  lbl_files_load();
  Label({{1, 22}, {2, 24}, {4, 26}, {5, 28}, {6, 29}, {7, 32}});
  ASSERT_EQ(keys.shownCaption(7), "Erase");
  Lblsinit();
  Lblset(1, "   ", "new hint");
  Lblsett(2, "", true, "hint");
  lblsetti(4, 1, true);  // label 1 is blank now
  lblsettf(5, "", 13, "hint");
  lbl_title_set(6, " ", "");
  Lblseti(7, 1);
  lbl_underline(7);
  lblson(false);
  for (int key : {1, 2, 4, 5, 6, 7}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(keys.button(key).visible);
    EXPECT_EQ(keys.button(key).state, kLblUnlabelled);
    EXPECT_EQ(keys.shownCaption(key), "");
    EXPECT_EQ(lbl_caption_get(key), "");
    EXPECT_FALSE(lbl_key_on(key));
  }
  EXPECT_EQ(lbl_hint_get(1), "");
  EXPECT_EQ(lbl_hint_get(2), "");
  // The key still tells which label it was given.
  EXPECT_EQ(lbl_key_code(7), 1);
  EXPECT_EQ(lbl_missing(), std::vector<int32_t>{});

  // Keys outside 1 to 20 are ignored.
  Lblset(0, "x", "y");
  Lblseti(21, 22);
  lblsettf(-1, "x", 1, "y");
  EXPECT_EQ(lbl_caption_get(21), "");
}

TEST_F(FunctionLabelsTest, ALabelSetRestoresTheKeysAndACutCaption) {
  Label({{1, 22}, {2, 24}});
  lblsetti(4, 441, false);
  lbl_underline(4);
  LblMsg(2, "");
  wrtlvl("A level caption longer than twenty", 38);

  LabelSet set;
  lbl_save(set);
  // Golden bytes of the head and of key 1: caption, state, code, hint.
  EXPECT_EQ(SpacedHex(reinterpret_cast<const uint8_t*>(&set), 12), "00 00 00 00 14 41 20 6c 65 76 65 6c");
  const uint8_t* key1 = reinterpret_cast<const uint8_t*>(&set) + offsetof(LabelSet, keys);
  EXPECT_EQ(SpacedHex(key1, 5), "04 4d 6f 76 65");
  EXPECT_EQ(SpacedHex(key1 + 256, 7), "01 16 00 00 00 0d 4d");  // state 1, code 22, "Move entities"

  Lblsinit();
  Label({{9, 32}});
  wrtlvl("Other", 34);
  lbl_restore(set, true);

  for (int key : {1, 2, 4, 9, 20}) EXPECT_EQ(lbl_caption_get(key), keys.shownCaption(key)) << key;
  EXPECT_EQ(keys.shownCaption(1), "Move");
  EXPECT_EQ(keys.button(2).hint, "");
  EXPECT_EQ(keys.button(4).state, kLblOff | kLblUnderline);
  EXPECT_EQ(lbl_key_code(4), 441);
  EXPECT_FALSE(keys.button(9).visible);
  EXPECT_EQ(keys.level, "A level caption long");
  EXPECT_EQ(lbl_level_num(), 0);

  // An unlabelled key stores an empty caption.
  Lblsinit();
  lbl_save(set);
  const uint8_t len = set.keys[0].captionLen;
  EXPECT_EQ(len, 0);
}

TEST_F(FunctionLabelsTest, TheLevelCaptionIsLoggedOncePerChange) {
  std::FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  DrawingLogs logs;
  logs.session = log;
  SetActiveDrawingLogs(&logs);
  SetLoggingLevel(1);

  wrtlvli(14);
  wrtlvli(14);
  wrtlvl("Other", 0);
  SetLoggingLevel(0);
  wrtlvl("Not logged", 0);
  SetActiveDrawingLogs(nullptr);
  wrtlvl("No window", 0);

  std::rewind(log);
  char buf[256] = {};
  const size_t n = std::fread(buf, 1, sizeof buf - 1, log);
  std::fclose(log);
  EXPECT_EQ(std::string(buf, n), "Menu: Main menu page 1\r\nMenu: Other\r\n");

  EXPECT_EQ(keys.level, "No window");
  std::string level;
  lbl_level_get(level);
  EXPECT_EQ(level, "No window");
  wrtlvl(std::string(100, 'c'), 5);
  lbl_level_get(level);
  EXPECT_EQ(level.size(), 81u);
  EXPECT_EQ(lbl_level_num(), 5);
}

TEST_F(FunctionLabelsTest, TheStoreReadsTheLevelCaptionAndLabels) {
  InstallCommandHooks();
  wrtlvli(38);
  EXPECT_EQ(Commands().LevelCaption(), "Main menu page 2");
  std::string caption;
  EXPECT_TRUE(Commands().LabelCaption(22, caption));
  EXPECT_EQ(caption, "Move");
  EXPECT_FALSE(Commands().LabelCaption(5000, caption));
  EXPECT_FALSE(Commands().LabelCaption(0, caption));
}

TEST_F(FunctionLabelsTest, ToggleKeysFollowTheirSettings) {
  // The display toggles shown with key 1 labelled 20.
  Lblsinit();
  lblsetti(1, 20, false);
  lblsetti(2, 441, false);
  lblsetti(6, 15, false);  // layer search on one of keys 1 to 10
  lblson1();
  Savevar.SetFlag(492, true);
  Savevar.SetFlag(1056, false);
  Savevar.SetFlag(1137, true);
  Savevar.SetFlag(108, true);
  lbl_refresh_toggles();
  EXPECT_EQ(keys.button(1).state, kLblOn);
  EXPECT_EQ(keys.button(2).state, kLblOff);
  EXPECT_EQ(keys.button(3).state, kLblOn);
  EXPECT_EQ(keys.shownCaption(3), "Show hatching");
  EXPECT_EQ(keys.button(6).state, kLblOn);

  // Keys 15 and 16 of the goodies menu follow the snap mode only there.
  Label({{15, 404}, {16, 406}});
  Savevar.Set<int32_t>(186, 2);
  lbl_refresh_toggles();
  EXPECT_EQ(keys.button(16).state, kLblPlain);
  wrtlvli(34);
  lbl_refresh_toggles();
  EXPECT_EQ(keys.button(15).state, kLblOff);
  EXPECT_EQ(keys.button(16).state, kLblOn);
}

TEST_F(FunctionLabelsTest, ShowLabelNumbersPrefixesEveryHint) {
  Write_Ini_Bool("Debug", "ShowLabelNumbers", true);
  lbl_files_load();
  EXPECT_EQ(lbl_hint(421), "(421)Snap to the nearest end point");
  EXPECT_EQ(lbl_hint(-2), "(2)Back to the previous menu");
  EXPECT_EQ(lbl_caption(421), "End point");

  // Saving writes the files as they were, not with the numbers shown.
  const std::string first = readFile(kLabels + "KRVNWIN.LBL");
  ASSERT_TRUE(lbl_files_save(false));
  EXPECT_EQ(readFile(kLabels + "KRVNWIN.LBL"), first);
}

TEST_F(FunctionLabelsTest, TheEditorChangesLabelsKeysAndFiles) {
  Label({{1, 22}, {2, 22}});
  wrtlvli(22);
  lbl_text_set(22, "Mv", "Move it", "Moves what you pick");
  EXPECT_EQ(keys.shownCaption(1), "Move it");
  EXPECT_EQ(keys.shownCaption(2), "Move it");
  EXPECT_EQ(keys.button(2).hint, "Moves what you pick");
  EXPECT_EQ(keys.level, "Move it");
  EXPECT_EQ(lbl_field(22, 0), "Mv");

  // Only the keys and the caption of the current menu are listed.
  const std::vector<LabelListRow> rows = lbl_list_fill(true);
  ASSERT_EQ(rows.size(), 4u);  // caption, keys 1, 2 and 20
  EXPECT_EQ(rows[0].number, 22);
  EXPECT_EQ(rows[3].number, kExitLabel);
  EXPECT_EQ(rows[3].fields[1], "Exit");
  EXPECT_EQ(rows[3].level, "Move it");
  EXPECT_EQ(lbl_list_fill(false).size(), 1600u + 566u);  // both files, every line

  ASSERT_TRUE(lbl_files_save(true));
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].kind, platform::kMtInformation);
  EXPECT_EQ(dialogs[0].text.rfind("Label file saved to ", 0), 0u);
  const std::string first = readFile(kLabels + "KRVNWIN.LBL");
  EXPECT_NE(first.find("\r\nMv      |Move it                 |Moves what you pick\r\n"), std::string::npos);

  // Widening a column keeps every label and moves the later columns.
  const int32_t w0 = lbl_field_width(0);
  EXPECT_FALSE(lbl_field_width_set(0, w0));
  EXPECT_TRUE(lbl_field_width_set(0, w0 + 3));
  EXPECT_EQ(lbl_field_width(0), w0 + 3);
  EXPECT_EQ(lbl_field(421, 0), "EndPt");
  EXPECT_EQ(lbl_field(421, 1), "End point");
  EXPECT_EQ(lbl_field(-5, 1), "Done");
  EXPECT_TRUE(lbl_field_width_set(1, lbl_field_width(1) - 2));
  EXPECT_EQ(lbl_field(421, 2), "Snap to the nearest end point");
  EXPECT_TRUE(lbl_field_width_set(1, lbl_field_width(1) + 2));
  EXPECT_TRUE(lbl_field_width_set(0, w0));
  ASSERT_TRUE(lbl_files_save(false));
  EXPECT_EQ(readFile(kLabels + "KRVNWIN.LBL"), first);
  EXPECT_EQ(dialogs.size(), 2u);
}

TEST_F(FunctionLabelsTest, AFailedSaveIsReportedAndKeepsTheLists) {
  lbl_files_load();
  lbl_text_set(-1, "S", "Second", "changed");
  // A folder in place of the second file makes its save fail.
  std::remove(nativePath(kLabels + "KRVNWIN3.LBL").c_str());
  writeFile(kLabels + "KRVNWIN3.LBL/blocker", "x");
  EXPECT_FALSE(lbl_files_save(true));
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[1].kind, platform::kMtError);
  EXPECT_EQ(dialogs[1].text.rfind("ERROR - Unable to save label file to ", 0), 0u);
  EXPECT_EQ(lbl_field(-1, 1), "Second");
}

}  // namespace
}  // namespace krvn
