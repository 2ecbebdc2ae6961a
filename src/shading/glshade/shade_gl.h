// The shade scene and its OpenGL renderer: every visible entity of the
// drawing turned into facets (planar polygons of up to six corners) and
// segments in the coordinates they are drawn in, then drawn with OpenGL 1.x
// into an image off screen.
//
// Scene modes: 0 gathers only (the renderer export, no context), 1 is a
// shaded pane of a multi-view window, 2 the shade window's image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <memory_resource>
#include <vector>

#include <QtGui/QImage>

#include "core/palette.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "display/pipeline.h"
#include "geometry/matrix.h"
#include "database/shade_settings.h"

namespace krvn {

namespace platform {
class OffscreenGL;
}

inline constexpr int32_t kGlFacetMax = 6;
// Messages: the progress text, the two hidden-line passes, and the
// failures of setting up the image (in the order of the steps).
inline constexpr int32_t kMsgShadeProgress = -902;
inline constexpr int32_t kMsgShadeHiddenPass1 = -900;
inline constexpr int32_t kMsgShadeHiddenPass2 = -901;
inline constexpr int32_t kMsgShadeNoBitmap = -919;
inline constexpr int32_t kMsgShadeNoPixelFormat = -918;
inline constexpr int32_t kMsgShadeSetPixelFormat = -917;
inline constexpr int32_t kMsgShadeNoContext = -916;

struct GlFacet {
  point vertices[kGlFacetMax];
  uint8_t edgeVisible[kGlFacetMax];
  point normal;
  int32_t count;
  double plane[4];
};

struct TGlLine {
  point start;
  point end;
};

// How a facet's normal is turned: as FacetCompleteNormal turns it under
// the settings of the scene the facet was gathered into.
enum class GlNormalTurn : uint8_t {
  None = 0,   // as the order of the corners gives it (normals not oriented)
  Up = 1,     // towards positive z, the viewer of a projected view
  ToEye = 2,  // towards the eye point of a perspective that OpenGL projects
};

// The unit normal of n >= 3 corners (their Newell sum), turned as asked;
// eye is read for GlNormalTurn::ToEye only. FacetCompleteNormal gives the
// same, bit for bit.
point FacetNormal(const point* v, int32_t n, GlNormalTurn turn, const point& eye);
// A, B, C, D of the plane through corners 0, 1 and 2 (calcplane).
void FacetPlane(const point* v, double (&plane)[4]);

// The facets of one scene entity. A facet keeps its corners, edge bytes
// and the turn of its normal; its normal and plane are made from them when
// it is read, the same values, bit for bit, that FacetCompleteNormal would
// have stored. The corners of all facets lie in one list. This holds a
// quad in 108 bytes instead of the whole record's 216, and spares gathering
// the roots and quotients of every normal: gathering writes less and does
// less, and the renderer makes a facet's normal as it draws it.
class GlFacetList {
 public:
  struct Head {
    uint32_t first;  // the facet's first corner in the list of corners
    uint8_t count;   // 3 to kGlFacetMax
    GlNormalTurn turn;
    uint8_t edges[kGlFacetMax];
  };

  // Reads whole facets (by value: they are made as they are read).
  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = GlFacet;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = GlFacet;
    const_iterator() = default;
    const_iterator(const GlFacetList* list, size_t at) : list_(list), at_(at) {}
    GlFacet operator*() const { return (*list_)[at_]; }
    const_iterator& operator++() {
      ++at_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator was = *this;
      ++at_;
      return was;
    }
    difference_type operator-(const const_iterator& o) const {
      return static_cast<difference_type>(at_) - static_cast<difference_type>(o.at_);
    }
    bool operator==(const const_iterator& o) const { return at_ == o.at_ && list_ == o.list_; }
    bool operator!=(const const_iterator& o) const { return !(*this == o); }

   private:
    const GlFacetList* list_ = nullptr;
    size_t at_ = 0;
  };

  GlFacetList() = default;
  explicit GlFacetList(std::pmr::memory_resource* memory) : heads_(memory), corners_(memory) {}

  size_t size() const { return heads_.size(); }
  bool empty() const { return heads_.empty(); }
  // Facet k whole, its normal and plane made.
  GlFacet operator[](size_t k) const;
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, heads_.size()); }

  // What drawing facet k needs, without making the whole record.
  int32_t Count(size_t k) const { return heads_[k].count; }
  const point* Corners(size_t k) const { return corners_.data() + heads_[k].first; }
  const uint8_t* Edges(size_t k) const { return heads_[k].edges; }
  point Normal(size_t k) const;

  // A facet of 3 to kGlFacetMax corners; eye is kept for
  // GlNormalTurn::ToEye only.
  void Append(const point* v, const uint8_t* edges, int32_t n, GlNormalTurn turn, const point& eye);
  // Every facet of another list, after those of this one.
  void Append(const GlFacetList& other);
  void clear() {
    heads_.clear();
    corners_.clear();
  }

 private:
  std::pmr::vector<Head> heads_;
  // A facet's corners, then for GlNormalTurn::ToEye the eye point.
  std::pmr::vector<point> corners_;
};

// The lists of a gathered entity live in their scene's memory (freed
// with the scene, none of them on its own); a copy of an entity lives in
// ordinary memory.
struct TGlEntity {
  TGlEntity() = default;
  explicit TGlEntity(std::pmr::memory_resource* memory) : facets(memory), lines(memory) {}
  int32_t colour = 0;
  bool receivesShadows = false;
  GlFacetList facets;
  std::pmr::vector<TGlLine> lines;
};

struct ShadeEdgeStyle {
  bool on = false;
  bool byEntityColour = true;
  int32_t width = 1;
  double overshoot = 0;
  uint8_t red = 0, green = 0, blue = 0;
};

// Where scenes take their memory from: blocks a scene gave back are kept
// for the next one (up to a bound), so that a scene gathered again, as a
// shaded pane is on each redraw, does not fault its pages in afresh.
std::pmr::memory_resource* ShadeSceneBlocks();

class TShadeGL {
  // Before every member that holds scene entities: it outlives them.
  std::unique_ptr<std::pmr::monotonic_buffer_resource> sceneMemory_ =
      std::make_unique<std::pmr::monotonic_buffer_resource>(ShadeSceneBlocks());

 public:
  TShadeGL(int32_t width, uint8_t sceneMode, int32_t height);
  ~TShadeGL();
  TShadeGL(const TShadeGL&) = delete;
  TShadeGL& operator=(const TShadeGL&) = delete;

  // ---- gathering ----
  // Fills the scene from the active drawing; kind 1 keeps entity colours,
  // 2 and 3 give the override codes of scene mode 0 (layer or entity
  // colour, plus 500 for each layer that is on before it).
  void Gather(int32_t kind);
  void BeginEntity(const EntRecord& e);
  void PushReceiverFlag(const EntRecord& instance);
  void PopReceiverFlag();
  // Keeps the facet's corners and edge bytes (two corners make a line);
  // its normal and plane are those FacetCompleteNormal makes of them
  // under this scene's settings (the ones it brings are not read).
  void AddFacet(const GlFacet& f);
  // AddFacet of n corners already in scene coordinates.
  void AddCorners(const point* v, const uint8_t* edges, int32_t n);
  // How this scene's settings turn the normals of its facets.
  GlNormalTurn NormalTurn() const;

  // ---- rendering ----
  void Render(const GLLights& lights, const GLShadeSettings& header);
  // Puts the palette back, ends the context and frees the scene.
  void ReleaseContext();
  // The rendered picture (after Render).
  QImage Image() const { return image; }

  uint8_t sceneMode = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool colourOverride = false;
  int32_t overrideColour = 0;
  bool receiverTracking = false;
  std::vector<int32_t> receiverStack;
  bool twoSided = false;
  bool orientNormals = true;
  bool glPerspective = false;
  bool clipPerspective = false;
  std::vector<TGlEntity> entities;
  point boundsMin{0, 0, 0};
  point boundsMax{0, 0, 0};
  // False until the bounds hold a box (the current layer's extents, or the
  // first vertex when those are empty).
  bool boundsSet = false;

  bool contextReady = false;
  bool backgroundImageAllowed = false;
  GLShadeSettings shadingHeader;
  GLLights shadeLights{};
  ShadeEdgeStyle edgeStyle;
  GLMiscRec misc{};
  PaletteTable paletteBackup{};
  QImage image;

 private:
  void CreateContext();
  void SetProjection();
  void BeginFrame();
  void SetLights(bool set);
  void SetEdgeStyle(bool on);
  void SetClipBox(bool on);
  void DrawPlain(bool& interrupted);
  void DrawHiddenLine(bool& interrupted);
  void DrawBackgroundImage();
  void DrawEntityFacets(const TGlEntity& e);
  void DrawEntityLines(const TGlEntity& e);
  void DrawEntityEdges(const TGlEntity& e);
  // The planar shadow pass in place of DrawPlain (shade_render.cpp).
  void DrawWithShadows(bool& interrupted);
  bool ShadowsWanted() const;
  void RenderPasses();

  // While Gather runs, the facets and lines of the last scene entity wait
  // here and move into it, sized once, when the next one begins or the
  // walk ends: lists grown per facet, each in a heap block of its own,
  // cost more in the allocator than the whole tessellation.
  void CloseEntity();
  bool collecting_ = false;
  GlFacetList openFacets_;
  std::vector<TGlLine> openLines_;

  std::unique_ptr<platform::OffscreenGL> gl_;
  bool paletteChanged_ = false;
};

// The object that gathering fills (set by its creator).
extern TShadeGL* ActiveShadeGL;
// The level of subdivision of facets for point lights (the shade command
// sets it from the highlight level, a pane to 0).
extern int32_t ShadeSubdivision;
// The eight jitter offsets of the anti-aliasing passes.
extern const float kShadeJitter[8][2];

// ---- the scene matrix (one level of save, program-wide) ----
extern mat4 SceneMatrix;
void PushSceneMatrix(const mat4& m);
void PopSceneMatrix();

// ---- gathering steps ----
void GatherEntity(const EntRecord& e, PipeCtx& c);
void GatherFacet(const EntRecord& polygon);
// A facet of one to four corners (edge byte k: the edge from corner k to
// the next), as GatherFacet takes a polygon record's.
void GatherFacetPoints(const point* v, const uint8_t* edges, int32_t n);
void GatherSegment(point a, point b, int32_t colour, int32_t style);
void GatherPolygonEntity(const EntRecord& polygon);
// False when the segment lies wholly before the near plane; else both
// points projected.
bool SegProjectClip(point& a, point& b);
void FacetCompleteNormal(GlFacet& f);
// Routes of the dispatch, for the per-kind gatherers.
void GatherStrokeRoute(const EntRecord& e);
void GatherTessRoute(const EntRecord& e);

// ---- the per-kind gatherers ----
void GatherLine2D(const EntRecord& e);
void GatherLine3D(const EntRecord& e);
void GatherCircle(const EntRecord& e);
void GatherEllipse(const EntRecord& e);
void GatherCurve(const EntRecord& e);
void GatherSymbol(const EntRecord& e, PipeCtx& c);
void GatherXref(const EntRecord& e, PipeCtx& c);
void GatherArc3D(const EntRecord& arc);

// ---- planar shadows (shade_shadows.cpp) ----
// The side of a plane (A, B, C, D) a point lies on, judged along z: +1
// above, -1 below, 0 within 0.1 of it or for a vertical plane.
int32_t LightSide(const point& p, const double (&plane)[4]);
// The point where the line through p and q meets the plane; false when
// the line runs parallel to it.
bool SegPlaneIntersect(const point& p, const point& q, const double (&plane)[4], point& out);
// Cuts the facet down to its part on one side of the plane (side >= 0:
// above); false when nothing remains. Edge bytes stay as they were.
bool ClipFacetToSide(int32_t side, const double (&plane)[4], GlFacet& facet);
// The matrix (OpenGL's column order) that flattens every point onto the
// plane through firstVertex with that normal, along its ray from light.
void ShadowMatrix(const point& normal, const point& firstVertex, const point& light, double (&out)[16]);

// The direction of the sun for a position code 0..7.
point SunDirection(int32_t index);
// The RGB of a scene colour (palette number, or a true colour).
void ShadeColourRGB(int32_t colour, uint8_t& r, uint8_t& g, uint8_t& b);

}  // namespace krvn
