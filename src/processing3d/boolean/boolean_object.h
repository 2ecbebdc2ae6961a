// TKVObject3D: the triangle-mesh solid of the Boolean modeller. Its
// vertices are shared between faces and kept in one sorted list; its faces
// are split along another solid's surface, classified against that solid
// (inside, outside, or lying on one of its faces with the same or the
// opposite orientation), copied into a result solid, and the result is
// written into a new symbol definition of the active drawing.
//
// Splitting and classification are long passes over every face, against
// the other solid's faces that an index names (those whose boxes overlap,
// those a ray could meet): both report their progress on the error line
// and poll the break key; a break sets the cancel status, and every later
// step then does nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/point.h"
#include "processing3d/boolean/boolean_primitives.h"

namespace krvn {

struct SymRec;
class TKVRayIndex;

// Progress words and the "%s %d   %d%% %s." line.
inline constexpr int32_t kMsgBooleanProgress1 = -1535;
inline constexpr int32_t kMsgBooleanProgress2 = -1536;

// Faces of area at most this are never stored.
inline constexpr double kBoolMinArea = 1e-10;
// The merging pass grows a polygon up to the polygon record's capacity.
inline constexpr int32_t kBoolMaxPolygon = 256;

// Cancel status a splitting pass sets when the faces it appends outgrow
// any sensible count (a tolerance cycle that keeps cutting slivers).
inline constexpr int32_t kBoolRunaway = 2;

// "%s %d   %d%% %s." with the two progress words on the error line when
// the rounded percentage changes; every 25th call polls the break key into
// status while it is 0.
void ReportBooleanProgress(int32_t& status, int32_t stage, double fraction);
// The process-wide progress state back to its start (tests, a new run).
void ResetBooleanProgress();

// The object's vertices in their sorted order, kept in runs of at most a
// few thousand: an insertion moves the vertices of one run, not of the
// whole list, and reaching the i-th vertex is a binary search over the
// runs' starts (none while the look-ups stay in one run, as those of a
// binary search over the list soon do). A mesh of n vertices is thus built
// in about n log n steps instead of n squared. A run holds each vertex's x
// and y beside a pointer to it, so that a search reads the vertices
// themselves only where x and y do not decide; the vertices live in blocks
// that never move.
class TKVVertexList {
 public:
  TKVVertexList() = default;
  TKVVertexList(const TKVVertexList&) = delete;
  TKVVertexList& operator=(const TKVVertexList&) = delete;

  int32_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  TKVVertex* operator[](int32_t i) const { return At(i).v; }
  // The vertex equal to (p, tag) by CompareVertices, found by binary search
  // and then among the neighbours within 2e-5 in x of where the search
  // ended (the tolerance makes the order no strict one), given the status;
  // without one, a new vertex of that status put where the search ended.
  TKVVertex* FindOrAdd(point p, uint16_t tag, uint16_t status);
  // Every position multiplied by the factor.
  void Scale(double factor);
  template <class Fn>
  void ForEach(Fn fn) const {
    for (const auto& run : runs_)
      for (const Entry& e : run) fn(*e.v);
  }

 private:
  struct Entry {
    double x, y;
    TKVVertex* v;
  };
  const Entry& At(int32_t i) const {
    const size_t r = hint_;
    if (r < runs_.size() && i >= starts_[r] && i - starts_[r] < static_cast<int32_t>(runs_[r].size()))
      return runs_[r][static_cast<size_t>(i - starts_[r])];
    return Find(i);
  }
  const Entry& Find(int32_t i) const;
  void Insert(int32_t at, TKVVertex* v);

  static constexpr size_t kRunMax = 2048;
  static constexpr size_t kBlock = 4096;
  std::vector<std::vector<Entry>> runs_;
  std::vector<int32_t> starts_;  // the index of each run's first vertex
  int32_t count_ = 0;
  mutable size_t hint_ = 0;  // the run of the last look-up
  std::vector<std::unique_ptr<std::vector<TKVVertex>>> blocks_;
};

class TKVObject3D {
 public:
  TKVObject3D();
  ~TKVObject3D();
  TKVObject3D(const TKVObject3D&) = delete;
  TKVObject3D& operator=(const TKVObject3D&) = delete;

  // ---- building
  TKVVertex* AddVertex(point p, uint16_t tag, uint16_t status);
  // Null when the face's area is at most 1e-10 (the face is dropped).
  TKVFace* AddFace(TKVVertex* v1, TKVVertex* v2, TKVVertex* v3);
  void AddTriangle(point p1, point p2, point p3, uint16_t tag);
  void AddFaceCopy(const TKVFace& f);
  void ScaleObject(double factor);

  // ---- reading
  int32_t FaceCount() const { return static_cast<int32_t>(faces_.size()); }
  int32_t VertexCount() const { return vertices_.size(); }
  TKVFace* GetFace(int32_t i) const {
    return i >= 0 && i < FaceCount() ? faces_[static_cast<size_t>(i)].get() : nullptr;
  }
  TKVVertex* GetVertex(int32_t i) const {
    return i >= 0 && i < VertexCount() ? vertices_[i] : nullptr;
  }
  void GetBounds(point& mn, point& mx) const;
  static bool BoxesOverlap(point amin, point amax, point bmin, point bmax);
  static double PlaneDistance(const TKVVertex& v, const TKVFace& f);

  // ---- splitting
  void SplitFaces(int32_t& status, int32_t stage, const TKVObject3D& other);
  bool SplitFace(int32_t index, const TKVSegment& s1, const TKVSegment& s2);

  // ---- classification
  void ClassifyFaces(int32_t& status, int32_t stage, const TKVObject3D& other);
  // Run on this object with a face of another: sets the face's status.
  void RayTraceClassify(TKVFace& face) const;
  void InvertInsideFaces();

  // ---- output
  // True when a symbol definition with at least one entity was made.
  bool WriteToSymbol(const TPolyInfoList& list, SymRec& symbol);
  // Removes face i (the merging pass consumes its faces).
  void RemoveFace(int32_t i);

  // The generator that perturbs classification rays; the modeller hands
  // both solids its own, seeded once per run. Without one the object uses
  // a generator of its own.
  void SetRandom(std::mt19937* random) { random_ = random; }

  int32_t status = 0;

 private:
  // RayTraceClassify over the faces the index names, or over all of them
  // without one.
  void TraceRay(TKVFace& face, TKVRayIndex* index) const;
  void BreakFaceInTwo(int32_t i, point p, int32_t edge);
  void BreakFaceInTwoByVertex(int32_t i, point p, const TKVVertex* v);
  void BreakFaceInThreeOnEdge(int32_t i, point p1, point p2, int32_t edge);
  void BreakFaceInThreeFromVertex(int32_t i, point p, const TKVVertex* v);
  void BreakFaceInThreeAtPoint(int32_t i, point p);
  void BreakFaceInThreeAcrossEdges(int32_t i, point p1, point p2, const TKVVertex* s, const TKVVertex* e);
  void BreakFaceInFour(int32_t i, point p1, point p2, const TKVVertex* v);
  void BreakFaceInFive(int32_t i, point p1, point p2, int32_t lined);

  TKVVertexList vertices_;
  std::vector<std::unique_ptr<TKVFace>> faces_;
  std::mt19937* random_ = nullptr;
  mutable std::mt19937 ownRandom_;
};

// The twelve digits "ddmmyyhhmmss" of a local date and time.
std::string BooleanTimeStamp(int year, int month, int day, int hour, int minute, int second);

}  // namespace krvn
