// The template window: the strip right of the drawing in the drawing
// window where the current template's grid of symbols is shown, drawn with
// the drawing's own mapping so that drawing points reach its cells.
#pragma once

#include <cstdint>
#include <string>

#include "core/point.h"
#include "layers_symbols/symbol_templates.h"

namespace krvn {

inline constexpr int32_t kMsgTemplateDrawLead = 1499;
inline constexpr int32_t kMsgTemplateDrawTail = 278;
inline constexpr int32_t kMsgTemplateCellLead = 14;

// Draws the current template: its cells' labels afresh and, while a
// preview target is set up, each entry's symbol into its cell. The template
// counts as shown afterwards, also when its file cannot be read.
void DrawTemplate();
// The template is no longer shown (the drawing takes the whole window
// again); nothing when it was not shown.
void LeaveTemplateMode();

// The template area in drawing units, from rectangle 3 of the active
// drawing window's view.
TemplateArea TemplateWindowArea();
// Every cursor move over the drawing: whether it lies in the shown template.
void TemplateCursorTrack(point at);
// The template cell under a point of the drawing window and the symbol that
// picking it gives (the entry's second name, resolved to its file); -1 for
// no cell, an empty entry or an unreadable template.
int32_t TemplateWindowSymbolAt(point at, std::string& name);
// The whole drawing was drawn again over the strip: the template too.
void RedrawTemplateIfShown();

}  // namespace krvn
