// The image file dialogs through their chooser: what each showing asks
// (title, filter, start folder) and what a choice leaves behind.
#include "controls/image_open_dialogs.h"

#include <filesystem>
#include <string>
#include <vector>

#include "core/folders.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "support/krvn_test.h"

namespace krvn::test {
namespace {

constexpr int32_t kImages = 33;

class ImageOpenDialogsTest : public KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    setMessageTexts("KrvnWin.Msg", {{3455, "Choose an image"},
                                    {3959, "All|*.bmp;*.jpg|"},
                                    {3452, "Bitmap|*.bmp|"},
                                    {3453, "JPEG|*.jpg|"},
                                    {3966, "All files|*.*"},
                                    {5522, "JPEG and bitmap|*.jpg;*.bmp|"},
                                    {5523, "Choose a JPEG or bitmap"}});
    SetImageOpenRunner([this](const ImageOpenRequest& q, std::string& chosen) {
      asked.push_back(q);
      if (answers.empty()) return false;
      chosen = answers.front();
      answers.erase(answers.begin());
      return true;
    });
  }
  void TearDown() override {
    SetImageOpenRunner(nullptr);
    KrvnTest::TearDown();
  }
  std::vector<ImageOpenRequest> asked;
  std::vector<std::string> answers;
};

TEST_F(ImageOpenDialogsTest, TheDialogStartsInItsFolderAndRemembersTheChosenOne) {
  // The entry's folder does not exist yet: the program folder instead.
  std::string name = "start.png";
  answers = {programDir() + "Other\\wall.jpg"};
  ASSERT_TRUE(img_open_dialog(3455, kImages, name));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].title, "Choose an image");
  EXPECT_EQ(asked[0].filter, "All|*.bmp;*.jpg|Bitmap|*.bmp|JPEG|*.jpg|All files|*.*");
  EXPECT_TRUE(SameTextIgnoringCase(asked[0].folder, GetPathFolder(30, false)));
  EXPECT_EQ(asked[0].fileName, "start.png");
  EXPECT_EQ(name, programDir() + "Other\\wall.jpg");
  EXPECT_TRUE(SameTextIgnoringCase(GetPathFolder(kImages, false), programDir() + "Other\\"));

  // Now that folder exists: the next showing starts there.
  std::filesystem::create_directories(nativePath("Other"));
  answers.clear();
  EXPECT_FALSE(img_open_dialog(3455, kImages, name)) << "cancelled";
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_TRUE(SameTextIgnoringCase(asked[1].folder, programDir() + "Other\\"));
  EXPECT_EQ(name, programDir() + "Other\\wall.jpg") << "a cancel leaves the name";
}

TEST_F(ImageOpenDialogsTest, TheJpegAndBitmapDialogAsksAgainForOtherKinds) {
  std::string name;
  answers = {"c:\\pics\\a.png", "c:\\pics\\b.jpeg", "c:\\pics\\c.BMP"};
  ASSERT_TRUE(img_open_jpg_bmp(kImages, name));
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].title, "Choose a JPEG or bitmap");
  EXPECT_EQ(asked[0].filter, "JPEG and bitmap|*.jpg;*.bmp|Bitmap|*.bmp|JPEG|*.jpg|");
  EXPECT_EQ(asked[1].fileName, "c:\\pics\\a.png") << "shown again at the refused file";
  EXPECT_EQ(name, "c:\\pics\\c.BMP");

  answers = {"c:\\pics\\d.gif"};
  EXPECT_FALSE(img_open_jpg_bmp(kImages, name)) << "refused, then cancelled";
  EXPECT_EQ(name, "c:\\pics\\c.BMP");
}

}  // namespace
}  // namespace krvn::test
