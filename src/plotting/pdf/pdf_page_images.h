// Pages of a PDF file as image entities: rendering a page to an image file
// in the drawing's PDF image settings, rendering an inserted page again at
// another resolution or from a changed PDF, and naming the page images. The
// entity is a rectangular polyline with an image fill whose "PDF2BMP..."
// attributes name the PDF, the page, the resolution and the image format.
#pragma once

#include <cstdint>
#include <string>

#include "database/entity_record.h"

namespace krvn {

bool HasPdfImageName(const EntRecord& e);
// The extension of the current image type, with its dot, lower case.
std::string PdfImageExtension();
std::string PdfImageExtensionOfType(int type);
// The kit's format code of the current image type; the extension and the
// resolution (the custom value for choice 0, else 100 x choice).
int32_t PdfImageSettings(std::string& extension, int32_t& resolution);
// The format a file extension names (".png" -> 5), 0 (BMP) for others.
int32_t PdfFormatOfExtension(const std::string& extension);
bool RenderPdfPageToFile(const std::string& imageFile, const std::string& pdfFile, int32_t page, int32_t format,
                         int32_t resolution);
// Renders with a known password, no prompt; false with the error text.
bool RenderPdfPageWithPassword(const std::string& imageFile, const std::string& pdfFile, const std::string& password,
                               int32_t page, int32_t format, int32_t resolution, std::string& error);
int32_t PdfPageCount(const std::string& pdfFile, const std::string& password);
bool RerenderPdfImage(EntRecord& e, int32_t resolution);
void UpdateAllPdfImages(const std::string& password);
// The final name of a rendered page image: "_dagmarker_<page>" in path
// becomes the page's display name with its resolution; the rendered file is
// moved there (an existing file is replaced when INI PDF "Overwrite On
// Reinsert" is on, else a numbered name is taken). path becomes the final
// path. False when the move failed.
bool pdf_page_image_name(std::string& path, int32_t page, int32_t resolution);

inline constexpr const char* kPdfPageMarker = "_dagmarker_";
inline constexpr int32_t kMsgPdfPageName = 6728;
inline constexpr int32_t kMsgPdfCopyWord = 6739;
inline constexpr int32_t kMsgPdfRenderFailed = 6742;
inline constexpr int32_t kMsgPdfRendered = 6743;
inline constexpr int32_t kMsgPdfRenderError = 6790;
inline constexpr int32_t kMsgPdfRenderErrorTail = 6830;

}  // namespace krvn
