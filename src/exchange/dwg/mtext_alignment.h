// Where an MTEXT's insertion point stands on its text (its attachment, 1 to
// 9: the top, middle and bottom rows of left, centre and right) and where
// a paragraph text's origin stands on its own. The two agree for a
// paragraph of a fixed width; one without a width keeps its origin at its
// left edge and aligns its lines within its widest one, where an MTEXT of
// no width is centred or right-aligned on its point: the import and the
// export move the point along the text by that width's share.
#pragma once

#include <cstdint>

#include "text/paragraph/para_text.h"

namespace krvn::dxf {

// Attachment 1 to 9 (others taken as their nearest) as the paragraph's
// horizontal (0 left, 1 centre, 2 right) and vertical (3 top, 2 middle,
// 1 bottom) alignment, and back; a vertical alignment other than 1 or 2
// places the block from its top, as the paragraph's layout does.
void MtextAlignmentsOf(int32_t attachment, uint8_t& hAlign, uint8_t& vAlign);
int32_t MtextAttachmentOf(uint8_t hAlign, uint8_t vAlign);

// For a paragraph without a width: how far along its direction the
// alignment point of its lines (their middle or right end) lies from its
// origin, in drawing units; 0 for a left-aligned or wrapped paragraph, or
// one that cannot be laid out.
double ParaUnwrappedAlignOffset(const TKVRTFText& obj, bool paperSize, bool lineFeedIsHeight);

}  // namespace krvn::dxf
