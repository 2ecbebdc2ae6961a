// The program's 8-bit text at the Qt widget boundary: the one conversion the
// windows use (kept out of cp1252.h, which tools without Qt include).
#pragma once

#include <string>
#include <string_view>

#include <QtCore/QString>

#include "platform/cp1252.h"

namespace krvn::platform {

inline QString Cp1252ToQString(std::string_view text) { return QString::fromStdString(Cp1252ToUtf8(text)); }
inline std::string QStringToCp1252(const QString& text) { return Utf8ToCp1252(text.toStdString()); }

}  // namespace krvn::platform
