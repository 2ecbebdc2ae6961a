// The PDF commands of menu 3003: pages of a PDF file rendered to images and
// placed one after the other through the image placement (3039, and 3041
// sized from the page), the next page (3040, 3042), the image settings
// (3043), re-inserting a placed page (3044), merging (3045), compressing
// (3046), one password for files (3047) and permissions (3048).
#pragma once

#include <cstdint>

#include "core/lgl_addr.h"

namespace krvn {

struct DialogCommandRecord;

// What the placement of pages keeps between its steps. No password is
// kept: every page is rendered before the first is placed.
struct PdfInsertRecord {
  uint8_t fixedSize;     // 3041: the image takes the page's size
  int32_t page;          // the page being placed
  int32_t count;
  int32_t resolution;
  int32_t format;
  char pdfName[256];
  char pattern[512];     // the rendered files, "%p" for the page number
  lgl_addr reinsert;     // 3044: the entity re-inserted
};

inline constexpr int32_t kCmdPdfInsert = 3039;
inline constexpr int32_t kCmdPdfInsertNext = 3040;
inline constexpr int32_t kCmdPdfInsertSized = 3041;
inline constexpr int32_t kCmdPdfInsertSizedNext = 3042;
inline constexpr int32_t kCmdPdfSettings = 3043;
inline constexpr int32_t kCmdPdfReinsert = 3044;
inline constexpr int32_t kCmdPdfMerge = 3045;
inline constexpr int32_t kCmdPdfCompress = 3046;
inline constexpr int32_t kCmdPdfPassword = 3047;
inline constexpr int32_t kCmdPdfPermissions = 3048;

int32_t PdfDialogStep(DialogCommandRecord& r);
int32_t PdfDialogContinue(DialogCommandRecord& r);
// Adds the PDF commands to the dialog command table.
void RegisterPdfDialogCommands();

inline constexpr int32_t kMsgPdfInsertTitle = 6724;

}  // namespace krvn
