// Toolbar icons: the size rule, where an icon comes from (the toolbar folder
// or the built-in set), sizing and centring, bitmap conversion, the icon
// list's cache, and the built-in set against what the main window's toolbars
// ask of it.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtWidgets/QToolBar>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/settings.h"
#include "dialogs/config/toolbars_page.h"
#include "platform/toolbar_icons.h"
#include "platform/toolbar_image_list.h"
#include "shell/main_window.h"
#include "shell/toolbar_builtin.h"
#include "shell/toolbar_status.h"
#include "shell/toolbar_user.h"
#include "shell/toolbars.h"
#include "support/krvn_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class ToolbarIconsTest : public KrvnTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    KrvnTest::SetUp();
    std::filesystem::create_directories(nativePath("Icons"));
  }
  // A plain square image of one colour in the icon folder.
  void WriteImage(const std::string& name, int size, QRgb colour, const char* format = "PNG") const {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(nativePath("Icons/" + name)), format));
  }
  std::string folder() const { return path("Icons/"); }
};

TEST_F(ToolbarIconsTest, IconSizeFromTheSettings) {
  const std::pair<int, int> cases[] = {{0, 16}, {1, 16}, {16, 16}, {17, 24}, {24, 24}, {25, 32},
                                       {33, 40}, {40, 40}, {41, 48}, {100, 48}, {-7, 16}};
  for (const auto& [value, size] : cases) {
    Write_Ini_Integer("KeyFile", "IconSize", value);
    icon_size_init();
    EXPECT_EQ(icon_size_get(), size) << value;
  }
  Ini_DeleteKey("KeyFile", "IconSize");
  icon_size_init();
  EXPECT_EQ(icon_size_get(), 16);
  Write_Ini_String("KeyFile", "IconSize", "big");
  icon_size_init();
  EXPECT_EQ(icon_size_get(), 16);
}

TEST_F(ToolbarIconsTest, BuiltInIconsAtEverySize) {
  for (const char* name : {"STD_Save", "std_save", "Nearest", "Letter_K", "_Default", "KTB_Context"})
    EXPECT_TRUE(platform::BuiltInIconExists(name)) << name;
  // Sizes the set carries come as they are; 40 centres the 16-pixel icon on
  // a transparent border.
  for (int size : {16, 24, 32, 40, 48}) {
    const QImage image = platform::IconLoad("STD_Save", folder(), size, false, false);
    ASSERT_EQ(image.size(), QSize(size, size)) << size;
  }
  const QImage exact16 = platform::IconLoad("STD_Save", folder(), 40, true, false);
  ASSERT_EQ(exact16.size(), QSize(16, 16));
  const QImage at40 = platform::IconLoad("STD_Save", folder(), 40, false, false);
  EXPECT_EQ(qAlpha(at40.pixel(5, 5)), 0);
  EXPECT_EQ(at40.pixel(12 + 8, 12 + 8), exact16.convertToFormat(QImage::Format_ARGB32).pixel(8, 8));
  // An unknown name gives the default icon.
  EXPECT_EQ(platform::IconLoad("NoSuchIcon", folder(), 16, false, false),
            platform::IconLoad("_Default", folder(), 16, false, false));
}

TEST_F(ToolbarIconsTest, UserFilesAndWhereTheyWin) {
  // A user's icon of a built-in name wins only with external icons first.
  WriteImage("STD_SAVE.PNG", 16, qRgb(255, 0, 0));
  EXPECT_NE(platform::IconLoad("STD_Save", folder(), 16, false, false).pixel(8, 8), qRgb(255, 0, 0));
  EXPECT_EQ(platform::IconLoad("STD_Save", folder(), 16, false, true).pixel(8, 8), qRgb(255, 0, 0));
  // A name the set does not carry is taken from the folder anyway, its
  // sized variant first.
  WriteImage("MYICON.PNG", 16, qRgb(0, 255, 0));
  WriteImage("MYICON24.PNG", 24, qRgb(0, 0, 255));
  EXPECT_EQ(platform::IconLoad("myicon", folder(), 24, false, false).pixel(12, 12), qRgb(0, 0, 255));
  EXPECT_EQ(platform::IconLoad("MyIcon.png", folder(), 16, false, false).pixel(8, 8), qRgb(0, 255, 0));
  // Larger images are scaled into the square.
  WriteImage("HUGE.PNG", 64, qRgb(9, 9, 9));
  EXPECT_EQ(platform::IconLoad("Huge", folder(), 16, false, false).size(), QSize(16, 16));
  // An absolute path names its own folder.
  EXPECT_EQ(platform::IconLoad(path("Icons/MYICON.PNG"), path("elsewhere/"), 16, false, false).pixel(8, 8),
            qRgb(0, 255, 0));
}

TEST_F(ToolbarIconsTest, BitmapIsConvertedOnceBesideIt) {
  WriteImage("Brick.bmp", 16, qRgb(128, 64, 0), "BMP");
  const QImage image = platform::IconLoad("BRICK", folder(), 16, false, false);
  EXPECT_EQ(image.pixel(8, 8), qRgb(128, 64, 0));
  EXPECT_TRUE(std::filesystem::exists(nativePath("Icons/Brick.png")) ||
              std::filesystem::exists(nativePath("Icons/BRICK.png")));
  // A damaged file counts as missing.
  writeFile("Icons/BROKEN.PNG", "not a picture");
  EXPECT_EQ(platform::IconLoad("Broken", folder(), 16, false, false),
            platform::IconLoad("_Default", folder(), 16, false, false));
}

TEST_F(ToolbarIconsTest, IconListLoadsEachNameOnce) {
  QToolBar bar;
  platform::TUserImageList list(&bar, {16, false, folder()});
  const int a = list.IconIndex("STD_Cut");
  EXPECT_EQ(list.IconIndex("std_cut"), a);
  EXPECT_EQ(list.IconIndex("  STD_CUT "), a);
  const int d = list.IconIndex("");
  EXPECT_EQ(list.IconIndex("_default"), d);
  EXPECT_EQ(list.ImageCount(), 2);
}

TEST_F(ToolbarIconsTest, FreeItemsKeepsPlainButtons) {
  QToolBar bar;
  platform::TUserImageList list(&bar, {16, false, folder()});
  list.AddButton(0, 1, nullptr, "STD_Cut", "one");
  list.InsertSeparator(1);
  list.AddDropDown(2, 2, nullptr, "STD_Copy", "two", true);
  list.AddSubItem(2, 2, nullptr, "STD_Paste", "child", 3);
  list.AddButton(3, 4, nullptr, "STD_Undo", "four");
  ASSERT_EQ(list.ItemCount(), 4);
  list.FreeItems();
  ASSERT_EQ(list.ItemCount(), 2);
  EXPECT_EQ(platform::TUserImageList::Tag(list.Item(0)), 1);
  EXPECT_EQ(platform::TUserImageList::Tag(list.Item(1)), 4);
  // The next fill reuses them and hides what it does not need.
  list.AddButton(0, 7, nullptr, "STD_Redo", "again");
  list.HideFrom(1);
  EXPECT_EQ(list.ItemCount(), 2);
  EXPECT_EQ(platform::TUserImageList::Tag(list.Item(0)), 7);
  EXPECT_FALSE(list.Item(1)->isVisible());
}

// The sizes the program carries a picture of; 40 is the 16-pixel one centred.
constexpr int kCarriedSizes[] = {16, 24, 32, 48};

// What a picture on a clear ground is, not a tile: its corners and a share
// of it transparent, and no one colour covering half of it.
std::string GroundFault(const QImage& icon) {
  const QImage image = icon.convertToFormat(QImage::Format_ARGB32);
  const int all = image.width() * image.height();
  int clear = 0;
  std::map<QRgb, int> colours;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (qAlpha(p) == 0)
        ++clear;
      else if (qAlpha(p) == 255)
        ++colours[p];
    }
  if (clear * 8 < all) return "less than an eighth of it is clear";
  for (const auto& [colour, count] : colours)
    if (count * 2 > all) return "one colour covers half of it";
  for (const QPoint corner : {QPoint(0, 0), QPoint(image.width() - 1, 0), QPoint(0, image.height() - 1),
                              QPoint(image.width() - 1, image.height() - 1)})
    if (qAlpha(image.pixel(corner)) != 0) return "a corner is not clear";
  return {};
}

class ToolbarIconSetTest : public RealWindowTest {
 protected:
  // A toolbar folder without files: the built-in set answers.
  std::string folder() const { return path("NoIcons/"); }
  // Every icon list of the main window's toolbars, by toolbar, once the
  // window has filled them.
  std::vector<std::pair<std::string, const platform::TUserImageList*>> Lists() {
    TMainToolbars* bars = mainWindow().Toolbars();
    std::vector<std::pair<std::string, const platform::TUserImageList*>> lists = {
        {"standard", bars->Standard()},   {"context", bars->Context()},     {"view", bars->View()},
        {"snap", bars->Snap()},           {"status", bars->Status()},       {"types", bars->Types()},
        {"navigation", bars->Navigation()}, {"projection", bars->Projection()}, {"rendering", bars->Rendering()},
        {"letters", bars->Letters()},     {"letter icons", bars->LetterIcons()}};
    for (int i = 0; i < 4; ++i) lists.emplace_back("toolbar file " + std::to_string(i), bars->Icon(i));
    return lists;
  }
};

TEST_F(ToolbarIconSetTest, EveryIconTheToolbarsAskForIsAPictureOfItsOwnAtEverySize) {
  std::vector<std::string> asked;
  int lists = 0;
  for (const auto& [toolbar, list] : Lists()) {
    if (!list) continue;
    ++lists;
    const std::vector<std::string>& names = list->IconNames();
    asked.insert(asked.end(), names.begin(), names.end());
    // Two buttons of one toolbar never share a picture, nor two icons one
    // toolbar loaded for its buttons and lists.
    if (QToolBar* bar = list->Toolbar()) {
      std::vector<std::pair<QString, QImage>> faces;
      for (QAction* a : bar->actions())
        if (a->isVisible() && !a->isSeparator() && !a->icon().isNull())
          faces.emplace_back(a->toolTip(), a->icon().pixmap(QSize(16, 16)).toImage());
      for (size_t i = 0; i < faces.size(); ++i)
        for (size_t j = i + 1; j < faces.size(); ++j)
          EXPECT_NE(faces[i].second, faces[j].second)
              << toolbar << ": " << faces[i].first.toStdString() << " and " << faces[j].first.toStdString();
    }
    for (size_t i = 0; i < names.size(); ++i)
      for (size_t j = i + 1; j < names.size(); ++j)
        EXPECT_NE(platform::IconLoad(names[i], folder(), 16, true, false),
                  platform::IconLoad(names[j], folder(), 16, true, false))
            << toolbar << ": " << names[i] << " and " << names[j];
  }
  ASSERT_GE(lists, 10);
  // The configuration dialog shows the toolbars' icons by these names.
  for (const char* name : ToolbarIconName) asked.emplace_back(name);
  ASSERT_GT(asked.size(), 100u);
  const QImage fallback = platform::IconLoad("_Default", folder(), 16, true, false);
  for (const std::string& name : asked) {
    EXPECT_TRUE(platform::BuiltInIconExists(name)) << name;
    if (name != "_DEFAULT" && name != "_default") {
      EXPECT_NE(platform::IconLoad(name, folder(), 16, true, false), fallback) << name;
    }
    for (const int size : kCarriedSizes) {
      const std::string sized = name + platform::IconSizeSuffix(size);
      ASSERT_TRUE(platform::BuiltInIconExists(sized)) << sized;
      const QImage image = platform::IconLoad(name, folder(), size, false, false);
      ASSERT_EQ(image.size(), QSize(size, size)) << sized;
      EXPECT_EQ(GroundFault(image), "") << sized;
    }
  }
}

TEST_F(ToolbarIconsTest, EachSizeIsDrawnForItselfNotScaledUp) {
  // A picture drawn for its size has edges of partial cover; one scaled up
  // by whole pixels from 16 holds only blocks of equal pixels.
  for (const char* name : {"Arc", "STD_Save", "EndPnt", "Wall"}) {
    const QImage small = platform::IconLoad(name, folder(), 16, true, false).convertToFormat(QImage::Format_ARGB32);
    const QImage big = platform::IconLoad(name, folder(), 32, false, false).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(big.size(), QSize(32, 32)) << name;
    EXPECT_NE(big, small.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::FastTransformation)) << name;
  }
}

}  // namespace
}  // namespace krvn::test
