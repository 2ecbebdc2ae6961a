// Menu 404: the template report. The report window opens on the drawing's
// symbols and the forms folder; the report's field places, values and
// totals start empty each time the command starts and carry over from one
// report to the next while the window is open.
#pragma once

#include <cstdint>

namespace krvn {

inline constexpr int32_t kMenuTemplateReport = 404;

int32_t TemplateReportState(int32_t menu, uint8_t action, void** record, void** args);
void RegisterSymbolTemplateReportStates();

}  // namespace krvn
