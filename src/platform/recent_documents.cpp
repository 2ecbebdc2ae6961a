#include "platform/recent_documents.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QMimeDatabase>
#include <QtCore/QUrl>
#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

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

bool AddToRecentDocuments(const std::string& nativePath, const std::string& appName, const std::string& appExec) {
  const std::string file = RecentDocumentsFile();
  if (file.empty() || nativePath.empty()) return false;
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
  RecentDocument doc;
  doc.uri = QUrl::fromLocalFile(QString::fromStdString(nativePath)).toString(QUrl::FullyEncoded).toStdString();
  doc.mimeType = QMimeDatabase().mimeTypeForFile(QString::fromStdString(nativePath)).name().toStdString();
  doc.appName = appName;
  doc.appExec = appExec;
  doc.timestamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
  std::string out;
  if (!EnterRecentDocument(in, doc, out)) return false;
  fs::create_directories(fs::path(file).parent_path(), ec);
  return ReplaceFile(file, out) == 0;
}

}  // namespace krvn::platform
