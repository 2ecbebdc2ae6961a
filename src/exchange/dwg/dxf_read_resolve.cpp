// What follows the reading of records: the look-ups of the drawing's
// tables, the resolution of BYLAYER properties, blocks, styles and clips,
// and the scaling of a record into millimetres.
#include <cmath>
#include <string>

#include "exchange/dwg/dxf_read_state.h"

namespace krvn::dxf {

// Resolution after all sections: BYLAYER colours and line types, block
// definitions of inserts (xref inserts become their own kind), multi-line
// element colours, insert clip boundaries.
void DxfReaderResolveOne(const DxfDrawing& d, DxfLayerIndex& layers, DxfEntity& e) {
  {
    const DxfLayer* layer = layers.Find(d, e.layer);
    if (e.colour == kDxfColourByLayer) e.colour = layer ? layer->colour : 7;
    e.ownLineWeight = e.lineWeight;
    if (e.lineWeight == -1) e.lineWeight = layer ? layer->lineWeight : -3;
    // Assigned in place: the record's string keeps its room, and no
    // temporary copy of the layer's name is made for the choice.
    if (e.lineType.empty() || DxfReaderSameName(e.lineType, "BYLAYER")) {
      if (layer && !layer->lineType.empty()) e.lineType.assign(layer->lineType);
      else e.lineType.assign("CONTINUOUS");
    }
    if (e.kind == kDxfInsert) {
      e.block = d.FindBlock(e.blockName);
      if (e.block && e.block->isXref()) e.kind = kDxfXrefInsert;
      for (DxfEntity& a : e.attribs) {
        const DxfLayer* al = layers.Find(d, a.layer);
        if (a.colour == kDxfColourByLayer) a.colour = al ? al->colour : 7;
        a.ownLineWeight = a.lineWeight;
        if (a.lineWeight == -1) a.lineWeight = al ? al->lineWeight : -3;
      }
    }
    if (e.kind == kDxfDimension) {
      e.block = d.FindBlock(e.blockName);
      // The sizes come from the style the dimension names, with the
      // overrides of its own extended data; a file without the style
      // takes the format's defaults.
      const DxfDimStyle* named = d.FindDimStyle(e.dimensionStyle.empty() ? "STANDARD" : e.dimensionStyle);
      DxfDimStyle style = named ? *named : DxfDimStyle{};
      for (const auto& [code, value] : e.dimOverrides) style.Set(code, value);
      const double f = style.scale > 0 && std::isfinite(style.scale) ? style.scale : 1.0;
      auto size = [f](double v) { return std::isfinite(v) ? std::fabs(v) * f : 0.0; };
      if (e.height <= 0) e.height = size(style.textHeight);
      e.arrowSize = size(style.arrowSize);
      e.extOffset = size(style.extOffset);
      e.extExtend = size(style.extExtend);
      e.textGap = size(style.textGap);
      e.tickSize = size(style.tickSize);
      // Kept as the file gives it: a negative factor is one for paper space
      // alone, which the import shows as none and the export writes again.
      e.lengthFactor = std::isfinite(style.lengthFactor) && style.lengthFactor != 0 ? style.lengthFactor : 1.0;
      e.rounding = style.rounding > 0 ? style.rounding : 0.0;
    }
    if (e.kind == kDxfViewport) {
      std::vector<std::string> names;
      for (const std::string& name : e.frozenLayers)
        if (const DxfLayer* l = layers.Find(d, name)) names.push_back(l->name);
      for (const std::string& h : e.frozenHandles)
        for (const DxfLayer& l : d.layers)
          if (!h.empty() && DxfReaderSameName(l.handle, h)) {
            names.push_back(l.name);
            break;
          }
      e.frozenLayers = std::move(names);
      e.frozenHandles.clear();
    }
    if (e.kind == kDxfMline) {
      const DxfMlineStyle* style = d.FindMlineStyle(e.mlineStyle.empty() ? "STANDARD" : e.mlineStyle);
      if (style) e.flags |= style->flags << 16;  // the style's cap flags ride above the entity's
      const int32_t n = e.elementCount;
      for (size_t i = 0; i < e.elementPoints.size() && n > 0; ++i) {
        const size_t k = i % static_cast<size_t>(n);
        int32_t colour = style && k < style->elements.size() ? style->elements[k].colour : 256;
        if (colour == kDxfColourByLayer) colour = e.colour;
        e.elementPoints[i].colour = colour;
      }
      // The segments of each element between consecutive vertices.
      e.mlineSegments.clear();
      const bool closed = (e.flags & 2) != 0;
      const int32_t v = e.vertexCount;
      for (int32_t k = 0; k < n; ++k) {
        for (int32_t i = 0; i + 1 < v || (closed && v > 2 && i < v); ++i) {
          const DxfMlinePoint& a = e.elementPoints[static_cast<size_t>(i * n + k)];
          const DxfMlinePoint& b = e.elementPoints[static_cast<size_t>(((i + 1) % v) * n + k)];
          e.mlineSegments.push_back({a.p, b.p, a.colour});
        }
      }
    }
  }
}

void DxfReaderResolve(DxfReadState& st, std::vector<DxfEntity>& list) {
  DxfLayerIndex layers;
  for (DxfEntity& e : list) DxfReaderResolveOne(st.out, layers, e);
}
const DxfLayer* DxfDrawing::FindLayer(std::string_view name) const {
  for (const DxfLayer& l : layers)
    if (DxfReaderSameName(l.name, name)) return &l;
  return nullptr;
}

const DxfBlock* DxfDrawing::FindBlock(std::string_view name) const {
  if (blockIndex.size() == blocks.size() && !blocks.empty()) {
    std::string upper(name);
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    const auto it = blockIndex.find(upper);
    return it == blockIndex.end() ? nullptr : &blocks[it->second];
  }
  for (const DxfBlock& b : blocks)
    if (DxfReaderSameName(b.name, name)) return &b;
  return nullptr;
}

bool DxfDimStyle::Set(int32_t code, double value) {
  if (!std::isfinite(value)) return false;
  switch (code) {
    case 40: scale = value; return true;
    case 41: arrowSize = value; return true;
    case 42: extOffset = value; return true;
    case 44: extExtend = value; return true;
    case 45: rounding = value; return true;
    case 140: textHeight = value; return true;
    case 142: tickSize = value; return true;
    case 144: lengthFactor = value; return true;
    case 147: textGap = value; return true;
    default: return false;
  }
}

const DxfDimStyle* DxfDrawing::FindDimStyle(std::string_view name) const {
  for (const DxfDimStyle& s : dimStyles)
    if (DxfReaderSameName(s.name, name)) return &s;
  return nullptr;
}

const DxfMlineStyle* DxfDrawing::FindMlineStyle(std::string_view name) const {
  for (const DxfMlineStyle& s : mlineStyles)
    if (DxfReaderSameName(s.name, name)) return &s;
  return nullptr;
}

const std::vector<DxfEntity>* DxfDrawing::LayoutEntities(const DxfLayout& layout) const {
  for (const DxfBlockRecord& r : blockRecords) {
    if (r.handle != layout.blockRecordHandle) continue;
    if (DxfReaderSameName(r.name, "*Paper_Space"))
      return (deferred ? paperCount == 0 : paperSpace.empty()) ? nullptr : &paperSpace;
    const DxfBlock* b = FindBlock(r.name);
    return b && !b->entities.empty() ? &b->entities : nullptr;
  }
  return nullptr;
}

void DxfScaleEntity(DxfEntity& e, double f) {
  auto sp = [f](point& p) { p.x *= f, p.y *= f, p.z *= f; };
  e.thickness *= f;
  for (point& p : e.p) sp(p);
  sp(e.dimArcPoint);
  sp(e.arcLeaderEnd);
  e.leaderLength *= f;
  if (e.kind == kDxfEllipse || e.kind == kDxfMtext) {
    // p[1] is a direction (MTEXT) or an axis vector (ELLIPSE, scaled).
    if (e.kind == kDxfMtext) {
      const double inv = 1 / f;
      e.p[1].x *= inv, e.p[1].y *= inv, e.p[1].z *= inv;
    }
  }
  if (e.kind == kDxfLeader) {
    const double inv = 1 / f;  // horizontal direction
    e.p[1].x *= inv, e.p[1].y *= inv, e.p[1].z *= inv;
  }
  e.radius *= f;
  e.height *= f;
  e.arrowSize *= f;
  e.extOffset *= f;
  e.extExtend *= f;
  e.textGap *= f;
  e.tickSize *= f;
  e.referenceWidth *= f;
  e.mtextColumnWidth *= f;
  e.mtextColumnGutter *= f;
  e.elevation *= f;
  e.startWidth *= f;
  e.endWidth *= f;
  e.constantWidth *= f;
  e.columnSpacing *= f;
  e.rowSpacing *= f;
  e.viewWidth *= f;
  e.viewHeight *= f;
  e.viewHeightModel *= f;
  e.measurement *= f;
  e.mlineScale *= f;
  for (DxfLwVertex& v : e.vertices) sp(v.p), v.startWidth *= f, v.endWidth *= f;
  for (point& p : e.spline.control) sp(p);
  for (point& p : e.spline.fit) sp(p);
  for (point& p : e.clip) sp(p);
  e.clipLow *= f;
  e.clipHigh *= f;
  for (DxfMlineSegment& s : e.mlineSegments) sp(s.start), sp(s.end);
  for (DxfMlinePoint& m : e.elementPoints) sp(m.p);
  for (DxfHatchPath& path : e.paths) {
    for (DxfLwVertex& v : path.vertices) sp(v.p);
    for (DxfHatchEdge& ed : path.edges) {
      sp(ed.p1);
      sp(ed.p2);
      if (ed.type == 2) ed.radius *= f;
      for (point& p : ed.spline.control) sp(p);
      for (point& p : ed.spline.fit) sp(p);
    }
  }
  e.patternScale *= f;
  for (DxfPatternLine& l : e.patternLines) {
    sp(l.origin);
    sp(l.offset);
    for (double& d : l.dashes) d *= f;
  }
  for (DxfEntity& a : e.attribs) DxfScaleEntity(a, f);
}

}  // namespace krvn::dxf
