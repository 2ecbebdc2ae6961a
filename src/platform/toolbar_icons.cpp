#include "platform/toolbar_icons.h"

#include <QtCore/QFile>
#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QAbstractButton>
#include <algorithm>
#include <cctype>

#include "platform/paths.h"

namespace krvn::platform {

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

QString ResourcePath(const std::string& upperName) {
  return QStringLiteral(":/toolbar_icons/") + QString::fromLatin1(upperName.c_str()) + QStringLiteral(".png");
}

// Errors of the image reader leave the image empty.
QImage ReadImage(const std::string& programPath) {
  if (!FileExists(programPath)) return {};
  QImage image;
  if (!image.load(QString::fromStdString(ToNativePath(programPath)))) return {};
  return image;
}

QImage TryFiles(const std::string& folder, const std::string& text) {
  QImage png = ReadImage(folder + text + ".PNG");
  if (!png.isNull()) return png;
  QImage bmp = ReadImage(folder + text + ".BMP");
  if (bmp.isNull()) return {};
  // Silver is the bitmap's transparent colour.
  QImage converted = bmp.convertToFormat(QImage::Format_ARGB32);
  const QRgb silver = qRgb(192, 192, 192);
  for (int y = 0; y < converted.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(converted.scanLine(y));
    for (int x = 0; x < converted.width(); ++x)
      if ((line[x] & 0xFFFFFF) == (silver & 0xFFFFFF)) line[x] = 0;
  }
  // Converted once: the next look-up finds the PNG beside the bitmap.
  converted.save(QString::fromStdString(ToNativePath(folder + text + ".png")), "PNG");
  return converted;
}

QImage LookUp(const std::string& folder, const std::string& name, const std::string& suffix, bool externalFirst) {
  const std::string text = name + suffix;
  if (externalFirst) {
    QImage image = TryFiles(folder, text);
    if (!image.isNull()) return image;
  }
  if (QFile::exists(ResourcePath(text))) {
    QImage image(ResourcePath(text));
    if (!image.isNull()) return image;
  }
  if (!externalFirst) {
    QImage image = TryFiles(folder, text);
    if (!image.isNull()) return image;
  }
  if (!suffix.empty()) return LookUp(folder, name, "", externalFirst);
  return {};
}

bool IsAbsolute(const std::string& path) {
  return (path.size() >= 3 && path[1] == ':' && path[2] == '\\') || (!path.empty() && path[0] == '\\');
}

}  // namespace

int IconSizeRound(int32_t value) {
  if (value <= 16) return 16;
  if (value <= 24) return 24;
  if (value <= 32) return 32;
  if (value <= 40) return 40;
  return 48;
}

std::string IconSizeSuffix(int size) { return size == 16 ? std::string() : std::to_string(size); }

bool BuiltInIconExists(const std::string& name) { return QFile::exists(ResourcePath(Upper(name))); }

QImage IconLoad(const std::string& nameIn, const std::string& folderIn, int size, bool exact, bool externalFirst) {
  std::string folder = folderIn;
  std::string name = nameIn;
  if (IsAbsolute(name)) {
    const size_t slash = name.rfind('\\');
    folder = name.substr(0, slash + 1);
    name = name.substr(slash + 1);
  }
  if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
  name = Upper(name);
  const std::string suffix = exact ? std::string() : IconSizeSuffix(size);
  QImage image = LookUp(folder, name, suffix, externalFirst);
  if (image.isNull()) image = LookUp(folder, "_DEFAULT", suffix, externalFirst);
  if (exact || image.isNull()) return image;
  if (image.width() == size && image.height() == size) return image;
  QImage square(size, size, QImage::Format_ARGB32);
  square.fill(Qt::transparent);
  QPainter painter(&square);
  if (image.width() <= size && image.height() <= size) {
    const int left = (size - image.width()) / 2;
    const int top = (size - image.height()) / 2;
    painter.drawImage(QPoint(left, top), image);
  } else {
    painter.drawImage(QRect(0, 0, size, size), image);
  }
  painter.end();
  return square;
}

void ButtonIconSet(QAbstractButton& button, const QImage& image) {
  button.setText(QString());
  button.setIcon(QIcon(QPixmap::fromImage(image)));
  button.setIconSize(image.size());
}

}  // namespace krvn::platform
