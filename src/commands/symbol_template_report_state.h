// Menu 404: the template report. The report window opens on the drawing's
// symbols and the forms folder; the report's field places, values and
// totals start empty each time the command starts and carry over from one
// report to the next while the window is open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/point.h"

namespace krvn {

inline constexpr int32_t kMenuTemplateReport = 404;

// Places the report's lines as texts of the report text style from the
// point down, one line spacing apart; blank lines add nothing but keep
// their place. 0.
int32_t ReportToDrawing(point at, const std::vector<std::string>& lines);
// One line at the point (nothing for a blank one); the next line's point.
point ReportTextEntity(const std::string& line, point at);

int32_t TemplateReportState(int32_t menu, uint8_t action, void** record, void** args);
void RegisterSymbolTemplateReportStates();

}  // namespace krvn
