// Value conversions shared by the plug-in's settings files. Every value is
// text; numbers are written and read with "." whatever the user's locale,
// so a file written under one locale reads back under another.
#pragma once

#include <QString>
#include <string>

#include "lumbrix/core/ini_file.h"

namespace lumbrix::settings {

// Local 8-bit text, as the INI component and the host keep it.
inline std::string bytes(const QString& s) { return s.toLocal8Bit().toStdString(); }
inline QString text(const std::string& s) { return QString::fromLocal8Bit(s.c_str(), static_cast<qsizetype>(s.size())); }

// The per-drawing file of a drawing file name: its last three characters
// replaced by "tmp". A name of fewer than four characters gives no file,
// so a stray "tmp" can never stand for the drawing itself.
QString drawingFileFor(const QString& drawingFileName);

QString formatFlag(bool on);
QString formatInt(long long v);
// General format with the given significant digits ("1500", "1e+06").
QString formatReal(double v, int digits = 6);

// Text that is not a number (or does not fit) reads as 0.
int parseInt(const std::string& value);
bool parseFlag(const std::string& value);
// Text that is not a finite number reads as 0; finite says whether it was one.
double parseReal(const std::string& value, bool* finite = nullptr);
// A colour component: out-of-range values are held to 0..255.
int parseComponent(const std::string& value);

// Reads of one file, each key looked up by name; a file that cannot be
// read answers as one without keys.
class IniReader {
 public:
  explicit IniReader(std::string file);
  bool hasSection(const std::string& section) const;
  bool has(const std::string& section, const std::string& key) const;
  std::string value(const std::string& section, const std::string& key) const;

 private:
  std::string file_;
};

// Writes into one file through the INI component; each call reads and
// rewrites the file, so the keys of a section stand in reverse order.
class IniWriter {
 public:
  explicit IniWriter(std::string file) : file_(std::move(file)) {}
  bool create();
  void section(const std::string& name);
  void set(const std::string& section, const std::string& key, const QString& value);

 private:
  std::string file_;
};

}  // namespace lumbrix::settings
