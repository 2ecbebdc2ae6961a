// The DXF export run and the writing of one drawing.
#include "exchange/dwg/export_driver.h"

#include <algorithm>
#include <map>
#include <cmath>
#include <vector>

#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/blocks.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/undo_scopes.h"
#include "exchange/dwg/dxf_options.h"
#include "exchange/dwg/dxf_writer.h"
#include "exchange/dwg/export_entities.h"
#include "exchange/dwg/export_settings.h"
#include "exchange/dwg/export_tables.h"
#include "exchange/dwg/export_xref_bind.h"
#include "platform/dialogs.h"
#include "platform/paths.h"

namespace krvn::dxf {

namespace {

std::string ExtensionUpper(const std::string& name) {
  const size_t slash = name.find_last_of("\\/");
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return AnsiUpperCase(name.substr(dot));
}

// The extension with its dot, as given ("" without one).
std::string ExtensionOf(const std::string& name) {
  const size_t slash = name.find_last_of("\\/");
  const size_t dot = name.rfind('.');
  return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? std::string() : name.substr(dot);
}

std::string FolderOf(const std::string& name) {
  const size_t slash = name.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string ShapeFileNameFor(const std::string& fileName) {
  const size_t slash = fileName.find_last_of("\\/");
  std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos) base.erase(dot);
  return base + ".shx";
}

void Progress(int32_t first, int32_t percent) {
  wrtmsg(msg_get(first) + " " + std::to_string(percent) + " " + msg_get(kMsgExportProgressTail), false);
}

// Entities of the last file written that were left out as not finite.
int32_t& LastSkipped() {
  static int32_t skipped = 0;
  return skipped;
}

// What the main file's release had no form for, by record type.
std::map<std::string, int32_t>& LastLeftOut() {
  static std::map<std::string, int32_t> leftOut;
  return leftOut;
}

bool BodyLayerTakesPart(const LyrRecord& l, int32_t scope) { return scope != kLayerScopeOn || l.on != 0; }

}  // namespace

std::vector<PendingXref>& ExportPendingXrefs() {
  static std::vector<PendingXref> pending;
  return pending;
}

int32_t DwgExportRefusal(const std::string& fileName, int32_t releaseCode) {
  const std::string ext = ExtensionUpper(fileName);
  if (releaseCode == kReleaseDwf || ext == ".DWF") return kMsgDwfNotWritten;
  if (ext == ".DWG") return kMsgDwgNotWritten;
  return 0;
}

bool DwgExportBody(TKVAddrSpace* space, int32_t scope) {
  if (!space) return true;
  int64_t total = 0;
  std::vector<lgl_addr> layers;
  {
    ChainWalkGuard guard;
    LyrRecord l;
    for (lgl_addr a = space->firstLayer; !isnil(a) && guard.Visit(a) && ReadLayerRecord(space, a, l); a = l.next) {
      if (!BodyLayerTakesPart(l, scope)) continue;
      layers.push_back(a);
      const int32_t count = l.entcount;
      total += std::max(0, count);
    }
  }
  if (total == 0) return true;
  wrtmsgi(kMsgExportEntities, false);
  int64_t count = 0;
  int32_t shown = -1;
  for (lgl_addr a : layers) {
    LyrRecord l;
    if (!ReadLayerRecord(space, a, l)) continue;
    ChainWalkGuard guard;
    EntRecord e;
    for (lgl_addr at = l.entfirst; !isnil(at) && guard.Visit(at) && ent_getin(e, space, at, false); at = e.next) {
      if (ent_ispspace(e, false)) continue;
      ExportSetCurrentLayer(e.layer);
      ExportEntity(e);
      ++count;
      const auto percent = static_cast<int32_t>(std::min<int64_t>(count * 100 / total, 100));
      if (percent != shown) {
        shown = percent;
        Progress(kMsgExportProgress, percent);
        if (endpressed()) return false;
      }
    }
  }
  ExportSetCurrentLayer(NilAddr());
  return true;
}

bool DwgExportFile(int32_t scope, TKVAddrSpace* space) {
  DwgExportSettingsRec& settings = DwgExportSettings();
  std::string error;
  bool result = false;
  if (!InitAcadW(platform::ExecutableFolder(), error) || !CreateNewFile(error, settings.releaseCode)) {
    if (!error.empty()) wrterr(error, true);
    return false;
  }
  // References bound as symbols for this file go again after it, whatever
  // its result.
  ExportXrefBind bind;
  if (settings.bindXrefs && space == ActiveAddrSpace()) bind = BindXrefsForExport(scope);
  // Release 12 has line types of dashes as well: only the setting makes
  // every line continuous. The layers name line types already.
  ExportShapeTableReset(settings.explodeLineTypes, ShapeFileNameFor(settings.fileName));
  const lgl_addr current = ExportLayerList(space, scope);
  wrtmsgi(kMsgExportReading, true);
  const ExportHeaderRec header = ExportHeader(space);
  int32_t skipped = 0;
  std::map<std::string, int32_t> leftOut;
  if (AddKrvnHeader(header, settings.knockOutBorders, error) && AddKrvnLayers(ExportLayers(), error) &&
      !endpressed() && ExportBlocks(space, scope)) {
    SettoModelSpace();
    if (DwgExportBody(space, scope)) {
      UpdateLayers(ExportLayers(), ExportLayerOf(current));
      wrtmsgi(kMsgExportSaving, false);
      skipped = SkippedNonFinite();
      leftOut = WriterLeftOut();
      result = SaveFile(settings.fileName, error);
    } else {
      const std::string shapes = FolderOf(settings.fileName) + ExportShapeFileName();
      if (platform::FileExists(shapes)) platform::DeleteFile(shapes);
    }
  }
  ExportBlockListFree();
  CloseAllW(error);
  ExportLayerListFree();
  if (error.empty() && result) {
    ExportShapeFile(FolderOf(settings.fileName));
  } else if (!error.empty()) {
    wrterr(error, true);
  }
  LastSkipped() = result ? skipped : 0;
  if (result) LastLeftOut() = std::move(leftOut);
  UnbindXrefsAfterExport(bind);
  return result;
}

bool DwgExportRun(const std::string& fileName, int32_t releaseCode, int32_t layerScope) {
  if (const int32_t refusal = DwgExportRefusal(fileName, releaseCode)) {
    wrterri(refusal, true);
    return false;
  }
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return false;
  // Every text and dimension of the run takes the same table and settings.
  const DxfTextSizeRun sizes;
  const ExportSettingsRun settingsRun;
  bool ok = false;
  bool olderRelease = false;
  std::map<std::string, int32_t> leftOut;
  {
    const NestedStep step;
    DwgExportSettingsRec& settings = DwgExportSettings();
    DxfColorMapLoad(false, settings.useTable);
    platform::BusyCursor busy;
    settings.fileName = fileName;
    settings.releaseCode = releaseCode;
    settings.layerScope = layerScope;
    settings.outputFolder = AnsiUpperCase(FolderOf(fileName));
    // The entities follow the rules of the release asked for (names,
    // polylines, hatches, splines); the file itself is of a release the
    // writer has: 13 and 14 go into a 2000 file, which every reader of
    // theirs takes, and the user is told.
    const int32_t writtenAs = releaseCode == kRelease12 ? kRelease12 : kRelease2000;
    ExportPendingXrefs().clear();
    LastLeftOut().clear();
    ok = DwgExportFile(layerScope, space);
    leftOut = LastLeftOut();
    // Process XREFs: the drawing of each reference written as such, each
    // output name once; references met in them join the list.
    std::vector<std::string> done{AnsiUpperCase(fileName)};
    while (ok && !ExportPendingXrefs().empty() && Read_Ini_Bool(kDxfSection, "Process XREFs", true)) {
      const PendingXref next = ExportPendingXrefs().front();
      ExportPendingXrefs().erase(ExportPendingXrefs().begin());
      const std::string file = FolderOf(fileName) + next.name + ExtensionOf(fileName);
      const std::string key = AnsiUpperCase(file);
      if (!next.drawing || std::find(done.begin(), done.end(), key) != done.end()) continue;
      done.push_back(key);
      settings.fileName = file;
      DwgExportFile(kLayerScopeAll, next.drawing);
    }
    settings.fileName = fileName;
    ExportPendingXrefs().clear();
    settings.releaseCode = releaseCode;
    wrtmsgi(kMsgExportDone, false);
    olderRelease = ok && writtenAs != releaseCode;
  }
  // A failure keeps its report on the error line; a success clears it, then
  // says when the file is not of the release asked for.
  if (ok) clrerr();
  if (olderRelease) wrterri(kMsgReleaseWrittenAs2000, true);
  if (ok && LastSkipped() > 0)
    wrterr(msg_get(kMsgNonFiniteSkipped) + " " + std::to_string(LastSkipped()), true);
  if (ok && !leftOut.empty()) {
    std::string what;
    for (const auto& [type, n] : leftOut) what += (what.empty() ? " " : ", ") + type + " " + std::to_string(n);
    wrterr(msg_get(kMsgReleaseLeftOut) + what, true);
  }
  return ok;
}

void DwgExportViewerFile() { wrterri(kMsgDwgNotWritten, true); }

}  // namespace krvn::dxf
