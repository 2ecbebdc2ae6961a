// The material pick state (menu 610): the drawing's materials by name on
// the function keys, a page at a time, or a name typed; the caller's
// material number is read as the default and takes the choice.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace krvn {

inline constexpr int32_t kMenuMaterialPick = 610;

// The answer the caller's record holds after the state has run.
inline constexpr uint8_t kMatPickChosen = 0;
inline constexpr uint8_t kMatPickPaged = 1;
inline constexpr uint8_t kMatPickOther = 2;

// The names key 1..keysPerPage of a page shows (the none entry first), and
// whether more follow.
std::vector<std::string> MaterialPickPage(const std::vector<std::string>& names, int32_t page, int32_t keysPerPage,
                                          bool& morePages);

int32_t matPick(int32_t menu, uint8_t action, void** record, void** args);
void RegisterMaterialPickState();

}  // namespace krvn
