// The PDF items of the menus: the tools of the File and start-up menus, the
// image settings and the reconversion of every page of the Insert menu, and
// the popup items of an inserted page (reconvert at a resolution, resize).
#pragma once

#include <string>

#include "shell/menu_items.h"

namespace krvn {

MenuHandler PdfMenuCommandHandler(const std::string& name);
MenuHandler PdfContextHandler(const std::string& name);

// The handlers by their names.
void PdfPermissionsCmd();
void PdfWatermarkCmd();
void PdfPasswordCmd();
void PdfMergeCmd();
void PdfSettingsCmd();
void PdfReconvertAllCmd();
void PdfReconvertAtDpi(int32_t resolution);
void PdfImageResizeCmd();

}  // namespace krvn
