#include "platform/recent_documents.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QMimeDatabase>
#include <QtCore/QUrl>
#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/file_io.h"

namespace krvn::platform {

namespace {

constexpr const char* kBookmarkNs = "http://www.freedesktop.org/standards/desktop-bookmarks";
constexpr const char* kMimeNs = "http://www.freedesktop.org/standards/shared-mime-info";
// A bookmark file larger than this is not one the desktop keeps.
constexpr int64_t kMostBytes = int64_t{16} << 20;

QString Q(const std::string& s) { return QString::fromStdString(s); }

void WriteEntry(QXmlStreamWriter& w, const RecentDocument& d) {
  w.writeStartElement(QStringLiteral("bookmark"));
  w.writeAttribute(QStringLiteral("href"), Q(d.uri));
  for (const char* stamp : {"added", "modified", "visited"}) w.writeAttribute(QLatin1String(stamp), Q(d.timestamp));
  w.writeStartElement(QStringLiteral("info"));
  w.writeStartElement(QStringLiteral("metadata"));
  w.writeAttribute(QStringLiteral("owner"), QStringLiteral("http://freedesktop.org"));
  w.writeEmptyElement(QLatin1String(kMimeNs), QStringLiteral("mime-type"));
  w.writeAttribute(QStringLiteral("type"), Q(d.mimeType.empty() ? "application/octet-stream" : d.mimeType));
  w.writeStartElement(QLatin1String(kBookmarkNs), QStringLiteral("applications"));
  w.writeEmptyElement(QLatin1String(kBookmarkNs), QStringLiteral("application"));
  w.writeAttribute(QStringLiteral("name"), Q(d.appName));
  w.writeAttribute(QStringLiteral("exec"), Q(d.appExec));
  w.writeAttribute(QStringLiteral("modified"), Q(d.timestamp));
  w.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
  w.writeEndElement();  // applications
  w.writeEndElement();  // metadata
  w.writeEndElement();  // info
  w.writeEndElement();  // bookmark
}

bool OnlyBlanks(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

}  // namespace

bool EnterRecentDocument(const std::string& in, const RecentDocument& doc, std::string& out) {
  QByteArray result;
  QXmlStreamWriter w(&result);
  w.setAutoFormatting(true);
  if (OnlyBlanks(in)) {
    w.writeStartDocument();
    w.writeNamespace(QLatin1String(kBookmarkNs), QStringLiteral("bookmark"));
    w.writeNamespace(QLatin1String(kMimeNs), QStringLiteral("mime"));
    w.writeStartElement(QStringLiteral("xbel"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    WriteEntry(w, doc);
    w.writeEndElement();
    w.writeEndDocument();
    out.assign(result.constData(), static_cast<size_t>(result.size()));
    return true;
  }
  QXmlStreamReader r(QByteArray(in.data(), static_cast<qsizetype>(in.size())));
  int depth = 0;
  int skipFrom = 0;  // the depth of an earlier entry of the document being left out
  bool sawRoot = false;
  while (!r.atEnd()) {
    r.readNext();
    if (r.hasError()) return false;
    const QXmlStreamReader::TokenType t = r.tokenType();
    if (t == QXmlStreamReader::StartElement) {
      ++depth;
      if (depth == 1) {
        if (r.name() != QLatin1String("xbel")) return false;
        sawRoot = true;
      }
      if (!skipFrom && depth == 2 && r.name() == QLatin1String("bookmark") &&
          r.attributes().value(QStringLiteral("href")) == Q(doc.uri))
        skipFrom = depth;
    } else if (t == QXmlStreamReader::EndElement) {
      if (skipFrom && depth == skipFrom) {
        skipFrom = 0;
        --depth;
        continue;
      }
      if (depth == 1 && !skipFrom) WriteEntry(w, doc);
      --depth;
    } else if (t == QXmlStreamReader::Characters && r.isWhitespace()) {
      continue;  // the writer indents on its own
    }
    if (skipFrom) continue;
    w.writeCurrentToken(r);
  }
  if (r.hasError() || !sawRoot) return false;
  out.assign(result.constData(), static_cast<size_t>(result.size()));
  return true;
}

std::string RecentDocumentsFile() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') return (std::filesystem::path(data) / "recently-used.xbel").string();
  const char* home = std::getenv("HOME");
  if (!home || !*home || std::strcmp(home, "/") == 0) return {};
  return (std::filesystem::path(home) / ".local" / "share" / "recently-used.xbel").string();
}

namespace {

std::string TypeOf(const std::string& nativePath) {
  return QMimeDatabase().mimeTypeForFile(QString::fromStdString(nativePath)).name().toStdString();
}

// The entry, its type left out without typed: the type database's lookup
// reads its folders, which while a large working file is written back to
// the disk held the window's first picture of a drawing for seconds.
RecentDocument MakeRecentDocument(const std::string& nativePath, const std::string& appName,
                                  const std::string& appExec, bool typed = true) {
  RecentDocument doc;
  doc.uri = QUrl::fromLocalFile(QString::fromStdString(nativePath)).toString(QUrl::FullyEncoded).toStdString();
  if (typed) doc.mimeType = TypeOf(nativePath);
  doc.appName = appName;
  doc.appExec = appExec;
  doc.timestamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
  return doc;
}

// The list read, the document entered, the list replaced.
bool EnterIntoFile(const std::string& file, const RecentDocument& doc) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string in;
  if (fs::exists(file, ec)) {
    const auto size = fs::file_size(file, ec);
    if (ec || size > static_cast<uintmax_t>(kMostBytes)) return false;
    std::ifstream f(file, std::ios::binary);
    if (!f) return false;
    in.assign(std::istreambuf_iterator<char>(f), {});
    if (f.bad()) return false;
  }
  std::string out;
  if (!EnterRecentDocument(in, doc, out)) return false;
  fs::create_directories(fs::path(file).parent_path(), ec);
  return ReplaceFile(file, out) == 0;
}

// The thread that writes the entries asked for later, started with the
// first; the entries are made on the asking thread (the clock is read
// there), their type on this one (the type database is safe on any
// thread).
class LaterWriter {
 public:
  ~LaterWriter() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void Add(std::string file, RecentDocument doc, std::string nativePath) {
    {
      std::lock_guard lock(mutex_);
      if (!thread_.joinable()) {
        try {
          thread_ = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
          // No thread to be had: written here, as before.
        }
      }
      if (thread_.joinable()) {
        queue_.push_back({std::move(file), std::move(doc), std::move(nativePath)});
        wake_.notify_all();
        return;
      }
    }
    if (doc.mimeType.empty()) doc.mimeType = TypeOf(nativePath);
    EnterIntoFile(file, doc);
  }

  void Wait() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !writing_; });
  }

 private:
  struct Entry {
    std::string file;
    RecentDocument doc;
    std::string nativePath;
  };

  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopped, with nothing left to write
      Entry e = std::move(queue_.front());
      queue_.pop_front();
      writing_ = true;
      lock.unlock();
      if (e.doc.mimeType.empty()) e.doc.mimeType = TypeOf(e.nativePath);
      EnterIntoFile(e.file, e.doc);
      lock.lock();
      writing_ = false;
      if (queue_.empty()) idle_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Entry> queue_;
  bool writing_ = false;
  bool stop_ = false;
  std::thread thread_;  // last: it runs on the members above
};

LaterWriter& Later() {
  static LaterWriter writer;
  return writer;
}

}  // namespace

bool AddToRecentDocuments(const std::string& nativePath, const std::string& appName, const std::string& appExec) {
  const std::string file = RecentDocumentsFile();
  if (file.empty() || nativePath.empty()) return false;
  return EnterIntoFile(file, MakeRecentDocument(nativePath, appName, appExec));
}

void AddToRecentDocumentsLater(const std::string& nativePath, const std::string& appName,
                               const std::string& appExec) {
  std::string file = RecentDocumentsFile();
  if (file.empty() || nativePath.empty()) return;
  Later().Add(std::move(file), MakeRecentDocument(nativePath, appName, appExec, false), nativePath);
}

void WaitForRecentDocuments() { Later().Wait(); }

}  // namespace krvn::platform
