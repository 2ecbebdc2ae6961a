// The program's 8-bit text at the Qt widget boundary: the one conversion the
// windows use (kept out of cp1252.h, which tools without Qt include).
#pragma once

#include <string>
#include <string_view>

#include <QtCore/QFile>
#include <QtCore/QString>

#include "platform/cp1252.h"
#include "platform/paths.h"

namespace krvn::platform {

inline QString Cp1252ToQString(std::string_view text) { return QString::fromStdString(Cp1252ToUtf8(text)); }
// A program path as a window shows it: the name as the file system holds
// it, decoded as the file system's names are.
inline QString PathToQString(std::string_view programPath) {
  return QFile::decodeName(QByteArray::fromStdString(ToNativePath(programPath)));
}
inline std::string QStringToCp1252(const QString& text) { return Utf8ToCp1252(text.toStdString()); }

}  // namespace krvn::platform
