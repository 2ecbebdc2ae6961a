#include "exchange/dwg/dwg_export_command.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QVBoxLayout>

#include <memory>
#include <string>

#include "commands/active_drawing.h"
#include "commands/key_input.h"
#include "core/folders.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/upcalls.h"
#include "exchange/exchange_dialog.h"
#include "files/exchange_services.h"
#include "platform/paths.h"
#include "platform/qt_text.h"

namespace krvn {

namespace {

constexpr int32_t kMsgDwgExt = 2397;
constexpr int32_t kMsgExportTitle = 2775;
constexpr int32_t kMsgDxfExt = 1873;
constexpr int32_t kMsgDwfFilter = 4275;
constexpr int32_t kMsgDwfExt = 4274;

// An option box below a dialog's controls, set from its INI value.
struct OptionFrame {
  std::unique_ptr<QFrame> frame;
  QCheckBox* box = nullptr;

  OptionFrame(const char* objectName, int32_t caption, bool checked) : frame(std::make_unique<QFrame>()) {
    auto* layout = new QVBoxLayout(frame.get());
    box = new QCheckBox(platform::Cp1252ToQString(msg_get(caption)), frame.get());
    box->setObjectName(objectName);
    box->setChecked(checked);
    layout->addWidget(box);
    frame->adjustSize();
  }
};

}  // namespace

bool DwgExportCommand(int32_t layerMode, int32_t fileType) {
  if (!ActiveAddrSpace() || fileType < 1 || fileType > 3) return false;
  const int32_t format = fileType - 1;  // 0 DWG, 1 DXF, 2 DWF
  if (const int32_t refusal = Exchange().DrawingExportRefusal(fileType)) {
    wrterri(refusal, true);
    return false;
  }
  std::unique_ptr<DrawingExportPanel> panel = Exchange().NewDrawingExportPanel(format == 2);
  std::unique_ptr<OptionFrame> flatten;
  if (!panel)
    flatten = std::make_unique<OptionFrame>("CBFlattenAll", kMsgFlattenAllEntities,
                                            Read_Ini_Bool("DXF_DWG", "Flatten All Entities", false));
  ExchangeDialog d;
  d.title = msg_get(kMsgExportTitle);
  d.filterIndex = Read_Ini_Integer("DXF_DWG", "Last Export", 2);
  d.folder = FileDialogStartFolder(PATH_DXF);
  d.fileName = DwgFileTitle();
  d.options = panel ? panel->Frame() : flatten->frame.get();
  if (format == 0) {
    d.filter = ExchangeFilter({6693, 5807, 5549, 5121, 5119, 2847, 2776, 2777, 2778});
    d.defaultExt = msg_get(kMsgDwgExt);
  } else if (format == 1) {
    d.filter = ExchangeFilter({6694, 5808, 5550, 5122, 5120, 2848, 2779, 2780, 2781});
    d.defaultExt = msg_get(kMsgDxfExt);
  } else {
    d.filter = ExchangeFilter({kMsgDwfFilter});
    d.defaultExt = msg_get(kMsgDwfExt);
    d.filterIndex = 1;
  }
  std::string file;
  if (!RunExchangeDialog(d, file)) return false;
  int32_t code = 0;
  if (format != 2) {
    Write_Ini_Integer("DXF_DWG", "Last Export", d.filterIndex);
    code = DrawingExportFormatCode(d.filterIndex);
  }
  DrawingExportOptions options;
  if (panel) panel->Answers(options);
  else options.flattenAll = flatten->box->isChecked();
  Write_Ini_Bool("DXF_DWG", "Flatten All Entities", options.flattenAll);
  if (!FileWritable(file, true)) return false;
  bool ok = false;
  {
    ProgressStateHeld state(10);
    ok = Exchange().ExportDrawing(file, code, layerMode, options);
  }
  // The exporter may have put its own key filter in place.
  if (Shell().HasActiveDrawing()) SetAppMessageHook(true);
  if (ok) SetPathFolder(file, PATH_DXF, false);
  return ok;
}

}  // namespace krvn
