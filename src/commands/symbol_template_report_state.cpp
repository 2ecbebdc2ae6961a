#include "commands/symbol_template_report_state.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QtWidgets/QApplication>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/request_functions.h"
#include "commands/menu_entries.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/entity_text.h"
#include "database/layers.h"
#include "commands/symbol_template_report_dialog.h"
#include "display/redraw.h"
#include "layers_symbols/symbol_template_report.h"

namespace krvn {

namespace {

constexpr int32_t kStepEnd = 0;
constexpr int32_t kStepDialog = 1;
constexpr int32_t kStepPlace = 2;
constexpr int32_t kLevelReport = 196;
constexpr int32_t kLevelPlace = 184;
constexpr int32_t kPromptPlace = 368;
constexpr int32_t kLabelExit = 233;
// The text style the report's lines take.
constexpr int32_t kReportTextKind = 2;

struct TemplateReportStateRec {
  int32_t step;
  TextSettingsArg place;
};

// The report context and window of the running command (they hold a
// callback, the report lines and widgets, which a state record cannot).
// The window lives to the end of the command: the exit key while placing
// brings it back with the same report.
std::unique_ptr<TemplateReport> g_context;
std::unique_ptr<TFTpl> g_dialog;

}  // namespace

point ReportTextEntity(const std::string& line, point at) {
  EntRecord e;
  EntInitDefault(e, kEntText, 0);
  EntText t = e.text;
  t.text.set(line.substr(0, 255));
  t.p1 = at;
  t.p2 = at;
  e.text = t;
  calctext(e, kReportTextKind);
  // The next line lies one line spacing below, across the slanted
  // baseline of the text style's settings.
  const EntText set = e.text;
  const double spacing = SavevarTextLineSpacing() > 0 ? SavevarTextLineSpacing() : 1.0;
  const double a = set.angle + M_PI / 2 - set.slant + M_PI;
  const double step = set.size * spacing;
  const point next{at.x + step * std::cos(a), at.y + step * std::sin(a), at.z};
  if (line.find_first_not_of(' ') == std::string::npos) return next;
  EntProps props = StateRec.props;
  const lgl_addr layer = SavevarCurrentLayer();
  if (ent_add2lyr(e, props, layer)) ent_draw_dl(e, 1, true);
  return next;
}

int32_t ReportToDrawing(point at, const std::vector<std::string>& lines) {
  const lgl_addr layer = SavevarCurrentLayer();
  lyr_endgroup(layer);
  point p = at;
  for (const std::string& l : lines) p = ReportTextEntity(l, p);
  // The report's lines are one group of the layer.
  lyr_endgroup(layer);
  return 0;
}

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
      if (s.step == kStepPlace) {
        if (s.place.resultKind == 0 && g_dialog) {
          ReportToDrawing(s.place.pt, g_dialog->ReportLines());
        } else {
          // The exit key: the window again, with the same report.
          s.step = kStepDialog;
          callNone(&next);
          return next;
        }
      } else if (s.step == kStepDialog && g_context) {
        if (!g_dialog) g_dialog = std::make_unique<TFTpl>(QApplication::activeWindow(), *g_context);
        if (g_dialog->Execute()) s.step = kStepPlace;
        else break;
      } else {
        break;
      }
      wrtlvli(kLevelPlace);
      wrtmsgi(kPromptPlace, true);
      s.place = TextSettingsArg{};
      s.place.mode = 2;
      menuText253(2, &s.place, &next);
      return next;
  }
  s.step = kStepEnd;
  g_dialog.reset();
  g_context.reset();
  return kResultDone;
}

void RegisterSymbolTemplateReportStates() { RegisterStateProc(kMenuTemplateReport, &TemplateReportState); }

}  // namespace krvn
