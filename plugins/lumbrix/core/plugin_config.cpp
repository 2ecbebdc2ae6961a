#include "plugin_config.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTranslator>
#include <cstdio>
#include <stdexcept>

#include "angle_time.h"
#include "plugin_state.h"

namespace lumbrix {
namespace {

// The leading decimal number of a text as atoi reads it: 0 without digits.
int32_t leadingNumber(const QString& s) {
  qsizetype i = 0;
  while (i < s.size() && (s[i] == u' ' || s[i] == u'\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
  int64_t v = 0;
  for (; i < s.size() && s[i].isDigit() && s[i].unicode() < 128; ++i) {
    v = v * 10 + (s[i].unicode() - u'0');
    if (v > INT32_MAX) break;
  }
  if (v > INT32_MAX) v = INT32_MAX;
  return static_cast<int32_t>(negative ? -v : v);
}

}  // namespace

QString resolveNoCase(const QString& folder, const QString& relative) {
  const QString exact = folder + QLatin1Char('/') + relative;
  if (QFileInfo::exists(exact)) return exact;
  QString path = folder;
  const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  for (const QString& part : parts) {
    const QStringList names = QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QString found;
    for (const QString& name : names)
      if (name.compare(part, Qt::CaseInsensitive) == 0) {
        found = name;
        break;
      }
    if (found.isEmpty()) return exact;
    path += QLatin1Char('/') + found;
  }
  return path;
}

MessageEntry parseMessageLine(const QString& line) {
  const qsizetype bar1 = line.indexOf(u'|');
  if (bar1 < 0) return MessageEntry(-1, line.trimmed(), QString());
  const int32_t number = leadingNumber(line.left(bar1));
  const qsizetype bar2 = line.indexOf(u'|', bar1 + 1);
  if (bar2 < 0) return MessageEntry(number, line.mid(bar1 + 1).trimmed(), QString());
  const QString text = line.mid(bar1 + 1, bar2 - bar1 - 1);
  const qsizetype hashes = line.indexOf(QStringLiteral("##"), bar2 + 1);
  const QString note = hashes < 0 ? line.mid(bar2 + 1).trimmed() : line.mid(bar2 + 1, hashes - bar2 - 1);
  return MessageEntry(number, text, note);
}

PluginConfig::PluginConfig(const QString& rootFolder)
    : rootDir_(rootFolder),
      pluginDir_(QDir(rootFolder + QStringLiteral("/Lumbrix/NX")).canonicalPath()),
      iniPath_(QDir(rootFolder).path() + QStringLiteral("/krvnwin.ini")) {
  const QString canonical = pluginDir_.canonicalPath();
  logPath_ = (canonical.isEmpty() ? pluginDir_.path() : canonical).toStdString() + "/Lumbrix_LogB.log";
  // A log that cannot be opened stays failed here without a box; the first
  // writeLog after the banner tries again and reports it.
  openLog(true);
  const std::string stars(51, '#');
  for (const std::string& line : {stars, std::string("                Lumbrix - LogB                  "),
                                  stars + "\n", "Lumbrix Path: " + canonical.toStdString()}) {
    std::printf("\n>>> %s", line.c_str());
    if (logStream_.is_open()) logStream_ << '\n' << line;
  }
  logStream_.flush();

  if (readMessageFile()) {
    writeLog("Reading message file : Successful", false, true);
    country_ = QStringLiteral("USA");
    city_ = QStringLiteral("Zoro (CT)");
    lengthUnit_ = 4;
    angleUnit_ = 1;
    translationFile_ = QStringLiteral("Qt_Translation_English.qm");
    // An empty file raises at the launch's first lookup, once the record is
    // stored and its close can still be logged.
    if (!messages_.empty()) {
      lengthUnitLabel_ = message(193).text();
      angleUnitLabel_ = message(196).text();
    }
    lengthFactor_ = 384.0;
    iconSize_ = 16;
    angleFactor_ = 1.0;
  } else {
    showCriticalBox(QStringLiteral("Fatal Error"),
                    QStringLiteral("Internal Diagnostic Error: LMX-0007. Reading of message file failed."));
    writeLog("Reading message file : Failed", false, true);
  }
}

PluginConfig::~PluginConfig() {
  if (!logStream_.is_open()) return;
  logStream_.close();
  if (logStream_.fail()) writeLog("Exception in closing log file", false, true);
}

QString PluginConfig::supportFile(const QString& name) const {
  return resolveNoCase(pluginDir_.canonicalPath(), QStringLiteral("Support Files/") + name);
}

QString PluginConfig::modelFolder() const {
  const qsizetype cut = std::max(modelFileName_.lastIndexOf(u'/'), modelFileName_.lastIndexOf(u'\\'));
  return cut < 0 ? QString() : modelFileName_.left(cut + 1);
}

void PluginConfig::setLengthUnit(int32_t hostScaleType) {
  struct Unit {
    int32_t code;
    double factor;
    int label;
  };
  Unit u{4, 384.0, 193};
  switch (hostScaleType) {
    case 7: u = {0, 1.0 / 0.79375, 190}; break;
    case 6: u = {1, 12.598425196850393, 191}; break;
    case 4:
    case 5: u = {3, 32.0, 192}; break;
    case 3:
    case 8:
    case 9:
    case 10: u = {5, 1259.8425196850394, 194}; break;
    default: break;
  }
  lengthUnit_ = u.code;
  lengthFactor_ = u.factor;
  lengthUnitLabel_ = message(u.label).text();
}

void PluginConfig::setAngleUnit(int32_t hostAngleType) {
  if (hostAngleType == 0 || hostAngleType == 1 || hostAngleType == 3) {
    angleUnit_ = 0;
    angleFactor_ = kPi / 180.0;
    angleUnitLabel_ = message(195).text();
  } else if (hostAngleType == 5) {
    angleUnit_ = 3;
    angleFactor_ = kPi / 200.0;
    angleUnitLabel_ = message(197).text();
  } else {
    angleUnit_ = 1;
    angleFactor_ = 1.0;
    angleUnitLabel_ = message(196).text();
  }
}

void PluginConfig::refreshUnitLabels(int32_t hostScaleType, int32_t hostAngleType) {
  lengthUnitLabel_ = message(193).text();
  angleUnitLabel_ = message(196).text();
  setLengthUnit(hostScaleType);
  setAngleUnit(hostAngleType);
}

bool PluginConfig::readMessageFile() {
  QFile file(supportFile(QStringLiteral("messages.txt")));
  if (!file.open(QIODevice::ReadOnly)) return false;
  messages_.clear();
  // Decoded explicitly: nothing toolkit-wide changes for the read.
  while (!file.atEnd()) {
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    messages_.push_back(parseMessageLine(QString::fromUtf8(line)));
  }
  messagesRead_ = true;
  return true;
}

MessageEntry PluginConfig::message(int n) const {
  if (messages_.empty()) throw std::out_of_range("invalid vector<T> subscript");
  if (n > 0 && static_cast<size_t>(n) < messages_.size()) return messages_[static_cast<size_t>(n)];
  return messages_[0];
}

bool PluginConfig::loadTranslation(const QString& fileName) {
  translationFile_ = fileName;
  QTranslator& translator = pluginTranslator();
  const QString path = supportFile(fileName);
  writeLog("Loading Translation file: " + path.toStdString(), false, true);
  if (translator.load(path)) {
    QCoreApplication::installTranslator(&translator);
    writeLog("Successful", false, false);
    return true;
  }
  writeLog("Failed to load translation file. Dafaulting to English.", false, false);
  return false;
}

bool PluginConfig::openLog(bool truncate) {
  logStream_.clear();
  logStream_.open(logPath_, std::ios::binary | (truncate ? std::ios::trunc : std::ios::app));
  return logStream_.is_open() && logStream_.good();
}

bool PluginConfig::writeLog(const std::string& text, bool closeAfter, bool newlineBefore) {
  std::printf("\n>>> %s", text.c_str());
  std::fflush(stdout);
  if (!logStream_.is_open() || !logStream_.good()) {
    if (logStream_.is_open()) logStream_.close();
    if (!openLog(false)) {
      showCriticalBox(QStringLiteral("Error"), QStringLiteral("Failed to create or access LumbrixNX.log file"));
      logStream_.close();
      return false;
    }
  }
  if (newlineBefore) logStream_ << '\n';
  logStream_ << text;
  logStream_.flush();
  if (closeAfter) logStream_.close();
  return true;
}

}  // namespace lumbrix
