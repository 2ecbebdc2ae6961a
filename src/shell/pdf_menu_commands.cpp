#include "shell/pdf_menu_commands.h"

#include "attributes/links/entity_links.h"
#include "commands/dialog_commands.h"
#include "plotting/pdf/pdf_dialog_commands.h"
#include "database/entity_store.h"
#include "display/drawing_surface.h"
#include "display/redraw.h"
#include "platform/dialogs.h"
#include "plotting/pdf/pdf_dialogs.h"
#include "plotting/pdf/pdf_file_tools.h"
#include "plotting/pdf/pdf_page_images.h"
#include "plotting/pdf/pdf_security.h"
#include "shell/context_menus.h"
#include "shell/drawform.h"
#include "shell/drawing_windows.h"

namespace krvn {

void PdfPermissionsCmd() { SecurePdfFilesCommand(); }
void PdfWatermarkCmd() { OverlayImageCommand(); }
void PdfPasswordCmd() { PasswordPdfFilesCommand(); }
void PdfMergeCmd() { MergePdfFilesCommand(); }
void PdfSettingsCmd() { ShowPdfSettings(); }

void PdfReconvertAllCmd() {
  if (!ActiveDrawingWindow()) return;
  UpdateAllPdfImages(std::string());
}

void PdfReconvertAtDpi(int32_t resolution) {
  EntRecord e;
  if (resolution <= 0 || !ent_get(e, RightClickAddress(), true)) return;
  platform::BusyCursor busy;
  ent_draw_dl(e, 0, true);
  RerenderPdfImage(e, resolution);
  ent_draw_dl(e, 1, true);
  MyBitBlast();
}

void PdfImageResizeCmd() {
  const lgl_addr at = RightClickAddress();
  EndContextEntity();
  EntRecord e;
  if (ent_get(e, at, false)) ent_draw_dl(e, 1, true);
  MyBitBlast();
  menu_cmd_run_addr(kCmdPdfReinsert, at);
}

MenuHandler PdfMenuCommandHandler(const std::string& name) {
  struct Item {
    const char* name;
    void (*run)();
  };
  static const Item kItems[] = {
      {"mPDFPermissions", &PdfPermissionsCmd}, {"mPDFPermissionsStartMenu", &PdfPermissionsCmd},
      {"mPDFWatermark", &PdfWatermarkCmd},     {"mPDFWatermarkStartMenu", &PdfWatermarkCmd},
      {"mPDFPassword", &PdfPasswordCmd},       {"mPDFPasswordStartMenu", &PdfPasswordCmd},
      {"mPDFMerge", &PdfMergeCmd},             {"mPDFMergeStartMenu", &PdfMergeCmd},
      {"mPDFSettings", &PdfSettingsCmd},       {"mPDFReconvertAll", &PdfReconvertAllCmd},
  };
  for (const Item& i : kItems)
    if (name == i.name) return [run = i.run](QAction*) { run(); };
  return nullptr;
}

MenuHandler PdfContextHandler(const std::string& name) {
  if (name == "mCrcCustom" || (name.size() == 10 && name.rfind("mCrc", 0) == 0 && name.compare(7, 3, "DPI") == 0))
    return [](QAction* item) { PdfReconvertAtDpi(MenuTag(item)); };
  if (name == "mCrcPDFResize") return [](QAction*) { PdfImageResizeCmd(); };
  return nullptr;
}

}  // namespace krvn
