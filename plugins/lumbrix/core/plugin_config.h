// The plug-in's configuration record, one per launch: the host's folders and
// settings file, the file shown, the default place, the display units, the
// icon size, the message table and the log.
#pragma once

#include <QDir>
#include <QString>
#include <fstream>
#include <string>
#include <vector>

namespace lumbrix {

// One line of the message file; line N + 1 is message N.
class MessageEntry {
 public:
  MessageEntry() = default;
  MessageEntry(int32_t number, QString text, QString note)
      : number_(number), text_(std::move(text)), note_(std::move(note)) {}
  int32_t number() const { return number_; }
  QString text() const { return text_; }
  QString note() const { return note_; }
  QString tip() const { return note_; }

 private:
  int32_t number_ = -1;
  QString text_ = QStringLiteral("Message not yet initilalized");
  QString note_;
};

// A file below a folder whose names may differ in case from the ones asked
// for (the support files were named on a file system that ignores case):
// the exact name when it exists or when nothing matches.
QString resolveNoCase(const QString& folder, const QString& relative);

// "number|text|note##comment", the line end already removed.
MessageEntry parseMessageLine(const QString& line);

class PluginConfig {
 public:
  explicit PluginConfig(const QString& rootFolder);
  ~PluginConfig();
  PluginConfig(const PluginConfig&) = delete;
  PluginConfig& operator=(const PluginConfig&) = delete;

  QDir rootDir() const { return rootDir_; }
  QDir pluginDir() const { return pluginDir_; }
  // The canonical plug-in folder + "/Support Files/" + name.
  QString supportFile(const QString& name) const;

  QString iniPath() const { return iniPath_; }
  void setIniPath(const QString& p) { iniPath_ = p; }
  QString hostIniPath() const { return iniPath_; }
  void setHostIniPath(const QString& p) { iniPath_ = p; }

  QString modelFileName() const { return modelFileName_; }
  void setModelFileName(const QString& f) { modelFileName_ = f; }
  QString drawingFileName() const { return modelFileName_; }
  void setDrawingFileName(const QString& f) { modelFileName_ = f; }
  // Up to and including the last "/" or "\"; empty without either.
  QString modelFolder() const;
  QString drawingFolder() const { return modelFolder(); }

  QString country() const { return country_; }
  void setCountry(const QString& c) { country_ = c; }
  QString city() const { return city_; }
  void setCity(const QString& c) { city_ = c; }
  int32_t iconSize() const { return iconSize_; }
  void setIconSize(int32_t s) { iconSize_ = s; }

  int32_t lengthUnit() const { return lengthUnit_; }
  int32_t angleUnit() const { return angleUnit_; }
  double lengthFactor() const { return lengthFactor_; }
  double angleFactor() const { return angleFactor_; }
  QString lengthUnitLabel() const { return lengthUnitLabel_; }
  QString angleUnitLabel() const { return angleUnitLabel_; }
  // From the host's unit-display and angle-display types.
  void setLengthUnit(int32_t hostScaleType);
  void setAngleUnit(int32_t hostAngleType);
  void refreshUnitLabels(int32_t hostScaleType, int32_t hostAngleType);

  QString translationFile() const { return translationFile_; }
  QString translationFileName() const { return translationFile_; }

  bool messagesRead() const { return messagesRead_; }
  bool readMessageFile();
  // Entry N, or entry 0 for a number out of range; throws std::out_of_range
  // when the table is empty.
  MessageEntry message(int n) const;
  size_t messageCount() const { return messages_.size(); }
  bool loadTranslation(const QString& fileName);

  // Mirrors the text on the standard output. Only the construction empties
  // the file: a reopening after closeAfter appends, so the last lines of a
  // failing run survive the "Closing" line written after them.
  bool writeLog(const std::string& text, bool closeAfter, bool newlineBefore);
  bool log(const std::string& text, bool newlineBefore) { return writeLog(text, false, newlineBefore); }

 private:
  bool openLog(bool truncate);

  QDir rootDir_;
  QDir pluginDir_;
  QString iniPath_;
  QString modelFileName_;
  QString country_;
  QString city_;
  int32_t lengthUnit_ = 4;
  int32_t angleUnit_ = 1;
  int32_t iconSize_ = 16;
  double lengthFactor_ = 384.0;
  double angleFactor_ = 1.0;
  QString lengthUnitLabel_;
  QString angleUnitLabel_;
  std::vector<MessageEntry> messages_;
  bool messagesRead_ = false;
  QString translationFile_ = QStringLiteral("Qt_Translation_English.qm");
  std::ofstream logStream_;
  std::string logPath_;
};

using AppConfig = PluginConfig;

}  // namespace lumbrix
