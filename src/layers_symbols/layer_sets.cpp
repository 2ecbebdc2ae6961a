#include "layers_symbols/layer_sets.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/messages.h"
#include "core/short_strings.h"
#include "database/layers.h"
#include "layers_symbols/layer_files.h"
#include "platform/paths.h"

namespace krvn {

namespace {

std::string WithoutExtension(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  return name.substr(0, dot);
}

bool ReadReal(TFileCtlRec& f, double& v) { return f_rdreal(f, v) == 0 && std::isfinite(v); }

bool ReadPoint(TFileCtlRec& f, point& p) { return ReadReal(f, p.x) && ReadReal(f, p.y) && ReadReal(f, p.z); }

bool ReadMatrix(TFileCtlRec& f, mat4& m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!ReadReal(f, m[r][c])) return false;
  return true;
}

bool ReadFlag(TFileCtlRec& f, uint8_t& b) {
  bool v = false;
  if (f_rdbool(f, v) != 0) return false;
  b = v ? 1 : 0;
  return true;
}

// An int32 length L, then a string[L] (length byte and L bytes).
bool ReadLongName(TFileCtlRec& f, std::string& s) {
  int32_t len = 0;
  if (f_rdint(f, len) != 0 || len < 0 || len > 255) return false;
  return f_rdstrn(f, s, 255, len) == 0;
}

bool ReadViewList(TFileCtlRec& f, int32_t count, std::vector<OlderSetView>& views) {
  if (count < 0 || count > kOlderSetMaxViews) return false;
  views.resize(static_cast<size_t>(count));
  for (OlderSetView& v : views)
    if (!ReadOlderSetView(f, v)) return false;
  return true;
}

// The listed current layer on and current, every other layer off, then the
// listed layers on. The drawing's current layer is never switched off, so a
// list naming no layer of this drawing leaves that one on.
void ApplyLayerList(const OlderSetView& entry) {
  if (!entry.hasLayers) return;
  std::vector<std::pair<lgl_addr, std::string>> layers;
  const int32_t n = numlayer();
  for (lgl_addr a = lyr_first(); !isnil(a) && static_cast<int32_t>(layers.size()) < n; a = lyr_next(a)) {
    LyrRecord r;
    if (!lyr_get(a, r)) break;
    layers.emplace_back(a, LyrFullName(r));
  }
  for (const auto& [addr, name] : layers) {
    if (name != entry.currentLayer) continue;
    lyr_seton(addr, true, false);
    lyr_setcurr(addr, false, true);
    break;
  }
  for (const auto& [addr, name] : layers)
    if (name != entry.currentLayer) lyr_seton(addr, false, false);
  for (const std::string& on : entry.layersOn)
    for (const auto& [addr, name] : layers)
      if (name == on) lyr_seton(addr, true, false);
}

}  // namespace

int32_t SheetViewCount = 0;

std::string LyrSetFolder(const std::string& controlFile) { return WithoutExtension(controlFile); }

std::string LyrSetLayerFile(const std::string& controlFile, int32_t number) {
  const std::string folder = LyrSetFolder(controlFile);
  const size_t slash = folder.find_last_of("/\\");
  const std::string base = slash == std::string::npos ? folder : folder.substr(slash + 1);
  return folder + "\\" + base + std::to_string(number) + msg_get(kMsgLayerFileExt);
}

void LyrSetDelete(const std::string& controlFile) {
  if (platform::FileExists(controlFile)) platform::DeleteFile(controlFile);
  const std::string folder = LyrSetFolder(controlFile);
  if (!platform::FolderExists(folder)) return;
  const std::string ext = AnsiUpperCase(msg_get(kMsgLayerFileExt));
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path native(platform::ToNativePath(folder));
  std::vector<fs::path> doomed;
  for (const fs::directory_entry& entry : fs::directory_iterator(native, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::string name = AnsiUpperCase(entry.path().filename().string());
    if (!ext.empty() && name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0)
      doomed.push_back(entry.path());
  }
  for (const fs::path& p : doomed) fs::remove(p, ec);
  // A folder that still holds other files stays; the failure is ignored.
  fs::remove(native, ec);
}

bool ReadOlderSetView(TFileCtlRec& f, OlderSetView& entry) {
  entry = OlderSetView{};
  ViewRecord& v = entry.view;
  view_init(v);
  std::string shortName;
  int32_t mode = 0, scaleIndex = 0, kind = 0, other = 0;
  mat4 mats[4];
  uint8_t flags[2] = {};
  point clip[2], eye{}, target{};
  double win[3] = {}, pers = 0;
  uint8_t hasLayers = 0;
  if (f_rdstrn(f, shortName, kViewShortNameWidth, kViewShortNameWidth) != 0 || f_rdint(f, mode) != 0 ||
      !view_validmode(mode))
    return false;
  for (mat4& m : mats)
    if (!ReadMatrix(f, m)) return false;
  if (!ReadFlag(f, flags[0]) || !ReadFlag(f, flags[1]) || !ReadPoint(f, clip[0]) || !ReadPoint(f, clip[1]) ||
      !ReadReal(f, win[0]) || !ReadReal(f, win[1]) || !ReadReal(f, win[2]) || f_rdint(f, scaleIndex) != 0 ||
      !ReadPoint(f, eye) || !ReadPoint(f, target) || !ReadReal(f, pers) || !ReadFlag(f, hasLayers) ||
      f_rdint(f, kind) != 0 || f_rdint(f, other) != 0)
    return false;
  if (hasLayers != 0) {
    int32_t count = 0;
    if (!ReadLongName(f, entry.currentLayer) || f_rdint(f, count) != 0 || count < 0 || count > kOlderSetMaxListed)
      return false;
    for (int32_t i = 0; i < count; ++i) {
      std::string name;
      if (!ReadLongName(f, name)) return false;
      entry.layersOn.push_back(std::move(name));
    }
  }
  entry.hasLayers = hasLayers != 0;
  std::memset(v.shortName, ' ', sizeof v.shortName);
  v.shortName[0] = kViewShortNameWidth;
  std::memcpy(v.shortName + 1, shortName.data(), std::min<size_t>(shortName.size(), kViewShortNameWidth));
  SetViewName(v, TrimBlanks(shortName));
  v.mode = mode;
  v.viewMat = mats[0];
  v.clipMat = mats[1];
  v.curMat = mats[2];
  v.invMat = mats[3];
  v.reserved1 = flags[0];
  v.clipOn = flags[1];
  v.clipMin = clip[0];
  v.clipMax = clip[1];
  v.winX = win[0];
  v.winY = win[1];
  v.scaleFactor = win[2];
  v.scaleIndex = scaleIndex;
  v.eyePnt = eye;
  v.targetPnt = target;
  v.persValue = pers;
  v.keepFlag = hasLayers;
  v.isSheet = static_cast<uint8_t>(kind & 0xFF);
  v.sheetFlag = static_cast<uint8_t>(other & 0xFF);
  return true;
}

bool ReadOlderSetViewPart(TFileCtlRec& f, OlderSetViewPart& part) {
  part = OlderSetViewPart{};
  int32_t count = 0;
  if (f_rdint(f, part.viewMode) != 0) return false;
  for (OlderSetView& v : part.modeViews)
    if (!ReadOlderSetView(f, v)) return false;
  if (f_rdint(f, count) != 0 || !ReadViewList(f, count, part.saved)) return false;
  if (f_rdint(f, count) != 0 || !ReadViewList(f, count, part.sheets)) return false;
  return ReadOlderSetView(f, part.current) && f_rdint(f, part.settingsOffset) == 0 && part.settingsOffset >= 0;
}

void ApplyOlderSetViewPart(const OlderSetViewPart& part) {
  auto count = [](const OlderSetView& e) {
    if (e.view.isSheet == 1) ++SheetViewCount;
  };
  for (const OlderSetView& e : part.modeViews) {
    count(e);
    ApplyLayerList(e);
    view_setcurr(e.view, false, true);
  }
  for (const std::vector<OlderSetView>* list : {&part.saved, &part.sheets})
    for (const OlderSetView& e : *list) {
      count(e);
      ApplyLayerList(e);
      ViewRecord v = e.view;
      view_add(v);
    }
  count(part.current);
  ApplyLayerList(part.current);
  // The current view passes through the chain only to be shown; one whose
  // name the chain refuses is shown all the same.
  ViewRecord v = part.current.view;
  const bool added = view_add(v);
  view_setcurr(v, true, true);
  if (added) view_del(v);
}

int32_t f_wrpnt(TFileCtlRec& f, const point& p) {
  f_wrreal(f, p.x);
  f_wrreal(f, p.y);
  return f_wrreal(f, p.z);
}

int32_t f_wrmod(TFileCtlRec& f, const mat4& m) {
  int32_t status = 0;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) status = f_wrreal(f, m[r][c]);
  return status;
}

}  // namespace krvn
