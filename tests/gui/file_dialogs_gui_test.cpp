// The file dialogs in the real window, each reached as a user reaches it:
// File > Open drawing the miniature of a drawing saved without a picture,
// File > New starting from the default drawing chosen in its row,
// Insert > Symbol showing the chosen symbol in the newer and the older form
// of the preview dialog, and File > Save as Bitmap writing through the image
// save dialog.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QImageReader>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/settings.h"
#include "dialogs/door_style_dialog.h"
#include "controls/file_name_input.h"
#include "controls/image_save_dialog.h"
#include "controls/preview_open_dialog.h"
#include "dialogs/window_style_dialog.h"
#include "dialogs/xref_manager_dialog.h"
#include <QtWidgets/QListWidget>
#include "gui/xref_gui_fixture.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "shell/drawform.h"
#include "shell/drawing_windows.h"
#include "shell/symbol_browser_frame.h"
#include <QtGui/QAction>

namespace krvn::test {
namespace {

std::string FileBytes(const std::string& native) {
  std::ifstream in(native, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Pixels of the image other than its top-left pixel, and the lowest row
// holding one (-1 when none).
int InkBelowCorner(const QImage& image, int& lowestRow) {
  const QRgb corner = image.pixel(0, 0);
  int ink = 0;
  lowestRow = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != corner) {
        ++ink;
        lowestRow = y;
      }
  return ink;
}

class FileDialogsGuiTest : public XrefGuiFixture {
 protected:
  // Runs fn on every modal dialog of the class that shows while the case
  // runs and is not outer (a chooser opened from outer), up to count times.
  template <typename Dialog>
  static void whenChooserShows(QWidget* outer, int count, std::function<void(Dialog*, int)> fn) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    auto seen = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, outer, count, fn, seen] {
      auto* w = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
      if (!w || w == outer || w->property("answered").toBool()) return;
      w->setProperty("answered", true);
      const int n = (*seen)++;
      if (*seen >= count) {
        timer->stop();
        timer->deleteLater();
      }
      fn(w, n);
    });
    timer->start();
  }

  // Shift+F3 of the door or window command (started by its menu item, in a
  // new drawing of the name) shows the style dialog; with the style's part
  // on, switching its user-defined symbol on asks for the symbol file, in
  // the preview dialog. kind names the command in the failure messages.
  template <typename StyleDialog>
  void expectStyleSymbolInPreview(const std::string& drawing, const char* menuItem, const std::string& kind,
                                  TStyleCheckBox* StyleDialog::*part, TStyleCheckBox* StyleDialog::*userDefined) {
    ASSERT_NE(newDrawing(drawing), nullptr);
    SetSavevarSmartWalls(true);
    menu(menuItem);
    settle();
    bool styled = false, preview = false, symbols = false;
    whenModalShows([&](QWidget* w) {
      auto* style = dynamic_cast<StyleDialog*>(w);
      ASSERT_NE(style, nullptr) << "Shift+F3 of the " << kind << " command shows the " << kind << " style dialog";
      styled = true;
      if (!(style->*part)->isChecked()) (style->*part)->Click();
      if ((style->*userDefined)->isChecked()) (style->*userDefined)->Click();
      whenChooserShows<QFileDialog>(style, 1, [&](QFileDialog* chooser, int) {
        preview = dynamic_cast<TPreviewOpenDialog*>(chooser) != nullptr;
        symbols = chooser->nameFilters().join(';').contains(QStringLiteral("*.ksf"));
        static_cast<QDialog*>(chooser)->reject();
      });
      (style->*userDefined)->Click();
      static_cast<QDialog*>(style)->reject();
    });
    key(Qt::Key_F3, Qt::ShiftModifier);
    settle();
    key(Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(styled);
    EXPECT_TRUE(preview) << "the " << kind << " symbol is chosen in the preview dialog";
    EXPECT_TRUE(symbols);
  }

  // Clicks the file of that name in the dialog's list once the folder,
  // which is read in the background, lists it.
  static void clickListed(QFileDialog* dialog, const QString& name) {
    auto* list = dialog->findChild<QListView*>("listView");
    ASSERT_NE(list, nullptr);
    QModelIndex item;
    for (int i = 0; i < 500 && !item.isValid(); ++i) {
      QTest::qWait(10);
      for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
        const QModelIndex at = list->model()->index(row, 0, list->rootIndex());
        if (at.data().toString() == name) item = at;
      }
    }
    ASSERT_TRUE(item.isValid()) << name.toStdString() << " is listed";
    QTest::qWait(20);
    list->scrollTo(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(item).center());
    settle();
  }
};

TEST_F(FileDialogsGuiTest, FileOpenDrawsTheMiniatureOfADrawingSavedWithoutAPictureAndChangesNothing) {
  SaveLineDrawing(QPoint(200, 300), QPoint(400, 300));
  const std::string file = drawingFile("B.kvd");
  ASSERT_FALSE(QFileInfo::exists(QString::fromStdString(drawingFile("B.png")))) << "no picture beside it";
  const std::string bytes = FileBytes(file);
  const QImage before = screen();
  TDrawform* const open = window();
  int ink = 0, lowest = -1, height = 0;
  uint8_t kind = 0;
  bool turned = false;
  whenModalShows([&](QWidget* w) {
    auto* dialog = dynamic_cast<TPreviewOpenDialog*>(w);
    ASSERT_NE(dialog, nullptr) << "File > Open shows the preview dialog";
    clickListed(dialog, "B.kvd");
    kind = dialog->PreviewKind;
    const QImage shown = dialog->FPaintBox->grab().toImage();
    height = shown.height();
    ink = InkBelowCorner(shown, lowest);
    // The isometric switch turns the miniature.
    ASSERT_TRUE(dialog->FViewModeCheck->isVisible());
    QTest::mouseClick(dialog->FViewModeCheck, Qt::LeftButton, Qt::NoModifier,
                      QPoint(5, dialog->FViewModeCheck->height() / 2));
    settle();
    turned = dialog->Isometric && dialog->FPaintBox->grab().toImage() != shown;
    static_cast<QDialog*>(dialog)->reject();
  });
  menu("mOpen");
  EXPECT_EQ(kind, kPreviewDrawing);
  EXPECT_GT(ink, 20) << "the line is drawn in the column";
  EXPECT_GT(lowest, height * 3 / 4) << "a wide drawing stands on the bottom of the column";
  EXPECT_TRUE(turned) << "the isometric switch draws the miniature turned";
  EXPECT_EQ(FileBytes(file), bytes) << "the file is only read";
  // The saved drawing is compressed: it was unpacked into a passing file.
  for (const auto& entry :
       std::filesystem::directory_iterator(platform::ToNativePath(GetPathFolder(PATH_SWAP, false))))
    EXPECT_EQ(entry.path().filename().string().rfind("preview$", 0), std::string::npos) << entry.path();
  EXPECT_EQ(window(), open);
  settle();
  EXPECT_EQ(screen(), before) << "the open drawing is drawn as before";
}

TEST_F(FileDialogsGuiTest, FileNewWithTheDefaultDrawingRowMakesACopyOfTheChosenDrawing) {
  const Line line = SaveLineDrawing(QPoint(200, 300), QPoint(400, 300));
  {
    std::ofstream notes(drawingFile("notes.txt"));
    notes << "not a drawing";
  }
  std::vector<std::string> boxes;
  platform::SetMessageDialogHandler([&](const std::string& text, int, int) {
    boxes.push_back(text);
    return static_cast<int>(platform::kMrOk);
  });
  bool disabledAtFirst = false;
  std::string shownName;
  whenModalShows([&](QWidget* w) {
    auto* dialog = dynamic_cast<TPreviewOpenDialog*>(w);
    ASSERT_NE(dialog, nullptr) << "File > New shows the preview dialog";
    ASSERT_NE(dialog->FDefBtnPanel, nullptr) << "with the default-drawing row";
    disabledAtFirst = !dialog->FDefaultButton->isEnabled();
    QTest::mouseClick(dialog->FDefCheck, Qt::LeftButton, Qt::NoModifier, QPoint(5, dialog->FDefCheck->height() / 2));
    EXPECT_TRUE(dialog->FDefaultButton->isEnabled());
    // The chooser: a file that is no drawing is refused and the chooser
    // comes again; then the drawing.
    whenChooserShows<TPreviewOpenDialog>(dialog, 2, [&](TPreviewOpenDialog* chooser, int n) {
      chooser->selectFile(QString::fromStdString(drawingFile(n == 0 ? "notes.txt" : "B.kvd")));
      static_cast<QDialog*>(chooser)->accept();
    });
    QTest::mouseClick(dialog->FDefaultButton, Qt::LeftButton);
    shownName = dialog->FDef_FName->text().toStdString();
    dialog->selectFile(QString::fromStdString(drawingFile("C.kvd")));
    static_cast<QDialog*>(dialog)->accept();
  });
  menu("mNew");
  platform::SetMessageDialogHandler(nullptr);
  EXPECT_TRUE(disabledAtFirst) << "the button waits for the check box";
  ASSERT_EQ(boxes.size(), 1u) << "the text file is refused once";
  EXPECT_NE(boxes[0].find("notes.txt"), std::string::npos) << boxes[0];
  EXPECT_NE(shownName.find("B.kvd"), std::string::npos) << shownName;
  ASSERT_NE(window(), nullptr);
  EXPECT_NE(window()->Caption().find("C.kvd"), std::string::npos) << window()->Caption();
  settle();
  EXPECT_GT(inkAlong(screen(), pixelOf(line.p1), pixelOf(line.p2)), 0.8) << "the new drawing holds B's line";
}

TEST_F(FileDialogsGuiTest, InsertSymbolShowsTheChosenSymbolInTheNewerAndTheOlderDialog) {
  ASSERT_NE(newDrawing("S.kvd"), nullptr);
  const QString chair = QString::fromStdString(nativePath("Support Files/Symbols/Furniture/Chair.ksf"));
  ASSERT_TRUE(QFileInfo::exists(chair)) << chair.toStdString();
  // A wider column than the older dialog's fixed one.
  Write_Ini_Integer("File Dialog", "Preview Width", 200);
  for (const bool old : {false, true}) {
    Write_Ini_Bool("General", "Old File Dialogs", old);
    bool oldStyle = !old;
    int ink = 0, lowest = -1, column = 0;
    whenModalShows([&](QWidget* w) {
      auto* dialog = dynamic_cast<TPreviewOpenDialog*>(w);
      ASSERT_NE(dialog, nullptr) << "symbols are chosen in the preview dialog";
      oldStyle = dialog->OldStyle;
      column = dialog->FPicturePanel->width();
      dialog->setDirectory(QFileInfo(chair).absolutePath());
      clickListed(dialog, "Chair.ksf");
      ink = InkBelowCorner(dialog->FPaintBox->grab().toImage(), lowest);
      static_cast<QDialog*>(dialog)->reject();
    });
    menu("mInsertSymbol");
    EXPECT_EQ(oldStyle, old);
    EXPECT_EQ(column, old ? kOldPreviewSide + 4 : 204) << "old " << old;
    EXPECT_GT(ink, 20) << "the chair shows in the column, old " << old;
    key(Qt::Key_F10, Qt::ShiftModifier);
    settle();
  }
  Write_Ini_Bool("General", "Old File Dialogs", false);
}

TEST_F(FileDialogsGuiTest, SaveAsBitmapShowsThePictureAndWritesTheFormatOfTheName) {
  SaveLineDrawing(QPoint(200, 300), QPoint(400, 300));
  bool pictured = false;
  whenModalShows([&](QWidget* w) {
    auto* dialog = dynamic_cast<TImageSaveDialog*>(w);
    ASSERT_NE(dialog, nullptr) << "File > Save as Bitmap shows the image save dialog";
    settle();
    pictured = !dialog->FPicture.isNull();
    // The name put over the offered one, then Enter. Typed keys would open
    // the name's completion list, which takes the Return on a slow machine.
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(drawingFile("shot.tif")));
    QTest::keyClick(name, Qt::Key_Return);
  });
  menu("mSaveAsBitmap");
  EXPECT_TRUE(pictured) << "the picture to save shows in the column";
  QImageReader reader(QString::fromStdString(drawingFile("shot.tif")));
  EXPECT_EQ(reader.format(), QByteArray("tiff"));
  const QImage written = reader.read();
  EXPECT_EQ(written.size(), canvas()->size());
}

// A TGA file read by ImageMagick, which takes the rows in file order, shows
// the drawing's line on the canvas's row, not mirrored to the other half.
TEST_F(FileDialogsGuiTest, SaveAsBitmapWritesATgaThatImageMagickShowsUpright) {
  // A line in the upper half only: a picture turned upside down differs.
  SaveLineDrawing(QPoint(200, 120), QPoint(400, 120));
  const std::string tga = drawingFile("shot.tga");
  const QImage shown = screen().convertToFormat(QImage::Format_RGB32);
  whenModalShows([&](QWidget* w) {
    auto* dialog = dynamic_cast<TImageSaveDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    settle();
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(tga));
    QTest::keyClick(name, Qt::Key_Return);
  });
  menu("mSaveAsBitmap");
  ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(tga)));
  const std::string png = tga + ".png";
  ASSERT_EQ(std::system(("convert '" + tga + "' '" + png + "'").c_str()), 0);
  const QImage read = QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(read.size(), shown.size());
  const auto differing = [&](const QImage& a) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != shown.pixel(x, y);
    return n;
  };
  // The canvas shows the snap marker, which the saved picture leaves out.
  EXPECT_LT(2 * differing(read), differing(read.mirrored(false, true)))
      << "ImageMagick shows the canvas the right way up";
}

TEST_F(FileDialogsGuiTest, TheReferenceManagersRedefineAsksInThePreviewDialogWithTheDrawingsMiniature) {
  SaveLineDrawing(QPoint(200, 300), QPoint(400, 300));
  PlaceReferenceOfB();
  if (HasFailure()) return;
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  bool asked = false;
  int ink = 0, lowest = -1;
  whenModalShows([&](QWidget* w) {
    auto* mgr = dynamic_cast<TXRefMgr*>(w);
    ASSERT_NE(mgr, nullptr);
    mgr->XrefListBox->item(0)->setSelected(true);
    whenChooserShows<TPreviewOpenDialog>(mgr, 1, [&](TPreviewOpenDialog* chooser, int) {
      asked = true;
      chooser->setDirectory(QString::fromStdString(drawingFile("")));
      clickListed(chooser, "B.kvd");
      ink = InkBelowCorner(chooser->FPaintBox->grab().toImage(), lowest);
      static_cast<QDialog*>(chooser)->reject();
    });
    mgr->RedefineButton->click();
    mgr->reject();
  });
  menu("mXrefManager");
  settle();
  EXPECT_TRUE(asked) << "Redefine asks in the preview dialog";
  EXPECT_GT(ink, 20) << "B's line shows in the column";
}

TEST_F(FileDialogsGuiTest, TheSymbolBrowsersTemplateItemAsksInThePreviewDialog) {
  ASSERT_NE(newDrawing("T.kvd"), nullptr);
  menu("mSymbolBrowser");
  TFrameSymBrowse* browser = SymBrowser();
  ASSERT_NE(browser, nullptr);
  auto* item = browser->findChild<QAction*>(QStringLiteral("TBXItemTemplate"));
  ASSERT_NE(item, nullptr);
  bool preview = false, templates = false;
  whenModalShows([&](QWidget* w) {
    auto* dialog = dynamic_cast<TPreviewOpenDialog*>(w);
    preview = dialog != nullptr;
    if (auto* files = qobject_cast<QFileDialog*>(w))
      templates = files->nameFilters().join(';').contains(QStringLiteral("*.ktp"));
    static_cast<QDialog*>(w)->reject();
  });
  item->trigger();
  settle();
  EXPECT_TRUE(preview) << "templates are chosen in the preview dialog";
  EXPECT_TRUE(templates);
}

TEST_F(FileDialogsGuiTest, TheDoorStylesOwnSymbolIsChosenInThePreviewDialog) {
  expectStyleSymbolInPreview<TFSmartDoorStyle>("D.kvd", "mDoor", "door", &TFSmartDoorStyle::ChkDoDoor,
                                               &TFSmartDoorStyle::ChkUser_Defined_Door);
}

TEST_F(FileDialogsGuiTest, TheWindowStylesOwnSymbolIsChosenInThePreviewDialog) {
  expectStyleSymbolInPreview<TFSmartWindowStyle>("W.kvd", "mKVWindow", "window", &TFSmartWindowStyle::ChkDoSash,
                                                 &TFSmartWindowStyle::ChkUser_Defined_Window);
}

// The file-name input gives the drawing its per-drawing state back after
// the dialog, whatever the dialog's previews did to it.
TEST_F(FileDialogsGuiTest, TheFileNameInputGivesTheDrawingItsStateBackAfterTheDialog) {
  ASSERT_NE(newDrawing("K.kvd"), nullptr);
  const int32_t colour = StateRec.props.color;
  bool asked = false;
  SetFileDialogRunner([&](const FileDialogQuestion& q, std::string&, int32_t&) {
    asked = q.kind == FileDialogKind::PreviewOpen;
    StateRec.props.color = colour + 1;  // as a preview borrowing the state might
    return false;
  });
  menu("mInsertSymbol");
  SetFileDialogRunner(nullptr);
  key(Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_TRUE(asked) << "symbols are asked for in the preview dialog";
  EXPECT_EQ(StateRec.props.color, colour);
}

}  // namespace
}  // namespace krvn::test
