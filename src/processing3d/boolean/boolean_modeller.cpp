// The Boolean modeller's run over two solids.
#include "processing3d/boolean/boolean_modeller.h"

#include <chrono>

#include "core/message_lines.h"

namespace krvn {

namespace {
constexpr double kBoolScaleDown = 0.0001;
constexpr double kBoolScaleUp = 10000.0;
}  // namespace

TKVBooleanModeller::TKVBooleanModeller(TKVObject3D& a, TKVObject3D& b)
    : a_(a), b_(b), random_(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())) {
  a_.SetRandom(&random_);
  b_.SetRandom(&random_);
  status = a_.status + b_.status;
  if (status == 0) a_.SplitFaces(status, 1, b_);
  if (status == 0) b_.SplitFaces(status, 2, a_);
  if (status == 0) a_.ClassifyFaces(status, 3, b_);
  if (status == 0) b_.ClassifyFaces(status, 4, a_);
  a_.SetRandom(nullptr);
  b_.SetRandom(nullptr);
}

std::unique_ptr<TKVObject3D> TKVBooleanModeller::GetUnion() {
  wrtmsgi(kMsgBooleanUnion, true);
  return ComposeSolid(kFaceOutside, kFaceSame, kFaceOutside);
}

std::unique_ptr<TKVObject3D> TKVBooleanModeller::GetIntersection() {
  wrtmsgi(kMsgBooleanIntersection, true);
  return ComposeSolid(kFaceInside, kFaceSame, kFaceInside);
}

std::unique_ptr<TKVObject3D> TKVBooleanModeller::GetDifference() {
  wrtmsgi(kMsgBooleanDifference, true);
  b_.InvertInsideFaces();
  auto r = ComposeSolid(kFaceOutside, kFaceOpposite, kFaceInside);
  b_.InvertInsideFaces();
  return r;
}

std::unique_ptr<TKVObject3D> TKVBooleanModeller::ComposeSolid(int32_t codeA, int32_t codeB, int32_t codeC) {
  auto r = std::make_unique<TKVObject3D>();
  r->status = status;
  if (status == 0) {
    GroupObjectFaces(*r, a_, codeA, codeB);
    GroupObjectFaces(*r, b_, codeC, codeC);
  }
  return r;
}

void TKVBooleanModeller::GroupObjectFaces(TKVObject3D& result, const TKVObject3D& from, int32_t code1,
                                          int32_t code2) {
  for (int32_t i = 0; i < from.FaceCount(); ++i) {
    const TKVFace& f = *from.GetFace(i);
    if (f.status == code1 || f.status == code2) result.AddFaceCopy(f);
  }
}

std::unique_ptr<TKVObject3D> BooleanSolids(int32_t operation, std::unique_ptr<TKVObject3D> a,
                                           std::unique_ptr<TKVObject3D> b) {
  if (!a) return b;
  if (!b) return a;
  a->ScaleObject(kBoolScaleDown);
  b->ScaleObject(kBoolScaleDown);
  std::unique_ptr<TKVObject3D> r;
  {
    TKVBooleanModeller m(*a, *b);
    if (operation == kBoolUnion)
      r = m.GetUnion();
    else if (operation == kBoolIntersection)
      r = m.GetIntersection();
    else
      r = m.GetDifference();
  }
  r->ScaleObject(kBoolScaleUp);
  return r;
}

}  // namespace krvn
