#include "platform/clipboard.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <algorithm>
#include <cctype>

#include "platform/qt_text.h"

namespace krvn::platform {

namespace {

const QString kClipMetafileMime = QStringLiteral("image/x-emf");
const QString kClipTextMime = QStringLiteral("text/plain");
const QString kClipOwnMimePrefix = QStringLiteral("application/x-krvnwin-format-");

std::vector<std::string>& RegisteredClipNames() {
  static std::vector<std::string> names;
  return names;
}

std::string ClipUpper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

QClipboard* SystemClipboard() { return QGuiApplication::instance() ? QGuiApplication::clipboard() : nullptr; }

const QMimeData* ClipData() {
  QClipboard* cb = SystemClipboard();
  return cb ? cb->mimeData() : nullptr;
}

// A MIME type keeps letters, digits and a few marks; the rest of a name is
// written as %XX.
QString OwnMimeType(const std::string& name) {
  std::string enc;
  static const char* hex = "0123456789ABCDEF";
  for (unsigned char c : name) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
      enc.push_back(static_cast<char>(c));
    } else {
      enc.push_back('%');
      enc.push_back(hex[c >> 4]);
      enc.push_back(hex[c & 15]);
    }
  }
  return kClipOwnMimePrefix + QString::fromLatin1(enc.c_str());
}

// The format a MIME type carries; 0 for none of ours.
uint32_t FormatOfMime(const QString& mime, const QMimeData& data) {
  if (mime == kClipTextMime || mime.startsWith(QStringLiteral("text/plain;"))) return kCfText;
  if (mime == kClipMetafileMime) return kCfMetafilePict;
  if (mime.startsWith(QStringLiteral("image/")) || mime == QStringLiteral("application/x-qt-image"))
    return data.hasImage() ? kCfBitmap : 0;
  if (mime.startsWith(kClipOwnMimePrefix)) {
    const std::vector<std::string>& names = RegisteredClipNames();
    for (size_t i = 0; i < names.size(); ++i)
      if (OwnMimeType(names[i]) == mime) return kCfFirstRegistered + static_cast<uint32_t>(i);
  }
  return 0;
}

}  // namespace

uint32_t RegisterClipboardFormat(const std::string& name) {
  if (name.empty()) return 0;
  std::vector<std::string>& names = RegisteredClipNames();
  const std::string key = ClipUpper(name);
  for (size_t i = 0; i < names.size(); ++i)
    if (ClipUpper(names[i]) == key) return kCfFirstRegistered + static_cast<uint32_t>(i);
  if (names.size() >= 0x3FFF) return 0;
  names.push_back(name);
  return kCfFirstRegistered + static_cast<uint32_t>(names.size() - 1);
}

std::string ClipboardFormatName(uint32_t format) {
  const std::vector<std::string>& names = RegisteredClipNames();
  if (format < kCfFirstRegistered || format - kCfFirstRegistered >= names.size()) return {};
  return names[format - kCfFirstRegistered];
}

QString ClipboardMimeType(uint32_t format) {
  switch (format) {
    case kCfText: return kClipTextMime;
    case kCfBitmap: return QStringLiteral("application/x-qt-image");
    case kCfMetafilePict: return kClipMetafileMime;
    default: break;
  }
  const std::string name = ClipboardFormatName(format);
  return name.empty() ? QString() : OwnMimeType(name);
}

std::vector<uint32_t> ClipboardFormats() {
  std::vector<uint32_t> out;
  const QMimeData* data = ClipData();
  if (!data) return out;
  for (const QString& mime : data->formats()) {
    const uint32_t f = FormatOfMime(mime, *data);
    if (f != 0 && std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
  }
  return out;
}

bool ClipboardHasFormat(uint32_t format) {
  const std::vector<uint32_t> all = ClipboardFormats();
  return std::find(all.begin(), all.end(), format) != all.end();
}

ClipboardWriter::ClipboardWriter() : data_(std::make_unique<QMimeData>()) {
  if (QClipboard* cb = SystemClipboard()) cb->clear();
}

ClipboardWriter::~ClipboardWriter() { Close(); }

void ClipboardWriter::SetText(std::string_view text) {
  if (data_) data_->setText(Cp1252ToQString(text));
}

void ClipboardWriter::SetImage(const QImage& image) {
  if (data_) data_->setImageData(image);
}

void ClipboardWriter::SetMetafile(std::string_view bytes) {
  if (data_) data_->setData(kClipMetafileMime, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

void ClipboardWriter::SetData(uint32_t format, std::string_view bytes) {
  const QString mime = ClipboardMimeType(format);
  if (data_ && !mime.isEmpty() && format >= kCfFirstRegistered)
    data_->setData(mime, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

void ClipboardWriter::Close() {
  if (!data_) return;
  if (QClipboard* cb = SystemClipboard()) cb->setMimeData(data_.release());
  data_.reset();
}

bool ClipboardGetText(std::string& text) {
  const QMimeData* data = ClipData();
  if (!data || !data->hasText()) return false;
  text = QStringToCp1252(data->text());
  return true;
}

bool ClipboardGetImage(QImage& image) {
  const QMimeData* data = ClipData();
  if (!data || !data->hasImage()) return false;
  image = qvariant_cast<QImage>(data->imageData());
  return !image.isNull();
}

bool ClipboardGetMetafile(std::string& bytes) { return ClipboardGetData(kCfMetafilePict, bytes); }

bool ClipboardGetData(uint32_t format, std::string& bytes) {
  const QMimeData* data = ClipData();
  const QString mime = ClipboardMimeType(format);
  if (!data || mime.isEmpty() || format == kCfBitmap || !data->hasFormat(mime)) return false;
  const QByteArray b = data->data(mime);
  bytes.assign(b.constData(), static_cast<size_t>(b.size()));
  return true;
}

}  // namespace krvn::platform
