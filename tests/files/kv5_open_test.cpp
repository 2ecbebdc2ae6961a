// A ".KV5" file opens under its name with the drawing extension: when a
// drawing of that name exists, the user is asked first, and without a yes
// nothing opens and that drawing stays as it was.
#include <string>

#include "files/files_fixture.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "shell/drawing_windows.h"
#include "shell/drawform.h"

namespace krvn::test {
namespace {

class Kv5OpenTest : public FilesTest {};

TEST_F(Kv5OpenTest, ADrawingOfTheSameNameIsNotTakenOverWithoutAYes) {
  writeFile("plan.kvd", "the user's drawing");
  writeFile("plan.kv5", "an older copy");
  for (int answer : {platform::kMrNo, platform::kMrCancel}) {
    dialogs.clear();
    dialogAnswers = {answer};
    OpenDrawing(path("plan.kv5"), "", false, false);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].buttons, platform::kMbYesNo);
    EXPECT_NE(dialogs[0].text.find("PLAN.KVD"), std::string::npos) << dialogs[0].text;
    EXPECT_TRUE(DrawingWindows().empty());
    EXPECT_EQ(readFile("plan.kvd"), "the user's drawing");
  }
}

}  // namespace
}  // namespace krvn::test
