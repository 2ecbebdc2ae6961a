// Shift and a double click on a placed reference whose file is not a
// drawing hand the file to the desktop; one the desktop would start (a
// desktop entry here) is asked about first, with its full path.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <filesystem>

#include "core/messages.h"
#include "shell/drawform.h"
#include "shell/shell_open.h"
#include "gui/xref_gui_fixture.h"

namespace krvn::test {
namespace {

class ReferenceShellOpenGuiTest : public XrefGuiFixture {};

TEST_F(ReferenceShellOpenGuiTest, AReferenceToADesktopEntryStartsOnlyAfterYes) {
  std::vector<std::string> opened, questions;
  bool answer = false;
  SetDesktopLauncher({[&](const std::string& target) {
                        opened.push_back(target);
                        return kShellOpened;
                      },
                      nullptr,
                      [&](const std::string& question) {
                        questions.push_back(question);
                        return answer;
                      },
                      nullptr,
                      nullptr});
  const Line line = SaveLineDrawing(QPoint(200, 300), QPoint(400, 300));
  menu("mClose");
  // The same drawing under the name of a desktop entry, placed as a reference.
  std::filesystem::copy_file(drawingFile("B.kvd"), drawingFile("Tool.desktop"));
  ASSERT_NE(newDrawing("A.kvd"), nullptr);
  gridSnapOff();
  answerFileDialog(drawingFile("Tool.desktop"));
  menu("mInsXRef");
  const QPoint at = pixelOf(point{0, 0, 0}) + QPoint(0, -100);
  click(at);
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  const point offset = drawingAt(at);
  const QPoint mid = pixelOf(point{(line.p1.x + line.p2.x) / 2 + offset.x, (line.p1.y + line.p2.y) / 2 + offset.y, 0});
  ASSERT_TRUE(inkNear(screen(), mid, 2)) << "the reference shows";

  for (const bool yes : {false, true}) {
    answer = yes;
    questions.clear();
    opened.clear();
    moveTo(mid);
    QTest::mouseDClick(canvas(), Qt::LeftButton, Qt::ShiftModifier, mid);
    settle();
    ASSERT_EQ(questions.size(), 1u) << "yes " << yes;
    EXPECT_EQ(questions[0].find(msg_get(kMsgStartProgram)), 0u);
    EXPECT_NE(questions[0].find(drawingFile("Tool.desktop")), std::string::npos) << questions[0];
    EXPECT_EQ(opened.size(), yes ? 1u : 0u);
  }
  EXPECT_EQ(DrawingWindows().size(), 1u);
}

}  // namespace
}  // namespace krvn::test
