// One view of the object viewer: everything that makes the player show a
// scene the same way again (camera, projection, zoom, lights, switches and
// background), with the 246-byte block in which the drawing header keeps
// it: the viewer's last view ("KV-o2cView") and the named views of the
// Views bar ("KV_o2cGTV"). Also the header's small Boolean view switches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "database/attributes.h"

namespace krvn {

class TO2CPlayer;

inline constexpr const char* kLastViewAtrName = "KV-o2cView";
inline constexpr const char* kNamedViewAtrName = "KV_o2cGTV";
inline constexpr int32_t kViewNameWidth = 80;

#pragma pack(push, 1)
// The stored block, little-endian, as it lies in memory.
struct O2cViewBlock {
  float psi;            // elevation, degrees
  float phi;            // azimuth, degrees
  float zoom;
  float focal[3];       // scene units
  float eye[3];
  float tanHalf;        // tangent of half the view angle
  int16_t keepSpinning; // 0 false, -1 true
  int16_t walkthrough;
  int16_t filter;       // anti-aliasing
  int16_t parallel;
  int32_t lights;       // a bit per light
  uint8_t name[81];     // length byte and up to 80 characters
  uint8_t reserved1;
  int32_t backColor;
  int32_t backPicMode;  // 0 colour, 1 picture once, 2 tiled
  int32_t backPicOffsetX;
  int32_t backPicOffsetY;
  uint8_t pictureAtr[13];  // name of the background-picture attribute
  uint8_t reserved2[83];
};
#pragma pack(pop)

static_assert(sizeof(O2cViewBlock) == 246 && std::is_trivially_copyable_v<O2cViewBlock>);
static_assert(offsetof(O2cViewBlock, phi) == 4 && offsetof(O2cViewBlock, zoom) == 8);
static_assert(offsetof(O2cViewBlock, focal) == 12 && offsetof(O2cViewBlock, eye) == 24);
static_assert(offsetof(O2cViewBlock, tanHalf) == 36 && offsetof(O2cViewBlock, keepSpinning) == 40);
static_assert(offsetof(O2cViewBlock, walkthrough) == 42 && offsetof(O2cViewBlock, filter) == 44);
static_assert(offsetof(O2cViewBlock, parallel) == 46 && offsetof(O2cViewBlock, lights) == 48);
static_assert(offsetof(O2cViewBlock, name) == 52 && offsetof(O2cViewBlock, reserved1) == 133);
static_assert(offsetof(O2cViewBlock, backColor) == 134 && offsetof(O2cViewBlock, backPicMode) == 138);
static_assert(offsetof(O2cViewBlock, backPicOffsetX) == 142 && offsetof(O2cViewBlock, backPicOffsetY) == 146);
static_assert(offsetof(O2cViewBlock, pictureAtr) == 150 && offsetof(O2cViewBlock, reserved2) == 163);

class To2cView {
 public:
  To2cView();

  // Without a loaded scene: invalid and nothing else; otherwise the block
  // and the preview mode are read and the record becomes valid.
  void ReadFromPlayer(TO2CPlayer& player);
  // The block and the preview mode, without the scene test; valid stays.
  void CaptureFromPlayer(TO2CPlayer& player);
  // Only when valid and a scene is loaded; the background colour and the
  // single picture are left as the player has them.
  void ApplyToPlayer(TO2CPlayer& player) const;
  // Everything, without tests.
  void RestoreToPlayer(TO2CPlayer& player) const;

  // The block from stored bytes: false, the record unchanged, unless they
  // are exactly one block.
  bool SetBytes(const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> Bytes() const;

  std::string Name() const;
  void SetName(const std::string& name);  // cut to 80 characters
  int32_t Lights() const { return block.lights; }

  bool valid = false;
  O2cViewBlock block;
  int32_t previewMode = 0;

 private:
  void ReadBlock(TO2CPlayer& player);
  void SetViewing(TO2CPlayer& player) const;
  std::string PicturePath() const;
};

// The view kept in the header attribute: false unless it is a structure
// attribute of exactly one block.
bool ReadViewAttribute(const AtrRecord& r, To2cView& view);

// Every attribute of the active drawing's header, in chain order (a
// damaged or looping chain ends the walk).
std::vector<AtrRecord> HeaderAttributes();

// The Boolean view switches of the header: the last attribute of the name
// decides (true when its value is not 0); false without one.
bool HeaderSwitch(const std::string& name);
// Updates the attribute, or adds it with undo.
void SetHeaderSwitch(const std::string& name, bool on);

// The background-picture attribute of a picture URL: its name (the CRC-16
// of the text) after writing it (created with undo when missing, else
// updated); empty for an empty URL.
std::string PutPictureAttribute(const std::string& url);

}  // namespace krvn
