// The ray-trace scene file: the visible 3D model, its materials, the
// lights of the shading settings and the perspective view, as chunks for
// an outside ray-trace renderer. A chunk is an int32 id, an int32 length
// of what follows and that content; reals are doubles, strings end with a
// zero byte, and lengths and coordinates in drawing units are multiplied
// by kRayTraceScale. The geometry comes from the shading scene gathered
// without a window (scene mode 0).
#pragma once

#include <cstdint>
#include <string>

namespace krvn {

class StagedFile;

inline constexpr double kRayTraceScale = 793751.5875;

inline constexpr int32_t kChunkHeader = 0;
inline constexpr int32_t kChunkVersion = 1;
inline constexpr int32_t kChunkGeometry = 300;
inline constexpr int32_t kChunkLight = 310;
inline constexpr int32_t kChunkView = 311;
inline constexpr int32_t kChunkMaterial = 312;

// Failures on the error line, one per step, and the status of the steps.
inline constexpr int32_t kMsgRtHeader = 2855;
inline constexpr int32_t kMsgRtVersion = 2856;
inline constexpr int32_t kMsgRtMaterials = 2857;
inline constexpr int32_t kMsgRtVertices = 2858;
inline constexpr int32_t kMsgRtFlags = 2859;
inline constexpr int32_t kMsgRtPolygons = 2860;
inline constexpr int32_t kMsgRtSurfaces = 2861;
inline constexpr int32_t kMsgRtView = 2862;
inline constexpr int32_t kMsgRtLights = 2863;
inline constexpr int32_t kMsgRtStatusMaterials = 2864;
inline constexpr int32_t kMsgRtStatusVertices = 2865;
inline constexpr int32_t kMsgRtStatusFlags = 2866;
inline constexpr int32_t kMsgRtStatusTables = 2867;
inline constexpr int32_t kMsgRtNoLists = 2868;
inline constexpr int32_t kMsgRtNoScene = 2869;

// Writes the scene file; false (a message on the error line, the target
// as it was) when any step fails. The message line is cleared at the end.
bool RayTraceExportFile(const std::string& fileName);

// One chunk open at a time: ChunkBegin writes the id and a length of 0,
// ChunkEnd writes the length of what was written since.
class ChunkWriter {
 public:
  explicit ChunkWriter(StagedFile& out) : out_(out) {}
  bool ChunkBegin(int32_t id);
  bool ChunkEnd();

 private:
  StagedFile& out_;
  int64_t start_ = -1;
};

}  // namespace krvn
