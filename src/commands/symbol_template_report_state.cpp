#include "commands/symbol_template_report_state.h"

#include <memory>

#include <QtWidgets/QApplication>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/request_functions.h"
#include "commands/state_machine.h"
#include "dialogs/symbol_template_report_dialog.h"
#include "layers_symbols/symbol_template_report.h"

namespace krvn {

namespace {

constexpr int32_t kStepEnd = 0;
constexpr int32_t kStepDialog = 1;
constexpr int32_t kLevelReport = 196;
constexpr int32_t kLabelExit = 233;

struct TemplateReportStateRec {
  int32_t step;
};

// The report context of the running command (it holds a callback and the
// report lines, which a state record cannot).
std::unique_ptr<TemplateReport> g_context;

}  // namespace

int32_t TemplateReportState(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(TemplateReportStateRec));
    return kResultDone;
  }
  auto& s = *static_cast<TemplateReportStateRec*>(*record);
  int32_t next = kResultDone;
  switch (action) {
    case kActionEnter:
      g_context = std::make_unique<TemplateReport>(&DrawingSymbolAttribute);
      s.step = kStepDialog;
      wrtlvli(kLevelReport);
      Lblsinit();
      Lblseti(20, kLabelExit);
      lblson1();
      callNone(&next);
      return next;
    case kActionCancel: break;
    default:
      if (s.step == kStepDialog && g_context) {
        TFTpl dialog(QApplication::activeWindow(), *g_context);
        dialog.exec();
      }
      break;
  }
  s.step = kStepEnd;
  g_context.reset();
  return kResultDone;
}

void RegisterSymbolTemplateReportStates() { RegisterStateProc(kMenuTemplateReport, &TemplateReportState); }

}  // namespace krvn
