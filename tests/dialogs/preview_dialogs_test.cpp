// The preview open dialog's column as the user browses (images, companion
// images, materials, bad files), thumbnails, and the image save dialog's
// settings and writing.
#include <filesystem>
#include <string>

#include <QtCore/QBuffer>
#include <QtGui/QImageWriter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "core/folders.h"
#include "core/settings.h"
#include "controls/image_save_dialog.h"
#include "controls/preview_open_dialog.h"
#include "support/krvn_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

std::string PreviewTestPng(const QColor& colour, int w = 60, int h = 40) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter(&buffer, "png").write(image);
  return bytes.toStdString();
}

std::string PreviewTestBmp(const QColor& colour) {
  QImage image(30, 30, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter(&buffer, "bmp").write(image);
  return bytes.toStdString();
}

class PreviewDialogsTest : public KrvnTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    KrvnTest::SetUp();
    setMessageTexts("KrvnWin.Msg", {{3959, "Images|*.bmp;*.png;*.jpg|"},
                                    {4145, ".kvd"},
                                    {3452, "|Bitmap|*.bmp|"},
                                    {3453, "JPEG|*.jpg;*.jpeg|"},
                                    {3454, "PNG|*.png|"},
                                    {3961, "GIF|*.gif|"},
                                    {3962, "TIFF|*.tif;*.tiff|"},
                                    {3963, "PCX|*.pcx|"},
                                    {3964, "EPS|*.eps|"},
                                    {3965, "TGA|*.tga"},
                                    {4344, "The image could not be saved"},
                                    {401, "Replace "},
                                    {96, "?"},
                                    {2671, "It exists."}});
  }
  // The colour in the middle of the preview picture; invalid when none.
  QColor shown(TPreviewOpenDialog& dialog, const std::string& relative) {
    dialog.SelectionChange(QString::fromStdString(nativePath(relative)));
    if (dialog.PreviewKind != kPreviewImage || dialog.FPicture.isNull()) return {};
    return dialog.FPicture.pixelColor(dialog.FPicture.width() / 2, dialog.FPicture.height() / 2);
  }
};

TEST_F(PreviewDialogsTest, TheColumnShowsTheFileOrItsCompanionImage) {
  writeFile("plan.xyz", "not an image");
  writeFile("plan.png", PreviewTestPng(Qt::red));
  writeFile("plan.BMP", PreviewTestBmp(Qt::blue));
  writeFile("photo.png", PreviewTestPng(Qt::green, 600, 300));
  TPreviewOpenDialog dialog;
  dialog.show();
  EXPECT_EQ(shown(dialog, "plan.xyz"), QColor(Qt::red)) << "the preview extension comes first";
  std::filesystem::remove(nativePath("plan.png"));
  EXPECT_EQ(shown(dialog, "plan.xyz"), QColor(Qt::blue));
  EXPECT_EQ(PreviewImageFor(path("plan.xyz")), path("plan.BMP"));

  // A large image is fitted into the column, keeping its aspect.
  EXPECT_EQ(shown(dialog, "photo.png"), QColor(Qt::green));
  const int side = dialog.FPaintBox->width();
  EXPECT_EQ(dialog.FPicture.width(), side);
  EXPECT_EQ(dialog.FPicture.height(), (side + 1) / 2);

  // An unchecked preview shows nothing; bad files show nothing either.
  dialog.ChkPreview->setChecked(false);
  EXPECT_FALSE(shown(dialog, "photo.png").isValid());
  dialog.ChkPreview->setChecked(true);
  writeFile("broken.png", "PNG? no");
  EXPECT_FALSE(shown(dialog, "broken.png").isValid());
  EXPECT_EQ(readFile("broken.png"), "PNG? no");
  EXPECT_FALSE(shown(dialog, "missing.png").isValid());
  writeFile("scene.o2c", "x");
  shown(dialog, "scene.o2c");
  EXPECT_EQ(dialog.PreviewKind, kPreviewScene);
  writeFile("plan.kvd", "x");
  shown(dialog, "plan.kvd");
  EXPECT_EQ(dialog.PreviewKind, kPreviewDrawing);
  EXPECT_TRUE(dialog.FViewModeCheck->isVisibleTo(&dialog));
}

TEST_F(PreviewDialogsTest, MaterialsShowTheirTextureOrColour) {
  TPreviewOpenDialog dialog;
  dialog.show();
  writeFile("nosection.ini", "[Material]\r\nName=Oak\r\n");
  EXPECT_FALSE(shown(dialog, "nosection.ini").isValid());
  EXPECT_EQ(dialog.PreviewKind, kPreviewNothing);
  writeFile("colour.ini", "[Material]\r\nName=Red\r\n[Red]\r\nRGBDiffus=1,0.5\r\n");
  shown(dialog, "colour.ini");
  EXPECT_EQ(dialog.PreviewKind, kPreviewNothing);
  const QImage painted = dialog.FPaintBox->grab().toImage();
  EXPECT_EQ(painted.pixelColor(5, 5), QColor(255, 128, 0));
}

TEST_F(PreviewDialogsTest, TheOlderDialogShowsNoMaterialButItsCompanionImage) {
  TPreviewOpenDialog dialog(nullptr, true);
  dialog.show();
  writeFile("colour.ini", "[Material]\r\nName=Red\r\n[Red]\r\nRGBDiffus=1,0.5\r\n");
  shown(dialog, "colour.ini");
  EXPECT_EQ(dialog.PreviewKind, kPreviewNothing);
  const QImage painted = dialog.FPaintBox->grab().toImage();
  EXPECT_NE(painted.pixelColor(5, 5), QColor(255, 128, 0)) << "no material colour";
  writeFile("colour.png", PreviewTestPng(Qt::red));
  EXPECT_EQ(shown(dialog, "colour.ini"), QColor(Qt::red));
  // Its column keeps its pixels whatever the configured width.
  Write_Ini_Integer("File Dialog", "Preview Width", 300);
  TPreviewOpenDialog older(nullptr, true);
  EXPECT_EQ(older.FPicturePanel->width(), kOldPreviewSide + 4);
}

TEST_F(PreviewDialogsTest, TheDefaultDrawingRowShowsTheIniAndLeavesItAlone) {
  Write_Ini_String("General", "DEFAULT_DRAWING_NAME", "Base.kvd");
  Write_Ini_Bool("General", "USE_DFLT_DWG", true);
  TPreviewOpenDialog dialog;
  dialog.AddDefaultDrawingRow();
  QWidget* row = dialog.FDefBtnPanel;
  dialog.AddDefaultDrawingRow();
  EXPECT_EQ(dialog.FDefBtnPanel, row) << "built once";
  dialog.show();
  EXPECT_EQ(dialog.DefaultDrawingName, GetPathFolder(PATH_DEFAULT_DWG, false) + "Base.kvd");
  EXPECT_TRUE(dialog.UseDefaultDrawing);
  EXPECT_TRUE(dialog.FDefCheck->isChecked());
  EXPECT_TRUE(dialog.FDefaultButton->isEnabled());
  dialog.FDefCheck->click();
  EXPECT_FALSE(dialog.UseDefaultDrawing);
  EXPECT_FALSE(dialog.FDefaultButton->isEnabled());
  EXPECT_FALSE(dialog.FDef_FName->isEnabled());
  dialog.reject();
  EXPECT_TRUE(Read_Ini_Bool("General", "USE_DFLT_DWG", false)) << "the caller stores the choice, not the dialog";
}

TEST_F(PreviewDialogsTest, ThumbnailsAreSmallAndCached) {
  writeFile("big.png", PreviewTestPng(Qt::darkCyan, 400, 300));
  QImage thumb;
  ASSERT_TRUE(TPreviewOpenDialog::LoadThumbnail(path("big.png"), thumb, nullptr, nullptr));
  EXPECT_EQ(thumb.size(), QSize(150, 113));
  std::filesystem::remove(nativePath("big.png"));
  QImage again;
  ASSERT_TRUE(TPreviewOpenDialog::LoadThumbnail(path("BIG.PNG"), again, nullptr, nullptr)) << "from the cache";
  EXPECT_EQ(again.size(), thumb.size());
  EXPECT_FALSE(TPreviewOpenDialog::LoadThumbnail(path("none.png"), again, nullptr, nullptr));
}

TEST_F(PreviewDialogsTest, QualitySettingsAndTheFilterFollowTheIni) {
  Write_Ini_String("ImageQuality", "LowJPEGQuality", "0");
  Write_Ini_String("ImageQuality", "LowJPEGSmooth", "150");
  Write_Ini_String("ImageQuality", "HighTIFFCompress", "packbits");
  TImageSaveDialog dialog;
  EXPECT_EQ(dialog.TiffCompression, 5);
  EXPECT_EQ(dialog.JpegQuality, 90);
  EXPECT_EQ(dialog.nameFilters().size(), 8);
  EXPECT_TRUE(dialog.selectedNameFilter().startsWith("PNG")) << "the preview extension's entry";
  dialog.LoadQuality(false);
  EXPECT_EQ(dialog.JpegQuality, 90) << "0 is out of range";
  EXPECT_EQ(dialog.JpegSmoothing, 90) << "150 is out of range";
  EXPECT_EQ(dialog.TiffCompression, 4);
  EXPECT_EQ(TiffCompressionCode(TiffCompressionIndex("FaxCCITT4")), 4);
  EXPECT_EQ(TiffCompressionCode(TiffCompressionIndex("")), 5);
}

TEST_F(PreviewDialogsTest, SaveImageWritesByTheExtension) {
  Write_Ini_String("ImageQuality", "HighTIFFCompress", "packbits");
  QImage shot(50, 20, QImage::Format_ARGB32);
  shot.fill(qRgb(10, 120, 230));
  TImageSaveDialog dialog(nullptr, shot);
  ASSERT_EQ(dialog.Image.format(), QImage::Format_RGB888);

  dialog.SaveFileName = path("shot");
  ASSERT_TRUE(dialog.SaveImage(true, false));
  EXPECT_EQ(readFile("shot.png").substr(1, 3), "PNG");

  dialog.SaveFileName = path("shot.tiff");
  ASSERT_TRUE(dialog.SaveImage(true, false));
  const std::string tiff = readFile("shot.tiff");
  ASSERT_EQ(tiff.substr(0, 2), "II");
  uint32_t ifd;
  std::memcpy(&ifd, tiff.data() + 4, 4);
  uint16_t count;
  std::memcpy(&count, tiff.data() + ifd, 2);
  int compression = -1;
  for (int i = 0; i < count; ++i) {
    uint16_t tag, value;
    std::memcpy(&tag, tiff.data() + ifd + 2 + 12 * i, 2);
    std::memcpy(&value, tiff.data() + ifd + 2 + 12 * i + 8, 2);
    if (tag == 259) compression = value;
  }
  EXPECT_EQ(compression, 32773);

  // A refused overwrite writes nothing; an unknown kind reports 4344.
  dialogAnswers = {platform::kMrNo};
  dialog.SaveFileName = path("shot.png");
  const std::string before = readFile("shot.png");
  EXPECT_FALSE(dialog.SaveImage(true, false));
  EXPECT_EQ(readFile("shot.png"), before);
  ASSERT_FALSE(dialogs.empty());
  EXPECT_EQ(dialogs.back().text, "Replace shot.png?\nIt exists.");
  dialog.SaveFileName = path("shot.xyz");
  EXPECT_FALSE(dialog.SaveImage(false, false));
  EXPECT_EQ(sink.numbers(platform::Panel::Error).back(), 4344);
  EXPECT_FALSE(std::filesystem::exists(nativePath("shot.xyz")));

  TImageSaveDialog empty;
  empty.SaveFileName = path("nothing.png");
  EXPECT_FALSE(empty.SaveImage(false, false));
}

}  // namespace
}  // namespace krvn::test
