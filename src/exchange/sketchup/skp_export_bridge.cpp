#include "exchange/sketchup/skp_export_bridge.h"

#include <dlfcn.h>

#include <QtGui/QFont>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <vector>

#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/blocks.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "exchange/sketchup/skp_import_bridge.h"
#include "files/xref_bind.h"
#include "files/xref_instances.h"
#include "layers_symbols/symbol_table.h"
#include "macro/api/krvn_host.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "shell/form_dpi.h"
#include "shell/key_input.h"
#include "shell/main_window.h"

namespace krvn {

namespace {

// Every layer: the references are bound wherever they lie.
constexpr int32_t kSkpAllLayers = 2;

// The references bound for one export and what the drawing was before: its
// symbols, and the layers the temporary instances went onto (their extents
// and whether their last entity ended a group).
struct SkpXrefBind {
  std::vector<std::string> symbolsBefore;
  struct LayerBefore {
    lgl_addr layer;
    point min;
    point max;
    lgl_addr last;
    bool lastEndsGroup;
  };
  std::vector<LayerBefore> layers;
};

bool SkpBindable(const EntRecord& e) {
  return e.kind == kEntXRef && xref_loaded(e) && !ent_ispspace(e, false) && xref_has_content(e);
}

// Each loaded reference of every layer gets a temporary instance of its
// symbol beside it; layer locks are kept.
SkpXrefBind SkpBindXrefs() {
  SkpXrefBind bind;
  SymNameList(bind.symbolsBefore);
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return bind;
  std::vector<EntRecord> found;
  {
    ChainWalkGuard layers;
    LyrRecord l;
    for (lgl_addr a = space->firstLayer; !isnil(a) && layers.Visit(a) && ReadLayerRecord(space, a, l); a = l.next) {
      ChainWalkGuard entities;
      EntRecord e;
      for (lgl_addr at = l.entfirst; !isnil(at) && entities.Visit(at) && ent_getin(e, space, at, false); at = e.next)
        if (SkpBindable(e)) found.push_back(e);
    }
  }
  for (const EntRecord& inst : found) {
    const lgl_addr layer = inst.layer;
    LyrRecord l;
    if (!ReadLayerRecord(space, layer, l)) continue;
    if (std::none_of(bind.layers.begin(), bind.layers.end(),
                     [&](const SkpXrefBind::LayerBefore& k) { return eq_lgl_addr(k.layer, layer); })) {
      const point lo = l.extmin, hi = l.extmax;
      const lgl_addr last = l.entlast;
      EntRecord lastEnt;
      const bool ends = !isnil(last) && ent_getin(lastEnt, space, last, false) && lastEnt.grpend != 0;
      bind.layers.push_back({layer, lo, hi, last, ends});
    }
    const int32_t lock = l.lock;
    l.lock = -1;
    WriteLayerRecord(l, false);
    XrefBindOptions o;
    o.asSymbol = true;
    o.keep = true;
    o.symbolMode = 1;
    o.tempMark = kSkpExportBindMark;
    xref_bind(inst, o);
    if (ReadLayerRecord(space, layer, l)) {
      l.lock = lock;
      WriteLayerRecord(l, false);
    }
  }
  return bind;
}

// The temporary instances and the symbols the bind brought in leave the
// drawing; the layers take back their extents and group ends.
void SkpUnbindXrefs(const SkpXrefBind& bind) {
  DeleteTempSymbols(kSkpAllLayers);
  TKVAddrSpace* space = ActiveAddrSpace();
  for (const SkpXrefBind::LayerBefore& k : bind.layers) {
    LyrRecord l;
    if (!space || !ReadLayerRecord(space, k.layer, l)) continue;
    l.extmin = k.min;
    l.extmax = k.max;
    WriteLayerRecord(l, false);
    EntRecord last;
    if (!isnil(k.last) && ent_getin(last, space, k.last, false) && (last.grpend != 0) != k.lastEndsGroup)
      ent_setgrpendin(space, k.last, k.lastEndsGroup);
  }
  std::vector<std::string> now;
  SymNameList(now);
  std::vector<std::string> added;
  for (const std::string& n : now)
    if (std::none_of(bind.symbolsBefore.begin(), bind.symbolsBefore.end(),
                     [&](const std::string& b) { return AnsiUpperCase(b) == AnsiUpperCase(n); }))
      added.push_back(n);
  if (!added.empty()) PurgeNamedSymbols(added);
}

// The plug-in's run: loaded, called and freed; false when it is missing,
// lacks its export, crashed or failed.
bool SkpRunExporter(const std::string& nativeFile, bool xrefsAsSymbols, int32_t version) {
  const std::string folder = platform::ToNativePath(SkpPluginFolder());
  void* lib = dlopen((folder + "/" + kSkpExporterLibrary).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) return false;
  bool ok = false;
  if (auto fn = reinterpret_cast<SkpExportFn>(dlsym(lib, "exportSketchUpFile"))) {
    SkpXrefBind bind;
    if (xrefsAsSymbols) bind = SkpBindXrefs();
    try {
      ok = fn(TheKrvnHost(), 1, nativeFile.c_str(), version) == 1;
    } catch (...) {
      platform::ShowMessageDialog("KvSkpExporter.dll crashed. SketchUp export failed.", platform::kMtError,
                                  platform::kMbOK);
      ok = false;
    }
    if (xrefsAsSymbols) SkpUnbindXrefs(bind);
  }
  dlclose(lib);
  return ok;
}

}  // namespace

bool SkpExportFile(const std::string& fileName, bool xrefsAsSymbols, int32_t version) {
  platform::BusyCursor busy;
  if (version > kSkpNewestPluginVersion) {
    // SketchUp's converter would write the newer version from a 2015 file;
    // it has no form here, so nothing is written.
    wrtmsgi(kMsgSkpExportVersionRefused, true);
    platform::ShowMessageDialog(msg_get(kMsgSkpExportVersionRefused), platform::kMtError, platform::kMbOK);
    return false;
  }
  if (!platform::FolderExists(SkpPluginFolder())) {
    platform::ShowMessageDialog("Error in setting current DLL directory to SketchUp/Import-Export.",
                                platform::kMtError, platform::kMbOK);
    wrterr("", true);
    return false;
  }
  const bool ok = SkpRunExporter(platform::ToNativePath(fileName), xrefsAsSymbols, version);
  wrterr("", true);
  wrtmsgi(ok ? kMsgSkpExportDone : kMsgSkpExportFailed, true);
  return ok;
}

// ---- the save dialog's reference choice --------------------------------------------------------

TSkpExportDialog::TSkpExportDialog() : panel_(std::make_unique<QFrame>()) {
  hook_ = AppMessageHookMode();
  RemoveAppMessageHook();
  panel_->setObjectName("SkpExportOptions");
  panel_->setFrameShape(QFrame::NoFrame);
  panel_->setFont(QFont("Segoe UI", 9));
  auto* root = new QVBoxLayout(panel_.get());
  root->setContentsMargins(0, 0, 0, 0);
  group_ = new QGroupBox(platform::Cp1252ToQString(msg_get(kMsgSkpXrefGroup)));
  group_->setObjectName("RGSkpXrefs");
  auto* row = new QHBoxLayout(group_);
  const int32_t items[2] = {kMsgSkpXrefLeaveOut, kMsgSkpXrefAsSymbols};
  for (int i = 0; i < 2; ++i) {
    items_[i] = new QRadioButton(platform::Cp1252ToQString(msg_get(items[i])));
    items_[i]->setObjectName(QStringLiteral("RBSkpXrefs%1").arg(i));
    row->addWidget(items_[i]);
  }
  items_[Read_Ini_Bool("SketchUp", "Export XRefs as Symbols", false) ? 1 : 0]->setChecked(true);
  root->addWidget(group_, 0, Qt::AlignLeft | Qt::AlignTop);
  // Two rows of 22 pixels at the main window's resolution and a margin; the
  // panel is 2.4 times as wide as its group.
  const int32_t dpi = MainWindow() ? DpiOfWindow(MainWindow()) : 96;
  const int h = 2 * (22 * dpi / 96) + 4;
  group_->adjustSize();
  panel_->setFixedHeight(std::max(h, group_->sizeHint().height()));
  panel_->setMinimumWidth(static_cast<int>(group_->sizeHint().width() * 2.4));
}

TSkpExportDialog::~TSkpExportDialog() {
  if (hook_ == 0) RemoveAppMessageHook();
  else SetAppMessageHook(hook_ == 1);
}

QWidget* TSkpExportDialog::Frame() { return panel_.get(); }

bool TSkpExportDialog::SkpExportXrefsAsSymbols() const { return items_[1]->isChecked(); }

}  // namespace krvn
