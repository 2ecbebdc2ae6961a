// The object viewer's materials on a scene written through the scene
// writer: the lists filled at load, schemes written and read back, the
// viewer's undo, redo and reset, press-and-hold highlighting, Save Material
// and the material-file click, the filters' colour and image steps.
#include "o2c/viewer/object_viewer.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QAction>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>
#include <QtTest/QTest>

#include <memory>
#include <string>
#include <vector>

#include "core/folders.h"
#include "controls/name_entry_dialog.h"
#include "core/messages.h"
#include "o2c/player/o2c_player.h"
#include "o2c/player/scene_render.h"
#include "o2c/viewer/viewer_materials.h"
#include "platform/paths.h"
#include "scene_fixture.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn {
namespace {

// ---- without a window ------------------------------------------------------------------------

TEST(ViewerMaterialNames, SchemeFilesBelongToTheirObjectOnly) {
  EXPECT_EQ(SchemeFileName("C:\\M\\house.o2c", "Wood"), "C:\\M\\house.Wood.msc");
  struct Case {
    const char* file;
    const char* scheme;
  };
  for (const Case& c : {Case{"C:\\M\\house.Wood.msc", "Wood"}, Case{"C:\\M\\HOUSE.Red Brick.MSC", "Red Brick"},
                        Case{"C:\\M\\house.msc", ""}, Case{"C:\\M\\houseboat.Red.msc", ""},
                        Case{"C:\\M\\house.Wood.txt", ""}, Case{"C:\\M\\house..msc", ""}})
    EXPECT_EQ(SchemeNameOfFile("C:\\M\\house.o2c", c.file), c.scheme) << c.file;
}

TEST(ViewerMaterialNames, ColourStepsHundredthsAndPaletteCells) {
  struct Colour {
    const char* key;
    uint32_t in, out;
  };
  for (const Colour& c : {Colour{"Greyscale", 0x0000FF, 0x4C4C4C}, Colour{"Invert", 0x102030, 0xEFDFCF},
                          Colour{"Sepia", 0xFFFFFF, 0xEEFFFF}, Colour{"Mix", 0x000000, 0x7F7F7F},
                          Colour{"Blurry", 0x123456, 0x123456}, Colour{"Bright", 0x123456, 0x123456}})
    EXPECT_EQ(FilterColour(c.key, c.in), c.out) << c.key;
  EXPECT_EQ(TfObjViewer::FormatHundredths(0), "0.00");
  EXPECT_EQ(TfObjViewer::FormatHundredths(40), "0.40");
  EXPECT_EQ(TfObjViewer::FormatHundredths(100), "1.00");
  EXPECT_EQ(TfObjViewer::FormatRGBFractions(0x996633), "0.2,0.4,0.6") << "red first, always with full stops";
  EXPECT_EQ(TfObjViewer::FormatRGBFractions(0x0000FF), "1,0,0");
  EXPECT_EQ(TfObjViewer::FormatHundredths(5), "0.05");
  EXPECT_EQ(TfObjViewer::PaletteIndex(14, 16), 255);
  EXPECT_EQ(TfObjViewer::PaletteIndex(0, 0), 1);
  EXPECT_EQ(TfObjViewer::PaletteIndex(0, 17), 0);
  // Seamless and the clockwise rotation write different files.
  EXPECT_NE(FindViewerFilter("Seamless")->suffixMsg, FindViewerFilter("Rotate90CW")->suffixMsg);
  EXPECT_EQ(ViewerFilterKey("pmMatFilterBlurry"), "Blurry");
  EXPECT_EQ(ViewerFilterKey("pmMatRotate90CW"), "Rotate90CW");
  EXPECT_EQ(ViewerFilterKey("mFilterNoSuch"), "");
}

// ---- on a viewer ----------------------------------------------------------------------------

// Sharp is asked for its strength: the answer sets it.
class ViewerFilterFileTest : public test::KrvnTest {};

TEST_F(ViewerFilterFileTest, SharpSharpensByTheAnswerGiven) {
  QImage soft(64, 64, QImage::Format_RGB888);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) soft.setPixel(x, y, x < 32 ? qRgb(90, 90, 90) : qRgb(160, 160, 160));
  ASSERT_TRUE(soft.save(QString::fromStdString(nativePath("soft.png"))));
  QImage out[2];
  const int answers[2] = {1, 9};
  for (int i = 0; i < 2; ++i) {
    const std::string folder = nativePath("sharp" + std::to_string(answers[i]));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    const std::string file = FilterImageFile(nativePath("soft.png"), "Sharp", answers[i], "", 0, folder);
    ASSERT_FALSE(file.empty()) << answers[i];
    EXPECT_NE(file.find("soft" + msg_get(7066) + ".png"), std::string::npos) << file;
    out[i] = QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(out[i].size(), soft.size());
  }
  EXPECT_NE(out[0], out[1]) << "a stronger answer gives another picture";
}

class ViewerMaterialsOnScreenTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    test::EnsureApplication();
    DrawingTest::SetUp();
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "OpenGL widgets need the xcb platform";
    if (!DetectPlayerAvailable()) GTEST_SKIP() << "no OpenGL context here";
    QImage grass(8, 8, QImage::Format_RGB32);
    grass.fill(qRgb(0, 200, 0));
    ASSERT_TRUE(grass.save(QString::fromStdString(nativePath("grass.png"))));
    // Red box, blue box, a textured quad.
    SceneWriter w;
    test::AddBox(w, 1, 1, 1, test::SolidMaterial(1, 0, 0));
    test::AddBox(w, 1, 1, 2, test::SolidMaterial(0, 0, 1));
    w.BeginObject(30);
    SceneMaterialBlock textured;
    textured.options = kSceneMatTextured;
    w.Quad({2, 0, 0, 0, 0}, {3, 0, 0, 1, 0}, {3, 0, 1, 1, 1}, {2, 0, 1, 0, 1}, 15, textured, nativePath("grass.png"));
    w.EndObject();
    for (int i = 0; i < 3; ++i) w.Instance(i, SceneObject{}.matrix);
    std::string error;
    ASSERT_TRUE(w.Write(nativePath("house.o2c"), error)) << error;
    for (const char* other : {"house.msc", "houseboat.Red.msc"})
      ASSERT_EQ(platform::WriteWholeFile(programDir() + other, "Counts\r\n0\r\n3\r\n"), 0);
    viewer = std::make_unique<TfObjViewer>();
    viewer->resize(900, 700);
    viewer->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer.get()));
    viewer->LoadObjectFile(programDir() + "house.o2c", false);
    ASSERT_TRUE(viewer->ObjectLoaded());
    ASSERT_EQ(viewer->MaterialCount(), 3);
  }
  void TearDown() override {
    if (viewer) viewer->close();
    viewer.reset();
    PlayerAvailable = false;
    DrawingTest::TearDown();
  }

  QScrollBar* Scroll(const char* name) { return viewer->Control<QScrollBar>(name); }
  QAction* Item(const char* name) { return viewer->Item(name); }
  void Select(int index) {
    auto* list = viewer->Control<QListWidget>("LBAvailMat");
    const QRect r = list->visualItemRect(list->item(index));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
  }
  // The player's copy of a material.
  struct Sent {
    uint32_t diffuse = 0, specular = 0;
    double alpha = 0, dif = 0, amb = 0, spec = 0;
    int32_t flags = 0;
  };
  Sent Player(int index) {
    Sent s;
    viewer->Player()->GetMaterial(index, s.diffuse, s.specular, s.alpha, s.dif, s.amb, s.spec, s.flags);
    return s;
  }
  static void AnswerName(const std::string& name) {
    test::WhenModalShows([name](QWidget* w) {
      auto* dialog = dynamic_cast<TFGetName*>(w);
      ASSERT_NE(dialog, nullptr);
      dialog->ComboName->setEditText(QString::fromStdString(name));
      dialog->BtnOk->click();
    });
  }
  static void AnswerValue(const std::string& value) {
    test::WhenModalShows([value](QWidget* w) {
      auto* edit = w->findChild<QLineEdit*>("Edit");
      ASSERT_NE(edit, nullptr);
      edit->setText(QString::fromStdString(value));
      w->findChild<QPushButton*>("OK")->click();
    });
  }
  static bool Same(const ViewerMaterialRec& a, const ViewerMaterialRec& b) {
    return a.diffuse == b.diffuse && a.specular == b.specular && a.opacity == b.opacity && a.flags == b.flags &&
           a.diffuseCoef == b.diffuseCoef && a.ambientCoef == b.ambientCoef && a.specularCoef == b.specularCoef &&
           a.texture == b.texture;
  }

  std::unique_ptr<TfObjViewer> viewer;
};

TEST_F(ViewerMaterialsOnScreenTest, LoadFillsTheListsInMaterialOrder) {
  TfObjViewer& v = *viewer;
  for (int i = 0; i < 3; ++i) {
    const ViewerMaterialRec m = v.MaterialAt(i);
    EXPECT_EQ(m.opacity, 100) << i;
    EXPECT_TRUE(m.flags & 64) << "render reflections is set for every material " << i;
    EXPECT_EQ(m.texture, i == 2 ? 0 : -1) << i;
  }
  EXPECT_EQ(v.MaterialAt(0).diffuse, 0x0000FF);
  EXPECT_EQ(v.MaterialAt(7).texture, -1) << "out of range gives the placeholder";
  ASSERT_EQ(v.TextureList().size(), 1u);
  EXPECT_EQ(v.TextureList()[0], nativePath("grass.png"));
  EXPECT_EQ(v.CurMat(), 0);
  // Only the object's own scheme files are offered: none yet.
  EXPECT_EQ(v.Menu("mSchemes")->actions().size(), 1);
  // The refraction bar stops at 64, the most bits 10 to 15 hold.
  EXPECT_EQ(Scroll("ScrollRefIdx")->maximum(), 64);
}

TEST_F(ViewerMaterialsOnScreenTest, ASchemeWrittenAndReadBackGivesTheSameMaterials) {
  TfObjViewer& v = *viewer;
  Select(1);
  Scroll("ScrollAlpha")->setValue(55);
  Scroll("ScrollSpec")->setValue(40);
  v.Control<QCheckBox>("ChkSelfLit")->click();
  test::WhenModalShows([](QWidget* w) {
    auto* dialog = dynamic_cast<TFGetName*>(w);
    ASSERT_NE(dialog, nullptr);
    dialog->EditName->setText("Blue box");
    dialog->BtnOk->click();
  });
  v.mEditMatNameClick();
  EXPECT_EQ(v.MaterialName(1), "Blue box");
  Select(2);
  v.Control<QLineEdit>("EditTexName")->setText(QString::fromStdString(nativePath("stone.png")));
  const std::vector<ViewerMaterialRec> saved = {v.MaterialAt(0), v.MaterialAt(1), v.MaterialAt(2)};
  EXPECT_TRUE(v.SchemeDirty());

  AnswerName("Wood");
  ASSERT_TRUE(v.SaveSchemeAs(false));
  const std::string file = programDir() + "house.Wood.msc";
  ASSERT_TRUE(platform::FileExists(file));
  EXPECT_FALSE(v.SchemeDirty());
  std::string text;
  ASSERT_EQ(platform::ReadWholeFile(file, text), 0);
  EXPECT_EQ(text.rfind("Counts\r\n1\r\n3\r\nTextures\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("0.400000005960464"), std::string::npos) << "coefficients as stored, with a full stop";

  // Back to the object as loaded, then the scheme again.
  v.SelectScheme(0);
  EXPECT_EQ(v.MaterialAt(1).opacity, 100);
  EXPECT_EQ(v.MaterialName(1), "");
  EXPECT_EQ(v.TextureList()[0], nativePath("grass.png"));
  v.FillSchemeMenu(programDir() + "house.o2c");
  QMenu* schemes = v.Menu("mSchemes");
  ASSERT_EQ(schemes->actions().size(), 2) << "house.msc and houseboat.Red.msc are no schemes of house.o2c";
  EXPECT_EQ(schemes->actions()[1]->text(), "Wood");
  schemes->actions()[1]->trigger();
  EXPECT_EQ(v.CurSchemeName(), "Wood");
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Same(v.MaterialAt(i), saved[static_cast<size_t>(i)])) << i;
  EXPECT_EQ(v.MaterialName(1), "Blue box");
  EXPECT_EQ(v.TextureList()[0], nativePath("stone.png"));
  EXPECT_EQ(Player(1).alpha, 0.55f) << "the scheme's materials are sent";

  // A texture as loaded is written "*".
  v.Control<QLineEdit>("EditTexName")->setText(QString::fromStdString(nativePath("grass.png")));
  v.mSaveSchemeClick();
  ASSERT_EQ(platform::ReadWholeFile(file, text), 0);
  EXPECT_NE(text.find("Textures\r\n*\r\nMaterials"), std::string::npos) << text;
}

TEST_F(ViewerMaterialsOnScreenTest, DamagedSchemeFilesApplyWhatTheyCanAndNeverMore) {
  TfObjViewer& v = *viewer;
  const std::string file = programDir() + "house.Bad.msc";
  struct Case {
    std::string text;
    int32_t opacity1;     // of material 1 afterwards
    float diffuseCoef0;   // of material 0
    std::string name2;
  };
  const ViewerMaterialRec loaded0 = v.OriginalMaterial(0);
  const Case cases[] = {
      // Counts beyond the object's: the extra lines have no target.
      {"Counts\r\n1\r\n5\r\nTextures\r\nnone.png\r\nMaterials\r\n255 0 10\r\n1 2 20 0.2 0.3 0.4 0\r\n"
       "3 3 30 0.5 0.5 0.5 0\r\n4 4 40 0.5 0.5 0.5 0\r\n5 5 50 0.5 0.5 0.5 0\r\nMaterial Names\r\na\r\nb\r\nc\r\nd\r\ne\r\n",
       20, 0.4f, "c"},
      // Counts no number, or beyond 65535 and matching neither count.
      {"Counts\r\nlots\r\n3\r\n", 100, loaded0.diffuseCoef, ""},
      {"Counts\r\n70000\r\n70000\r\nTextures\r\n", 100, loaded0.diffuseCoef, ""},
      // Fields that are no numbers take their defaults; a bad section line stops.
      {"Counts\r\n1\r\n3\r\nTextures\r\n\r\nMaterials\r\nred x y z\r\n0 0 abc 0,25\r\n0 0 0\r\nNames\r\n", 100, 0.4f, ""},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(platform::WriteWholeFile(file, c.text), 0);
    v.ReadSchemeFile(file);
    EXPECT_EQ(v.MaterialAt(1).opacity, c.opacity1) << c.text;
    EXPECT_FLOAT_EQ(v.MaterialAt(0).diffuseCoef, c.diffuseCoef0) << c.text;
    EXPECT_EQ(v.MaterialName(2), c.name2) << c.text;
    EXPECT_GE(v.MaterialAt(0).ambientCoef, 0.0f);
    EXPECT_LE(v.MaterialAt(0).ambientCoef, 1.0f);
  }
  // The first case's texture names a file that does not exist: the slot keeps the path as built.
  ASSERT_EQ(platform::WriteWholeFile(file, cases[0].text), 0);
  v.ReadSchemeFile(file);
  EXPECT_EQ(v.TextureList()[0], nativePath("none.png"));
  EXPECT_EQ(v.MaterialAt(0).diffuse, 255);
  EXPECT_FLOAT_EQ(v.MaterialAt(0).ambientCoef, 0.5f);
  EXPECT_FLOAT_EQ(v.MaterialAt(0).specularCoef, 0.1f);
  EXPECT_EQ(v.MaterialAt(0).flags, 0);
  EXPECT_EQ(v.MaterialAt(0).opacity, 10);
}

TEST_F(ViewerMaterialsOnScreenTest, UndoRedoAndResetLastMaterial) {
  TfObjViewer& v = *viewer;
  Select(1);
  const ViewerMaterialRec atSelection = v.CurMaterial();
  Scroll("ScrollAlpha")->setValue(80);
  const ViewerMaterialRec first = v.CurMaterial();
  Scroll("ScrollDif")->setValue(20);
  const ViewerMaterialRec latest = v.CurMaterial();
  EXPECT_EQ(v.UndoList().size(), 2u);
  Item("mUndo")->trigger();
  Item("mUndo")->trigger();
  EXPECT_TRUE(Same(v.CurMaterial(), atSelection));
  EXPECT_EQ(Player(1).alpha, 1.0) << "the restored material is sent";
  EXPECT_FALSE(Item("mUndo")->isEnabled());
  Item("mRedo")->trigger();
  EXPECT_TRUE(Same(v.CurMaterial(), first));
  Item("mRedo")->trigger();
  EXPECT_TRUE(Same(v.CurMaterial(), latest));
  EXPECT_FALSE(Item("mRedo")->isEnabled());
  Item("mUndo")->trigger();
  EXPECT_FALSE(v.RedoList().empty());
  Scroll("ScrollSpec")->setValue(77);
  EXPECT_TRUE(v.RedoList().empty()) << "a new edit empties the redo list";

  // Reset after three edits of a newly selected material.
  Select(0);
  const ViewerMaterialRec red = v.CurMaterial();
  v.ClearUndo();
  Scroll("ScrollAlpha")->setValue(30);
  v.Control<QCheckBox>("ChkBothFace")->click();
  Scroll("ScrollAmb")->setValue(10);
  EXPECT_EQ(v.UndoList().size(), 3u);
  ASSERT_TRUE(Item("mResetObject")->isEnabled());
  Item("mResetObject")->trigger();
  EXPECT_TRUE(Same(v.CurMaterial(), red));
  EXPECT_EQ(static_cast<int32_t>(v.UndoList().size()), v.UndoBase());
  EXPECT_TRUE(Item("mRedo")->isEnabled());
  EXPECT_EQ(Player(0).alpha, 1.0);
}

TEST_F(ViewerMaterialsOnScreenTest, HoldingTheMouseOnAMaterialHighlightsItUntilRelease) {
  TfObjViewer& v = *viewer;
  Item("BtnSelection")->trigger();
  ASSERT_TRUE(Item("BtnSelection")->isChecked());
  auto* list = v.Control<QListWidget>("LBAvailMat");
  const QPoint at = list->visualItemRect(list->item(2)).center();
  const Sent before = Player(2);
  QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(Player(2).diffuse, 0x007700u);
  EXPECT_EQ(v.Player()->GetTexture(0), "") << "the texture is taken off while held";
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
  const Sent after = Player(2);
  EXPECT_EQ(after.diffuse, before.diffuse);
  EXPECT_EQ(after.specular, before.specular);
  EXPECT_EQ(after.alpha, before.alpha);
  EXPECT_EQ(after.flags, before.flags | 64);
  EXPECT_EQ(v.Player()->GetTexture(0), nativePath("grass.png"));
  Item("BtnSelection")->trigger();
}

TEST_F(ViewerMaterialsOnScreenTest, PressingOnAMaterialInTheSceneInSelectionModeHighlightsAndSelectsIt) {
  TfObjViewer& v = *viewer;
  TO2CPlayer& player = *v.Player();
  player.setFocus();
  QTest::keyClick(&player, Qt::Key_S);
  ASSERT_TRUE(Item("BtnSelection")->isChecked()) << "the key S switches selection mode on";
  // The textured quad's middle, where the player shows it.
  double x = 0, y = 0;
  ASSERT_TRUE(PlayerProject(player.camera(), player.width(), player.height(), {2.5, 0, 0.5}, x, y));
  const QPoint at(static_cast<int>(x), static_cast<int>(y));
  QMouseEvent move(QEvent::MouseMove, QPointF(at), player.mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&player, &move);
  ASSERT_EQ(player.LastPickedMaterial(), 2);
  EXPECT_NE(v.Control<QLabel>("LabelApplicationHint")->text().indexOf("Mat No.: 3 Texture: grass.png"), -1)
      << v.Control<QLabel>("LabelApplicationHint")->text().toStdString();
  const Sent before = Player(2);
  QTest::mousePress(&player, Qt::LeftButton, {}, at);
  EXPECT_EQ(Player(2).diffuse, 0x007700u);
  EXPECT_EQ(player.GetTexture(0), "");
  QTest::mouseRelease(&player, Qt::LeftButton, {}, at);
  const Sent after = Player(2);
  EXPECT_EQ(after.diffuse, before.diffuse);
  EXPECT_EQ(after.alpha, before.alpha);
  EXPECT_EQ(after.dif, before.dif);
  EXPECT_EQ(after.flags, v.MaterialAt(2).flags) << "the record's own values, render reflections included";
  EXPECT_EQ(player.GetTexture(0), nativePath("grass.png"));
  EXPECT_EQ(v.CurMat(), 2) << "the click selects the material in the list";
  QTest::keyClick(&player, Qt::Key_S);
  EXPECT_FALSE(Item("BtnSelection")->isChecked());
}

TEST_F(ViewerMaterialsOnScreenTest, SaveMaterialWritesFractionsThatReadBack) {
  TfObjViewer& v = *viewer;
  Select(1);
  Scroll("ScrollAlpha")->setValue(70);
  const std::string file = programDir() + "Seventy.ini";
  ASSERT_TRUE(v.SaveMaterialFile(file));
  std::string text;
  ASSERT_EQ(platform::ReadWholeFile(file, text), 0);
  EXPECT_NE(text.find("alpha=0.30"), std::string::npos) << text;
  EXPECT_NE(text.find("RGBDiffus=0,0,1"), std::string::npos) << text;
  Select(0);
  EXPECT_EQ(v.CurMaterial().opacity, 100);
  const size_t undo = v.UndoList().size();
  v.LBIniNamesClick(file);
  EXPECT_EQ(v.CurMaterial().opacity, 70);
  EXPECT_EQ(v.CurMaterial().diffuse, 0xFF0000);
  EXPECT_EQ(v.CurMaterial().texture, -1) << "the target keeps its own texture index";
  EXPECT_GT(v.UndoList().size(), undo);
}

TEST_F(ViewerMaterialsOnScreenTest, BlurryWritesANewTextureAndLeavesTheSource) {
  TfObjViewer& v = *viewer;
  Select(2);
  std::string before;
  ASSERT_EQ(platform::ReadWholeFile(programDir() + "grass.png", before), 0);
  // An answer out of range is asked again.
  test::WhenModalShows([](QWidget* w) {
    w->findChild<QLineEdit*>("Edit")->setText("500");
    w->findChild<QPushButton*>("OK")->click();
    AnswerValue("3");
  });
  v.FilterMaterialClick(Item("pmMatFilterBlurry"));
  const std::string out = v.TextureList()[0];
  EXPECT_NE(out, nativePath("grass.png"));
  EXPECT_NE(out.find("grass" + msg_get(7040) + ".png"), std::string::npos) << out;
  EXPECT_EQ(out.rfind(platform::ToNativePath(GetPathFolder(PATH_TEMP, false)), 0), 0u) << out;
  EXPECT_TRUE(QImage(QString::fromStdString(out)).width() == 8);
  std::string after;
  ASSERT_EQ(platform::ReadWholeFile(programDir() + "grass.png", after), 0);
  EXPECT_EQ(before, after);
  EXPECT_EQ(v.Player()->GetTexture(0), out);

  // Greyscale of the whole object: colours and the texture.
  v.FilterObjectClick(Item("mFilterGreyscale"));
  EXPECT_EQ(v.MaterialAt(0).diffuse, 0x4C4C4C);
  const QImage grey(QString::fromStdString(v.TextureList()[0]));
  ASSERT_FALSE(grey.isNull());
  const QRgb p = grey.pixel(4, 4);
  EXPECT_EQ(qRed(p), qGreen(p));
  EXPECT_EQ(qGreen(p), qBlue(p));

  // A 4-bit image gives no result and changes nothing.
  QImage four(8, 8, QImage::Format_Indexed8);
  four.setColorCount(16);
  for (int i = 0; i < 16; ++i) four.setColor(i, qRgb(i * 16, 0, 0));
  four.fill(3);
  const std::string fourFile = nativePath("four.bmp");
  ASSERT_TRUE(four.save(QString::fromStdString(fourFile)));
  std::string head;
  ASSERT_EQ(platform::ReadWholeFile(programDir() + "four.bmp", head), 0);
  if (head.size() > 29 && head[28] == 4) {
    EXPECT_EQ(FilterImageFile(fourFile, "Invert", 0, "", 0, nativePath("")), "");
  }
  EXPECT_EQ(FilterImageFile(nativePath("missing.png"), "Invert", 0, "", 0, nativePath("")), "");
}

TEST_F(ViewerMaterialsOnScreenTest, ParameterFiltersSetEveryMaterialAndNoneRestoresAll) {
  TfObjViewer& v = *viewer;
  Select(0);
  Scroll("ScrollRefIdx")->setValue(40);
  ASSERT_EQ((v.CurMaterial().flags >> 10) & 0x3F, 39);
  v.Item("mFilterTransparent")->trigger();
  const ViewerMaterialRec t = v.MaterialAt(0);
  EXPECT_EQ(t.opacity, 10);
  EXPECT_EQ((t.flags >> 10) & 0x3F, 9);
  EXPECT_TRUE(t.flags & 16);
  EXPECT_FALSE(t.flags & 64);
  v.Item("mFilterBright")->trigger();
  EXPECT_FLOAT_EQ(v.MaterialAt(1).diffuseCoef, 0.8f);
  v.MixWith(0xFFFFFF);
  EXPECT_EQ(v.MaterialAt(0).diffuse, 0x7F7FFF);
  v.Item("mFilterNone")->trigger();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Same(v.MaterialAt(i), v.OriginalMaterial(i))) << i;
  EXPECT_EQ(v.TextureList()[0], nativePath("grass.png"));
}

TEST_F(ViewerMaterialsOnScreenTest, EditsOfOneMaterialOrOfAllAndTheColourControls) {
  TfObjViewer& v = *viewer;
  Select(0);
  // With Apply to all down every material changes and no undo entry is noted.
  v.Control<QCheckBox>("ChkSelfLit")->click();
  ASSERT_TRUE(v.CurMaterial().flags & 4);
  v.Control<QToolButton>("SBtnApplyToAll")->click();
  ASSERT_TRUE(v.ApplyToAll());
  const size_t undo = v.UndoList().size();
  v.Control<QCheckBox>("ChkSelfLit")->click();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(v.MaterialAt(i).flags & 4) << i;
  Scroll("ScrollAlpha")->setValue(60);
  Scroll("ScrollRefIdx")->setValue(20);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(v.MaterialAt(i).opacity, 60) << i;
    EXPECT_EQ((v.MaterialAt(i).flags >> 10) & 0x3F, 19) << i;
    EXPECT_FLOAT_EQ(static_cast<float>(Player(i).alpha), 0.6f) << "each sent with its own opacity " << i;
  }
  EXPECT_EQ(v.UndoList().size(), undo);
  v.Control<QToolButton>("SBtnApplyToAll")->click();

  // A diffuse colour the panel already shows is not applied again.
  const size_t before = v.UndoList().size();
  v.ApplyColour(static_cast<uint32_t>(v.CurMaterial().diffuse));
  EXPECT_EQ(v.UndoList().size(), before);
  v.SetRGBSpins(0x00FF00, true);
  EXPECT_EQ(v.CurMaterial().diffuse, 0x00FF00);
  EXPECT_EQ(Player(0).diffuse, 0x00FF00u);
  EXPECT_EQ(v.UndoList().size(), before + 1);
  // The RGB fields edit the colour being edited.
  v.Control<QSpinBox>("SpinB")->setValue(200);
  EXPECT_EQ(v.CurMaterial().diffuse, 0xC8FF00);

  // The gradient's marker: above the top white, below the bottom black.
  v.ShapeColorGradMouseDown(0);
  v.ShapeColorGradMouseMove(-10000);
  EXPECT_EQ(v.CurMaterial().diffuse, 0xFFFFFF);
  v.ShapeColorGradMouseMove(10000);
  EXPECT_EQ(v.CurMaterial().diffuse, 0x000000);

  // Backspace in the texture field removes the texture.
  v.mCopyMaterialClick();
  Select(2);
  auto* tex = v.Control<QLineEdit>("EditTexName");
  ASSERT_TRUE(tex->isEnabled());
  QTest::keyClick(tex, Qt::Key_Backspace);
  EXPECT_EQ(v.TextureList()[0], "");
  EXPECT_EQ(v.Player()->GetTexture(0), "");
  Item("mUndo")->trigger();
  EXPECT_EQ(v.TextureList()[0], nativePath("grass.png")) << "undo brings the texture back";

  // Paste keeps the target's texture index and only the source's refraction bits.
  const int32_t flags = v.CurMaterial().flags;
  Item("mPasteMaterial")->trigger();
  EXPECT_EQ(v.CurMaterial().texture, 0);
  EXPECT_EQ(v.CurMaterial().diffuse, 0x000000);
  EXPECT_EQ(v.CurMaterial().flags & 1, flags & 1) << "the textured bit stays the target's";
  EXPECT_EQ((v.CurMaterial().flags >> 10) & 0x3F, 19);

}

TEST_F(ViewerMaterialsOnScreenTest, PalettesChangeOnlyTheColoursTheyHold) {
  std::array<uint32_t, 256> colours{};
  colours.fill(0x123456);
  const std::string file = programDir() + "short.rgb";
  ASSERT_EQ(platform::WriteWholeFile(file, "255 0 0\r\n0\t255 0\r\n300 x -5\r\n1 2\r\n"), 0);
  ASSERT_TRUE(TfObjViewer::LoadPalette(colours, file));
  EXPECT_EQ(colours[0], 0x0000FFu);
  EXPECT_EQ(colours[1], 0x00FF00u);
  EXPECT_EQ(colours[2], 0x0000FFu) << "clamped, unreadable values 0";
  EXPECT_EQ(colours[3], 0x000201u);
  EXPECT_EQ(colours[4], 0x123456u);
  EXPECT_FALSE(TfObjViewer::LoadPalette(colours, programDir() + "none.rgb"));
  EXPECT_EQ(colours[0], 0x0000FFu);
}

}  // namespace
}  // namespace krvn
