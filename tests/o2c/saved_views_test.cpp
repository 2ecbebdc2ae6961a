// The object viewer's saved views: the view file read and written by the
// view manager, its dialog, the batches kept in the same file, the render
// image dialog's sizes, and, on the X server with the player, adding and
// applying views from the viewer's own items, Save Image, the batch render
// and the published page.
#include "o2c/viewer/view_manager.h"

#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtGui/QContextMenuEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeWidget>
#include <QtTest/QTest>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/ini_file.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "controls/file_name_input.h"
#include "controls/folder_browser.h"
#include "controls/name_entry_dialog.h"
#include "o2c/player/o2c_player.h"
#include "o2c/viewer/object_viewer.h"
#include "o2c/viewer/render_dialogs.h"
#include "o2c/viewer/slide_show.h"
#include "o2c/viewer/viewer_materials.h"
#include "platform/dialogs.h"
#include "scene_fixture.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn {
namespace {

std::vector<std::string> Captions(QMenu& menu) {
  std::vector<std::string> out;
  for (QAction* a : menu.actions()) out.push_back(a->text().toStdString());
  return out;
}

class SavedViewsTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    test::EnsureApplication();
    DrawingTest::SetUp();
    menuHolder = std::make_unique<QMenu>();
    mgrHolder = std::make_unique<TFViewMgr>(nullptr);
    menu = menuHolder.get();
    mgr = mgrHolder.get();
    // The messages the checks look for.
    setMessageTexts("KrvnWin.Msg", {{6949, "M6949"}, {6913, "View"}, {6950, "<New batch>"}, {4344, "M4344"},
                                    {6952, "M6952"}});
  }
  void TearDown() override {
    SetFileDialogRunner(nullptr);
    mgrHolder.reset();
    menuHolder.reset();
    DrawingTest::TearDown();
  }
  std::string Model() const { return programDir() + "scene.o2c"; }
  std::string ViewFile() const { return programDir() + "scene.gtv"; }
  // A section of the written view file, as key=value lines in order.
  std::vector<std::string> Keys(const std::string& section) const {
    const TKVIniFile ini(ViewFile());
    std::vector<std::string> out;
    for (const std::string& k : ini.ReadSection(section)) out.push_back(k + "=" + ini.ReadString(section, k, ""));
    return out;
  }
  bool MessageShown(const std::string& text) const {
    for (const test::DialogCall& d : dialogs)
      if (d.text.find(text) != std::string::npos) return true;
    return false;
  }
  // A view file of n views named V1.. with points that are not all zero.
  void WriteViews(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += "[V" + std::to_string(i) + "]\r\nVrp=0 0 0\r\nEye=" + std::to_string(i) + " 0 0\r\n";
    writeFile("scene.gtv", text);
  }

  std::unique_ptr<QMenu> menuHolder;
  std::unique_ptr<TFViewMgr> mgrHolder;
  QMenu* menu = nullptr;
  TFViewMgr* mgr = nullptr;
};

// ---- the record and the file --------------------------------------------------------------

TEST_F(SavedViewsTest, FlagsCarryLightsParallelAndTiling) {
  struct Case {
    int32_t flags, lights;
    bool parallel, tiled;
  };
  for (const Case& c : {Case{95, 31, true, false}, Case{197, 5, true, true}, Case{31, 31, false, false},
                        Case{128 + 3, 3, false, true}}) {
    SavedViewRec v;
    SetViewFlags(v, c.flags);
    EXPECT_EQ(v.lights, c.lights) << c.flags;
    EXPECT_EQ(v.parallel != 0, c.parallel) << c.flags;
    EXPECT_EQ(v.tiled != 0, c.tiled) << c.flags;
    EXPECT_EQ(ViewFlags(v), c.flags);
  }
}

TEST_F(SavedViewsTest, ReadingSkipsSectionsThatAreNoViewsAndWritingKeepsWhatIsNotAView) {
  const std::string longName(60, 'L');
  writeFile("scene.gtv",
            "[BatchRender]\r\nBmpWidth=5000\r\nBmpHeight=99999\r\nBmpQuality=7\r\n"
            "[BatchNames]\r\n1=Two\r\n"
            "[Two]\r\n1=North,Gone\r\n"
            "[North]\r\nVrpx=1\r\nEyey=5\r\nRot=0.5 10 20\r\nFlags=95\r\nBackColor=300 -5\r\nZoom=abc\r\n"
            "[<LastView>]\r\nVrp=1 2 3\r\nEye=4 5 6\r\nFlags=x\r\n"
            "[General]\r\na=1\r\n"
            "[" + longName + "]\r\nVrp=1,5 1 1\r\nEye=2 2 2\r\nBackImage=\\Textures\\sky.png\r\nFlags=197\r\n"
            "TileOffset=3 4\r\nZoom=2.5\r\nSchm=Wood\r\n");
  mgr->LoadViews(Model(), menu, nullptr);
  EXPECT_TRUE(mgr->CanWriteViews());
  EXPECT_TRUE(mgr->LastViewValid());
  ASSERT_EQ(Captions(*menu), (std::vector<std::string>{"North", std::string(50, 'L')}));
  EXPECT_TRUE(menu->isEnabled());

  SavedViewRec north, other;
  ASSERT_TRUE(mgr->GetViewAt(0, north));
  ASSERT_TRUE(mgr->GetViewAt(1, other));
  EXPECT_FALSE(mgr->GetViewAt(2, north));
  EXPECT_EQ(north.focal, (std::array<float, 3>{1, 0, 0})) << "the separate keys stand in for a missing Vrp";
  EXPECT_EQ(north.eye, (std::array<float, 3>{0, 5, 0}));
  EXPECT_FLOAT_EQ(north.tanHalf, 0.5f);
  EXPECT_FLOAT_EQ(north.xRot, 10);
  EXPECT_FLOAT_EQ(north.zRot, 20);
  EXPECT_EQ(north.lights, 31);
  EXPECT_TRUE(north.parallel);
  EXPECT_FALSE(north.tiled);
  EXPECT_EQ(north.backColor, 255u | (0u << 8) | (128u << 16)) << "clamped, and a missing part is 128";
  EXPECT_FLOAT_EQ(north.zoom, 1) << "a zoom that is no number reads as 1";
  EXPECT_EQ(other.focal[0], 1.5f) << "a comma reads as the decimal point";
  EXPECT_EQ(other.backImage, programDir() + "Textures\\sky.png");
  EXPECT_TRUE(other.tiled);
  EXPECT_EQ(other.offsetX, 3);
  EXPECT_EQ(other.offsetY, 4);
  EXPECT_EQ(other.scheme, "Wood");

  BatchRenderSettings s;
  mgr->ReadBatchSettings(s);
  EXPECT_EQ(s.width, 2048);
  EXPECT_EQ(s.height, 2048) << "the height is clamped like the width";
  EXPECT_EQ(s.quality, 0);

  // Written back: joined keys only, no zoom of 1, "General" gone, the
  // batch sections and the last view kept.
  mgr->SaveViews();
  EXPECT_EQ(Keys("North"), (std::vector<std::string>{"Vrp=1 0 0", "Eye=0 5 0", "Rot=0.5 10 20", "Flags=95",
                                                     "BackColor=255 0 128"}));
  EXPECT_EQ(Keys(std::string(50, 'L')),
            (std::vector<std::string>{"Schm=Wood", "Vrp=1.5 1 1", "Eye=2 2 2", "Rot=0 0 0", "Zoom=2.5", "Flags=197",
                                      "BackImage=Textures\\sky.png", "BackColor=128 128 128", "TileOffset=3 4"}));
  const TKVIniFile ini(ViewFile());
  EXPECT_FALSE(ini.SectionExists("General"));
  EXPECT_FALSE(ini.SectionExists(longName));
  for (const char* kept : {"BatchRender", "BatchNames", "Two", "<LastView>"}) EXPECT_TRUE(ini.SectionExists(kept)) << kept;

  // A file with nothing but batch sections has no views; deleting the last
  // view deletes the file with them.
  writeFile("scene.gtv", "[BatchRender]\r\nBmpWidth=100\r\n[BatchNames]\r\n1=A\r\n[A]\r\n1=X\r\n");
  mgr->LoadViews(Model(), menu, nullptr);
  EXPECT_EQ(mgr->ViewCount(), 0);
  EXPECT_TRUE(menu->actions().isEmpty());
  EXPECT_FALSE(menu->isEnabled());
  WriteViews(1);
  mgr->LoadViews(Model(), menu, nullptr);
  dialogAnswers.push_back(platform::kMrYes);
  ASSERT_TRUE(mgr->DeleteViewAt(0, menu));
  EXPECT_FALSE(std::filesystem::exists(nativePath("scene.gtv")));
}

// A number beyond single precision is no value of a view: it reads as a
// missing one, and what is written reads back as the same view.
TEST_F(SavedViewsTest, ANumberBeyondAViewsPrecisionReadsAsMissingAndWritesBackAsRead) {
  writeFile("huge.gtv", "[Front]\r\nVrp=1 2 3\r\nEye=10 20 4e110\r\nRot=0.5 3\r\n");
  const TKVIniFile in(path("huge.gtv"));
  SavedViewRec v;
  ASSERT_TRUE(ReadViewSection(in, "Front", v));
  EXPECT_EQ(v.eye, (std::array<float, 3>{10, 20, 0}));
  TKVIniFile out(path("out.gtv"));
  WriteViewSection(out, "Front", v);
  SavedViewRec back;
  ASSERT_TRUE(ReadViewSection(out, "Front", back));
  EXPECT_EQ(back.eye, v.eye);
  EXPECT_EQ(back.focal, v.focal);
}

TEST_F(SavedViewsTest, SixteenViewsStartASecondMenuColumnAndRenamesAreSaved) {
  WriteViews(16);
  mgr->LoadViews(Model(), menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(menu->actions()[i]->property("columnBreak").toBool(), i == 15) << i;

  // Renaming writes the new section and drops the old one.
  ASSERT_TRUE(mgr->RenameViewAt(0, std::string(80, 'R')));
  const TKVIniFile ini(ViewFile());
  EXPECT_FALSE(ini.SectionExists("V1"));
  EXPECT_TRUE(ini.SectionExists(std::string(50, 'R'))) << "stored cut to 50";
  mgr->RenameSchemeInViews("", "Glass");
  SavedViewRec v;
  ASSERT_TRUE(mgr->GetViewAt(3, v));
  EXPECT_EQ(v.scheme, "Glass");
}

TEST_F(SavedViewsTest, TheManagerRenamesOnlyToFreeNamesAndKeepsTheNewOrder) {
  writeFile("scene.gtv", "[North]\r\nVrp=1 0 0\r\nEye=0 1 0\r\n[South]\r\nVrp=2 0 0\r\nEye=0 2 0\r\n");
  mgr->LoadViews(Model(), menu, nullptr);
  QMenu schemes;
  schemes.addAction("<None>");
  schemes.addAction("Wood");
  test::WhenModalShows([this](QWidget*) {
    EXPECT_EQ(mgr->LBViewName->currentRow(), 0);
    mgr->EditVName->setText("NORTH");
    QTest::keyClick(mgr->EditVName, Qt::Key_Return);
    EXPECT_EQ(mgr->LBViewName->item(0)->text(), "NORTH") << "a change of letter case is a rename";
    mgr->EditVName->setText("south");
    QTest::keyClick(mgr->EditVName, Qt::Key_Return);
    EXPECT_EQ(mgr->LBViewName->item(0)->text(), "NORTH") << "another view's name is refused";
    mgr->CBSchemes->setCurrentIndex(1);
    mgr->CBSchemesExit();
    QTest::mouseClick(mgr->BtnMoveDown, Qt::LeftButton);
    QTest::mouseClick(mgr->BtnOk, Qt::LeftButton);
  });
  ASSERT_TRUE(mgr->ManageViews(menu, &schemes));
  EXPECT_TRUE(MessageShown("M6949"));
  EXPECT_FALSE(mgr->isVisible()) << "hidden, not freed";
  EXPECT_EQ(Captions(*menu), (std::vector<std::string>{"South", "NORTH"}));
  const TKVIniFile ini(ViewFile());
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"South", "NORTH"}));
  EXPECT_EQ(ini.ReadString("NORTH", "Schm", ""), "Wood");

  // Cancel changes nothing.
  test::WhenModalShows([this](QWidget*) {
    QTest::mouseClick(mgr->BtnDelete, Qt::LeftButton);
    QTest::mouseClick(mgr->BtnCancel, Qt::LeftButton);
  });
  EXPECT_FALSE(mgr->ManageViews(menu, &schemes));
  EXPECT_EQ(mgr->ViewCount(), 2);
}

TEST_F(SavedViewsTest, BatchesKeepTenNamesALineAndMarkOnlyViewsThatExist) {
  WriteViews(11);
  mgr->LoadViews(Model(), menu, nullptr);
  QListWidget list;
  for (QAction* a : menu->actions()) {
    auto* item = new QListWidgetItem(a->text(), &list);
    item->setCheckState(Qt::Checked);
  }
  mgr->SaveBatchSelection("All", &list);
  EXPECT_EQ(Keys("All"), (std::vector<std::string>{"1=V1,V2,V3,V4,V5,V6,V7,V8,V9,V10", "2=V11"}));
  EXPECT_EQ(Keys("BatchNames"), (std::vector<std::string>{"1=All"}));
  mgr->SaveBatchSelection("All", &list);
  EXPECT_EQ(Keys("BatchNames"), (std::vector<std::string>{"1=All", "2=All"}));
  std::vector<std::string> names;
  mgr->ReadBatchNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"<New batch>", "All"})) << "a repeated name is listed once";

  writeFile("scene.gtv", readFile("scene.gtv") + "[Few]\r\n1=v2, Gone ,V3\r\n");
  mgr->LoadBatchSelection("Few", &list);
  std::vector<int> marked;
  for (int i = 0; i < list.count(); ++i)
    if (list.item(i)->checkState() == Qt::Checked) marked.push_back(i);
  EXPECT_EQ(marked, (std::vector<int>{1, 2}));

  mgr->DeleteBatch("all");
  const TKVIniFile ini(ViewFile());
  EXPECT_FALSE(ini.SectionExists("All"));
  EXPECT_TRUE(Keys("BatchNames").empty());
}

TEST_F(SavedViewsTest, ViewNamesBecomeFileNamesThatStayInTheirFolder) {
  const std::pair<const char*, const char*> cases[] = {
      {"North", "North"}, {"..\\evil", "___evil"}, {"a/b:c", "a_b_c"}, {"<b>", "_b_"}, {"x..y", "x__y"}, {".", "_"}};
  for (const auto& [name, file] : cases) EXPECT_EQ(ViewFileNamePart(name), file) << name;
}

TEST_F(SavedViewsTest, RenderSizesFollowTheRatioWithinTheirLimits) {
  Tfo2cRenderImage form;
  struct Case {
    const char *width, *height, *ratio;
    const char *wantW, *wantH;
  };
  for (const Case& c : {Case{"", "1080", "1.5", "1620", "1080"}, Case{"5000", "1", "2", "2048", "1024"},
                        Case{"1", "1", "4", "1", "1"}, Case{"0", "9", "1", "1", "1"}}) {
    form.editWidth->setText(c.width);
    form.editHeight->setText(c.height);
    form.editRatio->setText(c.ratio);
    form.editXYExit();
    EXPECT_EQ(form.editWidth->text().toStdString(), c.wantW) << c.width << " " << c.ratio;
    EXPECT_EQ(form.editHeight->text().toStdString(), c.wantH) << c.width << " " << c.ratio;
  }
  int32_t w = 0, h = 0;
  TfObjViewer::RenderSize(2400, 1200, w, h);
  EXPECT_EQ(w, 2048);
  EXPECT_EQ(h, 1024);
  TfObjViewer::RenderSize(800, 600, w, h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);

  const std::pair<const char*, int32_t> types[] = {{".JPEG", 0}, {".PNG", 2}, {".TIFF", 3}, {".GIF", 5}, {".PCD", 7},
                                                   {".BMP", 9},  {".EPS", 10}, {".PDF", 11}, {".png", 0}, {".XYZ", 0}};
  for (const auto& [ext, type] : types) EXPECT_EQ(ImageTypeOfExt(ext), type) << ext;
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::red);
  EXPECT_FALSE(SaveBitmapAs(image, programDir() + "x.pcd", 7, false, 24));
  EXPECT_TRUE(MessageShown("M4344"));
  EXPECT_FALSE(std::filesystem::exists(nativePath("x.pcd")));
  ASSERT_TRUE(SaveBitmapAs(image, programDir() + "x.tex", 2, false, 24)) << "the type decides the format";
  EXPECT_EQ(QImage(QString::fromStdString(nativePath("x.tex")), "PNG").size(), QSize(4, 4));
}

// ---- on the X server, with the player ------------------------------------------------------

class SavedViewsOnScreenTest : public SavedViewsTest {
 protected:
  void SetUp() override {
    SavedViewsTest::SetUp();
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "OpenGL widgets need the xcb platform";
    if (!DetectPlayerAvailable()) GTEST_SKIP() << "no OpenGL context here";
    SceneWriter w;
    test::AddBox(w, 2, 1, 1, test::SolidMaterial(1, 0, 0));
    w.Instance(0, SceneObject{}.matrix);
    std::string error;
    ASSERT_TRUE(w.Write(nativePath("scene.o2c"), error)) << error;
  }
  void TearDown() override {
    viewer.reset();
    PlayerAvailable = false;
    SavedViewsTest::TearDown();
  }
  TfObjViewer& Open() {
    viewer = std::make_unique<TfObjViewer>();
    viewer->resize(900, 700);
    // Its shortcuts serve the active window only.
    EXPECT_TRUE(test::ShowActive(viewer.get()));
    viewer->LoadObjectFile(Model(), false);
    viewer->Player()->setFocus();
    return *viewer;
  }
  // Pixels that differ: a view restored from its stored single-precision
  // numbers may move an edge by a pixel.
  static int Differing(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return a.width() * a.height() + 1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
  }
  static bool Close(const QImage& a, const QImage& b) { return Differing(a, b) * 200 < a.width() * a.height(); }
  QImage Pixels() {
    QTest::qWait(30);
    return viewer->Player()->grabFramebuffer();
  }
  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(viewer->Player(), Qt::Key(key), mods); }
  // Answers the name dialog with name.
  static void AnswerName(const std::string& name) {
    test::WhenModalShows([name](QWidget* w) {
      auto* form = dynamic_cast<TFGetName*>(w);
      ASSERT_NE(form, nullptr);
      form->EditName->setText(QString::fromStdString(name));
      QTest::mouseClick(form->BtnOk, Qt::LeftButton);
    });
  }
  void AddView(const std::string& name) {
    AnswerName(name);
    Key(Qt::Key_A, Qt::ControlModifier);
  }
  std::unique_ptr<TfObjViewer> viewer;
};

TEST_F(SavedViewsOnScreenTest, AViewAddedWithCtrlAReturnsThePictureAndOutlivesTheWindow) {
  Open();
  ASSERT_TRUE(viewer->ObjectLoaded());
  EXPECT_TRUE(viewer->Item("mAddView")->isEnabled());
  EXPECT_FALSE(viewer->Item("mManageViews")->isEnabled()) << "no views yet";
  AddView("Front");
  EXPECT_EQ(Captions(*viewer->Menu("mAvailViews")), std::vector<std::string>{"Front"});
  EXPECT_TRUE(viewer->Item("mManageViews")->isEnabled());
  ASSERT_EQ(viewer->TreeView->topLevelItem(0)->childCount(), 1);
  const QImage added = Pixels();
  viewer->Menu("mAvailViews")->actions().first()->trigger();
  const QImage front = Pixels();
  EXPECT_TRUE(Close(front, added));
  for (int i = 0; i < 20; ++i) Key(Qt::Key_Right);
  Key(Qt::Key_PageUp);
  ASSERT_NE(Pixels(), front) << "the camera moved";
  viewer->Menu("mAvailViews")->actions().first()->trigger();
  EXPECT_EQ(Pixels(), front) << "the view's pixels return";

  // The tree's view node applies the view too; the roots change nothing.
  for (int i = 0; i < 20; ++i) Key(Qt::Key_Left);
  const QImage moved = Pixels();
  viewer->TreeView->setCurrentItem(viewer->TreeView->topLevelItem(1));
  EXPECT_EQ(Pixels(), moved);
  viewer->TreeView->setCurrentItem(viewer->TreeView->topLevelItem(0)->child(0));
  EXPECT_EQ(Pixels(), front);

  // Closed and opened again: the view is there, and the last view shows.
  for (int i = 0; i < 10; ++i) Key(Qt::Key_Right);
  const QImage last = Pixels();
  viewer->close();
  viewer.reset();
  ASSERT_TRUE(std::filesystem::exists(nativePath("scene.gtv")));
  EXPECT_TRUE(TKVIniFile(ViewFile()).SectionExists("<LastView>"));
  Open();
  EXPECT_EQ(Captions(*viewer->Menu("mAvailViews")), std::vector<std::string>{"Front"});
  EXPECT_TRUE(Close(Pixels(), last)) << "the view the window was closed at";
  EXPECT_FALSE(Close(front, last));
  viewer->Menu("mAvailViews")->actions().first()->trigger();
  EXPECT_EQ(Pixels(), front);

  // Update View picks one of the saved views and stores the present camera.
  for (int i = 0; i < 15; ++i) Key(Qt::Key_Left);
  const QImage updated = Pixels();
  test::WhenModalShows([](QWidget* w) {
    auto* form = dynamic_cast<TFGetName*>(w);
    ASSERT_NE(form, nullptr);
    form->ComboName->setEditText("nowhere");
    QTest::mouseClick(form->BtnOk, Qt::LeftButton);
    EXPECT_TRUE(form->isVisible()) << "only a saved view may be chosen";
    form->ComboName->setEditText("front");
    QTest::mouseClick(form->BtnOk, Qt::LeftButton);
  });
  viewer->Item("mUpdateView")->trigger();
  Key(Qt::Key_Home);
  viewer->Menu("mAvailViews")->actions().first()->trigger();
  EXPECT_TRUE(Close(Pixels(), updated));
  EXPECT_FALSE(Close(front, updated));
}

TEST_F(SavedViewsOnScreenTest, TheTreesPopupOffersWhatItsNodeAllowsAndRebuildsKeepSelectionAndFolding) {
  writeFile("scene.gtv", "[North]\r\nVrp=0 0 0\r\nEye=5 5 5\r\n[South]\r\nVrp=0 0 0\r\nEye=-5 -5 5\r\n");
  Open();
  QTreeWidget* tree = viewer->TreeView;
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  QTreeWidgetItem* views = tree->topLevelItem(0);
  QTreeWidgetItem* schemes = tree->topLevelItem(1);
  ASSERT_EQ(views->childCount(), 2);
  ASSERT_GE(schemes->childCount(), 1) << "<None> first";
  views->setExpanded(true);
  schemes->setExpanded(true);
  QTest::qWait(20);
  // The popup's enabled items for a right click on a node.
  auto popup = [&](QTreeWidgetItem* node) {
    const QPoint at = tree->visualItemRect(node).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &event);
    std::vector<std::string> on;
    for (QAction* a : viewer->PopupMenuTreeView->actions())
      if (!a->isSeparator() && a->isEnabled()) on.push_back(a->objectName().toStdString());
    viewer->PopupMenuTreeView->hide();
    return on;
  };
  EXPECT_TRUE(popup(schemes->child(0)).empty()) << "<None> offers nothing";
  EXPECT_TRUE(popup(schemes).empty());
  EXPECT_EQ(popup(views), (std::vector<std::string>{"mPopUpViewManager", "mPopUpViewAdd"}));
  EXPECT_EQ(popup(views->child(1)), (std::vector<std::string>{"mPopUpViewManager", "mPopUpViewAdd", "mPopUpViewUpdate",
                                                             "mPopUpDeleteView", "mPopUpRenameView"}));

  // Rename and delete act on the node the popup was opened on.
  popup(views->child(1));
  AnswerName("West");
  viewer->Item("mPopUpRenameView")->trigger();
  EXPECT_EQ(views->child(1)->text(0), "West");
  EXPECT_EQ(Captions(*viewer->Menu("mAvailViews")), (std::vector<std::string>{"North", "West"}));
  popup(views->child(0));
  dialogAnswers.push_back(platform::kMrYes);
  viewer->Item("mPopUpDeleteView")->trigger();
  ASSERT_EQ(views->childCount(), 1);
  EXPECT_EQ(views->child(0)->text(0), "West");
  EXPECT_EQ(TKVIniFile(ViewFile()).ReadSections(), std::vector<std::string>{"West"});

  // A rebuild keeps the selected node and a folded root folded.
  tree->setCurrentItem(views->child(0));
  schemes->setExpanded(false);
  viewer->TreeViewCreateItems();
  EXPECT_EQ(tree->currentItem()->text(0), "West");
  EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
  EXPECT_FALSE(tree->topLevelItem(1)->isExpanded());
}

TEST_F(SavedViewsOnScreenTest, SaveImageAsPngConvertsTheRenderedBitmapAndRemovesIt) {
  Open();
  const std::string png = programDir() + "shot.png";
  SetFileDialogRunner([&](const FileDialogQuestion& q, std::string& chosen, int32_t&) {
    EXPECT_EQ(q.title, "Save Image");
    chosen = png;
    return true;
  });
  int32_t w = 0, h = 0;
  TfObjViewer::RenderSize(viewer->Player()->width(), viewer->Player()->height(), w, h);
  test::WhenModalShows([&](QWidget* dialog) {
    auto* form = dynamic_cast<Tfo2cRenderImage*>(dialog);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->editWidth->text().toInt(), w);
    EXPECT_EQ(form->editHeight->text().toInt(), h);
    EXPECT_EQ(form->QualityIndex(), 1);
    form->editWidth->setText("200");
    QTest::mouseClick(form->BtnOK, Qt::LeftButton);
  });
  viewer->Item("mSaveImage")->trigger();
  const QImage written(QString::fromStdString(nativePath("shot.png")), "PNG");
  EXPECT_EQ(written.width(), 200);
  EXPECT_EQ(written.height(), static_cast<int>(std::nearbyint(200.0 * h / w)));
  EXPECT_FALSE(std::filesystem::exists(nativePath("shot.bmp"))) << "the rendered bitmap is removed";

  // Copy Bitmap puts the player's picture on the clipboard.
  viewer->Item("mCopy")->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(w, h));

  // Info: one box with the counts after their messages.
  setMessageTexts("KrvnWin.Msg", {{5474, "Mats="}, {5475, "Texs="}});
  viewer->Item("mInfo")->trigger();
  ASSERT_FALSE(dialogs.empty());
  EXPECT_NE(dialogs.back().text.find("Mats=1\nTexs=0"), std::string::npos) << dialogs.back().text;
}

TEST_F(SavedViewsOnScreenTest, ACapturedPictureIsAPathAndAFileUrlBecomesOne) {
  Open();
  TO2CPlayer& player = *viewer->Player();
  QImage sky(4, 4, QImage::Format_RGB32);
  sky.fill(Qt::blue);
  ASSERT_TRUE(sky.save(QString::fromStdString(nativePath("sky.png"))));
  player.SetBackPicMode(2);
  for (const std::string& url : {nativePath("sky.png"), "file://" + nativePath("sky.png")}) {
    player.SetBackPictureURL(url);
    SavedViewRec v;
    ASSERT_TRUE(viewer->ViewManager().CaptureView(player, "Wood", v));
    EXPECT_EQ(v.backImage, programDir() + "sky.png") << url;
    EXPECT_TRUE(v.tiled);
    EXPECT_EQ(v.scheme, "Wood");
  }
  player.SetBackPicMode(0);
  SavedViewRec v;
  ASSERT_TRUE(viewer->ViewManager().CaptureView(player, "", v));
  EXPECT_TRUE(v.backImage.empty()) << "no picture shown, none kept";
}

TEST_F(SavedViewsOnScreenTest, BatchRenderWritesOneImagePerMarkedViewAndReturnsToTheView) {
  writeFile("scene.gtv", "[Near]\r\nVrp=0 0 0\r\nEye=5 5 5\r\n[..\\Far]\r\nVrp=0 0 0\r\nEye=30 30 30\r\n"
                         "[BatchRender]\r\nBmpWidth=64\r\nBmpHeight=48\r\nOutputFile=2\r\n");
  std::filesystem::create_directories(nativePath("Out/Inner"));
  Open();
  const QImage before = Pixels();
  test::WhenModalShows([this](QWidget* w) {
    auto* dialog = dynamic_cast<TFBatchRender*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->ComboFiletype->currentText(), "PNG");
    EXPECT_EQ(dialog->ChkLBRender->count(), 2);
    test::WhenModalShows([this](QWidget* b) {
      auto* browser = dynamic_cast<TMyFolderBrowse*>(b);
      ASSERT_NE(browser, nullptr);
      browser->SelectFolder(path("Out/Inner"));
      QTest::mouseClick(browser->BtnOk, Qt::LeftButton);
    });
    QTest::mouseClick(dialog->BtnOk, Qt::LeftButton);
  });
  viewer->Item("mBatchViews")->trigger();
  for (const char* name : {"Out/Inner/Near.png", "Out/Inner/___Far.png"}) {
    const QImage image(QString::fromStdString(nativePath(name)), "PNG");
    EXPECT_EQ(image.size(), QSize(64, 48)) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(nativePath("Out/Far.png"))) << "a name cannot climb out of the folder";
  EXPECT_FALSE(std::filesystem::exists(nativePath("Out/Inner/Near.bmp")));
  EXPECT_TRUE(Close(Pixels(), before)) << "the view shown before the batch";

  // Every target there and the answer No: no file changes.
  const auto written = std::filesystem::last_write_time(nativePath("Out/Inner/Near.png"));
  std::filesystem::last_write_time(nativePath("Out/Inner/Near.png"), written - std::chrono::hours(1));
  dialogAnswers.push_back(platform::kMrNo);
  test::WhenModalShows([this](QWidget* w) {
    auto* dialog = dynamic_cast<TFBatchRender*>(w);
    ASSERT_NE(dialog, nullptr);
    test::WhenModalShows([this](QWidget* b) {
      dynamic_cast<TMyFolderBrowse*>(b)->SelectFolder(path("Out/Inner"));
      QTest::mouseClick(dynamic_cast<TMyFolderBrowse*>(b)->BtnOk, Qt::LeftButton);
    });
    QTest::mouseClick(dialog->BtnOk, Qt::LeftButton);
  });
  viewer->Item("mBatchViews")->trigger();
  EXPECT_EQ(std::filesystem::last_write_time(nativePath("Out/Inner/Near.png")), written - std::chrono::hours(1));

  // Slideshow: every view in turn, the last one stays.
  viewer->ViewManager().PauseMs = 0;
  dialogAnswers.push_back(platform::kMrYes);
  viewer->Item("mPlayAllViews")->trigger();
  const QImage played = Pixels();
  viewer->Menu("mAvailViews")->actions().last()->trigger();
  EXPECT_EQ(Pixels(), played);
  EXPECT_FALSE(Close(played, before));
}

TEST_F(SavedViewsOnScreenTest, ThePageCallsOneSchemeFunctionPerSchemeAndKeepsUnsavedEdits) {
  Open();
  ASSERT_TRUE(viewer->SaveSchemeAs(true));
  const std::string scheme = viewer->CurSchemeName();
  writeFile("scene.gtv", "[A]\r\nVrp=0 0 0\r\nEye=5 5 5\r\nSchm=" + scheme + "\r\n[<b>]\r\nVrp=0 0 0\r\nEye=7 7 7\r\nSchm=" +
                             scheme + "\r\nZoom=0.5\r\n");
  viewer->LoadObjectFile(Model(), false);
  ASSERT_EQ(viewer->ViewManager().ViewCount(), 2);
  viewer->SetRGBSpins(0x00FF00, true);  // an edit not saved in the scheme
  const ViewerMaterialRec edited = viewer->CurMaterial();

  TFSlideShow dialog(viewer.get());
  for (int i = 0; i < dialog.ChkLBSchemes->count(); ++i) dialog.ChkLBSchemes->item(i)->setCheckState(Qt::Unchecked);
  dialog.publish[0]->setChecked(true);
  ASSERT_TRUE(dialog.PublishHtml(programDir() + "page.htm", false));
  const std::string page = readFile("page.htm");
  auto count = [&](const std::string& s) {
    size_t n = 0;
    for (size_t at = page.find(s); at != std::string::npos; at = page.find(s, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("function o2c_vistamo_schemem_"), 1u);
  EXPECT_EQ(count("o2c_vistamo_schemem_0();"), 2u) << "both views call it";
  EXPECT_NE(page.find("o2c.zoom = 0.5;"), std::string::npos) << "numbers with a point";
  EXPECT_NE(page.find(">_b_</A>"), std::string::npos);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_NE(page.find("o2c.BackPictureURL = \"\";"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(nativePath("page_files/scene.o2c")));
  EXPECT_EQ(viewer->CurMaterial().diffuse, edited.diffuse) << "the viewer's lists are put back";

  // Images only, without slides: nothing to publish.
  dialog.publish[1]->setChecked(true);
  EXPECT_FALSE(dialog.PublishHtml(programDir() + "empty.htm", false));
  EXPECT_TRUE(MessageShown("M6952"));
  EXPECT_FALSE(std::filesystem::exists(nativePath("empty.htm")));

  // Slides that differ only by folder are added once, and are converted.
  QImage red(40, 20, QImage::Format_RGB32);
  red.fill(Qt::red);
  std::filesystem::create_directories(nativePath("A"));
  std::filesystem::create_directories(nativePath("B"));
  ASSERT_TRUE(red.save(QString::fromStdString(nativePath("A/pic.png"))));
  ASSERT_TRUE(red.save(QString::fromStdString(nativePath("B/pic.png"))));
  dialog.AddSlide(path("A/pic.png"));
  dialog.AddSlide(path("B/pic.png"));
  EXPECT_EQ(dialog.VLEditor->rowCount(), 1);
  ASSERT_TRUE(dialog.PublishHtml(programDir() + "slides.htm", false));
  EXPECT_EQ(QImage(QString::fromStdString(nativePath("slides_files/pic.jpg"))).size(), QSize(40, 20));
  EXPECT_NE(readFile("slides.htm").find("var rotate_delay = 5000;"), std::string::npos);
}

}  // namespace
}  // namespace krvn
