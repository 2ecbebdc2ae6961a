// The desktop knows a saved drawing by the MIME type the package installs:
// by its extension, and by its signature when it carries another name.
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <filesystem>

#include "files/drawing_names.h"
#include "files/files_fixture.h"
#include "files/new_drawing.h"
#include "files/open_drawing.h"
#include "files/save_drawing.h"

namespace krvn::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDrawingType = "application/x-krvnwin-drawing";

class DrawingMimeTypeTest : public FilesTest {
 protected:
  // Runs a program with the temporary data folder as the user's; its
  // standard output, trimmed.
  std::string run(const QString& program, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", QString::fromStdString(dataHome.string()));
    env.insert("XDG_DATA_DIRS", "/usr/share");
    // The generic query, not one of a desktop's own tools.
    env.remove("XDG_CURRENT_DESKTOP");
    env.remove("DESKTOP_SESSION");
    p.setProcessEnvironment(env);
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput().trimmed().toStdString();
  }
  std::string fileType(const fs::path& file) {
    return run("xdg-mime", {"query", "filetype", QString::fromStdString(file.string())});
  }

  fs::path dataHome;
};

TEST_F(DrawingMimeTypeTest, SavedDrawingsAreKnownByExtensionAndSignature) {
  dataHome = fs::path(programDirNative()) / "xdg";
  const fs::path packages = dataHome / "mime" / "packages";
  fs::create_directories(packages);
  fs::copy_file(fs::path(KRVN_TEST_FIXTURES_DIR) / ".." / ".." / "packaging" / "krvnwin-mime.xml",
                packages / "krvnwin.xml");
  run("update-mime-database", {QString::fromStdString((dataHome / "mime").string())});

  // Saved as the program saves by default (compressed), and uncompressed.
  const std::string name = path("House.kvd");
  ASSERT_TRUE(CreateNewDrawing(WorkFileName(name)));
  keepActive();
  ASSERT_TRUE(FlushDrawing(false));
  ASSERT_EQ(WriteDrawingFile(name, ActiveAddrSpace()->fileName, false), 1);
  const fs::path saved = nativePath("House.kvd");
  const fs::path work = platform::ToNativePath(ActiveAddrSpace()->fileName);

  EXPECT_EQ(fileType(saved), kDrawingType);
  for (const fs::path& source : {saved, work}) {
    const fs::path renamed = fs::path(programDirNative()) / ("copy-of-" + source.filename().string() + ".bin");
    fs::copy_file(source, renamed);
    EXPECT_EQ(fileType(renamed), kDrawingType) << source;
  }
  // A file of another kind is not taken for a drawing.
  writeFile("notes.bin", std::string(200, 'x'));
  EXPECT_NE(fileType(nativePath("notes.bin")), kDrawingType);
}

}  // namespace
}  // namespace krvn::test
