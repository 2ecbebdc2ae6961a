#include "database/drawing_texts.h"

#include <cmath>
#include <vector>

#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/short_strings.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/object_entities.h"
#include "database/upcalls.h"
#include "geometry/constants.h"
#include "geometry/vectors.h"
#include "database/symbol_table.h"

namespace krvn {

namespace {

constexpr int kLabelWidth = 81;
constexpr const char* kNoLabel = "********";
constexpr const char* kEllipsis = "...";

int32_t BuiltInLineTypeMessage(int32_t n) {
  switch (n) {
    case 1: return 135;
    case 2: return 137;
    case 3: return 136;
    case 4: return 138;
    default: return 0;
  }
}

// Counts the entities of the kind in the scope that the test accepts.
template <typename Test>
int32_t CountInScope(int32_t kind, int32_t scope, Test accept) {
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, scope);
  mode_enttype(m, kind);
  int32_t count = 0;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); ent_get(e, a, false);) {
    ent_next(a, e, m);
    if (accept(e)) ++count;
  }
  return count;
}

// The count, its message, the name and the suffix, the name shortened so
// that the whole text fits the panel.
std::string CountReport(int32_t count, int32_t message, const std::string& name, const std::string& suffix,
                        int32_t panelChars) {
  std::string s = cvintst(count);
  strcati(s, kShortMax, message);
  const int32_t fixedChars = static_cast<int32_t>(s.size() + suffix.size());
  std::string shown = name;
  if (panelChars > 0 && fixedChars + static_cast<int32_t>(name.size()) > panelChars)
    shown = ShortenNameToFit(name, panelChars - fixedChars);
  strappend(s, kShortMax, shown);
  strappend(s, kShortMax, suffix);
  return s;
}

int32_t StyleMessage(int32_t kind, int32_t count) {
  if (kind == kEntDoor) return count == 1 ? kMsgDoorStyleUsedOnce : kMsgDoorStyleUsedTimes;
  if (kind == kEntWindow) return count == 1 ? kMsgWindowStyleUsedOnce : kMsgWindowStyleUsedTimes;
  return 0;
}

bool StyleNameIs(const EntRecord& e, const std::string& name) {
  std::string style;
  return Arch().StyleName(e, style) && SameTextIgnoringCase(style, name);
}

// The distance between the first two points of an object's point list.
bool ObjectWidth(const EntRecord& e, double& width) {
  const TKVEntityObj* obj = ObjectFromId(EntObjectPart(e.obj).obj);
  point p0, p1;
  if (!obj || !obj->points.GetPoint(0, p0) || !obj->points.GetPoint(1, p1)) return false;
  width = pnt_dist(p0, p1);
  return true;
}

}  // namespace

void strcatlbl(std::string& dest, int max, int32_t n) {
  std::string caption;
  if (!Commands().LabelCaption(n, caption)) caption = kNoLabel;
  strcut(caption, kLabelWidth);
  strappend(dest, max, caption);
}

void strcat_ltype(std::string& dest, int max, int32_t n) {
  std::string name;
  if (!Styles().LineTypeName(n, name)) {
    const int32_t msg = BuiltInLineTypeMessage(n);
    if (msg != 0) name = msg_get(msg);
  }
  strappend(dest, max, name);
}

void strcat_material(std::string& dest, int max, const EntRecord& e) {
  std::vector<std::string> list = Materials().LoadedMaterials();
  if (list.empty()) list.emplace_back();
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (SvViewerObjectsBy() != 0) {
    if (Styles().ColourTableEntry(space, SavevarViewerMaterials(), e.color) != 0) list[0] = msg_get(kMsgMaterialByColour);
  } else {
    LyrRecord lyr;
    if (space && ReadLayerRecord(space, e.layer, lyr) && lyr.material != 0) list[0] = msg_get(kMsgMaterialByLayer);
  }
  const int32_t n = e.material;
  std::string name;
  if (!(n > 0 && n < static_cast<int32_t>(list.size()) && Materials().MaterialName(space, n, name))) name = list[0];
  strappend(dest, max, name);
}

std::string ShortenNameToFit(const std::string& name, int32_t chars) {
  if (chars <= 0) return std::string();
  if (static_cast<int32_t>(name.size()) <= chars) return name;
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '\\') {
      parts.push_back(name.substr(start, i - start));
      start = i + 1;
    }
  }
  auto join = [&](size_t from, bool keepDrive) {
    std::string s = keepDrive ? parts[0] + "\\" + kEllipsis : std::string(kEllipsis);
    for (size_t i = from; i < parts.size(); ++i) s += "\\" + parts[i];
    return s;
  };
  // Folders after the first part give way one by one, then the first part.
  for (size_t from = 2; parts.size() > 2 && from < parts.size(); ++from) {
    const std::string s = join(from, true);
    if (static_cast<int32_t>(s.size()) <= chars) return s;
  }
  if (parts.size() > 1) {
    const std::string s = join(parts.size() - 1, false);
    if (static_cast<int32_t>(s.size()) <= chars) return s;
  }
  return name.substr(0, static_cast<size_t>(chars));
}

void SymUseCountText(std::string& dest, int max, const SymRec& sym, const ReportPanel& panel, int32_t scope,
                     const std::string& name) {
  const lgl_addr symAddr = sym.addr;
  const int32_t count = CountInScope(kEntSymbol, scope, [&](const EntRecord& e) {
    const lgl_addr a = e.sym.symaddr;
    return eq_lgl_addr(a, symAddr);
  });
  dest = CountReport(count, count == 1 ? kMsgSymbolUsedOnce : kMsgSymbolUsedTimes, name, "\".", panel.chars);
  strcut(dest, max);
}

void StyleUseCountText(std::string& dest, const EntRecord& e, const std::string& name, const ReportPanel& panel,
                       int32_t scope, bool nameOnly) {
  double width = 0.0;
  const bool hasWidth = ObjectWidth(e, width);
  const int32_t count = CountInScope(e.kind, scope, [&](const EntRecord& other) {
    if (!StyleNameIs(other, name)) return false;
    if (nameOnly) return true;
    double w = 0.0;
    return hasWidth && ObjectWidth(other, w) && std::fabs(w - width) < fuzz5;
  });
  if (nameOnly) Arch().OpeningWidth(e, width);
  dest = CountReport(count, StyleMessage(e.kind, count), name, msg_get(kMsgStyleWidth) + cvdisst(width) + ".",
                     panel.chars);
}

void StyleUseCountText2(std::string& dest, const std::string& name, bool withLength, int32_t kind, int32_t scope,
                        double length) {
  const int32_t count = CountInScope(kind, scope, [&](const EntRecord& other) { return StyleNameIs(other, name); });
  const std::string suffix =
      (withLength ? msg_get(kMsgStyleWidth) + cvdisst(length) : msg_get(kMsgStyleAnyWidth)) + ".";
  dest = CountReport(count, StyleMessage(kind, count), name, suffix, Shell().ErrorPanelChars());
}

}  // namespace krvn
