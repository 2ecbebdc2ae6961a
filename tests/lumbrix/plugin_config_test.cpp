#include "lumbrix/core/plugin_config.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "lumbrix/core/angle_time.h"
#include "support/krvn_test.h"
#include "support/real_window.h"

namespace lumbrix {
namespace {

TEST(MessageLine, Layout) {
  const struct {
    const char* line;
    int number;
    const char* text;
    const char* note;
  } cases[] = {
      {"12|Open file |tip##c", 12, "Open file ", "tip"},
      {"7|  spaced  |  note  ", 7, "  spaced  ", "note"},
      {"3|  single bar  ", 3, "single bar", ""},
      {"  no bar at all  ", -1, "no bar at all", ""},
      {"", -1, "", ""},
      {"x|text|", 0, "text", ""},
      {"5|a|b|c##d", 5, "a", "b|c"},
  };
  for (const auto& c : cases) {
    const MessageEntry e = parseMessageLine(QString::fromUtf8(c.line));
    EXPECT_EQ(e.number(), c.number) << c.line;
    EXPECT_EQ(e.text(), QString::fromUtf8(c.text)) << c.line;
    EXPECT_EQ(e.note(), QString::fromUtf8(c.note)) << c.line;
  }
}

class PluginConfigTest : public krvn::test::KrvnTest {
 protected:
  void writeMessages(const std::string& bytes) { writeFile("Lumbrix/NX/Support Files/messages.txt", bytes); }
  QString root() const { return QString::fromStdString(programDirNative()); }
};

TEST_F(PluginConfigTest, LineNPlusOneIsMessageNAndOutOfRangeGivesTheFirst) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += std::to_string(i) + "|m" + std::to_string(i) + "|\r\n";
  text.replace(text.find("150|m150|"), 9, "");  // an empty line still counts
  text += "\xff\xfe broken utf-8\n";
  writeMessages(text);
  PluginConfig config(root());
  ASSERT_TRUE(config.messagesRead());
  EXPECT_EQ(config.messageCount(), 301u);
  EXPECT_EQ(config.message(299).text(), "m299");
  EXPECT_EQ(config.message(150).number(), -1);
  EXPECT_EQ(config.message(150).text(), "");
  EXPECT_EQ(config.message(-5).text(), "m0");
  EXPECT_EQ(config.message(301).text(), "m0");
  EXPECT_TRUE(config.message(300).text().endsWith("broken utf-8"));

  writeMessages("0|zero|\n1|one|\n");
  ASSERT_TRUE(config.readMessageFile());
  EXPECT_EQ(config.messageCount(), 2u);
  EXPECT_EQ(config.message(1).text(), "one");
}

TEST_F(PluginConfigTest, AnEmptyMessageFileRaisesAtTheFirstLookup) {
  // The unit labels are the first lookup; the launch's guard turns the error
  // into its "Fatal Error" box.
  writeMessages("");
  PluginConfig config(root());
  EXPECT_TRUE(config.messagesRead());
  EXPECT_THROW(config.message(1), std::out_of_range);
  EXPECT_THROW(config.setLengthUnit(6), std::out_of_range);
}

TEST_F(PluginConfigTest, UnitsFollowTheHostTypes) {
  std::filesystem::copy_file(fixturePath("lumbrix/messages.txt"), nativePath("m.txt"));
  writeMessages(readFile("m.txt"));
  PluginConfig config(root());
  EXPECT_EQ(config.lengthUnitLabel(), "ft");
  EXPECT_EQ(config.angleUnitLabel(), "rad");
  const struct {
    int type, code;
    double factor;
    const char* label;
  } lengths[] = {{7, 0, 1.2598425196850394, "mm"}, {6, 1, 12.598425196850393, "cm"}, {5, 3, 32.0, "in"},
                 {4, 3, 32.0, "in"},  {3, 5, 1259.8425196850394, "m"}, {10, 5, 1259.8425196850394, "m"},
                 {2, 4, 384.0, "ft"}, {11, 4, 384.0, "ft"}, {-1, 4, 384.0, "ft"}};
  for (const auto& c : lengths) {
    config.setLengthUnit(c.type);
    EXPECT_EQ(config.lengthUnit(), c.code) << c.type;
    EXPECT_DOUBLE_EQ(config.lengthFactor(), c.factor) << c.type;
    EXPECT_EQ(config.lengthUnitLabel(), c.label) << c.type;
  }
  const struct {
    int type, code;
    double factor;
    const char* label;
  } angles[] = {{0, 0, kPi / 180, "deg"}, {3, 0, kPi / 180, "deg"}, {5, 3, kPi / 200, "grad"},
                {4, 1, 1.0, "rad"},       {-2, 1, 1.0, "rad"}};
  for (const auto& c : angles) {
    config.setAngleUnit(c.type);
    EXPECT_EQ(config.angleUnit(), c.code) << c.type;
    EXPECT_DOUBLE_EQ(config.angleFactor(), c.factor) << c.type;
    EXPECT_EQ(config.angleUnitLabel(), c.label) << c.type;
  }
}

TEST_F(PluginConfigTest, FoldersAndTheModelFolder) {
  writeMessages("0|zero|\n");
  PluginConfig config(root() + "/");
  EXPECT_EQ(config.pluginDir().path(), QDir(root() + "/Lumbrix/NX").canonicalPath());
  const struct {
    const char* name;
    const char* folder;
  } cases[] = {{"/home/a/house.kvd", "/home/a/"}, {"C:\\plans\\house.kvd", "C:\\plans\\"}, {"house.kvd", ""}};
  for (const auto& c : cases) {
    config.setModelFileName(c.name);
    EXPECT_EQ(config.modelFolder(), c.folder) << c.name;
    EXPECT_EQ(config.drawingFolder(), c.folder) << c.name;
  }
  // Support files are found whatever the case of the names asked for.
  writeFile("Lumbrix/NX/Support Files/Images/Icon.png", "x");
  EXPECT_TRUE(QFileInfo::exists(config.supportFile("images/icon.PNG")));
}

TEST_F(PluginConfigTest, AMissingTranslationIsLoggedAndTheBuiltInTextsStay) {
  krvn::test::EnsureApplication();
  writeMessages("0|zero|\n");
  PluginConfig config(root());
  EXPECT_FALSE(config.loadTranslation("Qt_Translation_Klingon.qm"));
  EXPECT_EQ(config.translationFile(), "Qt_Translation_Klingon.qm");
  const std::string log = readFile("Lumbrix/NX/Lumbrix_LogB.log");
  const std::string expected = "Qt_Translation_Klingon.qmFailed to load translation file. Dafaulting to English.";
  EXPECT_EQ(log.substr(log.size() - expected.size()), expected) << log;
  EXPECT_NE(log.find("\nLoading Translation file: "), std::string::npos);
}

TEST_F(PluginConfigTest, OnlyTheConstructionEmptiesTheLog) {
  writeFile("Lumbrix/NX/Lumbrix_LogB.log", "from the last run\n");
  writeMessages("0|zero|\n");
  {
    PluginConfig config(root());
    config.writeLog("failure line", true, true);
    config.writeLog("Closing Lumbrix", true, true);
  }
  const std::string log = readFile("Lumbrix/NX/Lumbrix_LogB.log");
  EXPECT_EQ(log.find("from the last run"), std::string::npos);
  EXPECT_EQ(log.rfind("\n###", 0), 0u) << log;
  const size_t failure = log.find("\nfailure line");
  ASSERT_NE(failure, std::string::npos) << log;
  EXPECT_LT(failure, log.find("\nClosing Lumbrix"));
}

}  // namespace
}  // namespace lumbrix
