#include "display/break_poll.h"

namespace krvn {

int32_t pipe_break_poll() { return 0; }

}  // namespace krvn
