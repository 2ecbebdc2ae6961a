// The rows a wall run adds to the object properties window behind the
// common ones: its reference line, its style, and for one of its points
// (the one nearest the cursor at first) whether the wall joins there, ends
// in a tee and how its middle lines meet; a button turns the wall over.
// Each row edits the wall object itself; the window stores it on Apply.

#include <QComboBox>
#include <QSignalBlocker>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "architecture/walls.h"
#include "controls/property_item.h"
#include "commands/input_delivery.h"
#include "core/messages.h"
#include "database/streams.h"
#include "styles/arch/style_lists.h"

namespace krvn {

namespace {

constexpr int32_t kCapRefLine = -1519;
constexpr int32_t kMsgRefLineFirst = -1511;  // five choices: reference line -2 to 2
constexpr int32_t kCapStyle = -1578;
constexpr int32_t kCapPoint = -1579;
constexpr int32_t kMsgPoint = -1566;
constexpr int32_t kCapJoins = -1580;
constexpr int32_t kCapTee = -1581;
constexpr int32_t kMsgNo = -1567;
constexpr int32_t kMsgYes = -1568;
constexpr int32_t kCapEndCode = -1603;
constexpr int32_t kMsgEndCodeFirst = -1604;  // codes 8, 16, 32
constexpr int32_t kCapFlip = -1729;
constexpr int32_t kMsgFlip = -1754;

std::string Lower(std::string t) {
  for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t;
}

// The point of the run nearest the cursor in plan; the first on ties.
int32_t NearestPoint(const TKRVNPointList& points, point at) {
  int32_t best = 0;
  double bestDistance = 0;
  for (int32_t i = 0; i < points.Count(); ++i) {
    point p;
    if (!points.GetPoint(i, p)) continue;
    const double d = std::hypot(p.x - at.x, p.y - at.y);
    if (i == 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

// Shows a choice row's entry without reporting it as the user's choice.
void ShowChoice(TPropertyItemList& list, int32_t caption, int32_t index) {
  TKRVNMenuItem* item = FindPropItem(&list, caption);
  if (!item) return;
  item->Index = index;
  if (QComboBox* combo = FindItemCombo(*item)) {
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(index);
  }
}

}  // namespace

void TKVWalls::AddPropertyItems(TPropertyItemList* items) {
  TKVArch::AddPropertyItems(items);
  if (!items) return;

  std::vector<std::string> refLines;
  for (int32_t i = 0; i < 5; ++i) refLines.push_back(msg_get(kMsgRefLineFirst - i));
  const int32_t refIndex = std::clamp(RefLine() + 2, 0, 4);
  AddStringListPropItem(
      items, kCapRefLine, refLines, refLines[static_cast<size_t>(refIndex)],
      [this](TPropertyItemList&, int32_t index, const std::string&) {
        SetRefLine(index);
        MarkChanged();
      },
      1);

  std::vector<std::string> styles;
  if (TStyleStringList* list = StyleList())
    for (int32_t i = 0; i < list->Count(); ++i) styles.push_back(list->Name(i));
  std::sort(styles.begin(), styles.end(),
            [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
  AddStringListPropItem(
      items, kCapStyle, styles, GetStyleName(),
      [this](TPropertyItemList&, int32_t, const std::string& name) {
        SetStyleName(name);
        MarkChanged();
      },
      1);

  // The point whose data the next three rows show; choosing another only
  // steers those rows.
  auto chosen = std::make_shared<int32_t>(NearestPoint(points, cursor_point));
  auto data = [this, chosen]() -> TWallPointDataObject* { return PointData(*chosen); };
  std::vector<std::string> pointNames;
  for (int32_t i = 0; i < points.Count(); ++i) pointNames.push_back(msg_get(kMsgPoint) + " " + std::to_string(i + 1));
  const std::vector<std::string> noYes{msg_get(kMsgNo), msg_get(kMsgYes)};
  std::vector<std::string> codes;
  for (int32_t i = 0; i < 3; ++i) codes.push_back(msg_get(kMsgEndCodeFirst - i));
  auto showPoint = [data, noYes, codes](TPropertyItemList& list) {
    const TWallPointDataObject* pd = data();
    if (!pd) return;
    ShowChoice(list, kCapJoins, pd->wallData[0] ? 1 : 0);
    ShowChoice(list, kCapTee, pd->wallData[1] ? 1 : 0);
    ShowChoice(list, kCapEndCode, pd->WidthIndex());
  };
  AddStringListPropItem(
      items, kCapPoint, pointNames,
      pointNames.empty() ? std::string() : pointNames[static_cast<size_t>(*chosen)],
      [chosen, showPoint](TPropertyItemList& list, int32_t index, const std::string&) {
        *chosen = index;
        showPoint(list);
      },
      0);

  const TWallPointDataObject* pd = data();
  auto setByte = [this, data](int32_t at) {
    return [this, data, at](TPropertyItemList&, int32_t index, const std::string&) {
      if (TWallPointDataObject* p = data()) {
        p->wallData[at] = static_cast<uint8_t>(index & 1);
        MarkChanged();
      }
    };
  };
  AddStringListPropItem(items, kCapJoins, noYes, noYes[pd && pd->wallData[0] ? 1 : 0], setByte(0), 1);
  AddStringListPropItem(items, kCapTee, noYes, noYes[pd && pd->wallData[1] ? 1 : 0], setByte(1), 1);
  AddStringListPropItem(
      items, kCapEndCode, codes, codes[static_cast<size_t>(pd ? pd->WidthIndex() : 0)],
      [this, data](TPropertyItemList&, int32_t index, const std::string&) {
        if (TWallPointDataObject* p = data()) {
          p->SetWidthIndex(index);
          MarkChanged();
        }
      },
      1,
      [data](TPropertyItemList&) {
        const TWallPointDataObject* p = data();
        return p && p->wallData[0] != 0 && p->wallData[1] == 0;
      });

  AddEntPropItem(items, kCapFlip, kMsgFlip, [this](TKRVNMenuItem&) {
    Rec.flip = Rec.flip ? 0 : 1;
    MarkChanged();
  });
}

}  // namespace krvn
