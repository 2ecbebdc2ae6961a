// The desktop's recently used documents: the bookmark file other programs
// share with us keeps everything of theirs, holds each of our documents
// once, and is left alone when it cannot be read.
#include <gtest/gtest.h>

#include <QtCore/QXmlStreamReader>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "platform/recent_documents.h"

namespace krvn::platform {
namespace {

RecentDocument Doc(const std::string& uri, const std::string& stamp = "2026-12-16T13:20:00.000Z") {
  return {uri, "application/octet-stream", "Korvane 21", "'krvnwin %f'", stamp};
}

// Each bookmark's href in order; empty when the text is no well-formed file.
std::vector<std::string> Hrefs(const std::string& xbel) {
  std::vector<std::string> out;
  QXmlStreamReader r(QByteArray::fromStdString(xbel));
  while (!r.atEnd()) {
    r.readNext();
    if (r.isStartElement() && r.name() == QLatin1String("bookmark"))
      out.push_back(r.attributes().value(QStringLiteral("href")).toString().toStdString());
  }
  if (r.hasError()) return {};
  return out;
}

constexpr const char* kOthers =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<xbel version=\"1.0\"\n"
    "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
    "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
    "  <!-- kept by the desktop -->\n"
    "  <bookmark href=\"file:///home/u/Letter.odt\" added=\"2025-01-01T00:00:00Z\" modified=\"2025-01-01T00:00:00Z\" "
    "visited=\"2025-01-01T00:00:00Z\">\n"
    "    <info><metadata owner=\"http://freedesktop.org\"><mime:mime-type type=\"application/vnd.oasis.opendocument.text\"/>"
    "<bookmark:applications><bookmark:application name=\"Writer\" exec=\"&apos;writer %u&apos;\" "
    "modified=\"2025-01-01T00:00:00Z\" count=\"3\"/></bookmark:applications></metadata></info>\n"
    "  </bookmark>\n"
    "  <bookmark href=\"file:///home/u/Plan.kvd\" added=\"2025-02-01T00:00:00Z\" modified=\"2025-02-01T00:00:00Z\" "
    "visited=\"2025-02-01T00:00:00Z\"><info><metadata owner=\"http://freedesktop.org\"/></info></bookmark>\n"
    "</xbel>\n";

TEST(RecentDocumentsTest, ANewFileHoldsTheDocumentAndReadsBack) {
  std::string out;
  ASSERT_TRUE(EnterRecentDocument("", Doc("file:///home/u/Plan.kvd"), out));
  EXPECT_EQ(Hrefs(out), std::vector<std::string>{"file:///home/u/Plan.kvd"});
  EXPECT_NE(out.find("xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\""), std::string::npos);
  EXPECT_NE(out.find("<bookmark:application name=\"Korvane 21\" exec=\"'krvnwin %f'\""), std::string::npos)
      << out;
  EXPECT_NE(out.find("<mime:mime-type type=\"application/octet-stream\"/>"), std::string::npos);
}

TEST(RecentDocumentsTest, OtherProgramsEntriesStayAndOursIsHeldOnce) {
  std::string once, twice;
  ASSERT_TRUE(EnterRecentDocument(kOthers, Doc("file:///home/u/Plan.kvd"), once));
  EXPECT_EQ(Hrefs(once), (std::vector<std::string>{"file:///home/u/Letter.odt", "file:///home/u/Plan.kvd"}));
  EXPECT_NE(once.find("<!-- kept by the desktop -->"), std::string::npos);
  EXPECT_NE(once.find("name=\"Writer\" exec=\"'writer %u'\""), std::string::npos) << once;
  EXPECT_EQ(once.find("2025-02-01"), std::string::npos);  // our earlier entry was replaced
  // A second document joins; entering again changes nothing but the order.
  ASSERT_TRUE(EnterRecentDocument(once, Doc("file:///home/u/B%20C.kvd"), twice));
  std::string again;
  ASSERT_TRUE(EnterRecentDocument(twice, Doc("file:///home/u/Plan.kvd"), again));
  EXPECT_EQ(Hrefs(again), (std::vector<std::string>{"file:///home/u/Letter.odt", "file:///home/u/B%20C.kvd",
                                                    "file:///home/u/Plan.kvd"}));
  // Written again and again, the file does not grow.
  std::string third;
  ASSERT_TRUE(EnterRecentDocument(again, Doc("file:///home/u/Plan.kvd"), third));
  EXPECT_EQ(third, again);
}

TEST(RecentDocumentsTest, AFileThatIsNoBookmarkFileIsLeftAlone) {
  for (const char* bad : {"not xml at all", "<xbel><bookmark href=\"x\"></xbel>", "<other/>",
                          "<?xml version=\"1.0\"?>"}) {
    std::string out = "untouched";
    EXPECT_FALSE(EnterRecentDocument(bad, Doc("file:///a.kvd"), out)) << bad;
    EXPECT_EQ(out, "untouched");
  }
}

// A data folder of the test's own, named by $XDG_DATA_HOME while it lives.
class DataFolder {
 public:
  explicit DataFolder(const std::string& name)
      : dir_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(dir_);
    const char* before = std::getenv("XDG_DATA_HOME");
    had_ = before != nullptr;
    if (had_) saved_ = before;
    ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
  }
  ~DataFolder() {
    if (had_)
      ::setenv("XDG_DATA_HOME", saved_.c_str(), 1);
    else
      ::unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path List() const { return dir_ / "data" / "recently-used.xbel"; }
  std::string Read() const {
    std::ifstream f(List());
    return std::string((std::istreambuf_iterator<char>(f)), {});
  }

 private:
  std::filesystem::path dir_;
  bool had_ = false;
  std::string saved_;
};

TEST(RecentDocumentsTest, TheDesktopsFileInTheDataFolderGetsTheDocument) {
  const DataFolder data("krvn-recent");
  EXPECT_EQ(RecentDocumentsFile(), data.List().string());
  EXPECT_TRUE(AddToRecentDocuments("/home/u/My Plan.kvd", "Korvane 21", "'krvnwin %f'"));
  EXPECT_EQ(Hrefs(data.Read()), std::vector<std::string>{"file:///home/u/My%20Plan.kvd"});
  // A damaged file is not replaced.
  {
    std::ofstream damaged(data.List(), std::ios::trunc);
    damaged << "<xbel><bookmark";
  }
  EXPECT_FALSE(AddToRecentDocuments("/home/u/Other.kvd", "Korvane 21", "'krvnwin %f'"));
  EXPECT_EQ(data.Read(), "<xbel><bookmark");
}

// Entries asked for later (the open's, which must not wait for the disk)
// reach the file in the order asked, each document once, with its type.
TEST(RecentDocumentsTest, EntriesAskedForLaterAreWrittenInOrder) {
  const DataFolder data("krvn-recent-later");
  for (const char* name : {"/home/u/A.kvd", "/home/u/B.kvd", "/home/u/C.kvd", "/home/u/A.kvd"})
    AddToRecentDocumentsLater(name, "Korvane 21", "'krvnwin %f'");
  WaitForRecentDocuments();
  EXPECT_EQ(Hrefs(data.Read()), (std::vector<std::string>{"file:///home/u/B.kvd", "file:///home/u/C.kvd",
                                                          "file:///home/u/A.kvd"}));
  // The type is looked up by the writing thread too: the type database
  // reads its folders from the disk.
  AddToRecentDocumentsLater("/home/u/Notes.txt", "Korvane 21", "'krvnwin %f'");
  WaitForRecentDocuments();
  EXPECT_NE(data.Read().find("<mime:mime-type type=\"text/plain\"/>"), std::string::npos);
  // With nothing asked for, the wait returns at once.
  WaitForRecentDocuments();
}

}  // namespace
}  // namespace krvn::platform
