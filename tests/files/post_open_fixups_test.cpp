// The fix-ups an opened drawing passes: the password asked at most three
// times, no version step for a drawing this program saved, the steps of
// older versions on their settings.
#include "core/settings.h"
#include "files/drawing_password.h"
#include "files/post_open_fixups.h"
#include "files/xref_fixture.h"

namespace krvn::test {
namespace {

class PostOpenFixupsTest : public XrefTest {
 protected:
  void TearDown() override {
    SetPasswordAsker(nullptr);
    XrefTest::TearDown();
  }
  bool Open(const std::string& name) {
    list->Clear();
    const bool ok = LoadDrawing(path(name), WorkFileName(path(name)) + "x", true, true);
    keepActive();  // a refused open leaves its space to the caller to free
    return ok;
  }
};

TEST_F(PostOpenFixupsTest, APasswordOpensWithTheRightAnswerAndFailsAfterThreeWrongOnes) {
  NewDrawing(path("Safe.kvd"));
  AddLines(1);
  SetSavevarDrawingPassword("Open Me");
  Save(path("Safe.kvd"));

  struct Case {
    std::vector<std::string> answers;
    bool opens;
    int asked;
  };
  const Case cases[] = {
      {{"open me", "Open Me "}, false, 3},  // exact text: case and blanks count
      {{}, false, 3},                       // cancelled every time
      {{"x", "Open Me"}, true, 2},
  };
  for (const Case& c : cases) {
    int asked = 0;
    SetPasswordAsker([&](const std::string&, const std::string&, int, std::string& answer) {
      const size_t i = static_cast<size_t>(asked++);
      if (i >= c.answers.size()) return false;
      answer = c.answers[i];
      return true;
    });
    EXPECT_EQ(Open("Safe.kvd"), c.opens);
    EXPECT_EQ(asked, c.asked);
  }
  // The plain text of the older file became its digest on the open.
  EXPECT_TRUE(IsPasswordDigest(SavevarDrawingPassword()));
  EXPECT_TRUE(PasswordMatches(SavevarDrawingPassword(), "Open Me"));
  EXPECT_FALSE(PasswordMatches(SavevarDrawingPassword(), "open me"));
}

TEST_F(PostOpenFixupsTest, APasswordSetHereIsStoredOnlyAsASaltedDigest) {
  NewDrawing(path("Digest.kvd"));
  SetDrawingPassword("Open Me");
  const std::string first = SavevarDrawingPassword();
  ASSERT_TRUE(IsPasswordDigest(first));
  SetDrawingPassword("Open Me");
  EXPECT_NE(SavevarDrawingPassword(), first);  // a fresh salt each time
  Save(path("Digest.kvd"));
  const std::string work = platform::ToNativePath(ActiveAddrSpace()->fileName);
  std::ifstream in(work, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.find("Open Me"), std::string::npos);

  int asked = 0;
  SetPasswordAsker([&](const std::string&, const std::string&, int, std::string& answer) {
    answer = ++asked == 1 ? "Open Me!" : "Open Me";
    return true;
  });
  EXPECT_TRUE(Open("Digest.kvd"));
  EXPECT_EQ(asked, 2);
  SetDrawingPassword("");
  EXPECT_EQ(SavevarDrawingPassword(), "");
}

TEST_F(PostOpenFixupsTest, ADrawingWithoutPasswordIsNeverAskedAndPassesNoVersionStep) {
  NewDrawing(path("Now.kvd"));
  Savevar.Set<double>(1733, 2.5);        // version step 4 would make it 1.0
  Savevar.Set<int32_t>(2112, 7);         // version step 70 would make it 2
  Savevar.Set<uint8_t>(1889, 5);         // version step 10 would make it 0 or 1
  Save(path("Now.kvd"));
  int asked = 0;
  SetPasswordAsker([&](const std::string&, const std::string&, int, std::string&) {
    ++asked;
    return false;
  });
  ASSERT_TRUE(Open("Now.kvd"));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(Savevar.Get<double>(1733), 2.5);
  EXPECT_EQ(Savevar.Get<int32_t>(2112), 7);
  EXPECT_EQ(Savevar.Get<uint8_t>(1889), 5);
  EXPECT_EQ(SavevarVersion(), kCurrentInternalVersion);
}

TEST_F(PostOpenFixupsTest, OlderVersionsTakeTheSettingsTheyLack) {
  NewDrawing(path("Old.kvd"));
  Savevar.Set<double>(1733, 2.5);
  Savevar.Set<uint8_t>(1729, 1);
  Savevar.Set<int32_t>(1657, 6);
  Savevar.Set<int32_t>(2112, 7);
  UpgradeSavevarSteps(110000);
  EXPECT_EQ(Savevar.Get<double>(1733), 1.0);
  EXPECT_EQ(Savevar.Get<uint8_t>(1729), 14);
  EXPECT_EQ(Savevar.Get<int32_t>(1742), 7);
  EXPECT_EQ(Savevar.Get<int32_t>(2112), 2);
}

}  // namespace
}  // namespace krvn::test
