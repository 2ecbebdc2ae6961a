// Save As in an older version from the real menu item: the 13.00 entry of
// the file dialog's type list writes "Plan.d13.kvd" through the older-format
// writer, which the program reads back as a 13.00 drawing; the window keeps
// its drawing and name. The other older entries write their own versions.
#include <QtWidgets/QFileDialog>

#include <cmath>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "files/file_compressor.h"
#include "files/version_probe.h"
#include "files/drawing_names.h"
#include "files/open_drawing.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "shell/drawform.h"
#include "shell/main_window.h"
#include "shell/drawing_windows.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class SaveOlderGuiTest : public RealWindowTest {
 protected:
  // Save As from the real menu item, the file dialog answered with the
  // entry of its type list and the name "Plan": the version the written
  // file unpacks to (0 when nothing readable was written). The window keeps
  // its drawing and its name.
  int32_t SaveAsEntry(int entry, const std::string& tag) {
    const std::string caption = ActiveDrawingWindow()->Caption();
    const std::string target = drawingFile("Plan");
    bool asked = false;
    whenModalShows([&](QWidget* d) {
      auto* dialog = qobject_cast<QFileDialog*>(d);
      ASSERT_NE(dialog, nullptr);
      const QStringList filters = dialog->nameFilters();
      ASSERT_EQ(filters.size(), 5);
      asked = true;
      dialog->selectNameFilter(filters[entry]);
      dialog->selectFile(QString::fromStdString(target));
      static_cast<QDialog*>(dialog)->accept();
    });
    menu("mSaveAs");
    settle();
    EXPECT_TRUE(asked);
    const std::string written = platform::FromNativePath(target) + tag + DwgExtension(false, false);
    EXPECT_TRUE(platform::FileExists(written)) << written;
    EXPECT_EQ(ActiveDrawingWindow()->Caption(), caption);
    // The compressed file unpacks into a paged drawing whose signature
    // carries the version.
    const std::string work = written + ".work";
    int32_t code = 0;
    if (!GetFileCompressor().Extract(written, work, code)) {
      ADD_FAILURE() << "unpacking failed: " << code;
      return 0;
    }
    int32_t version = 0;
    EXPECT_TRUE(ProbeDrawingVersion(work, version, kDrawingSignatureOffset));
    platform::DeleteFile(work);
    return version;
  }
};

TEST_F(SaveOlderGuiTest, TheThirteenEntryOfSaveAsWritesAThirteenDrawingBesideTheOpenOne) {
  TDrawform* w = newDrawing("Plan.kvd");
  ASSERT_NE(w, nullptr);
  EntRecord slab;
  ent_init(slab, kEntSlab);
  EntPolygon p = slab.poly;
  p.nverts = 37;
  for (int32_t i = 0; i < 37; ++i) p.verts[i] = point{100 * std::cos(i * 0.17), 100 * std::sin(i * 0.17), 0};
  p.isslab = 1;
  p.top = point{p.verts[0].x, p.verts[0].y, 50};
  slab.poly = p;
  ASSERT_TRUE(ent_add(slab));
  EXPECT_EQ(SaveAsEntry(2, ".d13."), 1300);
}

// The 14.00, 12.00 and 11.00 entries, in turn from the same window: each
// file carries its own tag and version, the window keeps its drawing.
// Save As with the drawing's own name and folder saves it, in the same
// window, without a word of another window holding it.
TEST_F(SaveOlderGuiTest, SaveAsUnderTheDrawingsOwnNameSavesIt) {
  TDrawform* w = newDrawing("House20.kvd");
  ASSERT_NE(w, nullptr);
  EntRecord line;
  ent_init(line, kEntLine);
  line.line.p2 = point{100, 50, 0};
  ASSERT_TRUE(ent_add2lyr(line, StateRec.props, SavevarCurrentLayer()));
  ASSERT_TRUE(addrSpcModified(w->Space()));
  const std::string own = drawingFile("House20.kvd");
  platform::DeleteFile(platform::FromNativePath(own));
  std::vector<std::string> boxes;
  int asked = 0;
  platform::SetMessageDialogHandler([&](const std::string& text, int, int buttons) {
    boxes.push_back(text);
    // The name refused, the dialog asks again: given up then.
    whenModalShows([&](QWidget* again) {
      ++asked;
      static_cast<QDialog*>(again)->reject();
    });
    return platform::HeadlessAnswer(buttons);
  });
  whenModalShows([&](QWidget* d) {
    auto* dialog = qobject_cast<QFileDialog*>(d);
    ASSERT_NE(dialog, nullptr);
    ++asked;
    dialog->selectFile(QString::fromStdString(own));
    static_cast<QDialog*>(dialog)->accept();
  });
  menu("mSaveAs");
  settle();
  platform::SetMessageDialogHandler(nullptr);
  EXPECT_EQ(asked, 1) << "asked once, not again";
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  EXPECT_TRUE(platform::FileExists(platform::FromNativePath(own)));
  ASSERT_EQ(ActiveDrawingWindow(), w);
  EXPECT_FALSE(addrSpcModified(w->Space()));
}

// Ctrl+S saves the drawing as File > Save does, also while the input field
// shows a value typed into it.
TEST_F(SaveOlderGuiTest, CtrlSSavesAlsoWhileTheInputFieldShows) {
  TDrawform* w = newDrawing("House21.kvd");
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(ShowActive(&mainWindow()));
  settle();
  const auto addLine = [&] {
    EntRecord line;
    ent_init(line, kEntLine);
    line.line.p2 = point{100, 50, 0};
    ASSERT_TRUE(ent_add2lyr(line, StateRec.props, SavevarCurrentLayer()));
    ASSERT_TRUE(addrSpcModified(w->Space()));
  };
  addLine();
  key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(addrSpcModified(w->Space())) << "saved from the canvas";
  addLine();
  type("12");
  ASSERT_TRUE(mainWindow().inputFieldVisible());
  key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(addrSpcModified(w->Space())) << "saved with the field showing";
  key(Qt::Key_Escape);
}

TEST_F(SaveOlderGuiTest, EachOtherOlderEntryWritesADrawingOfItsOwnVersion) {
  TDrawform* w = newDrawing("Plan.kvd");
  ASSERT_NE(w, nullptr);
  EntRecord line;
  ent_init(line, kEntLine);
  line.line.p2 = point{100, 50, 0};
  ASSERT_TRUE(ent_add(line));
  struct Case {
    int entry;
    const char* tag;
    int32_t version;
  } cases[] = {{1, ".d14.", 1400}, {3, ".d12.", 1200}, {4, ".d11.", 1100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(SaveAsEntry(c.entry, c.tag), c.version);
  }
}

}  // namespace
}  // namespace krvn::test
