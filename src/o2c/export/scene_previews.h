// The small live previews of the dialogs: a sample object with a material
// (the material editor's shapes, the style dialogs' wall, door or window)
// written as a scene in the temporary folder and shown by a player in a
// panel of the dialog, and the panel's player itself. Also the scene of one
// symbol, which the symbol browser, the drawing's context menu and the
// symbol-file loads write and show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database/entity_record.h"
#include "database/material_record.h"

class QWidget;

namespace krvn {

class TO2CPlayer;
class To2cView;
class TKVEntityObj;
class TStyleStringListObject;
class TViewVazez;
struct SymRec;

inline constexpr const char* kPreviewSceneName = "Preview.o2c";

// The player of the panel: found, or made filling the panel. The scene it
// showed is unloaded and its file deleted first (with view, the view it
// showed is kept there); with remove the player goes too and null is the
// answer. Null when no player can draw here.
TO2CPlayer* PanelPlayer(QWidget* panel, bool remove, To2cView* view = nullptr);
// The entity with the material as a scene in the panel's player, seen as
// the last scene of the panel was; false when nothing could be shown.
bool EntityPreview(QWidget* panel, const EntRecord& entity, const MaterialRec& material);
// A sample entity of the kind (8 and 4 feet in size) with the material.
bool PrimitivePreview(QWidget* panel, int32_t kind, const MaterialRec& material);
// The sample entity PrimitivePreview shows; false for a kind it has none of.
bool PrimitiveSample(int32_t kind, EntRecord& e);

// ---- styles -------------------------------------------------------------------------------------

// A sample of a wall, door or window style: a wall 10 feet long and 8 feet
// high, or a door or window of the style's width placed 6 feet deep. The
// object draws with the caller's style object, which it does not own and
// which no style list needs to hold. False (no object) for another kind.
struct StyleSampleObject {
  StyleSampleObject() = default;
  ~StyleSampleObject();  // the object goes with its generated entities
  StyleSampleObject(const StyleSampleObject&) = delete;
  StyleSampleObject& operator=(const StyleSampleObject&) = delete;
  TKVEntityObj* obj = nullptr;
  EntRecord e;
};
bool StyleSample(TStyleStringListObject& style, StyleSampleObject& sample);
// The style's sample in the panel's player, in the default material of
// colour 0; false when nothing could be shown.
bool StylePreviewEnt(QWidget* panel, TStyleStringListObject* style);
// The panel's scene unloaded and its file deleted; with free the player
// goes too.
void StylePreviewRelease(QWidget* panel, bool free);

// ---- symbols -------------------------------------------------------------------------------------

// The scene of one symbol, its entities walked in its own drawing with the
// identity (the model's own turn aside), written to fileName (with changeExt: that name with ".o2c").
// A scene file that is there already is kept, not written again. With show
// it is shown (the quick viewer while Ctrl is held, else the object viewer,
// under title) and deleted afterwards. False when there was no scene file
// to keep or show: no name, a target that may not be written, nothing of
// the symbol that makes a scene.
bool symPreviewO2c(TViewVazez& exporter, const SymRec& sym, const std::string& fileName, bool changeExt, bool show,
                   const std::string& title);
// The same for a symbol made of several entity chains of its space: a
// drawing loaded for a preview, its layers that are on.
bool symPreviewO2c(TViewVazez& exporter, const SymRec& sym, const std::vector<lgl_addr>& chains,
                   const std::string& fileName, bool changeExt, bool show, const std::string& title);
// The symbol's scene written to the temporary folder under the file-name
// part of its name and shown: the 3D view of the symbol browser and of the
// drawing's context menu.
bool ShowSymbolScene(const SymRec& sym, const std::string& title);

// Symbol files loaded with INI SymbolBrowser "ConvKSFToo2c" on get their
// scene beside them, written once.
void InstallScenePreviews();

}  // namespace krvn
