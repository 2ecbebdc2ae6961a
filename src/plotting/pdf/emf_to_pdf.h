// From page images to PDF content: every record of the preview's page
// images (enhanced metafiles in printer device units) becomes operators of
// the PDF writer; pens and brushes become drawing state, clip paths
// clipping, bitmaps image objects and layer markers optional-content
// sections. SavePreviewAsPdf writes a whole file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plotting/pdf/pdf_file.h"

namespace krvn {

class TLayerObjectsList;

// Converts every page image of the file's list, in order.
void WritePageImages(TPDFfile& file);

// The marker a recorded page carries where a layer (kind 1) or a layout
// view (kind 2) begins: "KRVNLAYER", the kind, the address.
std::string LayerMarker(uint8_t kind, lgl_addr addr);

// Writes the PDF file of the page images (offsets and sizes in inches).
// Nothing for an empty name. The file is written beside its place and
// renamed over it when complete, so a failed save leaves the old file.
// Throws PdfWriteError on a write error.
void SavePreviewAsPdf(const std::string& fileName, const std::vector<std::string>& pages, int32_t refUnits,
                      TLayerObjectsList& layers, int32_t flipHeight, double refInches, double yOffset,
                      double xOffset, double pageHeight, double pageWidth);

}  // namespace krvn
