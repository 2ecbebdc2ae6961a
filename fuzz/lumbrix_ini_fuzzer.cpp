// The sun-shading plug-in's INI component and its table of places.
//
// Input: an INI file whole (the place table, a light or view settings file).
// Seeds: the repro inputs and a table of places written through the table's
// own calls.
//
// Checks: a file read and written back reads as the same entries; setting
// one key changes no other key's value and no section; the table of places
// reads every city without a crash.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "lumbrix/core/ini_file.h"
#include "lumbrix/sunstudy/location_table.h"

using namespace krvn::fuzz;
using namespace lumbrix;

namespace {

// The first value of every key, as getValue answers.
std::map<std::pair<std::string, std::string>, std::string> FirstValues(const IniEntryList& list) {
  std::map<std::pair<std::string, std::string>, std::string> values;
  for (const IniEntry& e : list)
    if (!e.key.empty()) values.emplace(std::make_pair(e.section, e.key), e.value);
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] {
    const QString file = QString::fromStdString(Native(CaseDir() + "geogdata.ini"));
    WriteCaseFile("geogdata.ini", "");
    locations::addPlace(file, "New York", "USA", "-73.9857", "40.7484", "-5");
    locations::addPlace(file, "Paris", "France", "2.35", "48.85", "1");
    locations::changePlace(file, "Paris", "France", "2.3522", "48.8566", "1");
    Seed("geogdata.ini", ReadCaseFile("geogdata.ini"));
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetCase();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  WriteCaseFile("in.ini", bytes);
  const std::string file = Native(CaseDir() + "in.ini");
  IniEntryList read;
  Check(readEntries(file, read), "an INI file that exists does not read");
  Check(read == parseIniText(bytes), "reading the file differs from reading its text");
  Check(writeEntries(file, read), "an INI file does not write");
  IniEntryList again;
  Check(readEntries(file, again) && again == read, "a file written back reads as other entries");

  // One key set: the first key of the file, else a new one.
  std::string section = "Fuzz", key = "Written";
  for (const IniEntry& e : read)
    if (!e.key.empty()) {
      section = e.section;
      key = e.key;
      break;
    }
  const std::vector<std::string> sections = sectionNames(file);
  Check(setValue(key, "set value", section, file), "setting a key does not write");
  IniEntryList after;
  Check(readEntries(file, after), "the file set does not read");
  auto before = FirstValues(read);
  before[std::make_pair(section, key)] = "set value";
  Check(FirstValues(after) == before, "setting one key changed another");
  const std::vector<std::string> sectionsAfter = sectionNames(file);
  Check(sectionsAfter.size() >= sections.size() && std::equal(sections.begin(), sections.end(), sectionsAfter.begin()),
        "setting a key lost a section");

  const QString places = QString::fromStdString(file);
  const std::vector<PlaceEntry> entries = locations::readPlaces(places);
  for (const QString& country : locations::countryList(entries))
    for (const QString& city : locations::cityList(entries, country)) (void)locations::readPlace(places, city);
  return 0;
}
