// The generation of the message texts: a count that grows with every change
// of them (a load or reload, which is how the language changes, emptying
// the lists, the debug-number switch), so that a text kept from messages can
// tell it is stale. Apart from core/messages.h, which nearly every file
// includes, so that its few readers alone depend on it.
#pragma once

#include <cstdint>

namespace krvn {

uint64_t msg_text_generation();

}  // namespace krvn
