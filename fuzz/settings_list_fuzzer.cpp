// The settings lists of the support folder: the dimension style list (menu
// 317) and the saved text settings (menu 256), which share one reader of
// entries.
//
// Input: the list file whole.
// Seeds: a list the program writes with two styles, and the repro lists of
// the tests (tools/fuzz.sh adds them).
//
// Checks: no list crashes, over-reads or hangs the reader; every style name
// offered loads; a style saved under a new name leaves every other entry of
// the file whole and in its lines; the entries of a list, written back as
// the lists write them and read again, are the same entries, for the
// dimension styles' 40-line entries and the text settings' 10-line ones.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "commands/settings_list_file.h"
#include "core/dimension_settings.h"
#include "core/text_helpers.h"
#include "fuzz_support.h"
#include "platform/paths.h"
#include "text/dimensions/dim_style_list.h"

using namespace krvn;
using namespace krvn::fuzz;

namespace {

// The lines of the entries, one after the other.
std::vector<std::string> Joined(const std::vector<std::vector<std::string>>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.insert(out.end(), e.begin(), e.end());
  return out;
}

// Every entry stands among the entries, as the list reads them: a short
// entry is read padded with empty lines, whether the file holds them or not.
bool AllStand(const std::vector<std::vector<std::string>>& entries,
              const std::vector<std::vector<std::string>>& among) {
  for (const auto& e : entries)
    if (std::find(among.begin(), among.end(), e) == among.end()) return false;
  return true;
}

}  // namespace

namespace {

// The frozen message files leave the list's file names empty.
void ListNames() { SetMessageTexts({{1855, "DIMSTYLE.LST"}, {628, "DIMSTYLE.$$$"}}); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] {
    ListNames();
    platform::WriteWholeFile(DimStyleListPath(), "");
    SetSavevarDimtxtsz(3.5);
    DimStyleListSave("METRIC", "Metric, 3,5 mm");
    SetSavevarDimtxtsz(0.125);
    SetSavevarDimtxtclr(1001);
    DimStyleListSave("ARCH", "Architectural");
    std::string list;
    platform::ReadWholeFile(DimStyleListPath(), list);
    Seed("two.lst", list);
  });
  ListNames();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetCase();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = SplitTextLines(bytes);
  for (const auto& [markers, entryLines] : {std::pair<const char*, size_t>{"*", kDimStyleEntryLines}, {"*>", 10}}) {
    const auto entries = SettingsListEntries(lines, markers, entryLines);
    for (const auto& e : entries) Check(e.size() >= entryLines, "an entry shorter than its lines");
    const auto again = SettingsListEntries(Joined(entries), markers, entryLines);
    Check(again == entries, "a list written back reads as other entries");
  }

  Check(platform::WriteWholeFile(DimStyleListPath(), bytes) == 0, "the list writes");
  std::vector<std::string> names;
  if (DimStyleListNames(names) != 0) return 0;
  for (std::string n : names) {
    while (!n.empty() && n.back() == ' ') n.pop_back();
    Check(DimStyleListHas(n), "a style name offered does not load");
  }
  // A new name: the file's other entries stay as they were.
  const auto before = SettingsListEntries(lines, "*", kDimStyleEntryLines);
  if (before.size() >= static_cast<size_t>(kDimStyleListMax) || DimStyleListHas("ZZNEW~")) return 0;
  if (!DimStyleListSave("ZZNEW~", "new")) return 0;
  std::string after;
  Check(platform::ReadWholeFile(DimStyleListPath(), after) == 0, "the list reads after a save");
  Check(AllStand(before, SettingsListEntries(SplitTextLines(after), "*", kDimStyleEntryLines)),
        "a style saved changed another entry of the list");
  return 0;
}
