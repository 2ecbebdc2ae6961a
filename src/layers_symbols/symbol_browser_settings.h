// Where the symbol browser keeps its choices in the drawing. With "remember
// in drawing" ticked the browse type, folder, template, automatic
// divisions, isometric preview and nested display follow the drawing
// instead of the INI file; the browser writes them here whenever they
// change either way.
//
//   record   offset  type        name
//   Savevar  1915    byte        browse type (1 folder, 2 drawing, 3 template)
//   Savevar  1916    byte        automatic divisions
//   Savevar  1917    byte        the settings live in the drawing
//   Savevar  2364    byte        isometric preview
//   Savevar  2365    byte        nested symbols hidden
//   Savevar  2368    int32       columns of drawing browsing
//   Savevar  2372    int32       rows of drawing browsing
//   Savevar  2880    string 255  folder (an extended text of the header)
//   Savevar  3136    string 255  template file (an extended text of the header)
//   Savevar  2366    byte        new template symbols go into the template's sub-folder
//   Savevar  2367    byte        making template symbols over several selections
//   Savevar  2377    byte        Shift+F3 switch handed to the symbol creation (inverted)
// The bytes from 2364 on and the two texts had no owner; the texts are two
// of the header's stored extended texts, so they travel with the drawing.
#pragma once

#include <cstdint>

#include "core/drawing_state.h"

namespace krvn {

KRVN_RECORD_VALUE(Savevar, SymBrowseType, uint8_t, 1915)
KRVN_RECORD_FLAG(Savevar, SymBrowseRemember, 1917)
KRVN_RECORD_FLAG(Savevar, SymBrowseIso, 2364)
KRVN_RECORD_FLAG(Savevar, SymBrowseHideNested, 2365)
KRVN_RECORD_VALUE(Savevar, SymBrowseDivX, int32_t, 2368)
KRVN_RECORD_VALUE(Savevar, SymBrowseDivY, int32_t, 2372)
KRVN_RECORD_FLAG(Savevar, TemplateSubFolder, 2366)
KRVN_RECORD_FLAG(Savevar, TemplateMultiPass, 2367)
KRVN_RECORD_FLAG(Savevar, TemplateMakeSwitchF3, 2377)
KRVN_RECORD_STRING(Savevar, SymBrowseFolder, 2880, 255)
KRVN_RECORD_STRING(Savevar, SymBrowseTemplate, 3136, 255)

// Automatic divisions share the byte the drawing state names.
inline bool SavevarSymBrowseAutoDiv() { return SavevarSymbolBrowserAutoDivisions(); }
inline void SetSavevarSymBrowseAutoDiv(bool on) { SetSavevarSymbolBrowserAutoDivisions(on); }

// The stored browse type read back: anything outside 1..3 is a folder.
inline int32_t StoredBrowseType() {
  const int32_t t = SavevarSymBrowseType();
  return t >= 1 && t <= 3 ? t : 1;
}

}  // namespace krvn
