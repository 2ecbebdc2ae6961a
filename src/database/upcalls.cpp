#include "database/upcalls.h"

#include "core/global_state.h"
#include "geometry/matrix.h"
#include "fonts/font_upcalls.h"

namespace krvn {

namespace {

// One slot per interface: the installed implementation, or null for the
// do-nothing one.
template <typename Hooks>
struct Slot {
  // Never destroyed: a drawing closed by a static object's destructor at
  // exit still calls through its slots.
  static Hooks& None() {
    static Hooks* none = new Hooks;
    return *none;
  }
  static Hooks*& Installed() {
    static Hooks* installed = nullptr;
    return installed;
  }
  static Hooks& Get() { return Installed() ? *Installed() : None(); }
  static Hooks* Set(Hooks* hooks) {
    Hooks* old = Installed();
    Installed() = hooks;
    return old;
  }
};

KRVN_GLOBAL_RESET(&ResetUpcalls);

// The font cache's questions are the text subsystem's and the shell's: they
// get whatever text and shell hooks are installed now, the do-nothing ones
// included, so the cache answers as if it asked them itself.
class FontCacheAnswers final : public FontCacheHooks {
 public:
  void BuildFontNameLists() override { Text().BuildFontNameLists(); }
  void ConvertChrFonts() override { Text().ConvertChrFonts(); }
  bool TrueTypeMetrics(std::string_view family, int32_t& height, int32_t& width) override {
    return Text().TrueTypeMetrics(family, height, width);
  }
  bool DrawingFolder(std::string& folder, bool& packed) override { return Shell().DrawingFolder(folder, packed); }
};

void AnswerFontCache() {
  static FontCacheAnswers* answers = new FontCacheAnswers;
  SetFontCacheHooks(answers);
}

}  // namespace

bool FileHooks::XrefExtent(const EntRecord& e, point& min, point& max) {
  pnt_xform(point{0, 0, 0}, min, mat4{e.matrix});
  max = min;
  return true;
}

DisplayHooks& Display() { return Slot<DisplayHooks>::Get(); }
DisplayHooks* SetDisplayHooks(DisplayHooks* hooks) { return Slot<DisplayHooks>::Set(hooks); }
ViewHooks& Views() { return Slot<ViewHooks>::Get(); }
ViewHooks* SetViewHooks(ViewHooks* hooks) { return Slot<ViewHooks>::Set(hooks); }
CommandHooks& Commands() { return Slot<CommandHooks>::Get(); }
CommandHooks* SetCommandHooks(CommandHooks* hooks) { return Slot<CommandHooks>::Set(hooks); }
ShellHooks& Shell() { return Slot<ShellHooks>::Get(); }
ShellHooks* SetShellHooks(ShellHooks* hooks) {
  AnswerFontCache();
  return Slot<ShellHooks>::Set(hooks);
}
FileHooks& Files() { return Slot<FileHooks>::Get(); }
FileHooks* SetFileHooks(FileHooks* hooks) { return Slot<FileHooks>::Set(hooks); }
StyleHooks& Styles() { return Slot<StyleHooks>::Get(); }
StyleHooks* SetStyleHooks(StyleHooks* hooks) { return Slot<StyleHooks>::Set(hooks); }
TextHooks& Text() { return Slot<TextHooks>::Get(); }
TextHooks* SetTextHooks(TextHooks* hooks) {
  AnswerFontCache();
  return Slot<TextHooks>::Set(hooks);
}
LayerSymbolHooks& LayerSymbolWindows() { return Slot<LayerSymbolHooks>::Get(); }
LayerSymbolHooks* SetLayerSymbolHooks(LayerSymbolHooks* hooks) { return Slot<LayerSymbolHooks>::Set(hooks); }
PlotHooks& Plotting() { return Slot<PlotHooks>::Get(); }
PlotHooks* SetPlotHooks(PlotHooks* hooks) { return Slot<PlotHooks>::Set(hooks); }
MacroHooks& Macros() { return Slot<MacroHooks>::Get(); }
MacroHooks* SetMacroHooks(MacroHooks* hooks) { return Slot<MacroHooks>::Set(hooks); }
DialogHooks& Dialogs() { return Slot<DialogHooks>::Get(); }
DialogHooks* SetDialogHooks(DialogHooks* hooks) { return Slot<DialogHooks>::Set(hooks); }
AttributeHooks& Attributes() { return Slot<AttributeHooks>::Get(); }
AttributeHooks* SetAttributeHooks(AttributeHooks* hooks) { return Slot<AttributeHooks>::Set(hooks); }
ClipboardHooks& Clipboard() { return Slot<ClipboardHooks>::Get(); }
ClipboardHooks* SetClipboardHooks(ClipboardHooks* hooks) { return Slot<ClipboardHooks>::Set(hooks); }
LayerSetHooks& LayerSets() { return Slot<LayerSetHooks>::Get(); }
LayerSetHooks* SetLayerSetHooks(LayerSetHooks* hooks) { return Slot<LayerSetHooks>::Set(hooks); }
ViewStepHooks& ViewSteps() { return Slot<ViewStepHooks>::Get(); }
ViewStepHooks* SetViewStepHooks(ViewStepHooks* hooks) { return Slot<ViewStepHooks>::Set(hooks); }
ArchHooks& Arch() { return Slot<ArchHooks>::Get(); }
ArchHooks* SetArchHooks(ArchHooks* hooks) { return Slot<ArchHooks>::Set(hooks); }
MaterialHooks& Materials() { return Slot<MaterialHooks>::Get(); }
MaterialHooks* SetMaterialHooks(MaterialHooks* hooks) { return Slot<MaterialHooks>::Set(hooks); }
ScenePreviewHooks& ScenePreviews() { return Slot<ScenePreviewHooks>::Get(); }
ScenePreviewHooks* SetScenePreviewHooks(ScenePreviewHooks* hooks) { return Slot<ScenePreviewHooks>::Set(hooks); }
FilePreviewHooks& FilePreviews() { return Slot<FilePreviewHooks>::Get(); }
FilePreviewHooks* SetFilePreviewHooks(FilePreviewHooks* hooks) { return Slot<FilePreviewHooks>::Set(hooks); }
ShadingHooks& Shading() { return Slot<ShadingHooks>::Get(); }
ShadingHooks* SetShadingHooks(ShadingHooks* hooks) { return Slot<ShadingHooks>::Set(hooks); }

void ResetUpcalls() {
  SetDisplayHooks(nullptr);
  SetViewHooks(nullptr);
  SetCommandHooks(nullptr);
  SetShellHooks(nullptr);
  SetFileHooks(nullptr);
  SetStyleHooks(nullptr);
  SetTextHooks(nullptr);
  SetLayerSymbolHooks(nullptr);
  SetPlotHooks(nullptr);
  SetMacroHooks(nullptr);
  SetDialogHooks(nullptr);
  SetAttributeHooks(nullptr);
  SetClipboardHooks(nullptr);
  SetLayerSetHooks(nullptr);
  SetViewStepHooks(nullptr);
  SetArchHooks(nullptr);
  SetMaterialHooks(nullptr);
  SetScenePreviewHooks(nullptr);
  SetFilePreviewHooks(nullptr);
  SetShadingHooks(nullptr);
}

}  // namespace krvn
