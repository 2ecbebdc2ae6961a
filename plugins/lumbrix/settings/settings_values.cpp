#include "settings_values.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <exception>

namespace lumbrix::settings {

QString drawingFileFor(const QString& drawingFileName) {
  if (drawingFileName.size() < 4) return {};
  return drawingFileName.left(drawingFileName.size() - 3) + QStringLiteral("tmp");
}

QString formatFlag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }
QString formatInt(long long v) { return QString::number(v); }

QString formatReal(double v, int digits) {
  // QString::number is independent of the locale; 'g' drops trailing zeros.
  return QString::number(v, 'g', digits);
}

int parseInt(const std::string& value) {
  bool ok = false;
  const int v = QString::fromLatin1(value.c_str()).trimmed().toInt(&ok, 10);
  return ok ? v : 0;
}

bool parseFlag(const std::string& value) { return parseInt(value) != 0; }

double parseReal(const std::string& value, bool* finite) {
  bool ok = false;
  const double v = QLocale::c().toDouble(QString::fromLatin1(value.c_str()).trimmed(), &ok);
  const bool good = ok && std::isfinite(v);
  if (finite) *finite = good;
  return good ? v : 0.0;
}

int parseComponent(const std::string& value) {
  bool ok = false;
  const long long v = QString::fromLatin1(value.c_str()).trimmed().toLongLong(&ok, 10);
  return ok ? static_cast<int>(std::clamp<long long>(v, 0, 255)) : 0;
}

IniReader::IniReader(std::string file) : file_(std::move(file)) {}

bool IniReader::hasSection(const std::string& section) const {
  try {
    return !file_.empty() && sectionExists(section, file_);
  } catch (const std::exception&) {
    return false;
  }
}

bool IniReader::has(const std::string& section, const std::string& key) const {
  try {
    return !file_.empty() && entryExists(key, section, file_);
  } catch (const std::exception&) {
    return false;
  }
}

std::string IniReader::value(const std::string& section, const std::string& key) const {
  try {
    return file_.empty() ? std::string() : getValue(key, section, file_);
  } catch (const std::exception&) {
    return {};
  }
}

bool IniWriter::create() {
  try {
    return !file_.empty() && createFile(file_);
  } catch (const std::exception&) {
    return false;
  }
}

void IniWriter::section(const std::string& name) {
  try {
    if (!file_.empty()) addSection(name, file_);
  } catch (const std::exception&) {
  }
}

void IniWriter::set(const std::string& section, const std::string& key, const QString& value) {
  try {
    if (!file_.empty()) setValue(key, bytes(value), section, file_);
  } catch (const std::exception&) {
  }
}

}  // namespace lumbrix::settings
