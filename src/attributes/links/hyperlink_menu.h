// Menu 607: attaches links to entities, highlights the entities that carry
// a kind of link and shows an entity's link. The kinds are 0 a file, 1 a
// web address (the kind the command starts with) and 2 a saved view; each
// attach or removal through the link editor is one undo step.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/request_functions.h"

namespace krvn {

inline constexpr int32_t kMenuHyperlink = 607;

inline constexpr int32_t kLabelHyperlink = 1175;
inline constexpr int32_t kLabelFindLinks = 1176;
inline constexpr int32_t kLabelFileLink = 1177;
inline constexpr int32_t kLabelUrlLink = 1178;
inline constexpr int32_t kLabelViewLink = 1179;
inline constexpr int32_t kMsgLinkPick1 = 126;
inline constexpr int32_t kMsgLinkPick2 = 123;
inline constexpr int32_t kMsgLinkPick3 = 4240;
inline constexpr int32_t kMsgLinkPick4 = 924;
inline constexpr int32_t kMsgLinkedCount = 4242;
inline constexpr int32_t kMsgLinkShowPick = 4243;
inline constexpr int32_t kMsgNoLink = 4244;

enum LinkKind : uint8_t { kLinkKindFile = 0, kLinkKindUrl = 1, kLinkKindView = 2 };

// The attribute name of a link kind.
const char* LinkAttrName(uint8_t kind);

struct HyperlinkState {
  int32_t state;  // 0 end, 1 attach, 2 show
  uint8_t kind;
  PointRequest pick;
};
static_assert(std::is_trivially_copyable_v<HyperlinkState>);

int32_t HyperlinkMenu(int32_t menu, uint8_t action, void** record, void** args);
void RegisterHyperlinkStates();

}  // namespace krvn
