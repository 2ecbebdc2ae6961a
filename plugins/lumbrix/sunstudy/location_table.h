// The table of places, "geogdata.ini" in the plug-in's support folder: one
// section per city with its "country", "longitude", "latitude" and
// "timezone". The file on disk is the only state: every question reads it
// anew and every change rewrites it through the plug-in's INI component.
// Names are ISO 8859-1 bytes in the file.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace lumbrix {

struct TimeZoneRow {
  float offset;  // hours from UTC
  int message;   // the entry's text
};

// The 40 offsets of the time-zone lists, in list order.
extern const std::array<TimeZoneRow, 40> kTimeZones;
// Index 15: UTC, the zone of a new place.
constexpr int kUtcTimeZoneIndex = 15;
// The index of an offset matched exactly; -1 for an offset off the list.
int timeZoneIndex(float offset);

// One section of the table and the country stated inside it.
struct PlaceEntry {
  QString city;
  QString country;
  bool hasCountry = false;
};

// The stored texts of a place, empty where a key is missing.
struct PlaceValues {
  QString longitude, latitude, timezone;
};

namespace locations {

// The canonical plug-in folder + "/Support Files/geogdata.ini".
QString tableFile();

// Every section in file order with the first "country" entry inside it
// (commented-out entries count); a "country" entry outside any section
// belongs to none.
std::vector<PlaceEntry> readPlaces(const QString& file);
// Each country once, ignoring case (the first form kept), sorted by code value.
QStringList countryList(const std::vector<PlaceEntry>& places);
// The cities whose country equals the given one exactly, sorted.
QStringList cityList(const std::vector<PlaceEntry>& places, const QString& country);

PlaceValues readPlace(const QString& file, const QString& city);
// The section exists and its country equals the given one exactly.
bool isStoredFor(const QString& file, const QString& city, const QString& country);
bool hasCity(const QString& file, const QString& city);

// Numbers as the table writes them: general format, 6 significant digits.
QString formatNumber(double v);
// "[", "]" and "=" cannot be held by a section name or a value.
bool isStorableName(const QString& name);

// A new place: its header at the end, then its four keys (which come to
// stand in the order country, longitude, latitude, timezone). The file is
// created when missing. False when it could not be written.
bool addPlace(const QString& file, const QString& city, const QString& country, const QString& longitude,
              const QString& latitude, const QString& timezone);
// The four values of a stored place replaced where they stand.
bool changePlace(const QString& file, const QString& city, const QString& country, const QString& longitude,
                 const QString& latitude, const QString& timezone);
bool removePlace(const QString& file, const QString& city);

}  // namespace locations
}  // namespace lumbrix
