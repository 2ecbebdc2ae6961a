#include "lumbrix/sunstudy/location_table.h"

#include <QFileInfo>
#include <algorithm>

#include "lumbrix/core/ini_file.h"
#include "lumbrix/core/plugin_config.h"
#include "lumbrix/core/plugin_state.h"

namespace lumbrix {

const std::array<TimeZoneRow, 40> kTimeZones{{
    {-12, 83}, {-11, 84}, {-10, 85}, {-9.5f, 86}, {-9, 87}, {-8, 88},   {-7, 89},     {-6, 90},
    {-5, 91},  {-4.5f, 92}, {-4, 93}, {-3.5f, 94}, {-3, 95}, {-2, 96},  {-1, 97},     {0, 98},
    {1, 99},   {2, 100},  {3, 101},  {3.5f, 102}, {4, 103}, {4.5f, 104}, {5, 105},   {5.5f, 106},
    {5.75f, 107}, {6, 108}, {6.5f, 109}, {7, 110}, {8, 111}, {8.75f, 112}, {9, 113}, {9.5f, 114},
    {10, 115}, {10.5f, 116}, {11, 117}, {11.5f, 118}, {12, 119}, {12.75f, 120}, {13, 121}, {14, 122},
}};

int timeZoneIndex(float offset) {
  for (size_t i = 0; i < kTimeZones.size(); ++i)
    if (kTimeZones[i].offset == offset) return static_cast<int>(i);
  return -1;
}

namespace locations {
namespace {

std::string bytes(const QString& s) { return s.toLatin1().toStdString(); }
QString text(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

// The INI component's stream reads throw on a folder of the table's name
// and on other read errors: such a table reads as empty and takes no change.
template <typename Result, typename Step>
Result guarded(const QString& file, Result failed, Step step) {
  if (QFileInfo(file).isDir()) return failed;
  try {
    return step();
  } catch (const std::exception&) {
    return failed;
  }
}

}  // namespace

QString tableFile() {
  const PluginConfig* config = state().config;
  const QString folder = config ? config->pluginDir().canonicalPath() : QString();
  return folder + QStringLiteral("/Support Files/geogdata.ini");
}

std::vector<PlaceEntry> readPlaces(const QString& file) {
  std::vector<PlaceEntry> places;
  IniEntryList list;
  if (!guarded(file, false, [&] { return readIniRecords(bytes(file), list); })) return places;
  // Pairing by position would shift every later city past a section
  // without "country" or a stray line: each entry goes to the latest
  // section of its own name instead.
  for (const IniEntry& e : list) {
    if (e.isSection()) {
      places.push_back({text(e.section), QString(), false});
      continue;
    }
    if (e.key != "country") continue;
    const QString section = text(e.section);
    for (auto it = places.rbegin(); it != places.rend(); ++it) {
      if (it->city != section) continue;
      if (!it->hasCountry) {
        it->country = text(e.value).trimmed();
        it->hasCountry = true;
      }
      break;
    }
  }
  return places;
}

QStringList countryList(const std::vector<PlaceEntry>& places) {
  QStringList countries;
  for (const PlaceEntry& p : places)
    if (p.hasCountry && !countries.contains(p.country, Qt::CaseInsensitive)) countries << p.country;
  countries.sort(Qt::CaseSensitive);
  return countries;
}

QStringList cityList(const std::vector<PlaceEntry>& places, const QString& country) {
  QStringList cities;
  for (const PlaceEntry& p : places)
    if (p.hasCountry && p.country == country) cities << p.city;
  cities.sort(Qt::CaseSensitive);
  return cities;
}

PlaceValues readPlace(const QString& file, const QString& city) {
  const std::string f = bytes(file), section = bytes(city);
  return guarded(file, PlaceValues{}, [&] {
    return PlaceValues{text(readIniValue("longitude", section, f)), text(readIniValue("latitude", section, f)),
                       text(readIniValue("timezone", section, f))};
  });
}

bool hasCity(const QString& file, const QString& city) {
  return guarded(file, false, [&] { return hasIniSection(bytes(city), bytes(file)); });
}

bool isStoredFor(const QString& file, const QString& city, const QString& country) {
  return hasCity(file, city) &&
         guarded(file, false, [&] { return text(readIniValue("country", bytes(city), bytes(file))).trimmed() == country; });
}

QString formatNumber(double v) { return QString::number(v, 'g', 6); }

bool isStorableName(const QString& name) {
  return !name.contains(u'[') && !name.contains(u']') && !name.contains(u'=');
}

bool addPlace(const QString& file, const QString& city, const QString& country, const QString& longitude,
              const QString& latitude, const QString& timezone) {
  const std::string f = bytes(file), section = bytes(city);
  return guarded(file, false, [&] {
    if (!QFileInfo::exists(file) && !createFile(f)) return false;
    return appendIniSection(section, f) && writeIniValue("timezone", bytes(timezone), section, f) &&
           writeIniValue("latitude", bytes(latitude), section, f) &&
           writeIniValue("longitude", bytes(longitude), section, f) &&
           writeIniValue("country", bytes(country), section, f);
  });
}

bool changePlace(const QString& file, const QString& city, const QString& country, const QString& longitude,
                 const QString& latitude, const QString& timezone) {
  const std::string f = bytes(file), section = bytes(city);
  return guarded(file, false, [&] {
    return writeIniValue("country", bytes(country), section, f) &&
           writeIniValue("longitude", bytes(longitude), section, f) &&
           writeIniValue("latitude", bytes(latitude), section, f) &&
           writeIniValue("timezone", bytes(timezone), section, f);
  });
}

bool removePlace(const QString& file, const QString& city) {
  return guarded(file, false, [&] { return removeIniSection(bytes(city), bytes(file)); });
}

}  // namespace locations
}  // namespace lumbrix
