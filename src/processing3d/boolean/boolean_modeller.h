// The front of the solid Boolean modeller: two solids split along each
// other and classified (on creation), then the faces each operation keeps
// copied into a new solid. Union keeps A's outside and same faces and B's
// outside faces; intersection A's inside and same faces and B's inside
// faces; difference A's outside and opposite faces and B's inside faces,
// turned round so that they face out of the result.
#pragma once

#include <cstdint>
#include <memory>
#include <random>

#include "processing3d/boolean/boolean_object.h"

namespace krvn {

inline constexpr int32_t kBoolUnion = 1;
inline constexpr int32_t kBoolIntersection = 2;
inline constexpr int32_t kBoolDifference = 3;

// Prompts of the three operations.
inline constexpr int32_t kMsgBooleanUnion = -1532;
inline constexpr int32_t kMsgBooleanIntersection = -1533;
inline constexpr int32_t kMsgBooleanDifference = -1534;

class TKVBooleanModeller {
 public:
  // Neither solid is owned; both are changed (split, classified).
  TKVBooleanModeller(TKVObject3D& a, TKVObject3D& b);
  TKVBooleanModeller(const TKVBooleanModeller&) = delete;
  TKVBooleanModeller& operator=(const TKVBooleanModeller&) = delete;

  std::unique_ptr<TKVObject3D> GetUnion();
  std::unique_ptr<TKVObject3D> GetIntersection();
  std::unique_ptr<TKVObject3D> GetDifference();
  std::unique_ptr<TKVObject3D> ComposeSolid(int32_t codeA, int32_t codeB, int32_t codeC);

  int32_t status = 0;

 private:
  void GroupObjectFaces(TKVObject3D& result, const TKVObject3D& from, int32_t code1, int32_t code2);

  TKVObject3D& a_;
  TKVObject3D& b_;
  // One generator for the run, seeded once: the classification rays of
  // both solids draw their perturbations from it.
  std::mt19937 random_;
};

// The solid of the operation (1 union, 2 intersection, anything else
// difference); a missing solid gives the other unchanged. Both inputs are
// consumed. Coordinates are scaled by 0.0001 for the run and back after it;
// an interrupted run gives a solid without faces.
std::unique_ptr<TKVObject3D> BooleanSolids(int32_t operation, std::unique_ptr<TKVObject3D> a,
                                           std::unique_ptr<TKVObject3D> b);

}  // namespace krvn
