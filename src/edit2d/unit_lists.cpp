#include "edit2d/unit_lists.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/messages.h"
#include "database/drawing_init.h"
#include "database/plot_scale.h"
#include "edit2d/list_menus.h"

namespace krvn {

namespace {

constexpr int32_t kListEntries = 18;

std::string DefaultsFile(int32_t msgNo) {
  const std::string name = msg_get(msgNo);
  return name.empty() ? std::string() : GetPathFolder(PATH_DEFAULTS, false) + name;
}

bool Near(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b)); }

int32_t Count(int32_t n) { return std::clamp(n, 0, kListEntries); }

bool SameScales(const SavevarRecord& savevarA, const ScaleTableRecord& a, const SavevarRecord& savevarB,
                const ScaleTableRecord& b) {
  const int32_t n = Count(savevarA.Get<int32_t>(kSavevarScaleCount));
  if (n != Count(savevarB.Get<int32_t>(kSavevarScaleCount))) return false;
  for (int32_t i = 0; i < n; ++i)
    if (!Near(a.paperFactors[i], b.paperFactors[i]) || std::memcmp(a.names[i], b.names[i], kScaleNameWidth) != 0)
      return false;
  return true;
}

bool SameValues(const ValueListRecord& a, const ValueListRecord& b) {
  const int32_t n = Count(a.count);
  if (n != Count(b.count)) return false;
  for (int32_t i = 0; i < n; ++i)
    if (!Near(a.values[i], b.values[i])) return false;
  return true;
}

// The entry of the table whose scale is nearest to paperFactor, by ratio.
int32_t NearestEntry(double paperFactor) {
  int32_t best = 0;
  double bestDistance = 1e30;
  for (int32_t i = 1; i <= Count(SavevarScaleCount()); ++i) {
    const double f = ScaleTable.paperFactors[i - 1];
    if (!(f > 0)) continue;
    const double d = std::fabs(std::log(f / paperFactor));
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

void TakeScaleList(int32_t oldFile, int32_t newFile) {
  const std::string oldName = DefaultsFile(oldFile), newName = DefaultsFile(newFile);
  if (oldName.empty() || newName.empty()) return;
  // The Savevar record is large: the copies the files are read into live
  // on the heap.
  auto defaults = std::make_unique<SavevarRecord>(Savevar);
  auto table = std::make_unique<ScaleTableRecord>(ScaleTable);
  // Compared and taken in the files' order, as a new drawing takes them.
  if (ReadScaleListFile(oldName, false, *defaults, *table) != 0) return;
  if (!SameScales(Savevar, ScaleTable, *defaults, *table)) return;
  auto next = std::make_unique<SavevarRecord>(Savevar);
  auto nextTable = std::make_unique<ScaleTableRecord>(ScaleTable);
  if (ReadScaleListFile(newName, false, *next, *nextTable) != 0) return;

  const int32_t plotIndex = SavevarPlotScaleIndex();
  const bool onTable = plotIndex >= 1 && plotIndex <= Count(SavevarScaleCount());
  const double plotFactor = onTable ? ScaleTable.paperFactors[plotIndex - 1] : 0.0;
  // The sizes kept on paper stay the same on paper, as a change of the plot
  // scale keeps them (scale_setcurr).
  const bool convert = onTable && SavevarPaperSizes() && plotFactor > 0;
  scale_convsizes(false, true, convert);
  const double viewBefore = ScaleTable.currentFactor;
  SetSavevarScaleCount(next->Get<int32_t>(kSavevarScaleCount));
  std::memcpy(ScaleTable.factors, nextTable->factors, sizeof ScaleTable.factors);
  std::memcpy(ScaleTable.names, nextTable->names, sizeof ScaleTable.names);
  std::memcpy(ScaleTable.paperFactors, nextTable->paperFactors, sizeof ScaleTable.paperFactors);
  if (plotFactor > 0) {
    const int32_t index = NearestEntry(plotFactor);
    if (index > 0) SetSavevarPlotScaleIndex(index);
  }
  scale_convsizes(true, true, convert && ScaleEntryPaperFactor(SavevarPlotScaleIndex()) > 0);
  NearestViewScale(viewBefore);
}

void TakeDistanceList(int32_t oldFile, int32_t newFile) {
  const std::string oldName = DefaultsFile(oldFile), newName = DefaultsFile(newFile);
  if (oldName.empty() || newName.empty()) return;
  ValueListRecord defaults{};
  if (ReadValueListFile(oldName, kListEntries, false, false, false, defaults) != 0) return;
  if (!SameValues(ValueList2, defaults)) return;
  ValueListRecord next{};
  if (ReadValueListFile(newName, kListEntries, false, false, false, next) != 0) return;
  ValueList2 = next;
}

}  // namespace

bool MetricUnitType(int32_t type) { return type == 3 || (type >= 6 && type <= 10); }

void TakeUnitFamilyLists(int32_t oldType, int32_t newType) {
  const bool toMetric = MetricUnitType(newType);
  if (MetricUnitType(oldType) == toMetric) return;
  TakeScaleList(toMetric ? kMsgScaleListFile : kMsgMetricScaleListFile,
                toMetric ? kMsgMetricScaleListFile : kMsgScaleListFile);
  TakeDistanceList(toMetric ? kMsgValueList2File : kMsgMetricDistanceListFile,
                   toMetric ? kMsgMetricDistanceListFile : kMsgValueList2File);
}

}  // namespace krvn
