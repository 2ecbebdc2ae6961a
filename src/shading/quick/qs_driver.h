// The quick shader's rasteriser and its driver interface: the producer
// opens the driver, begins a frame over the active drawing rectangle, sends
// polygons already projected to device pixels with a depth per vertex and a
// four-byte style record, and closes the driver. The rasteriser keeps a
// chunked depth buffer for the frame, fills each polygon scanline by
// scanline with a depth test and draws each scanline's visible runs in copy
// mode onto the drawing window's image and its back buffer.
//
// Pixels are device units (y up, as the device layer counts them): a
// scanline y is device row y, and the frame's `top` is its lower edge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace krvn {

inline constexpr int32_t kQsCmdOpen = 1;
inline constexpr int32_t kQsCmdPolygon = 3;
inline constexpr int32_t kQsCmdEdgeBits = 4;
inline constexpr int32_t kQsCmdBeginFrame = 16;
inline constexpr int32_t kQsCmdClose = 32;
inline constexpr int32_t kQsCmdPackOff = 48;
inline constexpr int32_t kQsCmdSync = 64;

inline constexpr int32_t kQsPacketVerts = 37;
inline constexpr int32_t kQsMaxSendVerts = 36;
inline constexpr int32_t kQsDepthMax = 32767;
inline constexpr int32_t kQsProtectBit = 0x8000;
inline constexpr size_t kQsChunkBytes = 32768;
inline constexpr size_t kQsChunkEntries = 4096;  // only the first half of a chunk is addressed

// Style byte 0.
inline constexpr uint8_t kQsStyleMark = 0x20;
inline constexpr uint8_t kQsStyleUnmark = 0x40;
inline constexpr uint8_t kQsStyleOutline = 0x80;
// Style byte 3, bit 0: the shade colour is a shade index (a step of the
// ramp of one of colours 1 to 16), not a palette colour.
inline constexpr uint8_t kQsStyleShadeIndex = 0x01;

#pragma pack(push, 1)
struct QsPacketVertex {
  int32_t x;
  int32_t y;
  int32_t z;
  int32_t v;
};
struct QsPolygonPacket {
  int32_t n;
  uint8_t style[4];
  QsPacketVertex verts[kQsPacketVerts];
};
struct QsEdgeBitsRecord {
  int32_t n;
  uint8_t bits[5];
};
#pragma pack(pop)
static_assert(sizeof(QsPacketVertex) == 16);
static_assert(sizeof(QsPolygonPacket) == 600 && std::is_trivially_copyable_v<QsPolygonPacket>);
static_assert(offsetof(QsPolygonPacket, style) == 4 && offsetof(QsPolygonPacket, verts) == 8);
static_assert(sizeof(QsEdgeBitsRecord) == 9 && offsetof(QsEdgeBitsRecord, bits) == 4);

struct QsStyle {
  uint8_t bytes[4];
};

// A polygon in device pixels as the producer holds it (at most 36 vertices).
struct QsPixelPolygon {
  int32_t n = 0;
  double x[kQsPacketVerts];
  double y[kQsPacketVerts];
  double z[kQsPacketVerts];
};

// Performs one driver command; the result word is 0, or -1 when begin-frame
// cannot allocate the depth buffer. Returns 0 when the result word is 0,
// else 1. Unknown commands are accepted.
int32_t QsDriverCall(int32_t command, int32_t& result, int32_t size, const void* data);

// These three are declared with the 3D view states' entry points in
// shading/quick_shade.h.
bool QsDriverOpen();
bool QsDriverBeginFrame();
bool QsDriverClose();
bool QsDriverPackOff();
bool QsDriverSync();

QsStyle QsStyleBytes(const int32_t f[10], int32_t shadeColour, int32_t edgeColour);
// Command 4 with the edge bits, then, when it succeeded, command 3; the
// polygon's z not above 0 becomes 0 (in the caller's polygon too).
int32_t QsSendPolygon(QsPixelPolygon& poly, const uint8_t* edgeVisible, const QsStyle& style,
                      const int32_t* perVertex);

// The colour a colour byte of a polygon paints: colour numbers through the
// display palette (0 the background), shade indices as their step of the
// ramp of colours 1 to 16.
uint32_t QsColourRGB(int32_t number, bool shadeIndex);

// For tests: the driver's depth buffer as it stands (0 outside the frame or
// without one), the number of chunks allocated and the scanline base.
int32_t QsDepthEntry(int32_t x, int32_t y);
int32_t QsChunkCount();
int32_t QsBaseBottom();

}  // namespace krvn
