#include "exchange/dwg/mtext_alignment.h"

#include <algorithm>
#include <cmath>

#include "core/preferences.h"
#include "text/paragraph/para_layout.h"

namespace krvn::dxf {

void MtextAlignmentsOf(int32_t attachment, uint8_t& hAlign, uint8_t& vAlign) {
  const int att = std::clamp(attachment, 1, 9) - 1;
  hAlign = static_cast<uint8_t>(att % 3);
  vAlign = static_cast<uint8_t>(3 - att / 3);
}

int32_t MtextAttachmentOf(uint8_t hAlign, uint8_t vAlign) {
  const int row = vAlign == 1 ? 2 : vAlign == 2 ? 1 : 0;
  const int column = hAlign == 1 || hAlign == 2 ? hAlign : 0;
  return row * 3 + column + 1;
}

double ParaUnwrappedAlignOffset(const TKVRTFText& obj, bool paperSize, bool lineFeedIsHeight) {
  const uint8_t h = obj.Block1.HAlign;
  if (h != 1 && h != 2) return 0;
  const double wrap = obj.WrapWidth;
  if (std::isfinite(wrap) && wrap > 0) return 0;
  ParaLayoutInput in;
  in.block1 = obj.Block1;
  in.block2 = obj.Block2;
  in.text = obj.GetText();
  in.fontName = obj.GetFontName();
  in.wrapWidth = 0;
  in.paperSize = paperSize;
  in.lineFeedIsHeight = lineFeedIsHeight;
  ParaLayout lay;
  if (!ParaLayoutCompute(in, lay) || !std::isfinite(lay.blockWidth)) return 0;
  // The lines are aligned within the widest one, which starts a margin
  // from the origin.
  const double margin = std::isfinite(obj.Block1.Margin) ? obj.Block1.Margin : 0.0;
  const double m = paperSize ? cvpaperdis(false, false, margin) : margin;
  return m + (h == 1 ? lay.blockWidth / 2 : lay.blockWidth);
}

}  // namespace krvn::dxf
