#include "exchange/sketchup/skp_export_bridge.h"

#include <QtGui/QFont>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "exchange/dwg/export_settings.h"
#include "exchange/dwg/export_xref_bind.h"
#include "exchange/sketchup/skp_import_bridge.h"
#include "database/krvn_host.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/shared_library.h"
#include "platform/qt_text.h"
#include "controls/form_dpi.h"
#include "commands/key_input.h"
#include "database/upcalls.h"

namespace krvn {

namespace {

// The plug-in's run: loaded, called and freed; false when it is missing,
// lacks its export, crashed or failed.
bool SkpRunExporter(const std::string& nativeFile, bool xrefsAsSymbols, int32_t version) {
  const std::string folder = platform::ToNativePath(SkpPluginFolder());
  platform::SharedLibrary lib(folder + "/" + kSkpExporterLibrary);
  if (!lib) return false;
  bool ok = false;
  if (auto fn = reinterpret_cast<SkpExportFn>(lib.Symbol("exportSketchUpFile"))) {
    // Each loaded reference of every layer gets a temporary instance of
    // its symbol beside it for the one export.
    dxf::ExportXrefBind bind;
    if (xrefsAsSymbols) bind = dxf::BindXrefsTemporarily(dxf::kLayerScopeAll, {}, kSkpExportBindMark);
    try {
      ok = fn(TheKrvnHost(), 1, nativeFile.c_str(), version) == 1;
    } catch (...) {
      platform::ShowMessageDialog("KvSkpExporter.dll crashed. SketchUp export failed.", platform::kMtError,
                                  platform::kMbOK);
      ok = false;
    }
    dxf::UnbindTemporaryXrefs(bind);
  }
  lib.Close();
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
  QWidget* main = Shell().MainWidget();
  const int32_t dpi = main ? DpiOfWindow(main) : 96;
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
