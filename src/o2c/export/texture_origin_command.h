// Menu 5017, the texture-origin command: selected entities take a picked
// point as their relative texture origin (one undo step per entity), show
// their origins, or lose them. Markers of the origins are squares of eight
// pixels drawn in exclusive-or on the window image.
#pragma once

#include <cstdint>

namespace krvn {

inline constexpr int32_t kMenuTextureOrigin = 5017;
inline constexpr int32_t kMsgTextureOriginCaption = 1123;
inline constexpr int32_t kLblTextureOriginSet = 1488;
inline constexpr int32_t kLblTextureOriginShow = 1489;
inline constexpr int32_t kLblTextureOriginRemove = 1490;
inline constexpr int32_t kMsgTextureOriginSelect = -1261;
inline constexpr int32_t kMsgTextureOriginShow = 5496;
inline constexpr int32_t kMsgTextureOriginsRemoved = 5497;  // the count, then 5498
inline constexpr int32_t kMsgTextureOriginsRemovedTail = 5498;
inline constexpr int32_t kMsgTextureOriginRemoveSelect = 5499;

int32_t TextureOriginMenu(int32_t menu, uint8_t action, void** record, void** args);
void RegisterTextureOriginState();

}  // namespace krvn
